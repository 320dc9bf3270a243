#!/usr/bin/env bash
# The desktop host with --gps on a drive tracegen makes along Avenue
# Princesse Grace on the demo map: the environment, tracing each fix it
# hands to the tracker, puts the vehicle on that street.
#   navhost_drive_test.sh <navhost> <tracegen> <demo data folder>
set -u
navhost=$1 tracegen=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the demo data: what a run writes (map settings, stored places,
# a saved route) stays out of the folder the other tests start from.
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }

"$tracegen" "$data/Monaco" --from 7.4335,43.7445 --to 7.4375,43.7475 --speed 40 --noise 5 --seed 7 \
    --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
printf '[Positioning]\nTraceFixes=true\n' > "$work/DebugSettings.ini"
"$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 1500 --gps "$work/drive.nmea" \
    --png "$work/screen.png" >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
fixes=$(grep -c '^CGameEnvironment: fix ' "$work/err")
[ "$fixes" -ge 70 ] || fail "only $fixes fixes reached the environment"
on=$(grep -c '^CGameEnvironment: location "Avenue Princesse Grace" on the road$' "$work/err")
[ "$on" -ge 40 ] || fail "the environment put the vehicle on Avenue Princesse Grace for only $on fixes"
echo "$fixes fixes; on Avenue Princesse Grace after $on of them"
