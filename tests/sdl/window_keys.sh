#!/usr/bin/env bash
# The window's own keys in a real X window under Xvfb: screenshots (the
# 640 x 480 one equal to veltrin-replay's shot, the scaled one equal to it
# scaled, pointer aside; distinct names; an unwritable folder), the scale
# keys and the title, pasting the clipboard into the Calculator (the same
# keys typed in veltrin-replay), the keypad's decimal key on a layout that
# gives a comma, the settings file at start (a table of files) and written
# after a change, and full screen on a display too small for the window.
# None of these keys may reach the desktop.
# Usage: window_keys.sh VELTRIN VELTRIN_REPLAY SEND_WM_DELETE OUTDIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/x11_session.sh"
x11_test 'VELTRIN VELTRIN_REPLAY SEND_WM_DELETE OUTDIR' "$@"
veltrin=$1 replay=$2 send_wm_delete=$3 out=$4
lsan_suppressions "$here/lsan.supp"
# Everything the program reads or writes stays in the output folder.
export HOME="$out/home"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_PICTURES_DIR"
settings="$XDG_CONFIG_HOME/veltrin/settings"

pid= wid= scale=
measure() {  # sets size (WxH) and scale from the window
  size=$(window_size "$wid")
  scale=$((${size%x*} / 640))
}
start() {  # start NAME ARGS...: runs veltrin, waits for its window and focuses it
  local name=$1
  shift
  "$veltrin" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" &
  pid=$!
  wid=$(find_window 20 '^Veltrin') || true
  if [ -z "$wid" ]; then
    fail "$name: no window"
    return 1
  fi
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.4
  measure
}
stop() {  # stop NAME: SIGTERM, status 0
  kill -TERM "$pid" 2>/dev/null || true
  ends "$1"
}
point() {
  pointer_to "$1" "$2"
  sleep 0.15
}
click() {
  point "$1" "$2"
  xdotool mousedown "$3"; sleep 0.15
  xdotool mouseup "$3"; sleep 0.15
}
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
title() { xdotool getwindowname "$wid"; }
title_is() { [ "$(title)" = "$1" ]; }

same_picture() {  # same_picture NAME A B: equal pixels
  local differing
  differing=$(pixels_differ "$2" "$3" "$out/$1-diff.png")
  [ "$differing" = "0" ] || fail "$1: $differing pixels differ ($2 against $3)"
}
indexed() {  # a PNG of colour type 3
  [ "$(od -An -tu1 -j25 -N1 "$1" | tr -d ' ')" = 3 ] || fail "$1 is not colour-indexed"
}
new_shots() { ls "$XDG_PICTURES_DIR" | grep -E '^veltrin-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$' || true; }

wm=
start_wm() {  # a window manager that frames windows and does full screen
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for attempt in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "the window manager did not start"
}

# The window and its frame within the display: x y w h of the window
# itself, and the frame's extents (left right top bottom) round it.
within_display() {  # within_display WxH
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$wid" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  read -r l r t b < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  placed="window ${w}x${h} at $x,$y, frame $l $r $t $b"
  [ "$((x - l))" -ge 0 ] && [ "$((y - t))" -ge 0 ] &&
    [ "$((x + w + r))" -le "${1%x*}" ] && [ "$((y + h + b))" -le "${1#*x}" ]
}

# Full screen from the settings file, then Alt+Enter: the window a plain
# start gives on this display (the largest that fits with its frame),
# wholly on the display with its icon bar, its title saying it is the
# largest, and the scale kept as auto.
full_then_window() {  # full_then_window WxH
  local display=$1 plain
  rm -f "$settings"
  start "plain-$display"
  eventually 20 within_display "$display" || fail "plain start on $display: $placed"
  plain=$size
  stop "plain-$display"
  mkdir -p "$(dirname "$settings")"
  printf 'fullscreen = yes\n' >"$settings"
  start "full-$display"
  size_becomes "$display" || fail "full on $display: window $size, not full screen"
  [ "$(title)" = Veltrin ] || fail "full on $display: title '$(title)'"
  keys alt+Return
  size_becomes "$plain" || fail "full on $display: window $size after Alt+Enter, not $plain"
  eventually 20 within_display "$display" || fail "full on $display, Alt+Enter: $placed"
  eventually 20 title_is Veltrin || fail "full on $display, Alt+Enter: title '$(title)'"
  sleep 0.5
  stop "full-$display"
  [ "$(grep -v '^#' "$settings")" = "$(printf 'scale = auto\nfullscreen = no')" ] ||
    fail "full on $display: settings after Alt+Enter: $(cat "$settings")"
}

