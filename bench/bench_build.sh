# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the class benches, from the top of the source tree: which build they run and how it
# is made. BUILD names the build folder (PELMORA_BUILD_DIR too, the older name; default
# build-release, a folder of the benches' own); one not yet configured is made with BUILD_TYPE
# (default Release). The benches' targets are built in it with -DPELMORA_BENCH=ON.
#   bench_build TARGET...   builds the targets in $build (before the bench restarts itself
#                           beside its PostgreSQL server)
#   build_line              "Build: FOLDER (TYPE), commit HASH", for the head of the figures
build=${BUILD:-${PELMORA_BUILD_DIR:-build-release}}
export BUILD=$build

bench_build() {
  ./scripts/setup.sh test bench > /dev/null
  if [ ! -f "$build/CMakeCache.txt" ]; then
    PELMORA_BUILD_DIR=$build PELMORA_BUILD_TYPE=${BUILD_TYPE:-Release} ./scripts/build.sh --target records > /dev/null
  fi
  cmake -S . -B "$build" -DPELMORA_BENCH=ON > /dev/null
  cmake --build "$build" -j"$(nproc)" --target "$@" > /dev/null
}

build_line() {
  local type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  echo "Build: $build (${type:-no type}), commit $(git rev-parse --short HEAD)$([ -z "$(git status --porcelain --untracked-files=no)" ] || echo ' with changes')"
}
