#!/usr/bin/env bash
# End-to-end test of recording, playing and resuming sessions in a real X
# window under Xvfb: a session driven with xdotool and recorded with
# --record must replay in veltrin-replay to the screens the window showed;
# --play of it ends on the same screen; --resume brings the desktop back as
# it was left and records on; an Exit ends cleanly even when the X server
# takes SDL's wake-ups only after the window has gone; a recording killed
# with SIGKILL still replays; malformed scripts are refused as
# veltrin-replay refuses them.
# LATE_WAKEUP is the library that holds SDL's wake-ups back (late_wakeup.cpp).
# Usage: session_e2e.sh VELTRIN VELTRIN_REPLAY LATE_WAKEUP OUTDIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/x11_session.sh"
x11_test 'VELTRIN VELTRIN_REPLAY LATE_WAKEUP OUTDIR' "$@"
veltrin=$1 replay=$2 late_wakeup=$3 out=$4
lsan_suppressions "$here/lsan.supp"

pid= wid= scale= px=320 py=240
run_with=()  # what the program is started under, if anything
start() {  # start NAME ARGS...: runs veltrin, waits for its window
  local name=$1
  shift
  "${run_with[@]}" "$veltrin" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" &
  pid=$!
  wid=$(find_window 60)
  xdotool windowfocus --sync "$wid"
  local size
  size=$(window_size "$wid")
  scale=$((${size%x*} / 640))
}

# The pointer to the y-up screen point (x, y), the middle of its pixel.
point() {
  px=$1 py=$2
  pointer_to "$1" "$2"
  sleep "${3:-0.05}"
}
press() { xdotool mousedown "$1"; sleep 0.08; }
release() { xdotool mouseup "$1"; sleep 0.08; }
click() { point "$1" "$2"; press "$3"; release "$3"; }
drag() {  # drag X0 Y0 X1 Y1 STEPS: left button held, the outline follows
  point "$1" "$2"
  press 1
  local i
  for i in $(seq 1 "$5"); do
    point $(($1 + ($3 - $1) * i / $5)) $(($2 + ($4 - $2) * i / $5)) 0.02
  done
  release 1
}

# The window's picture, scaled back to 640 x 480, the pointer masked.
# The program works through the input sent at its own pace: the picture is
# taken once the program has caught up, when two pictures a moment apart
# are the same and RECORDING (if given) has not grown between them.
recorded=
window_shot() {  # window_shot NAME [RECORDING]: $out/NAME.png; sets recorded
  local attempt before= lines
  for attempt in $(seq 1 60); do
    sleep 0.25
    lines=$([ -z "${2:-}" ] || wc -l <"$2")
    timeout 10 import -window "$wid" "$out/$1-window.png" || continue
    convert "$out/$1-window.png" -sample '640x480!' -fill magenta \
      -draw "rectangle $px,$((480 - py)),$((px + 11)),$((480 - py + 18))" \
      "PNG24:$out/$1.png"
    if [ -n "$before" ] && [ "$lines" = "$recorded" ] &&
        [ "$(pixels_differ "$out/$1.png" "$before" null:)" = 0 ]; then
      break
    fi
    cp "$out/$1.png" "$out/$1-before.png"
    before=$out/$1-before.png recorded=$lines
  done
  echo "$px $py" >"$out/$1.pointer"
}
replay_masked() {  # replay_masked SHOT NAME: the replay's shot, masked alike
  local x y
  read -r x y <"$out/$2.pointer"
  convert "$1" -fill magenta -draw "rectangle $x,$((480 - y)),$((x + 11)),$((480 - y + 18))" \
    "PNG24:$out/$2-replay.png"
}
same() {  # same A B WHAT
  local differing
  differing=$(pixels_differ "$1" "$2" "${1%.png}-diff.png")
  [ "$differing" = "0" ] || fail "$3: $differing pixels differ (see ${1%.png}-diff.png)"
}
marks=()
mark() {  # mark NAME RECORDING: a live shot, and where it falls in the recording
  window_shot "$1" "$2"
  marks+=("$recorded:$1")
}
# with_shots RECORDING OUT MARKS...: the recording with a shot at each
# mark (taking one of the idle polls that follow it) and one at the end.
with_shots() {
  local recording=$1 result=$2
  shift 2
  awk -v marks="$*" '
    BEGIN { n = split(marks, m, " "); for (i = 1; i <= n; i++) { split(m[i], p, ":"); at[p[1]] = p[2] } }
    {
      if (fix) {
        fix = 0
        if ($1 == "run" && $2 >= 2) { print "run " ($2 - 1); next }
        if ($1 == "run" && $2 == 1) next
        print "marked line not followed by idle polls" > "/dev/stderr"
      }
      print
      if (NR in at) { print "shot " at[NR]; fix = 1 }
    }
    END { print "shot final" }' "$recording" >"$result"
}

