#!/usr/bin/env bash
# Starts that go wrong, in a real window under Xvfb with a window manager.
# A picture missing from the application (a gnome's, in a copy of the
# application folder): the game says so in a message box, which is answered
# by its button; the game then goes on to the title screen, the gnome can't
# be planted, a garden still saves, and it leaves with status 0. A damaged
# options file (a good first line, then bytes of no meaning and a long
# line with no end): the game starts in a window as the first line says,
# the options dialog shows, leaving it writes a whole, well-formed file, and
# the game leaves with status 0. Screenshots: $FLORAVIA_BUILD_DIR/smoke-faults-*.png.
set -euo pipefail
RUN=faults
. "$(dirname "$0")/lib/session.sh"

start_display
copy_app

# --- a missing picture --------------------------------------------------------------
missing=gfx/brushes/krasnal1.png  # the brush of the second gnome, id 2
rm "$APP_RES/$missing"
fresh_home missing
write_options 0 0
start_game floravia
find_message_box
import -window root "$SHOT"
keep message-box
answer_message_box
wait_mode 0
start_to_title
keep title
new_garden_first_layout
# The gnome without a picture is chosen (the shovel button shows that a
# brush is in hand) but plants nothing.
press 946 535; press 148 511
shovel_button() { read -r r g b <<<"$(mean_rgb 685 720 30 30)"; [ "$r" -gt 150 ] && [ "$b" -gt 100 ]; }
wait_for "a brush in hand" shovel_button
click 500 450
press 946 535; press 83 440; click 300 450       # another gnome
to_name_box
type_text "Gap"
press 494 347
for _ in $(seq 120); do [ -s "$DATA/save1.sav" ] && break; sleep 0.25; done
[ -s "$DATA/save1.sav" ] || fail "no garden saved"
ids=$(tr -d '\r' <"$DATA/save1.sav" | sed -n '4,$p' | cut -d'?' -f1 | tr '\n' ' ')
[ "$ids" = "1 " ] || fail "saved objects: $ids (only gnome 1 expected)"
wait_for "title screen" is_title
exit_from_title
cp "$BIN_DIR/../Resources/$missing" "$APP_RES/$missing"
log "missing picture: message box answered, game went on without it, status 0"

# --- a damaged options file -----------------------------------------------------------
fresh_home damaged
mkdir -p "$DATA"
{
  printf 'fullScreen=0\r\nsoundVol=\377\376\000\001junk\r\n'
  head -c 70000 /dev/zero | tr '\0' 'x'
} >"$DATA/options.ini"
start_game floravia
wait_mode 0  # as the first line says
start_to_title
keep damaged-title
press 500 490
wait_for "options dialog" is_options
keep damaged-options
# Music is at its default, 50: its pointer stands in the middle.
[ "$(count_px 665 298 20 20 'r > 200 && g > 140 && b < 120')" -gt 10 ] ||
  fail "the music pointer is not at 50"
press 700 475          # OK
for _ in $(seq 40); do [ "$(wc -c <"$DATA/options.ini")" -lt 1000 ] && break; sleep 0.25; done
lines=$(tr -d '\r' <"$DATA/options.ini" | cut -d= -f1 | tr '\n' ' ')
[ "$lines" = "fullScreen soundVol musicVol helpShow userName " ] ||
  fail "options file after the dialog: $(head -c 300 "$DATA/options.ini" | cat -v)"
[ "$(option fullScreen)" = 0 ] && [ "$(option musicVol | cut -d. -f1)" = 50 ] &&
  [ "$(option helpShow)" = 1 ] && [ "$(option userName)" = undefined ] ||
  fail "options file after the dialog: $(cat -v "$DATA/options.ini")"
option soundVol | grep -qE '^[0-9]+\.[0-9]+$' || fail "soundVol=$(option soundVol | cat -v)"
wait_for "title screen" is_title
exit_from_title
log "damaged options file: started in a window, the dialog wrote a whole file, status 0"
