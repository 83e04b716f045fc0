#!/usr/bin/env bash
# A before/after contact sheet of the pictures the forge paints: every
# picture that differs between two sets of resources, the old one beside
# the new, on a chequered ground so transparency shows.
#
#   scripts/art_before_after.sh BEFORE AFTER OUT.png
#
# BEFORE and AFTER are each a build folder, an application's resource folder
# (the one holding gfx/), or a git revision of this repository, whose forge
# is then built and run in a temporary folder. Needs ImageMagick.
set -euo pipefail
[ $# -eq 3 ] || { sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
IM=/usr/bin/convert  # the real ImageMagick, whatever PATH says

# The gfx/ folder of a build, a resource folder or a revision, into $2.
resources() {
  local src=$1 out=$2
  if [ -d "$src/gfx" ]; then
    ln -s "$(cd "$src" && pwd)" "$out"
  elif [ -d "$src/Floravia.app/Contents/Resources/gfx" ]; then
    ln -s "$(cd "$src/Floravia.app/Contents/Resources" && pwd)" "$out"
  elif git -C "$repo" rev-parse --verify -q "$src^{commit}" >/dev/null; then
    local tree=$tmp/tree-${out##*/}
    mkdir -p "$tree"
    git -C "$repo" archive "$src" | tar -x -C "$tree"
    echo "building the forge of $src" >&2
    cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$tree/build" --target floravia_forge -j4 >/dev/null
    "$tree/build/assets/floravia_forge" "$out" \
      /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf \
      /usr/share/doc/fonts-comic-neue/copyright "$tmp/sheet-${out##*/}.png" >/dev/null
  else
    echo "neither a folder with the game's pictures nor a revision: $src" >&2
    exit 2
  fi
}
resources "$1" "$tmp/before"
resources "$2" "$tmp/after"

# Both sides at one scale: large pictures shrunk to 320 px, small ones doubled.
side() {
  local pic=$1 geo=$2 w h
  if [ ! -f "$pic" ]; then
    "$IM" -size "$geo" xc:'#30343a' -fill '#a0a4a8' -gravity center -pointsize 14 \
      -annotate 0 none "$tmp/side.png"
    return
  fi
  read -r w h <<<"$(identify -format '%w %h\n' "$pic" | head -1)"
  # enlarged pixel for pixel, shrunk smoothly
  "$IM" -size "${w}x$h" pattern:checkerboard "$pic" -composite \
    $([ "${geo%%x*}" -gt "$w" ] && echo -filter point) -resize "$geo!" "$tmp/side.png"
}

n=0
while IFS= read -r rel; do
  b=$tmp/before/$rel a=$tmp/after/$rel
  if [ -f "$b" ] && [ -f "$a" ]; then
    diff=$({ compare -metric AE "$b" "$a" null: 2>&1 || true; } | cut -d' ' -f1)
    [ "$diff" != 0 ] || continue
  fi
  ref=$([ -f "$a" ] && echo "$a" || echo "$b")
  read -r w h <<<"$(identify -format '%w %h\n' "$ref" | head -1)"
  if [ "$w" -gt 320 ] || [ "$h" -gt 320 ]; then
    k=$(awk -v w="$w" -v h="$h" 'BEGIN { k = 320 / (w > h ? w : h); print k }')
  elif [ "$w" -lt 140 ] && [ "$h" -lt 140 ]; then
    k=2
  else
    k=1
  fi
  geo=$(awk -v w="$w" -v h="$h" -v k="$k" 'BEGIN { printf "%dx%d", w * k + 0.5, h * k + 0.5 }')
  side "$b" "$geo" && mv "$tmp/side.png" "$tmp/b.png"
  side "$a" "$geo" && mv "$tmp/side.png" "$tmp/a.png"
  n=$((n + 1))
  "$IM" -background '#30343a' -fill white -font DejaVu-Sans -pointsize 13 \
    label:"$rel   (before | after)" \
    \( "$tmp/b.png" -size 10x1 xc:none "$tmp/a.png" -background none +append \) +repage \
    -background '#30343a' -gravity west -append +set label -depth 8 "$tmp/pair-$(printf %04d $n).png"
done < <(cd "$tmp" && find -L before/gfx after/gfx -type f \( -name '*.png' -o -name '*.jpg' \) |
  sed 's|^[a-z]*/||' | sort -u)

[ "$n" -gt 0 ] || { echo "no picture differs" >&2; exit 1; }
montage "$tmp"/pair-*.png -tile 4x -geometry +10+10 -background '#30343a' \
  -title "$n pictures changed: $1 -> $2" -fill white -font DejaVu-Sans -depth 8 "$3"
echo "$3: $n pictures changed"
