#!/usr/bin/env bash
# The Bluetooth screens in the desktop host on the demo data, on model 29 (a
# unit with hands-free audio), with the scriptable discovery back-end, the
# stand-in phone (tools/phonepeer) on a pseudo-terminal and the stand-in of
# the other device of a file push (tools/btfilepeer). A text script drives
# each run as a driver would: it accepts the legal notice, taps the driving
# view for the main menu and goes through the menus to the screen; every
# question is answered yes with its picture first (BMP, turned into PNG in
# the output folder).
#   - pairing: main menu, "Find phone", one phone found, the connect
#     question, the set-up on the stand-in (hands-free, phone-book and
#     message sets), the summary with its service list, the authorisation,
#     the phone-book question; after a restart the paired phone is the
#     current one and its link comes up;
#   - names: two phones of one name and a nameless one in the found-device
#     list; bad input: 200 devices with names of 300 bytes in it;
#   - the phone manager (a unit that manages its phones): "Find phone"
#     opens the Bluetooth device list, the phone chosen there is connected
#     by the pairing screen through the phone manager;
#   - preferences: the phone menu's preferences, "Bluetooth preferences",
#     hands-free switched off and still off after a restart, the phone use
#     preference behind "Advanced";
#   - files: "Send or receive files" in the preferences: a file pushed by
#     the stand-in under a name with "../" stored by its base name; the
#     receive screen the debug settings open at the start (StartScreen=222)
#     taking a pushed file after the start's legal warning was accepted at
#     once, as every start does it; an itinerary sent to the stand-in, which checks its bytes and pieces; a
#     voice sent as one package with its companion file;
#   - headsets: the maker's headset paired with its own PIN, a headset
#     named in a PIN file paired with the file's PIN, a PIN file of 1 MB.
#     No menu of model 29 leads to the headset flow (the preferences' entry
#     is model 9's, whose menu starts locked), so these runs open it with
#     the debug setting [Bluetooth] StartScreen=105.
#   navhost_bluetooth_screens.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../../../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
mkdir -p "$out"
work_folder

python3 "$src/tools/phonepeer/phonepeer.py" --pty --log "$work/phone.log" >"$work/phone.out" </dev/null &
peer=$!
started "$work/phone.out" $peer
phone_pty=$(head -1 "$work/phone.out")
[ -n "$phone_pty" ] || fail "the stand-in printed no device"

# A GPS fix every second at one point of the demo map, so that the main
# menu opens on its first page.
python3 - "$work/fix.log" <<'PY'
import sys
def line(body):
    c = 0
    for ch in body: c ^= ord(ch)
    return "$%s*%02X\n" % (body, c)
