// The titled screens' place texts with road-number shields, the traffic
// status icon, the volume message and the fitting font, on a test screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "search/NameFinder.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/generic/GenericTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace place_text_test {

using namespace uitest;

namespace {

// Road numbers are the words of capitals and digits ("A8", "N7"); shields
// of kind 1.
int32_t Normalise(const Tdes& aIn, Tdes* aOut, Tdes* aExtra, int32_t, int32_t) {
    // Words gather in two lists: "A1 A2 Nice" leaves "A1/A2" in numbers and "Nice" in rest. The
    // slash is the separator that Split cuts at, so the two functions have to agree on it.
    std::string numbers, rest, word;
    const std::string text = Tbuf<512>(aIn).PtrZ();
    // At least one capital, then at least one digit and nothing after the digits: "D6007" passes,
    // while "Nice", "A" and "95" do not.
    auto isNumber = [](const std::string& aWord) {
        size_t i = 0;
        while (i < aWord.size() && aWord[i] >= 'A' && aWord[i] <= 'Z') ++i;
        return i > 0 && i < aWord.size() && aWord.find_first_not_of("0123456789", i) == std::string::npos;
    };
    // The loop runs one step past the last character so that the end of the text closes the last
    // word as a space would. Repeated spaces give an empty word, which is skipped.
    for (size_t p = 0; p <= text.size(); ++p) {
        if (p < text.size() && text[p] != ' ') {
            word += text[p];
            continue;
        }
        if (word.empty()) continue;
        std::string& into = isNumber(word) ? numbers : rest;
        if (!into.empty()) into += isNumber(word) ? "/" : " ";
        into += word;
        word.clear();
    }
    if (aOut) aOut->CopyZ(numbers.c_str());
    if (aExtra) aExtra->CopyZ(rest.c_str());
    // The result is the shield kind, with 0 for a text that holds no road number.
    return numbers.empty() ? 0 : 1;
}

// Takes the first number off the slash-joined list and leaves the remainder in aText for the next
// call: "A1/A2/A3" gives "A1" and leaves "A2/A3". The last number leaves aText empty.
int32_t Split(Tdes& aText, int32_t& aKind, Tdes& aNumber, Tdes&, int32_t, int32_t) {
    std::string text = Tbuf<512>(aText).PtrZ();
    const size_t slash = text.find('/');
    aNumber.CopyZ(text.substr(0, slash).c_str());
    aText.CopyZ(slash == std::string::npos ? "" : text.substr(slash + 1).c_str());
    aKind = 1;
    return 1;
}

// Fills both prefix slots of the services: it finds nothing and leaves its output argument as it
// was.
int32_t NoPrefix(const Tdes&, int32_t, int32_t&) { return 0; }

// A global because the icon source is a plain function. It keeps its value from test to test, so a
// test sets it before drawing.
int32_t gStatusIcon = -1;
int32_t StatusIcon(CGameEnvironment&) { return gStatusIcon; }

class PlaceTextTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.Start());
        iScreen = &iUi.Screen(CTestScreen::KRoot);
        SetRoadNumberServices(&iServices);
    }
    // The services and the icon source are set outside the fixture's own objects, so they are
    // taken back here, also after a failed test.
    void TearDown() override {
        SetRoadNumberServices(nullptr);
        CTitledGadget::SetTrafficStatusIconSource(nullptr);
    }
    // Draws at the left edge, so aWidth is also the right edge. Both sizes are 4, which leaves no
    // smaller font to fall back on and lets the tests compare the returned width with that of font
    // 4.
    int32_t Place(const char* aText, int32_t aWidth) {
        TPlaceText place;
        place.iText = aText;
        place.iRect = TRect(0, 100, aWidth, 130);
        place.iFontSize = 4;
        place.iSmallestSize = 4;
        return iScreen->DrawPlaceText(place);
    }
    // A copy of the whole pixel buffer, so that later drawing does not change the snapshot.
    std::vector<uint8_t> Pixels() {
        CCanvas& canvas = *iUi.Environment().Screen();
        const uint8_t* p = canvas.Pixels();
        return std::vector<uint8_t>(p, p + canvas.Stride() * canvas.Height());
    }
    TUiBridge iUi;
    CTestScreen* iScreen = nullptr;
    const TRoadNumberServices iServices = {Normalise, NoPrefix, NoPrefix, Split, nullptr, nullptr, nullptr, nullptr};
};

TEST_F(PlaceTextTest, RoadNumbersBecomeAtMostFiveShieldsBeforeTheText) {
    Place("A1 A2 A3 A4 A5 A6 Nice", 480);
    EXPECT_EQ(iScreen->LastShieldCount(), 5);
    Place("A8 Nice", 480);
    EXPECT_EQ(iScreen->LastShieldCount(), 1);
    Place("Rue de France", 480);
    EXPECT_EQ(iScreen->LastShieldCount(), 0);
    // Without the name search's services the text is drawn as it is.
    SetRoadNumberServices(nullptr);
    const CSpriteFont* font = iScreen->GetFont(4);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Place("A8 Nice", 480), font->TextWidth("A8 Nice"));
    EXPECT_EQ(iScreen->LastShieldCount(), 0);
}

