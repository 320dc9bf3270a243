#!/usr/bin/env python3
"""Which files of a unity build are compiled together, and which on their own.

A unity build compiles the files of a target together, so that a name one
file keeps to itself (a static function, a name in an anonymous namespace, a
constant at namespace scope, a class defined in the file) meets the same name
of another file, or of a header another file of the batch includes. Two
definitions of one name refuse to compile; two overloads of one name compile
and may call the other file's helper without a word. This script finds every
such name before the build: it reads each target's files in order and puts
each file in the first group of its target (a translation unit of at
most the target's group size) where none of its own names meets a name of
the group's files. A file whose own name a project header included by the
target declares, or that leaves a macro behind, meets every group: it is
built on its own, as is a file that several targets compile.

Input (the file given as the first argument): lines
"target<TAB>group size<TAB>source"; the source root is the second argument.
Output (stdout): a line "source<TAB>target<TAB>group" for every source of
every target, the group empty for a file built on its own; with --explain, a third field says why
the file is on its own or did not join an earlier group. With --check=LIST
it compares its answer with the list a build was configured with and fails
when they differ.
"""
import os
import re
import sys

# A constant at namespace scope: file-local unless a header declares it.
KConstant = 2

_KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_assert",
    "operator", "new", "delete", "template", "typename", "const", "constexpr", "static", "inline",
    "int", "char", "bool", "void", "unsigned", "signed", "long", "short", "float", "double", "auto",
    "struct", "class", "enum", "union", "namespace", "using", "typedef", "extern", "volatile",
    "noexcept", "override", "final", "mutable", "thread_local", "default", "explicit", "friend",
    "virtual", "public", "private", "protected", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t",
    "uint16_t", "uint32_t", "uint64_t", "size_t", "std", "constinit", "consteval", "alignas", "this",
}
_IDENT = re.compile(r"[A-Za-z_]\w*")
_MACRO = re.compile(r"[A-Z][A-Z0-9_]*$")


# A run of characters that start nothing strip() looks for, copied whole.
_PLAIN = re.compile(r"[^#/R\"'\n]+")


