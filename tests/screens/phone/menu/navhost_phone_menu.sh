#!/usr/bin/env bash
# The phone menu in the desktop host on the demo map, with the stand-in
# phone (tools/phonepeer) attached on a pseudo-terminal:
#  - its main page from the main menu with no phone paired, with the paired
#    stand-in connected, and its call page while a call is in progress;
#  - a position message written from the driving view's position (a GPS
#    log at a fixed point of the map) reaching the stand-in as a PDU whose
#    text is "PXPosition:<lat> <lon>  Hi (...)" near the logged point;
#  - a position message from the stand-in shown, read (the inbox's unread
#    count drops) and offered as a destination;
#  - received messages of 2,000 characters, with control characters and
#    with broken UCS2, listed without a crash;
#  - on a unit that does not manage its phone, the phone's pages with the
#    phone's status strip in the title bar (the status icon, the network,
#    the unread messages), pictured on the messages page;
#  - on a unit that manages its phone, the phone-status box with the
#    stand-in's name and network;
#  - a received position's place navigated to and shown on the map;
#  - a docked unit without its own microphone asking before it dials;
#  - the audio page's speaker choices set up in turn.
# The menu logs each page it builds with its items ("+" usable, "-" greyed).
#   navhost_phone_menu.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../../../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
mkdir -p "$out"

wait_for() {  # FILE PATTERN SECONDS
  local i
  for i in $(seq $(($3 * 20))); do grep -aq -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

# The GPS: a fix every second at one point of the demo map (43.73450 N,
# 7.42160 E), as NMEA sentences with their checksums.
python3 - "$work/fix.log" <<'PY'
import sys
def line(body):
    c = 0
    for ch in body: c ^= ord(ch)
    return "$%s*%02X\n" % (body, c)
with open(sys.argv[1], "w") as f:
    for i in range(900):
        t = "10%02d%02d.00" % (i // 60 % 60, i % 60)
        f.write(line("GPGGA,%s,4344.0700,N,00725.2960,E,1,08,0.9,50.0,M,47.0,M,," % t))
        f.write(line("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2"))
        f.write(line("GPRMC,%s,A,4344.0700,N,00725.2960,E,0.0,0.0,020126,,,A" % t))
PY

# One run of the host: RUN NAME, PAIRED (1/0), FRAMES, PNG FRAMES, the
# stand-in's scenario, the main menu's test page, the input events (printf).
run() {
  local name=$1 paired=$2 frames=$3 pngs=$4 scenario=$5 page=$6 input=$7
  local w=$work/$name
  mkdir -p "$w/data" "$w/run"
  demo_data_copy "$data" "$w/data"
  printf '%s\n' "$scenario" >"$w/scenario.json"
  mkfifo "$w/phone.in"
  python3 "$src/tools/phonepeer/phonepeer.py" --pty --scenario "$w/scenario.json" --log "$w/phone.log" \
      <"$w/phone.in" >"$w/phone.out" &
  peer=$!
  exec 7>"$w/phone.in"
  started "$w/phone.out" $peer || fail "$name: the stand-in printed no device"
  local pairing=()
  [ "$paired" = 1 ] && pairing=(--phone 00:1A:2B:3C:4D:5E 3)
  (cd "$w/run" && "$demosettings" "$w/data" "${pairing[@]}" --home-phone +4930111222 388=1 390=0 391=1 800=70 ${words:-} \
      >"$w/settings.out" 2>&1) || fail "$name: demosettings ($(tail -3 "$w/settings.out"))"
  mkdir -p "$w/data/var/run"
  printf '1' >"$w/data/var/run/bluetooth_enabled"
  printf '[Features]\nBluetooth=true\nHandsfree=true\nPhoneFeatures=true\nSDK=true\n%b[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n[MainMenu]\nOpenAt=98\nTestPage=%s\n%b' \
      "${features:-}" "$(head -1 "$w/phone.out")" "$page" "${debug:-}" >"$w/run/DebugSettings.ini"
  # With the stand-in paired the menus wait for its link: under load a
  # pty's link takes longer, the events start later.
  local offset=0
  [ "$paired" = 1 ] && offset=${NAV_PHONE_MENU_DELAY:-300}
  printf "$input" | awk -v o="$offset" '{ $1 += o; print }' >"$w/input"
  frames=$((frames + offset))
  pngs=$(echo "$pngs" | awk -v o="$offset" -F, '{ for (i = 1; i <= NF; i++) $i += o; print }' OFS=,)
  legal_warning_accepted "$w/input"
  timeout 600 "$navhost" --headless --data "$w/data" --workdir "$w/run" --frames "$frames" --gps "$work/fix.log" ${hostargs:-} \
      --input "$w/input" --png "$out/$name.png" --png-at "$pngs" >"$w/out" 2>"$w/err" ||
      fail "$name: navhost exit $? ($(tail -5 "$w/err"))"
  exec 7>&-
  kill "$peer" 2>/dev/null
  wait "$peer" 2>/dev/null
  peer=
  err=$w/err log=$w/phone.log
}
# ONLY=NAME runs one part (unpaired, connected, managed, navigate, map,
# docked, speakers, send, call) when debugging.
only() { case_wanted "$1"; }
page_line() { grep -a "^phone: menu page $1:" "$err" | tail -1; }
expect_items() {  # PAGE ITEMS...: each item with its state on the page's last build
  local page=$1 line item
  shift
  line=$(page_line "$page")
  [ -n "$line" ] || fail "$name: page $page was not shown ($(grep -a '^phone: menu' "$err" | tail -3))"
  for item; do
    case " ${line#*:} " in *" $item "*) ;; *) fail "$name: page $page has no $item: $line" ;; esac
  done
}

