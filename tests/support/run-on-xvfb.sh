#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command on an X server of its own (Xvfb, on a display it picks itself) and a D-Bus
# session bus of its own, as on a desktop: Qt's xcb platform, and the accessibility bridge that
# screen readers talk to, which the offscreen platform does not have. Both end with the command.
#   run-on-xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail

work=$(mktemp -d)
xvfb_pid= session_pid=
cleanup() {
  [ -n "$session_pid" ] && kill "$session_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP # a watchdog's signal ends the script through its cleanup

exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "run-on-xvfb: Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# On a desktop the session starts the accessibility bus; here asking for its address starts it.
# In the background, so that a signal reaches the cleanup at once (the X clients end with Xvfb).
dbus-run-session -- bash -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec "$@"' run-on-xvfb "$@" &
session_pid=$!
status=0
wait "$session_pid" || status=$?
session_pid=
exit "$status"
