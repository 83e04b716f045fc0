# Shared by the real-window runs (sourced, not run: only smoke/*.sh are): a
# private X display with a window manager, fresh per-user folders, the
# build's application folder or a copy of it to change, the gallery server
# on loopback, and the game driven with xdotool. Positions are always given
# on the game's 1024x768 surface; in full screen they are mapped to the
# letterboxed window, and screenshots are mapped back, so one probe works in
# both modes.
#
# Needs: FLORAVIA_BIN_DIR (the built application's MacOS folder), and RUN
# set to the run's name. Screenshots go to FLORAVIA_BUILD_DIR (kept by CI)
# as smoke-<run>-<nn>-<step>.png, smoke-<run>-failure.png when one fails.

BIN_DIR=${FLORAVIA_BIN_DIR:?}
OUT_DIR=${FLORAVIA_BUILD_DIR:-$(mktemp -d)}
IM_CONVERT=/usr/bin/convert  # the real ImageMagick, whatever PATH says
SCREEN_W=1280 SCREEN_H=1024  # larger than the surface, so full screen shows as such
WAIT_SECONDS=${WAIT_SECONDS:-40}  # for each awaited screen

RUN=${RUN:?set RUN to the name of the run before sourcing}
work=$(mktemp -d)
pids=()
game=""
WID=""
FULL=0
shot_no=0
rm -f "$OUT_DIR/smoke-$RUN-"*.png  # the last run's

cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Any command that fails unchecked stops the run with its line.
set -E
trap '[ "$BASH_SUBSHELL" != 0 ] || fail "stopped at line $LINENO: $BASH_COMMAND"' ERR

log() { echo "$RUN: [${SECONDS}s] $*"; }

