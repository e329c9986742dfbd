#!/usr/bin/env bash
# The browser build: installs the Debian packages it needs, builds the WebAssembly libraries
# from Debian's source packages (tools/web/deps.sh, once) and then the game with the `web`
# preset into build-web/: catwalk-crown.html, .js, .wasm and .data.
#   tools/web/build.sh           build
#   tools/web/build.sh --serve   build, then serve it on http://127.0.0.1:8080/catwalk-crown.html
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/web/setup.sh
catwalk_web_ensure_packages
# Emscripten's tools run on node with Debian's JavaScript modules; its cache is Debian's, frozen,
# so nothing is built into it or downloaded.
export NODE_PATH=/usr/share/nodejs EM_FROZEN_CACHE=1
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build-web
echo "Building the WebAssembly libraries (log: build-web-deps/src/*.log)"
tools/web/deps.sh build-web-deps
[ -f build-web/CMakeCache.txt ] || cmake --preset web >build-web/configure.log 2>&1 ||
  { tail -n 30 build-web/configure.log; exit 1; }
echo "Building the game for the browser (log: build-web/build.log)"
cmake --build build-web -j"$jobs" >build-web/build.log 2>&1 ||
  { grep -E 'error|FAILED' build-web/build.log | head -n 40; exit 1; }
if [ "${1:-}" = --serve ]; then
  echo "Serving http://127.0.0.1:8080/catwalk-crown.html (Ctrl+C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory build-web 8080
fi
