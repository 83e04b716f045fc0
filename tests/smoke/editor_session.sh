#!/usr/bin/env bash
# A whole editor session in a real window under Xvfb, driven with xdotool:
# new garden, a layout, a fountain, a gnome, a tree, flowers and a path,
# leave with "yes", name the garden, OK. The garden file and its thumbnail
# must exist and the thumbnail must show the objects. Screenshots:
# $FLORAVIA_BUILD_DIR/smoke-editor-*.png.
set -euo pipefail
RUN=editor
. "$(dirname "$0")/lib/session.sh"

start_display
fresh_home editor
write_options 0 0
start_game
wait_mode 0
start_to_title

press 500 210
wait_for "layout chooser" is_chooser
tap Right  # from the village to the beach: the sea fills the preview's top
wait_for "beach layout" 'px 512 100 "b > r + 80"'
sleep 0.5
press 566 707  # Load
wait_for "editor" is_editor

press 925 300; press 112 370; press 450 420   # fountain
press 960 535; press 83 420; press 250 330    # gnome
press 810 250; press 132 285; press 680 330   # tree
press 862 352; press 134 371                  # flowers
press 300 560; press 345 585; press 390 560
press 940 625; press 70 440                   # path tiles
press 560 630; press 640 640; press 720 630
move 600 700
sleep 0.4
shot
keep garden

to_name_box
type_text "Smoke Garden"
press 494 347  # OK
wait_file "$DATA/save1.sav"
wait_file "$DATA/save1.png"
cp "$DATA/save1.png" "$OUT_DIR/smoke-$RUN-thumbnail.png"

sav=$DATA/save1.sav
[ "$(sav_line "$sav" 1)" = "Smoke Garden" ] || fail "garden name: $(sav_line "$sav" 1)"
[ "$(sav_line "$sav" 2)" = "gfx/backgrounds/plaza" ] || fail "layout: $(sav_line "$sav" 2)"
ids=$(objects "$sav" | cut -d' ' -f1)
for want in 5 1 8 21; do
  grep -qx "$want" <<<"$ids" || fail "no object $want in: $(tr '\n' ' ' <<<"$ids")"
done
grep -qE '^1[0-9]{3}$' <<<"$ids" || fail "no path tile in: $(tr '\n' ' ' <<<"$ids")"

# The thumbnail differs from the bare scene where each object stands.
[ "$(identify -format '%wx%h' "$DATA/save1.png")" = 256x192 ] || fail "thumbnail size"
"$IM_CONVERT" "$APP_RES/gfx/backgrounds/plaza/1.jpg" -resize 256x192! "$work/scene.png"
while read -r what x y; do
  box="12x12+$((x / 4 - 6))+$((y / 4 - 6))"
  "$IM_CONVERT" "$DATA/save1.png" -crop "$box" +repage "$work/a.png"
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

alive || fail "the game ended"
log "garden saved as data/save1.sav with its thumbnail"
