#!/usr/bin/env bash
# The options dialog in a real window under Xvfb with a window manager:
# Space skips the intro, the dialog turns full screen on (the display is
# reopened full screen and the options file says so), then off again from
# full screen. Screenshots in the build folder: smoke-options-window.png,
# smoke-options-fullscreen.png (the dialog in full screen, letterboxed) and
# smoke-options-back.png.
set -euo pipefail

SMOKE_NAME=options_fullscreen
source "$(dirname "${BASH_SOURCE[0]}")/session.bash"

# A screen larger than the game's surface, so full screen shows as such.
SCREEN_W=1280 SCREEN_H=1024
command -v openbox >/dev/null || fail "openbox is needed"
start_screen $SCREEN_W $SCREEN_H
start_game

# The window is made anew when the display is reopened: look it up each time.
find_window() {
  WID=$(timeout 30 xdotool search --sync --onlyvisible --name '^Floravia$' | tail -1) ||
    fail "no game window"
}
window_size() { xdotool getwindowgeometry "$WID" 2>/dev/null | sed -n 's/ *Geometry: //p'; }

# Surface pixels to window pixels: full screen scales the 1024x768 surface
# by 1.25 into 1280x960 with 32 px bars above and below.
FULL=0
at() {
  if [ "$FULL" = 1 ]; then
    echo "$(($1 * 5 / 4)) $((32 + $2 * 5 / 4))"
  else
    echo "$1 $2"
  fi
}
wait_size() {
  for _ in $(seq 80); do
    find_window
    [ "$(window_size)" = "$1" ] && return 0
    sleep 0.25
  done
  fail "the window is $(window_size), not $1"
}
option() { tr -d '\r' <"$data/options.ini" | sed -n "s/^$1=//p"; }

title='[ "$g" -gt 100 ] && [ "$g" -gt $((r + 30)) ]'   # the New garden button
dialog='[ "$r" -lt 130 ] && [ "$r" -gt $((b + 20)) ]'  # the dialog's brown board

find_window
# The intro clears to the loading screen's colour; Space ends it.
wait_pixel "intro" 900 50 '[ "$r" = 180 ] && [ "$g" = 200 ] && [ "$b" = 220 ]'
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool key space
wait_pixel "title screen" 400 210 "$title"

press 500 490  # Options
wait_pixel "options dialog" 380 420 "$dialog"
shot "$OUT_DIR/smoke-options-window.png"
press 625 375  # On
press 700 475  # OK
FULL=1
wait_size ${SCREEN_W}x${SCREEN_H}
[ "$(option fullScreen)" = 1 ] || fail "the options file says fullScreen=$(option fullScreen)"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
wait_pixel "title screen in full screen" 400 210 "$title"

press 500 490
wait_pixel "options dialog in full screen" 380 420 "$dialog"
xdotool mousemove --window "$WID" 1000 40
sleep 0.4
shot "$OUT_DIR/smoke-options-fullscreen.png"
read -r r g b <<<"$(pixel "$OUT_DIR/smoke-options-fullscreen.png" 640 10)"
[ "$r$g$b" = 000 ] || fail "no letterbox bar in full screen: $r $g $b"
press 710 380  # Off
press 700 475  # OK
FULL=0
wait_size 1024x768
[ "$(option fullScreen)" = 0 ] || fail "the options file says fullScreen=$(option fullScreen)"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
wait_pixel "title screen back in a window" 400 210 "$title"
shot "$OUT_DIR/smoke-options-back.png"

press 500 715  # Exit
for _ in $(seq 40); do kill -0 "$game" 2>/dev/null || break; sleep 0.25; done
kill -0 "$game" 2>/dev/null && fail "the game did not leave through the exit button"
status=0
wait "$game" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/game.log")"
echo "options_fullscreen: full screen on and off through the options dialog"
