#!/usr/bin/env python3
"""focusgen's resource pack from outside: the demo source gives a pack whose
information item lists image 500 in group 1 with the sun's pixels as drawn
and texts 1000 and 1001, whose string tables of English (UK) and French are
groups 4 and 7; sources whose templates name images they do not draw, whose
images are malformed, or whose texts are not given in every language, hold
characters the navigator's 8-bit text lacks or take an image's number, are
refused with a message and nothing is written.

    focusgen_pack.py <focusgen.py> <demo.focus> <packwriter>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

focusgen, demo, packwriter = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def run(source_text, folder):
    os.makedirs(folder)
    source = os.path.join(folder, "source.focus")
    with open(source, "w") as f:
        f.write(source_text)
    pack = os.path.join(folder, "out", "data_focus.chk")
    result = subprocess.run([sys.executable, focusgen, source, os.path.join(folder, "out"), "--pack", pack,
                             "--packwriter", packwriter], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return result, pack


work = tempfile.mkdtemp()
try:
    text = open(demo).read()
    result, pack = run(text, os.path.join(work, "demo"))
    check(result.returncode == 0, "the demo source is written: %s" % result.stderr)
    data = open(pack, "rb").read() if os.path.exists(pack) else b""
    # The pack's index: the group count, then the groups' offsets.
    groups = struct.unpack(">I", data[:4])[0] if len(data) >= 4 else 0
    check(groups == 8, "eight groups: the information item, the images, two empty, languages 0 to 3 (%d)" % groups)
    check(b"FCS1" in data, "the information item's version text")
    entry = struct.pack(">IIII", 500, 1, 0, 0)
    check(entry in data, "image 500 listed at group 1 item 0")
    check(struct.pack(">IIII", 1000, 0, 0, 0) in data and struct.pack(">IIII", 1001, 0, 1, 0) in data,
          "texts 1000 and 1001 listed as the tables' texts 0 and 1")
    english = b"\x02\x00\x00\x02A screen of a client of the Focus interface\x00Back\x00"
    french = b"\x02\x00\x00\x02Un \xe9cran d'un client de l'interface Focus\x00Retour\x00"
    check(english in data, "the English table, version 2, two 8-bit texts")
    check(french in data, "the French table, its e acute as the 8-bit byte 0xE9")
    check(data.index(english) < data.index(french) if english in data and french in data else False,
          "English (group 4) before French (group 7)")
    # The sun's centre is pure 0xFFD800 in RGB565 (0xFEC0), little-endian.
    check(data.count(struct.pack("<H", 0xFEC0)) > 200, "the sun's yellow pixels are in the pack")

    cases = [
        ("a graphic without its image", text.replace("graphic 500", "graphic 501"),
         "template 10 control 6 names image 501, which the resource pack lacks"),
        ("a row of the wrong width", text.replace('row "................................"', 'row "..."', 1),
         'row "..." of 32 characters'),
        ("a character without a key", text.replace('row "................................"',
                                                    'row "...............X................"', 1), "no key for 'X'"),
        ("a missing row", text.replace('  row "................................"\n', "", 1), "has 31 rows, not 32"),
        ("a text one language lacks", text.replace('  text 1001 "Retour"\n', ""),
         "text 1001 is not given in every language (language 3)"),
        ("a character outside the 8-bit set", text.replace('"Retour"', '"Retour \u2192"'),
         "is no character of the navigator's 8-bit text"),
        ("a text with an image's number", text.replace("text 1001", "text 500"), "500 is both an image and a text number"),
    ]
    for what, source, message in cases:
        folder = os.path.join(work, what.replace(" ", "-"))
        result, pack = run(source, folder)
        check(result.returncode == 1, "%s: refused (%d)" % (what, result.returncode))
        check(message in result.stderr, "%s: the message says why: %r" % (what, result.stderr))
        check(not os.path.exists(pack) and not os.path.exists(os.path.join(folder, "out", "Template10.fba")),
              "%s: nothing written" % what)
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
