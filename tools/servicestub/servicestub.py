#!/usr/bin/env python3
"""A local stand-in of the navigator's online services, on loopback only.

It answers what the device asks of the online services: the service
directory, the logon that hands out the session key, the signed service
queries of every service (their signature checked) with canned answers of
the push-channel control, message, weather and fuel-price services, raw
downloads, the back end (its directory and its tagged requests), and the
push channel's TCP server. Its wire codecs (XMsg with the fixed Huffman
code, binary tagged messages, file wrappers, Blowfish, the signature, the
logon body, the back end's cipher and compression) are its own, written
from the message formats, so that a fault in the navigator's codecs does
not hide behind the same fault here.

    servicestub.py [--port N] [--port-file FILE] [--service-key KEY]
                   [--session-key KEY] [--token-key KEY] [--prelogin-key KEY]
                   [--push-interval S] [--sim FILE] [--traffic NAME,KEY]
                   [--log FILE] [--write-pi-words FILE]

--port 0 (the default) takes a free port; the port is printed on the first
line of standard output ("servicestub listening on 127.0.0.1:PORT (push
127.0.0.1:PUSHPORT)") and written to --port-file when given. Point the
navigator at it with a "servicediscovery.txt" in its data folder holding
the two lines "127.0.0.1:PORT" and "/proxy/directory.php" (and an
"ambroskdiscovery.txt" with "127.0.0.1:PORT" and "/services/directory.php"
for the back end). The push server listens on a free port of its own; the
directory names it (block ROUTER2, key ROUTER).

Keys (docs/formats/online-services.md): --service-key is the key the device
reads from "servicekey.txt" (it enciphers the logon body, the session key
handed out, and the push hello); --token-key and --prelogin-key are the back
end's two keys (the second and third lines of that file). A logon body that
does not decipher with --service-key into the unit's id (no key given, or
another one than the device's) is refused with XMsg status 403 and logged
as "logon body does not decipher". The logon hands
out --session-key, or a new key when none is given; signatures are checked
against the key handed out last, with the identity in --sim, the same
"Mobility.sim" file the navigator reads (section GPRS: MUID, IMEI, ICCID,
OPERATOR).

Canned answers: "pr/gpid" the push id 4711 and --push-interval (60; 0 leaves
the interval out); "mr/gnm" the mailbox rows after the newest id the device
names; "w2/gwl" five days of weather at the point asked; "fp/gfld" and
"fp/gfl2" status 0 with a fuel-price file (dated or not) for the area;
"sc/brc" the safety-camera reports of the posted request form, logged as
"camera_reports" and answered with their count (a form that does not decode
gets status 400); every
other signed query status 200 without arguments (401 when the signature
does not hold). The back end answers a login with a new session token and
every other command with an acknowledgement; every request it is sent is
logged with a "summary": the flag byte, the body's length as sent and
plain, and per envelope "[command/cipher/ok arguments]".

Control endpoints (for tests and for trying faults by hand), under /_stub/:
  GET  log               every request so far, one JSON object a line
  POST reset             forget the log and the queued answers
  POST answers           queue answers (a JSON list) for the next requests
  POST identity          the device identity signatures are checked with, as
                         {"MUID": ..., "IMEI": ..., "ICCID": ..., "OPERATOR": ...}
                         (instead of the --sim file's)
  POST messages          the mailbox: a JSON list of rows [id, type, sender,
                         URL-encoded text, time]
  POST scripts           service scripts by name, {"NAME": {"text": "...",
                         "check_delta": 0, "arguments": 2}}: a signed "dd" or
                         "odp" query whose command is NAME is answered with
                         the text and its check word (docs/formats/
                         service-scripts.md), the word off by check_delta
  POST scripts/password  {"text": answer}: {"plain": the password typed, or null}
  POST content           parts of the content services' catalogue and files
                         (maps, points of interest, voices, schemes, versions;
                         see content_catalogue)
  POST push/frame        send {"code": N, "text": "..." or "hex": "..."} as one
                         frame ("length" overrides the length byte)
  POST push/keepalive    send one keep-alive byte {"byte": 0..3}
  POST push/answer       answer the next hellos with {"byte": N} (null: 0 when
                         the hello holds, else 1)
  POST push/drop         close the push connection
  GET  push/state        {"connections": N, "open": true|false}
  POST backend/answers   queue tagged replies (JSON), one per envelope
  POST backend/messages  queue server messages behind the next reply
  POST backend/zlib      true: replies go compressed (flag 0x10)
  POST backend/message   {"text": "..."}: what the message service (command 9
                         of kind 1) answers, as {1: 9, 6: {16: text}}; null
                         (the start) answers the acknowledgement
  POST traffic          the traffic state (JSON, merged): the online service's
                         versions, rows, details and road-condition grid, the
                         back end's incidents ("backend", "backend_details")
  POST traffic/backend-push  {"sequence": N (the next one when left out),
                         "incidents": [...]}: a numbered traffic message of
                         kind 7 behind the next reply
  POST roadconditions/backend-push  the grid as a road-condition message of
                         kind 5 behind the next reply
  POST codec/<form>/make a message from JSON: xmsg-reply, tagged, wrapper
  POST codec/<form>/echo the body decoded and written again by this stub's
                         codecs (header X-Stub-Decoded: the decoded JSON)
  POST codec/xmsg-request/echo  likewise for the XMsg request form
  POST codec/blowfish    {"key": "...", "hex": "..."}: the bytes, zero-padded to
                         whole blocks, enciphered by this stub's Blowfish (hex)

An answer is a JSON object; every key is optional:
  {"path": "/svc/logon", "m": "gnm",
   "xmsg": {"status": 200, "args": [...], "coded": false, "trailer": [0,0,0]},
   "tagged": {...}, "flag": 0, "body_hex": "...", "http_status": 503,
   "content_length": 10**12, "cut": 17, "delay_ms": 1500, "stall_ms": 60000,
   "pace_ms": 50, "chunk": 512, "close": true}
"path" (a prefix of the request's path) and "m" (its command) say which
request takes the answer; an answer without them takes the next request.
  {"xmsg": {"status": 200, "args": [...], "coded": false, "trailer": [0,0,0]},
   "body_hex": "...", "http_status": 503, "content_length": 10**12,
   "cut": 17, "delay_ms": 1500, "stall_ms": 60000, "close": true}
Local search (the back end's command 16 at the directory's LOCALSEARCH
address): a POST whose body is a zero byte and the tagged request
{1: 16, 2: identity, 3: {5: 4, 16: arguments}} is answered from the places
of --places FILE (JSON lines {"id", "name", "lon", "lat", "phone",
"address", "rating", "sponsored", "category"}, coordinates in 1/100,000
degree): a search (arguments {0: 1, 2: text, 5: count, 6: first, 7: lat,
8: lon, ...}) finds the places whose name or category holds the text,
nearest first; a details request ({0: 2, 2: key}) answers the phones and a
provider section of the place the key ends with. A search text
"error:CODE" answers the error payload with that code; "made:TOTAL[:MAX]"
answers made-up places ("Place N", rating 90, spread northwards from the
harbour) from a set of TOTAL, at most MAX in one reply.
Traffic on the back end (kind 7): a call with areas ({5: 7, 16: {3: [...]}})
is answered with the incidents as the next numbered message {1: 16, 6: {5:
7, 16: {1: sequence, 2: [incidents]}}}, a call with a number ({16: {10: N}})
with that incident's details; opening the session of kind 7 starts the
numbering at 1 again, opening the one of kind 5 (road conditions) pushes the
grid behind the reply.
The same local search reaches the back end (POST /backend) as command 16
of kind 4, its arguments enciphered like every other call's; the reply is
the table {1: 16, 6: {5: 4, 16: payload}}.

"cut" sends only that many bytes of the body (the announced length kept)
and closes; "pace_ms" sends the body in pieces of "chunk" bytes (1024)
with that pause after each; "stall_ms" sends the headers and stops for that long; "close"
closes without any reply. XMsg arguments are {"t": TYPE, ...} with TYPE one
of bool, int, string, list, table, mime, xml, buffer, location. Tagged
values are null, true/false, {"int": n}, {"text": s}, {"buf": hex},
{"table": [[key, value], ...]} and {"list": [...]}.
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import socket
import socketserver
import struct
import sys
import threading
import time
import urllib.parse
import zlib

# ---------------------------------------------------------------------------
# The XMsg Huffman code: 256 code lengths, canonical, longest codes smallest.

CODE_LENGTHS = [
    4, 8, 11, 11, 11, 11, 8, 6, 7, 5, 7, 11, 11, 11, 10, 10,
    10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11,
    4, 11, 10, 11, 11, 11, 11, 11, 8, 8, 11, 7, 11, 6, 9, 8,
    4, 4, 5, 5, 5, 5, 5, 5, 5, 6, 9, 11, 7, 11, 7, 11,
    12, 8, 10, 9, 9, 10, 11, 10, 9, 11, 11, 10, 9, 9, 7, 5,
    9, 11, 9, 8, 10, 10, 9, 10, 11, 11, 10, 11, 11, 11, 12, 11,
    11, 6, 7, 8, 7, 5, 9, 8, 8, 6, 10, 9, 7, 8, 6, 7,
    8, 11, 6, 7, 6, 8, 8, 9, 6, 9, 10, 10, 10, 10, 10, 10,
    10, 10, 11, 10, 11, 12, 11, 11, 12, 12, 10, 11, 11, 11, 11, 11,
    11, 11, 11, 11, 10, 11, 11, 10, 9, 10, 10, 10, 10, 10, 10, 10,
    10, 11, 10, 10, 11, 11, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11,
    10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 12, 11, 11, 11, 11,
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 10, 10, 10, 10,
    10, 11, 11, 10, 10, 11, 11, 11, 10, 10, 10, 10, 9, 10, 10, 10,
    10, 10, 10, 11, 10, 10, 11, 10, 10, 10, 10, 10, 11, 11, 10, 11,
    11, 11, 11, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 12, 11, 9,
]


def _make_codes():
    order = sorted(range(256), key=lambda b: (-CODE_LENGTHS[b], b))
    codes = {}
    code, previous = 0, None
    for b in order:
        length = CODE_LENGTHS[b]
        if previous is not None:
            code = (code + 1) >> (previous - length)
        codes[b] = (code, length)
        previous = length
    by_bits = {(c, n): b for b, (c, n) in codes.items()}
    return codes, by_bits


CODES, SYMBOL_OF = _make_codes()


def huffman_encode(plain):
    out = bytearray(len(plain).to_bytes(4, 'big'))
    bits = ''.join(format(CODES[b][0], '0%db' % CODES[b][1]) for b in plain)
    whole, rest = divmod(len(bits), 8)
    for i in range(whole):
        out.append(int(bits[8 * i:8 * i + 8], 2))
    out.append(int(bits[8 * whole:].ljust(8, '0'), 2))
    if plain:
        e = rest + 12 - CODES[plain[-1]][1] - 8
        if e > 0:
            out += bytes((e + 7) // 8)
    return bytes(out)


def huffman_decode(data, pos):
    """The plain bytes of a coded stream at data[pos:], and the position
    after the coder's whole ending."""
    if len(data) < pos + 4:
        raise ValueError('cut count')
    count = int.from_bytes(data[pos:pos + 4], 'big')
    bits = ''.join(format(b, '08b') for b in data[pos + 4:])
    out = bytearray()
    at = 0
    last = 0
    for _ in range(count):
        for n in range(4, 13):
            key = (int(bits[at:at + n], 2), n) if at + n <= len(bits) else None
            if key in SYMBOL_OF:
                out.append(SYMBOL_OF[key])
                at += n
                last = n
                break
        else:
            raise ValueError('coded bits run out')
    ending = 1 + (max(0, (at % 8) + 12 - last - 8) + 7) // 8 if count else 1
    end = pos + 4 + at // 8 + ending
    if end > len(data):
        raise ValueError('cut ending')
    return bytes(out), end


