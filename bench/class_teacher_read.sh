#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The teacher's table read against the size of the class's past (a minute or two; not part of
# ./test.sh): on a private PostgreSQL server, a class of PUPILS numbered children, each with N
# drills three hours apart back from now (one missed fact each), for each N of HISTORIES; the two
# weeks the window shows read as the window reads them, and the whole class read as it was read
# before (bench_class_teacher_read), ROUNDS times each; then the teacher's window itself,
# offscreen, with NOTICES drills filed 150 ms apart, each timed until the table shows it, and the
# longest the window's thread was blocked meanwhile and against a silent server
# (bench_class_teacher_notice), while another session holds the drills locked, and the window's
# peak memory.
# Prints two Markdown tables for docs/performance.md.
#   bench/class_teacher_read.sh    environment: PUPILS (default 40), HISTORIES (default
#                                  "1000 10000"), ROUNDS (default 5), NOTICES (default 100),
#                                  LOCK_MS (the drills locked by another session, default 5000),
#                                  BUILD (the build folder, see
#                                  bench/bench_build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source bench/bench_build.sh
source bench/class_history.sh

if [ -z "${PELMORA_TEST_DATABASE:-}" ]; then
  bench_build bench_class_teacher_read bench_class_teacher_notice pelmora
  exec tests/support/run-postgres.sh "$0" "$@"
fi
bench=$root/$build/bench/bench_class_teacher_read
pupils=${PUPILS:-40}
rounds=${ROUNDS:-5}
notices=${NOTICES:-100}
lock_ms=${LOCK_MS:-5000}
window_rows=""

build_line
echo "Load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

echo "| Class holding | Two weeks read (now), median / max | Whole class read (before), median / max | Drills in the two weeks |"
echo "|---|---:|---:|---:|"
for history in ${HISTORIES:-1000 10000}; do
  name=teacher_$history
  psql "$PELMORA_TEST_DATABASE" -qc "CREATE DATABASE $name"
  database="$PELMORA_TEST_DATABASE dbname=$name"
  "$root/$build/bin/pelmora" --class-setup --class-db "$database" > /dev/null
  psql "$database" -q \
    -c "INSERT INTO children (name, pupil_number) SELECT 'pupil ' || n, n FROM generate_series(1, $pupils) AS n"
  fill_history "$database" "$history"
  measured=$("$bench" "$database" "$rounds")
  read -r _ weeks_median weeks_max weeks_found <<< "$(grep '^weeks' <<< "$measured")"
  read -r _ whole_median whole_max whole_found <<< "$(grep '^whole' <<< "$measured")"
  [ "$weeks_found" = "$whole_found" ] || { echo "$0: $weeks_found drills against $whole_found" >&2; exit 1; }
  echo "| $pupils × $history drills | $weeks_median / $weeks_max ms | $whole_median / $whole_max ms | $weeks_found |"
  window=$(QT_QPA_PLATFORM=offscreen "$root/$build/bench/bench_class_teacher_notice" "$database" "$notices" "$lock_ms" \
    2> /dev/null)
  read -r _ p50 p99 block silent <<< "$(grep '^notice' <<< "$window")"
  read -r _ locked given_up recovered <<< "$(grep '^lock' <<< "$window")"
  read -r _ peak_kb <<< "$(grep '^memory' <<< "$window")"
  [ "$given_up" -gt 0 ] || { echo "$0: no read gave up on the lock" >&2; exit 1; }
  window_rows+="| $pupils × $history drills | $p50 / $p99 ms | $block ms | $silent ms | $locked ms | $recovered ms |"
  window_rows+=" $(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f", kb / 1024 }') MiB | $(cut -d' ' -f1 /proc/loadavg) |"$'\n'
done
echo
echo "| Class holding | Table updated after a drill's end, p50 / p99 | Window's thread's longest block, drills coming | The same, server silent | The same, drills locked ${lock_ms} ms | Table read after the lock's release | Teacher's peak memory | Load |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
printf '%s' "$window_rows"
