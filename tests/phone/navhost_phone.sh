#!/usr/bin/env bash
# The phone object in the desktop host on the demo map, with the stand-in
# phone (tools/phonepeer) attached on a pseudo-terminal that the debug
# settings name: the phone paired in the settings connects at the start
# (the set-up transcript on the stand-in's side), an incoming call from the
# stand-in rings (the ring tone, an Ogg file of the data folder, heard in
# the captured sound) and shows in the phone state the host prints; and a
# paired stand-in headset is connected by the headset link, which sends it
# the gains of the unit's volume.
#   navhost_phone.sh <navhost> <demosettings> <demo data folder> <source folder> <output folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 demosettings=$2 data=$3 src=$4 out=$5
work_folder
mkdir -p "$out" "$work/data" "$work/run"
demo_data_copy "$data" "$work/data"

# The ring tone: two seconds of 440 Hz, as Ogg in the data folder.
sox -n -r 22050 -c 1 -b 16 "$work/ring.wav" synth 2 sine 440 vol 0.7 || fail "sox"
oggenc -Q -o "$work/data/ringtone.ogg" "$work/ring.wav" || fail "oggenc"

# The phone rings a moment after its message set-up has ended.
cat >"$work/phone.json" <<'JSON'
{"after": [{"command": "AT+CNMI=2", "delay": 0.2, "do": ["ring +4930123456"]}]}
JSON
python3 "$src/tools/phonepeer/phonepeer.py" --pty --scenario "$work/phone.json" --log "$work/phone.log" \
    >"$work/phone.out" </dev/null &
peer=$!
python3 "$src/tools/phonepeer/phonepeer.py" --pty --scenario <(echo '{"headset": true}') --log "$work/headset.log" \
    >"$work/headset.out" </dev/null &
stub=$!
for i in $(seq 100); do [ -s "$work/phone.out" ] && [ -s "$work/headset.out" ] && break; sleep 0.1; done
phone_pty=$(head -1 "$work/phone.out") headset_pty=$(head -1 "$work/headset.out")
[ -n "$phone_pty" ] && [ -n "$headset_pty" ] || fail "the stand-ins printed no device"

(cd "$work/run" && "$demosettings" "$work/data" --phone 00:1A:2B:3C:4D:5E 3 --headset 00:0D:3C:11:22:33 2 \
    388=1 390=0 391=1 800=70 >"$work/settings.out" 2>&1) || fail "demosettings ($(tail -3 "$work/settings.out"))"
mkdir -p "$work/data/var/run"
printf '1' >"$work/data/var/run/bluetooth_enabled"
printf '[Features]\nBluetooth=true\nHandsfree=true\nSDK=true\n[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3="pty:%s"\n000D3C112233_2="pty:%s"\n' \
    "$phone_pty" "$headset_pty" >"$work/run/DebugSettings.ini"
printf '0 down 460 260\n0 up 460 260\n' >"$work/input"

# Another program asks for the call through the external command interface
# once the call rings: the state, an answer, the state again, a hang-up.
(for i in $(seq 1200); do grep -aq '^phone: ring tone on$' "$work/err" 2>/dev/null && break; sleep 0.05; done
 python3 "$src/tools/sdkclient/sdkclient.py" --dir "$work/data" --timeout 60 \
    'CallingState|' 'AnswerIncomingCall|' 'CallingState|' 'HangUpCall|' >"$work/sdk.out" 2>&1) &
sdk=$!

NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/sound.wav" timeout 600 "$navhost" --headless \
    --data "$work/data" --workdir "$work/run" --frames 600 --input "$work/input" --png "$out/phone-incoming.png" \
    >"$work/out" 2>"$work/err" || fail "navhost: exit $? ($(tail -5 "$work/err"))"

err=$work/err
grep -aq '^phone: connecting the current phone$' "$err" || fail "the phone was not connected at the start"
grep -aq '^phone: hands-free set on channel 3' "$err" || fail "no hands-free set ($(grep -a '^phone:' "$err" | head -5))"
grep -aq '^<< AT+BRSF=' "$work/phone.log" || fail "the phone got no set-up: $(head -5 "$work/phone.log")"
grep -aq '^<< AT+CNMI=2' "$work/phone.log" || fail "the message set-up did not end: $(grep -a '^<<' "$work/phone.log" | tail -3)"
grep -aq '^phone: link up' "$err" || fail "the link was not reported up"
grep -aq '^phone: ring tone on$' "$err" || fail "no ring tone: $(grep -a '^phone:' "$err" | tail -8)"
grep -aq '^phone: overlay 8' "$err" || fail "no incoming-call overlay asked for"
grep -aq '^phone: state 2 calls 0' "$err" || fail "no phone state printed"
# The headset: its link up, the microphone and speaker gains of the volume.
grep -aq '^<< +VGM=8' "$work/headset.log" || fail "the headset got no gains: $(head -5 "$work/headset.log")"
grep -aq '^<< +VGS=' "$work/headset.log" || fail "the headset got no speaker gain"
wait $sdk || fail "the external commands got no answers: $(cat "$work/sdk.out")"
[ "$(sed -n 1p "$work/sdk.out")" = "$(printf '0\t0')" ] || fail "the call state before the answer: $(cat "$work/sdk.out")"
[ "$(sed -n 2p "$work/sdk.out")" = "0" ] || fail "the answer's reply: $(cat "$work/sdk.out")"
[ "$(sed -n 3p "$work/sdk.out")" = "$(printf '0\t1')" ] || fail "the call state after the answer: $(cat "$work/sdk.out")"
grep -aq '^<< ATA' "$work/phone.log" || fail "the phone was not asked to answer: $(grep -a '^<<' "$work/phone.log" | tail -4)"
grep -aq '^<< AT+CHUP' "$work/phone.log" || fail "the phone was not asked to hang up: $(grep -a '^<<' "$work/phone.log" | tail -4)"

# The ring tone in the captured sound: a stretch where 440 Hz carries most
# of the sound's energy.
python3 - "$work/sound.wav" <<'PY' || fail "the ring tone is not in the captured sound"
import math, struct, sys
wav = open(sys.argv[1], 'rb').read()
if wav[:4] != b'RIFF' or wav.find(b'data') < 0:
    sys.exit('the capture is no WAV file')
channels = struct.unpack('<H', wav[22:24])[0]
rate = struct.unpack('<I', wav[24:28])[0]
pcm = wav[wav.find(b'data') + 8:]
samples = struct.unpack('<%dh' % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])[::channels]
window = rate // 10
best = 0.0
for start in range(0, len(samples) - window, window):
    chunk = samples[start:start + window]
    energy = sum(s * s for s in chunk)
    if energy < window * 100 * 100:
        continue
    w = 2 * math.pi * 440 / rate
    c = sum(s * math.cos(w * i) for i, s in enumerate(chunk))
    d = sum(s * math.sin(w * i) for i, s in enumerate(chunk))
    share = 2 * (c * c + d * d) / (window * energy)
    best = max(best, share)
print('440 Hz share of the loudest tenth of a second: %.2f' % best)
sys.exit(0 if best > 0.8 else 'no 440 Hz tone (best %.2f)' % best)
PY
echo "the phone connected at the start, its call rang with the ring tone and was answered and hung up by another program, the headset got its gains"
