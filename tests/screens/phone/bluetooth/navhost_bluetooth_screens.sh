#!/usr/bin/env bash
# The Bluetooth screens in the desktop host on the demo data, opened at the
# start by the debug settings ([Bluetooth] StartScreen=), on model 29 (a
# unit with hands-free audio), with the scriptable discovery back-end and
# the stand-in phone (tools/phonepeer) on a pseudo-terminal. A text script
# answers every question yes and keeps a picture of each (BMP, turned into
# PNG in the output folder).
#   - pairing: one phone found, the connect question, the set-up on the
#     stand-in (hands-free, phone-book and message sets), the summary with
#     its service list, the authorisation, the phone-book question; after a
#     restart the paired phone is the current one and its link comes up;
#   - names: two phones of one name and a nameless one in the list;
#   - preferences: the menu's items and hands-free switched off, still off
#     after a restart;
#   - headsets: the maker's headset found and paired with its own PIN, and
#     a headset named in a PIN file paired with the file's PIN; both offer
#     the serial port too, so the hi-fi record is filled and the car-stereo
#     manager starts;
#   - bad input: 200 devices with names of 300 bytes, a PIN file of 1 MB;
#   - receive: a file pushed by tools/btfilepeer under a name with "../"
#     is stored by its base name in the text folder.
#   navhost_bluetooth_screens.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../../../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
mkdir -p "$out"
work_folder

python3 "$src/tools/phonepeer/phonepeer.py" --pty --log "$work/phone.log" >"$work/phone.out" </dev/null &
peer=$!
for i in $(seq 100); do [ -s "$work/phone.out" ] && break; sleep 0.1; done
phone_pty=$(head -1 "$work/phone.out")
[ -n "$phone_pty" ] || fail "the stand-in printed no device"

# The script: every question is answered yes, with its picture first.
answer_all='FLUSHON
#define SHOT q
:loop
WAIT 1
#ifgadget CGenericQueryGadget
APPEND SHOT x
DUMP $SHOT
ENTER
#endif
JUMP loop
'