# ---------------------------------------------------------------------------
# XMsg arguments and messages, as JSON-friendly dictionaries.

TYPE_DIGITS = {'bool': 0, 'int': 1, 'string': 2, 'list': 3, 'table': 4, 'mime': 5, 'xml': 6,
               'buffer': 7, 'location': 8}
TYPE_NAMES = {v: k for k, v in TYPE_DIGITS.items()}


def field(value, width):
    text = str(value).encode()
    if len(text) > width:
        raise ValueError('%r does not fit %d columns' % (value, width))
    return text.ljust(width, b' ')


def read_field(data, pos, width):
    raw = data[pos:pos + width]
    if len(raw) < width:
        raise ValueError('cut field')
    text = raw.decode('latin-1').lstrip(' \t')
    sign = 1
    if text[:1] in '+-' and text[:1]:
        sign = -1 if text[0] == '-' else 1
        text = text[1:]
    digits = ''
    for c in text:
        if not c.isdigit():
            break
        digits += c
    value = sign * int(digits) if digits else 0
    if value == 0 and not chr(raw[0]).isdigit():
        raise ValueError('a zero field that does not start with a digit')
    return value


def _bytes_of(arg, key='v'):
    if 'hex' in arg:
        return bytes.fromhex(arg['hex'])
    value = arg.get(key, '')
    return value.encode('latin-1') if isinstance(value, str) else bytes(value)


def encode_argument(arg):
    kind = arg['t']
    digit = str(TYPE_DIGITS[kind]).encode()
    if kind == 'bool':
        return digit + (b'1' if arg.get('v') else b'0')
    if kind == 'int':
        return digit + field(int(arg['v']), 12)
    if kind in ('string', 'xml'):
        data = _bytes_of(arg)
        return digit + field(len(data), 6) + data
    if kind in ('list', 'location'):
        sep = arg.get('sep', ',').encode('latin-1')
        items = arg['v'] if kind == 'list' else [str(arg['x']), str(arg['y'])] + list(arg.get('more', []))
        data = sep.join(i.encode('latin-1') for i in items)
        return digit + sep + field(len(data), 6) + data
    if kind == 'table':
        col = arg.get('col', '\t').encode('latin-1')
        row = arg.get('row', '\n').encode('latin-1')
        data = row.join(col.join(c.encode('latin-1') for c in r) for r in arg['v'])
        return digit + col + row + field(len(data), 6) + data
    if kind == 'mime':
        text = arg.get('text', '').encode('latin-1')
        content = _bytes_of(arg, 'content') if 'content_hex' not in arg else bytes.fromhex(arg['content_hex'])
        return digit + field(len(text), 6) + text + field(len(content), 8) + content
    if kind == 'buffer':
        data = _bytes_of(arg)
        return digit + field(len(data), 8) + data
    raise ValueError('unknown type ' + kind)


def decode_argument(data, pos):
    if pos >= len(data):
        raise ValueError('cut argument')
    digit = data[pos] - 0x30
    if digit not in TYPE_NAMES:
        raise ValueError('bad type digit')
    kind = TYPE_NAMES[digit]
    pos += 1

    def take(n):
        nonlocal pos
        if n < 0 or pos + n > len(data):
            raise ValueError('cut data')
        chunk = data[pos:pos + n]
        pos += n
        return chunk

    if kind == 'bool':
        return {'t': kind, 'v': take(1) == b'1'}, pos
    if kind == 'int':
        value = read_field(data, pos, 12)
        pos += 12
        return {'t': kind, 'v': value}, pos
    if kind in ('string', 'xml'):
        n = read_field(data, pos, 6)
        pos += 6
        return {'t': kind, 'hex': take(n).hex()}, pos
    if kind in ('list', 'location'):
        sep = take(1)
        n = read_field(data, pos, 6)
        pos += 6
        raw = take(n)
        items = [i.decode('latin-1') for i in raw.split(sep)] if raw else []
        if kind == 'list':
            return {'t': kind, 'sep': sep.decode('latin-1'), 'v': items}, pos
        return {'t': kind, 'sep': sep.decode('latin-1'), 'x': int(items[0]), 'y': int(items[1]),
                'more': items[2:]}, pos
    if kind == 'table':
        col, row = take(1), take(1)
        n = read_field(data, pos, 6)
        pos += 6
        raw = take(n)
        rows = [[c.decode('latin-1') for c in r.split(col)] for r in raw.split(row)] if raw else []
        return {'t': kind, 'col': col.decode('latin-1'), 'row': row.decode('latin-1'), 'v': rows}, pos
    if kind == 'mime':
        n = read_field(data, pos, 6)
        pos += 6
        text = take(n)
        m = read_field(data, pos, 8)
        pos += 8
        return {'t': kind, 'text': text.decode('latin-1'), 'content_hex': take(m).hex()}, pos
    n = read_field(data, pos, 8)
    pos += 8
    return {'t': kind, 'hex': take(n).hex()}, pos


def encode_reply(status=200, args=(), coded=False, trailer=(0, 0, 0)):
    body = b''.join(encode_argument(a) for a in args)
    plain = field(8 + len(body), 8) + field(status, 4) + field(len(args), 4) + body
    with_trailer = any(trailer)
    tail = b''.join(field(v, 12) for v in trailer) if with_trailer else b''
    if coded:
        return (b'B' if with_trailer else b'A') + huffman_encode(plain) + tail
    return (b'C' if with_trailer else b'') + plain + tail


def decode_reply(data):
    data = bytes(data)
    marker = data[:1]
    trailer = marker in (b'B', b'C')
    coded = marker in (b'A', b'B')
    if coded:
        plain, after = huffman_decode(data, 1)
    else:
        start = 1 if marker == b'C' else 0
        plain, after = data[start:], None
    length = read_field(plain, 0, 8)
    if length < 8:
        raise ValueError('length below 8')
    status = read_field(plain, 8, 4)
    count = read_field(plain, 12, 4)
    if count < 0 or count > 32:
        raise ValueError('argument count')
    pos = 16
    args = []
    for _ in range(count):
        arg, pos = decode_argument(plain, pos)
        args.append(arg)
    values = [0, 0, 0]
    if trailer:
        rest, at = (data, after) if coded else (plain, pos)
        values = [read_field(rest, at + 12 * i, 12) for i in range(3)]
    return {'status': status, 'args': args, 'coded': coded, 'trailer': values}


def decode_request_form(data):
    """The request form the device writes (the stored camera reports)."""
    data = bytes(data)
    coded = data[:1] == b'A'
    if coded:
        plain, end = huffman_decode(data, 1)
        if data[end:end + 1] != b'1':
            raise ValueError('coded request form without its closing "1"')
    else:
        plain = data
    length = read_field(plain, 0, 8)
    pos = 8
    texts = []
    kind = None
    for i in range(5):
        if i == 3:
            kind = 'LOGS'.index(chr(plain[pos])) + 1
            pos += 1
        n = read_field(plain, pos, 6)
        texts.append(plain[pos + 6:pos + 6 + n].decode('latin-1'))
        pos += 6 + n
    count = read_field(plain, pos, 4)
    pos += 4
    args = []
    for _ in range(count):
        arg, pos = decode_argument(plain, pos)
        args.append(arg)
    if length != len(plain) - 8:
        raise ValueError('length field %d, message %d' % (length, len(plain) - 8))
    return {'texts': texts, 'kind': kind, 'args': args, 'coded': coded}


def encode_request_form(texts, kind, args, coded=False):
    body = b''.join(encode_argument(a) for a in args)
    encoded = [t.encode('latin-1') for t in texts]
    parts = [field(len(t), 6) + t for t in encoded]
    plain_wo = parts[0] + parts[1] + parts[2] + b'LOGS'[kind - 1:kind] + parts[3] + parts[4] + field(len(args), 4) + body
    plain = field(len(plain_wo), 8) + plain_wo
    return b'A' + huffman_encode(plain) + b'1' if coded else plain


# ---------------------------------------------------------------------------
# Binary tagged messages as JSON: null, true/false, {"int": n, "w": bytes},
# {"text": s}, {"buf": hex}, {"table": [[key, value], ...]}, {"list": [...]}.

def tagged_encode(value, key=None):
    out = bytearray() if key is None else bytearray([key])
    if value is None:
        out.append(0x0F)
    elif value is True or value is False:
        out.append(0xC1 if value else 0xC0)
    elif 'int' in value:
        n = value['int']
        width = value.get('w')
        magnitude = -n if n < 0 else n
        if width is None:
            width = 1 if magnitude <= 255 else 2 if magnitude <= 65535 else 4 if -2**31 <= n < 2**31 else 8
        tag = {1: 0xC2, 2: 0xC4, 4: 0xC6, 8: 0xC8}[width] | (1 if n < 0 else 0)
        out.append(tag)
        out += magnitude.to_bytes(width, 'big')
    elif 'text' in value:
        data = value['text'].encode('utf-8')[:16383]
        out += bytes([0x40 | (len(data) >> 8), len(data) & 0xFF]) + data
    elif 'buf' in value:
        data = bytes.fromhex(value['buf'])
        if len(data) > 16383:
            raise ValueError('buffer too long for 14 bits')
        out += bytes([0x80 | (len(data) >> 8), len(data) & 0xFF]) + data
    else:
        table = 'table' in value
        items = value['table'] if table else value['list']
        n = len(items)
        base = 0x10 if table else 0x20
        out += bytes([base | n]) if n < 8 else bytes([base | 8 | (n >> 8), n & 0xFF])
        for item in items:
            out += tagged_encode(item[1], item[0]) if table else tagged_encode(item)
    return bytes(out)


