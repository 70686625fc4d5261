#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks Pelmora as a desktop would meet it; test.sh runs it after CTest, on the build in
# ${PELMORA_BUILD_DIR:-build}:
#   1. `cmake --install` into a scratch prefix puts every file where the desktop looks for it,
#      and desktop-file-validate and appstreamcli pass on the installed entry and metainfo;
#   2. the installed program, started as the menu starts it (in the entry's Path=, by its Exec=)
#      on an Xvfb of its own, shows its window; a click on はじめる shows the start picture in
#      place of the built-in one, and no error box; おわる ends it with status 0. The same from a
#      terminal in a home folder that holds none of the media files (they come from the data
#      folder). A start from a folder that holds some media files but not the start picture must
#      show the error box, or the check could not see one. With --record the installed program
#      finds its record module and opens the record window;
#   3. the installed pelmora-server, started with only --config FILE as its service starts it,
#      serves the installed page and the file's class from a private PostgreSQL
#      (tests/installed_server.sh);
#   4. the .deb of the desktop, built by scripts/package.sh, holds the same files and none of the
#      server's, its entry points at /usr, it depends on the font, Qt and SDL2 and recommends Qt's
#      Wayland plugin; the .deb of pelmora-server holds the server, the page, its manual page, its
#      systemd unit (which systemd-analyze verify passes, run as the user its postinst makes,
#      confined, with a private runtime folder its only writable one, rated no more exposed than
#      3.0 by systemd-analyze security) and /etc/pelmora/server.conf as its one conffile, which the server reads and
#      which wants a database before it serves; lintian finds no error or warning in either
#      (its whole output is printed).
# Needs: cmake, cpack, dpkg-deb, desktop-file-validate, appstreamcli, file, Xvfb, xdotool, od, awk,
# lintian, systemd-analyze, PostgreSQL (tests/support/run-postgres.sh), curl.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${PELMORA_BUILD_DIR:-build}")
app_id=io.github.pelmora.Pelmora
work=$(mktemp -d)
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

say() { echo "check-install: $*"; }
fail() { echo "check-install: FAILED: $*" >&2; exit 1; }

# Runs a command quietly; on failure shows what it printed and stops.
quietly() {
  local log=$work/command.log
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$*"; }
}

# The value of KEY in a desktop entry's [Desktop Entry] group.
entry_value() {
  awk -F= -v key="$2" '/^\[/ { group = $0 } group == "[Desktop Entry]" && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$1"
}

# The files of an installed Pelmora's desktop program, relative to the prefix whose library folder
# is $1.
installed_files() {
  echo bin/pelmora
  echo libexec/pelmora/pelmora-help
  echo "$1/pelmora/pelmora-records.so"
  for name in mascot.bmp maru1.bmp maru1.wav PELMORA.HLP; do echo "share/pelmora/$name"; done
  echo "share/applications/$app_id.desktop"
  echo "share/metainfo/$app_id.metainfo.xml"
  echo share/man/man1/pelmora.1.gz
  for name in copyright changelog.gz README; do echo "share/doc/pelmora/$name"; done
  for size in 16 32 48 64 128 256; do echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"; done
  echo "share/icons/hicolor/scalable/apps/$app_id.svg"
}

# The files of pelmora-server, relative to the prefix (its configuration file is outside /usr).
server_files() {
  echo bin/pelmora-server
  for name in index.html main.js engine.js engine.wasm; do echo "share/pelmora/web/$name"; done
  echo share/man/man1/pelmora-server.1.gz
  for name in copyright changelog.gz; do echo "share/doc/pelmora-server/$name"; done
  echo lib/systemd/system/pelmora-server.service
}

# Validates the desktop entry and the metainfo installed under a prefix.
validate_tree() {
  local prefix=$1
  quietly desktop-file-validate "$prefix/share/applications/$app_id.desktop"
  quietly appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
  # The whole tree too: the metainfo's launchable must find the desktop entry beside it.
  quietly appstreamcli validate-tree --no-net "$prefix"
}

# ---------------------------------------------------------------------------------------------
say "installing into a scratch prefix"
prefix=$work/prefix
quietly cmake --install "$build" --prefix "$prefix"
while read -r file; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done < <(installed_files lib; server_files; echo etc/pelmora/server.conf) # a build's default prefix, /usr/local, has no multiarch folder
for name in mascot.bmp maru1.bmp maru1.wav PELMORA.HLP; do
  cmp -s "assets/$name" "$prefix/share/pelmora/$name" || fail "share/pelmora/$name differs from assets/$name"
