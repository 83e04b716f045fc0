#!/usr/bin/env bash
# The online gallery in a real window under Xvfb, against floravia-gallery
# seeded through its upload script with a dozen gardens of two players
# (some pinged, some voted): browse, page with the arrow keys, switch sort
# tabs, the player's own gardens with their badges, preview and rate (the
# server's mean changes), load into the editor and save it as a new garden.
# Screenshots: $FLORAVIA_BUILD_DIR/smoke-online-*.png.
set -euo pipefail
RUN=online
. "$(dirname "$0")/lib/session.sh"

start_display
copy_app
start_gallery
set_setting ogHost "$GALLERY"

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
  args=("$APP_RES/gfx/backgrounds/$layout/$((grass + 1)).jpg")
  for k in 0 1 2 3; do
    id=${ids[$(((i * 3 + k * 5) % 12))]}
    x=$((180 + ((i * 97 + k * 211) % 660)))
    y=$((330 + ((i * 53 + k * 131) % 330)))
    printf '%d?%d?%d\r\n' "$id" "$x" "$y" >>"$sav"
    pic=$APP_RES/gfx/brushes/${brush[$id]}.png
    read -r w h <<<"$(identify -format '%w %h' "$pic")"
    args+=("$pic" -geometry "+$((x - w / 2))+$((y - h / 2))" -composite)
  done
  "$IM_CONVERT" "${args[@]}" -resize '192x144!' -quality 85 "$work/seed/$i.jpg"
  owner=$([ $((i % 2)) = 1 ] && echo "$alice" || echo "$bob")
  author=$([ $((i % 2)) = 1 ] && echo Alice || echo Bob)
  gallery_upload "${names[$((i - 1))]}" "$author" "$owner" "$sav" "$work/seed/$i.jpg" ||
    fail "upload $i refused"
done
# Each ping and vote from a loopback address of its own, as one counts per
# address and garden.
from=10
count() {
  from=$((from + 1))
  curl -sSf --max-time 10 --interface "127.0.0.$from" -o /dev/null \
    "http://$GALLERY/community/floravia/$1"
}
ping_garden() { count "gallery_popularity.php?id=$1"; }
vote() { count "gallery_rate.php?id=$1&vote=$2"; }
for _ in 1 2 3 4 5; do ping_garden 3; done
for _ in 1 2 3; do ping_garden 7; done
vote 2 5; vote 2 4; vote 5 3
[ "$(page_list date | head -1)" = 2 ] || fail "the seeded gallery has no two pages"

# The game, pointed at this gallery, with Alice's player id in its settings
# store.
fresh_home alice
write_options 0 0
printf '[80000002\\Software\\Kelvora\\Floravia]\r\nUserID=%s\r\n' "$alice" >"$DOCS/store.ini"
start_game
wait_mode 0
start_to_title

# Waits until each "cell=id" shows that seeded garden.
wait_cells() {
  local what=$1 test="true" pair
  shift
  for pair in "$@"; do test+=" && cell_shows ${pair%=*} $work/seed/${pair#*=}.jpg"; done
  wait_for "$what: the grid showing $*" "$test"
}
panel='r < 100 && g < 80 && b < 60'  # the browser's, where the preview shows the garden

press 500 400  # Online gallery

# Newest first: gardens 12 to 4 on page 1.
wait_cells "newest" 0=12 1=11 2=10 3=9 4=8 5=7 6=6 7=5 8=4
move 980 600
sleep 0.3
shot
keep browser

tap Left  # forward: page 2 holds the three oldest
wait_cells "page 2" 0=3 1=2 2=1
cell_empty 3 || fail "page 2 has a fourth entry"
tap Right  # back to page 1
wait_cells "page 1 again" 0=12 8=4

press 910 250  # Most popular: 3 was pinged five times, 7 three times
wait_cells "most popular" 0=3 1=7

press 910 400  # My gardens: Alice's, newest first, each with the badge
wait_cells "my gardens" 0=11 1=9 2=7 3=5 4=3 5=1
cell_empty 6 || fail "my gardens lists someone else's"
for n in 0 1 2 3 4 5; do cell_badge "$n" || fail "no badge on own garden $n"; done
keep mine

press 910 300  # Best rated: 2 (5 and 4) before 5 (3)
wait_cells "best rated" 0=2 1=5
read -r x y <<<"$(cell_mid 0)"
press "$x" "$y"  # select garden 2
press 444 728    # View
wait_for "preview" "! px 400 660 '$panel'"  # the garden where the panel was
sleep 0.5
shot
keep preview
rating_of() {  # Bob's gardens fit one page
  page_list date "$bob" | awk -F'&' -v id="$1" '$8 == id { print $5 }'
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
read -r x y <<<"$(cell_mid 0)"
press "$x" "$y"  # select garden 12
press 562 728    # Load
wait_for "editor" "! px 400 660 '$panel' && is_editor"
sleep 0.5
shot
keep editor
gallery_get gardens/12.sav | cmp -s - "$DATA/temp" || fail "data/temp isn't garden 12"

to_name_box
type_text "From the gallery"
press 494 347  # OK
wait_file "$DATA/save1.sav"
wait_file "$DATA/save1.png"
sav=$(tr -d '\r' <"$DATA/save1.sav")
want=$(tr -d '\r' <"$work/seed/12.sav")
[ "$(sed -n 1p <<<"$sav")" = "From the gallery" ] || fail "saved name: $(sed -n 1p <<<"$sav")"
[ "$(sed -n 2,3p <<<"$sav")" = "$(sed -n 2,3p <<<"$want")" ] || fail "saved layout and grass"
[ "$(sed -n '4,$p' <<<"$sav" | sort)" = "$(sed -n '4,$p' <<<"$want" | sort)" ] ||
  fail "saved objects: $(sed -n '4,$p' <<<"$sav" | tr '\n' ' ')"
log "browsed, paged, sorted, rated, loaded and saved as data/save1.sav"
