#!/usr/bin/env python3
"""A peer of the navigator's inter-process services, over local TCP.

Connects to the navigator (127.0.0.1, port 3000 unless told otherwise),
prints every message it receives (the navigator's interface publication
decoded, any other message as its interface, method and argument bytes) and
sends the messages given on the command line, each as one SLIP frame.

    ipcclient.py [--host H] [--port P] [--bind ADDRESS] [--seconds S]
                 [--count N] [--raw] [--send HEX]... [--publish M1,M2/F1,F2]...

--send takes a whole message in hexadecimal (interface number and method
number first, little-endian: "43 00 01" is interface 67, method 1);
--publish sends this side's interface publication (males before the slash,
females after). Messages are sent once the navigator's first publication
has come. --bind makes the connection from another local address (such as
127.0.0.2). The program ends after S seconds (default 2) or N received
messages, and exits 1 when it could not connect.

--identity FILE authenticates first, in both directions: FILE describes
this client as tools/pxnconfig describes the navigator ("[own]" the
attributes the client presents, "[peer NAME]" with "key" or "key-hex" the
navigator it accepts and the attributes it knows it by). The messages given
are sent once the navigator has accepted the client and the client the
navigator; the program exits 3 when authentication failed.

Usable as a module too: Client, Authenticator, frame(), publication(),
parse_publication(), and the messages of a peer's side of the settings,
feature, call-control and HID report services (set_setting(),
get_setting(), parse_setting_value(), set_feature_state(),
parse_feature_state(), call_control(), parse_call_control(),
hid_register_device(), hid_keys(), hid_relative(), hid_absolute()).
"""

import argparse
import hashlib
import hmac
import os
import socket
import struct
import sys
import time

AUTHENTICATION = 67
REQUEST, CHALLENGE, RESPONSE, RESULT, ABORT = 1, 2, 3, 4, 5

END, ESC, ESC_END, ESC_ESC = 0xC0, 0xDB, 0xDC, 0xDD


def frame(message):
    """One message as a SLIP frame: END, the bytes with END and ESC escaped, END."""
    out = bytearray([END])
    for b in message:
        if b == END:
            out += bytes([ESC, ESC_END])
        elif b == ESC:
            out += bytes([ESC, ESC_ESC])
        else:
            out.append(b)
    out.append(END)
    return bytes(out)


class Deframer:
    """Cuts a received byte stream into messages; empty frames give none,
    ESC followed by anything but the two codes drops that byte."""

    def __init__(self):
        self.collected = bytearray()
        self.escape = False

    def feed(self, data):
        messages = []
        for b in data:
            if b == END:
                if self.collected:
                    messages.append(bytes(self.collected))
                    self.collected = bytearray()
            elif b == ESC:
                self.escape = True
            elif self.escape:
                self.escape = False
                if b == ESC_END:
                    self.collected.append(END)
                elif b == ESC_ESC:
                    self.collected.append(ESC)
            else:
                self.collected.append(b)
        return messages


def publication(males, females):
    """The interface publication (interface 1, method 1) with both lists."""
    out = struct.pack("<HBB", 1, 1, len(males)) + b"".join(struct.pack("<H", n) for n in males)
    return out + struct.pack("<B", len(females)) + b"".join(struct.pack("<H", n) for n in females)


def parse_publication(message):
    """(males, females) of a publication, or None for another message."""
    if len(message) < 5 or message[:3] != b"\x01\x00\x01":
        return None
    at = 3
    lists = []
    for _ in range(2):
        if at >= len(message):
            return None
        count = message[at]
        at += 1
        if at + 2 * count > len(message):
            return None
        lists.append(list(struct.unpack_from("<%dH" % count, message, at)))
        at += 2 * count
    return lists[0], lists[1]


def describe(message):
    lists = parse_publication(message)
    if lists is not None:
        return "publication: males %s females %s" % (lists[0], lists[1])
    if len(message) < 3:
        return "message of %d bytes: %s" % (len(message), message.hex(" "))
    interface, method = struct.unpack_from("<HB", message)
    return "message: interface %d method %d arguments %s" % (interface, method, message[3:].hex(" ") or "-")