with open(sys.argv[1], "w") as f:
    for i in range(1800):
        t = "10%02d%02d.00" % (i // 60 % 60, i % 60)
        f.write(line("GPGGA,%s,4344.0700,N,00725.2960,E,1,08,0.9,50.0,M,47.0,M,," % t))
        f.write(line("GPRMC,%s,A,4344.0700,N,00725.2960,E,0.0,0.0,020126,,,A" % t))
PY

# drive STEP...: the text script of a run. It accepts the legal notice,
# taps the driving view once for the main menu (after $DRIVE_DELAY turns of
# its loop, about a second each), then takes each STEP once: "GADGET PAGE
# ACTION", GADGET the current screen's class, PAGE its menu page (- any),
# ACTION "key C" (the key of the character C), "tap X Y" (in the script's
# 320x240 coordinates) or "shot" (a picture), each followed by xN to take
# it up to N times. Every question no step names is answered yes, with its
# picture first.
drive() {
  local n=0 gadget page a b c d times step
  printf 'FLUSHON\n#define SHOT q\n:loop\nWAIT 1\n'
  printf '#ifgadget CLegalWarning\nMOUSEEVENT,0,306,229\nMOUSEEVENT,2,306,229\nJUMP loop\n#endif\n'
  printf '#ifgadget CMovingMapGadget\nADD WAITED 1\n#iflarger WAITED %d\n#ifsmaller MAP 1\nADD MAP 1\n' "${DRIVE_DELAY:-0}"
  printf 'MOUSEEVENT,0,160,120\nMOUSEEVENT,2,160,120\n#endif\n#endif\nJUMP loop\n#endif\n'
  for step; do
    n=$((n + 1))
    read -r gadget page a b c d <<<"$step"
    times=1
    case " $b $c $d " in *" x"[0-9]*) times=$(echo " $b $c $d " | sed 's/.* x\([0-9]*\) .*/\1/') ;; esac
    printf '#ifgadget %s\n' "$gadget"
    [ "$page" = - ] || printf '#ifstate %s\n' "$page"
    printf '#ifsmaller S%d %d\nADD S%d 1\n' "$n" "$times" "$n"
    case $a in
      key) printf 'KEYPRESS %s\n' "$b" ;;
      tap) printf 'MOUSEEVENT,0,%s,%s\nMOUSEEVENT,2,%s,%s\n' "$b" "$c" "$b" "$c" ;;
      shot) printf 'APPEND SHOT x\nDUMP $SHOT\n' ;;
    esac
    printf 'JUMP loop\n#endif\n'
    [ "$page" = - ] || printf '#endif\n'
    printf '#endif\n'
  done
  printf '#ifgadget CGenericQueryGadget\nAPPEND SHOT x\nDUMP $SHOT\nENTER\n#endif\nJUMP loop\n'
}
# The main menu's ways: "Find phone" on its second page (no phone paired);
# "Phone" on its third (a phone paired); the preferences' fifth page with
# "Send or receive files".
find_phone=("CMainMenuGadget 10 key 6" "CMainMenuGadget 11 key 4")
use_phone=("CMainMenuGadget 10 key 6" "CMainMenuGadget 11 key 6" "CMainMenuGadget 12 key 2")
exchange=("CMainMenuGadget 10 key 5" "CMainMenuGadget 20 key 6" "CMainMenuGadget 21 key 6" "CMainMenuGadget 22 key 6"
          "CMainMenuGadget 23 key 6" "CMainMenuGadget 24 key 3")
# The first row of a list, in the script's coordinates.
first_row="tap 100 33"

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
# run NAME FRAMES START SCRIPT: the host with the Bluetooth start screen
# START (none for none; the headset and start runs only), the text script
# SCRIPT ("" for none), on the data of $work/NAME (or $work/$folder), with
# the extra features $features and the host's input file $input when set;
# its output in NAME.out and NAME.err there.
run() {
  local name=$1 frames=$2 start=$3 script=$4
  local dir=$work/${folder:-$name}
  { printf '[Features]\nBluetooth=true\nHandsfree=true\nPhoneFeatures=true\n%b[UserInterface]\nDescribeScreens=true\n' \
        "${features:-}"
    printf '[Bluetooth]\nBusAddress=none\nDiscoveryScript="%s"\n' "$dir/discovery.txt"
    [ "$start" = none ] || printf 'StartScreen=%s\n' "$start"
    printf '[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n' "$phone_pty"; } >"$dir/run/DebugSettings.ini"
  rm -f "$dir/data/master.script" "$dir/data/autostart.txt" "$dir/data"/q*.bmp
  if [ -n "$script" ]; then printf '%s' "$script" >"$dir/data/master.script"; : >"$dir/data/autostart.txt"; fi
  timeout 600 "$navhost" --headless --model 29 --data "$dir/data" --workdir "$dir/run" --frames "$frames" \
      --gps "$work/fix.log" ${input:+--input "$input"} --png "$out/bt-$name.png" >"$dir/$name.out" 2>"$dir/$name.err" ||
      fail "$name: exit $? ($(tail -5 "$dir/$name.err"))"
}
# The query screens' texts as the descriptions give them, in order, once each.
questions() {
  awk '/^screen description:$/ { q = 0 } /GADGET_PROPERTIES=T=name=S=CGenericQueryGadget$/ { q = 1 }
       q && /^body_text=S=/ { t = substr($0, 13); if (t != last) print t; last = t }' "$1" | tr -d '\0'
}
# The screens shown, in order, once each time one follows another.
screens() {
  awk '/^GADGET_PROPERTIES=T=name=S=/ { n = substr($0, 28); if (n != last) print n; last = n }' "$1" | tr '\n' ' '
}
# rows FILE CLASS: the rows of the last description of the list CLASS
# ("text|text|..."), then its item count.
rows() {
  awk -v c="$2" '/^screen description:$/ { on = 0 } $0 == "GADGET_PROPERTIES=T=name=S=" c { on = 1; r = ""; n = "" }
       on && /^ItemCount=I=/ { n = substr($0, 13) } on && /id=S=SPOT_/ { row = 1 } on && /id=S=BOT/ { row = 0 }
       on && row && /^text=S=/ { r = r substr($0, 8) "|" } /^screen description end$/ && on { last = r " " n }
       END { print last }' "$1" | tr -d '\0'
}
# The BMP pictures the script took, as PNG: NAME-1.png, NAME-2.png ...
pictures() {
  rm -f "$2"-[0-9]*.png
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
# ONLY=NAME runs one part (pair, names, manager, prefs, files, voice, headsets) when debugging.
only() { case_wanted "$1"; }

if only pair; then
# ---- pairing one phone from the main menu, and the phone after a restart -----------------------------
setup pair 388=1 390=0 391=1
cat >"$work/pair/discovery.txt" <<'EOF'
device 00:1A:2B:3C:4D:5E 0x5a020c Stand-in phone
service 00:1A:2B:3C:4D:5E 0x111f 3 Hands-free gateway
service 00:1A:2B:3C:4D:5E 0x1104 4 IrMC
searchtime 1500
servicetime 1000
EOF
run pair 1100 none "$(drive "${find_phone[@]}")"
pictures "$work/pair/data" "$out/bt-pair"
# The main menu's "Find phone" opens the phone menu on its no-phone page,
# which runs its find item at once: the question, then the flow.
shown=$(screens "$work/pair/pair.err")
case "$shown" in
  *"CMainMenuGadget CGenericQueryGadget CPhoneDiscoveryGadget"*) ;;
  *) fail "pairing: the way from the main menu was: $shown" ;;
