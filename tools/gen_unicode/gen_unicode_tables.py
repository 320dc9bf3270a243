#!/usr/bin/env python3
"""Generates the built-in Unicode tables of the text layer.

Reads the Unicode Character Database as Debian's unicode-data package installs
it (UnicodeData.txt, DerivedAge.txt, allkeys.txt, Unihan_IRGSources.txt.bz2)
and writes one C++ source with constant arrays (declared in
foundation/text/UnicodeTables.h).

The tables describe the character repertoire of Unicode 5.0: characters (and
case mappings to characters) assigned later are left out by their age. The
primary weights of the collation element table are those of the installed
allkeys.txt, remapped by an order-preserving map that pins a few weights the
rest of the system relies on (space 0x0209, "-" 0x0222, "#" 0x0305, "0" 0x0FC6,
"A" 0x0FD0, "B" 0x0FE6, "Z" 0x1243).

It also turns compositions.txt (beside this script) into the pair table of
the composing UTF-8 conversion.

usage: gen_unicode_tables.py <unicode data folder> <output .cpp>
"""
import bz2
import os
import re
import sys
import unicodedata

MAX_AGE = (5, 0)
PAGE = 64
NO_PAGE = 0xFFFF
NO_INFO = 0xFFFFFFFF
NONE_ELEMENT = 0xFFC40000
CONTRACTION_MARK = 0xFFC20000
EXPANSION_MARK = 0xFFC10000
SPACE_ELEMENT = 0x02091102  # "#" and "-" sort as space

CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No",
              "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So",
              "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co"]

# Source character -> the primary weight it must get.
PINNED_WEIGHTS = [(0x20, 0x0209), (0x2D, 0x0222), (0x23, 0x0305), (0x30, 0x0FC6),
                  (0x41, 0x0FD0), (0x42, 0x0FE6), (0x5A, 0x1243)]
IMPLICIT_BASE = 0xFB40


def digit_byte(d):
    return d + 35 if d <= 1 else (d + 36 if d <= 55 else d + 37)


def storable(u):
    return u <= 0x9FFF or 0xF000 <= u <= 0xFFFF


