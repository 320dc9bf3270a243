#!/usr/bin/env python3
"""Checks that every program the tests and the build call comes from a
Debian package that build.sh installs: the packages of its PACKAGES list,
what those depend on (as apt installs them, without recommendations), and
the essential packages that every Debian system has. What the tests call
is read from the sources: the shell scripts below tests/, tools/ and fuzz/
(each simple command, also inside $(...), pipes and python heredocs), the
Python scripts there (subprocess and os calls, and their imports, which
must be the standard library's or the project's own), the commands the C++
tests hand to system(), popen() and the local-peer helper, and the CMake
files' COMMAND lines and required find_program names. A program is mapped
to its package through the file the system PATH (never /usr/local, nor a
user's own folders) finds for it and dpkg's lists of what each package
installed. Prints each package with the programs taken from it, then every
fault; exits 1 when there is one, 77 where dpkg is not there to ask.

    check_commands.py [ROOT] [--quiet]
"""
import ast
import os
import re
import sys

# Only the system's own folders: a program a user installed by hand in
# /usr/local or a version manager's shims is not on a fresh machine.
SYSTEM_PATH = ('/usr/sbin', '/usr/bin', '/sbin', '/bin')
DPKG_STATUS = '/var/lib/dpkg/status'

BUILTINS = set('''. : [ alias bg bind break builtin caller cd command compgen complete compopt continue
declare dirs disown echo enable eval exec exit export false fc fg getopts hash help history jobs kill let
local logout mapfile popd printf pushd pwd read readarray readonly return set shift shopt source suspend
test times trap true type typeset ulimit umask unalias unset wait'''.split())
KEYWORDS = set('if then else elif fi do done while until { } ! time'.split())
SOURCE_EXTS = ('.cpp', '.h', '.hpp', '.cc')
SCRIPT_FOLDERS = ('tests', 'tools', 'fuzz')
EXPANSION = re.compile(r'\$\{[^}]*\}|\$\w+|\$\(\.\.\.\)|\$\(\(\.\.\.\)\)')
ASSIGNMENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=')


class Command:
    """One simple command: its words (quotes removed; an expansion kept as
    written, starting with "$"), the line it starts on, and the bodies of
    its here-documents."""

    def __init__(self, line):
        self.words, self.line, self.heredocs = [], line, []