# setup NAME WORDS...: a fresh copy of the demo data with the settings words given.
setup() {
  local name=$1; shift
  mkdir -p "$work/$name/run"
  demo_data_copy "$data" "$work/$name/data"
  (cd "$work/$name/run" && "$demosettings" "$work/$name/data" "$@" >settings.out 2>&1) ||
      fail "$name: demosettings ($(tail -3 "$work/$name/run/settings.out"))"
  mkdir -p "$work/$name/data/var/run"
  printf '1' >"$work/$name/data/var/run/bluetooth_enabled"
}
# run NAME FRAMES START SCRIPT [EVENTS...]: the host with the Bluetooth start
# screen START (none for none), the text script SCRIPT ("" for none), on the
# data of $work/NAME (or $work/$folder); its output in NAME.out and NAME.err there.
run() {
  local name=$1 frames=$2 start=$3 script=$4; shift 4
  local dir=$work/${folder:-$name}
  { printf '[Features]\nBluetooth=true\nHandsfree=true\nPhoneFeatures=true\n[UserInterface]\nDescribeScreens=true\n'
    printf '[Bluetooth]\nBusAddress=none\nDiscoveryScript="%s"\n' "$dir/discovery.txt"
    [ "$start" = none ] || printf 'StartScreen=%s\n' "$start"
    printf '[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n' "$phone_pty"; } >"$dir/run/DebugSettings.ini"
  rm -f "$dir/data/master.script" "$dir/data/autostart.txt" "$dir/data"/q*.bmp
  if [ -n "$script" ]; then printf '%s' "$script" >"$dir/data/master.script"; : >"$dir/data/autostart.txt"; fi
  printf '%s\n' "$@" >"$dir/input"
  timeout 600 "$navhost" --headless --model 29 --data "$dir/data" --workdir "$dir/run" --frames "$frames" \
      --input "$dir/input" --png "$out/bt-$name.png" >"$dir/$name.out" 2>"$dir/$name.err" ||
      fail "$name: exit $? ($(tail -5 "$dir/$name.err"))"
}
# The query screens' texts as the descriptions give them, in order, once each.
questions() {
  awk '/^screen description:$/ { q = 0 } /GADGET_PROPERTIES=T=name=S=CGenericQueryGadget$/ { q = 1 }
       q && /^body_text=S=/ { t = substr($0, 13); if (t != last) print t; last = t }' "$1" | tr -d '\0'
}
# The BMP pictures the script took, as PNG: NAME-1.png, NAME-2.png ...
pictures() {
  python3 - "$1" "$2" <<'PY'
import glob, os, struct, sys, zlib
folder, prefix = sys.argv[1:3]
shots = sorted(glob.glob(os.path.join(folder, "qx*.bmp")), key=len)
for n, path in enumerate(shots, 1):
    data = open(path, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    bits = struct.unpack("<H", data[28:30])[0]
    step = (width * bits // 8 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = data[offset + (abs(height) - 1 - y if height > 0 else y) * step:][:width * 3]
        rows.append(b"\0" + b"".join(row[i + 2:i + 3] + row[i + 1:i + 2] + row[i:i + 1] for i in range(0, width * 3, 3)))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
    open("%s-%d.png" % (prefix, n), "wb").write(png)
PY
}

# ---- pairing one phone, and the phone after a restart ----------------------------------------------
setup pair 388=1 390=0 391=1
cat >"$work/pair/discovery.txt" <<'EOF'
device 00:1A:2B:3C:4D:5E 0x5a020c Stand-in phone
service 00:1A:2B:3C:4D:5E 0x111f 3 Hands-free gateway
service 00:1A:2B:3C:4D:5E 0x1104 4 IrMC
searchtime 1500
servicetime 1000
EOF
run pair 700 96 "$answer_all"
pictures "$work/pair/data" "$out/bt-pair"
got=$(questions "$work/pair/pair.err" | tr '\n' '|')
expected="Confirm Connect to Stand-in phone?|Stand-in phone is ready for hands-free calls (Hands-free, Phonebook, Tones)|"
[ "${got#"$expected"}" != "$got" ] || fail "pairing: the questions were: $got"
grep -aq '^body_text=S=Pairing the phone Allow' "$work/pair/pair.err" || fail "pairing: no authorisation question: $got"
grep -aq '^body_text=S=Get phone numbers Copy the phone book' "$work/pair/pair.err" || fail "pairing: no phone-book question: $got"
grep -aq '^phone: hands-free set on channel 3' "$work/pair/pair.err" || fail "pairing: no hands-free set-up"
grep -aq '^<< AT+CNMI=' "$work/phone.log" || fail "pairing: the message set was not set up"
grep -aq '^phone: phone-book download finished$' "$work/pair/pair.err" || fail "pairing: the phone book was not copied"
# After a restart the paired phone is the current one: its link comes up
# without any pairing.
: >"$work/phone.log"
folder=pair run pair-restart 300 none ""
grep -aq '^phone: link poller started for 00:1A:2B:3C:4D:5E$' "$work/pair/pair-restart.err" ||
    fail "restart: the paired phone was not connected ($(grep -a '^phone:' "$work/pair/pair-restart.err" | head -3))"
! grep -aq 'Adding gadget CGenericSingleChoiceGadget' "$work/pair/pair-restart.err" || fail "restart: a search ran"
echo "a phone paired through the flow on the stand-in, its services listed, connected again after a restart"

# ---- names of several phones ------------------------------------------------------------------------
setup names 388=1 390=0 391=1
cat >"$work/names/discovery.txt" <<'EOF'
device 00:00:00:00:00:01 0x5a020c Twin
device 00:00:00:00:00:02 0x5a020c twin
device 00:00:00:00:00:03 0x5a020c
searchtime 600
EOF
run names 200 96 ""
rows=$(awk '/^screen description:$/ { on = 0 } /GADGET_PROPERTIES=T=name=S=CGenericSingleChoiceGadget$/ { on = 1; r = "" }
            on && /^text=S=/ { r = r substr($0, 8) "|" } /^screen description end$/ && on { last = r } END { print last }' \
            "$work/names/names.err" | tr -d '\0')
case "$rows" in
  *"Twin (1)|twin (2)|Unnamed phone|"*) ;;
  *) fail "names: the list showed: $rows" ;;
esac
echo "two phones of one name listed as (1) and (2), a nameless one as Unnamed phone"

# ---- bad input: 200 devices with names of 300 bytes, a PIN file of a megabyte ------------------------
setup many 388=1 390=0
python3 -c 'for i in range(200): print("device 00:00:00:00:%02X:%02X 0x5a020c %s%d" % (i // 256, i % 256, "N" * 300, i))
print("searchtime 300")' >"$work/many/discovery.txt"
run many 200 96 ""
rows=$(awk '/^screen description:$/ { on = 0 } /GADGET_PROPERTIES=T=name=S=CGenericSingleChoiceGadget$/ { on = 1; r = 0; w = 0 }
            on && /^text=S=N/ { r++; t = substr($0, 8); sub(/[|].*/, "", t); if (length(t) > w) w = length(t) }
            /^screen description end$/ && on { last = r " " w }
            END { print last }' "$work/many/many.err" | tr -d '\0')
[ "$rows" = "8 63" ] || fail "many: the list of 200 long names showed (rows, widest): $rows"
setup bigpin 388=1 390=0
printf 'device 00:0A:0B:0C:0D:0E 0x240404 Big\nsearchtime 300\n' >"$work/bigpin/discovery.txt"
head -c 1048576 /dev/urandom >"$work/bigpin/data/pxhsinfo.txt"
run bigpin 200 105 "$answer_all"
grep -aq 'GADGET_PROPERTIES=T=name=S=CHeadSetDiscoveryGadget' "$work/bigpin/bigpin.err" || fail "bigpin: no headset flow"
echo "200 devices of 300-byte names: the first 8 listed, each cut to 63 bytes; a PIN file of a megabyte read without harm"

# ---- the Bluetooth preferences, kept across a restart -----------------------------------------------
setup prefs 388=1 390=0 391=1 389=0
: >"$work/prefs/discovery.txt"
item() {  # the description's texts of the menu's items
  awk '/^screen description:$/ { on = 0 } /GADGET_PROPERTIES=T=name=S=CBluetoothPrefs$/ { on = 1; r = "" }
       on && /^text=S=/ { r = r substr($0, 8) "|" } /^screen description end$/ && on { last = r } END { print last }' "$1" |
      tr -d '\0'
}
run prefs 60 108 "" "30 key 51"
grep -aq '^text=S=Turn off hands-free$' "$work/prefs/prefs.err" || fail "prefs: hands-free was not on at first"
first=$(item "$work/prefs/prefs.err")
case "$first" in
  *"Turn on hands-free"*) ;;
  *) fail "prefs: after the hands-free item the menu showed: $first" ;;
