#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Robustness checks; test.sh runs this after the normal suite:
#   1. the whole CTest suite again in a sanitizer build (build-asan: AddressSanitizer,
#      UndefinedBehaviorSanitizer, LeakSanitizer), which includes a short soak of 50 drills;
#   2. each libFuzzer target (build-fuzz, clang-14, with the same sanitizers) for a bounded time,
#      starting from our seed corpora in fuzz/corpus and from what earlier runs found.
# Both trees are configured once and then reused, so a second run only rebuilds what changed.
#   PELMORA_FUZZ_SECONDS  seconds per fuzz target (default 60; 0 skips fuzzing)
# Known library leaks are suppressed by scripts/lsan-suppressions.txt (library frames only).
# Commands and the figures of long runs: docs/robustness.md.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
fuzz_seconds=${PELMORA_FUZZ_SECONDS:-60}
say() { echo "check-robustness: $*"; }
started=$SECONDS

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0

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

[ "$fuzz_seconds" -gt 0 ] || exit 0

# --- 2. the fuzz targets ---------------------------------------------------------------------
fuzz=build-fuzz
if [ ! -f "$fuzz/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMORA_FUZZ=ON -DPELMORA_SANITIZE=ON > /dev/null
fi
say "building the fuzz targets in $fuzz"
cmake --build "$fuzz" -j"$jobs" --target fuzz_bmp_reader fuzz_wav_load fuzz_parse_integer \
  > "$fuzz/build.log" 2>&1 || { tail -n 40 "$fuzz/build.log"; exit 1; }

# Per target: its own options. SDL is not instrumented, so every sound seed looks alike to
# libFuzzer: keep them all. SDL reserves a WAV's claimed data size before reading it (up to
# 4 GiB, never touched), so single allocations may be larger; resident memory stays limited to
# libFuzzer's default 2 GiB for all.
declare -A options=(
  [bmp_reader]=""
  [wav_load]="-keep_seed=1 -cross_over_uniform_dist=1 -malloc_limit_mb=4200"
  [parse_integer]="-dict=fuzz/parse_integer.dict"
)
# The sound's target mostly waits for its audio device, so all three share the two cores.
targets=(bmp_reader wav_load parse_integer)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$target" "$fuzz/artifacts"
  # shellcheck disable=SC2086 # the options are words
  "$fuzz/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$fuzz/artifacts/$target-" ${options[$target]} \
    "$fuzz/corpus/$target" "fuzz/corpus/$target" > "$fuzz/fuzz_$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    say "fuzz_$target: $(grep -E '^#[0-9]+.*DONE' "$fuzz/fuzz_$target.log" | tail -n 1)"
  else
    failed=1
    say "fuzz_$target FAILED; the input is in $fuzz/artifacts/:"
    grep -v -E '^#[0-9]+' "$fuzz/fuzz_$target.log" | tail -n 40
  fi
done
[ "$failed" -eq 0 ] || exit 1
say "all passed in $((SECONDS - started)) s"