// With the system's own road-number parser: the numbers of the region
// become shields (the number with its qualifier after it), other words stay
// text, and a region without those prefixes has none.
TEST_F(PlaceTextTest, TheRoadNumberParserGivesTheShields) {
    // Takes the place of the fixture's services. Normalise would find no number in "I-95 N / US 1
    // Miami", as no word there is capitals followed directly by digits, so the two shields come
    // from this parser.
    InstallRoadNumberParser();
    TPlaceText place;
    place.iRect = TRect(0, 100, 480, 130);
    place.iText = "I-95 N / US 1 Miami";
    place.iRegion = 2;
    const int32_t withShields = iScreen->DrawPlaceText(place);
    EXPECT_EQ(iScreen->LastShieldCount(), 2);
    place.iText = "Rue de France";
    place.iRegion = 0;
    iScreen->DrawPlaceText(place);
    EXPECT_EQ(iScreen->LastShieldCount(), 0);
    // The same text as the first, with only the region changed.
    place.iText = "I-95 N / US 1 Miami";
    iScreen->DrawPlaceText(place);
    EXPECT_EQ(iScreen->LastShieldCount(), 0);
    EXPECT_GT(withShields, 0);
}

TEST_F(PlaceTextTest, ATrailingParenthesisedPartFollowsOnlyWhenItFits) {
    SetRoadNumberServices(nullptr);
    const CSpriteFont* font = iScreen->GetFont(4);
    const int32_t main = font->TextWidth("Boulevard Albert"), cut = font->TextWidth(" (Monaco)");
    EXPECT_EQ(Place("Boulevard Albert (Monaco)", 400), main + cut);
    // One pixel short of the full width drops the parenthesised part whole, rather than cutting
    // it.
    EXPECT_EQ(Place("Boulevard Albert (Monaco)", main + cut - 1), main);
    EXPECT_EQ(Place("(Monaco)", 400), font->TextWidth("(Monaco)"));  // nothing before it: kept
}

TEST_F(PlaceTextTest, StatusIconVolumeAndFittingFont) {
    const std::vector<uint8_t> before = Pixels();
    iScreen->DrawLevelIndicator(TPoint(100, 100), 0);  // no traffic service
    CTitledGadget::SetTrafficStatusIconSource(&StatusIcon);
    gStatusIcon = -1;
    iScreen->DrawLevelIndicator(TPoint(100, 100), 0);
    // One comparison covers both calls above: neither a missing source nor an icon of -1 may
    // change a pixel.
    EXPECT_EQ(Pixels(), before);

    CGameSettings& words = *iUi.Environment().GetSettings();
    words[800] = 60;
    words[52] = 0;
    words[674] = 3;  // a voice is chosen: the volume stays on screen
    iScreen->ShowVolume(1);
    EXPECT_EQ(std::string(Tbuf<256>(iUi.Environment().FlashMessage().iText).PtrZ()),
              std::string(iScreen->GetText(556)) + " 60%");
    words[52] = 0x20;  // the voice goes to the car radio
    iScreen->ShowVolume(1);
    EXPECT_STREQ(Tbuf<256>(iUi.Environment().FlashMessage().iText).PtrZ(), iScreen->GetText(3299));
    // The 0x20 and the volume of 60 are still set here, yet neither the radio text nor the
    // percentage is shown.
    words[674] = -1;
    iScreen->ShowVolume(0);
    EXPECT_STREQ(Tbuf<256>(iUi.Environment().FlashMessage().iText).PtrZ(), iScreen->GetText(769));

    int32_t width = 0;
    const char* text = "Avenue Princesse Grace";
    CSpriteFont* font = iScreen->FitFont(9, 2, 150, text, width);
    ASSERT_NE(font, nullptr);
    EXPECT_LE(width, 150);
    EXPECT_EQ(width, font->TextWidth(text));
    // Shows that the font at size 9 was too wide, so the search really had to go down to a smaller
    // one.
    EXPECT_GT(iScreen->GetFont(9)->TextWidth(text), 150);
    // The width is reported even when it exceeds the limit, so a caller cannot rely on it being
    // within the limit.
    iScreen->FitFont(9, 2, 1, text, width);  // nothing fits: the smallest
    EXPECT_EQ(width, iScreen->GetFont(2)->TextWidth(text));
}

TEST_F(PlaceTextTest, PictureOfPlaceTexts) {
    // The frames run before the drawing below, and none runs between it and the comparison, so the
    // texts are compared as drawn.
    iUi.Controller().UiState().iFixedDisplay = 1;
    iUi.Frames(2);
    CCanvas& canvas = *iUi.Environment().Screen();
    const char* texts[] = {"A8 Nice", "A1 A2 A3 A4 A5 A6 Paris", "Boulevard Albert (Monaco)", "N7 D6007 Menton (Italia)"};
    for (int32_t i = 0; i < 4; ++i) {
        // Rows 40 pixels high with gaps of 10: the first covers 40 to 80, the last 190 to 230.
        const TRect rect(10, 40 + i * 50, 470, 80 + i * 50);
        canvas.FillRect(rect, KIndexWhite, 0x100);
        TPlaceText place;
        place.iText = texts[i];
        place.iRect = rect;
        place.iTextColour = KIndexBlack;
        place.iBackgroundColour = KIndexWhite;
        // Unlike in Place, the font may shrink here, from size 5 down to 2.
        place.iFontSize = 5;
        place.iSmallestSize = 2;
        iScreen->DrawPlaceText(place);
    }
    std::string path;
    EXPECT_EQ(generictest::CompareWithGolden(iUi.Environment(), "place-texts-480x272", path), 0) << path;
}

} // namespace

}  // namespace place_text_test
