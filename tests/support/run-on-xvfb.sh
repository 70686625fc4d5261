#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command on an X server of its own (Xvfb, on a display it picks itself) and a D-Bus
# session bus of its own, as on a desktop: Qt's xcb platform, the desktop's scale set the way
# desktops set it (Xft.dpi in the root window's resources: 96 is 100 %, 120 is 125 %, ...), and,
# when asked, the accessibility bus that screen readers talk to and a window manager (openbox) that
# frames the windows with a title bar as desktops do. All of it ends with the command.
#   run-on-xvfb.sh [--xft-dpi DPI] [--screen WxH] [--accessibility-bus] [--window-manager]
#                  [--] COMMAND [ARGUMENT...]
# The command's exit code is the script's.
set -euo pipefail

xft_dpi= screen=2560x1600 accessibility_bus=false window_manager=false
while [ $# -gt 0 ]; do
  case "$1" in
    --xft-dpi) xft_dpi=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --accessibility-bus) accessibility_bus=true; shift ;;
    --window-manager) window_manager=true; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--xft-dpi DPI] [--screen WxH] [--accessibility-bus] [--window-manager] [--] COMMAND [ARGUMENT...]" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid= session_pid= wm_pid=
cleanup() {
  [ -n "$session_pid" ] && kill "$session_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP # a watchdog's signal ends the script through its cleanup

# -noreset keeps the root window's resources when the last client, xprop, disconnects.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -noreset -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "run-on-xvfb: Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
if [ -n "$xft_dpi" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$xft_dpi")"
fi
if [ "$window_manager" = true ]; then
  # Openbox with its stock settings, its own files kept in the work folder. It announces itself
  # on the root window (_NET_SUPPORTING_WM_CHECK) once it manages the screen.
  XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' \
    || { cat "$work/openbox.log" >&2; echo "run-on-xvfb: openbox did not start" >&2; exit 1; }
fi
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# On a desktop the session starts the accessibility bus; here asking for its address starts it.
# In the background, so that a signal reaches the cleanup at once (the X clients end with Xvfb).
PELMORA_ACCESSIBILITY_BUS=$accessibility_bus dbus-run-session -- bash -c '
  if [ "$PELMORA_ACCESSIBILITY_BUS" = true ]; then
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  fi
  exec "$@"' run-on-xvfb "$@" &
session_pid=$!
status=0
wait "$session_pid" || status=$?
session_pid=
exit "$status"
