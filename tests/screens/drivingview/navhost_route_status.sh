#!/usr/bin/env bash
# A plan asked for through the desktop host: navhost headless on the demo
# data, virtual time, with a destination in the working folder's debug
# settings. The planner's steps open the route status screen on the run;
# after the run it shows the summary with the route in its map (first
# picture). An input file then presses Enter (Finished) and the driving view
# follows the route (second picture). Both pictures are left for a person to
# look at.
#   navhost_route_status.sh <navhost> <demo data folder> <picture folder>
set -u
. "$(dirname "$0")/../../host/navhost_lib.sh"
navhost=$1 data=$2 pictures=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$pictures"
# A copy of the demo data: the planned route is saved with the map's
# settings, and the other tests start from the demo data as it was built.
cp -r "$data" "$work/data" || fail "cannot copy the demo data"
data=$work/data
# East of the casino, planned from where the vehicle stands.
# The screen's own form: the panel layout of the demo device switched off.
printf '[RouteStatus]\nDestination="743400,4374500"\n[Features]\n-KFeaturePanelLayout=0\n' >"$work/DebugSettings.ini"
run() {  # frames, picture, input file (or "")
  local input=()
  [ -n "$3" ] && input=(--input "$3")
  "$navhost" --headless --virtual-time --data "$data" --workdir "$work" --start 742000,4373500 --frames "$1" \
    "${input[@]}" --png "$2" 2>"$work/err" || fail "exit $? ($(tail -5 "$work/err"))"
  grep -qxF "Adding gadget CPanelsStatusGadget" "$work/err" || grep -qxF "Adding gadget CStatusGadget" "$work/err" ||
    fail "the route status screen was not opened"
  ! grep -q "^route status:" "$work/err" || fail "$(grep "^route status:" "$work/err")"
}
status=$pictures/navhost-route-status.png driving=$pictures/navhost-route-status-driving.png
run 40 "$status" ""
printf '40 key 13\n' >"$work/finish.input"
# The legal warning the start stacks under the route status screen shows
# once that screen is finished: it is accepted.
legal_warning_accepted "$work/finish.input" 480x272 42
run 70 "$driving" "$work/finish.input"
PYTHONPATH="$(dirname "$0")/../../support" python3 - "$status" "$driving" <<'PY' || fail "the pictures do not show the route"
import sys
from png_pixels import read
def route_pixels(pixel, x0, y0, x1, y1):
    # The route line's dark red.
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if 140 <= pixel(x, y)[0] <= 175 and pixel(x, y)[1] < 20 and pixel(x, y)[2] < 20)
w, h, status = read(sys.argv[1])
# The summary: the map box left of the GPS column holds the route.
n = route_pixels(status, 4, 24, w - 70, h - 90)
print('summary: %d route pixels in the map box' % n)
assert n > 300, 'no route in the summary map'
# Its body is the screen's own green, not the driving view.
assert status(2, h - 75)[1] > status(2, h - 75)[0] + 30, 'no route status screen in the first picture'
w, h, driving = read(sys.argv[2])
n = route_pixels(driving, 0, 0, w, h - 60)
print('driving view: %d route pixels' % n)
assert n > 500, 'no route in the driving view'
dark = sum(1 for x in range(0, w, 4) if sum(driving(x, h - 10)) < 200)
assert dark > w // 8, 'no status bar at the bottom: not the driving view'
PY
echo "pictures: $status $driving"
