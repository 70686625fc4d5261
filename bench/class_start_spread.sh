#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The teacher's start for the whole class (a minute or two; not part of ./test.sh): on a private
# PostgreSQL server, PUPILS pupil processes (bench_class_start pupil: the real ClassSession, its
# worker thread and listener, an outbox in a scratch folder) wait until they listen; then, ROUNDS
# times, a teacher process inserts the start (ClassStore::startForEveryone) and each pupil prints
# the CLOCK_REALTIME at which startRequested reached its main thread (one machine, one clock).
#   spread: the last pupil's time less the first's;  delay: the last pupil's time less the
#   teacher's, taken just before the insert.
# Then, with the pupils still listening, one pupil process (tests/support/class_pupil) files
# DRILLS drills 500 ms apart while a listener (bench_class_start hear) prints when it hears each:
# a drill's end (the pupil's clock as it filed the drill) to the teacher's computer hearing it.
# Prints a Markdown table for docs/performance.md.
#   bench/class_start_spread.sh    environment: PUPILS (default 40), ROUNDS (default 12),
#                                  DRILLS (default 20), HISTORY (drills of each of PUPILS
#                                  children already in the class, default 0), BUILD (the build folder, see
#                                  bench/bench_build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source bench/bench_build.sh
source bench/class_history.sh

if [ -z "${PELMORA_TEST_DATABASE:-}" ]; then
  bench_build bench_class_start class_pupil
  exec tests/support/run-postgres.sh "$0" "$@"
fi
bench=$root/$build/bench/bench_class_start
pupil=$root/$build/tests/support/class_pupil
pupils=${PUPILS:-40}
rounds=${ROUNDS:-12}
drills=${DRILLS:-20}
history=${HISTORY:-0}
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
psql "$PELMORA_TEST_DATABASE" -qc "CREATE DATABASE spread"
database="$PELMORA_TEST_DATABASE dbname=spread"
"$bench" setup "$database"
psql "$database" -qc "INSERT INTO children (name) VALUES ('bench')"
if [ "$history" -gt 0 ]; then # a class with a past: the pupils' children, HISTORY drills each
  psql "$database" -qc "INSERT INTO children (name) SELECT 'pupil ' || n FROM generate_series(1, $pupils) AS n"
  fill_history "$database" "$history"
fi

# wait_for SECONDS FILE COUNT PATTERN: until each FILE holds COUNT lines matching PATTERN.
wait_for() {
  local deadline=$((SECONDS + $1)) count=$2 pattern=$3 file
  shift 3
  for file in "$@"; do
    until [ "$(grep -c "$pattern" "$file" || true)" -ge "$count" ]; do
      [ $SECONDS -lt $deadline ] || { echo "$0: $file did not say '$pattern' $count times" >&2; exit 1; }
      sleep 0.05
    done
  done
}

for n in $(seq 1 "$pupils"); do
  "$bench" pupil "$database" "$scratch/outbox-$n" > "$scratch/pupil-$n" 2> "$scratch/err-$n" &
  pids+=($!)
done
# Each pupil reads the class whole as it starts: with a past, that takes a while.
wait_for 600 1 '^ready' "$scratch"/pupil-[0-9]*

: > "$scratch/rounds"
for round in $(seq 1 "$rounds"); do
  read -r before after <<< "$("$bench" teacher "$database")"
  wait_for 60 "$round" '^start' "$scratch"/pupil-[0-9]*
  for n in $(seq 1 "$pupils"); do grep '^start' "$scratch/pupil-$n" | sed -n "${round}p" | cut -d' ' -f2; done \
    | sort -n | awk -v before="$before" -v after="$after" '
        NR == 1 { first = $1 } { last = $1 }
        END { printf "%.1f %.1f %.1f\n", (last - first) / 1e6, (last - before) / 1e6, (after - before) / 1e6 }' \
    >> "$scratch/rounds"
  sleep 1
done

# A drill's end to a listener hearing it, with the pupils above listening too.
"$bench" hear "$database" > "$scratch/hear" 2> "$scratch/hear.err" &
pids+=($!)
wait_for 60 1 '^ready' "$scratch/hear"
since=$(date +%s%3N)
"$pupil" "$database" "$scratch/drill-outbox" 1 "$drills" 500 > /dev/null
wait_for 60 "$drills" '^drill' "$scratch/hear"
# The drills that pupil filed, not the class's past.
psql "$database" -tA -c "SELECT finished_at_ms FROM drills WHERE finished_at_ms >= $since ORDER BY id" > "$scratch/ends"
heard=$(grep '^drill' "$scratch/hear" | cut -d' ' -f2 | paste - "$scratch/ends" \
  | awk '{ printf "%.1f\n", ($1 / 1e6) - $2 }' | sort -n)

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
worst() { sort -n | tail -n 1; }
spread_median=$(cut -d' ' -f1 "$scratch/rounds" | median)
spread_worst=$(cut -d' ' -f1 "$scratch/rounds" | worst)
delay_median=$(cut -d' ' -f2 "$scratch/rounds" | median)
delay_worst=$(cut -d' ' -f2 "$scratch/rounds" | worst)
insert_median=$(cut -d' ' -f3 "$scratch/rounds" | median)
heard_median=$(echo "$heard" | median)
heard_worst=$(echo "$heard" | worst)

build_line
echo "Load: $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
echo
echo "| One start for $pupils pupils, $rounds rounds, the class holding $pupils × $history drills | median | worst |"
echo "|---|---:|---:|"
echo "| spread: first pupil to last | $spread_median ms | $spread_worst ms |"
echo "| delay: teacher's insert to the last pupil | $delay_median ms | $delay_worst ms |"
echo "| the teacher's insert itself | $insert_median ms | |"
echo "| a drill's end to a listener hearing it ($drills drills) | $heard_median ms | $heard_worst ms |"
echo
echo "Each round (spread, delay, insert; ms):"
sed 's/^/    /' "$scratch/rounds"
