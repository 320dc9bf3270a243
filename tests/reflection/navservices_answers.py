#!/usr/bin/env python3
"""navservices.py's route command against a scripted navigator: only the
answers to its own requests count, and an answer that does not come or
says the request failed ends it with status 1 and a line saying which.

    navservices_answers.py <navservices.py>

The session is replaced by one that answers each request from a table (no
socket, a clock that moves only while the tool waits), so that a navigator
that stays silent or answers another peer's construction can be played; the
tool against the real navigator is in navhost_location_route.py.
"""

import contextlib
import io
import os
import struct
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[1])))
import navservices as ns  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


clock = [1000.0]
time.monotonic = lambda: clock[0]

# A construction of another peer is pending: a new peer hears of it at once.
PENDING = [("RouteConstructed", {"request": 0, "route": 3}),
           ("RouteBuilt", {"route": 3, "route_number": 5, "kind": 1})]
SUMMARY = {"length": 900, "time": 120}


def good(request, key):
    """The navigator's answers to one request, as it gives them."""
    if key == (ns.LOCATION, 2):
        return [("Locations", {"request": request, "locations": [(4100, 3)]})]
    if key == (ns.ROUTE_CONSTRUCTOR, 1):
        return [("RouteCleared", {"route": 3}), ("RouteConstructed", {"request": request, "route": 4}),
                ("RouteBuilt", {"route": 4, "route_number": 6, "kind": 1})]
    if key == (ns.ROUTE, 10):
        return [("ActiveRoute", {"request": request, "route": 6})]
    if key == (ns.ROUTE, 11):
        return [("RouteInfo", {"request": request, "summary": SUMMARY, "extra": None, "locations": None})]
    if key == (ns.ROUTE_INSTRUCTION, 1):
        return [("Instructions", {"request": request, "instructions": []})]
    return []


def replacing(key, answers):
    return lambda request, k: answers(request) if k == key else good(request, k)


def closing(key):
    def answers(request, k):
        if k == key:
            session.client.closed = True
            return []
        return good(request, k)
    return answers


session = None


class Scripted(ns.Session):
    script = staticmethod(good)
    at_start = []

    def __init__(self, port, identity, host="127.0.0.1", seconds=60.0):
        global session
        session = self
        self.client = types.SimpleNamespace(closed=False)
        self.answers = list(self.at_start)
        self.others = []
        self.sent = []

    def send(self, message):
        interface, method, request = struct.unpack_from("<HBH", message + b"\0\0")
        self.sent.append((interface, method, request, message))
        self.answers += self.script(request, (interface, method))

    def pump(self, seconds):
        clock[0] += seconds
        return None

    def close(self):
        pass


ns.Session = Scripted


def run(script, at_start, args=("route", "43.74338", "7.43172", "3")):
    Scripted.script = staticmethod(script)
    Scripted.at_start = at_start
    out, err = io.StringIO(), io.StringIO()
    started = clock[0]
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = ns.main(list(args))
    return code, out.getvalue(), err.getvalue(), clock[0] - started


# Answered as it should be, with another peer's construction pending: the
# tool takes its own construction (4) and its route (6), not the pending
# one's (3, route 5).
code, out, err, waited = run(good, PENDING)
check(code == 0 and err == "", "a good run: status %d, %r" % (code, err))
check("RouteConstructed {'request': 7, 'route': 4}" in out and "'route': 3" not in out.split("RouteBuilt")[0],
      "its own construction shown: %r" % out)
check("RouteBuilt {'route': 4, 'route_number': 6, 'kind': 1}" in out, "its own route built: %r" % out)
selected = [m for i, meth, _, m in session.sent if (i, meth) == (ns.ROUTE, 10)]
check(selected == [ns.select_route(8, 6)], "route 6 selected, not the pending one's: %s" % selected)
check(waited == 0, "no waiting when every answer is there: %g s" % waited)

# Each way the navigator can fail the tool: (what, script, at start, the
# line expected, the seconds it may wait at most).
CASES = [
    ("another peer's construction only", replacing((ns.ROUTE_CONSTRUCTOR, 1), lambda r: []), PENDING,
     "navservices: no RouteConstructed answer to request 7: none within 30 s\n", 30),
    ("a construction answered with another request number",
     replacing((ns.ROUTE_CONSTRUCTOR, 1), lambda r: [("RouteConstructed", {"request": 0, "route": 4})]), [],
     "navservices: no RouteConstructed answer to request 7: none within 30 s\n", 30),
    ("no location answer", replacing((ns.LOCATION, 2), lambda r: []), [],
     "navservices: no Locations answer to request 1: none within 30 s\n", 30),
    ("no map location there", replacing((ns.LOCATION, 2), lambda r: [("Locations", {"request": r, "locations": []})]),
     [], "navservices: no map location at 43.74338 7.43172\n", 0),
    ("constructed, never built",
     replacing((ns.ROUTE_CONSTRUCTOR, 1), lambda r: [("RouteConstructed", {"request": r, "route": 4})]), PENDING,
     "navservices: construction 4: no RouteBuilt within 120 s\n", 120),
    ("building failed", replacing((ns.ROUTE_CONSTRUCTOR, 1), lambda r: [
        ("RouteConstructed", {"request": r, "route": 4}), ("RouteBuilt", {"route": 4, "route_number": None, "kind": 1})]),
     [], "navservices: construction 4: the route could not be built\n", 0),
    ("cleared before a route", replacing((ns.ROUTE_CONSTRUCTOR, 1), lambda r: [
        ("RouteConstructed", {"request": r, "route": 4}), ("RouteCleared", {"route": 4})]),
     [], "navservices: construction 4 ended before a route was built\n", 0),
    ("the selection refused", replacing((ns.ROUTE, 10), lambda r: [("ActiveRoute", {"request": r, "route": None})]),
     [], "navservices: route 6 was not selected (a newer route replaced it)\n", 0),
    ("another peer's selection only", replacing((ns.ROUTE, 10), lambda r: [("ActiveRoute", {"request": 0, "route": 6})]),
     [], "navservices: no ActiveRoute answer to request 8: none within 30 s\n", 30),
    ("no summary", replacing((ns.ROUTE, 11), lambda r: [("RouteInfo", {"request": r, "summary": None, "extra": None,
                                                                       "locations": None})]),
     [], "navservices: route 6 has no summary (it is no longer the navigator's route)\n", 0),
    ("no instructions", replacing((ns.ROUTE_INSTRUCTION, 1), lambda r: []), [],
     "navservices: no Instructions answer to request 10: none within 30 s\n", 30),
    ("the connection closed", closing((ns.ROUTE_CONSTRUCTOR, 1)), [],
     "navservices: no RouteConstructed answer to request 7: the navigator closed the connection\n", 0),
]
for what, script, at_start, line, most in CASES:
    code, out, err, waited = run(script, at_start)
    check(code == 1, "%s: status %d" % (what, code))
    check(err == line, "%s: said %r" % (what, err))
    check(waited <= most + 0.5, "%s: waited %g s" % (what, waited))

# The other commands check their answers the same way.
code, out, err, _ = run(replacing((ns.LOCATION, 2), lambda r: [("Locations", {"request": r + 1, "locations": []})]),
                        [], ("position", "43.7", "7.4"))
check(code == 1 and err == "navservices: no Locations answer to request 1: none within 30 s\n",
      "position with another request's answer: %d %r" % (code, err))
code, out, err, _ = run(good, [], ("position", "43.7", "7.4"))
check(code == 0 and out == "Locations {'request': 1, 'locations': [(4100, 3)]}\n", "position: %d %r" % (code, out))

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("ok")
