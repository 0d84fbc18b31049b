#!/usr/bin/env bash
# Input latency: from the request for an input event (sent to the X server
# by bench/input_probe.cpp) to the first change of the window's pixels, over
# pointer moves (the status line's new coordinates) and calculator keys (a
# new digit on its display) at uneven intervals, so events meet the frame at
# every phase. Beside it, in the same X server and the same run, the
# baselines: an SDL program redrawing its whole window on input, at most 60
# times a second as a program paced to the display would, and the same
# without a limit, the least the X server and SDL take (bench/sdl_motion.cpp).
# The rounds alternate between them, so the same machine noise falls on each.
# Usage: bench/latency.sh [BUILD_DIR [EVENTS_PER_KIND [OUTDIR [ROUNDS]]]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
count=${2:-500}
out=${3:-$BUILD/bench-output/latency}
rounds=${4:-2}
probe=$BUILD/bench/input_probe
[ -x "$probe" ] || { echo "no $probe: configure $BUILD again (it needs libxtst-dev)" >&2; exit 1; }
mkdir -p "$out"
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  stop_x
}
trap cleanup EXIT
start_x 1024 768
: >"$out/desktop.txt"
cpu_used=0 storm_us=0
: >"$out/baseline-60.txt"
: >"$out/baseline-0.txt"

# storm PID WID KIND: the desktop's events of one kind, its CPU and the
# time they take added up.
storm() {
  local before start
  before=$(cpu_ns "$1")
  start=$(now_us)
  "$probe" "$2" "$3" "$count" >>"$out/desktop.txt"
  storm_us=$((storm_us + $(now_us) - start))
  cpu_used=$((cpu_used + $(cpu_ns "$1") - before))
}

# One round of one side: both kinds of event, COUNT each, appended to FILE.
# VELTRIN_ARGS: options for the desktop (bench/recording.sh records).
desktop_round() {
  # shellcheck disable=SC2086
  "$BUILD/veltrin" ${VELTRIN_ARGS:-} >/dev/null 2>"$out/desktop.stderr" &
  pid=$!
  local wid
  wid=$(window_of "$pid")
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
  storm "$pid" "$wid" move
  click_device "$wid" 580 455 1  # the Calculator's icon
  click_device "$wid" 268 339 1  # its face, away from the keys: the keyboard
  xdotool mousemove --window "$wid" 630 10  # the pointer still, out of the way
  sleep 0.5
  storm "$pid" "$wid" key
  import -window root "$out/screen.png" 2>/dev/null || true
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}
baseline_round() {  # RATE
  "$BUILD/bench/sdl_motion" 1 "$1" >/dev/null 2>"$out/baseline.stderr" &
  pid=$!
  local wid
  wid=$(window_of "$pid")
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
  "$probe" "$wid" move "$count" >>"$out/baseline-$1.txt"
  "$probe" "$wid" key "$count" >>"$out/baseline-$1.txt"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}
for ((r = 0; r < rounds; r++)); do
  desktop_round
  baseline_round 60
  baseline_round 0
done

echo "Input latency, from the request to the X server to the first changed pixels"
echo "(the probe reads the window back, a few tenths of a ms a reading), $rounds rounds;"
echo "beside the baselines, an SDL program redrawing its window on input at most 60 times a second"
echo "and with no limit (ratios: veltrin to each):"
stat_of() {  # FILE KIND -> "N MEDIAN P99" in us
  local values
  values=$(awk -v k="$2" '$1 == "latency-us" && $2 ~ k { print $3 }' "$1")
  printf '%s %s %s\n' "$(printf '%s\n' "$values" | grep -c . || true)" \
    "$(printf '%s\n' "$values" | grep . | median)" "$(printf '%s\n' "$values" | grep . | pct99)"
}
report() {  # LABEL PATTERN
  local d b c
  d=$(stat_of "$out/desktop.txt" "$2")
  b=$(stat_of "$out/baseline-60.txt" "$2")
  c=$(stat_of "$out/baseline-0.txt" "$2")
  awk -v l="$1" -v d="$d" -v b="$b" -v c="$c" 'BEGIN {
    split(d, x, " "); split(b, y, " "); split(c, z, " ")
    printf "  %-16s %5d events, median / p99 in ms:  veltrin %5.2f / %5.2f   60 Hz %5.2f / %5.2f   no limit %5.2f / %5.2f   ratios %.2f, %.2f\n",
      l, x[1], x[2] / 1000, x[3] / 1000, y[2] / 1000, y[3] / 1000, z[2] / 1000, z[3] / 1000,
      (y[2] > 0 ? x[2] / y[2] : 0), (z[2] > 0 ? x[2] / z[2] : 0) }'
}
report "pointer moves" '^move$'
report "calculator keys" '^key$'
report "all" '^(move|key)$'
awk -v c="$cpu_used" -v t="$storm_us" 'BEGIN {
  printf "  CPU of the desktop over the events: %.0f ms in %.1f s (%.1f %% of one core)\n",
    c / 1e6, t / 1e6, 100 * c / (t * 1000) }'
echo "  events that changed nothing within a second: veltrin $(grep -c '^miss' "$out/desktop.txt" || true)," \
  "baselines $(cat "$out"/baseline-*.txt | grep -c '^miss' || true)"
