#!/usr/bin/env bash
# Traffic on the moving map and in the map browser, in the desktop host on
# Monaco fed by the receiver stand-in (tools/tmcpeer): three incidents (a
# jam on Boulevard des Moulins, a closure on Boulevard Princesse Charlotte,
# slow traffic on Boulevard Albert 1er) over the driving view in 3D, then
# the map browser opened from the main menu's "Browse map" with traffic
# shown (it also leaves the view in 2D: [MapBrowse] Word659=1; Word5=0 as for
# a user who has seen the browser's first-use tutorial), zoomed in
# by the wheel, a tap on the closure's icon that opens its traffic
# information (the vehicle on its map preview), and after "Finished" the
# driving view in 2D. The same run
# against a peer without incidents is the baseline: the jam's pale red fill
# and its red arrow heads are on the pictures only with the incidents, and
# the 2D arrows move from one frame to the next. The pictures are left for
# a person to look at.
#   navhost_traffic_map.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
cat >"$work/three.json" <<'JSON'
[{"number": 1, "table": "MC1", "location": 100, "extent": 8, "direction": 0, "kind": 1,
  "speed1": 10, "delay": 6, "length": 1, "events": [{"code": 101, "type": 255}]},
 {"number": 2, "table": "MC1", "location": 200, "extent": 5, "direction": 0, "kind": 8, "long_lived": 1,
  "events": [{"code": 401, "type": 255}]},
 {"number": 3, "table": "MC1", "location": 800, "extent": 4, "direction": 0, "kind": 2,
  "speed1": 30, "delay": 2, "length": 1, "events": [{"code": 701, "type": 255}]}]
JSON
echo '[]' >"$work/none.json"
printf '[Features]\n-KFeaturePanelLayout=0\n[MainMenu]\nOpenAt=11\n[MapBrowse]\nWord659=1\nWord5=0\n' >"$work/DebugSettings.ini"
# Frame 250 the main menu's "Browse map", five wheel steps in; with the
# incidents frame 480 a tap on the closure's icon opens its traffic
# information, whose "Finished" at frame 600 closes the browser with it;
# without them the browser's own "Finished" at frame 640. Then the driving
# view, in 2D.
zoom='250 mainmenu\n300 wheel -1\n320 wheel -1\n340 wheel -1\n360 wheel -1\n380 wheel -1\n'
printf "$zoom"'480 down 239 100\n482 up 239 100\n600 down 395 250\n602 up 395 250\n' \
  >"$work/traffic.input"
printf "$zoom"'640 down 420 250\n642 up 420 250\n' >"$work/baseline.input"
legal_warning_accepted "$work/traffic.input"
legal_warning_accepted "$work/baseline.input"

# run <name> <incidents file>: pictures <name>-240 (3D), -470 (browser),
# -560 (the traffic information), -748 and -749 (2D).
run() {
  # Each run on its own copy of the data: the browser leaves the view in 2D.
  rm -rf "$work/data.run"; cp -a "$work/data" "$work/data.run"
  local name=$1 incidents=$2
  mkdir -p "$work/$name"
  cp "$work/DebugSettings.ini" "$work/$name/"
  python3 "$source/tools/tmcpeer/tmcpeer.py" --port 0 --port-file "$work/$name/port" --log "$work/$name/peer.log" \
      --incidents "$incidents" &
  peer=$!
  for _ in $(seq 100); do [ -s "$work/$name/port" ] && break; sleep 0.05; done
  [ -s "$work/$name/port" ] || fail "$name: the peer did not start"
  NAV_TMC_RECEIVER=127.0.0.1:$(cat "$work/$name/port") "$navhost" --headless --virtual-time --data "$work/data.run" \
      --workdir "$work/$name" --start 742600,4374050 --frames 750 --input "$work/$name.input" \
      --png "$work/$name/shot.png" --png-at 240,470,560,748,749 >"$work/$name/out" 2>"$work/$name/err" ||
    fail "$name: exit $? ($(tail -5 "$work/$name/err"))"
  kill "$peer" 2>/dev/null
  wait "$peer" 2>/dev/null
  peer=
}
run traffic "$work/three.json"
run baseline "$work/none.json"
grep -q '^CEnvironmentTraffic: 3 incidents (1 closures)' "$work/traffic/err" || fail "the three incidents never arrived"
grep -q 'Adding gadget CMapBrowseGadget' "$work/traffic/err" || fail "the map browser did not open"
cp "$work/traffic/shot-240.png" "$pictures/navhost-traffic-3d.png"
cp "$work/traffic/shot-470.png" "$pictures/navhost-traffic-browser.png"
cp "$work/traffic/shot-560.png" "$pictures/navhost-traffic-info.png"
cp "$work/traffic/shot-749.png" "$pictures/navhost-traffic-2d.png"
grep -q 'Adding gadget CTrafficInfoGadget' "$work/traffic/err" || fail "the tap on the icon opened no traffic information"
PYTHONPATH="$source/tests/support" python3 - "$work" <<'PY' || fail "the traffic on the pictures"
import sys
from png_pixels import read
work = sys.argv[1]
def marks(path):
    # The map area (without the bottom bar and the right column): the jam's
    # pale red fill and the red of its arrow heads.
    w, h, pixel = read(path)
    fill = arrows = 0
    points = set()
    for y in range(0, h - 60):
        for x in range(0, w - 30):
            r, g, b = pixel(x, y)
            if r > 240 and 130 < g < 200 and 130 < b < 200:
                fill += 1
            if r > 240 and g < 20 and b < 20:
                arrows += 1
                points.add((x, y))
    return fill, arrows, points
for frame, what in (('240', 'driving view in 3D'), ('470', 'map browser'), ('749', 'driving view in 2D')):
    with_traffic = marks('%s/traffic/shot-%s.png' % (work, frame))
    without = marks('%s/baseline/shot-%s.png' % (work, frame))
    print('%s: %d pale red and %d red pixels with the incidents, %d and %d without'
          % (what, with_traffic[0], with_traffic[1], without[0], without[1]))
    assert with_traffic[0] >= without[0] + 40, 'no flow line fill in the ' + what
    if frame != '470':
        assert with_traffic[1] >= without[1] + 40, 'no arrow heads in the ' + what
# The arrows move on from frame to frame.
a, b = marks(work + '/traffic/shot-748.png')[2], marks(work + '/traffic/shot-749.png')[2]
print('2D arrows: %d red pixels moved between two frames' % len(a ^ b))
assert len(a ^ b) > 10, 'the arrows stand still'
# The traffic information's map preview: the closure's grey and the vehicle
# marker's turquoise (0x30CFCC) beside it.
w, h, pixel = read(work + '/traffic/shot-560.png')
vehicle = sum(1 for y in range(20, h - 80) for x in range(0, w)
              if abs(pixel(x, y)[0] - 0x30) < 24 and abs(pixel(x, y)[1] - 0xCF) < 24 and abs(pixel(x, y)[2] - 0xCC) < 24)
print('traffic information: %d vehicle-marker pixels in the preview' % vehicle)
assert vehicle > 20, 'no vehicle on the preview'
PY
echo "pictures: $pictures/navhost-traffic-3d.png $pictures/navhost-traffic-browser.png" \
  "$pictures/navhost-traffic-info.png $pictures/navhost-traffic-2d.png"
