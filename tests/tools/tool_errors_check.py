#!/usr/bin/env python3
"""The tools' refusals as a user meets them, on the demo data:

    tool_errors_check.py exit-codes DATA OSM NAME=TOOL...
        every tool's exit code and message for a bad command line, a map
        (or file) that is not there and a request with no result, against
        what its usage and header say (the map tools: 0 a result, 1 none,
        2 bad arguments or a map that does not open or cannot be read);
    tool_errors_check.py unknown-options DATA OSM NAME=TOOL...
        an unknown option is named as unknown, with the usage, and an
        option given last without its value as needing one, each with the
        tool's code for a bad command line;
    tool_errors_check.py damaged-maps DATA OSM NAME=TOOL...
        a copy of the demo map with one file overwritten (with random bytes
        throughout, or a stretch of them): each tool that reads the file
        names it as damaged, with its code for a map that cannot be read,
        instead of finding no road or no match.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

from toolcheck import check, failures, report


def run(tool, args, timeout=600, stdin=None, cwd=None):
    result = subprocess.run([tool] + [str(a) for a in args], capture_output=True, timeout=timeout,
                            input=stdin, cwd=cwd)
    return result.returncode, result.stdout.decode(errors='replace'), result.stderr.decode(errors='replace')


# Two points on Monaco's roads, and one out at sea, far from every road.
A, B, SEA = '7.4160,43.7300', '7.4250,43.7400', '7.0,43.0'
ROUTE = ['--from', A, '--to', B]
OFF_ROAD = ['--from', SEA, '--to', B]


def exit_code_cases(data, osm, work):
    """(tool, arguments, exit code, a text of the output; None: any)."""
    m = os.path.join(data, 'Monaco')
    absent = os.path.join(work, 'no-map')  # a map folder that is not there
    out = os.path.join(work, 'out.nmea')
    not_nmea = os.path.join(work, 'not.nmea')
    with open(not_nmea, 'w') as f:
        f.write('no sentence here\n')
    cases = []
    # The route tools: 0 a route, 1 a point off the roads, 2 bad arguments
    # or a map that does not open.
    for tool, extra in (('routefind', []), ('routeinfo', []), ('guidance', []), ('planrun', []),
                        ('demodrive', ['--every', '0']), ('tracegen', ['--out', out])):
        cases += [
            (tool, [], 2, 'usage'),
            (tool, [m, '--from', A] + extra, 2, 'usage'),
            (tool, [absent] + ROUTE + extra, 2, 'cannot open the map'),
            (tool, [m] + OFF_ROAD + extra, 1, 'no road within 500 m'),
            (tool, [m] + ROUTE + extra, 0, None),
        ]
    cases += [
        ('routeinfo', [m, '--nodes', '1,99999999'], 2, 'no node 99999999'),
        ('guidance', [m, '--nodes', '1,99999999'], 2, 'no node 99999999'),
        ('poifind', [m], 2, 'usage'),
        ('poifind', [absent, '--near', A], 2, 'cannot open the map'),
        ('poifind', [m, '--near', SEA, '--radius', '100'], 1, 'no points of interest'),
        ('poifind', [m, '--near', A, '--count', '5'], 0, None),
        ('mapdump', [], 2, 'usage'),
        ('mapdump', [m, 'fly', '1'], 2, 'unknown command fly'),
        ('mapdump', [m, 'node', 'x'], 2, 'usage'),
        ('mapdump', [absent], 2, 'cannot open the map'),
        ('mapdump', [m, 'node', '99999999'], 1, 'no node 99999999'),
        ('mapdump', [m, 'node', '100'], 0, None),
        # The address tools as the route tools.
        ('addrfind', [m], 2, 'usage'),
        ('addrfind', [m, 'x' * 2000], 2, 'too long'),
        ('addrfind', [absent, 'monaco'], 2, 'cannot open the map'),
        ('addrfind', [m, 'nowhere'], 1, 'no city matches'),
        ('addrfind', [m, 'monaco', 'nowhere'], 1, 'no street matches'),
        ('addrfind', [m, 'monaco'], 0, None),
        ('reverse', [m, '7.41'], 2, 'usage'),
        ('reverse', [absent, A], 2, 'cannot open the map'),
        ('reverse', [m, SEA], 1, 'nothing near'),
        ('reverse', [m, A], 0, None),
        # Their own codes, as their headers give them.
        ('sensorsim', [m, '--from', A], 1, 'usage'),
        ('sensorsim', [absent] + ROUTE, 2, 'cannot open the map'),
        ('sensorsim', [m] + OFF_ROAD, 3, 'no road within 500 m'),
        ('trackmatch', [m], 2, 'usage'),
        ('trackmatch', [absent, not_nmea], 2, 'cannot open the map'),
        ('trackmatch', [m, not_nmea], 3, 'no valid fix'),
        ('posreplay', [], 1, 'usage'),
        ('posreplay', [os.path.join(work, 'none.nmea')], 1, 'cannot be replayed'),
        ('posreplay', [not_nmea], 3, 'no valid fix'),
        ('osmfacts', [osm, 'fly'], 1, 'usage'),
        ('osmfacts', [os.path.join(work, 'none.osm.pbf'), 'street', A], 1, 'none.osm.pbf'),
        ('osmfacts', [osm, 'street', SEA], 2, None),
        ('musiclib', [], 2, 'no data folder'),
        ('musiclib', [os.path.join(work, 'no-data')], 2, 'no-data is no folder'),
        ('musiclib', [data], 0, 'songs '),
        ('sfscript', [], 2, 'usage'),
        ('sfscript', [os.path.join(work, 'none.sfs')], 2, 'cannot read'),
        ('exprcalc', [], 2, 'usage'),
        ('exprcalc', ['1+'], 1, 'fail'),
        ('exprcalc', ['1+1'], 0, '2'),
        ('packdump', [], 2, 'usage'),
        ('packdump', [os.path.join(work, 'none.pack')], 1, 'not a readable pack'),
        ('mnltool', [], 1, 'usage'),
        ('mnltool', ['list', os.path.join(work, 'none.mnl')], 2, 'not a manual file'),
        ('htmlcheck', [], 1, 'usage'),
        ('htmlcheck', ['dump', os.path.join(work, 'none.html')], 2, 'cannot read'),
    ]
    return cases


def exit_codes(data, osm, tools):
    start = len(failures)
    with tempfile.TemporaryDirectory() as work:
        cases = exit_code_cases(data, osm, work)
        for tool, args, expected, text in cases:
            if not check(tool in tools, f'{tool}: no path given'):
                continue
            code, out, err = run(tools[tool], args)
            label = f'{tool} {" ".join(str(a) for a in args)}'.replace(work + os.sep, '')[:160]
            check(code == expected, f'{label}: exit {code}, {expected} expected: {(err or out).strip()[:300]!r}')
            if text is not None:
                check(text in out + err, f'{label}: "{text}" not said: {(err or out).strip()[:300]!r}')
    report(start, f'{len(cases)} cases: the exit codes and messages the tools document')


# (tool, the words before the option, a value option of the tool, the exit
# code for a bad command line); {map} is the demo map.
OPTION_TOOLS = [
    ('routefind', ['{map}', '--from', A], '--to', 2),
    ('routeinfo', ['{map}', '--from', A], '--to', 2),
    ('guidance', ['{map}', '--from', A], '--to', 2),
    ('planrun', ['{map}', '--from', A], '--to', 2),
    ('demodrive', ['{map}', '--from', A], '--to', 2),
    ('tracegen', ['{map}', '--from', A], '--to', 2),
    ('trackmatch', ['{map}', '{work}/x.nmea'], '--truth', 2),
    ('poifind', ['{map}'], '--near', 2),
    ('sensorsim', ['{map}', '--from', A], '--to', 1),
    ('maprender', ['{map}', '--out', '{work}/x.png'], '--center', 1),
    ('mapdump', ['{map}'], None, 2),
    ('addrfind', ['{map}', 'monaco'], None, 2),
    ('reverse', ['{map}'], None, 2),
    ('sfscript', [], None, 2),
    ('musiclib', ['{data}'], '--strings', 2),
    ('packdump', [], None, 2),
    ('packwriter', ['{work}/layout.txt'], None, 2),
    ('textcard', ['{data}'], None, 2),
]


def unknown_options(data, osm, tools):
    start = len(failures)
    count = 0
    with tempfile.TemporaryDirectory() as work:
        for tool, before, value_option, bad_code in OPTION_TOOLS:
            if not check(tool in tools, f'{tool}: no path given'):
                continue
            words = [w.format(map=os.path.join(data, 'Monaco'), data=data, work=work) for w in before]
            runs = [(words + ['--bogus'], 'unknown option --bogus'), (['--bogus'] + words, 'unknown option --bogus')]
            if value_option:
                runs.append((words + [value_option], f'{value_option} needs a value'))
            for args, text in runs:
                count += 1
                code, out, err = run(tools[tool], args, cwd=work)  # what it writes lands in work
                label = f'{tool} {" ".join(args)}'.replace(work + os.sep, '').replace(data, 'DATA')
                check(code == bad_code and text in err and 'usage' in err,
                      f'{label}: exit {code} ({bad_code} expected), "{text}" and the usage expected: {err.strip()!r}')
                check('needs a value' not in err or 'needs a value' in text, f'{label}: {err.strip()!r}')
        check(not os.listdir(work), f'files written for a refused command line: {os.listdir(work)}')
    report(start, f'{count} command lines: unknown options named as such, missing values as missing')


# (the file overwritten, the stretch overwritten as (offset, bytes), None
# the whole file; the command lines that read it, each (tool, arguments
# after the map, exit code)).
ROUTE_TOOLS = [('routefind', ROUTE, 2), ('routeinfo', ROUTE, 2), ('guidance', ROUTE, 2), ('planrun', ROUTE, 2),
               ('demodrive', ROUTE + ['--every', '0'], 2), ('tracegen', ROUTE + ['--out', '{work}/t.nmea'], 2),
               ('sensorsim', ROUTE, 2), ('poifind', ['--near', A, '--along-route', A, B], 2)]
ADDRESS_TOOLS = [('addrfind', ['monaco'], 2), ('addrfind', ['monaco', 'rue grimaldi'], 2),
                 ('addrfind', ['monaco', 'rue grimaldi', '1'], 2), ('reverse', ['7.42018,43.73597'], 2)]
DAMAGES = [
    ('cline.dat', None, ROUTE_TOOLS + ADDRESS_TOOLS, 'cline.dat is not a valid map file'),
    ('cnode.dat', None, ROUTE_TOOLS + ADDRESS_TOOLS, 'cnode.dat is not a valid map file'),
    ('cname.dat', None, [('reverse', ['7.42018,43.73597'], 2)], 'cname.dat is not a valid map file'),
    ('addrindex.dat', None, ADDRESS_TOOLS, 'addrindex.dat is not a valid address index'),
]
# Stretches of the line file overwritten, one at a time: where the route
# across the town reads one, the search itself fails to read the map.
STRETCHES = [(at, 1000) for at in range(0, 45000, 5000)]


def damaged_copy(data, work, name, stretch):
    """A copy of the demo map in work with the file name overwritten (the
    stretch (offset, bytes) of it, None all of it) by bytes of a fixed seed."""
    copy = os.path.join(work, 'Monaco')
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(os.path.join(data, 'Monaco'), copy)
    path = os.path.join(copy, name)
    with open(path, 'rb') as f:
        content = bytearray(f.read())
    at, length = stretch or (0, len(content))
    content[at:at + length] = random.Random(f'{name} {at}').randbytes(min(length, len(content) - at))
    with open(path, 'wb') as f:
        f.write(content)
    return copy


def damaged_maps(data, osm, tools):
    start = len(failures)
    count = 0
    with tempfile.TemporaryDirectory() as work:
        for name, stretch, runs, text in DAMAGES:
            copy = damaged_copy(data, work, name, stretch)
            what = f'{name} {"overwritten" if stretch is None else f"with {length} bytes at {at} overwritten"}'
            for tool, args, expected in runs:
                if not check(tool in tools, f'{tool}: no path given'):
                    continue
                count += 1
                words = [w.format(work=work) for w in args]
                code, out, err = run(tools[tool], [copy] + words)
                check(code == expected and f'{copy} is damaged: {text}' in err,
                      f'{what}: {tool} {" ".join(words)}: exit {code} ({expected} expected), '
                      f'"{text}" expected: {(err or out).strip()[:300]!r}')
        # A stretch the route does not read leaves its route as it was; one
        # it reads is named, never taken for a road that is not there.
        refused = 0
        for stretch in STRETCHES:
            copy = damaged_copy(data, work, 'cline.dat', stretch)
            code, out, err = run(tools['routefind'], [copy] + ROUTE)
            count += 1
            refused += code == 2
            check((code == 0 and not err) or (code == 2 and f'{copy} is damaged: cline.dat is not a valid map file' in err),
                  f'cline.dat with {stretch[1]} bytes at {stretch[0]} overwritten: routefind: exit {code}, '
                  f'{(err or out).strip()[:300]!r}')
        check(refused >= 3, f'only {refused} of {len(STRETCHES)} damaged stretches were read by the route')
    report(start, f'{count} runs on damaged copies of the map: the damaged file named, exit code 2')


def main(argv):
    groups = {'exit-codes': exit_codes, 'unknown-options': unknown_options, 'damaged-maps': damaged_maps}
    if len(argv) < 4 or argv[1] not in groups:
        print(__doc__)
        return 2
    tools = dict(a.split('=', 1) for a in argv[4:])
    groups[argv[1]](argv[2], argv[3], tools)
    print(f'{len(failures)} failures' if failures else 'all passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