esac
grep -aq '^phone: menu page 40: 23211+' "$work/pair/pair.err" || fail "pairing: the phone menu's no-phone page was not opened"
# The question names the unit (asked without its name, the dialog showed its mark for a missing text).
questions "$work/pair/pair.err" | head -1 | grep -q '^Phone Search for a phone to use with N290?$' ||
    fail "pairing: the first question: $(questions "$work/pair/pair.err" | head -1)"
got=$(questions "$work/pair/pair.err" | tr '\n' '|')
expected="Confirm Connect to Stand-in phone?|Stand-in phone is ready for hands-free calls (Hands-free, Phonebook, Tones)|"
[ "${got#*"$expected"}" != "$got" ] || fail "pairing: the questions were: $got"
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
! grep -aq 'GADGET_PROPERTIES=T=name=S=CPhoneDiscoveryGadget' "$work/pair/pair-restart.err" || fail "restart: a search ran"
echo "a phone paired from the main menu's Find phone on the stand-in, its services listed, connected again after a restart"
fi

if only names; then
# ---- names of several phones, and 200 of them ----------------------------------------------------------
setup names 388=1 390=0 391=1
cat >"$work/names/discovery.txt" <<'EOF'
device 00:00:00:00:00:01 0x5a020c Twin
device 00:00:00:00:00:02 0x5a020c twin
device 00:00:00:00:00:03 0x5a020c
searchtime 600
EOF
run names 500 none "$(drive "${find_phone[@]}" "CBrowsePhones - shot")"
pictures "$work/names/data" "$out/bt-names"
listed=$(rows "$work/names/names.err" CBrowsePhones)
[ "$listed" = "Twin (1)|twin (2)|Unnamed phone| 3" ] || fail "names: the found-device list showed: $listed"
grep -aq '^title=S=Select phone$' "$work/names/names.err" || fail "names: the list is not the phones' list"
echo "two phones of one name listed as (1) and (2), a nameless one as Unnamed phone, in the found-device list"

