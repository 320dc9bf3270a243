#!/usr/bin/env bash
# The notices and viewers end to end in navhost on a copy of the demo data:
#  - the start shows the standard legal warning; Back and a tap on its text
#    leave it as it is (the picture at frame 30 is the one of a run without
#    them), its Accept button goes on to the driving view;
#  - the main menu (page 98 of the debug settings) opens the about screen
#    (with its status line where "CacheBuilder.txt" is) and, from its
#    Copyright button, the copyright page;
#  - the image library over a folder of ten generated JPEG, GIF and BMP
#    pictures and a sub-folder: the thumbnails of the first run are written
#    to "thumbs.dat" once; a second run leaves the file untouched, a third,
#    after one picture was saved again, rewrites that picture's record only;
#    the Slide show button leads to the speed screen, its Finished button to
#    the slide show;
#  - the documents over the text and help folders, a document opened in the
#    HTML browser; the file list of the itineraries to send;
#  - the help menu's user manual (the demo data's manual, packed from the
#    help pages of tools/mnltool/pages): "route" typed, the results listed
#    best first, the first shown as a page with the word in red.
# Every picture is left in the output folder to look at.
#   navhost_viewers.sh <navhost> <htmlcheck> <demo data folder> <output folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 htmlcheck=$2 data=$3 out=$4
mkdir -p "$out"
work_folder

copy() {  # <folder> [menu]: the demo data, with the debug menu page when asked
  mkdir -p "$1"
  demo_data_copy "$data" "$1"
  if [ "${2:-}" = menu ]; then
    printf '[MainMenu]\nOpenAt=98\nTestPage=19538_19778_197782_43007\nDescribePages=true\n' >"$1/DebugSettings.ini"
  fi
}
run() {  # <folder> <name> <frames> <events...>
  local folder=$1 name=$2 frames=$3
  printf '%s\n' "${@:4}" >"$folder/$name.input"
  "$navhost" --headless --virtual-time --data "$folder" --workdir "$folder" --frames "$frames" \
    --input "$folder/$name.input" --png "$out/viewers-$name.png" >"$folder/$name.out" 2>"$folder/$name.err" ||
    fail "$name: exit $? ($(tail -3 "$folder/$name.err"))"
  [ -s "$out/viewers-$name.png" ] || fail "$name: no picture"
}
opened() { grep -qxF "Adding gadget $2" "$1" || fail "$3"; }
mtime() { python3 -c 'import os, sys; print(os.stat(sys.argv[1]).st_mtime_ns)' "$1"; }
accept="5 down 460 260
5 up 460 260"

# ---- the legal warning at start
copy "$work/legal"
run "$work/legal" legal-plain 30
opened "$work/legal/legal-plain.err" CLegalWarning "the start did not show the legal warning"
run "$work/legal" legal-back 30 "10 key 27" "15 down 240 100" "15 up 240 100" "20 key 27"
cmp -s "$out/viewers-legal-plain.png" "$out/viewers-legal-back.png" ||
  fail "Back or a tap on the text changed the legal warning"
run "$work/legal" legal-accepted 30 "10 key 27" "$accept"
cmp -s "$out/viewers-legal-plain.png" "$out/viewers-legal-accepted.png" && fail "Accept left the legal warning"
opened "$work/legal/legal-accepted.err" CMovingMapGadget "no driving view after the warning"

# ---- the about screen and its copyright page
copy "$work/menu" menu
run "$work/menu" about 40 "$accept" "20 key 49"
opened "$work/menu/about.err" CAboutBox "the version item did not open the about screen"
# With the diagnostic marker "CacheBuilder.txt" the status line of the map
# loading and the corrections stands at the bottom of the body.
touch "$work/menu/CacheBuilder.txt"
run "$work/menu" about-status 40 "$accept" "20 key 49"
rm "$work/menu/CacheBuilder.txt"
python3 -c 'import sys
sys.path.insert(0, sys.argv[3])
import png_pixels
_, _, plain = png_pixels.read(sys.argv[1])
w, h, status = png_pixels.read(sys.argv[2])
# The row of the status line, just above the bottom buttons.
changed = sum(1 for y in range(h - 60, h - 40) for x in range(w) if plain(x, y) != status(x, y))
sys.exit(0 if changed > 50 else 1)' "$out/viewers-about.png" "$out/viewers-about-status.png" "$(dirname "$0")/../../support" ||
  fail "no status line on the about screen with CacheBuilder.txt"
run "$work/menu" copyright 50 "$accept" "20 key 49" "30 down 80 250" "30 up 80 250"
opened "$work/menu/copyright.err" CHtmlBrowserGadget "the Copyright button did not open the page"

# ---- the image library
photos="$work/menu/photos"
mkdir -p "$photos/trip"
for p in a.jpg:640x480 b.jpg:4000x3000 c.bmp:320x240 d.gif:200x200 e.jpg:300x600 f.bmp:800x200 \
         g.gif:120x90 h.jpeg:1024x768:2060E0 i.bmp:64x64:E02020 j.gif:500x375; do
  IFS=: read -r name size colour <<<"$p"
  "$htmlcheck" picture "$photos/$name" "$size" ${colour:+"$colour"} >/dev/null || fail "picture $name"
