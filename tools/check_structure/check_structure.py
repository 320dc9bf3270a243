#!/usr/bin/env python3
"""Checks every #include "..." of the source tree against the table of
docs/structure.md: a folder may include its own files and what its row's
"May include" column names (a folder, or a single header). Prints, folder by
folder, what each includes and how often, then every include that breaks the
table; exits 1 when there is one.

    check_structure.py [ROOT] [--quiet]
"""
import os
import re
import sys

SOURCE_EXTS = ('.cpp', '.h', '.hpp', '.cc', '.c')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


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


def resolve(root, source, target):
    """The repository path an include names: relative to the including file
    first (a header beside it), else to the root, else to include/."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), target))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    # The host's public header is found through the include/ folder.
    public = os.path.normpath(os.path.join('include', target))
    if not os.path.isfile(os.path.join(root, target)) and os.path.isfile(os.path.join(root, public)):
        return public
    return os.path.normpath(target)


def allowed(rows, folder, target):
    if owner(rows, target) == folder:
        return True
    for entry in rows[folder][1]:
        if entry == '*' or target == entry or target.startswith(entry + '/'):
            return True
    return False


def label(rows, folder, target):
    """How the listing names an include: by the header itself where the
    folder may include only single headers of that folder (a narrow view),
    else by the folder."""
    if target in rows[folder][1]:
        return target
    return owner(rows, target) or target.split('/')[0]


def main(argv):
    quiet = '--quiet' in argv
    args = [a for a in argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..'))
    rows = read_table(root)
    if not rows:
        print('docs/structure.md has no folder table', file=sys.stderr)
        return 2
    uses = {}
    broken = []
    unlisted = set()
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
                    target = resolve(root, path, m.group(1))
                    used = label(rows, folder, target)
                    counts = uses.setdefault(folder, {})
                    counts[used] = counts.get(used, 0) + 1
                    if not allowed(rows, folder, target):
                        broken.append(f'{path}:{number}: includes "{m.group(1)}", '
                                      f'which {folder}/ may not include')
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
    for top in sorted(unlisted):
        broken.append(f'{top}/: a folder with sources that docs/structure.md does not list')
    for line in broken:
        print(line)
    if broken:
        print(f'{len(broken)} include(s) against docs/structure.md')
        return 1
    print('every include follows docs/structure.md')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
