#!/usr/bin/env bash
# Real windows under Xvfb, on SDL's x11 driver: a picture with alpha and a
# line of text in a window (screenshot: $FLORAVIA_BUILD_DIR/smoke-gfx.png),
# then full screen on a larger screen, letterboxed, with the pointer mapped
# back to surface pixels.
set -euo pipefail
build="${FLORAVIA_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
export FLORAVIA_BUILD_DIR="$build" FLORAVIA_SMOKE=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
run() {
  local screen=$1 filter=$2 out
  out=$(xvfb-run -a -s "-screen 0 $screen" "$build/tests/floravia_tests" --gtest_filter="$filter" 2>&1) || {
    echo "$out"
    return 1
  }
  echo "$out" | tail -n 3
  # A filter that matched nothing, or a skip, is no smoke test.
  grep -q "\[  PASSED  \] 1 test" <<<"$out"
}
run 1024x768x24 SmokeWindow.AlphaPictureAndTextInAWindow
run 1280x1024x24 SmokeWindow.FullScreenIsScaledWithBarsAndMouseMapsBack
