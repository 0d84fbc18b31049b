# The steps every script that drives a veltrin window under Xvfb takes alike,
# written once so the scripts cannot drift apart. Sourced, never run.

x11_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# in_xvfb SCREEN SCRIPT ARGS...: runs SCRIPT again inside an X server of its
# own (SCREEN is WIDTHxHEIGHTxDEPTH) on a display of its own, unless already
# in one.
in_xvfb() {
  local screen=$1
  shift
  [ -z "${VELTRIN_IN_XVFB:-}" ] || return 0
  exec bash "$x11_support/in_xvfb.sh" "$screen" env VELTRIN_IN_XVFB=1 bash "$@"
}

# x11_test USAGE ARGS...: how every test of a veltrin window starts: ARGS
# checked against USAGE (the names of the arguments, the output folder
# last), the script run again in an X server of 1280 x 1024 of its own, and
# the output folder emptied to hold the window's settings and pictures.
x11_test() {
  local usage=$1 names
  shift
  read -r -a names <<<"$usage"
  if [ $# -ne "${#names[@]}" ]; then
    echo "usage: $0 $usage" >&2
    exit 2
  fi
  in_xvfb 1280x1024x24 "$0" "$@"
  local out=${!#}
  rm -rf "$out"
  mkdir -p "$out"
  x11_window_in "$out"
}

# lsan_suppressions FILE: in a sanitizer build, leaks of the system libraries
# SDL loads are theirs.
lsan_suppressions() {
  export LSAN_OPTIONS="suppressions=$1:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

# x11_window_in OUT: SDL uses the X server, never a driver that shows
# nothing; the window's kept settings and screenshots stay in OUT.
x11_window_in() {
  export SDL_VIDEODRIVER=x11
  export XDG_CONFIG_HOME="$1/config" XDG_PICTURES_DIR="$1/pictures"
}

# fail MESSAGE: counts a failed check and goes on with the others.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# checks_done OUT [MESSAGE]: exits 1 when a check failed, else says MESSAGE.
checks_done() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; output in $1" >&2
    exit 1
  fi
  [ -z "${2:-}" ] || echo "$2"
}

# ends NAME [SECONDS]: process $pid ends within SECONDS (20 unless given),
# else it is killed; either way its status must be 0.
ends() {
  local status=0
  if ! timeout "${2:-20}" tail --pid="$pid" -f /dev/null; then
    fail "$1: did not end"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

# finish NAME EXPECTED_CONSOLE [SECONDS]: process $pid ends as ends has it,
# having written exactly EXPECTED (printf escapes) to $out/NAME.stdout.
finish() {
  ends "$1" "${3:-20}"
  printf "$2" >"$out/$1.expected"
  cmp -s "$out/$1.expected" "$out/$1.stdout" ||
    fail "$1: console was $(od -c "$out/$1.stdout" | head -n 5)"
}

# eventually SECONDS COMMAND...: whether COMMAND succeeds within SECONDS,
# tried again every 0.1 s: the program acts on what it is sent at its own
# pace, slower on a loaded machine.
eventually() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# find_window SECONDS [TITLE_REGEX]: the id of veltrin's visible window.
find_window() {
  timeout "$1" xdotool search --sync --onlyvisible --name "${2:-^Veltrin( \(.*\))?$}" | head -n 1
}

# window_size WID: WIDTHxHEIGHT of the window.
window_size() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# size_becomes WIDTHxHEIGHT: whether window $wid comes to that size within
# 10 s (full screen arrives a moment after the window is mapped, a size
# key's change when the X server has made it). Sets size.
size_becomes() {
  local attempt
  for attempt in $(seq 1 100); do
    size=$(window_size "$wid")
    [ "$size" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# pointer_to X Y: the pointer to the y-up screen point (X, Y), the middle of
# its pixel in window $wid scaled by $scale.
pointer_to() {
  xdotool mousemove --window "$wid" $(($1 * scale + scale / 2)) \
    $(((480 - $2) * scale + scale / 2))
}

# pixels_differ A B DIFF: how many pixels of A and B differ (DIFF shows where).
pixels_differ() {
  compare -metric AE "$1" "$2" "$3" 2>&1 || true
}

# window_is NAME EXPECTED.png MASK...: window $wid's picture, scaled back to
# 640 x 480 ($out/NAME-640.png; masked, $out/NAME-masked.png), equals
# EXPECTED outside the masked rectangles ("X0,Y0 X1,Y1"), else a failed
# check. The program works through queued input at its own pace, so the
# picture is taken until it matches or 10 s have passed.
window_is() {
  local name=$1 expected=$2 rect attempt differing=
  shift 2
  local mask=(-fill magenta)
  for rect in "$@"; do mask+=(-draw "rectangle $rect"); done
  convert "$expected" "${mask[@]}" "PNG24:$out/$name-expected.png"
  for attempt in $(seq 1 40); do
    import -window "$wid" "$out/$name-window.png"
    convert "$out/$name-window.png" -sample '640x480!' "PNG24:$out/$name-640.png"
    convert "$out/$name-640.png" "${mask[@]}" "PNG24:$out/$name-masked.png"
    differing=$(pixels_differ "$out/$name-masked.png" "$out/$name-expected.png" \
      "$out/$name-diff.png")
    [ "$differing" = "0" ] && return 0
    sleep 0.25
  done
  fail "$name: $differing pixels differ from $expected (see $out/$name-diff.png)"
}
