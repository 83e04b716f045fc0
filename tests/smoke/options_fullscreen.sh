#!/usr/bin/env bash
# The options dialog in a real window under Xvfb with a window manager:
# Space skips the intro, the dialog turns full screen on (the display is
# reopened full screen and the options file says so), then off again from
# full screen, and the exit button ends the game with status 0.
# Screenshots: $FLORAVIA_BUILD_DIR/smoke-options-*.png (the dialog in a
# window, in full screen with the letterbox bars, and back in a window).
set -euo pipefail
RUN=options
. "$(dirname "$0")/lib/session.sh"

start_display
fresh_home options
write_options 0 0
start_game
wait_mode 0
start_to_title

press 500 490  # Options
wait_for "options dialog" is_options
keep window
press 625 375  # On
press 700 475  # OK
wait_mode 1
[ "$(option fullScreen)" = 1 ] || fail "the options file says fullScreen=$(option fullScreen)"
wait_for "title screen in full screen" is_title

press 500 490
wait_for "options dialog in full screen" is_options
move 1000 40
sleep 0.4
import -window "$WID" "$work/raw.png"
cp "$work/raw.png" "$OUT_DIR/smoke-$RUN-fullscreen.png"  # with the bars
read -r r g b <<<"$(rgb 640 10 "$work/raw.png")"
[ "$r$g$b" = 000 ] || fail "no letterbox bar in full screen: $r $g $b"
press 710 380  # Off
press 700 475  # OK
wait_mode 0
[ "$(option fullScreen)" = 0 ] || fail "the options file says fullScreen=$(option fullScreen)"
wait_for "title screen back in a window" is_title
keep back

exit_from_title
log "full screen on and off through the options dialog"
