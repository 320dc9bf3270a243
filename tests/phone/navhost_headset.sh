#!/usr/bin/env bash
# The headset link in the desktop host on the demo map, with two stand-ins
# (tools/phonepeer) on pseudo-terminals: a paired phone and a paired
# headset, each told what to do on its standard input once the navigator
# has come as far as the step needs.
# - hang-up: on a unit of model 9 the headset's button ends a call in
#   progress (rung by the phone, answered by another program through the
#   external command interface): the phone receives AT+CHUP.
# - drive: the headset's button on the driving view hands it the volume
#   slider's command, which the driving view takes.
# - volume: on the volume screen the headset sets its own gain 7: the
#   setting and the slider show 50 (7 x 7 = 49, rounded up to 5).
# - unit: the volume set on the unit reaches the headset as its gain.
# - close: the headset's button on the volume screen shows its text and
#   closes the screen.
# - speed: with the speed-dependent volume on, a gain from the headset has
#   the tracker work out the level instead of setting it as it is.
#   navhost_headset.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
mkdir -p "$out"
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; exec 7>&- 8>&-; navhost_cleanup' EXIT

# wait_for FILE PATTERN [SECONDS]: until a line of FILE matches.
wait_for() {
  local i
  for i in $(seq $((${3:-60} * 20))); do
    grep -aq -- "$2" "$1" 2>/dev/null && return 0
    # A navigator that has ended writes nothing more.
    [ -n "${nav:-}" ] && ! kill -0 "$nav" 2>/dev/null && return 1
    sleep 0.05
  done
  return 1
}

# run NAME SETTINGS-WORDS DEBUG-EXTRA INPUT SCRIPT: one start of the
# navigator with both stand-ins; SCRIPT runs beside it, writing to the
# phone (descriptor 7) and the headset (descriptor 8).
run() {
  local name=$1 words=$2 extra=$3 input=$4 script=$5 w=$work/$1
  mkdir -p "$w/data" "$w/run"
  demo_data_copy "$data" "$w/data"
  mkfifo "$w/phone.in" "$w/headset.in"
  python3 "$src/tools/phonepeer/phonepeer.py" --pty --log "$w/phone.log" <"$w/phone.in" >"$w/phone.out" &
  local phone_pid=$!
  pids="$pids $!"
  python3 "$src/tools/phonepeer/phonepeer.py" --pty --scenario <(echo '{"headset": true}') --log "$w/headset.log" \
      <"$w/headset.in" >"$w/headset.out" &
  local headset_pid=$!
  pids="$pids $!"
  exec 7>"$w/phone.in" 8>"$w/headset.in"
  started "$w/phone.out" $phone_pid && started "$w/headset.out" $headset_pid || fail "$name: the stand-ins printed no device"
  local phone_pty headset_pty
  phone_pty=$(head -1 "$w/phone.out") headset_pty=$(head -1 "$w/headset.out")
  (cd "$w/run" && "$demosettings" "$w/data" --phone 00:1A:2B:3C:4D:5E 3 --headset 00:0D:3C:11:22:33 2 \
      388=1 390=0 391=1 800=70 $words >"$w/settings.out" 2>&1) || fail "$name: demosettings ($(tail -3 "$w/settings.out"))"
  mkdir -p "$w/data/var/run"
  printf '1' >"$w/data/var/run/bluetooth_enabled"
  printf '[Features]\nBluetooth=true\nHandsfree=true\nSDK=true\n%b[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n000D3C112233_2="pty:%s"\n[UserInterface]\nDescribeScreens=true\n%b' \
      "${features:-}" "$phone_pty" "$headset_pty" "$extra" >"$w/run/DebugSettings.ini"
  printf '%b' "$input" >"$w/input"
  legal_warning_accepted "$w/input"
  # The navigator runs until the driver is done and a second more (for
  # what its last step started), then is stopped (stop_navhost).
  NAV_AUDIO=sink "$navhost" --headless ${navargs:-} --data "$w/data" --workdir "$w/run" --frames 1000000 \
      --input "$w/input" --png "$out/headset-$name.png" >"$w/out" 2>"$w/err" &
  nav=$!
  pids="$pids $nav"
  (err=$w/err; eval "$script")
  local outcome=$?
  sleep 1
  stop_navhost "$nav" "$w/data" "$src" || fail "$name: navhost: exit $? ($(tail -5 "$w/err"))"
  nav=
  [ "$outcome" = 0 ] || fail "$name: $(cat "$w/driver.fail" 2>/dev/null)"
  exec 7>&- 8>&-
}
# What the driver of a run could not see, for the run's failure.
stuck() { echo "$*" >"${err%/err}/driver.fail"; exit 1; }
last() { awk '/^screen description:$/ { d = "" } { d = d $0 "\n" } END { printf "%s", d }' "$1" | tr -d '\0'; }
screen() { last "$1" | awk -F= '/^GADGET_PROPERTIES=T=name=S=/ { print $5; exit }'; }

# ONLY="drive volume" runs only those steps (each is an entry of the test
# list of its own, so that they run side by side).
want() { case_wanted "$1"; }

# The headset is linked once the gateway has sent it the unit's gains.
linked='wait_for "$work/$name/headset.log" "^<< +VGS=" 120 || stuck "the headset got no gains"'