aborted='Veltrin starting...\nVeltrin was aborted, whoopsie!\n\n'

# 1. A recorded session of a few hundred events.
rec=$out/session.rec
start record --record "$rec"
sleep 0.5
click 580 25 1                       # the Calculator
click 300 308 1                      # its face takes the keyboard
xdotool type --delay 30 '12+34='
click 281 245 1                      # 7
click 359 155 1                      # +
click 307 185 1                      # 2
click 333 155 1                      # =
mark calculator "$rec"
click 460 25 3                       # Notepad, with the right button
drag 431 188 520 120 12              # resized by its resize icon
drag 320 292 300 340 12              # moved by its title bar
mark notepad "$rec"
click 540 25 1                       # the Clock, ticking for a while
sleep 3.2
click 565 472 1                      # closed again
click 620 25 3                       # the status screen
sleep 0.5
xdotool key space                    # dismissed
point 200 420
mark status "$rec"
for i in $(seq 0 150); do            # the pointer wanders
  point $((100 + (i * 37) % 400)) $((100 + (i * 53) % 300)) 0.01
done
point 600 300
window_shot final
kill -TERM "$pid"
finish record "$aborted" 60
head -n 1 "$rec" | grep -q '^# veltrin .* --record, started ' ||
  fail "record: no opening comment"
events=$(grep -c -E '^(pointer|key|text) ' "$rec" || true)
[ "$events" -ge 200 ] || fail "record: only $events input lines"

with_shots "$rec" "$out/session-shots.rec" "${marks[@]}"
if timeout 60 "$replay" "$out/session-shots.rec" "$out/replay" >/dev/null; then
  for name in calculator notepad status final; do
    replay_masked "$out/replay/$name.png" "$name"
    same "$out/$name.png" "$out/$name-replay.png" "replay at $name"
  done
else
  fail "replay of the recording failed"
fi

# 2. --play of the same recording, at its recorded speed, ends on the same
# screen (which it shows for as long as the session did).
grep -q '^at ' "$rec" || fail "record: no times"
start play --play "$rec"
px=600 py=300
# Pictures until the window is gone: the last two, since one taken as the
# window closes may show it half gone.
shots=0
while kill -0 "$pid" 2>/dev/null; do
  if timeout 5 import -window "$wid" "$out/play-new.png" 2>/dev/null; then
    [ -f "$out/play-last.png" ] && mv "$out/play-last.png" "$out/play-before-last.png"
    mv "$out/play-new.png" "$out/play-last.png"
    shots=$((shots + 1))
  fi
  sleep 0.2
done
finish play "$aborted" 60
matched=
for picture in play-last play-before-last; do
  [ -f "$out/$picture.png" ] || continue
  convert "$out/$picture.png" -sample '640x480!' -fill magenta \
    -draw "rectangle 600,180 611,198" "PNG24:$out/$picture-640.png"
  differing=$(pixels_differ "$out/$picture-640.png" "$out/final.png" null:)
  [ "$differing" = "0" ] && matched=yes
done
[ "$shots" -gt 0 ] || fail "play: no picture of the window"
[ -n "$matched" ] || fail "play: the last screen differs from the session's (see $out/play-last-640.png)"

# 3. --resume: the desktop as it was left, then on live, recording on.
cp "$rec" "$out/resume.rec"
before=$(wc -l <"$out/resume.rec")
start resume --resume "$out/resume.rec"
point 590 290
point 600 300
window_shot resumed
same "$out/resumed.png" "$out/final.png" "resume: the desktop as it was left"
click 500 25 1                       # the Diary
drag 320 292 250 330 8
point 610 310
window_shot resumed-final
kill -TERM "$pid"
ends resume 60
[ "$(wc -l <"$out/resume.rec")" -gt "$before" ] || fail "resume: nothing appended"
grep -q '^# veltrin .* --resume, went on ' "$out/resume.rec" || fail "resume: no comment"
with_shots "$out/resume.rec" "$out/resume-shots.rec"
if timeout 60 "$replay" "$out/resume-shots.rec" "$out/resume-replay" >/dev/null; then
  replay_masked "$out/resume-replay/final.png" resumed-final
  same "$out/resumed-final.png" "$out/resumed-final-replay.png" "resume: whole recording replayed"
