#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The installed pelmora-server started as its service starts it, with nothing but --config FILE,
# against the private server of tests/support/run-postgres.sh: it listens where the file says,
# serves the installed page and answers from the file's database, and what it prints names
# neither the password in the file nor a child of the class, nor Qt anything of its runtime
# folder (XDG_RUNTIME_DIR private, as the unit makes it). With the database out of reach it
# still serves the page and says so, again without the password.
#   installed_server.sh PREFIX     (PREFIX/bin/pelmora and PREFIX/bin/pelmora-server installed)
set -euo pipefail
prefix=$1
[ -n "${PELMORA_TEST_DATABASE:-}" ] || { echo "run under tests/support/run-postgres.sh" >&2; exit 2; }

scratch=$(mktemp -d /tmp/pelmora-installed-server.XXXXXX)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_CONFIG_DIRS=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
unset PGHOST PGPORT PGUSER PGDATABASE PGPASSWORD PGSERVICE

fail() { echo "installed_server: FAILED: $*" >&2; exit 1; }

# The class: its tables, made by the installed desktop program, and one child.
password=Kakushi-no-aikotoba-7
child="ひみつの なまえ"
QT_QPA_PLATFORM=offscreen "$prefix/bin/pelmora" --class-setup --class-db "$PELMORA_TEST_DATABASE" \
  > "$scratch/grants.sql" 2> "$scratch/setup.log" || { cat "$scratch/setup.log" >&2; fail "--class-setup"; }
psql -X -q -v ON_ERROR_STOP=1 -d "$PELMORA_TEST_DATABASE" \
  -c "INSERT INTO children (name, pupil_number) VALUES ('$child', 1)" > /dev/null

# Starts the installed server with only --config; sets url to the address it serves.
start_server() {
  local config=$1 log=$2
  "$prefix/bin/pelmora-server" --config "$config" > "$log.out" 2> "$log" &
  server_pid=$!
  for _ in $(seq 100); do
    [ -s "$log.out" ] && { url=$(head -1 "$log.out"); return; }
    kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; fail "the server ended without listening"; }
    sleep 0.1
  done
  fail "the server printed no address in 10 s"
}
stop_server() { kill "$server_pid"; wait "$server_pid" || true; server_pid=; }

# The page and the class from the file's database; libpq ignores the password under trust.
config=$scratch/server.conf
printf '[class]\ndatabase=%s password=%s\n\n[server]\nlisten=127.0.0.1:0\n' "$PELMORA_TEST_DATABASE" "$password" > "$config"
start_server "$config" "$scratch/server.log"
[[ "$url" == http://127.0.0.1:* ]] || fail "the server serves $url, not the file's 127.0.0.1"
curl -sf -o "$scratch/index.html" "${url}" || fail "no page at $url"
cmp -s "$scratch/index.html" "$prefix/share/pelmora/web/index.html" || fail "$url is not the installed page"
curl -sf -o "$scratch/class.json" "${url}api/class" || fail "${url}api/class did not answer 200: the file's database unused?"
grep -q "$child" "$scratch/class.json" || fail "the class's names are not the file's database's"
stop_server
! grep -q -e "$password" -e "$child" "$scratch/server.log" "$scratch/server.log.out" ||
  fail "the server printed the password or a child's name: $(cat "$scratch/server.log")"
# Given its runtime folder, as the unit gives it, Qt finds it and says nothing of it.
! grep -q QStandardPaths "$scratch/server.log" || fail "Qt complained of its folders: $(cat "$scratch/server.log")"

# The database out of reach (a port nobody listens on): the page is still served and the server
# says why, with the password hidden.
socket=$(sed -E 's/.*host=([^ ]+).*/\1/' <<< "$PELMORA_TEST_DATABASE")
printf '[class]\ndatabase=host=%s port=1 user=postgres password=%s\n[server]\nlisten=127.0.0.1:0\n' \
  "$socket" "$password" > "$config"
start_server "$config" "$scratch/away.log"
curl -sf -o /dev/null "$url" || fail "no page at $url with the database out of reach"
for _ in $(seq 100); do [ -s "$scratch/away.log" ] && break; sleep 0.1; done
stop_server
[ -s "$scratch/away.log" ] || fail "the server said nothing of a database out of reach"
! grep -q "$password" "$scratch/away.log" || fail "the server printed the password: $(cat "$scratch/away.log")"
echo "PASS: the installed server with --config serves the page and the file's class, and prints no secret"
