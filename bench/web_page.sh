#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The class's page in Debian's Chromium against the real pelmora-server (a few minutes; not part
# of ./test.sh), each bench beside a private PostgreSQL server of its own: how fast the page is
# ready and how much it loads (web_page_load.mjs), the Enter key on the page (web_enter.mjs), and
# the teacher's start and the drills filed over PAGES pages (web_class_start.mjs), and the
# teacher's page: its sign-in, the hold after wrong passwords, a drill reaching its table
# (web_teacher.mjs, about a minute and a half). Prints the
# Markdown rows for docs/performance.md.
#   bench/web_page.sh    environment: ROUNDS (default 20), DRILLS (6), PAGES (40), TEACHER_DRILLS (30),
#                        PELMORA_BUILD_DIR (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PELMORA_BUILD_DIR:-build}

./scripts/setup.sh test
cmake --build "$build" -j"$(nproc)" --target pelmora pelmora-server web > /dev/null
export PELMORA_BIN=$PWD/$build/bin
with_postgres=tests/support/run-postgres.sh
"$with_postgres" node bench/web_page_load.mjs "${ROUNDS:-20}"
"$with_postgres" node bench/web_enter.mjs "${DRILLS:-6}"
"$with_postgres" node bench/web_class_start.mjs "${PAGES:-40}"
"$with_postgres" --passwords node bench/web_teacher.mjs "${TEACHER_DRILLS:-30}"