else
  fail "resume: replay of the appended recording failed"
fi

# 4. Ended by the Exit icon: resumed to the moment before the press.
start exit --record "$out/exit.rec"
sleep 0.3
click 540 25 1
point 620 25
window_shot before-exit
press 1
release 1
ends exit 60
grep -q '^# exit pressed at line ' "$out/exit.rec" || fail "exit: no mark"
start exit-resume --resume "$out/exit.rec"
point 620 25
window_shot exit-resumed
kill -TERM "$pid"
ends exit-resume 60
# The Clock ticks: compare all but its window (top right, 100 x 150).
for name in before-exit exit-resumed; do
  convert "$out/$name.png" -fill magenta -draw "rectangle 540,0 639,150" "PNG24:$out/$name-noclock.png"
done
same "$out/exit-resumed-noclock.png" "$out/before-exit-noclock.png" "exit: resumed before the press"
if ! timeout 60 "$replay" "$out/exit.rec" "$out/exit-replay" >/dev/null; then
  fail "exit: replay of the resumed recording failed"
fi

# The Exit icon again, the X server taking SDL's wake-ups of the program's
# waits only once the window has gone, as a busy server may: the program
# still ends cleanly, its recording whole.
run_with=(env "LD_PRELOAD=$late_wakeup"
  "ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}")
start exit-late --record "$out/exit-late.rec"
run_with=()
click 540 25 1
point 620 25
window_shot before-exit-late
press 1
release 1
ends exit-late 60
grep -q '^# exit pressed at line ' "$out/exit-late.rec" || fail "exit-late: no mark"
grep -q '^late_wakeup: a wake-up held$' "$out/exit-late.stderr" ||
  fail "exit-late: no wake-up was held back, so the case never came about"
! grep -v '^late_wakeup: ' "$out/exit-late.stderr" >/dev/null ||
  fail "exit-late: said $(grep -v '^late_wakeup: ' "$out/exit-late.stderr" | head -n 3)"

# 5. Killed with SIGKILL halfway: what was written replays.
start killed --record "$out/killed.rec"
sleep 0.3
click 580 25 1
click 300 308 1
xdotool type --delay 20 '7*6'
for i in $(seq 0 40); do point $((200 + i * 5)) $((200 + i * 3)) 0.01; done
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
if timeout 60 "$replay" "$out/killed.rec" "$out/killed-replay" >"$out/killed-replay.stdout" 2>&1; then
  grep -q 'aborted' "$out/killed-replay/console.txt" || fail "killed: replay did not run to its end"
else
  fail "killed: replay failed: $(cat "$out/killed-replay.stdout")"
fi

# 6. A long recording (a day with the Clock open, as a live session polls
# it) resumes with a progress line on stderr.
awk 'BEGIN {
  print "pointer 540 25"; print "pointer 540 25 left"; print "pointer 540 25"
  for (s = 0; s < 86400; s++) {
    printf "at %d\nclock %02d:%02d:%02d\nrun 1000\n", s * 1000, int(s / 3600) % 24, int(s / 60) % 60, s % 60
  }
}' >"$out/day.rec"
started_at=$(date +%s%N)
start day --resume "$out/day.rec"
# Its progress is also a bar over the window's black picture, presented
# before each progress line is written: held still while the line shows
# and the resume has not gone on (the line not ended), the window shows
# the bar filled to the line's share.
progress_bar_checked=no
for i in $(seq 1 600); do
  grep -q -- '--resume, went on' "$out/day.rec" && break
  if [ "$(tail -c 2 "$out/day.stderr")" = ') ' ]; then
    kill -STOP "$pid"
    if [ "$(tail -c 2 "$out/day.stderr")" = ') ' ]; then
      share=$(tr '\r' '\n' <"$out/day.stderr" | sed -n 's/.*(\([0-9]*\)%) $/\1/p' | tail -1)
      timeout 10 import -window "$wid" "$out/day-progress-window.png" ||
        fail "day: no screenshot of the progress"
      convert "$out/day-progress-window.png" -sample '640x480!' "PNG24:$out/day-progress.png"
      kill -CONT "$pid"
      white() { convert "$out/day-progress.png" -crop "$1" txt:- | grep -c '#FFFFFF' || true; }
      filled=$(white 314x1+163+240)   # the bar's inside, 314 columns from x 163
      [ "$(white 320x1+160+232)" = 320 ] && [ "$(white 1x16+160+232)" = 16 ] &&
        [ "$(white 640x232+0+0)" = 0 ] && [ "$(white 640x232+0+248)" = 0 ] ||
        fail "day: no progress bar over a black picture (see $out/day-progress.png)"
      [ "$filled" -ge $((share * 10 * 314 / 1000)) ] && [ "$filled" -le $(((share * 10 + 9) * 314 / 1000)) ] ||
        fail "day: the bar is filled $filled of 314 columns, the line says $share%"
      progress_bar_checked=yes
      break
    fi
    kill -CONT "$pid"
  fi
  sleep 0.05