# Full screen then a window (run in an X server of that size by the last
# steps below).
if [ -n "${VELTRIN_KEYS_FULL:-}" ]; then
  start_wm
  full_then_window "$VELTRIN_KEYS_FULL"
  kill "$wm"
  exit "$failures"
fi

# On a display too small for the window with its frame (run in an X server
# of that size by the last step below): full screen, and one line saying so.
if [ -n "${VELTRIN_KEYS_SMALL:-}" ]; then
  start_wm
  display=$VELTRIN_KEYS_SMALL
  start small
  size_becomes "$display" || fail "small display $display: window $size, not full screen"
  sleep 0.3
  import -window root "$out/screen.png"  # the whole display, to look at
  grep -qx "veltrin: the display (${display%x*} x ${display#*x}) cannot hold the 640 x 480 window with its frame; starting in full screen" \
    "$out/small.stderr" || fail "small display $display: stderr was $(cat "$out/small.stderr")"
  stop small
  [ ! -e "$settings" ] || fail "small display $display: full screen by itself was kept as a setting"
  kill "$wm"
  exit "$failures"
fi

# The replay of the session below: the Calculator opened and given the
# keyboard, 12+ typed (shot "typed"); then the pasted keys (shot "pasted");
# then 9 on the keypad's decimal key (shot "keypad").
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
text 12+
run 1000
shot typed
key 7 * 6 = Enter 1 . 5 byte:233 + 2 Enter
run 1000
shot pasted
key C 9 .
run 1000
shot keypad
SCRIPT
timeout 60 "$replay" "$out/session.replay" "$out/replay" >/dev/null ||
  fail "session: veltrin-replay failed"
convert "$out/replay/typed.png" -scale 200% "PNG24:$out/typed-x2.png"

# 1. The session at scale 2 (the largest that fits 1280 x 1024).
start session
[ "$size" = 1280x960 ] || fail "session: window $size, not 1280x960"
[ "$(title)" = Veltrin ] || fail "session: title '$(title)' at the largest fit"
click 580 25 1
click 300 308 1
xdotool type --delay 40 '12+'
sleep 0.3
# The pointer rests on the Calculator's face: hot spot at column 300, row 172.
pointer_mask='300,172 311,190'
window_is typed "$out/replay/typed.png" "$pointer_mask"

# Screenshots: PrintScreen and its second chord Ctrl+Alt+S, then
# Shift+PrintScreen and Ctrl+Alt+Shift+S (which desktops leave alone).
saved_lines() {  # saved_lines N: N lines saying where a shot went
  [ "$(grep -c "^veltrin: screenshot saved as $XDG_PICTURES_DIR/veltrin-" "$out/session.stderr")" = "$1" ]
}
keys Print ctrl+alt+s shift+Print ctrl+alt+shift+s
eventually 20 saved_lines 4 || fail "screenshots: not 4 lines saying where they went"
mapfile -t shots < <(new_shots)
if [ "${#shots[@]}" -ne 4 ]; then
  fail "screenshots: ${#shots[@]} files, not 4: ${shots[*]}"
else
  # Names sort by time, a second one in the same second after the first.
  plain=() scaled=()
  for shot in "${shots[@]}"; do
    width=$(identify -format '%w' "$XDG_PICTURES_DIR/$shot")
    if [ "$width" = 640 ]; then plain+=("$shot"); else scaled+=("$shot"); fi
  done
  [ "${#plain[@]}" -eq 2 ] || fail "screenshots: ${#plain[@]} at 640 x 480, not 2"
  [ "${#scaled[@]}" -eq 2 ] || fail "screenshots: ${#scaled[@]} scaled, not 2"
  for shot in "${plain[@]}"; do
    indexed "$XDG_PICTURES_DIR/$shot"
    same_picture "shot-$shot" "$XDG_PICTURES_DIR/$shot" "$out/replay/typed.png"
  done
  m=(-fill magenta -draw 'rectangle 600,344 623,381')
  convert "$out/typed-x2.png" "${m[@]}" "PNG24:$out/typed-x2-masked.png"
  for shot in "${scaled[@]}"; do
    indexed "$XDG_PICTURES_DIR/$shot"
    [ "$(identify -format '%wx%h' "$XDG_PICTURES_DIR/$shot")" = 1280x960 ] ||
      fail "scaled screenshot $shot is not 1280x960"
    convert "$XDG_PICTURES_DIR/$shot" "${m[@]}" "PNG24:$out/$shot-masked.png"
    same_picture "scaled-$shot" "$out/$shot-masked.png" "$out/typed-x2-masked.png"
    # The pointer as drawn: black hot spot, white inside it.
    hot=$(convert "$XDG_PICTURES_DIR/$shot" -format '%[fx:255*p{600,344}.r],%[fx:255*p{603,350}.r]' info:)
    [ "$hot" = "0,255" ] || fail "scaled screenshot $shot: no pointer at its hot spot ($hot)"
  done
