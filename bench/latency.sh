#!/usr/bin/env bash
# Input latency: from an SDL input event's timestamp to the presentation
# that first shows its effect, over pointer moves (the status line's new
# coordinates) and calculator keys (a new digit on its display) sent by
# xdotool at uneven intervals, so events meet the frame at every phase.
# The traced build of the desktop records each event's latency.
# Usage: bench/latency.sh [BUILD_DIR [EVENTS_PER_KIND [OUTDIR]]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
count=${2:-500}
out=${3:-$BUILD/bench-output/latency}
mkdir -p "$out"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_x' EXIT
start_x 1024 768

# VELTRIN_ARGS: options for the desktop (bench/recording.sh records).
# shellcheck disable=SC2086
"$BUILD/bench/veltrin_traced" ${VELTRIN_ARGS:-} >/dev/null 2>"$out/trace.txt" &
pid=$!
wid=$(window_of "$pid")
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.5
click_device "$wid" 580 455 1  # the Calculator's icon
click_device "$wid" 268 339 1  # its face, away from the keys: the keyboard
sleep 0.3

# Gaps between events, cycling: 5 to 29 ms, 17 ms on average.
gaps=(0.005 0.011 0.017 0.023 0.029)
moves=()
for ((i = 0; i < count; i++)); do
  moves+=(mousemove --window "$wid" $((20 + i * 7 % 200)) $((60 + i * 13 % 100))
    sleep "${gaps[i % 5]}")
done
cpu_start=$(cpu_ns "$pid")
time_start=$(now_us)
xdotool "${moves[@]}"
sleep 0.3
keys=()
digits=(1 2 3 c)
for ((i = 0; i < count; i++)); do
  keys+=(key "${digits[i % 4]}" sleep "${gaps[(i + 2) % 5]}")
done
xdotool "${keys[@]}"
sleep 0.5
cpu_end=$(cpu_ns "$pid")
time_end=$(now_us)
import -window root "$out/screen.png" 2>/dev/null || true
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=

period=$(awk '/^refresh-period-us / { print $2; exit }' "$out/trace.txt")
echo "Input latency, SDL event timestamp to the presentation showing its effect"
echo "(refresh interval $(awk -v p="$period" 'BEGIN { printf "%.2f", p / 1000 }') ms):"
report() {  # report LABEL PATTERN
  local values n med p99
  values=$(awk -v k="$2" '$1 == "latency-us" && $2 ~ k { print $3 }' "$out/trace.txt")
  n=$(printf '%s\n' "$values" | grep -c . || true)
  med=$(printf '%s\n' "$values" | grep . | median)
  p99=$(printf '%s\n' "$values" | grep . | pct99)
  awk -v l="$1" -v n="$n" -v m="$med" -v q="$p99" -v p="$period" 'BEGIN {
    printf "  %-16s %5d events  median %7.2f ms (%.2f refresh)  p99 %7.2f ms (%.2f refresh)\n",
      l, n, m / 1000, m / p, q / 1000, q / p }'
}
report "pointer moves" '^mouse$'
report "calculator keys" '^key$'
report "all" '^(mouse|key)$'
awk -v c=$((cpu_end - cpu_start)) -v t=$((time_end - time_start)) 'BEGIN {
  printf "  CPU of the desktop over the events: %.0f ms in %.1f s (%.1f %% of one core)\n",
    c / 1e6, t / 1e6, 100 * c / (t * 1000) }'
