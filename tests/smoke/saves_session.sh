#!/usr/bin/env bash
# My gardens in a real window under Xvfb, driven with xdotool: a garden
# saved in the editor shows as its thumbnail in the saves browser, the
# preview shows it full screen, Load reopens it in the editor, and saving it
# again under its name writes the same file with every object kept.
# Screenshots: $FLORAVIA_BUILD_DIR/smoke-saves-*.png.
set -euo pipefail
RUN=saves
. "$(dirname "$0")/lib/session.sh"

start_display
fresh_home saves
write_options 0 0
start_game
wait_mode 0
start_to_title

# Two quick clicks: the second within 300 ms of the first. One xdotool
# process sends both, so a busy machine's process start-ups can't part them.
double_click() {
  hover "$1" "$2"
  xdotool click --repeat 2 --delay 100 1
  sleep 0.4
}

# A garden made and saved in the editor.
press 500 230  # New garden
wait_for "layout chooser" is_chooser
press 566 707  # Load
wait_for "editor" is_editor
press 925 300; press 112 370; press 450 420  # fountain
press 960 535; press 83 420; press 250 330   # gnome
press 862 352; press 134 371                 # flowers
press 640 560; press 700 600
to_name_box 180 748  # Main menu clear of the open flower list
type_text "Smoke Garden"
press 494 347  # OK
wait_file "$DATA/save1.sav"
wait_file "$DATA/save1.png"
wait_for "title screen" is_title
before=$(objects "$DATA/save1.sav")
[ "$(wc -l <<<"$before")" -ge 4 ] || fail "too few objects saved: $before"

# My gardens: the thumbnail in the first cell, framed, with the name below.
press 500 315
wait_for "saves browser" is_browser
sleep 0.3
shot
keep browser
d=$(cell_diff 1 "$DATA/save1.png")
below "$d" 0.025 || fail "the first cell doesn't show the garden's thumbnail (difference $d)"

# A double click previews it full screen; Escape comes back.
double_click 364 246
wait_for "preview" 'px 222 729 "b > r + 60"'  # the blue Prev button
sleep 0.3
shot
keep preview
tap Escape
wait_for "saves browser" is_browser

# Selected (pink frame), then Load opens it in the editor.
wait_for "pink frame" 'is_selected 1'
press 717 678
wait_for "editor" is_editor
sleep 0.5
shot
keep editor
stamp=$(stat -c %Y.%s "$DATA/save1.sav")
sleep 1.1

# Saved again: the box holds the garden's name, so it overwrites its file.
to_name_box 180 748
press 494 347  # OK
for _ in $(seq 120); do [ "$(stat -c %Y.%s "$DATA/save1.sav")" != "$stamp" ] && break; sleep 0.25; done
[ "$(stat -c %Y.%s "$DATA/save1.sav")" != "$stamp" ] || fail "the garden was not saved again"
[ ! -e "$DATA/save2.sav" ] || fail "saved under a new file: $(ls "$DATA")"
[ "$(sav_line "$DATA/save1.sav" 1)" = "Smoke Garden" ] || fail "name changed"
after=$(objects "$DATA/save1.sav")
[ "$before" = "$after" ] || fail "objects changed: before $(tr '\n' ' ' <<<"$before") after $(tr '\n' ' ' <<<"$after")"
wait_for "title screen" is_title

alive || fail "the game ended"
log "the garden listed, previewed, reopened and saved again as data/save1.sav"
