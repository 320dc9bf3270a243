#!/usr/bin/env python3
"""A stand-in for the RDS-TMC receiver process, on loopback only.

The navigator connects to the receiver process over TCP (127.0.0.1:8888 on
the device), greets it with three little-endian words (protocol version
0x00010001 and the identity words 1 and 1), and then exchanges framed
messages: it asks for traffic (40), announces countries (20), tunes (90)
and stops the receiver (30); the receiver answers with the tuned station
(70), receiver information (80), the stations found (95) and traffic (10,
incident records as 72-byte big-endian blocks).

This peer is written from the protocol's description, independently of the
navigator's client: its own frame writer and reader, its own CRC. It checks
every frame (magic, length, CRC with 0x0FFFFFFF as initial value and final
XOR) and the greeting, logs what it receives (one JSON object a line with
--log), and answers:

  after the greeting   80 (receiver 1), 70 (the station) and 95 (the stations)
  40 request traffic   10 with the incidents of --incidents (a JSON file)
  90 set frequency     70: that station when it is one of --stations,
                       else the station it stays on (no station there)
  20 countries         nothing (logged)
  30 kill              closes the connection

Incidents file: a JSON list of objects; every key is optional:
  {"number": 1, "table": "MC1", "location": 100, "extent": 3,
   "direction": 0, "offset": 0, "extra": 15, "length": 1, "speed1": 0,
   "speed2": 0, "relative": 0, "delay": 5, "kind": 8, "long_lived": 0,
   "cancelled": 0, "inverted": 0,
   "events": [{"code": 101, "type": 9, "value": 15, "exponent": -1}]}
The file is read again on every request, so editing it while the peer runs
changes what the navigator receives next (or --then FILE --after N serves
another file from the request after the N-th on) ("remove_all": true in an object
{"remove_all": true, "incidents": [...]} replaces everything).

Start the desktop host with NAV_TMC_RECEIVER=127.0.0.1:PORT (or 1 for the
standard port 8888) and run for example

  tools/tmcpeer/tmcpeer.py --port 8888 --incidents closure.json
"""

import argparse
import json
import socket
import struct
import sys
import time

MAGIC = 0x254D68EA
VERSION = 0x00010001
CRC_INIT = 0x0FFFFFFF

# Value sizes of the type codes; None: a 32-bit length, then the bytes.
SIZES = {1: 1, 2: 1, 11: 1, 3: 2, 4: 2, 12: 2, 5: 4, 6: 4, 10: 4, 7: 4,
         8: 8, 9: 8, 13: 8, 14: None, 15: None, 16: None}


def crc(data):
    """CRC-32 (reflected 0xEDB88320) with 0x0FFFFFFF in and out."""
    c = CRC_INIT
    for b in data:
        c ^= b
        for _ in range(8):
            c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
    return c ^ CRC_INIT


