#!/usr/bin/env python3
"""The widget bridge from outside: navhost headless with the inter-process
port and the Focus bridge's device feature on a copy of the demo data. A
text script inside the navigator opens the main menu and pictures it; then
the remote Focus host of tools/ipcclient (focushost.py, run as a user runs
it) connects, receives the navigator's Focus client and gets the main
menu's widgets: template 20, the title and clock labels, the bottom
button, the page's menu entries with their captions. The host presses the
first entry;
the navigator taps that entry on the main menu, which opens the screen
behind it, and the new screen is mirrored in turn. While a remote host
mirrors the screens the environment counts as busy and the script waits
(as message files do); when the host has gone the script pictures the
screen the press opened.

    navhost_focus_bridge.py <navhost> <demo data folder> <ipcclient folder> <pxnconfig.py> <folder for the pictures>
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

navhost, demo, client_folder, writer_path, pictures = sys.argv[1:6]
sys.path.insert(0, os.path.dirname(os.path.abspath(writer_path)))

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navhost_support import (bmp_to_png, check, data_copy, failures, focus_host_identity, free_port,  # noqa: E402
                             navigator_identity, pixel, port_listening, screens_of, stop)

KEY = b"the bridge test's key"
NAVIGATOR = [("root", "navigator"), ("model", "bench")]
HOST = [("root", "tester"), ("app", "remote-focus-host")]

SCRIPT = """; the main menu mirrored on a remote Focus host
FLUSHON
:waitmenu
WAIT 1
#ifnexists menu.go
GOTO waitmenu
#endif
WAIT 1
#ifgadget CMainMenuGadget
MOUSEEVENT,0,264,220
MOUSEEVENT,2,264,220
WAIT 2
#endif
KEYPRESS m
WAIT 2
DUMP menu_before
:waittap
WAIT 1
#ifnexists tapped.go
GOTO waittap
#endif
WAIT 2
DUMP menu_tapped
:waitend
WAIT 1
#ifnexists end.go
GOTO waitend
#endif
END
"""


def wait_for(predicate, seconds, host):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        if host.poll() is not None:
            return False
        time.sleep(0.2)
    return predicate()


work = tempfile.mkdtemp()
host = remote = None
try:
    os.makedirs(pictures, exist_ok=True)
    data = os.path.join(work, "data")
    data_copy(demo, data)
    navigator_identity(data, NAVIGATOR, [(KEY, HOST)])
    identity = focus_host_identity(work, HOST, KEY, NAVIGATOR)
    with open(os.path.join(data, "master.script"), "w") as f:
        f.write(SCRIPT)
    open(os.path.join(data, "autostart.txt"), "w").close()
    port = free_port()
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nReflection=1\nExternalRenderer=1\n[Reflection]\nPort=%d\n" % port)
    accept = os.path.join(work, "accept.input")
    with open(accept, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n")
    out_path, err_path = os.path.join(work, "out"), os.path.join(work, "err")
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--frames", "100000000", "--input", accept, "--png", os.path.join(work, "last.png")],
                            stdout=open(out_path, "w"), stderr=open(err_path, "w"))

    # The remote host, started as a user starts it, once the port listens.
    screens_path = os.path.join(work, "screens.jsonl")
    remote_out = os.path.join(work, "remote.out")

    def start_remote():
        return subprocess.Popen([sys.executable, os.path.join(client_folder, "focushost.py"), "--identity", identity,
                                 "--port", str(port), "--seconds", "300", "--screens", screens_path,
                                 "--tap-control", "20"],
                                stdout=open(remote_out, "w"), stderr=subprocess.STDOUT)

    open(os.path.join(data, "menu.go"), "w").close()
    before = os.path.join(data, "menu_before.bmp")
    check(wait_for(lambda: os.path.exists(before), 120, host), "the script pictured the main menu")
    time.sleep(0.5)  # written whole
    port_listening(port, host)
    remote = start_remote()
    check(wait_for(lambda: "client 42 registered" in open(remote_out).read(), 60, host),
          "the navigator's Focus client registers with the remote host as 42")

    check(wait_for(lambda: any(s["template"] == 20 for s in screens_of(screens_path)), 120, host),
          "the remote host receives a screen of template 20")
    screens = screens_of(screens_path)
    menu = next((s for s in screens if s["template"] == 20 and "20" in s["controls"]), None)
    check(menu is not None, "a mirrored screen holds menu entries: %s" % screens[:2])
    if menu:
        controls = menu["controls"]
        print("main menu as mirrored:", json.dumps(controls, sort_keys=True))
        check(controls.get("30", {}).get("caption"), "the title goes to label 30")
        check(controls.get("31", {}).get("caption", "").count(":") == 1, "the clock goes to label 31")
        entries = [controls.get(str(n), {}).get("caption") for n in range(20, 26)]
        shown = [e for e in entries if e]
        check(len(shown) >= 4 and entries[:len(shown)] == shown,
              "the page's entries fill the menu widgets from 20 on, each with its caption: %s" % entries)
        check(controls.get("40", {}).get("caption"), "the first bottom button goes to button 40")
        check(menu.get("focus") in (None, *range(20, 26)), "a focused entry names an entry: %s" % menu.get("focus"))
    # The host pressed the first entry ("Plan route"): the navigator taps it
    # and the menu behind it ("Navigate to...") is mirrored in turn.
    check(wait_for(lambda: "pressing control" in open(remote_out).read(), 60, host), "the remote host pressed an entry")
    first = len(screens)

    def next_screen():
        later = screens_of(screens_path)[first:]
        title = menu["controls"]["30"]["caption"] if menu else None
        return [s for s in later if s["controls"].get("30", {}).get("caption") not in (None, title)]

    check(wait_for(lambda: next_screen(), 60, host), "the menu the press opened is mirrored in turn")
    opened = next_screen()
    if opened:
        print("after the tap:", json.dumps(opened[0]["controls"], sort_keys=True))
        check(opened[0]["template"] == 20 and opened[0]["controls"].get("40", {}).get("caption"),
              "the new menu has its bottom button: %s" % opened[0]["controls"])
    # The host goes: the navigator's client has no peer, the script runs on.
    remote.terminate()
    remote.wait(30)
    open(os.path.join(data, "tapped.go"), "w").close()
    tapped = os.path.join(data, "menu_tapped.bmp")
    check(wait_for(lambda: os.path.exists(tapped), 120, host), "the script pictured the screen after the tap")
    time.sleep(0.5)
    if os.path.exists(before) and os.path.exists(tapped):
        one = bmp_to_png(before, os.path.join(pictures, "navhost-focus-bridge-menu.png"))
        two = bmp_to_png(tapped, os.path.join(pictures, "navhost-focus-bridge-tapped.png"))
        differing = sum(1 for y in range(40, 272, 4) for x in range(0, 480, 4) if pixel(one, x, y) != pixel(two, x, y))
        check(differing > 100, "the remote press changed the navigator's screen (%d samples differ)" % differing)
    out = open(out_path, errors="replace").read()
    check("Hurray for FULL mode!" in out, "the navigator's client took full mode from the remote host")
    check("ERROR CFocusClient::Reply" not in out, "the remote host took every screen")
    check(host.poll() is None, "navhost runs on")
    open(os.path.join(data, "end.go"), "w").close()
    # The script ends at the word; the host runs on until it is stopped
    # (its frame count is far beyond the test), so it is stopped here.
    time.sleep(1)
    check(host.poll() is None, "navhost runs on after the script's end")
finally:
    stop((remote, host), work, ("remote.out", "out"), 3000)
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
