#!/usr/bin/env bash
# Start-up: from exec to the first presented frame, the desktop (its traced
# build, which writes the time of its first present) against the least SDL
# program that opens a 640 x 480 window and presents once, taken in turns
# in one X server. Prints the medians and their ratio.
# Usage: bench/startup.sh [BUILD_DIR [RUNS]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
runs=${2:-20}
work=$(mktemp -d)
trap 'stop_x; rm -rf "$work"' EXIT
start_x 1024 768

# first_frame_us PROGRAM [ARG]: microseconds from just before exec to the
# program's first present; a program still running then is ended.
first_frame_us() {
  local err="$work/stderr" start_file="$work/start" pid present tries=0
  rm -f "$err" "$start_file"
  (
    now_us >"$start_file"
    exec "$@" >/dev/null 2>"$err"
  ) &
  pid=$!
  until grep -q '^first-present-realtime-us ' "$err" 2>/dev/null; do
    sleep 0.002
    tries=$((tries + 1))
    if [ "$tries" -gt 5000 ]; then
      echo "$1 presented nothing" >&2
      kill "$pid" 2>/dev/null || true
      exit 1
    fi
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  present=$(awk '/^first-present-realtime-us / { print $2; exit }' "$err")
  echo $((present - $(cat "$start_file")))
}

desktop="$BUILD/bench/veltrin_traced"
minimal="$BUILD/bench/minimal_sdl"
# One untimed run of each, so all start with warm caches.
first_frame_us "$desktop" >/dev/null
first_frame_us "$minimal" surface >/dev/null
first_frame_us "$minimal" renderer >/dev/null
: >"$work/desktop"
: >"$work/surface"
: >"$work/renderer"
for _ in $(seq "$runs"); do
  first_frame_us "$desktop" >>"$work/desktop"
  first_frame_us "$minimal" surface >>"$work/surface"
  first_frame_us "$minimal" renderer >>"$work/renderer"
done
d=$(median <"$work/desktop")
m=$(median <"$work/surface")
r=$(median <"$work/renderer")
echo "Start-up, exec to first presented frame, median of $runs runs each:"
awk -v d="$d" -v m="$m" -v r="$r" 'BEGIN {
  printf "  %-52s %8.1f ms\n", "veltrin", d / 1000
  printf "  %-52s %8.1f ms\n", "minimal SDL program, window surface (as veltrin)", m / 1000
  printf "  %-52s %8.2f x\n", "ratio", d / m
  printf "  %-52s %8.1f ms\n", "minimal SDL program, default renderer (reference)", r / 1000
  printf "  %-52s %8.2f x\n", "ratio to it", d / r }'
