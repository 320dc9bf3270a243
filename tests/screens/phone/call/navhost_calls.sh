#!/usr/bin/env bash
# Calls through the call screens in the desktop host on the demo map, with
# the paired stand-in phone (tools/phonepeer) on a pseudo-terminal; the
# debug settings' scripted drive of the call screens touches their buttons
# and takes a picture of the screen at each step.
# - dial: on a unit that manages its phones, a contact of the phone book
#   downloaded from the stand-in is touched on the contact list: the
#   stand-in receives the dial line of that contact's number, the in-call
#   bar over the driving view names the contact once the call is up, and its
#   left button hangs up (AT+CHUP; the bar goes away).
# - keypad: a number typed on the keypad reaches the stand-in as its dial
#   line.
# - incoming: the stand-in rings; the incoming-call screen shows the
#   caller's number and its answer button answers (ATA); the recent callers'
#   list then holds the caller.
# - bad line: a call event for a third line (a call list with three calls)
#   from the stand-in: nothing breaks, the bar stays with the lines it knows.
# - menu key: the stand-in rings while the main menu is open; the host's
#   main-menu key on the incoming-call screen neither refuses the call nor
#   covers the screen: its answer button then answers (ATA), and the main
#   menu is back once the call is taken.
#   navhost_calls.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../../../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
mkdir -p "$out"
nav=
trap 'kill $peer ${nav:-} 2>/dev/null; navhost_cleanup' EXIT

# bmp2png BMP PNG: the host's screen pictures as PNG (16-bit or 24-bit BMP).
bmp2png() {
  python3 - "$1" "$2" "$src/tests/reflection" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from navhost_support import bmp_to_png
bmp_to_png(sys.argv[1], sys.argv[2])
PY
}

