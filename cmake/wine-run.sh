#!/bin/sh
# Runs a Windows program under wine, for ctest (the cross-compiling
# emulator) and the window test. Now and then wine cannot start a process
# at all, before the program runs ("failed to map the shared user data":
# the address it needs was taken): that start is tried again. Everything
# else, the program's own failures above all, passes through as it is.
# wine reports that failure on its "virtual" channel, so the caller keeps
# it on: WINEDEBUG=-all,err+virtual,err+msvcrt. Its C runtime's errors are
# the program's: a mode letter wine lets pass (fopen's "x") is one that
# Windows refuses, so any such line fails the run.
err=$(mktemp) || exit 125
trap 'rm -f "$err"' EXIT
attempt=1
while :; do
  status=0
  wine "$@" 2>"$err" || status=$?
  if [ "$status" -ne 0 ] && [ "$attempt" -lt 5 ] &&
      grep -q 'failed to map the shared user data' "$err"; then
    attempt=$((attempt + 1))
    continue
  fi
  grep -v '^[0-9a-f]*:err:virtual:' "$err" >&2
  if grep -q '^[0-9a-f]*:err:msvcrt:' "$err"; then
    echo "wine-run.sh: the C runtime reported an error (above); Windows would fail here" >&2
    [ "$status" -eq 0 ] && status=1
  fi
  exit "$status"
done
