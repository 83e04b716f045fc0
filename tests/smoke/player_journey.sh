#!/usr/bin/env bash
# The whole game as a player meets it, in a real window under Xvfb with a
# window manager, driven with xdotool, from a fresh per-user folder.
# Start-up (full screen, the game's default) to the title screen; a garden
# with one brush of every kind and a path ring, one object taken away with
# the shovel, saved under a name; My gardens shows it, reopens it, it is
# changed and saved again into the same file; a second garden is deleted;
# the options change both volumes and turn full screen off and on; the
# credits; exit with status 0. Sending and the online gallery:
# player_gallery.sh. Screenshots of every step:
# $FLORAVIA_BUILD_DIR/smoke-journey-*.png.
set -euo pipefail
RUN=journey
. "$(dirname "$0")/lib/session.sh"

start_display
copy_app
fresh_home player

# Whole percent of a volume written as "20.000000000000000".
option_percent() { option "$1" | cut -d. -f1; }
# Balloons' red and blue in the box where the balloon stands.
balloon_px() { count_px 660 460 80 80 '(r > 180 && g < 90 && b < 90) || (b > 180 && r < 90)'; }

# --- start-up ------------------------------------------------------------------
start_game floravia
wait_mode 1  # a fresh folder starts in full screen
start_to_title
import -window "$WID" "$work/raw-title.png"
read -r r g b <<<"$(rgb 640 10 "$work/raw-title.png")"
[ "$r$g$b" = 000 ] || fail "no letterbox bar above the title screen: $r $g $b"
keep title
log "start-up: full screen, intro skipped, title screen"

# --- a new garden: chooser, help, every kind of brush, the shovel ------------------
press 500 230
wait_for "layout chooser" is_chooser
press 730 707  # Next: from the village to the beach, the sea fills the preview's top
wait_for "beach layout" 'px 512 100 "b > r + 80"'
keep chooser
press 566 707  # Load
wait_for "editor" is_editor
wait_for "help overlay" is_help
sleep 0.3
shot
keep help
rows=$(help_rows)
[ "$rows" = 7 ] || fail "the help overlay shows $rows lines of text, not 7"

press 925 300; press 112 387; click 450 560     # fountain (closes the help)
press 946 535; press 83 440; click 280 310      # gnome
press 70 317; click 700 520                     # balloons, from the same menu
press 821 278; press 132 298; click 430 300     # bush
press 899 193; press 156 346; click 620 330     # from the trees
press 880 370; press 134 371; click 300 460     # flowers
press 946 613; press 72 452                     # light path: a ring of three tiles
for x in 560 630 700 770; do click "$x" 665; done
away
wait_for "garden without the help" help_gone
keep garden
cp "$SHOT" "$work/garden.miff"
[ "$(balloon_px)" -gt 100 ] || fail "no balloons at (700, 520)"

press 700 735    # the shovel
click 700 520    # takes the balloons away
away
wait_for "balloons taken away" '[ "$(balloon_px)" -lt 10 ]'
keep shovel
log "editor: help with 7 lines, one brush of each kind, a path ring, the shovel"

# --- save with a name --------------------------------------------------------------
press 100 742    # Main menu
wait_for "save question" is_question
keep save-question
press 365 345    # Yes
wait_for "name box" is_name_box
type_text "Beach Party"
shot
keep name-box
press 494 347    # OK
wait_file "$DATA/save1.sav"
wait_file "$DATA/save1.png"
wait_for "title screen" is_title

sav=$DATA/save1.sav
[ "$(sav_line "$sav" 1)" = "Beach Party" ] || fail "garden name: $(sav_line "$sav" 1)"
[ "$(sav_line "$sav" 2)" = "gfx/backgrounds/plaza" ] || fail "layout: $(sav_line "$sav" 2)"
[ "$(sav_line "$sav" 3)" = 0 ] || fail "grass: $(sav_line "$sav" 3)"
# Every object where it was placed, the path ring going round, no balloons.
want="5 450 560
1 280 310
8 430 300
31 620 330
21 300 460
1100 560 665
1101 630 665
1102 700 665
1100 770 665"
got=$(objects "$sav")
[ "$(wc -l <<<"$got")" = 9 ] || fail "saved objects: $(tr '\n' ',' <<<"$got")"
while read -r id x y; do
  found=0
  while read -r gid gx gy; do
    if [ "$gid" = "$id" ] && near "$gx" "$x" && near "$gy" "$y"; then found=1; fi
  done <<<"$got"
  [ "$found" = 1 ] || fail "no object $id at ($x, $y) in: $(tr '\n' ',' <<<"$got")"
done <<<"$want"
# The thumbnail is this garden: its middle (no menus there) matches the
# screenshot taken before the shovel, less the balloons.
[ "$(identify -format '%wx%h' "$DATA/save1.png")" = 256x192 ] || fail "thumbnail size"
"$IM_CONVERT" "$DATA/save1.png" -crop 120x100+62+57 +repage "$work/a.png"
"$IM_CONVERT" "$work/garden.miff" -resize '256x192!' -crop 120x100+62+57 +repage "$work/b.png"
d=$(picture_diff "$work/a.png" "$work/b.png")
below "$d" 0.035 || fail "the thumbnail is not the garden (difference $d)"
log "  picture difference $d"
cp "$DATA/save1.png" "$OUT_DIR/smoke-$RUN-thumbnail.png"
before=$(objects "$sav")
log "saved: data/save1.sav, 9 objects, thumbnail"

