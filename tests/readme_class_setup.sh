#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The README's class set-up, its commands run as written, one line at a time, against the private
# server of tests/support/run-postgres.sh. Only the server's place and the administrator's login
# are put in, through variables: libpq's PGHOST, PGPORT and PGUSER for the PostgreSQL tools,
# the same host and port in place of host=server.school, and `sudo -u postgres` running the
# command as this test's own user (the server trusts its socket). Then the roles must have
# exactly their rights.
#   readme_class_setup.sh README.md PROGRAM_FOLDER
set -euo pipefail
readme=$1
program_folder=$2
[ -n "${PELMORA_TEST_DATABASE:-}" ] || { echo "run under tests/support/run-postgres.sh" >&2; exit 2; }

scratch=$(mktemp -d /tmp/pelmora-readme-setup.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime" "$scratch/work"
chmod 700 "$scratch/runtime"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_CONFIG_DIRS=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime
export PATH="$program_folder:$PATH"

PGHOST=$(sed -E 's/.*host=([^ ]+).*/\1/' <<< "$PELMORA_TEST_DATABASE")
PGPORT=$(sed -E 's/.*port=([^ ]+).*/\1/' <<< "$PELMORA_TEST_DATABASE")
export PGHOST PGPORT PGUSER=postgres
unset PGDATABASE PGPASSWORD PGSERVICE

# The block of shell commands that creates the roles and the class3 database.
block=$(awk '/^```sh$/ { inside = 1; lines = ""; next }
             /^```$/ { if (inside && lines ~ /--class-setup/) { printf "%s", lines; exit } inside = 0; next }
             inside { lines = lines $0 "\n" }' "$readme")
[ -n "$block" ] || { echo "the README has no class set-up block" >&2; exit 1; }
grep -q -- '--class-setup .*> grants.sql' <<< "$block" || { echo "the README does not save the grants" >&2; exit 1; }

cd "$scratch/work"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  command=${line//host=server.school/host=\$PGHOST port=\$PGPORT}
  echo "+ $command" >&2
  # Without a terminal, so that --pwprompt reads the two passwords from standard input.
  if ! printf 'secret\nsecret\n' | setsid -w bash -c 'sudo() { [ "$1" != -u ] || shift 2; "$@"; }; '"$command" \
         > "$scratch/out" 2> "$scratch/err"; then
    cat "$scratch/out" "$scratch/err" >&2
    echo "FAIL: the README's line failed: $line" >&2
    exit 1
  fi
  if grep -E '(ERROR|FATAL):' "$scratch/err" >&2; then
    echo "FAIL: the README's line said so: $line" >&2
    exit 1
  fi
done <<< "$block"

grep -q '^GRANT ' grants.sql || { echo "FAIL: grants.sql holds no GRANT" >&2; exit 1; }

# As the pupils' login and the teacher's, on the class's database.
as() { psql -X -q -v ON_ERROR_STOP=1 -d class3 -U "$1" -c "$2" > /dev/null 2>&1; }
check() { # expected(yes|no) login statement
  if as "$2" "$3"; then got=yes; else got=no; fi
  [ "$got" = "$1" ] || { echo "FAIL: $2 may $3: $got, wanted $1" >&2; exit 1; }
}
check yes class3 "SELECT count(*) FROM drills"
check no class3 "INSERT INTO children (name) VALUES ('あおい')"
check yes tanaka_sensei "INSERT INTO children (name, pupil_number) VALUES ('あおい', 1)"
check no class3 "INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation, level, duration_ms, score)
                  SELECT gen_random_uuid(), id, 0, 32400, 0, 0, 60000, 100 FROM children"
check yes class3 "SELECT pelmora_file_drill(gen_random_uuid(), id, 0, 32400, 0, 0, 60000, 100, NULL, false, '{}')
                  FROM children"
check no class3 "DELETE FROM drills"
echo "PASS: the README's class set-up runs as written"
