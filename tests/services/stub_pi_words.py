#!/usr/bin/env python3
"""The online stand-in's cipher tables: the words it ships are the ones its
own code computes, and a stand-in whose table file is damaged or missing
stops at start with an error naming the file instead of answering with
wrong ciphers.

    stub_pi_words.py SERVICESTUB_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL:', what, flush=True)


def main():
    source = sys.argv[1]
    stub = os.path.join(source, 'servicestub.py')
    shipped = os.path.join(source, 'pi_words.txt')
    with tempfile.TemporaryDirectory() as work:
        computed = os.path.join(work, 'computed.txt')
        made = subprocess.run([sys.executable, stub, '--write-pi-words', computed], capture_output=True, text=True)
        check(made.returncode == 0, 'writing the tables: %s' % made.stderr)
        with open(shipped, 'rb') as f:
            shipped_bytes = f.read()
        with open(computed, 'rb') as f:
            computed_bytes = f.read()
        check(shipped_bytes == computed_bytes, 'the shipped tables differ from the computed ones')
        # The published start and end of the tables (the P-array's first
        # word, the last S-box's last word).
        words = shipped_bytes.decode('ascii').split()
        check(len(words) == 18 + 4 * 256, 'the tables hold %d words' % len(words))
        check(words[:2] == ['243f6a88', '85a308d3'] and words[-1] == '3ac372e6', 'the ends of the tables')

        def last(word):
            return '\n'.join(words[:-1] + [word]) + '\n'

        damaged = {
            'a word short': '\n'.join(words[:-1]) + '\n',
            'a word too many': last(words[-1]) + '00000000\n',
            'a word changed': last('3ac372e7'),
            'a word not hexadecimal': last('3ac372g6'),
            'a signed word': last('+ac372e6'),
            'a short word': last('3ac372e'),
            'an empty file': '',
            'no file': None,
        }
        for case, text in damaged.items():
            folder = os.path.join(work, case.replace(' ', '-'))
            os.mkdir(folder)
            shutil.copy(stub, folder)
            table = os.path.join(folder, 'pi_words.txt')
            if text is not None:
                with open(table, 'w', encoding='ascii') as f:
                    f.write(text)
            port_file = os.path.join(folder, 'port')
            run = subprocess.run([sys.executable, os.path.join(folder, 'servicestub.py'), '--port', '0',
                                  '--port-file', port_file], capture_output=True, text=True, timeout=60)
            check(run.returncode != 0, '%s: the stand-in started' % case)
            check(table in run.stderr and '--write-pi-words' in run.stderr and 'Traceback' not in run.stderr,
                  '%s: the error says %r' % (case, run.stderr))
            check(not os.path.exists(port_file), '%s: a port was announced' % case)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
