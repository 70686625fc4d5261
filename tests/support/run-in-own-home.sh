#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command with a home folder and XDG folders of its own (HOME, XDG_CONFIG_HOME,
# XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR), empty and made afresh for this run in a
# scratch folder that only its user can open, and removed when the command ends, however it ends:
# nothing the machine's home or an earlier run left there (Qt's file dialog history, settings,
# caches) reaches a test, and a test leaves nothing behind. CTest runs every test through it.
#   run-in-own-home.sh COMMAND [ARGUMENT...]
# The command's exit code is the script's. A command that sets a home of its own afterwards (as
# run-on-xvfb.sh does for an input method's user) keeps it.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-home.XXXXXX")
chmod 700 "$scratch"
child=
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null && wait "$child" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP # a watchdog's signal ends the command, then the script through its cleanup

mkdir -m 700 "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"

# In the background, so that a signal reaches the cleanup at once.
"$@" &
child=$!
status=0
wait "$child" || status=$?
child=
exit "$status"
