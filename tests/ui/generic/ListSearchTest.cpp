// Typing into the list browser's input field: the case rules, letters
// combined from two typed letters and backspace over them, the typing
// limits (digits only, A to Z, decimals, length, text-message units),
// multi-tap on a keypad phone, coordinate entry, and the finder that runs a
// search in steps.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "tests/ui/generic/ListTestSupport.h"
#include "ui/generic/ListSearch.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace list_search_test {

using namespace uitest;

namespace {

std::string Text(const CGenericBrowserGadget& aList) { return Tbuf<420>(aList.InputText()).PtrZ(); }

class ListSearchTest : public testing::Test {
protected:
    void SetUp() override { iList = &iUi.List(); }
    void Show(uint32_t aFlags) {
        iList->iStartFlags = aFlags;
        iUi.Show();
    }
    void SetWord(int32_t aWord, int32_t aValue) { iUi.iUi.Environment().SettingsService()->SetWord(aWord, aValue); }
    TListUi iUi;
    CTestList* iList = nullptr;
};

TEST_F(ListSearchTest, CaseRulesFollowTheFlags) {
    struct TCase {
        uint32_t iFlags;
        const char* iTyped;
        const char* iExpected;
    };
    const TCase cases[] = {
        {0, "new york-city", "New York-City"},
        {0, "o'neil st.x", "O'neil St.X"},  // an apostrophe starts no word
        {KBrowseUpperCase, "new york", "NEW YORK"},
        {KBrowseLowerCase, "New York", "new york"},
        {KBrowseFreeCase, "nEW", "new"},  // shift off: lower case
    };
    Show(KBrowseList | KBrowseInput);
    for (const TCase& c : cases) {
        iList->SetFlags(KBrowseList | KBrowseInput | c.iFlags);
        iList->HandleCommand(KKeyDelete);
        iList->Type(c.iTyped);
        EXPECT_EQ(Text(*iList), c.iExpected) << c.iTyped;
    }
    // Shift holds for one letter in free case.
    iList->SetFlags(KBrowseList | KBrowseInput | KBrowseFreeCase);
    iList->HandleCommand(KKeyDelete);
    iList->HandleCommand(7);
    iList->Type("ab");
    EXPECT_EQ(Text(*iList), "Ab");
}

TEST_F(ListSearchTest, TwoTypedLettersCombineAndBackspaceSpellsThemOut) {
    SetWord(882, 1);
    struct TCase {
        int32_t iLanguage;
        const char* iTyped;
        const char* iExpected;  // Latin-1
    };
    const TCase cases[] = {
        {1, "MUENCHEN", "M\374nchen"},
        {1, "AUE", "Aue"},  // a vowel before the U keeps the letters apart
        {1, "STRASSE", "Stra\337e"},
        {8, "AALBORG", "\305lborg"},
        {8, "KOEGE", "K\370ge"},
        {12, "AERO", "\306ro"},
        {9, "MAELAREN", "M\344laren"},
        {2, "MUENCHEN", "Muenchen"},  // no combining in this language
    };
    Show(KBrowseList | KBrowseInput);
    for (const TCase& c : cases) {
        SetWord(2, c.iLanguage);
        iList->HandleCommand(KKeyDelete);
        iList->Type(c.iTyped);
        EXPECT_EQ(Text(*iList), c.iExpected) << c.iTyped;
    }
    // Backspace right after a combined letter gives its two letters back.
    SetWord(2, 1);
    iList->HandleCommand(KKeyDelete);
    iList->Type("MUE");
    ASSERT_EQ(iList->CombinedLetter(), 1);
    iList->HandleCommand(8);
    EXPECT_EQ(Text(*iList), "Mue");
    EXPECT_EQ(iList->CombinedLetter(), 0);
    iList->HandleCommand(8);  // a plain letter now
    EXPECT_EQ(Text(*iList), "Mu");
    // Combining off: the letters stay as typed.
    SetWord(882, 0);
    iList->HandleCommand(KKeyDelete);
    iList->Type("MUE");
    EXPECT_EQ(Text(*iList), "Mue");
}

TEST_F(ListSearchTest, TypingLimits) {
    Show(KBrowseList | KBrowseInput);
    struct TCase {
        uint32_t iFlags;
        int32_t iMaxLength;
        const char* iTyped;
        const char* iExpected;
    };
    const std::string sixtyFour(64, 'a');
    const std::string sixtyThree = "A" + std::string(62, 'a');
    const TCase cases[] = {
        {KBrowseDigitsOnly, 63, "a1b2", "12"},
        {KBrowseOnlyAToZ | KBrowseUpperCase, 63, "a-b 1c", "ABC"},
        {0, 63, "  x", "X"},  // a leading space is never stored
        {0, 63, sixtyFour.c_str(), sixtyThree.c_str()},
        {KBrowseSmsLength | KBrowseFreeCase, 4, "ab~c", "ab~"},  // '~' counts two units
    };
    for (const TCase& c : cases) {
        iList->SetFlags(KBrowseList | KBrowseInput | c.iFlags);
        iList->SetMaxTextLength(c.iMaxLength);
        iList->HandleCommand(KKeyDelete);
        iList->Type(c.iTyped);
        EXPECT_EQ(Text(*iList), c.iExpected) << c.iTyped;
    }
    EXPECT_EQ(CGenericBrowserGadget::CountSmsSeptets("a[b]{|}~^\\"), 18);
    // Selected text is replaced by the first typed character.
    iList->SetFlags(KBrowseList | KBrowseInput);
    iList->SetMaxTextLength(63);
    iList->HandleCommand(KKeyDelete);
    iList->Type("Bern");
    iList->SetTextSelected(1);
    iList->Type("w");
    EXPECT_EQ(Text(*iList), "W");
}

TEST_F(ListSearchTest, DecimalEntryStopsAtTheAllowedDecimals) {
    Show(KBrowseInput | KBrowseDigitsOnly | KBrowseDecimal);
    iList->SetMaxDecimals(2);
    iList->Type("12.345.6");
    EXPECT_EQ(Text(*iList), "12.34");  // a third decimal and a second separator refused
    iList->HandleCommand(8);
    iList->Type("9");
    EXPECT_EQ(Text(*iList), "12.39");
    // The keyboard of decimal entry carries the separator.
    iList->SetDecimalSeparator(',');
    iList->HandleCommand(KKeyDelete);
    iList->ShowKeyboard();
    EXPECT_EQ(iList->KeyboardLayoutNumber(), 2);
    EXPECT_EQ(std::string(iList->KeyboardLayout()), "1234567890\b,><");
    iList->Type("7,55");
    EXPECT_EQ(Text(*iList), "7,55");
}

TEST_F(ListSearchTest, LatitudeEntryPutsTheHemisphereFirst) {
    Show(KBrowseInput | KBrowseLatitude);
    // No fix and no last position: the text stays empty, the poor-fix notice shows.
    EXPECT_EQ(Text(*iList), "");
    Tbuf<256> flash(iUi.iUi.Environment().FlashMessage().iText);
    EXPECT_EQ(std::string(flash.PtrZ()), std::string(iList->GetText(160)));
    iList->Type("5");
    EXPECT_EQ(Text(*iList), "N 5");
    iList->Type("2\272");
    iList->Type("S");
    EXPECT_EQ(Text(*iList), "S 52\272");
    iList->Type("\272");  // a second degree sign
    iList->Type("\"");    // seconds before minutes
    EXPECT_EQ(Text(*iList), "S 52\272");
    iList->Type("22'45\"'");
    EXPECT_EQ(Text(*iList), "S 52\27222'45\"");
    // Longitude on a map outside North America starts with E.
    iList->SetFlags(KBrowseInput | KBrowseLongitude);
    iList->HandleCommand(KKeyDelete);
    iList->Type("4");
    EXPECT_EQ(Text(*iList), "E 4");
}

TEST_F(ListSearchTest, TabInCoordinateEntryWritesTheCurrentPosition) {
    Show(KBrowseInput | KBrowseLatitude);
    SetWord(810, 1);
    iList->iFixValid = 1;
    iList->iPosition = TPoint(490000, 5237920);  // 4.9 E, 52.3792 N
    iList->HandleCommand(9);
    EXPECT_EQ(Text(*iList), "N 52\27222.752'");
    iList->SetFlags(KBrowseInput | KBrowseLongitude);
    iList->HandleCommand(9);
    EXPECT_EQ(Text(*iList), "E  4\27254.000'");  // three places for the degrees
    // Without a fix the last known position is used, with the notice.
    iList->iFixValid = 0;
    SetWord(810, 2);
    iList->HandleCommand(9);
    EXPECT_EQ(Text(*iList), "E  4\27254'00\"");
}

// A keypad phone of the handset family: keys go through multi-tap.
TEST(ListMultiTapTest, RepeatedKeysCycleThroughTheirLetters) {
    TListUi ui(240, 320, 3901);
    CTestList& list = ui.List();
    list.iStartFlags = KBrowseInput;
    ui.Show();
    ui.iUi.Advance(5000);
    list.Type("2");
    ui.iUi.Advance(300);
    list.Type("2");
    ui.iUi.Advance(999);
    list.Type("2");
    EXPECT_EQ(Text(list), "C");
    ui.iUi.Advance(1000);  // too late: a new letter
    list.Type("2");
    EXPECT_EQ(Text(list), "Ca");
    ui.iUi.Advance(100);
    for (int32_t i = 0; i < 5; ++i) list.Type("2");  // b, c, 2, a, b: the cycle wraps
    EXPECT_EQ(Text(list), "Cb");
    ui.iUi.Advance(100);
    list.Type("0");  // another key: its group's first character
    list.Type("7");
    EXPECT_EQ(Text(list), "Cb P");
    // Digits only: the digit itself.
    list.SetFlags(KBrowseInput | KBrowseDigitsOnly);
    list.HandleCommand(KKeyDelete);
    ui.iUi.Advance(2000);
    list.Type("22*");
    EXPECT_EQ(Text(list), "22");
}

// A source whose search takes a set number of steps.
class TFakeSource : public MListSearchSource {
public:
    void BeginSearch(const Tdes& aText) override {
        iText = Tbuf<256>(aText).PtrZ();
        ++iBegins;
        iStepsDone = 0;
    }
    int32_t SearchStep() override { return ++iStepsDone >= iSteps ? 1 : 0; }
    int32_t ResultCount() override { return iResults; }
    int32_t FirstResultIndex() override { return iFirst; }
    void CancelSearch() override { ++iCancels; }
    int32_t Level() override { return iLevel; }
    int32_t LevelResultCount(int32_t) override { return iResults; }

