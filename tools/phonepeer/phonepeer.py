#!/usr/bin/env python3
"""A stand-in mobile phone on a serial channel, for the navigator's phone stack.

It plays the phone's side of the AT dialogue: the hands-free audio gateway
(service level set-up, indicators, calls), phone books and status
(GSM 27.007), text messages in PDU and text mode (GSM 27.005) and dial-up
networking with a data mode. It listens on a pseudo-terminal (--pty: the
device path is printed first on standard output) or a UNIX socket
(--unix PATH), answers from its state and a scenario file, takes commands on
its standard input, and logs every line it receives ("<< ") and sends
(">> ").

    phonepeer --pty [--scenario FILE] [--log FILE] [--echo]
    phonepeer --unix /tmp/phone.sock ...

Commands on standard input (one per line):
    send TEXT        a line framed as the phone frames unsolicited lines
    raw TEXT         bytes as they stand (\\r \\n \\xNN \\0 escapes)
    ring [NUMBER]    an incoming call: RING and +CLIP
    hangup           the remote side ends the calls (or the data call), or
                     the caller gives up while the phone rings
    pickup           the called party answers the call the navigator dialled
    sms NUMBER TEXT  a new message is stored and announced (+CMTI)
    smspdu HEX       the same with the message's PDU as given (a malformed
                     one: a hostile phone)
    long N           a line of N characters
    half TEXT        the start of a line, no line end
    silent on|off    answer nothing from now on (or again)
    set KEY VALUE    signal, battery, operator, echo, mode
    hs TEXT          as a headset (scenario "headset": true): a command to
                     the navigator, its audio gateway ("hs AT+VGS=7")
    button           as a headset: the button (AT+CKPD=200)
    disconnect       closes the channel (a socket's connection)

A scenario's "drop_on" list names commands ("AT+CIND=?", "AT+CPBR*") on
whose first arrival the phone drops a socket's connection unanswered.
A scenario's "after" list names commands whose arrival sends lines ("send")
and runs the commands above ("do", e.g. ["ring"]: a call the phone then
keeps in its call list) after a delay ("delay", seconds).
    quit

Extending it: every command family is a class whose methods carry an
@command(pattern) decorator; add a method (or a class to FAMILIES) and the
dispatcher finds it. Later command sets of the navigator add theirs here.
"""

import argparse
import json
import os
import re
import selectors
import socket
import sys
import termios
import time
import tty

# ---- the GSM 7-bit default alphabet (3GPP TS 23.038), as Unicode

GSM_DEFAULT = (
    "@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\x1bÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
    "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà"
)
GSM_EXTENSION = {10: "\f", 20: "^", 40: "{", 41: "}", 47: "\\", 60: "[", 61: "~", 62: "]", 64: "|", 101: "€"}
assert len(GSM_DEFAULT) == 128


def gsm_septets(text):
    """Text to a list of septets (characters outside the alphabet become '?')."""
    reverse = {c: i for i, c in enumerate(GSM_DEFAULT)}
    extension = {c: i for i, c in GSM_EXTENSION.items()}
    septets = []
    for c in text:
        if c in reverse and c != "\x1b":
            septets.append(reverse[c])
        elif c in extension:
            septets += [27, extension[c]]
        else:
            septets.append(reverse["?"])
    return septets


def gsm_text(septets):
    out, escaped = [], False
    for s in septets:
        if escaped:
            out.append(GSM_EXTENSION.get(s, " "))
            escaped = False
        elif s == 27:
            escaped = True
        else:
            out.append(GSM_DEFAULT[s])
    return "".join(out)


def pack_septets(septets, fill_bits=0):
    value, bits, out = 0, fill_bits, bytearray()
    for s in septets:
        value |= (s & 0x7F) << bits
        bits += 7
        while bits >= 8:
            out.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits > 0:
        out.append(value & 0xFF)
    return bytes(out)


def unpack_septets(data, count):
    value, bits, septets = 0, 0, []
    for byte in data:
        value |= byte << bits
        bits += 8
        while bits >= 7 and len(septets) < count:
            septets.append(value & 0x7F)
            value >>= 7
            bits -= 7
    return septets


def semi_octets(digits):
    digits = digits + ("F" if len(digits) % 2 else "")
    return "".join(digits[i + 1] + digits[i] for i in range(0, len(digits), 2))


def from_semi_octets(hexdigits, count):
    out = "".join(hexdigits[i + 1] + hexdigits[i] for i in range(0, len(hexdigits), 2))
    return out[:count]