setup many 388=1 390=0
python3 -c 'for i in range(200): print("device 00:00:00:00:%02X:%02X 0x5a020c %s%d" % (i // 256, i % 256, "N" * 300, i))
print("searchtime 300")' >"$work/many/discovery.txt"
run many 500 none "$(drive "${find_phone[@]}" "CBrowsePhones - shot")"
shape=$(rows "$work/many/many.err" CBrowsePhones | awk '{ n = $NF; $NF = ""; k = split($0, r, "|"); w = 0
          for (i = 1; i < k; i++) if (length(r[i]) > w) w = length(r[i]); print k - 1, w, n }')
set -- $shape
[ "${1:-0}" -gt 0 ] && [ "${2:-99}" -le 63 ] && [ "${3:-0}" -gt 0 ] && [ "${3:-0}" -le 200 ] ||
    fail "many: the list of 200 long names showed (rows shown, widest, items): $shape"
echo "200 devices of 300-byte names: $3 kept in the list, $1 rows shown, each at most $2 bytes"
fi

if only manager; then
# ---- a unit that manages its phones: the device list and the pairing screen ------------------------------
setup manager 388=1 390=0 391=1
cat >"$work/manager/discovery.txt" <<'EOF'
device 00:1A:2B:3C:4D:5E 0x5a020c Stand-in phone
service 00:1A:2B:3C:4D:5E 0x111f 3 Hands-free gateway
searchtime 1500
servicetime 1000
EOF
: >"$work/phone.log"
features='ZozizovaraBTManagement=true\n' run manager 900 none \
    "$(drive "${find_phone[@]}" "BluetoothDiscoveryGadget - shot x3" \
             "BluetoothDiscoveryGadget - $first_row x99" "BluetoothPairingGadget - shot")"
pictures "$work/manager/data" "$out/bt-manager"
shown=$(screens "$work/manager/manager.err")
case "$shown" in
  *"CMainMenuGadget BluetoothDiscoveryGadget BluetoothPairingGadget CGenericQueryGadget"*) ;;
  *) fail "manager: the screens were: $shown" ;;
esac
# The wait, described as it is drawn at every frame of its animation.
waits=$(grep -a '^body_text=S=Connecting' "$work/manager/manager.err" | sort -u)
[ "$waits" = "body_text=S=Connecting to Stand-in phone Enter the passkey shown on your phone" ] ||
    fail "manager: the pairing screen's wait: $(echo "$waits" | tail -1 | cut -c1-200)"
questions "$work/manager/manager.err" | grep -q '^Allow N290 to connect' ||
    fail "manager: the outcome: $(questions "$work/manager/manager.err" | tr '\n' '|')"
grep -aq '^phone: link up$' "$work/manager/manager.err" ||
    fail "manager: the stand-in's link: $(grep -a '^phone:' "$work/manager/manager.err" | tail -3)"
grep -aq '^<< AT+BRSF=' "$work/phone.log" || fail "manager: the stand-in saw no hands-free set-up"
echo "the Bluetooth device list found the stand-in through the manager; the pairing screen connected it (Allow N290 to connect)"
fi

if only prefs; then
# ---- the Bluetooth preferences from the phone menu, kept across a restart ------------------------------
# A phone paired (the phone menu's main page) and the menus' "show all"
# (word 686), with which the phone menu offers its preferences page.
setup prefs --phone 00:1A:2B:3C:4D:5E 3 388=1 390=0 391=1 389=0 686=1
: >"$work/prefs/discovery.txt"
item() {  # the description's texts of the preferences' items
  awk '/^screen description:$/ { on = 0 } /GADGET_PROPERTIES=T=name=S=CBluetoothPrefs$/ { on = 1; r = "" }
       on && /^text=S=/ { r = r substr($0, 8) "|" } /^screen description end$/ && on { last = r } END { print last }' "$1" |
      tr -d '\0'
}
to_prefs=("${use_phone[@]}" "CMenuPhones 38 key 3" "CMenuPhones 44 key 4")
run prefs 700 none "$(drive "${to_prefs[@]}" "CBluetoothPrefs - shot" "CBluetoothPrefs - key 3" "CBluetoothPrefs - shot" \
                            "CBluetoothPrefs - tap 53 220" "CPhoneClassPreference - shot")"
