#!/usr/bin/env bash
# The generated German voice through the desktop host, on a copy of the
# demo data. First run: the main menu's voice page, "Voice", the voice list
# (the English voice selected first, the generated voices by language), a
# tap on "Deutsch", the voice chooser showing it, Select: the voice-group log
# names data500.chk and the choice is saved. Second run: a drive tracegen
# makes, the route planned once the car is on the road; the tracker's
# announcements are spoken in German: the sound the host plays (the sink's
# WAV capture, silent until the first sound) begins its sound with exactly
# the first announcement's samples of the German pack, decoded here by sox
# from the pack's own sample files, and not with the English ones; and it
# is speech (loud, voiced frames, gaps).
#   navhost_german_voice.sh <navhost> <tracegen> <demo data folder> <voice work folder> <output folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 tracegen=$2 data=$3 voicework=$4 out=$5
work=$(mktemp -d)
mkdir -p "$out"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A copy of the demo data whose files may be written (the packs are shared).
mkdir -p "$work/data"
demo_data_copy "$data" "$work/data"
# The menu opens at its voice page, and the voice item opens the voice list.
printf '[MainMenu]\nOpenAt=32\n[Features]\nVoiceBrowser=true\n' >"$work/data/DebugSettings.ini"
# "1" the voice item; a tap on the fourth row (Deutsch); Enter selects.
# (each screen change is a transition of a dozen frames.)
printf '%s\n' "0 mainmenu" "20 key 49" "40 down 200 141" "41 up 200 141" "62 key 13" >"$work/switch.input"
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/data" --frames 80 --input "$work/switch.input" \
    --png "$out/voice-switch-end.png" --png-at 36,58 >"$work/switch.out" 2>"$work/switch.err" ||
  fail "the voice switch run: exit $? ($(tail -3 "$work/switch.err"))"
grep -q 'Adding gadget CBrowseVoice' "$work/switch.err" || fail "the voice list did not open"
grep -q 'Adding gadget CImgChoiceVoice' "$work/switch.err" || fail "the voice chooser did not open"
head -1 "$work/data/voices/deletedvoices.log" | grep -qx 'Current voice file is data500.chk' ||
  fail "the voice-group log does not name data500.chk: $(head -1 "$work/data/voices/deletedvoices.log")"
mv "$out/voice-switch-end-36.png" "$out/navhost-voice-list.png"
mv "$out/voice-switch-end-58.png" "$out/navhost-voice-chooser.png"

# The drive, with the saved choice: the German voice speaks.
"$tracegen" "$work/data/Monaco" --from 741600,4373000 --to 743400,4374500 --speed 43 --noise 3 --seed 5 \
    --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
printf '[Positioning]\nTraceAnnouncements=true\nDestination="743400,4374500"\n' >"$work/data/DebugSettings.ini"
# A tap on the map opens the main menu over it: the drive is heard, not
# looked at, and drawing the map at every frame of it takes minutes.
printf '20 down 240 100\n21 up 240 100\n' >"$work/menu.input"
NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$out/navhost-german-drive.wav" "$navhost" --headless --virtual-time --data "$work/data" \
    --workdir "$work/data" --frames 8000 --gps "$work/drive.nmea" --input "$work/menu.input" --png "$out/navhost-german-drive.png" \
    >"$work/drive.out" 2>"$work/drive.err" || fail "the drive: exit $? ($(tail -3 "$work/drive.err"))"
first=$(grep -m1 '^CGpsTracker: announce ' "$work/drive.err") || fail "the drive announced nothing"
echo "$first"
samples=$(echo "$first" | sed -n 's/.*samples \([0-9 ]*\)$/\1/p')
[ -n "$samples" ] || fail "no samples in: $first"
# The announcement as each voice's own sample files say it, decoded by sox.
for voice in 500 metric; do
  : >"$work/$voice.raw"
  for s in $samples; do
    f=$(printf '%s/%s/s%02d.ogg' "$voicework" "$voice" "$s")
    [ -f "$f" ] || fail "no sample file $f"
    sox "$f" -t raw -e signed -b 16 -c 1 -r 22050 - >>"$work/$voice.raw" || fail "sox could not decode $f"
  done
done
python3 - "$out/navhost-german-drive.wav" "$work/500.raw" "$work/metric.raw" <<'PY' || exit 1
import math, struct, sys
wav = open(sys.argv[1], 'rb').read()
german, english = open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read()
data = wav.find(b'data')
if wav[:4] != b'RIFF' or data < 0:
    sys.exit('FAIL: the capture is no WAV file')
pcm = wav[data + 8:]
rate = struct.unpack('<I', wav[24:28])[0]
print('captured %.1f s at %d Hz; the first announcement: %d bytes in German, %d in English'
      % (len(pcm) / 2 / rate, rate, len(german), len(english)))
# The capture is the speaker from the start: silence until the first sound.
def sound(pcm):
    """From the first sample that is not silent on (whole 16-bit samples)."""
    i = (len(pcm) - len(pcm.lstrip(b'\0'))) & ~1
    return pcm[i:], i
heard, first = sound(pcm)
print('the first sound at %.2f s' % (first / 2 / rate))
if not heard.startswith(sound(german)[0]):
    sys.exit('FAIL: the first sound of the capture is not the German samples')
if heard.startswith(sound(english)[0][:len(english) // 2]):
    sys.exit('FAIL: the first sound of the capture is the English samples')
# Speech: loud on average, most 20 ms frames voiced, with quieter gaps.
spoken = heard[:len(german)]
frame = rate // 50
values = struct.unpack('<%dh' % (len(spoken) // 2), spoken[:len(spoken) // 2 * 2])
frames = [values[i:i + frame] for i in range(0, len(values) - frame + 1, frame)]
rms = [math.sqrt(sum(v * v for v in f) / frame) for f in frames]
voiced = sum(1 for r in rms if r > 500)
quiet = sum(1 for r in rms if r < 100)
mean = sum(rms) / len(rms)
print('%d frames: mean level %.0f, %d voiced, %d quiet' % (len(rms), mean, voiced, quiet))
if mean < 800 or voiced < len(rms) // 2 or quiet < len(rms) // 50:
    sys.exit('FAIL: the capture does not look like speech')
PY
echo "the German voice chosen through the menu and heard on the drive; pictures and WAV in $out"
