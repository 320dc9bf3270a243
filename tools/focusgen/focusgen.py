#!/usr/bin/env python3
"""focusgen: writes Focus screen templates ("Template<N>.fba") from a readable
source. The source is plain text, one statement a line, "#" to the end of a
line a comment:

    template 10                 # starts Template10.fba (its first layout)
    layout                      # starts a further layout of the template
    control 2 button owner 5    # identifier, type (name or number), owner
      caption "Press"           # a property by name, or by code: "property 161 500"
      left 20

Types: container label graphic button slider progress checkbox input next
gauge radio list flash (or their numbers). Property names and the code each
stands for are in PROPERTIES below; a value is a decimal or 0x number, true
or false, or a text in double quotes (UTF-8, \\" and \\\\ escaped). The value's
width follows its code, as the navigator reads it. The layout of the file is
in docs/formats/focus-templates.md.

    focusgen.py SOURCE OUTPUT_FOLDER
"""

import os
import struct
import sys

TYPES = {"container": 1, "label": 2, "graphic": 3, "button": 4, "slider": 5, "progress": 6, "checkbox": 7,
         "input": 8, "next": 9, "gauge": 10, "radio": 64, "list": 80, "flash": 128}

PROPERTIES = {
    "caption": 1, "graphic": 2, "enabled": 3, "min": 4, "max": 5, "value": 6, "step": 7, "focus": 8,
    "left": 128, "top": 129, "width": 130, "height": 131, "colour": 132, "gradient": 133, "corner": 134,
    "textclass": 144, "halign": 145, "valign": 146, "textcolour": 147, "multiline": 148, "autoscale": 149,
    "gaugetype": 150, "reverse": 151, "style": 153, "startangle": 154, "endangle": 155, "thickness": 156,
    "overflow": 157, "level": 160, "initialdelay": 161, "repeatdelay": 162, "flowup": 163, "flowdown": 164,
    "flowleft": 165, "flowright": 166, "lockright": 167, "lockleft": 168, "forcevisible": 175,
}

TEXT = {1}
BOOL = {3, 148, 151, 175}
I16 = {4, 5, 6, 128, 129}
U16 = {2, 7, 130, 131, 154, 155, 161, 162}
U32 = {132, 147}


class SourceError(Exception):
    pass


def encode_value(code, word, where):
    if code in TEXT:
        if len(word) < 2 or word[0] != '"' or word[-1] != '"':
            raise SourceError("%s: property %d takes a text in double quotes" % (where, code))
        body = word[1:-1].replace('\\"', '"').replace("\\\\", "\\").encode("utf-8")
        if len(body) > 255:
            raise SourceError("%s: a text of at most 255 bytes" % where)
        return body
    if word in ("true", "false"):
        number = 1 if word == "true" else 0
    else:
        try:
            number = int(word, 0)
        except ValueError:
            raise SourceError("%s: %r is no number" % (where, word))
    try:
        if code in BOOL:
            return struct.pack("<B", number)
        if code in I16:
            return struct.pack("<h", number)
        if code in U16:
            return struct.pack("<H", number)
        if code in U32:
            return struct.pack("<I", number)
        return struct.pack("<B", number)
    except struct.error:
        raise SourceError("%s: %d does not fit property %d" % (where, number, code))


def split_words(line):
    words, at = [], 0
    while at < len(line):
        if line[at].isspace():
            at += 1
            continue
        if line[at] == "#":
            break
        if line[at] == '"':
            end = at + 1
            while end < len(line) and line[end] != '"':
                end += 2 if line[end] == "\\" else 1
            words.append(line[at:end + 1])
            at = end + 1
            continue
        end = at
        while end < len(line) and not line[end].isspace():
            end += 1
        words.append(line[at:end])
        at = end
    return words


def parse(text, name="source"):
    """{template number: [layout, ...]}, a layout a list of controls
    (identifier, type, owner, [(code, bytes)])."""
    templates, layout, control = {}, None, None
    for number, line in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (name, number)
        words = split_words(line)
        if not words:
            continue
        if words[0] == "template":
            if len(words) != 2:
                raise SourceError("%s: template <number>" % where)
            t = int(words[1], 0)
            if t in templates:
                raise SourceError("%s: template %d twice" % (where, t))
            templates[t] = [[]]
            layout, control = templates[t][0], None
        elif words[0] == "layout":
            if layout is None:
                raise SourceError("%s: a layout outside a template" % where)
            current = next(t for t in templates.values() if t[-1] is layout)
            current.append([])
            layout, control = current[-1], None
        elif words[0] == "control":
            if layout is None or len(words) != 5 or words[3] != "owner":
                raise SourceError("%s: control <id> <type> owner <client> inside a template" % where)
            kind = TYPES.get(words[2])
            if kind is None:
                kind = int(words[2], 0)
            control = (int(words[1], 0), kind, int(words[4], 0), [])
            layout.append(control)
        else:
            if control is None:
                raise SourceError("%s: a property outside a control" % where)
            if words[0] == "property":
                if len(words) != 3:
                    raise SourceError("%s: property <code> <value>" % where)
                code = int(words[1], 0)
                word = words[2]
            else:
                if words[0] not in PROPERTIES or len(words) != 2:
                    raise SourceError("%s: unknown property line %r" % (where, line.strip()))
                code, word = PROPERTIES[words[0]], words[1]
            control[3].append((code, encode_value(code, word, where)))
    for t, layouts in templates.items():
        if len(layouts) > 16:
            raise SourceError("template %d: %d layouts, at most 16" % (t, len(layouts)))
        for controls in layouts:
            if len(controls) > 255:
                raise SourceError("template %d: more than 255 controls in a layout" % t)
    return templates


def write_template(layouts):
    """The template file: header, layout table, the control records of each
    layout, every property header, every value."""
    table_at = 12
    controls_at = table_at + 8 + 8 * len(layouts)
    out = bytearray(b"FOCUSTPL" + struct.pack("<I", table_at))
    out += struct.pack("<BBB5x", 0, 0, len(layouts))
    at = controls_at
    for controls in layouts:
        out += struct.pack("<BBHI", 0, len(controls), 0, at)
        at += 12 * len(controls)
    for controls in layouts:
        for ident, kind, owner, props in controls:
            out += struct.pack("<BBBBBBHI", ident, 0, 0, kind, owner, len(props), 0, 0)
    for controls in layouts:
        for _, _, _, props in controls:
            for code, value in props:
                out += struct.pack("<BB6x", code, len(value))
    for controls in layouts:
        for _, _, _, props in controls:
            for _, value in props:
                out += value
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            templates = parse(f.read(), argv[1])
    except (OSError, SourceError, ValueError) as error:
        print("focusgen: %s" % error, file=sys.stderr)
        return 1
    os.makedirs(argv[2], exist_ok=True)
    for number, layouts in sorted(templates.items()):
        with open(os.path.join(argv[2], "Template%d.fba" % number), "wb") as f:
            f.write(write_template(layouts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
