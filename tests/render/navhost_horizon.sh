#!/usr/bin/env bash
# The driving view's 3D map in the desktop host on Monaco, at 320x240,
# 480x272 and 800x480: along a drive (tracegen, across the town), and
# standing at the start of a planned route (the closest zoom, where one-way
# arrows are drawn). Nothing in the map may be a solid black block: no point of interest's frame left
# without its icon where its box reaches into the sky (the black
# rectangles along the horizon), no one-way arrow grown near the vehicle
# into a wedge wider than its road. A solid block is made of pixels whose
# 9 x 9 neighbourhood is all black: text, arrows at their size and the
# icons' frames (three pixels) have none, icons stacked at the horizon,
# their frames meeting, a few (at most 10 in a frame); the blocks those
# faults leave have hundreds. Pictures of each size are kept.
#   navhost_horizon.sh <navhost> <tracegen> <demo data folder> <picture folder>
set -u
. "$(dirname "$0")/../host/navhost_lib.sh"
navhost=$1 tracegen=$2 data=$3 pictures=$4
work_folder
mkdir -p "$pictures" "$work/data"
demo_data_copy "$data" "$work/data"
"$tracegen" "$work/data/Monaco" --from 741600,4373000 --to 743400,4374500 --speed 40 --seed 5 \
    --out "$work/drive.nmea" >/dev/null || fail "tracegen failed"
shots=$(seq -s, 300 100 1100)
for size in 320x240 480x272 800x480; do
  # The drive: Back leaves the main menu the start shows without a fix.
  printf '60 key 27\n' >"$work/drive.input"
  rm -f "$work/DebugSettings.ini"
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work" --size "$size" --gps "$work/drive.nmea" \
      --frames 1100 --input "$work/drive.input" --png "$work/drive-$size.png" --png-at "$shots" \
      >"$work/drive-$size.out" 2>"$work/drive-$size.err" || fail "drive at $size: exit $?"
  # Standing at the start of a route across Boulevard des Moulins.
  printf '[RouteStatus]\nDestination="743050,4374650"\n[Features]\n-KFeaturePanelLayout=0\n' >"$work/DebugSettings.ini"
  printf '40 key 13\n' >"$work/stand.input"
  "$navhost" --headless --virtual-time --data "$work/data" --workdir "$work" --size "$size" \
      --start 742450,4373900 --frames 300 --input "$work/stand.input" --png "$work/stand-$size.png" \
      >"$work/stand-$size.out" 2>"$work/stand-$size.err" || fail "standing at $size: exit $?"
  cp "$work/stand-$size.png" "$pictures/navhost-horizon-$size.png"
done
PYTHONPATH="$(dirname "$0")/../support" python3 - "$work" "$shots" <<'PY' || fail "the 3D frames"
import glob, os, sys
from png_pixels import read
work, shots = sys.argv[1], sys.argv[2].split(',')

def check(path):
    w, h, pixel = read(path)
    # The sky band (where the view shows one): rows from the top mostly of
    # the sky's light blue.
    sky = 0
    while sky < h // 2 and sum(1 for x in range(w) if (lambda p: p[2] > 200 and p[2] - p[0] > 25 and p[2] - p[1] > 25)(pixel(x, sky))) > w // 3:
        sky += 1
    # The map: down to three quarters of the picture (the status bar below).
    bottom = h * 3 // 4
    black = [[sum(pixel(x, y)) < 90 for x in range(w)] for y in range(bottom)]
    # The pixels whose 9x9 square is all black, in the order of the rows:
    # the rows' runs of nine black pixels, then the columns' runs of nine of
    # those (testing each square whole took most of the script's time).
    across = []
    for row in black:
        centres, run = [False] * w, 0
        for x in range(w):
            run = run + 1 if row[x] else 0
            if run >= 9:
                centres[x - 4] = True
        across.append(centres)
    solid, runs = [], [0] * w
    for y in range(bottom):
        for x in range(w):
            runs[x] = runs[x] + 1 if across[y][x] else 0
        if y >= 8:
            solid += [(x, y - 4) for x in range(w) if runs[x] >= 9]
    return sky, solid

bad = []
for size in ('320x240', '480x272', '800x480'):
    frames = ['drive-%s-%s.png' % (size, f) for f in shots] + ['stand-%s.png' % size]
    for name in frames:
        sky, solid = check(os.path.join(work, name))
        print('%s: sky band %d rows, %d pixels in solid black' % (name, sky, len(solid)))
        if len(solid) > 10:
            bad.append('%s: solid black at %s' % (name, solid[0]))
assert not bad, '; '.join(bad)
PY
echo "pictures: $pictures/navhost-horizon-{320x240,480x272,800x480}.png"