done
"$htmlcheck" picture "$photos/trip/k.jpg" 400x300 >/dev/null || fail "picture k.jpg"
run "$work/menu" images 40 "$accept" "20 key 50"
opened "$work/menu/images.err" CImgBrowser "the image library did not open"
[ -f "$photos/thumbs.dat" ] || fail "no thumbs.dat after the thumbnails"
# Ten records of one size after the 16-byte header.
read -r count size <<<"$(python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read()
c, r, w, h = struct.unpack("<4i", d[:16])
print(c, r - 9867437) if len(d) == 16 + c * (r - 9867437) else print(-1, -1)' "$photos/thumbs.dat")"
[ "$count" = 10 ] || fail "thumbs.dat holds $count records, or has the wrong length"
cp "$photos/thumbs.dat" "$work/thumbs.first"
first=$(mtime "$photos/thumbs.dat")
run "$work/menu" images-again 40 "$accept" "20 key 50"
cmp -s "$photos/thumbs.dat" "$work/thumbs.first" || fail "the second opening changed thumbs.dat"
[ "$(mtime "$photos/thumbs.dat")" = "$first" ] || fail "the second opening wrote thumbs.dat again"
# c.bmp saved again, one colour now, later than the cache.
"$htmlcheck" picture "$photos/c.bmp" 320x240 20B040 >/dev/null || fail "picture c.bmp again"
touch -d '+1 hour' "$photos/c.bmp"
run "$work/menu" images-touched 40 "$accept" "20 key 50"
changed=$(python3 -c 'import sys
a, b, r = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), int(sys.argv[3])
if len(a) != len(b): print("length"); sys.exit()
at = sorted({(i - 16) // r for i in range(len(a)) if a[i] != b[i]})
print(" ".join("header" if i < 0 else b[16 + i * r:16 + i * r + 16].split(b"\0")[0].decode() for i in at))' \
  "$work/thumbs.first" "$photos/thumbs.dat" "$size")
[ "$changed" = c.bmp ] || fail "after c.bmp was saved again thumbs.dat changed in: '$changed'"
run "$work/menu" slide-speed 60 "$accept" "20 key 50" "45 down 80 250" "45 up 80 250"
opened "$work/menu/slide-speed.err" CSlideShowSpeedGadget "the Slide show button did not open the speed screen"
run "$work/menu" slide-show 70 "$accept" "20 key 50" "45 down 80 250" "45 up 80 250" "55 down 400 250" "55 up 400 250"
python3 -c 'import sys
sys.path.insert(0, sys.argv[3])
import png_pixels
w, h, show = png_pixels.read(sys.argv[1])
w2, h2, grid = png_pixels.read(sys.argv[2])
# The whole screen is the picture: the bands of a.jpg, red at the left edge
# from the top to the bottom, where the grid has its title bar and buttons.
red = lambda p: p[0] > 50 and p[0] > 2 * p[1] and p[0] > 2 * p[2]
sys.exit(0 if red(show(5, 3)) and red(show(5, h - 3)) and not red(grid(5, 3)) else 1)' \
  "$out/viewers-slide-show.png" "$out/viewers-images.png" "$(dirname "$0")/../../support" ||
  fail "the slide show does not fill the screen with the first picture"

# ---- the documents and the file list
mkdir -p "$work/menu/text" "$work/menu/helpme/medical"
printf 'Tyre pressures\n\nFront 2.2 bar, rear 2.4 bar.\n' >"$work/menu/text/tyres.txt"
printf '<HTML><BODY><H1>Service</H1><P>Oil every <B>15 000 km</B>. <A HREF="tyres.txt">Tyres</A></BODY></HTML>' \
  >"$work/menu/text/service.html"
printf '<HTML><BODY><H2>First aid</H2><P>Call 112.</BODY></HTML>' >"$work/menu/helpme/medical/index.html"
run "$work/menu" documents 40 "$accept" "20 key 51"
opened "$work/menu/documents.err" CDocBrowser "the documents item did not open the document browser"
# The second cell: service.html (after the medical folder).
run "$work/menu" document-page 50 "$accept" "20 key 51" "30 down 143 50" "30 up 143 50"
opened "$work/menu/document-page.err" CHtmlBrowserGadget "the document did not open in the HTML browser"
run "$work/menu" file-list 40 "$accept" "20 key 52"
opened "$work/menu/file-list.err" CBrowseFiles "the itinerary to send did not open the file list"
# ---- the user manual from the help menu (with the guides feature)
copy "$work/help"
printf '[MainMenu]\nOpenAt=98\nTestPage=19542\n[Features]\n-KFeatureTiskel=1\n' >"$work/help/DebugSettings.ini"
typed="42 char 114
42 char 111
42 char 117
42 char 116
42 char 101"
run "$work/help" manual-results 70 "$accept" "20 key 49" "35 down 390 190" "35 up 390 190" "$typed" "50 key 13"
opened "$work/help/manual-results.err" CBrowseManualMatches "the typed words did not open the manual's results"
run "$work/help" manual-entry 80 "$accept" "20 key 49" "35 down 390 190" "35 up 390 190" "$typed" "50 key 13" \
  "65 down 200 37" "65 up 200 37"
opened "$work/help/manual-entry.err" CHtmlBrowserGadget "the first result did not open as a page"
python3 -c 'import sys
sys.path.insert(0, sys.argv[2])
import png_pixels
w, h, px = png_pixels.read(sys.argv[1])
red = sum(1 for y in range(0, h - 40) for x in range(w) if px(x, y)[0] > 180 and px(x, y)[1] < 60 and px(x, y)[2] < 60)
sys.exit(0 if red > 20 else 1)' "$out/viewers-manual-entry.png" "$(dirname "$0")/../../support" ||
  fail "the searched word is not marked in red on the manual's page"

echo "legal warning, about, copyright, images (thumbs.dat written once, one record renewed), slide show," \
  "documents, file list and the manual; pictures in $out/viewers-*.png"
