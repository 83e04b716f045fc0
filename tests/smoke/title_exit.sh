#!/usr/bin/env bash
# The real game in a window under Xvfb: it reaches the title screen and the
# exit button ends it with status 0.
set -euo pipefail

: "${FLORAVIA_BIN_DIR:?}" "${FLORAVIA_BUILD_DIR:?}"

if [ -z "${TITLE_EXIT_INNER:-}" ]; then
  export TITLE_EXIT_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Library/Preferences/Floravia/data"
printf 'fullScreen=0\r\nsoundVol=50\r\nmusicVol=50\r\nhelpShow=1\r\nuserName=undefined\r\n' \
  >"$home/Library/Preferences/Floravia/data/options.ini"

export HOME="$home" SDL_AUDIODRIVER=dummy
"$FLORAVIA_BIN_DIR/floravia" &
pid=$!

# The loading screen is cleared to (180, 200, 220): wait until it has shown
# and then given way, and let the title screen's fade-in finish.
seen_loader=0
for _ in $(seq 1 240); do
  kill -0 "$pid" 2>/dev/null || break
  pixel=$(import -window root -crop 1x1+900+50 txt:- 2>/dev/null | tail -1 || true)
  case "$pixel" in
    *B4C8DC* | *B4B4C8C8DCDC* | *"(180,200,220)"*) seen_loader=1 ;;
    *) [ "$seen_loader" = 1 ] && break ;;
  esac
  sleep 0.25
done
sleep 1
import -window root "$FLORAVIA_BUILD_DIR/smoke-title.png" || true

# Clicks before the title screen are flushed; keep clicking until it exits.
for _ in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool mousemove 500 715 click 1 || true
  sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
  echo "floravia did not leave through the exit button" >&2
  kill "$pid"
  exit 1
fi
status=0
wait "$pid" || status=$?
echo "floravia exited with status $status"
[ "$status" -eq 0 ]
