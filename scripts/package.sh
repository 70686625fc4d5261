#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian packages, pelmora (the desktop program) and pelmora-server (the class's page as
# a service): the programs alone (no tests), in a build tree of its own,
# ${PELMORA_PACKAGE_DIR:-build-package}, with the compiler and linker flags Debian builds its own
# packages with (dpkg-buildflags, all hardening on: fortified functions, stack protector, PIE,
# read-only relocations bound at start, -z relro -z now). Prints the paths of the two .deb files,
# the desktop's first.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh > /dev/null

build=${PELMORA_PACKAGE_DIR:-build-package}
mkdir -p "$build"
log=$build/package.log
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flag() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(flag LDFLAGS)" \
  > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" >> "$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
rm -f "$build"/pelmora_*.deb "$build"/pelmora-server_*.deb
(cd "$build" && cpack -G DEB) >> "$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
ls "$build"/pelmora_*.deb
ls "$build"/pelmora-server_*.deb
