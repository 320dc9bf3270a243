#!/usr/bin/env python3
"""The location and route interfaces of the navigator, as a peer sees them.

Codes the requests a peer's Male sends to the navigator's Location (71),
LocationCategory (72), LocationStorage (73), Route (74), RouteInstruction
(75) and RouteConstructor (78) ends and decodes their answers, from the
interfaces' method tables alone. A Session connects, authenticates both
ways (ipcclient's identity file), publishes this client's ends and waits
for the navigator's whole publication.

    navservices.py --port P --identity FILE COMMAND ARGS...

Commands:
    current                           the location of the current position
    position LAT LON                  the map location at a point (degrees)
    reverse LAT LON                   the address of the map location there
    address LEVEL COUNTRY [CITY [STREET [NUMBER]]]
                                      an address search (level 1 countries,
                                      2 cities, 4 streets, 5 house numbers),
                                      each location found with its position
    copy LAT LON                      a handle, its copy, both positions
    route LAT LON [COUNT]             plan from the current position to the
                                      map location there, follow it, show
                                      its summary and first COUNT instructions
    favourite NAME LAT LON            store the place as a favourite
    favourites                        list the favourites' details
Every answer is printed as one line "Name {fields}" (the storage
service's list of handles as StoredLocations). Only the answer to the
command's own request counts (its request number, its handle, its
construction). The exit status is 0 when every answer came, 1 when one did
not come in time or says the request failed (a line "navservices: ..." on
the standard error stream says which), 1 as well when the navigator cannot
be reached, 2 for wrong arguments or an unreadable identity file and 3
when authentication fails.
"""

import argparse
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ipcclient as ipc  # noqa: E402

LOCATION, LOCATION_CATEGORY, LOCATION_STORAGE = 71, 72, 73
ROUTE, ROUTE_INSTRUCTION, ROUTE_CONSTRUCTOR = 74, 75, 78
SERVICES = [LOCATION, LOCATION_STORAGE, LOCATION_CATEGORY, ROUTE, ROUTE_CONSTRUCTOR, ROUTE_INSTRUCTION]

STORE_RECENTS, STORE_FAVOURITES, STORE_POIS, STORE_HOME, STORE_LAST_STOP = 1, 2, 3, 4, 5


# ---- coding

class Writer:
    def __init__(self, interface, method):
        self.out = bytearray(struct.pack("<HB", interface, method))

    def u8(self, v):
        self.out += struct.pack("<B", v)
        return self

    def u16(self, v):
        self.out += struct.pack("<H", v)
        return self

    def u32(self, v):
        self.out += struct.pack("<I", v)
        return self

    def i32(self, v):
        self.out += struct.pack("<i", v)
        return self

    def text(self, s):
        data = s.encode("utf-8") if isinstance(s, str) else bytes(s)
        self.out += struct.pack("<H", len(data)) + data
        return self

    def handles(self, values):
        self.u8(len(values))
        for v in values:
            self.u32(v)
        return self

    def optional_u32(self, v):
        if v is None:
            return self.u8(0)
        return self.u8(1).u32(v)

    def bytes(self):
        return bytes(self.out)


class Reader:
    def __init__(self, data, at=3):
        self.data, self.at = data, at

    def take(self, fmt):
        value = struct.unpack_from(fmt, self.data, self.at)
        self.at += struct.calcsize(fmt)
        return value[0]

    def u8(self):
        return self.take("<B")

    def u16(self):
        return self.take("<H")

    def u32(self):
        return self.take("<I")

    def i32(self):
        return self.take("<i")

    def text(self, width="<H"):
        n = self.take(width)
        raw = self.data[self.at:self.at + n]
        if len(raw) != n:
            raise ValueError("a text cut short")
        self.at += n
        return raw.decode("utf-8", errors="replace")

    def present(self):
        return self.u8() != 0

    def list(self, item):
        return [item() for _ in range(self.u8())]


def position(lat_degrees, lon_degrees):
    """Degrees to the wire's millionths of a degree, latitude first."""
    return round(lat_degrees * 1e6), round(lon_degrees * 1e6)


def query_current_location(request):
    return Writer(LOCATION, 1).u16(request).bytes()


def query_position(request, lat, lon, first=0, max_count=1):
    return Writer(LOCATION, 2).u16(request).i32(lat).i32(lon).u32(first).u8(max_count).bytes()


