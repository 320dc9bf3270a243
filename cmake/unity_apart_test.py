#!/usr/bin/env python3
"""The unity build's scanner on a small scratch tree: each way two files of a
batch can meet is named, and files that cannot meet stay in their batch."""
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


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="unity-apart-") as root:
        for name, text in FILES.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        listing = os.path.join(root, "sources.txt")
        with open(listing, "w", encoding="utf-8") as f:
            for name in sorted(FILES):
                if name.endswith(".cpp"):
                    f.write("lib\t%s\n" % os.path.join(root, name))
        run = subprocess.run([sys.executable, os.path.join(HERE, "unity_apart.py"), "--explain", listing, root],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        apart = {}
        for line in run.stdout.splitlines():
            source, why = line.split("\t", 1)
            apart[os.path.relpath(source, root)] = why
        expected = {
            "lib/B.cpp": "Scale",
            "lib/C.cpp": "Clamp (declared in lib/Shared.h)",
            "lib/E.cpp": "using namespace words",
            "lib/F.cpp": "defines CHECKED",
            "lib/L.cpp": "SQUARE (also lib/J.cpp)",
            "lib/N.cpp": "KTwo (also lib/M.cpp)",
            "lib/P.cpp": "KLimit (also lib/D.cpp)",
            "lib/R2.cpp": "TOpened (opened by using namespace right and left)",
        }
        for name, why in expected.items():
            if name not in apart:
                failures.append("%s should be kept apart (%s)" % (name, why))
            elif why not in apart[name]:
                failures.append("%s kept apart for %r, expected %r" % (name, apart[name], why))
        for name in apart:
            if name not in expected:
                failures.append("%s kept apart without a clash: %s" % (name, apart[name]))
        # The check fails on a list made before a clashing file came.
        stale = os.path.join(root, "apart.txt")
        with open(stale, "w", encoding="utf-8") as f:
            f.write("".join(os.path.join(root, n) + "\n" for n in expected if n != "lib/F.cpp"))
        check = subprocess.run([sys.executable, os.path.join(HERE, "unity_apart.py"), "--check=" + stale, listing,
                                root], capture_output=True, text=True)
        if check.returncode == 0 or "F.cpp must be built on its own" not in check.stdout:
            failures.append("the check passed a stale list: " + check.stdout)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
