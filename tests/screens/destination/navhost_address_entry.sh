#!/usr/bin/env bash
# Navigating to an address through the desktop host on the Monaco demo data,
# typed and tapped from an input file as a user would: the main menu, plan a
# route, the selector's address entry, street and house number, the city
# "Mona", the street "Albert", the house number 5, which the street does not
# have, and the 4-6 offered in its place, confirmed. Each screen is left as
# a PNG (a run per screen, each on a fresh copy of the demo data): the menu,
# the selector, its address page, the city, the street, the house number
# typed and offered, and the driving view with the route planned.
#
# The selector's choice (its debug description) must lie within 30 m of the
# extract's "4-6 Avenue Albert II" (node at 43.7295225 N, 7.4160637 E; the
# destination tests read it from the extract itself), the driving view must
# show the route's colour where the start position's view shows none, and
# after a restart on the same data the city list offers Monaco and its
# street list Avenue Albert II before anything is typed. A street the
# extract gives no house numbers, Boulevard des Moulins, leads to "No house
# numbers" and its crossings.
#   navhost_address_entry.sh <navhost> <demo data folder> <input folder> <output folder>
set -u
navhost=$1 data=$2 inputs=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out" "$work/run"
printf '[LocationSelector]\nDescribeChoice=true\n[AddressEntry]\nDescribeRows=true\n' >"$work/run/DebugSettings.ini"

fresh() { rm -rf "$work/data" && cp -r "$data" "$work/data" || fail "cannot copy $data"; }
run() {  # <input> <frames> <png name>
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
    --frames "$2" --input "$1" --png "$out/navhost-destination-$3.png" >"$work/out" 2>"$work/err" ||
    fail "$3: exit $? ($(tail -3 "$work/err"))"
  grep -q "navhost: $2 frames run" "$work/out" || fail "$3: no frames"
}

# The route's colour on the driving view, as pixels of a PNG.
route_pixels() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat = 8, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height = struct.unpack('>II', body[:8])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
raw, stride, prev, count = zlib.decompress(idat), width * 3, bytearray(width * 3), 0
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b, c = prev[i], (prev[i - 3] if i >= 3 else 0)
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    # The map above the status bar.
    if y < height * 4 // 5:
        count += sum(1 for x in range(width) if tuple(line[x * 3:x * 3 + 3]) == (206, 101, 99))
    prev = line
print(count)
PY
}

address="$inputs/address-entry.input"
for step in 15:menu 35:selector 55:address-page 100:city 150:street 185:house-typed 200:house-offered; do
  fresh
  run "$address" "${step%%:*}" "${step#*:}"
done

# The whole entry, and the route it plans.
fresh
printf '0 key 0\n' >"$work/nothing.input"
run "$work/nothing.input" 60 start
before=$(route_pixels "$out/navhost-destination-start.png")
run "$address" 400 driving-view
choice=$(grep -a '^CLocationSelectorGadget: ' "$work/err" | tail -1)
echo "$choice"
[[ "$choice" =~ cancelled\ 0,\ \"Avenue\ Albert\ II\ 4-6,\ Monaco\"\ at\ ([0-9]+),([0-9]+), ]] ||
  fail "the selector chose no \"Avenue Albert II 4-6, Monaco\": $choice"
x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]}
metres=$(python3 -c "
import math
lat, lon = $y / 100000.0, $x / 100000.0
k = math.pi / 180
dx = (lon - 7.4160637) * k * math.cos((lat + 43.7295225) / 2 * k)
dy = (lat - 43.7295225) * k
print('%.1f' % (math.hypot(dx, dy) * 6371008.8))")
echo "the selector's place lies $metres m from the extract's 4-6 Avenue Albert II"
python3 -c "import sys; sys.exit(0 if $metres < 30 else 1)" || fail "$metres m from the address"
after=$(route_pixels "$out/navhost-destination-driving-view.png")
echo "route pixels: $before at the start, $after after navigating to the address"
[ "$before" -lt 100 ] && [ "$after" -gt 2000 ] || fail "the driving view shows no planned route"

# A restart on the same data: the recent city and street come first.
[ -s "$work/data/Monaco/recentaddresses.dat" ] || fail "no recent addresses saved"
recent="$inputs/recent-streets.input"
run "$recent" 80 recent-city
grep -aq '^CAddressBrowseCities: "": 1 rows: Monaco$' "$work/err" ||
  fail "the city list did not offer Monaco first: $(grep -a '^CAddressBrowseCities' "$work/err")"
run "$recent" 120 recent-street
streets=$(grep -a '^CAddressStreetBrowser: ' "$work/err" | tail -1)
echo "$streets"
[[ "$streets" == 'CAddressStreetBrowser: "": '*' rows: Avenue Albert II'* ]] ||
  fail "the street list did not offer Avenue Albert II first"

# A street without house numbers: its crossings.
fresh
sed -e 's/^130 char 65$/130 char 77/' -e 's/^131 char 108$/131 char 111/' -e 's/^132 char 98$/132 char 117/' \
    -e 's/^133 char 101$/133 char 108/' -e 's/^134 char 114$/134 char 105/' -e 's/^135 char 116$/135 char 110/' \
    -e '/^1[89][0-9] /d' -e '/^2[0-9][0-9] /d' "$address" >"$work/moulins.input"
run "$work/moulins.input" 175 no-house-numbers
crossings=$(grep -a '^CAddressCrossingBrowser: ' "$work/err" | tail -1)
echo "$crossings"
[[ "$crossings" == *'Allées des Boulingrins'* ]] || fail "no crossing with Allées des Boulingrins"
grep -aq '^CAddressStreetBrowser: "Moulin": [0-9]* rows: Boulevard des Moulins' "$work/err" ||
  fail "Moulin did not find Boulevard des Moulins first"
echo "pictures in $out/navhost-destination-*.png"