esac
folder=prefs run prefs-restart 20 108 ""
again=$(item "$work/prefs/prefs-restart.err")
case "$again" in
  *"Turn on hands-free"*) ;;
  *) fail "prefs: after a restart the menu showed: $again" ;;
esac
echo "the Bluetooth preferences: hands-free switched off and still off after a restart ($again)"

# ---- headsets: without and with a PIN file -----------------------------------------------------------
for case in "maker HVX-407 7295 -" "pinfile Roadster 1234 1234"; do
  set -- $case
  setup "$1" 388=1 390=0 391=1
  printf 'device 00:0A:0B:0C:0D:0E 0x240404 %s\nservice 00:0A:0B:0C:0D:0E 0x1108 1 Headset\n' "$2" >"$work/$1/discovery.txt"
  printf 'service 00:0A:0B:0C:0D:0E 0x1101 2 Serial port\npin 00:0A:0B:0C:0D:0E %s\nsearchtime 600\nservicetime 500\n' "$3" \
      >>"$work/$1/discovery.txt"
  [ "$4" = - ] || printf '%s\r\n%s\n' "$4" "$2" >"$work/$1/data/pxhsinfo.txt"
  run "$1" 300 105 "$answer_all"
  pictures "$work/$1/data" "$out/bt-headset-$1"
  grep -aq '^headunit: starting the car-stereo link$' "$work/$1/$1.err" ||
      fail "headset $1: the car-stereo manager did not start ($(questions "$work/$1/$1.err" | tr '\n' '|'))"
  questions "$work/$1/$1.err" | grep -q '^The headset is connected' ||
      fail "headset $1: no success: $(questions "$work/$1/$1.err" | tr '\n' '|')"
done
echo "headsets paired with the maker's PIN and with a PIN file's; the serial port filled the hi-fi record and started the car stereo"

# ---- a file received ---------------------------------------------------------------------------------
setup receive 388=1 390=0
: >"$work/receive/discovery.txt"
printf 'a note from the other device\n' >"$work/note.txt"
mkdir -p "$work/receive/data/BTFileTransfer"
python3 "$src/tools/btfilepeer/btfilepeer.py" "$work/receive/data/BTFileTransfer" "../../../etc/note.txt" \
    "$work/note.txt" >"$work/peer.out" 2>&1 &
sender=$!
run receive 300 222 "$answer_all"
wait $sender || fail "receive: the sender: $(tr '\n' ' ' <"$work/peer.out")"
pictures "$work/receive/data" "$out/bt-receive"
stored=$(find "$work/receive/data" -name note.txt -not -path '*/BTFileTransfer/*')
[ -n "$stored" ] || fail "receive: no note.txt stored ($(find "$work/receive/data" -newer "$work/note.txt" -type f | head -5))"
case "$stored" in */etc/*) fail "receive: stored at $stored" ;; esac
cmp -s "$stored" "$work/note.txt" || fail "receive: the stored file differs"
questions "$work/receive/receive.err" | grep -q 'Accept the file note.txt? Size: 1 KB' ||
    fail "receive: the offer: $(questions "$work/receive/receive.err" | tr '\n' '|')"
echo "a file pushed as ../../../etc/note.txt stored as ${stored#"$work/receive/data/"}"
