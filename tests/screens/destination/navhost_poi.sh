#!/usr/bin/env bash
# Points of interest through the desktop host on the Monaco demo data,
# tapped from input files as a user would: the quick menu of the selector's
# POI near you, the car parks listed nearest first, the second chosen, its
# stepper with the map preview, chosen and navigated to; and the petrol
# stations listed nearest first. Every step is left as a PNG.
#   navhost_poi.sh <navhost> <demo data folder> <input folder> <output folder>
set -u
navhost=$1 data=$2 inputs=$3 out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out" "$work/run"
printf '[LocationSelector]\nDescribeChoice=true\n' >"$work/run/DebugSettings.ini"

run() {  # <input> <frames> <png name> <png-at>
  rm -rf "$work/data" && cp -r "$data" "$work/data" || fail "cannot copy $data"
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work/run" --start 742000,4373500 \
    --frames "$2" --input "$inputs/$1" --png "$out/navhost-poi-$3.png" --png-at "$4" >"$work/out" 2>"$work/err" ||
    fail "$3: exit $? ($(tail -3 "$work/err"))"
  grep -q "navhost: $2 frames run" "$work/out" || fail "$3: no frames"
}

# Pixels of a colour ("r,g,b") in the top four fifths of a PNG.
pixels() {
  PYTHONPATH="$(dirname "$0")/../../support" python3 - "$1" "$2" <<'PY'
import sys
from png_pixels import read
width, height, pixel = read(sys.argv[1])
colour = tuple(int(v) for v in sys.argv[2].split(','))
print(sum(1 for y in range(height * 4 // 5) for x in range(width) if pixel(x, y) == colour))
PY
}

# 1. A car park chosen and navigated to.
run poi-parking.input 400 parking 89,129,169,399
for screen in CPoiHotlistGadget CBrowsePoiCat CBrowsePoi CPoiStepper; do
  grep -aq "Adding gadget $screen" "$work/err" || fail "no $screen on the way"
done
choice=$(grep -a '^CLocationSelectorGadget: ' "$work/err" | head -1)
echo "$choice"
[[ "$choice" =~ cancelled\ 0,\ \"([^\"]+)\"\ at\ ([0-9]+),([0-9]+), ]] || fail "the selector chose no car park"
name=${BASH_REMATCH[1]}
metres=$(python3 -c "
import math
x, y = ${BASH_REMATCH[2]}, ${BASH_REMATCH[3]}
k = math.pi / 180
dx = (x - 742000) / 100000.0 * k * math.cos(43.735 * k)
dy = (y - 4373500) / 100000.0 * k
print('%.0f' % (math.hypot(dx, dy) * 6371008.8))")
echo "chosen: $name, $metres m from the start"
[ "$metres" -lt 400 ] || fail "the car park chosen lies $metres m away"
route=$(pixels "$out/navhost-poi-parking-399.png" 206,101,99)
echo "route pixels on the driving view: $route"
[ "$route" -gt 300 ] || fail "the driving view shows no route to the car park"
# 2. The petrol stations.
run poi-fuel.input 130 fuel 129
grep -aq "Adding gadget CBrowsePoi" "$work/err" || fail "no list of petrol stations"
echo "pictures in $out/navhost-poi-*.png"
