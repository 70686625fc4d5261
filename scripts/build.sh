#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, then configures (once) and builds Pelmora in ${PELMORA_BUILD_DIR:-build}.
# Arguments go to `cmake --build`, for example `--target pelmora`.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build_dir=${PELMORA_BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j"$(nproc)" "$@"
