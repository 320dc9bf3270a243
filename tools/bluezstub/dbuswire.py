"""A small D-Bus connection in Python's standard library: the wire format
(little-endian marshalling by signature), the EXTERNAL authentication, and
a loop that reads and dispatches messages, never blocking longer than the
next timer. Enough for a stand-in service on a bus of one's own.

Values by type code: y b n q i u x t d -> int/bool/float, s o g -> str,
a -> list (a{..} -> dict), ( -> tuple, v -> Variant(signature, value).
"""

import os
import selectors
import socket
import struct
import time

METHOD_CALL, METHOD_RETURN, ERROR, SIGNAL = 1, 2, 3, 4
NO_REPLY_EXPECTED = 0x1

F_PATH, F_INTERFACE, F_MEMBER, F_ERROR_NAME, F_REPLY_SERIAL, F_DESTINATION, F_SENDER, F_SIGNATURE = range(1, 9)
FIELD_TYPES = {F_PATH: "o", F_INTERFACE: "s", F_MEMBER: "s", F_ERROR_NAME: "s", F_REPLY_SERIAL: "u",
               F_DESTINATION: "s", F_SENDER: "s", F_SIGNATURE: "g"}

FIXED = {"y": ("B", 1), "b": ("I", 4), "n": ("h", 2), "q": ("H", 2), "i": ("i", 4), "u": ("I", 4),
         "x": ("q", 8), "t": ("Q", 8), "d": ("d", 8), "h": ("I", 4)}
ALIGN = {"y": 1, "b": 4, "n": 2, "q": 2, "i": 4, "u": 4, "x": 8, "t": 8, "d": 8, "h": 4,
         "s": 4, "o": 4, "g": 1, "a": 4, "(": 8, "{": 8, "v": 1}
MAX_MESSAGE = 128 * 1024 * 1024


class WireError(Exception):
    pass


class Variant:
    def __init__(self, signature, value):
        self.signature, self.value = signature, value

    def __repr__(self):
        return "Variant(%r, %r)" % (self.signature, self.value)


class DBusError(Exception):
    """Raised by a handler: the call is answered with this error."""

    def __init__(self, name, text=""):
        super().__init__(text)
        self.name, self.text = name, text


def split_signature(signature):
    """The complete types of a signature, in order."""
    types, i = [], 0
    while i < len(signature):
        end = _type_end(signature, i)
        types.append(signature[i:end])
        i = end
    return types


def _type_end(signature, i):
    if i >= len(signature):
        raise WireError("signature ends inside a type")
    c = signature[i]
    if c == "a":
        return _type_end(signature, i + 1)
    if c in "({":
        close = ")" if c == "(" else "}"
        j = i + 1
        while j < len(signature) and signature[j] != close:
            j = _type_end(signature, j)
        if j >= len(signature):
            raise WireError("unclosed container in signature")
        return j + 1
    if c in FIXED or c in "sogv":
        return i + 1
    raise WireError("unknown type code %r" % c)


class Writer:
    def __init__(self):
        self.data = bytearray()

    def pad(self, n):
        while len(self.data) % n:
            self.data.append(0)

    def write(self, signature, value):
        c = signature[0]
        self.pad(ALIGN[c])
        if c in FIXED:
            fmt, _ = FIXED[c]
            self.data += struct.pack("<" + fmt, int(bool(value)) if c == "b" else value)
        elif c in "so":
            raw = value.encode("utf-8")
            self.data += struct.pack("<I", len(raw)) + raw + b"\0"
        elif c == "g":
            raw = value.encode("ascii")
            self.data += struct.pack("<B", len(raw)) + raw + b"\0"
        elif c == "v":
            self.write("g", value.signature)
            self.write(value.signature, value.value)
        elif c == "a":
            element = signature[1:_type_end(signature, 1)]
            at = len(self.data)
            self.data += b"\0\0\0\0"
            self.pad(ALIGN[element[0]])
            start = len(self.data)
            if element[0] == "{":
                key, val = split_signature(element[1:-1])
                for k, v in value.items():
                    self.pad(8)
                    self.write(key, k)
                    self.write(val, v)
            else:
                for item in value:
                    self.write(element, item)
            struct.pack_into("<I", self.data, at, len(self.data) - start)
        elif c == "(":
            for member, item in zip(split_signature(signature[1:-1]), value):
                self.write(member, item)
        else:
            raise WireError("cannot write %r" % signature)

    def write_all(self, signature, values):
        for member, value in zip(split_signature(signature), values):
            self.write(member, value)


