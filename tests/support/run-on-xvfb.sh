#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command on an X server of its own (Xvfb, on a display it picks itself) and a D-Bus
# session bus of its own, as on a desktop: Qt's xcb platform, the desktop's scale set the way
# desktops set it (Xft.dpi in the root window's resources: 96 is 100 %, 120 is 125 %, ...), and,
# when asked, the accessibility bus that screen readers talk to, a window manager (openbox) that
# frames the windows with a title bar as desktops do, or a Japanese input method left on in
# hiragana as a family desktop has it (ibus-mozc: ibus with the mozc engine, in a Japanese
# locale). All of it ends with the command.
#   run-on-xvfb.sh [--xft-dpi DPI] [--screen WxH] [--accessibility-bus] [--window-manager]
#                  [--input-method ibus-mozc] [--] COMMAND [ARGUMENT...]
# The command's exit code is the script's. With --input-method the command finds
# PELMORA_INPUT_METHOD set to the input method once it is on or, where it is not installed,
# PELMORA_INPUT_METHOD_MISSING saying what is missing (and runs without it). mozc refuses to run
# as root: run as root, the script runs the session and the command as the user nobody, with a
# home of their own in the script's scratch folder.
set -euo pipefail

xft_dpi= screen=2560x1600 accessibility_bus=false window_manager=false input_method=
while [ $# -gt 0 ]; do
  case "$1" in
    --xft-dpi) xft_dpi=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --accessibility-bus) accessibility_bus=true; shift ;;
    --window-manager) window_manager=true; shift ;;
    --input-method) input_method=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--xft-dpi DPI] [--screen WxH] [--accessibility-bus] [--window-manager] [--input-method ibus-mozc] [--] COMMAND [ARGUMENT...]" >&2; exit 2; }
case "$input_method" in
  '' | ibus-mozc) ;;
  *) echo "run-on-xvfb: unknown input method '$input_method' (known: ibus-mozc)" >&2; exit 2 ;;
esac

work=$(mktemp -d)
xvfb_pid= session_pid= wm_pid= input_method_session=
cleanup() {
  [ -n "$session_pid" ] && kill "$session_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  # The input method's daemons leave the command's process group, but not its session.
  [ -n "$input_method_session" ] && pkill --session "$input_method_session" 2>/dev/null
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

# The input method, when asked for and installed: its settings, its user and the locale are set
# here; its daemons start in the session below.
session_start=()
if [ "$input_method" = ibus-mozc ]; then
  missing=
  for tool in ibus-daemon ibus setpriv setsid pkill localedef; do
    command -v "$tool" >/dev/null || missing+=" $tool"
  done
  for file in /usr/lib/mozc/mozc_server /usr/lib/ibus-mozc/ibus-engine-mozc; do
    [ -x "$file" ] || missing+=" $file"
  done
  if [ -n "$missing" ]; then
    export PELMORA_INPUT_METHOD_MISSING="ibus-mozc is not installed (missing:$missing); scripts/setup.sh test installs it"
    input_method=
  fi
fi
if [ -n "$input_method" ]; then
  export HOME="$work/home"
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
  # mozc starts in direct input unless told otherwise; a family desktop has it on.
  mkdir -p "$HOME/.config/mozc"
  printf '%s\n' 'engines {' '  name : "mozc-jp"' '  longname : "Mozc"' '  layout : "default"' \
    '  layout_variant : ""' '  layout_option : ""' '  rank : 80' '}' 'active_on_launch: True' \
    >"$HOME/.config/mozc/ibus_config.textproto"
  # The desktop's language; where the system has no Japanese locale, one of our own.
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    mkdir "$work/locale"
    localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 || [ -d "$work/locale/ja_JP.UTF-8" ] ||
      { echo "run-on-xvfb: could not make the locale ja_JP.UTF-8" >&2; exit 1; }
    export LOCPATH="$work/locale"
  fi
  export LANG=ja_JP.UTF-8 QT_IM_MODULE=ibus XMODIFIERS=@im=ibus GTK_IM_MODULE=ibus
  unset LC_ALL LANGUAGE
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown -R nobody:nogroup "$work/home" "$work/runtime"
    session_start=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    # A build tree that only root can read: the program runs from a copy.
    if [ -f "$1" ] && ! "${session_start[@]}" test -x "$1"; then
      cp "$1" "$work/" && set -- "$work/$(basename "$1")" "${@:2}"
    fi
    "${session_start[@]}" test -x . || cd "$work"
  fi
  # A session of its own, so that the cleanup finds every daemon of the input method.
  session_start+=(setsid)
fi

# On a desktop the session starts the accessibility bus and the input method. Here asking for the
# bus's address starts it, and the input method's daemons start before the command (mozc's server
# first, or the first keys would pass through unconverted).
# In the background, so that a signal reaches the cleanup at once (the X clients end with Xvfb).
PELMORA_ACCESSIBILITY_BUS=$accessibility_bus PELMORA_START_INPUT_METHOD=$input_method \
  "${session_start[@]}" dbus-run-session -- bash -c '
  if [ "$PELMORA_ACCESSIBILITY_BUS" = true ]; then
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  fi
  if [ "$PELMORA_START_INPUT_METHOD" = ibus-mozc ]; then
    /usr/lib/mozc/mozc_server &
    ibus-daemon --xim --panel=disable --replace &
    for _ in $(seq 300); do
      [ -e "$HOME/.config/mozc/.session.ipc" ] && ibus list-engine >/dev/null 2>&1 && break
      sleep 0.1
    done
    ibus engine mozc-jp || true # its exit code says nothing: the engine in use does
    [ "$(ibus engine)" = mozc-jp ] || { echo "run-on-xvfb: ibus did not take the mozc engine" >&2; exit 1; }
    IBUS_ADDRESS=$(ibus address)
    export IBUS_ADDRESS PELMORA_INPUT_METHOD=ibus-mozc
  fi
  unset PELMORA_ACCESSIBILITY_BUS PELMORA_START_INPUT_METHOD
  exec "$@"' run-on-xvfb "$@" &
session_pid=$!
[ -z "$input_method" ] || input_method_session=$session_pid
status=0
wait "$session_pid" || status=$?
session_pid=
exit "$status"
