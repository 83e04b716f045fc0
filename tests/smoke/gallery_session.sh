#!/usr/bin/env bash
# The online gallery in a real window under Xvfb, against floravia-gallery
# seeded through its upload script with a dozen gardens of two players
# (some pinged, some voted): browse, page with the arrow keys, switch sort
# tabs, the player's own gardens with their badges, preview and rate (the
# server's mean changes), load into the editor and save it as a new garden.
set -euo pipefail

SMOKE_NAME=gallery_session
RES_DIR=${FLORAVIA_RES_DIR:?}
BUILD_DIR=${FLORAVIA_BUILD_DIR:?}
SERVER=$BUILD_DIR/server/floravia-gallery
[ -x "$SERVER" ] || { echo "gallery_session: no $SERVER" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/session.bash"
on_fail() { if [ -f "$work/server.log" ]; then tail -20 "$work/server.log" >&2; fi; }

# --- the gallery server ------------------------------------------------------
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
host=127.0.0.1:$port
"$SERVER" --port "$port" --data "$work/gallery" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do curl -s -o /dev/null "http://$host/" && break; sleep 0.1; done

list() { curl -sf "http://$host/community/floravia/gallery_download.php?page=$1&sort=$2&rated=1&csum=0"; }
files=/community/floravia/gardens

# Twelve gardens, odd ones Alice's, even ones Bob's. Each thumbnail is its
# scene with its objects, 192x144, as the game would send it.
alice=14Dec2026090000aliceabcdefghijklmnopqrstuvwxyzabcdefghijk
bob=14Dec2026091500bobbyabcdefghijklmnopqrstuvwxyzabcdefghijk
layouts=(wiocha plaza park hotdog plac market)
names=("Rose Corner" "Sunny Path" "Gnome Meadow" "Quiet Pond" "Market Morning" "Beach Walk"
  "Tulip Square" "Old Oak" "Balloon Party" "Stone Circle" "Fountain Court" "Evening Garden")
declare -A brush=([5]=fontanna3 [6]=fontanna1 [1]=krasnal3 [2]=krasnal1 [8]=drzewko6
  [9]=drzewko1 [13]=krzew4 [100]=balony1 [21]=bukiet1 [24]=kwiat13 [27]=kwiat1 [1100]=jasnaDroga1)
ids=(5 6 1 2 8 9 13 100 21 24 27 1100)

mkdir -p "$work/seed"
for i in $(seq 1 12); do
  layout=${layouts[$(((i - 1) % 6))]}
  grass=$((((i - 1) / 6 + i) % 3))  # gardens on one scene differ in their grass
  sav=$work/seed/$i.sav
  printf '%s\r\ngfx/backgrounds/%s\r\n%d\r\n' "${names[$((i - 1))]}" "$layout" "$grass" >"$sav"
  args=("$RES_DIR/gfx/backgrounds/$layout/$((grass + 1)).jpg")
  for k in 0 1 2 3; do
    id=${ids[$(((i * 3 + k * 5) % 12))]}
    x=$((180 + ((i * 97 + k * 211) % 660)))
    y=$((330 + ((i * 53 + k * 131) % 330)))
    printf '%d?%d?%d\r\n' "$id" "$x" "$y" >>"$sav"
    pic=$RES_DIR/gfx/brushes/${brush[$id]}.png
    read -r w h <<<"$(identify -format '%w %h' "$pic")"
    args+=("$pic" -geometry "+$((x - w / 2))+$((y - h / 2))" -composite)
  done
  "$IM_CONVERT" "${args[@]}" -resize '192x144!' -quality 85 "$work/seed/$i.jpg"
  owner=$([ $((i % 2)) = 1 ] && echo "$alice" || echo "$bob")
  author=$([ $((i % 2)) = 1 ] && echo Alice || echo Bob)
  base64 -w 76 "$work/seed/$i.jpg" >"$work/seed/$i.b64"
  curl -sf -o /dev/null -F "name=${names[$((i - 1))]}" -F "autor=$author" -F "csum=$owner" \
    -F "save=<$sav" -F "thumb=<$work/seed/$i.b64" \
    "http://$host/community/floravia/gallery_upload.php" || fail "upload $i refused"
done
ping_garden() { curl -sf -o /dev/null "http://$host/community/floravia/gallery_popularity.php?id=$1"; }
vote() { curl -sf -o /dev/null "http://$host/community/floravia/gallery_rate.php?id=$1&vote=$2"; }
for _ in 1 2 3 4 5; do ping_garden 3; done
for _ in 1 2 3; do ping_garden 7; done
vote 2 5; vote 2 4; vote 5 3
[ "$(list 1 date | head -1)" = 2 ] || fail "the seeded gallery has no two pages"

# The game: its own copy of the application, pointed at this gallery, and
# Alice's player id in its settings store.
cp -r "$BIN_DIR/../.." "$work/Floravia.app"
sed -i "s|^ogHost=.*|ogHost=$host|" "$work/Floravia.app/Contents/Resources/settings.ini"
printf '[80000002\\Software\\Kelvora\\Floravia]\r\nUserID=%s\r\n' "$alice" >"$docs/store.ini"

start_screen
start_game "$work/Floravia.app/Contents/MacOS/floravia"
find_game_window

key() {
  xdotool key --window "$WID" "$1"
  sleep 0.3
}
# Grid cell n (0 to 8) of the browser shows garden id: the thumbnail's
# 130x80 inside the frame's corner and clear of the badge matches.
cell_x() { echo $((120 + 232 * ($1 % 3))); }
cell_y() { echo $((60 + 204 * ($1 / 3))); }
cell_is() {  # shot, cell, garden id
  local err
  err=$("$IM_CONVERT" "$1" -crop "130x80+$(($(cell_x "$2") + 12))+$(($(cell_y "$2") + 12))" +repage \
    "$work/cell.png" 2>&1 && "$IM_CONVERT" "$work/seed/$3.jpg" -crop 130x80+12+12 +repage \
    "$work/want.png" && compare -metric RMSE "$work/cell.png" "$work/want.png" null: 2>&1 || true)
  err=${err##*(}
  err=${err%)*}
  awk -v e="$err" 'BEGIN { exit !(e != "" && e < 0.04) }'
}
# Waits until each "cell=id" holds.
wait_cells() {
  local what=$1 ok pair
  shift
  for _ in $(seq 120); do
    shot "$work/grid.png"
    ok=1
    for pair in "$@"; do cell_is "$work/grid.png" "${pair%=*}" "${pair#*=}" || { ok=0; break; }; done
    [ $ok = 1 ] && return 0
    alive
    sleep 0.25
  done
  fail "$what: the grid doesn't show $*"
}
# The brown panel where cell n would be: no entry there.
cell_empty() {
  local r g b
  read -r r g b <<<"$(pixel "$1" $(($(cell_x "$2") + 96)) $(($(cell_y "$2") + 72)))"
  [ "$r" -lt 100 ] && [ "$g" -lt 80 ] && [ "$b" -lt 60 ]
}
badge_at() {  # the own-garden badge's star in cell n
  local r g b
  read -r r g b <<<"$(pixel "$1" $(($(cell_x "$2") + 170)) $(($(cell_y "$2") + 122)))"
  [ "$r" -gt 200 ] && [ "$g" -gt 150 ] && [ "$b" -lt 120 ]
}

wait_pixel "title screen" 400 210 '[ "$g" -gt 100 ] && [ "$g" -gt $((r + 30)) ]'
press 500 400  # Online gallery

# Newest first: gardens 12 to 4 on page 1.
wait_cells "newest" 0=12 1=11 2=10 3=9 4=8 5=7 6=6 7=5 8=4
xdotool mousemove --window "$WID" 980 600
sleep 0.3
shot "$OUT_DIR/smoke-gallery-browser.png"

key Left  # forward: page 2 holds the three oldest
wait_cells "page 2" 0=3 1=2 2=1
cell_empty "$work/grid.png" 3 || fail "page 2 has a fourth entry"
key Right  # back to page 1
wait_cells "page 1 again" 0=12 8=4

press 910 250  # Most popular: 3 was pinged five times, 7 three times
wait_cells "most popular" 0=3 1=7

press 910 400  # My gardens: Alice's, newest first, each with the badge
wait_cells "my gardens" 0=11 1=9 2=7 3=5 4=3 5=1
cell_empty "$work/grid.png" 6 || fail "my gardens lists someone else's"
for n in 0 1 2 3 4 5; do badge_at "$work/grid.png" "$n" || fail "no badge on own garden $n"; done
cp "$work/grid.png" "$OUT_DIR/smoke-gallery-mine.png"

press 910 300  # Best rated: 2 (5 and 4) before 5 (3)
wait_cells "best rated" 0=2 1=5
press $(($(cell_x 0) + 96)) $(($(cell_y 0) + 72))  # select garden 2
press 444 728                                        # View
not_panel='! { [ "$r" -lt 100 ] && [ "$g" -lt 80 ] && [ "$b" -lt 60 ]; }'
wait_pixel "preview" 400 660 "$not_panel"  # the garden where the panel was
sleep 0.5
shot "$OUT_DIR/smoke-gallery-preview.png"
rating_of() {  # Bob's gardens fit one page
  curl -sf "http://$host/community/floravia/gallery_download.php?page=1&sort=date&rated=1&csum=$bob" |
    awk -F'&' -v id="$1" '$8 == id { print $5 }'
}
[ "$(rating_of 2)" = 4.5 ] || fail "garden 2's mean before the vote: $(rating_of 2)"
press 820 110  # one star
press 880 110  # a second vote goes nowhere
for _ in $(seq 40); do [ "$(rating_of 2)" = 3.3 ] && break; sleep 0.25; done
[ "$(rating_of 2)" = 3.3 ] || fail "garden 2's mean after a vote of 1: $(rating_of 2)"
press 440 728  # Cancel: back in the browser
wait_cells "back from the preview" 0=2

press 910 200  # Newest
wait_cells "newest again" 0=12
press $(($(cell_x 0) + 96)) $(($(cell_y 0) + 72))  # select garden 12
press 562 728                                        # Load
wait_pixel "editor" 400 660 "$not_panel"
wait_pixel "editor" 180 740 '[ "$b" -gt $((r + 60)) ]'  # the blue Main menu button
sleep 0.5
shot "$OUT_DIR/smoke-gallery-editor.png"
curl -sf "http://$host$files/12.sav" | cmp -s - "$data/temp" || fail "data/temp isn't garden 12"

press 100 722  # Main menu
press 365 325  # yes, save
xdotool type --delay 120 "From the gallery"
sleep 0.4
press 494 347  # OK
for _ in $(seq 120); do [ -s "$data/save1.sav" ] && [ -s "$data/save1.png" ] && break; sleep 0.25; done
[ -s "$data/save1.sav" ] || fail "the downloaded garden was not saved"
sav=$(tr -d '\r' <"$data/save1.sav")
want=$(tr -d '\r' <"$work/seed/12.sav")
[ "$(sed -n 1p <<<"$sav")" = "From the gallery" ] || fail "saved name: $(sed -n 1p <<<"$sav")"
[ "$(sed -n 2,3p <<<"$sav")" = "$(sed -n 2,3p <<<"$want")" ] || fail "saved layout and grass"
[ "$(sed -n '4,$p' <<<"$sav" | sort)" = "$(sed -n '4,$p' <<<"$want" | sort)" ] ||
  fail "saved objects: $(sed -n '4,$p' <<<"$sav" | tr '\n' ' ')"
echo "gallery_session: ok"
