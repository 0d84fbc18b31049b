#!/usr/bin/env bash
# End-to-end test of veltrin.exe under wine in an X server: a session driven
# with xdotool (the Calculator by mouse and keyboard, a window dragged, the
# status screen) must look exactly like the same session in the native
# veltrin-replay; Ctrl+C, closing the window and Alt+F4 end it through the
# abort path and the Exit icon the normal way, each with status 0 and the
# right console bytes; the program imports nothing but system DLLs; the
# window's settings are read at start and rewritten when the window changes.
# Runs inside the wine harness of tools/windows.sh (WINEPREFIX booted, an
# X display of 1280 x 1024, which gives scale 1).
# Usage: e2e.sh VELTRIN_EXE VELTRIN_REPLAY OUTDIR
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 VELTRIN_EXE VELTRIN_REPLAY OUTDIR" >&2
  exit 2
fi
exe=$1 replay=$2 out=$3
wine_run=$(cd "$(dirname "$0")/../../cmake" && pwd)/wine-run.sh
rm -rf "$out"
mkdir -p "$out"

# The runs keep their window settings here, not in the wine prefix, so
# one run never starts the next differently. (wine sets APPDATA itself:
# the XDG folder, which the program honours first, is what a test can set.)
export XDG_CONFIG_HOME=$out/config

# The check counters, the window's size and the pixel count the X window
# tests share. (No X server of its own: the wine harness gives one.)
. "$(cd "$(dirname "$0")" && pwd)/../support/x11_session.sh"

# The imports: only DLLs every Windows has.
objdump=x86_64-w64-mingw32-objdump
imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ { print toupper($3) }' | sort -u)
for dll in $imports; do
  case $dll in
    GDI32.DLL | KERNEL32.DLL | MSVCRT.DLL | USER32.DLL | WINMM.DLL) ;;
    *) fail "imports $dll, which is not a system DLL" ;;
  esac
done
echo "$imports" >"$out/imports.txt"

pid= wid= scale= ox= oy=
start() {  # start NAME [ARG...]: runs the program, waits for its window, focuses it
  local name=$1
  shift
  wine "$exe" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" </dev/null &
  pid=$!
  local starts=1
  # wine may show and drop a window of the name while it starts: the one
  # that stays, at the picture's size at least, is the program's.
  local width=0 height=0 info tries=0
  while :; do
    wid=$(xdotool search --onlyvisible --name '^Veltrin( \([0-9]x\))?$' 2>/dev/null | tail -n 1 || true)
    if [ -n "$wid" ] && info=$(xwininfo -id "$wid" 2>/dev/null); then
      width=$(awk '/Width:/ { print $2 }' <<<"$info")
      height=$(awk '/Height:/ { print $2 }' <<<"$info")
      [ "$width" -ge 640 ] && [ "$height" -ge 480 ] && break
    fi
    # A start that wine itself failed (see cmake/wine-run.sh) is tried again.
    if ! kill -0 "$pid" 2>/dev/null && [ "$starts" -lt 5 ] &&
        grep -q 'failed to map the shared user data' "$out/$name.stderr"; then
      wait "$pid" || true
      starts=$((starts + 1))
      wine "$exe" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" </dev/null &
      pid=$!
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
      fail "$name: no window"
      return 1
    fi
    sleep 0.1
  done
  # wine draws the frame itself (Managed=N): the client area is inside
  # the X window, with equal borders left, right and below.
  scale=$((width / 640))
  ox=$(((width - 640 * scale) / 2))
  oy=$((height - 480 * scale - ox))
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
}

# Moves the pointer to the y-up screen point (x, y), the middle of its
# pixel in the scaled picture.
point() {
  xdotool mousemove --window "$wid" $((ox + $1 * scale + scale / 2)) \
    $((oy + (480 - $2) * scale + scale / 2))
  sleep 0.15
}
press() { xdotool mousedown "$1"; sleep 0.15; }
release() { xdotool mouseup "$1"; sleep 0.15; }
click() { point "$1" "$2"; press "$3"; release "$3"; }