def encode_frame(fields):
    """fields: a list of (name, code, value); value int, bytes or str."""
    body = b""
    for name, code, value in fields:
        raw = name.encode("ascii")
        if not 1 <= len(raw) <= 32:
            raise ValueError("field name length")
        body += bytes([len(raw)]) + raw + bytes([code])
        size = SIZES[code]
        if size is None:
            if isinstance(value, str):
                value = value.encode("utf-8") + b"\0"
            body += struct.pack("<I", len(value)) + value
        else:
            body += (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")
    head = struct.pack("<III", MAGIC, 12 + len(body) + 4, len(fields))
    frame = head + body
    return frame + struct.pack("<I", crc(frame))


class FrameError(Exception):
    pass


def decode_frame(frame):
    """A dict name -> (code, value); raises FrameError on any fault."""
    if len(frame) < 16:
        raise FrameError("short frame")
    magic, length, count = struct.unpack_from("<III", frame)
    if magic != MAGIC or length != len(frame):
        raise FrameError("magic or length")
    if crc(frame[:-4]) != struct.unpack_from("<I", frame, len(frame) - 4)[0]:
        raise FrameError("crc")
    end = len(frame) - 4
    at = 12
    fields = {}
    for _ in range(count):
        if at >= end:
            raise FrameError("fields run past the end")
        n = frame[at]
        at += 1
        if not 1 <= n <= 32 or at + n + 1 > end:
            raise FrameError("name length")
        name = frame[at:at + n].decode("latin-1")
        at += n
        code = frame[at]
        at += 1
        if code not in SIZES:
            continue
        size = SIZES[code]
        if size is None:
            if at + 4 > end:
                raise FrameError("length runs past the end")
            size = struct.unpack_from("<I", frame, at)[0]
            at += 4
            if at + size > end:
                raise FrameError("value runs past the end")
            fields[name] = (code, frame[at:at + size])
        else:
            if at + size > end:
                raise FrameError("value runs past the end")
            fields[name] = (code, int.from_bytes(frame[at:at + size], "little", signed=True))
        at += size
    return fields


def incident_block(item):
    """The 72-byte big-endian block of one incident."""
    table = item.get("table", "MC1").encode("ascii")[:3].ljust(3, b"\0") + b"\0"
    block = bytearray(72)
    block[0:4] = table
    block[4] = item.get("inverted", 0) & 0xFF
    struct.pack_into(">I", block, 5, item.get("number", 0) & 0xFFFFFFFF)
    block[9] = item.get("cancelled", 0) & 0xFF
    struct.pack_into(">h", block, 10, item.get("location", 0))
    struct.pack_into(">H", block, 12, item.get("offset", 0))
    block[14] = item.get("extra", 15) & 0xFF
    block[15] = item.get("extent", 0) & 0xFF
    block[16] = item.get("direction", 0) & 0xFF
    struct.pack_into(">b", block, 17, item.get("length", 0))
    block[18] = item.get("speed1", 0) & 0xFF
    block[19] = item.get("speed2", 0) & 0xFF
    struct.pack_into(">H", block, 20, item.get("delay", 0))
    for k, event in enumerate(item.get("events", [])[:4]):
        at = 22 + 9 * k
        struct.pack_into(">HHBHh", block, at, event.get("data", 0), event.get("code", 0),
                         event.get("type", 255), event.get("value", 0) & 0xFFFF, event.get("exponent", 0))
    struct.pack_into(">h", block, 58, item.get("kind", 0))
    struct.pack_into(">b", block, 60, item.get("relative", 0))
    block[61] = item.get("long_lived", 0) & 0xFF
    block[62] = item.get("flag", 0) & 0xFF
    return bytes(block)


class Peer:
    def __init__(self, args):
        self.args = args
        self.stations = [int(s) for s in args.stations.split(",") if s]
        self.frequency = args.frequency
        self.requests = 0
        self.log = open(args.log, "a", buffering=1) if args.log else None

    def note(self, **entry):
        entry["t"] = round(time.time(), 3)
        if self.log:
            self.log.write(json.dumps(entry) + "\n")
        if self.args.verbose:
            print("tmcpeer:", json.dumps(entry), file=sys.stderr, flush=True)

    def incidents(self):
        self.requests += 1
        name = self.args.incidents
        if self.args.then and self.requests > self.args.after:
            name = self.args.then
        if not name:
            return False, []
        try:
            with open(name, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as error:
            self.note(event="incidents unreadable", error=str(error))
            return False, []
        if isinstance(data, dict):
            return bool(data.get("remove_all", False)), list(data.get("incidents", []))
        return False, list(data)

    def send(self, conn, message_id, fields):
        conn.sendall(encode_frame([("MessageID", 1, message_id)] + fields))
        self.note(event="sent", id=message_id)

    def send_station(self, conn, frequency, label):
        self.send(conn, 70, [("Frequency", 5, frequency), ("RDS Label", 14, label)])

    def send_traffic(self, conn):
        remove_all, items = self.incidents()
        fields = [("Incident Count", 5, len(items)), ("Remove all", 1, 1 if remove_all else 0)]
        for i, item in enumerate(items):
            fields.append(("Msg Idx %d" % i, 16, incident_block(item)))
        self.send(conn, 10, fields)

    def read_exact(self, conn, n):
        data = b""
        while len(data) < n:
            chunk = conn.recv(n - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def serve(self, conn):
        hello = self.read_exact(conn, 12)
        if hello is None:
            return
        version, one, two = struct.unpack("<III", hello)
        self.note(event="greeting", version=version, identity=[one, two])
        if version != VERSION or (one, two) != (1, 1):
            self.note(event="greeting refused")
            return
        conn.sendall(struct.pack("<III", VERSION, 1, 1))
        self.send(conn, 80, [("Receiver", 5, 1), ("PXReceiver", 5, 1)])
        self.send_station(conn, self.frequency, self.args.label)
        history = self.stations[:10]
        self.send(conn, 95, [("Number of Stations", 5, len(history))] +
                  [("Station %d" % i, 4, s) for i, s in enumerate(history)])
        while True:
            head = self.read_exact(conn, 8)
            if head is None:
                self.note(event="closed")
                return
            magic, length = struct.unpack("<II", head)
            if magic != MAGIC or not 16 <= length <= (1 << 20):
                self.note(event="bad frame", reason="magic or length")
                return
            rest = self.read_exact(conn, length - 8)
            if rest is None:
                return
            try:
                fields = decode_frame(head + rest)
            except FrameError as error:
                self.note(event="bad frame", reason=str(error))
                return
            message_id = fields.get("MessageID", (1, 255))[1] & 0xFF
            entry = {"event": "received", "id": message_id}
            if message_id == 40:
                self.note(**entry)
                self.send_traffic(conn)
            elif message_id == 90:
                wanted = fields.get("Frequency", (5, 0))[1]
                entry["frequency"] = wanted
                self.note(**entry)
                if wanted in self.stations:
                    self.frequency = wanted
                self.send_station(conn, self.frequency, self.args.label)
            elif message_id == 20:
                country = fields.get("Current Country", (14, b""))[1].rstrip(b"\0").decode("utf-8", "replace")
                entry["country"] = country
                entry["usa"] = fields.get("Is USA", (1, 0))[1]
                self.note(**entry)
            elif message_id == 30:
                self.note(**entry)
                return
            else:
                self.note(**entry)


def main():
    parser = argparse.ArgumentParser(description="RDS-TMC receiver stand-in on loopback")
    parser.add_argument("--port", type=int, default=8888)
    parser.add_argument("--incidents", help="JSON file of incidents (read on every request)")
    parser.add_argument("--then", help="the incidents file served after --after requests")
    parser.add_argument("--after", type=int, default=0, help="traffic requests served from --incidents first")
    parser.add_argument("--frequency", type=int, default=10790, help="the station, 10 kHz units")
    parser.add_argument("--label", default="STATION1")
    parser.add_argument("--stations", default="10790,10450,9870", help="stations found, 10 kHz units")
    parser.add_argument("--log", help="append what happens as JSON lines")
    parser.add_argument("--once", action="store_true", help="serve one connection, then exit")
    parser.add_argument("--port-file", help="write the port listened on (with --port 0)")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    peer = Peer(args)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))  # loopback only
    listener.listen(1)
    port = listener.getsockname()[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % port)
        import os
        os.replace(args.port_file + ".tmp", args.port_file)
    peer.note(event="listening", port=port)
    while True:
        conn, _ = listener.accept()
        with conn:
            try:
                peer.serve(conn)
            except (ConnectionError, OSError) as error:
                peer.note(event="connection error", error=str(error))
        if args.once:
            return


if __name__ == "__main__":
    main()