def address_field(number):
    """An address: digits as semi-octets, or a name as packed GSM text (type D0)."""
    if not re.fullmatch(r"\+?[0-9]+", number):
        septets = gsm_septets(number)
        packed = pack_septets(septets)
        return "%02XD0%s" % ((len(septets) * 7 + 3) // 4, packed.hex().upper())
    international = number.startswith("+")
    digits = number.lstrip("+")
    return "%02X%s%s" % (len(digits), "91" if international else "81", semi_octets(digits))


def user_data(text):
    """(data coding scheme, user-data length, user data hex) in GSM 7-bit or UCS2."""
    if all(c in GSM_DEFAULT or c in GSM_EXTENSION.values() for c in text):
        septets = gsm_septets(text)
        return "00", len(septets), pack_septets(septets).hex().upper()
    raw = text.encode("utf-16-be")
    return "08", len(raw), raw.hex().upper()


def submit_pdu(recipient, text):
    """A stored outgoing message as SMS-SUBMIT with a relative validity period."""
    dcs, udl, ud = user_data(text)
    return "00", "1100" + address_field(recipient) + "00" + dcs + "AA" + "%02X" % udl + ud


def deliver_pdu(sender, text, stamp="26010210000004"):
    """An SMS-DELIVER PDU (hex) with an SMSC address, in GSM 7-bit or UCS2."""
    smsc = "07914411111111F1"
    dcs, udl, ud = user_data(text)
    tpdu = "04" + address_field(sender) + "00" + dcs + semi_octets(stamp) + "%02X" % udl + ud
    return smsc, tpdu


def decode_submit(hexpdu):
    """(number, text) of an SMS-SUBMIT PDU as the navigator sends it; raises ValueError."""
    data = bytes.fromhex(hexpdu)
    pos = 0
    smsc_length = data[pos]
    pos += 1 + smsc_length
    first = data[pos]
    pos += 1
    if first & 0x03 != 0x01:
        raise ValueError("not an SMS-SUBMIT")
    pos += 1  # message reference
    digits = data[pos]
    kind = data[pos + 1]
    number_octets = (digits + 1) // 2
    number = from_semi_octets(data[pos + 2:pos + 2 + number_octets].hex().upper(), digits)
    if kind & 0x70 == 0x10:
        number = "+" + number
    pos += 2 + number_octets
    pos += 1  # protocol identifier
    dcs = data[pos]
    pos += 1
    vp_format = (first >> 3) & 0x03
    pos += {0: 0, 2: 1, 1: 7, 3: 7}[vp_format]
    udl = data[pos]
    pos += 1
    ud = data[pos:]
    header = 0
    if first & 0x40:
        header = ud[0] + 1
    if dcs & 0x0C == 0x08:
        text = ud[header:udl].decode("utf-16-be")
    elif dcs & 0x0C == 0x04:
        text = ud[header:udl].decode("latin-1")
    else:
        if udl > 160:
            raise ValueError("more than 160 septets")
        header_septets = (header * 8 + 6) // 7
        text = gsm_text(unpack_septets(ud, udl)[header_septets:])
    return number, text


def unescape(text):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n in "rnt0\\":
                out += {"r": b"\r", "n": b"\n", "t": b"\t", "0": b"\0", "\\": b"\\"}[n]
                i += 2
                continue
            if n == "x" and i + 3 < len(text) + 1:
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
        out += c.encode("latin-1", "replace")
        i += 1
    return bytes(out)


# ---- the dispatcher


def command(pattern):
    def mark(function):
        function.pattern = re.compile(pattern, re.IGNORECASE | re.DOTALL)
        return function
    return mark


class Family:
    def __init__(self, phone):
        self.phone = phone

    def handlers(self):
        for name in dir(self):
            function = getattr(self, name)
            if callable(function) and hasattr(function, "pattern"):
                yield function.pattern, function


class Basic(Family):
    @command(r"AT$")
    def at(self, m):
        return ["OK"]

    @command(r"ATE([01])$")
    def echo(self, m):
        self.phone.echo = m.group(1) == "1"
        return ["OK"]

    @command(r"AT(Z|&F)\d*$")
    def reset(self, m):
        return ["OK"]

    @command(r"AT\+C?GMI$")
    def maker(self, m):
        return [self.phone.state["maker"], "OK"]

    @command(r"AT\+C?GMM$")
    def model(self, m):
        return [self.phone.state["model"], "OK"]

    @command(r"AT\+C?GMR$")
    def revision(self, m):
        return [self.phone.state.get("revision", "1.0"), "OK"]

    @command(r"AT\+CGSN$")
    def serial(self, m):
        return [self.phone.state.get("imei", "490154203237518"), "OK"]


class HandsFree(Family):
    INDICATORS = '+CIND: ("service",(0,1)),("call",(0,1)),("callsetup",(0-3)),("battchg",(0-5)),("signal",(0-5)),("roam",(0,1)),("callheld",(0-2))'

    @command(r"AT\+BRSF=(\d+)$")
    def features(self, m):
        self.phone.unit_features = int(m.group(1))
        return ["+BRSF: %d" % self.phone.state.get("ag_features", 871), "OK"]

    @command(r"AT\+CIND=\?$")
    def indicator_names(self, m):
        return [self.INDICATORS, "OK"]

    @command(r"AT\+CIND\?$")
    def indicator_values(self, m):
        s = self.phone.state
        values = [1, 1 if self.phone.active_calls() else 0, self.phone.callsetup,
                  min(5, s["battery"] // 20), min(5, s["signal"] // 6), 0, 0]
        return ["+CIND: " + ",".join(str(v) for v in values), "OK"]

    @command(r"AT\+CMER=.*$")
    def event_reporting(self, m):
        self.phone.indicator_reporting = True
        return ["OK"]

    @command(r"AT\+CHLD=\?$")
    def hold_modes(self, m):
        return ["+CHLD: (0,1,2,3,4)", "OK"]

    @command(r"AT\+CHLD=(\d)$")
    def hold(self, m):
        mode = int(m.group(1))
        calls = self.phone.calls
        if mode == 0:
            self.phone.calls = [c for c in calls if c["state"] == 0]
        elif mode == 1:
            self.phone.calls = [c for c in calls if c["state"] != 0]
            for c in self.phone.calls:
                c["state"] = 0
        elif mode == 2:
            for c in calls:
                c["state"] = 1 if c["state"] == 0 else 0
        return ["OK"]

    @command(r"AT\+(CCWA|CLIP|NREC|CMEE)=.*$")
    def switches(self, m):
        return ["OK"]

    @command(r"AT\+VG[SM]=(\d+)$")
    def gain(self, m):
        return ["OK"]

    @command(r"AT\+COPS=3,0$")
    def operator_format(self, m):
        return ["OK"]

    @command(r"AT\+COPS\?$")
    def operator(self, m):
        return ['+COPS: 0,0,"%s"' % self.phone.state["operator"], "OK"]

    @command(r"AT\+COPS=\?$")
    def operators(self, m):
        return ['+COPS: (2,"%s","OP","26201"),,(0-4),(0-2)' % self.phone.state["operator"], "OK"]

    @command(r"AT\+CLCC=\?$")
    def call_list_test(self, m):
        return ["OK"]

    @command(r"AT\+CLCC$")
    def call_list(self, m):
        lines = []
        for i, c in enumerate(self.phone.calls, 1):
            lines.append('+CLCC: %d,%d,%d,0,0,"%s",%d' % (i, c["dir"], c["state"], c["number"],
                                                         145 if c["number"].startswith("+") else 129))
        return lines + ["OK"]

    @command(r"ATD([0-9+*#]+);$")
    def dial(self, m):
        self.phone.calls.append({"dir": 0, "state": 2, "number": m.group(1)})
        # Dialling (2), then the far end alerting (3): "AT+CIND?" and the
        # end of the call follow the set-up value.
        self.phone.callsetup = 3
        self.phone.later(0.0, ["+CIEV: 3,2"])
        self.phone.later(0.0, ["+CIEV: 3,3"])
        return ["OK"]

    @command(r"ATA$")
    def answer(self, m):
        for c in self.phone.calls:
            if c["state"] == 4:
                c["state"] = 0
        self.phone.callsetup = 0
        self.phone.later(0.0, ["+CIEV: 2,1", "+CIEV: 3,0"])
        return ["OK"]

    @command(r"AT\+CHUP$")
    def hang_up(self, m):
        # A call still ringing or being dialled is refused: its set-up ends.
        self.phone.later(0.0, self.phone.end_calls())
        return ["OK"]

    @command(r"AT\+BLDN$")
    def redial(self, m):
        return ["OK"]


class PhoneBook(Family):
    CHARSETS = ["GSM", "UCS2", "UTF-8", "IRA", "8859-1"]

    def book(self):
        return self.phone.state["phonebooks"].setdefault(self.phone.storage, [])

    @command(r"AT\+CPBS=\?$")
    def storages(self, m):
        names = ",".join('"%s"' % n for n in self.phone.state["phonebooks"])
        return ["+CPBS: (%s)" % names, "OK"]

    @command(r'AT\+CPBS="([A-Z]+)"$')
    def select(self, m):
        if m.group(1).upper() not in self.phone.state["phonebooks"]:
            return ["+CME ERROR: 3"]
        self.phone.storage = m.group(1).upper()
        return ["OK"]

    @command(r"AT\+CPBS\?$")
    def selected(self, m):
        return ['+CPBS: "%s",%d,%d' % (self.phone.storage, len(self.book()), self.phone.state.get("book_size", 250)),
                "OK"]

    @command(r"AT\+CPBR=\?$")
    def range(self, m):
        return ["+CPBR: (1-%d),20,18" % self.phone.state.get("book_size", 250), "OK"]

    @command(r"AT\+CPBR=(\d+)(?:,(\d+))?$")
    def read(self, m):
        first = int(m.group(1))
        last = int(m.group(2) or first)
        lines = []
        for index, number, kind, name in self.book():
            if first <= index <= last:
                lines.append('+CPBR: %d,"%s",%d,"%s"' % (index, number, kind, self.phone.encode_text(name)))
        return lines + ["OK"]

    @command(r"AT\+CSCS=\?$")
    def charsets(self, m):
        offered = self.phone.state.get("charsets", ["GSM", "UCS2", "UTF-8"])
        return ["+CSCS: (%s)" % ",".join('"%s"' % c for c in offered), "OK"]

    @command(r'AT\+CSCS="([^"]+)"$')
    def charset(self, m):
        offered = self.phone.state.get("charsets", ["GSM", "UCS2", "UTF-8"])
        if m.group(1).upper() not in offered:
            return ["ERROR"]
        self.phone.charset = m.group(1).upper()
        return ["OK"]

    @command(r"AT\+CSCS\?$")
    def current_charset(self, m):
        return ['+CSCS: "%s"' % self.phone.charset, "OK"]

    @command(r"AT\+CSQ$")
    def signal(self, m):
        return ["+CSQ: %d,99" % self.phone.state["signal"], "OK"]

    @command(r"AT\+CBC$")
    def battery(self, m):
        return ["+CBC: 0,%d" % self.phone.state["battery"], "OK"]

    @command(r"AT\+VTS=\?$")
    def tones(self, m):
        return ["+VTS: (0-9,#,*,A-D)", "OK"]

    @command(r"AT\+VTS=([0-9A-D*#])$")
    def tone(self, m):
        self.phone.note("tone %s" % m.group(1))
        return ["OK"]


class Messages(Family):
    def store(self):
        return self.phone.state["messages"]

    @command(r"AT\+CMGF\?$")
    def mode(self, m):
        return ["+CMGF: %d" % self.phone.text_mode, "OK"]

    @command(r"AT\+CMGF=\?$")
    def modes(self, m):
        return ["+CMGF: (0,1)", "OK"]

    @command(r"AT\+CMGF=([01])$")
    def set_mode(self, m):
        self.phone.text_mode = int(m.group(1))
        return ["OK"]

    @command(r"AT\+CSMS\?$")
    def service(self, m):
        return ["+CSMS: 0,1,1,1", "OK"]

    @command(r"AT\+CSMS=\?$")
    def services(self, m):
        return ["+CSMS: (0,1)", "OK"]

    @command(r"AT\+CSMS=(\d)$")
    def set_service(self, m):
        return ["+CSMS: 1,1,1", "OK"]

    @command(r"AT\+CPMS=\?$")
    def memories(self, m):
        return ['+CPMS: ("ME","SM"),("ME","SM"),("ME","SM")', "OK"]

    @command(r'AT\+CPMS="([A-Z]+)".*$')
    def set_memory(self, m):
        if m.group(1).upper() not in ("ME", "SM", "MT"):
            return ["+CMS ERROR: 302"]
        used = len(self.store())
        return ["+CPMS: %d,30,%d,30,%d,30" % (used, used, used), "OK"]

    @command(r"AT\+CNMI=\?$")
    def notices(self, m):
        return ["+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)", "OK"]

    @command(r"AT\+CNMI=.*$")
    def set_notices(self, m):
        return ["OK"]

    @command(r"AT\+CNMA(=\d)?$")
    def acknowledge(self, m):
        return ["OK"]

    def listed(self, message):
        stat = message.get("stat", 1)
        if self.phone.text_mode:
            names = {0: "REC UNREAD", 1: "REC READ", 2: "STO UNSENT", 3: "STO SENT"}
            return ['"%s","%s",,"%s"' % (names[stat], message["from"], message.get("time", "26/01/02,10:00:00+04")),
                    self.phone.encode_text(message["text"])]
        if "pdu" in message:
            # A PDU as it stands (a malformed one, for one): its length as
            # the phone would count it.
            return ["%d,,%d" % (stat, max(0, len(message["pdu"]) // 2 - 8)), message["pdu"]]
        if stat >= 2:
            smsc, tpdu = submit_pdu(message["from"], message["text"])
        else:
            smsc, tpdu = deliver_pdu(message["from"], message["text"], message.get("stamp", "26010210000004"))
        return ["%d,,%d" % (stat, len(tpdu) // 2), smsc + tpdu]

    @command(r'AT\+CMGL(?:=("?[A-Z0-9 ]+"?))?$')
    def list(self, m):
        # The status asked for: a number in PDU mode, a name in text mode;
        # 4 and "ALL" (or none) list every message.
        wanted = (m.group(1) or "4").strip('"').upper()
        names = {"REC UNREAD": 0, "REC READ": 1, "STO UNSENT": 2, "STO SENT": 3, "ALL": 4}
        stat = names.get(wanted, int(wanted) if wanted.isdigit() else 4)
        lines = []
        for message in self.store():
            if stat != 4 and message.get("stat", 1) != stat:
                continue
            head, body = self.listed(message)
            lines += ["+CMGL: %d,%s" % (message["index"], head), body]
        return lines + ["OK"]

    @command(r"AT\+CMGR=(\d+)$")
    def read(self, m):
        for message in self.store():
            if message["index"] == int(m.group(1)):
                head, body = self.listed(message)
                message["stat"] = 1
                return ["+CMGR: " + head, body, "OK"]
        return ["+CMS ERROR: 321"]

    @command(r"AT\+CMGD=(\d+)(,\d)?$")
    def delete(self, m):
        self.phone.state["messages"] = [x for x in self.store() if x["index"] != int(m.group(1))]
        return ["OK"]

    @command(r"AT\+CMGS=\?$")
    def send_test(self, m):
        return ["OK"]

    @command(r'AT\+CMGS=(\d+|"[^"]*")$')
    def send(self, m):
        self.phone.body_for = m.group(1)
        return [self.phone.PROMPT]


class DialUp(Family):
    """Dial-up: a context command names the access point of the next data
    call; a scenario's "data" block says which calls the phone's network
    takes: {"dial": ["*99***5#"], "apn": ["webmc"]} answers CONNECT only for
    a dial string and an access point of those lists (either list missing:
    any), NO CARRIER otherwise; the state's "refuse_data" refuses every
    call. Each context command and call attempt is noted ("-- context ...",
    "-- data call ..." or "-- data call refused ...")."""

    @command(r"ATZ?\+CGDCONT=(.*)$")
    def context(self, m):
        self.phone.note("context %s" % m.group(1))
        found = re.match(r'\s*(\d+)\s*,\s*"([^"]*)"\s*,\s*"([^"]*)"', m.group(1))
        if found:
            self.phone.contexts[found.group(1)] = found.group(3)
            self.phone.last_apn = found.group(3)
        return ["OK"]

    @command(r"ATD(\*99[0-9*#]*)$")
    def data_call(self, m):
        dial = m.group(1)
        data = self.phone.data_rules
        apn = getattr(self.phone, "last_apn", None)
        refused = self.phone.state.get("refuse_data") or \
            ("dial" in data and dial not in data["dial"]) or ("apn" in data and apn not in data["apn"])
        if refused:
            self.phone.note("data call refused %s apn %s" % (dial, apn))
            return ["NO CARRIER"]
        self.phone.data_mode = True
        self.phone.note("data call %s apn %s" % (dial, apn))
        return ["CONNECT"]

    @command(r"ATH0?$")
    def hang(self, m):
        self.phone.note("hang-up")
        self.phone.data_mode = False
        return ["OK"]

    @command(r"ATO$")
    def online(self, m):
        return ["CONNECT"]


FAMILIES = [Basic, HandsFree, PhoneBook, Messages, DialUp]


class Phone:
    PROMPT = object()

    def __init__(self, scenario, log):
        self.state = {
            "maker": "Examplephone", "model": "Model One", "operator": "Test Net",
            "signal": 21, "battery": 85,
            "phonebooks": {"SM": [[1, "+4912345678", 145, "Alice"], [2, "0301234567", 129, "Bob"]],
                           "ME": [], "DC": [], "RC": [], "MC": []},
            "messages": [{"index": 1, "stat": 0, "from": "+4917012345", "text": "Hello from the phone"}],
        }
        self.state.update(scenario.get("state", {}))
        # Large phone books made on the spot: {"SM": 10000} gives entries 1 to
        # 10000 with names "Contact 1" and so on.
        for storage, count in self.state.get("generated_books", {}).items():
            self.state["phonebooks"][storage] = [[i, "+49170%07d" % i, 145, "Contact %d" % i]
                                                 for i in range(1, count + 1)]
        self.replies = {k.upper(): v for k, v in scenario.get("replies", {}).items()}
        self.errors = [e.upper() for e in scenario.get("errors", [])]
        self.silent = [e.upper() for e in scenario.get("silent", [])]
        self.triggers = scenario.get("after", [])
        self.timeline = sorted(scenario.get("at", []), key=lambda e: e.get("time", 0))
        self.echo = bool(scenario.get("echo", False))
        self.drop_on = [d.upper() for d in scenario.get("drop_on", [])]
        self.dropped = set()
        self.drop_requested = False
        # As a headset the peer sends the commands and the navigator answers.
        self.headset = bool(scenario.get("headset", False))
        self.gains = {}
        self.all_silent = False
        self.log = log
        self.storage = "SM"
        self.charset = "GSM"
        self.text_mode = int(scenario.get("text_mode", 0))
        self.data_rules = scenario.get("data", {})
        self.contexts = {}
        self.last_apn = None
        self.calls = []
        self.callsetup = 0
        self.indicator_reporting = False
        self.unit_features = 0
        self.data_mode = False
        self.data_bytes = 0
        self.body_for = None
        self.pending = []  # (when, lines)
        self.output = None
        self.connected_at = None
        self.handlers = []
        for family in FAMILIES:
            self.handlers += list(family(self).handlers())

    # ---- output

    def note(self, text):
        self.log("-- " + text)

    def send_bytes(self, data):
        if self.output:
            self.output(data)

    def send_line(self, line):
        if line is self.PROMPT:
            self.log(">> > ")
            self.send_bytes(b"\r\n> ")
            return
        self.log(">> " + line)
        self.send_bytes(b"\r\n" + line.encode("latin-1", "replace") + b"\r\n")

    def later(self, delay, lines, verbs=()):
        self.pending.append((time.monotonic() + delay, list(lines), list(verbs)))

    def active_calls(self):
        return [c for c in self.calls if c["state"] == 0]

    def end_calls(self):
        """Ends every call and gives the indicator events that say so. A
        call still being set up (ringing here, or dialled and not yet
        answered) ends with the call set-up indicator going to 0: the call
        indicator never went to 1 for it. A call in progress (active or
        held) ends with the call indicator going to 0."""
        setting_up = self.callsetup != 0
        in_call = any(c["state"] in (0, 1) for c in self.calls)
        self.calls = []
        self.callsetup = 0
        return (["+CIEV: 3,0"] if setting_up else []) + (["+CIEV: 2,0"] if in_call else [])

    def encode_text(self, text):
        if self.charset == "UCS2":
            return text.encode("utf-16-be").hex().upper()
        if self.charset in ("UTF-8", "UTF8"):
            return text.encode("utf-8").decode("latin-1")
        if self.charset == "GSM":
            return "".join(chr(s) for s in gsm_septets(text))
        if self.charset in ("ASCII", "IRA"):
            return text.encode("ascii", "replace").decode("ascii")
        return text

    # ---- input

    def on_connect(self):
        self.connected_at = time.monotonic()
        self.note("connected")

    def on_command(self, text):
        self.log("<< " + text)
        if self.headset:
            m = re.fullmatch(r"\+VG([SM])=(\d+)", text)
            if m:
                kind = "speaker" if m.group(1) == "S" else "microphone"
                self.gains[kind] = int(m.group(2))
                self.note("%s gain %s" % (kind, m.group(2)))
            elif text == "RING":
                self.note("ringing")
            # A headset's scenario acts on what the gateway sends it too
            # ("after": [{"command": "RING", "do": ["button"]}]).
            self.run_triggers(text.upper())
            return
        if self.echo:
            self.send_bytes(text.encode("latin-1", "replace") + b"\r")
        upper = text.upper()
        # A phone that goes away in the middle of a dialogue: the first time
        # it receives a command of "drop_on" it drops the connection (on a
        # socket) without answering.
        for d in self.drop_on:
            if d not in self.dropped and (upper == d or (d.endswith("*") and upper.startswith(d[:-1]))):
                self.dropped.add(d)
                self.drop_requested = True
                self.note("dropping the connection")
                return
        if self.all_silent or any(upper == s or (s.endswith("*") and upper.startswith(s[:-1])) for s in self.silent):
            self.note("no answer")
            return
        lines = None
        for key, value in self.replies.items():
            if upper == key or (key.endswith("*") and upper.startswith(key[:-1])):
                lines = list(value)
        if lines is None and any(upper == e or (e.endswith("*") and upper.startswith(e[:-1])) for e in self.errors):
            lines = ["ERROR"]
        if lines is None:
            for pattern, handler in self.handlers:
                m = pattern.match(text)
                if m:
                    lines = handler(m)
                    break
        if lines is None:
            lines = ["ERROR"]
        for line in lines:
            self.send_line(line)
        self.run_triggers(upper)

    def run_triggers(self, upper):
        for trigger in self.triggers:
            if upper.startswith(trigger["command"].upper()):
                self.later(trigger.get("delay", 0.0), trigger.get("send", []), trigger.get("do", []))

    def on_body(self, body, cancelled):
        target = self.body_for
        self.body_for = None
        if cancelled:
            self.log("<< (message cancelled)")
            self.send_line("OK")
            return
        text = body.decode("latin-1")
        self.log("<< " + text + "^Z")
        if target.startswith('"'):
            self.note("message to %s: %s" % (target.strip('"'), text))
        else:
            try:
                number, decoded = decode_submit(text.strip())
                self.note("message to %s: %s" % (number, decoded))
            except (ValueError, IndexError, KeyError, UnicodeDecodeError) as error:
                self.note("message refused: %s" % error)
                self.send_line("+CMS ERROR: 304")
                return
        self.send_line("+CMGS: %d" % (len(self.state["messages"]) + 10))
        self.send_line("OK")

    def on_data(self, data):
        self.data_bytes += len(data)
        if b"+++" in data:
            self.data_mode = False
            self.note("data call escaped after %d bytes" % self.data_bytes)
            self.data_bytes = 0
            self.send_line("OK")
            return
        self.log("<< (%d data bytes)" % len(data))
        # A data call's other end: what comes is answered in kind.
        self.send_bytes(b"~" + data[:64] + b"~")

    def tick(self):
        now = time.monotonic()
        due = [p for p in self.pending if p[0] <= now]
        self.pending = [p for p in self.pending if p[0] > now]
        for _, lines, verbs in due:
            for line in lines:
                self.send_line(line)
            for verb in verbs:
                self.user(verb)
        if self.connected_at is not None:
            while self.timeline and now - self.connected_at >= self.timeline[0].get("time", 0):
                for line in self.timeline.pop(0).get("send", []):
                    self.send_line(line)

    # ---- commands of the user

    def user(self, line):
        # The rest is taken as it stands: trailing blanks may matter ("> ").
        line = line.rstrip("\r\n").lstrip()
        verb, _, rest = line.partition(" ")
        verb = verb.lower()
        if verb == "send":
            self.send_line(rest)
        elif verb == "raw":
            data = unescape(rest)
            self.log(">> (raw) " + repr(data))
            self.send_bytes(data)
        elif verb == "ring":
            number = rest or "+4930123456"
            self.calls.append({"dir": 1, "state": 4, "number": number})
            self.callsetup = 1
            self.send_line("+CIEV: 3,1")
            self.send_line("RING")
            self.send_line('+CLIP: "%s",%d' % (number, 145 if number.startswith("+") else 129))
        elif verb == "hangup":
            if self.data_mode:
                self.data_mode = False
                self.send_line("NO CARRIER")
            else:
                # The caller gives up, or the far end hangs up.
                for line in self.end_calls() or ["+CIEV: 2,0"]:
                    self.send_line(line)
        elif verb == "pickup":
            dialled = [c for c in self.calls if c["dir"] == 0 and c["state"] in (2, 3)]
            for c in dialled:
                c["state"] = 0
            if dialled:
                self.callsetup = 0
                self.send_line("+CIEV: 2,1")
                self.send_line("+CIEV: 3,0")
            else:
                self.note("no dialled call to pick up")
        elif verb == "sms":
            number, _, text = rest.partition(" ")
            index = max([m["index"] for m in self.state["messages"]] + [0]) + 1
            self.state["messages"].append({"index": index, "stat": 0, "from": number, "text": text})
            self.send_line('+CMTI: "SM",%d' % index)
        elif verb == "smspdu":
            # A received message as the PDU given (hex), well formed or not.
            index = max([m["index"] for m in self.state["messages"]] + [0]) + 1
            self.state["messages"].append({"index": index, "stat": 0, "from": "", "pdu": rest.strip().upper()})
            self.send_line('+CMTI: "SM",%d' % index)
        elif verb == "long":
            count = int(rest or "10000")
            self.log(">> (a line of %d characters)" % count)
            self.send_bytes(b"\r\n" + b"X" * count + b"\r\n")
        elif verb == "half":
            self.log(">> (half) " + rest)
            self.send_bytes(rest.encode("latin-1", "replace"))
        elif verb == "hs":
            self.log(">> " + rest)
            self.send_bytes(rest.encode("latin-1", "replace") + b"\r")
        elif verb == "button":
            self.log(">> AT+CKPD=200")
            self.send_bytes(b"AT+CKPD=200\r")
        elif verb == "silent":
            self.all_silent = rest.strip() != "off"
            self.note("silent %s" % ("on" if self.all_silent else "off"))
        elif verb == "set":
            key, _, value = rest.partition(" ")
            if key == "echo":
                self.echo = value in ("1", "on", "true")
            elif key == "mode":
                self.text_mode = int(value)
            elif key in ("signal", "battery"):
                self.state[key] = int(value)
            else:
                self.state[key] = int(value) if value.lstrip("-").isdigit() else value
        elif verb in ("disconnect", "quit"):
            return verb
        elif verb:
            self.note("unknown command %r" % verb)
        return None


class Channel:
    """The byte stream: commands end with CR, a message body with Ctrl-Z."""

    def __init__(self, phone):
        self.phone = phone
        self.buffer = bytearray()

    def feed(self, data):
        if self.phone.data_mode:
            self.phone.on_data(bytes(data))
            return
        self.buffer += data
        while True:
            if self.phone.body_for is not None:
                end = -1
                for i, b in enumerate(self.buffer):
                    if b in (0x1A, 0x1B):
                        end = i
                        break
                if end < 0:
                    return
                body = bytes(self.buffer[:end]).strip(b"\r\n")
                cancelled = self.buffer[end] == 0x1B
                del self.buffer[:end + 1]
                self.phone.on_body(body, cancelled)
                continue
            ends = [i for i in (self.buffer.find(b"\r"), self.buffer.find(b"\n")) if i >= 0]
            if not ends:
                if len(self.buffer) > 4096:
                    self.phone.note("dropped %d bytes without a line end" % len(self.buffer))
                    self.buffer.clear()
                return
            end = min(ends)
            line = bytes(self.buffer[:end]).decode("latin-1")
            del self.buffer[:end + 1]
            if line.strip():
                self.phone.on_command(line.strip())
            if self.phone.data_mode:
                rest = bytes(self.buffer)
                self.buffer.clear()
                if rest:
                    self.phone.on_data(rest)
                return


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--pty", action="store_true", help="serve a pseudo-terminal; its path is printed first")
    where.add_argument("--unix", metavar="PATH", help="serve a UNIX stream socket at PATH")
    parser.add_argument("--scenario", metavar="FILE", help="a JSON scenario (state, replies, errors, silent, after, at)")
    parser.add_argument("--log", metavar="FILE", help="log here instead of standard output")
    parser.add_argument("--echo", action="store_true", help="echo every command")
    args = parser.parse_args()

    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
    if args.echo:
        scenario["echo"] = True
    log_file = open(args.log, "a", encoding="utf-8") if args.log else sys.stdout

    def log(text):
        log_file.write(text + "\n")
        log_file.flush()

    phone = Phone(scenario, log)
    channel = Channel(phone)
    selector = selectors.DefaultSelector()
    state = {"conn": None}

    def write_all(fd, data):
        view = memoryview(data)
        while view:
            try:
                n = os.write(fd, view)
                view = view[n:]
            except BlockingIOError:
                time.sleep(0.001)
            except OSError:
                return

    listener = None
    if args.pty:
        master, slave = os.openpty()
        tty.setraw(slave)
        attrs = termios.tcgetattr(slave)
        attrs[3] &= ~termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        path = os.ttyname(slave)
        os.set_blocking(master, False)
        print(path, flush=True)
        # Keeping the slave open keeps the master readable without errors
        # between the navigator's openings.
        state["conn"] = master
        phone.output = lambda data: write_all(master, data)
        selector.register(master, selectors.EVENT_READ, "channel")
        phone.on_connect()
    else:
        if os.path.exists(args.unix):
            os.unlink(args.unix)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(args.unix)
        listener.listen(1)
        print(args.unix, flush=True)
        selector.register(listener, selectors.EVENT_READ, "listen")

    def drop_connection():
        conn = state["conn"]
        if conn is None or args.pty:
            return
        selector.unregister(conn)
        conn.close()
        state["conn"] = None
        phone.output = None
        phone.note("disconnected")

    if not sys.stdin.closed:
        try:
            selector.register(sys.stdin, selectors.EVENT_READ, "user")
        except (ValueError, OSError):
            pass

    pending_input = bytearray()
    running = True
    while running:
        for key, _ in selector.select(timeout=0.02):
            if key.data == "listen":
                conn, _ = listener.accept()
                if state["conn"] is not None:
                    conn.close()
                    continue
                conn.setblocking(False)
                state["conn"] = conn
                phone.output = lambda data, c=conn: write_all(c.fileno(), data)
                selector.register(conn, selectors.EVENT_READ, "channel")
                channel.buffer.clear()
                phone.on_connect()
            elif key.data == "channel":
                try:
                    data = os.read(key.fd, 65536) if args.pty else state["conn"].recv(65536)
                except (BlockingIOError, InterruptedError):
                    continue
                except OSError:
                    data = b""
                if not data:
                    if args.pty:
                        time.sleep(0.02)
                        continue
                    drop_connection()
                    continue
                channel.feed(data)
                if phone.drop_requested:
                    phone.drop_requested = False
                    drop_connection()
            elif key.data == "user":
                # Read the descriptor itself: a buffered readline would keep
                # later commands where the selector no longer sees them.
                chunk = os.read(sys.stdin.fileno(), 65536)
                if not chunk:
                    selector.unregister(sys.stdin)
                    continue
                pending_input.extend(chunk)
                while b"\n" in pending_input:
                    raw_line, _, rest = bytes(pending_input).partition(b"\n")
                    pending_input[:] = rest
                    verb = phone.user(raw_line.decode("utf-8", "replace"))
                    if verb == "quit":
                        running = False
                    elif verb == "disconnect":
                        drop_connection()
        phone.tick()
    if listener is not None:
        listener.close()
        os.unlink(args.unix)


if __name__ == "__main__":
    main()
