#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 into build-win/:
# veltrin.exe (static, nothing beyond the system's DLLs), the tests, and
# build-win/veltrin-windows-x86_64.zip with the program and a short text;
# then runs the tests under wine in an X server of its own.
# Usage: tools/windows.sh [--no-tests]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

if [ "${1:-}" = "--wine-harness" ]; then
  # Inside its X server: wine's server and background services start in this
  # display (a window fails otherwise), with their output away from the
  # test's pipes; Managed=N lets wine draw and close its windows itself.
  # wine's "virtual" and C runtime errors stay on: cmake/wine-run.sh
  # watches them.
  export WINEPREFIX=$PWD/build-win/wine WINEDLLOVERRIDES="mscoree=;mshtml=" WINEDEBUG=-all,err+virtual,err+msvcrt
  # One persistent server for the whole run: one that ends a moment after
  # its last program can be ending just as the next test starts.
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1 </dev/null || {
    echo "windows.sh: wine's server does not start" >&2
    exit 1
  }
  wineboot -i >/dev/null 2>&1 </dev/null
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
  status=0
  (cd build-win && ctest --output-on-failure -j "$2") || status=$?
  wineserver -k >/dev/null 2>&1 || true
  exit "$status"
fi

ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}" "${VELTRIN_WINDOWS_PACKAGES[@]}"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

# The native replay tool gives the reference pictures of the window test.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DVELTRIN_WERROR=ON
fi
cmake --build build --target veltrin-replay -j "$jobs"

cmake -S . -B build-win -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-posix.cmake \
  -DVELTRIN_WERROR=ON -DVELTRIN_NATIVE_REPLAY="$PWD/build/veltrin-replay"
cmake --build build-win -j "$jobs"

# The download: the program stripped of its debugging data, and a note.
dist=build-win/dist
rm -rf "$dist" build-win/veltrin-windows-x86_64.zip
mkdir -p "$dist"
x86_64-w64-mingw32-strip -o "$dist/veltrin.exe" build-win/veltrin.exe
cat >"$dist/README.txt" <<'TEXT'
Veltrin for Windows (64-bit)

Run veltrin.exe: the desktop opens in a window, scaled to fit the screen.
Alt+Enter switches between window and full screen. Closing the window or
pressing Ctrl+C in a console ends it; the Exit icon ends it normally.
Started from a console, the program writes its messages there.
It needs nothing besides Windows itself. The window's size and full
screen are kept in %APPDATA%\Veltrin\settings; PrintScreen saves a
screenshot in your Pictures folder (else the folder it was started in).
TEXT
sed -i 's/$/\r/' "$dist/README.txt"
(cd "$dist" && zip -q -X ../veltrin-windows-x86_64.zip veltrin.exe README.txt)
echo "built build-win/veltrin-windows-x86_64.zip ($(stat -c %s "$dist/veltrin.exe") bytes of program)"

[ "${1:-}" = "--no-tests" ] && exit 0
bash tests/support/in_xvfb.sh 1280x1024x24 bash "$0" --wine-harness "$jobs"
