#!/usr/bin/env python3
"""Writes the navigator's reflection configuration file (pxn_config.tlv):
the identity the navigator presents to peers of its inter-process services,
and the identities of the peers it accepts, each with its shared key.

    pxnconfig.py DESCRIPTION OUTPUT

DESCRIPTION is a text file of sections; "#" starts a comment:

    [own]                  the navigator's own identity: the attributes it
    root = navigator       presents (name = value, in order; "root" first)

    [peer NAME]            one accepted peer (NAME is for people only)
    key = some secret      its key as text, or
    key-hex = 0a0b0c...    as hexadecimal bytes
    root = client          the attributes by which it is recognised; a peer
    app = mapper           must present every one of them, "root" among them

The file is a tree of tag-length-value elements (numbers in LEB128): an
identities element (11) holding identity pairs (15: id 13, name 20, value
21) and identities (12: id 13, 0 for the navigator's own, the key 23, the
ids of its pairs 22). Usable as a module too: encode(own, peers).
"""

import os
import sys

IDENTITIES, IDENTITY, ID, PAIR, NAME, VALUE, PAIRS, KEY = 11, 12, 13, 15, 20, 21, 22, 23
TYPED_STRING, TYPED_NUMBERS = 100, 101
MAX_STRING = 256


def number(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def container(tag, *content):
    body = b"".join(content)
    return number(tag) + number(len(body)) + body


def text(data):
    if len(data) > MAX_STRING:
        raise ValueError("a name, value or key of %d bytes (at most %d)" % (len(data), MAX_STRING))
    return number(TYPED_STRING) + number(len(data)) + data


def numbers(values):
    body = b"".join(number(v) for v in values)
    return number(TYPED_NUMBERS) + number(len(body)) + body


def value_element(tag, value):
    body = number(value)
    return number(tag) + number(len(body)) + body


def encode(own, peers):
    """own: [(name, value)], peers: [(key bytes, [(name, value)])] -> bytes."""
    ids = {}
    pairs = []
    for name, value in list(own) + [a for _, attributes in peers for a in attributes]:
        pair = (name.encode(), value.encode())
        if pair not in ids:
            ids[pair] = len(ids) + 1
            pairs.append(container(PAIR, value_element(ID, ids[pair]), container(NAME, text(pair[0])),
                                   container(VALUE, text(pair[1]))))

    def identity(number_, key, attributes):
        parts = [value_element(ID, number_)]
        if key is not None:
            parts.append(container(KEY, text(key)))
        parts.append(container(PAIRS, numbers([ids[(n.encode(), v.encode())] for n, v in attributes])))
        return container(IDENTITY, *parts)

    identities = [identity(0, None, own)]
    for index, (key, attributes) in enumerate(peers):
        if not key:
            raise ValueError("peer %d has no key" % (index + 1))
        if not any(name == "root" for name, _ in attributes):
            raise ValueError("peer %d has no root attribute: it could never be recognised" % (index + 1))
        identities.append(identity(index + 1, key, attributes))
    return container(IDENTITIES, *(pairs + identities))


def parse_description(lines):
    own, peers, current = [], [], None
    for number_, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("["):
            section = line.strip("[]").split()
            if section == ["own"]:
                current = own
            elif section and section[0] == "peer":
                peers.append([None, []])
                current = peers[-1]
            else:
                raise ValueError("line %d: unknown section %s" % (number_, line))
            continue
        name, sep, value = line.partition("=")
        if not sep or current is None:
            raise ValueError("line %d: expected name = value inside a section" % number_)
        name, value = name.strip(), value.strip()
        if current is not own and name in ("key", "key-hex"):
            current[0] = value.encode() if name == "key" else bytes.fromhex(value)
        elif current is own:
            own.append((name, value))
        else:
            current[1].append((name, value))
    return own, [(key, attributes) for key, attributes in peers]


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[0], encoding="utf-8") as f:
            own, peers = parse_description(f)
        data = encode(own, peers)
    except (OSError, ValueError) as error:
        print("pxnconfig: %s" % error, file=sys.stderr)
        return 1
    # The keys are in the file as they are: readable by its owner only, and
    # the navigator refuses a file that others may write.
    try:
        descriptor = os.open(argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        os.fchmod(descriptor, 0o600)
        with os.fdopen(descriptor, "wb") as f:
            f.write(data)
    except OSError as error:
        print("pxnconfig: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
