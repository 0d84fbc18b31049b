#!/usr/bin/env bash
# Figures of the Windows program under wine, beside a baseline, the least
# Win32 program that opens a window (bench/win32_window.cpp, built here with
# MinGW in the same run), and beside the native one, in one X server of
# their own: start-up to the first frame (and wine's own start-up apart: the
# program ending at once with --version), read by bench/frame_probe.cpp to
# a fraction of a millisecond; idle CPU with the Clock open and ticking next
# to the baseline repainting once a second and the native SDL program doing
# the same at the same time; and the program's size.
# Needs build-win/ (tools/windows.sh --no-tests) and build/ with veltrin.
# The screen is just too small for scale 2, so all show at scale 1.
# Usage: bench/win32_figures.sh [RUNS [SECONDS [OUTDIR]]]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
runs=${1:-10}
seconds=${2:-20}
out=${3:-build-win/bench-output}
mkdir -p "$out"
if [ -z "${VELTRIN_FIGURES_IN_XVFB:-}" ]; then
  source bench/lib.sh
  source tools/deps.sh
  ensure_packages "${VELTRIN_WINDOWS_PACKAGES[@]}"
  bench_build_dir build
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -municode -mconsole \
    -static -o "$out/win32_window.exe" bench/win32_window.cpp -lgdi32
  exec bash tests/support/in_xvfb.sh 1300x1060x24 \
    env VELTRIN_FIGURES_IN_XVFB=1 bash "$0" "$runs" "$seconds" "$out"
fi
source bench/lib.sh
export SDL_VIDEODRIVER=x11
X_PID=${XVFB_PID:-}
exe=build-win/veltrin.exe
native=build/veltrin
baseline=$out/win32_window.exe
probe=build/bench/frame_probe
for program in "$exe" "$native" "$baseline" "$probe"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done

export WINEPREFIX=$PWD/build-win/wine WINEDLLOVERRIDES="mscoree=;mshtml=" WINEDEBUG=-all
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null
wineboot -i >/dev/null 2>&1 </dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null

# The picture's top-left corner inside a wine window at scale 1 (its
# frame drawn by wine: equal borders left, right and below).
picture_origin() {  # WID -> "X Y" in the window
  local info width height ox
  info=$(xwininfo -id "$1")
  width=$(awk '/Width:/ { print $2 }' <<<"$info")
  height=$(awk '/Height:/ { print $2 }' <<<"$info")
  ox=$(((width - 640) / 2))
  echo "$ox $((height - 480 - ox))"
}

# 1. Start-up. wine's own: the program run to print its version and end.
# To the first frame: from just before exec until the window shows the
# icon bar's cream (colour 3) at the bottom-left of the picture; the
# baseline's window is cream all over. Runs interleaved.
wine "$exe" --version >/dev/null  # warm the caches once
"$probe" "Veltrin baseline" F0F0E6 300 470 wine "$baseline" >/dev/null
wine_us=() frame_us=() base_us=()
first_frame() {  # NAME PROGRAM [ARG...] -> microseconds
  local name=$1
  shift
  "$probe" "$name" F0F0E6 300 470 wine "$@" </dev/null 2>"$out/probe.stderr" |
    awk '$1 == "first-frame-us" { print $2 }'
}
for run in $(seq 1 "$runs"); do
  t0=$(now_us)
  wine "$exe" --version >/dev/null
  t1=$(now_us)
  wine_us+=($((t1 - t0)))
  frame_us+=("$(first_frame 'Veltrin (1x)' "$exe" --scale 1)")
  base_us+=("$(first_frame "Veltrin baseline" "$baseline")")
done
for v in "${frame_us[@]}" "${base_us[@]}"; do
  [ -n "$v" ] || { echo "no first frame: $(cat "$out/probe.stderr")" >&2; exit 1; }
