#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Takes screenshots of the program on X11 desktops scaled to 100 %, 125 %, 150 % and 200 %
# (Xft.dpi 96, 120, 144, 192), each under an X server of its own, with a drill started and some
# cells answered: docs/scale-100.png, docs/scale-125.png, docs/scale-150.png, docs/scale-200.png.
# Drives the window by the keyboard and the mouse as a child would; reads the drawn numbers
# back through the clipboard. Needs a build (./scripts/build.sh) and the test tools (setup.sh test).
# Usage: take-screenshots.sh [PERCENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=$root/${PELMORA_BUILD_DIR:-build}/bin/pelmora
[ -x "$program" ] || { echo "$0: build the program first (./scripts/build.sh)" >&2; exit 1; }

# One screenshot; run under tests/support/run-on-xvfb.sh with the desktop's Xft.dpi set.
shoot() {
  local dpi=$1 out=$2
  # Qt takes the whole part of the scale as its device pixel ratio and gives the window the
  # rest as its resolution; the window scales its layout, drawn for 120 dpi, by M / 15 with
  # M the window font's height at that resolution (widgets/screen_scaling.cpp).
  local ratio=$((dpi / 96)) logical m
  logical=$((dpi / ratio))
  m=$(((2 * 15 * logical + 120) / 240))
  scaled() { echo $(((2 * $1 * m + 15) / 30)); }
  # The device pixel at the middle of a grid box (grid row i, column j), left and top in the window.
  box_x() { echo $(((6 + ($(scaled $((8 + 48 * $1))) + $(scaled $((49 + 48 * $1)))) / 2) * ratio)); }
  box_y() { echo $(((4 + $(scaled $((8 + 40 * $1))) + 8) * ratio)); }

  cd "$root/assets"
  "$program" &
  local pid=$!
  trap 'kill $pid 2>/dev/null || true' RETURN
  local window
  window=$(xdotool search --sync --onlyvisible --name "Pelmora Ver1.01" | head -n1)
  xdotool windowfocus --sync "$window"

  # From cell 1 back to the operation choice, 九九, then Tab to はじめる and Enter.
  for _ in 1 2 3 4 5; do xdotool key shift+Tab; done
  xdotool key Down Down Tab Tab Return
  sleep 0.5

  # The numbers drawn: each header's text, selected and copied.
  read_box() {
    xdotool mousemove "$(box_x "$2")" "$(box_y "$1")" click 1
    xdotool key ctrl+a ctrl+c
    sleep 0.1
    xclip -o -selection clipboard
  }
  local -a top left
  for c in $(seq 1 10); do top[c]=$(read_box 0 "$c"); done
  for r in 1 2 3; do left[r]=$(read_box "$r" 0); done

  # Two rows and a bit of right answers, typed from cell 1 on (the focus moves on by itself),
  # then a wrong one.
  xdotool mousemove "$(box_x 1)" "$(box_y 1)" click 1
  for k in $(seq 1 23); do
    local r=$(((k - 1) / 10 + 1)) c=$(((k - 1) % 10 + 1))
    xdotool type "$((left[r] * top[c]))"
    xdotool key Return
  done
  xdotool type "$((left[3] * top[4] + 1))"
  xdotool key Return
  sleep 0.5
  import -window "$window" "$out"
  echo "$out: Xft.dpi $dpi, window $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
}

if [ "${1:-}" = "--shoot" ]; then
  shoot "$2" "$3"
  exit
fi

for percent in "${@:-100 125 150 200}"; do
  for p in $percent; do
    dpi=$((96 * p / 100))
    tests/support/run-on-xvfb.sh --xft-dpi "$dpi" "$0" --shoot "$dpi" "$root/docs/scale-$p.png"
  done
done
