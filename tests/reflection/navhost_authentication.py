#!/usr/bin/env python3
"""Authentication of the inter-process services from outside: navhost
headless with device feature 222 and an identity file written by
tools/pxnconfig, and peers of ipcclient's making that authenticate in both
directions, or fail to in every way the exchange knows; then the file made
writable by its group, refused, and the navigator saying so.

    navhost_authentication.py <navhost> <demo data folder> <ipcclient.py> <pxnconfig.py>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

navhost, demo, client_path, writer_path = sys.argv[1:5]
for path in (client_path, writer_path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
import ipcclient as ipc  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navhost_support import check, connected, data_copy, failures, free_port  # noqa: E402

FIRST = bytes.fromhex("01 00 01 01 43 00 02 43 00 01 00")
KEY = b"a key of the test, \x00 and bytes \xff\xfe"
NAVIGATOR = [("root", "navigator"), ("model", "bench")]
CLIENT = [("root", "tester"), ("app", "e2e")]

work = tempfile.mkdtemp()
host = None
try:
    data = os.path.join(work, "data")
    data_copy(demo, data)
    # The navigator's identities written as the README has them written:
    # pxnconfig.py run as a program on a text description.
    description = os.path.join(work, "identities.txt")
    with open(description, "w") as f:
        f.write("[own]\n" + "".join("%s = %s\n" % p for p in NAVIGATOR))
        f.write("[peer tester]\nkey-hex = %s\n" % KEY.hex() + "".join("%s = %s\n" % p for p in CLIENT))
        f.write("[peer other]  # a second program\nkey = another peer's key\nroot = other\n")
    config = os.path.join(data, "reflection", "pxn_config.tlv")
    os.makedirs(os.path.dirname(config), exist_ok=True)
    written = subprocess.run([writer_path, description, config], capture_output=True, text=True, timeout=60)
    check(written.returncode == 0 and written.stderr == "", "pxnconfig.py: %d %r" % (written.returncode, written.stderr))
    import pxnconfig  # noqa: E402
    check(open(config, "rb").read() == pxnconfig.encode(NAVIGATOR, [(KEY, CLIENT), (b"another peer's key",
                                                                                    [("root", "other")])]),
          "the file from the description is the identities encoded")
    check(os.stat(config).st_mode & 0o777 == 0o600, "readable by its owner only")
    port = free_port()
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nReflection=1\n[Reflection]\nPort=%d\n" % port)
    accept = os.path.join(work, "accept.input")
    with open(accept, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n")
    out_path = os.path.join(work, "out")
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--frames", "100000000", "--input", accept, "--png", os.path.join(work, "last.png")],
                            stdout=open(out_path, "w"), stderr=open(os.path.join(work, "err"), "w"))

    def output():
        return open(out_path, errors="replace").read()

    def connect():
        client = connected(port, host)
        check(client.read_message(30) == FIRST, "a new peer gets the publication of authentication alone")
        return client

    def expect(client, wanted, what, seconds=30):
        """The next message of interface 67 (publications are collected)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            message = client.read_message(max(0.0, deadline - time.monotonic()))
            if message is None:
                break
            if ipc.parse_publication(message) is not None:
                client.publications.append(message)
                continue
            if message[:3] == struct.pack("<HB", 67, wanted):
                return message
            check(False, "%s: unexpected %s" % (what, message.hex(" ")))
            return None
        check(False, "%s: nothing came" % what)
        return None

    def authenticated(client):
        publications = []
        auth = ipc.Authenticator(client, CLIENT, [(KEY, NAVIGATOR)])
        ok = auth.run(30, lambda m: publications.append(m))
        return auth, ok, publications

    def full_publication(client, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            message = client.read_message(max(0.0, deadline - time.monotonic()))
            lists = ipc.parse_publication(message) if message else None
            if lists and 40 in lists[1]:
                return lists
        return None

    # Both directions, the peer starting: the navigator challenges, accepts,
    # asks in turn and is accepted; only then does it publish its services.
    a = connect()
    auth, ok, during = authenticated(a)
    check(ok, "authentication both ways: %s" % auth.failed)
    check(auth.results == [0], "the navigator's results: %s" % auth.results)
    check(all(m == FIRST for m in during), "nothing but authentication published before success: %s" % during)
    lists = full_publication(a)
    check(lists is not None and sorted(lists[1]) == [1, 40, 67, 68, 69, 70, 71, 72, 73, 74, 75, 77, 78, 80]
          and sorted(lists[0]) == [67, 70], "the publication after success: %s" % (lists,))
    before = output().count("has been sucessfully registered")
    a.send_message(ipc.publication([67, 40], [67]))
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and output().count("has been sucessfully registered") == before:
        time.sleep(0.05)
    check("The EMale peer: Iid: 40, InstanceId: 0, Role: EFemale\n has been sucessfully registered" in output(),
          "the peer's Settings Male is paired once authenticated")

    # The navigator's challenge: its own attributes with its uuid last, and
    # a nonce that differs between attempts.
    b = connect()
    b.publications = []
    b.send_message(ipc.publication([67], [67]))
    b.send_message(ipc.request_authentication(CLIENT))
    first_challenge = expect(b, 2, "challenge")
    if first_challenge:
        pairs, at = ipc.parse_attributes(first_challenge, 3)
        check(pairs[:2] == NAVIGATOR and pairs[2][0] == "uuid" and pairs[2][1].endswith("_t") and len(pairs) == 3,
              "the navigator presents %s" % pairs)
        check(len(first_challenge) == at + 8, "the challenge ends with its 8-byte nonce")
        # A second request while the first waits: 1, the attempt forgotten.
        b.send_message(ipc.request_authentication(CLIENT))
        answer = expect(b, 4, "second request")
        check(answer == ipc.result(1), "a second request while waiting: %s" % (answer and answer.hex(" ")))
        # Afresh: a new challenge, a new nonce; a wrong digest is 3.
        b.send_message(ipc.request_authentication(CLIENT))
        again = expect(b, 2, "new challenge")
        check(again is not None and again[at:at + 8] != first_challenge[at:at + 8], "a new nonce for a new attempt")
        if again:
            nonce = os.urandom(8)
            good = ipc.digest(KEY, again[at:at + 8], nonce)
            wrong = bytes([good[0] ^ 1]) + good[1:]
            b.send_message(ipc.response(nonce, wrong))
            check(expect(b, 4, "wrong digest") == ipc.result(3), "a wrong digest is answered 3")
        # A response with no challenge outstanding: 1.
        b.send_message(ipc.response(b"\x00" * 8, b"\x00" * 10))
        check(expect(b, 4, "response out of turn") == ipc.result(1), "a response out of turn is answered 1")
    # Attributes without root, attributes of no peer, another peer's key.
    for pairs, what in ((CLIENT[1:], "without root"), ([("root", "stranger")], "of nobody")):
        b.send_message(ipc.request_authentication(pairs))
        check(expect(b, 4, what) == ipc.result(2), "attributes %s are answered 2" % what)
    b.send_message(ipc.request_authentication([("root", "other")]))
    other = expect(b, 2, "the other peer's challenge")
    if other:
        _, at = ipc.parse_attributes(other, 3)
        nonce = os.urandom(8)
        b.send_message(ipc.response(nonce, ipc.digest(KEY, other[at:at + 8], nonce)))
        check(expect(b, 4, "a key of another peer") == ipc.result(3), "one peer's key does not open another's")
    check(all(m == FIRST for m in b.publications), "the unauthenticated peer saw only authentication")

    # The navigator's side: a peer Female whose attributes the navigator
    # does not know is refused (abort 0); the connection stays with
    # authentication alone although the navigator accepted the peer.
    c = connect()
    c.send_message(ipc.publication([67], [67]))
    c.send_message(ipc.request_authentication(CLIENT))
    chal = expect(c, 2, "challenge to c")
    if chal:
        _, at = ipc.parse_attributes(chal, 3)
        nonce = os.urandom(8)
        c.send_message(ipc.response(nonce, ipc.digest(KEY, chal[at:at + 8], nonce)))
        check(expect(c, 4, "c accepted") == ipc.result(0), "the navigator accepts c")
        request = expect(c, 1, "the navigator asks c")
        check(request is not None and ipc.parse_attributes(request, 3)[0][:2] == NAVIGATOR,
              "the navigator's own request presents its attributes")
        c.send_message(ipc.challenge([("root", "unknown")], os.urandom(8)))
        check(expect(c, 5, "refused female") == ipc.abort(0), "a Female the navigator does not know: abort 0")
        check(full_publication(c, 2) is None, "no services for a connection authenticated one way only")

    # The navigator's Male: a challenge it did not ask for is ignored; one
    # after its response is out of turn (abort 1); a result above 4 changes
    # nothing; 0 then completes the connection; a later 2 takes the
    # authentication away (a Male published then is no longer paired).
    f = connect()
    f.publications = []
    f.send_message(ipc.publication([67], [67]))
    f.send_message(ipc.challenge(NAVIGATOR, os.urandom(8)))
    check(f.read_message(1.0) is None, "a challenge the navigator did not ask for is ignored")
    f.send_message(ipc.request_authentication(CLIENT))
    chal = expect(f, 2, "challenge to f")
    if chal:
        _, at = ipc.parse_attributes(chal, 3)
        nonce = os.urandom(8)
        f.send_message(ipc.response(nonce, ipc.digest(KEY, chal[at:at + 8], nonce)))
        check(expect(f, 4, "f accepted") == ipc.result(0), "the navigator accepts f")
        request = expect(f, 1, "the navigator asks f")
        ours = os.urandom(8)
        f.send_message(ipc.challenge(CLIENT, ours))
        answer = expect(f, 3, "the navigator's response")
        if answer:
            check(answer[3:11] != ours and len(answer) == 21, "the navigator's response: its own nonce and 10 bytes")
            check(answer[11:21] == ipc.digest(KEY, ours, answer[3:11]), "the navigator's digest is HMAC-SHA-1 of both nonces")
        f.send_message(ipc.result(5))
        check(full_publication(f, 1) is None, "a result above 4 changes nothing")
        f.send_message(ipc.result(0))
        check(full_publication(f) is not None, "result 0 completes the connection")
        before = output().count("The EMale peer: Iid: 40")
        f.send_message(ipc.result(2))
        time.sleep(0.5)
        f.send_message(ipc.publication([67, 40], [67]))
        time.sleep(1.0)
        check(output().count("The EMale peer: Iid: 40") == before, "after a result 2 nothing new is paired")
        f.send_message(ipc.challenge(CLIENT, ours))
        check(f.read_message(1.0) is None, "a challenge to an idle Male is ignored again")
    g = connect()
    g.publications = []
    auth, ok, _ = authenticated(g)
    check(ok, "g authenticated")
    g.send_message(ipc.challenge(CLIENT, os.urandom(8)))
    check(expect(g, 5, "a challenge after the navigator's response") == ipc.abort(1),
          "a challenge after the navigator was accepted: abort 1")

    # Withdrawing: after success, a publication without authentication, or
    # without the peer's Male alone, takes the authentication away: a new
    # request then gets a challenge, where on an authenticated connection
    # it is out of turn.
    a.publications = []
    a.send_message(ipc.request_authentication(CLIENT))
    check(expect(a, 4, "request while authenticated") == ipc.result(1), "a request while authenticated is 1")
    for males, females, what in (([40], [], "a publication without authentication"),
                                 ([], [67], "the peer's Male withdrawn")):
        d = connect()
        d.publications = []
        auth, ok, _ = authenticated(d)
        check(ok, "authenticated before %s" % what)
        check(full_publication(d) is not None, "services published before %s" % what)
        d.send_message(ipc.publication(males, females))
        time.sleep(0.5)
        d.send_message(ipc.publication([67], [67]))
        d.send_message(ipc.request_authentication(CLIENT))
        check(expect(d, 2, what) is not None, "%s withdraws the authentication" % what)
        d.close()

    # Length fields at their largest, before authentication: answered
    # cleanly and the peer served afterwards.
    e = connect()
    e.publications = []
    e.send_message(ipc.publication([67], [67]))
    e.send_message(struct.pack("<HBB", 67, 1, 255) + b"\xff\xff")
    e.send_message(struct.pack("<HBB", 67, 1, 1) + b"\xfd\x03" + b"x" * 1021 + b"\x00\x00")
    e.send_message(struct.pack("<HB", 67, 3) + b"\x00" * 5)
    e.send_message(ipc.request_authentication([]))
    check(expect(e, 4, "after the largest lengths") == ipc.result(2), "served after the largest length fields")
    check(host.poll() is None, "navhost runs on")

    # Connections that never authenticate fill the places for waiting
    # peers, but not for ever: once the longest-waiting one has had its 5 s
    # on the navigator's clock, a newcomer takes its place and it sees its
    # connection end. The peers still waiting from above go first.
    for client in (b, c, e):
        client.close()
    time.sleep(1.0)
    idle = []
    deadline = time.monotonic() + 180
    while len(idle) < 64 and time.monotonic() < deadline:
        peer = connected(port, host)
        if peer.read_message(30) == FIRST:
            idle.append(peer)
        else:
            peer.close()
            time.sleep(0.2)
    check(len(idle) == 64, "64 idle peers connected: %d" % len(idle))
    newcomer = None
    deadline = time.monotonic() + 120
    while newcomer is None and time.monotonic() < deadline:
        peer = connected(port, host)
        if peer.read_message(30) == FIRST:
            newcomer = peer
        else:
            peer.close()
            time.sleep(0.5)
    check(newcomer is not None, "a newcomer is served while 64 idle peers wait")
    if newcomer:
        check(idle[0].read_message(30) is None and idle[0].closed, "the longest-waiting idle peer lost its place")
        check(not any(p.closed for p in idle[1:]), "the other idle peers keep theirs")
        check("Packet Server: a peer not authenticated within 5000 ms, connection closed!" in output(),
              "the navigator says why it closed the idle peer")
        newcomer.publications = []
        auth, ok, _ = authenticated(newcomer)
        check(ok and full_publication(newcomer) is not None, "the newcomer authenticates and is served")
        newcomer.close()
    for client in (a, g):
        while client.read_message(0.2) is not None:
            pass
    check(not a.closed and not g.closed, "the peers that authenticated keep their connections")
    for peer in idle:
        peer.close()

    # ipcclient as a user runs it, with the description file.
    identity = os.path.join(work, "client.txt")
    with open(identity, "w") as f:
        f.write("[own]\nroot = tester\napp = e2e\n[peer navigator]\nkey-hex = %s\nroot = navigator\n" % KEY.hex())
    run = subprocess.run([sys.executable, client_path, "--port", str(port), "--identity", identity,
                          "--count", "1", "--seconds", "30"], capture_output=True, text=True, timeout=90)
    check(run.returncode == 0 and "authenticated in both directions\n" in run.stdout
          and "males [67, 70] females [67, 70, 80, 40, 77, 68, 69, 71, 73, 72, 74, 78, 75, 1]" in run.stdout,
          "ipcclient --identity printed %r %r" % (run.stdout, run.stderr))
    with open(identity, "w") as f:
        f.write("[own]\nroot = tester\napp = e2e\n[peer navigator]\nkey = not the key\nroot = navigator\n")
    run = subprocess.run([sys.executable, client_path, "--port", str(port), "--identity", identity,
                          "--seconds", "30"], capture_output=True, text=True, timeout=90)
    check(run.returncode == 3 and "authentication failed: the navigator answered 3" in run.stdout,
          "ipcclient with a wrong key printed %r" % run.stdout)
    for client in (a, b, c, e, f, g):
        client.close()
    host.terminate()
    host.wait(30)

    # The identity file set up wrongly, writable by its group: still refused
    # (every request answered 2), and the navigator says which file and why
    # on its standard error stream when the first peer asks.
    os.chmod(config, 0o664)
    port = free_port()
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[Features]\nReflection=1\n[Reflection]\nPort=%d\n" % port)
    err_path = os.path.join(work, "err-writable")
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--frames", "100000000", "--input", accept, "--png", os.path.join(work, "last.png")],
                            stdout=open(os.path.join(work, "out-writable"), "w"), stderr=open(err_path, "w"))
    h = connect()
    h.publications = []
    h.send_message(ipc.publication([67], [67]))
    h.send_message(ipc.request_authentication(CLIENT))
    check(expect(h, 4, "a request with the file writable by its group") == ipc.result(2),
          "with the identity file writable by its group every request is answered 2")
    said = ""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and "identity file" not in said:
        said = open(err_path, errors="replace").read()
        time.sleep(0.05)
    line = next((l for l in said.splitlines() if "identity file" in l), "")
    check(os.path.realpath(config) in line or config in line, "the line names the file: %r" % line)
    check("its mode 0664 lets its group or other users write it" in line and "chmod 600" in line,
          "the line says why and what to do: %r" % line)
    h.close()
finally:
    if host:
        host.terminate()
        try:
            host.wait(30)
        except subprocess.TimeoutExpired:
            host.kill()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
