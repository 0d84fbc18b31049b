#!/usr/bin/env bash
# The browser host's figures beside their baselines (bench/web_figures.mjs):
# builds the site, the baseline page's tiny wasm module and the test
# harness's packages first.
#   bash bench/web_figures.sh
# Rounds and lengths: VELTRIN_BENCH_ROUNDS (first frame, 11),
# VELTRIN_BENCH_IDLE_ROUNDS and _IDLE_SECONDS (2 x 30 s, after a first
# round of _IDLE_WARM_SECONDS, 5, not counted),
# VELTRIN_BENCH_MOTION_ROUNDS and _MOTION_SECONDS (3 x 5 s).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/web.sh >/dev/null
mkdir -p build-web/bench
# Alone, with no runtime: the least a page can load and draw from.
emcc -O2 --no-entry -sSTANDALONE_WASM -sEXPORTED_FUNCTIONS=_frame_pixels,_draw \
  bench/web_baseline.c -o build-web/bench/web_baseline.wasm
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node bench/web_figures.mjs
