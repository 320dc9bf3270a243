// Drawing operations of the screens: colours picked by the brightness of
// the background, themed buttons and their plain fallbacks, rectangle
// arithmetic, the flash box's font and its text cut with dots, the screen
// corners and the smoothing of enlarged sprites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "tests/ui/UiTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace drawing_test {

using namespace uitest;

namespace {

class CCanvasGadget : public CAnyGadget {
public:
    using CAnyGadget::CAnyGadget;
    void Start(void*) override {}
    void Prepare() override {}
};

class DrawingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.Start());
        iGadget = static_cast<CCanvasGadget*>(
            iUi.Controller().AddGadget(new CCanvasGadget(&iUi.Environment(), 4), "CCanvasGadget", 320));
        iCanvas = iUi.Environment().Screen();
        iTheme.iColours = {{23, 10}, {24, 20}, {25, 30}, {26, 40}, {27, 50}};
    }
    void Fill(uint32_t aRgb) { iCanvas->FillRectRgb(TRect(0, 0, 480, 272), aRgb, 0); }
    TUiBridge iUi;
    CCanvasGadget* iGadget = nullptr;
    CCanvas* iCanvas = nullptr;
    TSmallTheme iTheme;
};

TEST_F(DrawingTest, TitleColoursAndTextColourFollowTheBackgroundsBrightness) {
    iUi.Controller().UiState().iTheme = &iTheme;
    int32_t text = -1, second = -1, background = -1;
    Fill(0xFFFFFF);
    iGadget->PickTitleColours(TRect(0, 0, 100, 20), text, second, background);
    EXPECT_EQ(text, 20);
    EXPECT_EQ(second, 40);
    EXPECT_EQ(background, 50);  // theme colour 27
    Fill(0x000000);
    iGadget->PickTitleColours(TRect(0, 0, 100, 20), text, second, background);
    EXPECT_EQ(text, 10);
    EXPECT_EQ(second, 30);
    iTheme.iColours.erase(27);
    Fill(0x336699);
    iGadget->PickTitleColours(TRect(0, 0, 100, 20), text, second, background);
    EXPECT_EQ(background, NearestColourIndex(0x33, 0x66, 0x99));
    iUi.Controller().UiState().iTheme = nullptr;

    struct TCase {
        uint32_t iRgb;
        int32_t iColour;
    };
    // L = 230 R + 453 G + 84 B of the 5-6-5 expansion, low byte cleared; 128000 the border.
    for (const TCase& c : {TCase{0xFFFFFF, KIndexBlack}, TCase{0x000000, KIndexWhite}, TCase{0x808080, KIndexWhite},
                           TCase{0xB0B0B0, KIndexBlack}, TCase{0x00FF00, KIndexWhite}, TCase{0xFFFF00, KIndexBlack}}) {
        Fill(c.iRgb);
        int32_t colour = -1;
        iGadget->PickTextColourAt(TPoint(5, 5), colour);
        EXPECT_EQ(colour, c.iColour) << std::hex << c.iRgb;
    }
    EXPECT_EQ(CAnyGadget::PixelBrightness(0xFFFF), (230 * 248 + 453 * 252 + 84 * 248) & ~0xFF);
}

TEST_F(DrawingTest, ButtonFramesTakeTheThemeImageOfTheirColourElseAPlainFill) {
    iUi.Controller().UiState().iTheme = &iTheme;
    iTheme.iImages = {{2, PackRgb565(0, 0, 255)}, {5, PackRgb565(0, 255, 0)}, {3, PackRgb565(255, 255, 0)}};
    struct TCase {
        TRect iRect;
        int32_t iColour;
        int32_t iKind;
        int32_t iImage;
    };
    const TCase cases[] = {
        {TRect(10, 10, 110, 40), 212, 1, 2},  // colour 212: image 2 whatever the shape
        {TRect(10, 10, 40, 110), 212, 1, 2},
        {TRect(10, 10, 40, 110), 17, 1, 3},   // higher than wide
        {TRect(10, 10, 110, 40), 17, 2, 5},
        {TRect(10, 10, 110, 40), 17, 1, 0},
        {TRect(10, 10, 110, 40), 17, 3, 4},
        {TRect(10, 10, 110, 40), 43, 3, 6},
    };
    for (const TCase& c : cases) {
        iTheme.iAsked.clear();
        iGadget->DrawButtonFrame(c.iRect, c.iColour, 1, c.iKind);
        ASSERT_EQ(iTheme.iAsked.size(), 1u);
        EXPECT_EQ(iTheme.iAsked[0].first, c.iImage) << c.iColour << " " << c.iKind;
        EXPECT_EQ(iTheme.iAsked[0].second, 1);
    }
    // The theme's image is drawn; without one the frame is filled with the colour.
    EXPECT_EQ(iGadget->DrawButtonFrame(TRect(10, 10, 110, 40), 212, 0, 1), NearestColourIndex(0, 0, 255));
    EXPECT_EQ(iGadget->LastTextColour(), 212);
    iUi.Controller().UiState().iTheme = nullptr;
    Fill(0x000000);
    const int32_t centre = iGadget->DrawButtonFrame(TRect(10, 10, 110, 40), 17, 0, 1);
    EXPECT_EQ(centre, iCanvas->ReadPixelColour(TPoint(60, 25)));
    // The canvas's fill of that colour with rounded corners (radius 4 on
    // screens wider than 176), as a fill beside it shows.
    iCanvas->FillRect(TRect(200, 10, 300, 40), 17, 4);
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(iCanvas->Pixels());
    for (int32_t y = 10; y < 40; ++y) {
        for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(pixels[y * 480 + 10 + x], pixels[y * 480 + 200 + x]) << x << "," << y;
    }
}