class ShellReader:
    """A small reader of bash, enough to find the commands a script runs:
    quotes, escapes, comments, $(...), backticks, <(...), $((...)),
    here-documents, redirections, case patterns, [[ ]] and function
    definitions. What it cannot follow (eval, a command in a variable) is a
    project program or a builtin anyway."""

    def __init__(self, text, first_line=1):
        self.s, self.i, self.line = text, 0, first_line
        self.commands, self.functions = [], set()

    def peek(self, k=0):
        j = self.i + k
        return self.s[j] if j < len(self.s) else ''

    def read(self):
        self.parse(terminator=None)
        return self

    def nested(self, terminator):
        """Reads a $( ... ) or <( ... ) body in place: its commands join the
        list; returns at the closing parenthesis."""
        self.parse(terminator)

    def parse(self, terminator):
        cmd, word, quoted = Command(self.line), None, False
        pending, redirect, case_state, dbracket = [], False, [], False

        def end_word():
            nonlocal word, quoted, redirect
            if word is not None or quoted:
                text = word or ''
                if redirect:
                    redirect = False
                elif not cmd.words and text in KEYWORDS and not quoted:
                    pass
                else:
                    if not cmd.words:
                        cmd.line = self.line
                    cmd.words.append(text)
            word, quoted = None, False

        def end_command():
            nonlocal cmd, dbracket
            end_word()
            if cmd.words:
                self.commands.append(cmd)
            cmd, dbracket = Command(self.line), False

        def add(text):
            nonlocal word
            word = (word or '') + text

        while self.i < len(self.s):
            c = self.peek()
            # A case pattern where a command would start.
            if case_state and case_state[-1] == 'pattern' and word is None and not cmd.words:
                if c in ' \t\n;':
                    if c == '\n':
                        self.line += 1
                    self.i += 1
                    continue
                if self.s.startswith('esac', self.i) and not (self.peek(4).isalnum() or self.peek(4) == '_'):
                    case_state.pop()
                    self.i += 4
                    continue
                if c == '(':
                    self.i += 1
                depth = 0
                while self.i < len(self.s):
                    c = self.peek()
                    if c in '\'"':
                        self.skip_quoted(c)
                        continue
                    if c == '(':
                        depth += 1
                    elif c == ')':
                        if depth == 0:
                            self.i += 1
                            break
                        depth -= 1
                    elif c == '\n':
                        self.line += 1
                    self.i += 1
                case_state[-1] = 'body'
                continue
            if c == '\\' and self.peek(1) == '\n':
                self.i += 2
                self.line += 1
                continue
            if c == '\\':
                add(self.peek(1))
                self.i += 2
                continue
            if c == "'":
                self.i += 1
                j = self.s.find("'", self.i)
                j = len(self.s) if j < 0 else j
                add(self.s[self.i:j])
                self.line += self.s.count('\n', self.i, j)
                self.i = j + 1
                quoted = True
                continue
            if c == '"':
                self.i += 1
                add(self.double_quoted())
                quoted = True
                continue
            if c == '`':
                self.i += 1
                j = self.i
                while j < len(self.s) and self.s[j] != '`':
                    j += 2 if self.s[j] == '\\' else 1
                inner = ShellReader(self.s[self.i:j], self.line).read()
                self.commands += inner.commands
                self.functions |= inner.functions
                self.line += self.s.count('\n', self.i, j)
                self.i = j + 1
                add('$(...)')
                continue
            if c == '$' and self.peek(1) == '(' and self.peek(2) == '(':
                self.skip_balanced(self.i + 1)
                add('$((...))')
                continue
            if c == '$' and self.peek(1) == '(':
                self.i += 2
                self.nested(')')
                add('$(...)')
                continue
            if c == '$' and self.peek(1) == '{':
                j = self.skip_braces(self.i + 1)
                add(self.s[self.i:j])
                self.i = j
                continue
            if c in '<>' and self.peek(1) == '(' and word is None:
                self.i += 2
                self.nested(')')
                add('$(...)')
                continue
            if c == '#' and word is None and not quoted:
                j = self.s.find('\n', self.i)
                self.i = len(self.s) if j < 0 else j
                continue
            if dbracket and c not in ' \t\n':
                if c in '&|<>!()' or (c == ']' and self.peek(1) == ']'):
                    if c == ']' and self.peek(1) == ']':
                        end_word()
                        self.i += 2
                        dbracket = False
                        continue
                    add(c)
                    self.i += 1
                    continue
            if c in ' \t':
                end_word()
                self.i += 1
                continue
            if c == '\n':
                end_command()
                self.i += 1
                self.line += 1
                for delimiter, strip_tabs, owner, literal in pending:
                    owner.heredocs.append(self.heredoc_body(delimiter, strip_tabs) + (literal,))
                pending = []
                continue
            if c == ')' and terminator == ')':
                end_command()
                self.i += 1
                return
            if c == '(' and word is not None and ASSIGNMENT.match(word) and word.endswith('='):
                # An array: its words are values.
                self.skip_balanced(self.i)
                word = None
                cmd.words.append('a=()')
                continue
            if c == '(' and self.peek(1) == ')' and ((word is not None and not cmd.words) or
                                                     (word is None and len(cmd.words) == 1)):
                name = word if word is not None else cmd.words[0]
                self.functions.add(name)
                word, cmd.words = None, []
                self.i += 2
                continue
            if c == '(' and self.peek(1) == '(' and word is None and not cmd.words:
                self.skip_balanced(self.i)
                continue
            if c in ';&|()':
                if c == ';' and self.peek(1) == ';':
                    end_command()
                    self.i += 2
                    if case_state:
                        case_state[-1] = 'pattern'
                    continue
                if c == '&' and self.peek(1) == '>':
                    end_word()
                    self.i += 2
                    if self.peek() == '>':
                        self.i += 1
                    redirect = True
                    continue
                end_command()
                self.i += 2 if self.peek(1) == c and c in '&|' else 1
                if c == '|' and self.peek() == '&':
                    self.i += 1
                continue
            if c in '<>':
                if word is not None and word.isdigit():
                    word = None
                end_word()
                op = c
                self.i += 1
                while self.peek() in '<>&|-':
                    op += self.peek()
                    self.i += 1
                if op.startswith('<<') and not op.startswith('<<<'):
                    strip_tabs = op.endswith('-')
                    while self.peek() in ' \t':
                        self.i += 1
                    j = self.i
                    while j < len(self.s) and self.s[j] not in ' \t\n;&|<>)':
                        j += 1
                    written = self.s[self.i:j]
                    delimiter = written.strip('\'"').replace('\\', '')
                    self.i = j
                    pending.append((delimiter, strip_tabs, cmd, written != delimiter))
                    continue
                if op.endswith('&') and (self.peek().isdigit() or self.peek() == '-'):
                    while self.peek().isdigit() or self.peek() == '-':
                        self.i += 1
                    continue
                redirect = True
                continue
            add(c)
            self.i += 1
            # Words that change how what follows reads.
            nxt = self.peek()
            if nxt in ' \t\n;&|()<>' or nxt == '':
                if not cmd.words and word == '[[':
                    dbracket = True
                elif not cmd.words and word == 'case' and not quoted:
                    case_state.append('head')
                elif case_state and case_state[-1] == 'head' and word == 'in' and cmd.words and \
                        cmd.words[0] == 'case':
                    end_word()
                    cmd.words = []
                    case_state[-1] = 'pattern'
                elif not cmd.words and word == 'for' and not quoted:
                    # The loop's head: its words are values, up to do.
                    while self.peek() in ' \t':
                        self.i += 1
                    if self.peek() == '(':
                        self.skip_balanced(self.i)
                    else:
                        j = self.i
                        while j < len(self.s) and (self.s[j] not in ';\n' or self.s[j - 1] == '\\'):
                            j += 1
                        self.line += self.s.count('\n', self.i, j)
                        self.i = j
                    word = None
        end_command()

    def skip_quoted(self, quote):
        self.i += 1
        while self.i < len(self.s) and self.s[self.i] != quote:
            if self.s[self.i] == '\\' and quote == '"':
                self.i += 1
            if self.i < len(self.s) and self.s[self.i] == '\n':
                self.line += 1
            self.i += 1
        self.i += 1

    def skip_balanced(self, at):
        depth, j = 0, at
        while j < len(self.s):
            if self.s[j] == '(':
                depth += 1
            elif self.s[j] == ')':
                depth -= 1
                if depth == 0:
                    break
            elif self.s[j] == '\n':
                self.line += 1
            j += 1
        self.i = j + 1

    def skip_braces(self, at):
        depth, j = 0, at
        while j < len(self.s):
            if self.s[j] == '{':
                depth += 1
            elif self.s[j] == '}':
                depth -= 1
                if depth == 0:
                    return j + 1
            j += 1
        return j

    def double_quoted(self):
        out = ''
        while self.i < len(self.s):
            c = self.peek()
            if c == '"':
                self.i += 1
                break
            if c == '\\':
                out += self.peek(1)
                self.i += 2
                continue
            if c == '$' and self.peek(1) == '(' and self.peek(2) == '(':
                self.skip_balanced(self.i + 1)
                out += '$((...))'
                continue
            if c == '$' and self.peek(1) == '(':
                self.i += 2
                self.nested(')')
                out += '$(...)'
                continue
            if c == '`':
                self.i += 1
                j = self.i
                while j < len(self.s) and self.s[j] != '`':
                    j += 2 if self.s[j] == '\\' else 1
                inner = ShellReader(self.s[self.i:j], self.line).read()
                self.commands += inner.commands
                self.i = j + 1
                out += '$(...)'
                continue
            if c == '\n':
                self.line += 1
            out += c
            self.i += 1
        return out

    def heredoc_body(self, delimiter, strip_tabs):
        start_line = self.line
        lines = []
        while self.i < len(self.s):
            j = self.s.find('\n', self.i)
            j = len(self.s) if j < 0 else j
            text = self.s[self.i:j]
            self.i = j + 1
            self.line += 1
            if (text.lstrip('\t') if strip_tabs else text) == delimiter:
                break
            lines.append(text)
        return start_line + 1, '\n'.join(lines) + '\n'