fail() {
  echo "$RUN: FAILED: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$OUT_DIR/smoke-$RUN-failure.png" 2>/dev/null &&
      echo "$RUN: screenshot $OUT_DIR/smoke-$RUN-failure.png" >&2
  fi
  for f in "$work"/game.err "$work"/game.out "$work"/gallery.log; do
    [ -s "$f" ] && { echo "--- ${f##*/}:" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

# --- display, application, folders, server ---------------------------------

start_display() {
  command -v openbox >/dev/null || fail "openbox is needed"
  # Xvfb picks a free display itself and says which.
  Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp \
    3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # Web pages go to a stand-in browser that notes the address and the size
  # of the game's window at that moment.
  mkdir -p "$work/bin"
  cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
size=\$(xdotool search --onlyvisible --name '^Floravia\$' getwindowgeometry %@ 2>/dev/null |
  sed -n 's/ *Geometry: //p' | tail -1)
echo "\$1 \$size" >>"$work/opened-urls"
EOF
  chmod +x "$work/bin/xdg-open"
  : >"$work/opened-urls"
}

# The application the game starts from (APP) and its resources (APP_RES):
# the build's, until copy_app makes a copy whose settings and resources can
# be changed without touching the build.
APP=$BIN_DIR/../..
APP_RES=$APP/Contents/Resources
copy_app() {
  APP=$work/Floravia.app
  rm -rf "$APP"
  cp -r "$BIN_DIR/../.." "$APP"
  APP_RES=$APP/Contents/Resources
}

# Sets key=value in the copy's settings.ini.
set_setting() {
  local file=$APP_RES/settings.ini
  [ "$APP" = "$work/Floravia.app" ] || fail "set_setting changes a copy: copy_app first"
  { grep -v "^$1=" "$file" || true; } >"$file.new"
  printf '%s=%s\n' "$1" "$2" >>"$file.new"
  mv "$file.new" "$file"
}

# An empty home folder: HOME_DIR, DOCS (the game's folder in it, with the
# settings store) and DATA (its gardens and options).
fresh_home() {
  HOME_DIR=$work/home-$1
  rm -rf "$HOME_DIR"
  mkdir -p "$HOME_DIR"
  DOCS=$HOME_DIR/Library/Preferences/Floravia
  DATA=$DOCS/data
}

# An options file as the game writes it: full screen 0 or 1, help 0 or 1.
write_options() {
  mkdir -p "$DATA"
  printf 'fullScreen=%s\r\nsoundVol=50\r\nmusicVol=50\r\nhelpShow=%s\r\nuserName=undefined\r\n' \
    "$1" "$2" >"$DATA/options.ini"
}
option() { tr -d '\r' <"$DATA/options.ini" | sed -n "s/^$1=//p"; }

# The gallery server on a free loopback port with an empty store: GALLERY
# (host:port).
start_gallery() {
  local server=${FLORAVIA_GALLERY_BIN:-} port gpid
  [ -x "$server" ] || fail "no gallery server at '$server'"
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    rm -rf "$work/gallery"
    # The runs seed their gardens from one address.
    "$server" --port "$port" --data "$work/gallery" --uploads-per-minute 100 \
      2>"$work/gallery.log" &
    gpid=$!
    for _ in $(seq 50); do
      grep -q "serving" "$work/gallery.log" && break
      kill -0 "$gpid" 2>/dev/null || break
      sleep 0.1
    done
    if grep -q "serving" "$work/gallery.log"; then
      pids+=($gpid)
      GALLERY=127.0.0.1:$port
      return 0
    fi
    wait "$gpid" 2>/dev/null || true
  done
  fail "the gallery server did not start: $(cat "$work/gallery.log")"
}

gallery_get() { curl -sSf --max-time 10 "http://$GALLERY/community/floravia/$1"; }
# One page of the gallery's list: sort date, popularity or rating; owner 0
# for everyone's gardens.
page_list() { gallery_get "gallery_download.php?page=${3:-1}&sort=$1&rated=1&csum=${2:-0}"; }
# Sends a garden as the game does: name, author, owner (a player id), the
# garden file and its JPEG thumbnail.
gallery_upload() {
  base64 -w 76 "$5" >"$work/upload.b64"
  curl -sSf --max-time 10 -o /dev/null -F "name=$1" -F "autor=$2" -F "csum=$3" -F "save=<$4" \
    -F "thumb=<$work/upload.b64" "http://$GALLERY/community/floravia/gallery_upload.php"
}

# --- the game ----------------------------------------------------------------

# Starts the application's floravia (or the program named) from HOME_DIR.
start_game() {
  local exe=${1:-floravia}
  : >"$work/game.out"
  : >"$work/game.err"
  HOME=$HOME_DIR PATH="$work/bin:$PATH" SDL_AUDIODRIVER=dummy \
    "$APP/Contents/MacOS/$exe" >"$work/game.out" 2>"$work/game.err" &
  game=$!
  pids+=($game)
  WID=""
}

alive() { kill -0 "$game" 2>/dev/null; }

# Waits for the game to end; fails unless with the given status.
wait_exit() {
  local want=$1 status=0
  for _ in $(seq 80); do alive || break; sleep 0.25; done
  alive && fail "the game did not end"
  wait "$game" || status=$?
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

# The game's window, made anew when the display mode changes; FULL is 1 when
# it covers the screen.
find_window() {
  local ids geometry
  for _ in $(seq 120); do
    alive || fail "the game ended early"
    ids=$(xdotool search --onlyvisible --name '^Floravia$' 2>/dev/null || true)
    if [ -n "$ids" ]; then
      WID=$(tail -1 <<<"$ids")
      geometry=$(xdotool getwindowgeometry "$WID" 2>/dev/null | sed -n 's/ *Geometry: //p')
      case "$geometry" in
        ${SCREEN_W}x${SCREEN_H}) FULL=1 ;;
        1024x768) FULL=0 ;;
        *) geometry="" ;;
      esac
      if [ -n "$geometry" ]; then
        xdotool windowfocus --sync "$WID" 2>/dev/null || true
        return 0
      fi
    fi
    sleep 0.25
  done
  fail "no game window"
}

# Waits until the window is full screen (1) or a 1024x768 window (0).
wait_mode() {
  for _ in $(seq 80); do
    find_window
    [ "$FULL" = "$1" ] && return 0
    sleep 0.25
  done
  fail "the window did not become $([ "$1" = 1 ] && echo full screen || echo a window)"
}

