#!/usr/bin/env bash
# A call holds the music in the desktop host: a song of the demo library
# plays (started through the command interface), the paired stand-in phone
# (tools/phonepeer on a pseudo-terminal) rings, the music is held; the
# caller gives up, the music resumes. The played sound, captured as a WAV,
# has the song's tone before the call, silence while the phone rings, and
# the tone again after it.
#   navhost_call_hold.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
mkdir -p "$out" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"
nav=
trap 'kill $peer $nav 2>/dev/null; exec 7>&-; navhost_cleanup' EXIT

wait_for() {  # FILE PATTERN SECONDS
  local i
  for i in $(seq $(($3 * 20))); do grep -aq -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

mkfifo "$work/phone.in"
python3 "$src/tools/phonepeer/phonepeer.py" --pty --log "$work/phone.log" <"$work/phone.in" >"$work/phone.out" &
peer=$!
exec 7>"$work/phone.in"
started "$work/phone.out" $peer || fail "the stand-in printed no device"
(cd "$work/run" && "$demosettings" "$work/data" --phone 00:1A:2B:3C:4D:5E 3 388=1 390=0 391=1 800=70 \
    >"$work/settings.out" 2>&1) || fail "demosettings ($(tail -3 "$work/settings.out"))"
mkdir -p "$work/data/var/run"
printf '1' >"$work/data/var/run/bluetooth_enabled"
printf '[Features]\nBluetooth=true\nHandsfree=true\nMP3=true\nSDK=true\n[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n[MainMenu]\nOpenAt=98\nTestPage=19540_19777\n' \
    "$(head -1 "$work/phone.out")" >"$work/run/DebugSettings.ini"
# The music menu open; the song is started by another program through the
# command interface once the phone's link is up and its phone book is in:
# a key pressed while the phone book's flash message shows only closes the
# message, so keys timed by frame would race with the phone.
printf '5 mainmenu\n' >"$work/input"
legal_warning_accepted "$work/input"

# The music's state as another program asks for it: 1 playing, 2 paused.
state() { python3 "$src/tools/sdkclient/sdkclient.py" --dir "$work/data" --timeout 30 'Mp3PlayState|' 2>/dev/null | cut -f2; }
# Every wait gives up once the navigator has ended, so that a run that
# ended early fails at once instead of asking a navigator that is gone.
running() { kill -0 "$nav" 2>/dev/null; }
until_state() {  # STATE SECONDS
  local i
  for i in $(seq $(($2 * 2))); do running || return 1; [ "$(state)" = "$1" ] && return 0; sleep 0.5; done
  return 1
}
until_log() {  # PATTERN SECONDS
  local i
  for i in $(seq $(($2 * 20))); do grep -aq -- "$1" "$work/err" 2>/dev/null && return 0; running || return 1; sleep 0.05; done
  return 1
}

# The navigator runs until the script stops it (stop_navhost).
NAV_AUDIO=sink NAV_AUDIO_MUSIC_CAPTURE="$work/music.wav" "$navhost" --headless \
    --data "$work/data" --workdir "$work/run" --frames 1000000 --input "$work/input" --png "$out/music-call.png" \
    >"$work/out" 2>"$work/err" &
nav=$!
drive() {  # the phone rings once the song has played a while; the caller gives up a few seconds after the hold
  until_log '^phone: link up' 120 || return 1
  until_log '^phone: contacts: ' 120 || return 1
  python3 "$src/tools/sdkclient/sdkclient.py" --dir "$work/data" --timeout 60 'PlayAllMP3lists|' >/dev/null 2>&1
  until_state 1 120 || return 2
  sleep 4
  echo ring >&7
  until_log '^phone: music held for the call$' 60 || return 3
  until_state 2 30 || return 5
  sleep 4
  echo hangup >&7
  until_log '^phone: music released after the call$' 60 || return 4
  until_state 1 30 || return 6
}
drive
outcome=$?
stop_navhost "$nav" "$work/data" "$src" || fail "navhost: exit $? ($(tail -5 "$work/err"))"
case $outcome in
  0) ;;
  1) fail "the phone link did not come up: $(grep -a '^phone:' "$work/err" | tail -3)" ;;
  2) fail "no song started" ;;
  3) fail "the ringing phone did not hold the music: $(grep -a '^phone:' "$work/err" | tail -5)" ;;
  5) fail "the music played on while the phone rang" ;;
  6) fail "the music did not resume after the call" ;;
  *) fail "the end of the call did not release the music: $(grep -a '^phone:' "$work/err" | tail -5)" ;;
esac
grep -aq '^>> +CIEV: 3,0$' "$work/phone.log" || fail "the caller did not give up"

# The tone before, the silence while ringing, the tone after.
python3 - "$work/music.wav" <<'EOF' || fail "the music was not held and resumed"
import struct, sys, wave
with wave.open(sys.argv[1]) as w:
    data = w.readframes(w.getnframes())
    rate, channels = w.getframerate(), w.getnchannels()
samples = struct.unpack("<%dh" % (len(data) // 2), data)[::channels]
tenth = rate // 10
loud = [max(abs(s) for s in samples[i:i + tenth]) > 1000 for i in range(0, len(samples) - tenth, tenth)]
# Runs of loud and quiet tenths of a second, in order.
runs = []
for flag in loud:
    if runs and runs[-1][0] == flag:
        runs[-1][1] += 1
    else:
        runs.append([flag, 1])
print("loud and quiet stretches (tenths of a second):", " ".join(("T%d" if f else "q%d") % n for f, n in runs))
sound = [n for f, n in runs if f]
gaps = [n for i, (f, n) in enumerate(runs) if not f and 0 < i < len(runs) - 1]
ok = len(sound) >= 2 and sound[0] >= 20 and max(gaps or [0]) >= 20 and sum(sound[1:]) >= 10
sys.exit(0 if ok else 1)
EOF
echo "the song was held while the phone rang and resumed when the caller gave up"
