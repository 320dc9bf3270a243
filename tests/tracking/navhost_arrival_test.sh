#!/usr/bin/env bash
# Drives that end just after their last manoeuvre, made by tracegen and
# replayed through the desktop host (--gps, virtual time), the route planned
# to the destination once the car is on the road: the tracker reaches the
# destination's instruction and gives its final announcement (the arrival),
# and the sound the host plays (the sink's WAV capture) ends with "You have
# reached your destination": the last spoken announcement ends with that
# sample, its samples (decoded here by sox from the voice's own sample files)
# are in the capture, and nothing is said after them. Then one of the drives
# again with the driving view on the screen and the car standing at the
# destination: the arrival ends the guidance there (no instruction guided
# to, no turn drawn) and the status bar keeps no distance or time to go,
# while the route itself stays; the screen after the arrival is written to
# the pictures folder (navhost-arrival.png) when one is given.
#   navhost_arrival_test.sh <navhost> <tracegen> <demo data folder> <voice work folder> [pictures folder]
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 tracegen=$2 data=$3 voicework=$4 pictures=${5:-}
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

# The Quai Antoine 1er drive on the driving view, 30 fixes standing at its
# end after it.
to=742354,4373270
"$tracegen" "$work/data/Monaco" --from 742559,4374045 --to "$to" --speed 40 --noise 3 --seed 5 \
    --out "$work/view.nmea" >/dev/null || fail "view: tracegen failed"
python3 - "$work/view.nmea" <<'PY' || fail "view: the standing fixes could not be added"
import sys
path = sys.argv[1]
lines = [l for l in open(path).read().split('\n') if l]
def body(l): return l[1:l.index('*')].split(',')
def sentence(f):
    b = ','.join(f)
    c = 0
    for ch in b: c ^= ord(ch)
    return '$%s*%02X' % (b, c)
last = {}
for l in lines: last[body(l)[0]] = body(l)
t = last['GPRMC'][1]
at = int(t[0:2]) * 3600 + int(t[2:4]) * 60 + float(t[4:])
for k in range(1, 31):
    s = at + k
    when = '%02d%02d%05.2f' % (s // 3600, s % 3600 // 60, s % 60)
    rmc, gga = list(last['GPRMC']), list(last['GPGGA'])
    rmc[1] = gga[1] = when
    rmc[7] = '0.0'
    lines += [sentence(rmc), sentence(gga), sentence(last['GPGSA'])]
open(path, 'w').write('\n'.join(lines) + '\n')
PY
printf '[Positioning]\nTraceAnnouncements=true\nDestination="%s"\n[DrivingView]\nTraceRouteBar=true\n' "$to" \
    >"$work/data/DebugSettings.ini"
# The legal warning accepted; the screen 200 frames after the arrival.
printf '0 down 460 260\n0 up 460 260\n1 wait %s\n201 picture %s\n240 end\n' "$work/arrived" "$work/arrived.png" \
    >"$work/view.input"
: >"$work/view.err"
when_seen "$work/view.err" ' final at [0-9]* m, the destination,' "$work/arrived"
NAV_AUDIO=sink "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/data" --frames 20000 \
    --gps "$work/view.nmea" --input "$work/view.input" --png "$work/view.png" >"$work/view.out" 2>"$work/view.err" ||
  fail "view: navhost exit $? ($(tail -3 "$work/view.err"))"
[ -f "$work/arrived.png" ] || fail "view: no arrival ($(grep 'announce' "$work/view.err" | tail -1))"
[ -n "$pictures" ] && mkdir -p "$pictures" && cp "$work/arrived.png" "$pictures/navhost-arrival.png"
python3 - "$work/view.err" <<'PY' || exit 1
import re, sys
lines = open(sys.argv[1], errors='replace').read().split('\n')
arrival = next((i for i, l in enumerate(lines) if re.search(r' final at \d+ m, the destination,', l)), None)
if arrival is None:
    sys.exit('FAIL: view: no arrival')
bar = re.compile(r'route bar: route (\d+), to go (\d+) m (\d+) s, .*instruction (-?\d+)$')
before = [bar.search(l) for l in lines[:arrival]]
before = [m for m in before if m]
after = [bar.search(l) for l in lines[arrival + 1:]]
after = [m for m in after if m]
guided = [m for m in before if int(m.group(4)) >= 0 and int(m.group(2)) > 0]
if len(guided) < 20:
    sys.exit('FAIL: view: the drive was guided at %d figures only' % len(guided))
if not after:
    sys.exit('FAIL: view: nothing on the route bar after the arrival')
for m in after:
    if m.group(1) != '1':
        sys.exit('FAIL: view: the route went at the arrival: %s' % m.group(0))
    if int(m.group(4)) != -1:
        sys.exit('FAIL: view: still guided to instruction %s after the arrival' % m.group(4))
    if int(m.group(2)) or int(m.group(3)):
        sys.exit('FAIL: view: still %s m and %s s to go after the arrival' % (m.group(2), m.group(3)))
turns = [l for l in lines[arrival + 1:] if l.startswith('CStatusBar: turn ') and l != 'CStatusBar: turn none']
if turns:
    sys.exit('FAIL: view: a turn drawn after the arrival: %s' % turns[0])
print('view: guided at %d figures, then %d after the arrival with the route kept, nothing to go, no turn'
      % (len(guided), len(after)))
PY
