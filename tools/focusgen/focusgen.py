#!/usr/bin/env python3
"""focusgen: writes Focus screen templates ("Template<N>.fba") and the Focus
resource pack ("data_focus.chk", the images the templates name) from a
readable source. The source is plain text, one statement a line, "#" to the end of a
line a comment:

    template 10                 # starts Template10.fba (its first layout)
    layout                      # starts a further layout of the template
    control 2 button owner 5    # identifier, type (name or number), owner
      caption "Press"           # a property by name, or by code: "property 161 500"
      left 20

An image of the resource pack is drawn in the source as rows of characters,
each character a colour its "key" line gives:

    image 500 24 16             # Focus image number, width, height
      key . 0x203048            # a character and its 0xRRGGBB colour
      key o 0xFFC000
      row "....oooooooo...."    # one row per line, exactly width characters

Types: container label graphic button slider progress checkbox input next
gauge radio list flash (or their numbers). Property names and the code each
stands for are in PROPERTIES below; a value is a decimal or 0x number, true
or false, or a text in double quotes (UTF-8, \\" and \\\\ escaped). The value's
width follows its code, as the navigator reads it. The layout of the file is
in docs/formats/focus-templates.md.

The pack's texts, which a caption names as "\\x<number>", are given per
language (the settings' language index: 0 English (UK), 3 French, ...):

    texts 0                     # the Focus texts of language 0
      text 1000 "A screen"      # text number, its text (UTF-8 in the source)
    texts 3
      text 1000 "Un écran"

Every language gives the same text numbers; a text number is not an image
number; a text holds only characters of the navigator's 8-bit set (Latin-1
but for four places that hold the euro sign and three Polish and Turkish
letters).

With --pack, the images go into a resource pack written by the pack writer
(tools/packwriter): group 0 holds the information item whose entries give
each image number its place (number, 1, index) and each text number its
index in the string tables (number, 0, index), group 1 the images as 16-bit
sprites in the order of their numbers, group 4 + L the string table of
language L (version 2, the count, the NUL-ended 8-bit texts in the order of
their numbers). Every image a template names (property "graphic") must then
be drawn in the source: a template whose images the pack would lack is
refused.

    focusgen.py SOURCE OUTPUT_FOLDER [--pack PACK_FILE --packwriter PACKWRITER]
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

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


class Image:
    def __init__(self, number, width, height, where):
        self.number, self.width, self.height, self.where = number, width, height, where
        self.keys, self.rows = {}, []

    def pixels(self):
        """RGB565 little-endian, row by row."""
        if len(self.rows) != self.height:
            raise SourceError("%s: image %d has %d rows, not %d" % (self.where, self.number, len(self.rows),
                                                                    self.height))
        out = bytearray()
        for row in self.rows:
            for char in row:
                rgb = self.keys[char]
                out += struct.pack("<H", (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F))
        return bytes(out)


def parse_images(text, name="source"):
    """{image number: Image} of the source's image statements."""
    images, image = {}, None
    for number, line in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (name, number)
        words = split_words(line)
        if not words:
            continue
        if words[0] == "image":
            if len(words) != 4:
                raise SourceError("%s: image <number> <width> <height>" % where)
            n, w, h = (int(x, 0) for x in words[1:])
            if not (0 < n < 65536) or not (0 < w <= 255) or not (0 < h <= 255):
                raise SourceError("%s: image numbers 1 to 65535, sides 1 to 255" % where)
            if n in images:
                raise SourceError("%s: image %d twice" % (where, n))
            image = images[n] = Image(n, w, h, where)
        elif words[0] in ("template", "layout", "control", "texts"):
            image = None
        elif image is not None and words[0] == "key":
            if len(words) != 3 or len(words[1]) != 1:
                raise SourceError("%s: key <character> <0xRRGGBB>" % where)
            image.keys[words[1]] = int(words[2], 0) & 0xFFFFFF
        elif image is not None and words[0] == "row":
            row = words[1][1:-1] if len(words) == 2 and len(words[1]) >= 2 and words[1][0] == '"' else None
            if row is None or len(row) != image.width:
                raise SourceError("%s: row \"...\" of %d characters" % (where, image.width))
            unknown = sorted(set(row) - set(image.keys))
            if unknown:
                raise SourceError("%s: no key for %r" % (where, "".join(unknown)))
            image.rows.append(row)
    return images


# Code points the navigator's 8-bit text holds at other places than Latin-1.
EIGHT_BIT_OTHERS = {0x20AC: 0x80, 0x0131: 0xA7, 0x0141: 0xBD, 0x0142: 0xBE}


def eight_bit(text, where):
    out = bytearray()
    for char in text:
        code = ord(char)
        if code in EIGHT_BIT_OTHERS:
            out.append(EIGHT_BIT_OTHERS[code])
        elif 0 < code < 256 and code not in EIGHT_BIT_OTHERS.values():
            out.append(code)
        else:
            raise SourceError("%s: %r is no character of the navigator's 8-bit text" % (where, char))
    return bytes(out)


