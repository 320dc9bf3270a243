#!/usr/bin/env python3
"""The external command interface from outside: navhost headless on a copy of
the demo data with a tracegen drive replayed through --gps, commanded through
nothing but the exchange folder's files by sdkclient (as a program and as a
module), and ended by StopApplication.

    navhost_sdk_files.py <navhost> <tracegen> <demo data folder> <sdkclient.py>
"""

import importlib.util
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

navhost, tracegen, demo, sdkclient_path = sys.argv[1:5]
loader = importlib.util.spec_from_file_location("sdkclient", sdkclient_path)
sdk = importlib.util.module_from_spec(loader)
loader.loader.exec_module(sdk)

SERVER = "PelmarNavigationServer"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def trace_points(nmea):
    """(longitude, latitude) in degrees of every RMC sentence."""
    points = []
    for line in nmea.splitlines():
        f = line.split(",")
        if len(f) < 7 or not f[0].endswith("RMC") or not f[3] or not f[5]:
            continue
        lat = int(f[3][:2]) + float(f[3][2:]) / 60
        lon = int(f[5][:3]) + float(f[5][3:]) / 60
        points.append((-lon if f[6] == "W" else lon, -lat if f[4] == "S" else lat))
    return points


def sentence(body):
    checksum = 0
    for c in body.encode():
        checksum ^= c
    return "$%s*%02X\r\n" % (body, checksum)


def with_lost_fix(nmea):
    """The drive, then half a minute of a receiver without a fix: the
    navigator keeps the last position it knew."""
    last = [l for l in nmea.splitlines() if l.startswith("$GPRMC,")][-1]
    hhmmss = last.split(",")[1]
    seconds = int(hhmmss[0:2]) * 3600 + int(hhmmss[2:4]) * 60 + int(hhmmss[4:6])
    for _ in range(30):
        seconds += 1
        t = "%02d%02d%02d.00" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
        nmea += sentence("GPRMC,%s,V,,,,,,,010126,,,N" % t) + sentence("GPGGA,%s,,,,,0,00,,,M,,M,," % t)
    return nmea


def metres(a, b):
    lat = math.radians(a[1])
    dx = math.radians(a[0] - b[0]) * math.cos(lat) * 6371000
    dy = math.radians(a[1] - b[1]) * 6371000
    return math.hypot(dx, dy)


