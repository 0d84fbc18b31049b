#!/usr/bin/env bash
# Drag CPU: the desktop's CPU time during a continuous title-bar drag, the
# Calculator's window moved round and round by xdotool (a pause of 8 ms
# asked for between moves; the rate the moves truly came at is measured and
# printed), at scales 1 to 3 (VELTRIN_BENCH_SCALES) in an X screen of
# 1920 x 1440. Beside it the baseline, an SDL program redrawing its whole
# window on each motion, at most 60 times a second (bench/sdl_motion.cpp),
# dragged the same way; other builds of the program given after the options
# run too. All take their turn in the same X server, round after round, so
# the same machine noise falls on each; the figures are each program's
# median over the rounds, with its ratio to the baseline.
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
baseline=$BUILD/bench/sdl_motion
programs=("$BUILD/veltrin" "$@" "$baseline")
mkdir -p "$out"

pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  stop_x
}
trap cleanup EXIT
start_x 1920 1440

# One round of one program at a scale: "SHARE SENT_RATE DELIVERED_RATE",
# its CPU (% of a core) over the drag, the moves sent a second, and the
# motions the baseline says SDL gave it a second ("-" for the others).
drag_once() {  # PROGRAM SCALE
  local program=$1 scale=$2 err
  err=$out/stderr-$scale-$(basename "$program").txt
  if [ "$program" = "$baseline" ]; then
    "$program" "$scale" 60 >/dev/null 2>"$err" &
  else
    "$program" --scale "$scale" >/dev/null 2>"$err" &
  fi
  pid=$!
  local wid
  wid=$(window_of "$pid")
  xdotool windowmove "$wid" 0 0
  sleep 0.5
  if [ "$program" != "$baseline" ]; then
    # The Calculator's icon.
    xdotool mousemove --window "$wid" $((580 * scale)) $((455 * scale)) click 1
    sleep 0.5
  fi
  # Its title bar (device 330, 145), held.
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
  import -window root "$out/screen-$scale-$(basename "$program").png" 2>/dev/null || true
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  # The baseline counted every motion, the press's and release's moves too.
  local delivered
  delivered=$(awk '$1 == "motions" { print $2 }' "$err")
  awk -v d=$((after - before)) -v t=$(((end - start) * 1000)) -v n="$n" -v m="${delivered:--}" \
    'BEGIN { printf "%.3f %.1f %s\n", 100 * d / t, n / (t / 1e9),
      (m == "-" ? "-" : sprintf("%.1f", m / (t / 1e9))) }'
}

for scale in ${VELTRIN_BENCH_SCALES:-1 2 3}; do
  declare -A shares=() sent=() delivered=()
  for ((r = 0; r < rounds; r++)); do
    for p in "${programs[@]}"; do
      read -r share rate got < <(drag_once "$p" "$scale")
      shares[$p]+="$share "
      sent[$p]+="$rate "
      [ "$got" != "-" ] && delivered[$p]+="$got "
    done
  done
  base=$(printf '%s\n' ${shares[$baseline]} | median)
  echo "Drag CPU at scale $scale, ${seconds} s of title-bar drag a round, median of $rounds rounds" \
    "(% of one core; ratio to the baseline; moves sent a second, median):"
  for p in "${programs[@]}"; do
    label=$p
    [ "$p" = "$baseline" ] && label="baseline: SDL, whole window redrawn on motion, 60 Hz at most"
    med=$(printf '%s\n' ${shares[$p]} | median)
    rate=$(printf '%s\n' ${sent[$p]} | median)
    awk -v l="$label" -v m="$med" -v b="$base" -v r="$rate" -v all="${shares[$p]}" \
      'BEGIN { printf "  %-60s %7.3f %%  %5.2f  %6.1f moves/s  (rounds: %s)\n", l, m, (b > 0 ? m / b : 0), r, all }'
  done
  echo "  motions SDL gave the baseline a second, median: $(printf '%s\n' ${delivered[$baseline]} | median)"
done
