#!/usr/bin/env python3
"""The inter-process port from outside: navhost headless with device feature
222 on a copy of the demo data, listening on a free port of the loopback
address, and peers of ipcclient's making.

    navhost_reflection.py <navhost> <demo data folder> <ipcclient.py>
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

navhost, demo, client_path = sys.argv[1:4]
sys.path.insert(0, os.path.dirname(os.path.abspath(client_path)))
import ipcclient as ipc  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navhost_support import check, data_copy, failures, free_port  # noqa: E402

FIRST = bytes.fromhex("c0 01 00 01 01 43 00 02 43 00 01 00 c0")


def rss_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


work = tempfile.mkdtemp()
host = None
try:
    data = os.path.join(work, "data")
    data_copy(demo, data)
    port = free_port()
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nReflection=1\n[Reflection]\nPort=%d\n" % port)
    # A sanitizer build keeps freed memory in quarantine: without it the
    # process's size tells what the navigator holds.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=0"]))
    # Every start shows the legal warning: its Accept button, bottom right,
    # is tapped before the first frame, as a driver would.
    accept = os.path.join(work, "accept.input")
    with open(accept, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n")
    out_path = os.path.join(work, "out")
    out = open(out_path, "w")
    err = open(os.path.join(work, "err"), "w")
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--frames", "100000000", "--input", accept, "--png", os.path.join(work, "last.png")],
                            stdout=out, stderr=err, env=env)

    def output():
        return open(out_path, errors="replace").read()

    def wait_for(predicate, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if predicate():
                return True
            if host.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def listening():
        run = subprocess.run(["ss", "-ltnH"], capture_output=True, text=True)
        return [line.split()[3] for line in run.stdout.splitlines() if line.split()[3].endswith(":%d" % port)]

    check(wait_for(lambda: listening()), "navhost listens on port %d" % port)

    # Without the device feature nothing listens, on that port or the
    # navigator's own.
    quiet_work = os.path.join(work, "without")
    os.makedirs(quiet_work)
    quiet_port = free_port()
    with open(os.path.join(quiet_work, "DebugSettings.ini"), "w") as f:
        f.write("[Reflection]\nPort=%d\n" % quiet_port)
    quiet_err = os.path.join(quiet_work, "err")
    quiet = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", quiet_work,
                              "--frames", "100000000", "--input", accept, "--png", os.path.join(quiet_work, "last.png")],
                             stdout=subprocess.DEVNULL, stderr=open(quiet_err, "w"), env=env)
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and "Adding gadget" not in open(quiet_err, errors="replace").read():
            time.sleep(0.05)
        time.sleep(1)
        check(quiet.poll() is None, "navhost without the feature runs")
        run = subprocess.run(["ss", "-ltnH"], capture_output=True, text=True).stdout
        check(":%d " % quiet_port not in run, "nothing listens without the feature")
    finally:
        quiet.kill()
        quiet.wait()
    # The listener is on the loopback address only.
    check(listening() == ["127.0.0.1:%d" % port], "ss -ltn shows %s" % listening())

    # The first publication, byte for byte, without sending anything.
    first = ipc.Client("127.0.0.1", port)
    message = first.read_message(30)
    check(message == FIRST[1:-1], "the first publication: %r" % message)
    check(bytes(first.raw) == FIRST, "the publication's frame as it came: %s" % first.raw.hex(" "))

    # Two peers, two instances: an authentication message of a method that
    # no end delivers shows the instance of the peer's end in the
    # navigator's diagnostics.
    second = ipc.Client("127.0.0.1", port)
    check(second.read_message(30) == FIRST[1:-1], "the second peer's publication")
    pattern = r"illegal activation!\n Connection with key: Iid: 67, InstanceId: (\d+), Role: "
    instances = []
    for client in (first, second):
        before = len(re.findall(pattern, output()))
        client.send_message(bytes.fromhex("43 00 07"))
        wait_for(lambda: len(re.findall(pattern, output())) > before, 30)
        found = re.findall(pattern, output())
        instances.append(found[-1] if len(found) > before else None)
    check(None not in instances and instances[0] != instances[1], "two peers' instances: %s" % instances)
    pid = host.pid
    check(re.search(r"## REFLECTION ## \[pid=%d\] Cannot handle received data, illegal activation!" % pid, output())
          is not None, "the diagnostics carry navhost's process number")
    check(first.read_message(0.5) is None and not first.closed, "no error goes to the peer, the connection stays")

    # Four frames in one segment: all four handled.
    before = output().count("Message received for a non-existing interface! number: 99")
    second.send_raw(b"".join(ipc.frame(bytes([0x63, 0x00, m])) for m in range(4)))
    check(wait_for(lambda: output().count("Message received for a non-existing interface! number: 99") == before + 4,
                   30), "four frames of one segment handled")

    def established():
        run = subprocess.run(["ss", "-tnH", "state", "established", "( sport = :%d )" % port],
                             capture_output=True, text=True)
        return len(run.stdout.splitlines())

    # A peer that closes: its dispatcher reports the end and is dropped (its
    # socket closed), the other peer goes on.
    check(wait_for(lambda: established() == 2, 10), "two established connections: %d" % established())
    before = output().count("Error in RECEIVE")
    first.close()
    check(wait_for(lambda: output().count("Error in RECEIVE") == before + 1, 30), "the closing peer's diagnostic")
    check(wait_for(lambda: established() == 1, 10), "the closed peer's connection is gone: %d" % established())
    check("dead channel" not in output(), "no dead channel for a peer that closed")

    # From another local address: the listener takes it as any peer; on that
    # address nothing listens.
    other = ipc.Client("127.0.0.1", port, bind="127.0.0.2")
    check(other.read_message(30) == FIRST[1:-1], "a peer from 127.0.0.2 gets the publication")
    check(other.sock.getsockname()[0] == "127.0.0.2", "connected from 127.0.0.2")
    other.close()
    try:
        socket.create_connection(("127.0.0.2", port), timeout=5).close()
        check(False, "nothing listens on 127.0.0.2")
    except OSError:
        pass

    # Hostile peers: 10 MB without a frame end, thousands of empty frames,
    # escapes at every boundary, 200 peers coming and going. navhost's memory
    # stays bounded and the remaining peer is served.
    rss_before = rss_kb(pid)
    flood = ipc.Client("127.0.0.1", port)
    flood.read_message(30)
    chunk = b"\x41" * 65536
    for _ in range(160):
        flood.send_raw(chunk)
    flood.send_raw(b"\xc0" * 20000)
    flood.send_raw(b"".join(ipc.frame(bytes([0x63, 0x00]) + bytes([0xC0, 0xDB]) * (700 + s)) for s in range(8)))
    check(wait_for(lambda: output().count("non-existing interface! number: 99") >= before + 12, 60),
          "the flood's frames after it are read")
    check("Error in decoding" in output(), "the over-long frame is reported")
    flood.close()
    for i in range(200):
        peer = ipc.Client("127.0.0.1", port)
        if peer.read_message(30) != FIRST[1:-1]:
            check(False, "peer %d's publication" % i)
            break
        peer.close()
    check(wait_for(lambda: established() == 1, 30), "only the one peer left connected: %d" % established())
    rss_after = rss_kb(pid)
    check(rss_after - rss_before < 40 * 1024, "navhost's memory: %d kB before, %d kB after" % (rss_before, rss_after))
    print("memory: %d kB before the hostile peers, %d kB after" % (rss_before, rss_after))
    count = output().count("non-existing interface! number: 99")
    second.send_message(bytes([0x63, 0x00, 0x01]))
    check(wait_for(lambda: output().count("non-existing interface! number: 99") == count + 1, 30),
          "the remaining peer is served after all that")
    # ipcclient as a user runs it: what it prints, and a message it sends.
    count = output().count("non-existing interface! number: 99")
    run = subprocess.run([sys.executable, client_path, "--port", str(port), "--raw", "--count", "1",
                          "--seconds", "30", "--send", "63 00 05"], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0 and run.stdout == "publication: males [67] females [67, 1]\n"
          "  bytes: c0 01 00 01 01 43 00 02 43 00 01 00 c0\n", "ipcclient printed %r" % run.stdout)
    check(wait_for(lambda: output().count("non-existing interface! number: 99") == count + 1, 30),
          "ipcclient's message reached the navigator")
    refused = subprocess.run([sys.executable, client_path, "--port", str(free_port())], capture_output=True,
                             text=True, timeout=60)
    check(refused.returncode == 1 and "cannot connect" in refused.stderr, "ipcclient without a navigator")
    check(host.poll() is None, "navhost runs on")
    second.close()
finally:
    if host and host.poll() is None:
        host.kill()
        host.wait()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    sys.exit(1)
print("the inter-process port behaved")