# --- My gardens: the thumbnail; reopen, change, save again -----------------------
press 500 315
wait_for "saves browser" is_browser
sleep 0.3
shot
keep my-gardens
d=$(cell_diff 1 "$DATA/save1.png")
below "$d" 0.025 || fail "the first cell does not show the thumbnail (difference $d)"
log "  picture difference $d"

click 364 246
wait_for "selected thumbnail" 'is_selected 1'
press 717 678    # Load
wait_for "editor" is_editor
away
shot
help_gone || fail "the help overlay came back"
keep reopened
read -r r0 g0 b0 <<<"$(mean_rgb 470 400 60 40)"
grass_changed() {
  local r g b
  read -r r g b <<<"$(mean_rgb 470 400 60 40)"
  [ $(((r - r0) ** 2 + (g - g0) ** 2 + (b - b0) ** 2)) -gt 100 ]
}
press 927 437; press 90 600                     # the third grass
away
wait_for "the third grass" grass_changed
press 946 535; press 70 317; click 700 520      # balloons again
stamp=$(md5sum <"$sav")
to_name_box
# The box holds the garden's name: light text on the board.
[ "$(count_px 400 255 200 40 'r > 200 && g > 200 && b > 200')" -gt 40 ] || fail "the name box is empty"
keep name-kept
press 494 347
for _ in $(seq 120); do [ "$(md5sum <"$sav")" != "$stamp" ] && break; sleep 0.25; done
[ "$(md5sum <"$sav")" != "$stamp" ] || fail "the garden was not saved again"
wait_for "title screen" is_title
[ ! -e "$DATA/save2.sav" ] || fail "saved under a new file: $(ls "$DATA")"
[ "$(sav_line "$sav" 1)" = "Beach Party" ] || fail "name changed: $(sav_line "$sav" 1)"
[ "$(sav_line "$sav" 3)" = 2 ] || fail "grass: $(sav_line "$sav" 3)"
after=$(objects "$sav")
[ "$(grep -v '^100 ' <<<"$after")" = "$before" ] || fail "objects changed: $(tr '\n' ',' <<<"$after")"
grep -q '^100 ' <<<"$after" || fail "no balloons added: $(tr '\n' ',' <<<"$after")"
log "reopened, grass and balloons added, saved again into data/save1.sav"

# --- a second garden, deleted ------------------------------------------------------
new_garden_first_layout
press 946 535; press 83 440; click 500 450      # one gnome
to_name_box
type_text "Spare"
press 494 347
wait_file "$DATA/save2.sav"
wait_file "$DATA/save2.png"
wait_for "title screen" is_title
[ "$(sav_line "$DATA/save2.sav" 2)" = "gfx/backgrounds/wiocha" ] || fail "second garden's layout"

press 500 315
wait_for "saves browser" is_browser
sleep 0.3
shot
d=$(cell_diff 2 "$DATA/save2.png")
below "$d" 0.025 || fail "the second cell does not show the second garden (difference $d)"
log "  picture difference $d"
click 660 246
wait_for "second thumbnail selected" 'is_selected 2'
press 115 450    # Delete
wait_for "delete question" 'px 405 362 "$green" && px 575 362 "$red"'
keep delete-question
press 420 345    # Yes
for _ in $(seq 40); do [ ! -e "$DATA/save2.sav" ] && break; sleep 0.25; done
[ ! -e "$DATA/save2.sav" ] && [ ! -e "$DATA/save2.png" ] || fail "the garden was not deleted: $(ls "$DATA")"
[ -s "$DATA/save1.sav" ] && [ -s "$DATA/save1.png" ] || fail "the other garden went too"
wait_for "one garden left" 'is_browser && px 660 246 "$board"'
keep deleted
press 310 678    # Cancel
wait_for "title screen" is_title
log "second garden saved, listed and deleted"

# --- options: volumes, full screen off and on ---------------------------------------
press 500 490
wait_for "options dialog" is_options
keep options
drag 675 248 645 248   # effects pointer from 50 to 20
drag 675 308 705 308   # music pointer from 50 to 80
press 710 380          # Off
press 700 475          # OK
wait_mode 0
wait_for "title screen in a window" is_title
keep window
[ "$(option fullScreen)" = 0 ] || fail "options file: fullScreen=$(option fullScreen)"
v=$(option_percent soundVol); [ "$v" -ge 18 ] && [ "$v" -le 22 ] || fail "soundVol=$v, not about 20"
v=$(option_percent musicVol); [ "$v" -ge 78 ] && [ "$v" -le 82 ] || fail "musicVol=$v, not about 80"

press 500 490
wait_for "options dialog in a window" is_options
gold='r > 200 && g > 140 && b < 120'
[ "$(count_px 635 238 20 20 "$gold")" -gt 10 ] || fail "the effects pointer is not at 20"
[ "$(count_px 695 298 20 20 "$gold")" -gt 10 ] || fail "the music pointer is not at 80"
keep options-again
press 625 375          # On
press 700 475
wait_mode 1
wait_for "title screen in full screen" is_title
[ "$(option fullScreen)" = 1 ] || fail "options file: fullScreen=$(option fullScreen)"
log "options: volumes 20 and 80 kept, full screen off and on"

# --- credits ----------------------------------------------------------------------------
press 500 643
heading='r > 200 && g > 120 && g < 200 && b < 100'
wait_for "credits" '[ "$(count_px 300 290 420 60 "$heading")" -gt 300 ]'
keep credits
click 500 500          # a click ends them
wait_for "title screen after the credits" is_title
log "credits shown and left"

# --- exit -------------------------------------------------------------------------------
shot
keep last
exit_from_title
log "exit status 0"