class Reader:
    def __init__(self, data, pos=0, depth=0):
        self.data, self.pos, self.depth = data, pos, depth

    def take(self, n):
        if self.pos + n > len(self.data):
            raise WireError("message ends early")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def align(self, n):
        self.pos += (-self.pos) % n

    def read(self, signature):
        if self.depth > 64:
            raise WireError("values nested too deeply")
        c = signature[0]
        self.align(ALIGN[c])
        if c in FIXED:
            fmt, size = FIXED[c]
            (value,) = struct.unpack("<" + fmt, self.take(size))
            return bool(value) if c == "b" else value
        if c in "so":
            (n,) = struct.unpack("<I", self.take(4))
            text = self.take(n + 1)[:-1]
            return text.decode("utf-8", "replace")
        if c == "g":
            (n,) = struct.unpack("<B", self.take(1))
            return self.take(n + 1)[:-1].decode("ascii", "replace")
        if c == "v":
            inner = self.read("g")
            if len(split_signature(inner)) != 1:
                raise WireError("a variant holds one type")
            self.depth += 1
            value = self.read(inner)
            self.depth -= 1
            return Variant(inner, value)
        if c == "a":
            element = signature[1:_type_end(signature, 1)]
            (n,) = struct.unpack("<I", self.take(4))
            if n > len(self.data):
                raise WireError("array longer than the message")
            self.align(ALIGN[element[0]])
            end = self.pos + n
            self.depth += 1
            if element[0] == "{":
                key, val = split_signature(element[1:-1])
                out = {}
                while self.pos < end:
                    self.align(8)
                    k = self.read(key)
                    out[k] = self.read(val)
            else:
                out = []
                while self.pos < end:
                    out.append(self.read(element))
            self.depth -= 1
            return out
        if c == "(":
            self.depth += 1
            out = tuple(self.read(m) for m in split_signature(signature[1:-1]))
            self.depth -= 1
            return out
        raise WireError("cannot read %r" % signature)

    def read_all(self, signature):
        return [self.read(member) for member in split_signature(signature)]


class Message:
    def __init__(self, kind, fields, body_signature="", body=(), serial=0, flags=0):
        self.kind, self.fields, self.signature, self.body = kind, dict(fields), body_signature, list(body)
        self.serial, self.flags = serial, flags

    path = property(lambda self: self.fields.get(F_PATH))
    interface = property(lambda self: self.fields.get(F_INTERFACE))
    member = property(lambda self: self.fields.get(F_MEMBER))
    sender = property(lambda self: self.fields.get(F_SENDER))
    error_name = property(lambda self: self.fields.get(F_ERROR_NAME))
    reply_serial = property(lambda self: self.fields.get(F_REPLY_SERIAL))

    def encode(self):
        body = Writer()
        body.write_all(self.signature, self.body)
        fields = dict(self.fields)
        if self.signature:
            fields[F_SIGNATURE] = self.signature
        head = Writer()
        head.data += struct.pack("<cBBBII", b"l", self.kind, self.flags, 1, len(body.data), self.serial)
        head.write("a(yv)", [(code, Variant(FIELD_TYPES[code], value)) for code, value in sorted(fields.items())])
        head.pad(8)
        return bytes(head.data + body.data)


def decode_message(data):
    """(message, bytes used) from the start of data, or (None, 0) when it
    holds no whole message yet."""
    if len(data) < 16:
        return None, 0
    if data[0:1] != b"l":
        raise WireError("only little-endian messages are read here")
    kind, flags, version, body_length, serial, fields_length = struct.unpack_from("<BBBIII", data, 1)
    head_length = 16 + fields_length + (-(16 + fields_length)) % 8
    total = head_length + body_length
    if version != 1 or total > MAX_MESSAGE:
        raise WireError("not a message of protocol version 1")
    if len(data) < total:
        return None, 0
    reader = Reader(bytes(data[:total]), 12)
    fields = {}
    for code, variant in reader.read("a(yv)"):
        fields[code] = variant.value
    signature = fields.get(F_SIGNATURE, "")
    body = Reader(bytes(data[head_length:total])).read_all(signature) if signature else []
    return Message(kind, fields, signature, body, serial, flags), total


def _socket_for(address):
    for part in address.split(";"):
        kind, _, rest = part.partition(":")
        if kind != "unix":
            continue
        keys = dict(item.split("=", 1) for item in rest.split(",") if "=" in item)
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        if "path" in keys:
            s.connect(keys["path"])
        elif "abstract" in keys:
            s.connect("\0" + keys["abstract"])
        else:
            continue
        return s
    raise WireError("no UNIX address in %r" % address)


