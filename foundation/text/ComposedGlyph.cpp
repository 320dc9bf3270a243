/*
 * Looks up how a character is drawn from one or two font glyphs: a direct index into a table for
 * U+0100 to U+017F, and single constants for the degree and euro signs.
 */
#include "foundation/text/ComposedGlyph.h"

namespace {

// Since both accents share this mark, U+0114 and U+011A give the same pair, and a pair cannot be
// turned back into its character.
constexpr int32_t KCaron = 171;  // also the breve
constexpr int32_t KAcute = 172;
constexpr int32_t KBelow = 173;  // ogonek, cedilla or comma below
constexpr int32_t KMacron = 174;
constexpr int32_t KDot = 175;
// It also serves the capital L of U+013D, and stands as the first glyph, before the "n", in
// U+0149.
constexpr int32_t KApostrophe = 39;  // the caron of d, l and t
constexpr int32_t KDotlessI = 167;
// Also marks letters whose accent is not drawn: U+0108, C with circumflex, becomes a plain "C".
constexpr int32_t KNone = -1;

// U+0100 to U+017F in order.
constexpr TGlyphPair KLatinExtendedA[128] = {
    {'A', KMacron}, {'a', KMacron}, {'A', KCaron}, {'a', KCaron},          // 0100
    {'A', KBelow}, {'a', KBelow}, {'C', KAcute}, {'c', KAcute},
    {'C', KNone}, {'c', KNone}, {'C', KDot}, {'c', KDot},                  // 0108
    {'C', KCaron}, {'c', KCaron}, {'D', KCaron}, {'d', KApostrophe},
    {'D', KNone}, {'d', KNone}, {'E', KMacron}, {'e', KMacron},            // 0110
    {'E', KCaron}, {'e', KCaron}, {'E', KDot}, {'e', KDot},
    {'E', KBelow}, {'e', KBelow}, {'E', KCaron}, {'e', KCaron},            // 0118
    {'G', KNone}, {'g', KNone}, {'G', KCaron}, {'g', KCaron},
    {'G', KDot}, {'g', KDot}, {'G', KBelow}, {'g', KBelow},                // 0120
    {'H', KNone}, {'h', KNone}, {'H', KNone}, {'h', KNone},
    {'I', KNone}, {'i', KNone}, {'I', KMacron}, {KDotlessI, KMacron},      // 0128
    {'I', KCaron}, {KDotlessI, KCaron}, {'I', KBelow}, {'i', KBelow},
    {'I', KDot}, {KDotlessI, KNone}, {'I', 'J'}, {'i', 'j'},               // 0130
    {'J', KNone}, {'j', KNone}, {'K', KBelow}, {'k', KBelow},
    {'k', KNone}, {'L', KAcute}, {'l', KAcute}, {'L', KBelow},             // 0138
    {'l', KBelow}, {'L', KApostrophe}, {'l', KApostrophe}, {'L', KNone},
    {'l', KNone}, {189, KNone}, {190, KNone}, {'N', KAcute},               // 0140
    {'n', KAcute}, {'N', KBelow}, {'n', KBelow}, {'N', KCaron},
    {'n', KCaron}, {KApostrophe, 'n'}, {'N', KNone}, {'n', KNone},         // 0148
    {'O', KMacron}, {'o', KMacron}, {'O', KCaron}, {'o', KCaron},
    {214, KNone}, {246, KNone}, {'O', 'E'}, {'o', 'e'},                    // 0150
    {'R', KAcute}, {'r', KAcute}, {'R', KBelow}, {'r', KBelow},
    {'R', KCaron}, {'r', KCaron}, {'S', KAcute}, {'s', KAcute},            // 0158
    {'S', KNone}, {'s', KNone}, {'S', KBelow}, {'s', KBelow},
    {'S', KCaron}, {'s', KCaron}, {'T', KBelow}, {'t', KBelow},            // 0160
    {'T', KCaron}, {'t', KApostrophe}, {'T', KNone}, {'t', KNone},
    {'U', KNone}, {'u', KNone}, {'U', KMacron}, {'u', KMacron},            // 0168
    {'U', KCaron}, {'u', KCaron}, {'U', KNone}, {'u', KNone},
    {220, KNone}, {252, KNone}, {'U', KBelow}, {'u', KBelow},              // 0170
    {'W', KNone}, {'w', KNone}, {'Y', KNone}, {'y', KNone},
    {'Y', KNone}, {'Z', KAcute}, {'z', KAcute}, {'Z', KDot},               // 0178
    {'z', KDot}, {'Z', KCaron}, {'z', KCaron}, {63, KNone},
};

// The degree sign uses glyph 186, not the one at its own code 176.
constexpr TGlyphPair KDegree = {186, KNone};
constexpr TGlyphPair KEuro = {128, KNone};

} // namespace

// The result points to constant data that lasts as long as the program; the caller must not free
// it. Null means there is no composition for the character.
const TGlyphPair* GlyphComposition(uint32_t aCodePoint) {
    // The table has one entry per code, so entries must not be added or removed in the middle.
    // U+010F has index 15, which is "d" with the apostrophe.
    if (aCodePoint >= 0x100 && aCodePoint <= 0x17F) return &KLatinExtendedA[aCodePoint - 0x100];
    if (aCodePoint == 0xB0) return &KDegree;
    if (aCodePoint == 0x20AC) return &KEuro;
    return nullptr;
}
