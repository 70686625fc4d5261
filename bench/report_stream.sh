#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# What the term's report for parents and CSV hold, against the size of the class's past and of
# the term (a few minutes; not part of ./test.sh): on a private PostgreSQL server, a class of
# PUPILS numbered children, each with N drills (one missed fact each) for each N of HISTORIES,
# laid out two ways: "past", three hours apart back from now (the current term holds its last
# days only), and "term", all of them in the current term up to now. For each, the peak resident
# size and the time of `pelmora --class --report` (GNU time); the peak of the term's CSV and
# report written as they are now (handed over as read) and as before (the term read whole
# first, bench_report_stream); then that of pelmora-server (VmHWM) before and after the teacher,
# signed in, downloads the term's CSV, and again (a server started afresh) its report for parents.
# Prints two Markdown tables for docs/performance.md.
#   bench/report_stream.sh    environment: PUPILS (default 40), HISTORIES (default "1000 10000"),
#                             PELMORA_BUILD_DIR (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${PELMORA_BUILD_DIR:-build}

if [ -z "${PELMORA_TEST_DATABASE:-}" ]; then
  ./scripts/setup.sh test bench
  [ -f "$build/CMakeCache.txt" ] || ./scripts/build.sh --target records > /dev/null
  cmake -S . -B "$build" -DPELMORA_BENCH=ON > /dev/null
  cmake --build "$build" -j"$(nproc)" --target bench_report_stream pelmora pelmora-server > /dev/null
  exec tests/support/run-postgres.sh --passwords "$0" "$@"
fi
bench=$root/$build/bench/bench_report_stream
pupils=${PUPILS:-40}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime \
  QT_QPA_PLATFORM=offscreen

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }
hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
login=bench_teacher password=bench-$$-$RANDOM
for role in pelmora_teacher pelmora_pupil; do
  psql "$PELMORA_TEST_DATABASE" -qc "CREATE ROLE $role NOLOGIN" 2> /dev/null || true
done
psql "$PELMORA_TEST_DATABASE" -qc "CREATE ROLE $login LOGIN PASSWORD '$password' IN ROLE pelmora_teacher"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
server_rows=""

# The server's peak resident size before and after the teacher downloads api/teacher/PATH.
served() {
  local database=$1 path=$2 pid before
  "$root/$build/bin/pelmora-server" --class-db "$database" --listen "127.0.0.1:$port" >> "$scratch/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
  curl -sSf -o /dev/null -c "$scratch/cookies" -H "Origin: http://127.0.0.1:$port" -H 'Content-Type: application/json' \
    -d "{\"login\": \"$login\", \"password\": \"$password\"}" "http://127.0.0.1:$port/api/teacher/session"
  before=$(hwm "$pid")
  curl -sSf -o "$scratch/download" -b "$scratch/cookies" "http://127.0.0.1:$port/api/teacher/$path"
  echo "$before $(hwm "$pid") $(stat -c %s "$scratch/download")"
  kill "$pid"
  wait "$pid" 2> /dev/null || true
}

echo "| Class holding | Laid out | Drills in the term | \`--class --report\` peak, time | Report now / before | CSV now / before |"
echo "|---|---|---:|---:|---:|---:|"
for history in ${HISTORIES:-1000 10000}; do
  for layout in past term; do
    name=report_${layout}_$history
    psql "$PELMORA_TEST_DATABASE" -qc "CREATE DATABASE $name"
    database="$PELMORA_TEST_DATABASE dbname=$name"
    # The rights of the teacher's role, as an administrator gives them.
    "$root/$build/bin/pelmora" --class-setup --class-db "$database" 2> /dev/null | grep '^GRANT' | psql "$database" -q
    if [ "$layout" = past ]; then
      step=10800000
    else # from the term's first day to now
      step=$(psql "$database" -Atc "SELECT greatest(1, ((extract(epoch FROM now()) - extract(epoch FROM
        make_date(extract(year FROM now())::int, CASE WHEN extract(month FROM now()) >= 9 THEN 9
          WHEN extract(month FROM now()) >= 4 THEN 4 ELSE 1 END, 1)::timestamptz)) * 1000 / ($history + 1))::bigint)")
    fi
    psql "$database" -q \
      -c "INSERT INTO children (name, pupil_number) SELECT 'pupil ' || n, n FROM generate_series(1, $pupils) AS n" \
      -c "WITH filed AS (INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation, level,
            duration_ms, score) SELECT gen_random_uuid(), child.id,
            (extract(epoch FROM now()) * 1000)::bigint - n::bigint * $step, 32400, 2, n % 2, 60000 + n % 5000, 99
            FROM children AS child, generate_series(1, $history) AS n RETURNING id, child_id)
          INSERT INTO missed_facts (drill_id, position, child_id, operation, left_number, top_number, result)
            SELECT id, 0, child_id, 2, 7, 8, 56 FROM filed" \
      -c "VACUUM ANALYZE" > /dev/null
    read -r command_kb command_s <<< "$(/usr/bin/time -f '%M %e' "$root/$build/bin/pelmora" --class \
      --class-db "$database" --report "$scratch/otayori.pdf" 2>&1 > /dev/null | tail -1)"
    row=()
    for what in report report-whole csv csv-whole; do
      read -r _ _ peak drills <<< "$("$bench" "$database" "$what" "$scratch/$what.out")"
      row+=("$(mb "$peak")")
    done
    echo "| $pupils × $history | $layout | $drills | $(mb "$command_kb"), $command_s s | ${row[0]} / ${row[1]} | ${row[2]} / ${row[3]} |"
    first=$(psql "$database" -Atc "SELECT make_date(extract(year FROM now())::int, CASE WHEN extract(month FROM now()) >= 9
      THEN 9 WHEN extract(month FROM now()) >= 4 THEN 4 ELSE 1 END, 1)")
    read -r csv_before csv_after csv_bytes <<< "$(served "$database" "class.csv?from=$first&to=$(date +%F)")"
    read -r pdf_before pdf_after _ <<< "$(served "$database" "report.pdf?operation=2&level=0")"
    server_rows+="| $pupils × $history | $layout | $drills | $(mb "$csv_before") → $(mb "$csv_after") ($(mb $((csv_bytes / 1024))) of CSV) | $(mb "$pdf_before") → $(mb "$pdf_after") |"$'\n'
  done
done
echo
echo "| Class holding | Laid out | Drills in the term | pelmora-server, term's CSV downloaded | The same, report for parents |"
echo "|---|---|---:|---:|---:|"
printf '%s' "$server_rows"
