#!/usr/bin/env bash
# A tracegen drive through the desktop host over Rond-Point Sainte-Devote,
# where the route keeps left and turns left close after (a loop of more than
# half a turn): the voice names the manoeuvre's side as the route turns,
# left, never "Turn sharp right" as the pair's net heading would have it.
# The first manoeuvre's announcements (near and final) are read from the
# tracker's trace and their samples looked up in the voice's phrases.
#   navhost_turn_side_test.sh <navhost> <tracegen> <demo data folder> <voice work folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 tracegen=$2 data=$3 voicework=$4
work_folder
demo_data_copy "$data" "$work/data"
from=742293,4373777 to=741288,4375101
"$tracegen" "$work/data/Monaco" --from $from --to $to --speed 40 --noise 3 --seed 5 --out "$work/drive.nmea" \
    >/dev/null || fail "tracegen failed"
printf '[Positioning]\nTraceAnnouncements=true\nDestination="%s"\n' "$to" >"$work/data/DebugSettings.ini"
NAV_AUDIO=sink "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/data" --frames 3000 \
    --gps "$work/drive.nmea" --png "$work/screen.png" >"$work/out" 2>"$work/err" ||
  fail "navhost exit $? ($(tail -3 "$work/err"))"
grep '^CGpsTracker: announce instruction 1 ' "$work/err" >"$work/first" || fail "the first manoeuvre was not announced"
cat "$work/first"
python3 - "$work/first" "$voicework/metric/phrases.txt" <<'PY' || exit 1
import re, sys
phrases = dict(l.rstrip('\n').split('\t', 1) for l in open(sys.argv[2]) if '\t' in l)
spoken = 0
for line in open(sys.argv[1]):
    m = re.search(r'samples ([0-9 ]+)$', line)
    if not m:
        continue
    words = [phrases.get(s, '?') for s in m.group(1).split()]
    # The manoeuvre itself: what is said before "then".
    manoeuvre = words[:words.index('then')] if 'then' in words else words
    said = ', '.join(words)
    print('said: ' + said)
    if any('right' in w.lower() for w in manoeuvre):
        sys.exit('FAIL: the left loop at Sainte-Devote is announced to the right: ' + said)
    if not any('left' in w.lower() for w in manoeuvre):
        sys.exit('FAIL: no left turn in: ' + said)
    spoken += 1
if spoken == 0:
    sys.exit('FAIL: nothing of the first manoeuvre was spoken')
print('%d announcements of the loop, each to the left' % spoken)
PY