# run NAME FEATURES DRIVE-SETTINGS DONE [SCENARIO]: one start of the
# navigator with the stand-in phone (and the host's input lines $host_input
# after the start's, the host's options $host_args, the debug settings'
# lines $host_settings), until its log has the line DONE (the
# drive's last step) and a second more for what that step started; then it
# is stopped as another program would stop it (stop_navhost), so that it
# runs as long as the drive takes, not a count of frames guessed for a
# loaded machine. The stand-in reads its commands from $w/phone.in
# (descriptor 7 while the run lasts).
run() {
  local name=$1 features=$2 drive=$3 done=$4 scenario=${5:-'{}'}
  w=$work/$name
  mkdir -p "$w/data" "$w/run" "$w/shots"
  demo_data_copy "$data" "$w/data"
  mkfifo "$w/phone.in"
  python3 "$src/tools/phonepeer/phonepeer.py" --pty --scenario <(echo "$scenario") --log "$w/phone.log" \
      <"$w/phone.in" >"$w/phone.out" &
  peer=$!
  exec 7>"$w/phone.in"
  started "$w/phone.out" $peer || fail "$name: the stand-in printed no device"
  (cd "$w/run" && "$demosettings" "$w/data" --phone 00:1A:2B:3C:4D:5E 3 388=1 390=0 391=1 \
      >"$w/settings.out" 2>&1) || fail "$name: demosettings ($(tail -3 "$w/settings.out"))"
  mkdir -p "$w/data/var/run"
  printf '1' >"$w/data/var/run/bluetooth_enabled"
  printf '[Features]\nBluetooth=true\nHandsfree=true\nSDK=true\n%b[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n[PhoneScreens]\nShots="%s"\n%b%b' \
      "$features" "$(head -1 "$w/phone.out")" "$w/shots" "$drive" "${host_settings:-}" >"$w/run/DebugSettings.ini"
  # Past the main menu the start shows, to the driving view.
  printf '40 down 460 260\n40 up 460 260\n%b' "${host_input:-}" >"$w/input"
  legal_warning_accepted "$w/input"
  NAV_AUDIO=sink "$navhost" --headless --data "$w/data" --workdir "$w/run" --frames 1000000 ${host_args:-} \
      --input "$w/input" --png "$out/calls-$name.png" >"$w/out" 2>"$w/err" &
  nav=$!
  (err=$w/err; eval "${beside:-true}") &
  local driver=$! reached=1
  for i in $(seq 6000); do
    grep -aq -- "$done" "$w/err" 2>/dev/null && { reached=0; break; }
    kill -0 "$nav" 2>/dev/null || break
    sleep 0.05
  done
  [ $reached = 0 ] && sleep 1
  stop_navhost "$nav" "$w/data" "$src" || fail "$name: navhost: exit $? ($(tail -5 "$w/err"))"
  nav=
  [ $reached = 0 ] || fail "$name: the drive did not come to \"$done\": $(grep -a '^phone' "$w/err" | tail -8)"
  kill $driver 2>/dev/null
  wait $driver 2>/dev/null
  exec 7>&-
  kill $peer 2>/dev/null
  wait $peer 2>/dev/null
  peer=
  for bmp in "$w"/shots/*.bmp; do
    [ -f "$bmp" ] && bmp2png "$bmp" "$out/calls-$name-$(basename "${bmp%.bmp}").png"
  done
  true
}
wait_for() {  # FILE PATTERN SECONDS
  local i
  for i in $(seq $(($3 * 20))); do grep -aq -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
said() { grep -a "^phone screens: $1" "$w/err" >/dev/null || fail "$name: no \"$1\": $(grep -a '^phone' "$w/err" | tail -8)"; }
managed='ZozizovaraBTManagement=true\n'

# want NAME: ONLY="dial incoming" runs only those (each is an entry of the
# test list of its own, so that they run side by side).
want() { case_wanted "$1"; }

# The stand-in's phone book (AT+CPBR): "Alice" +4912345678 and "Bob" 0301234567;
# sorted, Alice is the first row.
if want dial; then
  name=dial
  beside=
  # The called party answers a moment after the dial line.
  # While the call is up the stand-in sends lines about calls that do not
  # exist: indicators out of their ranges, an unknown indicator, a call list
  # with a third and a seventh call. The bar stays with the call it knows.
  run dial "$managed" 'Drive=dial\n' 'call ended, bar shown 0' '{"after": [{"command": "ATD", "delay": 1.5, "do": ["pickup"]},
      {"command": "ATD", "delay": 2.2, "send": ["+CIEV: 3,9", "+CIEV: 2,7", "+CIEV: 9,1", "+CLCC: 3,1,4,0,0,\"+4999\",145",
       "+CLCC: 7,1,0,0,0,\"\",0", "+CIEV: 2,1"]}]}'
  said 'contact list with [1-9]'
  said 'dialling "Alice" +4912345678'
  grep -aq '^<< ATD+4912345678;$' "$w/phone.log" || fail "dial: the stand-in got no dial line: $(grep -a '^<< ATD' "$w/phone.log")"
  said 'in-call bar "Alice" shown 1'
  # The lines about calls that do not exist came before the bar was looked at.
  awk '/^>> \+CLCC: 7,/ {bad = 1} /^<< AT\+CHUP/ {exit bad ? 0 : 1}' "$w/phone.log" ||
      fail "dial: the stand-in's lines about other calls did not come while the call was up"
  grep -aq '^<< AT+CHUP' "$w/phone.log" || fail "dial: the bar's left button did not hang up"
  said 'call ended, bar shown 0'
  echo "dial: the contact list's Alice was dialled (ATD+4912345678;), named on the in-call bar (lines about calls that do not exist left it as it was), and hung up from it"
fi

if want keypad; then
  name=keypad
  beside=
  run keypad "$managed" 'Drive=keypad\nNumber=0301234567\n' 'picture dialling.bmp'
  said 'dialling "" 0301234567'
  grep -aq '^<< ATD0301234567;$' "$w/phone.log" || fail "keypad: no dial line: $(grep -a '^<< ATD' "$w/phone.log")"
  echo "keypad: the typed number reached the stand-in as ATD0301234567;"
fi

if want incoming; then
  name=incoming
  beside='wait_for "$err" "^phone: link up" 300 && sleep 3 && echo "ring +4930123456" >&7'
  run incoming "" 'Drive=incoming\n' "picture callers.bmp"
  grep -aq '^phone: overlay 8 shows screen 100$' "$w/err" || fail "incoming: no incoming-call screen: $(grep -a '^phone' "$w/err" | tail -5)"
  said 'answer touched'
  grep -aq '^<< ATA' "$w/phone.log" || fail "incoming: the stand-in was not answered"
  said "callers' list with 1 entries"
  echo "incoming: the ringing call showed the incoming-call screen, was answered there (ATA) and is in the callers' list"
fi
if want menukey; then
  name=menukey
  # The main menu opened once the link is up (the start position given, so
  # that it opens on its first page); the call rings over it; two seconds on
  # (the screen takes nothing in its first second) the main-menu key, then a
  # touch on the answer button (the left one).
  beside='wait_for "$err" "^phone: link up" 300 && touch "$w/linked" && wait_for "$err" "^GADGET_PROPERTIES=T=name=S=CMainMenuGadget$" 60 &&
    sleep 2 && echo "ring +4930123456" >&7 && wait_for "$err" "^phone: overlay 8 shows screen 100$" 60 && sleep 2 && touch "$w/ringing"'
  host_input="60 wait $work/menukey/linked\n61 mainmenu\n100 wait $work/menukey/ringing\n101 mainmenu\n120 down 132 190\n121 up 132 190\n"
  host_settings='[UserInterface]\nDescribeScreens=true\n' host_args="--start 742000,4373500" run menukey "" '' 'phone: call state: set-up ended'
  host_input=
  shown=$(awk '/^GADGET_PROPERTIES=T=name=S=/ { n = substr($0, 28); if (n != last) print n; last = n }' "$w/err" | tr '\n' ' ')
  grep -aq '^main menu: not opened while a call rings$' "$w/err" || fail "menukey: the key was not refused: $shown"
  ! grep -aq '^<< AT+CHUP' "$w/phone.log" || fail "menukey: the call was refused (AT+CHUP)"
  grep -aq '^<< ATA' "$w/phone.log" || fail "menukey: the answer button did not answer: $shown"
  case " $shown" in
    *" CMainMenuGadget CPhoneIncomingCallGadget CMainMenuGadget "*) ;;
    *) fail "menukey: the screens were: $shown" ;;
  esac
  echo "menu key: the incoming-call screen over the main menu stayed, the call rang on and was answered there (ATA); the main menu came back"
fi
cases_done
