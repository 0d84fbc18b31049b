#!/usr/bin/env bash
# Time and peak resident memory of veltrin-replay on a day-long recording:
# the Clock open for 86,400 seconds, each second a `clock` line and an idle
# stretch of POLLS input polls (about what the window's host polls in a
# second when nothing happens), with an `at` line a second when the tool
# reads them. With a second build folder, the same file runs on both, side
# by side, so the figures compare within one run.
# Usage: bench/day_replay.sh [BUILD [BASELINE_BUILD [POLLS [SECONDS]]]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
build=${1:-build}
baseline=${2:-}
polls=${3:-2000}
seconds=${4:-86400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes the recording; with "timed", an `at` line before every second.
make_day() {
  awk -v polls="$polls" -v seconds="$seconds" -v timed="$1" 'BEGIN {
    print "# a day of an open Clock"
    print "clock 00:00:00 2026-12-24"
    print "pointer 530 25 left"
    print "pointer 530 25"
    print "pointer 320 300"
    print "run " polls
    for (s = 1; s < seconds; ++s) {
      if (timed) print "at " s * 1000
      printf "clock %02d:%02d:%02d\n", int(s / 3600), int(s / 60) % 60, s % 60
      print "run " polls
    }
    print "shot end"
  }' >"$2"
}

peak_kb() { awk -F': *' '/Maximum resident set size/ { print $2 }' "$1"; }
wall() { sed -n 's/.*Elapsed (wall clock).*: //p' "$1"; }

run_one() {  # label, binary, script
  local out="$work/out-$1"
  if ! /usr/bin/time -v -o "$work/time-$1" "$2" "$3" "$out" >/dev/null 2>"$work/err-$1"; then
    echo "  $1: failed: $(head -c 200 "$work/err-$1")"
    return
  fi
  printf "  %-34s %10s  %8d KiB peak\n" "$1" "$(wall "$work/time-$1")" \
    "$(peak_kb "$work/time-$1")"
}

make_day 0 "$work/day.txt"
make_day 1 "$work/day-timed.txt"
echo "A day of an open Clock: $seconds s at $polls polls a second," \
  "$(du -h "$work/day.txt" | cut -f1) ($(du -h "$work/day-timed.txt" | cut -f1) with at lines)"
run_one "this build" "$build/veltrin-replay" "$work/day.txt"
run_one "this build, at lines" "$build/veltrin-replay" "$work/day-timed.txt"
if [ -n "$baseline" ]; then
  run_one "baseline build" "$baseline/veltrin-replay" "$work/day.txt"
fi