def query_address(request, level, country="", city="", third="", street="", kind=0, detail="", first=0, max_count=10):
    w = Writer(LOCATION, 3).u16(request).u8(level).text(country).text(city).text(third).text(street).u8(kind)
    if kind in (1, 2):
        w.text(detail)
    return w.u32(first).u8(max_count).bytes()


def release_locations(handles, interface=LOCATION):
    return Writer(interface, 5 if interface == LOCATION else 9).handles(handles).bytes()


def copy_location(request, handle):
    return Writer(LOCATION, 7).u16(request).u32(handle).bytes()


def get_address(handle):
    return Writer(LOCATION, 9).u32(handle).bytes()


def get_position(handle, kind):
    return Writer(LOCATION, 10).u32(handle).u8(kind).bytes()


def query_locations(request, store, category=None, name="", area=None, first=0, max_count=10):
    w = Writer(LOCATION_STORAGE, 1).u16(request).u8(store).optional_u32(category).text(name)
    if area is None:
        w.u8(0)
    else:
        radius, centre = area
        w.u8(1).u32(radius)
        if centre is None:
            w.u8(0)
        else:
            w.u8(1).u32(centre)
    return w.u32(first).u8(max_count).bytes()


def get_location_details(handle):
    return Writer(LOCATION_STORAGE, 3).u32(handle).bytes()


def get_location_description(handle):
    return Writer(LOCATION_STORAGE, 4).u32(handle).bytes()


def store_location(request, handle, store, number=None, name="", second=""):
    return Writer(LOCATION_STORAGE, 7).u16(request).u32(handle).u8(store).optional_u32(number).text(name) \
        .text(second).bytes()


def delete_locations(handles):
    return Writer(LOCATION_STORAGE, 8).handles(handles).bytes()


def construct_route(request, destination, vias=(), departure=None, options=()):
    w = Writer(ROUTE_CONSTRUCTOR, 1).u16(request).optional_u32(departure).handles(list(vias)).u32(destination)
    w.u8(len(options))
    for option, value in options:
        w.u16(option).u32(value)
    return w.bytes()


def clear_route(construction):
    return Writer(ROUTE_CONSTRUCTOR, 2).u16(construction).bytes()


def select_route(request, route):
    return Writer(ROUTE, 10).u16(request).u16(route).bytes()


def get_route_info(request, route, detail):
    return Writer(ROUTE, 11).u16(request).u16(route).u8(detail).bytes()


def get_route_items(request, route, first=0, max_count=10):
    return Writer(ROUTE, 2).u16(request).u16(route).u32(first).u8(max_count).bytes()


def query_route_value(request, route, parameter):
    return Writer(ROUTE, 9).u16(request).u16(route).u32(parameter).bytes()


def query_route_value_pair(request, route, parameter):
    return Writer(ROUTE, 6).u16(request).u16(route).u32(parameter).bytes()


def get_instructions(request, route, distance, max_count):
    return Writer(ROUTE_INSTRUCTION, 1).u16(request).u16(route).u32(distance).u8(max_count).bytes()


def get_category_id(request, name):
    return Writer(LOCATION_CATEGORY, 1).u16(request).text(name).bytes()


def find_categories(request, name, first=0, max_count=10):
    return Writer(LOCATION_CATEGORY, 7).u16(request).text(name).u32(first).u8(max_count).bytes()


# ---- decoding the navigator's answers

def _address(r):
    country, city, third, street = r.text(), r.text(), r.text(), r.text()
    kind = r.u8()
    detail = r.text() if kind in (1, 2) else None
    return {"country": country, "city": city, "third": third, "street": street, "kind": kind, "detail": detail}


def _details(r):
    number = r.u32() if r.present() else None
    return {"number": number, "name": r.text(), "second": r.text()}


def _summary(r):
    s = {"length": r.u32(), "time": r.u32(), "second_time": r.u32(), "all_flags": r.u32(),
         "first_flags": r.u32(), "last_flags": r.u32()}
    s["via_flags"] = r.list(r.u32)
    s["options"] = r.list(lambda: (r.u16(), r.u32()))
    return s