# hang-up: a call rung by the phone and answered through the external
# command interface; the headset's button ends it on a unit of model 9.
if want hangup; then
navargs="--model 9" run hangup "" "" "" "
  $linked
  wait_for \"\$err\" '^phone: link up' 120 || stuck 'the phone link did not come up'
  echo ring >&7
  wait_for \"\$err\" '^phone: ring tone' 60 || stuck 'no ring'
  python3 \"$src/tools/sdkclient/sdkclient.py\" --dir \"\$work/hangup/data\" --timeout 60 'AnswerIncomingCall|' >/dev/null 2>&1 ||
    stuck 'no answer through the external commands'
  wait_for \"\$work/hangup/phone.log\" '^<< ATA' 60 || stuck 'the phone was not asked to answer'
  wait_for \"\$err\" '^phone: state [0-9]* calls 1' 60 || stuck 'no call in progress'
  echo button >&8
  wait_for \"\$work/hangup/phone.log\" '^<< AT+CHUP' 60 || stuck 'the phone was not asked to hang up'"
grep -aq '^phone: headset button: hanging up$' "$work/hangup/err" || fail "hang-up: not by the headset"
grep -aq '^<< OK$' "$work/hangup/headset.log" || fail "hang-up: the button was not acknowledged"
fi

# answer: a call rung by the phone; the headset's button, pressed while the
# incoming-call screen shows, answers it.
if want answer; then
navargs="--model 9" run answer "" "" "" "
  $linked
  wait_for \"\$err\" '^phone: link up' 120 || stuck 'the phone link did not come up'
  echo ring >&7
  wait_for \"\$err\" 'GADGET_PROPERTIES=T=name=S=CPhoneIncomingCallGadget' 60 || stuck 'no incoming-call screen'
  sleep 0.5
  echo button >&8
  wait_for \"\$work/answer/phone.log\" '^<< ATA' 60 || stuck 'the phone was not asked to answer'
  wait_for \"\$err\" '^phone: state [0-9]* calls 1' 60 || stuck 'no call in progress'"
grep -aq '^phone: headset button: answering the call$' "$work/answer/err" || fail "answer: not by the headset"
# The demo data's own ring tone rang it.
grep -aq '^phone: ring tone on$' "$work/answer/err" || fail "answer: the call rang silently: $(grep -a '^phone: ring' "$work/answer/err")"
fi

# drive: the button on the driving view: its volume slider opens.
if want drive; then
name=drive run drive "" "" "20 key 27\n" "
  $linked
  wait_for \"\$err\" 'GADGET_PROPERTIES=T=name=S=CMovingMapGadget' 60 || stuck 'no driving view'
  sleep 0.5
  echo button >&8
  wait_for \"\$err\" '^phone: headset button: command 35 to the driving view$' 60 || stuck 'no command to the driving view'"
# The driving view took the command (its volume slider, looked at in a picture).
[ "$(screen "$work/drive/err")" = CMovingMapGadget ] || fail "drive: $(screen "$work/drive/err") shows"
fi

# volume: the volume screen from the main menu's volume item, then the
# headset's own gain 7.
menu='[MainMenu]\nOpenAt=98\nTestPage=194962\n'
if want volume; then
name=volume run volume "" "$menu" "5 mainmenu\n40 key 49\n" "
  $linked
  wait_for \"\$err\" 'GADGET_PROPERTIES=T=name=S=CSoundVolumeGadget' 120 || stuck 'no volume screen'
  sleep 2.5
  echo 'hs AT+VGS=7' >&8
  wait_for \"\$err\" '^phone: headset volume: level 50$' 60 || stuck 'the headset gain set no level'"
[ "$(screen "$work/volume/err")" = CSoundVolumeGadget ] || fail "volume: $(screen "$work/volume/err") shows"
last "$work/volume/err" | grep -aq '=I=50$' || fail "volume: the slider does not show 50: $(last "$work/volume/err" | grep -a '=I=' | tr '\n' ' ')"
fi

# unit: the volume set on the unit's volume screen (a touch at 80 % of the
# slider) reaches the headset as its gain (80 / 7 = 11).
if want unit; then
name=unit run unit "" "$menu" "5 mainmenu\n40 key 49\n500 down 328 140\n501 up 328 140\n" "
  $linked
  wait_for \"\$work/unit/headset.log\" '^<< +VGS=11$' 60 || stuck 'the headset got no gain of the unit volume'"
grep -aq '^<< +VGS=11$' "$work/unit/headset.log" || fail "unit: $(grep -a '^<< +VGS' "$work/unit/headset.log" | tr '\n' ' ')"
fi

# close: the headset's button on the volume screen.
if want close; then
name=close run close "" "$menu" "5 mainmenu\n40 key 49\n" "
  $linked
  wait_for \"\$err\" 'GADGET_PROPERTIES=T=name=S=CSoundVolumeGadget' 120 || stuck 'no volume screen'
  sleep 0.5
  echo button >&8
  wait_for \"\$err\" '^phone: headset button: StrHeadsetButton1Pressed on screen 18$' 60 || stuck 'the button did not reach the screen'"
grep -aq '^flash_msg=S=Headset button 1 pressed$' "$work/close/err" || fail "close: no text shown"
[ "$(screen "$work/close/err")" != CSoundVolumeGadget ] || fail "close: the volume screen stayed"
fi

# speed: the speed-dependent volume switched on (the unit links the volume to the speed).
if want speed; then
features='LinkVolumeToSpeed=true\n' run speed "375=1" "" "" "
  $linked
  sleep 2.5
  echo 'hs AT+VGS=10' >&8
  wait_for \"\$err\" '^phone: headset volume: speed-dependent volume recomputed$' 60 || stuck 'no speed-dependent volume'"
! grep -aq '^phone: headset volume: level' "$work/speed/err" || fail "speed: the level was set as it is"
fi

cases_done
echo "the headset answered a call and ended one, gave the driving view its volume command, set the volume screen to 50 and closed it, went through the speed-dependent volume; pictures in $out/headset-*.png"
