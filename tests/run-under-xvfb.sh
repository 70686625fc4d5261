#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command under an X server of its own, as on an X11 desktop whose scale is set the way
# desktops set it: Xft.dpi in the root window's resources (96 is 100 %, 120 is 125 %, ...).
# Usage: run-under-xvfb.sh [--xft-dpi DPI] [--screen WxH] [--] COMMAND [ARGUMENT...]
# The command's exit code is the script's; the server is stopped when the command ends.
set -euo pipefail

xft_dpi=
screen=2560x1600
while [ $# -gt 0 ]; do
  case "$1" in
    --xft-dpi) xft_dpi=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--xft-dpi DPI] [--screen WxH] [--] COMMAND [ARGUMENT...]" >&2; exit 2; }

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display number itself (-displayfd). -noreset keeps the root window's
# resources when the last client, xprop, disconnects.
Xvfb -displayfd 3 -noreset -screen 0 "${screen}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log" >&2; echo "$0: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$scratch/display")

if [ -n "$xft_dpi" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$xft_dpi")"
fi

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
