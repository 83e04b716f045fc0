#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/): valid
# inputs of every kind each target reads, so that a short run starts past
# the first header check. Run again after changing it and commit the files.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert  # ImageMagick's, whatever PATH says
out=corpus
rm -rf "$out"
mkdir -p "$out"/{picture_decode,upload_check,upload_form,garden_file,gallery_page,options,server_head}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Pictures: JPEGs of one, three and four components (grey, colour, CMYK),
# baseline and progressive, the thumbnail's 192x144; PNGs with and without
# alpha, and a palette one.
"$convert" -size 192x144 gradient:'#3a8f3a-#f0d070' -quality 75 "$tmp/rgb.jpg"
"$convert" -size 192x144 gradient:'#3a8f3a-#f0d070' -colorspace Gray -quality 75 "$tmp/grey.jpg"
"$convert" -size 192x144 gradient:'#3a8f3a-#f0d070' -colorspace CMYK -quality 75 "$tmp/cmyk.jpg"
"$convert" -size 64x48 gradient:'#203080-#e0e0ff' -interlace JPEG -quality 60 "$tmp/progressive.jpg"
"$convert" -size 32x24 gradient:'#ff000080-#0000ffff' "$tmp/alpha.png"
"$convert" -size 32x24 gradient:'#102010-#d0f0d0' -type TrueColor "$tmp/rgb.png"
"$convert" -size 16x12 xc:'#80c040' -type Palette "PNG8:$tmp/palette.png"
for f in rgb.jpg grey.jpg cmyk.jpg progressive.jpg alpha.png rgb.png palette.png; do
  cp "$tmp/$f" "$out/picture_decode/$f"
done

# Garden files as the game writes them: CR LF after every line.
garden() {  # name layout grass objects...
  local name=$1 layout=$2 grass=$3
  shift 3
  printf '%s\r\ngfx/backgrounds/%s\r\n%s\r\n' "$name" "$layout" "$grass"
  for o in "$@"; do printf '%s\r\n' "$o"; done
}
garden "Rose corner" park 1 "5?300?400" "21?100?200" >"$out/garden_file/two_objects"
garden "Gr$(printf '\374')n" market 2 "1000?-12?767" "1001?40?700" "8?512?300" \
  >"$out/garden_file/paths_and_plant"
garden "Empty" plac 0 >"$out/garden_file/empty"
cp "$out/garden_file/"* "$out/upload_check/"

# The upload check reads its input as a garden file, as a JPEG and as
# Base64 of one.
for f in rgb grey cmyk; do
  cp "$tmp/$f.jpg" "$out/upload_check/$f.jpg"
  base64 -w 76 "$tmp/$f.jpg" | sed 's/$/\r/' >"$out/upload_check/$f.b64"
done

# Upload bodies: the Content-Type line, then the body as the game sends it.
upload() {  # jpeg
  local delimiter=------------Q3wErTzUiOp0aSdFgHjK12
  printf 'multipart/form-data; boundary=%s\n' "${delimiter:2}"
  for field in name autor csum save thumb; do
    printf '%s\r\nContent-Disposition: form-data; name="%s"\r\n\r\n' "$delimiter" "$field"
    case $field in
      name) printf 'Rose corner' ;;
      autor) printf 'Ann' ;;
      csum) printf '05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn' ;;
      save) garden "Rose corner" park 1 "5?300?400" "21?100?200" ;;
      thumb) base64 -w 76 "$1" | sed 's/$/\r/' ;;
    esac
    printf '\r\n'
  done
  printf '%s--\r\n' "$delimiter"
}
for f in rgb grey cmyk; do upload "$tmp/$f.jpg" >"$out/upload_form/$f"; done

