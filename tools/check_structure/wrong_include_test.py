#!/usr/bin/env python3
"""Shows that the structure check fails on an include against the table of
docs/structure.md, in either form, on a bare error code and on a fuzz
target that leaves its scratch folder: a scratch tree with the
repository's table and a few small sources, one case per row of CASES,
CODE_CASES and FUZZ_CASES, each checked alone; then the table's own rules
(its order, the folder cycles) on small tables of TABLE_CASES.

    wrong_include_test.py [ROOT]
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'check_structure.py')

# (file, include, allowed by the table); an include in <...> names a header
# in angle brackets, and <vector> stands for a system header (no such file
# in the tree).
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
    ('DataCore/Database/Data.cpp', '<search/NameFinder.h>', False),    # the same include in angle brackets
    ('search/Finder.cpp', '<DataCore/Database/Data.h>', True),
    ('DataCore/Database/Data.cpp', '<vector>', True),
    ('graphics/raster/Raster.cpp', 'render/renderer/MapRenderer.h', False),  # the cycle that was broken
    ('ui/framework/Screen.cpp', 'library/NavigatorLibrary.h', False),
    ('ui/generic/List.cpp', 'DataCore/Database/views/ScreenMap.h', True),  # the screens' map
    ('ui/generic/List.cpp', 'DataCore/Database/Data.h', False),
    # Screen folders reach each other through records and services headers.
    ('screens/mainmenu/Menu.cpp', 'screens/voices/VoiceList.h', False),          # another folder's screen
    ('screens/mainmenu/Menu.cpp', 'screens/voices/VoiceChooserRecord.h', True),  # its record
    ('screens/mainmenu/Menu.cpp', 'screens/preferences/SetterRecords.h', True),
    ('screens/mapbrowse/Map.cpp', 'screens/drivingview/records/StatusParams.h', True),
    ('screens/traffic/Bridge.cpp', 'screens/drivingview/routestatus/RouteStatusServices.h', True),
    ('screens/traffic/Bridge.cpp', 'screens/drivingview/routestatus/StatusGadget.h', False),
    ('screens/drivingview/View.cpp', 'screens/traffic/TrafficInfoGadget.h', False),
    ('screens/drivingview/View.cpp', 'screens/panels/Panel.h', True),             # the shared panels
    ('screens/drivingview/View.cpp', 'screens/drivingview/routestatus/StatusGadget.h', True),  # its own
]

# (file, a line of code, refused by the check): error codes are named.
CODE_CASES = [
    ('render/renderer/Draw.cpp', 'int32_t F() { return -4; }', True),
    ('render/renderer/Draw.cpp', 'int32_t F(int a) { return a ? -9000 : 0; }', True),
    ('DataCore/Database/streets/Place.cpp', 'bool F(int a) { return a == -9000; }', True),
    ('routing/route/Check.cpp', 'bool F(int a) { if (-20 != a) return true; return false; }', True),
    ('render/renderer/Draw.cpp', 'int32_t F() { return KErrNoMemory; }', False),
    ('render/renderer/Draw.cpp', 'int32_t F() { return -1; }', False),       # none: a plain value too
    ('render/renderer/Draw.cpp', 'int32_t F(int a) { return a - 4; }', False),
    ('render/renderer/Draw.cpp', '// returns -4 when memory runs out', False),
    ('render/renderer/Draw.cpp', 'const char* F() { return "-9000"; }', False),
    ('tests/AnyTest.cpp', 'bool F(int a) { return a == -9000; }', False),     # tests check the figures
    ('foundation/active/Errors.h', 'constexpr int32_t KErrX = -4; bool F(int a) { return a == -4; }', False),
    # Case labels, and constants of their own for a code of the table.
    ('tools/routefind/RouteFind.cpp', 'const char* F(int a) { switch (a) { case -4: return "x"; } return ""; }', True),
    ('render/renderer/Draw.cpp', 'void F(int a) { switch (a) { case -9000 : break; } }', True),
    ('render/renderer/Draw.cpp', 'void F(int a) { switch (a) { case KErrNoMemory: break; case -1: break; } }', False),
    ('poi/PoiDataSource.h', 'struct C { static constexpr int32_t KRestart = -9000; };', True),
    ('routing/RouteStream.h', 'struct C { static constexpr int32_t KErrBadRoute = -20; };', True),
    ('routing/RouteStream.h', 'enum : int32_t { EErrShort = -23 };', True),
    ('routing/RouteStream.h', '#define KErrOld (-4)', True),
    ('routing/RouteStream.h', 'struct C { static constexpr int32_t KErrBadRoute = KErrCorrupt; };', False),
    ('ui/keyboards/Keyboard.h', 'enum { KKeyDone = -4, KKeyUpperCase = -20 };', False),  # key codes
    ('render/renderer/Draw.cpp', 'int32_t iErrorX = -20; int32_t KOffset = -4;', False),
    ('include/navigator/NavigatorBridge.h', 'constexpr int32_t KNavigatorErrorNoMemory = -4;', False),
]

# (file, a line of code, the fault the check names or None): the fuzz
# targets keep to their scratch folders.
FUZZ_CASES = [
    ('fuzz/fuzz_a.cpp', 'static const std::string p = "/tmp/nav_fuzz_" + std::to_string(getpid());', 'a fixed path in /tmp'),
    ('fuzz/fuzz_a.cpp', 'void F() { chdir(fuzz::ScratchFolder().c_str()); }', 'changes the working folder'),
    ('fuzz/fuzz_a.cpp', 'static const std::string p = fuzz::ScratchPath("list.dat");  // not "/tmp/x"', None),
    ('fuzz/fuzz_a.cpp', 'void F() { const fuzz::TInScratchFolder in; }', None),
]

# (a table's rows as (folder, may include), files with the include each
# makes, the fault the check names or None): the table's own rules.
TABLE_CASES = [
    ([('a', '(nothing)'), ('b', '`a/`')], [('b/B.cpp', 'a/A.h')], None),
    ([('a', '`b/`'), ('b', '(nothing)')], [('a/A.cpp', 'b/B.h')], 'whose row b/ comes below it'),
    # A sub-folder's row above a folder that its own top folder stands on.
    ([('r/sub', '(nothing)'), ('g', '`r/sub/`'), ('r', '`g/` `r/sub/`')],
     [('g/G.cpp', 'r/sub/S.h'), ('r/R.cpp', 'g/G.h')], 'a folder cycle: g/ -> r/ -> g/'),
]


def run(root):
    return subprocess.run([sys.executable, CHECK, root, '--quiet'], capture_output=True, text=True)


def scratch(root, table, files):
    os.makedirs(os.path.join(root, 'docs'))
    with open(os.path.join(root, 'docs', 'structure.md'), 'w', encoding='utf-8') as f:
        f.write(table)
    for path, text in files:
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
            f.write(text)


def main(argv):
    repo = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(HERE, '..', '..'))
    with open(os.path.join(repo, 'docs', 'structure.md'), encoding='utf-8') as f:
        table = f.read()
    failures = 0
    for source, include, ok in CASES:
        angle = include.startswith('<')
        header = include.strip('<>')
        written = include if angle else f'"{include}"'
        files = [(source, f'#include {written}\n')]
        if header != 'vector':
            files.insert(0, (header, '#pragma once\n'))
        with tempfile.TemporaryDirectory() as root:
            scratch(root, table, files)
            result = run(root)
            named = f'{source}:1: includes {written}' in result.stdout
            if ok != (result.returncode == 0) or named == ok:
                failures += 1
                print(f'FAIL {source} -> {include}: expected {"pass" if ok else "failure"}, '
                      f'exit {result.returncode}\n{result.stdout}{result.stderr}')
            else:
                print(f'ok   {source} -> {include}: {"allowed" if ok else "refused"}')
    for source, code, refused in CODE_CASES:
        with tempfile.TemporaryDirectory() as root:
            scratch(root, table, [(source, code + '\n')])
            result = run(root)
            named = f'{source}:1: the error code' in result.stdout
            if refused != (result.returncode != 0) or named != refused:
                failures += 1
                print(f'FAIL {source}: {code}: expected {"refusal" if refused else "pass"}, '
                      f'exit {result.returncode}\n{result.stdout}{result.stderr}')
            else:
                print(f'ok   {source}: {code}: {"refused" if refused else "passes"}')
    for source, code, fault in FUZZ_CASES:
        with tempfile.TemporaryDirectory() as root:
            scratch(root, table, [(source, code + '\n')])
            result = run(root)
            if (fault is None) != (result.returncode == 0) or (fault and f'{source}:1: {fault}' not in result.stdout):
                failures += 1
                print(f'FAIL {source}: {code}: expected {fault or "pass"}, '
                      f'exit {result.returncode}\n{result.stdout}{result.stderr}')
            else:
                print(f'ok   {source}: {code}: {fault or "passes"}')
    for rows, includes, fault in TABLE_CASES:
        text = '| Folder | Library | May include | Front header |\n|---|---|---|---|\n'
        text += ''.join(f'| `{folder}/` | `lib` | {may} | |\n' for folder, may in rows)
        with tempfile.TemporaryDirectory() as root:
            files = [(include, '#pragma once\n') for _, include in includes]
            scratch(root, text, files + [(source, f'#include "{include}"\n') for source, include in includes])
            result = run(root)
            shape = ', '.join(f'{folder}/: {may}' for folder, may in rows)
            if (fault is None) != (result.returncode == 0) or (fault and fault not in result.stdout):
                failures += 1
                print(f'FAIL table {shape}: expected {fault or "pass"}, '
                      f'exit {result.returncode}\n{result.stdout}{result.stderr}')
            else:
                print(f'ok   table {shape}: {fault or "passes"}')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
