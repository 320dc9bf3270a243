#!/usr/bin/env python3
"""The unity build's scanner on a small scratch tree: each way two files of a
group can meet is named and keeps them in different groups, a file that
would meet any group is built on its own, and files that cannot meet share
a group."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

FILES = {
    "lib/Shared.h": '#pragma once\nnamespace words {\nconstexpr int KLimit = 4;\n}\nint Clamp(int aValue);\n',
    # two overloads of a static helper: in one batch the second file's call
    # could pick the first file's helper without an error
    "lib/A.cpp": '#include "lib/Shared.h"\nstatic long Scale(long aValue) { return aValue * 2; }\n'
                 'int Clamp(int aValue) { return aValue; }\n',
    "lib/B.cpp": 'static int Scale(int aValue) { return aValue * 3; }\nint UseB() { return Scale(2); }\n',
    # an anonymous-namespace name that a header of the batch declares too
    "lib/C.cpp": '#include "lib/Shared.h"\nnamespace {\nint Clamp(long aValue) { return 0; }\n}\n',
    # a using-directive opening a namespace whose name an earlier file keeps
    "lib/D.cpp": 'namespace {\nconstexpr int KLimit = 9;\n}\nint UseD() { return KLimit; }\n',
    "lib/E.cpp": '#include "lib/Shared.h"\nusing namespace words;\nint UseE() { return KLimit; }\n',
    # a macro left behind
    "lib/F.cpp": '#define CHECKED(x) (x)\nint UseF() { return CHECKED(1); }\n',
    # names of their own, members defined out of line, a type of the file's
    # own in a named namespace, comments and strings that look like code
    "lib/G.cpp": '#include "lib/Shared.h"\nnamespace g {\nstruct TStep { int iNode; };\n}\n'
                 'namespace {\nint Twice(int a) { return 2 * a; }  // static int Scale(int)\n}\n'
                 'const char* KText = "static int Scale(int a) {";\n',
    "lib/H.cpp": 'namespace h {\nstruct TStep { int iOther; };\n}\nstruct CThing { int Get(); };\n'
                 'int CThing::Get() { return 1; }\n',
    # test cases: a macro used at namespace scope (in an anonymous namespace
    # too) declares nothing by its own name; a helper named in capitals with
    # a return type is still a helper of the file's own
    "lib/J.cpp": 'namespace {\nTEST(Suite, One) { }\nINSTANTIATE_TEST_SUITE_P(A, Suite, Values(1));\n'
                 'static int SQUARE(int a) { return a * a; }\n}\n',
    "lib/K.cpp": 'namespace {\nTEST(Suite, Two) { }\nINSTANTIATE_TEST_SUITE_P(B, Suite, Values(2));\n}\n',
    "lib/L.cpp": 'static int SQUARE(int a) { return a; }\n',
    # every declarator of a statement is a name; a using-declaration
    # declares its name here
    "lib/M.cpp": 'namespace {\nconstexpr int KOne = 1, KTwo = 2;\n}\n',
    "lib/N.cpp": 'namespace {\nconstexpr int KTwo = 3;\n}\n',
    "lib/P.cpp": '#include "lib/Shared.h"\nnamespace {\nusing words::KLimit;\n}\n',
    # two files opening two namespaces that declare one name: unqualified,
    # it is ambiguous in their batch
    "lib/Left.h": '#pragma once\nnamespace left {\nstruct TOpened { int iId; };\n}\n',
    "lib/Right.h": '#pragma once\nnamespace right {\nstruct TOpened { int iId; };\n}\n',
    "lib/R1.cpp": '#include "lib/Left.h"\nusing namespace left;\nint UseR1() { return TOpened{1}.iId; }\n',
    "lib/R2.cpp": '#include "lib/Right.h"\nusing namespace right;\nint UseR2() { return TOpened{2}.iId; }\n',
    # the same extern constant a header declares, defined here
    "lib/Tables.h": '#pragma once\nextern const int KTable[2];\n',
    "lib/Tables.cpp": '#include "lib/Tables.h"\nconst int KTable[2] = {1, 2};\n',
}


def scan(root, listing, *options):
    run = subprocess.run([sys.executable, os.path.join(HERE, "unity_apart.py"), *options, listing, root],
                         capture_output=True, text=True)
    return run


def write_listing(root, path, size):
    with open(path, "w", encoding="utf-8") as f:
        for name in sorted(FILES):
            if name.endswith(".cpp"):
                f.write("lib\t%d\t%s\n" % (size, os.path.join(root, name)))
        # a file two targets compile
        f.write("tool\t%d\t%s\n" % (size, os.path.join(root, "lib/Tables.cpp")))


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="unity-apart-") as root:
        for name, text in FILES.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        listing = os.path.join(root, "sources.txt")
        write_listing(root, listing, 20)
        run = scan(root, listing, "--explain")
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        group, why = {}, {}
        for line in run.stdout.splitlines():
            source, target, label, reason = line.split("\t")
            name = os.path.relpath(source, root)
            if target == "lib":
                group[name], why[name] = label, reason
            elif label:
                failures.append("%s grouped in %s, which shares it with lib" % (name, target))
        # On their own whatever the groups: a name a header of the target
        # declares, a macro left behind, a file of two targets.
        alone = {
            "lib/C.cpp": "Clamp (declared in lib/Shared.h)",
            "lib/F.cpp": "defines CHECKED",
            "lib/Tables.cpp": "in 2 targets",
        }
        for name, reason in alone.items():
            if group.get(name) != "":
                failures.append("%s should be built on its own (%s)" % (name, reason))
            elif reason not in why[name]:
                failures.append("%s on its own for %r, expected %r" % (name, why[name], reason))
        # Files that meet each other go to different groups, and say why.
        apart = [
            ("lib/A.cpp", "lib/B.cpp", "Scale"),
            ("lib/D.cpp", "lib/E.cpp", "using namespace words"),
            ("lib/J.cpp", "lib/L.cpp", "SQUARE (also lib/J.cpp)"),
            ("lib/M.cpp", "lib/N.cpp", "KTwo (also lib/M.cpp)"),
            ("lib/D.cpp", "lib/P.cpp", "KLimit (also lib/D.cpp)"),
            ("lib/R1.cpp", "lib/R2.cpp", "TOpened (opened by using namespace right and left)"),
        ]
        for first, second, reason in apart:
            if group[first] == group[second]:
                failures.append("%s and %s share group %r (%s)" % (first, second, group[first], reason))
            elif reason not in why[second]:
                failures.append("%s left its first group for %r, expected %r" % (second, why[second], reason))
        for name, label in group.items():
            if not label and name not in alone:
                failures.append("%s built on its own without a clash: %s" % (name, why[name]))
        # No group takes more files than the target's size.
        small = os.path.join(root, "small.txt")
        write_listing(root, small, 3)
        sizes = {}
        for line in scan(root, small).stdout.splitlines():
            source, target, label = line.split("\t")
            if label:
                sizes[(target, label)] = sizes.get((target, label), 0) + 1
        if not sizes or max(sizes.values()) > 3:
            failures.append("groups of a target of size 3: %s" % sizes)
        # The check passes on the list the scan wrote, and fails on a list
        # made before a clashing file came.
        current = os.path.join(root, "groups.txt")
        with open(current, "w", encoding="utf-8") as f:
            f.write(scan(root, listing).stdout)
        check = scan(root, listing, "--check=" + current)
        if check.returncode != 0:
            failures.append("the check failed the list it wrote: " + check.stdout)
        stale = os.path.join(root, "stale.txt")
        with open(stale, "w", encoding="utf-8") as f:
            for line in open(current, encoding="utf-8"):
                source, target, label = line.rstrip("\n").split("\t")
                if source.endswith("lib/F.cpp"):
                    label = "g0"
                f.write("%s\t%s\t%s\n" % (source, target, label))
        check = scan(root, listing, "--check=" + stale)
        if check.returncode == 0 or "F.cpp must be built on its own" not in check.stdout:
            failures.append("the check passed a stale list: " + check.stdout)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