def strip(text):
    """The text without comments, string and character literals or preprocessor lines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        plain = _PLAIN.match(text, i)
        if plain:
            run = plain.group()
            out.append(run)
            if not run.isspace():
                line_start = False
            i = plain.end()
            continue
        c = text[i]
        if line_start and c == "#":
            # a directive, with its continuation lines
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 1
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
            continue
        if c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'":
            # a digit separator is no character literal
            if c == "'" and i > 0 and text[i - 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def _statement_names(head, local):
    """The names a statement at namespace scope declares, with whether they are file-local."""
    words = _IDENT.findall(head)
    if not words:
        return []
    if words[0] in ("using",):
        m = re.match(r"\s*using\s+([A-Za-z_]\w*)\s*=", head)
        if m:
            return [(m.group(1), local)]
        # a using-declaration brings the name in as if declared here
        m = re.match(r"\s*using\s+(?:typename\s+)?(?:[\w:]*::)?([A-Za-z_]\w*)\s*$", head)
        return [(m.group(1), local)] if m and m.group(1) != "namespace" else []
    if words[0] == "typedef":
        return [(words[-1], local)]
    if words[0] in ("template",):
        # a template's parameters are not its name
        depth, k = 0, head.find("<")
        while k < len(head):
            if head[k] == "<":
                depth += 1
            elif head[k] == ">":
                depth -= 1
                if depth == 0:
                    break
            k += 1
        return _statement_names(head[k + 1:], local)
    m = re.match(r"\s*(?:(?:static|inline|constexpr|const)\s+)*(struct|class|union|enum(?:\s+class|\s+struct)?)\s+"
                 r"(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)", head)
    if m:
        # a definition, not a declaration of a type defined elsewhere
        return [(m.group(2), local)] if "{" in head else []
    paren = head.find("(")
    eq = head.find("=")
    is_function = paren >= 0 and (eq < 0 or paren < eq)
    if is_function:
        before = head[:paren]
        if "operator" in before:
            return []
        names = _IDENT.findall(before)
        if not names:
            return []
        name = names[-1]
        if "::" in before.rstrip()[-(len(name) + 3):]:
            return []  # a member or a qualified name defined here
        if _MACRO.match(name) and before.strip() == name:
            # A macro used at namespace scope (a test case, an
            # instantiation): what it declares is named after its
            # arguments, and a clash of those fails to compile.
            return []
        static = words[0] == "static" or " static " in " " + before + " "
        return [(name, local or static)] if name not in _KEYWORDS else []
    # a variable: its name stands before "=", "[", "{" or the end
    m = re.match(r"(.*?)([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*(?:=|\{|$)", head.strip(), re.S)
    if not m:
        return []
    name = m.group(2)
    if name in _KEYWORDS or "::" in m.group(1).rstrip()[-2:]:
        return []
    # "int a = 1, b = 2": every declarator is a name of its own
    names = [name] + _more_declarators(head)
    if words[0] == "extern":
        return [(n, False) for n in names]
    if local or words[0] == "static":
        return [(n, True) for n in names]
    # a constant is the file's own unless a header declares it extern
    kind = KConstant if "const" in words or "constexpr" in words else False
    return [(n, kind) for n in names]


def _more_declarators(head):
    """The names of a variable statement's declarators after the first."""
    parts, depth, angle, start, typed = [], 0, 0, 0, False
    for k, c in enumerate(head):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "<" and not typed and depth == 0:
            angle += 1
        elif c == ">" and not typed and depth == 0 and angle:
            angle -= 1
        elif c == "=" and depth == 0 and angle == 0:
            typed = True  # the type is behind: a "<" now is a comparison
        elif c == "," and depth == 0 and angle == 0:
            parts.append(head[start:k])
            start = k + 1
    parts.append(head[start:])
    out = []
    for part in parts[1:]:
        m = re.match(r"\s*[*&\s]*([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*(?:=|\{|$)", part)
        if m and m.group(1) not in _KEYWORDS:
            out.append(m.group(1))
    return out


def declared_names(text):
    """(qualified name, file-local) pairs declared at namespace scope in a C++ text."""
    text = strip(text)
    names = []
    stack = []        # per open brace: ("ns", name or "") or ("other", None) or ("enum", local)
    head_start = 0
    i, n = 0, len(text)

    def at_namespace_scope():
        return all(kind == "ns" for kind, _ in stack)

    def local_now():
        return any(kind == "ns" and name == "" for kind, name in stack)

    def prefix():
        return "::".join(name for kind, name in stack if kind == "ns" and name)

    paren = 0
    while i < n:
        c = text[i]
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif paren > 0:
            pass
        elif c == "{":
            head = text[head_start:i]
            if at_namespace_scope():
                m = re.match(r"\s*(?:inline\s+)?namespace\s*([\w:]*)\s*$", head)
                if m is not None:
                    stack.append(("ns", m.group(1)))
                    head_start = i + 1
                    i += 1
                    continue
                if re.match(r'\s*extern\s*""\s*$', head):
                    stack.append(("ns", "extern"))
                    head_start = i + 1
                    i += 1
                    continue
                for name, local in _statement_names(head + "{", local_now()):
                    names.append((prefix() + "::" + name if prefix() else name, local))
                if re.match(r"\s*(?:typedef\s+)?enum\s*(?:[A-Za-z_]\w*)?\s*(?::[^{]*)?$", head):
                    stack.append(("enum", local_now()))
                    head_start = i + 1
                    i += 1
                    continue
            stack.append(("other", None))
            head_start = i + 1
        elif c == "}":
            if stack:
                kind, data = stack.pop()
                if kind == "enum":
                    body = text[head_start:i]
                    for part in body.split(","):
                        m = re.match(r"\s*([A-Za-z_]\w*)", part)
                        if m:
                            names.append((prefix() + "::" + m.group(1) if prefix() else m.group(1), True))
            head_start = i + 1
        elif c == ";":
            if at_namespace_scope():
                head = text[head_start:i]
                if not re.match(r"\s*(?:using\s+namespace|namespace\s+\w+\s*=)", head) and "(" not in head[:1]:
                    for name, local in _statement_names(head, local_now()):
                        names.append((prefix() + "::" + name if prefix() else name, local))
            head_start = i + 1
        i += 1
    return names


