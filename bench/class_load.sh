#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The class records under load (a few minutes; not part of ./test.sh): on a private PostgreSQL
# server, PUPILS pupil processes (tests/support/class_pupil: the real class session and outbox,
# without windows), each with its own outbox, file DRILLS drills between them.
#   1. With the server up, the class holding HISTORY drills of each child already: the time from a
#      drill's end to its row committed on the server (median, 99th percentile), from the drill's
#      end as the pupil's clock took it and the server's commit timestamp (one machine, one
#      clock); and the server's execution time of every statement (pg_stat_statements) for each
#      1,000 drills filed.
#   2. With the server stopped and started at random intervals the whole time: the drills' UUIDs
#      as the pupils made them against those on the server: none lost, none twice.
# Prints a Markdown table for docs/performance.md.
#   bench/class_load.sh    environment: PUPILS (default 40), DRILLS (default 1000), GAP_MS (between
#                          one pupil's drills, default 150), HISTORY (default 0),
#                          PELMORA_BUILD_DIR (default build)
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
history=${HISTORY:-0}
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
  if [ "$phase" = up ]; then # the class's past, one missed fact a drill, hours apart
    psql "$database" -qc "WITH filed AS (INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s,
        operation, level, duration_ms, score) SELECT gen_random_uuid(), child.id,
        (extract(epoch FROM now()) * 1000)::bigint - n::bigint * 10800000,
        32400, n % 3, n % 2, 60000 + n % 5000, 99 FROM children AS child, generate_series(1, $history) AS n
        RETURNING id, child_id, operation)
      INSERT INTO missed_facts (drill_id, position, child_id, operation, left_number, top_number, result)
        SELECT id, 0, child_id, operation, CASE operation WHEN 1 THEN 17 ELSE 7 END, 8,
          CASE operation WHEN 0 THEN 15 WHEN 1 THEN 9 ELSE 56 END FROM filed" \
      -c "VACUUM ANALYZE" -c "CREATE EXTENSION IF NOT EXISTS pg_stat_statements" -c "SELECT pg_stat_statements_reset()" > /dev/null
  fi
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

# 1. The server up, keeping each row's commit time.
psql "$PELMORA_TEST_DATABASE" -qc "ALTER SYSTEM SET track_commit_timestamp = on"
$PELMORA_TEST_DATABASE_CONTROL stop
$PELMORA_TEST_DATABASE_CONTROL start
start=$SECONDS
since=$(date +%s%3N)
run_pupils up
wait_pupils up
latency=$(psql "$PELMORA_TEST_DATABASE dbname=up" -tA -F ' ' -c "
  SELECT round(percentile_cont(0.5) WITHIN GROUP (ORDER BY ms)::numeric, 1),
         round(percentile_cont(0.99) WITHIN GROUP (ORDER BY ms)::numeric, 1), count(*)
  FROM (SELECT extract(epoch FROM pg_xact_commit_timestamp(xmin)) * 1000 - finished_at_ms AS ms FROM drills
        WHERE finished_at_ms >= $since) AS sent")
server_ms=$(psql "$PELMORA_TEST_DATABASE dbname=up" -tA -c "
  SELECT round(sum(total_exec_time)::numeric, 0) FROM pg_stat_statements
  WHERE dbid = (SELECT oid FROM pg_database WHERE datname = 'up')")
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
echo "| Class records, $pupils pupils, the class holding $pupils × $history drills | figure |"
echo "|---|---|"
echo "| server up: drills sent | $sent in $up_seconds s |"
echo "| server up: server's execution time per 1,000 drills filed | $((server_ms * 1000 / sent)) ms |"
echo "| server up: drill's end to its row committed, median | $median ms |"
echo "| server up: drill's end to its row committed, 99th percentile | $p99 ms |"
echo "| server stopped $stops times: drills made / on the server | $made / $(wc -l < "$scratch/flaky-server") in $flaky_seconds s |"
echo "| lost / twice / not made by a pupil | $lost / $twice / $strangers |"
echo "| missed facts on the server (one per drill) | $facts |"
echo "| drills left in the outboxes | $waiting |"
[ "$lost" -eq 0 ] && [ "$twice" -eq 0 ] && [ "$strangers" -eq 0 ] && [ "$facts" -eq "$made" ] && [ "$waiting" -eq 0 ]
