#!/usr/bin/env python3
"""Checks every include of a project header in the source tree, in either
form (#include "..." or #include <...>), against the table of
docs/structure.md: a folder may include its own files and what its row's
"May include" column names (a folder, or a single header). Also checks that
the table runs in the order of building (a row names only rows above it),
that no two top folders include each other through their sub-folders, and
that a screen folder includes another screen folder's records and services
headers only, never its screens, that no code outside the error table
writes an error code as a bare number (in a return, a comparison, a case
label or a constant of its own), and that no fuzz target writes a fixed
/tmp path or changes the working folder. Prints, folder by folder, what
each includes
and how often, then every fault; exits 1 when there is one.

    check_structure.py [ROOT] [--quiet]
"""
import os
import re
import sys

SOURCE_EXTS = ('.cpp', '.h', '.hpp', '.cc', '.c')
INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)', re.M)
# The one table of error codes, and the codes that only ever mean an error
# (the small ones, -1 to -3 and -6, also serve as plain values: none, not
# yet, a marker). Code outside the table names them.
ERROR_TABLE = 'foundation/active/Errors.h'
ERROR_CODES = {4: 'KErrNoMemory', 5: 'KErrNotSupported', 18: 'KErrNotReady', 20: 'KErrCorrupt',
               23: 'KErrIncompleteWrite', 9000: 'KErrGeneral'}
_CODE = r'-\s*(' + '|'.join(str(c) for c in sorted(ERROR_CODES)) + r')\b(?!\s*[.*/%+\-\]])'
# return -4; return x ? -4 : 0; a == -4; -4 != a
BARE_CODE = re.compile(r'\breturn\b[^;{}]*?(?:\breturn\s+|[?:]\s*)' + _CODE.replace('(', '(?P<r>', 1) +
                       r'|\breturn\s+' + _CODE.replace('(', '(?P<s>', 1) +
                       r'|[=!]=\s*' + _CODE.replace('(', '(?P<c>', 1) +
                       r'|(?<![\w)\]])' + _CODE.replace('(', '(?P<d>', 1) + r'\s*[=!]=')
# case -4: (a label is a comparison too)
CASE_CODE = re.compile(r'\bcase\s*\(?\s*' + _CODE.replace('(', '(?P<k>', 1))
# A constant of its own for a code of the table: KErrBadRoute = -20, or any
# name for -9000, which only ever means the general failure. (Other names
# for the small numbers are values of their own: keys, protocol words.)
NAMED_CODE = re.compile(r'\b(?P<name>[KE]\w*)\s*=\s*\(?\s*' + _CODE.replace('(', '(?P<n>', 1) +
                        r'|#\s*define\s+(?P<dname>[KE]\w*)\s+\(?\s*' + _CODE.replace('(', '(?P<dn>', 1))
# The host's public header stands alone (it includes nothing); the bridge
# checks at compile time that its two codes are the table's.
STANDALONE = ('include/',)
# A screen folder (screens/<group>/) reaches another screen folder only
# through that folder's records and services headers (a header under
# records/, or named ...Record.h, ...Records.h, ...Params.h, ...Services.h),
# or through a single header its row names; never through a screen's own
# header. The panels are the screens' shared framework.
SCREEN_SHARED = ('panels',)
SCREEN_INTERFACE = re.compile(r'(^|/)records/|(Records?|Params|Services)\.h$')

# Folders whose numbers are the point: the tests check results against the
# figures themselves.
NO_ERROR_RULE = ('tests',)


def read_table(root):
    """Rows of the folder table: {folder: (library, [allowed], front)}."""
    rows = {}
    with open(os.path.join(root, 'docs', 'structure.md'), encoding='utf-8') as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            if len(cells) < 4 or not cells[0].startswith('`'):
                continue
            folder = cells[0].strip('`').rstrip('/')
            allowed = re.findall(r'`([^`]+)`', cells[2])
            rows[folder] = (cells[1], [a.rstrip('/') for a in allowed], cells[3])
    return rows


