#!/usr/bin/env python3
"""The other device of a Bluetooth file push, on the desktop's transfer
folder (device/desktop/FileTransfer.h): it offers a file to the unit and
sends it in chunks once the unit has taken the offer, or it receives the
file the unit sends.

    btfilepeer.py FOLDER NAME FILE [--chunk BYTES] [--size BYTES]
                  [--cancel-after BYTES] [--timeout SECONDS]
    btfilepeer.py FOLDER --receive OUTFOLDER [--timeout SECONDS]

NAME is the name announced (it may hold folders or "../": the unit keeps
only its last part); FILE the bytes sent. --size announces another size
than the file's (a peer that lies); --cancel-after gives up once that many
bytes are sent. Prints what happened, one line each: "offered", "taken",
"sent N", "finished", "cancelled by the unit", "gave up", "not taken".
Exit status 0 when the file was sent whole, 1 otherwise.

With --receive it waits for the unit's offer, takes it, reads the chunks in
order and, once the unit has finished, stores the bytes in OUTFOLDER under
the announced name (its last part only). Prints "offered NAME SIZE",
"received N" per chunk and "finished" or "cancelled by the unit". Exit
status 0 when the file came whole (as many bytes as announced), 1 otherwise.
"""

import argparse
import os
import sys
import time


def write(folder, name, data):
    # Written under another name and renamed, so the unit never reads half a file.
    path = os.path.join(folder, name)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def receive(folder, out, timeout):
    deadline = time.time() + timeout
    started = os.path.join(folder, "transfer.started")
    info = os.path.join(folder, "transfer.info")
    while not (os.path.exists(started) and os.path.exists(info)):
        if time.time() > deadline:
            print("nothing offered", flush=True)
            return 1
        time.sleep(0.05)
    lines = open(info, "rb").read().decode("latin-1").splitlines()
    name = os.path.basename((lines[0] if lines else "").replace("\\", "/")) or "received"
    try:
        size = int(lines[1]) if len(lines) > 1 else -1
    except ValueError:
        size = -1
    # The offer taken: the marker is the unit's, the taking is ours to show.
    os.remove(started)
    print("offered %s %d" % (name, size), flush=True)
    data = bytearray()
    index = 0
    finished = os.path.join(folder, "transfer.finished")
    cancelled = os.path.join(folder, "sender.cancelled")
    while True:
        chunk = os.path.join(folder, "transfer.%d" % index)
        if os.path.exists(chunk):
            data += open(chunk, "rb").read()
            os.remove(chunk)
            index += 1
            print("received %d" % len(data), flush=True)
            continue
        if os.path.exists(cancelled):
            os.remove(cancelled)
            print("cancelled by the unit", flush=True)
            return 1
        if os.path.exists(finished):
            # The unit writes its last chunk before the end marker.
            while os.path.exists(os.path.join(folder, "transfer.%d" % index)):
                chunk = os.path.join(folder, "transfer.%d" % index)
                data += open(chunk, "rb").read()
                os.remove(chunk)
                index += 1
                print("received %d" % len(data), flush=True)
            os.remove(finished)
            break
        if time.time() > deadline:
            print("not finished", flush=True)
            return 1
        time.sleep(0.02)
    os.remove(info)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    print("finished", flush=True)
    return 0 if size == len(data) else 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("name", nargs="?")
    parser.add_argument("file", nargs="?")
    parser.add_argument("--receive", metavar="OUTFOLDER")
    parser.add_argument("--chunk", type=int, default=16384)
    parser.add_argument("--size", type=int)
    parser.add_argument("--cancel-after", type=int)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    if args.receive:
        return receive(args.folder, args.receive, args.timeout)
    if not args.name or not args.file:
        parser.error("NAME and FILE are needed to send")
    data = open(args.file, "rb").read()
    size = len(data) if args.size is None else args.size
    write(args.folder, "transfer.info", ("%s\n%d\n" % (args.name, size)).encode("latin-1"))
    write(args.folder, "transfer.started", b"null")
    print("offered", flush=True)
    deadline = time.time() + args.timeout
    started = os.path.join(args.folder, "transfer.started")
    # The unit takes the marker when it sees the offer; it reads chunks
    # once it has accepted.
    while os.path.exists(started):
        if time.time() > deadline:
            print("not taken", flush=True)
            return 1
        time.sleep(0.05)
    print("taken", flush=True)
    sent = 0
    index = 0
    cancelled = os.path.join(args.folder, "receiver.cancelled")
    while sent < len(data):
        if os.path.exists(cancelled):
            os.remove(cancelled)
            print("cancelled by the unit", flush=True)
            return 1
        if args.cancel_after is not None and sent >= args.cancel_after:
            write(args.folder, "sender.cancelled", b"null")
            print("gave up", flush=True)
            return 1
        piece = data[sent:sent + args.chunk]
        write(args.folder, "transfer.%d" % index, piece)
        index += 1
        sent += len(piece)
        print("sent %d" % sent, flush=True)
        # The next chunk once the unit has read this one.
        while os.path.exists(os.path.join(args.folder, "transfer.%d" % (index - 1))):
            if os.path.exists(cancelled):
                os.remove(cancelled)
                print("cancelled by the unit", flush=True)
                return 1
            if time.time() > deadline:
                print("not taken", flush=True)
                return 1
            time.sleep(0.02)
    write(args.folder, "transfer.finished", b"null")
    print("finished", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