def _instruction(r):
    i = {"distance": r.u32(), "time": r.u32(), "right_hand": r.u8()}
    i["manoeuvre"] = r.list(lambda: (r.u8(), r.u8()))
    i["road_number"], i["road_description"], i["signpost"] = r.text(), r.text(), r.text()
    return i


def _route_item(r):
    kind = r.u8()
    if kind == 1:
        return (kind, r.u32(), r.u32(), r.text(), r.text(), r.u32())
    if kind == 2:
        return (kind, r.u32(), r.text())
    return (kind,)


def _optional(r, item):
    return item() if r.present() else None


DECODERS = {
    (LOCATION, 4): ("Locations", lambda r: {"request": r.u16(), "locations": r.list(lambda: (r.u32(), r.u16()))}),
    (LOCATION, 8): ("LocationCopied", lambda r: {"request": r.u16(), "location": _optional(r, r.u32)}),
    (LOCATION, 11): ("Address", lambda r: {"location": r.u32(), "address": _optional(r, lambda: _address(r))}),
    (LOCATION, 12): ("Position", lambda r: {"location": r.u32(), "kind": r.u8(),
                                            "position": _optional(r, lambda: (r.i32(), r.i32()))}),
    (LOCATION_STORAGE, 2): ("StoredLocations", lambda r: {"request": r.u16(), "locations": r.list(r.u32)}),
    (LOCATION_STORAGE, 5): ("LocationDetails", lambda r: {"location": r.u32(), "details": _optional(r, lambda: _details(r))}),
    (LOCATION_STORAGE, 6): ("LocationDescription", lambda r: {"location": r.u32(), "description": r.text("<I")}),
    (LOCATION_CATEGORY, 3): ("CategoryId", lambda r: {"request": r.u16(), "categories": r.list(r.u32)}),
    (LOCATION_CATEGORY, 4): ("CategoryDeleted", lambda r: {"request": r.u16(), "categories": r.list(r.u32)}),
    (LOCATION_CATEGORY, 6): ("CategoryName", lambda r: {"category": r.u32(), "name": r.text()}),
    (LOCATION_CATEGORY, 8): ("Categories", lambda r: {"request": r.u16(), "categories": r.list(r.u32)}),
    (ROUTE, 1): ("ActiveRoute", lambda r: {"request": r.u16(), "route": _optional(r, r.u16)}),
    (ROUTE, 12): ("RouteInfo", lambda r: {"request": r.u16(), "summary": _optional(r, lambda: _summary(r)),
                                          "extra": _optional(r, lambda: (r.u16(), r.u32(), r.u32(), r.u32())),
                                          "locations": _optional(r, lambda: {"departure": r.u32(),
                                                                             "destination": r.u32(),
                                                                             "vias": r.list(r.u32)})}),
    (ROUTE, 4): ("RouteProgress", lambda r: {"route": r.u16(), "distance": r.u32(), "time": r.u32(),
                                             "changed": r.u8()}),
    (ROUTE, 3): ("RouteItems", lambda r: {"request": r.u16(), "items": r.list(lambda: _route_item(r))}),
    (ROUTE, 5): ("RouteValue", lambda r: {"request": r.u16(), "value": _optional(r, r.u32)}),
    (ROUTE, 7): ("RouteValuePair", lambda r: {"request": r.u16(), "first": _optional(r, r.u32),
                                              "second": _optional(r, r.u32)}),
    (ROUTE_INSTRUCTION, 2): ("Instructions", lambda r: {"request": r.u16(),
                                                        "instructions": r.list(lambda: _instruction(r))}),
    (ROUTE_CONSTRUCTOR, 3): ("RouteConstructed", lambda r: {"request": r.u16(), "route": r.u16()}),
    (ROUTE_CONSTRUCTOR, 4): ("RouteStatus", lambda r: {"route": r.u16(), "status": r.u8(), "value": r.u32()}),
    (ROUTE_CONSTRUCTOR, 5): ("RouteBuilt", lambda r: {"route": r.u16(), "route_number": _optional(r, r.u16),
                                                      "kind": r.u8()}),
    (ROUTE_CONSTRUCTOR, 6): ("RouteCleared", lambda r: {"route": r.u16()}),
}


def decode(message):
    """(name, fields) of an answer of these interfaces, or None."""
    if len(message) < 3:
        return None
    interface, method = struct.unpack_from("<HB", message)
    entry = DECODERS.get((interface, method))
    if not entry:
        return None
    name, body = entry
    return name, body(Reader(message))


