#!/usr/bin/env python3
"""Call control from outside with the phone object of the running navigator:
navhost headless (real time, as the phone's pseudo-terminal is) on the demo
data, on a unit without the hands-free feature, the stand-in phone
(tools/phonepeer) paired and attached, and an ipcclient peer that
authenticates and registers as the telephone (CallControl's Male) and as a
Settings Male. The phone, connected at the start for its phone book and
messages, takes the telephone's calls from its next connection on: the peer
switches Bluetooth off and on through setting 30, the phone is disconnected
and connected again, and then reports its calls to the telephone. An
incoming call from the telephone rings on the unit (the ring tone, the
incoming-call screen asked for), is answered and hung up by another
program through the external command interface, and the telephone hears
each as its Accept and Hangup.

    navhost_call_control.py <navhost> <demosettings> <demo data folder> <source folder>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

navhost, demosettings, demo, src = sys.argv[1:5]
sys.path.insert(0, os.path.join(src, "tools", "ipcclient"))
sys.path.insert(0, os.path.join(src, "tools", "pxnconfig"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ipcclient as ipc  # noqa: E402
import pxnconfig  # noqa: E402
from navhost_support import check, data_copy, failures, free_port  # noqa: E402

KEY = b"the call-control test's key"
NAVIGATOR = [("root", "navigator")]
CLIENT = [("root", "telephone")]
PHONE = "00:1A:2B:3C:4D:5E"

work = tempfile.mkdtemp()
host = peer = None
client = None
try:
    data = os.path.join(work, "data")
    run = os.path.join(work, "run")
    data_copy(demo, data)
    os.makedirs(run)
    os.makedirs(os.path.join(data, "reflection"), exist_ok=True)
    config = os.path.join(data, "reflection", "pxn_config.tlv")
    with open(config, "wb") as f:
        f.write(pxnconfig.encode(NAVIGATOR, [(KEY, CLIENT)]))
    os.chmod(config, 0o600)

    phone_log = os.path.join(work, "phone.log")
    peer_out = os.path.join(work, "phone.out")
    peer = subprocess.Popen([sys.executable, os.path.join(src, "tools", "phonepeer", "phonepeer.py"), "--pty",
                             "--log", phone_log], stdout=open(peer_out, "w"), stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not open(peer_out).read().strip():
        time.sleep(0.1)
    pty = open(peer_out).read().split("\n")[0].strip()
    check(pty != "", "the stand-in phone printed its device")

    # The ring tone: two seconds of 440 Hz, as Ogg in the data folder.
    ring = os.path.join(work, "ring.wav")
    subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-b", "16", ring, "synth", "2", "sine", "440", "vol", "0.7"],
                   check=True)
    subprocess.run(["oggenc", "-Q", "-o", os.path.join(data, "ringtone.ogg"), ring], check=True)
    settings = subprocess.run([demosettings, data, "--phone", PHONE, "3", "388=1", "390=0", "391=1"], cwd=run,
                              capture_output=True, text=True)
    check(settings.returncode == 0, "demosettings: %s" % settings.stderr[-300:])
    os.makedirs(os.path.join(data, "var", "run"), exist_ok=True)
    with open(os.path.join(data, "var", "run", "bluetooth_enabled"), "w") as f:
        f.write("1")
    port = free_port()
    with open(os.path.join(run, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nBluetooth=true\nHandsfree=false\nPhoneFeatures=true\nSDK=true\nReflection=1\n"
                "[Reflection]\nPort=%d\n[Bluetooth]\nBusAddress=none\n[BluetoothLinks]\n001A2B3C4D5E_3=\"pty:%s\"\n"
                % (port, pty))
    # The legal warning accepted.
    events = os.path.join(work, "events.input")
    with open(events, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n")
    out_path, err_path = os.path.join(work, "out"), os.path.join(work, "err")
    host = subprocess.Popen([navhost, "--headless", "--data", data, "--workdir", run, "--frames", "100000000",
                             "--input", events], stdout=open(out_path, "w"), stderr=open(err_path, "w"))

    def errors():
        return open(err_path, errors="replace").read()

    def output():
        return open(out_path, errors="replace").read()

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

    # ---- the phone at the start: connected without a hands-free set
    check(wait_for("phone: connecting the current phone", errors), "the phone was connected at the start: %s"
          % errors()[-1500:])
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not any(s.startswith("AT+CNMI=") for s in phone_sent()):
        time.sleep(0.1)
    check(any(s.startswith("AT+CNMI=") for s in phone_sent()), "the phone's message set-up ended: %s" % phone_sent())
    check(not any(s.startswith("AT+BRSF") for s in phone_sent()), "no hands-free set-up on a unit without the feature")
    check("remote call control" not in errors(), "no telephone yet: no remote call control")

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

    def messages(wanted, seconds=10, keep=lambda m: True):
        got = []
        deadline = time.monotonic() + seconds
        while len(got) < wanted and time.monotonic() < deadline:
            message = client.read_message(max(0.0, deadline - time.monotonic()))
            if message is None or ipc.parse_publication(message) is not None or not keep(message):
                continue
            got.append(message)
        return got

    def calls(wanted, seconds=10):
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

    # ---- an incoming call from the telephone
    mark = len(errors())
    client.send_message(ipc.call_control(0, 5, "tel:+4930123456;x=1"))
    check(wait_for("phone: ring tone on", errors, 20, mark), "the call rings on the unit: %s" % errors()[mark:][-1500:])
    check("phone: overlay 8" in errors()[mark:], "the incoming-call screen asked for")
    check(calls(1, 1) == [], "nothing told to the telephone while it rings")
    sdk = subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                          "--timeout", "60", "CallingState|", "AnswerIncomingCall|", "CallingState|"],
                         capture_output=True, text=True)
    lines = sdk.stdout.splitlines()
    check(sdk.returncode == 0 and len(lines) == 3, "the external commands answered: %s %s" % (sdk.stdout, sdk.stderr))
    got = calls(1)
    check(got == [(1, 5, None)], "the answer reached the telephone as Accept 5: %s" % got)
    if len(lines) == 3:
        check(lines[2] == "0\t1", "one call in progress after the answer: %s" % lines)
    sdk = subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                          "--timeout", "60", "HangUpCall|", "CallingState|"], capture_output=True, text=True)
    got = calls(1)
    check(got == [(2, 5, 1)], "the hang-up reached the telephone as Hangup 5 with reason 1: %s" % got)
    client.send_message(ipc.call_control(3, 5))
    lines = sdk.stdout.splitlines()
    check(len(lines) == 2 and lines[1] == "0\t0", "no call after the hang-up: %s %s" % (sdk.stdout, sdk.stderr))

    # ---- a call the telephone ends itself, after the unit answered it
    client.send_message(ipc.call_control(0, 6, "tel:0612345678"))
    mark = len(errors())
    check(wait_for("phone: ring tone on", errors, 20, mark), "the second call rings")
    subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                    "--timeout", "60", "AnswerIncomingCall|"], capture_output=True, text=True)
    check(calls(1) == [(1, 6, None)], "the second call answered")
    client.send_message(ipc.call_control(2, 6, 0))
    check(calls(1) == [(3, 6, None)], "the telephone's hang-up released")
    sdk = subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                          "--timeout", "60", "CallingState|"], capture_output=True, text=True)
    check(sdk.stdout.strip() == "0\t0", "the unit's call ended with the telephone's: %s" % sdk.stdout)

    # No call went to the phone itself.
    calls_to_phone = [s for s in phone_sent() if s.startswith("ATD") or s in ("ATA", "AT+CHUP")]
    check(calls_to_phone == [], "no call commands at the phone: %s" % calls_to_phone)
    check(host.poll() is None, "navhost still runs")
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
            print("".join(line for line in open(err, errors="replace") if line.startswith("phone:"))[-3000:])
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("all checks passed")
