#!/usr/bin/env python3
"""A text script on the demo data, started by the start screen ("master.script"
beside "autostart.txt") in navhost headless: from the driving view it opens
the main menu with a key, taps Finished, takes a screenshot, compares the
screen with reference pictures made from a first run (one the same, one with
a changed pixel, one with that pixel masked by 0xF800), branches on the
screen, logs, and ends; the report, the log file, the pictures, and the
screens' states as the running script reads them are checked.

    navhost_text_script.py <navhost> <demo data folder> <folder for the pictures>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

navhost, demo, pictures = sys.argv[1:4]
failures = []
END = b"\r\n<HR><H1>END/ABORT</H1></HTML>"


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


# The way to the driving view's state after the menu: the same in both runs,
# so that the screen is the same when it is compared.
PREFIX = """; the driving view and the main menu on the demo data
FLUSHON
WAIT 2
#ifgadget CMovingMapGadget
LOG started on the driving view
#endif
KEYPRESS m
WAIT 2
#ifgadget CMainMenuGadget
LOG the key opened the main menu
#endif
MOUSEEVENT,0,264,220
MOUSEEVENT,2,264,220
WAIT 2
"""


def run(data, work, script, name):
    with open(os.path.join(data, "master.script"), "w") as f:
        f.write(script)
    open(os.path.join(data, "autostart.txt"), "w").close()
    err = os.path.join(work, name + ".err")
    # Every start shows the legal warning: its Accept button, bottom right,
    # is tapped before the first frame, as a driver would.
    accept = os.path.join(work, "accept.input")
    with open(accept, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n")
    with open(os.path.join(work, name + ".out"), "w") as out, open(err, "w") as errors:
        code = subprocess.call([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                                "--start", "742000,4373500", "--frames", "900", "--input", accept,
                                "--png", os.path.join(pictures, "navhost-text-script-%s.png" % name)],
                               stdout=out, stderr=errors, timeout=600)
    check(code == 0, "navhost's %s run ended with %d" % (name, code))
    return open(err, encoding="latin-1").read()


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    bits = struct.unpack("<H", data[28:30])[0]
    return data, offset, width, height, bits


def write_variant(base, path, mask_rows, pixel=None, pixel_colour=None):
    """A copy of the 24-bit screenshot with the first rows masked (the
    transparent colour 0xF800 of the screen, red 248) and one pixel set."""
    data, offset, width, height, bits = read_bmp(base)
    image = bytearray(data)
    row_bytes = (width * 3 + 3) // 4 * 4

    def put(x, y, bgr):
        row = height - 1 - y if height > 0 else y
        at = offset + row * row_bytes + 3 * x
        image[at:at + 3] = bytes(bgr)

    for y in range(mask_rows):
        for x in range(width):
            put(x, y, (0, 0, 248))
    if pixel:
        put(pixel[0], pixel[1], pixel_colour)
    with open(path, "wb") as f:
        f.write(image)


def pixel_of(path, x, y):
    data, offset, width, height, bits = read_bmp(path)
    row_bytes = (width * 3 + 3) // 4 * 4
    at = offset + (height - 1 - y) * row_bytes + 3 * x
    return tuple(data[at:at + 3])


def descriptions(err):
    """The screen descriptions the run wrote, each as its text."""
    found, current = [], None
    for line in err.splitlines():
        if line == "screen description:":
            current = []
        elif line == "screen description end":
            if current is not None:
                found.append("\n".join(current) + "\n")
            current = None
        elif current is not None:
            current.append(line)
    return found


work = tempfile.mkdtemp()
try:
    os.makedirs(pictures, exist_ok=True)
    data = os.path.join(work, "demo-data")
    shutil.copytree(demo, data)
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[UserInterface]\nDescribeScreens=true\n")

    # The first run: the screen to compare with.
    run(data, work, PREFIX + "DUMP base\nEND\n", "reference")
    base = os.path.join(data, "base.bmp")
    check(os.path.exists(base), "the first run's screenshot")
    _, _, width, height, bits = read_bmp(base)
    check((width, height, bits) == (480, 272, 24), "the screenshot is %dx%d at %d bits" % (width, height, bits))
    # The top rows hold the welcome message that fades: masked in every reference.
    write_variant(base, os.path.join(data, "ref_same.bmp"), 40)
    shown = pixel_of(base, 240, 200)
    changed = (255 - shown[0], 255 - shown[1], 255 - shown[2])
    write_variant(base, os.path.join(data, "ref_changed.bmp"), 40, (240, 200), changed)
    write_variant(base, os.path.join(data, "ref_masked.bmp"), 40, (240, 200), (0, 0, 248))
    for name in ("replay.html", "report.txt"):
        os.remove(os.path.join(data, name))

    script = PREFIX + """#ifgadget CMovingMapGadget