done
wine_ms=$(printf '%s\n' "${wine_us[@]}" | median)
frame_ms=$(printf '%s\n' "${frame_us[@]}" | median)
base_ms=$(printf '%s\n' "${base_us[@]}" | median)
echo "Start-up under wine, median of $runs interleaved runs:"
awk -v w="$wine_ms" -v f="$frame_ms" -v b="$base_ms" 'BEGIN {
  printf "  %-60s %8.1f ms\n", "wine starts the program, which ends at once", w / 1000
  printf "  %-60s %8.1f ms\n", "veltrin.exe to its first frame", f / 1000
  printf "  %-60s %8.1f ms\n", "baseline: the least Win32 window to its first frame", b / 1000
  printf "  %-60s %8.2f\n", "ratio to the baseline", f / b
  printf "  %-60s %8.1f ms\n", "the difference: the program itself", (f - b) / 1000 }'

# 2. Idle CPU: both programs at once, their Clocks open, untouched. The
# Clock's icon: x 540, y 25 up, that is device row 455.
"$native" >/dev/null 2>"$out/native.stderr" &
pids+=($!)
native_pid=$!
native_wid=$(timeout 20 xdotool search --sync --name '^Veltrin( \(.*\))?$' | head -n 1)
xdotool windowmove "$native_wid" 639 0
sleep 0.3
click_device "$native_wid" 540 455 1
wine "$exe" --scale 1 >/dev/null 2>&1 </dev/null &
pids+=($!)
wine_pid=$!
wid=
until [ -n "$wid" ] && origin=$(picture_origin "$wid" 2>/dev/null); do
  sleep 0.1
  wid=$(xdotool search --onlyvisible --name '^Veltrin( \(.*\))?$' 2>/dev/null | grep -v "^$native_wid\$" |
    tail -n 1 || true)
done
read -r ox oy <<<"$origin"
xdotool windowmove "$wid" 0 0
sleep 0.5
xdotool mousemove --window "$wid" $((ox + 540)) $((oy + 455)) click 1
wine "$baseline" >/dev/null 2>&1 </dev/null &
pids+=($!)
base_pid=$!
base_wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Veltrin baseline$' | head -n 1)
xdotool windowmove "$base_wid" 0 540
xdotool mousemove 1295 1055
sleep 2
server=$(pgrep -n wineserver || true)
declare -A before
for p in "$wine_pid" "$base_pid" "$native_pid" ${X_PID:+"$X_PID"} ${server:+"$server"}; do before[$p]=$(cpu_ns "$p"); done
start=$(now_us)
sleep "$seconds"
end=$(now_us)
import -window root "$out/idle-screen.png" 2>/dev/null || true
elapsed_ns=$(((end - start) * 1000))
echo "Idle CPU over $((elapsed_ns / 1000000)) ms, the Clock open and ticking (% of one core):"
report() {  # LABEL PID
  local after
  after=$(cpu_ns "$2")
  awk -v d=$((after - before[$2])) -v t="$elapsed_ns" -v l="$1" \
    'BEGIN { printf "  %-60s %8.3f %%\n", l, 100 * d / t }'
}
report "veltrin.exe under wine" "$wine_pid"
report "baseline: the least Win32 window, repainted once a second" "$base_pid"
awk -v a=$(($(cpu_ns "$wine_pid") - before[$wine_pid])) -v b=$(($(cpu_ns "$base_pid") - before[$base_pid])) \
  'BEGIN { printf "  %-60s %8.2f\n", "ratio of veltrin.exe to the baseline", (b > 0 ? a / b : 0) }'
[ -n "$server" ] && report "(wine's server, for both wine programs)" "$server"
report "veltrin, native SDL, at the same time" "$native_pid"
[ -n "$X_PID" ] && report "(the X server, for all three)" "$X_PID"

# 3. Size.
echo "Size: veltrin.exe $(stat -c %s "$exe") bytes as built (with debugging data)," \
  "$(x86_64-w64-mingw32-strip -o "$out/veltrin-stripped.exe" "$exe" && stat -c %s "$out/veltrin-stripped.exe") stripped"
