#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up what is missing, builds Pelmora and runs every test. Exits non-zero on any failure.
#   ./test.sh          the whole suite: unit and window tests, the installed tree, robustness
#   ./test.sh --quick  only the unit and window tests
set -euo pipefail
cd "$(dirname "$0")"

quick=false
if [ "${1:-}" = "--quick" ]; then quick=true; shift; fi

./scripts/setup.sh test
PELMORA_WERROR=ON ./scripts/build.sh
ctest --test-dir "${PELMORA_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" "$@"
$quick && exit 0

echo "test.sh: checking the licence headers (reuse lint)"
reuse lint --quiet || { reuse lint | tail -n 30; exit 1; }

for check in scripts/check-install.sh scripts/check-robustness.sh; do
  if [ -x "$check" ]; then
    "./$check"
  fi
done
