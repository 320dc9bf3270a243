#!/usr/bin/env python3
"""The calculator's evaluator against Python's math on generated expressions.

Expressions are generated as trees (fixed seed), written out with the fewest
parentheses the calculator's rules allow (every infix operator left-
associative, negation and functions binding tighter than any infix
operator), and their value is computed from the tree with Python's math.
exprcalc reads them all on standard input and must give the same text
("%.15G"), or "fail" where the tree divides by zero. A few broken forms
(a parenthesis dropped, two operands side by side) must fail.

    exprcalc_check.py EXPRCALC [COUNT]
"""
import math
import random
import subprocess
import sys

TWO_PI = 6.283185307179586
PREC = {'+': 10, '-': 10, '*': 20, '/': 20, '^': 30}


class DivideByZero(Exception):
    pass


def to_rad(x, mode):
    if mode == 'deg':
        return math.fmod(x, 360) / 360 * TWO_PI
    if mode == 'grd':
        return math.fmod(x, 400) / 400 * TWO_PI
    return x


def from_rad(y, mode):
    if mode == 'deg':
        return math.fmod(y, TWO_PI) / TWO_PI * 360
    if mode == 'grd':
        return math.fmod(y, TWO_PI) / TWO_PI * 400
    return y


# name: (function, argument is an angle, result is an angle)
FUNCS = {
    'V': (math.sqrt, False, False),
    'SIN': (math.sin, True, False),
    'COS': (math.cos, True, False),
    'TAN': (math.tan, True, False),
    'ASIN': (math.asin, False, True),
    'ACOS': (math.acos, False, True),
    'ATAN': (math.atan, False, True),
    'SINH': (math.sinh, True, False),
    'COSH': (math.cosh, True, False),
    'TANH': (math.tanh, True, False),
    'ASINH': (lambda x: math.log(x + math.sqrt(x * x + 1)), False, True),
    'ACOSH': (lambda x: math.log(x + math.sqrt(x * x - 1)), False, True),
    'ATANH': (lambda x: math.log((1 + x) / (1 - x)) / 2, False, True),
    'LOG': (math.log10, False, False),
    'LN': (math.log, False, False),
}
CONSTS = {'PI': math.pi, 'E': math.e}


def evaluate(node, mode):
    kind = node[0]
    if kind == 'num':
        return float(node[1])
    if kind == 'const':
        return CONSTS[node[1].upper()]
    if kind == 'neg':
        return -evaluate(node[1], mode)
    if kind == 'func':
        f, angle_in, angle_out = FUNCS[node[1].upper()]
        x = evaluate(node[2], mode)
        if angle_in:
            x = to_rad(x, mode)
        y = f(x)  # ValueError / OverflowError: the generator tries again
        return from_rad(y, mode) if angle_out else y
    op, a, b = node[1], evaluate(node[2], mode), evaluate(node[3], mode)
    if op == '+':
        return a + b
    if op == '-':
        return a - b
    if op == '*':
        return a * b
    if op == '/':
        if b == 0:
            raise DivideByZero()
        return a / b
    return math.pow(a, b)


def number(rng):
    form = rng.randrange(6)
    if form == 0:
        return str(rng.randrange(0, 10))
    if form == 1:
        return str(rng.randrange(0, 1000))
    if form == 2:
        return '%d.%d' % (rng.randrange(0, 100), rng.randrange(0, 1000))
    if form == 3:
        return '.%d' % rng.randrange(0, 100)
    if form == 4:
        return '%d%s%s%d' % (rng.randrange(1, 10), rng.choice('eE'), rng.choice(['', '+', '-']),
                             rng.randrange(0, 4))
    return '%d.' % rng.randrange(0, 50)


def tree(rng, depth):
    r = rng.random()
    if depth <= 0 or r < 0.25:
        if rng.random() < 0.1:
            return ('const', rng.choice(['PI', 'pi', 'E', 'e']))
        return ('num', number(rng))
    if r < 0.35:
        return ('neg', tree(rng, depth - 1))
    if r < 0.5:
        name = rng.choice(list(FUNCS))
        return ('func', rng.choice([name, name.lower(), name.capitalize()]), tree(rng, depth - 1))
    op = rng.choice('+-*/^' if depth > 1 else '+-*/')
    if op == '^':
        # Small powers keep the values finite and real.
        return ('bin', op, tree(rng, depth - 1), ('num', str(rng.randrange(0, 4))))
    return ('bin', op, tree(rng, depth - 1), tree(rng, depth - 1))