# The wrappers that run the command after their own options: how many
# values each option takes.
WRAPPERS = {
    'env': {'-u': 1, '--unset': 1, '-C': 1, '--chdir': 1, '-S': 1},
    'nice': {'-n': 1, '--adjustment': 1},
    'ionice': {'-c': 1, '-n': 1, '-p': 1},
    'nohup': {},
    'setsid': {},
    'stdbuf': {'-i': 1, '-o': 1, '-e': 1},
    'exec': {'-a': 1},
    'time': {},
    'command': {},
    'builtin': {},
    'xargs': {'-n': 1, '-I': 1, '-d': 1, '-P': 1, '-L': 1, '-s': 1, '-E': 1, '-a': 1},
    'timeout': {'-s': 1, '--signal': 1, '-k': 1, '--kill-after': 1},
}


def program_words(words):
    """The words of the program a simple command runs, past assignments and
    wrappers: (name, arguments); None for a command with no program."""
    k = 0
    while k < len(words) and ASSIGNMENT.match(words[k]):
        k += 1
    while k < len(words):
        name = words[k]
        if name not in WRAPPERS:
            return name, words[k + 1:]
        options = WRAPPERS[name]
        k += 1
        if name == 'command' and k < len(words) and words[k] in ('-v', '-V'):
            return (words[k + 1], []) if k + 1 < len(words) else None
        while k < len(words) and words[k].startswith('-') and words[k] != '-':
            k += 1 + options.get(words[k], 0)
        if name == 'env':
            while k < len(words) and ASSIGNMENT.match(words[k]):
                k += 1
        if name == 'timeout' and k < len(words):
            k += 1  # the duration
    return None


