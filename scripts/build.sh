#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds Pelmora in ${PELMORA_BUILD_DIR:-build}.
# Arguments go to `cmake --build`, for example `--target pelmora`.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build_dir=${PELMORA_BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j"$(nproc)" "$@"
