#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 into build-win/:
# veltrin.exe (static, nothing beyond the system's DLLs), the tests,
# build-win/veltrin-windows-x86_64.zip with the program and a short user
# guide, and build-win/veltrin-windows-x86_64-setup.exe, the installer
# (NSIS); then runs the tests under wine in an X server of its own.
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
# The native build also draws the program's icon.
cmake --build build --target veltrin-replay veltrin_make_icons -j "$jobs"

cmake -S . -B build-win -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-posix.cmake \
  -DVELTRIN_WERROR=ON -DVELTRIN_NATIVE_REPLAY="$PWD/build/veltrin-replay" \
  -DVELTRIN_NATIVE_MAKE_ICONS="$PWD/build/packaging/veltrin_make_icons"
cmake --build build-win -j "$jobs"

# The downloads: the program stripped of its debugging data and a short
# user guide, in a zip and in an installer (per user, no administrator).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
dist=build-win/dist
setup=build-win/veltrin-windows-x86_64-setup.exe
rm -rf "$dist" build-win/veltrin-windows-x86_64.zip "$setup"
mkdir -p "$dist"
x86_64-w64-mingw32-strip -o "$dist/veltrin.exe" build-win/veltrin.exe
sed "s/@VERSION@/$version/; s/$/\r/" packaging/windows/README.txt >"$dist/README.txt"
(cd "$dist" && zip -q -X ../veltrin-windows-x86_64.zip veltrin.exe README.txt)
makensis -V2 -DVERSION="$version" -DDIST="$PWD/$dist" -DICON="$PWD/build-win/resources/veltrin.ico" \
  -DOUTFILE="$PWD/$setup" packaging/windows/veltrin.nsi
echo "built build-win/veltrin-windows-x86_64.zip ($(stat -c %s "$dist/veltrin.exe") bytes of program)"
echo "built $setup ($(stat -c %s "$setup") bytes)"

[ "${1:-}" = "--no-tests" ] && exit 0
bash tests/support/in_xvfb.sh 1280x1024x24 bash "$0" --wine-harness "$jobs"