done
for size in 16 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x$size icon is not a $size x $size PNG"
done
validate_tree "$prefix"

# The entry is written while installing, so Exec= and Path= name this prefix; a menu would start
# the program in Path= (the program reads its pictures, sound and help from its current folder).
entry=$prefix/share/applications/$app_id.desktop
program=$(entry_value "$entry" Exec)
folder=$(entry_value "$entry" Path)
[ "$program" = "$prefix/bin/pelmora" ] || fail "Exec=$program, not the installed program"
[ "$folder" = "$prefix/share/pelmora" ] || fail "Path=$folder, not the installed data folder"
[ "$(entry_value "$entry" Icon)" = "$app_id" ] || fail "Icon= does not name the installed icons"

# ---------------------------------------------------------------------------------------------
say "starting the installed program under Xvfb"
# Xvfb picks a free display itself (-displayfd) and keeps its screen as an XWD file in $work.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 800x600x24 -fbdir "$work" -nolisten tcp >"$work/xvfb.log" 2>&1 &
background+=($!)
exec {display_fd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM # an X11 desktop, as Xvfb is
screen=$work/Xvfb_screen0

# Where a picture's top left corner stands on the screen ("x y"), or status 1 when it is not
# there. Only its top left 72 x 64 pixels are compared, exactly: at 96 dpi the panel's edge and
# the start button cover the right and bottom edges of the 81 x 81 picture box.
picture_position() {
  local picture=$1 width=72 height=64
  be32() { od -An -v -tu4 --endian=big -j "$1" -N4 "$screen" | tr -d ' '; }
  local header_size line_bytes colour_count
  header_size=$(be32 0) line_bytes=$(be32 48) colour_count=$(be32 76)
  if [ "$(be32 44)" != 32 ]; then
    echo "check-install: the Xvfb screen does not have 32 bits a pixel" >&2
    return 2
  fi
  {
    od -An -v -tu1 "$picture"
    echo screen
    # The pixels follow the XWD header and its colours: one 32-bit word each, printed xxrrggbb.
    od -An -v -tx4 --endian=little -w"$line_bytes" -j $((header_size + colour_count * 12)) "$screen"
  } | awk -v want_width="$width" -v want_height="$height" '
    function le(at, n,   v, i) { v = 0; for (i = n - 1; i >= 0; i--) v = v * 256 + byte[at + i]; return v }
    function fail(message) { print "check-install: " message > "/dev/stderr"; failed = 2; exit 2 }

    # The picture as rows of " rrggbb", top to bottom, cut to the compared part. A Windows bitmap:
    # uncompressed, 24 bits or 8 bits with a palette (ours are), rows bottom-up.
    function read_picture(   offset, w, h, depth, palette, stride, x, y, at, k, row) {
      if (byte[0] != 66 || byte[1] != 77) fail("not a bitmap")
      offset = le(10, 4); w = le(18, 4); h = le(22, 4); depth = le(28, 2); palette = 14 + le(14, 4)
      if (le(30, 4) != 0 || (depth != 24 && depth != 8)) fail("only uncompressed 24 or 8 bits")
      if (w < want_width || h < want_height) fail("the picture is smaller than the part compared")
      stride = int((w * depth + 31) / 32) * 4
      for (y = 0; y < want_height; y++) {
        row = ""
        at = offset + (h - 1 - y) * stride
        for (x = 0; x < want_width; x++) {
          k = depth == 24 ? at + 3 * x : palette + 4 * byte[at + x]
          row = row sprintf(" %02x%02x%02x", byte[k + 2], byte[k + 1], byte[k]) # stored b, g, r
        }
        picture_row[y] = row
      }
    }

    $0 == "screen" { on_screen = 1; read_picture(); next }
    !on_screen { for (i = 1; i <= NF; i++) byte[size++] = $i; next }
    { gsub(/ [0-9a-f][0-9a-f]/, " "); screen_row[rows++] = $0 } # drop each pixel s unused byte

    END {
      if (failed) exit failed
      # The row with the fewest white pixels pins the place; all the others must follow it.
      anchor = 0; fewest = want_width + 1
      for (y = 0; y < want_height; y++) {
        copy = picture_row[y]
        whites = gsub(/ ffffff/, "", copy)
        if (whites < fewest) { fewest = whites; anchor = y }
      }
      pixel = 7 # characters a pixel
      for (s = anchor; s - anchor + want_height <= rows; s++) {
        from = 0
        while ((found = index(substr(screen_row[s], from + 1), picture_row[anchor])) > 0) {
          at = from + found; from = at
          if ((at - 1) % pixel != 0) continue
          top = s - anchor
          for (y = 0; y < want_height; y++)
            if (substr(screen_row[top + y], at, pixel * want_width) != picture_row[y]) break
          if (y == want_height) { print (at - 1) / pixel, top; exit 0 }
        }
      }
      exit 1
    }'
}

# Waits up to 10 s for a picture to show; prints its position.
wait_for_picture() {
  local status
  for _ in $(seq 50); do
    status=0
    picture_position "$1" || status=$?
    [ "$status" = 1 ] || return "$status" # found, or the search itself failed
    sleep 0.2
  done
  return 1
}

# Waits up to 15 s for a shown window whose title is exactly $1; prints its id.
wait_for_window() {
  timeout 15 xdotool search --sync --onlyvisible --name "^$1\$" | head -1
}

error_box_shown() { xdotool search --onlyvisible --name '^Pelmora$' >/dev/null; }

# Clicks a button of the main window, at its place in the window at 96 dpi: the layout is drawn
# for 120 dpi and scaled by 0.8. Qt takes input only after a real focus change.
click_button() {
  local window=$1 x=$2 y=$3
  xdotool windowfocus --sync "$window" mousemove --window "$window" "$x" "$y" click 1
}
start_button() { click_button "$1" 471 298; } # はじめる: (8, 352, 89, 41) in the right panel at x 536
quit_button() { click_button "$1" 487 333; }  # おわる: (48, 400, 49, 33)

# Starts the program as the menu would: Exec= run in Path=; further arguments are its options.
start_program() {
  (cd "$1" && shift && exec "$program" "$@") >>"$work/pelmora.log" 2>&1 &
  background+=($!)
  pid=$!
}

start_program "$folder"
window=$(wait_for_window 'Pelmora Ver1\.01') || fail "the window did not show up; the program printed: $(cat "$work/pelmora.log")"
# Before the start the picture box shows the built-in picture: the same search must see it, or
# not finding the mascot later would prove nothing.
built_in_at=$(wait_for_picture assets/rabbit.bmp) || fail "the built-in picture is not on the screen"
picture_position assets/mascot.bmp >/dev/null && fail "the start picture is shown before a start"
start_button "$window"
mascot_at=$(wait_for_picture "$folder/mascot.bmp") ||
  fail "no start picture after a click on はじめる$(error_box_shown && echo ' (an error box is open)')"
[ "$mascot_at" = "$built_in_at" ] || fail "the start picture is at $mascot_at, not in the picture box at $built_in_at"
error_box_shown && fail "an error box is open after the start"
say "a start shows the start picture at $mascot_at, no error box"
quit_button "$window"
status=0
timeout 10 tail --pid="$pid" -f /dev/null || fail "おわる did not end the program"
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"

# Typed in a terminal in a home folder that holds none of the media files: they come from the
# installed data folder.
home=$work/home
mkdir "$home"
echo "not a media file" > "$home/notes.txt"
HOME=$home start_program "$home"
window=$(wait_for_window 'Pelmora Ver1\.01') || fail "the window did not show up from a home folder"
start_button "$window"
home_mascot_at=$(wait_for_picture "$folder/mascot.bmp") ||
  fail "no start picture when started from a home folder$(error_box_shown && echo ' (an error box is open)')"
error_box_shown && fail "an error box is open after a start from a home folder"
say "started from a home folder, a start shows the start picture at $home_mascot_at, no error box"
# (the sound library's own ~/.config/pulse aside)
written=$(find "$home" -mindepth 1 ! -path "$home/notes.txt" ! -path "$home/.config" ! -path "$home/.config/pulse*")
[ -z "$written" ] || fail "the program wrote into the home folder: $written"
quit_button "$window"
timeout 10 tail --pid="$pid" -f /dev/null || fail "おわる did not end the program started from a home folder"

# With --record the installed program finds its record module and opens きろく beside the drill.
HOME=$home start_program "$home" --record
wait_for_window 'Pelmora Ver1\.01' >/dev/null || fail "the window did not show up with --record"
wait_for_window 'きろく' >/dev/null ||
  fail "no record window with --record$(error_box_shown && echo ' (an error box is open)'); the program printed: $(cat "$work/pelmora.log")"
error_box_shown && fail "an error box is open after a start with --record"
[ -f "$home/.local/share/pelmora/records.sqlite" ] || fail "--record made no record file in the home folder"
kill "$pid"
say "with --record the record window opens beside the drill, no error box"

# A folder that holds a media file is the media folder even without the start picture: a start
# there must show the error box (and so the check can see one).
mkdir "$work/partial"
cp assets/maru1.wav "$work/partial/"
start_program "$work/partial"
window=$(wait_for_window 'Pelmora Ver1\.01') || fail "the window did not show up from a folder without mascot.bmp"
start_button "$window"
wait_for_window Pelmora >/dev/null || fail "a start without mascot.bmp showed no error box: the check cannot see one"
kill "$pid"
say "in a folder with maru1.wav but no mascot.bmp the error box shows, as it should"

# ---------------------------------------------------------------------------------------------
say "starting the installed pelmora-server with --config against a private PostgreSQL"
quietly tests/support/run-postgres.sh tests/installed_server.sh "$prefix"
say "the installed server with --config serves the page and the file's class"

# ---------------------------------------------------------------------------------------------
say "building and checking the .deb files (scripts/package.sh)"
debs=$(./scripts/package.sh) || fail "scripts/package.sh"
deb=$(sed -n 1p <<< "$debs")
server_deb=$(sed -n 2p <<< "$debs")
[ -f "$deb" ] || fail "scripts/package.sh wrote no .deb of the desktop"
[ -f "$server_deb" ] || fail "scripts/package.sh wrote no .deb of the server"
[ "$(dpkg-deb -f "$deb" Package)" = pelmora ] || fail "$deb is not the package pelmora"
[ "$(dpkg-deb -f "$server_deb" Package)" = pelmora-server ] || fail "$server_deb is not the package pelmora-server"

depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-ipafont-gothic libsdl2-2.0-0 libqt6gui6 libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the .deb does not depend on $package: $depends"
done
[[ ", $depends," != *", qt6-qpa-plugins"[\ ,]* ]] || fail "the .deb depends on qt6-qpa-plugins, which the window does not use"
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] || fail "the .deb does not recommend qt6-wayland"
# The release notes of the metainfo must name the version being packaged.
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "packaging/$app_id.metainfo.xml" ||
  fail "the metainfo has no release $version"

