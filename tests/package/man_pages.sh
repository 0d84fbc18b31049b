#!/usr/bin/env bash
# The man pages as built: groff has nothing to say about them, and they
# describe every option and key that `veltrin --help` lists and every
# option and script line that `veltrin-replay --help` lists, so none of
# them can land without its page.
# Usage: man_pages.sh PAGES_DIR VELTRIN VELTRIN_REPLAY
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 PAGES_DIR VELTRIN VELTRIN_REPLAY" >&2
  exit 2
fi
pages=$1 veltrin=$2 replay=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for page in veltrin veltrin-replay; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$pages/$page.1" 2>&1) || fail "$page.1: groff failed"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done

# An option as a man page writes it: every - escaped.
described() { grep -qF -- "${2//-/\\-}" "$pages/$1.1"; }

options=$("$veltrin" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
[ -n "$options" ] || fail "veltrin --help lists no options"
for option in $options; do
  described veltrin "$option" || fail "veltrin.1 does not describe $option"
done

# The window's keys: the first word of each entry under "Keys".
keys=$("$veltrin" --help | sed -n '/^Keys:/,/^$/p' | grep -oE '^  [^ ]+' | tr -d ' ')
[ -n "$keys" ] || fail "veltrin --help lists no keys"
for key in $keys; do
  described veltrin "$key" || fail "veltrin.1 does not describe the key $key"
done

replay_options=$("$replay" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
for option in $replay_options; do
  described veltrin-replay "$option" || fail "veltrin-replay.1 does not describe $option"
done
# The script lines: the first word of each entry under "Script lines".
commands=$("$replay" --help | sed -n '/^Script lines/,/^$/p' | grep -oE '^  [a-z]+' | tr -d ' ')
[ -n "$commands" ] || fail "veltrin-replay --help lists no script lines"
for command in $commands; do
  grep -qE "^\.BI? $command( |$)" "$pages/veltrin-replay.1" ||
    fail "veltrin-replay.1 does not describe the script line '$command'"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the man pages describe every option, key and script line"
