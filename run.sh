#!/usr/bin/env bash
# Sets up what is missing, builds Pelmora and starts it in the folder that holds its pictures,
# sound and help file (the program reads them by bare name from its current directory).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh

build_dir=${PELMORA_BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j"$(nproc)" --target pelmora

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop session found (DISPLAY is not set): start ./run.sh from a desktop terminal." >&2
  exit 1
fi
program=$(realpath "$build_dir/ui/pelmora")
cd assets
exec "$program"
