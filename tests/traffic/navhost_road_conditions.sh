#!/usr/bin/env bash
# Road conditions on the moving map and in the map browser, in the desktop
# host on Monaco on its default link (the internal modem) fed by the online
# stand-in (tools/servicestub): the back end pushes a road-condition grid of
# 4 x 4 cells over the middle of Monaco when the unit subscribes, and a jam
# ahead on the planned route. The driving view (high-detail traffic:
# feature "BrovikTraffic") shows the conditions as square icons over the
# map, and so does the map browser opened from the main menu's "Browse
# map". A run with a clear grid (no cell flagged) is the baseline: the
# icons' colours are on the pictures only with the flagged cells. The
# traffic bar at the right edge keeps the jam's icon on every frame, also
# on those of the re-plans the standing vehicle starts every few seconds
# (a re-plan replaces the route and builds its instructions again over
# two frames). The pictures are left for a person to look at.
#   navhost_road_conditions.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
sim_card "$work/data" NAVHOST85
name=$(sed -n 1p "$work/data/Monaco/traffic.dat" | tr -d '\r')
key=$(sed -n 2p "$work/data/Monaco/traffic.dat" | tr -d '\r')
printf '[RouteStatus]\nDestination="743050,4374650"\n[Features]\n-KFeaturePanelLayout=0\nAmbrosk=1\nBrovikTraffic=1\n[MainMenu]\nOpenAt=11\n[MapBrowse]\nWord659=1\nWord5=0\n' \
    >"$work/DebugSettings.ini"
# Frame 40 leaves the route summary; the driving view until frame 420, the
# main menu's "Browse map" then, seven wheel steps in, the browser's picture
# at frame 640.
printf '40 key 13\n420 mainmenu\n460 wheel -1\n475 wheel -1\n490 wheel -1\n505 wheel -1\n520 wheel -1\n535 wheel -1\n550 wheel -1\n' >"$work/input"
# The warning shows once the route status screen over it is finished.
legal_warning_accepted "$work/input" 480x272 42

