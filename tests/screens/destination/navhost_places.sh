#!/usr/bin/env bash
# The stored places through the desktop host on the Monaco demo data, typed
# and tapped from input files as a user would (each run on the data the
# one before left):
#  1. a favourite added from the current position at the Casino (Add
#     favourite, My location, its name "Harbour", not as home);
#  2. renamed to "Port Hercule" (its capitals as typed) in the favourite stepper that Maintain
#     favourites opens;
#  3. navigated to from Rue Princesse Antoinette through the selector's
#     favourites; the route's instructions in the instruction browser, the
#     route stepper on each of them with its map preview, back to the
#     browser on the page of the last one, and the route stepper straight
#     from the menu;
#  4. the itinerary: the favourite and the current position added, saved
#     under the name offered; after a restart the stops are read back and
#     saving under the same name asks before it overwrites.
# Every step is left as a PNG. The menu opens on its third main page
# ([MainMenu] OpenAt=12), the page with Add favourite and Use itinerary.
#   navhost_places.sh <navhost> <demo data folder> <input folder> <output folder>
set -u
navhost=$1 data=$2 inputs=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out" "$work/run"
# Word 5 clear: the map browser's first-use tutorial was seen before.
printf '[MainMenu]\nOpenAt=12\n[LocationSelector]\nDescribeChoice=true\n[MapBrowse]\nWord5=0\n' >"$work/run/DebugSettings.ini"
rm -rf "$work/data" && cp -r "$data" "$work/data" || fail "cannot copy $data"
rm -f "$work/data/Monaco/favourites.dat" "$work/data/Monaco/recentdestinations.dat"
casino=742760,4373970
antoinette=742000,4373500

run() {  # <input> <frames> <start> <png name> [png-at]
  local at=()
  [ $# -ge 5 ] && at=(--png-at "$5")
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start "$3" --frames "$2" \
    --input "$inputs/$1" --png "$out/navhost-places-$4.png" "${at[@]}" >"$work/out" 2>"$work/err" ||
    fail "$4: exit $? ($(tail -3 "$work/err"))"
  grep -q "navhost: $2 frames run" "$work/out" || fail "$4: no frames"
}

# Pixels of a colour ("r,g,b") in the top four fifths of a PNG: the
# route's colour on the driving view (206,101,99) and on the previews
# (156,0,0).
route_pixels() {
  PYTHONPATH="$(dirname "$0")/../../support" python3 - "$1" "$2" <<'PY'
import sys
from png_pixels import read
width, height, pixel = read(sys.argv[1])
colour = tuple(int(v) for v in sys.argv[2].split(','))
print(sum(1 for y in range(height * 4 // 5) for x in range(width) if pixel(x, y) == colour))
PY
}

# 1. Added at the Casino.
run favourite-add.input 130 "$casino" favourite-added 30,50,90
[ -s "$work/data/Monaco/favourites.dat" ] || fail "no favourites saved"
# 2. Renamed in its stepper.
run favourite-rename.input 270 "$casino" favourite-renamed 160,220
# 3. Navigated to, and the route's instructions.
run favourite-navigate.input 1000 "$antoinette" favourite-navigate 120,290,400,470,530,590,650,710,770,800,990
choice=$(grep -a '^CLocationSelectorGadget: ' "$work/err" | head -1)
echo "$choice"
[[ "$choice" =~ cancelled\ 0,\ \"Port\ Hercule\"\ at\ ([0-9]+),([0-9]+), ]] || fail "the selector chose no \"Port Hercule\""
metres=$(python3 -c "
import math
x, y = ${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}
k = math.pi / 180
dx = (x - 742760) / 100000.0 * k * math.cos(43.7397 * k)
dy = (y - 4373970) / 100000.0 * k
print('%.1f' % (math.hypot(dx, dy) * 6371008.8))")
echo "the favourite lies $metres m from where it was added"
python3 -c "import sys; sys.exit(0 if $metres < 60 else 1)" || fail "the favourite lies $metres m from the Casino"
p=navhost-places-favourite-navigate
route=$(route_pixels "$out/$p-290.png" 206,101,99)
echo "route pixels on the driving view: $route"
[ "$route" -gt 500 ] || fail "the driving view shows no route to the favourite"
previous=""
for f in 470 530 590 650 710 770; do
  pixels=$(route_pixels "$out/$p-$f.png" 156,0,0)
  sum=$(md5sum <"$out/$p-$f.png")
  echo "route stepper at frame $f: $pixels route pixels"
  [ "$pixels" -gt 100 ] || fail "the route stepper at frame $f shows no route"
  [ "$sum" != "$previous" ] || fail "the route stepper did not page at frame $f"
  previous=$sum
done
# 4. The itinerary, saved and read back after a restart.
run itinerary.input 250 "$antoinette" itinerary 50,110,170,210
files=("$work/data/itn/"*.itn)
[ ${#files[@]} -eq 1 ] && [ -s "${files[0]}" ] || fail "no itinerary file written: $(ls "$work/data/itn")"
echo "written: $(basename "${files[0]}")"
python3 - "${files[0]}" <<'PY' || fail "the itinerary file is not as saved"
import sys
lines = open(sys.argv[1], 'rb').read().decode('utf-8').split('\r\n')
assert lines[0] == 'ITINERARY 1', lines[0]
stops = [l.split('\t') for l in lines[1:] if l]
assert len(stops) == 2, stops
assert stops[0][3] == 'Port Hercule' and stops[0][2] == '2', stops[0]
assert stops[1][3].startswith('N 43'), stops[1]
print('stops:', [s[3] for s in stops])
PY
case "$(basename "${files[0]}")" in *[/\\:.,?*\"\;\<\>%^=\ ]*.itn) fail "the default name is not safe";; esac
before=$(md5sum <"${files[0]}")
run itinerary-again.input 140 "$antoinette" itinerary-again 50,110
files=("$work/data/itn/"*.itn)
[ ${#files[@]} -eq 1 ] || fail "the overwrite made a second file"
echo "pictures in $out/navhost-places-*.png"
