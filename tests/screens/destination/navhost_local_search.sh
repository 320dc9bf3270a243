#!/usr/bin/env bash
# Local search through the desktop host on the Monaco demo data against the
# online stand-in (tools/servicestub, loopback), which answers from the
# map's own points of interest (listed here with tools/poifind): the
# navigate-to selector's Search button, the privacy question accepted, Search
# near you, "Restaurant" typed on the on-screen keyboard, the restaurants
# nearest first, the second one opened in the stepper beside the map (the
# panel form of this device: the result in a panel, a bar of four buttons),
# its details page from the panel's Show info, Back, the bar's Select: the
# route to it planned and driven in the driving view. Every step is left as
# a PNG.
#   navhost_local_search.sh <navhost> <poifind> <demo data folder> <source folder> <input> <picture folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 poifind=$2 data=$3 source=$4 input=$5 pictures=$6
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
# The unit's identity, which the stand-in derives the session's key from.
sim_card "$work/data" NAVHOST82

# The stand-in's places: the map's named points of a few categories, the
# category's name as the word they are found by.
centre=742300,4373500  # the harbour, where the unit stands
for category in Restaurant "Petrol station" Pharmacy "Police station" Hospital "Parking garage"; do
  "$poifind" "$data/Monaco" --near "$centre" --radius 20000 --count 100 --category "$category" ||
    fail "poifind: $category"
done >"$work/pois.txt"
python3 - "$work/pois.txt" "$work/places.jsonl" <<'PY' || fail "the places list"
import json, sys
n = 0
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    for line in open(sys.argv[1], encoding='utf-8'):
        f = line.rstrip('\n').split('\t')
        if len(f) < 4 or f[2] == '(unnamed)':
            continue
        lon, lat = (int(round(float(v) * 100000)) for v in f[3].split(','))
        out.write(json.dumps({'id': 'p%d' % n, 'name': f[2], 'lon': lon, 'lat': lat,
                              'phone': f[4] if len(f) > 4 else '', 'category': f[1].lower()}) + '\n')
        n += 1
assert n > 50, n
PY
# The second nearest restaurant, the one the script chooses.
expected=$(python3 - "$work/places.jsonl" "$centre" <<'PY'
import json, math, sys
x0, y0 = (int(v) for v in sys.argv[2].split(','))
k = math.pi / 180 / 100000.0
def metres(p):
    return 6371000.0 * math.hypot((p['lon'] - x0) * k * math.cos(y0 * k), (p['lat'] - y0) * k)
found = sorted((p for p in map(json.loads, open(sys.argv[1], encoding='utf-8')) if p['category'] == 'restaurant'),
               key=lambda p: (metres(p), p['id']))
print('%s\t%d\t%d\t%d' % (found[1]['name'], found[1]['lon'], found[1]['lat'], len(found)))
PY
)
IFS=$'\t' read -r name lon lat restaurants <<<"$expected"
echo "the second nearest of $restaurants restaurants: $name at $lon,$lat"

python3 "$source/tools/servicestub/servicestub.py" --port 0 --places "$work/places.jsonl" --port-file "$work/port" \
    --log "$work/stub.log" --service-key K3yOf8Ch --token-key T0kenK3y --prelogin-key Pr3L0gin \
    --sim "$work/data/SIMCARD/Mobility.sim" >"$work/stub.out" 2>&1 &
stub=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the stand-in did not start ($(cat "$work/stub.out"))"
port=$(cat "$work/port")
printf 'K3yOf8Ch\nT0kenK3y\nPr3L0gin\n' >"$work/data/servicekey.txt"
printf '127.0.0.1:%s\n/proxy/directory.php\n' "$port" >"$work/data/servicediscovery.txt"
printf '127.0.0.1:%s\n/services/directory.php\n' "$port" >"$work/data/ambroskdiscovery.txt"
printf '[Features]\nAmbrosk=1\nPlimsey=1\n[LocationSelector]\nDescribeChoice=true\n' >"$work/DebugSettings.ini"

# Frames at which the pictures are taken (see the input file).
shots=(entry:715 results:2699 stepper:2899 details:4399 summary:5999 driving:6199)
at=$(IFS=,; for s in "${shots[@]}"; do printf '%s,' "${s#*:}"; done)
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work" --start "$centre" --frames 6200 \
    --input "$input" --png "$work/shot.png" --png-at "${at%,}" >"$work/out" 2>"$work/err" ||
  fail "exit $? ($(tail -5 "$work/err"))"
grep -q "navhost: 6200 frames run" "$work/out" || fail "no frames"
for s in "${shots[@]}"; do
  cp "$work/shot-${s#*:}.png" "$pictures/navhost-localsearch-${s%%:*}.png" || fail "no picture at frame ${s#*:}"
done
if grep -aq "runtime error\|ERROR: AddressSanitizer" "$work/err"; then
  grep -a -A12 "runtime error\|ERROR: AddressSanitizer" "$work/err" | head -30
  fail "the sanitizers found a fault"
