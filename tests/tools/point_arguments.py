#!/usr/bin/env python3
"""Every tool that takes a map point reads it the same way: "X,Y" in
degrees with a decimal point, or in map units (1/100,000 degree). Each
tool runs on the demo map twice, once with its points in degrees and once
with the same points in map units, and must do the same thing (the same
output and the same files); and each refuses a point that is no point or
lies beyond the earth, before it opens the map.

    point_arguments.py MAP EXTRACT NAME=TOOL...
"""
import os
import re
import subprocess
import sys
import tempfile

# Two points on Monaco's roads, as degrees and as map units.
A = ('7.4160,43.7300', '741600,4373000')
B = ('7.4250,43.7400', '742500,4374000')
BAD = ('7.4160,north', '7.4160', '190.0,43.73', '742000,9100000', '7.41.6,43.73', '0x10,43.73')


def cases(map_folder, extract):
    """(tool, arguments with {a} and {b} for the points and {out} for a
    file the run writes, the files it writes)."""
    return [
        ('routefind', [map_folder, '--from', '{a}', '--to', '{b}'], []),
        ('planrun', [map_folder, '--from', '{a}', '--to', '{b}', '--poi', '{b},the end'], []),
        ('routeinfo', [map_folder, '--from', '{a}', '--to', '{b}'], []),
        ('guidance', [map_folder, '--from', '{a}', '--to', '{b}', '--plain'], []),
        ('demodrive', [map_folder, '--from', '{a}', '--to', '{b}', '--every', '0', '--poi', '{b},9150'], []),
        ('poifind', [map_folder, '--near', '{a}', '--count', '5'], []),
        ('reverse', [map_folder, '{a}'], []),
        ('mapdump', [map_folder, 'snap', '{a}'], []),
        ('maprender', [map_folder, '--center', '{a}', '--size', '96x64', '--route', '{a}:{b}', '--out', '{out}'],
         ['out']),
        ('sensorsim', [map_folder, '--from', '{a}', '--to', '{b}', '--seed', '3'], []),
        ('tracegen', [map_folder, '--from', '{a}', '--to', '{b}', '--seed', '3', '--out', '{out}'], ['out']),
        ('osmfacts', [extract, 'street', '{a}'], []),
    ]


def run(tool, args, a, b, work):
    out = os.path.join(work, 'out')
    words = []
    for w in args:
        if w == 'snap':
            words.append(w)
            continue
        words.append(w.format(a=a, b=b, out=out))
    if words[1:2] == ['snap']:  # mapdump takes X and Y as two words
        words = words[:2] + words[2].split(',')
    result = subprocess.run([tool] + words, capture_output=True, timeout=300)
    return result, out


def main(argv):
    map_folder, extract = argv[1], argv[2]
    tools = dict(a.split('=', 1) for a in argv[3:])
    failures = 0
    for name, args, files in cases(map_folder, extract):
        if name not in tools:
            print(f'FAIL {name}: no path given')
            failures += 1
            continue
        seen = []
        for a, b in ((A[0], B[0]), (A[1], B[1])):
            with tempfile.TemporaryDirectory() as work:
                result, out = run(tools[name], args, a, b, work)
                # The files a tool writes (tracegen's drive and its truth
                # beside it); its own timings and the scratch folder's
                # name are not what it read.
                written = [open(f, 'rb').read() if os.path.exists(f) else None
                           for f in [out, out + '.truth'][:2 * len(files)]]
                text = re.sub(rb'\b\d+ ms\b', b'N ms', result.stdout.replace(work.encode(), b'WORK'))
                text = re.sub(rb'step times:.*', b'step times', text)
                seen.append((result.returncode, text, written, result.stderr))
        degrees, units = seen
        if degrees[0] != 0 or units[0] != 0:
            failures += 1
            print(f'FAIL {name}: exit {degrees[0]} with degrees, {units[0]} with map units\n'
                  f'{degrees[3].decode(errors="replace")}{units[3].decode(errors="replace")}')
            continue
        if degrees[1:3] != units[1:3]:
            failures += 1
            print(f'FAIL {name}: degrees and map units differ\n--- degrees\n{degrees[1].decode(errors="replace")}'
                  f'--- map units\n{units[1].decode(errors="replace")}')
            continue
        refused = []
        for bad in BAD:
            with tempfile.TemporaryDirectory() as work:
                result, _ = run(tools[name], args, bad, B[1], work)
                if result.returncode == 0:
                    refused.append(bad)
        if refused:
            failures += 1
            print(f'FAIL {name}: took {", ".join(refused)}')
            continue
        lines = degrees[1].count(b'\n')
        print(f'ok   {name}: the same in degrees and map units ({lines} lines'
              f'{", and its file" if files else ""}); {len(BAD)} bad points refused')
    print(f'{len(cases(map_folder, extract)) - failures} of {len(cases(map_folder, extract))} tools read points alike')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
