#!/usr/bin/env bash
# Builds everything and runs every test twice: a normal build with warnings
# as errors, then a build under AddressSanitizer and UndefinedBehaviorSanitizer;
# in between, the browser host is built and tested in headless Chromium, and
# each fuzz target runs for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}" \
  xvfb xauth xdotool imagemagick x11-utils x11-xkb-utils xclip libx11-dev clang \
  libclang-rt-14-dev openbox \
  "${VELTRIN_PACKAGE_PACKAGES[@]}" "${VELTRIN_PACKAGE_CHECK_PACKAGES[@]}"
jobs=$(nproc)

# Runs a build's tests; one that skips fails the run as a failing one does,
# since a test that skips here runs nowhere.
run_ctest() {
  local log
  log=$(mktemp)
  (cd "$1" && ctest --output-on-failure -j "$jobs") | tee "$log"
  if grep -q '(Skipped)' "$log"; then
    echo "Some tests skipped (listed above): every test must run here." >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

cmake -S . -B build -G Ninja -DVELTRIN_WERROR=ON
cmake --build build
run_ctest build

# The browser host: the site built with Emscripten, tested in headless
# Chromium against the replay tool just built.
bash tools/web.sh test

# The Debian package, built and checked unpacked (never installed here).
cmake --build build --target package
bash tests/package/check_deb.sh build

# Each fuzz target for a bounded run (30 s each, two at a time;
# VELTRIN_FUZZ_SECONDS and VELTRIN_FUZZ_JOBS set them).
bash tools/fuzz.sh

cmake -S . -B build-sanitize -G Ninja -DVELTRIN_WERROR=ON -DVELTRIN_SANITIZE=ON \
  -DVELTRIN_BUILD_BENCH=OFF
cmake --build build-sanitize
run_ctest build-sanitize

# The Windows program cross-built with MinGW-w64, its tests under wine.
bash tools/windows.sh
