#!/usr/bin/env python3
"""sdkclient: sends commands to a running navigator through message files.

    sdkclient --dir DATA 'GetSdkVersionInfo|' ['GetCurrentPosition|' ...]

For each command it writes the request
DATA/SDKFileCalls/<name>.PelmarNavigationServer.<process>.<sequence>.message
(the record text and one NUL byte), then its marker ".finished" ("finish\\n"
and a NUL), waits for the navigator's reply pair
PelmarNavigationServer.<name>.<process>.<sequence>.message / .finished,
prints the reply's fields (the result code first) on one line separated by
tabs, and deletes the reply. A command is sent as given: every field,
the last one too, ends with "|".

Options:
  --dir DATA        the navigator's data folder (the one navhost was given)
  --name NAME       this application's name (default SdkClient)
  --process N       the process number in the file names (default: this process's)
  --sequence N      the first sequence number (default 1; one more per command)
  --timeout S       seconds to wait for each reply (default 30)
  --raw             print the reply record as it came instead of the fields

Exit status: 0 every command was answered; 2 a reply did not come in time;
1 bad arguments or a folder that cannot be written.
"""

import argparse
import os
import sys
import time

SERVER = "PelmarNavigationServer"
MARKER = b"finish\n\0"


def exchange_folder(data):
    return os.path.join(data, "SDKFileCalls")


def names(sender, receiver, process, sequence):
    stem = "%s.%s.%u.%u" % (sender, receiver, process, sequence)
    return stem + ".message", stem + ".finished"


def write_request(folder, sender, process, sequence, record):
    """Writes the request and then its marker; record is bytes."""
    message, marker = names(sender, SERVER, process, sequence)
    with open(os.path.join(folder, message), "wb") as f:
        f.write(record + b"\0")
    with open(os.path.join(folder, marker), "wb") as f:
        f.write(MARKER)


def find_reply(folder, sender, process, sequence):
    """The paths of the reply pair once its marker stands, else None. The
    navigator writes its own name as the request named it; names are
    compared without regard to case."""
    want_message, want_marker = (n.lower() for n in names(SERVER, sender, process, sequence))
    found = {}
    try:
        entries = os.listdir(folder)
    except OSError:
        return None
    for entry in entries:
        if entry.lower() in (want_message, want_marker):
            found[entry.lower()] = os.path.join(folder, entry)
    if want_marker not in found or want_message not in found:
        return None
    return found[want_message], found[want_marker]


def read_reply(message_path):
    with open(message_path, "rb") as f:
        data = f.read()
    if data.endswith(b"\0"):
        data = data[:-1]
    return data


def fields_of(record):
    """The fields of a record: each ends with "|"; text after the last one is no field."""
    parts = record.split(b"|")
    return parts[:-1]


def send(data, command, sender="SdkClient", process=None, sequence=1, timeout=30.0):
    """Sends one command (text or bytes) and returns the reply record
    (bytes), or None when no reply came within timeout seconds."""
    return send_all(data, [command], sender, process, sequence, timeout)[0]


def send_all(data, commands, sender="SdkClient", process=None, sequence=1, timeout=30.0):
    """Sends several commands at once, with the sequence numbers from
    sequence on, and returns their reply records in the same order (None
    for one whose reply did not come within timeout seconds). The navigator
    answers every request it finds in a pass over the folder, in the order
    it finds them: for commands whose answers do not depend on each other,
    one pass instead of one each."""
    folder = exchange_folder(data)
    os.makedirs(folder, exist_ok=True)
    if process is None:
        process = os.getpid()
    for i, command in enumerate(commands):
        record = command if isinstance(command, bytes) else command.encode("utf-8")
        write_request(folder, sender, process, sequence + i, record)
    replies = [None] * len(commands)
    waiting = set(range(len(commands)))
    deadline = time.monotonic() + timeout
    while waiting:
        for i in sorted(waiting):
            reply = find_reply(folder, sender, process, sequence + i)
            if reply:
                message, marker = reply
                replies[i] = read_reply(message)
                for path in (marker, message):
                    try:
                        os.remove(path)
                    except OSError:
                        pass
                waiting.discard(i)
        if not waiting or time.monotonic() >= deadline:
            break
        time.sleep(0.02)
    return replies


def main(argv):
    parser = argparse.ArgumentParser(prog="sdkclient", description="Sends commands to a running navigator "
                                     "through message files and prints the replies.")
    parser.add_argument("--dir", required=True, help="the navigator's data folder")
    parser.add_argument("--name", default="SdkClient", help="this application's name (no '.', '/' or '\\')")
    parser.add_argument("--process", type=int, default=None, help="the process number in the file names")
    parser.add_argument("--sequence", type=int, default=1, help="the first sequence number")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds to wait for each reply")
    parser.add_argument("--raw", action="store_true", help="print the reply record as it came")
    parser.add_argument("commands", nargs="+", help="commands, every field ended by '|'")
    args = parser.parse_args(argv)
    if not args.name or any(c in args.name for c in "./\\"):
        print("sdkclient: the name %r may hold no '.', '/' or '\\'" % args.name, file=sys.stderr)
        return 1
    if not os.path.isdir(args.dir):
        print("sdkclient: %s is no folder" % args.dir, file=sys.stderr)
        return 1
    process = args.process if args.process is not None else os.getpid()
    for i, command in enumerate(args.commands):
        try:
            reply = send(args.dir, command, args.name, process, args.sequence + i, args.timeout)
        except OSError as error:
            print("sdkclient: cannot write the request: %s" % error, file=sys.stderr)
            return 1
        if reply is None:
            print("sdkclient: no reply to %r within %g s" % (command, args.timeout), file=sys.stderr)
            return 2
        if args.raw:
            sys.stdout.write(reply.decode("utf-8", "replace") + "\n")
        else:
            print("\t".join(f.decode("utf-8", "replace") for f in fields_of(reply)))
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
