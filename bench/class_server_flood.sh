#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# pelmora-server's answers to the pupils' drills, alone and while one browser floods it (about a
# minute; not part of ./test.sh): on a private PostgreSQL server, the real pelmora-server logged
# in as a pupil, bench_server_flood's pupils each from an address of its own on the loopback
# range. Then the teacher's start on the live channel of PAGES WebSockets (bench_server_start).
# Prints Markdown tables for docs/performance.md.
#   bench/class_server_flood.sh    environment: PUPILS (default 40), DRILLS (400), GAP (150 ms),
#                                  FLOOD (32 requests in flight), PAGES (40), ROUNDS (12),
#                                  PELMORA_BUILD_DIR (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-${PELMORA_BUILD_DIR:-build}} # the test build, unless told otherwise
source bench/bench_build.sh

if [ -z "${PELMORA_TEST_DATABASE:-}" ]; then
  bench_build bench_server_flood bench_server_start pelmora-server
  exec tests/support/run-postgres.sh "$0" "$@"
fi
psql "$PELMORA_TEST_DATABASE" -qc "CREATE DATABASE flood"
"$build/bench/bench_server_flood" "$build/bin/pelmora-server" "$PELMORA_TEST_DATABASE dbname=flood"
"$build/bench/bench_server_start" "$build/bin/pelmora-server" "$PELMORA_TEST_DATABASE dbname=flood"