class Client:
    def __init__(self, host="127.0.0.1", port=3000, bind=None, timeout=5.0):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if bind:
            self.sock.bind((bind, 0))
        self.sock.settimeout(timeout)
        self.sock.connect((host, port))
        self.deframer = Deframer()
        self.pending = []
        self.raw = bytearray()
        self.closed = False

    def send_message(self, message):
        self.sock.sendall(frame(message))

    def send_raw(self, data):
        self.sock.sendall(data)

    def read_message(self, timeout=5.0):
        """The next message, or None on time-out or when the navigator closed."""
        deadline = time.monotonic() + timeout
        while not self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or self.closed:
                return None
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return None
            except OSError:
                self.closed = True
                return None
            if not data:
                self.closed = True
                return None
            self.raw += data
            self.pending += self.deframer.feed(data)
        return self.pending.pop(0)

    def close(self):
        self.sock.close()


def text(data):
    """A 16-bit-length text."""
    return struct.pack("<H", len(data)) + data


def attributes(pairs):
    """A list of {name, value} texts."""
    return bytes([len(pairs)]) + b"".join(text(n.encode()) + text(v.encode()) for n, v in pairs)


def parse_attributes(message, at):
    """(pairs, offset after them); raises ValueError when cut short."""
    if at >= len(message):
        raise ValueError("no attribute count")
    count = message[at]
    at += 1
    pairs = []
    for _ in range(count):
        texts = []
        for _ in range(2):
            if at + 2 > len(message):
                raise ValueError("cut-off text length")
            length = struct.unpack_from("<H", message, at)[0]
            at += 2
            if length > 1020 or at + length > len(message):
                raise ValueError("text length %d" % length)
            texts.append(message[at:at + length].decode("utf-8", "replace"))
            at += length
        pairs.append(tuple(texts))
    return pairs, at


def request_authentication(pairs):
    return struct.pack("<HB", AUTHENTICATION, REQUEST) + attributes(pairs)


def challenge(pairs, nonce):
    return struct.pack("<HB", AUTHENTICATION, CHALLENGE) + attributes(pairs) + nonce


def response(nonce, digest):
    return struct.pack("<HB", AUTHENTICATION, RESPONSE) + nonce + digest


def result(code):
    return struct.pack("<HBB", AUTHENTICATION, RESULT, code)


def abort(reason):
    return struct.pack("<HBB", AUTHENTICATION, ABORT, reason)


def digest(key, female_nonce, male_nonce):
    """The first ten bytes of HMAC-SHA-1 under the key of the female nonce
    followed by the male nonce."""
    return hmac.new(key, female_nonce + male_nonce, hashlib.sha1).digest()[:10]