    std::string iText;
    int32_t iSteps = 3, iStepsDone = 0, iBegins = 0, iCancels = 0;
    int32_t iResults = 9, iFirst = 4, iLevel = 2;
};

TEST_F(ListSearchTest, TheFinderSearchesInStepsWhileTheListIsBusy) {
    Show(KBrowseList | KBrowseInput);
    iList->iFilterOnChange = 0;
    iList->SetFixedPageSize(1);
    iList->SetPageSize(2);
    TFakeSource source;
    CActiveItemFinder finder(iList, nullptr, &source);
    ASSERT_TRUE(ActiveScheduler()->Add(&finder));
    iList->SetBusy(1);
    finder.Start("Ber");
    EXPECT_EQ(finder.State(), CActiveItemFinder::EStart);
    // A new start while the search runs cancels the old one.
    finder.RunL();
    EXPECT_EQ(finder.State(), CActiveItemFinder::ERunning);
    finder.Start("Bern");
    EXPECT_EQ(source.iCancels, 1);
    for (int32_t pass = 0; pass < 20 && finder.State() != CActiveItemFinder::EIdle; ++pass) {
        EXPECT_TRUE(iList->IsBusy());
        iUi.iUi.Frames(1);
    }
    EXPECT_EQ(source.iText, "Bern");
    EXPECT_EQ(source.iBegins, 2);
    EXPECT_EQ(source.iStepsDone, 3);
    EXPECT_FALSE(iList->IsBusy());
    EXPECT_EQ(iList->ItemCount(), 9);
    EXPECT_EQ(iList->FirstShown(), 4);
    EXPECT_FALSE(finder.IsIdleAndEmpty());
    source.iResults = 0;
    finder.Start("");
    EXPECT_TRUE(finder.IsIdleAndEmpty());
    finder.Cancel();
}

// Runs of pixel rows of a rectangle in which the colour appears.
int32_t RowRunsWithColour(CCanvas& aCanvas, const TRect& aRect, int32_t aColour) {
    int32_t runs = 0;
    bool inRun = false;
    for (int32_t y = aRect.top; y < aRect.bottom; ++y) {
        bool found = false;
        for (int32_t x = aRect.left; x < aRect.right && !found; ++x) found = aCanvas.ReadPixelColour(TPoint(x, y)) == aColour;
        if (found && !inRun) ++runs;
        inRun = found;
    }
    return runs;
}

TEST_F(ListSearchTest, ALongTextWrapsInATallFieldAndShrinksInALowOne) {
    Show(KBrowseInput);
    iList->SetTextSelected(0);
    iList->SetMaxTextLength(120);
    iList->Type("the quick brown fox jumps over the lazy dog and on");
    iUi.iUi.Frames(2);
    CCanvas& canvas = *iUi.iUi.Environment().Screen();
    const TRect field = iList->GetHotspot(CGenericBrowserGadget::KInputText).Rect();
    ASSERT_GT(field.bottom - field.top, 80);  // without the list the field takes the body
    // The text colour of the plain look (no theme): two lines of it.
    const int32_t colour = NearestColourIndex(51, 102, 204);
    EXPECT_EQ(RowRunsWithColour(canvas, field, colour), 2);
    // With the list the field is one line high: one line of smaller text.
    iList->SetFlags(KBrowseList | KBrowseInput);
    iList->Layout();
    iUi.iUi.Frames(2);
    const TRect low = iList->GetHotspot(CGenericBrowserGadget::KInputText).Rect();
    EXPECT_EQ(RowRunsWithColour(canvas, low, colour), 1);
}

} // namespace

}  // namespace list_search_test
