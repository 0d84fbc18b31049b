#!/usr/bin/env bash
# Idle CPU: the desktop with its Clock open and ticking, untouched for a
# while, beside two builds of it that differ only in the poll (one never
# blocks, one waits up to 1 ms when idle) and beside the baseline, an SDL
# program redrawing its whole window once a second; at scales 1 to 3. All
# of one scale run at once in one X server, so the same machine noise falls
# on each. Other builds of the program given after the options (an older
# one, say) run beside them.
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

# At each scale in turn (VELTRIN_BENCH_SCALES, "1 2 3" unless set), all at
# once: the desktop, the two poll variants, the programs given, and the
# baseline, an SDL program that redraws its whole window once a second.
programs=("$BUILD/veltrin" "$BUILD/bench/veltrin_poll_spin" "$BUILD/bench/veltrin_poll_wait1ms")
labels=("veltrin (rests until input or the next second)"
  "poll never blocks" "poll waits up to 1 ms")
for extra in "$@"; do
  programs+=("$extra")
  labels+=("$extra")
done
labels+=("baseline: SDL, whole window redrawn once a second")

trap stop_beside EXIT

for scale in ${VELTRIN_BENCH_SCALES:-1 2 3}; do
  export BENCH_SCALE=$scale
  PIDS=()
  count=$((${#programs[@]} + 1))
  start_x $(((640 * scale + 10) * count)) $((480 * scale + 40))
  for i in "${!programs[@]}"; do
    clock_beside "$i" "$out/$scale-$i.stderr" "${programs[$i]}" --scale "$scale"
  done
  beside "${#programs[@]}" "$out/$scale-baseline.stderr" "$BUILD/bench/sdl_tick" "$scale"
  # The pointer rests outside every window.
  xdotool mousemove $(((640 * scale + 10) * count - 5)) $((480 * scale + 35))
  sleep 2

  declare -a before
  x_before=$(cpu_ns "$X_PID")
  for i in "${!PIDS[@]}"; do before[$i]=$(cpu_ns "${PIDS[$i]}"); done
  start=$(now_us)
  sleep "$seconds"
  end=$(now_us)
  declare -a used
  for i in "${!PIDS[@]}"; do used[$i]=$(($(cpu_ns "${PIDS[$i]}") - before[i])); done
  x_after=$(cpu_ns "$X_PID")
  import -window root "$out/screen-$scale.png" 2>/dev/null || true

  elapsed_ns=$(((end - start) * 1000))
  base_ns=${used[${#PIDS[@]} - 1]}
  echo "Idle CPU at scale $scale over $((elapsed_ns / 1000000)) ms, the Clock open and ticking" \
    "(% of one core; ratio to the baseline):"
  for i in "${!PIDS[@]}"; do
    awk -v d="${used[$i]}" -v b="$base_ns" -v t="$elapsed_ns" -v l="${labels[$i]}" \
      'BEGIN { printf "  %-50s %8.3f %%  %6.2f\n", l, 100 * d / t, (b > 0 ? d / b : 0) }'
  done
  awk -v d=$((x_after - x_before)) -v t="$elapsed_ns" \
    'BEGIN { printf "  %-50s %8.3f %%\n", "(the X server, for all of them)", 100 * d / t }'
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  stop_x
done
