#!/usr/bin/env python3
"""A stand-in music player on a serial link, for the navigator's iPod source.

It plays the player's side of the accessory protocol: packets
FF 55 <len> <lingo> <command> <params> <checksum> (the checksum makes the
sum of everything from the length byte on 0 modulo 256), the general lingo
(extended mode, software version, model number, protocol version), the
simple-remote buttons (skip and release) and the extended interface: library
counts and records by category with selections, play status, track
information, play control, notifications, repeat and shuffle, display limits
and the display image upload, chapters of audio books. Once notifications
are switched on it notifies the track and chapter changes and, every half
second while a track plays, its position in milliseconds; a song played to
its end gives way to the next one of the queue.

It listens on a pseudo-terminal (the device path is printed first on
standard output), keeps a library of a few hundred records, logs every packet
it receives ("<< " and the bytes in hex) and sends (">> "), and takes
commands on its standard input:

    python3 tools/ipodpeer/ipodpeer.py [--log FILE] [--tracks N] [--silent] [--name NAME]
                                       [--minor N] [--quit-on HEX]

With --quit-on it ends (its side of the link hangs up, as an iPod pulled
out) once it has received a packet whose body (lingo on) begins with the
bytes HEX, such as "04 00 1a 05" for a page of songs.

    silent on|off      answer nothing from now on (or again)
    badsum             the next reply goes out with a wrong checksum first
    overlong           a frame whose length byte promises more than it holds
    longname N         an unasked database record with a name of N bytes (long form)
    flood N            N track-change notifications at once
    trackchange        the playing track moves on by one (notified when asked for)
    outofstep HEX      the next request whose body (lingo on) begins with HEX
                       gets a database record nobody asked for in place of its
                       answer, as a late answer of an earlier request would come
    raw HEX            bytes as they stand
    quit

The navigator has no option for the link: navhost takes the device from
the environment variable NAV_IPOD_DEVICE, and only with the iPod feature on
(IPOD=true in the [Features] section of the DebugSettings.ini in navhost's
working folder, --workdir, which is the data folder unless given):

    python3 tools/ipodpeer/ipodpeer.py --log /tmp/ipod.log     # prints e.g. /dev/pts/7
    printf '[Features]\nIPOD=true\n' >> WORKDIR/DebugSettings.ini
    NAV_IPOD_DEVICE=/dev/pts/7 navhost --workdir WORKDIR ...

The iPod counts as attached while that device is there; the main menu's
iPod item then connects to it, and the log shows what the navigator sent.
"""

import argparse
import os
import select
import sys
import termios
import time
import tty

GENERAL, REMOTE, EXTENDED = 0x00, 0x02, 0x04

PLAYLIST, ARTIST, ALBUM, GENRE, TRACK, COMPOSER, AUDIOBOOK = 1, 2, 3, 4, 5, 6, 7

POSITION_EVERY = 0.5  # seconds between position notifications while a track plays

GENRES = ["Blues", "Chanson", "Classical", "Country", "Electronic", "Folk", "Jazz", "Pop", "Reggae", "Rock"]
WORDS = ["Amber", "Blue", "Coast", "Dawn", "Echo", "Field", "Glass", "Harbour", "Island", "Jade", "Kite", "Lantern",
         "Meadow", "Night", "Ocean", "Paper", "Quiet", "River", "Stone", "Tide", "Under", "Velvet", "Winter", "Yellow"]


def checksum(body):
    """The byte that makes length + body add up to 0 modulo 256."""
    return (0x100 - (sum(body) & 0xFF)) & 0xFF


def packet(lingo, command, params=b""):
    cmd = bytes([0x00, command]) if lingo == EXTENDED else bytes([command])
    payload = bytes([lingo]) + cmd + bytes(params)
    if len(payload) < 256:
        body = bytes([len(payload)]) + payload
        return b"\xff\x55" + body + bytes([checksum(body)])
    body = bytes([0x00, len(payload) >> 8, len(payload) & 0xFF]) + payload
    return b"\xff\x55" + body + bytes([checksum(body)])