# Surface position to window position: full screen scales the surface by
# 1.25 into 1280x960 between bars of 32 px.
at() {
  if [ "$FULL" = 1 ]; then echo "$(($1 * 5 / 4)) $((32 + $2 * 5 / 4))"; else echo "$1 $2"; fi
}

# The window as the 1024x768 surface, into $SHOT (MIFF: quick to write).
SHOT=$work/shot.miff
shot() {
  import -window "$WID" "$work/raw.miff" 2>/dev/null || return 1
  if [ "$FULL" = 1 ]; then
    "$IM_CONVERT" "$work/raw.miff" -crop 1280x960+0+32 +repage -scale '1024x768!' "$SHOT"
  else
    mv "$work/raw.miff" "$SHOT"
  fi
}

# Keeps the last screenshot as an artifact.
keep() {
  shot_no=$((shot_no + 1))
  KEPT=$OUT_DIR/$(printf 'smoke-%s-%02d-%s.png' "$RUN" "$shot_no" "$1")
  "$IM_CONVERT" "$SHOT" "$KEPT"
}

# r g b of a surface pixel in the last screenshot (or in $3).
rgb() {
  "$IM_CONVERT" "${3:-$SHOT}" -format \
    "%[fx:int(255*p{$1,$2}.r+.5)] %[fx:int(255*p{$1,$2}.g+.5)] %[fx:int(255*p{$1,$2}.b+.5)]" info:
}
# True when the pixel passes an arithmetic test on r, g and b, e.g.
# px 400 210 'g > 100 && g > r + 30'.
px() {
  local r g b
  read -r r g b <<<"$(rgb "$1" "$2")"
  ((${3}))
}
# Mean r g b of a box (x y w h) in the last screenshot.
mean_rgb() {
  "$IM_CONVERT" "$SHOT" -crop "$3x$4+$1+$2" +repage -scale '1x1!' \
    -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:
}
# Pixels of a box (x y w h) passing an awk test on r, g and b.
count_px() {
  "$IM_CONVERT" "${6:-$SHOT}" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    awk -F'[(,)]' "NR > 1 { r = \$3; g = \$4; b = \$5; if ($5) n++ } END { print n + 0 }"
}
# Lines of light text in a box (x y w h): runs of rows holding near-white
# pixels, gaps of up to 3 rows (dots, accents) inside a line.
text_rows() {
  "$IM_CONVERT" "${5:-$SHOT}" -crop "$3x$4+$1+$2" +repage -colorspace gray \
    -threshold 80% -scale "1x$4!" -depth 8 txt:- |
    awk -F'[(,)]' 'BEGIN { gap = 99 } NR > 1 {
      if ($3 > 0) { if (gap > 3) n++; gap = 0 } else gap++ } END { print n + 0 }'
}
# Mean absolute difference (0 to 1) of two pictures of one size, or the
# root mean square one with RMSE.
picture_diff() {
  # compare's status tells only whether they differ.
  { compare -metric "${3:-MAE}" "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'
}

# Waits until a test (shell code over the last screenshot) passes.
wait_for() {
  local what=$1 test=$2 deadline=$((SECONDS + WAIT_SECONDS))
  while [ "$SECONDS" -lt "$deadline" ]; do
    alive || fail "the game ended while waiting for $what"
    if shot 2>/dev/null && eval "$test"; then return 0; fi
    sleep 0.2
  done
  shot 2>/dev/null || true
  fail "no $what"
}

# --- input ----------------------------------------------------------------------

move() {
  local x y
  read -r x y <<<"$(at "$1" "$2")"
  xdotool mousemove --window "$WID" "$x" "$y"
}
# The window's box of 32 px around a surface point, into $3.
around() {
  local x y
  read -r x y <<<"$(at "$1" "$2")"
  import -window "$WID" -crop "32x32+$((x - 16))+$((y - 16))" +repage "$3" 2>/dev/null
}
# Moves the mouse and waits until the game has drawn a frame that saw it:
# its cursor (or a button's highlight) changes the box around the point.
# A button that acts on a press it highlighted the frame before misses a
# press that comes sooner, as it may on a busy machine.
hover() {
  local deadline=$((SECONDS + 3)) moved
  around "$1" "$2" "$work/before.miff" || true
  move "$1" "$2"
  while [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.05
    around "$1" "$2" "$work/after.miff" || continue
    moved=$({ compare -metric AE -fuzz 10% "$work/before.miff" "$work/after.miff" null: 2>&1 ||
      true; } | cut -d' ' -f1)
    [ "${moved%.*}" -gt 8 ] 2>/dev/null && break
  done
  sleep 0.1
}
# Buttons act while the left button is held: hold it for many frames. A
# button that fired flushes the mouse, so it fires once.
press() {
  hover "$1" "$2"
  xdotool mousedown 1
  sleep 0.35
  xdotool mouseup 1
  sleep 0.25
}
# A short click, for placing: a flower is planted again every 200 ms held.
click() {
  hover "$1" "$2"
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}
# A slider's pointer follows the mouse while held: it is let go only once
# the game has drawn the mouse at the end.
drag() {
  hover "$1" "$2"
  xdotool mousedown 1
  sleep 0.2
  hover "$3" "$4"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}
# A key press the way a keyboard sends it.
tap() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
  sleep 0.2
}
type_text() {
  xdotool type --delay 120 "$1"
  sleep 0.3
}

# --- message boxes --------------------------------------------------------------

# The game's message box: a dialog window titled Floravia; its title's
# encoding keeps xdotool's name search from matching it, so the window
# manager's client list is read: BOX.
find_message_box() {
  local w
  for _ in $(seq 120); do
    alive || fail "the game ended before its message box"
    for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' || true); do
      if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG &&
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Floravia ]; then
        BOX=$w
        return 0
      fi
    done
    sleep 0.25
  done
  fail "no message box"
}

