#!/usr/bin/env python3
"""A stand-in car head unit on a serial channel, for the navigator's car-stereo link.

It plays the unit's side of either protocol the navigator speaks with a head
unit: the AT-style text protocol (the unit calls "ATD*PELMAR,<version>",
subscribes to services with AT+CSERVICE=NNNN and reports values with
AT+CVALUE=NNNN,V; the navigator answers CONNECT,101 / OK / ERROR and sends
AT+CVALUE and AT+CALIVE lines) or the byte-framed protocol (the handshake
"$CNIMPR,V1.0" answered "$CNIMPA,V1.0", then frames of a type, a length of
one or two bytes and a payload). It listens on a pseudo-terminal (--pty: the
device path is printed first on standard output) or a UNIX socket (--unix
PATH), runs the steps of a scenario file, takes the same steps as commands
on its standard input, and logs every line or frame it receives ("<< ") and
sends (">> ").

    headunitpeer --pty [--scenario FILE] [--log FILE]
    headunitpeer --unix /tmp/unit.sock ...

A scenario is a JSON object {"steps": [...], "offers": [...]}; each step is
an object with one of these keys (commands on standard input are the same
words, "send AT+CSERVICE=0002"):
    {"send": "TEXT"}        a line of the text protocol (CR added)
    {"raw": "TEXT"}         bytes as they stand (\\r \\n \\xNN escapes)
    {"frame": [T, "HEX"]}   a frame of type T with the payload in hex, short
                            length form; "frame_long" the two-byte form
    {"claim": [T, N, "HEX"]} a frame of type T whose header announces N
                            payload bytes, followed by the HEX bytes only
    {"noise": N}            N bytes of noise (no "$", no line end)
    {"flood": [TEXT, N]}    the line TEXT N times
    {"wait": "REGEX", "timeout": S}   until a received line or frame matches
    {"sleep": S}            seconds
    {"disconnect": true}    closes the channel (a socket's connection)
    {"connection": N, "timeout": S}   until the Nth connection (a socket's;
                            a pseudo-terminal counts as connected once)
    {"quit": true}
"offers" lists the navigator's functions (7 to 10) that the unit says it
offers when the navigator asks, in the framed protocol; every subscription
of the navigator is then answered positively. A received frame is logged as
"frame TYPE HEX".
"""

import argparse
import json
import os
import random
import re
import selectors
import socket
import sys
import termios
import threading
import time
import tty


def unescape(text):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            n = text[i + 1]
            if n == 'r':
                out += b'\r'; i += 2; continue
            if n == 'n':
                out += b'\n'; i += 2; continue
            if n == '0':
                out += b'\0'; i += 2; continue
            if n == 'x' and i + 3 < len(text) + 1:
                out.append(int(text[i + 2:i + 4], 16)); i += 4; continue
            if n == '\\':
                out += b'\\'; i += 2; continue
        out += c.encode('latin-1')
        i += 1
    return bytes(out)


def show(data):
    return ''.join(chr(b) if 32 <= b < 127 else '\\x%02x' % b for b in data)


def frame_bytes(ftype, payload, long_form=False):
    if long_form or len(payload) >= 256:
        return bytes([(ftype << 1) | 1, len(payload) >> 8, len(payload) & 0xFF]) + payload
    return bytes([ftype << 1, len(payload)]) + payload


