# Reads the 8-bit RGB PNG pictures that navhost writes, for the scripts that
# look at them: read(path) gives the width, the height and pixel(x, y) as an
# (r, g, b) tuple.
import itertools
import struct
import zlib


_LOW = {}


def unfilter(f, line, prev):
    """A row of three bytes a pixel undone in place from its PNG filter f
    against the row above, prev (zeros above the first). Each filter is
    undone as a whole (a row at a time where the bytes do not depend on
    each other): byte by byte with a test of the filter at every byte, a
    picture took a quarter of a second."""
    n = len(line)
    if f == 1:  # sub: each channel's running sum
        for c in range(3):
            line[c::3] = bytes(v & 255 for v in itertools.accumulate(line[c::3]))
    elif f == 2:  # up: bytewise sums without carries between the bytes
        if n not in _LOW:
            _LOW[n] = int.from_bytes(b"\x7f" * n, "little")
        low = _LOW[n]
        a, b = int.from_bytes(line, "little"), int.from_bytes(prev, "little")
        line[:] = (((a & low) + (b & low)) ^ ((a ^ b) & ~low & ((1 << (8 * n)) - 1))).to_bytes(n, "little")
    elif f == 3:  # average of the left and the upper byte
        for i in range(min(3, n)):
            line[i] = (line[i] + prev[i] // 2) & 255
        for i in range(3, n):
            line[i] = (line[i] + (line[i - 3] + prev[i]) // 2) & 255
    elif f == 4:  # Paeth: the left, the upper or the upper left byte
        for i in range(min(3, n)):
            line[i] = (line[i] + prev[i]) & 255
        for i in range(3, n):
            a, b, c = line[i - 3], prev[i], prev[i - 3]
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255


def read(path):
    data = open(path, 'rb').read()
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
    raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytes(width * 3)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        unfilter(f, line, prev)
        rows.append(bytes(line))
        prev = rows[-1]
    return width, height, lambda x, y: tuple(rows[y][x * 3:x * 3 + 3])