class Finder:
    """Collects (program, where) from the sources, and the Python modules
    the scripts import."""

    def __init__(self, root):
        self.root = root
        self.calls = []       # (program, 'path:line')
        self.imports = []     # (module, 'path:line')
        self.functions = set()

    def add(self, name, where):
        self.calls.append((name, where))

    # ---- shell
    def shell(self, text, path, first_line=1):
        reader = ShellReader(text, first_line).read()
        self.functions |= reader.functions
        for cmd in reader.commands:
            found = program_words(cmd.words)
            if not found:
                continue
            name, args = found
            where = f'{path}:{cmd.line}'
            self.add(name, where)
            if name in ('bash', 'sh') and '-c' in args[:-1]:
                self.shell(args[args.index('-c') + 1], path, cmd.line)
            if name.startswith('python'):
                # The shell's expansions in the program text stand for values.
                if '-c' in args[:-1]:
                    self.python(EXPANSION.sub('0', args[args.index('-c') + 1]), path, cmd.line)
                for body_line, body, literal in cmd.heredocs:
                    if '-' in args:
                        self.python(body if literal else EXPANSION.sub('0', body), path, body_line)

    # ---- python
    def python(self, text, path, first_line=1):
        try:
            tree = ast.parse(text)
        except SyntaxError as e:
            self.add(f'(a Python text that does not parse: {e.msg})', f'{path}:{first_line + (e.lineno or 1) - 1}')
            return
        def where(node):
            return f'{path}:{first_line + node.lineno - 1}'
        # Functions of the script that hand their first argument to
        # subprocess as the command: their calls run programs too.
        wrappers = set()
        for node in ast.walk(tree):
            if isinstance(node, ast.FunctionDef) and node.args.args:
                first = node.args.args[0].arg
                for call in ast.walk(node):
                    if (isinstance(call, ast.Call) and isinstance(call.func, ast.Attribute) and
                            isinstance(call.func.value, ast.Name) and call.func.value.id == 'subprocess' and
                            call.args and isinstance(call.args[0], ast.Name) and call.args[0].id == first):
                        wrappers.add(node.name)
        for node in ast.walk(tree):
            if isinstance(node, ast.Import):
                for alias in node.names:
                    self.imports.append((alias.name.split('.')[0], where(node)))
            elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
                self.imports.append((node.module.split('.')[0], where(node)))
            elif isinstance(node, ast.Call):
                func = node.func
                name = func.attr if isinstance(func, ast.Attribute) else func.id if isinstance(func, ast.Name) else ''
                owner = func.value.id if isinstance(func, ast.Attribute) and isinstance(func.value, ast.Name) else ''
                if not node.args:
                    continue
                first = node.args[0]
                shell = any(k.arg == 'shell' and isinstance(k.value, ast.Constant) and k.value.value
                            for k in node.keywords)
                if owner == 'subprocess' and name in ('run', 'call', 'check_call', 'check_output', 'Popen',
                                                      'getoutput', 'getstatusoutput'):
                    shell = shell or name.startswith('get')
                elif owner == 'os' and name in ('system', 'popen'):
                    shell = True
                elif owner == 'os' and name in ('execvp', 'execlp', 'spawnvp', 'spawnlp'):
                    first = first if name.startswith('exec') else node.args[1] if len(node.args) > 1 else first
                elif owner == 'shutil' and name == 'which':
                    pass
                elif isinstance(func, ast.Name) and name in wrappers:
                    pass
                else:
                    continue
                if isinstance(first, (ast.List, ast.Tuple)) and first.elts:
                    first = first.elts[0]
                if isinstance(first, ast.Constant) and isinstance(first.value, str):
                    if shell:
                        self.shell(first.value, path, first_line + node.lineno - 1)
                    else:
                        self.add(first.value, where(node))

    # ---- C++
    CALL = re.compile(r'\b(?:std::)?(system|popen|RunTool|execvp|execlp)\s*\(')
    LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')

    def cpp(self, text, path):
        lines = text.split('\n')
        for m in self.CALL.finditer(text):
            line = text.count('\n', 0, m.start()) + 1
            args = text[m.end():m.end() + 400]
            args = args.split(';')[0]
            start = self.command_text(args, text[:m.start()])
            if start is not None:
                self.shell(bytes(start, 'utf-8').decode('unicode_escape'), path, line)
        # Word vectors handed to the local-peer helper, which runs the first.
        if 'TLocalPeer' in text:
            for m in re.finditer(r'std::vector<std::string>\s+\w+\s*=\s*\{\s*"([^"]+)"', text):
                self.add(m.group(1), f'{path}:{text.count(chr(10), 0, m.start()) + 1}')
        del lines

    def command_text(self, args, before):
        """The literal start of the command a call runs: the string its
        argument begins with, or the one a variable of that name was last
        given; None for a program named by a macro or a variable (the
        project's own)."""
        args = args.lstrip()
        while args.startswith('('):
            args = args[1:].lstrip()
        if args.startswith('std::string('):
            args = args[len('std::string('):].lstrip()
        if args.startswith('"'):
            return self.literal_prefix(args)
        m = re.match(r'(\w+)\s*(?:\.c_str\(\)|[,)+])', args)
        if not m:
            return None
        last = None
        for d in re.finditer(r'\b' + re.escape(m.group(1)) + r'\s*=\s*([^;]*)', before):
            last = d.group(1)
        if last is None:
            for d in re.finditer(r'\b' + re.escape(m.group(1)) + r'\s*\(\s*([^;]*)', before):
                last = d.group(1)
        if last is None:
            return None
        last = last.lstrip()
        if last.startswith('std::string('):
            last = last[len('std::string('):].lstrip()
        return self.literal_prefix(last) if last.startswith('"') else None

    def literal_prefix(self, text):
        """The adjacent literals at the start of text, joined."""
        out, rest = '', text
        while True:
            m = self.LITERAL.match(rest.lstrip())
            if not m:
                break
            out += m.group(1)
            rest = rest.lstrip()[m.end():]
        return out

    # ---- CMake
    def cmake(self, text, path):
        for m in re.finditer(r'\bCOMMAND\s+("?)([A-Za-z][A-Za-z0-9_.+-]*)\1(?=[\s)])', text):
            self.add(m.group(2), f'{path}:{text.count(chr(10), 0, m.start()) + 1}')
        for m in re.finditer(r'find_program\(\s*\w+\s+([A-Za-z0-9_.+-]+)([^)]*)\)', text):
            if 'REQUIRED' in m.group(2):
                self.add(m.group(1), f'{path}:{text.count(chr(10), 0, m.start()) + 1}')

    def walk(self):
        targets = set()
        for dirpath, dirnames, filenames in os.walk(self.root):
            rel = os.path.relpath(dirpath, self.root)
            top = rel.split(os.sep)[0]
            dirnames[:] = sorted(d for d in dirnames if not d.startswith('.') and not (rel == '.' and d == 'build'))
            for name in sorted(filenames):
                full = os.path.join(dirpath, name)
                path = os.path.relpath(full, self.root)
                try:
                    with open(full, encoding='utf-8', errors='replace') as f:
                        text = f.read()
                except OSError:
                    continue
                if name == 'CMakeLists.txt' or name.endswith('.cmake'):
                    targets |= set(re.findall(r'add_executable\(\s*([A-Za-z0-9_.+-]+)', text))
                    self.cmake(text, path)
                    continue
                if top not in SCRIPT_FOLDERS:
                    continue
                if name.endswith('.sh') or text.startswith('#!/usr/bin/env bash') or text.startswith('#!/bin/sh'):
                    self.shell(text, path)
                elif name.endswith('.py'):
                    self.python(text, path)
                elif top == 'tests' and name.endswith(SOURCE_EXTS):
                    self.cpp(text, path)
        self.targets = targets
        return self


