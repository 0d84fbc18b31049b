#!/usr/bin/env bash
# Runs a command in an X server of its own and ends the server after it.
# Usage: tests/support/in_xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG]...
# The server picks its own free display and writes its number on a pipe
# once it takes connections (-displayfd), so any number of these started
# together never try the same display, as a search for a free number
# (xvfb-run -a) can. Exits with the command's status, or 1 when the server
# does not start. The command finds the server's process id in XVFB_PID.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 WIDTHxHEIGHTxDEPTH COMMAND [ARG]..." >&2
  exit 2
fi
screen=$1
shift

dir=$(mktemp -d) || exit 1
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=
  fi
  rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkfifo "$dir/display"
# The server ends with this script however it ends, a kill included, so
# no test leaves a server behind.
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
  3>"$dir/display" </dev/null >"$dir/log" 2>&1 &
server=$!
# The read ends with the number, or at end of file when the server dies
# before it takes connections; the time limit only guards a server that
# hangs.
number=
read -r -t 120 number <"$dir/display"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=":$number" XVFB_PID=$server
# Not the user's authority file: this server has no access control.
unset XAUTHORITY

status=0
"$@" || status=$?
exit "$status"
