#!/usr/bin/env bash
# Peak resident memory of the desktop under Xvfb (its four windows open and
# the Clock ticking for a few seconds) against the least SDL program that
# opens a 640 x 480 window and presents once through the window's surface,
# as the desktop does; the difference is what the desktop itself costs.
# The same program through SDL's default renderer is shown for reference.
# Usage: bench/memory.sh [BUILD_DIR]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
work=$(mktemp -d)
timer=
trap '[ -n "$timer" ] && kill "$timer" 2>/dev/null; stop_x; rm -rf "$work"' EXIT
start_x 1024 768

peak_kb() { awk -F': *' '/Maximum resident set size/ { print $2 }' "$1"; }

/usr/bin/time -v -o "$work/veltrin" "$BUILD/veltrin" >/dev/null 2>&1 &
timer=$!
sleep 0.5
program=$(pgrep -P "$timer" | head -n 1)
wid=$(window_of "$program")
for x in 580 540 500 460; do click_device "$wid" "$x" 455 1; done
sleep 3
kill -TERM "$program"
wait "$timer" || true
timer=

/usr/bin/time -v -o "$work/minimal" "$BUILD/bench/minimal_sdl" surface >/dev/null 2>&1
/usr/bin/time -v -o "$work/renderer" "$BUILD/bench/minimal_sdl" renderer >/dev/null 2>&1

d=$(peak_kb "$work/veltrin")
m=$(peak_kb "$work/minimal")
r=$(peak_kb "$work/renderer")
echo "Peak resident memory under Xvfb:"
awk -v d="$d" -v m="$m" -v r="$r" 'BEGIN {
  printf "  %-52s %8d KiB\n", "veltrin (four windows open, Clock ticking)", d
  printf "  %-52s %8d KiB\n", "minimal SDL program, window surface (as veltrin)", m
  printf "  %-52s %8d KiB\n", "difference: the desktop itself", d - m
  printf "  %-52s %8d KiB\n", "minimal SDL program, default renderer (reference)", r }'
