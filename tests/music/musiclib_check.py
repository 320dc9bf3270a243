#!/usr/bin/env python3
"""musiclib on the fixture libraries against its golden output: the
library fixture (tag versions, texts, playlists, folders, filters, the
first-music rule applied once), the three-song library (rule not applied,
tagless names split) and the hostile library (broken tags, huge and
escaping playlists, files that are not MP3: listed or skipped, never a
crash); and in each the summary's counts are the lengths of the lists it
prints (the playlists counted are the playlists listed). NAV_ACCEPT_GOLDEN=1
rewrites the goldens.

    musiclib_check.py MUSICLIB SOURCE_ROOT SCRATCH
"""
import os
import re
import shutil
import subprocess
import sys

# The summary's counts and the top lists they count.
SUMMARY = re.compile(rb"songs (\d+) artists (\d+) albums (\d+) genres (\d+) composers (\d+) playlists (\d+) "
                     rb"audio books (\d+) ")
# (the summary's name of a count, the top list it counts: its kind and title)
COUNTED = [("songs", 0, "all songs"), ("artists", 1, "artists"), ("albums", 2, "albums"), ("genres", 3, "genres"),
           ("composers", 4, "composers"), ("playlists", 13, "playlists"), ("audio books", 15, "audio books")]


def summary_faults(name, output):
    """Where the first line's counts differ from the lists printed."""
    summary = SUMMARY.match(output)
    if not summary:
        return ["%s: no summary line" % name]
    faults = []
    for group, (counted, kind, title) in enumerate(COUNTED, 1):
        listed = re.search(rb"^list %d %s: (\d+)$" % (kind, title.encode()), output, re.M)
        if not listed or listed.group(1) != summary.group(group):
            faults.append("%s: the summary counts %s %s, the list has %s" % (
                name, summary.group(group).decode(), counted, listed.group(1).decode() if listed else "none"))
    return faults


CASES = [  # golden name, fixture, musiclib arguments
    ("library", "library", ["--filter", "0", "son", "--filter", "1", "ba", "--filter", "2", "s"]),
    ("library-rule-applied", "library", ["--settings", "684=1"]),
    ("small", "small", []),
    ("hostile", "hostile", []),
]


def main(argv):
    musiclib, root, scratch = argv[1:4]
    maker = os.path.join(root, "tools", "musiclib", "make_fixture.py")
    strings = os.path.join(root, "device", "language", "data", "english.txt")
    golden_dir = os.path.join(root, "tests", "golden", "music")
    accept = os.environ.get("NAV_ACCEPT_GOLDEN") == "1"
    if os.path.isdir(scratch):
        shutil.rmtree(scratch)
    os.makedirs(scratch)
    failures = 0
    made = {}
    for name, fixture, args in CASES:
        folder = made.get(fixture)
        if not folder:
            folder = os.path.join(scratch, fixture)
            subprocess.run([sys.executable, maker, fixture, folder], check=True)
            made[fixture] = folder
        run = subprocess.run([musiclib, "--strings", strings] + args + [folder], capture_output=True)
        if run.returncode != 0:
            print("%s: musiclib exited with %d: %s" % (name, run.returncode, run.stderr.decode()))
            failures += 1
            continue
        for fault in summary_faults(name, run.stdout):
            print(fault)
            failures += 1
        golden = os.path.join(golden_dir, "musiclib-%s.txt" % name)
        if accept:
            with open(golden, "wb") as out:
                out.write(run.stdout)
            print("%s: golden rewritten" % name)
            continue
        with open(golden, "rb") as f:
            expected = f.read()
        if run.stdout != expected:
            got = os.path.join(scratch, "musiclib-%s.txt" % name)
            with open(got, "wb") as out:
                out.write(run.stdout)
            print("%s: differs from %s (output in %s)" % (name, golden, got))
            subprocess.run(["diff", golden, got])
            failures += 1
        else:
            print("%s: as the golden" % name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
