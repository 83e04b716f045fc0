# Sourced by the real-window runs that drive the game with xdotool: a home
# of their own with a plain options file, a virtual screen, the game, and
# the helpers that look at and press on its window. (Not a run itself: only
# smoke/*.sh are.) Set SMOKE_NAME before sourcing; define on_fail to add to
# a failure's report, and at() to map surface pixels to window pixels.

BIN_DIR=${FLORAVIA_BIN_DIR:?}
OUT_DIR=${FLORAVIA_BUILD_DIR:-$(mktemp -d)}
IM_CONVERT=/usr/bin/convert # the real ImageMagick, whatever PATH says

work=$(mktemp -d)
export HOME=$work/home
docs=$HOME/Library/Preferences/Floravia
data=$docs/data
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

# smoke-editor-failure.png for editor_session, and so on.
fail() {
  echo "$SMOKE_NAME: $*" >&2
  import -window root "$OUT_DIR/smoke-${SMOKE_NAME%%_*}-failure.png" 2>/dev/null || true
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}

# Xvfb on the first free display, at width x height (1280x1024 unless
# told), with openbox when there is one.
start_screen() {
  local display=90
  while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 "${1:-1280}x${2:-1024}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
  fi
}

# Starts the game at path (the build's floravia unless told) and sets game.
start_game() {
  SDL_AUDIODRIVER=dummy "${1:-$BIN_DIR/floravia}" >"$work/game.log" 2>&1 &
  game=$!
  pids+=($game)
}

# Sets WID to the game's window and focuses it.
find_game_window() {
  WID=$(timeout 30 xdotool search --sync --name '^Floravia$' | head -1) || fail "no game window"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

alive() { kill -0 "$game" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"; }

# Surface pixels as window pixels; a run that goes full screen redefines it.
at() { echo "$1 $2"; }

shot() { import -window "$WID" "$1"; }
pixel() { "$IM_CONVERT" "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }

# Buttons act while the left button is held, so hold it for many frames,
# also on a busy machine; a button that fired flushes the mouse, so it fires
# once however long the hold.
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

# Waits until the window's pixel (x, y) passes a test on r, g and b. A shot
# that fails (the window being made anew) is taken again.
wait_pixel() {
  local what=$1 x y test=$4 r g b
  read -r x y <<<"$(at "$2" "$3")"
  for _ in $(seq 240); do
    shot "$work/wait.png" 2>/dev/null || true
    read -r r g b <<<"$(pixel "$work/wait.png" "$x" "$y" 2>/dev/null || echo 0 0 0)"
    eval "$test" && return 0
    alive
    sleep 0.25
  done
  fail "no $what"
}
