// The titled screen: layout by screen size, the bottom buttons, texts and
// colours, focus among the buttons, the clock's redraw, and a titled test
// screen at 480 x 272 drawn through the bridge and written as a PNG for a
// person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/pngwriter/PngWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace titled_gadget_test {

using namespace uitest;

namespace {

struct TLayoutCase {
    int32_t iWidth, iHeight;
    int32_t iSizeClass, iTitleFont, iButtonFont, iSmallFont, iButtonWidth;
};

TEST(TitledLayoutTest, SizeClassesFontsAndButtonWidthsFollowTheScreen) {
    const TLayoutCase cases[] = {
        {320, 240, 4, 0, 4, 3, 106},
        {480, 272, 4, 1, 5, 4, 160},  // 16:9: a third of the width
        {800, 480, 8, 6, 8, 8, 200},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight));
        TUiBridge ui(c.iWidth, c.iHeight);
        ASSERT_TRUE(ui.Start());
        CTestScreen& root = ui.Screen(CTestScreen::KRoot);
        EXPECT_EQ(root.SizeClass(), c.iSizeClass);
        EXPECT_EQ(root.TitleFontSize(), c.iTitleFont);
        EXPECT_EQ(root.ButtonFontSize(), c.iButtonFont);
        EXPECT_EQ(root.GetSmallFontSize(), c.iSmallFont);
        const TRect button1 = root.GetHotspot(CTitledGadget::KButton1).Rect();
        EXPECT_EQ(button1.right - button1.left, c.iButtonWidth);
        // Title band on top, bottom bar at the bottom, both of the computed heights.
        const TRect band = root.GetHotspot(CTitledGadget::KTitleBand).Rect();
        const TRect bar = root.GetHotspot(CTitledGadget::KBottomBar).Rect();
        EXPECT_EQ(band, TRect(0, 0, c.iWidth, root.TitleBandHeight()));
        EXPECT_EQ(bar, TRect(0, c.iHeight - root.BottomBarHeight(), c.iWidth, c.iHeight));
        const int32_t titleHeight = ui.Environment().GetFont(c.iSizeClass)->Height() + 4;
        EXPECT_EQ(root.TitleBandHeight(), titleHeight + (c.iWidth >= 480 && c.iHeight >= 480 ? 4 : 0));
    }
}

class TitledTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.Start());
        iUi.Controller().PushGadget(300, nullptr, 7, 0);
        iScreen = &iUi.Screen(300);
    }
    void Relayout() { iScreen->Layout(); }
    TUiBridge iUi;
    CTestScreen* iScreen = nullptr;
};

TEST_F(TitledTest, BottomButtonsArePlacedByCountSideAndSwap) {
    // Buttons 1 to 3: Back at the right, Next at the left, OK between.
    const TRect bar = iScreen->GetHotspot(CTitledGadget::KBottomBar).Rect();
    EXPECT_EQ(bar, TRect(0, 272 - iScreen->BottomBarHeight(), 480, 272));
    EXPECT_EQ(iScreen->GetHotspot(CTitledGadget::KButton1).Rect(), TRect(317, bar.top + 3, 477, 269));
    EXPECT_EQ(iScreen->GetHotspot(CTitledGadget::KButton2).Rect(), TRect(6, bar.top + 3, 160, 269));
    EXPECT_EQ(iScreen->GetHotspot(CTitledGadget::KButton3).Rect(), TRect(163, bar.top + 3, 317, 269));
    EXPECT_FALSE(iScreen->IsHotspotPresent(CTitledGadget::KBottomTitle));

    // Button 1 alone: no 7 and 8; the bottom title takes what it leaves.
    iScreen->SetTitle(-1, CTitledGadget::KTextCancel, 1);
    iScreen->SetExtraButtons(-1, -1);
    Relayout();
    EXPECT_FALSE(iScreen->IsHotspotPresent(CTitledGadget::KButton2));
    EXPECT_FALSE(iScreen->IsHotspotPresent(CTitledGadget::KButton3));
    const TRect title = iScreen->GetHotspot(CTitledGadget::KBottomTitle).Rect();
    EXPECT_EQ(title.left, 3 + 3);
    EXPECT_EQ(title.right, 317 - 3);
    EXPECT_EQ(iScreen->GetHotspot(CTitledGadget::KButton1).Rect().left, 317);

    // A lone Cancel with the swap set moves to the left for right-handed users.
    iScreen->SetSingleButtonSwap(1);
    Relayout();
    EXPECT_EQ(iScreen->GetHotspot(CTitledGadget::KButton1).Rect().left, 3);
    // Left-handed users get it back on the right.
    iUi.Environment().SettingsService()->SetWord(675, 1);
    Relayout();
    EXPECT_EQ(iScreen->GetHotspot(CTitledGadget::KButton1).Rect().right, 477);
}