fi

# The scale keys: smaller to 1 (title shows it), no smaller than 1, bigger
# back to 2 and no further than the display holds.
keys ctrl+alt+minus
size_becomes 640x480 || fail "scale down: window $size, not 640x480"
eventually 20 title_is 'Veltrin (1x)' || fail "scale down: title '$(title)'"
keys ctrl+alt+KP_Subtract
measure
[ "$size" = 640x480 ] || fail "scale down at 1: window $size"
keys ctrl+alt+equal
size_becomes 1280x960 || fail "scale up: window $size, not 1280x960"
eventually 20 title_is Veltrin || fail "scale up: title '$(title)'"
keys ctrl+alt+KP_Add ctrl+alt+plus
measure
[ "$size" = 1280x960 ] || fail "scale up past the fit: window $size"
eventually 20 grep -q '^scale = 2$' "$settings" 2>/dev/null ||
  fail "settings after the scale keys: $(cat "$settings" 2>&1)"
# Nothing of all that reached the Calculator.
window_is keys-untyped "$out/replay/typed.png" "$pointer_mask"

# Paste: digits, operators, Latin-1 and other characters, line ends.
printf '7*6\xe2\x82\xac=\n1.5\xc3\xa9+2\xe2\x80\x94\n' | xclip -selection clipboard
keys ctrl+alt+v
window_is pasted "$out/replay/pasted.png" "$pointer_mask"
grep -qx 'veltrin: pasting 12 keys; 2 characters the keyboard cannot type (outside Latin-1) left out' \
  "$out/session.stderr" || fail "paste: no count of what was left out"

# The keypad's decimal key gives '.' on a layout whose keypad gives ','
# (KP_Separator). The keys are sent by their key codes (81 keypad 9, 91
# keypad decimal), with Num Lock on, as a keyboard sends them.
if setxkbmap de -option kpdl:kposeparator 2>/dev/null; then
  keys Num_Lock
  keys c
  xdotool key --delay 60 81 91
  sleep 0.3
  window_is keypad "$out/replay/keypad.png" "$pointer_mask"
  keys Num_Lock
  setxkbmap us -option
else
  fail "keypad: cannot switch the X server to a German layout"
fi

# Scale 1 kept for the next start; the Exit icon ends it normally.
keys ctrl+alt+minus
size_becomes 640x480 || fail "scale down to keep: window $size, not 640x480"
measure
click 620 25 1
ends session
grep -q '^scale = 1$' "$settings" || fail "settings not written at scale 1: $(cat "$settings")"

# 2. Read back at the next start; the command line wins over it.
start kept
[ "$size" = 640x480 ] || fail "kept: window $size, not 640x480"
[ "$(title)" = 'Veltrin (1x)' ] || fail "kept: title '$(title)'"
stop kept
start kept-option --scale 2
[ "$size" = 1280x960 ] || fail "kept-option: window $size, not 1280x960"
stop kept-option
grep -q '^scale = 1$' "$settings" || fail "an option alone rewrote the settings: $(cat "$settings")"

# A scale larger than the display holds gives way to the largest that
# fits, with one line saying so, and is not kept.
start too-big --scale 8
[ "$size" = 1280x960 ] || fail "--scale 8: window $size, not 1280x960"
stop too-big
[ "$(grep '^veltrin:' "$out/too-big.stderr")" = \
  'veltrin: the display (1280 x 1024) cannot hold the window at scale 8; opening it at the largest scale that fits' ] ||
  fail "--scale 8: stderr was $(cat "$out/too-big.stderr")"
grep -q '^scale = 1$' "$settings" || fail "--scale 8 rewrote the settings: $(cat "$settings")"

# 3. A table of settings files and the window each gives.
#    name | file text ("-" none, "DIR" a folder in its place) | window | stderr
while IFS='|' read -r name text want message; do
  rm -rf "$settings"
  mkdir -p "$(dirname "$settings")"
  case "$text" in
    -) ;;
    DIR) mkdir "$settings" ;;
    *) printf "$text" >"$settings" ;;
  esac
  start "file-$name" || continue
  [ "$size" = "$want" ] || fail "file $name: window $size, not $want"
  stop "file-$name"
  got=$(grep '^veltrin:' "$out/file-$name.stderr" || true)  # not a sanitizer's report
  expected=$(printf "$message" | sed "s|FILE|$settings|")
  [ "$got" = "$expected" ] || fail "file $name: stderr '$got', not '$expected'"
