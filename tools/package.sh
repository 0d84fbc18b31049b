#!/usr/bin/env bash
# Builds the Debian package: build/veltrin_VERSION_amd64.deb, ready for
# `sudo apt install ./build/veltrin_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}" "${VELTRIN_PACKAGE_PACKAGES[@]}"
cmake -S . -B build -G Ninja
cmake --build build --target package
version=$(sed -n 's/^#define VELTRIN_VERSION "\(.*\)"$/\1/p' build/generated/veltrin_version.h)
echo "Built build/veltrin_${version}_amd64.deb"
