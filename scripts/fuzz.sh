#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The libFuzzer targets of fuzz/, built in build-fuzz (clang-14, AddressSanitizer and UBSan).
#   scripts/fuzz.sh [SECONDS]  fuzzes each target for SECONDS (default 300), one after another,
#                              from its seeds in fuzz/corpus/<target> and from what earlier runs
#                              kept in build-fuzz/corpus/<target>, and prints each run's figures
#   scripts/fuzz.sh --replay   runs each target once over its seeds, which include every input
#                              that once showed a fault (regression-*): no mutation, no clock;
#                              check-robustness.sh (and so test.sh) runs this
# A crash, a sanitizer report, a leak, a timeout or running out of memory fails the command; the
# input is saved in build-fuzz/artifacts/. To keep such an input for good, add it to
# fuzz/make_corpus.py as a regression-* seed. Figures of long runs: docs/robustness.md.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh

seconds=300
replay=false
case "${1:-}" in
  --replay) replay=true ;;
  "") ;;
  *[!0-9]* | 0) echo "usage: scripts/fuzz.sh [SECONDS] | --replay" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac
say() { echo "fuzz.sh: $*"; }

targets=(bmp_reader wav_load parse_integer)
# SDL is not instrumented, so every sound seed looks alike to libFuzzer: keep them all and cross
# them evenly.
declare -A options=(
  [bmp_reader]=""
  [wav_load]="-keep_seed=1 -cross_over_uniform_dist=1"
  [parse_integer]="-dict=fuzz/parse_integer.dict"
)

fuzz=build-fuzz
if [ ! -f "$fuzz/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMORA_FUZZ=ON -DPELMORA_SANITIZE=ON > /dev/null
fi
say "building the fuzz targets in $fuzz"
cmake --build "$fuzz" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" > "$fuzz/build.log" 2>&1 ||
  { tail -n 40 "$fuzz/build.log"; exit 1; }
mkdir -p "$fuzz/artifacts"

# report TARGET LOG: the failure and where its input is.
report() {
  say "fuzz_$1 FAILED; the input is in $fuzz/artifacts/:"
  grep -v -E '^#[0-9]+' "$2" | tail -n 40
}

failed=0
for target in "${targets[@]}"; do
  log=$fuzz/fuzz_$target.log
  run=("$fuzz/fuzz/fuzz_$target" -artifact_prefix="$fuzz/artifacts/$target-")
  if $replay; then
    # The timeout only turns a hang into a failure; no input takes a second.
    if "${run[@]}" -runs=0 -timeout=120 "fuzz/corpus/$target" > "$log" 2>&1; then
      say "fuzz_$target: $(find "fuzz/corpus/$target" -type f | wc -l) seeds replayed, no fault"
    else
      failed=1
      report "$target" "$log"
    fi
    continue
  fi
  mkdir -p "$fuzz/corpus/$target"
  say "fuzz_$target for $seconds s ..."
  # shellcheck disable=SC2086 # the options are words
  if "${run[@]}" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 ${options[$target]} \
    "$fuzz/corpus/$target" "fuzz/corpus/$target" > "$log" 2>&1; then
    stat() { sed -n "s/^stat::$1: *//p" "$log"; }
    say "fuzz_$target: $(stat number_of_executed_units) runs, $(stat average_exec_per_sec) per second," \
      "peak RSS $(stat peak_rss_mb) MB; $(grep -E '^#[0-9]+.*DONE' "$log" | sed 's/.*DONE *//')"
  else
    failed=1
    report "$target" "$log"
  fi
done
exit "$failed"
