#!/usr/bin/env bash
# Runs the window tests that depend on a real desktop under a virtual X
# server with a window manager (openbox): the browser windows keep their
# frame on the screen, the side windows open wholly on it, and the captions
# fit with the fonts installed; each at scale 1 and 1.5.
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
  filter="BrowserTest.WindowsCover*:CaptionFitTest.*:InfoWindowsTest.SideWindowsOpenWhollyOnTheScreen"
  QT_QPA_PLATFORM=xcb "$1" --gtest_filter="$filter"
  status=$?
  # Scaled, the windows grow and their frames with them.
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.5 "$1" --gtest_filter="$filter" || status=1
  kill $wm
  exit $status
' check "$tests"
