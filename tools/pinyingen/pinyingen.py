#!/usr/bin/env python3
"""Writes the syllable dictionary "pinyin_keyboard.dat" of the Chinese
keyboards from a list of syllables, tones and characters.

    pinyingen.py SYLLABLES OUTPUT

The file layout is described in docs/formats/pinyin-keyboard.md: section 0
is the PinYin trie (keys A to Z, one-word node headers), section 1 the
Zhuyin trie (37 symbols, two-word node headers). Candidates are 16-bit
characters in the system's stored form, in the order of the list.
"""
import struct
import sys

TONES = 5
INITIALS = {
    "b": "ㄅ", "p": "ㄆ", "m": "ㄇ", "f": "ㄈ", "d": "ㄉ", "t": "ㄊ", "n": "ㄋ", "l": "ㄌ",
    "g": "ㄍ", "k": "ㄎ", "h": "ㄏ", "j": "ㄐ", "q": "ㄑ", "x": "ㄒ", "zh": "ㄓ", "ch": "ㄔ",
    "sh": "ㄕ", "r": "ㄖ", "z": "ㄗ", "c": "ㄘ", "s": "ㄙ",
}
FINALS = {
    "a": "ㄚ", "o": "ㄛ", "e": "ㄜ", "ai": "ㄞ", "ei": "ㄟ", "ao": "ㄠ", "ou": "ㄡ", "an": "ㄢ",
    "en": "ㄣ", "ang": "ㄤ", "eng": "ㄥ", "er": "ㄦ", "i": "ㄧ", "ia": "ㄧㄚ", "ie": "ㄧㄝ",
    "iao": "ㄧㄠ", "iu": "ㄧㄡ", "ian": "ㄧㄢ", "in": "ㄧㄣ", "iang": "ㄧㄤ", "ing": "ㄧㄥ",
    "iong": "ㄩㄥ", "u": "ㄨ", "ua": "ㄨㄚ", "uo": "ㄨㄛ", "uai": "ㄨㄞ", "ui": "ㄨㄟ",
    "uan": "ㄨㄢ", "un": "ㄨㄣ", "uang": "ㄨㄤ", "ong": "ㄨㄥ", "v": "ㄩ", "ve": "ㄩㄝ",
    "van": "ㄩㄢ", "vn": "ㄩㄣ",
}
# Syllables spelled with y and w stand for finals without an initial.
Y_W = {
    "yi": "i", "ya": "ia", "ye": "ie", "yao": "iao", "you": "iu", "yan": "ian", "yin": "in",
    "yang": "iang", "ying": "ing", "yong": "iong", "yu": "v", "yue": "ve", "yuan": "van",
    "yun": "vn", "wu": "u", "wa": "ua", "wo": "uo", "wai": "uai", "wei": "ui", "wan": "uan",
    "wen": "un", "wang": "uang", "weng": "ueng",
}


def zhuyin(pinyin):
    """The Zhuyin spelling of a PinYin syllable (tone not included)."""
    if pinyin in Y_W:
        final = Y_W[pinyin]
        return "ㄨㄥ" if final == "ueng" else FINALS[final]
    for length in (2, 1):
        initial = pinyin[:length]
        if initial in INITIALS:
            final = pinyin[length:]
            break
    else:
        return FINALS[pinyin]
    if final == "i" and initial in ("zh", "ch", "sh", "r", "z", "c", "s"):
        return INITIALS[initial]  # the vowel is not written
    if initial in ("j", "q", "x") and final.startswith("u"):
        final = "v" + final[1:]
    if final not in FINALS:
        raise ValueError("unknown final in " + pinyin)
    return INITIALS[initial] + FINALS[final]


