#!/usr/bin/env bash
# Idle CPU: the desktop with its Clock open and ticking, untouched for a
# while, beside two builds of it that differ only in the poll (one never
# blocks, one waits up to 1 ms when idle). All three run at once in one X
# server, so the same machine noise falls on each. Other builds of the
# program given after the options (an older one, say) run beside them.
# Usage: bench/idle_cpu.sh [BUILD_DIR [SECONDS [OUTDIR [PROGRAM...]]]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
seconds=${2:-30}
out=${3:-$BUILD/bench-output/idle}
shift $(($# < 3 ? $# : 3))
mkdir -p "$out"

programs=("$BUILD/veltrin" "$BUILD/bench/veltrin_poll_spin" "$BUILD/bench/veltrin_poll_wait1ms")
labels=("veltrin (rests until input or the next second)"
  "poll never blocks" "poll waits up to 1 ms")
for extra in "$@"; do
  programs+=("$extra")
  labels+=("$extra")
done

trap stop_beside EXIT

# The windows side by side at scale 1.
start_x $((650 * ${#programs[@]} + 10)) 520
for i in "${!programs[@]}"; do
  clock_beside "$i" "$out/$i.stderr" "${programs[$i]}"
done
# The pointer rests outside every window.
xdotool mousemove $((650 * ${#programs[@]} + 5)) 515
sleep 2

declare -a before
x_before=$(cpu_ns "$X_PID")
for i in "${!PIDS[@]}"; do before[$i]=$(cpu_ns "${PIDS[$i]}"); done
start=$(now_us)
sleep "$seconds"
end=$(now_us)
x_after=$(cpu_ns "$X_PID")
import -window root "$out/screen.png" 2>/dev/null || true

elapsed_ns=$(((end - start) * 1000))
echo "Idle CPU over $((elapsed_ns / 1000000)) ms, the Clock open and ticking (% of one core):"
for i in "${!PIDS[@]}"; do
  after=$(cpu_ns "${PIDS[$i]}")
  awk -v d=$((after - before[i])) -v t="$elapsed_ns" -v l="${labels[$i]}" \
    'BEGIN { printf "  %-50s %8.3f %%\n", l, 100 * d / t }'
done
awk -v d=$((x_after - x_before)) -v t="$elapsed_ns" \
  'BEGIN { printf "  %-50s %8.3f %%\n", "(the X server, for all of them)", 100 * d / t }'
