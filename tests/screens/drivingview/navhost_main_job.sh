#!/usr/bin/env bash
# The main job as ./build.sh run starts it without a display: navhost
# headless on the demo data folder, with nothing but the folder. The start
# shows the driving view on the demo map (the folder's settings mark the
# device as set up); the picture's map area holds the map's colours (land,
# water, roads, names), not one flat colour, and the status bar lies below
# it. The picture is left for a person to look at.
#   navhost_main_job.sh <navhost> <demo data folder> <png>
set -u
navhost=$1 data=$2 png=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$("$navhost" --headless --virtual-time --data "$data" --workdir "$work" --frames 60 --png "$png" 2>"$work/err") ||
  fail "exit $? ($(tail -5 "$work/err"))"
echo "$out"
grep -qxF "Adding gadget CMovingMapGadget" "$work/err" || fail "the driving view was not built"
grep -q "navhost: 60 frames run; the screen is in $png (480x272)" <<<"$out" || fail "no PNG report"
python3 - "$png" <<'PY' || fail "the picture shows no map"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, width, height = 8, b'', 0, 0
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and colour == 2, 'an 8-bit RGB picture is expected'
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b, c = prev[i], prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    prev = line
def pixel(x, y):
    r = rows[y]
    return tuple(r[x * 3:x * 3 + 3])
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
