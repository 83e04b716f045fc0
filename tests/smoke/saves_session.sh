#!/usr/bin/env bash
# My gardens in a real window under Xvfb, driven with xdotool: a garden
# saved in the editor shows as its thumbnail in the saves browser, the
# preview shows it full screen, Load reopens it in the editor, and saving it
# again under its name writes the same file with every object kept.
set -euo pipefail

SMOKE_NAME=saves_session
source "$(dirname "${BASH_SOURCE[0]}")/session.bash"

start_screen
start_game
find_game_window

# Two quick clicks: the second within 300 ms of the first.
double_click() {
  xdotool mousemove --window "$WID" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1; sleep 0.06; xdotool mouseup 1
  sleep 0.08
  xdotool mousedown 1; sleep 0.06; xdotool mouseup 1
  sleep 0.4
}

title() { wait_pixel "title screen" 400 210 '[ "$g" -gt 100 ] && [ "$g" -gt $((r + 30)) ]'; }
editor() { wait_pixel "editor" 180 740 '[ "$b" -gt $((r + 60)) ]'; }  # the blue Main menu button
# The browser's panel between the two columns, once faded in.
browser() {
  wait_pixel "saves browser" 512 600 \
    '[ "$r" -ge 60 ] && [ "$r" -le 90 ] && [ "$g" -ge 44 ] && [ "$g" -le 70 ] && [ "$b" -le 50 ]'
}
objects() { tr -d '\r' <"$data/save1.sav" | sed -n '4,$p' | sort; }

# A garden made and saved in the editor.
title
press 500 230  # New garden
wait_pixel "layout chooser" 125 300 '[ "$r" -gt 80 ] && [ "$r" -gt $((b + 40)) ]'
press 566 707  # Load
editor
press 925 300; press 112 370; press 450 420  # fountain
press 960 535; press 83 420; press 250 330   # gnome
press 862 352; press 134 371                 # flowers
press 640 560; press 700 600
press 180 748  # Main menu (clear of the open flower list)
press 365 325  # yes, save
xdotool type --delay 120 "Smoke Garden"
sleep 0.4
press 494 347  # OK
for _ in $(seq 120); do [ -s "$data/save1.sav" ] && [ -s "$data/save1.png" ] && break; sleep 0.25; done
[ -s "$data/save1.sav" ] || fail "no garden file from the editor"
before=$(objects)
[ "$(wc -l <<<"$before")" -ge 4 ] || fail "too few objects saved: $before"

# My gardens: the thumbnail in the first cell, framed, with the name below.
title
press 500 315
browser
sleep 0.3
shot "$OUT_DIR/smoke-saves-browser.png"
"$IM_CONVERT" "$OUT_DIR/smoke-saves-browser.png" -crop 216x152+256+170 +repage "$work/a.png"
"$IM_CONVERT" "$data/save1.png" -crop 216x152+20+20 +repage "$work/b.png"
diff=$(compare -metric AE -fuzz 8% "$work/a.png" "$work/b.png" null: 2>&1 || true)
[ "${diff%% *}" -lt 200 ] 2>/dev/null || fail "the first cell doesn't show the garden's thumbnail: $diff"

# A double click previews it full screen; Escape comes back.
double_click 364 246
wait_pixel "preview" 222 729 '[ "$b" -gt $((r + 60)) ]'  # the blue Prev button
sleep 0.3
shot "$OUT_DIR/smoke-saves-preview.png"
xdotool keydown Escape; sleep 0.25; xdotool keyup Escape
browser

# Selected (pink frame), then Load opens it in the editor.
wait_pixel "pink frame" 364 148 '[ "$r" -gt 200 ] && [ "$r" -gt "$b" ]'
press 717 678
editor
sleep 0.5
shot "$OUT_DIR/smoke-saves-editor.png"
stamp=$(stat -c %Y.%s "$data/save1.sav")
sleep 1.1

# Saved again: the box holds the garden's name, so it overwrites its file.
press 180 748  # Main menu (clear of the open flower list)
press 365 325  # yes, save
press 494 347  # OK
for _ in $(seq 120); do [ "$(stat -c %Y.%s "$data/save1.sav")" != "$stamp" ] && break; sleep 0.25; done
[ "$(stat -c %Y.%s "$data/save1.sav")" != "$stamp" ] || fail "the garden was not saved again"
[ ! -e "$data/save2.sav" ] || fail "saved under a new file: $(ls "$data")"
[ "$(tr -d '\r' <"$data/save1.sav" | sed -n 1p)" = "Smoke Garden" ] || fail "name changed"
after=$(objects)
[ "$before" = "$after" ] || fail "objects changed: before $(tr '\n' ' ' <<<"$before") after $(tr '\n' ' ' <<<"$after")"
title

kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
echo "saves session: the garden listed, previewed, reopened and saved again as data/save1.sav"
