#!/usr/bin/env bash
# Drives that end just after their last manoeuvre, made by tracegen and
# replayed through the desktop host (--gps, virtual time), the route planned
# to the destination once the car is on the road: the tracker reaches the
# destination's instruction and gives its final announcement (the arrival),
# and the sound the host plays (the sink's WAV capture) ends with "You have
# reached your destination": the last spoken announcement ends with that
# sample, its samples (decoded here by sox from the voice's own sample files)
# are in the capture, and nothing is said after them.
#   navhost_arrival_test.sh <navhost> <tracegen> <demo data folder> <voice work folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 tracegen=$2 data=$3 voicework=$4
work_folder
demo_data_copy "$data" "$work/data"
voice=$voicework/metric   # the English voice of the demo data
arrival=$(awk -F'\t' '$2 == "You have reached your destination" { print $1; exit }' "$voice/phrases.txt")
[ -n "$arrival" ] || fail "no arrival phrase in $voice/phrases.txt"

# drive NAME FROM TO: the last manoeuvre a node before the destination.
drive() {
  local name=$1 from=$2 to=$3
  "$tracegen" "$work/data/Monaco" --from "$from" --to "$to" --speed 40 --noise 3 --seed 5 \
      --out "$work/$name.nmea" >/dev/null || fail "$name: tracegen failed"
  printf '[Positioning]\nTraceAnnouncements=true\nDestination="%s"\n' "$to" >"$work/data/DebugSettings.ini"
  # A tap on the map opens the main menu over it: the drive is heard, not
  # looked at, and drawing the map at every frame of it takes minutes.
  printf '20 down 240 100\n21 up 240 100\n' >"$work/menu.input"
  NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/$name.wav" "$navhost" --headless --virtual-time --data "$work/data" \
      --workdir "$work/data" --frames 20000 --gps "$work/$name.nmea" --input "$work/menu.input" --png "$work/$name.png" \
      >"$work/$name.out" 2>"$work/$name.err" || fail "$name: navhost exit $? ($(tail -3 "$work/$name.err"))"
  grep '^CGpsTracker: announce ' "$work/$name.err" >"$work/$name.announce" || fail "$name: nothing announced"
  tail -3 "$work/$name.announce"
  tail -1 "$work/$name.announce" | grep -q ' final at [0-9]* m, the destination,' ||
    fail "$name: the drive ends before the destination's announcement: $(tail -1 "$work/$name.announce")"
  local last
  last=$(grep -v ' none$' "$work/$name.announce" | tail -1 | sed -n 's/.*samples \([0-9 ]*\)$/\1/p')
  [ "${last##* }" = "$arrival" ] || fail "$name: the last words spoken are samples \"$last\", not the arrival ($arrival)"
  sox "$(printf '%s/s%02d.ogg' "$voice" "$arrival")" -t raw -e signed -b 16 -c 1 -r 22050 - >"$work/arrival.raw" ||
    fail "sox could not decode the arrival sample"
  python3 - "$work/$name.wav" "$work/arrival.raw" "$name" <<'PY' || exit 1
import math, struct, sys
wav, said, name = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read(), sys.argv[3]
data = wav.find(b'data')
if wav[:4] != b'RIFF' or data < 0:
    sys.exit('FAIL: %s: the capture is no WAV file' % name)
pcm = wav[data + 8:]
rate = struct.unpack('<I', wav[24:28])[0]
at = pcm.rfind(said)
if at < 0:
    sys.exit('FAIL: %s: the arrival prompt is not in the captured sound' % name)
# Nothing voiced after it (silence may follow).
rest = pcm[at + len(said):]
frame = rate // 50 * 2
loud = 0
for i in range(0, len(rest) - frame + 1, frame):
    v = struct.unpack('<%dh' % (frame // 2), rest[i:i + frame])
    loud += math.sqrt(sum(x * x for x in v) / len(v)) > 100
if loud:
    sys.exit('FAIL: %s: %d voiced frames after the arrival prompt' % (name, loud))
print('%s: the arrival prompt at %.1f s of %.1f s captured, nothing said after it'
      % (name, at / 2 / rate, len(pcm) / 2 / rate))
PY
}
# From Boulevard des Moulins down to Quai Antoine 1er: a left turn, the
# destination the node after it.
drive quai 742559,4374045 742354,4373270
# Along Rue du Gabian to its corner with Rue de l'Industrie, the destination
# on the node of the last turn.
drive gabian 741375,4372853 741330,4372742
echo "both drives end with the arrival and its prompt"