# The main menu's test page: use the phone (23199), received messages
# (19663), the newest message (23207). The menus' items answer their digit
# keys; every step waits a few seconds, screens slide in.
menu_open='300 mainmenu\n360 key 49\n'

if only unpaired; then
# ---- no phone paired: nothing to call with, the messages greyed, a phone may be found.
name=unpaired
run unpaired 0 520 500 '{}' 23199_19663 "$menu_open"
expect_items 38 29344- 23391- 23200- 23392- 23431+
echo "unpaired: $(page_line 38)"
fi

if only connected; then
# ---- the stand-in connected: a position message comes in at the end of the
# message set-up, with three hostile ones; the newest position message is
# read through the main menu (23207, the quick page's newest position
# message), its Options offer the position actions.
hostile=$(python3 - <<'PY'
def semi(number):
    digits = number.lstrip("+") + ("F" if len(number.lstrip("+")) % 2 else "")
    return "".join(digits[i + 1] + digits[i] for i in range(0, len(digits), 2))
def head(dcs, udl):
    sender = "+4917022222"
    return "07914411111111F1" + "04" + "%02X91" % len(sender.lstrip("+")) + semi(sender) + "00" + dcs + \
        "62101201000004" + udl
def pack(septets):
    bits, out, n = 0, bytearray(), 0
    for s in septets:
        bits |= s << n; n += 7
        while n >= 8:
            out.append(bits & 0xFF); bits >>= 8; n -= 8
    if n: out.append(bits & 0xFF)
    return out.hex().upper()
# 2,000 characters claimed in a field that holds at most 255.
print(head("00", "FF") + pack([0x41 + i % 26 for i in range(2000)]))
# Control characters in UCS2: bell, escape, line feed, NUL.
print(head("08", "0C") + "0041000700" + "1B000A0000" + "0042")
# Broken UCS2: an odd length and a lone surrogate.
print(head("08", "05") + "D800004100")
PY
)
# One message every two seconds: the phone reads each as it is announced.
scenario=$(python3 -c 'import json,sys
lines = ["smspdu " + l for l in sys.argv[1].split("\n")] + ["sms +4917011111 PXPosition:43.73600 7.42000 Meet me at the port"]
print(json.dumps({"after": [{"command": "AT+CNMI=2", "delay": 0.5 + 2 * i, "do": [l]} for i, l in enumerate(lines)]}))' "$hostile")
name=connected
# The newest position message (23207, third item), then its Options, then
# back to the list of received messages (19663, second item); the messages
# page (32) is pictured before the list opens.
debug='[UserInterface]\nDescribeScreens=true\n' \
run connected 1 1560 700,940,1390,1540 "$scenario" 23199_19663_23207 \
    '300 mainmenu\n500 down 240 165\n501 up 240 165\n760 down 83 250\n760 up 83 250\n1000 key 27\n1100 mainmenu\n1160 down 125 70\n1161 up 125 70\n1280 down 240 70\n1281 up 240 70\n1400 down 125 70\n1401 up 125 70\n'
grep -aq '^phone: link up' "$err" || fail "connected: the phone link did not come up"
grep -aq '^phone: inbox .* from +4917011111' "$err" || fail "connected: the position message did not arrive: $(grep -a '^phone: inbox' "$err")"
expect_items 45 27701+ 27702+ 27703+ 27705- 27704-
# Read: the unread count of the inbox dropped by the one message read.
line45=$(page_line 45)
unread_before=$(grep -a '^phone: menu page 46:' "$err" | head -1 | sed -n 's/.*unread \([0-9]*\),.*/\1/p')
unread_after=$(echo "$line45" | sed -n 's/.*unread \([0-9]*\),.*/\1/p')
[ -n "$unread_before" ] && [ "$unread_after" = $((unread_before - 1)) ] ||
    fail "connected: reading did not mark the message read: $(page_line 46) / $line45"
grep -aq '^phone: menu page 32:' "$err" || fail "connected: the messages page did not open"
unset debug
# The phone's pages carry the phone's status strip in the title bar (this
# unit has the phone functions and does not manage its phone): the
# network the phone object holds over the inbox's unread count as the
# messages page counted it, and the status icon at the strip's left. The
# network is the phone object's "Not available": a unit asks the phone for
# its network only when it manages the phone (the hands-free set-up's late
# call list), and this one does not.
unread32=$(page_line 32 | sed -n 's/.*unread \([0-9]*\),.*/\1/p')
strip=$(awk '/^GADGET_PROPERTIES=T=name=S=CMenuPhones$/ { menu = 1; next } /^GADGET_PROPERTIES/ { menu = 0 }
             menu && /^bottom_text=S=/ { sub(/^bottom_text=S=/, ""); last = $0 } END { print last }' "$err")
[ "$strip" = "Not available|$unread32 unread messages" ] ||
    fail "connected: the messages page's title bar reads \"$strip\" (unread $unread32)"
python3 - "$src/tests/support" "$out/connected-$((1390 + ${NAV_PHONE_MENU_DELAY:-300})).png" <<'PY' || fail "connected: the status strip on the messages page is not as pictured"
import sys
sys.path.insert(0, sys.argv[1])
from png_pixels import read
w, h, px = read(sys.argv[2])
# The bottom bar's left part below its top line (y 235..271): the icon
# column (32 pixels from the strip's left edge at x 8) unlike the band (its
# colour at x 300, left of the Back button), then the two text lines beside
# it, light on the band, and nothing light past them.
def differs(x0, x1, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if sum(abs(a - b) for a, b in zip(px(x, y), px(300, y))) > 60)
def light(x0, x1, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(px(x, y)) > 200)
icon, text, beyond = differs(0, 42, 235, 272), light(42, 200, 235, 272), light(200, 300, 235, 272)
print("strip: %d pixels of the icon, %d light pixels in the texts, %d past them" % (icon, text, beyond))
sys.exit(0 if icon > 200 and differs(0, 8, 235, 272) == 0 and text > 100 and beyond == 0 else 1)
PY
grep -aq '^Adding gadget CBrowseMessages' "$err" || fail "connected: the list of received messages did not open"
echo "connected: $line45; title bar \"$strip\""
fi

if only managed; then
# ---- a unit that manages its phone: the phone menu's pages carry the
# phone-status box (the phone's name, battery, network and signal) at the
# bottom left; the screen descriptions name what it shows.
name=managed
features='ZozizovaraBTManagement=true\n' debug='[UserInterface]\nDescribeScreens=true\n' \
    run managed 1 760 740 '{}' 23199_19663 "$menu_open"
expect_items 38 29344- 23391+ 23200+ 23431+
# The box's two lines are the title bar's text in the screen's description:
# the stand-in's name and the network it reports (AT+COPS?).
status=$(awk '/^GADGET_PROPERTIES=T=name=S=CMenuPhones$/ { menu = 1; next } /^GADGET_PROPERTIES/ { menu = 0 }
              menu && /^bottom_text=S=/ { sub(/^bottom_text=S=/, ""); last = $0 } END { print last }' "$err")
[ "$status" = "Stand-in phone|Test Net" ] || fail "managed: the phone menu's status box reads \"$status\""
echo "managed: status box \"$status\""
unset features debug
fi

# ---- a received position message's place acted on from the phone menu:
# navigate there (the route is planned to it) and show it on the map.
place_scenario='{"after": [{"command": "AT+CNMI=2", "delay": 0.5, "do": ["sms +4917011111 PXPosition:43.73600 7.42000 Meet me at the port"]}]}'
place_input='300 mainmenu\n500 down 240 165\n501 up 240 165\n760 down 83 250\n760 up 83 250\n'
if only navigate; then
name=navigate
run navigate 1 1260 940,1240 "$place_scenario" 23199_19663_23207 "$place_input"'960 key 49\n'
expect_items 45 27701+ 27702+ 27703+
grep -aq '^Adding gadget CTask_PlanRoute' "$err" || fail "navigate: the route planning did not start"
route=$(grep -a '^CEnvironmentPlanning: route assigned' "$err" | tail -1)
[ -n "$route" ] || fail "navigate: no route was planned to the message's place: $(grep -a 'Planning' "$err" | tail -3)"
# The place is about 210 m from the fix as the crow flies: the route is
# the way there by road, not across the town.
metres=$(echo "$route" | sed -n 's/.*kind [0-9]*, \([0-9]*\) m,.*/\1/p')
[ -n "$metres" ] && [ "$metres" -ge 200 ] && [ "$metres" -le 1500 ] || fail "navigate: the route is not to the place: $route"
echo "navigate: $route"
fi
if only map; then
name=map
# (The map's tutorial off: the map itself is shown.)
words=5=0 run map 1 1260 940,1240 "$place_scenario" 23199_19663_23207 "$place_input"'960 key 50\n'
expect_items 45 27701+ 27702+ 27703+
grep -aq '^Adding gadget CMapBrowseGadget' "$err" || fail "map: the map browser did not open"
echo "map: the map browser opened on the message's place"
fi

if only docked; then
# ---- a unit in its car dock without a microphone of its own (model 2)
# asks before it calls a contact; Continue dials.
name=docked
NAV_DOCK_TYPE=1 hostargs='--model 2' run docked 1 1200 700,820,940,1180 '{}' 23199_19663 \
    "$menu_open"'480 key 52\n600 key 52\n720 down 240 50\n721 up 240 50\n860 key 13\n'
expect_items 39 23342+
grep -aq '^Adding gadget CGenericQueryGadget' "$err" || fail "docked: no microphone question"
grep -aq '^<< ATD' "$log" || fail "docked: the stand-in was not dialled: $(grep -a '^<<' "$log" | tail -3)"
echo "docked: $(grep -a '^<< ATD' "$log" | head -1)"
fi

if only speakers; then
# ---- the audio page: the voice on the line output, music on a hi-fi
# unit; the hi-fi unit's pairing screen opens in its hi-fi form (it asks
# whether to keep the unit the settings hold), then, music and voice
# apart, whether music pauses for calls; the menu closes when both are set.
name=speakers
features='SpeakerPrefs=true\nMusicPlayer=true\n' debug='[UserInterface]\nDescribeScreens=true\n' \
    run speakers 0 1300 580,700,980,1100,1280 '{}' 706616 \
    '300 mainmenu\n360 key 49\n480 key 49\n560 down 200 161\n561 up 200 161\n620 down 395 250\n621 up 395 250\n760 down 200 135\n761 up 200 135\n800 down 395 250\n801 up 395 250\n1000 down 355 218\n1001 up 355 218\n1140 down 355 218\n1141 up 355 218\n'
unset features debug
opened=$(grep -a '^Adding gadget C\(SetVoiceSpeaker\|SetMusicSpeaker\|HeadSetDiscoveryGadget\)' "$err" | sed 's/^Adding gadget //' | tr '\n' ' ')
[ "$opened" = "CSetVoiceSpeaker CSetMusicSpeaker CHeadSetDiscoveryGadget " ] || fail "speakers: the screens opened were: $opened"
grep -aq '^text=S=Pause the music during calls?$\|Pause the music during calls?' "$err" || fail "speakers: no pause question"
last=$(grep -a '^GADGET_PROPERTIES=T=name=S=' "$err" | tail -1)
[ "$last" = 'GADGET_PROPERTIES=T=name=S=CMainMenuGadget' ] || fail "speakers: the phone menu did not close: $last"
echo "speakers: $opened, the pause question, back in the main menu"
fi

if only send; then
# ---- writing a position message to the home number from the driving
# view's position: messages, write with the position, home, the selector's
# second page, my location, an empty message text, "Hi", Send.
name=send
run send 1 1460 1250,1420 '{}' 23199_19663 \
    "$menu_open"'480 key 50\n600 key 52\n720 key 49\n840 key 54\n960 key 49\n1080 down 100 34\n1081 up 100 34\n1200 char 104\n1210 char 105\n1260 down 445 247\n1260 up 445 247\n'
expect_items 38 29344- 23391+ 23200+ 23392+ 23431+
expect_items 32 23214- 23215- 23208+ 23218+
expect_items 48 23223+ 23225+ 23228+ 23224+
grep -aq '^<< AT+CMGS=' "$log" || fail "send: the stand-in got no message: $(grep -a '^<<' "$log" | tail -3)"
sent=$(grep -a '^-- message to +4930111222: ' "$log" | head -1 | sed 's/^-- message to +4930111222: //')
[ -n "$sent" ] || fail "send: no message to the home number: $(grep -a '^--' "$log" | tail -3)"
python3 - "$sent" <<'PY' || fail "send: the message text \"$sent\" is not the position form near the fix"
import re, sys
text = sys.argv[1]
m = re.match(r"PXPosition:(-?)(\d+)\.(\d{5}) (-?)(\d+)\.(\d{5})  Hi \(", text)
if not m:
    sys.exit("no position form: %r" % text)
lat = (-1 if m.group(1) else 1) * (int(m.group(2)) + int(m.group(3)) / 1e5)
lon = (-1 if m.group(4) else 1) * (int(m.group(5)) + int(m.group(6)) / 1e5)
# The fix of the log: 43 deg 44.0700 min N, 7 deg 25.2960 min E.
fix = (43 + 44.07 / 60, 7 + 25.296 / 60)
print("sent %.5f %.5f, the fix %.5f %.5f" % (lat, lon, fix[0], fix[1]))
sys.exit(0 if abs(lat - fix[0]) < 0.0005 and abs(lon - fix[1]) < 0.0005 else "too far from the fix")
PY
grep -aq '^phone: message result: sent' "$err" || fail "send: the sending did not end as sent"
echo "send: $sent"
fi

if only call; then
# ---- in a call: the stand-in rings, another program answers, the phone
# menu opens on its call page (the main page while a call is in progress).
name=call
(w=$work/call
 wait_for "$w/err" '^phone: link up' 120 || exit 1
 sleep 2
 echo ring +4930999888 >"$w/phone.in"
 # The ring shows the incoming-call screen (its identity then goes to it).
 wait_for "$w/err" '^phone: \(caller identity\|overlay 8 shows screen 100\)$' 60 || exit 2
 python3 "$src/tools/sdkclient/sdkclient.py" --dir "$w/data" --timeout 60 'AnswerIncomingCall|' >"$w/sdk.out" 2>&1) &
driver=$!
run call 1 1000 980 '{}' 23199 '800 mainmenu\n860 key 49\n'
wait $driver || fail "call: the call did not ring and get answered ($?)"
expect_items 33 23363+ 23364- 23361+ 23365+
echo "call: $(page_line 33)"
fi

cases_done
echo "the phone menu's pages followed the phone's states, a position message went out with the driving view's position, a received one was read, offered as a destination and acted on, hostile messages were listed safely, the status box, the microphone question and the speaker choices showed"
