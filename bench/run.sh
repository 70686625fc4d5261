#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs every benchmark of Pelmora and prints one table of figures (Markdown, for
# docs/performance.md). It sets up the packages, builds a Release tree with -DPELMORA_BENCH=ON,
# starts its own Xvfb and PulseAudio server (silent: a null sink) and runs:
#   start-up and peak memory of Pelmora and of the reference window, alternated (bench_startup)
#   our BMP reader against QImage (bench_bmp, Google Benchmark)
#   the engine alone (bench_engine, Google Benchmark; bench_engine_counts under callgrind)
#   the Enter key in the real window, offscreen (bench_enter)
#   the record window over 10,000 to 1,000,000 drills of one child: opening, the update after a
#   drill, the chart's repaint and the CSV export, offscreen (bench_records, Google Benchmark)
#
#   bench/run.sh                  everything; the raw output of each program goes to $build/bench-logs
# Environment: PELMORA_BENCH_DIR (build tree, default build-bench), BENCH_ROUNDS (start-up
# launches of each program, default 10), BENCH_DRILLS (whole drills for the Enter key, default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

./scripts/setup.sh test bench

build=${PELMORA_BENCH_DIR:-build-bench}
rounds=${BENCH_ROUNDS:-10}
drills=${BENCH_DRILLS:-6}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target pelmora bench_reference bench_startup bench_bmp bench_engine \
  bench_engine_counts bench_enter bench_records >/dev/null
bin=$root/$build/bench
logs=$root/$build/bench-logs
mkdir -p "$logs"

# A private runtime folder, X server and sound server (PulseAudio playing into a null sink, as a
# desktop's would, but silent), all gone at the end.
scratch=$(mktemp -d)
chmod 700 "$scratch"
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if [ -s "$scratch/pulse/pid" ]; then kill "$(cat "$scratch/pulse/pid")" 2>/dev/null || true; sleep 0.2; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$scratch
pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink norewinds=1" --load=module-native-protocol-unix \
  2>"$logs/pulseaudio.log" || { echo "bench/run.sh: pulseaudio did not start" >&2; exit 1; }
export PULSE_SERVER=unix:$scratch/pulse/native SDL_AUDIODRIVER=pulseaudio
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$logs/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || { echo "bench/run.sh: Xvfb did not start" >&2; exit 1; }
display=:$(head -n1 "$scratch/display")

gbench=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.2)

# step NAME COMMAND...: runs one benchmark with its output in $logs/NAME.txt, shown if it fails.
step() {
  local name=$1
  shift
  if ! "$@" >"$logs/$name.txt" 2>"$logs/$name.err"; then
    echo "bench/run.sh: $name failed:" >&2
    tail -n 20 "$logs/$name.txt" "$logs/$name.err" >&2
    exit 1
  fi
}

echo "Start-up and memory: $rounds launches of each program under Xvfb $display ..." >&2
DISPLAY=$display step startup "$bin/bench_startup" "$rounds" 500 \
  Pelmora "$root/assets" "Pelmora Ver1.01" "$root/$build/bin/pelmora" \
  reference "$root/assets" "Pelmora reference" "$bin/bench_reference"

echo "Picture decoding ..." >&2
step bmp "$bin/bench_bmp" "${gbench[@]}"

echo "Engine ..." >&2
step engine "$bin/bench_engine" "${gbench[@]}"

# Instructions inside one function only, over a fixed workload of 100 draws and 10000 checks.
draws=100
counts() { # counts FUNCTION CALLS
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="drill::$1(*" \
    "$bin/bench_engine_counts" "$draws" 2>&1 >/dev/null | tee -a "$logs/callgrind.txt" |
    awk -v f="$1" -v n="$2" '/Collected :/ { gsub(",", "", $4); printf "ROW|instructions|%s|%.0f\n", f, $4 / n }'
}
echo "Instruction counts (callgrind) ..." >&2
: >"$logs/callgrind.txt"
{ counts CheckAnswer $((draws * 100)); counts DrawProblem "$draws"; } >"$logs/counts.txt"