def tagged_decode(data, pos=0, keyed=False, depth=0):
    def need(n):
        if pos + n > len(data):
            raise ValueError('cut tagged value')
    key = None
    if keyed:
        need(1)
        key = data[pos]
        pos += 1
    need(1)
    tag = data[pos]
    pos += 1
    if tag == 0x0F:
        value = None
    elif tag in (0xC0, 0xC1):
        value = tag == 0xC1
    elif 0xC2 <= tag <= 0xC9:
        width = 1 << ((tag - 0xC2) // 2)
        need(width)
        magnitude = int.from_bytes(data[pos:pos + width], 'big')
        pos += width
        value = {'int': -magnitude if tag & 1 else magnitude, 'w': width}
    elif 0x40 <= tag <= 0xBF:
        need(1)
        n = ((tag & 0x3F) << 8) | data[pos]
        pos += 1
        need(n)
        raw = data[pos:pos + n]
        pos += n
        value = {'text': raw.decode('utf-8', 'replace')} if tag < 0x80 else {'buf': raw.hex()}
    elif 0x10 <= tag <= 0x2F:
        if depth >= 64:
            raise ValueError('nested too deep')
        table = tag < 0x20
        n = tag & 7
        if tag & 8:
            need(1)
            n = (n << 8) | data[pos]
            pos += 1
        items = []
        for _ in range(n):
            item, pos, item_key = tagged_decode(data, pos, table, depth + 1)
            items.append([item_key, item] if table else item)
        value = {'table': items} if table else {'list': items}
    else:
        raise ValueError('bad tag 0x%02X' % tag)
    return value, pos, key


# ---------------------------------------------------------------------------
# File wrappers: a little-endian header of the files that follow it.

def crc32_posix(data):
    register = 0
    for b in data:
        register ^= b << 24
        for _ in range(8):
            register = ((register << 1) ^ 0x04C11DB7) if register & 0x80000000 else register << 1
            register &= 0xFFFFFFFF
    return register ^ 0xFFFFFFFF


def wrapper_encode(files, flags=0):
    """files: [(name, bytes)] -> header and contents."""
    entries = b''
    for name, content in files:
        raw = name.encode('latin-1')
        entries += len(content).to_bytes(4, 'little') + crc32_posix(content).to_bytes(4, 'little') + bytes([len(raw)]) + raw
    header_size = 12 + len(entries) + 1
    total = header_size + sum(len(c) for _, c in files)
    head = (total.to_bytes(4, 'little') + header_size.to_bytes(2, 'little') + flags.to_bytes(4, 'little') +
            len(files).to_bytes(2, 'little') + entries)
    checksum = 0
    for b in head:
        checksum ^= b
    return head + bytes([checksum]) + b''.join(c for _, c in files)


def wrapper_decode(data):
    header_size = int.from_bytes(data[4:6], 'little')
    if len(data) < header_size or header_size < 13:
        raise ValueError('cut header')
    count = int.from_bytes(data[10:12], 'little')
    pos = 12
    entries = []
    for _ in range(count):
        size = int.from_bytes(data[pos:pos + 4], 'little')
        crc = int.from_bytes(data[pos + 4:pos + 8], 'little')
        n = data[pos + 8]
        entries.append({'name': data[pos + 9:pos + 9 + n].decode('latin-1'), 'size': size, 'crc': crc})
        pos += 9 + n
    checksum = 0
    for b in data[:pos]:
        checksum ^= b
    if pos != header_size - 1 or data[pos] != checksum:
        raise ValueError('checksum')
    return {'total': int.from_bytes(data[0:4], 'little'), 'header': header_size,
            'flags': int.from_bytes(data[6:10], 'little'), 'entries': entries}


# ---------------------------------------------------------------------------
# Blowfish (big-endian words, ECB), its tables made from the hexadecimal
# digits of pi.

def _pi_hex_words(count):
    digits = count * 8 + 8
    bits = 4 * digits + 64
    one = 1 << bits

    def arctan_inverse(x):
        total, term, n, sign = 0, one // x, 1, 1
        x2 = x * x
        while term:
            total += sign * (term // n)
            term //= x2
            n += 2
            sign = -sign
        return total

    pi = 16 * arctan_inverse(5) - 4 * arctan_inverse(239)
    fraction = pi - 3 * one
    text = format(fraction >> (bits - 4 * digits), '0%dx' % digits)
    return [int(text[8 * i:8 * i + 8], 16) for i in range(count)]


_PI_WORDS = 18 + 4 * 256
# The words are computed once into this file beside the stand-in (written by
# --write-pi-words): computing them took half of every start.
_PI_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pi_words.txt')


def pi_words_text():
    words = _pi_hex_words(_PI_WORDS)
    return ''.join('%s\n' % ' '.join('%08x' % w for w in words[i:i + 8]) for i in range(0, len(words), 8))


def _load_pi_words(path):
    try:
        with open(path, encoding='ascii') as f:
            fields = f.read().split()
    except (OSError, ValueError) as e:
        raise SystemExit('servicestub: cannot read the cipher tables %s (%s); remake them with --write-pi-words'
                         % (path, e))
    if len(fields) != _PI_WORDS or any(len(x) != 8 or x.strip('0123456789abcdef') for x in fields):
        raise SystemExit('servicestub: the cipher tables %s are not %d words of 8 hex digits; remake them with '
                         '--write-pi-words' % (path, _PI_WORDS))
    return [int(x, 16) for x in fields]


_PI = []


def _pi_words():
    if not _PI:
        _PI.extend(_load_pi_words(_PI_FILE))
    return _PI


class Blowfish:
    def __init__(self, key):
        if not key:
            raise ValueError('empty key')
        pi = _pi_words()
        self.s = [list(pi[18 + 256 * i:18 + 256 * (i + 1)]) for i in range(4)]
        # The key's bytes cycle over the 18 words of the P-array.
        cyc = bytes(key[i % len(key)] for i in range(72))
        self.p = [pi[i] ^ int.from_bytes(cyc[4 * i:4 * i + 4], 'big') for i in range(18)]
        left = right = 0
        for i in range(0, 18, 2):
            left, right = self._encrypt(left, right)
            self.p[i], self.p[i + 1] = left, right
        for box in self.s:
            for i in range(0, 256, 2):
                left, right = self._encrypt(left, right)
                box[i], box[i + 1] = left, right

    def _f(self, x):
        s = self.s
        h = (s[0][x >> 24] + s[1][(x >> 16) & 255]) & 0xFFFFFFFF
        return ((h ^ s[2][(x >> 8) & 255]) + s[3][x & 255]) & 0xFFFFFFFF

    def _encrypt(self, left, right):
        for i in range(16):
            left ^= self.p[i]
            right ^= self._f(left)
            left, right = right, left
        left, right = right, left
        right ^= self.p[16]
        left ^= self.p[17]
        return left, right

    def _decrypt(self, left, right):
        for i in range(17, 1, -1):
            left ^= self.p[i]
            right ^= self._f(left)
            left, right = right, left
        left, right = right, left
        right ^= self.p[1]
        left ^= self.p[0]
        return left, right

    def encrypt(self, data):
        if len(data) % 8:
            raise ValueError('not whole blocks')
        out = bytearray()
        for i in range(0, len(data), 8):
            left, right = self._encrypt(int.from_bytes(data[i:i + 4], 'big'), int.from_bytes(data[i + 4:i + 8], 'big'))
            out += left.to_bytes(4, 'big') + right.to_bytes(4, 'big')
        return bytes(out)

    def decrypt(self, data):
        if len(data) % 8:
            raise ValueError('not whole blocks')
        out = bytearray()
        for i in range(0, len(data), 8):
            left, right = self._decrypt(int.from_bytes(data[i:i + 4], 'big'), int.from_bytes(data[i + 4:i + 8], 'big'))
            out += left.to_bytes(4, 'big') + right.to_bytes(4, 'big')
        return bytes(out)


def _self_check():
    # The published vector of an all-zero key and block.
    if Blowfish(bytes(8)).encrypt(bytes(8)).hex() != '4ef997456198dd78':
        raise SystemExit('servicestub: the cipher tables %s are wrong; remake them with --write-pi-words' % _PI_FILE)
    assert crc32_posix(b'123456789') == 0x765E7680
    assert encode_reply(200, coded=True).hex() == '4100000010aeeeeeeebfbb7b774000'


# ---------------------------------------------------------------------------
# The request signature: MD5 of the query before "&x=" as lower-case hex
# (for "&pc=1" the last digit d becomes 15 - d), Blowfish under
# MD5("K\tMUID\tIMEI\tICCID\tOPERATOR") with K the first 17 bytes of the
# session key, then Base64.

def url_unquote(text):
    """The request encoding's inverse: "%xx" bytes and "&#x" entities (also
    escaped as "%26%23%78") of four hex digits."""
    out = []
    i = 0
    while i < len(text):
        if text.startswith('%26%23%78', i) and len(text) >= i + 13:
            out.append(chr(int(text[i + 9:i + 13], 16)))
            i += 13
        elif text[i] == '%' and i + 3 <= len(text):
            out.append(chr(int(text[i + 1:i + 3], 16)))
            i += 3
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def expected_signature(query_before_x, session_key, identity):
    key = session_key.encode('latin-1')[:17]
    sign_key = hashlib.md5(b'\t'.join([key] + [identity.get(k, '').encode('latin-1')
                                               for k in ('MUID', 'IMEI', 'ICCID', 'OPERATOR')])).digest()
    digest = hashlib.md5(query_before_x.encode('latin-1')).hexdigest()
    if '&pc=1' in query_before_x:
        digest = digest[:-1] + format(15 - int(digest[-1], 16), 'x')
    return base64.b64encode(Blowfish(sign_key).encrypt(digest.encode())).decode()


def read_sim(path):
    values = {}
    if not path:
        return values
    section = None
    with open(path, encoding='latin-1') as f:
        for line in f:
            line = line.strip()
            if line.startswith('['):
                section = line.strip('[]').upper()
            elif '=' in line and section == 'GPRS':
                k, v = line.split('=', 1)
                values[k.strip().upper()] = v.strip().strip('"')
    return values


# ---------------------------------------------------------------------------
# The mobile-data set-up's two requests: "APN_LOG" (the set-up type, or the
# report of working settings as "data=" and the encoded scrambled report)
# answered with the acknowledgement word as the raw body, and "TEST_BIN" (the
# byte-block check) answered with an XMsg reply of one byte block. The words
# are the navigator's (screens/phone/data/ApnWizardRules.h). The report is
# read back: unscrambled and split into its fields ("|" separated, "\\"
# escaping), and logged as "apn_report".

APN_ACKNOWLEDGEMENT = b'APNOK'
APN_TEST_BLOCK = b'navigator-apn-test-block-27'
APN_REPORT_KEY = b'Kv7#pQ2m'
APN_REPORT_FIELDS = ['init', 'dial', 'dns1', 'dns2', 'extra', 'apn', 'provider', 'ip', 'category', 'flag1',
                     'user', 'password', 'flag2', 'country', 'login', 'maker', 'model']


def apn_body_bytes(text):
    """The bytes of an encoded report: "%xx", and "%26%23%78" with four hex
    digits for a character code (the encoder's form of "%" itself)."""
    out = bytearray()
    i = 0
    hexdigits = '0123456789abcdefABCDEF'
    while i < len(text):
        if text.startswith('%26%23%78', i) and len(text) >= i + 13 and all(c in hexdigits for c in text[i + 9:i + 13]):
            out.append(int(text[i + 9:i + 13], 16) & 0xFF)
            i += 13
        elif text[i] == '%' and i + 3 <= len(text) and all(c in hexdigits for c in text[i + 1:i + 3]):
            out.append(int(text[i + 1:i + 3], 16))
            i += 3
        else:
            out.append(ord(text[i]) & 0xFF)
            i += 1
    return bytes(out)


def apn_unscramble(data):
    out = bytearray(data)
    for i in range(len(out) - 1, 0, -1):
        out[i] ^= APN_REPORT_KEY[i % 8] ^ out[i - 1]
    return bytes(out)


def apn_report_fields(plain):
    """The fields of a report: "|" separates, a backslash takes the next
    character as it stands."""
    fields, current, i = [], bytearray(), 0
    while i < len(plain):
        c = plain[i]
        if c == 0x5C and i + 1 < len(plain):
            current.append(plain[i + 1])
            i += 2
            continue
        if c == 0x7C:
            fields.append(current.decode('latin-1'))
            current = bytearray()
        else:
            current.append(c)
        i += 1
    fields.append(current.decode('latin-1'))
    return fields


def apn_answer(path, posted, entry):
    body = posted.decode('latin-1')
    entry['apn_body'] = body[:200]
    if path.endswith('/test_bin'):
        entry['summary'] = 'apn byte-block check'
        return {'xmsg': {'status': 200, 'args': [{'t': 'buffer', 'hex': APN_TEST_BLOCK.hex()}]}}
    if body.startswith('setuptype='):
        entry['apn_setup_type'] = body[len('setuptype='):]
        entry['summary'] = 'apn set-up type ' + entry['apn_setup_type']
    elif body.startswith('data='):
        try:
            plain = apn_unscramble(apn_body_bytes(body[len('data='):]))
            fields = apn_report_fields(plain)
            entry['apn_report'] = dict(zip(APN_REPORT_FIELDS, fields))
            entry['apn_report_count'] = len(fields)
            entry['summary'] = 'apn report of %d fields' % len(fields)
        except ValueError as error:
            entry['summary'] = 'apn report not read: %s' % error
            return {'http_status': 400}
    else:
        entry['summary'] = 'apn request without a body it knows'
        return {'http_status': 400}
    return {'body_hex': APN_ACKNOWLEDGEMENT.hex()}


# ---------------------------------------------------------------------------
# The directory: every service name and key of the device's table at an
# address of this stub; WEATHER2 twice, to show the load sharing; the push
# server's address in the ROUTER2 block.

DIRECTORY_SERVICES = [
    ('APN', 'APN_LOG'), ('APN', 'TEST_BIN'), ('SPD_DD', 'DD'), ('SPD_GD', 'GD'), ('SPD_MD', 'MD'),
    ('SPD_PD', 'PD'), ('SPD_CD', 'CD'), ('SPD_NV', 'NV'), ('SPD_VD', 'VD'), ('SPD_RT', 'RT'),
    ('MESSAGE', 'MESSAGE'), ('ROUTER2', 'KESWITH'), ('LOGON', 'LOGON'), ('WEATHER2', 'WEATHER'),
    ('SPD_SD', 'SD'), ('BUDDY', 'BUDDY'), ('DYNSC', 'DYNSC'), ('ROADCONDITIONS', 'ROADCONDITIONS'),
    ('SPD_CU', 'CU'), ('FUELPRICES', 'FUELPRICES'), ('FUELPRICES', 'FUELPRICESEUROPE'), ('MISC', 'MB'),
    ('SPD_DDS', 'DDS'), ('AMBROSK', 'AMBROSK'), ('LOCALSEARCH', 'LOCALSEARCH'), ('TRACK', 'TRACK'),
]


def directory_text(base, traffic, router=None):
    blocks = {}
    for name, key in DIRECTORY_SERVICES + ([traffic] if traffic else []):
        blocks.setdefault(name, []).append('%s|%s/svc/%s/%s' % (key, base, name.lower(), key.lower()))
    blocks['WEATHER2'].append('WEATHER|%s/svc/weather2/weather-b' % base)
    if router:
        blocks['ROUTER2'].append('ROUTER|%s' % router)
    return ''.join('%s\n%s\n\n' % (name, '\n'.join(entries)) for name, entries in blocks.items())


# ---------------------------------------------------------------------------
# The content services (maps "md", points of interest "pd", colour schemes
# "cd", versions "nv", voices "vd"): catalogue queries answer a table whose
# rows are [id, name, number, check value] (the number a file's size in
# bytes, or a map region's count of cities; the check value the file's
# CRC-32/POSIX in 8 hex digits), the download commands answer the file's
# bytes raw, and the outcome reports status 200. POST /_stub/content
# replaces parts of the catalogue: {"md": {"files": {"map-mco": {"hex": ...,
# "name": ..., "check": ...}}, "lists": {"glr": [[...], ...]}}, ...}; a
# file's "check" overrides the value the catalogue announces, "size" the
# size it announces (the bytes stay), "cut" sends only that many bytes,
# "delay_ms" waits before the answer and "pace_ms" sends the bytes in pieces
# of "chunk" bytes (1024) with that pause after each. A service script's
# download statement reaches the same files through the data download
# ("dd" with the content service's download command and the file's id);
# "dd" with the command "dd" fetches a script resource pack of content "dd".

def _content_file(text, name):
    return {'name': name, 'bytes': text.encode('latin-1')}


CONTENT_DEFAULT = {
    'md': {
        'lists': {
            'glr': [['MCO', 'Monaco', '1', '']],
            'glc': {'MCO': [['MCO-V', 'Monaco-Ville', '1', ''], ['MCO-F', 'Fontvieille', '0', '']]},
            'glm': ['map-mco', 'map-huge'],
        },
        'files': {
            'map-mco': dict(_content_file('stand-in map of Monaco\n' * 64, 'Monaco (stand-in)'),
                            file='monaco.dat', folder='MonacoDownload'),
            'map-huge': dict(_content_file('x', 'All of Europe'), size=10 ** 15, file='europe.dat', folder='Europe'),
        },
    },
    'pd': {
        'lists': {'glc': [['MCO', 'Monaco', '0', ''], ['FRA', 'France', '0', '']], 'glp': ['cams.ov2']},
        'files': {'cams.ov2': _content_file('stand-in points\n' * 16, 'Safety cameras')},
    },
    'cd': {
        'lists': {'glo': ['Night.clr', 'Dusk.clr']},
        'files': {'Night.clr': _content_file('night scheme\n' * 8, 'Night'),
                  'Dusk.clr': _content_file('dusk scheme\n' * 8, 'Dusk')},
    },
    'vd': {
        'lists': {'gll': [['ENG', 'English', '1', ''], ['DEU', 'Deutsch', '1', '']], 'glv': ['61']},
        'files': {'61': _content_file('stand-in voice pack\n' * 32, 'Stand-in voice')},
    },
    'nv': {'manifest': {'count': 2, 'version': '9.600', 'file': 'update960.bin'},
           'files': {'update960.bin': _content_file('stand-in upgrade\n' * 32, '9.600')}},
}

CONTENT_DOWNLOADS = {('md', 'gmd'), ('pd', 'gp'), ('vd', 'gv'), ('cd', 'gc'), ('nv', 'gud')}


def _content_row(item_id, item):
    size = item.get('size', len(item['bytes']))
    check = item.get('check', '%08x' % crc32_posix(item['bytes']))
    return [item_id, item.get('name', item_id), str(size), check]


def content_catalogue(content, code, command, args):
    """The answer of a catalogue query (a list of XMsg arguments), or None."""
    service = content.get(code)
    if service is None:
        return None
    if code == 'nv' and command == 'gum':
        m = service.get('manifest', {})
        item = service['files'].get(m.get('file', ''), {'bytes': b''})
        return [{'t': 'int', 'v': m.get('count', 0)}, {'t': 'string', 'v': m.get('version', '')},
                {'t': 'string', 'v': m.get('file', '')}, {'t': 'string', 'v': str(item.get('size', len(item['bytes'])))},
                {'t': 'string', 'v': '%08x' % crc32_posix(item['bytes'])}]
    if command == 'gmc':
        item = service['files'].get(args[0] if args else '')
        if item is None:
            return []
        return [{'t': 'string', 'v': item.get('file', '')}, {'t': 'string', 'v': item.get('folder', '')}]
    lists = service.get('lists', {})
    if command not in lists:
        return None
    rows = lists[command]
    if isinstance(rows, dict):
        rows = rows.get(args[0] if args else '', [])
    out = []
    for row in rows:
        if isinstance(row, str):
            item = service['files'].get(row)
            if item is not None:
                out.append(_content_row(row, item))
        else:
            out.append(list(row))
    return [{'t': 'table', 'v': out}]


def content_download(content, code, command, args):
    """The raw answer of a download command, or None when it is not one."""
    if code in ('dd', 'odp'):
        # A service script's download goes through the data download: its
        # command names the content service's download ("gv" a voice ...),
        # "dd" one of the scripts' resource packs (content "dd").
        if command == 'dd':
            code = 'dd'
        else:
            named = [c for c, m in CONTENT_DOWNLOADS if m == command]
            if not named:
                return None
            code = named[0]
    elif (code, command) not in CONTENT_DOWNLOADS:
        return None
    item = content.get(code, {}).get('files', {}).get(args[0] if args else '')
    if item is None:
        return None  # not in the catalogue: the plain signed answer, as for any other query
    answer = {'body_hex': item['bytes'].hex()}
    for key in ('cut', 'delay_ms', 'pace_ms', 'chunk'):
        if key in item:
            answer[key] = item[key]
    return answer


def _copy_content(content):
    out = {}
    for code, service in content.items():
        out[code] = {k: (json.loads(json.dumps(v)) if k != 'files' else {f: dict(i) for f, i in v.items()})
                     for k, v in service.items()}
    return out


def content_update(content, changes):
    for code, change in changes.items():
        service = content.setdefault(code, {'lists': {}, 'files': {}})
        for key, given in change.get('files', {}).items():
            # The given fields over the file's old ones.
            item = dict(service['files'].get(key, {'bytes': b''}))
            item.update({k: v for k, v in given.items() if k != 'hex'})
            if 'hex' in given:
                item['bytes'] = bytes.fromhex(given['hex'])
            service['files'][key] = item
        service.setdefault('lists', {}).update(change.get('lists', {}))
        if 'manifest' in change:
            service['manifest'] = change['manifest']


# ---------------------------------------------------------------------------
# What the device and this stub agree on beyond the formats
# (docs/formats/online-services.md).

HELLO_TEXT = b'NAVPUSH-HELLO-01'   # the push hello's authenticator enciphers it
BUILD_NUMBER = '1234792'


def pad8(data):
    return data + bytes((-len(data)) % 8)


def client_record(muid):
    return bytes([1, 0, 0]) + hashlib.md5(muid.encode('latin-1')).digest()[:8] + bytes([0, 0, 1, 0, 9, 0])


def session_cipher_key(token, identity):
    """The back end's session key: the token, a tab, the MUID, a tab, the
    IMEI and the ICCID; cut to 56 bytes, filled with tabs to whole blocks."""
    text = token + b'\t' + identity.get('MUID', '').encode('latin-1') + b'\t' + \
        identity.get('IMEI', '').encode('latin-1') + identity.get('ICCID', '').encode('latin-1')
    text = text[:56]
    return text + b'\t' * ((-len(text)) % 8)


def tagged_repr(value):
    """A compact text of a tagged value for the log: {k:v,...}, [v,...]."""
    if value is None:
        return 'null'
    if value is True or value is False:
        return 'true' if value else 'false'
    if 'int' in value:
        return str(value['int'])
    if 'text' in value:
        return "'%s'" % value['text']
    if 'buf' in value:
        return '<%s>' % value['buf']
    if 'table' in value:
        return '{%s}' % ','.join('%d:%s' % (k, tagged_repr(v)) for k, v in value['table'])
    return '[%s]' % ','.join(tagged_repr(v) for v in value['list'])


def table_items(value):
    return {k: v for k, v in value.get('table', [])} if isinstance(value, dict) else {}


# ---------------------------------------------------------------------------
# Canned service answers.

CAMERA_REPORT_COLUMNS = ('kind', 'x', 'y', 'speed', 'heading', 'this_side', 'reported', 'expires', 'flag1', 'flag2')


def camera_reports_answer(body, entry):
    """Safety-camera reports posted as the stored request form: text 3
    "cams", 4 "sc", 5 "brc", a buffer of place titles (one a line) and a
    table of the reports' numbers (docs/formats/online-services.md)."""
    try:
        form = decode_request_form(body)
    except (ValueError, IndexError) as fault:
        entry['summary'] = 'camera reports do not decode: %s' % fault
        return {'status': 400, 'args': []}
    texts, args = form['texts'], form['args']
    if texts[2:] != ['cams', 'sc', 'brc'] or form['kind'] != 3 or len(args) != 2 or \
            args[0].get('t') != 'buffer' or args[1].get('t') != 'table':
        entry['summary'] = 'not a camera report form: %r' % (texts,)
        return {'status': 400, 'args': []}
    titles = bytes.fromhex(args[0].get('hex', '')).decode('latin-1').split('\n')
    reports = []
    rows = [r for r in args[1].get('v', []) if r != ['']]
    for i, row in enumerate(rows):
        if len(row) != len(CAMERA_REPORT_COLUMNS):
            entry['summary'] = 'camera report row %d has %d cells' % (i, len(row))
            return {'status': 400, 'args': []}
        report = {name: int(cell) for name, cell in zip(CAMERA_REPORT_COLUMNS, row)}
        report['title'] = titles[i] if i < len(titles) else ''
        reports.append(report)
    entry['camera_reports'] = reports
    entry['identity'] = texts[1]
    entry['summary'] = 'sc/brc %d report(s): %s' % (len(reports), '; '.join(
        '%(kind)d at %(x)dx%(y)d %(speed)d km/h heading %(heading)d' % r for r in reports))
    return {'status': 200, 'args': [{'t': 'int', 'v': len(reports)}]}


def weather_table(x, y, rows=5):
    codes = ['so____', 'mbr2__', 'wbs1__', 'bwsn1_', 'nbr3__']
    out = []
    for i in range(rows):
        out.append([str(1700000000 + 86400 * i), str(18 + i), str(9 + i), codes[i % len(codes)], str(12 + i),
                    str(270), '0', str(20 + i), str(3), str(40 + i), str(5), str(65 + i), '0', str(10000),
                    str(1013 + i)])
    return out


def weather_reply(point, rows=5):
    x, _, y = point.partition('x')
    table = weather_table(int(x or 0), int(y or 0), rows)
    return {'status': 200, 'args': [{'t': 'location', 'x': int(x or 0), 'y': int(y or 0)},
                                    {'t': 'int', 'v': len(table)}, {'t': 'table', 'v': table}]}


FUEL_PRICES = [(159, 1), (0, 0), (172, 3)]


def fuel_update(area, fuel_type, dated, now):
    """A whole fuel-price file (docs/formats/fuel-prices.md) for the area."""
    left, top, right, bottom = area
    out = (b'FPF1' if dated else b'FPF0') + struct.pack('<I', fuel_type) + struct.pack('<4i', left, top, right, bottom)
    out += struct.pack('<III', now, 0, now if dated else 0) + struct.pack('<I', len(FUEL_PRICES))
    for price, age in FUEL_PRICES:
        out += struct.pack('<H', price) + (bytes([age]) if dated else b'')
    return out
# Local search over a list of places.

def read_places(path):
    places = []
    if path:
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.strip()
                if line:
                    places.append(json.loads(line))
    return places


def _int(n):
    return {'int': int(n)}


def _keyed(table, key):
    for k, v in table.get('table', []):
        if k == key:
            return v
    return None


def _text_of(value):
    return value.get('text', '') if isinstance(value, dict) else ''


def _int_of(value, default=0):
    return value['int'] if isinstance(value, dict) and 'int' in value else default


def _metres(lon_a, lat_a, lon_b, lat_b):
    import math
    k = math.pi / 180 / 100000.0
    x = (lon_b - lon_a) * k * math.cos((lat_a + lat_b) / 2 * k)
    y = (lat_b - lat_a) * k
    return 6371000.0 * math.hypot(x, y)


def local_search_answer(places, request):
    """The reply to one tagged local-search request (JSON form), or None."""
    if _int_of(_keyed(request, 1), -1) != 16:
        return None
    inner = _keyed(request, 3) or {}
    args = _keyed(inner, 16) or {}
    kind = _int_of(_keyed(args, 0), 0)
    text = _text_of(_keyed(args, 2))

    def wrap(payload):
        return {'list': [_int(16), {'list': [_int(4), payload]}]}

    if text.startswith('error:'):
        return wrap({'list': [{'list': [_int(int(text[6:] or 0))]}]})
    if kind == 1 and text.startswith('made:'):
        return wrap(made_up_answer(text, args))
    if kind == 1:
        lon, lat = _int_of(_keyed(args, 8)), _int_of(_keyed(args, 7))
        count, first = max(0, _int_of(_keyed(args, 5))), max(0, _int_of(_keyed(args, 6)))
        needle = text.casefold()
        found = [p for p in places
                 if needle in p.get('name', '').casefold() or needle == p.get('category', '').casefold()]
        found.sort(key=lambda p: (_metres(lon, lat, p['lon'], p['lat']), p.get('id', '')))
        page = found[first:first + count]
        results = []
        for p in page:
            row = [[1, {'text': str(p.get('id', ''))}], [2, {'text': p.get('name', '')}],
                   [3, _int(p['lat'])], [4, _int(p['lon'])], [6, bool(p.get('sponsored'))]]
            if p.get('rating') is not None:
                row.append([7, _int(p['rating'])])
            row.append([8, {'text': p.get('address', '')}])
            if p.get('phone'):
                row.append([9, {'text': p['phone']}])
            row += [[10, {'text': 'stand-in places'}], [11, _int(p.get('provider', 0))]]
            results.append({'table': row})
        payload = {'table': [[0, _int(len(found))], [1, _int(len(results))],
                             [2, {'text': 'set:%s:' % needle}], [3, {'text': '%d places for "%s"' % (len(found), text)}],
                             [4, {'list': results}]]}
        return wrap(payload)
    if kind == 2:
        ident = text.rsplit(':', 1)[-1]
        place = next((p for p in places if str(p.get('id', '')) == ident), None)
        if place is None:
            return wrap({'list': [{'list': [_int(5004)]}]})
        phones = [{'table': [[0, {'text': t}], [1, {'text': n}]]} for t, n in place.get('phones', [])]
        if not phones and place.get('phone'):
            phones = [{'table': [[0, {'text': 'DEFAULT_TYPE'}], [1, {'text': place['phone']}]]}]
        pairs = [{'table': [[1, {'text': 'Category'}], [2, {'text': place.get('category', '')}]]}]
        sections = [{'table': [[0, {'text': 'stand-in places'}], [2, {'list': pairs}]]}]
        return wrap({'table': [[0, _int(len(phones))], [1, _int(len(sections))],
                               [2, {'list': phones}], [3, {'list': sections}]]})
    return None


def made_up_answer(text, args):
    """The search payload of "made:TOTAL[:MAX]": made-up places."""
    parts = text.split(':')
    total = max(0, int(parts[1] or 0)) if len(parts) > 1 and parts[1].isdigit() else 0
    most = int(parts[2]) if len(parts) > 2 and parts[2].isdigit() else None
    count, first = max(0, _int_of(_keyed(args, 5))), max(0, _int_of(_keyed(args, 6)))
    last = min(total, first + count)
    if most is not None:
        last = min(last, first + most)
    results = []
    for i in range(first, max(first, last)):
        results.append({'table': [[1, {'text': 'q%d' % i}], [2, {'text': 'Place %d' % i}],
                                  [3, _int(4373000 + 100 * i)], [4, _int(742500)], [6, False],
                                  [7, _int(90)], [8, {'text': 'Quai %d' % i}]]})
    return {'table': [[0, _int(total)], [1, _int(len(results))], [2, {'text': 'made:'}],
                      [3, {'text': ''}], [4, {'list': results}]]}


def backend_local_search(places, arguments):
    """The back end's reply to a call of kind 4 (local search), or None:
    {1: 16, 6: {5: 4, 16: payload}}, the request's own form mirrored."""
    if not isinstance(arguments, dict) or _int_of(_keyed(arguments, 5), -1) != 4:
        return None
    answer = local_search_answer(places, {'table': [[1, _int(16)], [3, arguments]]})
    if answer is None:
        return None
    payload = answer['list'][1]['list'][1]
    return {'table': [[1, _int(16)], [6, {'table': [[5, _int(4)], [16, payload]]}]]}


# ---------------------------------------------------------------------------
# Traffic: the online traffic service ("nt": gtuo, gstuo, gtmo, gtd2), its
# road conditions ("rc": grc) and the back end's numbered incident messages
# (service 7). The incidents are the stand-in's own, set with the control
# endpoint "traffic" (JSON: versions, rows, details, grid); the replies are
# written with this file's own XMsg and tagged encoders.

TRAFFIC_DEFAULT = {
    'versions': [7, 8],
    # class, number, direction, location text, kind, speed, offset, length
    'rows': [['1', '17', '+', 'C1+12345;6', '8', '-40', '300', '1200'],
             ['0', '18', '-', '>742515x4373972', '1', '45', '0', '500']],
    'details': {'17': ['1', '17', 'Monte-Carlo', 'Fontvieille', 'Road closed', 'Works']},
    # origin, cell size, counts (first, second), the cells before run-length coding
    'grid': {'origin': [742000, 4374000], 'cell': [500, 500], 'counts': [2, 3], 'cells': [0, 4, 4, 4, 0, 1]},
    # The back end's incidents (service 7), in the form traffic_backend_message
    # takes, its details by number (class 2, to, from, description, reason),
    # and the sequence number of its next message (1 again with each session).
    'backend': [{'number': 41, 'class2': True, 'direction': 1, 'location': '>742515x4373972', 'kind': 8,
                 'speed': -40, 'length': 300}],
    'backend_details': {'41': [True, 'Monte-Carlo', 'Fontvieille', 'Road closed', 'Works']},
    'backend_sequence': 1,
}


def rle_encode(cells):
    """Runs of 2 or more (or values from 0x80) as 0x80|n value; else literals."""
    out = bytearray()
    i = 0
    while i < len(cells):
        value, n = cells[i], 1
        while i + n < len(cells) and cells[i + n] == value and n < 127:
            n += 1
        if n >= 2 or value >= 0x80:
            out += bytes([0x80 | n, value])
        else:
            out.append(value)
        i += n
    return bytes(out)


def traffic_service(stub, code, command, args):
    state = stub.traffic_state
    if code == 'rc' and command == 'grc':
        g = state['grid']
        return {'status': 200, 'args': [
            {'t': 'location', 'x': g['origin'][0], 'y': g['origin'][1]},
            {'t': 'location', 'x': g['cell'][0], 'y': g['cell'][1]},
            {'t': 'location', 'x': g['counts'][0], 'y': g['counts'][1]},
            {'t': 'buffer', 'hex': rle_encode(g['cells']).hex()}]}
    if code != 'nt':
        return {'status': 200, 'args': []}
    v1, v2 = state['versions']
    if command in ('gtuo', 'gstuo'):
        return {'status': 200, 'args': [{'t': 'int', 'v': v1}, {'t': 'int', 'v': v2},
                                        {'t': 'table', 'v': state['rows']}]}
    if command == 'gtmo':
        # Without the class column: 7 columns.
        return {'status': 200, 'args': [{'t': 'table', 'v': [r[1:] for r in state['rows']]}]}
    if command == 'gtd2':
        number = args[2] if len(args) > 2 else ''
        row = state['details'].get(number)
        if row is None:
            return {'status': 404, 'args': []}
        return {'status': 200, 'args': [{'t': 'table', 'v': [row]}]}
    return {'status': 200, 'args': []}


def traffic_backend_message(sequence, incidents):
    """A back-end message of service 7: {1: 16, 6: {5: 7, 16: {1: sequence, 2: [incidents]}}}."""
    def incident(item):
        table = [[10, {'int': item['number']}]]
        if 'class2' in item:
            table.append([11, bool(item['class2'])])
        if item.get('deleted'):
            table.append([22, True])
        else:
            if 'direction' in item:
                table.append([12, item['direction'] > 0])
            if 'location' in item:
                table.append([13, {'text': item['location']}])
            table.append([14, {'int': item.get('kind', 0)}])
            table.append([16, {'int': item.get('speed', 0)}])
            table.append([15, {'int': item.get('offset', 0)}])
            table.append([17, {'int': item.get('length', 0)}])
            if 'reference_hex' in item:
                table.append([23, {'buf': item['reference_hex']}])
        return {'table': table}
    body = [[2, {'list': [incident(i) for i in incidents]}]]
    if sequence is not None:
        body.insert(0, [1, {'int': sequence}])
    return {'table': [[1, {'int': 16}], [6, {'table': [[5, {'int': 7}], [16, {'table': body}]]}]]}


def traffic_backend_next(state):
    """The sequence number of the back end's next traffic message (1 after 511)."""
    sequence = state.get('backend_sequence', 1)
    state['backend_sequence'] = 1 if sequence >= 511 else sequence + 1
    return sequence


def backend_road_conditions(stub, command, arguments):
    """What the back end pushes when a unit subscribes to road conditions (a
    session of kind 5): the grid of the traffic state as a message of type
    16, {5: 5, 16: {1, 2: origin, 3, 4: cell size, 5, 6: counts, 7: cells
    run-length coded}}; None for anything else."""
    if command != 6 or not isinstance(arguments, dict) or _int_of(_keyed(arguments, 5), -1) != 5:
        return None
    g = stub.traffic_state['grid']
    values = [g['origin'][0], g['origin'][1], g['cell'][0], g['cell'][1], g['counts'][0], g['counts'][1]]
    table = [[k + 1, {'int': v}] for k, v in enumerate(values)] + [[7, {'buf': rle_encode(g['cells']).hex()}]]
    return {'table': [[1, {'int': 16}], [6, {'table': [[5, {'int': 5}], [16, {'table': table}]]}]]}


def backend_traffic(stub, command, arguments):
    """The back end's answer to traffic's exchanges (kind 7), or None: a new
    session restarts the numbering; a call with areas (key 3) gets the
    incidents as the next numbered message, one with a number (key 10) that
    incident's details."""
    if not isinstance(arguments, dict) or _int_of(_keyed(arguments, 5), -1) != 7:
        return None
    state = stub.traffic_state
    if command == 6:
        state['backend_sequence'] = 1
        return None
    if command != 16:
        return None
    payload = _keyed(arguments, 16)
    if not isinstance(payload, dict):
        return None
    if _keyed(payload, 3) is not None:
        return traffic_backend_message(traffic_backend_next(state), state.get('backend', []))
    number = _int_of(_keyed(payload, 10), -1)
    row = state.get('backend_details', {}).get(str(number))
    if row is None:
        return {'table': [[1, {'int': 16}], [6, {'table': [[5, {'int': 7}], [16, {'table': [
            [10, {'int': number}], [22, True]]}]]}]]}
    cls, to, frm, description, reason = row
    return {'table': [[1, {'int': 16}], [6, {'table': [[5, {'int': 7}], [16, {'table': [
        [10, {'int': number}], [11, bool(cls)], [18, {'text': to}], [19, {'text': frm}],
        [20, {'text': description}], [21, {'text': reason}]]}]]}]]}


# ---------------------------------------------------------------------------
# The server.

# ---------------------------------------------------------------------------
# The service scripts (docs/formats/service-scripts.md): the check word of a
# script reply and the password answers, written from that note.

SCRIPT_CHECK_CONSTANT = 0x5A3C
# The substitution scheme's 95 printable characters in its order.
SCRIPT_ALPHABET = ("G)AVSjpu'cN2-~q4r![^\\]Z:1=s0+wTal\"EXi;#fnF5Cy|M}eg93KtWmxU/Hb<zvk,L78?@ Y{.>oBd`Q_O"
                   "(%I$6PD&RJh*")


def script_check(data):
    """The 16-bit check word over the bytes of a script text."""
    word = SCRIPT_CHECK_CONSTANT
    for b in data:
        word = ((word << 1) | (word >> 15)) & 0xFFFF
        word = (word + b) & 0xFFFF
    return word ^ SCRIPT_CHECK_CONSTANT


def script_key_table(service_key):
    """The 48 bytes the password answers are scrambled under."""
    return b''.join(hashlib.md5(b'service scripts' + service_key + d).digest() for d in (b'0', b'1', b'2'))


def script_password_decode(text, service_key):
    """The typed password (upper-cased) of a scrambled answer, or None."""
    table = script_key_table(service_key)
    data = text.encode('latin-1')
    if not data or any(chr(b) not in SCRIPT_ALPHABET for b in data):
        return None
    previous = SCRIPT_ALPHABET.index(chr(data[-1]))
    out = []
    for b in reversed(data[:-1]):
        v = SCRIPT_ALPHABET.index(chr(b))
        out.append(SCRIPT_ALPHABET[(v - table[previous % len(table)]) % len(SCRIPT_ALPHABET)])
        previous = v
    return ''.join(reversed(out))


def script_reply(script):
    """The XMsg answer of a registered script: its text and check word (off
    by "check_delta" when a test asks for a damaged one)."""
    data = script.get('text', '').encode('utf-8')
    check = (script_check(data) + int(script.get('check_delta', 0))) & 0xFFFF
    args = [{'t': 'string', 'hex': data.hex()}, {'t': 'int', 'v': check}]
    return {'status': 200, 'args': args[:int(script.get('arguments', 2))]}


class Stub:
    def __init__(self, args):
        self.session_key = args.session_key or ''
        self.service_key = (args.service_key or '').encode('latin-1')
        self.token_key = (args.token_key or '').encode('latin-1')
        self.prelogin_key = (args.prelogin_key or '').encode('latin-1')
        self.identity = read_sim(args.sim)
        self.traffic = tuple(args.traffic.split(',', 1)) if args.traffic else None
        self.log_path = args.log
        self.push_interval = args.push_interval
        self.places = read_places(getattr(args, 'places', None))
        self.lock = threading.Lock()
        self.log = []
        self.answers = []
        self.base = ''
        self.router = None
        self.push_id = 4711
        self.push_answer = None      # None: 0 when the authenticator holds, else 1
        self.push_conn = None
        self.push_count = 0
        self.mailbox = []
        self.backend_answers = []    # one per envelope, in order
        self.backend_messages = []   # server messages behind the next reply
        self.backend_zlib = False
        self.service_message = None   # the message service's text (None: acknowledged)
        self.backend_token = None
        self.session_established = False
        self.scripts = {}            # service scripts by name: {"text", "check_delta", "arguments"}
        self.traffic_state = json.loads(json.dumps(TRAFFIC_DEFAULT))
        self.content = _copy_content(CONTENT_DEFAULT)

    def record(self, entry):
        with self.lock:
            self.log.append(entry)
        if self.log_path:
            with open(self.log_path, 'a') as f:
                f.write(json.dumps(entry) + '\n')

    def next_answer(self, path='', command=''):
        """The first queued answer whose "path" (a prefix) and "m" filters
        fit the request; answers without filters fit any."""
        with self.lock:
            for i, a in enumerate(self.answers):
                if 'path' in a and not path.startswith(a['path']):
                    continue
                if 'm' in a and a['m'] != command:
                    continue
                return self.answers.pop(i)
        return None

    def new_session_key(self):
        if not self.session_key:
            self.session_key = base64.b32encode(os.urandom(10)).decode()[:16]
        return self.session_key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    server_version = 'servicestub/1'

    def log_message(self, *args):
        pass

    @property
    def stub(self):
        return self.server.stub

    def body(self):
        n = int(self.headers.get('Content-Length') or 0)
        return self.rfile.read(n) if n else b''

    def reply(self, status, body, content_type='application/octet-stream', extra=None):
        self.send_response(status)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.serve(b'')

    def do_POST(self):
        self.serve(self.body())

    def serve(self, posted):
        path, _, query = self.path.partition('?')
        if path.startswith('/_stub/'):
            return self.control(path[len('/_stub/'):], posted)
        entry = {'method': self.command, 'path': path, 'query': query,
                 'agent': self.headers.get('User-Agent', ''),
                 'encoding': self.headers.get('Accept-Encoding', '')}
        if posted:
            entry['body_hex'] = posted.hex()
        params = []
        for part in query.split('&') if query else []:
            k, _, v = part.partition('=')
            params.append([k, v])
        entry['params'] = params
        named = {k: v for k, v in params}
        command = named.get('m', '')
        if command:
            entry['m'] = command
        answer = self.stub.next_answer(path, command)
        default = None
        if path == '/proxy/directory.php':
            default = {'body_hex': directory_text(self.stub.base, self.stub.traffic, self.stub.router).encode().hex()}
        elif path == '/svc/localsearch/localsearch' and posted:
            try:
                request, end, _ = tagged_decode(posted, 1)
                entry['tagged'] = request
                reply = local_search_answer(self.stub.places, request)
            except (ValueError, KeyError, IndexError, TypeError):
                reply = None
            default = {'body_hex': tagged_encode(reply).hex()} if reply is not None else {'http_status': 400}
        elif path == '/services/directory.php':
            default = {'body_hex': (self.stub.base + '/backend').encode().hex()}
        elif path == '/backend':
            default = self.backend(posted, entry) if answer is None else None
        elif path == '/svc/logon/logon':
            default = self.logon(named, entry)
        elif path in ('/svc/apn/apn_log', '/svc/apn/test_bin'):
            default = apn_answer(path, posted, entry)
        elif path.startswith('/svc/'):
            if ('r', '2') in [tuple(p) for p in params]:
                before, sep, x = query.rpartition('&x=')
                entry['signature_ok'] = bool(sep) and self.stub.session_key != '' and \
                    url_unquote(x) == expected_signature(before, self.stub.session_key, self.stub.identity)
                if entry['signature_ok']:
                    default = self.content_answer(named, entry) or {'xmsg': self.service(named, entry)}
                else:
                    default = {'xmsg': {'status': 401, 'args': []}}
            else:
                default = {'body_hex': b'ok'.hex()}
        else:
            default = {'http_status': 404}
        answer = answer or default
        entry['answer'] = answer
        self.stub.record(entry)
        self.answer(answer)

    # ---- the logon
    def logon(self, named, entry):
        stub = self.stub
        uid = url_unquote(named.get('uid', ''))
        body = url_unquote(named.get('body', ''))
        try:
            plain = Blowfish(stub.service_key).decrypt(base64.b64decode(body.encode('latin-1'), validate=True))
        except (ValueError, TypeError):
            entry['summary'] = 'logon body does not decipher'
            return {'xmsg': {'status': 403, 'args': []}}
        plain = plain.rstrip(b'\0')
        raw_uid = uid.encode('latin-1')
        record = plain[len(raw_uid):len(raw_uid) + 17]
        fields = plain[len(raw_uid) + 17:].decode('latin-1').split('\t')
        record_ok = plain.startswith(raw_uid) and record == client_record(uid)
        entry['logon'] = {'uid': uid, 'record_hex': record.hex(), 'fields': fields}
        entry['summary'] = 'uid=%s record=%s fields=%s' % (uid, 'ok' if record_ok else 'bad', '|'.join(fields))
        if not plain.startswith(raw_uid):
            # Enciphered with another key: what comes out is noise, and no
            # session key is handed out for it.
            entry['summary'] = 'logon body does not decipher (uid=%s)' % uid
            return {'xmsg': {'status': 403, 'args': []}}
        key = stub.new_session_key().encode('latin-1')
        cipher = Blowfish(stub.service_key).encrypt(pad8(key))
        return {'xmsg': {'status': 200, 'args': [{'t': 'buffer', 'hex': cipher.hex()}, {'t': 'int', 'v': 3600}]}}

    # ---- the signed services
    def service(self, named, entry):
        stub = self.stub
        code, command = named.get('a', ''), named.get('m', '')
        args = [url_unquote(named.get('p%d' % i, '')) for i in range(1, 33) if 'p%d' % i in named]
        entry['args'] = args
        entry['summary'] = '%s/%s %s' % (code, command, ' '.join(args))
        if code in ('dd', 'odp') and command in stub.scripts:
            return script_reply(stub.scripts[command])
        if (code, command) == ('pr', 'gpid'):
            out = [{'t': 'int', 'v': stub.push_id}]
            if stub.push_interval:
                out.append({'t': 'int', 'v': stub.push_interval})
            return {'status': 200, 'args': out}
        if (code, command) == ('mr', 'gnm'):
            newest = args[0] if args else ''
            rows = stub.mailbox
            ids = [r[0] for r in rows]
            if newest in ids:
                rows = rows[ids.index(newest) + 1:]
            return {'status': 200, 'args': [{'t': 'table', 'v': rows}]}
        if code in ('nt', 'rc'):
            return traffic_service(stub, code, command, args)
        catalogue = content_catalogue(stub.content, code, command, args)
        if catalogue is not None:
            return {'status': 200, 'args': catalogue}
        if (code, command) == ('sc', 'brc'):
            return camera_reports_answer(bytes.fromhex(entry.get('body_hex', '')), entry)
        if (code, command) == ('w2', 'gwl'):
            return weather_reply(args[0] if args else '0x0')
        if code == 'fp' and command in ('gfld', 'gfl2'):
            area = [int(v) for v in (args[0] if args else '0x0x0x0').split('x')]
            fuel_type = int(args[1]) if len(args) > 1 else 1
            update = fuel_update((area + [0, 0, 0, 0])[:4], fuel_type, command == 'gfld', int(time.time()))
            return {'status': 0, 'args': [{'t': 'int', 'v': len(FUEL_PRICES)}, {'t': 'buffer', 'hex': update.hex()}]}
        return {'status': 200, 'args': []}

    # ---- the content downloads: the file's bytes as they are
    def content_answer(self, named, entry):
        code, command = named.get('a', ''), named.get('m', '')
        args = [url_unquote(named.get('p%d' % i, '')) for i in range(1, 33) if 'p%d' % i in named]
        with self.stub.lock:
            answer = content_download(self.stub.content, code, command, args)
        if answer is not None:
            entry['args'] = args
            entry['summary'] = '%s/%s %s (download)' % (code, command, ' '.join(args))
        return answer

    # ---- the back end
    def backend(self, posted, entry):
        stub = self.stub
        if not posted:
            entry['summary'] = 'no body'
            return {'http_status': 400}
        flag = posted[0]
        try:
            data = zlib.decompress(posted[1:]) if flag >> 4 == 1 else posted[1:]
            value, end, _ = tagged_decode(data)
        except (ValueError, zlib.error) as fault:
            entry['summary'] = 'body does not decode: %s' % fault
            return {'http_status': 400}
        envelopes = [value] if 'table' in value else value.get('list', [])
        lines = []
        replies = []
        for envelope in envelopes:
            items = table_items(envelope)
            command = items.get(1, {}).get('int') if isinstance(items.get(1), dict) else None
            user = items.get(2, {}).get('text', '') if isinstance(items.get(2), dict) else ''
            arguments = items.get(3)
            if command == 3:
                which, key = 'login', stub.service_key
            elif stub.session_established:
                which, key = 'session', session_cipher_key(stub.backend_token, stub.identity)
            else:
                which, key = 'prelogin', stub.prelogin_key
            shown, ok = 'null', arguments is None
            decoded = None
            if isinstance(arguments, dict) and 'buf' in arguments:
                try:
                    plain = Blowfish(key).decrypt(bytes.fromhex(arguments['buf']))
                    decoded, _, _ = tagged_decode(plain)
                    shown, ok = tagged_repr(decoded), 'table' in decoded
                except (ValueError, IndexError):
                    shown = 'undecipherable'
            lines.append('[%s/%s/%s %s]' % (command, which, 'ok' if ok else 'bad', shown))
            with stub.lock:
                queued = stub.backend_answers.pop(0) if stub.backend_answers else None
            searched = backend_local_search(stub.places, decoded) if command == 16 and queued is None else None
            if searched is None and queued is None:
                with stub.lock:
                    searched = backend_traffic(stub, command, decoded)
                    pushed = backend_road_conditions(stub, command, decoded)
                    if pushed is not None:
                        stub.backend_messages.append(pushed)
            if command == 9 and queued is None and stub.service_message is not None and \
                    isinstance(decoded, dict) and _int_of(_keyed(decoded, 5), -1) == 1:
                searched = {'table': [[1, _int(9)], [6, {'table': [[16, {'text': stub.service_message}]]}]]}
            if queued is not None:
                replies.append(queued)
            elif searched is not None:
                replies.append(searched)
            elif command == 3:
                stub.backend_token = os.urandom(8)
                stub.session_established = True
                token = Blowfish(stub.token_key).encrypt(stub.backend_token)
                replies.append({'table': [[1, {'int': 3}], [6, {'table': [[18, {'buf': token.hex()}]]}]]})
            else:
                replies.append({'table': [[1, {'int': 1}]]})
        with stub.lock:
            messages, stub.backend_messages = stub.backend_messages, []
        items = replies + messages
        reply = items[0] if len(items) == 1 and 'table' in value else {'list': items}
        encoded = tagged_encode(reply)
        body = bytes([0x10]) + zlib.compress(encoded) if stub.backend_zlib else bytes([0x00]) + encoded
        entry['summary'] = 'flag=0x%02x sent=%d plain=%d n=%d %s' % (flag, len(posted) - 1, len(data),
                                                                     len(envelopes), ' '.join(lines))
        entry['reply'] = tagged_repr(reply)
        return {'body_hex': body.hex()}

    def answer(self, a):
        if a.get('delay_ms'):
            time.sleep(a['delay_ms'] / 1000.0)
        if a.get('close'):
            self.close_connection = True
            return
        status = a.get('http_status', 200)
        if 'xmsg' in a:
            x = a['xmsg']
            body = encode_reply(x.get('status', 200), x.get('args', []), x.get('coded', False),
                                tuple(x.get('trailer', (0, 0, 0))))
        elif 'tagged' in a:
            body = bytes([a.get('flag', 0)]) + tagged_encode(a['tagged'])
        else:
            body = bytes.fromhex(a.get('body_hex', ''))
        # A stalled reply announces a body, so that the client waits for it.
        length = a.get('content_length', len(body) if body or not a.get('stall_ms') else 16)
        self.send_response(status)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(length))
        self.end_headers()
        self.wfile.flush()
        if a.get('stall_ms'):
            time.sleep(a['stall_ms'] / 1000.0)
            self.close_connection = True
            return
        cut = a.get('cut')
        sent = body if cut is None else body[:cut]
        if a.get('pace_ms'):
            # A slow line: the body in pieces, a pause after each, so that
            # the device's progress can be seen and the download stopped.
            chunk = max(1, int(a.get('chunk', 1024)))
            try:
                for at in range(0, len(sent), chunk):
                    self.wfile.write(sent[at:at + chunk])
                    self.wfile.flush()
                    time.sleep(a['pace_ms'] / 1000.0)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True
                return
        else:
            self.wfile.write(sent)
        self.wfile.flush()
        if cut is not None or length != len(body):
            self.close_connection = True

    def control(self, what, posted):
        stub = self.stub
        if what == 'log':
            with stub.lock:
                text = ''.join(json.dumps(e) + '\n' for e in stub.log)
            return self.reply(200, text.encode(), 'text/plain')
        if what == 'reset':
            with stub.lock:
                stub.log.clear()
                stub.answers.clear()
                stub.backend_answers.clear()
                stub.backend_messages.clear()
                stub.content = _copy_content(CONTENT_DEFAULT)
            return self.reply(200, b'')
        if what == 'answers':
            with stub.lock:
                stub.answers.extend(json.loads(posted.decode() or '[]'))
            return self.reply(200, b'')
        try:
            if what == 'identity':
                values = json.loads(posted.decode() or '{}')
                with stub.lock:
                    stub.identity = {k.upper(): str(v) for k, v in values.items()}
                return self.reply(200, b'')
            if what == 'scripts':
                with stub.lock:
                    stub.scripts.update(json.loads(posted.decode() or '{}'))
                return self.reply(200, b'')
            if what == 'scripts/password':
                text = json.loads(posted.decode() or '{}').get('text', '')
                plain = script_password_decode(text, stub.service_key)
                return self.reply(200, json.dumps({'plain': plain}).encode(), 'application/json')
            if what == 'messages':
                with stub.lock:
                    stub.mailbox = json.loads(posted.decode() or '[]')
                return self.reply(200, b'')
            if what == 'push/frame':
                frame = json.loads(posted.decode())
                payload = bytes.fromhex(frame['hex']) if 'hex' in frame else frame.get('text', '').encode('latin-1')
                message = struct.pack('<i', frame['code']) + payload
                data = bytes([frame.get('length', len(message))]) + message
                return self.reply(200 if stub.push_send(data) else 409, b'')
            if what == 'push/keepalive':
                return self.reply(200 if stub.push_send(bytes([json.loads(posted.decode() or '{}').get('byte', 0)]))
                                  else 409, b'')
            if what == 'push/answer':
                with stub.lock:
                    stub.push_answer = json.loads(posted.decode() or '{}').get('byte')
                return self.reply(200, b'')
            if what == 'push/drop':
                stub.push_drop()
                return self.reply(200, b'')
            if what == 'push/state':
                with stub.lock:
                    state = {'connections': stub.push_count, 'open': stub.push_conn is not None}
                return self.reply(200, json.dumps(state).encode(), 'application/json')
            if what == 'backend/answers':
                with stub.lock:
                    stub.backend_answers.extend(json.loads(posted.decode() or '[]'))
                return self.reply(200, b'')
            if what == 'backend/messages':
                with stub.lock:
                    stub.backend_messages.extend(json.loads(posted.decode() or '[]'))
                return self.reply(200, b'')
            if what == 'backend/message':
                x = json.loads(posted.decode() or 'null')
                stub.service_message = x.get('text') if isinstance(x, dict) else None
                return self.reply(200, b'')
            if what == 'backend/zlib':
                stub.backend_zlib = bool(json.loads(posted.decode() or 'true'))
                return self.reply(200, b'')
            if what == 'content':
                with stub.lock:
                    content_update(stub.content, json.loads(posted.decode() or '{}'))
                return self.reply(200, b'')
            if what == 'traffic':
                with stub.lock:
                    stub.traffic_state.update(json.loads(posted.decode() or '{}'))
                return self.reply(200, b'')
            if what == 'traffic/reply':
                # What the service answers a command (without the signed request around it).
                x = json.loads(posted.decode())
                a = traffic_service(stub, x.get('code', 'nt'), x.get('command', ''), x.get('args', []))
                return self.reply(200, encode_reply(a['status'], a['args']))
            if what == 'roadconditions/backend-push':
                # The grid of the traffic state, pushed with the next exchange.
                with stub.lock:
                    stub.backend_messages.append(backend_road_conditions(stub, 6, {'table': [[5, {'int': 5}]]}))
                return self.reply(200, b'')
            if what == 'traffic/backend-push':
                # Pushed with the next exchange: the given number, or the next one.
                x = json.loads(posted.decode())
                with stub.lock:
                    sequence = x['sequence'] if 'sequence' in x else traffic_backend_next(stub.traffic_state)
                    stub.backend_messages.append(traffic_backend_message(sequence, x.get('incidents', [])))
                return self.reply(200, b'')
            if what == 'traffic/backend-message':
                x = json.loads(posted.decode())
                return self.reply(200, tagged_encode(traffic_backend_message(x.get('sequence'), x.get('incidents', []))))
            if what == 'codec/xmsg-reply/make':
                x = json.loads(posted.decode())
                out = encode_reply(x.get('status', 200), x.get('args', []), x.get('coded', False),
                                   tuple(x.get('trailer', (0, 0, 0))))
                return self.reply(200, out)
            if what == 'codec/xmsg-reply/echo':
                decoded = decode_reply(posted)
                out = encode_reply(decoded['status'], decoded['args'], decoded['coded'], tuple(decoded['trailer']))
                return self.reply(200, out, extra={'X-Stub-Decoded': json.dumps(decoded)})
            if what == 'codec/xmsg-request/echo':
                decoded = decode_request_form(posted)
                out = encode_request_form(decoded['texts'], decoded['kind'], decoded['args'], decoded['coded'])
                return self.reply(200, out, extra={'X-Stub-Decoded': json.dumps(decoded)})
            if what == 'codec/blowfish':
                x = json.loads(posted.decode())
                out = Blowfish(x['key'].encode('latin-1')).encrypt(pad8(bytes.fromhex(x.get('hex', ''))))
                return self.reply(200, out.hex().encode(), 'text/plain')
            if what == 'codec/tagged/make':
                return self.reply(200, tagged_encode(json.loads(posted.decode())))
            if what == 'codec/tagged/echo':
                value, end, _ = tagged_decode(posted)
                if end != len(posted):
                    raise ValueError('bytes after the value')
                return self.reply(200, tagged_encode(value), extra={'X-Stub-Decoded': json.dumps(value)})
            if what == 'codec/wrapper/make':
                files = [(f['name'], bytes.fromhex(f['hex'])) for f in json.loads(posted.decode())]
                return self.reply(200, wrapper_encode(files))
            if what == 'codec/wrapper/echo':
                decoded = wrapper_decode(posted)
                return self.reply(200, b'', extra={'X-Stub-Decoded': json.dumps(decoded)})
        except (ValueError, KeyError, IndexError) as fault:
            return self.reply(422, str(fault).encode(), 'text/plain')
        return self.reply(404, b'')


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def handle_error(self, request, client_address):
        # A client that gave up an exchange is no fault of the stub's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


# ---------------------------------------------------------------------------
# The push server: one client at a time; the hello is checked, answered,
# and from then on frames go out when the control endpoints say so.

class PushServer(threading.Thread):
    def __init__(self, stub):
        super().__init__(daemon=True)
        self.stub = stub
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(('127.0.0.1', 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]

    def run(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        stub = self.stub
        conn.settimeout(120)
        hello = b''
        try:
            while len(hello) < 20:
                chunk = conn.recv(20 - len(hello))
                if not chunk:
                    break
                hello += chunk
        except OSError:
            pass
        if len(hello) < 20:
            stub.record({'method': 'PUSH', 'path': '_push', 'summary': 'hello cut at %d bytes' % len(hello)})
            conn.close()
            return
        push_id = struct.unpack('<i', hello[:4])[0]
        auth_ok = bool(stub.service_key) and Blowfish(stub.service_key).decrypt(hello[4:]) == HELLO_TEXT
        answer = stub.push_answer if stub.push_answer is not None else (0 if auth_ok and push_id == stub.push_id else 1)
        with stub.lock:
            stub.push_count += 1
            old, stub.push_conn = stub.push_conn, (conn if answer == 0 else None)
        if old is not None:
            try:
                old.close()
            except OSError:
                pass
        stub.record({'method': 'PUSH', 'path': '_push', 'summary': 'hello id=%d auth=%s answer=%d' %
                     (push_id, 'ok' if auth_ok else 'bad', answer)})
        try:
            conn.sendall(bytes([answer]))
        except OSError:
            pass
        if answer != 0:
            conn.close()
            return
        conn.settimeout(None)
        try:
            while conn.recv(256):
                pass
        except OSError:
            pass
        with stub.lock:
            if stub.push_conn is conn:
                stub.push_conn = None
        stub.record({'method': 'PUSH', 'path': '_push', 'summary': 'closed'})


def push_send(self, data):
    with self.lock:
        conn = self.push_conn
    if conn is None:
        return False
    try:
        conn.sendall(data)
    except OSError:
        return False
    return True


def push_drop(self):
    with self.lock:
        conn, self.push_conn = self.push_conn, None
    if conn is not None:
        try:
            conn.shutdown(socket.SHUT_RDWR)
            conn.close()
        except OSError:
            pass


Stub.push_send = push_send
Stub.push_drop = push_drop


def main(argv):
    parser = argparse.ArgumentParser(description='A local stand-in of the online services, on loopback.')
    parser.add_argument('--port', type=int, default=0, help='port on 127.0.0.1 (0: a free one)')
    parser.add_argument('--port-file', help='where to write the port once listening')
    parser.add_argument('--session-key', default='', help='the session key the logon hands out (default: a new one)')
    parser.add_argument('--service-key', default='', help='the 8-character service key shared with the device')
    parser.add_argument('--token-key', default='', help="the back end's token key (8 characters)")
    parser.add_argument('--prelogin-key', default='', help="the back end's pre-login key (8 characters)")
    parser.add_argument('--push-interval', type=int, default=60, help='the keep-alive interval the push id reply names')
    parser.add_argument('--sim', help='the Mobility.sim file whose GPRS values sign requests')
    parser.add_argument('--traffic', help='the traffic service name and key, as NAME,KEY')
    parser.add_argument('--places', help='JSON lines of the places local search answers from')
    parser.add_argument('--log', help='append every request as a JSON line to this file')
    parser.add_argument('--write-pi-words', metavar='FILE',
                        help="compute the cipher's tables (hex digits of pi) into FILE and exit")
    args = parser.parse_args(argv)
    if args.write_pi_words:
        with open(args.write_pi_words, 'w', encoding='ascii') as f:
            f.write(pi_words_text())
        return 0
    _self_check()
    stub = Stub(args)
    server = Server(('127.0.0.1', args.port), Handler)
    server.stub = stub
    port = server.server_address[1]
    stub.base = 'http://127.0.0.1:%d' % port
    push = PushServer(stub)
    stub.router = '127.0.0.1:%d' % push.port
    push.start()
    if args.port_file:
        with open(args.port_file + '.part', 'w') as f:
            f.write('%d\n' % port)
        os.replace(args.port_file + '.part', args.port_file)
    print('servicestub listening on 127.0.0.1:%d (push 127.0.0.1:%d)' % (port, push.port), flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
