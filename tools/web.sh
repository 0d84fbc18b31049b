#!/usr/bin/env bash
# Builds the desktop for the browser into build-web/site/, a static folder
# any web server can serve as it is.
#   bash tools/web.sh               build the site
#   bash tools/web.sh serve [PORT]  build it, then serve it on 127.0.0.1
#                                   (port 8000 unless given)
#   bash tools/web.sh test          build it and run its tests in headless
#                                   Chromium (against build/veltrin-replay)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

usage() {
  echo "usage: bash tools/web.sh [serve [PORT] | test]" >&2
  exit 2
}
mode=build
port=8000
case "${1:-}" in
  "") ;;
  serve)
    mode=serve
    if [ $# -ge 2 ]; then port=$2; fi
    [ $# -le 2 ] || usage
    if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
      echo "web.sh: bad port \"$port\" (1 to 65535)" >&2
      exit 2
    fi
    ;;
  test)
    mode=test
    [ $# -eq 1 ] || usage
    ;;
  *) usage ;;
esac

ensure_web_packages

# Debian's emscripten runs its JS optimiser with the system's node modules.
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRIN_WERROR=ON >/dev/null
cmake --build build-web -j "$jobs"
echo "Site: build-web/site/"

if [ "$mode" = test ]; then
  # The tests compare the page with the replay tool's shots of the same
  # scripts, so the native build's replay tool comes first.
  if [ ! -x build/veltrin-replay ]; then
    ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}"
    cmake -S . -B build -G Ninja -DVELTRIN_WERROR=ON >/dev/null
    cmake --build build -j "$jobs" --target veltrin-replay
  fi
  cd tests/web
  npm ci --no-audit --no-fund --loglevel=error
  exec node --test ./*.test.mjs
fi

if [ "$mode" = serve ]; then
  echo "Serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
fi