class Unit:
    def __init__(self, args, scenario):
        self.scenario = scenario
        self.offers = set(scenario.get('offers', []))
        self.log_file = open(args.log, 'a', buffering=1) if args.log else None
        self.lock = threading.Lock()
        self.received = []          # what arrived, as logged
        self.cond = threading.Condition(self.lock)
        self.input = bytearray()
        self.framed = False         # after the handshake answer
        self.fd = None
        self.conn = None
        self.server = None
        self.running = True
        self.connections = 0
        if args.pty:
            master, slave = os.openpty()
            tty.setraw(slave)
            attrs = termios.tcgetattr(master)
            tty.setraw(master)
            self.fd = master
            self.slave = slave
            self.connections = 1
            print(os.ttyname(slave), flush=True)
        else:
            self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            if os.path.exists(args.unix):
                os.unlink(args.unix)
            self.server.bind(args.unix)
            self.server.listen(1)
            print(args.unix, flush=True)

    def log(self, text):
        if self.log_file:
            self.log_file.write(text + '\n')

    # ---- sending

    def write(self, data):
        fd = self.fd if self.fd is not None else (self.conn.fileno() if self.conn else None)
        if fd is None:
            return
        view = memoryview(data)
        while view:
            try:
                n = os.write(fd, view)
                view = view[n:]
            except BlockingIOError:
                time.sleep(0.005)
            except OSError:
                return

    def send_line(self, text):
        self.log('>> ' + text)
        self.write(unescape(text) + b'\r')

    def send_frame(self, ftype, payload, long_form=False):
        self.log('>> frame %d %s' % (ftype, payload.hex()))
        self.write(frame_bytes(ftype, payload, long_form))

    # ---- receiving

    def note(self, text):
        self.log('<< ' + text)
        with self.cond:
            self.received.append(text)
            self.cond.notify_all()

    def take(self, data):
        self.input += data
        while True:
            if not self.framed:
                # Text: lines ended by CR or LF; the handshake answer ends
                # the text part.
                at = self.input.find(b'$CNIMPA,V1.0')
                ends = [i for i in (self.input.find(b'\r'), self.input.find(b'\n')) if i >= 0]
                end = min(ends) if ends else -1
                if at >= 0 and (end < 0 or at < end):
                    if at > 0:
                        self.note(show(self.input[:at]))
                    del self.input[:at + 12]
                    self.note('$CNIMPA,V1.0')
                    self.framed = True
                    continue
                if end < 0:
                    return
                line = bytes(self.input[:end])
                del self.input[:end + 1]
                if line:
                    self.note(show(line))
                continue
            if len(self.input) < 2:
                return
            b0 = self.input[0]
            header, ftype = 1, b0 >> 1
            if b0 >= 254:
                header, ftype = 2, self.input[1]
            nlen = 2 if b0 & 1 else 1
            if len(self.input) < header + nlen:
                return
            length = (self.input[header] << 8 | self.input[header + 1]) if nlen == 2 else self.input[header]
            whole = header + nlen + length
            if len(self.input) < whole:
                return
            payload = bytes(self.input[header + nlen:whole])
            del self.input[:whole]
            self.note('frame %d %s' % (ftype, payload.hex()))
            self.answer(ftype, payload)

    def answer(self, ftype, payload):
        # The navigator asks whether the unit offers one of its functions,
        # or subscribes one: answered from the scenario's offers.
        if ftype != 2 or len(payload) < 2:
            return
        kind, code = payload[0], payload[1]
        if kind == 1:
            if code // 2 in self.offers:
                self.send_frame(2, bytes([5, 1, code]))
            else:
                self.send_frame(2, bytes([7, 1, code, 3]))
        elif kind == 2:
            self.send_frame(2, bytes([5, 2, code]))

    # ---- steps

    def wait(self, pattern, timeout):
        regex = re.compile(pattern)
        deadline = time.time() + timeout
        with self.cond:
            seen = 0
            while True:
                while seen < len(self.received):
                    if regex.search(self.received[seen]):
                        del self.received[:seen + 1]
                        return True
                    seen += 1
                left = deadline - time.time()
                if left <= 0:
                    self.log('-- no %s within %.1f s' % (pattern, timeout))
                    return False
                self.cond.wait(left)

    def step(self, step):
        if 'send' in step:
            self.send_line(step['send'])
        elif 'raw' in step:
            self.log('>> raw ' + step['raw'])
            self.write(unescape(step['raw']))
        elif 'frame' in step or 'frame_long' in step:
            ftype, hexes = step.get('frame') or step.get('frame_long')
            self.send_frame(int(ftype), bytes.fromhex(hexes), 'frame_long' in step)
        elif 'claim' in step:
            ftype, count, hexes = step['claim']
            payload = bytes.fromhex(hexes)
            self.log('>> claim %d of %d bytes: %s' % (ftype, count, payload.hex()))
            head = bytes([(ftype << 1) | 1, count >> 8, count & 0xFF]) if count >= 256 else bytes([ftype << 1, count])
            self.write(head + payload)
        elif 'noise' in step:
            rng = random.Random(int(step.get('seed', 7)))
            data = bytes(rng.choice(b'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,+*=') for _ in range(int(step['noise'])))
            self.log('>> noise %d bytes' % len(data))
            self.write(data)
        elif 'flood' in step:
            text, count = step['flood']
            self.log('>> flood %d x %s' % (count, text))
            self.write((unescape(text) + b'\r') * int(count))
        elif 'wait' in step:
            self.wait(step['wait'], float(step.get('timeout', 10)))
        elif 'connection' in step:
            deadline = time.time() + float(step.get('timeout', 30))
            while self.connections < int(step['connection']) and time.time() < deadline:
                time.sleep(0.01)
            self.log('-- connection %d' % self.connections)
        elif 'sleep' in step:
            time.sleep(float(step['sleep']))
        elif 'disconnect' in step:
            self.log('-- disconnect')
            if self.conn:
                self.conn.shutdown(socket.SHUT_RDWR)
        elif 'quit' in step:
            self.running = False

    def command(self, line):
        word, _, rest = line.strip().partition(' ')
        if not word:
            return
        if word in ('send', 'raw', 'wait', 'sleep', 'noise'):
            self.step({word: rest if word in ('send', 'raw', 'wait') else float(rest)})
        elif word in ('frame', 'frame_long'):
            ftype, _, hexes = rest.partition(' ')
            self.step({word: [int(ftype), hexes.replace(' ', '')]})
        elif word == 'flood':
            count, _, text = rest.partition(' ')
            self.step({'flood': [text, int(count)]})
        elif word in ('disconnect', 'quit'):
            self.step({word: True})
        else:
            self.log('-- unknown command ' + word)

    def run_steps(self):
        for step in self.scenario.get('steps', []):
            if not self.running:
                return
            self.step(step)

    def serve(self):
        sel = selectors.DefaultSelector()
        if self.fd is not None:
            os.set_blocking(self.fd, False)
            sel.register(self.fd, selectors.EVENT_READ, 'unit')
        else:
            sel.register(self.server, selectors.EVENT_READ, 'accept')
        stdin_open = True
        try:
            sel.register(sys.stdin, selectors.EVENT_READ, 'stdin')
        except (ValueError, PermissionError, OSError):
            stdin_open = False
        threading.Thread(target=self.run_steps, daemon=True).start()
        while self.running:
            for key, _ in sel.select(0.1):
                if key.data == 'accept':
                    if self.conn:
                        sel.unregister(self.conn)
                        self.conn.close()
                    self.conn, _ = self.server.accept()
                    self.conn.setblocking(False)
                    sel.register(self.conn, selectors.EVENT_READ, 'conn')
                    self.input = bytearray()
                    self.framed = False
                    self.connections += 1
                elif key.data in ('unit', 'conn'):
                    try:
                        data = os.read(key.fd, 4096)
                    except (BlockingIOError, InterruptedError):
                        continue
                    except OSError:
                        data = b''
                    if not data:
                        if key.data == 'conn':
                            sel.unregister(key.fileobj)
                            self.conn = None
                        else:
                            time.sleep(0.02)  # the other side of the terminal is not open yet
                        continue
                    self.take(data)
                elif key.data == 'stdin':
                    line = sys.stdin.readline()
                    if not line:
                        sel.unregister(sys.stdin)
                        stdin_open = False
                        continue
                    self.command(line)


def main():
    parser = argparse.ArgumentParser(description='A stand-in car head unit on a serial channel.')
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument('--pty', action='store_true', help='listen on a new pseudo-terminal')
    where.add_argument('--unix', metavar='PATH', help='listen on a UNIX stream socket')
    parser.add_argument('--scenario', metavar='FILE', help='JSON scenario (steps, offers)')
    parser.add_argument('--log', metavar='FILE', help='append every line or frame received and sent')
    args = parser.parse_args()
    scenario = {}
    if args.scenario:
        with open(args.scenario) as f:
            scenario = json.load(f)
    unit = Unit(args, scenario)
    try:
        unit.serve()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
