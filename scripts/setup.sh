#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages that Pelmora needs, in groups by what is to be done.
# Only what is missing is installed; on a machine that has everything it costs a dpkg query.
# Usage: setup.sh [test] [bench]
#   (no group)  building and playing: compiler, CMake, Qt, SDL2, Qt's SQLite driver, the font  (run.sh)
#   test        the test tools as well                                    (test.sh)
#   bench       the benchmark tools as well                               (bench/run.sh)
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  dpkg-dev                # dpkg-buildflags and dpkg-shlibdeps for the Debian package (scripts/package.sh)
  qt6-base-dev            # Qt Widgets, Qt Test, platform plugins
  libxcb1-dev             # asking the X11 window manager for its frame before the window is shown
  libsdl2-dev             # audio output
  libqt6sql6-sqlite       # Qt SQL's SQLite driver: the records of --record
  libqt6sql6-psql         # Qt SQL's PostgreSQL driver: a class's records (--class-db)
  qt6-httpserver-dev      # the class's server for the browsers (pelmora-server)
  qt6-websockets-dev      # and its live channel to the pages
  fonts-ipafont-gothic    # IPA P Gothic, the Japanese face of the window
  qt6-translations-l10n   # Qt's own dialogs in the desktop's language (the record window's)
)
test_packages=(
  xvfb xauth xdotool      # headless X server for the GUI tests and screenshots
  x11-utils               # xprop: the desktop's scale (Xft.dpi) for the window tests
  openbox                 # a window manager that frames the windows, as desktops do
  imagemagick xclip       # screenshots of the window (scripts/take-screenshots.sh)
  dbus at-spi2-core python3-pyatspi  # a private session and accessibility bus
  pulseaudio pulseaudio-utils  # private sound server for the sound tests
  clang-14 libclang-rt-14-dev  # sanitizers and libFuzzer
  desktop-file-utils appstream lintian file  # checking the installed tree and the .deb
  systemd curl            # the server's unit (systemd-analyze verify) and its installed page asked for
  weston qt6-wayland      # a headless Wayland desktop for the window on Wayland
  reuse                   # the licence check
  poppler-utils           # reading printed sheets back from PDF (pdftotext, pdffonts, pdftoppm)
  ibus ibus-mozc mozc-server locales  # a Japanese input method left on, as on a family desktop
  postgresql              # private servers for the class records' tests (tests/support/run-postgres.sh)
  openssl                 # a certificate of its own for the server's HTTPS tests
  emscripten              # the drill engine built to WebAssembly for the class's page (web/)
  chromium                # the browser the page's tests drive (tests/browser/, playwright-core)
  nodejs                  # the page's engine tests and the browser tests
)
for group in "$@"; do
  case "$group" in
    test) packages+=("${test_packages[@]}") ;;
    bench) packages+=(libbenchmark-dev hyperfine valgrind time libxcb-damage0-dev) ;;
    *) echo "setup.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

# A Node.js from elsewhere may bring its own npm; Debian's is needed only without one.
if [[ " ${packages[*]} " == *" nodejs "* ]] && ! command -v npm > /dev/null; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing; run this script as root (or with sudo) once." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser tests' one npm package (playwright-core, which drives Debian's chromium and never
# downloads a browser), as its lock file names it; again only when it is missing or changed.
if [[ " ${packages[*]} " == *" chromium "* ]]; then
  browser_tests=$(dirname "$0")/../tests/browser
  installed=$browser_tests/node_modules/.installed-package-lock.json
  if ! cmp -s "$browser_tests/package-lock.json" "$installed"; then
    (cd "$browser_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    cp "$browser_tests/package-lock.json" "$installed"
  fi
fi
