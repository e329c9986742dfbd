#!/usr/bin/env bash
# The browser build's tests, on what tools/web/build.sh built in build-web/: the engine's tests
# under node, then the game in headless Chromium (tools/web/browser_test.py).
#   tools/web/test.sh [--frame-rate]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -f build-web/catwalk-crown.html ]; then
  echo "No browser build in build-web/: run tools/web/build.sh first"
  exit 1
fi
if [ -f build-web/tests/engine_tests.js ]; then
  echo "Engine tests under node (build-web/tests/engine_tests.js)"
  (cd build-web/tests && node engine_tests.js --gtest_brief=1 "--gtest_filter=${CATWALK_WEB_NODE_FILTER:-*}")
fi
echo "The game in headless Chromium"
python3 tools/web/browser_test.py build-web --shots build-web/shots "$@"
