// The fonts in a started environment: the built-in fonts set up from the
// main pack at start-up, fonts by size index backed by the outline font of
// the data folder, the language selecting them, standby closing their
// faces, and flash messages measured with them.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/fonts/OutlineFont.h"
#include "graphics/fonts/TrueTypeFont.h"
#include "tests/app/AppTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace font_wiring_test {

using namespace apptest;

namespace {

class FontWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string folder = iBridge.iFolder.Os();
        WritePacks(folder);
        // The demo data's main pack (with the fonts' glyphs) and outline font.
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "data.chk", folder + "/data.chk", overwrite);
        std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "chinese3.ttf", folder + "/chinese3.ttf");
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_NE(iEnvironment, nullptr);
    }
    TBridgeFixture iBridge{true, 480, 272};
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(FontWiringTest, FontsBySizeIndexComeFromThePackAndTheOutlineFont) {
    CSpriteFont* digits = iEnvironment->GetFont(13);
    EXPECT_EQ(digits, &iEnvironment->BuiltInFont(13));
    EXPECT_NE(digits->GetGlyph('7'), nullptr);
    auto* font = dynamic_cast<CSpriteTrueTypeFont*>(iEnvironment->GetFont(5));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Fallback(), &iEnvironment->BuiltInFont(5));
    EXPECT_NE(font->GetGlyph('A'), nullptr);
    EXPECT_NE(font->GetGlyph(0x4E2D), nullptr);
    EXPECT_EQ(iEnvironment->GetFont(19), nullptr);

    // Language number 28 is "StrChinese": the fonts' kind changes.
    EXPECT_EQ(iEnvironment->SelectLanguageFonts(28), 2069);
    EXPECT_EQ(iEnvironment->TrueTypeManager()->Kind(), 2);
    font = dynamic_cast<CSpriteTrueTypeFont*>(iEnvironment->GetFont(5));
    ASSERT_NE(font, nullptr);
    font->GetGlyph(0x4E2D);
    EXPECT_TRUE(font->Outline()->FaceOpen());
    iEnvironment->PrepareForStandby(0);
    EXPECT_FALSE(font->Outline()->FaceOpen());
}

TEST_F(FontWiringTest, FlashMessagesAreMeasuredInTheirFont) {
    const char* text = "Route calculated";
    iEnvironment->ShowFlashMessage(Tptr(text), 3000, 0, 0, 0);
    const TRect box = iEnvironment->FlashMessage().iBox;
    // 480 x 272 shows messages in size index 5, in one line here.
    const int32_t width = iEnvironment->GetFont(5)->TextWidth(text);
    EXPECT_GT(width, 50);
    EXPECT_EQ(box.right - box.left, width + 35);
    EXPECT_EQ(box.bottom - box.top, 24 + 4);
}

} // namespace

}  // namespace font_wiring_test