def parse_texts(text, name="source"):
    """{language: {text number: 8-bit bytes}} of the source's texts statements."""
    languages, current = {}, None
    for number, line in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (name, number)
        words = split_words(line)
        if not words:
            continue
        if words[0] == "texts":
            if len(words) != 2:
                raise SourceError("%s: texts <language>" % where)
            language = int(words[1], 0)
            if not 0 <= language < 30:
                raise SourceError("%s: languages 0 to 29" % where)
            if language in languages:
                raise SourceError("%s: texts of language %d twice" % (where, language))
            current = languages[language] = {}
        elif words[0] == "text" and current is not None:
            quoted = words[2] if len(words) == 3 else ""
            if len(quoted) < 2 or quoted[0] != '"' or quoted[-1] != '"':
                raise SourceError("%s: text <number> \"...\"" % where)
            t = int(words[1], 0)
            if not 0 < t < 65536:
                raise SourceError("%s: text numbers 1 to 65535" % where)
            if t in current:
                raise SourceError("%s: text %d twice" % (where, t))
            current[t] = eight_bit(quoted[1:-1].replace('\\"', '"').replace("\\\\", "\\"), where)
        elif words[0] in ("template", "layout", "control", "image"):
            current = None
        elif current is not None:
            raise SourceError("%s: only text lines in a texts block" % where)
    numbers = None
    for language, texts in sorted(languages.items()):
        if numbers is None:
            numbers = set(texts)
        elif set(texts) != numbers:
            odd = sorted(numbers ^ set(texts))[0]
            raise SourceError("text %d is not given in every language (language %d)" % (odd, language))
    return languages


def string_table(texts):
    """A language string table: version 2, the count, the texts in the order of their numbers."""
    out = bytearray(struct.pack(">BBH", 2, 0, len(texts)))
    for t in sorted(texts):
        out += texts[t] + b"\0"
    return bytes(out)


def graphics_named(templates):
    """[(template, control, image number)] of every graphic property."""
    out = []
    for t, layouts in sorted(templates.items()):
        for controls in layouts:
            for ident, _, _, props in controls:
                for code, value in props:
                    if code == 2:
                        out.append((t, ident, struct.unpack("<H", value)[0]))
    return out


def write_pack(images, pack_path, packwriter, languages=None):
    """The resource pack through the pack writer's layout."""
    languages = languages or {}
    work = tempfile.mkdtemp(prefix="focusgen.")
    try:
        numbers = sorted(images)
        text_numbers = sorted(next(iter(languages.values()))) if languages else []
        lines = ["# Written by focusgen: the Focus resource pack.", "group", "info FCS1"]
        lines += ["entry %d 1 %d" % (n, k) for k, n in enumerate(numbers)]
        lines += ["entry %d 0 %d" % (t, k) for k, t in enumerate(text_numbers)]
        lines.append("group")
        for n in numbers:
            image = images[n]
            name = "image%d.px" % n
            with open(os.path.join(work, name), "wb") as f:
                f.write(image.pixels())
            lines.append("sprite 8 %d %d %s" % (image.width, image.height, name))
        # Groups 2 and 3 are empty; group 4 + L holds language L's table.
        last = max(languages) + 4 if languages else 1
        for group in range(2, last + 1):
            lines.append("group")
            language = group - 4
            if language in languages:
                name = "texts%d.lng" % language
                with open(os.path.join(work, name), "wb") as f:
                    f.write(string_table(languages[language]))
                lines.append("raw %s" % name)
        layout = os.path.join(work, "data_focus.layout")
        with open(layout, "w") as f:
            f.write("\n".join(lines) + "\n")
        result = subprocess.run([packwriter, layout, pack_path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        if result.returncode != 0:
            raise SourceError("the pack writer failed: %s" % result.stdout.strip())
    finally:
        shutil.rmtree(work, ignore_errors=True)


def parse(text, name="source"):
    """{template number: [layout, ...]}, a layout a list of controls
    (identifier, type, owner, [(code, bytes)])."""
    templates, layout, control = {}, None, None
    in_image = in_texts = False
    for number, line in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (name, number)
        words = split_words(line)
        if not words:
            continue
        if words[0] == "image":
            in_image, layout, control = True, None, None
            continue
        if in_image and words[0] in ("key", "row"):
            continue  # parse_images reads them
        in_image = False
        if words[0] == "texts":
            in_texts, layout, control = True, None, None
            continue
        if in_texts and words[0] == "text":
            continue  # parse_texts reads them
        in_texts = False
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
    args = argv[1:]
    pack = packwriter = None
    while len(args) > 2 and args[-2] in ("--pack", "--packwriter"):
        if args[-2] == "--pack":
            pack = args[-1]
        else:
            packwriter = args[-1]
        args = args[:-2]
    if len(args) != 2 or (pack is None) != (packwriter is None):
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    try:
        with open(args[0], encoding="utf-8") as f:
            text = f.read()
        templates = parse(text, args[0])
        images = parse_images(text, args[0])
        languages = parse_texts(text, args[0])
        for image in images.values():
            image.pixels()  # every row there
        both = set(images) & set(next(iter(languages.values()))) if languages else set()
        if both:
            raise SourceError("%d is both an image and a text number" % min(both))
        if pack:
            missing = [(t, c, n) for t, c, n in graphics_named(templates) if n not in images]
            if missing:
                t, c, n = missing[0]
                raise SourceError("template %d control %d names image %d, which the resource pack lacks "
                                  "(draw it with an image statement)" % (t, c, n))
    except (OSError, SourceError, ValueError) as error:
        print("focusgen: %s" % error, file=sys.stderr)
        return 1
    os.makedirs(args[1], exist_ok=True)
    for number, layouts in sorted(templates.items()):
        with open(os.path.join(args[1], "Template%d.fba" % number), "wb") as f:
            f.write(write_template(layouts))
    if pack:
        try:
            write_pack(images, pack, packwriter, languages)
        except (OSError, SourceError) as error:
            print("focusgen: %s" % error, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
