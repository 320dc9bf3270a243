#!/usr/bin/env bash
# The same route twice: demonstrated by demodrive, and driven from a tracegen
# NMEA drive through the desktop host, which plans to the destination once
# the car is on the road and prints each announcement the tracker has the
# voice say. Both give the same announcements (instruction and stage, in
# order), each within one fix of the other (12 m: both drive at 12 m/s).
# The drive is spoken in yards, as the driver chose miles (the demo data is
# in the kilometres of Monaco): demodrive is told the unit the host speaks.
#   navhost_announcements_test.sh <navhost> <tracegen> <demodrive> <demo data folder> <demosettings>
set -u
navhost=$1 tracegen=$2 demodrive=$3 data=$4 demosettings=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the demo data: what a run writes (map settings, stored places,
# a saved route) stays out of the folder the other tests start from.
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }
# A copy of the demo data: the route the host plans is saved with the map's
# settings, and the other tests start from the demo data as it was built.
cp -r "$data" "$work/data" || fail "cannot copy the demo data"
data=$work/data
"$demosettings" "$data" 812=0 >/dev/null || fail "cannot choose miles"
from=741600,4373000 to=743400,4374500

"$tracegen" "$data/Monaco" --from $from --to $to --speed 43 --noise 3 --seed 5 --out "$work/drive.nmea" >/dev/null ||
  fail "tracegen failed"
printf '[Positioning]\nTraceAnnouncements=true\nDestination="%s"\n' "$to" > "$work/DebugSettings.ini"
# A tap on the map opens the main menu over it: the run is heard and
# traced, not looked at, and drawing the map at every frame of the drive
# takes minutes.
printf '20 down 240 100\n21 up 240 100\n' >"$work/menu.input"
NAV_AUDIO=sink "$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 8000 --gps "$work/drive.nmea" \
    --input "$work/menu.input" --png "$work/screen.png" >"$work/out" 2>"$work/err" || fail "navhost exit $? ($(tail -5 "$work/err"))"
grep '^CGpsTracker: announce ' "$work/err" > "$work/host" || fail "navhost announced nothing"
# The distance unit the host speaks in: yards (sample 58) or metres.
units=0
grep -q ' 58 ' "$work/host" && units=1
"$demodrive" "$data/Monaco" --from $from --to $to --speed 43 --units $units --every 0 > "$work/demo" 2>&1 ||
  fail "demodrive exit $? ($(tail -3 "$work/demo"))"
python3 - "$work/host" "$work/demo" <<'PY' || exit 1
import re, sys
host = [(int(m[1]), m[2], int(m[3])) for m in
        (re.match(r'CGpsTracker: announce instruction (\d+) (\w+) at (\d+) m', l) for l in open(sys.argv[1])) if m]
demo = [(int(m[1]), m[2], int(m[3])) for m in
        (re.search(r'announce  instruction (\d+) (\w+) at (\d+) m', l) for l in open(sys.argv[2])) if m]
print('host:', host)
print('demo:', demo)
if [(i, s) for i, s, _ in host] != [(i, s) for i, s, _ in demo]:
    sys.exit('FAIL: the announcements differ')
worst = max(abs(a[2] - b[2]) for a, b in zip(host, demo))
if worst > 12:
    sys.exit('FAIL: an announcement %d m from the demonstration\'s' % worst)
print('%d announcements, the same in both, at most %d m apart' % (len(host), worst))
PY
