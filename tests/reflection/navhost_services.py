#!/usr/bin/env python3
"""The settings, feature, call-control and HID report ends from outside:
navhost headless on the demo data with device feature 222, a route planned
at start-up and the driving view following it, and ipcclient peers that
authenticate and then act as Males of those interfaces. The pictures of a
unit change and of a menu opened by a HID key are left in the picture
folder for a person to look at. After a new start a keyboard held through
the HID report service repeats its key in the running navigator.

    navhost_services.py <navhost> <demo data folder> <ipcclient.py> <pxnconfig.py> <picture folder>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

navhost, demo, client_path, writer_path, pictures = sys.argv[1:6]
for path in (client_path, writer_path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
import ipcclient as ipc  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from navhost_support import (ask, check, connected, data_copy, failures, free_port, messages,  # noqa: E402
                             navigator_identity)
from png_pixels import read  # noqa: E402

KEY = b"the services test's key"
NAVIGATOR = [("root", "navigator")]
CLIENT = [("root", "services")]
FRAME_STEP = 50

work = tempfile.mkdtemp()
host = None
clients = []
try:
    os.makedirs(pictures, exist_ok=True)
    data = os.path.join(work, "data")
    data_copy(demo, data)
    navigator_identity(data, NAVIGATOR, [(KEY, CLIENT)])
    port = free_port()
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nReflection=1\n-KFeaturePanelLayout=0\n[Reflection]\nPort=%d\n"
                "[RouteStatus]\nDestination=\"743400,4374500\"\n" % port)
    # The legal warning under the route status screen accepted, then
    # Finished: the driving view follows the route.
    events = os.path.join(work, "events.input")
    with open(events, "w") as f:
        f.write("42 down 460 260\n42 up 460 260\n40 key 13\n")
    png = os.path.join(work, "frame.png")
    out_path = os.path.join(work, "out")
    err_path = os.path.join(work, "err")
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--start", "742000,4373500", "--frames", "100000000", "--input", events,
                             "--png", png, "--png-at", ",".join(str(n) for n in range(FRAME_STEP, 400001, FRAME_STEP))],
                            stdout=open(out_path, "w"), stderr=open(err_path, "w"))

    def output():
        return open(out_path, errors="replace").read()

    def errors():
        return open(err_path, errors="replace").read()

    def last_frame():
        frames = [int(line.split()[2]) for line in output().splitlines() if line.startswith("navhost: frame ")]
        return frames[-1] if frames else 0

    def picture_after(frame, seconds=60):
        """The path of the first picture of a frame after aFrame; the older
        ones are removed, so that the folder stays small."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            now = last_frame()
            for old in range(FRAME_STEP, now - FRAME_STEP, FRAME_STEP):
                path = os.path.join(work, "frame-%d.png" % old)
                if os.path.exists(path) and old <= frame:
                    os.remove(path)
            if now > frame + FRAME_STEP:  # written whole
                return os.path.join(work, "frame-%d.png" % (now - FRAME_STEP)) if now - FRAME_STEP > frame else None
            time.sleep(0.05)
        return None

    def frame_of(path):
        return int(path.rsplit("-", 1)[1].split(".")[0])

    def map_differ(p, q, w, h):
        """Sampled pixels of two w x h pictures that differ in the map area,
        between the title bar and the bottom bar."""
        return sum(1 for y in range(30, h - 60, 2) for x in range(0, w, 2) if p(x, y) != q(x, y))

    def settled_picture(frame, seconds=60):
        """The first picture after aFrame whose map stands as in the
        picture before it: a settings change can start a change of the
        view (its zoom, 2D or 3D) that takes a few hundred frames."""
        deadline = time.monotonic() + seconds
        path = picture_after(frame)
        before = read(path) if path else None
        while path and time.monotonic() < deadline:
            later = picture_after(frame_of(path))
            if not later:
                return None
            now = read(later)
            if map_differ(before[2], now[2], now[0], now[1]) == 0:
                return later
            path, before = later, now
        return None

    def picture_until(frame, good, seconds=60):
        """The first picture after aFrame that good() takes, else the last
        one looked at: a peer's key or tap reaches the screen within some
        frames, but how many depends on how soon its message is read."""
        deadline = time.monotonic() + seconds
        path = picture_after(frame)
        while path and time.monotonic() < deadline and not good(read(path)):
            later = picture_after(frame_of(path))
            if not later:
                break
            path = later
        return path

    def connect():
        client = connected(port, host)
        clients.append(client)
        auth = ipc.Authenticator(client, CLIENT, [(KEY, NAVIGATOR)])
        check(auth.run(30), "authenticated: %s" % auth.failed)
        return client

    def paired(count_before, wanted, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if output().count("has been sucessfully registered") >= count_before + wanted:
                return True
            time.sleep(0.05)
        return False

    def quiet(client, seconds=0.5):
        return messages(client, 1, seconds)

    # ---- one peer with the Males of every service
    a = connect()
    before = output().count("has been sucessfully registered")
    a.send_message(ipc.publication([40, 80, 68, 77, 69], []))
    check(paired(before, 5), "the five Males paired: %s" % output()[-2000:])
    features_at_start = messages(a, 1, 10, lambda m: ipc.parse_feature_state(m) is not None)
    check(len(features_at_start) == 1, "the feature states at registration: %s" % features_at_start)
    start_state = ipc.parse_feature_state(features_at_start[0])[1] if features_at_start else None

    # ---- the settings table through both services
    settings_file = os.path.join(data, "newsettings.dat")

    def settings_state():
        try:
            st = os.stat(settings_file)
        except OSError:
            return None
        return st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns

    before_table = settings_state()
    language = ask(a, ipc.get_setting(1, 1))
    check(language is not None and language[3] == ipc.INTEGER, "Get 1: %s" % (language,))
    cases = [
        (ipc.set_setting(2, 1, ipc.INTEGER, 24), (ipc.INTEGER, 24), "Set 1 = 24 selects index 28"),
        (ipc.get_setting(3, 1), (ipc.INTEGER, 24), "and reads back"),
        (ipc.set_setting(4, 2, ipc.BOOL, 1), (ipc.INTEGER, 0), "Set 2 with a bool: the stored unit"),
        (ipc.set_setting(5, 5, ipc.INTEGER, 86400), None, "Set 5 = 86400 refused"),
        (ipc.set_setting(6, 6, ipc.INTEGER, 181), (ipc.INTEGER, 0), "Set 6 = 181 refused"),
        (ipc.set_setting(7, 6, ipc.INTEGER, -180), (ipc.INTEGER, -180), "Set 6 = -180"),
        (ipc.set_setting(8, 10, ipc.INTEGER, 0), (ipc.INTEGER, 0), "Set 10 = 0: line out"),
        (ipc.set_setting(9, 20, ipc.INTEGER, 6), (ipc.INTEGER, 6), "Set 20 = 6 adds Russian"),
        (ipc.set_setting(10, 25, ipc.INTEGER, 1), (ipc.INTEGER, 1), "Set 25 = 1"),
        (ipc.get_setting(11, 25), (ipc.INTEGER, 1), "Get 25"),
        (ipc.set_setting(12, 27, ipc.INTEGER, 2), (ipc.INTEGER, 0), "Set 27 = 2 without a light sensor"),
        (ipc.set_setting(13, 12, ipc.INTEGER, 1), (ipc.NO_VALUE, None), "12 unsupported"),
        (ipc.get_setting(14, 16), (ipc.NO_VALUE, None), "16 unsupported"),
        (ipc.get_setting(15, 31), (ipc.NO_VALUE, None), "31 unsupported"),
        (ipc.get_setting(16, 0), (ipc.NO_VALUE, None), "0 unsupported"),
        (ipc.set_setting(17, 7, ipc.TEXT, "x"), None, "a text for an integer"),
        (ipc.set_setting(18, 17, ipc.TEXT, "Brand", ipc.SETTING), (ipc.TEXT, b"Brand"), "Setting 17 text"),
        (ipc.get_setting(19, 17), (ipc.TEXT, b"Brand"), "read through Settings"),
        (ipc.set_setting(20, 1, ipc.INTEGER, language[4] if language else 0), None, "the language back"),
    ]
    for message, wanted, what in cases:
        answer = ask(a, message)
        interface, request = struct.unpack_from("<H", message)[0], message[3]
        check(answer is not None and answer[0] == interface and answer[1] == request, "%s: answered %s" % (what, answer))
        if answer is not None and wanted is not None:
            check((answer[3], answer[4]) == wanted, "%s: %s, not %s" % (what, answer[3:], wanted))
    refused_time = ask(a, ipc.get_setting(21, 5))
    check(refused_time is not None and 0 <= refused_time[4] < 86400, "Get 5: %s" % (refused_time,))

    # ---- a unit change on the next frame: imperial units in the driving view
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and "Adding gadget CMovingMapGadget" not in errors():
        time.sleep(0.1)
    check("Adding gadget CMovingMapGadget" in errors(), "the driving view came up")
    time.sleep(1.0)
    metric = ask(a, ipc.get_setting(22, 3))
    check(metric is not None and metric[4] == 1, "metric units at first: %s" % (metric,))
    frame = last_frame()
    before_change = settled_picture(frame)
    check(before_change is not None, "a picture before the change")
    metric_png = os.path.join(pictures, "navhost-services-metric.png")
    imperial_png = os.path.join(pictures, "navhost-services-imperial.png")
    if before_change:
        shutil.copy(before_change, metric_png)
    before_round_trip = settings_state()
    answer = ask(a, ipc.set_setting(23, 3, ipc.INTEGER, 0))
    check(answer is not None and answer[4] == 0, "Set 3 = 0: %s" % (answer,))
    after_change = picture_after(last_frame())
    check(after_change is not None, "a picture after the change")
    if after_change:
        shutil.copy(after_change, imperial_png)
    if before_change and after_change:
        # The turn distance in the middle of the bottom bar: its figure and
        # unit differ (metres, then yards); the clock at the right may too.
        w, h, metric_pixel = read(metric_png)
        _, _, imperial_pixel = read(imperial_png)
        changed = sum(1 for y in range(h - 52, h) for x in range(w // 3, 2 * w // 3)
                      if metric_pixel(x, y) != imperial_pixel(x, y))
        check(changed > 50, "the unit change shows in the turn distance: %d pixels changed" % changed)
    # ---- the settings saved after the delay (a new start reads them back
    # below). A change asks for a save within three minutes, and a save of
    # the map's settings (the main menu's preferences page opened below
    # makes one) drops a save still to come: the run waits for it here.
    # When an earlier change's save is due as the change comes, the
    # settings (with the change) are saved at once, while the change is
    # handled, and no other save is left to come: that save is taken once
    # four minutes are over (4,800 frames of 50 ms). A save is told by the
    # file's identity and times changing, not by its time against the
    # clock: a file system stamps files from a coarser clock, so that a
    # save made just after a reading of the clock can carry an earlier time.
    before_set = settings_state()
    ask(a, ipc.set_setting(24, 3, ipc.INTEGER, 1))
    after_set, last_set_frame = settings_state(), last_frame()

    def saved_since(state):
        now = settings_state()
        return now is not None and now != state

    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and not saved_since(after_set) and last_frame() < last_set_frame + 4800:
        time.sleep(0.2)
    # A save writes nothing when the file already holds the settings' bytes.
    # When the table's changes were saved before the unit went to imperial
    # and back (on a fast machine their save is due while the pictures
    # above are awaited), the save the last change asks for finds them
    # there: the file, not written since, holds the settings as they are.
    # (The new start below reads them back either way.)
    already = settings_state() == before_round_trip and before_round_trip != before_table
    check(saved_since(before_set) or already, "the settings were saved after the delay")

    # ---- the feature service between two peers
    b = connect()
    before = output().count("has been sucessfully registered")
    b.send_message(ipc.publication([68], []))
    check(paired(before, 1), "B's Feature Male paired")
    got = messages(b, 1, 10)
    check([ipc.parse_feature_state(m) for m in got] == [(1, start_state)], "B's states at registration: %s" % got)
    a.send_message(ipc.set_feature_state(1, 0))
    check([ipc.parse_feature_state(m) for m in messages(a, 1)] == [(1, 0)], "A switches hands-free off")
    check(quiet(b) == [], "B hears nothing of A's own change")
    a.send_message(ipc.set_feature_state(1, 2))
    want = [(1, start_state), (1, start_state)] if start_state == 1 else [(1, start_state)]
    check([ipc.parse_feature_state(m) for m in messages(a, len(want))] == want, "A: the change, then its answer")
    if start_state == 1:
        check([ipc.parse_feature_state(m) for m in messages(b, 1)] == [(1, 1)], "B hears the start-up state")
    a.send_message(ipc.set_feature_state(7, 1))
    a.send_message(ipc.set_feature_state(1, 3))
    check([ipc.parse_feature_state(m) for m in messages(a, 2)] == [(7, 9), (1, 9)], "unknown feature and state: 9")

    # ---- call control: the navigator's refusals
    a.send_message(ipc.call_control(0, 4, "0201234567"))
    a.send_message(ipc.call_control(0, 5, ":0201234567"))
    a.send_message(ipc.call_control(2, 77, 1))
    got = [ipc.parse_call_control(m) for m in messages(a, 3)]
    check(got == [(2, 4, 3), (2, 5, 3), (3, 77, None)], "addresses refused, an unknown call released: %s" % got)
    a.send_message(ipc.call_control(0, 3, "tel:+31201234567;x"))
    a.send_message(ipc.call_control(0, 3, "tel:+31201234567"))
    got = [ipc.parse_call_control(m) for m in messages(a, 1)]
    check(got == [(2, 3, 4)], "a number in use refused with reason 4: %s" % got)

    # ---- HID: Enter on a keyboard opens the main menu from the driving view
    a.send_message(ipc.hid_register_device(1, [(6, 0, 0)], "keyboard"))
    a.send_message(ipc.hid_keys(1, 6, [0x28]))
    a.send_message(ipc.hid_keys(1, 6, []))
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and "Adding gadget CMainMenuGadget" not in errors():
        time.sleep(0.05)
    check("Adding gadget CMainMenuGadget" in errors(), "the HID Enter key opened the main menu")
    menu = picture_after(last_frame() + FRAME_STEP)
    check(menu is not None, "a picture of the menu")
    menu_png = os.path.join(pictures, "navhost-services-hid-menu.png")
    if menu:
        shutil.copy(menu, menu_png)

    # An absolute pointer whose ranges are the screen's taps "Change
    # settings" (the menu's preferences page); a button device's second
    # button, released, is the back key.
    a.send_message(ipc.hid_register_device(2, [(2, 2, 0, 480, 272)]))
    a.send_message(ipc.hid_absolute(2, 2, 0x80, 240, 160))
    a.send_message(ipc.hid_absolute(2, 2, 0x00, 240, 160))
    _, _, shown_menu = read(menu_png) if menu else (0, 0, None)

    def differ(p, q, w, h):
        return sum(1 for y in range(30, h, 2) for x in range(0, w, 2) if p(x, y) != q(x, y))

    settings_screen = picture_until(last_frame() + FRAME_STEP,
                                    lambda picture: not shown_menu or differ(shown_menu, picture[2], picture[0], picture[1]) > 1000)
    settings_png = os.path.join(pictures, "navhost-services-hid-tap.png")
    if settings_screen:
        shutil.copy(settings_screen, settings_png)
    a.send_message(ipc.hid_register_device(3, [(6, 0, 10)], "buttons"))
    a.send_message(ipc.hid_keys(3, 6, [1]))
    a.send_message(ipc.hid_keys(3, 6, []))
    _, _, shown_view = read(metric_png) if before_change else (0, 0, None)
    back = picture_until(last_frame() + 2 * FRAME_STEP,
                         lambda picture: not shown_view or map_differ(shown_view, picture[2], picture[0], picture[1]) < 200)
    if back:
        shutil.copy(back, os.path.join(pictures, "navhost-services-hid-back.png"))
    if back and menu:
        w, h, menu_pixel = read(menu_png)
        _, _, back_pixel = read(back)
        _, _, tap_pixel = read(settings_png)
        check(differ(menu_pixel, tap_pixel, w, h) > 1000, "the absolute pointer's tap showed another page")
        # Back (select's neighbour, button 1 released) leaves the menu for
        # the driving view it was opened from.
        _, _, view_pixel = read(metric_png)
        check(differ(tap_pixel, back_pixel, w, h) > 1000 and map_differ(view_pixel, back_pixel, w, h) < 200,
              "the button's release went back to the driving view: %d" % map_differ(view_pixel, back_pixel, w, h))
    check(host.poll() is None, "navhost still runs")

    for client in clients:
        client.close()
    clients = []
    host.kill()
    host.wait()
    with open(events, "w") as f:
        f.write("42 down 460 260\n42 up 460 260\n")
    # No route this time: the new start shows the legal notice over the map.
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nReflection=1\n-KFeaturePanelLayout=0\n[Reflection]\nPort=%d\n"
                "[UserInterface]\nDescribeScreens=true\n" % port)
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--frames", "100000000", "--input", events, "--png", png,
                             "--png-at", ",".join(str(n) for n in range(FRAME_STEP, 400001, FRAME_STEP))],
                            stdout=open(out_path, "w"), stderr=open(err_path, "w"))
    c = connect()
    before = output().count("has been sucessfully registered")
    c.send_message(ipc.publication([40], []))
    check(paired(before, 1), "the Settings Male paired after the new start")
    for request, setting, wanted in [(1, 6, (ipc.INTEGER, -180)), (2, 17, (ipc.TEXT, b"Brand")), (3, 20, (ipc.INTEGER, 0)),
                                     (4, 3, (ipc.INTEGER, 1))]:
        answer = ask(c, ipc.get_setting(request, setting))
        check(answer is not None and (answer[3], answer[4]) == wanted, "setting %d after the new start: %s" % (setting, answer))

    # ---- the keyboard through the HID report service in the running
    # navigator: a key pressed and released turns the menu one page, a key
    # held repeats until it is released.
    d = connect()
    before = output().count("has been sucessfully registered")
    d.send_message(ipc.publication([77], []))
    check(paired(before, 1), "D's HID report Male paired")

    def key(usage, hold=0.0):
        d.send_message(ipc.hid_keys(1, 6, [usage]))
        if hold:
            time.sleep(hold)
        d.send_message(ipc.hid_keys(1, 6, []))

    def shot(name, frames=2):
        path = picture_after(last_frame() + frames * FRAME_STEP)
        if path:
            shutil.copy(path, os.path.join(pictures, name))
        return os.path.join(pictures, name) if path else None

    d.send_message(ipc.hid_register_device(1, [(6, 0, 0)], "keyboard"))
    # The legal notice accepted with a tap of an absolute pointer (when the
    # host's own tap came before it showed), the main menu opened from the
    # driving view with Enter and its preferences with 'c'.
    d.send_message(ipc.hid_register_device(2, [(2, 2, 0, 480, 272)]))
    time.sleep(2.0)
    d.send_message(ipc.hid_absolute(2, 2, 0x80, 440, 250))
    d.send_message(ipc.hid_absolute(2, 2, 0x00, 440, 250))
    shot("navhost-services-key-map.png")
    key(0x28)
    time.sleep(1.0)
    key(0x06)
    time.sleep(1.0)

    def captions(since, shown=None):
        """The preferences pages shown since aSince, in order (a page
        described again, as its clock changes, counted once; so is the page
        shown at aSince, where given, described again before the next)."""
        pages = []
        for line in errors()[since:].splitlines():
            if line.startswith("caption=S=Preferences (") and (pages[-1] if pages else shown) != line[10:]:
                pages.append(line[10:])
        return pages

    def settle():
        """Waits until the preferences' pages stopped turning for a second
        (the clock in the title bar goes on changing the descriptions)."""
        count = -1
        deadline = time.monotonic() + 60
        while count != len(captions(0)) and time.monotonic() < deadline:
            count = len(captions(0))
            time.sleep(1.0)

    settle()
    check(captions(0)[-1:] == ["Preferences (1 of 7)"], "the preferences' first page: %s" % captions(0)[-3:])
    # '0' is the menu's next page: pressed and released it turns one page,
    # held it repeats (every 100 ms after half a second) until released.
    mark, shown = len(errors()), (captions(0) or [None])[-1]
    key(0x27)
    settle()
    check(captions(mark, shown) == ["Preferences (2 of 7)"], "a press turned one page: %s" % captions(mark, shown))
    mark, shown = len(errors()), (captions(0) or [None])[-1]
    key(0x27, 1.5)
    settle()
    turned = captions(mark, shown)
    check(len(turned) >= 3, "the held key turned page after page: %s" % turned)
    numbers = [int(page.split("(")[1].split()[0]) for page in turned]
    check(all(b == a % 7 + 1 for a, b in zip([2] + numbers, numbers)), "each repeat turned one page: %s" % turned[:10])
    print("a held key turned %d pages: %s ..." % (len(turned), ", ".join(turned[:4])))
    shot("navhost-services-key-held.png")

finally:
    for client in clients:
        client.close()
    if host:
        host.kill()
        host.wait()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("all checks passed")