pictures "$work/prefs/data" "$out/bt-prefs"
grep -aq '^text=S=Turn off hands-free$' "$work/prefs/prefs.err" || fail "prefs: hands-free was not on at first"
first=$(item "$work/prefs/prefs.err")
case "$first" in
  *"Turn off Bluetooth|Connect with Bluetooth|Turn on hands-free|Turn on data connection|"*) ;;
  *) fail "prefs: after the hands-free item the menu showed: $first" ;;
esac
screens "$work/prefs/prefs.err" | grep -q 'CBluetoothPrefs CPhoneClassPreference' ||
    fail "prefs: Advanced did not open the phone use preference: $(screens "$work/prefs/prefs.err")"
folder=prefs run prefs-restart 500 none "$(drive "${to_prefs[@]}" "CBluetoothPrefs - shot")"
again=$(item "$work/prefs/prefs-restart.err")
case "$again" in
  *"Turn on hands-free"*) ;;
  *) fail "prefs: after a restart the menu showed: $again" ;;
esac
echo "the Bluetooth preferences from the phone menu: hands-free switched off and still off after a restart ($again)"
fi

if only files; then
# ---- a file received, a file sent -------------------------------------------------------------------------
setup receive 388=1 390=0
: >"$work/receive/discovery.txt"
printf 'a note from the other device\n' >"$work/note.txt"
mkdir -p "$work/receive/data/BTFileTransfer"
python3 "$src/tools/btfilepeer/btfilepeer.py" "$work/receive/data/BTFileTransfer" "../../../etc/note.txt" \
    "$work/note.txt" --timeout 120 >"$work/peer.out" 2>&1 &
sender=$!
run receive 700 none "$(drive "${exchange[@]}" "CMainMenuGadget 42 key 2")"
wait $sender || fail "receive: the sender: $(tr '\n' ' ' <"$work/peer.out")"
pictures "$work/receive/data" "$out/bt-receive"
screens "$work/receive/receive.err" | grep -q 'CMainMenuGadget .*CBTReceiveFile' ||
    fail "receive: the screens were: $(screens "$work/receive/receive.err")"
