#!/usr/bin/env python3
"""Calls placed from the unit's own screens reaching another program that is
the navigator's telephone: navhost headless (real time, as the phone's
pseudo-terminal is) on the demo data, a unit without the hands-free
feature, the stand-in phone (tools/phonepeer) paired with a phone book
whose first contact's number is written with brackets, a space and dashes,
and an ipcclient peer that authenticates and registers as the telephone
(CallControl's Male) and as a Settings Male. Bluetooth switched off and on
through setting 30 makes the phone's next connection hand its calls to the
telephone; then the phone screens' driver (screens/phone/call/
PhoneScreensDriver.cpp) touches the screens' keys:

  1. the contact list's first row: the telephone receives Call 128 with the
     number cleaned to its digits; the in-call bar shows the call dialling
     until the telephone accepts it, then active; the keypad in its tone
     mode sends "#" and "5" as SendTones 128 [15] and [5]; the bar's left
     button hangs up: Hangup 128 with reason 1;
  2. a number typed on the keypad, "+" first: Call 129 with it, the same
     states, tones and hang-up;
  3. sixty digits typed on the keypad: it keeps nineteen, nothing is dialled;
  4. a sixty-character number handed to the phone as a place's Call button
     hands it: refused, "Wrong phone number" shown, nothing sent.

The telephone sees nothing but these calls, and the phone itself no call
command. The pictures go to the output folder as call-screens-*.png.

    navhost_call_screens.py <navhost> <demosettings> <demo data folder> <source folder> <output folder>
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

navhost, demosettings, demo, src, pictures = sys.argv[1:6]
sys.path.insert(0, os.path.join(src, "tools", "ipcclient"))
sys.path.insert(0, os.path.join(src, "tools", "pxnconfig"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ipcclient as ipc  # noqa: E402
import pxnconfig  # noqa: E402
from navhost_support import check, data_copy, failures, free_port  # noqa: E402

KEY = b"the call screens' test key"
NAVIGATOR = [("root", "navigator")]
CLIENT = [("root", "telephone")]
PHONE = "00:1A:2B:3C:4D:5E"
CONTACT = "(020) 555-12-34"    # the first contact, as the phone book holds it
TYPED = "+4930123456"          # typed on the keypad
SIXTY = "".join(str(i % 10) for i in range(1, 61))
CALL, ACCEPT, HANGUP, RELEASE, HOLD, TONES = range(6)


def bmp_to_png(source, target):
    """The navigator's 16-bit (or 24-bit) BMP pictures as RGB PNG files."""
    data = open(source, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bpp = struct.unpack_from("<iiHH", data, 18)
    compression, = struct.unpack_from("<I", data, 30)
    stride = (width * bpp // 8 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        at = offset + (y if height < 0 else abs(height) - 1 - y) * stride
        out = bytearray(b"\0")
        for x in range(width):
            if bpp == 16:
                v, = struct.unpack_from("<H", data, at + 2 * x)
                if compression == 3:
                    r, g, b = (v >> 11) & 31, (v >> 5) & 63, v & 31
                    out += bytes((r * 255 // 31, g * 255 // 63, b * 255 // 31))
                else:
                    r, g, b = (v >> 10) & 31, (v >> 5) & 31, v & 31
                    out += bytes((r * 255 // 31, g * 255 // 31, b * 255 // 31))
            else:
                b, g, r = data[at + 3 * x:at + 3 * x + 3]
                out += bytes((r, g, b))
        rows.append(bytes(out))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
    with open(target, "wb") as f:
        f.write(png)


work = tempfile.mkdtemp()
host = peer = None
client = None
try:
    data = os.path.join(work, "data")
    run = os.path.join(work, "run")
    shots = os.path.join(work, "shots")
    data_copy(demo, data)
    os.makedirs(run)
    os.makedirs(shots)
    os.makedirs(pictures, exist_ok=True)
    os.makedirs(os.path.join(data, "reflection"), exist_ok=True)
    config = os.path.join(data, "reflection", "pxn_config.tlv")
    with open(config, "wb") as f:
        f.write(pxnconfig.encode(NAVIGATOR, [(KEY, CLIENT)]))
    os.chmod(config, 0o600)

    scenario = os.path.join(work, "scenario.json")
    with open(scenario, "w") as f:
        json.dump({"state": {"phonebooks": {"SM": [[1, CONTACT, 129, "Anna"], [2, "0301234567", 129, "Bob"]],
                                            "ME": [], "DC": [], "RC": [], "MC": []}}}, f)
    phone_log = os.path.join(work, "phone.log")
    peer_out = os.path.join(work, "phone.out")
    peer = subprocess.Popen([sys.executable, os.path.join(src, "tools", "phonepeer", "phonepeer.py"), "--pty",
                             "--scenario", scenario, "--log", phone_log], stdout=open(peer_out, "w"),
                            stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not open(peer_out).read().strip():
        time.sleep(0.1)
    pty = open(peer_out).read().split("\n")[0].strip()
    check(pty != "", "the stand-in phone printed its device")

    settings = subprocess.run([demosettings, data, "--phone", PHONE, "3", "388=1", "390=0", "391=1"], cwd=run,
                              capture_output=True, text=True)
    check(settings.returncode == 0, "demosettings: %s" % settings.stderr[-300:])
    os.makedirs(os.path.join(data, "var", "run"), exist_ok=True)
    with open(os.path.join(data, "var", "run", "bluetooth_enabled"), "w") as f:
        f.write("1")
    port = free_port()
    # (A setting's value holds 127 characters: the last drive's number is Number's.)
    drives = "dial,keypad:%s,keypad:%s,number" % (TYPED, SIXTY)
    with open(os.path.join(run, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nBluetooth=true\nHandsfree=false\nPhoneFeatures=true\nZozizovaraBTManagement=true\nSDK=true\n"
                "Reflection=1\n"
                "[Reflection]\nPort=%d\n[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3=\"pty:%s\"\n"
                "[PhoneScreens]\nDrive=\"%s\"\nNumber=\"%s\"\nTones=\"#5\"\nRemote=true\nShots=\"%s\"\n"
                % (port, pty, drives, SIXTY, shots))
    # The legal warning accepted, then past the main menu to the driving view.
    events = os.path.join(work, "events.input")
    with open(events, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n40 down 460 260\n40 up 460 260\n")
    out_path, err_path = os.path.join(work, "out"), os.path.join(work, "err")
    host = subprocess.Popen([navhost, "--headless", "--data", data, "--workdir", run, "--frames", "100000000",
                             "--input", events], stdout=open(out_path, "w"), stderr=open(err_path, "w"),
                            env=dict(os.environ, NAV_AUDIO="sink"))

    def errors():
        return open(err_path, errors="replace").read()

    def output():
        return open(out_path, errors="replace").read()

    def said():
        return [line[len("phone screens: "):] for line in errors().splitlines() if line.startswith("phone screens: ")]

    def phone_sent():
        text = open(phone_log, errors="replace").read() if os.path.exists(phone_log) else ""
        return [line[3:] for line in text.splitlines() if line.startswith("<< ")]

    def wait_for(what, text_of, seconds=60, start=0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if what in text_of()[start:]:
                return True
            if host.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def wait_said(prefix, seconds=60, start=0):
        """The first line of the driver's from its start-th on that begins
        with prefix, or None."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = [s for s in said()[start:] if s.startswith(prefix)]
            if found:
                return found[0]
            if host.poll() is not None:
                break
            time.sleep(0.05)
        return None

    # ---- the phone at the start: connected without a hands-free set
    check(wait_for("phone: connecting the current phone", errors), "the phone was connected at the start: %s"
          % errors()[-1500:])
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not any(s.startswith("AT+CNMI=") for s in phone_sent()):
        time.sleep(0.1)
    check(any(s.startswith("AT+CNMI=") for s in phone_sent()), "the phone's message set-up ended: %s" % phone_sent())
    check([s for s in said() if not s.startswith("waiting: ")] == [], "the driver waits for the telephone: %s" % said())

    # ---- the telephone registers
    deadline = time.monotonic() + 60
    while True:
        try:
            client = ipc.Client("127.0.0.1", port)
            break
        except OSError:
            if time.monotonic() > deadline or host.poll() is not None:
                raise
            time.sleep(0.1)
    auth = ipc.Authenticator(client, CLIENT, [(KEY, NAVIGATOR)])
    check(auth.run(30), "authenticated: %s" % auth.failed)
    before = output().count("has been sucessfully registered")
    client.send_message(ipc.publication([40, 69], []))
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and output().count("has been sucessfully registered") < before + 2:
        time.sleep(0.05)
    check(output().count("has been sucessfully registered") >= before + 2, "the Settings and CallControl Males paired")

    received = []  # every CallControl message the telephone was sent

    def messages(wanted, seconds=10, keep=lambda m: True):
        got = []
        deadline = time.monotonic() + seconds
        while len(got) < wanted and time.monotonic() < deadline:
            message = client.read_message(max(0.0, deadline - time.monotonic()))
            if message is None or ipc.parse_publication(message) is not None:
                continue
            call = ipc.parse_call_control(message)
            if call is not None:
                received.append(call)
            if not keep(message):
                continue
            got.append(message)
        return got

    def calls(wanted, seconds=20):
        return [ipc.parse_call_control(m) for m in messages(wanted, seconds, lambda m: ipc.parse_call_control(m) is not None)]

    def setting(request, number, value):
        client.send_message(ipc.set_setting(request, number, ipc.INTEGER, value))
        got = messages(1, 10, lambda m: ipc.parse_setting_value(m) is not None)
        return ipc.parse_setting_value(got[0]) if got else None

    # ---- Bluetooth off and on: the phone's next connection takes the telephone's calls
    mark = len(errors())
    answer = setting(1, 30, 0)
    check(answer is not None and answer[4] == 0, "setting 30 = 0: %s" % (answer,))
    check(wait_for("phone: Bluetooth off: the phone is disconnected", errors, 30, mark),
          "Bluetooth off disconnected the phone: %s" % errors()[mark:][-1500:])
    mark = len(errors())
    answer = setting(2, 30, 1)
    check(answer is not None, "setting 30 = 1: %s" % (answer,))
    check(wait_for("phone: remote call control: the calls go to the call-control service", errors, 30, mark),
          "Bluetooth on connected the phone with remote call control: %s" % errors()[mark:][-2000:])

    def one_call(number, address, what, mark):
        """A call the unit places: dialling on the bar until accepted, active
        after, the tones, the hang-up from the bar, the release; the
        driver's lines from the mark-th on."""
        got = calls(1, 90)
        check(got == [(CALL, number, address)], "%s: the telephone was asked for Call %d %s: %s"
              % (what, number, address, got))
        line = wait_said("in-call bar ", 20, mark)
        check(line is not None and "dialling, shown 1" in line, "%s: the bar shows the call dialling: %s" % (what, line))
        check(calls(1, 1) == [], "%s: nothing more before the answer" % what)
        client.send_message(ipc.call_control(ACCEPT, number))
        got = calls(2, 30)
        check(got == [(TONES, number, [15]), (TONES, number, [5])], "%s: '#' and '5' on the tone keypad reached "
              "the telephone as SendTones %d [15] and [5]: %s" % (what, number, got))
        line = wait_said("tones touched", 20, mark)
        check(line == 'tones touched "#5", the field shows "#5"', "%s: the tone keypad: %s" % (what, line))
        got = calls(1, 30)
        check(got == [(HANGUP, number, 1)], "%s: the bar's left button hung up: Hangup %d 1: %s" % (what, number, got))
        client.send_message(ipc.call_control(RELEASE, number))
        check(wait_said("call ended, bar shown 0", 30, mark) is not None, "%s: the bar went with the call: %s"
              % (what, said()[mark:]))
        active = [s for s in said()[mark:] if s.startswith("in-call bar") and "dialling" not in s]
        return active

    # ---- 1: the contact list
    line = wait_said("contact list with ", 60)
    check(line == "contact list with 2 entries", "the contact list: %s" % line)
    if line is None:
        raise RuntimeError("the drive did not start")
    active = one_call(128, "tel:0205551234", "contact", 0)
    check(wait_said('dialling "Anna" (020) 555-12-34', 5) is not None, "the contact's number as the list gives it: %s"
          % said())
    check(len(active) == 1 and active[0] == 'in-call bar "Anna" shown 1',
          "the bar named the contact once the telephone accepted: %s" % active)

    # ---- 2: the keypad; the next call number
    mark = len(said())
    active = one_call(129, "tel:" + TYPED, "keypad", mark)
    check(wait_said('dialling "" ' + TYPED, 5, mark) is not None, "the keypad's number: %s" % said()[mark:])
    check(len(active) == 1 and active[0] == 'in-call bar "%s" shown 1' % TYPED,
          "the bar showed the typed number once the telephone accepted: %s" % active)

    # ---- 3 and 4: sixty characters
    mark = len(said())
    line = wait_said("keypad kept ", 60, mark)
    check(line == 'keypad kept 19 of 60 characters: "%s"' % SIXTY[:19], "the keypad refused the 20th key on: %s" % line)
    check(wait_said("keypad left, nothing dialled", 20) is not None, "the keypad left without a dial")
    line = wait_said("dialling as a place's Call button", 30)
    check(line == "dialling as a place's Call button: 60 characters", "the long number handed to the phone: %s" % line)
    check(wait_said("dial answered ", 10) == "dial answered %d" % -6, "the dial refused: %s" % said()[-3:])
    check(wait_said("picture 4-refused.bmp", 10) is not None, "the refusal's picture: %s" % said()[-3:])
    check(calls(1, 3) == [], "nothing reached the telephone for sixty characters: %s" % received[-3:])

    # Nothing but the two calls' exchanges reached the telephone.
    check(received == [(CALL, 128, "tel:0205551234"), (TONES, 128, [15]), (TONES, 128, [5]), (HANGUP, 128, 1),
                       (CALL, 129, "tel:" + TYPED), (TONES, 129, [15]), (TONES, 129, [5]), (HANGUP, 129, 1)],
          "the telephone's messages: %s" % received)
    calls_to_phone = [s for s in phone_sent() if s.startswith(("ATD", "AT+VTS")) or s in ("ATA", "AT+CHUP")]
    check(calls_to_phone == [], "no call commands at the phone: %s" % calls_to_phone)
    check(host.poll() is None, "navhost still runs")

    for name in sorted(os.listdir(shots)):
        if name.endswith(".bmp"):
            bmp_to_png(os.path.join(shots, name), os.path.join(pictures, "call-screens-" + name[:-4] + ".png"))
except RuntimeError as stop:
    check(False, str(stop))
finally:
    if client:
        client.close()
    for process in (host, peer):
        if process:
            process.kill()
            process.wait()
    if failures:
        err = os.path.join(work, "err")
        if os.path.exists(err):
            print("".join(line for line in open(err, errors="replace")
                          if line.startswith(("phone:", "phone screens:")))[-4000:])
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("all checks passed")