root=$work/deb-root
dpkg-deb -x "$deb" "$root"
while read -r file; do
  [ -f "$root/usr/$file" ] || fail "not in the .deb: /usr/$file"
done < <(installed_files "lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)")
while read -r file; do
  [ ! -e "$root/usr/$file" ] || fail "the desktop's .deb holds the server's /usr/$file"
done < <(server_files)
[ ! -e "$root/etc" ] || fail "the desktop's .deb holds /etc"
validate_tree "$root/usr"
entry=$root/usr/share/applications/$app_id.desktop
[ "$(entry_value "$entry" Exec)" = /usr/bin/pelmora ] || fail "the .deb's entry has Exec=$(entry_value "$entry" Exec)"
[ "$(entry_value "$entry" Path)" = /usr/share/pelmora ] || fail "the .deb's entry has Path=$(entry_value "$entry" Path)"

# Runs lintian on a .deb at the desktop's level: no error, no warning.
lintian_clean() {
  say "lintian on $(basename "$1")"
  local status=0
  lintian -EvIL +pedantic --fail-on error,warning "$1" > "$work/lintian.log" 2>&1 || status=$?
  grep -v -e '^N: ' -e 'running with root privileges' "$work/lintian.log" || true
  [ "$status" = 0 ] || fail "lintian found errors or warnings in $(basename "$1") (status $status)"
}
lintian_clean "$deb"
say "$(basename "$deb"): files, entry, Depends and lintian as expected"

