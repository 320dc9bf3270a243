#!/usr/bin/env python3
"""Flash messages that another program asks for, from outside: navhost
headless on the demo data, the FlashMessage command sent as the host's
command. A text longer than the box holds is drawn as its beginning with
its last line ending in "..."; a short one whole on one line; over the
legal warning of the start the message is drawn as over the driving view,
the whole box over the warning's text. The box is found as the pixels a
message changed; its text lines as the rows of dark ink inside it, and the
dots as three small marks at the foot of the last line. The pictures are
left beside the tests (navhost-flash-*.png).

    navhost_flash.py <navhost> <demo data folder> <pictures folder>
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_pixels as png  # noqa: E402

navhost, demo, pictures = sys.argv[1:4]
LONG = ("This is a rather long flash message that another program sends to the navigator to see how the box "
        "fits the text when it does not fit in three lines at all, really not at all")
SHORT = "Route cleared"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)
    return condition


def changed_box(before, after):
    """The rectangle (left, top, right, bottom) of the pixels that differ."""
    width, height, a = before
    _, _, b = after
    xs, ys = [], []
    for y in range(height):
        for x in range(width):
            if a(x, y) != b(x, y):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def ink(pixel):
    """The message's text: black, and the greys at its glyphs' edges."""
    return max(pixel) < 90 and max(pixel) - min(pixel) < 24


def runs(values):
    """Consecutive numbers as [first, end) pairs."""
    out = []
    for v in values:
        if out and v == out[-1][1]:
            out[-1][1] = v + 1
        else:
            out.append([v, v + 1])
    return out


def text_lines(picture, box):
    """The text lines in the box (the frame and the icon's cell left out),
    each as the row range and the column runs of ink in it."""
    _, _, pixel = picture
    left, top, right, bottom = box[0] + 34, box[1] + 4, box[2] - 4, box[3] - 4
    rows = [y for y in range(top, bottom) if any(ink(pixel(x, y)) for x in range(left, right))]
    lines = []
    for first, end in runs(rows):
        columns = [x for x in range(left, right) if any(ink(pixel(x, y)) for y in range(first, end))]
        marks = []
        for x0, x1 in runs(columns):
            ys = [y for y in range(first, end) for x in range(x0, x1) if ink(pixel(x, y))]
            marks.append((x0, x1, min(ys), max(ys) + 1))
        lines.append(((first, end), marks))
    return lines


def ends_with_dots(line):
    """Three marks at most 4 pixels wide and high, side by side at the foot
    of the line: an ellipsis, where a letter is taller."""
    (first, end), marks = line
    last = marks[-3:]
    return (len(last) == 3 and all(x1 - x0 <= 4 and y1 - y0 <= 4 for x0, x1, y0, y1 in last)
            and len({y0 for _, _, y0, _ in last}) == 1 and last[0][2] > (first + end) // 2)


work = tempfile.mkdtemp()
try:
    data = os.path.join(work, "data")
    shutil.copytree(demo, data, symlinks=True)
    names = ("legal", "with-legal", "long", "with-long", "short", "with-short")
    shot = {name: os.path.join(work, name + ".png") for name in names}
    events = os.path.join(work, "flash.input")
    with open(events, "w") as f:
        # The legal warning of the start, with and without the long message;
        # accepted; the message has gone after its 11 s.
        f.write("4 picture %s\n5 command FlashMessage|%s|3|\n7 picture %s\n8 down 460 260\n8 up 460 260\n"
                % (shot["legal"], LONG, shot["with-legal"]))
        f.write("400 picture %s\n401 command FlashMessage|%s|3|\n403 picture %s\n"
                "800 picture %s\n801 command FlashMessage|%s|0|\n803 picture %s\n804 end\n"
                % (shot["long"], LONG, shot["with-long"], shot["short"], SHORT, shot["with-short"]))
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                          "--start", "742000,4373500", "--frames", "900", "--input", events,
                          "--png", os.path.join(work, "last.png")], capture_output=True, text=True, timeout=600)
    check(run.returncode == 0, "navhost: %d %s" % (run.returncode, run.stderr[-2000:]))
    check(run.stderr.count("command reply:  0|") == 3, "the messages accepted: %s" % run.stderr[-2000:])
    os.makedirs(pictures, exist_ok=True)
    for name in ("with-legal", "with-long", "with-short"):
        if os.path.exists(shot[name]):
            shutil.copy(shot[name], os.path.join(pictures, "navhost-flash-%s.png" % name))

    cases = (("long", LONG, 3, True), ("short", SHORT, 1, False))
    for name, text, count, dots in cases:
        if not check(os.path.exists(shot[name]) and os.path.exists(shot["with-" + name]), "%s: pictures" % name):
            continue
        before, after = png.read(shot[name]), png.read(shot["with-" + name])
        box = changed_box(before, after)
        if not check(box is not None, "%s: the message changed the screen" % name):
            continue
        check(box[2] >= before[0] - 4 and box[1] <= 4, "%s: the box stands at the top right: %s" % (name, box))
        lines = text_lines(after, box)
        check(len(lines) == count, "%s: %d lines drawn, not %d" % (name, len(lines), count))
        if lines:
            check(ends_with_dots(lines[-1]) == dots, "%s: the last line %s with dots: %s"
                  % (name, "ends" if dots else "does not end", lines[-1][1][-4:]))
        print("%s message: box %s, %d lines, dots %s" % (name, box, len(lines), bool(lines) and ends_with_dots(lines[-1])))

    # Over the legal warning: the same box as over the driving view, and
    # inside it (the icon's cell, which blinks, left out) the same pixels.
    if all(os.path.exists(shot[name]) for name in ("legal", "with-legal", "long", "with-long")):
        legal, driving = png.read(shot["with-legal"]), png.read(shot["with-long"])
        box = changed_box(png.read(shot["legal"]), legal)
        wanted = changed_box(png.read(shot["long"]), driving)
        check(box == wanted, "over the legal warning the box is %s, over the driving view %s" % (box, wanted))
        if box == wanted and box:
            left, top, right, bottom = box[0] + 34, box[1] + 4, box[2] - 4, box[3] - 4
            differing = sum(legal[2](x, y) != driving[2](x, y) for y in range(top, bottom) for x in range(left, right))
            check(differing == 0, "%d pixels of the message differ over the legal warning" % differing)
        print("over the legal warning: box %s" % (box,))
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
