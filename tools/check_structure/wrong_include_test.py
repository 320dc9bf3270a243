#!/usr/bin/env python3
"""Shows that the structure check fails on an include against the table of
docs/structure.md: a scratch tree with the repository's table and a few
small sources, one case per row of CASES, each checked alone.

    wrong_include_test.py [ROOT]
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'check_structure.py')

# (file, include, allowed by the table)
CASES = [
    ('search/Finder.cpp', 'DataCore/Database/Data.h', True),
    ('DataCore/Database/Data.cpp', 'search/NameFinder.h', False),      # the cycle that was broken
    ('routing/Planner.cpp', 'DataCore/Database/views/RoadGraph.h', True),    # the road graph view
    ('routing/Planner.cpp', 'DataCore/Database/Data.h', False),        # not the whole map database
    ('positioning/Matcher.cpp', 'DataCore/Database/views/RoadMatcher.h', True),
    ('positioning/Matcher.cpp', 'DataCore/Database/records/Lines.h', False),
    ('render/renderer/Draw.cpp', 'DataCore/Database/views/MapDrawSource.h', True),
    ('render/renderer/Draw.cpp', 'DataCore/Database/Data.h', False),
    ('foundation/text/Text.cpp', 'device/PDDevice.h', False),
    ('host/navhost.cpp', 'foundation/active/Errors.h', True),
    ('host/navhost.cpp', 'foundation/active/Base.h', False),
    ('tests/AnyTest.cpp', 'app/GameEnvironment.h', True),
]


def run(root):
    return subprocess.run([sys.executable, CHECK, root, '--quiet'], capture_output=True, text=True)


def main(argv):
    repo = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(HERE, '..', '..'))
    with open(os.path.join(repo, 'docs', 'structure.md'), encoding='utf-8') as f:
        table = f.read()
    failures = 0
    for source, include, ok in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'docs'))
            with open(os.path.join(root, 'docs', 'structure.md'), 'w', encoding='utf-8') as f:
                f.write(table)
            for path, text in ((include, '#pragma once\n'), (source, f'#include "{include}"\n')):
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                    f.write(text)
            result = run(root)
            named = f'{source}:1: includes "{include}"' in result.stdout
            if ok != (result.returncode == 0) or named == ok:
                failures += 1
                print(f'FAIL {source} -> {include}: expected {"pass" if ok else "failure"}, '
                      f'exit {result.returncode}\n{result.stdout}{result.stderr}')
            else:
                print(f'ok   {source} -> {include}: {"allowed" if ok else "refused"}')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
