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
#                          PAUSE_MS (the shortest and longest time the server is up or down in
#                          2., default "500 4000"), BUILD (the build folder, see bench/bench_build.sh)
# 3. The floor: pgbench on the same database right after 1., the same statement the pupils'
#    computers file each drill with (pelmora_file_drill: a drill row and its missed fact), as many
#    clients as pupils at the pupils' rate, for as long as the pupils took; its latency from each
#    transaction's scheduled start (as a drill's end is) to its commit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source bench/bench_build.sh
source bench/class_history.sh
if [ -z "${PELMORA_TEST_DATABASE:-}" ]; then
  bench_build class_pupil pelmora
  exec tests/support/run-postgres.sh "$0" "$@"
fi
pupil=$root/$build/tests/support/class_pupil
[ -x "$pupil" ] || { echo "$0: $pupil was not built" >&2; exit 1; }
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
    fill_history "$database" "$history" "n % 3"
    psql "$database" -q -c "CREATE EXTENSION IF NOT EXISTS pg_stat_statements" -c "SELECT pg_stat_statements_reset()" > /dev/null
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

# A random pause of 0.5 to 4 s, or as PAUSE_MS says.
read -r shortest_ms longest_ms <<< "${PAUSE_MS:-500 4000}"
pause() {
  local ms=$((shortest_ms + RANDOM % (longest_ms - shortest_ms + 1)))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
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

# 3. The floor, before the server is stopped: the pupils' filing statement from pgbench, as many
#    clients at the same rate, for as long. No --latency-limit: every transaction is run and timed.
read -r first_child last_child <<< "$(psql "$PELMORA_TEST_DATABASE dbname=up" -tA -F ' ' -c "SELECT min(id), max(id) FROM children")"
cat > "$scratch/file_drill.sql" <<'SQL'
\set child random(:first_child, :last_child)
SELECT is_new FROM pelmora_file_drill(gen_random_uuid(), :child, (extract(epoch FROM clock_timestamp()) * 1000)::bigint,
  32400, 2, 0, 60000, 99, NULL, false, '{{7,8,56}}');
SQL
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
floor_rate=$((pupils * 1000 / gap))
floor_seconds=$((up_seconds > 0 ? up_seconds : 1))
"$pg_bin/pgbench" "$PELMORA_TEST_DATABASE dbname=up" -n -M prepared -f "$scratch/file_drill.sql" \
  -D first_child="$first_child" -D last_child="$last_child" -c "$pupils" -j "$((pupils < 8 ? pupils : 8))" \
  -R "$floor_rate" -T "$floor_seconds" -l --log-prefix="$scratch/pgbench" > "$scratch/pgbench.out" 2>&1 \
  || { cat "$scratch/pgbench.out" >&2; exit 1; }
# The third field of each log line: from the transaction's scheduled start to its end, in µs.
floor=$(cat "$scratch"/pgbench.* | awk '{ print $3 / 1000 }' | sort -n | awk '
  { v[NR] = $1 }
  END { p50 = v[int((NR - 1) * 0.5) + 1]; p99 = v[int((NR - 1) * 0.99) + 1]; printf "%.1f %.1f %d\n", p50, p99, NR }')
read -r floor_median floor_p99 floor_count <<< "$floor"

# 2. The server stopped and started at random intervals (PAUSE_MS, each way) while the pupils work.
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
set_aside=$(find "$scratch" -name '*.gone' | wc -l) # kept by a pupil, never to be sent
# Each drill lost: whether its pupil set it aside.
comm -23 "$scratch/flaky-made" <(sort -u "$scratch/flaky-server") | while read -r uuid; do
  echo "$0: lost $uuid, $(find "$scratch" -name "$uuid.*" -printf '%f ' | grep . || echo 'in no outbox')" >&2
done

read -r median p99 sent <<< "$latency"
build_line
echo "Load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Class records, $pupils pupils, the class holding $pupils × $history drills | figure |"
echo "|---|---|"
echo "| server up: drills sent | $sent in $up_seconds s |"
echo "| server up: server's execution time per 1,000 drills filed | $((server_ms * 1000 / sent)) ms |"
echo "| server up: drill's end to its row committed, median | $median ms |"
echo "| server up: drill's end to its row committed, 99th percentile | $p99 ms |"
echo "| floor, pgbench: $pupils clients, $floor_rate drills/s, $floor_seconds s: $floor_count transactions, p50 / p99 | $floor_median / $floor_p99 ms |"
echo "| server stopped $stops times: drills made / on the server | $made / $(wc -l < "$scratch/flaky-server") in $flaky_seconds s |"
echo "| lost / twice / not made by a pupil | $lost / $twice / $strangers |"
echo "| missed facts on the server (one per drill) | $facts |"
echo "| drills left in the outboxes / set aside there | $waiting / $set_aside |"
[ "$lost" -eq 0 ] && [ "$twice" -eq 0 ] && [ "$strangers" -eq 0 ] && [ "$facts" -eq "$made" ] && [ "$waiting" -eq 0 ] \
  && [ "$set_aside" -eq 0 ]
