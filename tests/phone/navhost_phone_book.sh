#!/usr/bin/env bash
# The phone book of a real phone in the desktop host on the demo map: the
# paired stand-in phone (tools/phonepeer, on a pseudo-terminal) connects at
# the start; once its message set-up has ended the navigator reads its phone
# book through the object-exchange service on the message bus the debug
# settings name (the stand-in service tools/obexstub on a private bus,
# serving the fixture vCards), and keeps it in its contacts file.
#   navhost_phone_book.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
daemon= obex=
trap 'kill $daemon $obex 2>/dev/null; navhost_cleanup' EXIT
mkdir -p "$out" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"

# The private bus and the object-exchange service on it.
bus="unix:path=$work/bus"
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>$bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy></busconfig>
CONF
dbus-daemon --nofork --nopidfile --print-address=1 --config-file="$work/bus.conf" >"$work/bus.out" 2>/dev/null &
daemon=$!
for i in $(seq 100); do [ -s "$work/bus.out" ] && break; sleep 0.05; done
[ -s "$work/bus.out" ] || fail "no message bus"
python3 "$src/tools/obexstub/obexstub.py" --bus "$bus" --vcards "$src/tests/phone/handler/vcards" \
    --phone 00:1A:2B:3C:4D:5E --log "$work/obex.log" >"$work/obex.out" 2>&1 </dev/null &
obex=$!
for i in $(seq 100); do grep -q ready "$work/obex.out" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$work/obex.out" || fail "the object-exchange stand-in did not start: $(cat "$work/obex.out")"

python3 "$src/tools/phonepeer/phonepeer.py" --pty --log "$work/phone.log" \
    >"$work/phone.out" </dev/null &
peer=$!
started "$work/phone.out" $peer
phone_pty=$(head -1 "$work/phone.out")
[ -n "$phone_pty" ] || fail "the stand-in phone printed no device"

# The phone offers the phone-book import service (code 2) besides its
# hands-free gateway, and the row of its maker and model in the capability
# file denies reading its phone book with AT commands.
printf 'PHNCPS000100020\n"Examplephone","Model One",4294967263\n' >"$work/data/phncps.dat"
(cd "$work/run" && "$demosettings" "$work/data" --phone 00:1A:2B:3C:4D:5E 3 --phone-service 2 0 --phone-model Examplephone "Model One" 388=1 390=0 391=1 \
    >"$work/settings.out" 2>&1) || fail "demosettings ($(tail -3 "$work/settings.out"))"
mkdir -p "$work/data/var/run"
printf '1' >"$work/data/var/run/bluetooth_enabled"
printf '[Features]\nBluetooth=true\nHandsfree=true\n[Bluetooth]\nBusAddress=none\nObexBusAddress="%s"\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n' \
    "$bus" "$phone_pty" >"$work/run/DebugSettings.ini"
printf '0 down 460 260\n0 up 460 260\n' >"$work/input"

timeout 600 "$navhost" --headless --data "$work/data" --workdir "$work/run" --frames 700 --input "$work/input" \
    --png "$out/phone-book.png" >"$work/out" 2>"$work/err" || fail "navhost: exit $? ($(tail -5 "$work/err"))"

err=$work/err
grep -aq '^phone: link up' "$err" || fail "the phone's link did not come up: $(grep -a '^phone:' "$err" | head -5)"
grep -aq '^phone: phone-book import (method 3)' "$err" || fail "no phone-book import: $(grep -a '^phone:' "$err" | tail -8)"
grep -q '^CreateSession 00:1A:2B:3C:4D:5E pbap' "$work/obex.log" || fail "no session to the phone: $(cat "$work/obex.log")"
grep -q '^Select int pb' "$work/obex.log" || fail "the phone's contacts were not selected"
grep -q '^Transfer complete' "$work/obex.log" || fail "the transfer did not end: $(cat "$work/obex.log")"
grep -q '^RemoveSession' "$work/obex.log" || fail "the session was not removed"
grep -aq '^phone: phone-book download finished$' "$err" && grep -aq '^phone: contacts: 4$' "$err" ||
    fail "the phone book did not arrive: $(grep -a '^phone:' "$err" | tail -8)"
grep -aq '^phone: flash "Phone book received" 5002' "$err" ||
    fail "no message that the phone book arrived: $(grep -a '^phone: flash' "$err")"
# The navigator's contacts file holds the phone's four numbers.
contacts=$(find "$work/data" -name contacts.txt | head -1)
[ -n "$contacts" ] || fail "no contacts file in the data folder"
for entry in '"Alice Example","+49 170 1234567","CELL"' '"Bob Builder","0301112223","WORK"' \
    '"Carol , the Second","0612345678","DEFAULT"'; do
  grep -qF "$entry" "$contacts" || fail "the contacts file lacks $entry: $(cat "$contacts")"
done
echo "the phone book came through the object-exchange service into the navigator's contacts file"
