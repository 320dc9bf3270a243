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

navhost, demosettings, demo, src = sys.argv[1:5]
sys.path.insert(0, os.path.join(src, "tools", "ipcclient"))
sys.path.insert(0, os.path.join(src, "tools", "pxnconfig"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ipcclient as ipc  # noqa: E402
from navhost_support import (calls, check, data_copy, failures, free_port, killed,  # noqa: E402
                             navigator_identity, paired_phone, phone_connected, phone_sent, remote_call_control,
                             stand_in_phone, telephone, wait_text)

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
    navigator_identity(data, NAVIGATOR, [(KEY, CLIENT)])

    peer, pty = stand_in_phone(src, work)

    # The ring tone: two seconds of 440 Hz, as Ogg in the data folder.
    ring = os.path.join(work, "ring.wav")
    subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-b", "16", ring, "synth", "2", "sine", "440", "vol", "0.7"],
                   check=True)
    subprocess.run(["oggenc", "-Q", "-o", os.path.join(data, "ringtone.ogg"), ring], check=True)
    paired_phone(demosettings, data, run, PHONE)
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

    # ---- the phone at the start: connected without a hands-free set
    phone_connected(host, errors, work)
    check(not any(s.startswith("AT+BRSF") for s in phone_sent(work)),
          "no hands-free set-up on a unit without the feature")
    check("remote call control" not in errors(), "no telephone yet: no remote call control")

    # ---- the telephone registers
    client = telephone(port, host, output, CLIENT, KEY, NAVIGATOR)

    # ---- Bluetooth off and on: the phone's next connection takes the telephone's calls
    remote_call_control(client, host, errors)

    # ---- an incoming call from the telephone
    mark = len(errors())
    client.send_message(ipc.call_control(0, 5, "tel:+4930123456;x=1"))
    check(wait_text(host, "phone: ring tone on", errors, 20, mark),
          "the call rings on the unit: %s" % errors()[mark:][-1500:])
    check("phone: overlay 8" in errors()[mark:], "the incoming-call screen asked for")
    check(calls(client, 1, 1) == [], "nothing told to the telephone while it rings")
    sdk = subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                          "--timeout", "60", "CallingState|", "AnswerIncomingCall|", "CallingState|"],
                         capture_output=True, text=True)
    lines = sdk.stdout.splitlines()
    check(sdk.returncode == 0 and len(lines) == 3, "the external commands answered: %s %s" % (sdk.stdout, sdk.stderr))
    got = calls(client, 1)
    check(got == [(1, 5, None)], "the answer reached the telephone as Accept 5: %s" % got)
    if len(lines) == 3:
        check(lines[2] == "0\t1", "one call in progress after the answer: %s" % lines)
    sdk = subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                          "--timeout", "60", "HangUpCall|", "CallingState|"], capture_output=True, text=True)
    got = calls(client, 1)
    check(got == [(2, 5, 1)], "the hang-up reached the telephone as Hangup 5 with reason 1: %s" % got)
    client.send_message(ipc.call_control(3, 5))
    lines = sdk.stdout.splitlines()
    check(len(lines) == 2 and lines[1] == "0\t0", "no call after the hang-up: %s %s" % (sdk.stdout, sdk.stderr))

    # ---- a call the telephone ends itself, after the unit answered it
    client.send_message(ipc.call_control(0, 6, "tel:0612345678"))
    mark = len(errors())
    check(wait_text(host, "phone: ring tone on", errors, 20, mark), "the second call rings")
    subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                    "--timeout", "60", "AnswerIncomingCall|"], capture_output=True, text=True)
    check(calls(client, 1) == [(1, 6, None)], "the second call answered")
    client.send_message(ipc.call_control(2, 6, 0))
    check(calls(client, 1) == [(3, 6, None)], "the telephone's hang-up released")
    sdk = subprocess.run([sys.executable, os.path.join(src, "tools", "sdkclient", "sdkclient.py"), "--dir", data,
                          "--timeout", "60", "CallingState|"], capture_output=True, text=True)
    check(sdk.stdout.strip() == "0\t0", "the unit's call ended with the telephone's: %s" % sdk.stdout)

    # No call went to the phone itself.
    calls_to_phone = [s for s in phone_sent(work) if s.startswith("ATD") or s in ("ATA", "AT+CHUP")]
    check(calls_to_phone == [], "no call commands at the phone: %s" % calls_to_phone)
    check(host.poll() is None, "navhost still runs")
finally:
    killed(client, (host, peer), work, "phone:", 3000)
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("all checks passed")
