#!/usr/bin/env python3
"""A stand-in of the system's object-exchange service on a message bus of one's own.

It owns the service's well-known name on the bus given (a private
dbus-daemon's address) and offers what a phone-book client asks of it: a
session to a phone (the client's CreateSession with the target "pbap" or
"sync", RemoveSession), the phone-book access interface on the session
(Select, PullAll, GetSize, List) and the synchronisation interface
(SetLocation, GetPhonebook). A pull writes the phone's vCards into the file
the client names, a piece at a time, and reports the transfer's status and
progress as property changes ("queued", "active", then "complete" or
"error"). Every call is logged, one line each.

    obexstub.py --bus ADDRESS --vcards FOLDER [--phone ADDRESS] [--fail-after BYTES]
                [--chunk BYTES] [--refuse] [--log FILE]

The phone's vCards are the "*.vcf" files of FOLDER, in name order, one
after the other. Only a session to --phone (when given) is taken; others
fail as a phone out of reach does. --fail-after stops the transfer with the
status "error" once that many bytes are written (the file is left as far as
it got); --refuse answers the pull itself with an error. It prints "ready"
once it owns the name. Python's standard library runs it (the bus's wire
protocol is ../bluezstub/dbuswire.py).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bluezstub"))
from dbuswire import Connection, DBusError, Variant  # noqa: E402

SERVICE = "org.bluez.obex"
CLIENT = "org.bluez.obex.Client1"
SESSION = "org.bluez.obex.Session1"
PHONEBOOK = "org.bluez.obex.PhonebookAccess1"
SYNC = "org.bluez.obex.Synchronization1"
TRANSFER = "org.bluez.obex.Transfer1"
PROPERTIES = "org.freedesktop.DBus.Properties"

FAILED = "org.bluez.obex.Error.Failed"
INVALID_ARGUMENTS = "org.bluez.obex.Error.InvalidArguments"
FORBIDDEN = "org.bluez.obex.Error.Forbidden"

LOG = sys.stderr


def log(text):
    LOG.write(text + "\n")
    LOG.flush()


def phone_book(folder):
    data = b""
    for name in sorted(os.listdir(folder)):
        if name.lower().endswith(".vcf") and os.path.isfile(os.path.join(folder, name)):
            with open(os.path.join(folder, name), "rb") as f:
                data += f.read()
    return data


class Transfer:
    def __init__(self, service, session, number, target, data):
        self.bus, self.service = service.bus, service
        self.path = "%s/transfer%d" % (session.path, number)
        self.target, self.data, self.written = target, data, 0
        self.props = {
            "Status": Variant("s", "queued"),
            "Session": Variant("o", session.path),
            "Name": Variant("s", "telecom/pb.vcf"),
            "Type": Variant("s", "x-bt/phonebook"),
            "Size": Variant("t", len(data)),
            "Transferred": Variant("t", 0),
            "Filename": Variant("s", target),
        }
        self.bus.export(self.path, PROPERTIES, "Get", self.get)
        self.bus.export(self.path, PROPERTIES, "GetAll", self.get_all)
        self.bus.export(self.path, TRANSFER, "Cancel", self.cancel)
        self.cancelled = False

    def get(self, call):
        if call.body[0] != TRANSFER or call.body[1] not in self.props:
            raise DBusError(INVALID_ARGUMENTS, "no such property")
        return "v", [self.props[call.body[1]]]

    def get_all(self, call):
        return "a{sv}", [dict(self.props) if call.body[0] == TRANSFER else {}]

    def changed(self, names):
        self.bus.signal(self.path, PROPERTIES, "PropertiesChanged", "sa{sv}as",
                        [TRANSFER, {n: self.props[n] for n in names}, []])

    def start(self):
        try:
            self.file = open(self.target, "wb")
        except OSError as e:
            log("Cannot write %s: %s" % (self.target, e))
            self.props["Status"] = Variant("s", "error")
            self.changed(["Status"])
            return
        self.props["Status"] = Variant("s", "active")
        self.changed(["Status"])
        self.bus.later(0.01, self.step)

    def step(self):
        if self.cancelled:
            return
        limit = len(self.data) if self.service.fail_after is None else min(len(self.data), self.service.fail_after)
        piece = self.data[self.written:min(limit, self.written + self.service.chunk)]
        self.file.write(piece)
        self.file.flush()
        self.written += len(piece)
        self.props["Transferred"] = Variant("t", self.written)
        if self.written >= len(self.data):
            self.file.close()
            self.props["Status"] = Variant("s", "complete")
            log("Transfer complete %d bytes" % self.written)
            self.changed(["Transferred", "Status"])
        elif self.written >= limit:
            self.file.close()
            self.props["Status"] = Variant("s", "error")
            log("Transfer failed after %d bytes" % self.written)
            self.changed(["Transferred", "Status"])
        else:
            self.changed(["Transferred"])
            self.bus.later(0.01, self.step)

    def cancel(self, call):
        log("Cancel %s" % self.path)
        self.cancelled = True
        if self.props["Status"].value in ("queued", "active"):
            self.props["Status"] = Variant("s", "error")
            self.changed(["Status"])
        return "", []


class Session:
    def __init__(self, service, number, destination, target):
        self.bus, self.service = service.bus, service
        self.path = "/org/bluez/obex/client/session%d" % number
        self.destination, self.target = destination, target
        self.location, self.book, self.transfers = "int", "pb", 0
        self.props = {
            "Source": Variant("s", "00:AA:BB:CC:DD:EE"),
            "Destination": Variant("s", destination),
            "Channel": Variant("y", 19),
            "Target": Variant("s", target),
        }
        self.bus.export(self.path, PROPERTIES, "GetAll", self.get_all)
        self.bus.export(self.path, PHONEBOOK, "Select", self.select)
        self.bus.export(self.path, PHONEBOOK, "PullAll", self.pull_all)
        self.bus.export(self.path, PHONEBOOK, "GetSize", self.get_size)
        self.bus.export(self.path, PHONEBOOK, "List", self.list)
        self.bus.export(self.path, SYNC, "SetLocation", self.set_location)
        self.bus.export(self.path, SYNC, "GetPhonebook", self.get_phonebook)

    def get_all(self, call):
        return "a{sv}", [dict(self.props) if call.body[0] == SESSION else {}]

    def needs(self, target):
        if self.service.sessions.get(self.path) is not self:
            raise DBusError(FAILED, "the session was removed")
        if self.target != target:
            raise DBusError(FAILED, "not a %s session" % target)

    def select(self, call):
        location, book = call.body[0], call.body[1]
        log("Select %s %s" % (location, book))
        self.needs("pbap")
        if location not in ("int", "internal") and not location.startswith("sim"):
            raise DBusError(INVALID_ARGUMENTS, "no such location")
        if book not in ("pb", "ich", "och", "mch", "cch"):
            raise DBusError(INVALID_ARGUMENTS, "no such phone book")
        self.location, self.book = location, book
        return "", []

    def set_location(self, call):
        log("SetLocation %s" % call.body[0])
        self.needs("sync")
        self.location = call.body[0]
        return "", []

    def data(self):
        # Only the phone's own contacts hold vCards here; the call lists are empty.
        return phone_book(self.service.folder) if self.book == "pb" else b""

    def pull(self, target):
        if self.service.refuse:
            raise DBusError(FORBIDDEN, "the phone refused")
        if not target:
            raise DBusError(INVALID_ARGUMENTS, "this stand-in needs a target file")
        self.transfers += 1
        transfer = Transfer(self.service, self, self.transfers, target, self.data())
        self.bus.later(0.02, transfer.start)
        return "oa{sv}", [transfer.path, dict(transfer.props)]

    def pull_all(self, call):
        log("PullAll %s" % call.body[0])
        self.needs("pbap")
        return self.pull(call.body[0])

    def get_phonebook(self, call):
        log("GetPhonebook %s" % call.body[0])
        self.needs("sync")
        return self.pull(call.body[0])

    def get_size(self, call):
        log("GetSize")
        self.needs("pbap")
        return "q", [min(0xFFFF, self.data().upper().count(b"BEGIN:VCARD"))]

    def list(self, call):
        log("List")
        self.needs("pbap")
        entries, number = [], 0
        for card in self.data().split(b"BEGIN:VCARD")[1:]:
            name = ""
            for line in card.decode("utf-8", "replace").splitlines():
                if line.upper().startswith("FN:"):
                    name = line[3:]
            entries.append(("%d.vcf" % number, name))
            number += 1
        return "a(ss)", [entries]


class Service:
    def __init__(self, bus, args):
        self.bus, self.folder, self.phone = bus, args.vcards, (args.phone or "").upper()
        self.fail_after, self.chunk, self.refuse = args.fail_after, max(1, args.chunk), args.refuse
        self.sessions, self.count = {}, 0
        bus.export("/org/bluez/obex", CLIENT, "CreateSession", self.create_session)
        bus.export("/org/bluez/obex", CLIENT, "RemoveSession", self.remove_session)

    def create_session(self, call):
        destination, options = call.body[0], call.body[1]
        target = options.get("Target")
        target = (target.value if isinstance(target, Variant) else target or "").lower()
        log("CreateSession %s %s" % (destination, target))
        if target not in ("pbap", "sync"):
            raise DBusError(INVALID_ARGUMENTS, "no such target")
        if self.phone and destination.upper() != self.phone:
            raise DBusError(FAILED, "the phone is out of reach")
        session = Session(self, self.count, destination, target)
        self.count += 1
        self.sessions[session.path] = session
        return "o", [session.path]

    def remove_session(self, call):
        log("RemoveSession %s" % call.body[0])
        if self.sessions.pop(call.body[0], None) is None:
            raise DBusError(INVALID_ARGUMENTS, "no such session")
        return "", []


def main():
    global LOG
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bus", required=True, help="the bus address")
    parser.add_argument("--vcards", required=True, help="the folder of the phone's vCards")
    parser.add_argument("--phone", help="the only phone address a session reaches")
    parser.add_argument("--fail-after", type=int, help="the transfer fails after this many bytes")
    parser.add_argument("--chunk", type=int, default=65536, help="bytes written per step")
    parser.add_argument("--refuse", action="store_true", help="every pull is refused")
    parser.add_argument("--log", help="log here instead of standard error")
    args = parser.parse_args()
    LOG = open(args.log, "a", encoding="utf-8") if args.log else sys.stderr

    bus = Connection(args.bus)
    # 4: do not queue for the name; 1 in the answer: we own it.
    owned = bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "RequestName", "su", [SERVICE, 4])
    if owned.body[0] != 1:
        sys.exit("the name %s is taken" % SERVICE)
    Service(bus, args)
    print("ready", flush=True)
    try:
        bus.run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