# ---------------------------------------------------------------------------------------------
say "checking $(basename "$server_deb")"
server_depends=$(dpkg-deb -f "$server_deb" Depends)
for package in libqt6sql6-psql adduser libqt6httpserver6 libqt6websockets6; do
  [[ ", $server_depends," == *", $package"[\ ,]* ]] || fail "the server's .deb does not depend on $package: $server_depends"
done
for package in libqt6widgets6 libsdl2-2.0-0 fonts-ipafont-gothic; do
  [[ ", $server_depends," != *", $package"[\ ,]* ]] || fail "the server's .deb depends on the desktop's $package"
done
[ "$(dpkg-deb -f "$server_deb" Version)" = "$version" ] || fail "the two .deb files have different versions"

server_root=$work/server-root
dpkg-deb -x "$server_deb" "$server_root"
dpkg-deb -e "$server_deb" "$server_root/DEBIAN"
while read -r file; do
  [ -f "$server_root/usr/$file" ] || fail "not in the server's .deb: /usr/$file"
done < <(server_files)
[ ! -e "$server_root/usr/bin/pelmora" ] || fail "the server's .deb holds the desktop program"
[ "$(cat "$server_root/DEBIAN/conffiles")" = /etc/pelmora/server.conf ] ||
  fail "the server's conffiles are not /etc/pelmora/server.conf alone: $(cat "$server_root/DEBIAN/conffiles")"
