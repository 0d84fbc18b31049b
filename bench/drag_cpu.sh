#!/usr/bin/env bash
# Drag CPU: the desktop's CPU time during a continuous title-bar drag at
# scale 3 (an X screen of 1920 x 1440), the Calculator's window moved round
# and round with a motion every 8 ms. Other builds of the program given
# after the options run in turn with it in the same X server, round after
# round, so the same machine noise falls on each; the figures are each
# program's median over the rounds, with its ratio to the first.
# Usage: bench/drag_cpu.sh [BUILD_DIR [SECONDS [ROUNDS [OUTDIR [PROGRAM...]]]]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
seconds=${2:-10}
rounds=${3:-3}
out=${4:-$BUILD/bench-output/drag}
shift $(($# < 4 ? $# : 4))
programs=("$BUILD/veltrin" "$@")
mkdir -p "$out"
scale=3

pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  stop_x
}
trap cleanup EXIT
start_x $((640 * scale)) $((480 * scale))

# One round of one program: its CPU share (% of a core) over the drag.
drag_once() {
  "$1" >/dev/null 2>"$out/stderr.txt" &
  pid=$!
  local wid
  wid=$(window_of "$pid")
  sleep 0.5
  # The Calculator's icon, then its title bar (device 330, 145).
  xdotool mousemove --window "$wid" $((580 * scale)) $((455 * scale)) click 1
  sleep 0.5
  xdotool mousemove --window "$wid" $((330 * scale)) $((145 * scale)) mousedown 1
  sleep 0.3
  # Round a rectangle of device points, 4 device pixels a step.
  local steps=() x=330 y=145 dx=4 dy=0 n
  n=$((seconds * 1000 / 8))
  for ((i = 0; i < n; i++)); do
    x=$((x + dx)); y=$((y + dy))
    if [ "$x" -ge 450 ] && [ "$dx" -gt 0 ]; then dx=0; dy=4; fi
    if [ "$y" -ge 250 ] && [ "$dy" -gt 0 ]; then dx=-4; dy=0; fi
    if [ "$x" -le 200 ] && [ "$dx" -lt 0 ]; then dx=0; dy=-4; fi
    if [ "$y" -le 145 ] && [ "$dy" -lt 0 ]; then dx=4; dy=0; fi
    steps+=(mousemove --window "$wid" $((x * scale)) $((y * scale)) sleep 0.008)
  done
  local before after start end
  before=$(cpu_ns "$pid")
  start=$(now_us)
  xdotool "${steps[@]}"
  end=$(now_us)
  after=$(cpu_ns "$pid")
  xdotool mouseup 1
  import -window root "$out/screen-$(basename "$1").png" 2>/dev/null || true
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v d=$((after - before)) -v t=$(((end - start) * 1000)) \
    'BEGIN { printf "%.3f\n", 100 * d / t }'
}

declare -A shares
for ((r = 0; r < rounds; r++)); do
  for p in "${programs[@]}"; do
    shares[$p]+="$(drag_once "$p") "
  done
done

echo "Drag CPU at scale $scale, ${seconds} s of title-bar drag a round, median of $rounds rounds (% of one core):"
first=
for p in "${programs[@]}"; do
  med=$(printf '%s\n' ${shares[$p]} | median)
  [ -z "$first" ] && first=$med
  awk -v l="$p" -v m="$med" -v f="$first" -v all="${shares[$p]}" \
    'BEGIN { printf "  %-50s %7.3f %%  (%.2fx the first; rounds: %s)\n", l, m, m / f, all }'
done