def encode_wide(u):
    """The 16-bit character code of a code point (0x2100 + U below 256)."""
    if u < 256:
        return 0x2100 + u
    v = u if u <= 0x9FFF else u - 0x5000
    return digit_byte(v // 213) * 256 + digit_byte(v % 213)


def result_code(u):
    """A character code as the tables store results: raw byte below 256."""
    return u if u < 256 else encode_wide(u)


def read_ages(folder):
    ages = {}
    with open(os.path.join(folder, "DerivedAge.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            rng, age = [x.strip() for x in line.split(";")]
            age = tuple(int(x) for x in age.split("."))
            lo, _, hi = rng.partition("..")
            lo = int(lo, 16)
            hi = int(hi, 16) if hi else lo
            for u in range(lo, min(hi, 0xFFFF) + 1):
                ages[u] = age
    return ages


def read_unicode_data(folder, ages):
    chars = {}  # u -> (category, decomposition list, upper, lower)
    first = None
    with open(os.path.join(folder, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            u = int(fields[0], 16)
            if u > 0xFFFF:
                break
            name, cat, decomp = fields[1], fields[2], fields[5]
            upper = int(fields[12], 16) if fields[12] else None
            lower = int(fields[13], 16) if fields[13] else None
            canon = []
            if decomp and not decomp.startswith("<"):
                canon = [int(x, 16) for x in decomp.split()]
            if name.endswith(", First>"):
                first = u
                continue
            if name.endswith(", Last>"):
                for x in range(first, u + 1):
                    chars[x] = (cat, [], None, None)
                continue
            chars[u] = (cat, canon, upper, lower)
    # Keep the repertoire (and the mappings) of the target version.
    def known(u):
        return u in chars and ages.get(u, (99,)) <= MAX_AGE
    result = {}
    for u, (cat, canon, upper, lower) in chars.items():
        if not known(u):
            continue
        if upper is not None and not (known(upper) and storable(upper)):
            upper = None
        if lower is not None and not (known(lower) and storable(lower)):
            lower = None
        result[u] = (cat, canon, upper, lower)
    return result


def covered_pages():
    pages = set(range(0, 4)) | set(range(0x2100 // PAGE, 0x2200 // PAGE))
    for u in list(range(0x100, 0xA00)) + list(range(0x1DC0, 0x2190)) + [0x4E00]:
        pages.add(encode_wide(u) // PAGE)
    return sorted(pages)


def code_points_of_page(page):
    """Maps each character code of a page to its code point (None: no character)."""
    out = []
    for code in range(page * PAGE, page * PAGE + PAGE):
        if code < 256:
            out.append(code)  # raw 8-bit code, read as Latin-1
        elif 0x2100 <= code < 0x2200:
            out.append(code - 0x2100)
        else:
            out.append(None)
    return out


def build_code_map():
    """Character code -> code point for every code of U+0100 .. U+FFFF."""
    m = {}
    for u in range(0x100, 0x10000):
        if storable(u):
            m[encode_wide(u)] = u
    return m


def full_decomposition(u, chars):
    cat, canon, _, _ = chars.get(u, (None, [], None, None))
    if not canon:
        return [u]
    out = []
    for x in canon:
        out.extend(full_decomposition(x, chars))
    return out


def collation_fold(u, chars):
    """Base letter: canonical decomposition without non-spacing marks, then upper case."""
    if u not in chars:
        return u
    parts = [x for x in full_decomposition(u, chars) if chars.get(x, ("",))[0] != "Mn"]
    if len(parts) != 1:
        return u
    base = parts[0]
    upper = chars[base][2] if base in chars else None
    return upper if upper is not None else base


def read_allkeys(folder):
    keys = {}
    rx = re.compile(r"\[[.*]([0-9A-F]+)\.[0-9A-F]+\.[0-9A-F]+\]")
    with open(os.path.join(folder, "allkeys.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line[0] in "#@":
                continue
            cps, rest = line.split(";", 1)
            cps = tuple(int(x, 16) for x in cps.split())
            keys[cps] = [int(p, 16) for p in rx.findall(rest.split("#")[0])]
    return keys


def read_strokes(folder):
    strokes = {}
    path = os.path.join(folder, "Unihan_IRGSources.txt.bz2")
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if "\tkTotalStrokes\t" not in line:
                continue
            cp, _, value = line.rstrip("\n").split("\t")
            u = int(cp[2:], 16)
            if 0x4E00 <= u <= 0x9FA5:
                strokes[u] = int(value.split()[0])
    missing = [u for u in range(0x4E00, 0x9FA6) if u not in strokes]
    if missing:
        sys.exit("no stroke count for %d ideographs, e.g. U+%04X" % (len(missing), missing[0]))
    return strokes


def read_compositions(path):
    """(first, second) -> composed, from compositions.txt; a lone base takes
    the canonical composition (NFC) of base and mark."""
    pairs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            mark, _, items = line.partition(":")
            mark = int(mark, 16)
            for item in items.split():
                base, _, result = item.partition("=")
                if len(base) != 1 or len(result) > 1:
                    sys.exit("bad composition item %r" % item)
                key = (ord(base), mark)
                if result:
                    pairs[key] = ord(result)
                else:
                    composed = unicodedata.normalize("NFC", base + chr(mark))
                    if len(composed) != 1:
                        sys.exit("no canonical composition of U+%04X U+%04X" % key)
                    pairs[key] = ord(composed)
    return pairs


def weight_map(used, pins):
    """Order-preserving map of the used primary weights that hits the pins."""
    pins = sorted(pins)
    mapping = {}
    for s, t in pins:
        mapping[s] = t
    below = sorted(p for p in used if p < pins[0][0])
    if len(below) >= pins[0][1]:
        sys.exit("too many weights below the first pinned weight")
    for i, p in enumerate(below):
        mapping[p] = i + 1
    for (s1, t1), (s2, t2) in zip(pins, pins[1:]):
        between = sorted(p for p in used if s1 < p < s2)
        room = t2 - t1
        if len(between) + 1 > room:
            sys.exit("cannot fit %d weights between 0x%04X and 0x%04X" % (len(between), t1, t2))
        for i, p in enumerate(between):
            mapping[p] = t1 + (i + 1) * room // (len(between) + 1)
    s_last, t_last = pins[-1]
    above = sorted(p for p in used if p > s_last)
    shift = s_last - t_last
    if above and above[-1] - shift >= IMPLICIT_BASE:
        for i, p in enumerate(above):
            mapping[p] = t_last + i + 1
    else:
        for p in above:
            mapping[p] = p - shift
    if above and max(mapping[p] for p in above) >= IMPLICIT_BASE:
        sys.exit("explicit weights reach the implicit weights")
    return mapping


class Writer:
    def __init__(self):
        self.parts = []

    def array(self, ctype, name, values, fmt, per_line=12, size=None):
        self.parts.append("const %s %s[%s] = {\n" % (ctype, name, "" if size is None else size))
        for i in range(0, len(values), per_line):
            self.parts.append("    " + ", ".join(fmt % v for v in values[i:i + per_line]) + ",\n")
        self.parts.append("};\n")

    def line(self, text):
        self.parts.append(text + "\n")

    def text(self):
        return "".join(self.parts)


def paged(pages, values_of_page, identity_of_page, fmt_type, name, writer, fmt):
    """Writes a 1,024-slot page index and the data of the pages that exist."""
    index = [NO_PAGE] * 1024
    data = []
    for page in pages:
        values = values_of_page(page)
        if identity_of_page is not None and values == identity_of_page(page):
            continue
        index[page] = len(data) // PAGE
        data.extend(values)
    writer.array("uint16_t", name + "Page", index, "0x%04X", 16, 1024)
    writer.array(fmt_type, name + "Data", data, fmt, 8 if fmt_type == "uint32_t" else 12)


def main():
    folder, out_path = sys.argv[1], sys.argv[2]
    ages = read_ages(folder)
    chars = read_unicode_data(folder, ages)
    keys = read_allkeys(folder)
    strokes = read_strokes(folder)
    code_map = build_code_map()
    pages = covered_pages()

    def point_of(code):
        if code < 256:
            return code
        if 0x2100 <= code < 0x2200:
            return code - 0x2100
        return code_map.get(code)

    # Only U+4E00 has an entry of its own on its page: the other ideographs
    # share it through the range rule of the lookup.
    cjk_page = encode_wide(0x4E00) // PAGE

    def in_table(code, u):
        if u is None or u not in chars:
            return False
        if code // PAGE == cjk_page:
            return u == 0x4E00
        return True

    # ---- character information and case pairs
    pairs = []
    pair_index = {}
    info_pages = {}
    for page in pages:
        values = []
        for code in range(page * PAGE, page * PAGE + PAGE):
            u = point_of(code)
            if not in_table(code, u):
                values.append(NO_INFO)
                continue
            cat, _, upper, lower = chars[u]
            entry = CATEGORIES.index(cat) << 16 if cat in CATEGORIES else 29 << 16
            if upper is not None or lower is not None:
                pair = (result_code(upper) if upper is not None else 0xFFFF,
                        result_code(lower) if lower is not None else 0xFFFF)
                if pair not in pair_index:
                    pair_index[pair] = len(pairs)
                    pairs.append(pair)
                entry |= 0x80000000 | pair_index[pair]
            values.append(entry)
        info_pages[page] = values

    # ---- collation fold
    fold_pages = {}
    for page in pages:
        values = []
        for code in range(page * PAGE, page * PAGE + PAGE):
            u = point_of(code)
            if not in_table(code, u):
                values.append(code)
                continue
            f = collation_fold(u, chars)
            values.append(result_code(f) if storable(f) else code)
        fold_pages[page] = values

    # ---- collation elements, expansions and contractions
    def known(u):
        return u in chars

    def primaries(cps):
        return [p for p in keys[cps] if p != 0]

    starters = {}
    for cps in keys:
        if len(cps) > 1 and len(cps) <= 3 and all(known(x) and storable(x) for x in cps):
            starters.setdefault(cps[0], []).append(cps)

    raw_elements = {}  # code -> list of raw primaries, or ("c", u)
    used = set()
    for page in pages:
        for code in range(page * PAGE, page * PAGE + PAGE):
            u = point_of(code)
            if not in_table(code, u) or (u,) not in keys:
                continue
            raw_elements[code] = u
            used.update(primaries((u,)))
            for cps in starters.get(u, []):
                used.update(primaries(cps))
    pins = []
    for u, t in PINNED_WEIGHTS:
        ps = primaries((u,))
        if len(ps) != 1:
            sys.exit("U+%04X has no single primary weight" % u)
        pins.append((ps[0], t))
    wmap = weight_map(used, pins)

    expansions = []
    contractions = []

    def element_for(ps):
        ps = [wmap[p] for p in ps]
        if not ps:
            return 0
        if len(ps) == 1:
            return ps[0] << 16
        index = len(expansions)
        if index > 0xFFFF:
            sys.exit("expansion table too large")
        expansions.append(len(ps))
        expansions.extend(p << 16 for p in ps)
        return EXPANSION_MARK | index

    element_of_point = {}
    for u in sorted(set(raw_elements.values())):
        own = element_for(primaries((u,)))
        if u in starters:
            index = len(contractions)
            contractions.append((own, 1, [result_code(u), 0, 0]))
            for cps in sorted(starters[u]):
                key = [result_code(x) for x in cps] + [0] * (3 - len(cps))
                contractions.append((element_for(primaries(cps)), len(cps), key))
            element_of_point[u] = CONTRACTION_MARK | index
        else:
            element_of_point[u] = own
    for u in (0x23, 0x2D):
        element_of_point[u] = SPACE_ELEMENT

    element_pages = {}
    for page in pages:
        values = []
        for code in range(page * PAGE, page * PAGE + PAGE):
            u = raw_elements.get(code)
            values.append(NONE_ELEMENT if u is None else element_of_point[u])
        element_pages[page] = values

    # ---- checks of the values the rest of the system relies on
    def element_code(code):
        return element_pages[code // PAGE][code % PAGE]
    expect = {0x20: 0x0209, 0x30: 0x0FC6, 0x41: 0x0FD0, 0x42: 0x0FE6, 0x5A: 0x1243}
    for c, w in expect.items():
        e = element_code(c)
        if e >> 16 != w:
            sys.exit("weight of U+%04X is 0x%08X" % (c, e))

    w = Writer()
    w.line("// Generated by tools/gen_unicode/gen_unicode_tables.py from the Unicode")
    w.line("// Character Database installed on the build machine. Do not edit.")
    w.line('#include "foundation/text/UnicodeTables.h"')
    w.line("")
    w.line("namespace unicode_tables {")
    w.line("")
    paged(pages, lambda p: info_pages[p], None, "uint32_t", "KCharInfo", w, "0x%08X")
    w.array("uint16_t", "KCasePairs", [x for p in pairs for x in p], "0x%04X", 12)
    w.line("const int32_t KCasePairCount = %d;" % len(pairs))
    paged(pages, lambda p: fold_pages[p], lambda p: list(range(p * PAGE, p * PAGE + PAGE)),
          "uint16_t", "KFold", w, "0x%04X")
    paged(pages, lambda p: element_pages[p], lambda p: [NONE_ELEMENT] * PAGE,
          "uint32_t", "KElement", w, "0x%08X")
    w.array("uint32_t", "KExpansions", expansions or [0], "0x%08X", 8)
    w.line("const TContraction KContractions[] = {")
    for e, n, key in contractions:
        w.line("    {0x%08X, %d, {0x%04X, 0x%04X, 0x%04X}}," % (e, n, key[0], key[1], key[2]))
    w.line("};")
    w.line("const int32_t KContractionCount = %d;" % len(contractions))
    w.array("uint8_t", "KStrokeCounts", [strokes[u] for u in range(0x4E00, 0x9FA6)], "%d", 24,
            "KStrokeCountSize")
    compositions = read_compositions(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  "compositions.txt"))
    w.line("const TComposition KCompositions[] = {")
    for (a, b), c in sorted(compositions.items()):
        w.line("    {0x%04X, 0x%04X, 0x%04X}," % (a, b, c))
    w.line("};")
    w.line("const int32_t KCompositionCount = %d;" % len(compositions))
    w.line("")
    w.line("} // namespace unicode_tables")

    tmp = out_path + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(w.text())
    os.replace(tmp, out_path)


if __name__ == "__main__":
    main()