done
# Going live, the session writes its opening comment.
for i in $(seq 1 600); do
  grep -q -- '--resume, went on' "$out/day.rec" && break
  sleep 0.05
done
took=$((($(date +%s%N) - started_at) / 1000000))
echo "resume of a day of recording: $took ms to going live; progress bar checked: $progress_bar_checked"
sleep 0.5
kill -TERM "$pid"
ends day 60
# Shown after a second of replaying (when it took that long here).
[ "$took" -lt 2000 ] ||
  grep -qE '^.?veltrin: resuming .*day.rec: line [0-9]+ of [0-9]+ \([0-9]+%\)' <(tr '\r' '\n' <"$out/day.stderr") ||
  fail "day: no progress line ($(head -c 200 "$out/day.stderr"))"

# 6b. Screenshots taken while recording are shot lines of the recording,
# and a session ended by a signal closes with `shot final`: the replay
# gives the pictures the user saw.
mkdir -p "$XDG_PICTURES_DIR"
shots_rec=$out/shots.rec
start shots --record "$shots_rec"
sleep 0.5
saved() { [ "$(grep -c '^veltrin: screenshot saved as ' "$out/shots.stderr")" -ge "$1" ]; }
xdotool key Print
eventually 20 saved 1 || fail "shots: the first screenshot was not saved"
click 580 25 1                       # the Calculator
sleep 0.5
xdotool key ctrl+alt+s
eventually 20 saved 2 || fail "shots: the second screenshot was not saved"
window_shot shots-final
kill -TERM "$pid"
finish shots "$aborted" 60
mapfile -t taken < <(sed -n 's/^veltrin: screenshot saved as //p' "$out/shots.stderr")
if ! timeout 60 "$replay" "$shots_rec" "$out/shots-replay" >/dev/null; then
  fail "shots: veltrin-replay failed"
elif [ "${#taken[@]}" -ne 2 ]; then
  fail "shots: ${#taken[@]} screenshots saved, not 2"
else
  same "$out/shots-replay/screenshot-1.png" "${taken[0]}" "shots: the first screenshot"
  same "$out/shots-replay/screenshot-2.png" "${taken[1]}" "shots: the second screenshot"
  replay_masked "$out/shots-replay/final.png" shots-final
  same "$out/shots-final.png" "$out/shots-final-replay.png" "shots: the final screen"
fi

# 7. Malformed scripts: the replay tool's message, and nothing starts.
printf 'pointer 10 10\nrun many\n' >"$out/bad.rec"
printf '\x89PNG\r\n\x1a\n' >"$out/not-a-recording.png"
printf 'at 20\npointer 1 1\nat 10\n' >"$out/bad-time.rec"
printf 'at -5\n' >"$out/bad-time2.rec"
for file in "$out/bad.rec" "$out/not-a-recording.png" "$out/bad-time.rec" "$out/bad-time2.rec"; do
  for use in --play --resume; do
    status=0 expected=0
    "$veltrin" "$use" "$file" >"$out/bad.stdout" 2>"$out/bad.stderr" || status=$?
    "$replay" "$file" "$out/bad-replay" >/dev/null 2>"$out/bad-replay.stderr" || expected=$?
    [ "$status" -eq 2 ] && [ "$expected" -eq 2 ] || fail "$use $file: status $status, replay $expected"
    cmp -s "$out/bad.stderr" "$out/bad-replay.stderr" ||
      fail "$use $file: said '$(cat "$out/bad.stderr")', the replay tool '$(cat "$out/bad-replay.stderr")'"
    [ ! -s "$out/bad.stdout" ] || fail "$use $file: the desktop started"
  done
done
cmp -s "$out/bad.rec" <(printf 'pointer 10 10\nrun many\n') || fail "resume changed a malformed file"
status=0
"$veltrin" --record "$rec" >/dev/null 2>"$out/exists.stderr" || status=$?
[ "$status" -eq 2 ] && grep -q 'already exists' "$out/exists.stderr" ||
  fail "--record over a recording: status $status"

checks_done "$out" "all session checks passed"