# matches NAME MASK...: the window's picture, scaled back to 640 x 480,
# equals the replay's shot NAME.png apart from the masked rectangles.
# `source` and `crop` name another window and area of it. The
# program works through the queued input at its own pace, so the picture
# is taken until it matches or time is up.
matches() {
  local name=$1 differing=
  shift
  local mask=()
  for rect in "$@"; do mask+=(-fill magenta -draw "rectangle $rect"); done
  convert "$out/replay/$name.png" "${mask[@]}" "PNG24:$out/$name-replay-masked.png"
  for attempt in $(seq 1 40); do
    sleep 0.25
    import -window "${source:-$wid}" "$out/$name-window.png"
    convert "$out/$name-window.png" -crop "${crop:-$((640 * scale))x$((480 * scale))+$ox+$oy}" \
      +repage -sample '640x480!' "PNG24:$out/$name-win32.png"
    convert "$out/$name-win32.png" "${mask[@]}" "PNG24:$out/$name-win32-masked.png"
    differing=$(pixels_differ "$out/$name-win32-masked.png" \
      "$out/$name-replay-masked.png" "$out/$name-diff.png")
    [ "$differing" = "0" ] && return 0
  done
  fail "$name: $differing pixels differ from the replay (see $out/$name-diff.png)"
  return 1
}

started='Veltrin starting...'
aborted='\nVeltrin was aborted, whoopsie!\n\n'

# 1. A session: open the Calculator, press 7 with the mouse, click its
# display to give it the keyboard and type the rest of a division, drag it
# by its title bar, rest the pointer on the bare desktop; then the status
# screen, a key to leave it, full screen and back, and a screenshot.
mkdir -p "$out/pictures"
XDG_PICTURES_DIR="$out/pictures" start session
click 580 25 1
click 281 245 1
click 300 308 1
xdotool type --delay 30 '/4='
sleep 0.3
point 330 336
press 1
point 300 300
point 200 250
release 1
point 600 300

cat >"$out/session.replay" <<'SCRIPT'
pointer 580 25
run 100
pointer 580 25 left
run 100
pointer 580 25
run 100
pointer 281 245
run 100
pointer 281 245 left
run 100
pointer 281 245
run 100
pointer 300 308
run 100
pointer 300 308 left
run 100
pointer 300 308
run 100
text /4=
run 1000
pointer 330 336
run 100
pointer 330 336 left
run 100
pointer 300 300 left
run 100
pointer 200 250 left
run 100
pointer 200 250
run 100
pointer 600 300
run 100
shot session
pointer 620 25
run 100
pointer 620 25 right
run 100
shot status
key Space
run 100
pointer 620 25
run 100
pointer 600 300
run 100
shot back
SCRIPT
timeout 60 "$replay" "$out/session.replay" "$out/replay" >/dev/null ||
  fail "session: veltrin-replay failed"

# The pointer's hot spot rests at column 600, row 180.
if matches session '600,180 611,198'; then
  hot=$(convert "$out/session-win32.png" -format '%[fx:255*p{600,180}.r],%[fx:255*p{601,183}.r]' info:)
  [ "$hot" = "0,255" ] || fail "session: no pointer at its hot spot ($hot)"
fi
# The status screen hides the pointer: nothing to mask.
click 620 25 3
matches status || true
xdotool key space
point 600 300
matches back '600,180 611,198' || true
# Alt+Enter: full screen, where 1280 x 1024 gives scale 2 (the picture
# 1280 x 960, centred with black bands above and below); then back.
xdotool key alt+Return
cp "$out/replay/back.png" "$out/replay/fullscreen.png"
source=root crop=1280x960+0+32 matches fullscreen '600,180 611,198' || true
corners=$(convert "$out/fullscreen-window.png" -format '%[fx:255*p{0,0}.b],%[fx:255*p{1279,1023}.b]' info:)
[ "$corners" = "0,0" ] || fail "full screen: no black bands round the picture ($corners)"
xdotool key alt+Return
sleep 0.5
matches back '600,180 611,198' || true
# PrintScreen saves the screen, without the pointer, into the pictures folder.
xdotool key Print
for attempt in $(seq 1 40); do
  shot=$(ls "$out/pictures"/veltrin-*.png 2>/dev/null | head -n 1 || true)
  [ -n "$shot" ] && break
  sleep 0.25
