#!/usr/bin/env bash
# A whole editor session in a real window under Xvfb, driven with xdotool:
# new garden, a layout, a fountain, a gnome, a tree, flowers and a path,
# leave with "yes", name the garden, OK. The garden file and its thumbnail
# must exist and the thumbnail must show the objects.
set -euo pipefail

SMOKE_NAME=editor_session
RES_DIR=${FLORAVIA_RES_DIR:?}
source "$(dirname "${BASH_SOURCE[0]}")/session.bash"

start_screen
start_game
find_game_window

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
