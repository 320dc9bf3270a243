#!/usr/bin/env bash
# The Bluetooth manager in the desktop host on the demo map, on a unit that
# manages its phones: it is made at the start after the phone object, and
# once the paired stand-in phone (tools/phonepeer, on a pseudo-terminal the
# debug settings name) has connected and its text-message set is set up,
# the manager's pass reads the phone's book (the phone-book commands on the
# stand-in's side, the download finished on the host's side).
#   navhost_bluetooth_manager.sh <navhost> <demosettings> <demo data folder> <source folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4
work_folder
mkdir -p "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"

python3 "$src/tools/phonepeer/phonepeer.py" --pty --log "$work/phone.log" >"$work/phone.out" </dev/null &
peer=$!
started "$work/phone.out" $peer
phone_pty=$(head -1 "$work/phone.out")
[ -n "$phone_pty" ] || fail "the stand-in printed no device"

(cd "$work/run" && "$demosettings" "$work/data" --phone 00:1A:2B:3C:4D:5E 3 388=1 390=0 391=1 \
    >"$work/settings.out" 2>&1) || fail "demosettings ($(tail -3 "$work/settings.out"))"
mkdir -p "$work/data/var/run"
printf '1' >"$work/data/var/run/bluetooth_enabled"
printf '[Features]\nBluetooth=true\nHandsfree=true\nZozizovaraBTManagement=true\n[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n' \
    "$phone_pty" >"$work/run/DebugSettings.ini"

timeout 600 "$navhost" --headless --data "$work/data" --workdir "$work/run" --frames 400 \
    >"$work/out" 2>"$work/err" || fail "navhost: exit $? ($(tail -5 "$work/err"))"
kill $peer 2>/dev/null

err=$work/err
grep -aq '^phone: Bluetooth manager started$' "$err" || fail "no Bluetooth manager: $(grep -a '^phone:' "$err" | head -5)"
grep -aq '^<< AT+CNMI=2' "$work/phone.log" || fail "the message set-up did not end: $(grep -a '^<<' "$work/phone.log" | tail -3)"
# The phone book is read after the message set-up: the manager asked for it.
awk '/^<< AT\+CNMI=2/ {seen = 1} seen && /^<< AT\+CPBR=[0-9]/ {found = 1} END {exit found ? 0 : 1}' "$work/phone.log" ||
    fail "no phone-book read after the message set-up: $(grep -a '^<<' "$work/phone.log" | tail -5)"
grep -aq '^phone: phone-book download finished$' "$err" || fail "the download did not finish: $(grep -a '^phone:' "$err" | tail -6)"
echo "the Bluetooth manager started with the navigator and read the stand-in phone's book after its message set-up"