class Connection:
    """One connection to a bus: calls out, exported methods in."""

    def __init__(self, address):
        self.sock = _socket_for(address)
        self.serial = 0
        self.buffer = bytearray()
        self.methods = {}   # (path or None, interface, member) -> handler(message) -> (signature, values)
        self.pending = {}   # serial -> callback(message)
        self.timers = []    # (due, callback)
        self.closed = False
        self._authenticate()
        self.unique_name = self.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "Hello").body[0]

    def _authenticate(self):
        uid = str(os.getuid()).encode("ascii").hex()
        self.sock.sendall(b"\0AUTH EXTERNAL " + uid.encode("ascii") + b"\r\n")
        line = self._read_line()
        if not line.startswith(b"OK"):
            raise WireError("the bus refused us: %r" % line)
        self.sock.sendall(b"BEGIN\r\n")

    def _read_line(self):
        data = b""
        while not data.endswith(b"\r\n"):
            chunk = self.sock.recv(1)
            if not chunk:
                raise WireError("the bus closed during authentication")
            data += chunk
        return data

    def next_serial(self):
        self.serial += 1
        return self.serial

    def send(self, message):
        if not message.serial:
            message.serial = self.next_serial()
        self.sock.sendall(message.encode())
        return message.serial

    def call(self, destination, path, interface, member, signature="", body=(), callback=None):
        message = Message(METHOD_CALL, {F_DESTINATION: destination, F_PATH: path, F_INTERFACE: interface,
                                        F_MEMBER: member}, signature, body)
        serial = self.send(message)
        if callback:
            self.pending[serial] = callback
        return serial

    def call_blocking(self, destination, path, interface, member, signature="", body=(), timeout=10.0):
        answer = []
        self.call(destination, path, interface, member, signature, body, answer.append)
        deadline = time.monotonic() + timeout
        while not answer:
            if self.closed or time.monotonic() > deadline:
                raise WireError("no answer to %s" % member)
            self.step(deadline - time.monotonic())
        if answer[0].kind == ERROR:
            raise DBusError(answer[0].error_name, str(answer[0].body[:1]))
        return answer[0]

    def signal(self, path, interface, member, signature="", body=()):
        self.send(Message(SIGNAL, {F_PATH: path, F_INTERFACE: interface, F_MEMBER: member}, signature, body))

    def reply(self, call, signature="", body=()):
        if call.flags & NO_REPLY_EXPECTED:
            return
        fields = {F_REPLY_SERIAL: call.serial}
        if call.sender:
            fields[F_DESTINATION] = call.sender
        self.send(Message(METHOD_RETURN, fields, signature, body))

    def error(self, call, name, text=""):
        if call.flags & NO_REPLY_EXPECTED:
            return
        fields = {F_REPLY_SERIAL: call.serial, F_ERROR_NAME: name}
        if call.sender:
            fields[F_DESTINATION] = call.sender
        self.send(Message(ERROR, fields, "s", [text]))

    def export(self, path, interface, member, handler):
        """handler(message) answers (signature, values), or None to answer
        later through reply or error; it may raise DBusError."""
        self.methods[(path, interface, member)] = handler

    def later(self, seconds, callback):
        self.timers.append((time.monotonic() + seconds, callback))

    def _dispatch(self, message):
        if message.kind in (METHOD_RETURN, ERROR):
            callback = self.pending.pop(message.reply_serial, None)
            if callback:
                callback(message)
            return
        if message.kind != METHOD_CALL:
            return
        handler = (self.methods.get((message.path, message.interface, message.member))
                   or self.methods.get((None, message.interface, message.member)))
        if handler is None:
            self.error(message, "org.freedesktop.DBus.Error.UnknownMethod",
                       "no method %s.%s at %s" % (message.interface, message.member, message.path))
            return
        try:
            answer = handler(message)
        except DBusError as e:
            self.error(message, e.name, e.text)
            return
        except (WireError, TypeError, ValueError, IndexError, KeyError) as e:
            self.error(message, "org.freedesktop.DBus.Error.InvalidArgs", str(e))
            return
        if answer is not None:
            self.reply(message, *answer)

    def step(self, timeout):
        """Waits at most timeout seconds (less when a timer is due) for
        messages and dispatches them; runs the timers that are due."""
        now = time.monotonic()
        if self.timers:
            timeout = max(0.0, min(timeout, min(due for due, _ in self.timers) - now))
        with selectors.DefaultSelector() as selector:
            selector.register(self.sock, selectors.EVENT_READ)
            ready = selector.select(max(0.0, timeout))
        if ready:
            chunk = self.sock.recv(65536)
            if not chunk:
                self.closed = True
                return
            self.buffer += chunk
            while True:
                message, used = decode_message(self.buffer)
                if not message:
                    break
                del self.buffer[:used]
                self._dispatch(message)
        now = time.monotonic()
        due = [t for t in self.timers if t[0] <= now]
        self.timers = [t for t in self.timers if t[0] > now]
        for _, callback in due:
            callback()

    def run(self):
        while not self.closed:
            self.step(1.0)