_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
_DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)", re.M)
_UNDEF = re.compile(r"^\s*#\s*undef\s+([A-Za-z_]\w*)", re.M)


class Project:
    """The project's headers, read once: what each declares and includes."""

    def __init__(self, root):
        self.root = root
        self.headers = {}
        self.found = {}
        self.relative = {}

    def header(self, name, near):
        folder = os.path.dirname(near)
        key = (name, folder)
        if key not in self.found:
            self.found[key] = None
            for base in (folder, self.root):
                path = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(path):
                    self.found[key] = path
                    break
        path = self.found[key]
        if path is None:
            return None
        if path not in self.headers:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            self.headers[path] = (declared_names(text), _INCLUDE.findall(text))
        return path

    def names_reached(self, source_path, text):
        """Every name the project's headers that the source includes (at any
        depth) declare at namespace scope, with the header that declares it."""
        out = {}
        todo = [(name, source_path) for name in _INCLUDE.findall(text)]
        done = set()
        while todo:
            name, near = todo.pop()
            path = self.header(name, near)
            if not path or path in done:
                continue
            done.add(path)
            names, includes = self.headers[path]
            if path not in self.relative:
                self.relative[path] = os.path.relpath(path, self.root)
            relative = self.relative[path]
            for declared, _ in names:
                out.setdefault(declared, relative)
            todo.extend((i, path) for i in includes)
        return out


def kept_macros(text):
    """The macros a source defines and does not take back: they reach the
    files after it in a batch."""
    return sorted(set(_DEFINE.findall(text)) - set(_UNDEF.findall(text)))


def using_directives(stripped):
    """The namespaces a source opens with a using-directive at file scope:
    their names reach the files after it in a batch unqualified."""
    out, depth = [], 0
    for m in re.finditer(r"[{}]|\busing\s+namespace\s+([\w:]+)\s*;", stripped):
        if m.group(0) == "{":
            depth += 1
        elif m.group(0) == "}":
            depth -= 1
        elif depth == 0:
            out.append(m.group(1).lstrip(":"))
    return out


class Group:
    """The files of one translation unit of a target, with every name a file
    joining them would meet."""

    def __init__(self, label):
        self.label = label
        self.count = 0
        self.seen, self.seen_local, self.opened_by = {}, {}, {}

    def clashes(self, root, names, stripped, reached):
        """Why the file cannot join this group (empty when it can)."""
        own = {name for name, local in names if local}
        shared = {name for name, local in names if not local}
        seen, seen_local, opened_by = self.seen, self.seen_local, self.opened_by
        why = ["%s (also %s)" % (c, seen[c]) for c in sorted(own & seen.keys())[:3]]
        why += ["%s (also %s)" % (c, seen_local[c]) for c in sorted(shared & seen_local.keys())[:3]]
        # A using-directive opens the namespace's names here too: they
        # meet the earlier files' own names.
        for space in using_directives(stripped):
            prefix = space + "::"
            opened = {n[len(prefix):] for table in (reached, seen) for n in table if n.startswith(prefix)}
            why += ["%s (also %s, opened by using namespace %s)" % (c, seen_local[c], space)
                    for c in sorted(opened & seen_local.keys())[:3]]
            # an earlier file opened another namespace with the same
            # name: unqualified, the name is ambiguous in the batch
            why += ["%s (opened by using namespace %s and %s)" % (c, space, opened_by[c])
                    for c in sorted(c for c in opened & opened_by.keys() if opened_by[c] != space)[:3]]
        return why

    def join(self, root, source, names, stripped, reached):
        self.count += 1
        for name, local in names:
            self.seen.setdefault(name, os.path.relpath(source, root))
            if local:
                self.seen_local.setdefault(name, os.path.relpath(source, root))
        # A using-directive makes the namespace's names the later files'
        # unqualified names too.
        for space in using_directives(stripped):
            prefix = space + "::"
            for table in (reached, self.seen):
                for name in [n for n in table if n.startswith(prefix)]:
                    short = name[len(prefix):]
                    self.seen.setdefault(short, "%s (through using namespace %s)" % (table[name], space))
                    self.opened_by.setdefault(short, space)


