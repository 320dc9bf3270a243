#!/usr/bin/env python3
"""The Focus interface (70) for ipcclient: a Focus client that shows a screen
on the navigator (the host), and a remote Focus host to which the navigator's
own widget bridge sends its menu screens.

As a module: the message coding of both sides (client_* build what a client
sends, host_* what a host sends, parse() reads either). As a program it runs
one client session against the navigator after authenticating:

    focus.py --identity FILE [--port 3000] [--client 5] [--priority 20]
             [--template 10] [--control 1] [--caption TEXT] [--seconds 30]

and prints the navigator's answers and the events the user causes (a tap on
the screen's buttons) until the time is up.
"""

import argparse
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ipcclient as ipc  # noqa: E402

FOCUS = 70

# Client to host (the host implements them).
REGISTER_CLIENT, SET_PRIORITY, SELECT_TEMPLATE, SET_PROPERTY, SET_INDEXED_PROPERTY = 1, 5, 11, 13, 14
REMOVE_ALL_ITEMS, REMOVE_ITEM, COMMIT = 18, 19, 17
# Host to client.
REPLY, BACKGROUND_MODE, FULL_MODE, TEMPLATE, RAISE_EVENT, RAISE_INDEXED_EVENT = 127, 7, 8, 12, 15, 16


def value(kind, datum=0):
    """A typed value: (1 bool, 2 i8, 3 u8, 4 i16, 5 u16, 6 i32, 7 u32), datum."""
    formats = {1: "<B", 2: "<b", 3: "<B", 4: "<h", 5: "<H", 6: "<i", 7: "<I"}
    if kind in formats:
        return bytes([kind]) + struct.pack(formats[kind], datum)
    return bytes([kind])


def text_value(text):
    data = text.encode("utf-8")
    return bytes([8]) + struct.pack("<H", len(data)) + data


def _message(method, payload=b""):
    return struct.pack("<HB", FOCUS, method) + payload


def client_register(identifier):
    return _message(REGISTER_CLIENT, bytes([identifier]))


def client_priority(priority):
    return _message(SET_PRIORITY, bytes([priority]))


def client_select_template(session, template):
    return _message(SELECT_TEMPLATE, struct.pack("<BH", session, template))


def client_set_property(session, control, prop, coded_value):
    return _message(SET_PROPERTY, bytes([session, control, prop]) + coded_value)


def client_set_indexed_property(session, control, item, prop, coded_value):
    return _message(SET_INDEXED_PROPERTY, bytes([session, control, item, prop]) + coded_value)


def client_remove_all_items(session, control):
    return _message(REMOVE_ALL_ITEMS, bytes([session, control]))


def client_remove_item(session, control, item):
    return _message(REMOVE_ITEM, bytes([session, control, item]))


def client_commit(session):
    return _message(COMMIT, bytes([session]))


def host_reply(count, code):
    return _message(REPLY, struct.pack("<Hb", count, code))


def host_full_mode():
    return _message(FULL_MODE)


def host_background_mode():
    return _message(BACKGROUND_MODE)


def host_template(session, template):
    return _message(TEMPLATE, struct.pack("<BH", session, template))


def host_raise_event(session, control, event, coded_value=b"\x00"):
    return _message(RAISE_EVENT, bytes([session, control, event]) + coded_value)


def _read_value(data, at):
    kind = data[at]
    at += 1
    sizes = {1: ("<B", 1), 2: ("<b", 1), 3: ("<B", 1), 4: ("<h", 2), 5: ("<H", 2), 6: ("<i", 4), 7: ("<I", 4)}
    if kind in sizes:
        fmt, size = sizes[kind]
        return (kind, struct.unpack_from(fmt, data, at)[0]), at + size
    if kind == 8:
        (length,) = struct.unpack_from("<H", data, at)
        return (kind, data[at + 2:at + 2 + length].decode("utf-8", "replace")), at + 2 + length
    return (kind, None), at


def parse(message):
    """(method, arguments) of a Focus message of either side, or None for
    another interface. Arguments as a tuple; values as (type, datum)."""
    if len(message) < 3:
        return None
    interface, method = struct.unpack_from("<HB", message, 0)
    if interface != FOCUS:
        return None
    body = message[3:]
    try:
        if method in (REGISTER_CLIENT, SET_PRIORITY, COMMIT):
            return method, (body[0],)
        if method in (SELECT_TEMPLATE, TEMPLATE):
            return method, struct.unpack_from("<BH", body, 0)
        if method in (SET_PROPERTY, RAISE_EVENT):
            v, _ = _read_value(body, 3)
            return method, (body[0], body[1], body[2], v)
        if method in (SET_INDEXED_PROPERTY, RAISE_INDEXED_EVENT):
            v, _ = _read_value(body, 4)
            return method, (body[0], body[1], body[2], body[3], v)
        if method == REMOVE_ALL_ITEMS:
            return method, (body[0], body[1])
        if method == REMOVE_ITEM:
            return method, (body[0], body[1], body[2])
        if method == REPLY:
            return method, struct.unpack_from("<Hb", body, 0)
        if method in (FULL_MODE, BACKGROUND_MODE):
            return method, ()
    except (IndexError, struct.error):
        return method, None
    return method, None


NAMES = {REPLY: "Reply", BACKGROUND_MODE: "BackgroundMode", FULL_MODE: "FullMode", TEMPLATE: "Template",
         RAISE_EVENT: "RaiseEvent", RAISE_INDEXED_EVENT: "RaiseIndexedEvent"}


def main(argv):
    parser = argparse.ArgumentParser(description="A Focus client of the navigator.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=3000)
    parser.add_argument("--identity", required=True, help="the identities to authenticate with")
    parser.add_argument("--client", type=int, default=5)
    parser.add_argument("--priority", type=int, default=20)
    parser.add_argument("--template", type=int, default=10)
    parser.add_argument("--control", type=int, default=1)
    parser.add_argument("--caption", default="Hello from a Focus client")
    parser.add_argument("--seconds", type=float, default=30.0)
    args = parser.parse_args(argv)
    try:
        own, peers = ipc.read_identity(args.identity)
        client = ipc.Client(args.host, args.port)
    except (OSError, ValueError) as error:
        print("focus: %s" % error, file=sys.stderr)
        return 1
    authenticator = ipc.Authenticator(client, own, peers)
    if not authenticator.run(args.seconds, lambda message: None):
        print("authentication failed: %s" % (authenticator.failed or "no answer in time"))
        return 3
    client.send_message(ipc.publication([67, FOCUS], [67]))
    client.send_message(client_register(args.client))
    client.send_message(client_priority(args.priority))
    session = 1
    deadline = time.monotonic() + args.seconds
    while time.monotonic() < deadline:
        message = client.read_message(max(0.0, deadline - time.monotonic()))
        if message is None:
            if client.closed:
                break
            continue
        parsed = parse(message)
        if not parsed:
            continue
        method, arguments = parsed
        print("%s %s" % (NAMES.get(method, method), arguments))
        sys.stdout.flush()
        if method == FULL_MODE:
            client.send_message(client_select_template(session, args.template))
            client.send_message(client_set_property(session, args.control, 1, text_value(args.caption)))
            client.send_message(client_commit(session))
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
