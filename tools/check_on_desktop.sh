#!/usr/bin/env bash
# Runs the window tests that depend on a real desktop under a virtual X
# server with a window manager (openbox): the browser windows keep their
# frame on the screen, and the captions fit with the fonts installed.
# Needs xvfb and openbox (Debian packages). Usage: tools/check_on_desktop.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
tests=$(cd "$build" && pwd)/bin/tovalin_gui_tests
[ -x "$tests" ] || { echo "no $tests: build first" >&2; exit 2; }
command -v openbox > /dev/null || { echo "openbox is not installed" >&2; exit 2; }

xvfb-run -a -s '-screen 0 1280x900x24' bash -c '
  openbox > /dev/null 2>&1 &
  wm=$!
  sleep 1
  QT_QPA_PLATFORM=xcb "$1" --gtest_filter="BrowserTest.WindowsCover*:CaptionFitTest.*"
  status=$?
  kill $wm
  exit $status
' check "$tests"
