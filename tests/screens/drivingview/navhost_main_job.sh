#!/usr/bin/env bash
# The main job as ./build.sh run starts it without a display: navhost
# headless on the demo data folder, with nothing but the folder. The start
# shows the driving view on the demo map (the folder's settings mark the
# device as set up); the picture's map area holds the map's colours (land,
# water, roads, names), not one flat colour, and the status bar lies below
# it. The picture is left for a person to look at.
#   navhost_main_job.sh <navhost> <demo data folder> <png>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 png=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the demo data: what a run writes (map settings, stored places,
# a saved route) stays out of the folder the other tests start from.
cp -r "$data" "$work/demo-data" || { echo "FAIL: cannot copy $data"; exit 1; }
data=$work/demo-data
fail() { echo "FAIL: $*"; exit 1; }

# With a start position: without one the start asks for it through the main menu.
# The legal warning the start shows first is accepted.
legal_warning_accepted "$work/input"
out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --start 742000,4373500 --frames 60 \
      --input "$work/input" --png "$png" 2>"$work/err") ||
  fail "exit $? ($(tail -5 "$work/err"))"
echo "$out"
grep -qxF "Adding gadget CMovingMapGadget" "$work/err" || fail "the driving view was not built"
grep -q "navhost: 60 frames run; the screen is in $png (480x272)" <<<"$out" || fail "no PNG report"
PYTHONPATH="$(dirname "$0")/../../support" python3 - "$png" <<'PY' || fail "the picture shows no map"
import sys
from png_pixels import read
width, height, pixel = read(sys.argv[1])
# The map area: the top 200 rows (the status bar takes the bottom 56).
counts = {}
for y in range(0, 200, 2):
    for x in range(0, width, 2):
        p = pixel(x, y)
        counts[p] = counts.get(p, 0) + 1
total = sum(counts.values())
top = sorted(counts.values(), reverse=True)
distinct = len(counts)
print('map area: %d colours; the commonest covers %d%%' % (distinct, top[0] * 100 // total))
assert distinct >= 20, 'too few colours for a map'
assert top[0] * 100 // total < 90, 'one colour covers the map area'
# Greens or blues of land and water, and the grey of roads, are there.
def near(p, q, d=40): return all(abs(a - b) <= d for a, b in zip(p, q))
assert any(g > r + 30 and g > b for (r, g, b) in counts), 'no land colour'
assert any(abs(r - g) < 12 and abs(g - b) < 12 and 100 < r < 200 for (r, g, b) in counts), 'no road grey'
# The status bar: dark sections along the bottom.
dark = sum(1 for x in range(0, width, 4) if sum(pixel(x, height - 10)) < 200)
assert dark > width // 8, 'no status bar at the bottom'
PY
[ -s "$png" ] || fail "no picture"