# ---- a session

class AuthenticationFailed(RuntimeError):
    pass


class Failure(Exception):
    """A command's request went unanswered or was refused."""


class Session:
    """A connected, authenticated peer with Males of the six interfaces."""

    def __init__(self, port, identity, host="127.0.0.1", seconds=60.0):
        self.client = ipc.Client(host, port)
        own, peers = ipc.read_identity(identity)
        self.auth = ipc.Authenticator(self.client, own, peers)
        self.answers = []       # decoded answers not yet taken
        self.others = []        # other messages
        if not self.auth.run(seconds, on_other=self._other):
            self.client.close()
            raise AuthenticationFailed("authentication failed: %s" % (self.auth.failed or "no answer in time"))
        self.client.send_message(ipc.publication([ipc.AUTHENTICATION] + SERVICES, [ipc.AUTHENTICATION]))
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not self.paired():
            self.pump(0.2)
        if not self.paired():
            raise RuntimeError("the navigator did not publish its services")

    def _other(self, message):
        decoded = decode(message)
        if decoded:
            self.answers.append(decoded)
        else:
            self.others.append(message)

    def paired(self):
        for message in self.others:
            lists = ipc.parse_publication(message)
            if lists and all(s in lists[1] for s in SERVICES):
                return True
        return False

    def pump(self, seconds):
        message = self.client.read_message(seconds)
        if message is not None:
            self._other(message)
        return message

    def send(self, message):
        self.client.send_message(message)

    def wait(self, name, where=None, seconds=30.0):
        """The first answer called name (with fields matching where) received."""
        found = self.wait_any({name: where}, seconds)
        return found[1] if found else None

    def wait_any(self, wanted, seconds=30.0):
        """(name, fields) of the first answer received whose name is a key
        of wanted and whose fields match its value (None: any), or None."""
        deadline = time.monotonic() + seconds
        while True:
            for i, (n, fields) in enumerate(self.answers):
                if n in wanted and (wanted[n] is None or wanted[n](fields)):
                    return self.answers.pop(i)
            left = deadline - time.monotonic()
            if left <= 0 or self.client.closed:
                return None
            self.pump(min(left, 0.5))

    def ask(self, message, name, where=None, seconds=30.0):
        self.send(message)
        return self.wait(name, where, seconds)

    def close(self):
        self.client.close()


def degrees(pair):
    return pair[0] / 1e6, pair[1] / 1e6


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=3000)
    parser.add_argument("--identity", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                           "demo-client.txt"))
    parser.add_argument("command")
    parser.add_argument("args", nargs="*")
    options = parser.parse_args(argv)
    counts = {"current": (0, 0), "position": (2, 2), "reverse": (2, 2), "copy": (2, 2), "address": (2, 5),
              "route": (2, 3), "favourite": (3, 3), "favourites": (0, 0)}
    if options.command not in counts:
        parser.error("unknown command %s" % options.command)
    least, most = counts[options.command]
    if not least <= len(options.args) <= most:
        parser.error("%s takes %s arguments" % (options.command, least if least == most else "%d to %d" % (least, most)))
    numbers = {"position": (float, float), "reverse": (float, float), "copy": (float, float),
               "route": (float, float, int), "favourite": (str, float, float), "address": (int,)}
    for kind, text in zip(numbers.get(options.command, ()), options.args):
        try:
            kind(text)
        except ValueError:
            parser.error("%s: %r is not a number" % (options.command, text))
    try:
        ipc.read_identity(options.identity)
    except (OSError, ValueError) as error:
        print("navservices: %s" % error, file=sys.stderr)
        return 2
    try:
        s = Session(options.port, options.identity, options.host)
    except AuthenticationFailed as error:
        print("navservices: %s" % error, file=sys.stderr)
        return 3
    except (OSError, RuntimeError) as error:
        print("navservices: cannot reach the navigator at %s:%d: %s" % (options.host, options.port, error),
              file=sys.stderr)
        return 1
    try:
        run(s, options.command, options.args)
    except Failure as error:
        print("navservices: %s" % error, file=sys.stderr)
        return 1
    finally:
        s.close()
    return 0


