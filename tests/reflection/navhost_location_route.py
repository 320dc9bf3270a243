#!/usr/bin/env python3
"""The location and route services from outside: navhost headless on the
Monaco demo map with device feature 222, a receiver standing at the harbour,
and peers of tools/ipcclient/navservices.py's making (authenticated with the
demo identities).

    navhost_location_route.py <navhost> <demo data> <navservices.py> <tracegen> <osmfacts> <extract>
                              <sdkclient.py> <pictures folder>

Positions and their rounding, addresses through their levels checked against
the OSM extract, the reverse address, copies and releases, bad handles and
texts at their limits; a route built, selected, summarised, its instructions
read and cleared; 1,000 constructions in a burst; the handle pool's limit;
a favourite stored from a peer and seen in the favourites screen after a
restart; a stop with peers connected; progress reports while the car stands
(few, though fixes come by the hundred) and while it drives (one a fix).
"""

import ast
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

navhost, demo, services_path, tracegen, osmfacts, extract, sdk_path, pictures = sys.argv[1:9]
for path in (services_path, sdk_path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
import ipcclient as ipc  # noqa: E402
import navservices as ns  # noqa: E402
import sdkclient as sdk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from navhost_support import check, data_copy, failures, free_port  # noqa: E402

IDENTITY = os.path.join(os.path.dirname(os.path.abspath(services_path)), "demo-client.txt")
STREET, NUMBER = "Avenue Princesse Grace", "10"
FAVOURITE = "Grace 10 par IPC \u00e9t\u00e9"
CAFE = "Caf\u00e9 Llorca"
os.makedirs(pictures, exist_ok=True)


def rss_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def metres(a, b):
    """Between two (lat, lon) pairs in millionths of a degree."""
    lat1, lon1, lat2, lon2 = (math.radians(v / 1e6) for v in (a[0], a[1], b[0], b[1]))
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * 6371000 * math.asin(math.sqrt(h))


def unanswered(peer, message, name, where, probe, probe_name, probe_where):
    """Whether message goes unanswered: a probe sent after it to the same
    service is answered, and an answer to message would have come first (a
    connection's messages are handled in turn, and a search queued behind a
    running one runs after it), so nothing is waited for beyond the probe."""
    peer.send(message)
    peer.send(probe)
    return peer.wait(probe_name, probe_where, 60) is not None and peer.wait(name, where, 0) is None


work = tempfile.mkdtemp()
host = None
try:
    data = os.path.join(work, "data")
    data_copy(demo, data)
    for name in ("favourites.dat", "recentdestinations.dat"):
        if os.path.exists(os.path.join(data, "Monaco", name)):
            os.remove(os.path.join(data, "Monaco", name))
    port = free_port()
    # The fixes handed to the tracker are logged: the progress reports are
    # counted against them.
    settings = "[Features]\nReflection=1\nSDK=true\n[Reflection]\nPort=%d\n[Positioning]\nTraceFixes=1\n" % port
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write(settings)
    accept = os.path.join(work, "accept.input")
    with open(accept, "w") as f:
        f.write("0 down 460 260\n0 up 460 260\n")
    # The receiver stands at the harbour for the whole run: the navigator
    # has a fix and plans from there.
    drive = os.path.join(work, "drive.nmea")
    subprocess.run([tracegen, os.path.join(data, "Monaco"), "--from", "7.4335,43.7445", "--to", "7.4375,43.7475",
                    "--speed", "5", "--seed", "3", "--stand", "5+40000", "--out", drive], check=True,
                   stdout=subprocess.DEVNULL)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=0"]))

    def launch(png):
        return subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                                 "--gps", drive, "--frames", "100000000", "--input", accept, "--png", png],
                                stdout=open(os.path.join(work, "out"), "w"), stderr=open(os.path.join(work, "err"), "w"),
                                env=env)

    def session(seconds=60):
        deadline = time.monotonic() + seconds
        while True:
            try:
                return ns.Session(port, IDENTITY)
            except (OSError, RuntimeError):
                if time.monotonic() > deadline or host.poll() is not None:
                    raise
                time.sleep(0.2)

    def stop():
        reply = sdk.send(data, "StopApplication|", "Tester", 4711, int(time.monotonic() * 1000) % 100000, timeout=60)
        check(reply is not None and reply.decode("utf-8", "replace").startswith("0|"), "StopApplication: %r" % reply)
        try:
            return host.wait(timeout=120)
        except subprocess.TimeoutExpired:
            host.kill()
            return None

    host = launch(os.path.join(work, "first.png"))
    a = session()
    b = session()
    lists = [ipc.parse_publication(m) for m in a.others if ipc.parse_publication(m)]
    check(lists and all(n in lists[-1][1] for n in (71, 73, 74, 75, 78)), "the services published: %s" % lists[-1:])

    # ---- positions: a handle and a distance; the rounding of the map units
    at = (43738449, 7424551)  # the casino's square, millionths
    found = a.ask(ns.query_position(11, *at), "Locations", lambda f: f["request"] == 11)
    check(found and len(found["locations"]) == 1, "a position gives one location: %s" % found)
    handle, distance = found["locations"][0]
    check(handle >= 4096 and handle % 2 == 0, "an even handle from 4096: %d" % handle)
    entered = a.ask(ns.get_position(handle, 1), "Position", lambda f: f["location"] == handle)
    check(entered["position"] == (43738450, 7424550), "the entered point rounded to map units: %s" % entered)
    on_map = a.ask(ns.get_position(handle, 2), "Position", lambda f: f["location"] == handle)
    measured = metres(entered["position"], on_map["position"]) if on_map["position"] else None
    check(measured is not None and abs(measured - distance) <= 2 and distance < 100,
          "the distance %d m is the one from the point to its road (%.1f m)" % (distance, measured or -1))
    none = a.ask(ns.query_position(12, *at, max_count=0), "Locations", lambda f: f["request"] == 12)
    check(none["locations"] == [], "maxCount 0: an empty list")
    # The receiver's first fixes take a moment after the start.
    deadline = time.monotonic() + 60
    while True:
        current = a.ask(ns.query_current_location(13), "Locations", lambda f: f["request"] == 13)
        if (current and current["locations"]) or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    check(current and len(current["locations"]) == 1, "the current position has a location: %s" % current)

    # ---- an address through its levels, against the extract
    osm = subprocess.run([osmfacts, extract, "address", STREET, NUMBER], capture_output=True, text=True)
    osm_points = [tuple(int(v) for v in line.split(",")) for line in osm.stdout.split()]
    check(osm_points, "the extract has %s %s: %r" % (STREET, NUMBER, osm.stdout))

    def address(request, level, **texts):
        return a.ask(ns.query_address(request, level, **texts), "Locations", lambda f: f["request"] == request, 120)

    countries = address(21, 1, country="Mon")
    check(countries and len(countries["locations"]) == 1, "level 1 'Mon': one country: %s" % countries)
    cities = address(22, 2, country="Monaco", city="Monaco")
    check(cities and cities["locations"] and cities["locations"][0][1] == 1, "level 2: Monaco first: %s" % cities)
    streets = address(23, 4, country="monaco", city="MONACO", street=STREET)
    check(streets and streets["locations"] and streets["locations"][0][1] == 1, "level 4: the street: %s" % streets)
    city_only = address(24, 4, country="Monaco", city="Monaco", street="")
    check(city_only and [v for _, v in city_only["locations"]] == [100], "level 4 without a street: the city, 100")
    houses = address(25, 5, country="Monaco", city="Monaco", street=STREET, kind=2, detail=NUMBER)
    check(houses and houses["locations"] and houses["locations"][0][1] == 1, "level 5: the house: %s" % houses)
    house = houses["locations"][0][0]
    point = a.ask(ns.get_position(house, 1), "Position", lambda f: f["location"] == house)["position"]
    map_units = (point[1] // 10, point[0] // 10)
    check(any(abs(map_units[0] - x) <= 1 and abs(map_units[1] - y) <= 1 for x, y in osm_points),
          "%s %s lies where the extract has it: %s, %s" % (STREET, NUMBER, map_units, osm_points))
    unknown = address(26, 3, country="Atlantis", city="Monaco")
    check(unknown and unknown["locations"] == [], "an unknown country: an empty list")
    check(unanswered(a, ns.query_address(27, 4, country="", city="Monaco", street=STREET), "Locations",
                     lambda f: f["request"] == 27, ns.query_address(127, 1, country="Mon"), "Locations",
                     lambda f: f["request"] == 127), "level 4 without a country is not answered")
    crossings = address(28, 5, country="Monaco", city="Monaco", street=STREET, kind=1, detail="")
    check(crossings is not None and all(v == 65535 for _, v in crossings["locations"]),
          "level 5 crossings of the street: %d" % len((crossings or {"locations": []})["locations"]))

    # ---- the reverse address
    reverse = a.ask(ns.get_address(house), "Address", lambda f: f["location"] == house, 60)
    addr = reverse and reverse["address"]
    check(addr and addr["street"] == STREET and addr["kind"] == 2 and addr["detail"] == NUMBER and
          addr["country"] == "Monaco" and addr["city"] == "Monaco", "the reverse address: %s" % reverse)

    # ---- copies, bad handles, another connection's handles
    copied = a.ask(ns.copy_location(31, handle), "LocationCopied", lambda f: f["request"] == 31)
    copy = copied and copied["location"]
    check(copy is not None and copy > handle, "a copy has a new handle: %s" % copied)
    for bad in (4097, 123456, 0):
        gone = a.ask(ns.get_position(bad, 1), "Position", lambda f: f["location"] == bad)
        check(gone is not None and gone["position"] is None, "handle %d never given: position absent" % bad)
        c = a.ask(ns.copy_location(32, bad), "LocationCopied", lambda f: f["request"] == 32)
        check(c is not None and c["location"] is None, "handle %d never given: no copy" % bad)
    b.send(ns.release_locations([copy]))
    b.send(ns.release_locations([copy, copy]))
    b.ask(ns.query_position(33, *at, max_count=0), "Locations", lambda f: f["request"] == 33)  # b's releases done
    gone = a.ask(ns.get_position(copy, 1), "Position", lambda f: f["location"] == copy)
    check(gone and gone["position"] is None, "released from another connection, twice: gone")
    check(unanswered(a, ns.get_address(0), "Address", lambda f: f["location"] == 0, ns.get_address(house), "Address",
                     lambda f: f["location"] == house), "the address of handle 0 is not asked for")

    # ---- texts at their limits
    long_text = "a" * 1020
    limit = address(41, 4, country="Monaco", city=long_text, street=long_text)
    check(limit is not None and limit["locations"] == [], "1020-byte texts: searched, nothing found")
    over = ns.Writer(71, 3).u16(42).u8(4).text("Monaco").text("a" * 1021).text("").text("x").u8(0).u32(0).u8(5).bytes()
    check(unanswered(a, over, "Locations", lambda f: f["request"] == 42, ns.query_address(142, 1, country="Mon"),
                     "Locations", lambda f: f["request"] == 142), "a 1021-byte text is refused")
    after = a.ask(ns.query_position(43, *at), "Locations", lambda f: f["request"] == 43)
    check(after is not None and not a.client.closed, "the connection goes on after a refused text")

    # ---- a route built from the client, selected, read and cleared
    constructed = a.ask(ns.construct_route(7, house), "RouteConstructed", lambda f: f["request"] == 7)
    check(constructed is not None, "RouteConstructed for request 7: %s" % constructed)
    number = constructed["route"]
    other = b.wait("RouteConstructed", lambda f: f["route"] == number)
    check(other is not None and other["request"] == 0, "the other peer hears of construction %d with 0" % number)
    built = a.wait("RouteBuilt", lambda f: f["route"] == number, 120)
    check(built is not None and built["route_number"] is not None and built["kind"] == 1, "RouteBuilt: %s" % built)
    route = built["route_number"]
    check(b.wait("RouteBuilt", lambda f: f["route"] == number, 30) == built, "both peers see the route built")
    wrong = a.ask(ns.select_route(8, route + 5), "ActiveRoute", lambda f: f["request"] == 8)
    check(wrong == {"request": 8, "route": None}, "another route number: absent")
    active = a.ask(ns.select_route(9, route), "ActiveRoute", lambda f: f["request"] == 9)
    check(active == {"request": 9, "route": route}, "SelectRoute: %s" % active)
    check(b.wait("ActiveRoute", lambda f: f["route"] == route) == {"request": 0, "route": route},
          "the other peer learns the active route with 0")
    # Progress at the selection, and then after a fix only when it moved
    # on: the receiver stands at the departure, so hundreds of fixes bring
    # at most the few reports its noise gives (each differing from the one
    # before), all naming the same street, which only the first says
    # changed.
    def fixes():
        return open(os.path.join(work, "err"), errors="replace").read().count("CGameEnvironment: fix ")

    first = b.wait("RouteProgress", lambda f: f["route"] == route, 15)
    progress = [first] if first else []
    seen = fixes()
    deadline = time.monotonic() + 60
    while fixes() < seen + 300 and time.monotonic() < deadline:
        f = b.wait("RouteProgress", lambda f: f["route"] == route, 0.5)
        if f:
            progress.append(f)
    b.pump(0.5)
    progress += [f for n, f in b.answers if n == "RouteProgress"]
    b.answers[:] = [(n, f) for n, f in b.answers if n != "RouteProgress"]
    taken = fixes() - seen
    check(first is not None and taken >= 300, "progress at the selection, then %d fixes: %s" % (taken, first))
    check(len(progress) <= 10, "%d progress reports for %d fixes while standing still" % (len(progress), taken))
    check(all(p != q for p, q in zip(progress, progress[1:])), "each report moved on: %s" % progress)
    check(progress and progress[0]["changed"] == 1 and all(p["changed"] == 0 for p in progress[1:]),
          "the street changed in the first report only: %s" % [p["changed"] for p in progress])
    print("progress over %d fixes: %s" % (taken, ["%d m, %d s" % (p["distance"], p["time"]) for p in progress]))
    info = a.ask(ns.get_route_info(10, route, 2), "RouteInfo", lambda f: f["request"] == 10)
    summary = info and info["summary"]
    check(all(p["distance"] <= (summary or {}).get("length", 0) and 0 < p["time"] for p in progress),
          "each report within the route, with time left: %s" % progress)
    places = info and info["locations"]
    check(summary and summary["length"] > 500 and summary["time"] > 0, "the summary: %s" % summary)
    check(places and places["destination"] == places["departure"] + 2 and places["vias"] == [],
          "departure and destination handles, consecutive: %s" % places)
    options = dict(summary["options"]) if summary else {}
    check(options.get(1) in (0, 1) and options.get(2) in (0, 1), "the route options: %s" % (summary or {}).get("options"))
    goal = a.ask(ns.get_position(places["destination"], 1), "Position", lambda f: f["location"] == places["destination"])
    check(goal["position"] and metres(goal["position"], point) < 60, "the destination is the house: %s" % goal)
    first = a.ask(ns.get_instructions(11, route, 0, 5), "Instructions", lambda f: f["request"] == 11)
    every = a.ask(ns.get_instructions(12, route, 0, 255), "Instructions", lambda f: f["request"] == 12)
    check(first and every and first["instructions"] == every["instructions"][:5], "the first five instructions")
    instructions = every["instructions"] if every else []
    for i in instructions[:5]:
        print("instruction: %6d m %4d s %s %s" % (i["distance"], i["time"], i["manoeuvre"], i["road_description"]))
    distances = [i["distance"] for i in instructions]
    check(distances and distances[0] == 0 and distances == sorted(distances) and distances[-1] <= summary["length"],
          "instruction distances from 0, rising, within the route: %s" % distances)
    check(instructions and instructions[-1]["time"] == 0 and
          all(x["time"] >= y["time"] for x, y in zip(instructions, instructions[1:])),
          "times to the end fall to 0 at the last instruction")
    check(all(i["manoeuvre"] and i["manoeuvre"][0][0] == 1 for i in instructions if i["manoeuvre"]),
          "every descriptor starts with its class")
    later = a.ask(ns.get_instructions(13, route, distances[-1] + 1, 5), "Instructions", lambda f: f["request"] == 13)
    check(later and later["instructions"] == [], "beyond the last instruction: empty")
    from_third = a.ask(ns.get_instructions(14, route, distances[2], 2), "Instructions", lambda f: f["request"] == 14)
    check(from_third and [i["distance"] for i in from_third["instructions"]] == distances[2:4],
          "a page from the third instruction's distance")
    elsewhere = a.ask(ns.get_instructions(15, route + 1, 0, 5), "Instructions", lambda f: f["request"] == 15)
    check(elsewhere and elsewhere["instructions"] == [], "another route's instructions: empty")
    a.send(ns.clear_route(number + 40))
    check(b.wait("RouteCleared", lambda f: f["route"] == number + 40) is not None, "clearing another number: cleared")
    a.send(ns.clear_route(number))
    check(a.wait("RouteCleared", lambda f: f["route"] == number) and b.wait("RouteCleared", lambda f: f["route"] == number),
          "ClearRoute: both peers see the construction end")
    gone = a.ask(ns.get_instructions(16, route, 0, 5), "Instructions", lambda f: f["request"] == 16)
    check(gone and gone["instructions"] == [], "after the clear: no instructions")
    bad = a.ask(ns.construct_route(17, 4097), "RouteConstructed", lambda f: f["request"] == 17)
    check(bad is not None and a.wait("RouteCleared", lambda f: f["route"] == bad["route"]) is not None,
          "a destination never given: constructed and cleared at once")

    # ---- 1,000 constructions in one burst
    before = rss_kb(host.pid)
    started = time.monotonic()
    a.client.sock.sendall(b"".join(ipc.frame(ns.construct_route(1000 + i, house)) for i in range(1000)))
    last = a.wait("RouteConstructed", lambda f: f["request"] == 1999, 300)
    seconds = time.monotonic() - started
    constructed = [f for n, f in a.answers if n == "RouteConstructed"]
    cleared = [f for n, f in a.answers if n == "RouteCleared"]
    check(last is not None and len(constructed) == 999 and len(cleared) >= 999,
          "1,000 constructions: each constructed, each earlier one cleared (%d, %d) in %.1f s" %
          (len(constructed) + (last is not None), len(cleared), seconds))
    a.answers.clear()
    growth = rss_kb(host.pid) - before
    check(host.poll() is None and growth < 40000, "navhost lives, its size grew %d kB" % growth)
    if last:
        a.send(ns.clear_route(last["route"]))
        a.wait("RouteCleared", lambda f: f["route"] == last["route"], 30)

    # ---- navservices.py route as a user runs it, while a construction of
    # another peer is pending: the tool hears of that one first (request 0,
    # its route built) and must take the answers to its own requests.
    pending = a.ask(ns.construct_route(20, house), "RouteConstructed", lambda f: f["request"] == 20)
    pending_built = pending and a.wait("RouteBuilt", lambda f: f["route"] == pending["route"], 120)
    check(pending_built and pending_built["route_number"] is not None, "another construction pending: %s" % pending_built)
    tool = subprocess.run([services_path, "--port", str(port), "route", "%.6f" % (point[0] / 1e6),
                           "%.6f" % (point[1] / 1e6), "2"], capture_output=True, text=True, timeout=300)
    shown = {}
    for line in tool.stdout.splitlines():
        name, _, fields = line.partition(" ")
        shown.setdefault(name, ast.literal_eval(fields))
    mine, mine_built = shown.get("RouteConstructed"), shown.get("RouteBuilt")
    check(tool.returncode == 0 and tool.stderr == "", "navservices.py route: %d %r" % (tool.returncode, tool.stderr))
    check(mine and mine["request"] == 7 and pending and mine["route"] == pending["route"] + 1,
          "the tool's own construction: %s" % mine)
    check(mine and mine_built and mine_built["route"] == mine["route"] and mine_built["route_number"] is not None and
          mine_built["route_number"] != pending_built["route_number"], "the tool's own route built: %s" % mine_built)
    check(mine_built and shown.get("ActiveRoute") == {"request": 8, "route": mine_built["route_number"]},
          "the tool follows its own route: %s" % shown.get("ActiveRoute"))
    check(shown.get("RouteInfo", {}).get("summary") and len([l for l in tool.stdout.splitlines()
                                                              if l.startswith("Instruction ")]) == 2,
          "its summary and two instructions: %s" % tool.stdout)
    if mine:
        a.send(ns.clear_route(mine["route"]))
        a.wait("RouteCleared", lambda f: f["route"] == mine["route"], 30)

    # ---- the handle pool's limit: peers that go take their handles along
    a.close()
    b.close()
    time.sleep(1)
    c = session()
    c.client.sock.sendall(b"".join(ipc.frame(ns.query_position(i % 60000, *at)) for i in range(4100)))
    given = []
    while len(given) < 4100:
        f = c.wait("Locations", None, 120)
        if f is None:
            break
        given.append(f["locations"])
    handles = [l[0][0] for l in given if l]
    check(len(given) == 4100 and len(handles) == 4096 and all(l == [] for l in given[4096:]),
          "4,096 live handles, then empty lists (%d answers, %d handles)" % (len(given), len(handles)))
    c.send(ns.release_locations(handles[:1]))
    again = c.ask(ns.query_position(50001, *at), "Locations", lambda f: f["request"] == 50001)
    check(again and again["locations"] and again["locations"][0][0] > max(handles),
          "after one release a handle never given before: %s" % (again and again["locations"]))
    rest = handles + ([again["locations"][0][0]] if again and again["locations"] else [])
    for i in range(0, len(rest), 255):
        c.send(ns.release_locations(rest[i:i + 255]))

    # ---- a favourite stored from the client
    found = c.ask(ns.query_address(61, 5, "Monaco", "Monaco", "", STREET, 2, NUMBER), "Locations",
                  lambda f: f["request"] == 61, 120)
    stored = c.ask(ns.store_location(62, found["locations"][0][0], ns.STORE_FAVOURITES, None, FAVOURITE),
                   "StoredLocations", lambda f: f["request"] == 62)
    check(stored and len(stored["locations"]) == 1, "the favourite stored: %s" % stored)
    details = c.ask(ns.get_location_details(stored["locations"][0]), "LocationDetails")
    check(details and details["details"] == {"number": 2147483646, "name": FAVOURITE, "second": ""},
          "its details: %s" % details)
    listed = c.ask(ns.query_locations(63, ns.STORE_FAVOURITES, name="PAR ipc", max_count=10), "StoredLocations",
                   lambda f: f["request"] == 63)
    check(listed and len(listed["locations"]) == 1, "the favourites named like it: %s" % listed)
    check(unanswered(c, ns.query_locations(64, 6), "StoredLocations", lambda f: f["request"] == 64,
                     ns.query_locations(164, ns.STORE_FAVOURITES, max_count=0), "StoredLocations",
                     lambda f: f["request"] == 164), "store 6 is not answered")

    # ---- points of interest of the map, around a place, against the extract
    cafe_osm = subprocess.run([osmfacts, extract, "poi", CAFE], capture_output=True, text=True).stdout.split()
    cafe_at = tuple(int(v) for v in cafe_osm[0].split(",")) if cafe_osm else (0, 0)
    check(cafe_osm, "the extract has %s" % CAFE)
    near = c.ask(ns.query_position(80, cafe_at[1] * 10 + 300, cafe_at[0] * 10 - 300), "Locations",
                 lambda f: f["request"] == 80)
    centre = near["locations"][0][0] if near and near["locations"] else 0
    restaurants = None
    listed = c.ask(ns.find_categories(81, "Restaurant"), "Categories", lambda f: f["request"] == 81)
    if listed and listed["categories"]:
        restaurants = listed["categories"][0]
    check(restaurants is not None, "a restaurant category: %s" % listed)
    pois = c.ask(ns.query_locations(82, ns.STORE_POIS, restaurants, "", (150, centre), 0, 20), "StoredLocations",
                 lambda f: f["request"] == 82)
    names = {}
    for handle in (pois or {"locations": []})["locations"]:
        d = c.ask(ns.get_location_details(handle), "LocationDetails", lambda f, h=handle: f["location"] == h)
        if d and d["details"]:
            names[d["details"]["name"]] = handle
    check(CAFE in names, "the restaurants within 150 m name %s: %s" % (CAFE, sorted(names)))
    if CAFE in names:
        p = c.ask(ns.get_position(names[CAFE], 1), "Position", lambda f: f["location"] == names[CAFE])
        off = metres(p["position"], (cafe_at[1] * 10, cafe_at[0] * 10)) if p and p["position"] else 1e9
        check(off < 2, "%s lies %.1f m from the extract's point" % (CAFE, off))
        print("point of interest: %s at %s, %.1f m from the extract's" % (CAFE, p and p["position"], off))
        # The compiled map keeps no description records: the empty text.
        described = c.ask(ns.get_location_description(names[CAFE]), "LocationDescription")
        check(described and described["description"] == "", "a map point without a description: %s" % described)
    narrow = c.ask(ns.query_locations(83, ns.STORE_POIS, restaurants, "llorca", (150, centre), 0, 20), "StoredLocations",
                   lambda f: f["request"] == 83)
    check(narrow and len(narrow["locations"]) == 1, "by a part of its name: %s" % narrow)
    nowhere = c.ask(ns.query_locations(84, ns.STORE_POIS, restaurants, "", (150, 4097), 0, 20), "StoredLocations",
                    lambda f: f["request"] == 84)
    check(nowhere and nowhere["locations"] == [], "around a handle never given: empty")

    # ---- the last stop stored, listed and deleted
    none = c.ask(ns.query_locations(85, ns.STORE_LAST_STOP), "StoredLocations", lambda f: f["request"] == 85)
    check(none and none["locations"] == [], "no last stop at first: %s" % none)
    kept = c.ask(ns.store_location(86, centre, ns.STORE_LAST_STOP), "StoredLocations", lambda f: f["request"] == 86)
    check(kept and len(kept["locations"]) == 1, "the last stop stored: %s" % kept)
    last = c.ask(ns.query_locations(87, ns.STORE_LAST_STOP), "StoredLocations", lambda f: f["request"] == 87)
    check(last and len(last["locations"]) == 1, "the last stop listed: %s" % last)
    if last and last["locations"] and kept and kept["locations"]:
        there = c.ask(ns.get_position(last["locations"][0], 2), "Position", lambda f: f["location"] == last["locations"][0])
        stored_at = c.ask(ns.get_position(kept["locations"][0], 2), "Position", lambda f: f["location"] == kept["locations"][0])
        check(there and stored_at and there["position"] and metres(there["position"], stored_at["position"]) < 2,
              "the last stop where it was stored: %s %s" % (there, stored_at))
        c.send(ns.delete_locations(last["locations"][:1]))
    gone = c.ask(ns.query_locations(88, ns.STORE_LAST_STOP), "StoredLocations", lambda f: f["request"] == 88)
    check(gone and gone["locations"] == [], "the last stop deleted: %s" % gone)

    # ---- point-of-interest categories
    made = c.ask(ns.get_category_id(71, "IPC Cafés"), "CategoryId", lambda f: f["request"] == 71)
    check(made and len(made["categories"]) == 1 and made["categories"][0] >= 20000, "a user category made: %s" % made)
    twice = c.ask(ns.get_category_id(72, "IPC Cafés"), "CategoryId", lambda f: f["request"] == 72)
    check(twice and twice["categories"] == [], "the same name again: an empty list")
    empty = c.ask(ns.get_category_id(73, ""), "CategoryId", lambda f: f["request"] == 73)
    check(empty and empty["categories"] == [], "an empty name: an empty list")
    if made and made["categories"]:
        category = made["categories"][0]
        c.send(ns.Writer(72, 5).u32(category).bytes())
        named = c.wait("CategoryName", lambda f: f["category"] == category)
        check(named and named["name"] == "IPC Cafés", "its name back in UTF-8: %s" % named)
        # A point stored in it from the client, with its telephone number,
        # found again around its place and deleted.
        stored = c.ask(ns.store_location(90, centre, ns.STORE_POIS, category, "Terrasse IPC", "+37793000000"),
                       "StoredLocations", lambda f: f["request"] == 90)
        check(stored and len(stored["locations"]) == 1, "a point stored in the user category: %s" % stored)
        if stored and stored["locations"]:
            d = c.ask(ns.get_location_details(stored["locations"][0]), "LocationDetails")
            check(d and d["details"] and d["details"]["name"] == "Terrasse IPC" and
                  d["details"]["second"] == "+37793000000", "its details: %s" % d)
        mine = c.ask(ns.query_locations(91, ns.STORE_POIS, category, "", (200, centre), 0, 10), "StoredLocations",
                     lambda f: f["request"] == 91)
        check(mine and len(mine["locations"]) == 1, "found again in its category: %s" % mine)
        if mine and mine["locations"]:
            c.send(ns.delete_locations(mine["locations"]))
        after = c.ask(ns.query_locations(92, ns.STORE_POIS, category, "", (200, centre), 0, 10), "StoredLocations",
                      lambda f: f["request"] == 92)
        check(after and after["locations"] == [], "deleted from its file: %s" % after)
        refused = c.ask(ns.store_location(93, centre, ns.STORE_POIS, restaurants, "Terrasse IPC"), "StoredLocations",
                        lambda f: f["request"] == 93)
        check(refused and refused["locations"] == [], "a map category takes no point: %s" % refused)
        found = c.ask(ns.find_categories(74, "ipc caf"), "Categories", lambda f: f["request"] == 74)
        check(found and category in found["categories"], "found by the beginning of its name: %s" % found)
        listed = c.ask(ns.find_categories(75, "", 0, 255), "Categories", lambda f: f["request"] == 75)
        check(listed and category in listed["categories"] and len(listed["categories"]) > 1,
              "every category with an empty text: %d" % len((listed or {"categories": []})["categories"]))
        if listed and listed["categories"]:
            map_category = min(listed["categories"])
            kept = c.ask(ns.Writer(72, 2).u16(76).u32(map_category).bytes(), "CategoryDeleted", lambda f: f["request"] == 76)
            check(kept and kept["categories"] == [], "a map category is not deleted")
        gone = c.ask(ns.Writer(72, 2).u16(77).u32(category).bytes(), "CategoryDeleted", lambda f: f["request"] == 77)
        check(gone and gone["categories"] == [category], "the user category deleted: %s" % gone)
        c.send(ns.Writer(72, 5).u32(category).bytes())
        unnamed = c.wait("CategoryName", lambda f: f["category"] == category)
        check(unnamed and unnamed["name"] == "", "a deleted category has the empty name")

    # ---- the stop with a peer connected
    code = stop()
    check(code == 0, "navhost stopped with %r" % code)
    deadline = time.monotonic() + 30
    while not c.client.closed and time.monotonic() < deadline:
        c.pump(0.5)
    check(c.client.closed, "the connected peer sees its connection end")
    host = None

    # ---- after a restart, the favourites screen lists it
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write("[UserInterface]\nDescribeScreens=true\n[MapBrowse]\nWord5=0\n")
    screen_input = os.path.join(work, "favourites.input")
    with open(screen_input, "w") as f:
        # The main menu's Plan route, then Favourite of the selector.
        f.write("0 down 460 260\n0 up 460 260\n10 mainmenu\n30 down 88 72\n31 up 88 72\n"
                "50 down 240 72\n51 up 240 72\n")
    png = os.path.join(pictures, "reflection-favourite-from-ipc.png")
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work, "--frames", "110",
                          "--input", screen_input, "--png", os.path.join(work, "screen.png"), "--png-at", "25,45,100"],
                         capture_output=True, text=True, env=env, timeout=300)
    if os.path.exists(os.path.join(work, "screen-100.png")):
        shutil.move(os.path.join(work, "screen-100.png"), png)
    check(run.returncode == 0, "the screen run ended with %d" % run.returncode)
    for frame in (25, 45):
        if os.path.exists(os.path.join(work, "screen-%d.png" % frame)):
            shutil.copy(os.path.join(work, "screen-%d.png" % frame), os.path.join(pictures, "reflection-favourite-%d.png" % frame))
    open(os.path.join(pictures, "reflection-favourite-screens.txt"), "w").write(run.stderr)
    check("text=S=" + FAVOURITE in run.stderr, "the favourites screen lists the peer's favourite")

    # ---- a route planned by the driver on the navigator's own screens:
    # the main menu, plan a route, an address typed and confirmed (the
    # input of the plan-route run, held until the peer is there). The peer
    # hears of the construction with request 0, its route built and
    # followed at once, and progress along it.
    with open(os.path.join(work, "DebugSettings.ini"), "w") as f:
        f.write(settings)
    typed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens", "destination", "data",
                         "address-entry.input")
    later = os.path.join(work, "typed.input")
    peer_there = os.path.join(work, "peer.go")
    with open(typed) as f, open(later, "w") as out:
        out.write("0 down 460 260\n0 up 460 260\n1 wait %s\n" % peer_there)
        for line in f:
            fields = line.split()
            if fields and fields[0].isdigit():
                out.write("%d %s\n" % (int(fields[0]) + 10, " ".join(fields[1:])))
    # The vehicle stands where the plan-route run puts it.
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", work,
                             "--start", "742000,4373500", "--frames", "100000000", "--input", later,
                             "--png", os.path.join(work, "typed.png")],
                            stdout=open(os.path.join(work, "out"), "w"), stderr=open(os.path.join(work, "err"), "w"),
                            env=env)
    d = session()
    check(d.wait("RouteConstructed", None, 0.5) is None, "nothing pending when the peer came (it came in time)")
    open(peer_there, "w").close()
    started = d.wait("RouteConstructed", None, 240)
    check(started is not None and started["request"] == 0, "the driver's construction, request 0: %s (navhost %s: %s)" %
          (started, host.poll(), open(os.path.join(work, "err"), errors="replace").read()[-1500:] if not started else ""))
    built = started and d.wait("RouteBuilt", lambda f: f["route"] == started["route"], 120)
    check(built and built["route_number"] is not None and built["kind"] == 1, "its route built: %s" % built)
    followed = built and d.wait("ActiveRoute", lambda f: f["route"] == built["route_number"], 30)
    check(followed and followed["request"] == 0, "followed at once, without a selection: %s" % followed)
    if built and built["route_number"] is not None:
        info = d.ask(ns.get_route_info(95, built["route_number"], 1), "RouteInfo", lambda f: f["request"] == 95)
        check(info and info["summary"] and info["summary"]["length"] > 0, "its summary: %s" % info)
        print("the driver's route: construction %d, route %d, %s m" %
              (started["route"], built["route_number"], info and info["summary"] and info["summary"]["length"]))
        # Cleared outside the peers (the command interface, as the main
        # menu's Clear route does): the construction ends for the peer.
        reply = sdk.send(data, "ClearRoute|", "Tester", 4711, 4242, timeout=60)
        check(reply is not None and reply.startswith(b"0|"), "ClearRoute through the command interface: %r" % reply)
        ended = d.wait("RouteCleared", lambda f: f["route"] == started["route"], 30)
        check(ended is not None, "the peer hears the driver's construction end")
    code = stop()
    check(code == 0, "navhost stopped with %r" % code)
    host = None

    # ---- progress along a drive, on the real clock (a fix a second): the
    # car stands at the harbour for 15 s and then drives off along the
    # route; each fix while it moves brings a report a little further on.
    moving = os.path.join(work, "moving.nmea")
    subprocess.run([tracegen, os.path.join(data, "Monaco"), "--from", "7.4335,43.7445", "--to", "7.4375,43.7475",
                    "--speed", "30", "--seed", "3", "--stand", "0+15", "--out", moving], check=True,
                   stdout=subprocess.DEVNULL)
    host = subprocess.Popen([navhost, "--headless", "--data", data, "--workdir", work, "--gps", moving,
                             "--frames", "100000000", "--input", accept, "--png", os.path.join(work, "moving.png")],
                            stdout=open(os.path.join(work, "out"), "w"), stderr=open(os.path.join(work, "err"), "w"),
                            env=env)
    m = session()
    deadline = time.monotonic() + 60
    while True:
        current = m.ask(ns.query_current_location(96), "Locations", lambda f: f["request"] == 96)
        if (current and current["locations"]) or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    end = m.ask(ns.query_position(97, 43747500, 7437500), "Locations", lambda f: f["request"] == 97)
    ours = end and end["locations"] and m.ask(ns.construct_route(98, end["locations"][0][0]), "RouteConstructed",
                                              lambda f: f["request"] == 98)
    drive_built = ours and m.wait("RouteBuilt", lambda f: f["route"] == ours["route"], 120)
    driven = drive_built and drive_built["route_number"]
    check(driven is not None and m.ask(ns.select_route(99, driven), "ActiveRoute",
                                       lambda f: f["request"] == 99) == {"request": 99, "route": driven},
          "a route along the drive, followed: %s" % drive_built)
    along = []
    started = time.monotonic()
    while time.monotonic() - started < 60 and not (along and along[-1]["distance"] >= 150):
        f = m.wait("RouteProgress", None, 5)
        if f:
            along.append(f)
    seconds = time.monotonic() - started
    distances = [p["distance"] for p in along]
    check(distances and distances[-1] >= 150 and len(set(distances)) >= 8,
          "reports follow the drive: %s" % distances)
    check(all(p != q for p, q in zip(along, along[1:])) and len(along) <= seconds + 3,
          "at most one a fix, each moved on (%d in %.0f s)" % (len(along), seconds))
    print("progress along the drive: %s" % distances)
    code = stop()
    check(code == 0, "navhost stopped with %r" % code)
    host = None
finally:
    if host and host.poll() is None:
        host.kill()
        host.wait()
    shutil.rmtree(work, ignore_errors=True)

print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