stored=$(find "$work/receive/data" -name note.txt -not -path '*/BTFileTransfer/*')
[ -n "$stored" ] || fail "receive: no note.txt stored ($(find "$work/receive/data" -newer "$work/note.txt" -type f | head -5))"
case "$stored" in */etc/*) fail "receive: stored at $stored" ;; esac
cmp -s "$stored" "$work/note.txt" || fail "receive: the stored file differs"
questions "$work/receive/receive.err" | grep -q 'Accept the file note.txt? Size: 1 KB' ||
    fail "receive: the offer: $(questions "$work/receive/receive.err" | tr '\n' '|')"
echo "from the main menu's file exchange, a file pushed as ../../../etc/note.txt stored as ${stored#"$work/receive/data/"}"

# The receive screen as the debug settings open it at the start
# (StartScreen=222), with the legal warning accepted the way every start
# does it, by a touch on its Accept button before the first frame (the
# receive screen's abort button lies under the same point): the screen opens
# once the warning is answered and takes the file the stand-in pushes.
setup start-receive 388=1 390=0
: >"$work/start-receive/discovery.txt"
printf 'a note pushed at the start\n' >"$work/start-note.txt"
mkdir -p "$work/start-receive/data/BTFileTransfer"
python3 "$src/tools/btfilepeer/btfilepeer.py" "$work/start-receive/data/BTFileTransfer" "start-note.txt" \
    "$work/start-note.txt" --timeout 120 >"$work/start-peer.out" 2>&1 &
sender=$!
printf '' >"$work/start-receive/accept.input"
legal_warning_accepted "$work/start-receive/accept.input"
input=$work/start-receive/accept.input DRIVE_DELAY=9999 run start-receive 500 222 "$(DRIVE_DELAY=9999 drive)"
wait $sender || fail "start receive: the sender: $(tr '\n' ' ' <"$work/start-peer.out")"
screens "$work/start-receive/start-receive.err" | grep -q '^CLegalWarning .*CBTReceiveFile' ||
    fail "start receive: the screens were: $(screens "$work/start-receive/start-receive.err")"
grep -aq '^Bluetooth: start screen 222 opens over screen 0$' "$work/start-receive/start-receive.err" ||
    fail "start receive: $(grep -a '^Bluetooth: ' "$work/start-receive/start-receive.err")"
stored=$(find "$work/start-receive/data" -name start-note.txt -not -path '*/BTFileTransfer/*')
[ -n "$stored" ] && cmp -s "$stored" "$work/start-note.txt" || fail "start receive: the file was not stored whole (${stored:-none})"
echo "StartScreen=222 with the legal warning accepted at once: the receive screen opened over the driving view and stored ${stored#"$work/start-receive/data/"}"

# An itinerary of 70,000 bytes sent to the stand-in: the device chosen in
# the found-device list, the itinerary in the file list.
setup send 388=1 390=0
printf 'device 00:1A:2B:3C:4D:70 0x5a020c Receiver\nsearchtime 800\n' >"$work/send/discovery.txt"
rm -rf "$work/send/data/itn"
mkdir -p "$work/send/data/itn" "$work/send/data/BTFileTransfer"
head -c 70000 /dev/urandom >"$work/send/data/itn/Harbour tour.itn"
python3 "$src/tools/btfilepeer/btfilepeer.py" "$work/send/data/BTFileTransfer" --receive "$work/sent" --timeout 180 \
    >"$work/receiver.out" 2>&1 &
receiver=$!
run send 900 none "$(drive "${exchange[@]}" "CMainMenuGadget 42 key 1" "CBrowsePhones - shot" "CBrowsePhones - $first_row" \
                           "CMainMenuGadget 43 key 6" "CMainMenuGadget 44 key 2" "CBrowseFiles - shot" \
                           "CBrowseFiles - $first_row" "CBTSendFile - shot")"
wait $receiver || fail "send: the receiver: $(tr '\n' ' ' <"$work/receiver.out")"
pictures "$work/send/data" "$out/bt-send"
shown=$(screens "$work/send/send.err")
case "$shown" in
  *"CMainMenuGadget CGenericQueryGadget CBTSendFile CBrowsePhones CMainMenuGadget CBrowseFiles CBTSendFile"*) ;;
  *) fail "send: the screens were: $shown" ;;
esac
[ "$(rows "$work/send/send.err" CBrowsePhones)" = "Receiver| 1" ] ||
    fail "send: the device list: $(rows "$work/send/send.err" CBrowsePhones)"
cmp -s "$work/sent/Harbour tour.itn" "$work/send/data/itn/Harbour tour.itn" ||
    fail "send: the receiver's file differs ($(ls -l "$work/sent" 2>&1 | tail -2))"
# The pieces: one byte first, then 64,512, then the rest.
pieces=$(grep '^received ' "$work/receiver.out" | awk '{ print $2 - last; last = $2 }' | tr '\n' ' ')
[ "$pieces" = "1 64512 5487 " ] || fail "send: the pieces were: $pieces"
questions "$work/send/send.err" | grep -q 'Send another file' ||
    fail "send: the outcome: $(questions "$work/send/send.err" | tr '\n' '|')"
echo "from the main menu's file exchange, an itinerary sent to the stand-in byte for byte in pieces of $pieces"
fi

if only voice; then
# A voice sent (the list's second, French, whose pack has its ".vif"): a
# package of the voice pack and its companion files, as the stand-in
# receives it (docs/formats/send-package.md), each file equal to the unit's.
setup voice 388=1 390=0
printf 'device 00:1A:2B:3C:4D:71 0x5a020c Receiver\nsearchtime 800\n' >"$work/voice/discovery.txt"
mkdir -p "$work/voice/data/BTFileTransfer"
python3 "$src/tools/btfilepeer/btfilepeer.py" "$work/voice/data/BTFileTransfer" --receive "$work/package" --timeout 180 \
    >"$work/package.out" 2>&1 &
receiver=$!
run voice 900 none "$(drive "${exchange[@]}" "CMainMenuGadget 42 key 1" "CBrowsePhones - $first_row" \
                            "CMainMenuGadget 43 key 1" "CBrowseVoice - shot" "CBrowseVoice - tap 100 64" \
                            "CImgChoiceVoice - shot" "CImgChoiceVoice - tap 266 220")"
wait $receiver || fail "voice: the receiver: $(tr '\n' ' ' <"$work/package.out")"
pictures "$work/voice/data" "$out/bt-voice"
package=$(ls "$work/package"/*.wrp 2>/dev/null | head -1)
[ -n "$package" ] || fail "voice: no package received ($(ls "$work/package" 2>&1))"
python3 - "$package" "$work/voice/data/voices" <<'PY' || fail "voice: the package"
import os, struct, sys
data = open(sys.argv[1], "rb").read()
folder = sys.argv[2]
assert data[:4] == b"WRP1", data[:4]
kind, count = struct.unpack("<II", data[4:12])
at, names = 12, []
for _ in range(count):
    (length,) = struct.unpack("<H", data[at:at + 2])
    name = data[at + 2:at + 2 + length].decode("latin-1")
    (size,) = struct.unpack("<I", data[at + 2 + length:at + 6 + length])
    body = data[at + 6 + length:at + 6 + length + size]
    at += 6 + length + size
    assert body == open(os.path.join(folder, name), "rb").read(), name + " differs"
    names.append(name)
assert at == len(data), "bytes after the last file"
base = os.path.splitext(names[0])[0]
assert kind == 0x40000002 and names[0].endswith(".chk") and base + ".vif" in names, (hex(kind), names)
print("package of kind %#x: %s" % (kind, ", ".join(names)))
PY
# The unit keeps no package once it is sent.
[ -z "$(find "$work/voice/data" -name '*.wrp')" ] || fail "voice: a package was left: $(find "$work/voice/data" -name '*.wrp')"
echo "from the main menu's file exchange, a voice sent as one package with its companion file, each part equal to the unit's"
fi

if only headsets; then
# ---- headsets: without and with a PIN file, and a PIN file of a megabyte ---------------------------------
for case in "maker HVX-407 7295 -" "pinfile Roadster 1234 1234"; do
  set -- $case
  setup "$1" 388=1 390=0 391=1
  printf 'device 00:0A:0B:0C:0D:0E 0x240404 %s\nservice 00:0A:0B:0C:0D:0E 0x1108 1 Headset\n' "$2" >"$work/$1/discovery.txt"
  printf 'service 00:0A:0B:0C:0D:0E 0x1101 2 Serial port\npin 00:0A:0B:0C:0D:0E %s\nsearchtime 600\nservicetime 500\n' "$3" \
      >>"$work/$1/discovery.txt"
  [ "$4" = - ] || printf '%s\r\n%s\n' "$4" "$2" >"$work/$1/data/pxhsinfo.txt"
  DRIVE_DELAY=9999 run "$1" 400 105 "$(DRIVE_DELAY=9999 drive)"
  pictures "$work/$1/data" "$out/bt-headset-$1"
  grep -aq '^headunit: starting the car-stereo link$' "$work/$1/$1.err" ||
      fail "headset $1: the car-stereo manager did not start ($(questions "$work/$1/$1.err" | tr '\n' '|'))"
  questions "$work/$1/$1.err" | grep -q '^The headset is connected' ||
      fail "headset $1: no success: $(questions "$work/$1/$1.err" | tr '\n' '|')"
done
setup bigpin 388=1 390=0
printf 'device 00:0A:0B:0C:0D:0E 0x240404 Big\nsearchtime 300\n' >"$work/bigpin/discovery.txt"
head -c 1048576 /dev/urandom >"$work/bigpin/data/pxhsinfo.txt"
run bigpin 300 105 "$(DRIVE_DELAY=9999 drive)"
grep -aq 'GADGET_PROPERTIES=T=name=S=CHeadSetDiscoveryGadget' "$work/bigpin/bigpin.err" || fail "bigpin: no headset flow"
echo "headsets paired with the maker's PIN and with a PIN file's; the serial port filled the hi-fi record and started the car stereo; a PIN file of a megabyte read without harm"
fi
cases_done
