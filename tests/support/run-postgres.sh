#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command beside a PostgreSQL server of its own: a fresh cluster in a scratch folder, on a
# free port, reached through a Unix socket only (listen_addresses=''), with trust authentication.
# The server and its folder are removed when the command ends, however it ends. Several run at
# once, each with its own.
#   run-postgres.sh [--passwords] COMMAND [ARGUMENT...]
# With --passwords the server checks passwords (SCRAM) for every login but the superuser postgres
# and the members of pelmora_pupil, whom it still trusts: a test may then sign in with a password.
# The command finds PELMORA_TEST_DATABASE (a libpq connection string for the superuser postgres)
# and PELMORA_TEST_DATABASE_CONTROL: a command taking "stop" or "start", to stop the server and
# start it again on the same port. initdb refuses root: run as root, the server runs as the user
# postgres that Debian's package creates.
#   run-postgres.sh --control SCRATCH stop|start   (what PELMORA_TEST_DATABASE_CONTROL runs)
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "run-postgres: PostgreSQL is not installed (apt-get install postgresql)" >&2; exit 2; }

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=postgres --regid=postgres --clear-groups --reset-env -- "$@"
  else
    "$@"
  fi
}

pg_control() { # scratch stop|start
  local scratch=$1 port
  port=$(cat "$scratch/port")
  case "$2" in
    start) as_server_user "$bin/pg_ctl" -D "$scratch/data" -l "$scratch/server.log" -w -t 60 \
             -o "-k $scratch/socket -p $port -c listen_addresses='' -c fsync=off -c shared_preload_libraries=pg_stat_statements" start > /dev/null ;;
    stop) as_server_user "$bin/pg_ctl" -D "$scratch/data" -m fast -w -t 60 stop > /dev/null ;;
    *) echo "run-postgres: unknown control '$2'" >&2; return 2 ;;
  esac
}

if [ "${1:-}" = --control ]; then
  pg_control "$2" "$3"
  exit
fi
passwords=false
if [ "${1:-}" = --passwords ]; then
  passwords=true
  shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--passwords] COMMAND [ARGUMENT...]" >&2; exit 2; }

scratch=$(mktemp -d /tmp/pelmora-postgres.XXXXXX)
chmod 755 "$scratch"
cleanup() {
  pg_control "$scratch" stop 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir "$scratch/socket"
[ "$(id -u)" -ne 0 ] || chown postgres:postgres "$scratch" "$scratch/socket"
as_server_user "$bin/initdb" -D "$scratch/data" -A trust -U postgres --no-sync --locale=C.UTF-8 -E UTF8 > /dev/null
if [ "$passwords" = true ]; then
  printf '%s\n' 'local all postgres trust' 'local all +pelmora_pupil trust' 'local all all scram-sha-256' \
    > "$scratch/data/pg_hba.conf"
  echo "password_encryption = 'scram-sha-256'" >> "$scratch/data/postgresql.conf"
fi

# A free port: tried in turn from a random start, since another run may take one meanwhile.
for attempt in $(seq 1 20); do
  port=$((20000 + RANDOM % 20000))
  echo "$port" > "$scratch/port"
  if pg_control "$scratch" start 2> /dev/null; then
    started=true
    break
  fi
  started=false
done
[ "$started" = true ] || { echo "run-postgres: the server did not start:" >&2; cat "$scratch/server.log" >&2; exit 1; }

export PELMORA_TEST_DATABASE="host=$scratch/socket port=$port user=postgres dbname=postgres"
# By its whole path: the command may change its working folder.
export PELMORA_TEST_DATABASE_CONTROL="$(realpath "$0") --control $scratch"
status=0
"$@" || status=$?
exit $status