# Clicks the message box's button: the lowest band of rows down the box's
# middle column that differs from its background.
answer_message_box() {
  local w h y
  sleep 0.3  # drawn
  import -window "$BOX" "$work/box.png"
  read -r w h <<<"$(identify -format '%w %h' "$work/box.png")"
  y=$("$IM_CONVERT" "$work/box.png" -crop "1x$h+$((w / 2))+0" +repage -depth 8 txt:- |
    awk -F'[(,)]' 'NR == 2 { bg = $3 "," $4 "," $5 }
      NR > 1 { row = NR - 2; if ($3 "," $4 "," $5 != bg) { if (!last || row - last > 4) first = row; last = row } }
      END { if (last) print int((first + last) / 2) }')
  [ -n "$y" ] || fail "no button in the message box"
  xdotool mousemove --window "$BOX" $((w / 2)) "$y" click 1
}

# --- screens every run meets ---------------------------------------------------

# The solid green of New garden or, while the mouse is over that one, of
# Options; not while the screen still fades in.
is_title() {
  local solid='r < 80 && g > 110 && g > r + 50 && b < 70'
  px 400 245 "$solid" || px 400 505 "$solid"
}
# The wooden frame of the layout chooser.
is_chooser() { px 125 300 'r > 80 && r > b + 40'; }
# The editor's blue Main menu button.
is_editor() { px 180 740 'b > r + 60'; }
# The help overlay's board over the garden, and the lines of its text.
is_help() { px 740 260 'r < 130 && r > b + 20 && g < 100'; }
help_rows() { text_rows 232 210 560 260; }
# The grass where the help's board stood.
help_gone() { px 740 260 'g > r + 30'; }
# A dialog's brown board behind the options.
is_options() { px 380 420 'r < 130 && r > b + 20 && g < 100'; }
# Button bodies, clear of their words, and the dialogs' board.
green='g > 110 && g > r + 40'
red='r > 150 && r > g + 60'
board='r >= 60 && r <= 90 && g >= 44 && g <= 70 && b <= 50'
# The save question: Yes (green) beside No (red).
is_question() { px 340 362 "$green" && px 470 362 "$red"; }
# The name box: its OK where No stood, and the board where Yes stood.
is_name_box() { px 470 362 "$green" && px 340 362 "$board"; }
# From the editor: Main menu (at x y if told), Yes to the save question,
# the name box open.
to_name_box() {
  press "${1:-100}" "${2:-742}"
  wait_for "save question" is_question
  press 365 345  # Yes, the cursor left clear of the probes
  wait_for "name box" is_name_box
}

# From the start to the title screen: the intro clears to the loading
# screen's colour, Space skips it (unless it ended while we looked away).
is_intro() { px 900 50 'r > 170 && r < 190 && g > 190 && g < 210 && b > 210 && b < 230'; }
start_to_title() {
  [ -n "$WID" ] || find_window
  wait_for "intro" 'is_intro || is_title'
  is_title || tap space
  wait_for "title screen" is_title
}

# Title, New garden, the chooser's first layout, the editor.
new_garden_first_layout() {
  press 500 230
  wait_for "layout chooser" is_chooser
  press 566 707  # Load
  wait_for "editor" is_editor
}

# --- gardens and My gardens -------------------------------------------------

# Garden lines without the line ends; objects as "id x y", sorted.
sav_line() { tr -d '\r' <"$1" | sed -n "$2p"; }
objects() { tr -d '\r' <"$1" | sed -n '4,$p' | tr '?' ' ' | sort -n; }
wait_file() {
  for _ in $(seq 120); do [ -s "$1" ] && return 0; sleep 0.25; done
  fail "no file $1"
}
# The saves browser's panel between the columns, once faded in.
is_browser() { px 512 600 "$board"; }
# The pink frame of the selected thumbnail in a cell (1 or 2).
is_selected() { px $((364 + ($1 - 1) * 296)) 148 'r > 200 && r > b'; }
# A thumbnail cell of the browser against a thumbnail file: MAE of the
# visible picture, inside the frame.
cell_diff() {
  "$IM_CONVERT" "$SHOT" -crop "216x152+$((256 + ($1 - 1) * 296))+170" +repage "$work/cell.png"
  "$IM_CONVERT" "$2" -crop 216x152+20+20 +repage "$work/thumb.png"
  picture_diff "$work/cell.png" "$work/thumb.png"
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a < b) }'; }  # no number is not below
near() { [ "$1" -ge $(($2 - 3)) ] && [ "$1" -le $(($2 + 3)) ]; }
away() { move 1010 20; sleep 0.3; }  # the cursor out of the pictures

