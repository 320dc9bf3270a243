#!/usr/bin/env python3
"""musiclib on the fixture libraries against its golden output: the
library fixture (tag versions, texts, playlists, folders, filters, the
first-music rule applied once), the three-song library (rule not applied,
tagless names split) and the hostile library (broken tags, huge and
escaping playlists, files that are not MP3: listed or skipped, never a
crash). NAV_ACCEPT_GOLDEN=1 rewrites the goldens.

    musiclib_check.py MUSICLIB SOURCE_ROOT SCRATCH
"""
import os
import shutil
import subprocess
import sys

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
