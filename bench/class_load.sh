#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The class records under load (a few minutes; not part of ./test.sh): on a private PostgreSQL
# server, PUPILS pupil processes (tests/support/class_pupil: the real class session and outbox,
# without windows), each with its own outbox, file DRILLS drills between them.
#   1. With the server up: the time from a drill's end to its row on the server (median, 99th
#      percentile), from the drill's end as the pupil's clock took it and the server's now() at
#      the insert (one machine, one clock).
#   2. With the server stopped and started at random intervals the whole time: the drills' UUIDs
#      as the pupils made them against those on the server: none lost, none twice.
# Prints a Markdown table for docs/performance.md.
#   bench/class_load.sh    environment: PUPILS (default 40), DRILLS (default 1000), GAP_MS (between
#                          one pupil's drills, default 150), PELMORA_BUILD_DIR (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${PELMORA_BUILD_DIR:-build}
./scripts/build.sh --target class_pupil pelmora > /dev/null
pupil=$root/$build/tests/support/class_pupil
[ -x "$pupil" ] || { echo "$0: $pupil was not built" >&2; exit 1; }

if [ -z "${PELMORA_TEST_DATABASE:-}" ]; then
  exec tests/support/run-postgres.sh "$0" "$@"
fi
pupils=${PUPILS:-40}
drills=${DRILLS:-1000}
gap=${GAP_MS:-150}
per_pupil=$(((drills + pupils - 1) / pupils))
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run PHASE: a fresh database, one child per pupil, every pupil at once; their UUIDs in $scratch/PHASE.
run_pupils() {
  local phase=$1 database
  psql "$PELMORA_TEST_DATABASE" -qc "CREATE DATABASE $phase"
  database="$PELMORA_TEST_DATABASE dbname=$phase"
  "$root/$build/bin/pelmora" --class-setup --class-db "$database" > /dev/null
  psql "$database" -qc "INSERT INTO children (name) SELECT 'pupil ' || n FROM generate_series(1, $pupils) AS n"
  local -a pids=()
  for n in $(seq 1 "$pupils"); do
    "$pupil" "$database" "$scratch/$phase-outbox-$n" "$n" "$per_pupil" "$gap" > "$scratch/$phase-made-$n" &
    pids+=($!)
  done
  echo "${pids[@]}" > "$scratch/$phase-pids"
}
wait_pupils() {
  local phase=$1 status=0
  for pid in $(cat "$scratch/$phase-pids"); do wait "$pid" || status=1; done
  cat "$scratch/$phase"-made-* | sort > "$scratch/$phase-made"
  return $status
}

# A random pause of 0.5 to 4 s.
pause() {
  local cs=$((50 + RANDOM % 350))
  sleep "$((cs / 100)).$(printf '%02d' $((cs % 100)))"
}

# 1. The server up.
start=$SECONDS
run_pupils up
wait_pupils up
latency=$(psql "$PELMORA_TEST_DATABASE dbname=up" -tA -F ' ' -c "
  SELECT round(percentile_cont(0.5) WITHIN GROUP (ORDER BY ms)::numeric, 1),
         round(percentile_cont(0.99) WITHIN GROUP (ORDER BY ms)::numeric, 1), count(*)
  FROM (SELECT extract(epoch FROM received_at) * 1000 - finished_at_ms AS ms FROM drills) AS sent")
up_seconds=$((SECONDS - start))

# 2. The server stopped and started at random intervals (0.5 to 4 s each way) while the pupils work.
start=$SECONDS
run_pupils flaky
stops=0
any_running() {
  for pid in $(cat "$scratch/flaky-pids"); do kill -0 "$pid" 2> /dev/null && return 0; done
  return 1
}
while any_running; do
  pause
  $PELMORA_TEST_DATABASE_CONTROL stop; stops=$((stops + 1))
  pause
  $PELMORA_TEST_DATABASE_CONTROL start
done
wait_pupils flaky
flaky_seconds=$((SECONDS - start))
psql "$PELMORA_TEST_DATABASE dbname=flaky" -tA -c "SELECT uuid FROM drills" | sort > "$scratch/flaky-server"
made=$(wc -l < "$scratch/flaky-made")
lost=$(comm -23 "$scratch/flaky-made" <(sort -u "$scratch/flaky-server") | wc -l)
twice=$(uniq -d "$scratch/flaky-server" | wc -l)
strangers=$(comm -13 "$scratch/flaky-made" <(sort -u "$scratch/flaky-server") | wc -l)
facts=$(psql "$PELMORA_TEST_DATABASE dbname=flaky" -tA -c "SELECT count(*) FROM missed_facts")
waiting=$(find "$scratch" -name '*.json' ! -name children.json | wc -l)

read -r median p99 sent <<< "$latency"
echo "| Class records, $pupils pupils | figure |"
echo "|---|---|"
echo "| server up: drills sent | $sent in $up_seconds s |"
echo "| server up: drill's end to its row, median | $median ms |"
echo "| server up: drill's end to its row, 99th percentile | $p99 ms |"
echo "| server stopped $stops times: drills made / on the server | $made / $(wc -l < "$scratch/flaky-server") in $flaky_seconds s |"
echo "| lost / twice / not made by a pupil | $lost / $twice / $strangers |"
echo "| missed facts on the server (one per drill) | $facts |"
echo "| drills left in the outboxes | $waiting |"
[ "$lost" -eq 0 ] && [ "$twice" -eq 0 ] && [ "$strangers" -eq 0 ] && [ "$facts" -eq "$made" ] && [ "$waiting" -eq 0 ]