exit_from_title() {
  press 500 715
  wait_exit 0
}

# --- the online gallery's browser --------------------------------------------------

# Its grid: cell n (0 to 8) and its middle.
cell_x() { echo $((120 + 232 * ($1 % 3))); }
cell_y() { echo $((60 + 204 * ($1 / 3))); }
cell_mid() { echo "$(($(cell_x "$1") + 96)) $(($(cell_y "$1") + 72))"; }
# RMSE of cell n's picture against a 192x144 thumbnail: 130x80 inside the
# frame's corner, clear of the badge, tells the gardens of one scene apart.
gallery_cell_diff() {
  "$IM_CONVERT" "$SHOT" -crop "130x80+$(($(cell_x "$1") + 12))+$(($(cell_y "$1") + 12))" +repage \
    "$work/cell.png"
  "$IM_CONVERT" "$2" -crop 130x80+12+12 +repage "$work/want.png"
  picture_diff "$work/cell.png" "$work/want.png" RMSE
}
cell_shows() { below "$(gallery_cell_diff "$1" "$2")" 0.04; }
# The browser's brown panel where cell n would be.
cell_empty() {
  local x y
  read -r x y <<<"$(cell_mid "$1")"
  px "$x" "$y" 'r < 100 && g < 80 && b < 60'
}
# The own-garden badge's star in the corner of cell n.
cell_badge() {
  local n
  n=$(count_px $(($(cell_x "$1") + 152)) $(($(cell_y "$1") + 104)) 40 40 'r > 200 && g > 150 && b < 120')
  [ "$n" -gt 100 ]
}