def prec(node):
    if node[0] == 'bin':
        return PREC[node[1]]
    if node[0] in ('neg', 'func'):
        return 40
    return 100


def write(node, rng):
    kind = node[0]
    if kind in ('num', 'const'):
        return node[1]
    if kind == 'neg':
        inner = node[1]
        text = write(inner, rng)
        if prec(inner) < 40:
            text = '(' + text + ')'
        return '-' + text
    if kind == 'func':
        inner = node[2]
        text = write(inner, rng)
        if prec(inner) < 40 or rng.random() < 0.5:
            return node[1] + '(' + text + ')'
        return node[1] + ' ' + text
    op, a, b = node[1], node[2], node[3]
    left = write(a, rng)
    right = write(b, rng)
    # Left-associative: the left operand needs brackets below the operator's
    # level, the right one at or below it.
    if prec(a) < PREC[op]:
        left = '(' + left + ')'
    if prec(b) <= PREC[op]:
        right = '(' + right + ')'
    space = ' ' if rng.random() < 0.3 else ''
    return left + space + op + space + right


def shown(value):
    return '%.15G' % value


def main():
    exprcalc = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(93)
    cases = []
    failures = 0
    while len(cases) < count:
        mode = rng.choice(['deg', 'rad', 'grd'])
        node = tree(rng, rng.randrange(1, 6))
        try:
            expected = shown(evaluate(node, mode))
        except DivideByZero:
            expected = 'fail'
            failures += 1
        except (ValueError, OverflowError, ZeroDivisionError):
            continue  # outside Python's domain: the C library's NaN is not compared
        if expected in ('nan', 'NAN', 'inf', 'INF', '-INF'):
            continue
        cases.append((mode, write(node, rng), expected))
    # Broken forms of some of them.
    broken = []
    for mode, text, _ in cases[:100]:
        if '(' in text:
            broken.append((mode, text.replace('(', '', 1), 'fail'))
        broken.append((mode, text + ' 2', 'fail'))
        broken.append((mode, '(' + text, 'fail'))
    everything = cases + broken
    stdin = ''.join('%s\t%s\n' % (m, t) for m, t, _ in everything)
    out = subprocess.run([exprcalc, '-'], input=stdin, capture_output=True, text=True, check=True).stdout
    answers = out.split('\n')[:-1]
    if len(answers) != len(everything):
        print('exprcalc answered %d lines for %d expressions' % (len(answers), len(everything)))
        return 1
    wrong = 0
    for (mode, text, expected), got in zip(everything, answers):
        if got == expected:
            continue
        # The last digit may differ where Python and the C library round a
        # function differently; the values must still agree closely.
        if expected != 'fail' and got != 'fail':
            e, g = float(expected), float(got)
            if math.isclose(e, g, rel_tol=1e-13, abs_tol=1e-300):
                continue
        wrong += 1
        if wrong <= 20:
            print('%s [%s]: exprcalc %s, Python %s' % (text, mode, got, expected))
    print('%d generated expressions (%d divide by zero), %d broken forms, %d wrong'
          % (len(cases), failures, len(broken), wrong))
    # One separate start of the tool as a user types it.
    one = subprocess.run([exprcalc, 'ASIN 1', 'grd'], capture_output=True, text=True)
    if one.stdout != '100\n' or one.returncode != 0:
        print('exprcalc "ASIN 1" grd printed %r (exit %d)' % (one.stdout, one.returncode))
        wrong += 1
    two = subprocess.run([exprcalc, '1/0'], capture_output=True, text=True)
    if two.stdout != 'fail\n' or two.returncode != 1:
        print('exprcalc "1/0" printed %r (exit %d)' % (two.stdout, two.returncode))
        wrong += 1
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