echo "Enter key in the window: $drills drills ..." >&2
QT_QPA_PLATFORM=offscreen step enter "$bin/bench_enter" "$drills"

echo "Record window over up to 1,000,000 drills of one child ..." >&2
QT_QPA_PLATFORM=offscreen step records "$bin/bench_records"

# The table.
cat "$logs"/startup.txt "$logs"/bmp.txt "$logs"/engine.txt "$logs"/counts.txt "$logs"/enter.txt "$logs"/records.txt |
  grep '^ROW|' | awk -F'|' -v rounds="$rounds" '
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "?" }
  function met(ok) { return ok ? "met" : "**missed**" }
  $2 == "startup" { st[$3] = $4 }
  $2 == "memory" { mem[$3] = $4 }
  $2 == "bmp" { bmp[++nb] = $3; ours[$3] = $4; qt[$3] = $5 }
  $2 == "engine" { eng[++ne] = $3; ns[$3] = $4 }
  $2 == "instructions" { ins[++ni] = $3; ir[$3] = $4 }
  $2 == "enter" { ent[++nt] = $3; med[$3] = $4; worst[$3] = $5; cnt[$3] = $6 }
  $2 == "records" { rec[++nr] = $3; rmed[$3] = $4; rworst[$3] = $5; rcnt[$3] = $6 }
  $2 == "records_export" { exp_[++nx] = $3; xmed[$3] = $4 }
  END {
    print "| Figure | Pelmora / ours | Reference | Ratio | Goal | |"
    print "|---|---:|---:|---:|---|---|"
    r = st["Pelmora"] / st["reference"]
    printf "| Start-up until the window is painted, median of %d (ms) | %.1f | %.1f | %s | ≤ 1.15 | %s |\n",
      rounds, st["Pelmora"], st["reference"], ratio(st["Pelmora"], st["reference"]), met(r <= 1.15)
    r = mem["Pelmora"] / mem["reference"]
    printf "| Peak resident memory, idle after start (MiB) | %.1f | %.1f | %s | ≤ 1.25 | %s |\n",
      mem["Pelmora"] / 1024, mem["reference"] / 1024, ratio(mem["Pelmora"], mem["reference"]), met(r <= 1.25)
    for (i = 1; i <= nb; ++i) {
      n = bmp[i]
      printf "| Decoding %s BMP, ours vs QImage (µs) | %.1f | %.1f | %s | ≤ 1.0 | %s |\n",
        n, ours[n], qt[n], ratio(ours[n], qt[n]), met(ours[n] <= qt[n])
    }
    for (i = 1; i <= nt; ++i) {
      n = ent[i]
      printf "| Enter, %s: median / worst of %d (ms) | %.3f / %.3f | | | < 1 | %s |\n",
        n, cnt[n], med[n], worst[n], met(worst[n] < 1)
    }
    for (i = 1; i <= nr; ++i) {
      n = rec[i]
      printf "| %s: median / worst of %d (ms) | %.1f / %.1f | | | < 100 | %s |\n",
        n, rcnt[n], rmed[n], rworst[n], met(rworst[n] < 100)
    }
    for (i = 1; i <= nx; ++i)
      printf "| %s, in the background (s) | %.1f | | | | |\n", exp_[i], xmed[exp_[i]] / 1000
    for (i = 1; i <= ne; ++i)
      printf "| %s (ns per call) | %.1f | | | | |\n", eng[i], ns[eng[i]]
    for (i = 1; i <= ni; ++i)
      printf "| %s (instructions per call, callgrind) | %d | | | | |\n", ins[i], ir[ins[i]]
  }'
echo
echo "Machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p'), $(free -g | awk '/^Mem:/ { print $2 }') GiB memory;" \
  "$(lsb_release -ds 2>/dev/null || sed -n 's/^PRETTY_NAME="\(.*\)"/\1/p' /etc/os-release), Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo '?')"
echo "Raw output: $logs"
