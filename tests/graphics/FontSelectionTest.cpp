// Fonts by size index: outline-backed fonts over the demo data's
// "chinese3.ttf" with the built-in font of the index as fallback, the
// sizes without one, the fallback rules of widths and glyphs, rebuilding by
// language kind, and a missing font file tried once only.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/OutlineFont.h"
#include "graphics/fonts/TrueTypeFont.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/FontTestSupport.h"

using namespace fonttest;

namespace {

// Drops the last character of the path, so DemoData must not return an empty string: pop_back
// would be undefined on it.
std::string DemoFolder() {
    std::string folder = DemoData("");
    folder.pop_back();
    return folder;
}

// Googletest builds a new fixture for each test, so counts from FontsMade start afresh. The host
// is declared first and so exists before the manager and is destroyed after it.
class FontSelectionTest : public testing::Test {
protected:
    CSpriteFont* Font(int32_t aIndex) { return iManager->FontForSize(aIndex, &BuiltInFonts()[aIndex]); }
    // Null when the manager returned a font of another type, such as the built-in one, so tests
    // check the result before using it.
    CSpriteTrueTypeFont* Outline(int32_t aIndex) { return dynamic_cast<CSpriteTrueTypeFont*>(Font(aIndex)); }

    TFontHost iHost{DemoFolder()};
    std::unique_ptr<CTrueTypeManager> iManager{new CTrueTypeManager()};
};

TEST_F(FontSelectionTest, SizesWithoutAnOutlineFontGetTheBuiltInFont) {
    for (int32_t index : {13, 16, 17, 18}) EXPECT_EQ(Font(index), &BuiltInFonts()[index]) << index;
    // Calls the manager directly because Font(19) would also index the built-in table with 19.
    // Whatever fallback is passed comes back.
    EXPECT_EQ(iManager->FontForSize(19, &BuiltInFonts()[0]), &BuiltInFonts()[0]);
    // Line height does not follow from pixel size alone: indexes 0 and 1 both use 24 pixels but
    // have heights 9 and 11.
    const struct {
        int32_t iIndex, iPixelSize, iLineHeight;
    } sizes[] = {{0, 24, 9}, {1, 24, 11}, {5, 40, 19}, {9, 64, 38}, {10, 50, 23}, {15, 100, 48}};
    for (const auto& s : sizes) {
        CSpriteTrueTypeFont* font = Outline(s.iIndex);
        ASSERT_NE(font, nullptr) << s.iIndex;
        EXPECT_EQ(font->PixelSize(), s.iPixelSize);
        EXPECT_EQ(font->Height(), s.iLineHeight);
        EXPECT_EQ(font->Fallback(), &BuiltInFonts()[s.iIndex]);
        EXPECT_EQ(iManager->State(s.iIndex), CTrueTypeManager::EMade);
    }
    EXPECT_EQ(Font(5), Outline(5));  // made once
    // One per row of the table. The repeated requests for index 5 and the sizes that got a
    // built-in font add nothing.
    EXPECT_EQ(iManager->FontsMade(), 6);
}

TEST_F(FontSelectionTest, EuropeanCodesGoToTheFallbackAndTheRestToTheOutlineFont) {
    CSpriteTrueTypeFont* font = Outline(0);
    ASSERT_NE(font, nullptr);
    const CSpriteFont& builtIn = BuiltInFonts()[0];
    CCachedFreeTypeFont& outline = *font->Outline();
    EXPECT_EQ(font->CharWidth('A'), builtIn.CharWidth('A'));
    EXPECT_EQ(font->GetGlyph('A'), builtIn.GetGlyph('A'));
    // 0x416 is 1046, below the 1279 limit and outside 711 to 729, so it is the fallback's. The
    // outline-backed font takes the encoded form, the built-in one the plain code.
    EXPECT_EQ(font->CharWidth(EncodeWideChar(0x416)), builtIn.CharWidth(0x416));
    // 711 to 729 and everything above 1279 are the outline font's; so is
    // the euro sign, which the 8-bit code 128 stands for.
    EXPECT_EQ(font->CharWidth(EncodeWideChar(713)), outline.Advance(713) + 1);
    EXPECT_EQ(font->CharWidth(128), outline.Advance(0x20AC) + 1);
    const uint32_t zhong = EncodeWideChar(0x4E2D);
    EXPECT_EQ(font->CharWidth(zhong), outline.Advance(0x4E2D) + 1);
    EXPECT_GT(font->CharWidth(zhong), builtIn.CharWidth('M'));
}

TEST_F(FontSelectionTest, OutlineGlyphsShareOneWorkSprite) {
    CSpriteTrueTypeFont* font = Outline(5);
    ASSERT_NE(font, nullptr);
    const CSprite* first = font->GetGlyph(0x4E2D);
    ASSERT_NE(first, nullptr);
    const int32_t size = first->Width() * first->Height();
    // The pixels must be copied now, since the next GetGlyph draws over the same sprite.
    const std::vector<uint8_t> zhong(first->Pixels(), first->Pixels() + size);
    const CSprite* second = font->GetGlyph(0x6587);
    EXPECT_EQ(second, first);
    // It now holds the second character, as a fresh drawing of it shows.
    std::unique_ptr<CSpriteFrameBuffer> fresh(CSpriteFrameBuffer::New(first->Width(), first->Height()));
    // Uses the work sprite's size and the font's ascent as baseline, so the two drawings can be
    // compared byte for byte.
    font->Outline()->DrawGlyph(*fresh, 0x6587, 0, font->Ascent(), 0);
    EXPECT_EQ(std::memcmp(second->Pixels(), fresh->Sprite()->Pixels(), size_t(size)), 0);
    EXPECT_NE(std::memcmp(second->Pixels(), zhong.data(), size_t(size)), 0);
}

TEST_F(FontSelectionTest, FontsAreRebuiltWhenTheLanguageKindChanges) {
    const struct {
        int32_t iLanguage, iKind;
    } kinds[] = {{2041, 1}, {2067, 3}, {2068, 4}, {2069, 2}, {2070, 2}, {2083, 2}, {2084, 2},
                 {2088, 2}, {2089, 2}, {2090, 2}, {2091, 1}, {2042, 1}};
    for (const auto& k : kinds) EXPECT_EQ(CTrueTypeManager::LanguageKind(k.iLanguage), k.iKind) << k.iLanguage;
    ASSERT_NE(Outline(5), nullptr);
    EXPECT_EQ(iManager->FontsMade(), 1);
    // The count includes rebuilt fonts. One exists already; 2069 is kind 2, so index 5 is made
    // again (2), 2042 returns to kind 1 (3), and 2043 causes no rebuild (3). SetLanguage returns 1
    // even then.
    const struct {
        int32_t iLanguage, iMade;
    } steps[] = {{2069, 2}, {2042, 3}, {2043, 3}};
    for (const auto& s : steps) {
        EXPECT_EQ(iManager->SetLanguage(s.iLanguage), 1);
        // The font is requested again before the count is read, and the pointer from before the
        // language change is not reused.
        ASSERT_NE(Outline(5), nullptr);
        EXPECT_EQ(iManager->FontsMade(), s.iMade) << s.iLanguage;
    }
}

// Releasing the faces closes the font file's face but keeps the glyphs already rendered, so only a
// character not seen before needs the face opened again.
TEST_F(FontSelectionTest, FacesAreReleasedAndReopenedForNewGlyphs) {
    CSpriteTrueTypeFont* font = Outline(6);
    ASSERT_NE(font, nullptr);
    font->GetGlyph(0x4E2D);
    EXPECT_TRUE(font->Outline()->FaceOpen());
    iManager->ReleaseFaces();
    EXPECT_FALSE(font->Outline()->FaceOpen());
    font->GetGlyph(0x4E2D);  // cached: the face stays closed
    EXPECT_FALSE(font->Outline()->FaceOpen());
    font->GetGlyph(0x6587);
    EXPECT_TRUE(font->Outline()->FaceOpen());
}

TEST(FontSelectionMissingTest, AMissingFontFileIsTriedOnceOnly) {
    test::TTempFolder empty;
    // Points the font lookup at the empty folder, so no outline font can be made at first.
    TFontHost host(empty.Os());
    std::unique_ptr<CTrueTypeManager> manager(new CTrueTypeManager());
    for (int32_t index = 0; index < CTrueTypeManager::KSizeCount; ++index) {
        EXPECT_EQ(manager->FontForSize(index, &BuiltInFonts()[index]), &BuiltInFonts()[index]);
        EXPECT_EQ(manager->State(index), CTrueTypeManager::EFailed);
    }
    // The file appears, the language changes: the failed sizes stay failed.
    std::filesystem::copy_file(DemoData("chinese3.ttf"), empty.Os("chinese3.ttf"));
    // 2069 is a kind that makes an existing font be rebuilt, as the language test shows; a failed
    // size is not given another try by it.
    manager->SetLanguage(2069);
    EXPECT_EQ(manager->FontForSize(5, &BuiltInFonts()[5]), &BuiltInFonts()[5]);
    EXPECT_EQ(manager->FontsMade(), 0);
}

// Chinese drawn on the canvas: the glyph rendered at twice the size is
// shrunk into half its box; without a flags word it is drawn bold.
TEST_F(FontSelectionTest, OutlineGlyphsAreDrawnAtHalfSize) {
    CSpriteTrueTypeFont* font = Outline(5);
    ASSERT_NE(font, nullptr);
    const std::string text = TwoByte("中");
    // Each call draws on a new white surface, so the plain and bold counts do not mix.
    auto ink = [&](int32_t aFlags, TRect& aBox) {
        canvastest::TSurface surface(80, 60, 16, 0xFFFF);
        surface->DrawTextLine(Tptr(text.c_str()), 10, 5, font, aFlags);
        int32_t count = 0;
        // Starts inside out, with left 80 and right 0, so that only inked pixels shape the box.
        // Starting from an empty box at the origin would hold left and top at 0.
        aBox = TRect(80, 60, 0, 0);
        for (int32_t y = 0; y < 60; ++y) {
            for (int32_t x = 0; x < 80; ++x) {
                // Anything not pure white counts, so a faint edge pixel weighs as much as a black
                // one.
                if (surface.At(x, y) == 0xFFFF) continue;
                ++count;
                aBox.Include(TPoint(x, y));
            }
        }
        return count;
    };
    TRect plainBox, boldBox;
    const int32_t plain = ink(0, plainBox);
    const int32_t bold = ink(INT32_MIN, boldBox);
    // Fetched for its size alone. The sprite holds the double-size drawing, so a width of 40 would
    // allow ink up to 10 + 40 / 2 = 30.
    const CSprite* work = font->GetGlyph(0x4E2D);
    // Needed besides the box checks: with no ink the box would stay at (80, 60, 0, 0) and pass all
    // four of them.
    EXPECT_GT(plain, 20);
    EXPECT_GT(bold, plain);
    EXPECT_GE(plainBox.left, 10);
    EXPECT_GE(plainBox.top, 5);
    EXPECT_LE(plainBox.right, 10 + work->Width() / 2);
    EXPECT_LE(plainBox.bottom, 5 + work->Height() / 2);
}

} // namespace
