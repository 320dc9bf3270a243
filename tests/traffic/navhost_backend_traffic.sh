#!/usr/bin/env bash
# The desktop host on Monaco on its default link (the internal modem, over
# which traffic comes from the back end) fed by the online stand-in
# (tools/servicestub): navhost headless on a copy of the demo data, virtual
# time, the back end switched on in the debug settings, a route planned
# across Boulevard des Moulins. The back end's first message brings a jam on
# the boulevard, which the driving view's traffic bar shows on the route
# ahead, with its delay in the traffic tab above the bar (the back end's
# traffic counts as high-detail traffic: feature "BrovikTraffic"). The
# picture is left for a person to look at.
#   navhost_backend_traffic.sh <navhost> <demo data folder> <source folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 data=$2 source=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
# The unit's identity, which the stand-in derives the session's key from.
sim_card "$work/data" NAVHOST84
# The directory lists the map's traffic service (the names of its
# "traffic.dat"): with it the unit counts traffic as available.
name=$(sed -n 1p "$work/data/Monaco/traffic.dat" | tr -d '\r')
key=$(sed -n 2p "$work/data/Monaco/traffic.dat" | tr -d '\r')
python3 "$source/tools/servicestub/servicestub.py" --port 0 --traffic "$name,$key" --port-file "$work/port" --log "$work/stub.log" \
    --service-key K3yOf8Ch --token-key T0kenK3y --prelogin-key Pr3L0gin \
    --sim "$work/data/SIMCARD/Mobility.sim" >"$work/stub.out" 2>&1 &
stub=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the stand-in did not start ($(cat "$work/stub.out"))"
port=$(cat "$work/port")
printf 'K3yOf8Ch\nT0kenK3y\nPr3L0gin\n' >"$work/data/servicekey.txt"
printf '127.0.0.1:%s\n/proxy/directory.php\n' "$port" >"$work/data/servicediscovery.txt"
printf '127.0.0.1:%s\n/services/directory.php\n' "$port" >"$work/data/ambroskdiscovery.txt"
# A jam on Boulevard des Moulins, ahead on the route: TMC locations 102 and
# 101 of table MC1 (delta-coded: "MC100102", then its last digit 1).
post "http://127.0.0.1:$port/_stub/traffic" <<'JSON' >/dev/null || fail "the stand-in's control"
{"backend": [{"number": 61, "class2": false, "direction": 1, "location": "MC100102;1", "kind": 1,
              "speed": -10, "length": 300}]}
JSON
printf '[RouteStatus]\nDestination="743050,4374650"\n[Features]\n-KFeaturePanelLayout=0\nAmbrosk=1\nBrovikTraffic=1\n' \
    >"$work/DebugSettings.ini"
# The picture 99 frames after the back end's jam is known on the route
# (the stand-in answers in real time; when_seen).
printf '40 key 13\n300 wait %s\n399 picture %s\n400 end\n' "$work/arrived" "$work/shot-399.png" >"$work/finish.input"
# The warning shows once the route status screen over it is finished.
legal_warning_accepted "$work/finish.input" 480x272 42
when_seen "$work/err" '^CEnvironmentTraffic: 1 incidents \(0 closures\), 1 on the route ahead$' "$work/arrived"
env -u NAV_TRAFFIC_MODEM timeout 300 "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work" \
    --start 742450,4373900 --frames 100000000 --input "$work/finish.input" --png "$work/shot.png" \
    >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
cp "$work/shot-399.png" "$pictures/navhost-backend-traffic.png"
grep '^CEnvironmentTraffic' "$work/err" | sort | uniq -c
grep -q '\[16/session/ok {5:7,16:{3:\[' "$work/stub.log" || fail "no incidents request of the back end's traffic"
grep -q '^CEnvironmentTraffic: 1 incidents (0 closures), 1 on the route ahead$' "$work/err" ||
  fail "the back end's jam was never on the route ahead"
PYTHONPATH="$source/tests/support" python3 - "$pictures/navhost-backend-traffic.png" <<'PY' ||
import sys
from png_pixels import read
# The traffic tab at the top right, left of the bar, holds the route's delay
# ("1 min"): a dark tab where the map would be light.
w, h, pixel = read(sys.argv[1])
n = sum(1 for y in range(4, 24) for x in range(w - 90, w - 25) if max(pixel(x, y)) < 60)
print('traffic tab: %d dark pixels' % n)
assert n > 600, 'no delay tab over the traffic bar'
PY
  fail "the traffic tab"
echo "picture: $pictures/navhost-backend-traffic.png"