def owner(rows, path):
    """The table row a file belongs to: its longest matching folder."""
    best = None
    for folder in rows:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def resolve(root, source, target, angle=False):
    """The repository path an include names: relative to the including file
    first (a header beside it; not for <...>), else to the root, else to
    include/. None for an angle include that names no project file (a system
    or library header)."""
    if not angle:
        beside = os.path.normpath(os.path.join(os.path.dirname(source), target))
        if os.path.isfile(os.path.join(root, beside)):
            return beside
    # The host's public header is found through the include/ folder.
    public = os.path.normpath(os.path.join('include', target))
    if not os.path.isfile(os.path.join(root, target)) and os.path.isfile(os.path.join(root, public)):
        return public
    if angle and not os.path.isfile(os.path.join(root, target)):
        return None
    return os.path.normpath(target)


def allowed(rows, folder, target):
    if owner(rows, target) == folder:
        return True
    for entry in rows[folder][1]:
        if entry == '*' or target == entry or target.startswith(entry + '/'):
            return True
    return False


def screen_group(path):
    """The screen folder a file lies in (screens/<group>/...), or None."""
    parts = path.split('/')
    return parts[1] if len(parts) > 2 and parts[0] == 'screens' else None


def foreign_screen(rows, folder, path, target):
    """Whether an include reaches another screen folder's screen header."""
    here, there = screen_group(path), screen_group(target)
    return (here is not None and there is not None and here != there and there not in SCREEN_SHARED
            and not SCREEN_INTERFACE.search(target) and target not in rows[folder][1])


def label(rows, folder, target):
    """How the listing names an include: by the header itself where the
    folder may include only single headers of that folder (a narrow view),
    else by the folder."""
    if target in rows[folder][1]:
        return target
    return owner(rows, target) or target.split('/')[0]


