#!/usr/bin/env bash
# A drive past the two speed cameras of Avenue Paul Doumer in the desktop
# host on Monaco, with the safety-camera warnings on (settings word 332, as
# the main menu's safety-alerts item sets it, written by demosettings): the
# position tracker's warner warns of each camera as it comes within reach,
# the driving view shows the warning panel with the camera's distance
# counting down ("[DrivingView] TraceWarnings" traces each change), and the
# alert sounds (the sound sink's capture, NAV_AUDIO_CAPTURE); the two
# warnings are told apart by the distance jumping back up. A picture of the
# panel is kept.
#   navhost_camera_warning.sh <navhost> <tracegen> <demosettings> <demo data folder> <picture folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 tracegen=$2 demosettings=$3 data=$4 pictures=$5
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
"$demosettings" "$work/data" 332=1 >"$work/settings.out" 2>&1 || fail "demosettings: $(tail -3 "$work/settings.out")"
# Westwards along Avenue Paul Doumer at 40 km/h.
"$tracegen" "$work/data/Monaco" --from 747750,4375605 --to 746900,4375778 --speed 40 --seed 2 \
    --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
printf '[DrivingView]\nTraceWarnings=true\n' >"$work/DebugSettings.ini"
# Without a fix at the start the main menu offers a start position: Back
# leaves it for the driving view.
printf '60 key 27\n' >"$work/drive.input"
legal_warning_accepted "$work/drive.input"
shots=$(seq -s, 400 10 1400)
NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/drive.wav" "$navhost" --headless --virtual-time --data "$work/data" \
    --workdir "$work" --gps "$work/drive.nmea" --frames 1400 --input "$work/drive.input" --png "$work/shot.png" \
    --png-at "$shots" >"$work/out" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
grep '^CMovingMapGadget: warning ' "$work/err" | head -40
PYTHONPATH="$(dirname "$0")/../../support" python3 - "$work" "$pictures" "$shots" <<'PY' || fail "the warnings"
import os, re, shutil, struct, sys
from png_pixels import read
work, pictures, shots = sys.argv[1], sys.argv[2], sys.argv[3].split(',')
warnings = [(int(k), int(d)) for k, d in re.findall(r'^CMovingMapGadget: warning kind (\d+), distance (\d+) m',
                                                     open(os.path.join(work, 'err')).read(), re.M)]
# A camera's warning: its distance falls, then the next camera's starts
# farther away again.
cameras, last = [], None
for kind, distance in warnings:
    if distance == 0:
        continue
    if last is None or distance > last + 20:
        cameras.append([])
    cameras[-1].append((kind, distance))
    last = distance
print('cameras warned of: %d, distances %s' % (len(cameras), [[d for _, d in c] for c in cameras]))
assert len(cameras) == 2, 'the two cameras of the avenue'
for c in cameras:
    assert all(kind == 1 for kind, _ in c), 'a fixed speed camera: %s' % c
    assert c[0][1] <= 250, 'warned within reach, not from afar: %s' % c
    assert len(c) >= 3 and c[-1][1] < c[0][1], 'the distance counts down: %s' % c
# The sound: the capture holds the alerts.
wav = open(os.path.join(work, 'drive.wav'), 'rb').read()
at = wav.find(b'data')
assert wav[:4] == b'RIFF' and at > 0, 'no capture'
rate = struct.unpack('<I', wav[24:28])[0]
pcm = struct.unpack('<%dh' % ((len(wav) - at - 8) // 2), wav[at + 8:at + 8 + (len(wav) - at - 8) // 2 * 2])
loud = sum(1 for v in pcm if abs(v) > 1000)
print('captured %.2f s of sound, %d loud samples' % (len(pcm) / rate, loud))
assert len(pcm) >= rate // 2 and loud > rate // 20, 'the alert did not sound'
# The panel with a distance: a grey separator line, at least 50 pixels
# long, inside the panel's dark blue box at the left edge.
def panel(path):
    w, h, pixel = read(path)
    for y in range(40, h - 60):
        run = 0
        for x in range(0, 90):
            r, g, b = pixel(x, y)
            run = run + 1 if abs(r - g) < 12 and abs(g - b) < 12 and 100 < r < 180 else 0
            if run >= 50 and pixel(x - 25, y - 12)[2] > 80 > pixel(x - 25, y - 12)[0]:
                return True
    return False
shown = [f for f in shots if panel(os.path.join(work, 'shot-%s.png' % f))]
print('pictures with the panel and a distance: %d of %d' % (len(shown), len(shots)))
assert shown, 'no picture shows the warning panel with a distance'
shutil.copy(os.path.join(work, 'shot-%s.png' % shown[len(shown) // 2]),
            os.path.join(pictures, 'navhost-camera-warning.png'))
PY
echo "picture: $pictures/navhost-camera-warning.png"