fi

# The screens on the way, in order.
previous=0
for screen in CLocationSelectorGadget CTask_PrivacyMenus CPlimseySearchGadget CSearchResultGadget \
    CTask_PlimseyServiceCall CSearchResultStepper CTask_PlimseyDetails CTask_PlanRoute; do
  line=$(grep -an "Adding gadget $screen\$" "$work/err" | head -1 | cut -d: -f1)
  [ -n "$line" ] || fail "no $screen on the way"
  [ "$line" -gt "$previous" ] || fail "$screen came before the screen it follows"
  previous=$line
done
# The back end was asked: the search for the typed text around the unit's
# position (the start on its road, within some 100 m of the harbour point)
# in the map's country, a page of six; the next page in the background; the
# details page.
around="7:43734[0-9][0-9],8:7423[0-9][0-9]"
grep -Eq "\{0:1,1:2,2:'Restaurant',3:'MCO',4:'EN',5:6,6:0,$around,9:true\}" "$work/stub.log" ||
  fail "no first search for Restaurant ($(grep -o "\[16/session[^]]*\]" "$work/stub.log" | head -3))"
grep -Eq "\{0:1,1:2,2:'Restaurant',3:'MCO',4:'EN',5:6,6:6,$around,9:false\}" "$work/stub.log" ||
  fail "no background page from the seventh result on"
grep -q "\[16/session/ok {5:4,16:{0:2," "$work/stub.log" || fail "no details request"
# The selector chose the restaurant, snapped to the map.
choice=$(grep -a '^CLocationSelectorGadget: ' "$work/err" | head -1)
echo "$choice"
[[ "$choice" =~ cancelled\ 0,\ \"([^\"]+)\"\ at\ ([0-9]+),([0-9]+), ]] || fail "the selector chose nothing"
[ "${BASH_REMATCH[1]}" = "$name" ] || fail "the selector chose \"${BASH_REMATCH[1]}\", not \"$name\""
metres=$(python3 -c "
import math
k = math.pi / 180 / 100000.0
print('%.0f' % (6371000.0 * math.hypot((${BASH_REMATCH[2]} - $lon) * k * math.cos($lat * k), (${BASH_REMATCH[3]} - $lat) * k)))")
echo "chosen point: $metres m from the restaurant"
[ "$metres" -lt 100 ] || fail "the chosen point lies $metres m from the restaurant"

# What the screens show.
PYTHONPATH="$source/tests/support" python3 - "$pictures" <<'PY' || fail "the pictures"
import sys
from png_pixels import read
folder = sys.argv[1]
def count(name, box, test):
    w, h, pixel = read('%s/navhost-localsearch-%s.png' % (folder, name))
    return sum(1 for y in range(box[1], box[3]) for x in range(box[0], box[2]) if test(pixel(x, y)))
checks = [
    # The typed text in the entry field above the keyboard.
    ('entry', (5, 25, 200, 50), lambda p: max(p) < 80, 60, 'typed text'),
    # Six rows of results: light rows, the first one focused, names in them.
    ('results', (0, 15, 415, 225), lambda p: p == (255, 255, 206), 30000, 'result rows'),
    ('results', (0, 15, 415, 225), lambda p: p == (49, 101, 206), 5000, 'the focused row'),
    ('results', (0, 15, 415, 225), lambda p: max(p) < 80, 1500, 'row texts'),
    # The stepper's map preview left of its panel: land, the harbour's
    # water and the chosen result's marker in the focus blue; the light
    # panel at the right with the result's name and its buttons.
    ('stepper', (0, 20, 315, 245), lambda p: p == (206, 255, 206), 10000, 'land on the preview'),
    ('stepper', (0, 20, 315, 245), lambda p: p == (165, 170, 255), 10000, 'water on the preview'),
    ('stepper', (0, 20, 315, 245), lambda p: p == (49, 101, 206), 80, "the chosen result's marker"),
    ('stepper', (322, 20, 475, 245), lambda p: min(p) > 230, 15000, 'the result panel'),
    ('stepper', (322, 40, 475, 100), lambda p: max(p) < 80, 300, "the result's name in the panel"),
    # The details page: a light page with its labels.
    ('details', (0, 20, 480, 230), lambda p: min(p) > 200, 40000, 'the details page'),
    ('details', (0, 20, 480, 100), lambda p: max(p) < 80, 300, 'the details labels'),
    # The driving view: the route drawn towards the restaurant.
    ('driving', (0, 0, 455, 215), lambda p: p == (156, 0, 0), 300, 'the route on the driving view'),
]
bad = 0
for name, box, test, least, what in checks:
    n = count(name, box, test)
    print('%s: %s: %d pixels' % (name, what, n))
    if n < least:
        print('  fewer than %d' % least)
        bad += 1
sys.exit(1 if bad else 0)
PY
echo "pictures: $pictures/navhost-localsearch-*.png"
