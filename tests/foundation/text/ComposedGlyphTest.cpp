/*
 * Checks the lookup that gives the one or two font glyphs making up a character, first on chosen
 * pairs and then for range over U+0100 to U+017F.
 */
#include <gtest/gtest.h>

#include "foundation/text/ComposedGlyph.h"

namespace {

TEST(ComposedGlyph, Pairs) {
    struct Case { uint32_t codePoint; int32_t first, second; };
    // A second value of -1 means that one glyph is enough.
    const Case cases[] = {
        {0x0100, 'A', 174}, {0x0107, 'c', 172}, {0x010F, 'd', 39}, {0x012B, 167, 174},
        {0x0131, 167, -1},  {0x0132, 'I', 'J'}, {0x013D, 'L', 39}, {0x0141, 189, -1},
        {0x0142, 190, -1},  {0x0149, 39, 'n'},  {0x0150, 214, -1}, {0x0152, 'O', 'E'},
        {0x0165, 't', 39},  {0x0171, 252, -1},  {0x0178, 'Y', -1}, {0x017E, 'z', 171},
        {0x017F, 63, -1},   {0x00B0, 186, -1},  {0x20AC, 128, -1},
    };
    for (const Case& c : cases) {
        const TGlyphPair* p = GlyphComposition(c.codePoint);
        ASSERT_NE(p, nullptr) << c.codePoint;
        EXPECT_EQ(p->iFirst, c.first) << c.codePoint;
        EXPECT_EQ(p->iSecond, c.second) << c.codePoint;
    }
    // These lie just outside the covered code points, such as 0x00FF before 0x0100 and 0x0180
    // after 0x017F, so an off-by-one in the lookup would return a pair here.
    for (uint32_t u : {0x00FFu, 0x0180u, 0x20ABu, 0x00B1u, 0u}) EXPECT_EQ(GlyphComposition(u), nullptr) << u;
    // Every base glyph is a Latin-1 position of the font.
    for (uint32_t u = 0x100; u <= 0x17F; ++u) {
        const TGlyphPair* p = GlyphComposition(u);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->iFirst > 0 && p->iFirst < 256) << u;
        EXPECT_TRUE(p->iSecond == -1 || (p->iSecond > 0 && p->iSecond < 256)) << u;
    }
}

} // namespace
