#!/usr/bin/env bash
# Sets up what is missing, builds Pelmora and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/build.sh
ctest --test-dir "${PELMORA_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" "$@"