LOG back on the driving view
#endif
DUMP shot
BITMAPCHECK ref_same
#ifndef BMPERROR
LOG the same screen matches
#endif
BITMAPCHECK ref_changed
#ifdef BMPERROR
LOG a changed pixel fails
#endif
BITMAPCHECK ref_masked
#ifndef BMPERROR
LOG a masked pixel passes
#endif
#define Speed 30 km/h
ADD Count 3
LOG $Speed
LOG $Count
SDK "GetSdkVersionInfo|" Version
LOG $Version
XSTATS
LOG $RouteLength
#ifgadget CMainMenuGadget
LOG never: the menu is closed
#endif
VARIABLES
END
LOG never: after the end
"""
    err = run(data, work, script, "script")
    log = open(os.path.join(data, "report.txt"), "rb").read().decode("latin-1")
    expected = ("started on the driving view\r\nthe key opened the main menu\r\nback on the driving view\r\n"
                "the same screen matches\r\na changed pixel fails\r\na masked pixel passes\r\n"
                "$Speed=30 km/h\r\n$Count=3\r\n$Version=7\r\n$RouteLength=0\r\n")
    check(log == expected, "the log file:\n" + log)
    replay = open(os.path.join(data, "replay.html"), "rb").read()
    check(replay.endswith(END), "the report ends with its end marker")
    check(replay.count(END) == 1, "one end marker")
    for piece in (b"<HR><FONT SIZE=7><B>", b"<FONT COLOR=#007700>; the driving view and the main menu",
                  b"<FONT COLOR=ORANGE>CMovingMapGadget</FONT><BR>", b"<FONT COLOR=ORANGE>CMainMenuGadget</FONT><BR>",
                  b"<FONT COLOR=#000099>LOG <B>", b"<FONT COLOR=#660000><B>Speed=[30 km/h]</B></FONT><BR>",
                  b"<CENTER><IMG SRC=shot.bmp>", b"<FONT COLOR=#DDDDDD>LOG never: the menu is closed",
                  b"<TABLE BORDER=1>", b"<TR><TD>LOGFILE</TD><TD>[report.txt]</TD></TR>",
                  b"<TR><TD>RouteLength</TD><TD>[0]</TD></TR>"):
        check(piece in replay, "the report holds %r" % piece)
    check(b"never: after the end" not in replay, "nothing after END runs")
    check(os.path.exists(os.path.join(data, "shot.bmp")), "the screenshot")
    check(read_bmp(os.path.join(data, "shot.bmp"))[2:4] == (480, 272), "the screenshot has the screen's size")
    check(os.path.exists(os.path.join(data, "ref_changed_failed.bmp")), "the changed reference's _failed picture")
    check(not os.path.exists(os.path.join(data, "ref_same_failed.bmp")), "no _failed picture for the same screen")
    check(not os.path.exists(os.path.join(data, "ref_masked_failed.bmp")), "no _failed picture for the masked pixel")
    shutil.copy(os.path.join(data, "ref_changed_failed.bmp"), os.path.join(pictures, "navhost-text-script-failed.bmp"))

    # The states the running script's screens exported, as the script reads them.
    found = descriptions(err)
    menu = [d for d in found if d.startswith("GADGET_PROPERTIES=T=name=S=CMainMenuGadget\n")]
    view = [d for d in found if d.startswith("GADGET_PROPERTIES=T=name=S=CMovingMapGadget\n")]
    check(menu, "the main menu's state was exported")
    check(view, "the driving view's state was exported")
    for d in menu[:1] + view[:1]:
        check("\n\nHOTSPOTS_PROPERTIES=T=" in d, "the hotspots' group follows the screen's")
        check("PANEL_PROPERTIES=T=" in d, "the panels' group ends the description")
    if menu:
        check("=T=id=S=" in menu[0] and "is_enabled=B=" in menu[0], "the menu's hotspots are named:\n" + menu[0][:400])
        check("Plan route" in menu[0], "the menu's items are there")
    with open(os.path.join(pictures, "navhost-text-script-states.txt"), "w") as f:
        f.write("".join((menu[:1] + view[:1])))
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    sys.exit(1)
print("the script ran on the driving view and the main menu; report, log and pictures as expected")
