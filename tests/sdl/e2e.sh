#!/usr/bin/env bash
# End-to-end test of the veltrin program in a real X window under Xvfb:
# a session driven with xdotool must look exactly like the same session in
# veltrin-replay; closing the window, SIGTERM and SIGINT end it through the
# abort path and a left click on Exit the normal way, each with status 0
# and the right console bytes; a pointer that leaves the window holds at its
# edge; without a display it says so and exits 1.
# Usage: e2e.sh VELTRIN VELTRIN_REPLAY SEND_WM_DELETE OUTDIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/x11_session.sh"
x11_test 'VELTRIN VELTRIN_REPLAY SEND_WM_DELETE OUTDIR' "$@"
veltrin=$1 replay=$2 send_wm_delete=$3 out=$4
lsan_suppressions "$here/lsan.supp"

pid= wid= scale=
start() {  # start NAME [OPTION...]: runs veltrin, waits for its window and focuses it
  local name=$1
  shift
  "$veltrin" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" &
  pid=$!
  wid=$(find_window 20)
  xdotool windowfocus --sync "$wid"
  local size
  size=$(window_size "$wid")
  scale=$((${size%x*} / 640))
  sleep 0.5
}

# Moves the pointer to the y-up screen point (x, y), the middle of its
# pixel in the scaled window.
point() {
  pointer_to "$1" "$2"
  sleep 0.15
}
press() { xdotool mousedown "$1"; sleep 0.15; }
release() { xdotool mouseup "$1"; sleep 0.15; }
click() { point "$1" "$2"; press "$3"; release "$3"; }

started='Veltrin starting...'
aborted='\nVeltrin was aborted, whoopsie!\n\n'

# 1. A session: open the Calculator, give it the keyboard, type a sum, open
# Notepad with the right button and drag it down by its title bar, then
# rest the pointer on the bare desktop.
start session
click 580 25 1
click 300 308 1
xdotool type --delay 20 '12+34='
sleep 0.3
click 460 25 3
point 320 292
press 1
point 325 200
point 330 100
release 1
point 600 300

cat >"$out/session.replay" <<'SCRIPT'
pointer 580 25
run 100
pointer 580 25 left
run 100
pointer 580 25
run 100
pointer 300 308
run 100
pointer 300 308 left
run 100
pointer 300 308
run 100
text 12+34=
run 1000
pointer 460 25
run 100
pointer 460 25 right
run 100
pointer 460 25
run 100
pointer 320 292
run 100
pointer 320 292 left
run 100
pointer 325 200 left
run 100
pointer 330 100 left
run 100
pointer 330 100
run 100
pointer 600 300
run 100
shot session
SCRIPT
timeout 60 "$replay" "$out/session.replay" "$out/replay" >/dev/null ||
  fail "session: veltrin-replay failed"

# The window's picture scaled back to 640 x 480 must equal the replay's
# screen, except under the pointer (hot spot at column 600, row 180).
window_is session "$out/replay/session.png" '600,180 611,198'
hot=$(convert "$out/session-640.png" -format '%[fx:255*p{600,180}.r],%[fx:255*p{601,183}.r]' info:)
[ "$hot" = "0,255" ] || fail "session: no pointer at its hot spot ($hot)"
kill -TERM "$pid"
finish session "$started$aborted"

# 2. Closed as a window manager closes it.
start close
"$send_wm_delete" "$wid"
finish close "$started$aborted"

# 3. SIGTERM and SIGINT.
for signal in TERM INT; do
  start "sig$signal"
  kill -"$signal" "$pid"
  finish "sig$signal" "$started$aborted"
done

# 4. The Exit icon: the normal end.
start exit
click 620 25 1
finish exit "$started\nVeltrin finished, bye-bye.\n\n"

# 5. The pointer leaving the window past its right edge holds at the edge,
# at the row it left by: the status line says 639,380; the drawn pointer
# is hidden while the real one is outside.
start leave --scale 1
point 600 380
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + WIDTH + 60)) $((Y + 100))
printf 'pointer 600 380\nrun 100\npointer 639 380\nrun 100\nshot leave\n' >"$out/leave.replay"
timeout 60 "$replay" "$out/leave.replay" "$out/replay-leave" >/dev/null ||
  fail "leave: veltrin-replay failed"
# The drawn pointer is hidden meanwhile: the window shows the shot as it is.
window_is leave "$out/replay-leave/leave.png"
kill -TERM "$pid"
finish leave "$started$aborted"

# 6. No display: with DISPLAY unset SDL finds no X server, whether or not
# x11 is asked for by name; it must not carry on unseen.
for driver in "" x11; do
  name="nodisplay${driver:+-$driver}"
  status=0
  if [ -n "$driver" ]; then chosen=(SDL_VIDEODRIVER="$driver"); else chosen=(-u SDL_VIDEODRIVER); fi
  env -u DISPLAY -u WAYLAND_DISPLAY "${chosen[@]}" \
    timeout 20 "$veltrin" >"$out/$name.stdout" 2>"$out/$name.stderr" || status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
  printf "$started"'Unable to start Veltrin: Can'"'"'t select VGA display.\n' >"$out/$name.expected"
  cmp -s "$out/$name.expected" "$out/$name.stdout" ||
    fail "$name: console was $(od -c "$out/$name.stdout" | head -n 5)"
  grep -qx 'veltrin: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\( (SDL: .*)\)\?' \
    "$out/$name.stderr" || fail "$name: stderr was $(cat "$out/$name.stderr")"
  ! grep -q offscreen "$out/$name.stderr" || fail "$name: points at the offscreen driver"
done
# A display named that does not answer is named in the line.
for driver in "" x11; do
  name="deaddisplay${driver:+-$driver}"
  status=0
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999 ${driver:+SDL_VIDEODRIVER=$driver} \
    timeout 20 "$veltrin" >"$out/$name.stdout" 2>"$out/$name.stderr" || status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
  grep -qx 'veltrin: cannot open the X display ":9999"\( (SDL: .*)\)\?' "$out/$name.stderr" ||
    fail "$name: stderr was $(cat "$out/$name.stderr")"
done

checks_done "$out" "all end-to-end checks passed"
