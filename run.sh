#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up what is missing, builds Pelmora and starts it in the folder that holds its pictures,
# sound and help file (the program reads them by bare name from its current directory).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/build.sh --target pelmora

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop session found (DISPLAY is not set): start ./run.sh from a desktop terminal." >&2
  exit 1
fi
program=$(realpath "${PELMORA_BUILD_DIR:-build}/bin/pelmora")
cd assets
exec "$program"