def code_only(text):
    """The text with comments, string and character literals blanked (line
    breaks kept), so that only code is searched."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif text[i] in '"\'' and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(quote * 2)
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def bare_error_codes(path, text):
    """Faults for error codes written as bare numbers in returns and
    comparisons."""
    faults = []
    for number, line in enumerate(code_only(text).split('\n'), 1):
        for m in list(BARE_CODE.finditer(line)) + list(CASE_CODE.finditer(line)):
            code = int(next(g for g in m.groups() if g))
            faults.append(f'{path}:{number}: the error code -{code} as a bare number; '
                          f'name it ({ERROR_CODES[code]}, {ERROR_TABLE})')
        if path.startswith(STANDALONE):
            continue
        for m in NAMED_CODE.finditer(line):
            name, code = m.group('name') or m.group('dname'), int(m.group('n') or m.group('dn'))
            if code == 9000 or 'Err' in name:
                faults.append(f'{path}:{number}: the error code -{code} as a bare number, named {name}; '
                              f'give it the table\'s name ({name} = {ERROR_CODES[code]}, {ERROR_TABLE})')
    return faults


def fuzz_target_faults(path, text):
    """Faults of a fuzz target that leaves its scratch folder: a fixed path
    in the system's temporary folder (parallel runs share it, a stop leaves
    the file), or a change of the working folder (libFuzzer writes what it
    finds to the relative paths it was given)."""
    faults = []
    for number, line in enumerate(text.split('\n'), 1):
        line = line.split('//')[0]
        if '"/tmp' in line:
            faults.append(f'{path}:{number}: a fixed path in /tmp; take fuzz::ScratchPath (fuzz/FuzzFiles.h)')
        if re.search(r'\b(?:f?chdir)\s*\(', line):
            faults.append(f'{path}:{number}: changes the working folder; take fuzz::TInScratchFolder '
                          f'(fuzz/FuzzFiles.h), which gives the old one back')
    return faults


def table_order(rows):
    """Faults for rows that name a folder of a row below them (or their own
    row's folder above them): the table is the order of building."""
    order = list(rows)
    faults = []
    for k, folder in enumerate(order):
        for entry in rows[folder][1]:
            if entry == '*':
                continue
            target = owner(rows, entry)
            if target is None:
                faults.append(f'docs/structure.md: the row of {folder}/ names {entry}, which no row holds')
            elif target != folder and order.index(target) > k:
                faults.append(f'docs/structure.md: the row of {folder}/ names {entry}, '
                              f'whose row {target}/ comes below it')
    return faults


def folder_cycles(edges):
    """Faults for top folders that include each other, directly or through
    others: {(from, to): example include}, folders by their top component."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    faults, seen = [], set()
    def walk(start, node, path):
        for nxt in sorted(graph.get(node, ())):
            if nxt == start:
                cycle = path + [start]
                key = frozenset(cycle)
                if key not in seen:
                    seen.add(key)
                    steps = '; '.join(edges[(x, y)] for x, y in zip(cycle, cycle[1:]))
                    faults.append('a folder cycle: ' + ' -> '.join(c + '/' for c in cycle) + f' ({steps})')
            elif nxt not in path and nxt > start:
                walk(start, nxt, path + [nxt])
    for start in sorted(graph):
        walk(start, start, [start])
    return faults


def main(argv):
    quiet = '--quiet' in argv
    args = [a for a in argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..'))
    rows = read_table(root)
    if not rows:
        print('docs/structure.md has no folder table', file=sys.stderr)
        return 2
    uses = {}
    broken = table_order(rows)
    unlisted = set()
    edges = {}
    for top in sorted(os.listdir(root)):
        if top.startswith('.') or top == 'build' or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith('.'))
            for name in sorted(filenames):
                if not name.endswith(SOURCE_EXTS):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                folder = owner(rows, path)
                if folder is None:
                    unlisted.add(top)
                    continue
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for number, line in enumerate(text.splitlines(), 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    angle = m.group(1) is None
                    written = f'<{m.group(2)}>' if angle else f'"{m.group(1)}"'
                    target = resolve(root, path, m.group(2) if angle else m.group(1), angle)
                    if target is None:
                        continue
                    used = label(rows, folder, target)
                    counts = uses.setdefault(folder, {})
                    counts[used] = counts.get(used, 0) + 1
                    if not allowed(rows, folder, target):
                        broken.append(f'{path}:{number}: includes {written}, '
                                      f'which {folder}/ may not include')
                    elif foreign_screen(rows, folder, path, target):
                        broken.append(f'{path}:{number}: includes {written}, a screen of '
                                      f'screens/{screen_group(target)}/: include its record or services '
                                      f'header instead')
                    # Top folders that include each other (the tests and
                    # benchmarks, which may include anything, aside).
                    there = owner(rows, target)
                    a, b = folder.split('/')[0], (there or target).split('/')[0]
                    if a != b and '*' not in rows[folder][1]:
                        edges.setdefault((a, b), f'{path}:{number} includes {written}')
                if top not in NO_ERROR_RULE and path != ERROR_TABLE:
                    broken += bare_error_codes(path, text)
                if top == 'fuzz' and path.count('/') == 1 and name.endswith('.cpp'):
                    broken += fuzz_target_faults(path, text)
    if not quiet:
        # In the table's order: each folder, its library, then what its
        # sources include (folder or header, and how many times).
        for folder in rows:
            counts = uses.get(folder, {})
            print(f'{folder}/  ({rows[folder][0].replace("`", "")})')
            listed = [f'{t} {n}' for t, n in sorted(counts.items())] or ['(nothing)']
            line = '   '
            for item in listed:
                if len(line) + len(item) > 78:
                    print(line.rstrip(','))
                    line = '   '
                line += ' ' + item + ','
            print(line.rstrip(','))
        print()
    broken += folder_cycles(edges)
    for top in sorted(unlisted):
        broken.append(f'{top}/: a folder with sources that docs/structure.md does not list')
    for line in broken:
        print(line)
    if broken:
        print(f'{len(broken)} fault(s) against docs/structure.md')
        return 1
    print('every include follows docs/structure.md')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