TEST_F(DrawingTest, RectangleArithmetic) {
    const TRect box(10, 20, 110, 70);
    struct TCase {
        int32_t iFlags;
        TPoint iAt;
    };
    for (const TCase& c : {TCase{0, TPoint(50, 40)}, TCase{4, TPoint(10, 40)}, TCase{1, TPoint(90, 40)},
                           TCase{0x20, TPoint(50, 20)}, TCase{8 | 1, TPoint(90, 60)}}) {
        EXPECT_EQ(CAnyGadget::AlignInRect(box, TPoint(20, 10), c.iFlags), c.iAt) << c.iFlags;
    }
    struct TSplit {
        int32_t iSide;
        TRect iBand, iRest;
    };
    for (const TSplit& c : {TSplit{0, TRect(10, 20, 110, 30), TRect(10, 30, 110, 70)},
                            TSplit{1, TRect(10, 60, 110, 70), TRect(10, 20, 110, 60)},
                            TSplit{2, TRect(10, 20, 20, 70), TRect(20, 20, 110, 70)},
                            TSplit{3, TRect(100, 20, 110, 70), TRect(10, 20, 100, 70)}}) {
        TRect band = box, rest;
        EXPECT_EQ(CAnyGadget::SplitRect(band, rest, c.iSide, 10), c.iBand);
        EXPECT_EQ(rest, c.iRest) << c.iSide;
    }
    Tbuf<32> text;
    CAnyGadget::AppendHtmlColour(0x336699, text);
    CAnyGadget::AppendHtmlColour(-1, text);
    EXPECT_STREQ(text.PtrZ(), "#336699BG");
    iGadget->AddHotspot(0, TRect(0, 0, 1, 1), 0);
    iGadget->AddHotspot(1, TRect(1, 1, 2, 2), 0);
    iGadget->AddHotspot(2, TRect(2, 2, 3, 3), 0);
    iGadget->RotateHotspotRects(0, 1, 2);
    EXPECT_EQ(iGadget->GetHotspot(0).Rect(), TRect(2, 2, 3, 3));
    EXPECT_EQ(iGadget->GetHotspot(1).Rect(), TRect(0, 0, 1, 1));
    EXPECT_EQ(iGadget->GetHotspot(2).Rect(), TRect(1, 1, 2, 2));
}

TEST_F(DrawingTest, FlashBoxIsDrawnAndSquareCornersStayOnModel29) {
    Fill(0xFFFFFF);
    iUi.Environment().ShowFlashMessage(Tptr("Hello"), 3000, 496, 25, 0);
    iGadget->Draw();
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(iCanvas->Pixels());
    auto at = [&](int32_t x, int32_t y) { return pixels[y * 480 + x]; };
    // Model 29 keeps its corners square.
    EXPECT_EQ(at(0, 0), 0xFFFF);
    // The box sits at the top right.
    const TRect box = iUi.Environment().FlashMessage().iBox;
    EXPECT_GT(box.left, 240);
    EXPECT_EQ(iGadget->IsDirty(), 0);
}

