#!/usr/bin/env bash
# Sending a garden and the online gallery as a player meets them, in a real
# window under Xvfb with a window manager, driven with xdotool: a fresh
# per-user folder and a copy of the application whose settings point at a
# floravia-gallery on loopback with an empty store. A garden made in the
# editor is sent from My gardens (the name is asked first; the badge
# appears) and the server lists it under that name and player id. Another
# player then sends one, voted 3. In the online gallery the player's garden
# shows under Newest after the other's, with its badge, and alone under My
# gardens; Best rated puts it after the other's until the preview's vote of
# 4, then first. Loaded into the editor and saved under a new name, it
# makes a new garden whose objects are the sent one's. Exit with status 0.
# Screenshots: $FLORAVIA_BUILD_DIR/smoke-gallery-*.png.
set -euo pipefail
RUN=gallery
. "$(dirname "$0")/lib/session.sh"
[ -n "${FLORAVIA_GALLERY_BIN:-}" ] || { echo "gallery: no gallery server built, skipped"; exit 77; }

start_display
copy_app
start_gallery
set_setting ogHost "$GALLERY"
fresh_home player

# Cell n of the gallery browser shows work/<name>.jpg.
shows() { cell_shows "$1" "$work/$2.jpg"; }

# --- a garden to send ----------------------------------------------------------------
start_game floravia
wait_mode 1
start_to_title
new_garden_first_layout                        # the village
press 925 300; press 112 387; click 450 560     # fountain (closes the help)
press 946 535; press 83 440; click 300 330      # gnome
press 880 370; press 134 371; click 620 350     # flowers
press 946 613; press 72 452                     # light path, its ring of three
for x in 560 630 700; do click "$x" 665; done
away
shot
keep garden
to_name_box
type_text "Village Green"
press 494 347
wait_file "$DATA/save1.sav"
wait_file "$DATA/save1.png"
wait_for "title screen" is_title
sent=$(objects "$DATA/save1.sav")
[ "$(wc -l <<<"$sent")" = 6 ] || fail "saved objects: $(tr '\n' ',' <<<"$sent")"
log "a garden of 6 objects saved"

# --- send from My gardens --------------------------------------------------------------
press 500 315
wait_for "saves browser" is_browser
click 364 246
wait_for "selected thumbnail" 'is_selected 1'
press 115 300          # Send: the name is asked first
wait_for "name prompt" 'is_name_box && [ "$(text_rows 400 245 220 30)" -ge 1 ]'
keep name-prompt
type_text "Rosa"
press 494 347
wait_for "sent badge" '[ "$(count_px 440 290 45 45 "r > 200 && g > 150 && b < 100")" -gt 100 ]'
keep sent
[ -e "$DATA/save1.ol" ] || fail "no sent mark beside the garden"
[ "$(option userName)" = Rosa ] || fail "options file: userName=$(option userName)"

list=$(page_list date) || fail "the gallery's page list: $list"
[ "$(wc -l <<<"$list")" = 2 ] || fail "the gallery lists: $list"
IFS='&' read -r url name _ author rating _ owner id <<<"$(sed -n 2p <<<"$list")"
[ "$url" = "$GALLERY/community/floravia/gardens/$id" ] || fail "entry address: $url"
[ "$name" = "Village Green" ] && [ "$author" = Rosa ] || fail "entry: $name by $author"
[ "$rating" = - ] || fail "rated before any vote: $rating"
player=$(tr -d '\r' <"$DOCS/store.ini" | sed -n 's/^UserID=//p')
[ -n "$player" ] && [ "$owner" = "$player" ] || fail "entry owner $owner, player id $player"
gallery_get "gardens/$id.sav" >"$work/sent.sav"
cmp -s "$work/sent.sav" "$DATA/save1.sav" || fail "the gallery's garden file differs from save1.sav"
gallery_get "gardens/$id.jpg" >"$work/sent.jpg"
[ "$(identify -format '%m %wx%h' "$work/sent.jpg")" = "JPEG 192x144" ] || fail "sent thumbnail"
press 310 678          # Cancel
wait_for "title screen" is_title
log "sent: badge shown, the gallery lists garden $id by Rosa with the player's id"

