// The outline font engine: the 2,000-slot glyph cache (collisions, codes
// that fail once and are not tried again), the face closed after more than
// 200 hits in a row and opened again for a new code, the blank advance rule,
// metrics, and the sprite frame buffer. DejaVu Sans stands in for the outline
// font where any font serves; the demo data's CJK font where Chinese is needed.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/OutlineFont.h"
#include "tests/graphics/FontTestSupport.h"

using namespace fonttest;

namespace {

Tbuf<512> PathOf(const std::string& aPath) { return Tbuf<512>(aPath.c_str()); }

// A cache whose renders are counted; one chosen code cannot be rendered.
class CCountingFont : public CBitmappedFont {
public:
    bool RenderGlyph(uint32_t aCode, TCachedGlyph&) override {
        ++iRenders;
        if (aCode == iFailing) return false;
        const uint8_t bits[2] = {0x80, 0x40};
        return StoreGlyph(aCode, 2, 2, 1, 2 * int32_t(aCode % 7) + 1, -3, 0, 2, bits);
    }
    int32_t GetMetric(int32_t) override { return 0; }
    int32_t iRenders = 0;
    uint32_t iFailing = 0;
};

TEST(GlyphCacheTest, CodesOfOneSlotReplaceEachOtherAndFailuresAreRemembered) {
    std::unique_ptr<CCountingFont> font(new CCountingFont());
    const TCachedGlyph& a = font->GlyphEntry(65);
    EXPECT_EQ(font->iRenders, 1);
    EXPECT_EQ(a.iCode, 65u);
    EXPECT_EQ(a.iHalfAdvance, (2 * (65 % 7) + 1) / 2);  // halved, toward zero
    EXPECT_EQ(a.iAscent, 1);                            // a negative ascent is stored as 1
    font->GlyphEntry(65);
    EXPECT_EQ(font->iRenders, 1);  // a hit
    // 2,065 shares 65's slot: asking in turn renders each time.
    for (uint32_t code : {2065u, 65u, 2065u, 65u}) {
        EXPECT_EQ(font->GlyphEntry(code).iCode, code);
    }
    EXPECT_EQ(font->iRenders, 5);
    EXPECT_EQ(font->SlotOf(0xFFFFFFFFu), int32_t(0xFFFFFFFFu % 2000));
    // A code that cannot be rendered gets the blank entry, once and for all.
    font->iFailing = 77;
    EXPECT_EQ(&font->GlyphEntry(77), &font->Blank());
    EXPECT_EQ(&font->GlyphEntry(77), &font->Blank());
    EXPECT_EQ(font->iRenders, 6);
    EXPECT_EQ(font->FailedCount(), 1);
    EXPECT_EQ(font->Advance(77), font->Blank().iHalfAdvance);
}

TEST(GlyphCacheTest, AFontFileThatCannotBeOpenedGivesNoFont) {
    EXPECT_EQ(CreateCachedFreeTypeFont(PathOf(DemoData("no such font.ttf")), 24), nullptr);
    EXPECT_EQ(CreateCachedFreeTypeFont(PathOf(DemoData("data.chk")), 24), nullptr);  // not a font
    EXPECT_EQ(CFreeTypeManager::Instance().Users(), 0);  // the library went with the last face
}

TEST(GlyphCacheTest, TheFaceClosesAfter202HitsAndOpensAgainForANewCode) {
    std::unique_ptr<CCachedFreeTypeFont> font(CreateCachedFreeTypeFont(PathOf(DejaVu("DejaVuSans.ttf")), 24));
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->FaceOpen());  // opened only when a glyph is needed
    ASSERT_NE(font->GlyphEntry('A').iBits, nullptr);
    EXPECT_TRUE(font->FaceOpen());
    for (int32_t hit = 1; hit <= 201; ++hit) font->GlyphEntry('A');
    EXPECT_TRUE(font->FaceOpen());
    font->GlyphEntry('A');  // the 202nd hit
    EXPECT_FALSE(font->FaceOpen());
    // Cached glyphs serve with the face closed ...
    EXPECT_NE(font->GlyphEntry('A').iBits, nullptr);
    EXPECT_EQ(font->FaceOpens(), 1);
    // ... and a new code opens it again.
    EXPECT_NE(font->GlyphEntry('B').iBits, nullptr);
    EXPECT_TRUE(font->FaceOpen());
    EXPECT_EQ(font->FaceOpens(), 2);
    font->Flush();
    EXPECT_FALSE(font->FaceOpen());
}

TEST(GlyphCacheTest, ChineseCharactersOfOneSlotAreRenderedInTurn) {
    std::unique_ptr<CCachedFreeTypeFont> font(CreateCachedFreeTypeFont(PathOf(DemoData("chinese3.ttf")), 40));
    ASSERT_NE(font, nullptr);
    // U+4E00 and U+55D0 lie 2,000 apart: each request renders (the hit
    // counter starts again at 0), a repeated one is a hit.
    for (uint32_t code : {0x4E00u, 0x55D0u, 0x4E00u, 0x55D0u}) {
        const TCachedGlyph& entry = font->GlyphEntry(code);
        EXPECT_EQ(entry.iCode, code);
        EXPECT_NE(entry.iBits, nullptr);
        EXPECT_EQ(font->Hits(), 0);
    }
    font->GlyphEntry(0x55D0);
    EXPECT_EQ(font->Hits(), 1);
}

