#!/usr/bin/env bash
# The desktop host on Monaco fed by the receiver stand-in (tools/tmcpeer):
# navhost headless on a copy of the demo data, virtual time, NAV_TMC_RECEIVER
# naming the peer's port, a route planned from the debug settings across
# Boulevard des Moulins. The peer first serves a jam on the boulevard (the
# driving view's traffic bar shows it on the route ahead), then, from its
# second request on, also a closure further along. The car stands where
# its route starts: standing, it is on its route, and the traffic re-plan
# check starts the re-planner's better-route check (the first, for the jam,
# finds the same route; the next comes 90 s after it, for the closure). The
# re-planner asks the driver, the driver takes the new route ('Y' on the
# question) and the route is planned around the closure (no incident left
# ahead). The pictures before and after are left for a person to look at.
#   navhost_tmc_peer.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
cat >"$work/jam.json" <<'JSON'
[{"number": 20, "table": "MC1", "location": 102, "extent": 1, "direction": 0, "kind": 1, "speed1": 8,
  "delay": 3, "events": [{"code": 101, "type": 9, "value": 5, "exponent": 2}]}]
JSON
cat >"$work/closure.json" <<'JSON'
[{"number": 20, "table": "MC1", "location": 102, "extent": 1, "direction": 0, "kind": 1, "speed1": 8,
  "delay": 3, "events": [{"code": 101, "type": 9, "value": 5, "exponent": 2}]},
 {"number": 21, "table": "MC1", "location": 104, "extent": 1, "direction": 0, "kind": 8, "long_lived": 1,
  "events": [{"code": 401, "type": 255}]}]
JSON
python3 "$source/tools/tmcpeer/tmcpeer.py" --port 0 --port-file "$work/port" --log "$work/peer.log" \
    --incidents "$work/jam.json" --then "$work/closure.json" --after 1 &
peer=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the peer did not start"
port=$(cat "$work/port")
printf '[RouteStatus]\nDestination="743050,4374650"\n[Features]\n-KFeaturePanelLayout=0\n' >"$work/DebugSettings.ini"
# The route summary finished, then key code 15 every 20 frames: the
# question's affirmative answer, which the driving view leaves alone.
{
  printf '40 key 13\n'
  for f in $(seq 300 20 2400); do printf '%d key 15\n' "$f"; done
} >"$work/finish.input"
# The warning shows once the route status screen over it is finished.
legal_warning_accepted "$work/finish.input" 480x272 42
NAV_TMC_RECEIVER=127.0.0.1:$port "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work" \
    --start 742450,4373900 --frames 2400 --input "$work/finish.input" --png "$work/shot.png" --png-at 250,2399 \
    >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
cp "$work/shot-250.png" "$pictures/navhost-tmc-jam.png"
cp "$work/shot-2399.png" "$pictures/navhost-tmc-closure.png"
grep '^CEnvironmentTraffic' "$work/err"
grep -q '"event": "greeting", "version": 65537, "identity": \[1, 1\]' "$work/peer.log" || fail "no greeting at the peer"
requests=$(grep -c '"event": "received", "id": 40' "$work/peer.log")
[ "$requests" -ge 3 ] || fail "only $requests traffic requests reached the peer"
grep -q '^CEnvironmentTraffic: 1 incidents (0 closures), 1 on the route ahead$' "$work/err" ||
  fail "the jam was never on the route ahead"
grep -q '^CEnvironmentTraffic: 2 incidents (1 closures), 0 on the route ahead$' "$work/err" ||
  fail "the route was not planned around the closure"
# The routes: the first, then the better-route check's; none planned from
# off the route while the car stood at its start.
routes=$(sed -n 's/^CEnvironmentPlanning: route assigned, kind \([0-9]*\),.*/\1/p' "$work/err" | tr '\n' ' ')
echo "routes by kind: $routes"
[ "$(echo $routes | wc -w)" -eq 2 ] && [ "${routes% }" != "${routes#* }" ] && [ "$(echo $routes | cut -d' ' -f2)" = 13 ] ||
  fail "the standing car's routes, by kind: $routes (the first, then the better-route check's)"
PYTHONPATH="$source/tests/support" python3 - "$pictures/navhost-tmc-jam.png" "$pictures/navhost-tmc-closure.png" <<'PY' ||
import sys
from png_pixels import read
def marks(path):
    # The traffic bar at the right edge: the incident's mark is coloured
    # (not the bar's greys and the map's whites and yellows).
    w, h, pixel = read(path)
    n = 0
    for y in range(0, h - 60):
        for x in range(w - 26, w):
            r, g, b = pixel(x, y)
            if r > 150 and g < 120 and b < 120:
                n += 1
    return n
jam, after = marks(sys.argv[1]), marks(sys.argv[2])
print('traffic bar: %d incident pixels with the jam ahead, %d after the re-plan' % (jam, after))
assert jam > 20, 'no incident in the traffic bar'
assert after < jam, 'the incident stayed in the traffic bar'
PY
  fail "the traffic bar"
echo "pictures: $pictures/navhost-tmc-jam.png $pictures/navhost-tmc-closure.png"
