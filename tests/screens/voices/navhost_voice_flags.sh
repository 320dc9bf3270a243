#!/usr/bin/env bash
# The flags of the voice list through the desktop host, on a copy of the
# demo data: the main menu's voice page, "1" opens the voice list (English
# selected, then the generated voices by language: Français, Français
# (Canada), Deutsch, Italiano, Español, one row of about 35 pixels each on
# the 480 x 272 frame, the flag 47 pixels wide from x 38). Each row's flag
# is looked at where its colours are sure: the Union's red cross in the
# middle of the first, the French blue at the hoist of the second, and on
# the third (the Canadian voice, whose info file names its flag by number)
# the red bands at hoist and fly, the white square between them and the red
# maple leaf in its middle.
#   navhost_voice_flags.sh <navhost> <demo data folder> <output folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 out=$3
work=$(mktemp -d)
mkdir -p "$out"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

demo_data_copy "$data" "$work/data"
printf '[MainMenu]\nOpenAt=32\n[Features]\nVoiceBrowser=true\n' >"$work/data/DebugSettings.ini"
printf '%s\n' "0 mainmenu" "20 key 49" >"$work/list.input"
"$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/data" --frames 40 --input "$work/list.input" \
    --png "$work/list.png" --png-at 38 >"$work/list.out" 2>"$work/list.err" ||
  fail "the voice list run: exit $? ($(tail -3 "$work/list.err"))"
grep -q 'Adding gadget CBrowseVoice' "$work/list.err" || fail "the voice list did not open"
cp "$work/list-38.png" "$out/navhost-voice-flags.png"

# Each point: x,y and the colour it must have (red, white, blue).
PYTHONPATH="$(dirname "$0")/../../support" python3 - "$work/list-38.png" <<'PY' || exit 1
import sys
from png_pixels import read
w, h, pixel = read(sys.argv[1])
if (w, h) != (480, 272):
    sys.exit('FAIL: the frame is %dx%d' % (w, h))
def colour(rgb):
    r, g, b = rgb
    if min(rgb) > 200 and max(rgb) - min(rgb) < 30:
        return 'white'  # not the list's pale yellow
    if r > 150 and g < 90 and b < 90:
        return 'red'
    if b > r + 60 and b > g + 20:
        return 'blue'
    return '%d,%d,%d' % rgb
points = [
    ('English 2: the red cross', 61, 37, 'red'),
    ('Français: the blue hoist', 44, 72, 'blue'),
    ('Français: the white middle', 61, 72, 'white'),
    ('Français (Canada): the red hoist', 42, 107, 'red'),
    ('Français (Canada): the red fly', 80, 107, 'red'),
    ('Français (Canada): the white above the leaf, hoist side', 52, 94, 'white'),
    ('Français (Canada): the white above the leaf, fly side', 70, 94, 'white'),
    ('Français (Canada): the white below the leaf', 54, 120, 'white'),
    ('Français (Canada): the leaf', 61, 107, 'red'),
]
bad = ['%s at %d,%d is %s, not %s' % (what, x, y, colour(pixel(x, y)), want)
       for what, x, y, want in points if colour(pixel(x, y)) != want]
if bad:
    sys.exit('FAIL: ' + '; '.join(bad))
PY
echo "the voice list shows the Union, the French flag and Canada's flag; picture in $out/navhost-voice-flags.png"
