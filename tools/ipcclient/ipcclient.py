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

Usable as a module too: Client, frame(), publication(), parse_publication().
"""

import argparse
import socket
import struct
import sys
import time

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
