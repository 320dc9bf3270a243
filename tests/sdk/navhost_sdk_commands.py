#!/usr/bin/env python3
"""The command families from outside: navhost headless on a copy of the demo
data, commanded by sdkclient through the exchange folder, one table per
family; the geocoded address checked against the OpenStreetMap extract, the
route's length against routefind on the same points, the song played found
in the captured sound, the user's points and the map browser in the last
picture. Then an add-on application in the main menu: its item pictured,
and choosing it writes its message to the application.

    navhost_sdk_commands.py <navhost> <routefind> <osmfacts> <tracegen> <demo data> <osm extract> <sdkclient.py> <pictures>
"""

import array
import importlib.util
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_pixels as png  # noqa: E402
import wave

navhost, routefind, osmfacts, tracegen, demo, extract, sdkclient_path, pictures = sys.argv[1:9]
loader = importlib.util.spec_from_file_location("sdkclient", sdkclient_path)
sdk = importlib.util.module_from_spec(loader)
loader.loader.exec_module(sdk)

SERVER = "PelmarNavigationServer"
START = (743350, 4374450)
STREET, NUMBER = "Avenue Princesse Grace", "10"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def metres(a, b):
    lat = math.radians(a[1] / 100000.0)
    dx = math.radians((a[0] - b[0]) / 100000.0) * math.cos(lat) * 6371000
    dy = math.radians((a[1] - b[1]) / 100000.0) * 6371000
    return math.hypot(dx, dy)


def table(title, rows):
    print("\n%s\n| command | reply | check |\n|---|---|---|" % title)
    for command, reply, verdict in rows:
        print("| `%s` | `%s` | %s |" % (command, reply[:90], verdict))


