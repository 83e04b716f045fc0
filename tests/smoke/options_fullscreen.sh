#!/usr/bin/env bash
# The options dialog in a real window under Xvfb with a window manager:
# Space skips the intro, the dialog turns full screen on (the display is
# reopened full screen and the options file says so), then off again from
# full screen. Screenshots in the build folder: smoke-options-window.png,
# smoke-options-fullscreen.png (the dialog in full screen, letterboxed) and
# smoke-options-back.png.
set -euo pipefail

BIN_DIR=${FLORAVIA_BIN_DIR:?}
OUT_DIR=${FLORAVIA_BUILD_DIR:-$(mktemp -d)}
IM_CONVERT=/usr/bin/convert  # the real ImageMagick, whatever PATH says

work=$(mktemp -d)
export HOME=$work/home
data=$HOME/Library/Preferences/Floravia/data
mkdir -p "$data"
printf 'fullScreen=0\r\nsoundVol=50\r\nmusicVol=50\r\nhelpShow=0\r\nuserName=undefined\r\n' \
  >"$data/options.ini"

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "options_fullscreen: $*" >&2
  import -window root "$OUT_DIR/smoke-options-failure.png" 2>/dev/null || true
  exit 1
}

# A screen larger than the game's surface, so full screen shows as such.
SCREEN_W=1280 SCREEN_H=1024
display=90
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
command -v openbox >/dev/null || fail "openbox is needed"
openbox >/dev/null 2>&1 &
pids+=($!)

SDL_AUDIODRIVER=dummy "$BIN_DIR/floravia" >"$work/game.log" 2>&1 &
game=$!
pids+=($game)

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
shot() { import -window "$WID" "$1"; }
pixel() { "$IM_CONVERT" "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
# Buttons act while the left button is held: hold it for many frames.
press() {
  local x y
  read -r x y <<<"$(at "$1" "$2")"
  xdotool mousemove --window "$WID" "$x" "$y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  sleep 0.4
}
wait_pixel() {
  local what=$1 x y test=$4 r g b
  read -r x y <<<"$(at "$2" "$3")"
  for _ in $(seq 240); do
    shot "$work/wait.png" 2>/dev/null || true
    read -r r g b <<<"$(pixel "$work/wait.png" "$x" "$y" 2>/dev/null || echo 0 0 0)"
    eval "$test" && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    sleep 0.25
  done
  fail "no $what"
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
