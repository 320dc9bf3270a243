#!/usr/bin/env bash
# A car that stands at the start of a route planned from where it stands,
# through the desktop host with --gps on the demo map: tracegen's car
# stands a minute at 7.43043,43.74141 facing north, its route to
# the west leaves the other way. Standing, the car keeps its route (it was
# planned again every 2 s, matched on the route's first line the other
# way); once it drives off the wrong way it is planned again within
# seconds.
#   navhost_standing_start.sh <navhost> <tracegen> <demo data folder>
set -u
navhost=$1 tracegen=$2 data=$3
. "$(dirname "$0")/../host/navhost_lib.sh"
work_folder
demo_data_copy "$data" "$work/data" || fail "cannot copy $data"
"$tracegen" "$work/data/Monaco" --from 743043,4374141 --to 744229,4375158 --speed 25 --seed 3 --stand 1+60 \
    --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
printf '[RouteStatus]\nDestination="742000,4373500"\n[Features]\n-KFeaturePanelLayout=0\n[Positioning]\nTraceFixes=true\n' \
    >"$work/data/DebugSettings.ini"
# Finished on the route's summary, then the warning the start stacked it on.
printf '60 key 13\n' >"$work/input"
legal_warning_accepted "$work/input" 480x272 62
# The checks end with the drive's 70th second: a route planned after its
# fix and before the next counts as planned at 70 s, any later one counts in
# none. The run stops at 1500 frames, with the fix of 73 s (a second of the
# drive is 20.4 frames); the frames after it had been a third of the run.
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/data" --gps "$work/drive.nmea" \
    --frames 1500 --input "$work/input" >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
# Each route with the second of the drive of the last fix before it.
awk '/^CGameEnvironment: fix /{split($3, t, "T"); split(substr(t[2], 1, 8), h, ":"); s = (h[1] - 10) * 3600 + h[2] * 60 + h[3]}
     /^CEnvironmentPlanning: route assigned/{print s}' "$work/err" >"$work/routes"
standing=$(awk '$1 <= 61' "$work/routes" | wc -l)
driving=$(awk '$1 > 61 && $1 <= 70' "$work/routes" | wc -l)
echo "routes while the car stood: $standing; in its first 9 s of driving the wrong way: $driving"
[ "$standing" -eq 1 ] || fail "the standing car was planned $standing times (at $(awk '$1 <= 61' "$work/routes" | tr '\n' ' ')s)"
[ "$driving" -ge 1 ] || fail "the car drove off the wrong way and was not planned again"
echo PASS