def project_program(name, finder):
    return ('$' in name or '/' in name and not name.startswith(('/usr/', '/bin/', '/sbin/'))
            or name in BUILTINS or name in KEYWORDS or name in finder.functions or name in finder.targets
            or name.startswith('(') or name in ('', '[[', ']]', 'a=()') or name.startswith('-'))


def read_packages(root):
    """The PACKAGES list of build.sh."""
    with open(os.path.join(root, 'build.sh'), encoding='utf-8') as f:
        text = f.read()
    m = re.search(r'^PACKAGES=\((.*?)^\)', text, re.M | re.S)
    if not m:
        return None
    words = []
    for line in m.group(1).split('\n'):
        words += line.split('#')[0].split()
    return words


def read_status():
    """Installed packages: {name: (essential, [[alternatives]], [provides])}."""
    packages, current = {}, {}
    def flush():
        if current.get('Package') and 'install ok installed' in current.get('Status', ''):
            def alternatives(field):
                groups = []
                for group in field.split(','):
                    names = [re.sub(r'\s*\(.*?\)|\s*\[.*?\]|:\w+', '', a).strip() for a in group.split('|')]
                    names = [n for n in names if n]
                    if names:
                        groups.append(names)
                return groups
            depends = alternatives(current.get('Depends', '')) + alternatives(current.get('Pre-Depends', ''))
            provides = [g[0] for g in alternatives(current.get('Provides', ''))]
            packages[current['Package']] = (current.get('Essential') == 'yes', depends, provides)
    key = None
    with open(DPKG_STATUS, encoding='utf-8', errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                flush()
                current, key = {}, None
            elif line[0] in ' \t':
                if key:
                    current[key] += ' ' + line.strip()
            elif ':' in line:
                key, value = line.split(':', 1)
                current[key] = value.strip()
    flush()
    return packages


def installed_by_build(packages, listed):
    """The packages a fresh machine has after build.sh: the essential ones
    and the list, with what each depends on (the first alternative apt
    would take, or the one installed here when the first is not)."""
    providers = {}
    for name, (_, _, provides) in packages.items():
        for p in provides:
            providers.setdefault(p, []).append(name)
    def resolve(name):
        if name in packages:
            return name
        return sorted(providers.get(name, [None]))[0]
    todo = [n for n, (essential, _, _) in packages.items() if essential] + list(listed)
    seen = set()
    while todo:
        name = resolve(todo.pop())
        if name is None or name in seen:
            continue
        seen.add(name)
        for group in packages[name][1]:
            chosen = next((resolve(a) for a in group if resolve(a)), None)
            if chosen:
                todo.append(chosen)
    return seen


def owners(paths):
    """{path: package} for those of paths a package's file list holds (the
    lists dpkg keeps of what each package installed)."""
    wanted, found = set(paths), {}
    folder = '/var/lib/dpkg/info'
    for name in os.listdir(folder):
        if not name.endswith('.list'):
            continue
        package = name[:-5].split(':')[0]
        with open(os.path.join(folder, name), encoding='utf-8', errors='replace') as f:
            for line in f:
                path = line.rstrip('\n')
                if path in wanted:
                    found.setdefault(path, package)
    return found


def candidates(program):
    """The files the system PATH finds for a program, and the names dpkg
    may know each by (its link's target, with and without /usr)."""
    if program.startswith('/'):
        found = [program] if os.path.isfile(program) else []
    else:
        found = [os.path.join(d, program) for d in SYSTEM_PATH
                 if os.path.isfile(os.path.join(d, program)) and os.access(os.path.join(d, program), os.X_OK)]
    names = []
    for path in found:
        for p in (path, os.path.realpath(path)):
            for q in (p, '/usr' + p if not p.startswith('/usr/') else p[4:]):
                if q not in names:
                    names.append(q)
    return found, names


def local_module(root, name):
    for folder in SCRIPT_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            if name + '.py' in filenames or (name in dirnames and
                                             os.path.isfile(os.path.join(dirpath, name, '__init__.py'))):
                return True
    return False


def main(argv):
    quiet = '--quiet' in argv
    args = [a for a in argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..'))
    if not os.path.isfile(DPKG_STATUS):
        print('no dpkg here: the packages cannot be asked for')
        return 77
    listed = read_packages(root)
    if listed is None:
        print('build.sh has no PACKAGES list')
        return 1
    status = read_status()
    installed = installed_by_build(status, listed)
    finder = Finder(root).walk()
    faults, by_package, seen = [], {}, {}
    for name, where in finder.calls:
        if project_program(name, finder):
            if name.startswith('(a Python text'):
                faults.append(f'{where}: {name[1:-1]}')
            continue
        seen.setdefault(name, []).append(where)
    looked = {name: candidates(name) for name in seen}
    known = owners(n for _, names in looked.values() for n in names)
    for name in sorted(seen):
        found, names = looked[name]
        path = found[0] if found else None
        package = next((known[n] for n in names if n in known), None)
        places = seen[name]
        example = places[0] + (f' and {len(places) - 1} more' if len(places) > 1 else '')
        if package is None:
            what = f'{path}, which no Debian package installed' if path else 'not installed on this machine'
            faults.append(f'{example}: calls {name} ({what}): add its package to build.sh or do without it')
        elif package not in installed:
            faults.append(f'{example}: calls {name}, from the package {package}, which build.sh does not install')
        else:
            by_package.setdefault(package, []).append(name)
    stdlib = set(getattr(sys, 'stdlib_module_names', ()))
    for module, where in finder.imports:
        if module in stdlib or module == '__future__' or local_module(root, module):
            continue
        faults.append(f'{where}: imports {module}, which is neither in Python\'s standard library nor the project\'s')
    if not quiet:
        for package in sorted(by_package):
            print(f'{package}: {" ".join(sorted(by_package[package]))}')
        print()
    for line in faults:
        print(line)
    if faults:
        print(f'{len(faults)} program(s) or module(s) the tests call that build.sh does not install')
        return 1
    print(f'every program the tests and the build call comes from a package build.sh installs '
          f'({len(seen)} programs, {len(by_package)} packages)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