// The blank advance: half of the "M" advance, less 2 above 4, halved.
TEST(GlyphCacheTest, BlankAdvanceFollowsTheAdvanceOfM) {
    const Tbuf<512> path = PathOf(DejaVu("DejaVuSans.ttf"));
    const struct {
        int32_t iAdvanceOfM;
        int32_t iBlank;
    } cases[] = {{40, 9}, {9, 2}};
    for (const auto& c : cases) {
        int32_t size = 0;
        for (int32_t s = 4; s < 100 && !size; ++s) {
            CFreeTypeFont face(path, s, false);
            if (face.Advance('M') == c.iAdvanceOfM) size = s;
        }
        ASSERT_NE(size, 0) << "no size gives an M of " << c.iAdvanceOfM;
        std::unique_ptr<CCachedFreeTypeFont> font(CreateCachedFreeTypeFont(path, size));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Blank().iHalfAdvance, 4);  // before the face is first opened
        ASSERT_TRUE(font->EnsureFace());
        EXPECT_EQ(font->Blank().iHalfAdvance, c.iBlank) << c.iAdvanceOfM;
        // A code the font lacks (DejaVu has no Chinese) and a space: blank.
        EXPECT_EQ(&font->GlyphEntry(0x4E2D), &font->Blank());
        EXPECT_EQ(font->Advance(' '), c.iBlank);
        EXPECT_EQ(font->FailedCount(), 2);
    }
}

TEST(OutlineFontTest, MetricsAndEmptyTexts) {
    CFreeTypeFont face(PathOf(DejaVu("DejaVuSans.ttf")), 24, true);
    ASSERT_TRUE(face.Valid());
    EXPECT_GT(face.GetMetric(MFont::EMetricLineHeight), 24);
    EXPECT_GT(face.GetMetric(MFont::EMetricAscender), 0);
    EXPECT_LT(face.GetMetric(MFont::EMetricDescender), 0);
    EXPECT_GE(face.GetMetric(MFont::EMetricMaxAdvance), face.Advance('M'));
    EXPECT_EQ(face.GetMetric(7), 0);
    const uint32_t codes[] = {'A', 'V', 'a', 0};
    EXPECT_EQ(CodeStringLength(codes), 3);
    EXPECT_EQ(face.TextWidth("AVa"), face.TextWidth(codes));
    EXPECT_EQ(face.TextAscent("AVa"), face.GlyphAscent('A'));
    std::unique_ptr<CSpriteFrameBuffer> target(CSpriteFrameBuffer::New(40, 30));
    ASSERT_NE(target, nullptr);
    const uint32_t none[] = {0};
    EXPECT_TRUE(face.DrawText(*target, "", 0, 0, 0));
    EXPECT_TRUE(face.DrawText(*target, none, 0, 0, 0));
    for (int32_t i = 0; i < 40 * 30; ++i) ASSERT_EQ(target->Sprite()->Pixels()[i], KIndexWhite);
}

// The frame buffer collects glyph pixels as index 215, whatever colour the
// engine writes; the cache draws its bits exactly as FreeType's bitmap.
TEST(OutlineFontTest, SpriteFrameBufferTakesGlyphPixelsOnly) {
    const Tbuf<512> path = PathOf(DejaVu("DejaVuSans.ttf"));
    CFreeTypeFont face(path, 24, false);
    std::unique_ptr<CCachedFreeTypeFont> cached(CreateCachedFreeTypeFont(path, 24));
    std::unique_ptr<CSpriteFrameBuffer> a(CSpriteFrameBuffer::New(30, 30)), b(CSpriteFrameBuffer::New(30, 30));
    ASSERT_TRUE(a && b && cached);
    EXPECT_EQ(a->BitsPerPixel(), 16);
    EXPECT_TRUE(face.DrawGlyph(*a, 'g', 3, 20, 0x1234));
    EXPECT_TRUE(cached->DrawGlyph(*b, 'g', 3, 20, 0xFFFF));
    int32_t ink = 0;
    for (int32_t i = 0; i < 30 * 30; ++i) {
        const uint8_t p = a->Sprite()->Pixels()[i];
        ASSERT_TRUE(p == KIndexWhite || p == KIndexBlack);
        ink += p == KIndexBlack;
        ASSERT_EQ(p, b->Sprite()->Pixels()[i]) << i;
    }
    EXPECT_GT(ink, 20);
    // Partly outside: the rest is skipped, nothing is written elsewhere.
    std::unique_ptr<CSpriteFrameBuffer> edge(CSpriteFrameBuffer::New(8, 8));
    EXPECT_TRUE(face.DrawGlyph(*edge, 'W', -6, 4, 0));
    EXPECT_TRUE(face.DrawText(*edge, "WWW", 5, -10, 0));
    // A code the face cannot load is reported, not drawn.
    EXPECT_FALSE(face.DrawGlyph(*edge, 0x4E2D, 0, 4, 0));
}

} // namespace