work = tempfile.mkdtemp()
host = None
try:
    data = os.path.join(work, "demo-data")
    shutil.copytree(demo, data)
    drive = os.path.join(work, "drive.nmea")
    subprocess.run([tracegen, os.path.join(data, "Monaco"), "--from", "7.4335,43.7445", "--to", "7.4375,43.7475",
                    "--speed", "40", "--noise", "3", "--seed", "11", "--out", drive], check=True,
                   stdout=subprocess.DEVNULL)
    nmea = open(drive).read()
    trace = trace_points(nmea)
    with open(drive, "w") as f:
        f.write(with_lost_fix(nmea))
    check(len(trace) > 20, "the drive has %d points" % len(trace))
    err = open(os.path.join(work, "err"), "w")
    out = open(os.path.join(work, "out"), "w")
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--frames", "100000000", "--gps", drive, "--png", os.path.join(work, "last.png")],
                            stdout=out, stderr=err)
    folder = sdk.exchange_folder(data)
    sequence = [0]

    def send(record, sender="Tester", process=4711):
        sequence[0] += 1
        reply = sdk.send(data, record, sender, process, sequence[0], timeout=30)
        check(reply is not None, "a reply to %r" % record[:40])
        return (reply or b"").decode("latin-1")

    # The reply pair byte for byte, and the request gone.
    os.makedirs(folder, exist_ok=True)
    sdk.write_request(folder, "App", 77, 5, b"GetSdkVersionInfo|")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and not sdk.find_reply(folder, "App", 77, 5):
        time.sleep(0.01)
    found = sdk.find_reply(folder, "App", 77, 5)
    check(found is not None, "the reply pair PelmarNavigationServer.App.77.5")
    if found:
        check(os.path.basename(found[0]) == SERVER + ".App.77.5.message", "the reply's name: " + found[0])
        check(open(found[0], "rb").read() == b"0|7.0|208|\0", "the reply's bytes")
        check(open(found[1], "rb").read() == b"finish\n\0", "the marker's bytes")
        check(not os.path.exists(os.path.join(folder, "App.%s.77.5.message" % SERVER)), "the request is gone")
        check(not os.path.exists(os.path.join(folder, "App.%s.77.5.finished" % SERVER)), "its marker is gone")
        os.remove(found[0])
        os.remove(found[1])

    # sdkclient as a user runs it.
    run = subprocess.run([sys.executable, sdkclient_path, "--dir", data, "GetSdkVersionInfo|",
                          "GetNavigatorVersionInfo|"], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0 and run.stdout == "0\t7.0\t208\n0\t9.510\t1234792\n", "sdkclient: %r" % run.stdout)

    # The cases through the files.
    cases = [("getsdkversioninfo|", "0|7.0|208|"), ("GetSdkVersionInfoV01|", "0|7.0|208|"),
             ("Nope|", "-3|"), ("NavigateToFavorite|", "-4|"), ("ShowCoordinatesOnMap|1|2|3|", "-4|"),
             ("", "-3|"), ("GetInternetConnectionStatus|", "-3|"), ("EnableRawGPSOutput|1|", "-5|"),
             ("GetCurrentCountry|", "0|Monaco|"), ("GetUniqueDeviceId|", "0|DESKTOP|7|")]
    for record, expected in cases:
        reply = send(record)
        check(reply == expected, "%r answered %r, not %r" % (record, reply, expected))

    # The position: on the virtual clock the drive is over by now and the
    # receiver has lost its fix: the last position it knew, with flag 0.
    reply = send("GetCurrentPosition|")
    for _ in range(100):
        if reply.startswith("0|0|"):
            break
        time.sleep(0.05)
        reply = send("GetCurrentPosition|")
    fields = reply.split("|")
    check(len(fields) == 7 and fields[0] == "0" and fields[1] == "0", "GetCurrentPosition answered %r" % reply)
    if len(fields) == 7 and fields[0] == "0":
        point = (int(fields[2]) / 100000.0, int(fields[3]) / 100000.0)
        nearest = min(metres(point, p) for p in trace)
        check(nearest < 20, "the position %s lies %.1f m from the drive" % (point, nearest))
        print("position: fix %s at %s, %.1f m from the drive" % (fields[1], point, nearest))
    data_set = send("GetDataSetInfo|").split("|")
    check(data_set[:2] == ["0", "Monaco"] and "Monaco" in data_set[2], "GetDataSetInfo: %r" % data_set)

    # Bad input: each gets its answer, and nothing else is touched.
    with open(os.path.join(folder, "other-application.txt"), "w") as f:
        f.write("kept")
    check(send(b"A" * (1 << 20)) == "-3|", "a request of 1 MB")
    check(send(b"Nope|" + b"x|" * 299) == "-3|", "300 fields of an unknown command")
    check(send(b"GetSdkVersionInfo|" + b"x|" * 299) == "-4|", "300 fields of a known command")
    garbage = bytes(random.Random(3).randrange(256) for _ in range(3000))
    check(send(garbage) in ("-3|", "-4|"), "binary garbage")
    others = ["Tester.OtherServer.4711.900.finished", "Tester.%s.0900.1.finished" % SERVER,
              "Tester.%s.4711.finished" % SERVER]
    for name in others:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"finish\n\0")
    blocker = os.path.join(folder, "%s.Tester.4711.901.message" % SERVER)
    os.mkdir(blocker)
    sdk.write_request(folder, "Tester", 4711, 901, b"GetSdkVersionInfo|")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and os.path.exists(os.path.join(folder, "Tester.%s.4711.901.finished" % SERVER)):
        time.sleep(0.01)
    check(not os.path.exists(os.path.join(folder, "Tester.%s.4711.901.finished" % SERVER)),
          "a request whose reply cannot be written is still taken")
    os.rmdir(blocker)
    check(send("GetSdkVersionInfo|") == "0|7.0|208|", "the next request after it")
    for name in others:
        check(os.path.exists(os.path.join(folder, name)), "the marker %s stays" % name)
    check(open(os.path.join(folder, "other-application.txt")).read() == "kept", "another application's file stays")

    # A confirmation asked for by message file: the request is taken and
    # the dialog opens, but its answer goes back through the host alone, so
    # no reply comes, and no reply is reported lost.
    sdk.write_request(folder, "Tester", 4711, 950, b"ShowConfirmDialog|Keep the route?|")
    asked = os.path.join(folder, "Tester.%s.4711.950.finished" % SERVER)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and os.path.exists(asked):
        time.sleep(0.01)
    check(not os.path.exists(asked), "the confirmation by file is taken")
    check(send("GetSdkVersionInfo|") == "0|7.0|208|", "the next request after the confirmation")
    check(sdk.find_reply(folder, "Tester", 4711, 950) is None, "no reply to a confirmation by file")

    # StopApplication: answered, then the run ends in order.
    check(send("StopApplication|") == "0|", "StopApplication")
    try:
        code = host.wait(timeout=60)
    except subprocess.TimeoutExpired:
        host.kill()
        code = None
    out.close()
    err.close()
    check(code == 0, "navhost ended with %r after StopApplication" % code)
    text = open(os.path.join(work, "err")).read()
    lost = [line for line in text.splitlines() if "could not be written" in line]
    check(lost == ["CSDKIdler: the reply %s could not be written" % blocker],
          "the lost reply alone is reported, by its path: %s" % lost)
    check("CSDKIdler: %s" % folder in text and "\\" not in text, "the log names files by their paths: %s" %
          [line for line in text.splitlines() if "\\" in line or "SDKFileCalls" in line])
    check("frames run" in open(os.path.join(work, "out")).read(), "navhost's run ended in order")
finally:
    if host and host.poll() is None:
        host.kill()
        host.wait()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    sys.exit(1)
print("the exchange folder answered every request")
