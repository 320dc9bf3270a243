#!/usr/bin/env python3
"""Writes the code-page table files "cp<N>.bin" from Python's codecs.

File layout (little-endian):
  0   format, 1
  1   0 (not examined)
  2   width: 1 (single-byte) or 2 (double-byte)
  3   width 1: 32-bit first code, 32-bit last code
      width 2: 16-bit first code, first reverse value, last code, last reverse value
  11  16-bit entries: the forward table (code - first -> Unicode value, 0xFFFF
      unmapped); for width 2 then the reverse table (Unicode value - first
      reverse value -> code, 0xFFFF none; below 256 a single byte), whose first
      entry shares the slot of the forward table's last entry.

usage: gen_codepages.py <output folder>
"""
import os
import struct
import sys

# code-page number, Python codec, width
CODE_PAGES = [
    (950, "cp950", 2),
    (936, "cp936", 2),
    (1253, "cp1253", 1),
    (737, "cp737", 1),
    (869, "cp869", 1),
    (28597, "iso8859_7", 1),
    (1251, "cp1251", 1),
    (21866, "koi8_u", 1),
    (20866, "koi8_r", 1),
    (28595, "iso8859_5", 1),
]
UNMAPPED = 0xFFFF


def decode(codec, data):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return UNMAPPED
    if len(text) != 1 or ord(text) >= UNMAPPED:
        return UNMAPPED
    return ord(text)


def single_byte(codec):
    # From code 1: a first code of 0 would read as "no first code".
    table = [decode(codec, bytes([b])) for b in range(1, 256)]
    header = struct.pack("<BBBII", 1, 0, 1, 1, 255)
    return header + struct.pack("<%dH" % len(table), *table)


def double_byte(codec):
    forward = {}
    for lead in range(0x81, 0x100):
        for trail in range(0x40, 0x100):
            u = decode(codec, bytes([lead, trail]))
            if u != UNMAPPED:
                forward[lead * 256 + trail] = u
    first = min(forward)
    # One unmapped code past the last mapped one: its slot is shared with the
    # reverse table's first entry, which is unmapped too (see below).
    last = max(forward) + 1
    reverse = {}
    for u in range(0x80, 0xFFFF):
        try:
            data = chr(u).encode(codec)
        except (UnicodeEncodeError, ValueError):
            continue
        if len(data) == 1:
            reverse[u] = data[0]
        elif len(data) == 2:
            reverse[u] = data[0] * 256 + data[1]
    first_rev = min(reverse) - 1
    last_rev = max(reverse)
    table = [forward.get(c, UNMAPPED) for c in range(first, last + 1)]
    table += [reverse.get(u, UNMAPPED) for u in range(first_rev + 1, last_rev + 1)]
    header = struct.pack("<BBBHHHH", 1, 0, 2, first, first_rev, last, last_rev)
    return header + struct.pack("<%dH" % len(table), *table)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for number, codec, width in CODE_PAGES:
        data = single_byte(codec) if width == 1 else double_byte(codec)
        path = os.path.join(out, "cp%d.bin" % number)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
