#!/usr/bin/env bash
# Builds the desktop and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja
cmake --build build --target veltrin
exec ./build/veltrin
