#!/usr/bin/env bash
# The other edition, floravia-alt, in a real window under Xvfb with a window
# manager: from a fresh per-user folder it starts (full screen) to the title
# screen and leaves with status 0; its help overlay has six lines; More games
# from full screen ends the game with "GUI unavailable in fullscreen mode"
# and opens nothing, while in a window it opens the page with its own id.
# Beside it, floravia's More games from full screen first leaves full screen
# and then opens the page with its id. The browser is a stand-in that notes
# the address. Screenshots: $FLORAVIA_BUILD_DIR/smoke-alt-*.png.
set -euo pipefail
RUN=alt
. "$(dirname "$0")/lib/session.sh"

start_display
copy_app
page=http://more.example/games
set_setting moreGamesPage "$page"
fresh_home alt

# --- start-up, the help overlay, exit ----------------------------------------------
start_game floravia-alt
wait_mode 1  # a fresh folder starts in full screen
start_to_title
keep title
new_garden_first_layout
wait_for "help overlay" is_help
sleep 0.3
shot
keep help
rows=$(help_rows)
[ "$rows" = 6 ] || fail "the help overlay shows $rows lines of text, not 6"
# A click into the garden closes the help: a button press does not (the
# button takes the press), and the question would open under it.
click 500 600
wait_for "garden without the help" help_gone
press 100 742          # Main menu
wait_for "save question" is_question
press 470 362          # No
wait_for "title screen" is_title
exit_from_title
[ "$(option fullScreen)" = 1 ] || fail "options file: fullScreen=$(option fullScreen)"
log "start-up to the title screen, help with 6 lines, exit status 0"

# --- More games from full screen: the message, nothing opened ---------------------------
start_game floravia-alt
wait_mode 1  # as the options say
start_to_title
press 500 568          # More games
wait_exit 1
grep -qx "GUI unavailable in fullscreen mode" "$work/game.err" ||
  fail "no message on the error output: $(cat "$work/game.err")"
[ ! -s "$work/opened-urls" ] || fail "a page was opened: $(cat "$work/opened-urls")"
log "More games from full screen: 'GUI unavailable in fullscreen mode', status 1"

# --- More games in a window: the page with this edition's id ---------------------------
write_options 0 0
start_game floravia-alt
wait_mode 0
start_to_title
press 500 568
wait_exit 0
[ "$(cat "$work/opened-urls")" = "$page?id=floravia 1024x768" ] ||
  fail "opened: $(cat "$work/opened-urls")"
log "More games in a window opens $page?id=floravia"

# --- floravia: More games from full screen leaves it first -------------------------------
: >"$work/opened-urls"
write_options 1 0
start_game floravia
wait_mode 1
start_to_title
press 500 568
wait_exit 0
[ "$(cat "$work/opened-urls")" = "$page?id=floravia&os=mac 1024x768" ] ||
  fail "floravia opened: $(cat "$work/opened-urls")"
! grep -q "GUI unavailable" "$work/game.err" || fail "floravia: $(cat "$work/game.err")"
log "floravia's More games leaves full screen, then opens $page?id=floravia&os=mac"
