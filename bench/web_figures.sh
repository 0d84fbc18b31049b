#!/usr/bin/env bash
# The browser host's figures beside their baselines (bench/web_figures.mjs):
# builds the site and the test harness's packages first.
#   bash bench/web_figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/web.sh >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node bench/web_figures.mjs
