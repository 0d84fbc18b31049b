#!/usr/bin/env bash
# The installer under wine, as a user without administrator rights runs it:
# a silent install (/S) puts veltrin.exe, README.txt and the uninstaller in
# %LOCALAPPDATA%\Programs\Veltrin, a Start-menu shortcut, and the uninstall
# entry (name, version, icon, size, publisher, the uninstall commands) in
# HKCU; the installed program answers --version; a silent uninstall removes
# all of that and leaves the user's settings and pictures.
# Runs inside the wine harness of tools/windows.sh (WINEPREFIX booted).
# Usage: installer.sh SETUP_EXE VERSION OUTDIR
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 SETUP_EXE VERSION OUTDIR" >&2
  exit 2
fi
setup=$1 version=$2 out=$3
wine_run=$(cd "$(dirname "$0")/../../cmake" && pwd)/wine-run.sh
rm -rf "$out"
mkdir -p "$out"
# fail and checks_done, as the window tests count their checks.
. "$(cd "$(dirname "$0")" && pwd)/../support/x11_session.sh"
[ -f "$setup" ] || { echo "FAIL: no installer $setup (tools/windows.sh builds it)" >&2; exit 1; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrin'
# folder VARIABLE: the Unix path of a folder the user's environment names.
folder() {
  local windows
  windows=$(wine cmd /c echo "%$1%" 2>/dev/null </dev/null | tr -d '\r')
  winepath -u "$windows" 2>/dev/null
}
local_appdata=$(folder LOCALAPPDATA)
appdata=$(folder APPDATA)
profile=$(folder USERPROFILE)
installed=$local_appdata/Programs/Veltrin
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Veltrin.lnk"

# Whatever an earlier run left, and the user's own files, which stay.
wine reg delete "$key" /f >/dev/null 2>&1 </dev/null || true
rm -rf "$installed" "$shortcut"
mkdir -p "$appdata/Veltrin" "$profile/Pictures"
printf 'scale = 2\nfullscreen = no\n' >"$appdata/Veltrin/settings"
cp "$appdata/Veltrin/settings" "$out/settings-before"
touch "$profile/Pictures/veltrin-20240203-102030.png"

sh "$wine_run" "$setup" /S </dev/null >"$out/install.out" 2>&1 || fail "the silent install failed"
for file in veltrin.exe README.txt uninstall.exe; do
  [ -f "$installed/$file" ] || fail "installed: no $file in $installed"
done
[ -f "$shortcut" ] || fail "installed: no Start-menu shortcut"
wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r' >"$out/uninstall-entry.txt" || true
# value NAME TYPE TEXT: the uninstall entry holds NAME of TYPE whose data
# matches TEXT (an extended regular expression).
value() {
  grep -Eq "^ +$1 +$2 +$3\$" "$out/uninstall-entry.txt" ||
    fail "the uninstall entry's $1 is not $3 ($(grep -E "^ +$1 " "$out/uninstall-entry.txt" || echo none))"
}
value DisplayName REG_SZ 'Veltrin'
value DisplayVersion REG_SZ "${version//./\\.}"
value Publisher REG_SZ 'Veltrin developers'
value DisplayIcon REG_SZ '.*\\Programs\\Veltrin\\veltrin\.exe,0'
value UninstallString REG_SZ '".*\\Programs\\Veltrin\\uninstall\.exe"'
value QuietUninstallString REG_SZ '".*\\Programs\\Veltrin\\uninstall\.exe" /S'
value InstallLocation REG_SZ '.*\\Programs\\Veltrin'
value EstimatedSize REG_DWORD '0x[0-9a-f]*[1-9a-f][0-9a-f]*'

got=$(sh "$wine_run" "$installed/veltrin.exe" --version </dev/null 2>"$out/version.err" || true)
[ "$got" = "veltrin $version" ] || fail "the installed veltrin.exe --version says '$got'"

# The uninstaller runs from a copy of itself and returns at once: its
# work is waited for.
sh "$wine_run" "$installed/uninstall.exe" /S </dev/null >"$out/uninstall.out" 2>&1 ||
  fail "the silent uninstall failed"
for attempt in $(seq 1 120); do
  if [ ! -e "$installed" ] && ! wine reg query "$key" >/dev/null 2>&1 </dev/null; then break; fi
  sleep 0.5
done
[ -e "$installed" ] && fail "uninstalled: $installed is still there ($(ls "$installed"))"
[ -e "$shortcut" ] && fail "uninstalled: the Start-menu shortcut is still there"
wine reg query "$key" >/dev/null 2>&1 </dev/null && fail "uninstalled: the uninstall entry is still there"
cmp -s "$appdata/Veltrin/settings" "$out/settings-before" || fail "uninstalled: the settings are gone or changed"
[ -f "$profile/Pictures/veltrin-20240203-102030.png" ] || fail "uninstalled: the pictures are gone"
# They were this test's: the prefix is shared with the other tests.
rm -f "$profile/Pictures/veltrin-20240203-102030.png" "$appdata/Veltrin/settings"

checks_done "$out" "installed, ran and uninstalled for the user alone; settings and pictures kept"
