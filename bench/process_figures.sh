#!/usr/bin/env bash
# The whole-process figures in one go, with the machine they ran on: idle
# CPU, start-up, input latency and peak memory, each under its own Xvfb.
# Usage: bench/process_figures.sh [BUILD_DIR]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_build_dir "${1:-build}"
echo "Machine: $(machine_line)"
echo
bash bench/idle_cpu.sh "$BUILD"
echo
bash bench/startup.sh "$BUILD"
echo
bash bench/latency.sh "$BUILD"
echo
bash bench/memory.sh "$BUILD"
