"""What the tests of the inter-process port from outside share: the list of
failed checks, a free loopback port, a copy of the demo data, and the
navigator's BMP pictures as PNG files with their pixels."""

import os
import shutil
import socket
import struct
import zlib

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def data_copy(src, dest):
    """The demo data, the large packs and fonts linked, the rest copied."""
    os.makedirs(dest)
    for name in os.listdir(src):
        path = os.path.join(src, name)
        if name.endswith((".chk", ".ttf")):
            os.symlink(os.path.realpath(path), os.path.join(dest, name))
        elif os.path.isdir(path):
            shutil.copytree(path, os.path.join(dest, name))
        else:
            shutil.copy(path, dest)


def bmp_to_png(source, target):
    """A 24-bit bottom-up BMP as an 8-bit RGB PNG."""
    data = open(source, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    row_bytes = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        row = height - 1 - y if height > 0 else y
        at = offset + row * row_bytes
        bgr = data[at:at + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(b"\x00" + bytes(rgb))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
    with open(target, "wb") as f:
        f.write(png)
    return data, offset, width, height, row_bytes


def pixel(bmp, x, y):
    data, offset, width, height, row_bytes = bmp
    at = offset + (height - 1 - y) * row_bytes + 3 * x
    return tuple(data[at:at + 3][::-1])
