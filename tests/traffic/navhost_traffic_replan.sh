#!/usr/bin/env bash
# A closure reported while the car drives its route, in the desktop host on
# Monaco: the route is planned from the debug settings (from where the GPS
# puts the car to the top of Boulevard des Moulins), tracegen drives that
# way, and the receiver stand-in (tools/tmcpeer) reports nothing at first,
# then, from its second request on, a closure on the boulevard ahead. The
# traffic manager's re-plan check starts the re-planner's better-route
# check, the re-planner asks the driver (the re-planning preference's
# default: ask), the driver takes the new route ('Y' on the question), and
# the new route leaves the closure out; the car never left its route, so no
# re-plan from off the route was made. The question and the route after it
# are left as pictures for a person to look at.
#   navhost_traffic_replan.sh <navhost> <tracegen> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 tracegen=$2 data=$3 source=$4 pictures=$5
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
from=${FROM:-743043,4374141} to=${TO:-744229,4375158} closed=${CLOSED:-612}
# At 25 km/h the closure's update comes some 30 s before the next
# announcement: the re-planner asks only away from a manoeuvre, and a
# question put off past the turn where the new route leaves finds the car
# off that route (faster, and the kilometre announcements' earlier near
# warning, left it too little time).
"$tracegen" "$work/data/Monaco" --from "$from" --to "$to" --speed ${SPEED:-25} --seed 3 \
    --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
printf '[]\n' >"$work/none.json"
cat >"$work/closure.json" <<'JSON'
[{"number": 21, "table": "MC1", "location": LOCATION, "extent": 1, "direction": 0, "kind": 8, "long_lived": 1,
  "events": [{"code": 401, "type": 255}]}]
JSON
sed -i "s/LOCATION/$closed/" "$work/closure.json"
python3 "$source/tools/tmcpeer/tmcpeer.py" --port 0 --port-file "$work/port" --log "$work/peer.log" \
    --incidents "$work/none.json" --then "$work/closure.json" --after 1 &
peer=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the peer did not start"
port=$(cat "$work/port")
printf '[RouteStatus]\nDestination="%s"\n[Features]\n-KFeaturePanelLayout=0\n' "$to" >"$work/DebugSettings.ini"
# Finished on the route summary, then key code 15 every 20 frames: the
# question's affirmative answer, which the driving view leaves alone (it
# only sets the volume while the volume slider is shown).
{
  printf '60 key 13\n'
  for f in $(seq 200 20 1200); do printf '%d key 15\n' "$f"; done
} >"$work/drive.input"
shots=$(seq -s, 200 5 1200)
NAV_TMC_RECEIVER=127.0.0.1:$port "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work" \
    --gps "$work/drive.nmea" --frames 1200 --input "$work/drive.input" --png "$work/shot.png" --png-at "$shots" \
    >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
grep -E '^(CEnvironmentTraffic|CBetterRouteQuestion|CEnvironmentPlanning)' "$work/err" | uniq
# In order: the first route (from the first fix); the closure on it and the
# traffic re-plan the same update starts; the question; the route of the
# better-route check (kind 13), with no other route between (none from off
# the route: the car kept to it); the next update finds no closure ahead.
python3 - "$work/err" <<'PY' || fail "the traffic re-plan"
import re, sys
lines = [l.rstrip('\n') for l in open(sys.argv[1], errors='replace')
         if re.match(r'(CEnvironmentTraffic|CBetterRouteQuestion|CEnvironmentPlanning): ', l)]
def find(pattern, start=0):
    for i in range(start, len(lines)):
        if re.fullmatch(pattern, lines[i]): return i
    sys.exit('FAIL: no "%s" after line %d of the trace' % (pattern, start))
first = find(r'CEnvironmentPlanning: route assigned, kind \d+, \d+ m, \d+ nodes')
replan = find(r'CEnvironmentTraffic: re-plan for traffic \(better-route check\)', first)
find(r'CEnvironmentTraffic: 1 incidents \(1 closures\), 1 on the route ahead', replan)
asked = find(r'CBetterRouteQuestion: asked "A road on your route is closed\..*"', replan)
better = find(r'CEnvironmentPlanning: route assigned, kind 13, \d+ m, \d+ nodes', asked)
between = [l for l in lines[first + 1:better] if l.startswith('CEnvironmentPlanning: route assigned')]
assert not between, 'another route came first: %s' % between
after = find(r'CEnvironmentTraffic: \d+ incidents \(\d+ closures\), \d+ on the route ahead', better)
assert lines[after] == 'CEnvironmentTraffic: 1 incidents (1 closures), 0 on the route ahead', lines[after]
print('traffic re-plan: the route of the better-route check leaves the closure out')
PY
# The question's picture: the first shot with the dialog's answer buttons
# over the map (the affirmative and negative buttons' two colours side by
# side in the bottom band); the last shot: the car on the new route.
PYTHONPATH="$source/tests/support" python3 - "$work" "$pictures" "$shots" <<'PY' || fail "the pictures"
import os, shutil, sys
from png_pixels import read
work, pictures, shots = sys.argv[1], sys.argv[2], sys.argv[3].split(',')
def dialog(path):
    # The dialog covers the map: almost no map green in the middle band.
    w, h, pixel = read(path)
    green = sum(1 for y in range(60, h - 80, 4) for x in range(40, w - 40, 4)
                if pixel(x, y)[1] > 200 and pixel(x, y)[0] > 180 and pixel(x, y)[2] < 220)
    return green < 20
paths = [os.path.join(work, 'shot-%s.png' % f) for f in shots]
asked = next((i for i, p in enumerate(paths) if dialog(p)), None)
assert asked is not None, 'no picture shows the question'
answered = next((i for i in range(asked, len(paths)) if not dialog(paths[i])), None)
assert answered is not None, 'the question stayed'
# The new route a second on, once the view has drawn it.
after = paths[min(answered + 4, len(paths) - 1)]
shutil.copy(paths[asked], os.path.join(pictures, 'navhost-traffic-replan-question.png'))
shutil.copy(after, os.path.join(pictures, 'navhost-traffic-replan-after.png'))
print('the question in %s, the new route in %s' % (os.path.basename(paths[asked]), os.path.basename(after)))
PY
echo "pictures: $pictures/navhost-traffic-replan-question.png $pictures/navhost-traffic-replan-after.png"
