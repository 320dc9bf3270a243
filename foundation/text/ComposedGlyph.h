// Composed glyphs: how the bitmap fonts, which hold Latin-1 and a few accent
// marks, draw the Latin Extended-A letters (U+0100 to U+017F), the euro sign
// and the degree sign: a base glyph and, where needed, a second glyph (an
// accent mark or the second letter of a ligature).
#pragma once
#include <cstdint>

// Glyph codes are Latin-1 positions of the font; second is -1 for a single
// glyph. The font's marks: 171 caron or breve, 172 acute, 173 the mark below
// (ogonek, cedilla, comma), 174 macron, 175 dot above; 39 (apostrophe) is the
// caron of d, l and t; 167 the dotless i; 189 and 190 L and l with stroke.
struct TGlyphPair {
    int32_t iFirst;
    int32_t iSecond;
};

// The constant pair for U+00B0, U+0100 to U+017F and U+20AC; null otherwise.
const TGlyphPair* GlyphComposition(uint32_t aCodePoint);