def main():
    explain = "--explain" in sys.argv
    check = None
    args = []
    for a in sys.argv[1:]:
        if a.startswith("--check="):
            check = a[len("--check="):]
        elif a != "--explain":
            args.append(a)
    listing, root = args[0], args[1]
    project = Project(root)
    targets, sizes, owners = {}, {}, {}
    with open(listing, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3:
                target, size, source = fields
                targets.setdefault(target, []).append(source)
                sizes[target] = max(1, int(size))
                owners.setdefault(source, set()).add(target)
    # Each file's group, "" for a file built on its own, and why.
    placed = []
    for target, sources in targets.items():
        # Every name a file may meet in any group: those of the headers any
        # file of the target includes.
        reached, texts, own_headers = {}, {}, {}
        for source in sources:
            try:
                with open(source, encoding="utf-8", errors="replace") as f:
                    texts[source] = f.read()
            except OSError:
                continue
            own_headers[source] = project.names_reached(source, texts[source])
            for name, header in own_headers[source].items():
                reached.setdefault(name, header)
        groups = []
        for source in sources:
            if source not in texts:
                continue
            # A file of several targets has one group label for all of them
            # (a source's properties are its folder's): it is built on its
            # own in each.
            if len(owners[source]) > 1:
                placed.append((source, target, "", "in %d targets" % len(owners[source])))
                continue
            text = texts[source]
            stripped = strip(text)
            names = [(name, local if local != KConstant else name not in own_headers[source])
                     for name, local in declared_names(text)]
            own = {name for name, local in names if local}
            # What no group can take: a name of the file's own that a header
            # of the target declares, a macro left behind.
            why = ["%s (declared in %s)" % (c, reached[c]) for c in sorted(own & reached.keys())[:3]]
            macros = kept_macros(text)
            if macros:
                why.append("defines " + ", ".join(macros[:3]))
            if why:
                placed.append((source, target, "", ", ".join(why)))
                continue
            # The first group it meets nothing in, or a new one.
            first_why = []
            for group in groups:
                if group.count >= sizes[target]:
                    continue
                clash = group.clashes(root, names, stripped, reached)
                if not clash:
                    break
                first_why = first_why or clash
            else:
                group = Group("g%d" % len(groups))
                groups.append(group)
            group.join(root, source, names, stripped, reached)
            placed.append((source, target, group.label, ", ".join(first_why)))
    lines = ["%s\t%s\t%s" % (source, target, label) for source, target, label, _ in placed]
    if check is not None:
        # The groups the build was configured with must still be those the
        # sources call for.
        with open(check, encoding="utf-8") as f:
            fields = [line.rstrip("\n").split("\t") for line in f]
        configured = {(f[0], f[1]): f[2] for f in fields if len(f) >= 3}
        wanted = {(source, target): label for source, target, label, _ in placed}
        for source, target, label, why in placed:
            if (source, target) not in configured:
                print("%s is new (%s): run cmake again" % (source, target))
            elif configured[(source, target)] != label:
                if label:
                    print("%s goes to group %s now (%s)" % (source, label, target))
                else:
                    print("%s must be built on its own now (%s): %s" % (source, target, why))
        for source, target in sorted(configured.keys() - wanted.keys()):
            print("%s is gone from the sources of %s" % (source, target))
        if configured != wanted:
            print("The sources changed since the build was configured: run cmake again.")
            return 1
        alone = sum(1 for label in wanted.values() if not label)
        print("%d files in their groups and %d built on their own, as the sources call for"
              % (len(wanted) - alone, alone))
        return 0
    for (source, target, label, why), line in zip(placed, lines):
        print("%s\t%s" % (line, why) if explain else line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
