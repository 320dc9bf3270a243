#!/usr/bin/env python3
"""The other device of a Bluetooth file push, on the desktop's transfer
folder (device/desktop/FileTransfer.h): it offers a file to the unit and
sends it in chunks once the unit has taken the offer.

    btfilepeer.py FOLDER NAME FILE [--chunk BYTES] [--size BYTES]
                  [--cancel-after BYTES] [--timeout SECONDS]

NAME is the name announced (it may hold folders or "../": the unit keeps
only its last part); FILE the bytes sent. --size announces another size
than the file's (a peer that lies); --cancel-after gives up once that many
bytes are sent. Prints what happened, one line each: "offered", "taken",
"sent N", "finished", "cancelled by the unit", "gave up", "not taken".
Exit status 0 when the file was sent whole, 1 otherwise.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("name")
    parser.add_argument("file")
    parser.add_argument("--chunk", type=int, default=16384)
    parser.add_argument("--size", type=int)
    parser.add_argument("--cancel-after", type=int)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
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