cmp -s packaging/server.conf "$server_root/etc/pelmora/server.conf" || fail "/etc/pelmora/server.conf differs from packaging/server.conf"
for script in postinst prerm postrm; do
  [ -x "$server_root/DEBIAN/$script" ] || fail "the server's .deb has no executable $script"
  sh -n "$server_root/DEBIAN/$script" || fail "the server's $script is not valid sh"
done

# The unit: the installed program on the conffile, as the user postinst makes, confined, with no
# folder to write into but its runtime folder (Qt's).
unit=$server_root/usr/lib/systemd/system/pelmora-server.service
unit_value() { awk -F= -v key="$1" '$1 == key { sub(/^[^=]*=/, ""); print }' "$unit"; }
[ "$(unit_value ExecStart)" = "/usr/bin/pelmora-server --config /etc/pelmora/server.conf" ] ||
  fail "the unit starts '$(unit_value ExecStart)'"
user=$(unit_value User)
grep -Eq "^ *adduser --system .*[ ]$user\$" "$server_root/DEBIAN/postinst" || fail "postinst does not make the unit's user '$user'"
for setting in ProtectSystem=strict ProtectHome=yes PrivateTmp=yes NoNewPrivileges=yes; do
  [ "$(unit_value "${setting%%=*}")" = "${setting#*=}" ] || fail "the unit does not set $setting"
done
for key in ReadWritePaths StateDirectory CacheDirectory LogsDirectory ConfigurationDirectory; do
  [ -z "$(unit_value "$key")" ] || fail "the unit gives the server a folder to write into: $key=$(unit_value "$key")"
done
# Its one folder, for Qt's runtime files: its own, private, and named to Qt.
[ "$(unit_value RuntimeDirectory)" = pelmora-server ] && [ "$(unit_value RuntimeDirectoryMode)" = 0700 ] &&
  [ "$(unit_value Environment)" = "XDG_RUNTIME_DIR=%t/pelmora-server" ] ||
  fail "the unit does not give Qt a private runtime folder: RuntimeDirectory=$(unit_value RuntimeDirectory)"
# systemd-analyze verify, on a copy that starts the program from the unpacked package, says
# nothing of a unit it finds right (it ends with status 0 even when it warns).
sed "s|^ExecStart=/usr/bin/|ExecStart=$server_root/usr/bin/|" "$unit" > "$work/pelmora-server.service"
systemd-analyze verify --man=no "$work/pelmora-server.service" > "$work/verify.log" 2>&1 || true
[ ! -s "$work/verify.log" ] || { cat "$work/verify.log" >&2; fail "systemd-analyze verify finds fault with the unit"; }
# Its confinement rated from the file alone (no systemd need run): 0 is the most confined, 10 the
# least; the unit as shipped is 3.0, so that losing any of its settings is noticed here.
systemd-analyze security --offline=true --threshold=30 --man=no "$work/pelmora-server.service" > "$work/security.log" 2>&1 ||
  { grep -E '✗|Overall' "$work/security.log" >&2; fail "systemd-analyze security rates the unit more exposed than 3.0"; }

# The configuration as shipped: the server reads it, and it wants the class's database first.
status=0
HOME=$work/home "$server_root/usr/bin/pelmora-server" --config "$server_root/etc/pelmora/server.conf" \
  > /dev/null 2> "$work/shipped.log" || status=$?
[ "$status" = 2 ] && grep -q "no class database: give --class-db, or database= under \[class\] in " "$work/shipped.log" ||
  fail "the shipped configuration did not ask for a database (status $status): $(head -3 "$work/shipped.log")"

lintian_clean "$server_deb"
say "$(basename "$server_deb"): files, conffile, unit, Depends and lintian as expected"
