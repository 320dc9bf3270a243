#!/usr/bin/env bash
# The desktop host on the demo data without its map (the Monaco folder and
# the current-map file taken away): the driving view says over its empty map
# that no map was found and where maps go, and the address entry's city list
# says "No maps found", not "No cities found". The pictures are left for a
# person to look at.
#   navhost_no_map.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"
rm -rf "$work/data/Monaco" "$work/data/CurrentMap.dat"
printf '[UserInterface]\nDescribeScreens=true\n' >"$work/run/DebugSettings.ini"
# A tap on the map opens the main menu; plan route, go to address, street
# and house number: the city list.
cat >"$work/city.input" <<'INPUT'
20 down 240 100
21 up 240 100
50 down 88 72
51 up 88 72
80 down 392 72
81 up 392 72
110 down 352 72
111 up 352 72
INPUT
legal_warning_accepted "$work/city.input"
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 743350,4374450 --frames 150 \
    --input "$work/city.input" --png-at 15 --png "$pictures/navhost-no-map-city.png" >"$work/out" 2>"$work/err" ||
  fail "exit $? ($(tail -3 "$work/err"))"
mv "$pictures/navhost-no-map-city-15.png" "$pictures/navhost-no-map.png"
grep -a -E -q '(^|=T=)name=S=CAddressBrowseCities$' "$work/err" || fail "the city list did not open"
grep -a -E -q '(^|=T=)text=S=No maps found$' "$work/err" || fail "the city list does not say that there is no map"
grep -a -E -q '(^|=T=)text=S=No cities found$' "$work/err" && fail "the city list says \"No cities found\""
PYTHONPATH="$source/tests/support" python3 - "$pictures/navhost-no-map.png" <<'PY' || fail "the driving view"
import sys
from png_pixels import read
# The notice over the empty map: a box in the bars' blue with its text,
# where the map without a map is a plain grey.
w, h, pixel = read(sys.argv[1])
box = sum(1 for y in range(40, 210) for x in range(40, 440) if pixel(x, y)[2] > pixel(x, y)[0] + 40)
print('the no-map notice: %d pixels of its box' % box)
assert box > 20000, 'no notice over the empty map'
PY
echo "pictures: $pictures/navhost-no-map.png $pictures/navhost-no-map-city.png"
echo "PASS"
