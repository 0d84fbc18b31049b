#!/usr/bin/env bash
# veltrin.exe's resources, read back with MinGW's windres and icoutils: the
# manifest (per-monitor DPI awareness v2, run as the user, Windows 10 and
# 11, the common controls), the icon group with each size pixel for pixel
# the picture make_icons drew for it, and the version block with the
# project's version.
# Usage: resources.sh VELTRIN_EXE VERSION ICONS_DIR OUTDIR
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 VELTRIN_EXE VERSION ICONS_DIR OUTDIR" >&2
  exit 2
fi
exe=$1 version=$2 icons=$3 out=$4
rm -rf "$out"
mkdir -p "$out"
# fail and checks_done, as the window tests count their checks.
. "$(cd "$(dirname "$0")" && pwd)/../support/x11_session.sh"

x86_64-w64-mingw32-windres -i "$exe" -O rc >"$out/resources.rc"
wrestool -x --raw --type=24 --name=1 "$exe" >"$out/manifest.xml"
for entry in \
    '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>' \
    '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
    '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
  grep -qF "$entry" "$out/manifest.xml" || fail "the manifest lacks $entry"
done
# Not the ANSI code page's replacement: the program uses the wide API.
grep -q activeCodePage "$out/manifest.xml" && fail "the manifest sets a code page"

IFS=. read -r major minor patch <<<"$version"
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
    "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
    'VALUE "ProductName", "Veltrin"' 'VALUE "OriginalFilename", "veltrin.exe"'; do
  grep -qF "$line" "$out/resources.rc" || fail "the version block lacks $line"
done

wrestool -x --type=14 --name=1 "$exe" >"$out/veltrin.ico" || fail "no icon group 1"
sizes=$(icotool -l "$out/veltrin.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 64 256 " ] || fail "the icon's sizes are '$sizes'"
icotool -x -o "$out" "$out/veltrin.ico"
for size in 16 24 32 48 64 256; do
  drawn=$(ls "$out"/veltrin_*_"${size}x${size}x32.png" 2>/dev/null | head -n 1)
  [ -n "$drawn" ] || { fail "no ${size}-pixel icon"; continue; }
  differing=$(compare -metric AE "$drawn" "$icons/${size}x${size}/apps/veltrin.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "the ${size}-pixel icon differs from make_icons' in $differing pixels"
done

checks_done "$out" "manifest, icon and version of $exe as built"
