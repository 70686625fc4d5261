#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A school's morning on one pelmora-server (about five minutes; not part of ./test.sh): 20 classes
# of 35 pupils, each class its own database on one private PostgreSQL server that checks the
# teachers' passwords, every class started by its teacher's page within a minute and every pupil
# finishing a drill; then the same with one class's database away for 30 s. bench_school_morning
# speaks the pages' protocol (HTTP and WebSockets); see its opening comment for the figures.
# Prints Markdown tables for docs/performance.md.
#   bench/school_morning.sh    environment: CLASSES (20), PUPILS (35), START_GAP (3000 ms),
#                              DRILL_MIN, DRILL_MAX (30000, 50000 ms), OUTAGE_AT (25000 ms),
#                              OUTAGE (30000 ms), PELMORA_BUILD_DIR (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-${PELMORA_BUILD_DIR:-build}} # the test build, unless told otherwise
source bench/bench_build.sh

if [ -z "${PELMORA_TEST_DATABASE:-}" ]; then
  bench_build bench_school_morning pelmora-server web
  exec tests/support/run-postgres.sh --passwords "$0" "$@"
fi
# 700 pupils' channels and requests, and PostgreSQL's connections, need more than 1024 files.
ulimit -n 8192
"$build/bench/bench_school_morning" "$build/bin/pelmora-server" "$build/web"