done <<'TABLE'
missing|-|1280x960|
empty||1280x960|
good|scale = 1\nfullscreen = no\n|640x480|
auto|scale = auto\n|1280x960|
malformed|scale = 1\nsize = big\n|1280x960|veltrin: FILE:2: unknown setting "size"; using the default settings
out-of-range|scale = 9\n|1280x960|veltrin: FILE:1: scale must be auto or 1 to 8; using the default settings
unreadable|DIR|1280x960|veltrin: cannot read FILE: Is a directory; using the default settings
TABLE
rm -rf "$settings"

# 4. A paste longer than a paste may be: cut with a line saying so; the
# desktop answers the mouse while it types, and closing the window ends it.
start long
click 580 25 1
click 300 308 1
head -c 5000 /dev/zero | tr '\0' 7 | xclip -selection clipboard
keys ctrl+alt+v
click 460 25 3  # Notepad opens meanwhile
{
  sed -n '1,/^run 1000$/p' "$out/session.replay" | grep -v '^text '
  head -c 4096 /dev/zero | tr '\0' 7 | fold -w 64 | sed 's/^/text /'
  echo 'run 1000'
  printf 'pointer 460 25\nrun 100\npointer 460 25 right\nrun 100\npointer 460 25\nrun 100\nshot long\n'
} >"$out/long.replay"
timeout 60 "$replay" "$out/long.replay" "$out/replay-long" >/dev/null || fail "long paste: veltrin-replay failed"
window_is long "$out/replay-long/long.png" '460,455 471,473'
"$send_wm_delete" "$wid"
ends "long paste: closing"
grep -qx 'veltrin: pasting 4096 keys; cut at 4096 keys, 904 more left out' "$out/long.stderr" ||
  fail "long paste: stderr was $(cat "$out/long.stderr")"
grep -q 'Veltrin was aborted' "$out/long.stdout" || fail "long paste: not ended by the close"

# 5. An unwritable pictures folder: one line, and the desktop goes on.
printf x >"$out/not-a-folder"
XDG_PICTURES_DIR="$out/not-a-folder/pictures" start unwritable
keys Print
click 620 25 1
ends unwritable
grep -qx "veltrin: screenshot not saved: cannot write $out/not-a-folder/pictures/veltrin-[0-9-]*\.png: Not a directory" \
  "$out/unwritable.stderr" || fail "unwritable: stderr was $(cat "$out/unwritable.stderr")"
grep -q 'Veltrin finished, bye-bye.' "$out/unwritable.stdout" || fail "unwritable: the desktop did not go on"

# 6. Full screen from the settings file, and Alt+Enter out of it (full
# screen needs a window manager); two presses with no settings file keep
# the scale as auto.
start_wm
full_then_window 1280x1024
rm -f "$settings"
start twice
keys alt+Return
size_becomes 1280x1024 || fail "twice: window $size, not full screen"
keys alt+Return
eventually 20 within_display 1280x1024 || fail "twice: $placed"
sleep 0.5
stop twice
[ "$(grep -v '^#' "$settings")" = "$(printf 'scale = auto\nfullscreen = no')" ] ||
  fail "twice: settings after Alt+Enter twice: $(cat "$settings")"
kill "$wm"

# 7. Displays too small for the window: 800 x 480 (too small whatever the
# frame), and 800 x 495 (too small once the frame is known).
for display in 800x480 800x495; do
  status=0
  bash "$x11_support/in_xvfb.sh" "${display}x24" env VELTRIN_KEYS_SMALL="$display" \
    bash "$0" "$veltrin" "$replay" "$send_wm_delete" "$out/small-$display" || status=$?
  [ "$status" -eq 0 ] || fail "small display $display: $status check(s) failed (see $out/small-$display)"
done

# 8. Full screen then a window on a display whose height leaves less than
# the frame below a window of scale 2.
status=0
bash "$x11_support/in_xvfb.sh" 1300x975x24 env VELTRIN_KEYS_FULL=1300x975 \
  bash "$0" "$veltrin" "$replay" "$send_wm_delete" "$out/full-1300x975" || status=$?
[ "$status" -eq 0 ] || fail "full then window on 1300x975: $status check(s) failed (see $out/full-1300x975)"

checks_done "$out" "all window-key checks passed"