def read_identity(path):
    """(own attributes, [(key, peer attributes)]) from a description file."""
    own, peers, current = [], [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("["):
                words = line.strip("[]").split()
                if words == ["own"]:
                    current = own
                elif words and words[0] == "peer":
                    peers.append([b"", []])
                    current = peers[-1]
                else:
                    raise ValueError("%s:%d: unknown section" % (path, number))
                continue
            name, sep, value = line.partition("=")
            if not sep or current is None:
                raise ValueError("%s:%d: expected name = value in a section" % (path, number))
            name, value = name.strip(), value.strip()
            if current is own:
                own.append((name, value))
            elif name == "key":
                current[0] = value.encode()
            elif name == "key-hex":
                current[0] = bytes.fromhex(value)
            else:
                current[1].append((name, value))
    return own, [tuple(p) for p in peers]


class Authenticator:
    """Both sides of the authentication exchange on one connection: this
    client's Male asks the navigator's Female, then answers the navigator's
    Male. feed() takes every received message; done is True once both
    directions have succeeded, failed holds why they did not."""

    def __init__(self, client, own, peers, nonce=None):
        self.client, self.own, self.peers = client, own, peers
        self.nonce = nonce or (lambda: os.urandom(8))
        self.key = None            # the navigator's key, found from its attributes
        self.male_state = "idle"   # towards the navigator's Female
        self.female_state = "idle" # towards the navigator's Male
        self.challenge = None
        self.results = []          # every result the navigator sent
        self.aborts = []           # every abort the navigator sent
        self.failed = None

    @property
    def done(self):
        return self.male_state == "accepted" and self.female_state == "accepted"

    def find_key(self, pairs):
        for key, known in self.peers:
            if known and all(p in pairs for p in known):
                return key
        return None

    def start(self):
        self.client.send_message(publication([AUTHENTICATION], [AUTHENTICATION]))
        self.client.send_message(request_authentication(self.own))
        self.male_state = "requested"

    def feed(self, message):
        """True when the message was the exchange's."""
        if len(message) < 3 or struct.unpack_from("<H", message)[0] != AUTHENTICATION:
            return False
        method = message[2]
        if method == CHALLENGE and self.male_state == "requested":
            pairs, at = parse_attributes(message, 3)
            female_nonce = message[at:at + 8]
            self.key = self.find_key(pairs)
            if self.key is None:
                self.client.send_message(abort(0))
                self.failed = "the navigator's attributes are not known: %s" % pairs
                self.male_state = "idle"
                return True
            male_nonce = self.nonce()
            self.client.send_message(response(male_nonce, digest(self.key, female_nonce, male_nonce)))
            self.male_state = "responded"
        elif method == RESULT:
            code = message[3]
            self.results.append(code)
            if code == 0 and self.male_state == "responded":
                self.male_state = "accepted"
            else:
                self.male_state = "idle"
                self.failed = "the navigator answered %d" % code
        elif method == REQUEST:
            pairs, _ = parse_attributes(message, 3)
            key = self.find_key(pairs)
            if key is None or self.female_state != "idle":
                self.client.send_message(result(2 if key is None else 1))
                self.failed = "the navigator's request was refused"
                return True
            self.key = key
            self.challenge = self.nonce()
            self.client.send_message(challenge(self.own, self.challenge))
            self.female_state = "challenged"
        elif method == RESPONSE and self.female_state == "challenged":
            male_nonce, received = message[3:11], message[11:21]
            good = hmac.compare_digest(received, digest(self.key, self.challenge, male_nonce))
            self.client.send_message(result(0 if good else 3))
            self.female_state = "accepted" if good else "idle"
            if not good:
                self.failed = "the navigator's digest did not match"
        elif method == ABORT:
            self.aborts.append(message[3] if len(message) > 3 else None)
            self.failed = "the navigator gave up"
        return True

    def run(self, seconds=30.0, on_other=None):
        """Runs the exchange to its end: True when both directions succeeded."""
        self.start()
        deadline = time.monotonic() + seconds
        while not self.done and self.failed is None and time.monotonic() < deadline:
            message = self.client.read_message(max(0.0, deadline - time.monotonic()))
            if message is None:
                if self.client.closed:
                    self.failed = "closed by the navigator"
                continue
            if not self.feed(message) and on_other:
                on_other(message)
        return self.done


# --- the services' messages: a peer's Male side of Settings (40) and
# Setting (80), Feature (68), CallControl (69) and HidReport (77).

SETTINGS, FEATURE, CALL_CONTROL, HID_REPORT, SETTING = 40, 68, 69, 77, 80
NO_VALUE, BOOL, INTEGER, TEXT = 0, 1, 2, 3


def setting_value(kind, value):
    """A TSettingValue: the kind byte, then a bool byte, an int32 or a short text."""
    if kind == BOOL:
        return struct.pack("<BB", kind, 1 if value else 0)
    if kind == INTEGER:
        return struct.pack("<Bi", kind, value)
    if kind == TEXT:
        data = value.encode() if isinstance(value, str) else value
        return struct.pack("<BB", kind, len(data)) + data
    return struct.pack("<B", kind)


def set_setting(request, setting, kind, value, interface=SETTINGS):
    return struct.pack("<HBBI", interface, 5, request, setting) + setting_value(kind, value)


def get_setting(request, setting, interface=SETTINGS):
    return struct.pack("<HBBI", interface, 6, request, setting)


def parse_setting_value(message):
    """(interface, request, setting, kind, value) of a SettingValue message,
    None for another message."""
    if len(message) < 9 or message[2] != 7:
        return None
    interface, _, request, setting, kind = struct.unpack_from("<HBBIB", message)
    value = None
    if kind == BOOL:
        value = message[9]
    elif kind == INTEGER:
        value = struct.unpack_from("<i", message, 9)[0]
    elif kind == TEXT:
        value = message[10:10 + message[9]]
    return interface, request, setting, kind, value


def set_feature_state(feature, state):
    return struct.pack("<HBIB", FEATURE, 1, feature, state)


def parse_feature_state(message):
    """(feature, state) of a FeatureState message, None for another."""
    if len(message) != 8 or struct.unpack_from("<HB", message) != (FEATURE, 0):
        return None
    return struct.unpack_from("<IB", message, 3)


def call_control(method, call, *rest):
    """A CallControl message of this side (the telephone): method 0 Call
    (address), 1 Accept, 2 Hangup (reason), 3 Release, 4 Hold, 5 SendTones
    (tones)."""
    out = struct.pack("<HBB", CALL_CONTROL, method, call)
    if method == 0:
        out += text(rest[0].encode())
    elif method == 2:
        out += bytes([rest[0]])
    elif method == 5:
        out += bytes([len(rest[0])]) + bytes(rest[0])
    return out


def parse_call_control(message):
    """(method, call, argument) of a CallControl message, None for another:
    the address of a Call, the reason of a Hangup, the tones of SendTones."""
    if len(message) < 4 or struct.unpack_from("<H", message)[0] != CALL_CONTROL:
        return None
    method, call = message[2], message[3]
    if method == 0:
        length = struct.unpack_from("<H", message, 4)[0]
        return method, call, message[6:6 + length].decode("utf-8", "replace")
    if method == 2:
        return method, call, message[4]
    if method == 5:
        return method, call, list(message[5:5 + message[4]])
    return method, call, None


def hid_register_device(device, usages, name=None):
    """RegisterDevice: usages as (usage, kind, values...) with one value for
    kinds 0 and 1 and three for kind 2."""
    out = struct.pack("<HBB", HID_REPORT, 1, device)
    out += b"\x00" if name is None else b"\x01" + text(name.encode())
    out += bytes([len(usages)])
    for usage in usages:
        out += struct.pack("<BB", usage[0], usage[1]) + b"".join(struct.pack("<H", v) for v in usage[2:])
    return out


def hid_unregister_device(device):
    return struct.pack("<HBB", HID_REPORT, 2, device)


def hid_keys(device, usage, keys, modifiers=0):
    return struct.pack("<HBBBBB", HID_REPORT, 3, device, usage, 0, len(keys)) + \
        b"".join(struct.pack("<H", k) for k in keys) + bytes([modifiers])


def hid_relative(device, usage, buttons, dx, dy):
    return struct.pack("<HBBBBBBBbb", HID_REPORT, 3, device, usage, 1, buttons, 0, 0, dx, dy)


def hid_absolute(device, usage, state, x, y):
    return struct.pack("<HBBBBBHH", HID_REPORT, 3, device, usage, 2, state, x, y)


def parse_lists(text):
    males, _, females = text.partition("/")
    to_list = lambda part: [int(n) for n in part.split(",") if n.strip()]
    return to_list(males), to_list(females)


def main(argv):
    parser = argparse.ArgumentParser(description="A peer of the navigator's inter-process services.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=3000)
    parser.add_argument("--bind", help="the local address to connect from")
    parser.add_argument("--seconds", type=float, default=2.0)
    parser.add_argument("--count", type=int, default=0, help="stop after this many messages")
    parser.add_argument("--raw", action="store_true", help="print the received bytes as they came")
    parser.add_argument("--send", action="append", default=[], help="a message in hexadecimal")
    parser.add_argument("--publish", action="append", default=[], help="males/females, comma-separated")
    parser.add_argument("--identity", help="authenticate first with the identities of this file")
    args = parser.parse_args(argv)
    try:
        outgoing = [bytes.fromhex(text) for text in args.send]
        outgoing += [publication(*parse_lists(text)) for text in args.publish]
    except ValueError as error:
        print("ipcclient: %s" % error, file=sys.stderr)
        return 2
    try:
        client = Client(args.host, args.port, args.bind)
    except OSError as error:
        print("ipcclient: cannot connect to %s:%d: %s" % (args.host, args.port, error), file=sys.stderr)
        return 1
    received = 0
    deadline = time.monotonic() + args.seconds
    sent = False
    if args.identity:
        try:
            own, peers = read_identity(args.identity)
        except (OSError, ValueError) as error:
            print("ipcclient: %s" % error, file=sys.stderr)
            return 2
        authenticator = Authenticator(client, own, peers)
        if not authenticator.run(args.seconds, lambda message: print(describe(message))):
            print("authentication failed: %s" % (authenticator.failed or "no answer in time"))
            client.close()
            return 3
        print("authenticated in both directions")
        sys.stdout.flush()
        for message in outgoing:
            client.send_message(message)
        sent = True
    while time.monotonic() < deadline and (not args.count or received < args.count):
        message = client.read_message(max(0.0, deadline - time.monotonic()))
        if message is None:
            if client.closed:
                print("closed by the navigator")
                break
            continue
        received += 1
        print(describe(message))
        if args.raw:
            print("  bytes: " + frame(message).hex(" "))
        sys.stdout.flush()
        if not sent:
            for message in outgoing:
                client.send_message(message)
            sent = True
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
