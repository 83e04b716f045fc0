#!/usr/bin/env bash
# A whole editor session in a real window under Xvfb, driven with xdotool:
# new garden, a layout, a fountain, a gnome, a tree, flowers and a path,
# leave with "yes", name the garden, OK. The garden file and its thumbnail
# must exist and the thumbnail must show the objects.
set -euo pipefail

BIN_DIR=${FLORAVIA_BIN_DIR:?}
RES_DIR=${FLORAVIA_RES_DIR:?}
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
  echo "editor_session: $*" >&2
  [ -n "${WID:-}" ] && import -window root "$OUT_DIR/smoke-editor-failure.png" 2>/dev/null || true
  exit 1
}

display=90
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
fi

SDL_AUDIODRIVER=dummy "$BIN_DIR/floravia" >"$work/game.log" 2>&1 &
game=$!
pids+=($game)

WID=$(timeout 30 xdotool search --sync --name '^Floravia$' | head -1) || fail "no game window"
xdotool windowfocus --sync "$WID" 2>/dev/null || true

shot() { import -window "$WID" "$1"; }
pixel() { "$IM_CONVERT" "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
# Buttons act while the left button is held, so hold it for many frames,
# also on a busy machine; a button that fired flushes the mouse, so it fires
# once however long the hold.
press() {
  xdotool mousemove --window "$WID" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  sleep 0.4
}

# Waits until the window's pixel (x, y) passes a test on r, g and b.
wait_pixel() {
  local what=$1 x=$2 y=$3 test=$4 r g b
  for _ in $(seq 240); do
    shot "$work/wait.png"
    read -r r g b <<<"$(pixel "$work/wait.png" "$x" "$y")"
    eval "$test" && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    sleep 0.25
  done
  fail "no $what"
}

wait_pixel "title screen" 400 210 '[ "$g" -gt 100 ] && [ "$g" -gt $((r + 30)) ]'  # New garden
press 500 210
wait_pixel "layout chooser" 125 300 '[ "$r" -gt 80 ] && [ "$r" -gt $((b + 40)) ]'  # wooden frame
xdotool key Right  # from the village to the beach: the sea fills the preview's top
wait_pixel "beach layout" 512 100 '[ "$b" -gt $((r + 80)) ]'
sleep 0.5
press 566 707  # Load
wait_pixel "editor" 180 740 '[ "$b" -gt $((r + 60)) ]'  # the blue Main menu button

press 925 300; press 112 370; press 450 420   # fountain
press 960 535; press 83 420; press 250 330    # gnome
press 810 250; press 132 285; press 680 330   # tree
press 862 352; press 134 371                  # flowers
press 300 560; press 345 585; press 390 560
press 940 625; press 70 440                   # path tiles
press 560 630; press 640 640; press 720 630
xdotool mousemove --window "$WID" 600 700
sleep 0.4
shot "$OUT_DIR/smoke-editor.png"

press 100 722  # Main menu
press 365 325  # yes, save
xdotool type --delay 120 "Smoke Garden"
sleep 0.4
press 494 347  # OK
for _ in $(seq 120); do [ -s "$data/save1.sav" ] && [ -s "$data/save1.png" ] && break; sleep 0.25; done

[ -s "$data/save1.sav" ] || fail "no garden file"
[ -s "$data/save1.png" ] || fail "no thumbnail"
cp "$data/save1.png" "$OUT_DIR/smoke-editor-thumb.png"

sav=$(tr -d '\r' <"$data/save1.sav")
[ "$(sed -n 1p <<<"$sav")" = "Smoke Garden" ] || fail "garden name: $(sed -n 1p <<<"$sav")"
[ "$(sed -n 2p <<<"$sav")" = "gfx/backgrounds/plaza" ] || fail "layout: $(sed -n 2p <<<"$sav")"
ids=$(sed -n '4,$p' <<<"$sav" | cut -d'?' -f1)
for want in 5 1 8 21; do
  grep -qx "$want" <<<"$ids" || fail "no object $want in: $(tr '\n' ' ' <<<"$ids")"
done
grep -qE '^1[0-9]{3}$' <<<"$ids" || fail "no path tile in: $(tr '\n' ' ' <<<"$ids")"

# The thumbnail differs from the bare scene where each object stands.
[ "$(identify -format '%wx%h' "$data/save1.png")" = 256x192 ] || fail "thumbnail size"
"$IM_CONVERT" "$RES_DIR/gfx/backgrounds/plaza/1.jpg" -resize 256x192! "$work/scene.png"
while read -r what x y; do
  box="12x12+$((x / 4 - 6))+$((y / 4 - 6))"
  "$IM_CONVERT" "$data/save1.png" -crop "$box" +repage "$work/a.png"
  "$IM_CONVERT" "$work/scene.png" -crop "$box" +repage "$work/b.png"
  diff=$(compare -metric AE -fuzz 12% "$work/a.png" "$work/b.png" null: 2>&1 || true)
  [ "${diff%% *}" -gt 20 ] 2>/dev/null || fail "the thumbnail shows no $what at ($x, $y): $diff"
done <<'EOF'
fountain 450 420
gnome 250 330
tree 680 300
flowers 345 570
path 640 640
EOF

kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
echo "editor session: garden saved as data/save1.sav with its thumbnail"
