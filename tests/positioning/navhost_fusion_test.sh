#!/usr/bin/env bash
# The desktop host replaying a sensorsim log (gyroscope, barometer and
# accelerometer across the demo map, GPS lost for a minute near its end):
# seated in the car dock (--dock car) the fixes the environment traces
# through the outage are sensor positions (flag 0x800000); out of the dock,
# as the emulated unit starts, the fusion stays off and none is.
#   navhost_fusion_test.sh <navhost> <sensorsim> <demo data folder>
set -u
navhost=$1 sensorsim=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }

"$sensorsim" "$data/Monaco" --from 741650,4373250 --to 744300,4375300 --speed 25 --seed 4 --outage 488-548 \
    >"$work/drive.log" || fail "sensorsim failed"
printf '[Positioning]\nTraceFixes=true\n' > "$work/DebugSettings.ini"
# A tap on the map opens the main menu over it: the test reads the fixes,
# and drawing the map at every frame of a ten-minute drive takes minutes.
printf '20 down 80 40\n21 up 80 40\n' > "$work/menu.input"
sensor_fixes() {
    local n=0 flags
    for flags in $(grep '^CGameEnvironment: fix ' "$1" | cut -d' ' -f10); do
        (( flags & 0x800000 )) && n=$((n + 1))
    done
    echo $n
}
"$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 11500 --size 160x96 --dock car \
    --gps "$work/drive.log" --input "$work/menu.input" --png "$work/docked.png" >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
grep -q '^MDock::SetType: 1$' "$work/out" || fail "the unit was not seated in the car dock"
fixes=$(grep -c '^CGameEnvironment: fix ' "$work/err")
docked=$(sensor_fixes "$work/err")
[ "$fixes" -ge 540 ] || fail "only $fixes fixes reached the environment"
[ "$docked" -ge 57 ] || fail "only $docked sensor positions through the minute without GPS"
"$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 11500 --size 160x96 \
    --gps "$work/drive.log" --input "$work/menu.input" --png "$work/loose.png" >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
loose=$(sensor_fixes "$work/err")
[ "$loose" -eq 0 ] || fail "$loose sensor positions out of the dock"
"$navhost" --headless --dock desk --data "$data" --workdir "$work" --frames 1 >/dev/null 2>&1 && fail "--dock desk was taken"
echo "$fixes fixes; $docked sensor positions through the outage in the car dock, $loose out of it"
