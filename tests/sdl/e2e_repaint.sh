#!/usr/bin/env bash
# End-to-end test of the repaint order in a real X window under Xvfb: four
# windows opened from their icons, the Notepad dragged by its title down to
# the icon bar and widened by its resize icon to the right edge. The
# window's picture, scaled back, must equal the same session in
# veltrin-replay, and below the status line the stack repainted whole.
# Usage: e2e_repaint.sh VELTRIN VELTRIN_REPLAY OUTDIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/x11_session.sh"
x11_test 'VELTRIN VELTRIN_REPLAY OUTDIR' "$@"
veltrin=$1 replay=$2 out=$3
lsan_suppressions "$here/lsan.supp"

"$veltrin" >"$out/repaint.stdout" 2>"$out/repaint.stderr" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null || true' EXIT
wid=$(find_window 20)
xdotool windowfocus --sync "$wid"
size=$(window_size "$wid")
scale=$((${size%x*} / 640))
sleep 0.5

# The pointer at the y-up screen point (x, y), the middle of its pixel.
point() {
  pointer_to "$1" "$2"
  sleep 0.15
}
press() { xdotool mousedown 1; sleep 0.15; }
release() { xdotool mouseup 1; sleep 0.15; }

script="$out/repaint.replay"
: >"$script"
# step X Y BUTTONS: the same pointer state in the window and in the script.
step() {
  point "$1" "$2"
  case $3 in
    down) press ;;
    up) release ;;
  esac
  local held=
  [ "$3" = down ] || [ "$3" = held ] && held=" left"
  printf 'pointer %d %d%s\nrun 100\n' "$1" "$2" "$held" >>"$script"
}
click() { step "$1" "$2" move; step "$1" "$2" down; step "$1" "$2" up; }

# Calculator, Clock, Diary, Notepad: the Notepad in front.
for x in 580 540 500 460; do click "$x" 25; done
# Down to the icon bar by the title, then wider by the resize icon.
step 320 292 move
step 320 292 down
step 320 200 held
step 320 25 held
step 320 25 up
step 432 58 move
step 432 58 down
step 540 58 held
step 639 58 held
step 639 58 up
step 600 300 move
# The status screen and back repaints the stack whole, back to front.
cat >>"$script" <<'SCRIPT'
shot repaint
pointer 620 25 right
key Space
pointer 620 25
run 10
shot whole
SCRIPT

timeout 60 "$replay" "$script" "$out/replay" >/dev/null || {
  echo "FAIL: veltrin-replay failed" >&2
  exit 1
}

# Masked: the pointer (hot spot at column 600, row 180) and the Clock's
# hands and digits, which show the machine's time in the window.
mask=('600,180 611,198' '541,17 639,149')
window_is repaint "$out/replay/repaint.png" "${mask[@]}"
# Below the status line, which is painted over whatever lies under it.
below=(-crop 640x469+0+11 +repage)
convert "$out/replay/whole.png" -fill magenta -draw "rectangle ${mask[0]}" \
  -draw "rectangle ${mask[1]}" "${below[@]}" "PNG24:$out/whole-below.png"
convert "$out/repaint-masked.png" "${below[@]}" "PNG24:$out/window-below.png"
differing=$(pixels_differ "$out/window-below.png" "$out/whole-below.png" \
  "$out/whole-diff.png")
[ "$differing" = "0" ] ||
  fail "$differing pixels differ from a whole repaint (see $out/whole-diff.png)"
checks_done "$out" "the window shows the replay's picture, the stack repainted whole"
