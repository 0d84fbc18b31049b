#!/usr/bin/env bash
# The full-length reliability runs: the soak at a million input steps under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target for
# ten minutes. CI runs the short forms (the soak at its default size inside
# tools/test.sh, each fuzz target for 30 s through tools/fuzz.sh).
#
#   bash tools/reliability.sh
#   VELTRIN_SOAK_STEPS=5000000 VELTRIN_SOAK_SEED=7 VELTRIN_FUZZ_SECONDS=3600 \
#     bash tools/reliability.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}"

export VELTRIN_SOAK_STEPS=${VELTRIN_SOAK_STEPS:-1000000}
export VELTRIN_FUZZ_SECONDS=${VELTRIN_FUZZ_SECONDS:-600}

cmake -S . -B build-sanitize -G Ninja -DVELTRIN_WERROR=ON -DVELTRIN_SANITIZE=ON \
  -DVELTRIN_BUILD_BENCH=OFF -DVELTRIN_BUILD_SDL=OFF >/dev/null
cmake --build build-sanitize --target soak_test
build-sanitize/tests/soak_test

bash tools/fuzz.sh
