#!/usr/bin/env bash
# The traffic menu in the desktop host on Monaco with the receiver stand-in
# (tools/tmcpeer) attached and three incidents: a tap on the driving view's
# traffic bar opens it; on its first opening two tutorials come first (the
# one of traffic over a data connection, then the receiver's, as the vehicle
# stands without a route), Back takes each away, and the menu
# shows the items for an attached receiver with traffic not yet switched on
# ("Turn on traffic", "Browse map", "Update traffic", "Help", "Traffic
# preferences") with their icons. Back leaves it for the driving view. The
# picture is left for a person to look at.
#   navhost_traffic_menu.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"
cat >"$work/three.json" <<'JSON'
[{"number": 1, "table": "MC1", "location": 100, "extent": 8, "direction": 0, "kind": 1,
  "speed1": 10, "delay": 6, "length": 1, "events": [{"code": 101, "type": 255}]},
 {"number": 2, "table": "MC1", "location": 200, "extent": 5, "direction": 0, "kind": 8, "long_lived": 1,
  "events": [{"code": 401, "type": 255}]},
 {"number": 3, "table": "MC1", "location": 800, "extent": 4, "direction": 0, "kind": 2,
  "speed1": 30, "delay": 2, "length": 1, "events": [{"code": 701, "type": 255}]}]
JSON
printf '[Features]\n-KFeaturePanelLayout=0\n' >"$work/run/DebugSettings.ini"
# Frame 200 a tap on the traffic bar, Back at 230 and 260 for the
# tutorials, the menu's picture at 300, Back at 320, the driving view again
# at 380.
printf '200 down 468 100\n202 up 468 100\n230 key 27\n260 key 27\n320 key 27\n' >"$work/input"
legal_warning_accepted "$work/input"
python3 "$source/tools/tmcpeer/tmcpeer.py" --port 0 --port-file "$work/run/port" --log "$work/run/peer.log" \
    --incidents "$work/three.json" &
peer=$!
for _ in $(seq 100); do [ -s "$work/run/port" ] && break; sleep 0.05; done
[ -s "$work/run/port" ] || fail "the peer did not start"
NAV_TMC_RECEIVER=127.0.0.1:$(cat "$work/run/port") "$navhost" --headless --virtual-time --data "$work/data" \
    --workdir "$work/run" --start 742600,4374050 --frames 381 --input "$work/input" --png "$work/run/shot.png" \
    --png-at 190,300,380 >"$work/run/out" 2>"$work/run/err" || fail "exit $? ($(tail -5 "$work/run/err"))"
grep -q '^CEnvironmentTraffic: 3 incidents (1 closures)' "$work/run/err" || fail "the three incidents never arrived"
grep -q 'Adding gadget CTutorialGadget' "$work/run/err" || fail "no traffic tutorial on the menu's first opening"
cp "$work/run/shot-300.png" "$pictures/navhost-traffic-menu.png"
PYTHONPATH="$source/tests/support" python3 - "$work/run" <<'PY' || fail "the traffic menu on the pictures"
import sys
from png_pixels import read
run = sys.argv[1]
def green(frame):
    # The map's light greens above the bottom bar: the driving view's, none
    # on the menu's page.
    w, h, pixel = read('%s/shot-%d.png' % (run, frame))
    n = 0
    for y in range(20, h - 50):
        for x in range(0, w - 30):
            r, g, b = pixel(x, y)
            if g > 190 and r > 150 and b > 150 and g > b: n += 1
    return n
counts = {frame: green(frame) for frame in (190, 300, 380)}
print('light green map pixels: driving view %d, traffic menu %d, driving view after Back %d'
      % (counts[190], counts[300], counts[380]))
assert counts[300] * 10 < counts[190], 'the traffic menu is not shown'
assert counts[190] > 5000 and counts[380] > 5000, 'the driving view is not shown before and after'
# The items' icons: the blue-framed squares with their light insides in the
# top row (five items, the first two rows' first three columns).
w, h, pixel = read(run + '/shot-300.png')
for cx, cy in ((88, 52), (240, 52), (392, 52), (88, 158), (240, 158)):
    light = sum(1 for y in range(cy - 20, cy + 20) for x in range(cx - 20, cx + 20) if min(pixel(x, y)) > 200)
    assert light > 60, 'no icon at %d,%d' % (cx, cy)
PY
echo "picture: $pictures/navhost-traffic-menu.png"