# --- another player's garden, voted 3 -------------------------------------------------------
other=14Dec2026120000otherplayerabcdefghijklmnopqrstuvwxyzabcde
printf 'Stone Circle\r\ngfx/backgrounds/park\r\n1\r\n1?400?400\r\n' >"$work/other.sav"
"$IM_CONVERT" "$APP_RES/gfx/backgrounds/park/2.jpg" -resize '192x144!' -quality 85 "$work/other.jpg"
gallery_upload "Stone Circle" Olek "$other" "$work/other.sav" "$work/other.jpg" ||
  fail "the other upload was refused"
gallery_get "gallery_rate.php?id=$((id + 1))&vote=3" >/dev/null || fail "the other vote was refused"

# --- the online gallery: Newest, Best rated, My gardens ------------------------------------
press 500 400
wait_for "Newest: the other garden, then the sent one" 'shows 0 other && shows 1 sent && cell_empty 2'
keep newest
log "  picture difference $(gallery_cell_diff 1 "$work/sent.jpg")"
cell_badge 1 || fail "no badge on the player's own garden under Newest"
! cell_badge 0 || fail "a badge on the other player's garden"

press 910 300          # Best rated: the other garden's 3 first
wait_for "Best rated: the other garden first" 'shows 0 other && shows 1 sent'
keep best-rated-before

press 910 400          # My gardens
wait_for "My gardens: the sent garden alone" 'shows 0 sent && cell_empty 1 && cell_badge 0'
keep my-gardens
log "Newest and My gardens list it with the badge; Best rated puts it second"

# --- preview and vote -----------------------------------------------------------------------
read -r x y <<<"$(cell_mid 0)"
press "$x" "$y"        # select
press 444 728          # View
wait_for "preview" '! cell_empty 0'
sleep 0.5
away
shot
keep preview
# The preview is the garden: its middle matches the sent thumbnail's.
"$IM_CONVERT" "$SHOT" -resize '192x144!' -crop 90x75+47+43 +repage "$work/a.png"
"$IM_CONVERT" "$work/sent.jpg" -crop 90x75+47+43 +repage "$work/b.png"
d=$(picture_diff "$work/a.png" "$work/b.png")
below "$d" 0.05 || fail "the preview is not the sent garden (difference $d)"
press 910 110          # four stars
for _ in $(seq 40); do
  IFS='&' read -r _ _ _ _ rating _ <<<"$(page_list date "$player" | sed -n 2p)"
  [ "$rating" = 4.0 ] && break
  sleep 0.25
done
[ "$rating" = 4.0 ] || fail "the gallery's rating after a vote of 4: $rating"
press 440 728          # Cancel: back in the browser
wait_for "browser after the preview" 'shows 0 sent'

press 910 300          # Best rated now lists it first
wait_for "Best rated: the sent garden first" 'shows 0 sent && shows 1 other'
keep best-rated
log "voted 4 in the preview; Best rated lists it first"

# --- load into the editor, save as a new garden ---------------------------------------------
read -r x y <<<"$(cell_mid 0)"
press "$x" "$y"
press 562 728          # Load
wait_for "editor with the gallery's garden" is_editor
away
shot
keep loaded
cmp -s "$work/sent.sav" "$DATA/temp" || fail "data/temp is not the gallery's garden"
to_name_box
type_text "Village Copy"
press 494 347
wait_file "$DATA/save2.sav"
wait_file "$DATA/save2.png"
wait_for "title screen" is_title
[ "$(sav_line "$DATA/save2.sav" 1)" = "Village Copy" ] || fail "name: $(sav_line "$DATA/save2.sav" 1)"
[ "$(tr -d '\r' <"$DATA/save2.sav" | sed -n 2,3p)" = "$(tr -d '\r' <"$DATA/save1.sav" | sed -n 2,3p)" ] ||
  fail "layout and grass differ from the sent garden's"
[ "$(objects "$DATA/save2.sav")" = "$sent" ] ||
  fail "objects: $(objects "$DATA/save2.sav" | tr '\n' ',') sent: $(tr '\n' ',' <<<"$sent")"
[ "$(sav_line "$DATA/save1.sav" 1)" = "Village Green" ] || fail "the sent garden's file changed"
log "loaded and saved as data/save2.sav with the sent garden's objects"

exit_from_title
log "exit status 0"