def u32(value):
    return (value & 0xFFFFFFFF).to_bytes(4, "big")


class Library:
    """Tracks with artist, album, genre and composer; playlists; audio books."""

    def __init__(self, count):
        self.tracks = []
        for i in range(count):
            artist = "Artist %s" % WORDS[i % 20]
            album = "%s %s" % (WORDS[(i // 5) % len(WORDS)], ["Days", "Roads", "Songs", "Lights"][(i // 5) % 4])
            self.tracks.append({
                "title": "%s %s %03d" % (WORDS[(i * 7) % len(WORDS)], WORDS[(i * 3 + 1) % len(WORDS)], i + 1),
                "artist": artist,
                "album": album,
                "genre": GENRES[i % len(GENRES)],
                "composer": "Composer %s" % WORDS[(i * 5) % 12],
                "length": 150000 + (i * 7919) % 120000,
            })
        self.playlists = [("Road", list(range(0, count, 3))), ("Morning", list(range(1, count, 5))),
                          ("Night Drive", list(range(2, count, 7))), ("Favourites", list(range(0, min(count, 25))))]
        self.audiobooks = [{"title": "Book of %s" % w, "chapters": [600000, 540000, 720000]}
                           for w in ("Tides", "Stones", "Winter")]


class Peer:
    def __init__(self, args):
        self.args = args
        self.lib = Library(args.tracks)
        self.log = open(args.log, "a", buffering=1) if args.log else None
        self.silent = args.silent
        self.badsum = False
        self.out_of_step = None  # body prefix of the request answered out of step
        self.master, slave = os.openpty()
        tty.setraw(slave)
        attrs = termios.tcgetattr(slave)
        attrs[4] = attrs[5] = termios.B57600
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.device = os.ttyname(slave)
        self.slave = slave  # kept open so that the link survives a reopen
        self.rx = bytearray()
        self.reset_selection()
        self.playing = []  # the queue now playing: track numbers
        self.current = 0
        self.state = 0  # 0 stopped, 1 playing, 2 paused
        self.seek = 0
        self.position = 0
        self.started = time.monotonic()
        self.notify = False
        self.next_position = 0.0  # when the next position notification is due
        self.repeat = 0
        self.shuffle = 0
        self.width, self.height = 300, 64
        self.image_rows = 0
        self.extended = False
        self.quit_on = bytes.fromhex(args.quit_on) if args.quit_on else None
        self.quitting = False
        self.book = None  # the audio book playing (its number), or None
        self.chapter = 0

    # ---- output
    def note(self, text):
        if self.log:
            self.log.write(text + "\n")

    def send(self, data):
        if self.badsum:
            self.badsum = False
            bad = bytearray(data)
            bad[-1] ^= 0x5A
            self.note(">> " + bad.hex(" ") + " (bad checksum)")
            os.write(self.master, bytes(bad))
        self.note(">> " + data.hex(" "))
        os.write(self.master, data)

    def reply(self, lingo, command, params=b""):
        if not self.silent:
            self.send(packet(lingo, command, params))

    def ack(self, command, status=0):
        self.reply(EXTENDED, 0x01, bytes([status, 0x00, command]))

    # ---- the library as selected
    def reset_selection(self):
        self.sel = {}

    def selected_tracks(self):
        tracks = list(range(len(self.lib.tracks)))
        if PLAYLIST in self.sel and self.sel[PLAYLIST] < len(self.lib.playlists):
            tracks = list(self.lib.playlists[self.sel[PLAYLIST]][1])
        for category, key in ((ARTIST, "artist"), (ALBUM, "album"), (GENRE, "genre"), (COMPOSER, "composer")):
            if category in self.sel:
                names = self.names(category, ignore=category)
                if self.sel[category] < len(names):
                    wanted = names[self.sel[category]]
                    tracks = [t for t in tracks if self.lib.tracks[t][key] == wanted]
        return tracks

    def names(self, category, ignore=None):
        key = {ARTIST: "artist", ALBUM: "album", GENRE: "genre", COMPOSER: "composer"}[category]
        saved = self.sel.pop(ignore, None) if ignore is not None else None
        tracks = self.selected_tracks() if ignore is not None and self.sel else list(range(len(self.lib.tracks)))
        if ignore is not None and saved is not None:
            self.sel[ignore] = saved
        return sorted({self.lib.tracks[t][key] for t in tracks})

    def records(self, category):
        if category == PLAYLIST:
            return [self.args.name] + [p[0] for p in self.lib.playlists]
        if category == TRACK:
            return [self.lib.tracks[t]["title"] for t in self.selected_tracks()]
        if category == AUDIOBOOK:
            return [b["title"] for b in self.lib.audiobooks]
        return self.names(category, ignore=category)

    # ---- play state
    def elapsed(self):
        if self.state == 1:
            return self.position + int((time.monotonic() - self.started) * 1000)
        return self.position

    def track_length(self):
        if not self.playing:
            return 0
        if self.book is not None:
            return sum(self.lib.audiobooks[self.book]["chapters"])
        return self.lib.tracks[self.playing[self.current]]["length"]

    def chapters(self):
        return self.lib.audiobooks[self.book]["chapters"] if self.book is not None else []

    def change_chapter(self, step):
        chapters = self.chapters()
        if not chapters or not 0 <= self.chapter + step < len(chapters):
            return
        self.chapter += step
        self.position, self.started = sum(chapters[:self.chapter]), time.monotonic()
        if self.notify:
            self.reply(EXTENDED, 0x27, bytes([5]) + u32(self.chapter))

    def change_track(self, step):
        if not self.playing:
            return
        self.current = (self.current + step) % len(self.playing)
        self.position = 0
        self.started = time.monotonic()
        if self.notify:
            self.reply(EXTENDED, 0x27, bytes([1]) + u32(self.current))

    def notify_position(self):
        """While a track plays and notifications are on, its position now and then."""
        now = time.monotonic()
        if self.book is None and self.state == 1 and self.playing and self.elapsed() >= self.track_length():
            # A song played to its end: the next one of the queue starts.
            self.change_track(1)
        if not (self.notify and self.state == 1 and self.playing):
            self.next_position = now
            return
        if now >= self.next_position:
            self.next_position = now + POSITION_EVERY
            self.reply(EXTENDED, 0x27, bytes([4]) + u32(self.elapsed()))

    # ---- input
    def handle(self, frame):
        self.note("<< " + frame.hex(" "))
        body = frame[2:]
        if sum(body) & 0xFF:
            self.note("-- bad checksum")
            return
        if frame[2] == 0:
            payload = frame[5:-1]
        else:
            payload = frame[3:-1]
        if self.quit_on and payload.startswith(self.quit_on):
            self.note("-- hanging up")
            self.quitting = True
            return
        if self.out_of_step is not None and payload.startswith(self.out_of_step):
            self.out_of_step = None
            self.send(packet(EXTENDED, 0x1B, u32(0) + b"Late\0"))
            return
        lingo = payload[0]
        if lingo == GENERAL:
            self.general(payload[1], payload[2:])
        elif lingo == REMOTE:
            button = payload[2] if len(payload) > 2 else 0
            if button == 0x08:
                self.change_track(1)
            elif button == 0x10:
                self.change_track(-1)
        elif lingo == EXTENDED and len(payload) >= 3:
            self.extended_command(payload[2], payload[3:])

    def general(self, command, params):
        if command == 0x01 and params[:1] == b"\x04":
            self.extended = True
        elif command == 0x06:
            self.extended = False
            self.notify = False
        elif command == 0x09:
            self.reply(GENERAL, 0x0A, bytes([1, 2, 1]))
        elif command == 0x0D:
            self.reply(GENERAL, 0x0E, bytes([0x00, 0x0B, 0x00, 0x00]))
        elif command == 0x0F and params[:1] == b"\x04":
            self.reply(GENERAL, 0x10, bytes([0x04, 1, self.args.minor]))

    def extended_command(self, command, p):
        if command == 0x14:
            self.reply(EXTENDED, 0x15, self.args.name.encode() + b"\0")
        elif command == 0x16:
            self.reset_selection()
            self.ack(command)
        elif command in (0x17, 0x38):
            category, record = p[0], int.from_bytes(p[1:5], "big")
            if record == 0xFFFFFFFF:
                self.sel.pop(category, None)
            else:
                self.sel[category] = record - 1 if category == PLAYLIST and record > 0 else record
                if category == PLAYLIST and record == 0:
                    self.sel.pop(PLAYLIST, None)
            if category == AUDIOBOOK:
                self.playing, self.current, self.state = [0], 0, 1
                self.book, self.chapter = min(record, len(self.lib.audiobooks) - 1), 0
                self.position, self.started = 0, time.monotonic()
            self.ack(command)
        elif command == 0x18:
            self.reply(EXTENDED, 0x19, u32(len(self.records(p[0]))))
        elif command == 0x1A:
            category, start, count = p[0], int.from_bytes(p[1:5], "big"), int.from_bytes(p[5:9], "big")
            names = self.records(category)
            for index in range(start, min(start + count, len(names))):
                self.reply(EXTENDED, 0x1B, u32(index) + names[index].encode() + b"\0")
        elif command == 0x1C:
            self.reply(EXTENDED, 0x1D, u32(self.track_length()) + u32(self.elapsed()) + bytes([self.state]))
        elif command == 0x1E:
            self.reply(EXTENDED, 0x1F, u32(self.current if self.playing else 0xFFFFFFFF))
        elif command in (0x20, 0x22, 0x24):
            index = int.from_bytes(p[0:4], "big")
            key = {0x20: "title", 0x22: "artist", 0x24: "album"}[command]
            text = ""
            if self.book is not None and index == 0:
                text = {"title": self.lib.audiobooks[self.book]["title"], "artist": "Reader", "album": "Audio Books"}[key]
            elif 0 <= index < len(self.playing):
                text = self.lib.tracks[self.playing[index]][key]
            self.reply(EXTENDED, command + 1, text.encode() + b"\0")
        elif command == 0x26:
            self.notify = bool(p[0]) if p else False
            self.ack(command)
        elif command == 0x28:
            self.book = None
            self.playing = self.selected_tracks()
            self.current = min(int.from_bytes(p[0:4], "big"), max(0, len(self.playing) - 1))
            self.state, self.position, self.started = 1, 0, time.monotonic()
            self.ack(command)
        elif command == 0x29:
            code = p[0] if p else 0
            if code == 0x01:
                self.position = self.elapsed()
                self.started = time.monotonic()
                self.state = 2 if self.state == 1 else 1
            elif code == 0x02:
                self.state, self.position = 0, 0
            elif code in (0x05, 0x06):
                self.seek = code
            elif code == 0x07:
                self.seek = 0
            elif code in (0x08, 0x09):
                self.change_chapter(1 if code == 0x08 else -1)
            self.note("-- control %02x state %d seek %d" % (code, self.state, self.seek))
            self.ack(command)
        elif command == 0x2E:
            self.shuffle = p[0]
            self.ack(command)
        elif command == 0x31:
            self.repeat = p[0]
            self.ack(command)
        elif command == 0x32:
            index = int.from_bytes(p[0:2], "big")
            if index == 0:
                self.image_rows = 0
            else:
                self.image_rows += 1
                self.note("-- image row %d of %d bytes" % (index, len(p) - 2))
            self.ack(command)
        elif command == 0x33:
            self.reply(EXTENDED, 0x34, self.width.to_bytes(2, "big") + self.height.to_bytes(2, "big") + b"\x01")
        elif command == 0x0B:
            self.ack(command)
        elif command == 0x02:
            self.reply(EXTENDED, 0x03, u32(self.chapter) + u32(len(self.chapters())))
        elif command == 0x05:
            chapters, chapter = self.chapters(), int.from_bytes(p[0:4], "big")
            length = chapters[chapter] if 0 <= chapter < len(chapters) else 0
            into = self.elapsed() - sum(chapters[:chapter]) if chapter == self.chapter else 0
            self.reply(EXTENDED, 0x06, u32(length) + u32(max(0, into)))
        elif command == 0x07:
            self.reply(EXTENDED, 0x08, b"Chapter %d\0" % (int.from_bytes(p[0:4], "big") + 1))
        else:
            self.ack(command, status=2)

    def skip(self, count):
        # Bytes before a packet: a lone 0xFF is the accessory's sync.
        for byte in self.rx[:count]:
            self.note("<< ff" if byte == 0xFF else "-- stray %02x" % byte)
        del self.rx[:count]

    def feed(self, data):
        self.rx += data
        while True:
            start = self.rx.find(b"\xff\x55")
            if start < 0:
                if self.rx[:1] != b"\xff" or len(self.rx) > 1:
                    self.skip(len(self.rx) - (1 if self.rx[-1:] == b"\xff" else 0))
                return
            self.skip(start)
            if len(self.rx) < 4:
                return
            total = self.rx[2] + 4
            if self.rx[2] == 0:
                if len(self.rx) < 5:
                    return
                total = (self.rx[3] << 8 | self.rx[4]) + 6
            if len(self.rx) < total:
                return
            frame = bytes(self.rx[:total])
            del self.rx[:total]
            self.handle(frame)

    def command(self, line):
        words = line.split()
        if not words:
            return True
        verb, rest = words[0], words[1:]
        if verb == "quit":
            return False
        if verb == "silent":
            self.silent = rest[:1] != ["off"]
        elif verb == "badsum":
            self.badsum = True
        elif verb == "overlong":
            # The length byte promises 200 bytes; 10 follow, then a good frame.
            self.send(bytes([0xFF, 0x55, 200, 0x04, 0x00, 0x27, 0x01]) + bytes(7))
        elif verb == "longname":
            # The long form carries at most 65535 bytes after its length.
            size = min(int(rest[0]) if rest else 65536, 65535 - 8)
            self.send(packet(EXTENDED, 0x1B, u32(0) + b"N" * size + b"\0"))
        elif verb == "flood":
            for i in range(int(rest[0]) if rest else 1000):
                self.send(packet(EXTENDED, 0x27, bytes([1]) + u32(i)))
        elif verb == "trackchange":
            self.change_track(1)
        elif verb in ("outofstep", "raw"):
            try:
                data = bytes.fromhex("".join(rest))
            except ValueError:
                self.note("-- not hex: " + " ".join(rest))
                return True
            if verb == "raw":
                self.send(data)
            else:
                self.out_of_step = data
        self.note("-- done " + verb)
        return True

    def run(self):
        print(self.device, flush=True)
        inputs = [self.master, sys.stdin.fileno()]
        pending = b""
        while True:
            ready, _, _ = select.select(inputs, [], [], 0.1)
            self.notify_position()
            if self.master in ready:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    data = b""
                if data:
                    self.feed(data)
                if self.quitting:
                    return
            if sys.stdin.fileno() in ready:
                # Read the descriptor itself: a buffered reader would keep
                # further lines where select cannot see them.
                chunk = os.read(sys.stdin.fileno(), 4096)
                if not chunk:
                    inputs.remove(sys.stdin.fileno())
                pending += chunk
                while b"\n" in pending:
                    line, _, pending = pending.partition(b"\n")
                    if not self.command(line.decode(errors="replace").strip()):
                        return


def main():
    parser = argparse.ArgumentParser(description="stand-in music player on a pseudo-terminal")
    parser.add_argument("--log")
    parser.add_argument("--tracks", type=int, default=300)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--name", default="Stand-in Player")
    parser.add_argument("--minor", type=int, default=12, help="extended interface protocol minor version")
    parser.add_argument("--quit-on", help="end once a packet whose body begins with these hex bytes arrives")
    Peer(parser.parse_args()).run()


if __name__ == "__main__":
    main()