# Request heads: the game's own requests (its GETs as libcurl sends them,
# its hand-built upload), then NUL and line-end forms, each with a vote
# behind it on the same connection.
path=/community/floravia
get() {  # target
  printf 'GET %s HTTP/1.0\r\nHost: gallery.example.org\r\n\r\n' "$1"
}
get "$path/gallery_download.php?page=1&sort=date&rated=1&csum=0" >"$out/server_head/game_list"
get "$path/gallery_popularity.php?id=12" >"$out/server_head/game_ping"
get "$path/gallery_rate.php?id=12&vote=4" >"$out/server_head/game_vote"
get "$path/gardens/12.jpg" >"$out/server_head/game_thumbnail"
get "$path/gardens/12.sav" >"$out/server_head/game_garden"
# The upload's Content-length counts from the header's blank line to the
# closing delimiter without its "--"; two empty lines follow the body.
upload "$tmp/rgb.jpg" | tail -n +2 >"$tmp/form"
delimiter=------------Q3wErTzUiOp0aSdFgHjK12
{
  printf 'POST %s/gallery_upload.php HTTP/1.1\r\n' "$path"
  printf 'User-Agent: Floravia\r\nHost: gallery.example.org\r\n'
  printf 'Accept: text/html, image/png, image/jpeg, image/gif, image/x-xbitmap, */*\r\n'
  printf 'Accept-Language: de, en\r\n'
  printf 'Accept-Charset: windows-1252;q=1.0, utf-8;q=1.0, utf-16;q=1.0, iso-8859-1;q=0.6, *;q=0.1\r\n'
  printf 'Accept-Encoding: deflate, gzip, x-gzip, identity, *;q=0\r\n'
  printf 'Referer: http://www.floravia.example/\r\nConnection: Keep-Alive, TE\r\n'
  printf 'TE: deflate, gzip, chunked, identity, trailers\r\n'
  printf 'Content-length: %d\r\n' "$(wc -c <"$tmp/form")"
  printf 'Content-Type: multipart/form-data; boundary=%s\r\n\r\n' "${delimiter:2}"
  cat "$tmp/form"
  printf '\r\n\r\n'
} >"$out/server_head/game_upload"
list="GET $path/gallery_download.php?page=1&sort=date&rated=1&csum=0 HTTP/1.1"
vote="GET $path/gallery_rate.php?id=12&vote=5 HTTP/1.1\r\nHost: g\r\n\r\n"
seed_head() {  # name bytes (printf format, no arguments)
  printf "$2$vote" >"$out/server_head/$1"
}
seed_head crlf "$list\r\nHost: g\r\n\r\n"
seed_head lf "$list\nHost: g\nX-Note: v\n\n"
seed_head nul_line_crlf "$list\r\nHost: g\r\n\\0\n"
seed_head nul_line_lf "$list\nHost: g\n\\0\n"
seed_head nul_before_lf_crlf "$list\r\nX-A: a\\0\nHost: g\r\n\r\n"
seed_head nul_before_lf_lf "$list\nX-A: a\\0\nHost: g\n\n"
seed_head nul_host "$list\r\nHost: evil.example\\0\n\r\n"
seed_head nul_before_crlf "$list\r\nX-A: a\\0\r\nHost: g\r\n\r\n"
seed_head nul_in_value "$list\r\nHost: g\r\nContent-Length: 0\\0 5\r\n\r\n"
seed_head nul_led_line_first "\\0junk\r\n$list\r\nHost: g\r\n\r\n"
seed_head mixed "$list\r\nHost: g\nX-Note: v\r\n\r\n"
seed_head cookies "$list\r\nHost: g\r\nCookie: a=1; b=2; c\r\n\r\n"
seed_head absolute "GET http://g$path/gallery_download.php?page=1&sort=date&rated=1&csum=0 HTTP/1.1\r\nHost: g\r\n\r\n"

# Gallery pages: the count line, then entry lines.
entry() {  # id name
  printf 'gallery.example.org/community/floravia/gardens/%s&%s&2026-12-14&Ann&4.5&12&05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn&%s\n' "$1" "$2" "$1"
}
{ printf '3\n'; for i in 1 2 3 4 5 6 7 8 9; do entry "$i" "Garden $i"; done; } \
  >"$out/gallery_page/full_page"
{ printf '1\r\n'; entry 12 "Rose corner"; } >"$out/gallery_page/one_entry_crlf"
printf '0\n' >"$out/gallery_page/empty"

# Options files: the five lines in order, and one with lines out of place.
printf 'fullScreen=0\r\nsoundVol=50\r\nmusicVol=80\r\nhelpShow=1\r\nuserName=Ann\r\n' \
  >"$out/options/windowed"
printf 'fullScreen=1\r\nsoundVol=0\r\nmusicVol=100\r\nhelpShow=0\r\nuserName=undefined\r\n' \
  >"$out/options/full_screen"
printf 'soundVol=50\r\nfullScreen=0\r\nuserName=Bob\r\n' >"$out/options/out_of_place"
