#!/usr/bin/env python3
"""The widget bridge on the phone menu, from outside: navhost headless with
the inter-process port, the Focus bridge's device feature and the phone
features on a copy of the demo data, the stand-in phone (tools/phonepeer)
paired and attached on a pseudo-terminal, and the remote Focus host of
tools/ipcclient (focushost.py) connected. The main menu opens the phone
menu; its main page is mirrored with the phone status its title shows: the
current phone's name as the title (label 30), the unread messages (label 32)
and the status icon (graphic 50, image set 498, which the host's image
table has no row for, so the host is sent graphic 0).

    navhost_focus_phone.py <navhost> <demosettings> <demo data folder> <source folder> <pxnconfig.py> <pictures>
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

navhost, demosettings, demo, source, writer_path, pictures = sys.argv[1:7]
sys.path.insert(0, os.path.dirname(os.path.abspath(writer_path)))

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navhost_support import (check, data_copy, failures, focus_host_identity, free_port,  # noqa: E402
                             navigator_identity, port_listening, screens_of, stop)

KEY = b"the phone bridge test's key"
NAVIGATOR = [("root", "navigator"), ("model", "bench")]
HOST = [("root", "tester"), ("app", "remote-focus-host")]
ADDRESS = "00:1A:2B:3C:4D:5E"
# The phone's link takes a while under load: the menu opens after it.
DELAY = int(os.environ.get("NAV_PHONE_MENU_DELAY", "300"))
FRAMES = DELAY + 900


def wait_for(predicate, seconds, process):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        if process.poll() is not None:
            return predicate()
        time.sleep(0.2)
    return predicate()


work = tempfile.mkdtemp()
host = remote = peer = None
try:
    os.makedirs(pictures, exist_ok=True)
    data, run = os.path.join(work, "data"), os.path.join(work, "run")
    data_copy(demo, data)
    os.makedirs(run)
    # The stand-in phone on a pseudo-terminal: its first line names it.
    phone_out = os.path.join(work, "phone.out")
    scenario = os.path.join(work, "scenario.json")
    with open(scenario, "w") as f:
        f.write("{}\n")
    peer = subprocess.Popen([sys.executable, os.path.join(source, "tools", "phonepeer", "phonepeer.py"), "--pty",
                             "--scenario", scenario, "--log", os.path.join(work, "phone.log")],
                            stdin=subprocess.PIPE, stdout=open(phone_out, "w"), stderr=subprocess.STDOUT)
    check(wait_for(lambda: os.path.getsize(phone_out) > 0, 10, peer), "the stand-in phone names its terminal")
    pty = open(phone_out).readline().strip()
    settings = subprocess.run([demosettings, data, "--phone", ADDRESS, "3", "388=1", "390=0", "391=1"], cwd=run,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(settings.returncode == 0, "demosettings pairs the stand-in: %s" % settings.stdout[-300:])
    os.makedirs(os.path.join(data, "var", "run"), exist_ok=True)
    with open(os.path.join(data, "var", "run", "bluetooth_enabled"), "w") as f:
        f.write("1")
    navigator_identity(data, NAVIGATOR, [(KEY, HOST)])
    identity = focus_host_identity(work, HOST, KEY, NAVIGATOR)
    port = free_port()
    with open(os.path.join(run, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nBluetooth=true\nHandsfree=true\nPhoneFeatures=true\nReflection=1\nExternalRenderer=1\n"
                "[Reflection]\nPort=%d\n[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n"
                "001A2B3C4D5E_3=\"pty:%s\"\n[MainMenu]\nOpenAt=98\nTestPage=23199\n" % (port, pty))
    # The legal warning accepted; the main menu's test page, whose first
    # entry (key 1) opens the phone menu, once the link is up.
    events = os.path.join(work, "input")
    with open(events, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n%d mainmenu\n%d key 49\n" % (DELAY + 300, DELAY + 360))
    out_path, err_path = os.path.join(work, "out"), os.path.join(work, "err")
    shot = DELAY + 600
    host = subprocess.Popen([navhost, "--headless", "--data", data, "--workdir", run, "--frames", str(FRAMES),
                             "--input", events, "--png", os.path.join(work, "menu.png"), "--png-at", str(shot)],
                            stdout=open(out_path, "w"), stderr=open(err_path, "w"))
    port_listening(port, host)
    screens_path, remote_out = os.path.join(work, "screens.jsonl"), os.path.join(work, "remote.out")
    remote = subprocess.Popen([sys.executable, os.path.join(source, "tools", "ipcclient", "focushost.py"),
                               "--identity", identity, "--port", str(port), "--seconds", "600",
                               "--screens", screens_path], stdout=open(remote_out, "w"), stderr=subprocess.STDOUT)

    def phone_screen():
        return next((s for s in screens_of(screens_path) if "50" in s["controls"]), None)

    check(wait_for(phone_screen, 600, host), "the remote host receives a screen with the screen image (graphic 50)")
    screen = phone_screen()
    if screen:
        controls = screen["controls"]
        print("phone menu as mirrored:", json.dumps(screen, sort_keys=True, ensure_ascii=False))
        check(screen["template"] == 20, "the phone menu goes out as template 20")
        check(controls["50"].get("graphic") == 0,
              "the status icon (set 498) has no row in the image table: graphic 0 (%s)" % controls["50"])
        check(controls.get("32", {}).get("caption", "").endswith("unread messages"),
              "the unread messages go to label 32: %s" % controls.get("32"))
        check(controls.get("30", {}).get("caption"), "the current phone's name is the title: %s" % controls.get("30"))
        entries = [controls.get(str(n), {}).get("caption") for n in range(20, 26)]
        check(any(entries), "the phone menu's entries are mirrored with it: %s" % entries)
    # The main menu, mirrored before the phone menu, sends no screen image.
    first = next((s for s in screens_of(screens_path) if s["controls"].get("20")), None)
    check(first is not None and "50" not in first["controls"], "the main menu has no screen image")
    picture = os.path.join(work, "menu-%d.png" % shot)
    check(wait_for(lambda: os.path.exists(picture), 600, host), "the phone menu pictured at frame %d" % shot)
    time.sleep(0.5)
    if os.path.exists(picture):
        shutil.copy(picture, os.path.join(pictures, "navhost-focus-phone-menu.png"))
    out = open(out_path, errors="replace").read()
    check("ERROR CFocusClient::Reply" not in out, "the remote host took every screen")
    # Nothing is read after this: the host's last frames are not waited for.
finally:
    stop((remote, host, peer), work, ("remote.out", "phone.log", "err"), 2000)
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
