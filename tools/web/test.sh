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
# What cannot apply to a WebAssembly program without threads under node: the tests of work on
# other threads, of flock() between two holders (a stub that always succeeds there), of
# stderr moved onto a file (node's console keeps it), of the machine's time zone, of the
# crash report a fatal signal writes (a page has no signals; a crash there is a trap), and of
# the desktop's state folder (a page keeps its log with the profile).
not_here=(
  Log.CaptureTakesLinesFromManyThreads
  WorkerQueueTest.ScriptsRunTheSameOnAThreadAndDrained
  WorkerQueueTest.CancelAndStopWaitForTheRunningTask
  WorkerQueueTest.OnTheSteadyClockTheThreadWakesForADelayedTask
  DataLock.OneHolderAtATime
  Log.TheConsoleCanShowOnlyWarningsAndErrorsWhileTheFileKeepsEveryLine
  WallClock.SystemClockReadsLocalTime
  CrashReportTest.AFatalSignalWritesTheHeaderTheSignalAndTheLogsLastLines
  CrashReportTest.TheReportHoldsTheLogsNewestLinesFromALineStart
  PlatformTest.TheStateDirectoryFollowsXdgUnlessTheDataDirectoryWasChosen
)
if [ -f build-web/tests/engine_tests.js ]; then
  echo "Engine tests under node (build-web/tests/engine_tests.js; ${#not_here[@]} left out)"
  filter=$(IFS=:; echo "-${not_here[*]}")
  # Node's own fetch would be asked for the .wasm file by its path: it is read from the disk.
  (cd build-web/tests && node --no-experimental-fetch engine_tests.js --gtest_brief=1 \
    "--gtest_filter=$filter")
fi
echo "The game in headless Chromium"
python3 tools/web/browser_test.py build-web --shots build-web/shots "$@"
