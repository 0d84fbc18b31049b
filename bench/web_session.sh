#!/usr/bin/env bash
# The kept session's figures beside a fresh load (bench/web_session.mjs):
# builds the site, the replay tool and the test harness's packages first.
#   bash bench/web_session.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/web.sh >/dev/null
if [ ! -x build/veltrin-replay ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build -j 8 --target veltrin-replay >/dev/null
fi
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node bench/web_session.mjs
