#!/usr/bin/env python3
"""Shows that the check of the tests' programs (check_commands.py) finds a
program that build.sh does not install wherever a test calls it, and
leaves alone what only looks like one: a scratch tree with a build.sh that
installs sox, and one small file per row of CASES, each checked alone.
"curl" stands for a program the list does not bring (installed here or
not), "sox" for one it does.

    check_commands_test.py
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'check_commands.py')
BUILD = 'PACKAGES=(\n  sox  # sound\n  python3\n)\n'

# (file, its text, the program the check must name, or None for a pass)
CASES = [
    ('tests/a.sh', 'curl -s http://127.0.0.1:1/\n', 'curl'),
    ('tests/a.sh', 'port=$(cat p)\nx=$(curl -s "http://127.0.0.1:$port/" | grep -c ok)\n', 'curl'),
    ('tests/a.sh', 'env -u NAV_X A=1 curl x || fail "no"\n', 'curl'),
    ('tests/a.sh', 'if [[ $a =~ ^(x|y)$ ]] && [ -n "$b" ]; then\n  curl x\nfi\n', 'curl'),
    ('tests/a.sh', 'for ((i = 0; i < 3; i++)); do\n  timeout 5 curl x\ndone\n', 'curl'),
    ('tests/a.sh', 'for f in a b \\\n    c; do echo "$f"; done | xargs -n 1 curl\n', 'curl'),
    ('tests/a.sh', 'python3 - "$w" <<\'PY\'\nimport subprocess\nsubprocess.run([\'curl\', \'x\'])\nPY\n', 'curl'),
    ('tests/a.sh', 'n=$(python3 -c "import os; os.system(\'curl $url\')")\n', 'curl'),
    ('tests/a.py', 'import subprocess\ndef run(c):\n    subprocess.run(c)\nrun(["curl", "x"])\n', 'curl'),
    ('tests/a.py', 'import requests\n', 'requests'),
    ('tests/a/ATest.cpp', 'void F() { std::system("curl -s x > /dev/null"); }\n', 'curl'),
    ('tests/a/ATest.cpp', 'void F() {\n    const std::string command = "curl " + url;\n'
                          '    FILE* pipe = popen(command.c_str(), "r");\n}\n', 'curl'),
    ('tools/x/CMakeLists.txt', 'add_custom_command(OUTPUT a COMMAND curl -o a x)\n', 'curl'),
    ('tests/a.sh', 'no-such-program-of-anyone x\n', 'no-such-program-of-anyone'),
    # What only looks like a call.
    ('tests/a.sh', 'sox -n a.wav synth 1 sine 440 && soxi -s a.wav | python3 -c "import sys"\n', None),
    ('tests/a.sh', 'case $f in\n  *.chk | curl) echo "curl" ;;\n  (*) ln -s a b ;;\nesac\n', None),
    ('tests/a.sh', 'cat >f <<EOF\ncurl is not run here\nEOF\necho \'curl\' "curl" # curl\n', None),
    ('tests/a.sh', 'curl() { echo; }\ncurl x\n"$navhost" --x | "$source/tools/t.sh"\n', None),
    ('tests/a.py', 'import os, sys, json\nfrom png_pixels import read\nprint("curl")\n', None),
    ('tests/a/ATest.cpp', 'void F() { std::system((std::string(NAV_TOOL) + " x").c_str()); }\n', None),
    ('tools/x/CMakeLists.txt', 'add_executable(mytool main.cpp)\nadd_test(NAME t COMMAND mytool x)\n', None),
]


def main():
    failures = 0
    for path, text, named in CASES:
        with tempfile.TemporaryDirectory() as root:
            for name, body in ((path, text), ('build.sh', BUILD), ('tests/support/png_pixels.py', '')):
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), 'w', encoding='utf-8') as f:
                    f.write(body)
            result = subprocess.run([sys.executable, CHECK, root, '--quiet'], capture_output=True, text=True)
            if result.returncode == 77:
                print('no dpkg here')
                return 77
            found = (f'calls {named}' in result.stdout or f'imports {named}' in result.stdout) if named else True
            ok = found and (result.returncode != 0) == (named is not None)
            shown = text.strip().replace('\n', ' | ')[:70]
            if not ok:
                failures += 1
                print(f'FAIL {path}: {shown}: expected {named or "a pass"}, exit {result.returncode}\n'
                      f'{result.stdout}{result.stderr}')
            else:
                print(f'ok   {path}: {shown}: {"names " + named if named else "passes"}')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