done
if [ -z "$shot" ]; then
  fail "screenshot: no picture in $out/pictures"
else
  differing=$(pixels_differ "$shot" "$out/replay/back.png" "$out/screenshot-diff.png")
  [ "$differing" = "0" ] || fail "screenshot: $differing pixels differ from the replay's screen"
fi
# Ctrl+C, as the console delivers it.
kill -INT "$pid"
finish session "$started$aborted"

# 2. Closed by its close box, at the right end of the frame's title bar.
start closebox
width=$(xwininfo -id "$wid" | awk '/Width:/ { print $2 }')
xdotool mousemove --window "$wid" $((width - ox - 8)) $((oy / 2 + 1))
sleep 0.2
xdotool click 1
finish closebox "$started$aborted"

# 3. Alt+F4.
start altf4
xdotool key alt+F4
finish altf4 "$started$aborted"

# 4. The Exit icon: the normal end.
start exit
click 620 25 1
finish exit "$started\nVeltrin finished, bye-bye.\n\n"

# 5. A session recorded on Windows replays natively to the same picture.
start record --record "$out/recorded.txt"
click 580 25 1
click 300 308 1
xdotool type --delay 30 '12*3='
point 400 400
sleep 0.5
import -window "$wid" "$out/record-window.png"
click 620 25 1
finish record "$started\nVeltrin finished, bye-bye.\n\n"
if timeout 60 "$replay" "$out/recorded.txt" "$out/recorded" >/dev/null; then
  convert "$out/record-window.png" -crop "$((640 * scale))x$((480 * scale))+$ox+$oy" \
    +repage -sample '640x480!' -fill magenta -draw 'rectangle 400,80 411,98' \
    "PNG24:$out/record-win32.png"
  # The recording ends at the Exit press: the picture taken live is the
  # one before the pointer went there.
  cut=$(grep -n '^pointer 620 25$' "$out/recorded.txt" | tail -n 1 | cut -d: -f1)
  head -n "$((cut - 1))" "$out/recorded.txt" >"$out/recorded-cut.txt"
  printf 'run 100\nshot end\n' >>"$out/recorded-cut.txt"
  if timeout 60 "$replay" "$out/recorded-cut.txt" "$out/recorded-cut" >/dev/null; then
    convert "$out/recorded-cut/end.png" -fill magenta -draw 'rectangle 400,80 411,98' \
      "PNG24:$out/record-replay.png"
    differing=$(pixels_differ "$out/record-win32.png" "$out/record-replay.png" \
      "$out/record-diff.png")
    [ "$differing" = "0" ] ||
      fail "record: $differing pixels differ from its native replay (see $out/record-diff.png)"
  else
    fail "record: the cut recording does not replay"
  fi
else
  fail "record: the recording does not replay natively"
fi

# 6. The command line is the Linux program's: the same texts and statuses.
native=$(dirname "$replay")/veltrin
if [ -x "$native" ]; then
  # (--help speaks of Windows' own places there: it is checked below.)
  for args in --version --bogus "--scale 0"; do
    name="args${args// /}"
    status=0 native_status=0
    # shellcheck disable=SC2086
    "$wine_run" "$exe" $args >"$out/$name.stdout" 2>"$out/$name.stderr" </dev/null || status=$?
    # shellcheck disable=SC2086
    "$native" $args >"$out/$name.native-stdout" 2>"$out/$name.native-stderr" </dev/null ||
      native_status=$?
    [ "$status" -eq "$native_status" ] ||
      fail "$args: exit status $status, natively $native_status"
    cmp -s "$out/$name.stdout" "$out/$name.native-stdout" || fail "$args: stdout differs"
    cmp -s "$out/$name.stderr" "$out/$name.native-stderr" || fail "$args: stderr differs"
  done
fi

