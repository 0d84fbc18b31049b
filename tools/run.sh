#!/usr/bin/env bash
# Builds the desktop and the replay tool, and starts the desktop in a window
# with the options given.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja
cmake --build build --target veltrin veltrin-replay
exec ./build/veltrin "$@"
