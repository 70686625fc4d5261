#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Robustness checks; test.sh runs this after the normal suite. Both are deterministic:
#   1. the whole CTest suite again in a sanitizer build (build-asan: AddressSanitizer,
#      UndefinedBehaviorSanitizer, LeakSanitizer, assertions on), which includes a short soak of
#      50 drills;
#   2. each libFuzzer target (build-fuzz, clang-14, with the same sanitizers) run once over its
#      seeds, which hold every input that once showed a fault (scripts/fuzz.sh --replay).
# Both trees are configured once and then reused, so a second run only rebuilds what changed.
# Fuzzing itself, which runs for as long as it is given, is scripts/fuzz.sh [SECONDS].
# Commands and the figures of long runs: docs/robustness.md.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh

jobs=$(nproc)
say() { echo "check-robustness: $*"; }
started=$SECONDS

# --- 1. the test suite under the sanitizers -------------------------------------------------
asan=build-asan
if [ ! -f "$asan/CMakeCache.txt" ]; then
  cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_SANITIZE=ON > /dev/null
fi
say "building $asan"
cmake --build "$asan" -j"$jobs" > "$asan/build.log" 2>&1 || { tail -n 40 "$asan/build.log"; exit 1; }
say "running the test suite under AddressSanitizer, UBSan and LeakSanitizer"
ctest --test-dir "$asan" --output-on-failure -j"$jobs"
say "sanitizer suite passed ($((SECONDS - started)) s so far)"

# --- 2. the fuzz targets over their seeds ----------------------------------------------------
scripts/fuzz.sh --replay
say "all passed in $((SECONDS - started)) s"
