"""What the tests of the inter-process port from outside share: the list of
failed checks, a free loopback port, a copy of the demo data, the
navigator's BMP pictures as PNG files with their pixels, the identity files
of the navigator and of the remote Focus host, an ipcclient peer's
connection and reading, the telephone's registration and the stand-in
phone's steps that hand its calls to it, the remote Focus host's screens,
and the stopping of the processes a test started.

The functions that write the navigator's identity use tools/pxnconfig and
those that talk to the port tools/ipcclient, which the scripts that call
them have on their path; the others need neither."""

import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import time
import zlib

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def data_copy(src, dest):
    """The demo data, the large packs and fonts linked, the rest copied."""
    os.makedirs(dest)
    for name in os.listdir(src):
        path = os.path.join(src, name)
        if name.endswith((".chk", ".ttf")):
            os.symlink(os.path.realpath(path), os.path.join(dest, name))
        elif os.path.isdir(path):
            shutil.copytree(path, os.path.join(dest, name))
        else:
            shutil.copy(path, dest)


def bmp_to_png(source, target):
    """A bottom-up or top-down BMP of 24 bits or of 16 (5-6-5 with bit
    fields, 5-5-5 without) as an 8-bit RGB PNG; for pixel(), the picture's
    data, its offset, width, height and row length."""
    data = open(source, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bpp = struct.unpack_from("<iiHH", data, 18)
    compression, = struct.unpack_from("<I", data, 30)
    row_bytes = (width * bpp // 8 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        row = height - 1 - y if height > 0 else y
        at = offset + row * row_bytes
        if bpp == 16:
            rgb = bytearray()
            for x in range(width):
                v, = struct.unpack_from("<H", data, at + 2 * x)
                if compression == 3:
                    r, g, b = (v >> 11) & 31, (v >> 5) & 63, v & 31
                    rgb += bytes((r * 255 // 31, g * 255 // 63, b * 255 // 31))
                else:
                    r, g, b = (v >> 10) & 31, (v >> 5) & 31, v & 31
                    rgb += bytes((r * 255 // 31, g * 255 // 31, b * 255 // 31))
        else:
            bgr = data[at:at + width * 3]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(b"\x00" + bytes(rgb))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
    with open(target, "wb") as f:
        f.write(png)
    return data, offset, width, height, row_bytes


def pixel(bmp, x, y):
    """The colour at x, y of a 24-bit picture bmp_to_png read."""
    data, offset, width, height, row_bytes = bmp
    at = offset + (height - 1 - y) * row_bytes + 3 * x
    return tuple(data[at:at + 3][::-1])


def navigator_identity(data, navigator, peers):
    """The navigator's identity file in the data folder, readable by its
    owner alone: its own identity and each peer's key and identity (of
    tools/pxnconfig, which the scripts have on their path)."""
    import pxnconfig
    os.makedirs(os.path.join(data, "reflection"), exist_ok=True)
    config = os.path.join(data, "reflection", "pxn_config.tlv")
    with open(config, "wb") as f:
        f.write(pxnconfig.encode(navigator, peers))
    os.chmod(config, 0o600)


def focus_host_identity(work, own, key, navigator):
    """The identity file of tools/ipcclient's remote Focus host in the work
    folder: its own identity, the navigator's key and identity; its path."""
    identity = os.path.join(work, "host-identity.txt")
    with open(identity, "w") as f:
        f.write("[own]\n" + "".join("%s = %s\n" % p for p in own))
        f.write("[peer]\nkey = %s\n" % key.decode() + "".join("%s = %s\n" % p for p in navigator))
    return identity


def paired_phone(demosettings, data, run, address):
    """The phone of that address paired on channel 3 by demosettings (run in
    the folder run), the unit's phone settings on, Bluetooth on."""
    settings = subprocess.run([demosettings, data, "--phone", address, "3", "388=1", "390=0", "391=1"], cwd=run,
                              capture_output=True, text=True)
    check(settings.returncode == 0, "demosettings: %s" % settings.stderr[-300:])
    os.makedirs(os.path.join(data, "var", "run"), exist_ok=True)
    with open(os.path.join(data, "var", "run", "bluetooth_enabled"), "w") as f:
        f.write("1")


def wait_text(host, what, text_of, seconds=60, start=0):
    """Whether what shows in text_of() from its start-th character on
    within the seconds, while the navigator (process host) runs."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if what in text_of()[start:]:
            return True
        if host.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def connected(port, host, seconds=60):
    """An ipcclient peer on the navigator's port, tried again until the port
    listens; the OSError when it did not within the seconds or the navigator
    (process host) ended."""
    import ipcclient as ipc
    deadline = time.monotonic() + seconds
    while True:
        try:
            return ipc.Client("127.0.0.1", port)
        except OSError:
            if time.monotonic() > deadline or host.poll() is not None:
                raise
            time.sleep(0.1)


def messages(client, wanted, seconds=10, keep=lambda m: True, heard=None):
    """The next messages (publications skipped) that keep takes, until
    wanted came or the time ran out; heard, where given, is shown every
    message read but the publications, kept or not."""
    import ipcclient as ipc
    got = []
    deadline = time.monotonic() + seconds
    while len(got) < wanted and time.monotonic() < deadline:
        message = client.read_message(max(0.0, deadline - time.monotonic()))
        if message is None or ipc.parse_publication(message) is not None:
            continue
        if heard:
            heard(message)
        if keep(message):
            got.append(message)
    return got


def calls(client, wanted, seconds=10, heard=None):
    """The next call-control messages, parsed."""
    import ipcclient as ipc
    return [ipc.parse_call_control(m)
            for m in messages(client, wanted, seconds, lambda m: ipc.parse_call_control(m) is not None, heard)]


def ask(client, message, heard=None):
    """A settings request sent and its answer parsed, or None."""
    import ipcclient as ipc
    client.send_message(message)
    answers = messages(client, 1, 10, lambda m: ipc.parse_setting_value(m) is not None, heard)
    return ipc.parse_setting_value(answers[0]) if answers else None


def setting(client, request, number, value, heard=None):
    """Setting number set to the integer value; the answer parsed, or None."""
    import ipcclient as ipc
    return ask(client, ipc.set_setting(request, number, ipc.INTEGER, value), heard)


def telephone(port, host, output, own, key, navigator):
    """A peer that authenticates as own (the navigator as navigator, with
    key) and registers as the telephone (CallControl's Male) and as a
    Settings Male; output() is the navigator's standard output."""
    import ipcclient as ipc
    client = connected(port, host)
    auth = ipc.Authenticator(client, own, [(key, navigator)])
    check(auth.run(30), "authenticated: %s" % auth.failed)
    before = output().count("has been sucessfully registered")
    client.send_message(ipc.publication([40, 69], []))
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and output().count("has been sucessfully registered") < before + 2:
        time.sleep(0.05)
    check(output().count("has been sucessfully registered") >= before + 2, "the Settings and CallControl Males paired")
    return client


def stand_in_phone(source, work, scenario=None):
    """The stand-in phone (tools/phonepeer) on a pseudo-terminal, logging
    what it is sent to work/phone.log: its process and its device."""
    peer_out = os.path.join(work, "phone.out")
    scenario = ["--scenario", scenario] if scenario else []
    peer = subprocess.Popen([sys.executable, os.path.join(source, "tools", "phonepeer", "phonepeer.py"), "--pty"]
                            + scenario + ["--log", os.path.join(work, "phone.log")], stdout=open(peer_out, "w"),
                            stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not open(peer_out).read().strip():
        time.sleep(0.1)
    pty = open(peer_out).read().split("\n")[0].strip()
    check(pty != "", "the stand-in phone printed its device")
    return peer, pty


def phone_sent(work):
    """The lines the navigator sent the stand-in phone so far."""
    log = os.path.join(work, "phone.log")
    text = open(log, errors="replace").read() if os.path.exists(log) else ""
    return [line[3:] for line in text.splitlines() if line.startswith("<< ")]


def phone_connected(host, errors, work):
    """The phone connected at the start and its message set-up ended;
    errors() is the navigator's standard error."""
    check(wait_text(host, "phone: connecting the current phone", errors), "the phone was connected at the start: %s"
          % errors()[-1500:])
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not any(s.startswith("AT+CNMI=") for s in phone_sent(work)):
        time.sleep(0.1)
    check(any(s.startswith("AT+CNMI=") for s in phone_sent(work)), "the phone's message set-up ended: %s"
          % phone_sent(work))


def remote_call_control(client, host, errors, heard=None):
    """Bluetooth switched off and on through setting 30: the phone is
    disconnected, and its next connection hands its calls to the telephone."""
    mark = len(errors())
    answer = setting(client, 1, 30, 0, heard)
    check(answer is not None and answer[4] == 0, "setting 30 = 0: %s" % (answer,))
    check(wait_text(host, "phone: Bluetooth off: the phone is disconnected", errors, 30, mark),
          "Bluetooth off disconnected the phone: %s" % errors()[mark:][-1500:])
    mark = len(errors())
    answer = setting(client, 2, 30, 1, heard)
    check(answer is not None, "setting 30 = 1: %s" % (answer,))
    check(wait_text(host, "phone: remote call control: the calls go to the call-control service", errors, 30, mark),
          "Bluetooth on connected the phone with remote call control: %s" % errors()[mark:][-2000:])


def port_listening(port, host, seconds=60):
    """Waits until the navigator (process host) listens on the port, ends or
    the seconds are over."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and host.poll() is None:
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            break
        except OSError:
            time.sleep(0.2)  # the port is not up yet


def screens_of(path):
    """The screens a remote Focus host wrote to path, one JSON object a
    line (a line still being written left out)."""
    if not os.path.exists(path):
        return []
    out = []
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line:
            try:
                out.append(json.loads(line))
            except ValueError:
                pass  # a line still being written
    return out


def killed(client, processes, work, prefixes, size):
    """The peer closed and the processes killed; where a check failed, the
    last size characters of the navigator's standard error (work/err) lines
    that begin with one of the prefixes."""
    if client:
        client.close()
    for process in processes:
        if process:
            process.kill()
            process.wait()
    if failures:
        err = os.path.join(work, "err")
        if os.path.exists(err):
            print("".join(line for line in open(err, errors="replace") if line.startswith(prefixes))[-size:])


def stop(processes, work, tails, size):
    """The processes still running terminated (killed after 30 seconds);
    where a check failed, the last size characters of each of the work
    folder's files named in tails."""
    for process in processes:
        if process and process.poll() is None:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
    if failures:
        for name in tails:
            path = os.path.join(work, name)
            if os.path.exists(path):
                print("---- %s (tail)" % name)
                print(open(path, errors="replace").read()[-size:])