def run(s, command, a):
    """Runs one command on the session; Failure when an answer to one of
    its requests does not come or says the request failed."""

    def show(name, fields):
        print(name, fields)
        sys.stdout.flush()
        return fields

    def answer(message, name, request=None, where=None, seconds=30.0):
        """The answer called name to message (with the request number, or
        matching where), shown; Failure when none comes in time."""
        if request is not None:
            where = lambda f: f["request"] == request  # noqa: E731
        fields = s.ask(message, name, where, seconds)
        if fields is None:
            to = " to request %d" % request if request is not None else ""
            why = "the navigator closed the connection" if s.client.closed else "none within %g s" % seconds
            raise Failure("no %s answer%s: %s" % (name, to, why))
        return show(name, fields)

    def first_location(found, what):
        if not found["locations"]:
            raise Failure("no map location %s" % what)
        return found["locations"][0][0]

    if command == "current":
        answer(query_current_location(1), "Locations", 1)
    elif command in ("position", "reverse", "copy"):
        lat, lon = position(float(a[0]), float(a[1]))
        found = answer(query_position(1, lat, lon), "Locations", 1)
        if command != "position":
            handle = first_location(found, "at %s %s" % (a[0], a[1]))
        if command == "reverse":
            answer(get_address(handle), "Address", where=lambda f: f["location"] == handle, seconds=60)
        elif command == "copy":
            copied = answer(copy_location(2, handle), "LocationCopied", 2)
            if copied["location"] is None:
                raise Failure("location %d was not copied" % handle)
            for h in (handle, copied["location"]):
                for kind in (1, 2):
                    answer(get_position(h, kind), "Position", where=lambda f: f["location"] == h)
    elif command == "address":
        level = int(a[0])
        texts = a[1:] + [""] * 4
        kind, detail = (2, texts[3]) if level == 5 and texts[3] else (0, "")
        found = answer(query_address(1, level, texts[0], texts[1], "", texts[2], kind, detail, max_count=20),
                       "Locations", 1, seconds=120)
        for handle, _ in found["locations"]:
            answer(get_position(handle, 1), "Position", where=lambda f: f["location"] == handle)
    elif command == "route":
        lat, lon = position(float(a[0]), float(a[1]))
        count = int(a[2]) if len(a) > 2 else 5
        found = answer(query_position(1, lat, lon), "Locations", 1)
        destination = first_location(found, "at %s %s" % (a[0], a[1]))
        # A construction already pending is announced to a new peer with
        # request 0: only the one answering request 7 is ours.
        constructed = answer(construct_route(7, destination), "RouteConstructed", 7)
        number = constructed["route"]
        ended = s.wait_any({"RouteBuilt": lambda f: f["route"] == number,
                            "RouteCleared": lambda f: f["route"] == number}, 120)
        if ended is None:
            raise Failure("construction %d: no RouteBuilt within 120 s" % number)
        show(*ended)
        if ended[0] == "RouteCleared":
            raise Failure("construction %d ended before a route was built" % number)
        route = ended[1]["route_number"]
        if route is None:
            raise Failure("construction %d: the route could not be built" % number)
        active = answer(select_route(8, route), "ActiveRoute", 8)
        if active["route"] != route:
            raise Failure("route %d was not selected (a newer route replaced it)" % route)
        info = answer(get_route_info(9, route, 2), "RouteInfo", 9)
        if info["summary"] is None:
            raise Failure("route %d has no summary (it is no longer the navigator's route)" % route)
        instructions = answer(get_instructions(10, route, 0, count), "Instructions", 10)
        for instruction in instructions["instructions"]:
            show("Instruction", instruction)
    elif command == "favourite":
        lat, lon = position(float(a[1]), float(a[2]))
        found = answer(query_position(1, lat, lon), "Locations", 1)
        handle = first_location(found, "at %s %s" % (a[1], a[2]))
        stored = answer(store_location(3, handle, STORE_FAVOURITES, None, a[0]), "StoredLocations", 3)
        if not stored["locations"]:
            raise Failure("the favourite %r was not stored" % a[0])
    elif command == "favourites":
        found = answer(query_locations(4, STORE_FAVOURITES, max_count=48), "StoredLocations", 4)
        for handle in found["locations"]:
            answer(get_location_details(handle), "LocationDetails", where=lambda f: f["location"] == handle)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