// A text longer than the box holds: the lines drawn are its beginning, and
// the last one ends with "..." so that nobody takes it for the whole message;
// a text that fits is drawn as it is. The lines are seen through the
// canvas's text hook, in the order drawn.
TEST(DrawingModelTest, AFlashTextTooLongForItsBoxEndsWithDots) {
    const std::string longText =
        "This is a rather long flash message that another program sends to the navigator to see how the "
        "box fits the text when it does not fit in its lines at all, really not at all";
    struct TCase {
        int32_t iWidth, iHeight;
        std::string iText;
        int32_t iLines;  // lines drawn
        bool iDots;
    };
    const TCase cases[] = {
        {480, 272, "Route cleared", 1, false},
        {480, 272, longText, 3, true},
        {240, 320, longText, 4, true},
        {800, 480, "Two words", 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) + " " + c.iText.substr(0, 20));
        TUiBridge ui(c.iWidth, c.iHeight);
        ASSERT_TRUE(ui.Start());
        CCanvas& canvas = *ui.Environment().Screen();
        CAnyGadget* screen = static_cast<CAnyGadget*>(ui.Controller().GetGadget(CTestScreen::KRoot));
        ASSERT_NE(screen, nullptr);
        ui.Environment().ShowFlashMessage(Tptr(c.iText.c_str()), 3000, 496, 25, 0);
        std::vector<std::string> lines;
        canvas.SetTextHook([](void* aLines, const Tdes& aText) {
            static_cast<std::vector<std::string>*>(aLines)->push_back(Tbuf<300>(aText).PtrZ());
        }, &lines);
        screen->CAnyGadget::Draw();
        canvas.SetTextHook(nullptr, nullptr);
        ASSERT_EQ(int32_t(lines.size()), c.iLines);
        const std::string& last = lines.back();
        const bool dots = last.size() >= 3 && last.compare(last.size() - 3, 3, "...") == 0;
        EXPECT_EQ(dots, c.iDots) << last;
        // Put together again, the lines are the text's beginning.
        std::string shown;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (i + 1 == lines.size() && dots) line.resize(line.size() - 3);
            shown += (i ? " " : "") + line;
        }
        EXPECT_EQ(c.iText.compare(0, shown.size(), shown), 0) << shown;
        if (!c.iDots) EXPECT_EQ(shown, c.iText);
    }
}

TEST(DrawingModelTest, ScreenCornersAreMaskedOnModelsWithRoundedGlass) {
    TUiBridge other(480, 272, 20);
    ASSERT_TRUE(other.Start());
    CCanvas& canvas = *other.Environment().Screen();
    canvas.FillRectRgb(TRect(0, 0, 480, 272), 0xFFFFFF, 0);
    other.Controller().UiState().iFixedDisplay = 1;
    other.Controller().GetGadget(CTestScreen::KRoot)->Invalidate();
    static_cast<CAnyGadget*>(other.Controller().GetGadget(CTestScreen::KRoot))->CAnyGadget::Draw();
    const uint16_t* p = reinterpret_cast<const uint16_t*>(canvas.Pixels());
    const int32_t masked[4][5] = {{1, 1, 1, 1, 0}, {1, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(p[y * 480 + x] == 0, masked[y][x] == 1) << x << "," << y;
            EXPECT_EQ(p[(271 - y) * 480 + 479 - x] == 0, masked[y][x] == 1) << x << "," << y;
        }
    }
}

TEST_F(DrawingTest, EnlargedSpritesGetTheirDiagonalStepsSmoothed) {
    // A 2 x 2 sprite: three white pixels and a black one at the lower right,
    // drawn twice as large at (0, 0); rule 1 paints the white into the black
    // corner of the 4 x 4 block where i + j <= 5.
    CSprite* sprite = CSprite::New(TPoint(2, 2), 1, 16);
    ASSERT_NE(sprite, nullptr);
    sprite->SetPixel16(0, 0, 0xFFFF);
    sprite->SetPixel16(1, 0, 0xFFFF);
    sprite->SetPixel16(0, 1, 0xFFFF);
    sprite->SetPixel16(1, 1, 0x0000);
    iCanvas->FillRectRgb(TRect(0, 0, 480, 272), 0x000000, 0);
    iGadget->SmoothScaledSprite(TPoint(0, 0), sprite, 2);
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(iCanvas->Pixels());
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(pixels[i * 480 + j] == 0xFFFF, i + j <= 5) << i << "," << j;
    }
    // No block reaches below the canvas; a factor below 1 paints nothing.
    iCanvas->FillRectRgb(TRect(0, 0, 480, 272), 0x000000, 0);
    iGadget->SmoothScaledSprite(TPoint(0, 270), sprite, 2);
    iGadget->SmoothScaledSprite(TPoint(10, 10), sprite, 0);
    EXPECT_EQ(pixels[10 * 480 + 10], 0);
    EXPECT_EQ(pixels[271 * 480], 0);
    CSprite::Free(sprite);
}

} // namespace

}  // namespace drawing_test