TEST_F(TitledTest, HeadingNumbersBelowMinusThousandSetTheLayoutFlags) {
    iScreen->SetMessageText("Kept");
    iScreen->SetMessageTextId(-1003);  // flags 3: no title band, no bottom bar
    EXPECT_EQ(iScreen->LayoutFlags(), 3);
    EXPECT_STREQ(iScreen->HeadingLiteral(), "Kept");
    Relayout();
    EXPECT_FALSE(iScreen->IsHotspotPresent(CTitledGadget::KTitleBand));
    EXPECT_FALSE(iScreen->IsHotspotPresent(CTitledGadget::KBottomBar));
    iScreen->SetMessageTextId(10);
    EXPECT_EQ(iScreen->LayoutFlags(), 2);
    EXPECT_STREQ(iScreen->HeadingLiteral(), "");
    // Literals keep 255 bytes; two-byte text is cut on a pair.
    const std::string longText(300, 'x');
    iScreen->SetTitleText(longText.c_str());
    EXPECT_EQ(std::strlen(iScreen->BottomTitleLiteral()), 255u);
    iScreen->SetTitleText((">>" + longText).c_str());
    EXPECT_EQ(std::strlen(iScreen->BottomTitleLiteral()), 254u);
}

TEST_F(TitledTest, ColourSchemesSetButtonAndTitleColours) {
    struct TCase {
        int32_t iScheme;
        int32_t iFrame[3], iTitle[3];
    };
    const TCase cases[] = {{0, {51, 102, 153}, {0, 0, 100}},
                           {8, {153, 153, 204}, {204, 204, 255}},
                           {12, {51, 102, 153}, {64, 64, 64}},
                           {13, {140, 140, 140}, {102, 153, 51}},
                           {42, {140, 140, 140}, {102, 153, 51}}};
    for (const TCase& c : cases) {
        iScreen->SetTitleColourScheme(c.iScheme);
        EXPECT_EQ(iScreen->ButtonColour(2), NearestColourIndex(c.iFrame[0], c.iFrame[1], c.iFrame[2])) << c.iScheme;
        EXPECT_EQ(iScreen->TitleColour(), NearestColourIndex(c.iTitle[0], c.iTitle[1], c.iTitle[2])) << c.iScheme;
    }
}

TEST_F(TitledTest, FocusMovesAlongTheButtonsAndStopsAtTheEnd) {
    // Direction 1: 8, 5, 7, 6; otherwise 6, 7, 8, 5 (5 is absent here).
    iScreen->MoveTitleFocus(1, 0);
    EXPECT_EQ(iScreen->PressedHotspot(), 8);
    iScreen->MoveTitleFocus(1, 0);
    EXPECT_EQ(iScreen->PressedHotspot(), 7);
    iScreen->MoveTitleFocus(1, 0);
    EXPECT_EQ(iScreen->PressedHotspot(), 6);
    iScreen->MoveTitleFocus(1, 0);
    EXPECT_EQ(iScreen->PressedHotspot(), -1);
    iScreen->MoveTitleFocus(0, 1);  // mirrored: 6, 8, 7
    iScreen->MoveTitleFocus(0, 1);
    EXPECT_EQ(iScreen->PressedHotspot(), 8);
    int32_t key = 14;
    EXPECT_EQ(iScreen->AdjustKeyForHandedness(key), 0);
    iUi.Environment().SettingsService()->SetWord(675, 1);
    EXPECT_EQ(iScreen->AdjustKeyForHandedness(key), 1);
    EXPECT_EQ(key, 15);
    iScreen->SetSideButtons(1, 2, 3, 1);
    EXPECT_EQ(iScreen->SideLeft(), 3);
}