# Windows' "/?" is --help; the help names Windows' places, not Linux's;
# both programs end their lines with LF alone, as on Linux.
"$wine_run" "$exe" --help >"$out/help.stdout" 2>/dev/null </dev/null || fail "--help failed"
"$wine_run" "$exe" '/?' >"$out/help-asked.stdout" 2>/dev/null </dev/null || fail "/? failed"
cmp -s "$out/help.stdout" "$out/help-asked.stdout" || fail "/? does not give the help"
grep -qF '%APPDATA%\Veltrin\settings' "$out/help.stdout" || fail "--help does not name %APPDATA%"
grep -qE 'XDG_|~/|SIGTERM|veltrin-replay|X11' "$out/help.stdout" && fail "--help names Linux's places"
for file in "$out"/*.stdout "$out"/*.stderr; do
  if grep -q $'\r' "$file"; then fail "$(basename "$file") has CR line ends"; fi
done

# 7. The window's settings. A file asking for full screen is honoured at
# start (its scale 2 gives way to this display, where scale 1 is the
# largest that fits), and Alt+Enter writes the windowed state back.
# waits_for TEXT FILE: the file gets a line TEXT within a few seconds.
waits_for() {
  for attempt in $(seq 1 40); do
    grep -qx "$1" "$2" 2>/dev/null && return 0
    sleep 0.25
  done
  return 1
}
kept=$out/config/veltrin/settings
mkdir -p "$out/config/veltrin"
printf 'scale = 2\nfullscreen = yes\n' >"$kept"
start settings-full
size_becomes 1280x1024 || fail "settings: full screen from the file not honoured (window $size)"
xdotool key alt+Return
{ waits_for 'fullscreen = no' "$kept" && waits_for 'scale = 1' "$kept"; } ||
  fail "settings: Alt+Enter did not rewrite the file ($(tr '\n' '|' <"$kept"))"
kill -INT "$pid"
finish settings-full "$started$aborted"
[ -s "$out/settings-full.stderr" ] && fail "settings: says $(head -n 1 "$out/settings-full.stderr")"
# A scale on the command line wins over the file's; a size key writes the
# new scale.
printf 'scale = auto\nfullscreen = no\n' >"$kept"
start settings-scale --scale 2
[ "$scale" -eq 2 ] || fail "settings: --scale 2 gave scale $scale over the file's"
# The title shows a scale other than the largest that fits (1 here).
title_becomes() {
  for attempt in $(seq 1 40); do
    [ "$(xdotool getwindowname "$wid" 2>/dev/null)" = "$1" ] && return 0
    sleep 0.25
  done
  fail "title: '$(xdotool getwindowname "$wid" 2>/dev/null)', not '$1'"
}
title_becomes 'Veltrin (2x)'
xdotool key ctrl+alt+minus
waits_for 'scale = 1' "$kept" ||
  fail "settings: the size key did not rewrite the file ($(tr '\n' '|' <"$kept"))"
title_becomes 'Veltrin'
grep -qx 'fullscreen = no' "$kept" || fail "settings: the size key changed full screen"
kill -INT "$pid"
finish settings-scale "$started$aborted"
# Dragging the window's edges keeps the scale its picture takes.
printf 'scale = 2\nfullscreen = no\n' >"$kept"
start settings-drag --scale 2
# The frame's bottom edge, dragged up by the mouse (the right edge of a
# window at scale 2 lies off this screen).
bottom=$(($(xwininfo -id "$wid" | awk '/Height:/ { print $2 }') - 2))
xdotool mousemove --window "$wid" 600 "$bottom"
sleep 0.3
press 1
xdotool mousemove_relative -- 0 -150
sleep 0.3
xdotool mousemove_relative -- 0 -150
sleep 0.3
release 1
waits_for 'scale = 1' "$kept" ||
  fail "settings: resizing the window did not rewrite the file ($(tr '\n' '|' <"$kept"))"
kill -INT "$pid"
finish settings-drag "$started$aborted"
# A malformed file is named with its line, and the window opens as usual.
printf 'scale = 0\n' >"$kept"
start settings-bad
kill -INT "$pid"
finish settings-bad "$started$aborted"
grep -qF "veltrin: $kept:1: scale must be auto or 1 to" "$out/settings-bad.stderr" ||
  fail "settings: a bad file was not reported ($(head -n 1 "$out/settings-bad.stderr"))"

checks_done "$out" "all end-to-end checks passed"
