#!/usr/bin/env bash
# A tracegen drive across Monaco replayed through the desktop host on the
# virtual clock with the sound going to the sink's capture: the capture is
# the speaker second by second, so each announcement the tracker makes
# (its fix time on the host's trace) is heard at that moment of the
# capture. Each announcement's samples, decoded by sox from the demo
# voice's own sample files, are found in the capture in order with only
# silence between; each announcement starts as many seconds after the
# first as its fix comes after the first's (or right after the one before,
# when that still plays), and the capture runs to the end of the drive.
#   navhost_prompt_times.sh <navhost> <tracegen> <demo data folder> <voice work folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 tracegen=$2 data=$3 voicework=$4
work_folder
demo_data_copy "$data" "$work/data"
from=741600,4373000 to=743400,4374500
"$tracegen" "$work/data/Monaco" --from $from --to $to --speed 43 --noise 3 --seed 5 --out "$work/drive.nmea" \
    >/dev/null || fail "tracegen failed"
printf '[Positioning]\nTraceAnnouncements=true\nDestination="%s"\n' "$to" >"$work/DebugSettings.ini"
# A tap on the map opens the main menu over it: the run is heard and
# traced, not looked at, and drawing the map at every frame of the drive
# takes minutes.
printf '20 down 240 100\n21 up 240 100\n' >"$work/menu.input"
NAV_AUDIO=sink NAV_AUDIO_CAPTURE="$work/drive.wav" "$navhost" --headless --virtual-time --data "$work/data" \
    --workdir "$work" --frames 8000 --gps "$work/drive.nmea" --input "$work/menu.input" --png "$work/screen.png" \
    >"$work/out" 2>"$work/err" || fail "navhost exit $? ($(tail -5 "$work/err"))"
grep '^CGpsTracker: announce .* samples [0-9]' "$work/err" >"$work/said" || fail "navhost announced nothing"
# Each announcement's samples as the voice's sample files hold them.
n=0
while read -r line; do
  n=$((n + 1))
  m=0
  for s in ${line##*samples }; do
    m=$((m + 1))
    f=$(printf '%s/metric/s%02d.ogg' "$voicework" "$s")
    [ -f "$f" ] || fail "no sample file $f"
    sox "$f" -t raw -e signed -b 16 -c 1 -r 22050 - >"$work/said-$n-$m.raw" || fail "sox could not decode $f"
  done
done <"$work/said"
python3 - "$work" "$n" <<'PY' || exit 1
import glob, re, struct, sys
work, count = sys.argv[1], int(sys.argv[2])
wav = open(work + '/drive.wav', 'rb').read()
if wav[:4] != b'RIFF' or wav.find(b'data') < 0:
    sys.exit('FAIL: the capture is no WAV file')
rate = struct.unpack('<I', wav[24:28])[0]
pcm = wav[wav.find(b'data') + 8:]
seconds = lambda at: at / 2 / rate
lines = open(work + '/said').read().splitlines()
print('captured %.1f s at %d Hz; %d announcements' % (seconds(len(pcm)), rate, count))
at, heard, late = 0, [], []
for k in range(count):
    m = re.search(r'announce instruction (\d+) (\w+) at (\d+) m(?:, the destination)?, fix (\d+):(\d+):(\d+)', lines[k])
    fix = int(m[4]) * 3600 + int(m[5]) * 60 + int(m[6])
    onset = None
    for piece in sorted(glob.glob('%s/said-%d-*.raw' % (work, k + 1)), key=lambda p: int(p.rsplit('-', 1)[1][:-4])):
        sound = open(piece, 'rb').read()
        # The sample from its first sound on (its own silence before it
        # may merge with the silence before it in the capture).
        start = (len(sound) - len(sound.lstrip(b'\0'))) & ~1
        found = pcm.find(sound[start:], at)
        if found < 0 or found % 2:
            sys.exit('FAIL: announcement %d (%s): %s is not in the capture after %.2f s'
                     % (k, lines[k], piece.rsplit('/', 1)[1], seconds(at)))
        # Nothing but silence from the sound before.
        if any(pcm[at:found]):
            sys.exit('FAIL: another sound between %.2f and %.2f s' % (seconds(at), seconds(found)))
        if onset is None:
            onset = found
        at = found + len(sound) - start
    heard.append((fix, seconds(onset), seconds(at)))
    first_fix, first_onset, _ = heard[0]
    due = first_onset + fix - first_fix
    # Behind the announcement before when that one still plays.
    if k > 0:
        due = max(due, heard[k - 1][2])
    late.append(seconds(onset) - due)
    print('instruction %s %s, fix +%d s: heard from %.2f to %.2f s (due %.2f s, %+.2f s)'
          % (m[1], m[2], fix - first_fix, seconds(onset), seconds(at), due, late[-1]))
if any(pcm[at:]):
    sys.exit('FAIL: a sound after the last announcement')
# The capture runs a second for each second of the drive, to its end.
fixes = [l for l in open(work + '/drive.nmea') if l.startswith('$GPRMC')]
print('the drive: %d fixes; the capture %.1f s' % (len(fixes), seconds(len(pcm))))
if seconds(len(pcm)) < heard[-1][2] or seconds(len(pcm)) < len(fixes) - 1:
    sys.exit('FAIL: the capture ends before the drive does')
# A fix a second: the tracker speaks during the frames of its fix.
if max(abs(l) for l in late) > 1.05:
    sys.exit('FAIL: an announcement is not heard at its fix\'s time')
print('every announcement heard at its fix\'s time, silence between')
PY