def bmp(path, width, height, colour):
    """A 24-bit BMP of one colour with a white cross."""
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            line += bytes((255, 255, 255)) if abs(x - width // 2) < 4 or abs(y - height // 2) < 4 else bytes(colour)
        pixels += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def goertzel(samples, rate, frequency):
    k = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def dominant_tone(path):
    """Which of the demo library's tones the capture holds most of, and how
    many of its samples (the first channel's) are loud. The capture runs on
    the navigator's virtual clock, which races ahead while the script waits
    in real time: it holds an hour or more of sound, nearly all of it
    silence. It is read a piece at a time, and a piece of zero bytes alone
    holds no loud sample."""
    tones = {"Concert Pitch": 440, "High C": 523, "Low E": 330, "Bright G": 784}
    with wave.open(path) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        if width != 2 or not w.getnframes():
            return None, 0
        part, loud, seen = [], 0, 0
        while True:
            frames = w.readframes(1 << 20)
            if not frames:
                break
            count = len(frames) // (2 * channels)
            if frames.strip(b"\0") or len(part) < rate // 2 and part:
                values = array.array("h", frames)[::channels]
                if sys.byteorder != "little":
                    values.byteswap()
                if part:
                    part.extend(values[:rate // 2 - len(part)])
                for i, v in enumerate(values):
                    if v > 1000 or v < -1000:
                        if not loud:
                            part = list(values[i:i + rate // 2])
                        loud += 1
            seen += count
    if not loud:
        return None, seen
    best = max(tones, key=lambda t: goertzel(part, rate, tones[t]))
    return best, loud


work = tempfile.mkdtemp()
host = None
try:
    data = os.path.join(work, "data")
    shutil.copytree(demo, data)
    registry = os.path.join(data, "SDKRegistry")
    os.makedirs(registry)
    with open(os.path.join(registry, "Nav.cap"), "w") as f:
        f.write("Version|1|\nAppName|Nav|\nAppMainTitle|Navigation add-on|\n"
                "COMMAND|CMD|start|start.bmp|Start|\nCOMMAND|GEO|here|here.bmp|Here|\n")
    bmp(os.path.join(registry, "start.bmp"), 90, 60, (40, 160, 40))
    bmp(os.path.join(registry, "here.bmp"), 90, 60, (160, 40, 200))
    settings = "[Features]\nSDK=true\nMP3=true\n"
    with open(os.path.join(data, "DebugSettings.ini"), "w") as f:
        f.write(settings)
    accept = os.path.join(work, "accept.input")
    with open(accept, "w") as f:
        f.write("1 down 460 260\n1 up 460 260\n")
    capture = os.path.join(work, "music.wav")
    env = dict(os.environ, NAV_AUDIO="sink", NAV_AUDIO_MUSIC_CAPTURE=capture,
               NAV_AUDIO_CAPTURE=os.path.join(work, "voice.wav"))
    last_png = os.path.join(pictures, "sdk-commands-map.png")
    out = open(os.path.join(work, "out"), "w")
    err = open(os.path.join(work, "err"), "w")
    # A slow drive along the harbour: the receiver has a fix the whole run.
    drive = os.path.join(work, "drive.nmea")
    subprocess.run([tracegen, os.path.join(data, "Monaco"), "--from", "7.4335,43.7445", "--to", "7.4375,43.7475",
                    "--speed", "5", "--seed", "3", "--out", drive], check=True, stdout=subprocess.DEVNULL)
    host = subprocess.Popen([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", data,
                             "--gps", drive, "--frames", "100000000", "--input", accept,
                             "--png", last_png], stdout=out, stderr=err, env=env)
    sequence = [0]

    def send(record):
        sequence[0] += 1
        reply = sdk.send(data, record, "Tester", 4711, sequence[0], timeout=60)
        check(reply is not None, "a reply to %r" % record[:40])
        return (reply or b"").decode("utf-8", "replace")

    def expect(rows, command, wanted):
        return expect_all(rows, [(command, wanted)])[0]

    def expect_all(rows, pairs):
        """Commands whose answers do not depend on each other, sent at once:
        the navigator's pass over the exchange folder (one a second of its
        clock) answers them together instead of one a pass."""
        replies = sdk.send_all(data, [command for command, _ in pairs], "Tester", 4711, sequence[0] + 1, timeout=60)
        sequence[0] += len(pairs)
        texts = []
        for (command, wanted), reply in zip(pairs, replies):
            check(reply is not None, "a reply to %r" % command[:40])
            reply = (reply or b"").decode("utf-8", "replace")
            ok = reply == wanted if isinstance(wanted, str) else wanted(reply)
            check(ok, "%r answered %r" % (command, reply))
            rows.append((command, reply, "ok" if ok else "FAILED"))
            texts.append(reply)
        return texts

    # ---- addresses, postcodes and points
    rows = []
    osm = subprocess.run([osmfacts, extract, "address", STREET, NUMBER], capture_output=True, text=True)
    osm_points = [tuple(int(v) for v in line.split(",")) for line in osm.stdout.split()]
    check(osm_points, "the extract has %s %s" % (STREET, NUMBER))
    geocode = expect_all(rows, [
        ("Geocode|Monaco|%s|%s|" % (STREET, NUMBER), lambda r: r.startswith("0|")),
        ("GeocodeEx|Monaco|%s|%s|Monaco|" % (STREET, NUMBER), lambda r: r.startswith("0|") and r.endswith("|MCO|")),
        ("GeocodeExtended||%s|%s|98000|" % (STREET, NUMBER), lambda r: r.startswith(("0|", "-5|"))),
        ("Geocode|Monaco||4|", "-5|"),
        ("Geocode|Monaco|%s|10b|" % STREET, "-4|"),
        ("GeocodeByPostalCode|UK|SW1A 1AA||", "-8|"),
        ("GeocodeByPostalCode|FR|98000||", "-8|")])[0]
    g = geocode.split("|")
    address = (int(g[1]), int(g[2])) if len(g) > 3 and g[0] == "0" else START
    off = min(metres(address, p) for p in osm_points) if osm_points else 1e9
    # The answer is the house, where the map has it, not the street's line
    # beside it (some 60 m away here).
    check(off < 15, "the geocoded address lies %.0f m from the extract's" % off)
    rows[-7] = (rows[-7][0], rows[-7][1], "%.0f m from the extract's address" % off)
    # A number off the map is -5, also one beyond 32 bits that would wrap
    # onto the address; what is no number is -4.
    expect_all(rows, [("GetLocationInfo|%d|%d|" % address, lambda r: r.startswith("0|")),
                      ("GetLocationInfoEx|%d|%d|" % address, lambda r: r.startswith("0|") and r.count("|") == 8),
                      ("GetLocationInfo|-12500|5150000|", "-5|"),
                      ("GetLocationInfo|%d|%d|" % (address[0] + 2 ** 32, address[1]), "-5|"),
                      ("GetLocationInfoEx|%d|99999999999999999999|" % address[0], "-5|"),
                      ("GetLocationInfo|%.5f|%.5f|" % (address[0] / 1e5, address[1] / 1e5), "-4|")])
    table("Addresses, postcodes and points", rows)

    # ---- routes and the itinerary
    rows = []
    expect(rows, "GetRouteInfo|", "0|0|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|")
    expect(rows, "NavigateToCoordinates|%d|%d|Princesse Grace 10|" % address, "0|")
    info = ""
    for _ in range(600):
        info = send("GetRouteInfo|")
        if not info.startswith("0|0|"):
            break
        time.sleep(0.05)
    fields = info.split("|")
    check(len(fields) == 15 and fields[1] in ("11", "27"), "GetRouteInfo answered %r" % info)
    rows.append(("GetRouteInfo|", info, "state %s" % (fields[1] if len(fields) > 1 else "?")))
    # routefind between the route's own departure and destination points.
    ends = [int(v) for v in fields[2:6]] if len(fields) > 6 else [START[0], START[1], address[0], address[1]]
    found = subprocess.run([routefind, os.path.join(data, "Monaco"), "--from", "%d,%d" % (ends[0], ends[1]),
                            "--to", "%d,%d" % (ends[2], ends[3])], capture_output=True, text=True)
    m = re.search(r"^length (\d+) m", found.stdout, re.M)
    reference = int(m.group(1)) if m else -1
    length = int(fields[10]) if len(fields) > 10 else -2
    check(reference > 0 and abs(length - reference) <= max(30, reference // 20),
          "the route's %d m against routefind's %d m" % (length, reference))
    print("route: %d m, routefind %d m on the same points" % (length, reference))
    coordinates = send("GetRouteCoordinates|").split("|")
    count = int(coordinates[1]) if len(coordinates) > 2 else -1
    points = [(int(coordinates[2 + 2 * i]), int(coordinates[3 + 2 * i])) for i in range(max(count, 0))]
    inside = all(735000 <= x <= 750000 and 4370000 <= y <= 4380000 for x, y in points)
    check(count >= 2 and inside, "the route's %d nodes inside the map" % count)
    rows.append(("GetRouteCoordinates|", "0|%d|..." % count, "every node inside the map" if inside else "FAILED"))
    expect(rows, "ClearRoute|", "0|")
    expect(rows, "ClearRoute|", "-5|")
    expect(rows, "GetRouteCoordinates|", "0|-1|")
    expect(rows, "SaveItinerary|../outside.itn|", "-5|")
    expect(rows, "LoadItinerary|missing.itn|", "-5|")
    expect(rows, "ClearItinerary|", "0|")
    expect(rows, "GetCurrentStopover|", "-5|")
    expect(rows, "NavigateToNextStopover|", "-5|")
    table("Routes and the itinerary", rows)

    # ---- favourites and points of interest
    rows = []
    expect(rows, "SetFavorite|0|0|Princesse Grace|%d|%d|" % address, "0|")
    expect(rows, "GetFavorite|0|", lambda r: r.startswith("0|") and "|Princesse Grace|" in r)
    expect_all(rows, [("GetFavorite|4294967296|", "-5|"), ("ClearFavorite|4294967296|", "-5|")])  # not index 0
    expect(rows, "ClearFavorite|0|", "0|")
    expect(rows, "ClearFavorite|0|", "-5|")
    poi = (address[0] + 40, address[1] + 30)
    expect(rows, "AddPoi|SDK Demo|%d|%d|Tester cafe|0|" % poi, "0|")
    expect(rows, "AddPoi|SDK Demo|%d|%d|Tester kiosk|0|" % (poi[0] - 120, poi[1] - 60), "0|")
    expect(rows, "MakeUserPoiVisible|SDK_Demo|1|", "-5|")  # the set is "SDK.Demo": "_" stands for a blank
    expect(rows, "MakeUserPoiVisible|SDK.Demo|1|", "0|")
    expect(rows, "MakePoiVisible|63|1|", "-5|")
    expect(rows, "MoveClosestPoi|SDK.Demo|%d|%d|100000|4374000|" % poi, "-5|")
    made = [f for f in os.listdir(data) if f.lower().startswith("sdk.demo")]
    for root, _, files in os.walk(data):
        made += [os.path.relpath(os.path.join(root, f), data) for f in files if f.lower().startswith("sdk.demo")]
    check(any(f.lower().endswith(".bmp") for f in made) and any(f.lower().endswith(".csv") for f in made),
          "the set's file and icon: %s" % made)
    rows.append(("(files)", " ".join(sorted(set(made))), "the set and its icon"))
    table("Favourites and points of interest", rows)

    # ---- sound and music on the demo library
    rows = []
    expect(rows, "Mp3Supported|", "0|1|")
    expect(rows, "LoadMP3list|", "0|")
    status = ""
    for _ in range(200):
        status = send("LoadMP3Status|")
        if status == "0|100|":
            break
    check(status == "0|100|", "the library loaded: %r" % status)
    rows.append(("LoadMP3Status|", status, "the library read"))
    # The demo library's playlists as the music menu lists them: Tones.pla
    # and the folder Demo (the music folder has no song of its own); an
    # index as high as the count is beyond the list.
    expect(rows, "PlayListCount|", "0|2|")
    expect(rows, "PlayMP3listByIndex|2|", "-5|")
    expect(rows, "PlayMP3listByIndex|99|", "-5|")
    expect(rows, "PlayAllMP3lists|", "0|")
    state = ""
    for _ in range(100):
        state = send("Mp3PlayState|")
        if state == "0|1|":
            break
        time.sleep(0.05)
    check(state == "0|1|", "Mp3PlayState answered %r" % state)
    rows.append(("Mp3PlayState|", state, "playing" if state == "0|1|" else "FAILED"))
    song = expect_all(rows, [("MP3GetSongInfo|", lambda r: r.startswith("0|")),
                             ("MP3Engine|", "0|1|"),
                             ("GetMP3Settings|", lambda r: r.startswith("0|") and r.count("|") == 7),
                             ("SetLinkVolumeToNoise|1|", "0|")])[0]
    title = song.split("|")[1] if song.startswith("0|") else ""
    expect_all(rows, [("GetLinkVolumeToNoise|", "0|1|"),
                      ("GetCurrentSoundVolume|", lambda r: r.startswith("0|")),
                      ("PlaySoundFile|../../etc/passwd|1|", "-5|"),
                      ("PlaySoundChunk|100|", "-5|")])
    time.sleep(1.5)
    expect(rows, "MP3Pause|", "0|")
    expect(rows, "Mp3PlayState|", "0|2|")
    table("Sound and music", rows)

    # ---- the map, screens and settings; the extension
    rows = []
    # Requests the navigator refuses or answers without a change the others
    # would see.
    expect_all(rows, [("SetNavigatorProperty|2|9|", "-5|"),
                      ("SetNavigatorProperty|0|1026|", "-3|"),
                      ("ChangeSetting|6|", "-5|"),
                      ("ShowCoordinatesOnMap|7.4|43.7|", "-4|"),
                      ("UseGFFile|../x.gf|", "-5|"),
                      ("SDKExtension|traffic|Enable()|", lambda r: r in ("0|1|", "-3|")),
                      ("SDKExtension|WEATHER|Now()|", "-3|")])
    expect(rows, "SendCallToCustomUI|3|abc|", "-1|")
    expect(rows, "GetResultFromCustomUI|", "-9|")
    expect(rows, "ShowCoordinatesOnMap|%d|%d|" % poi, "0|")
    table("Map display, screens, settings and extensions", rows)
    check(send("StopApplication|") == "0|", "StopApplication")
    try:
        code = host.wait(timeout=120)
    except subprocess.TimeoutExpired:
        host.kill()
        code = None
    out.close()
    err.close()
    check(code == 0, "navhost ended with %r" % code)
    tone, loud = dominant_tone(capture) if os.path.exists(capture) else (None, 0)
    check(tone is not None and tone == title, "the capture holds %r, the song info named %r" % (tone, title))
    print("music: the song info named %r, the capture's tone is %r (%d loud samples)" % (title, tone, loud))
    # The user's points in the map browser (opened by the host's command
    # channel, the same dispatcher), without the tutorial it opens on a
    # first use (settings word 5).
    with open(os.path.join(data, "DebugSettings.ini"), "w") as f:
        f.write(settings + "[MapBrowse]\nWord5=0\n")
    map_input = os.path.join(work, "map.input")
    with open(map_input, "w") as f:
        f.write("1 down 460 260\n1 up 460 260\n40 command ShowCoordinatesOnMap|%d|%d|4|0|\n" % poi)
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", data,
                          "--start", "%d,%d" % START, "--frames", "100", "--input", map_input, "--png", last_png],
                         capture_output=True, text=True, env=env, timeout=300)
    check(run.returncode == 0 and "0|" in run.stderr, "the map run: %d %s" % (run.returncode, run.stderr[-200:]))
    check(os.path.getsize(last_png) > 1000, "the map picture")

    # ---- the destination's flag at its exact point: a route to the cafe's
    # building, some way off the road, shown in the map browser centred on
    # the building, before and after ShowExactDestination|1|.
    # On a copy of the data: the route it plans stays out of the runs after it.
    exact_data = os.path.join(work, "exact-data")
    shutil.copytree(data, exact_data)
    with open(os.path.join(exact_data, "DebugSettings.ini"), "w") as f:
        f.write(settings + "[MapBrowse]\nWord5=0\n")
    exact = (743172, 4374338)
    exact_input = os.path.join(work, "exact.input")
    with open(exact_input, "w") as f:
        f.write("1 down 460 260\n1 up 460 260\n20 command NavigateToCoordinates|%d|%d|Llorca|\n"
                "150 command ShowCoordinatesOnMap|%d|%d|4|0|\n230 command ShowExactDestination|1|\n" % (exact * 2))
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", exact_data, "--workdir", exact_data,
                          "--start", "%d,%d" % START, "--frames", "310", "--input", exact_input,
                          "--png", os.path.join(work, "exact.png"), "--png-at", "220,300"],
                         capture_output=True, text=True, env=env, timeout=300)
    replies = re.findall(r"command reply:\s*(\S+)", run.stderr)
    check(run.returncode == 0 and replies == ["0|", "0|", "0|"], "the exact-destination run: %d %s" %
          (run.returncode, replies))
    pictures_made = [os.path.join(pictures, "sdk-commands-exact-destination-%s.png" % k) for k in ("off", "on")]
    for frame, made in zip((220, 300), pictures_made):
        if os.path.exists(os.path.join(work, "exact-%d.png" % frame)):
            shutil.move(os.path.join(work, "exact-%d.png" % frame), made)
    if all(os.path.exists(p) for p in pictures_made):
        off, on = (png.read(p) for p in pictures_made)
        width, height = off[0], off[1]
        # The map area above the buttons, centred on the building.
        centre = (width // 2, (height - 40) // 2)
        moved = [(x, y) for y in range(0, height - 40) for x in range(width) if off[2](x, y) != on[2](x, y)]
        near = [p for p in moved if abs(p[0] - centre[0]) <= 20 and abs(p[1] - centre[1]) <= 20]
        away = [p for p in moved if abs(p[0] - centre[0]) > 30 or abs(p[1] - centre[1]) > 30]
        check(len(near) > 50 and len(away) > 50,
              "the flag left the road and stands at the building: %d pixels changed at it, %d elsewhere" %
              (len(near), len(away)))
        print("exact destination: %d pixels changed within 20 px of the building, %d on the road's end" %
              (len(near), len(away)))
    else:
        check(False, "the exact-destination pictures")
    shutil.rmtree(exact_data, ignore_errors=True)

    # ---- an add-on application in the main menu (its fourth page)
    with open(os.path.join(data, "DebugSettings.ini"), "w") as f:
        f.write(settings + "[MainMenu]\nOpenAt=13\n[UserInterface]\nDescribeScreens=true\n")
    exchange = sdk.exchange_folder(data)
    for name in os.listdir(exchange) if os.path.isdir(exchange) else []:
        os.remove(os.path.join(exchange, name))
    menu_input = os.path.join(work, "menu.input")
    with open(menu_input, "w") as f:
        f.write("1 down 460 260\n1 up 460 260\n20 mainmenu\n60 down 88 60\n61 up 88 60\n")
    menu_png = os.path.join(pictures, "sdk-commands-addon-menu.png")
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", data,
                          "--start", "%d,%d" % START, "--frames", "120", "--input", menu_input,
                          "--png", os.path.join(work, "after.png"), "--png-at", "50"],
                         capture_output=True, text=True, env=env, timeout=300)
    shutil.move(os.path.join(work, "after-50.png"), menu_png)
    check(run.returncode == 0, "the menu run ended with %d" % run.returncode)
    check("text=S=Start" in run.stderr and "command=I=23365" in run.stderr, "the add-on's item Start in the menu")
    messages = sorted(os.listdir(exchange)) if os.path.isdir(exchange) else []
    sent = [n for n in messages if n.startswith(SERVER + ".Nav.") and n.endswith(".1.message")]
    check(len(sent) == 1 and any(n.endswith(".1.finished") for n in messages), "the message to Nav: %s" % messages)
    body = open(os.path.join(exchange, sent[0]), "rb").read() if sent else b""
    check(body == b"start|\0", "the message holds %r" % body)
    menu_messages = messages
    # ---- the add-on's map-browse command in the map browser's menu: the map
    # browser opened from the main menu, the place under the cursor chosen,
    # its menu opened (shift A) and turned to its second page, where the
    # entry Here follows the menu's own items; touching it sends the
    # application the entry's message with the place's point.
    for name in os.listdir(exchange) if os.path.isdir(exchange) else []:
        os.remove(os.path.join(exchange, name))
    with open(os.path.join(data, "DebugSettings.ini"), "w") as f:
        f.write(settings + "[MainMenu]\nOpenAt=11\n[MapBrowse]\nWord5=0\n[UserInterface]\nDescribeScreens=true\n")
    place = (743224, 4374591)
    browse_input = os.path.join(work, "browse.input")
    with open(browse_input, "w") as f:
        f.write("1 down 460 260\n1 up 460 260\n30 mainmenu\n60 key 51\n80 down 240 116\n81 up 240 116\n"
                "100 key 65 shift\n115 down 400 160\n116 up 400 160\n140 down 125 160\n141 up 125 160\n")
    browse_png = os.path.join(pictures, "sdk-commands-addon-mapmenu.png")
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", data,
                          "--start", "%d,%d" % place, "--frames", "170", "--input", browse_input,
                          "--png", os.path.join(work, "browse.png"), "--png-at", "130"],
                         capture_output=True, text=True, env=env, timeout=300)
    shutil.move(os.path.join(work, "browse-130.png"), browse_png)
    check(run.returncode == 0, "the map-browse run ended with %d" % run.returncode)
    check("text=S=Here" in run.stderr and "command=I=500" in run.stderr, "the add-on's entry Here in the map menu")
    browse_messages = sorted(os.listdir(exchange)) if os.path.isdir(exchange) else []
    browse_sent = [n for n in browse_messages if n.startswith(SERVER + ".Nav.") and n.endswith(".1.message")]
    check(len(browse_sent) == 1 and any(n.endswith(".1.finished") for n in browse_messages),
          "the map-browse message to Nav: %s" % browse_messages)
    here = open(os.path.join(exchange, browse_sent[0]), "rb").read() if browse_sent else b""
    fields = here.rstrip(b"\0").split(b"|")
    point = (int(fields[1]), int(fields[2])) if len(fields) == 4 and fields[0] == b"here" else None
    # The place chosen is the street under the cursor, a few metres from it.
    check(point is not None and metres(point, place) < 50, "the map-browse message holds %r" % here)
    # ---- a menu file: its main-menu block's first page takes the main
    # menu's place (opened by a tap on the map), with the add-on's entry under
    # a label and an image of its own, a built-in item and a greyed one;
    # touching the entry sends the application its message.
    for name in os.listdir(exchange) if os.path.isdir(exchange) else []:
        os.remove(os.path.join(exchange, name))
    with open(os.path.join(registry, "pelmar.mnu"), "w") as f:
        f.write('MENUBLOCK|BLOCK_MAIN|BTM_GPS_POSITION|\nMENUPAGE|TASK_PAGE2|Add-on menu|\n'
                'MENUITEM|TASK_SDK1|"here.bmp"|"Nav start"|0|\nMENUITEM|TASK_JUKEBOX|||\n'
                'MENUITEM|TASK_NAVIGATE_TO|||1|\nMENUPAGE|TASK_PAGE3|Second add-on page|\nMENUITEM|TASK_ABOUT|||\n')
    with open(os.path.join(data, "DebugSettings.ini"), "w") as f:
        f.write(settings + "[UserInterface]\nDescribeScreens=true\n")
    page_input = os.path.join(work, "page.input")
    with open(page_input, "w") as f:
        f.write("1 down 460 260\n1 up 460 260\n20 down 240 136\n21 up 240 136\n60 down 88 60\n61 up 88 60\n")
    page_png = os.path.join(pictures, "sdk-commands-addon-page.png")
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", data,
                          "--start", "%d,%d" % place, "--frames", "100", "--input", page_input,
                          "--png", os.path.join(work, "page.png"), "--png-at", "50"],
                         capture_output=True, text=True, env=env, timeout=300)
    shutil.move(os.path.join(work, "page-50.png"), page_png)
    os.remove(os.path.join(registry, "pelmar.mnu"))
    check(run.returncode == 0, "the menu-file run ended with %d" % run.returncode)
    described = run.stderr.split("text=S=Nav start", 1)
    check(len(described) == 2 and "command=I=23365" in described[1][:40] and "text=S=Jukebox" in described[1],
          "the menu file's page with Nav start and Jukebox")
    page_messages = sorted(os.listdir(exchange)) if os.path.isdir(exchange) else []
    page_sent = [n for n in page_messages if n.startswith(SERVER + ".Nav.") and n.endswith(".1.message")]
    page_body = open(os.path.join(exchange, page_sent[0]), "rb").read() if page_sent else b""
    check(len(page_sent) == 1 and page_body == b"start|\0", "the menu file's entry sent %r (%s)" % (page_body, page_messages))
    # ---- the menu file's block for the map browser's menu: its page in place
    # of the menu's own list, with the add-on's map-browse entry (TASK_SDK0)
    # under its own label and image beside a built-in item; touching the
    # entry sends the message with the place's point.
    for name in os.listdir(exchange) if os.path.isdir(exchange) else []:
        os.remove(os.path.join(exchange, name))
    with open(os.path.join(registry, "pelmar.mnu"), "w") as f:
        f.write('MENUBLOCK|BLOCK_CURSOR|TASK_NONE|\nMENUPAGE|TASK_PAGE5|Add-on places|\n'
                'MENUITEM|TASK_SDK0|"here.bmp"|"Send here"|0|\nMENUITEM|TASK_PLAN_TO_MAPLOC|||\n')
    with open(os.path.join(data, "DebugSettings.ini"), "w") as f:
        f.write(settings + "[MainMenu]\nOpenAt=11\n[MapBrowse]\nWord5=0\n[UserInterface]\nDescribeScreens=true\n")
    cursor_input = os.path.join(work, "cursor.input")
    with open(cursor_input, "w") as f:
        f.write("1 down 460 260\n1 up 460 260\n30 mainmenu\n60 key 51\n80 down 240 116\n81 up 240 116\n"
                "100 key 65 shift\n130 down 125 125\n131 up 125 125\n")
    cursor_png = os.path.join(pictures, "sdk-commands-addon-mapmenu-page.png")
    run = subprocess.run([navhost, "--headless", "--virtual-time", "--data", data, "--workdir", data,
                          "--start", "%d,%d" % place, "--frames", "160", "--input", cursor_input,
                          "--png", os.path.join(work, "cursor.png"), "--png-at", "120"],
                         capture_output=True, text=True, env=env, timeout=300)
    shutil.move(os.path.join(work, "cursor-120.png"), cursor_png)
    os.remove(os.path.join(registry, "pelmar.mnu"))
    check(run.returncode == 0, "the map menu-file run ended with %d" % run.returncode)
    described = run.stderr.split("text=S=Send here", 1)
    check(len(described) == 2 and "command=I=500" in described[1][:40] and "text=S=Navigate there" in described[1],
          "the menu file's map-menu page with Send here and Navigate there")
    cursor_messages = sorted(os.listdir(exchange)) if os.path.isdir(exchange) else []
    cursor_sent = [n for n in cursor_messages if n.startswith(SERVER + ".Nav.") and n.endswith(".1.message")]
    cursor_body = open(os.path.join(exchange, cursor_sent[0]), "rb").read() if cursor_sent else b""
    fields = cursor_body.rstrip(b"\0").split(b"|")
    point = (int(fields[1]), int(fields[2])) if len(fields) == 4 and fields[0] == b"here" else None
    check(point is not None and metres(point, place) < 50, "the map menu page's entry sent %r" % cursor_body)
    table("Add-on applications", [("(menu item)", "Start, command 23365", "pictured"),
                                  ("(chosen)", " ".join(menu_messages), repr(body)),
                                  ("(map menu entry)", "Here, item 500", "pictured"),
                                  ("(chosen on the map)", " ".join(browse_messages), repr(here)),
                                  ("(menu file page)", "Nav start, Jukebox, Plan route greyed", "pictured"),
                                  ("(chosen on the page)", " ".join(page_messages), repr(page_body)),
                                  ("(map menu file page)", "Send here, Navigate there", "pictured"),
                                  ("(chosen on the map page)", " ".join(cursor_messages), repr(cursor_body))])
finally:
    if host and host.poll() is None:
        host.kill()
        host.wait()
    shutil.rmtree(work, ignore_errors=True)

for failure in failures:
    print("FAIL: " + failure)
if failures:
    sys.exit(1)
print("\nevery command family answered through the exchange folder")
