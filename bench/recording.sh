#!/usr/bin/env bash
# What recording a session costs: input latency and CPU of the
# desktop with and without --record, over the same event storms, run
# alternately in the same run; idle CPU of the two side by side with the
# Clock ticking; and how fast a recording grows, busy and idle.
# Usage: bench/recording.sh [BUILD_DIR [EVENTS_PER_KIND [IDLE_SECONDS [ROUNDS]]]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
count=${2:-500}
idle_seconds=${3:-60}
rounds=${4:-2}
out=$BUILD/bench-output/recording
rm -rf "$out"
mkdir -p "$out"

echo "Recording overhead, $rounds rounds of $count pointer moves and $count keys each"
for round in $(seq 1 "$rounds"); do
  for mode in plain record; do
    dir=$out/$mode-$round
    args=
    [ "$mode" = record ] && args="--record $dir.rec"
    VELTRIN_ARGS=$args bash bench/latency.sh "$BUILD" "$count" "$dir" 1 >"$dir.txt"
    echo "  round $round, $mode:"
    grep -E '^  (all|CPU)' "$dir.txt" | sed 's/^/  /'
  done
done
# Busy growth: the recording of the storm over the storm's length.
for round in $(seq 1 "$rounds"); do
  bytes=$(stat -c %s "$out/record-$round.rec")
  seconds=$(sed -nE 's/.*CPU of the desktop .* in ([0-9.]+) s.*/\1/p' "$out/record-$round.txt")
  awk -v r="$round" -v b="$bytes" -v s="$seconds" 'BEGIN {
    printf "  busy recording, round %d: %d bytes, the storm %.1f s: %.1f KiB a minute\n",
      r, b, s, b / s * 60 / 1024 }'
done

# Idle: plain and recording side by side, the Clock open and ticking.
trap stop_beside EXIT
start_x 1320 520
idle_rec=$out/idle.rec
for i in 0 1; do
  args=()
  [ "$i" = 1 ] && args=(--record "$idle_rec")
  clock_beside "$i" "$out/idle-$i.stderr" "$BUILD/veltrin" --scale 1 "${args[@]}"
done
xdotool mousemove 1315 515
sleep 2
before=()
for i in 0 1; do before[$i]=$(cpu_ns "${PIDS[$i]}"); done
bytes_before=$(stat -c %s "$idle_rec")
start=$(now_us)
sleep "$idle_seconds"
end=$(now_us)
bytes_after=$(stat -c %s "$idle_rec")
labels=("veltrin" "veltrin --record")
echo "Idle over $(((end - start) / 1000)) ms, the Clock open and ticking (% of one core):"
for i in 0 1; do
  after=$(cpu_ns "${PIDS[$i]}")
  awk -v d=$((after - before[i])) -v t=$(((end - start) * 1000)) -v l="${labels[$i]}" \
    'BEGIN { printf "  %-20s %8.3f %%\n", l, 100 * d / t }'
done
awk -v b=$((bytes_after - bytes_before)) -v t=$((end - start)) \
  'BEGIN { printf "  idle recording: %d bytes in %.1f s: %.2f KiB a minute, %.1f MiB a day\n",
    b, t / 1e6, b / (t / 1e6) * 60 / 1024, b / (t / 1e6) * 86400 / 1048576 }'
