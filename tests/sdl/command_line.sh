#!/usr/bin/env bash
# The veltrin program's command line as a user meets it: help and the
# version on stdout with status 0, refusals as one line and the usage on
# stderr with status 2 and nothing started; under Xvfb, --scale decides the
# window's size. (Full screen needs a window manager, which Xvfb lacks; the
# SDL backend's own test sees it asked for.)
# Usage: command_line.sh VELTRIN OUTDIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 VELTRIN OUTDIR" >&2
  exit 2
fi
veltrin=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/x11_session.sh"
lsan_suppressions "$here/lsan.supp"

usage='Usage: veltrin [OPTION]...'
started='Veltrin starting...'

# check STATUS STDOUT STDERR ARGS...: runs veltrin with no display at all,
# so a command line that wrongly got through would print the start message
# (and then fail to open the screen). STDOUT and STDERR are the exact bytes
# (printf escapes); a trailing * accepts anything after them.
n=0
same() {  # same FILE EXPECTED
  local expected=$2 got
  got=$(cat "$1"; echo .)
  got=${got%.}
  if [[ $expected == *'*' ]]; then
    expected=$(printf "${expected%'*'}"; echo .)
    [[ $got == "${expected%.}"* ]]
  else
    expected=$(printf "$expected"; echo .)
    [ "$got" = "${expected%.}" ]
  fi
}
check() {
  local want_status=$1 want_out=$2 want_err=$3
  shift 3
  n=$((n + 1))
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    timeout 20 "$veltrin" "$@" >"$out/$n.stdout" 2>"$out/$n.stderr" || status=$?
  [ "$status" -eq "$want_status" ] || fail "[$*]: exit status $status, not $want_status"
  same "$out/$n.stdout" "$want_out" || fail "[$*]: stdout was: $(head -c 300 "$out/$n.stdout")"
  same "$out/$n.stderr" "$want_err" || fail "[$*]: stderr was: $(head -c 300 "$out/$n.stderr")"
  if [[ $want_out != "$started"* ]] && grep -q "$started" "$out/$n.stdout"; then
    fail "[$*]: the desktop started"
  fi
}

version=$(sed -n 's/^#define VELTRIN_VERSION "\(.*\)"$/\1/p' \
  "$(dirname "$veltrin")/generated/veltrin_version.h")
[ -n "$version" ] || fail "no version in the generated header"

check 0 "$usage\n*" '' --help
check 0 "$usage\n*" '' -h
check 0 "veltrin $version\n" '' --version
check 2 '' "veltrin: unknown option '--bogus'\n$usage\n" --bogus
check 2 '' "veltrin: bad value '0' for --scale: a whole number from 1 to 8\n$usage\n" --scale 0
check 2 '' "veltrin: bad value 'big' for --scale: a whole number from 1 to 8\n$usage\n" --scale=big
check 2 '' "veltrin: option '--scale' needs a value (N)\n$usage\n" --scale
check 2 '' "veltrin: unexpected argument 'extra'\n$usage\n" extra
check 2 '' "veltrin: option '--fullscreen' takes no value\n$usage\n" --fullscreen=no
# A good command line goes on to start the desktop (which finds no display).
check 1 "$started*" '*' --scale 2 --fullscreen
grep -q -- '--fullscreen' "$out/1.stdout" || fail "--help does not list --fullscreen"

long=$(awk 'length > 80' "$out/1.stdout")
[ -z "$long" ] || fail "--help has lines over 80 columns: $long"

# The window's size under an X server of 1280 x 1024.
if [ -z "${VELTRIN_IN_XVFB:-}" ]; then
  checks_done "$out"
  in_xvfb 1280x1024x24 "$0" "$@"
fi
x11_window_in "$out"
# window NAME WIDTHxHEIGHT ARGS...: starts veltrin, measures its window,
# ends it with SIGTERM (status 0).
window() {
  local name=$1 want=$2
  shift 2
  "$veltrin" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" &
  local pid=$!
  local wid size=none
  wid=$(find_window 20) || true
  [ -n "$wid" ] && size_becomes "$want" || fail "$name: window $size, not $want"
  kill -TERM "$pid"
  ends "$name after SIGTERM"
}
window scale1 640x480 --scale 1
window scale2 1280x960 --scale=2
window default 1280x960

checks_done "$out" "all command-line checks passed"