TEST_F(TitledTest, ClockRedrawsOncePerMinuteAndAfterAJump) {
    iUi.Environment().SettingsService()->SetWord(804, 1);
    Relayout();
    ASSERT_TRUE(iScreen->IsHotspotPresent(CTitledGadget::KClock));
    int32_t now = 0;
    iScreen->GetTimeOfDay(now);
    int32_t& next = iUi.Controller().UiState().iNextClockRedraw;
    struct TCase {
        int32_t iNextOffset;
        bool iRedrawn;
    };
    for (const TCase& c : {TCase{30, false}, TCase{0, true}, TCase{-1, true}, TCase{121, true}, TCase{110, false}}) {
        next = now + c.iNextOffset;
        iScreen->ClearHotspotHighlights();
        iScreen->Update();
        EXPECT_EQ(iScreen->HotspotHasFlags(CTitledGadget::KTitleBand, KHotspotRedraw) != 0, c.iRedrawn)
            << c.iNextOffset;
        if (c.iRedrawn) {
            EXPECT_EQ(next, now > 86389 ? 10 : (now / 60 + 1) * 60);
        }
    }
}

TEST(TitledPictureTest, TitledTestScreenAt480x272) {
    TUiBridge ui(480, 272);
    ASSERT_TRUE(ui.Start());
    CGadgetController& controller = ui.Controller();
    controller.UiState().iFixedDisplay = 1;  // the clock reads 15:15
    ui.Environment().SettingsService()->SetWord(804, 1);
    ui.Key('O');  // opens 300 with code 7
    ui.Frames(2);
    ui.Key('X');  // closes with 3: the root shows the result
    ui.Frames(2);
    ui.Key('O');
    ui.Frames(2);
    ASSERT_EQ(controller.CurrentGadgetId(), 300);
    CTestScreen& screen = ui.Screen(300);
    controller.UiState().iReleaseHoldBackOff = 1;
    controller.PointerDown(screen.GetHotspot(CTestScreen::KOpenTile).Centre(), 1);  // drawn pressed
    ui.Environment().ShowFlashMessage(Tptr("Route calculated"), 3000, 496, 25, 0);
    ui.Frames(1);
    // The screen as drawn (the frame buffer the host gets is dimmed by the
    // backlight's level).
    CCanvas& canvas = *ui.Environment().Screen();
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(canvas.Pixels());
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(canvas.Stride(), 480 * 2);
    std::filesystem::create_directories(NAV_UI_PICTURES);
    const std::string path = std::string(NAV_UI_PICTURES) + "/titled-480x272.png";
    ASSERT_TRUE(WriteRgb565Png(path, pixels, 480, 480, 272, 1));
    // Compared pixel for pixel with the golden a person accepted;
    // NAV_ACCEPT_GOLDEN=1 makes this picture the golden.
    const char* accept = std::getenv("NAV_ACCEPT_GOLDEN");
    if (accept && std::string(accept) == "1") {
        ASSERT_TRUE(WriteRgb565Png(std::string(NAV_GOLDEN_DIR) + "ui/titled-480x272.png", pixels, 480, 480, 272, 1));
    }
    std::vector<uint16_t> golden;
    int32_t goldenWidth = 0, goldenHeight = 0;
    ASSERT_TRUE(ReadRgb565Png(std::string(NAV_GOLDEN_DIR) + "ui/titled-480x272.png", golden, goldenWidth, goldenHeight));
    ASSERT_EQ(goldenWidth, 480);
    ASSERT_EQ(goldenHeight, 272);
    int32_t differing = 0;
    for (size_t i = 0; i < golden.size(); ++i) differing += golden[i] != pixels[i];
    EXPECT_EQ(differing, 0) << "the picture is in " << path;

    // What a person sees there: the title band in the title colour, the
    // pressed tile darker than the others, the bar in the title colour.
    const int32_t band = screen.TitleBandHeight();
    EXPECT_EQ(canvas.ReadPixelColour(TPoint(200, band / 2)), screen.TitleColour());
    const TRect bar = screen.GetHotspot(CTitledGadget::KBottomBar).Rect();
    EXPECT_EQ(canvas.ReadPixelColour(TPoint(1, bar.bottom - 1)), screen.TitleColour());
    auto middle = [&](int32_t aHotspot) {
        const TRect r = screen.GetHotspot(aHotspot).Rect();
        return pixels[(r.top + 6) * 480 + r.left + 6];
    };
    EXPECT_LT(CAnyGadget::PixelBrightness(middle(CTestScreen::KOpenTile)),
              CAnyGadget::PixelBrightness(middle(CTestScreen::KReplaceTile)));
}

} // namespace

}  // namespace titled_gadget_test
