#!/usr/bin/env python3
"""The drive tools run as a user runs them, on the demo map:

    drive_tools_check.py warnings MAP demodrive=TOOL poifind=TOOL
        demodrive's warnings of the map's own points of interest (--warn by
        name in any case or by number), the map folder written with and
        without its trailing "/", and a map whose database is missing or
        cannot be read;
    drive_tools_check.py uturn MAP tracegen=TOOL mapdump=TOOL
        tracegen's U-turns: every line driven is one a car may drive that
        way (as mapdump shows the map's one-way roads), the car moves at its
        speed with no jump, ends where it began, and the summary's length
        is the length driven; U-turns that cannot be driven are refused;
    drive_tools_check.py refusals MAP planrun=TOOL sensorsim=TOOL tracegen=TOOL trackmatch=TOOL
        values that were once taken without a word, each refused with a
        message and a non-zero exit, beside the good value next to it.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

from toolcheck import check, failures, report


def run(tool, args, timeout=600):
    result = subprocess.run([tool] + [str(a) for a in args], capture_output=True, timeout=timeout)
    return result.returncode, result.stdout.decode(errors='replace'), result.stderr.decode(errors='replace')


# ---- demodrive --warn

# Westward along Avenue Paul Doumer past the map's two speed cameras, and
# a drive across town past its restaurants.
CAMERAS = ['--from', '7.47750,43.75605', '--to', '7.46900,43.75778', '--speed', '50']
ACROSS = ['--from', '7.416,43.73', '--to', '7.434,43.745']
WARN_CASES = [
    # (drive, the spellings of one category, its number, warnings expected: None at least 5)
    (ACROSS, ['restaurant', 'RESTAURANT', '7315'], 7315, None),
    (CAMERAS, ['speed camera', 'Speed Camera', '9150'], 9150, 2),
]
WARNING = re.compile(r'warning  category (\d+)(?:  "([^"]*)")?  at (\d+) m')


def listed_by_poifind(poifind, map_folder, category, name):
    """Whether poifind lists a point of the category by that name."""
    code, out, err = run(poifind, [map_folder, '--near', '7.425,43.74', '--category', category, '--radius', '20000',
                                   '--name', name, '--count', '100'])
    return code == 0 and any(line.split('\t')[2:3] == [name] for line in out.splitlines())


def warnings(map_folder, tools):
    demodrive, poifind = tools['demodrive'], tools['poifind']
    folder = map_folder.rstrip('/')
    for drive, spellings, number, expected in WARN_CASES:
        start = len(failures)
        seen = {}
        for spelling in spellings:
            for written in (folder, folder + '/'):
                code, out, err = run(demodrive, [written] + drive + ['--warn', spelling, '--every', '0'])
                label = f'demodrive {written} --warn "{spelling}"'
                if not check(code == 0, f'{label}: exit {code}: {err.strip()}'):
                    continue
                seen[label] = [m.groups() for m in WARNING.finditer(out)]
        if not seen:
            continue
        first_label, first = next(iter(seen.items()))
        for label, found in seen.items():
            check(found == first, f'{label}: other warnings than {first_label}: {found} / {first}')
        check(all(int(c) == number for c, _, _ in first), f'category {number}: warnings of others: {first}')
        if expected is None:
            check(len(first) >= 5, f'category {number}: {len(first)} warnings, at least 5 expected')
        else:
            check(len(first) == expected, f'category {number}: {len(first)} warnings, {expected} expected')
        names = {n for _, n, _ in first if n}
        unknown = {n for n in names if not listed_by_poifind(poifind, folder, str(number), n)}
        check(not unknown, f'category {number}: warned of points poifind does not list: {unknown}')
        report(start, f'--warn {", ".join(spellings)}: {len(first)} warnings of category {number}, '
               f'the same with and without the folder\'s "/"')

    # A map without its database, and one whose database is damaged.
    start = len(failures)
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, 'Monaco')
        shutil.copytree(folder, copy)
        os.remove(os.path.join(copy, 'poi.dat'))
        code, out, err = run(demodrive, [copy] + ACROSS + ['--warn', 'restaurant', '--every', '0'])
        check(code == 2 and 'no point-of-interest database' in err,
              f'no poi.dat, --warn: exit {code}, {err.strip()!r}')
        code, out, err = run(demodrive, [copy] + CAMERAS + ['--poi', '747424,4375747,9150,1', '--every', '0'])
        check(code == 0 and 'warning  category 9150' in out, f'no poi.dat, a drawn camera: exit {code}, {err.strip()!r}')
        with open(os.path.join(copy, 'poi.dat'), 'wb') as damaged:
            damaged.write(b'not a point-of-interest database at all')
        for extra in (['--warn', 'restaurant'], []):
            code, out, err = run(demodrive, [copy] + ACROSS + extra + ['--every', '0'])
            check(code == 2 and "cannot read the map's points of interest" in err and 'poi.dat' in err,
                  f'damaged poi.dat {extra}: exit {code}, {err.strip()!r}')
    report(start, 'a map without its database: --warn refused, drawn points warned; a damaged one refused')


# ---- tracegen --uturn

# Along Avenue Princesse Grace, whose carriageways are one way, through the
# roundabout at its end and onto the service road beyond it.
PRINCESSE_GRACE = ['--from', '7.4335,43.7445', '--to', '7.4375,43.7475', '--seed', '3']
UTURN_CASES = [
    # (seconds, where the car is when it turns)
    (5, 'on a one-way carriageway: over to the other one'),
    (20, 'on a one-way carriageway further on'),
    (40, 'on a one-way carriageway near the roundabout'),
    (60, 'on the two-way service road, whose way back is one way from the roundabout on'),
    (75, 'far along the service road'),
]
# A one-way street of Monaco-Ville with no road beside it that runs back.
NO_WAY_BACK = ['--from', '7.4242,43.7311', '--to', '7.4233,43.7291', '--seed', '3']
KMH = 50
SUMMARY = re.compile(r'tracegen: (\d+) fixes over (\d+) m in ')


def metres(a, b):
    cos = math.cos(math.radians((a[1] + b[1]) / 2 / 100000))
    return math.hypot((a[0] - b[0]) * cos, a[1] - b[1]) * 1.11195


class Directions:
    """The map's lines as mapdump shows them: whether a car may drive from
    one node to another."""

    LINE = re.compile(r'\[\d+\] to node (\d+): .*?, (both ways|one way, leaving this node|one way, towards this node|'
                      r'closed)')

    def __init__(self, mapdump, map_folder):
        self.mapdump, self.map, self.nodes = mapdump, map_folder, {}

    def may_drive(self, a, b):
        if a not in self.nodes:
            code, out, err = run(self.mapdump, [self.map, 'node', a])
            self.nodes[a] = {int(m.group(1)): m.group(2) for m in self.LINE.finditer(out)} if code == 0 else {}
        return self.nodes[a].get(b) in ('both ways', 'one way, leaving this node')


def read_truth(path):
    with open(path) as f:
        rows = [line.split() for line in f.read().splitlines()[1:] if line]
    return [(float(r[0]), int(r[1]), int(r[2]), (int(r[3]), int(r[4]))) for r in rows]


def uturn(map_folder, tools):
    tracegen = tools['tracegen']
    directions = Directions(tools['mapdump'], map_folder)
    speed = KMH / 3.6
    with tempfile.TemporaryDirectory() as work:
        plain = os.path.join(work, 'plain.nmea')
        code, out, err = run(tracegen, [map_folder] + PRINCESSE_GRACE + ['--out', plain])
        if not check(code == 0, f'tracegen without a U-turn: exit {code}: {err}'):
            return
        ahead = read_truth(plain + '.truth')
        for seconds, where in UTURN_CASES:
            start = len(failures)
            out_file = os.path.join(work, f'u{seconds}.nmea')
            code, out, err = run(tracegen, [map_folder] + PRINCESSE_GRACE + ['--uturn', seconds, '--out', out_file])
            label = f'--uturn {seconds} ({where})'
            if not check(code == 0, f'{label}: exit {code}: {err.strip()}'):
                continue
            truth = read_truth(out_file + '.truth')
            summary = SUMMARY.search(out)
            if not check(summary is not None, f'{label}: no summary in {out!r}'):
                continue
            fixes, length = int(summary.group(1)), int(summary.group(2))
            check(fixes == len(truth), f'{label}: the summary says {fixes} fixes, the truth has {len(truth)}')
            # Until it turns the car drives as it would without the U-turn.
            before = [t for t in truth if t[0] < seconds]
            check(before == ahead[:len(before)], f'{label}: the drive before the turn differs from the plain drive')
            illegal = sorted({(a, b) for _, a, b, _ in truth if not directions.may_drive(a, b)})
            check(not illegal, f'{label}: lines driven against their one-way direction: {illegal}')
            steps = [metres(truth[i][3], truth[i + 1][3]) for i in range(len(truth) - 1)]
            check(max(steps) <= speed + 1.5, f'{label}: a jump of {max(steps):.1f} m between fixes')
            check(metres(truth[-1][3], ahead[0][3]) <= speed + 1.5,
                  f'{label}: ends {metres(truth[-1][3], ahead[0][3]):.0f} m from where it began')
            # At a steady speed: driven from the first fix to past the last.
            last = truth[-1][0]
            check(speed * last - 1 <= length <= speed * (last + 1) + 1,
                  f'{label}: the summary says {length} m, {speed * last:.0f} to {speed * (last + 1):.0f} m were driven')
            report(start, f'{label}: {fixes} fixes, {length} m, on lines a car may drive that way')

        # Refused, with nothing written.
        start = len(failures)
        refused = [
            (NO_WAY_BACK, 25, 'is one way and no carriageway within 40 m runs back'),
            (PRINCESSE_GRACE, 100, 'the drive is over after'),
        ]
        for drive, seconds, message in refused:
            out_file = os.path.join(work, f'refused{seconds}.nmea')
            code, out, err = run(tracegen, [map_folder] + drive + ['--uturn', seconds, '--out', out_file])
            check(code == 1 and f'no U-turn at {seconds} s' in err and message in err,
                  f'--uturn {seconds} {drive[1]}: exit {code}, {err.strip()!r}')
            check(not os.path.exists(out_file) and not os.path.exists(out_file + '.truth'),
                  f'--uturn {seconds} {drive[1]}: files written for a refused drive')
        # The street is one way indeed where the car would have turned.
        one_way = os.path.join(work, 'oneway.nmea')
        run(tracegen, [map_folder] + NO_WAY_BACK + ['--out', one_way])
        at = [t for t in read_truth(one_way + '.truth') if t[0] == 24][0]
        check(directions.may_drive(at[1], at[2]) and not directions.may_drive(at[2], at[1]),
              f'the street at 24 s ({at[1]}-{at[2]}) is no one-way street')
        report(start, 'U-turns where none may be driven and after the drive are refused')


# ---- values refused

FROM_TO = ['--from', '7.4167,43.7311', '--to', '7.4260,43.7400']
AVOIDING = FROM_TO + ['--at', '7.4190,43.7320', '--kind', '7']
SENSORS = ['--from', '7.4128,43.7312', '--to', '7.4390,43.7490']


def refusals(map_folder, tools):
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, 'drive.nmea')
        code, _, err = run(tools['tracegen'], [map_folder, '--from', '7.4335,43.7445', '--to', '7.4375,43.7475',
                                               '--seed', '3', '--out', trace])
        check(code == 0, f'tracegen: exit {code}: {err}')
        with open(trace + '.truth') as f:
            lines = f.read().splitlines(keepends=True)
        fixes = len(lines) - 1
        cut, header_only, longer = (os.path.join(work, n) for n in ('cut.truth', 'header.truth', 'short.nmea'))
        with open(cut, 'w') as f:
            f.writelines(lines[:20])
        with open(header_only, 'w') as f:
            f.writelines(lines[:1])
        # A trace cut short: its truth still covers every fix of it.
        with open(trace, 'rb') as f:
            epochs = f.read().split(b'\r\n')
        with open(longer, 'wb') as f:
            f.write(b'\r\n'.join(epochs[:90]) + b'\r\n')

        cases = [
            # (tool, arguments, exit code, what stderr says; None: taken)
            ('planrun', FROM_TO + ['--avoid', 'bogus=1'], 2, 'bad avoidance "bogus=1"'),
            ('planrun', FROM_TO + ['--avoid', 'area=1,2'], 2, 'bad avoidance "area=1,2"'),
            ('planrun', FROM_TO + ['--avoid', 'area=7.4215,43.7345,200'], 2, 'kind 7'),
            ('planrun', FROM_TO + ['--kind', '2', '--avoid', 'ahead=500'], 2, 'kind 7'),
            ('planrun', AVOIDING + ['--avoid', 'ahead=abc'], 2, 'bad avoidance "ahead=abc"'),
            ('planrun', AVOIDING + ['--avoid', 'ahead=0'], 2, 'bad avoidance "ahead=0"'),
            ('planrun', AVOIDING + ['--avoid', 'ahead=500m'], 2, 'bad avoidance'),
            ('planrun', AVOIDING + ['--avoid', 'instruction=x'], 2, 'bad avoidance'),
            ('planrun', AVOIDING + ['--avoid', 'area=7.4215,43.7345,wide'], 2, 'bad avoidance'),
            ('planrun', AVOIDING + ['--avoid', 'ahead=500', '--avoid', 'ahead=600'], 2, 'one --avoid'),
            ('planrun', AVOIDING, 2, 'kind 7 needs --avoid'),
            ('planrun', AVOIDING + ['--avoid', 'ahead=2000'], 0, None),
            ('planrun', AVOIDING + ['--avoid', 'area=7.4215,43.7345,100'], 0, None),
            ('sensorsim', SENSORS + ['--odometer', '0.31', '--kxp74'], 1, 'two different devices'),
            ('sensorsim', SENSORS + ['--kxp74', '--odometer', '0.31'], 1, 'two different devices'),
            ('sensorsim', SENSORS + ['--forward-level', '0'], 1, 'needs --odometer'),
            ('sensorsim', SENSORS + ['--kxp74', '--odometer-silence', '50-70'], 1, 'needs --odometer'),
            ('sensorsim', SENSORS + ['--odometer', '0.31', '--forward-level', '0', '--odometer-silence', '50-70'], 0,
             None),
            ('trackmatch', [trace, '--truth', cut, '--quiet'], 2, f'has no line for {fixes - 19} of the {fixes} fixes'),
            ('trackmatch', [trace, '--truth', header_only, '--quiet'], 2, f'has no line for {fixes} of the {fixes} fixes'),
            ('trackmatch', [trace, '--truth', trace + '.truth', '--quiet'], 0, None),
            ('trackmatch', [longer, '--truth', trace + '.truth', '--quiet'], 0, None),
        ]
        start = len(failures)
        for tool, args, expected, message in cases:
            code, out, err = run(tools[tool], [map_folder] + args)
            label = f'{tool} {" ".join(args)}'.replace(work + os.sep, '')
            if message is None:
                check(code == 0, f'{label}: exit {code}: {err.strip()}')
            else:
                check(code == expected and message in err, f'{label}: exit {code} ({expected} expected), {err.strip()!r}')
                if tool == 'trackmatch':
                    check('on the true line' not in out, f'{label}: a score printed: {out.strip()}')
        report(start, f'{len(cases)} cases: the bad values refused, the good ones beside them taken')


def main(argv):
    if len(argv) < 3 or argv[1] not in ('warnings', 'uturn', 'refusals'):
        print(__doc__)
        return 2
    tools = dict(a.split('=', 1) for a in argv[3:])
    {'warnings': warnings, 'uturn': uturn, 'refusals': refusals}[argv[1]](argv[2], tools)
    print(f'{len(failures)} failures' if failures else 'all passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