# run <name> <cells>: the grid's 16 cells, row by row from the north-west.
run() {
  local name=$1 cells=$2
  rm -rf "$work/data.run"; cp -a "$work/data" "$work/data.run"
  mkdir -p "$work/$name"
  cp "$work/DebugSettings.ini" "$work/$name/"
  printf 'K3yOf8Ch\nT0kenK3y\nPr3L0gin\n' >"$work/data.run/servicekey.txt"
  python3 "$source/tools/servicestub/servicestub.py" --port 0 --traffic "$name,$key" --port-file "$work/$name/port" \
      --log "$work/$name/stub.log" --service-key K3yOf8Ch --token-key T0kenK3y --prelogin-key Pr3L0gin \
      --sim "$work/data.run/SIMCARD/Mobility.sim" >"$work/$name/stub.out" 2>&1 &
  stub=$!
  for _ in $(seq 100); do [ -s "$work/$name/port" ] && break; sleep 0.05; done
  [ -s "$work/$name/port" ] || fail "$name: the stand-in did not start ($(cat "$work/$name/stub.out"))"
  local port
  port=$(cat "$work/$name/port")
  printf '127.0.0.1:%s\n/proxy/directory.php\n' "$port" >"$work/data.run/servicediscovery.txt"
  printf '127.0.0.1:%s\n/services/directory.php\n' "$port" >"$work/data.run/ambroskdiscovery.txt"
  # Cells of 400 units from (741400, 4374400), 1,600 units each way.
  post "http://127.0.0.1:$port/_stub/traffic" >/dev/null <<JSON || fail "$name: the stand-in's control"
{"grid": {"origin": [741400, 4374400], "cell": [400, 400], "counts": [4, 4], "cells": [$cells]},
 "backend": [{"number": 61, "class2": false, "direction": 1, "location": "MC100102;1", "kind": 1,
              "speed": -10, "length": 300}]}
JSON
  # The stand-in answers in real time, the frames run as fast as the
  # machine lets them: the pictures wait for the jam on the route and the
  # answer to the road conditions' subscription (when_seen), and move with
  # that wait.
  { cat "$work/input"
    printf '380 wait %s\n380 wait %s\n' "$work/$name/incident" "$work/$name/subscribed"
    for f in $(seq 390 410) 640; do printf '%s picture %s\n' "$f" "$work/$name/shot-$f.png"; done
    printf '641 end\n'; } >"$work/$name/input"
  when_seen "$work/$name/err" '^CEnvironmentTraffic: 1 incidents \(0 closures\), 1 on the route ahead$' "$work/$name/incident"
  when_seen "$work/$name/stub.log" '\[6/session/ok \{5:5,' "$work/$name/subscribed"
  env -u NAV_TRAFFIC_MODEM timeout 300 "$navhost" --headless --virtual-time --data "$work/data.run" --workdir "$work/$name" \
      --start 742450,4373900 --frames 100000000 --input "$work/$name/input" --png "$work/$name/shot.png" \
      >"$work/$name/out" 2>"$work/$name/err" || fail "$name: exit $? ($(tail -5 "$work/$name/err"))"
  kill "$stub" 2>/dev/null
  wait "$stub" 2>/dev/null
  stub=
  grep -q '\[6/session/ok {5:5,' "$work/$name/stub.log" || fail "$name: the unit never subscribed to road conditions"
  grep -q 'Adding gadget CMapBrowseGadget' "$work/$name/err" || fail "$name: the map browser did not open"
}
# Fog (bit 3: type 3) in the north-west, snow (bit 1: type 1) over the
# middle, rain (bit 5: type 5) down the east side, storm (bit 2) in the
# south-west: no clear cell, so that a block the browser sees the whole grid
# in shows the condition that covers most of it.
run conditions '4, 4, 1, 1,  4, 1, 1, 16,  1, 1, 1, 16,  2, 2, 16, 16'
run clear '0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0'
cp "$work/conditions/shot-400.png" "$pictures/navhost-road-conditions-driving.png"
cp "$work/conditions/shot-640.png" "$pictures/navhost-road-conditions-browser.png"
cp "$work/clear/shot-400.png" "$pictures/navhost-road-conditions-clear.png"
# Frame 399 is one of a re-plan's.
cp "$work/conditions/shot-399.png" "$pictures/navhost-traffic-bar-replan.png"
PYTHONPATH="$source/tests/support" python3 - "$work" <<'PY' || fail "the road conditions on the pictures"
import sys
from png_pixels import read
work = sys.argv[1]
def differing(frame):
    # The map area (without the bottom bar and the right column): pixels
    # that differ from the run with a clear grid.
    a = read('%s/conditions/shot-%s.png' % (work, frame))
    b = read('%s/clear/shot-%s.png' % (work, frame))
    w, h = a[0], a[1]
    return sum(1 for y in range(0, h - 60) for x in range(0, w - 40) if a[2](x, y) != b[2](x, y))
for frame, what in (('400', 'driving view'), ('640', 'map browser')):
    n = differing(frame)
    print('%s: %d pixels differ from the clear grid' % (what, n))
    assert n > 400, 'no road-condition icons on the ' + what
# The jam's icon in the traffic bar (its red), frame after frame.
for frame in range(390, 411):
    w, h, pixel = read('%s/conditions/shot-%d.png' % (work, frame))
    red = sum(1 for y in range(20, h - 60) for x in range(w - 24, w)
              if pixel(x, y)[0] > 180 and pixel(x, y)[1] < 60 and pixel(x, y)[2] < 60)
    assert red >= 20, 'no incident icon in the traffic bar at frame %d (%d red pixels)' % (frame, red)
print('traffic bar: the jam\'s icon on frames 390 to 410')
PY
echo "pictures: $pictures/navhost-road-conditions-driving.png $pictures/navhost-road-conditions-browser.png" \
  "$pictures/navhost-traffic-bar-replan.png"
