#!/usr/bin/env bash
# The real game in a window under Xvfb: it reaches the title screen and the
# exit button ends it with status 0. Screenshot:
# $FLORAVIA_BUILD_DIR/smoke-title-01-title.png.
set -euo pipefail
RUN=title
. "$(dirname "$0")/lib/session.sh"

start_display
fresh_home title
write_options 0 1
start_game
wait_mode 0
start_to_title
keep title
exit_from_title
log "floravia exited with status 0"
