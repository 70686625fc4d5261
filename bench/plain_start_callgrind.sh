#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The plain start's instructions in two builds (a few minutes; not part of ./test.sh): `pelmora`
# with no arguments, in assets/, under `valgrind --tool=callgrind` on an X server of its own
# (tests/support/run-on-xvfb.sh, with its window manager), from its launch until its window is
# shown, closed at once as a desktop closes it (Alt+F4 to the window manager, which asks the
# window to close: xdotool, as soon as the window is mapped) and the program has quit by itself.
# The two builds are run in turn, ROUNDS times each, the order changed every round, so that a
# drift of the machine falls on both; instruction counts do not depend on the load, but the wait
# between the window's showing and its closing adds a little of the idle loop. Prints each run's
# count, the medians and their ratio (B / A).
#   bench/plain_start_callgrind.sh BUILD_A BUILD_B    environment: ROUNDS (default 3)
# Each build folder must hold bin/pelmora built; give the same folder twice to see the noise.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ $# -eq 2 ] || { echo "usage: $0 BUILD_A BUILD_B" >&2; exit 2; }
rounds=${ROUNDS:-3}

if [ -z "${DISPLAY:-}" ] || [ -z "${PELMORA_CALLGRIND_XVFB:-}" ]; then
  for build in "$1" "$2"; do
    [ -x "$build/bin/pelmora" ] || { echo "$0: $build/bin/pelmora is not built" >&2; exit 1; }
  done
  command -v valgrind > /dev/null && command -v xdotool > /dev/null || ./scripts/setup.sh test bench > /dev/null
  PELMORA_CALLGRIND_XVFB=1 exec tests/support/run-on-xvfb.sh --window-manager --screen 1024x768 "$0" "$(realpath "$1")" "$(realpath "$2")"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
mkdir -p "$HOME"

# count BUILD: the instructions of one plain start, on standard output.
count() {
  local log=$scratch/callgrind.log window
  (cd "$root/assets" && exec valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1/bin/pelmora") \
    > /dev/null 2> "$log" &
  local pid=$!
  window=$(timeout 300 xdotool search --sync --onlyvisible --name '^Pelmora Ver' | head -n 1) \
    || { kill "$pid"; echo "$0: the window of $1 was not shown" >&2; exit 1; }
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  wait "$pid" || { echo "$0: $1 did not quit cleanly:" >&2; tail -n 5 "$log" >&2; exit 1; }
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$log"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

: > "$scratch/a"
: > "$scratch/b"
for round in $(seq 1 "$rounds"); do
  # In turn, the order changed every round.
  if [ $((round % 2)) -eq 1 ]; then order="a b"; else order="b a"; fi
  for which in $order; do
    if [ "$which" = a ]; then build=$1; else build=$2; fi
    count "$build" >> "$scratch/$which"
  done
done
a=$(median < "$scratch/a")
b=$(median < "$scratch/b")
echo "| Build | Instructions, plain start (each run) | Median |"
echo "|---|---|---:|"
echo "| A: $1 | $(paste -sd/ "$scratch/a" | sed 's|/| / |g') | $a |"
echo "| B: $2 | $(paste -sd/ "$scratch/b" | sed 's|/| / |g') | $b |"
awk -v a="$a" -v b="$b" 'BEGIN { printf "B / A: %.4f (%+.2f %%)\n", b / a, (b / a - 1) * 100 }'
echo "Load: $(cut -d' ' -f1-3 /proc/loadavg)"
