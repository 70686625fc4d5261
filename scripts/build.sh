#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, then configures (once) and builds Pelmora in ${PELMORA_BUILD_DIR:-build}.
# Arguments go to `cmake --build`, for example `--target pelmora`. A new build folder is
# configured as ${PELMORA_BUILD_TYPE:-RelWithDebInfo}.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build_dir=${PELMORA_BUILD_DIR:-build}
# PELMORA_WERROR=ON (test.sh sets it) makes compiler warnings errors.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${PELMORA_BUILD_TYPE:-RelWithDebInfo}" -DPELMORA_WERROR="${PELMORA_WERROR:-OFF}"
elif [ -n "${PELMORA_WERROR:-}" ]; then
  cmake -S . -B "$build_dir" -DPELMORA_WERROR="$PELMORA_WERROR" > /dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" "$@"