def stored(code_point):
    """The 16-bit stored form of a character (two base-213 digit bytes)."""
    def digit(value):
        # Digit bytes leave out the marker bytes ("!" and below, and two more).
        return value + 35 if value <= 1 else value + 36 if value <= 55 else value + 37
    if code_point < 256:
        return 0x2100 + code_point
    value = code_point if code_point <= 0x9FFF else code_point - 0x5000
    return digit(value // 213) << 8 | digit(value % 213)


def pinyin_key(ch):
    return 5 + ord(ch.upper()) - ord("A")


ZHUYIN_KEYS = [chr(c) for c in range(0x3105, 0x311A)] + ["ㄧ", "ㄨ", "ㄩ"] + [chr(c) for c in range(0x311A, 0x3127)]


def zhuyin_key(ch):
    return 5 + ZHUYIN_KEYS.index(ch)


class Node:
    def __init__(self):
        self.children = {}
        self.tones = [None] * TONES


def build_trie(entries):
    root = Node()
    for keys, tone, chars in entries:
        node = root
        for key in keys:
            node = node.children.setdefault(key, Node())
        if node.tones[tone] is not None:
            raise ValueError("syllable and tone listed twice")
        node.tones[tone] = chars
    return root


def header(node, node_format):
    tone_bits = sum(1 << t for t in range(TONES) if node.tones[t])
    mask, second = tone_bits, 0
    for key in node.children:
        if key < 32:
            mask |= 1 << key
        else:
            second |= 1 << (key - 32)
    if node_format == 4:
        if second or any(key > 30 for key in node.children):
            raise ValueError("a key beyond the one-word header")
        return struct.pack("<I", tone_bits | ((mask >> 5) << 6))
    return struct.pack("<II", mask, second)


def node_size(node, node_format):
    size = node_format + 3 * len(node.children)
    for chars in node.tones:
        if chars:
            size += (1 if len(chars) < 128 else 2) + 2 * len(chars)
    return size


def write_section(root, node_format):
    """Nodes in depth-first order; 4 bytes before the root."""
    order, offsets = [], {}
    position = 4

    def place(node):
        nonlocal position
        offsets[id(node)] = position
        order.append(node)
        position += node_size(node, node_format)
        for key in sorted(node.children):
            place(node.children[key])

    place(root)
    if position >= 1 << 24:
        raise ValueError("section beyond 24-bit offsets")
    out = bytearray(4)
    for node in order:
        out += header(node, node_format)
        for key in sorted(node.children):
            offset = offsets[id(node.children[key])]
            out += struct.pack("<HB", offset & 0xFFFF, offset >> 16)
        for chars in node.tones:
            if chars:
                count = len(chars)
                if count >= 0x8000:
                    raise ValueError("too many candidates")
                out += bytes([count]) if count < 128 else bytes([0x80 | count >> 8, count & 0xFF])
        for chars in node.tones:
            if chars:
                for ch in chars:
                    out += struct.pack("<H", stored(ord(ch)))
    assert len(out) == position
    return bytes(out)


def read_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 3 or not parts[1].isdigit() or not 1 <= int(parts[1]) <= TONES:
                raise ValueError("%s:%d: expected: syllable tone characters" % (path, number))
            syllable, tone, chars = parts[0].lower(), int(parts[1]) - 1, parts[2]
            if not syllable.isalpha() or not syllable.isascii():
                raise ValueError("%s:%d: a syllable is written in letters a to z" % (path, number))
            entries.append((syllable, tone, chars))
    return entries


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        entries = read_list(argv[1])
        pinyin = [([pinyin_key(c) for c in s], t, chars) for s, t, chars in entries]
        zhuyin_entries = [([zhuyin_key(c) for c in zhuyin(s)], t, chars) for s, t, chars in entries]
        sections = [write_section(build_trie(pinyin), 4), write_section(build_trie(zhuyin_entries), 8)]
    except ValueError as error:
        sys.stderr.write("pinyingen: %s\n" % error)
        return 1
    data = struct.pack("<I", 257) + bytes([len(sections)])
    data += b"".join(struct.pack("<I", len(s)) for s in sections) + b"".join(sections)
    temporary = argv[2] + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    import os
    os.replace(temporary, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
