#!/usr/bin/env bash
# veltrin-replay.exe under wine with its script and output folder
# named in Japanese, Greek and Latin-1: the same files (console.txt byte for
# byte, each shot pixel for pixel), console bytes and exit status as the
# native tool given the same names; and a script that is missing or has a
# bad line there is named in UTF-8, as the native tool names it; and its
# help's bytes are the native tool's.
# Runs inside the wine harness of tools/windows.sh (WINEPREFIX booted).
# Usage: unicode_paths.sh REPLAY_EXE NATIVE_REPLAY OUTDIR
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 REPLAY_EXE NATIVE_REPLAY OUTDIR" >&2
  exit 2
fi
exe=$1 native=$2 out=$3
wine_run=$(cd "$(dirname "$0")/../../cmake" && pwd)/wine-run.sh
rm -rf "$out"
mkdir -p "$out"
# fail and checks_done, as the window tests count their checks.
. "$(cd "$(dirname "$0")" && pwd)/../support/x11_session.sh"

# runs TOOL NAME ARG...: runs TOOL (native or wine) with its console in
# $out/NAME.stdout, .stderr and .status.
runs() {
  local tool=$1 name=$2 status=0
  shift 2
  if [ "$tool" = wine ]; then
    sh "$wine_run" "$exe" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" </dev/null || status=$?
  else
    "$native" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" </dev/null || status=$?
  fi
  echo "$status" >"$out/$name.status"
}

# same_console NAME: the wine run's console and status are the native run's.
same_console() {
  local part
  for part in stdout stderr status; do
    cmp -s "$out/wine-$1.$part" "$out/native-$1.$part" ||
      fail "$1: $part differs: wine '$(head -c 300 "$out/wine-$1.$part")'," \
        "native '$(head -c 300 "$out/native-$1.$part")'"
  done
}

# The help as the native tool's, byte for byte: LF line ends, no CR.
runs native native-help --help
runs wine wine-help --help
same_console help

for name in 日本 Ελλάδα é; do
  for tool in native wine; do
    folder=$out/$tool/$name
    mkdir -p "$folder"
    cat >"$folder/$name.txt" <<SCRIPT
clock 10:20:30 2024-02-03
pointer 100 100
run 3
shot first
pointer 580 25 left
run 3
pointer 580 25
run 20
shot second
SCRIPT
    runs "$tool" "$tool-$name" "$folder/$name.txt" "$folder/out $name"
    # Missing, and a bad line: the message names the script in UTF-8.
    runs "$tool" "$tool-$name-missing" "$folder/$name-missing.txt" "$folder/out2"
    printf 'pointer 1 1\nfly %s\n' "$name" >"$folder/$name-bad.txt"
    runs "$tool" "$tool-$name-bad" "$folder/$name-bad.txt" "$folder/out3"
  done
  for run in "$name" "$name-missing" "$name-bad"; do
    # The paths in the messages differ only by the tool's folder.
    sed -i "s|$out/wine/|$out/native/|g" "$out/wine-$run.stdout" "$out/wine-$run.stderr"
    same_console "$run"
  done
  grep -qF "$out/native/$name/$name-missing.txt" "$out/native-$name-missing.stderr" ||
    fail "$name: the missing script is not named ($(cat "$out/native-$name-missing.stderr"))"
  [ "$(cat "$out/wine-$name.status")" = 0 ] || fail "$name: the replay failed under wine"

  wine_files=$(cd "$out/wine/$name/out $name" 2>/dev/null && ls | sort) || true
  native_files=$(cd "$out/native/$name/out $name" && ls | sort)
  [ "$wine_files" = "$native_files" ] ||
    fail "$name: files '$wine_files' under wine, '$native_files' natively"
  [ "$(printf '%s\n' "$native_files" | grep -c .)" = 3 ] ||
    fail "$name: the native run wrote '$native_files'"
  for file in $native_files; do
    a="$out/wine/$name/out $name/$file" b="$out/native/$name/out $name/$file"
    [ -f "$a" ] || continue
    case $file in
      *.png)
        differing=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
        [ "$differing" = 0 ] || fail "$name: $file: $differing pixels differ" ;;
      *) cmp -s "$a" "$b" || fail "$name: $file differs" ;;
    esac
  done
done

checks_done "$out" "Unicode script and output folder names: as the native tool"
