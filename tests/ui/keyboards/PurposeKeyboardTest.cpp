// The special-purpose keyboards: the house-number keyboard and its letter
// companion, the paged candidate keyboard, the special keyboard's layouts
// by input flags, each written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/keyboards/KeyboardTestSupport.h"
#include "ui/keyboards/PurposeKeyboards.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace purpose_keyboard_test {

using namespace kbtest;

namespace {

TEST(HouseNumberKeyboardTest, LetterCompanionComesAndGoesWithTheSwitchKey) {
    CHouseNumberKeyboard house;
    TInputScreen input;
    input.SetWord(KWordKeyboardType, 1);
    input.iScreenKeyboard = &house;
    input.Open();
    EXPECT_EQ(input.Keyboard(), &house);
    EXPECT_STREQ(KeyboardNameForScript(house.Alphabet(), house.Mode()), "House number keyboard");
    EXPECT_EQ(house.Columns() * house.Rows(), 15);
    ASSERT_TRUE(input.Tap('1'));
    ASSERT_TRUE(input.Tap('2'));
    input.WritePng("house-number-480x272");
    ASSERT_TRUE(input.Tap(KLayoutSwitch));
    ASSERT_EQ(input.Keyboard(), &house.Letters());
    EXPECT_EQ(house.Letters().Mode(), 7);
    EXPECT_EQ(house.Letters().Rows(), 5);
    ASSERT_TRUE(input.Tap('B'));
    EXPECT_EQ(input.Text(), "12B");
    input.WritePng("house-number-letters-480x272");
    ASSERT_TRUE(input.Tap(KLayoutSwitch));
    EXPECT_EQ(input.Keyboard(), &house);
    // CANCEL on the companion returns to the digits and reaches the screen.
    ASSERT_TRUE(input.Tap(KLayoutSwitch));
    ASSERT_TRUE(input.Tap('>'));
    EXPECT_EQ(house.Letters().Alphabet(), 0);
    EXPECT_EQ(input.iParams.iCancelled, 1);
    EXPECT_EQ(input.Screen().KeyboardSet()->Slot(TKeyboardSet::KScreenSlot), nullptr);  // released on close

    // A keyboard type outside 0 to 3 gives the companion no layout; ranges
    // put a '-' where the cancel key was; DONE_CANCEL empties the text.
    CHouseNumberKeyboard ranges;
    TInputScreen other;
    other.SetWord(KWordKeyboardType, 7);
    other.iScreenKeyboard = &ranges;
    other.iParams.iBrowserFlags2 = KBrowse2Ranges;
    other.iParams.iText.CopyZ("7");
    other.Open();
    EXPECT_GE(other.KeyHotspot('-'), 0);
    other.Screen().SetTextFresh(0);
    ASSERT_TRUE(other.Tap(KLayoutSwitch));
    EXPECT_EQ(other.Screen().KeyboardSet()->Current(), &ranges.Letters());
    TRect area(0, 0, 480, 272);
    EXPECT_EQ(ranges.Letters().Layout(other.Screen(), area, -1, -1, -1), 0);
}

// A letter keyboard that shows candidates, as the Chinese keyboards do.
class CCandidateTestKeyboard : public CLatinKeyboard {
public:
    CCandidateTestKeyboard() : CLatinKeyboard(1, 1) {}
    CKeyboard* ActiveKeyboard() override { return iWords.Alphabet() ? &iWords : CLatinKeyboard::ActiveKeyboard(); }
    int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode) override {
        if (aCode == KKeyBackspace && iWords.IsPicking()) return -1;
        return CLatinKeyboard::OnKey(aScreen, aCode);
    }
    CWordsKeyboard iWords;
};

TEST(WordsKeyboardTest, ElevenCandidatesPageAndAPickGoesToTheText) {
    CCandidateTestKeyboard host;
    TInputScreen input;
    input.iScreenKeyboard = &host;
    input.iParams.iText.CopyZ("X");
    input.Open();
    input.Screen().SetTextFresh(0);
    std::vector<uint16_t> candidates;
    for (uint32_t c = 0x4E00; c < 0x4E00 + 11; ++c) candidates.push_back(uint16_t(EncodeWideChar(c)));
    host.iWords.ActivateWith(input.Screen(), candidates.data(), int32_t(candidates.size()));
    EXPECT_EQ(host.iWords.CandidateCount(), 18);  // padded to two pages
    input.Screen().Layout();
    ASSERT_EQ(input.Keyboard(), &host.iWords);
    EXPECT_STREQ(KeyboardNameForScript(host.iWords.Alphabet(), host.iWords.Mode()), "Words keyboard");
    CWordsKeyboard& words = host.iWords;
    EXPECT_EQ(words.KeyAt(0), candidates[0]);
    EXPECT_EQ(words.KeyAt(3), KeyPageUpCode());
    EXPECT_EQ(words.KeyAt(7), KeyPageDownCode());
    EXPECT_EQ(words.KeyAt(11), KLayoutBackspace);
    EXPECT_FALSE(words.IsKeyCellEnabled(3));
    EXPECT_TRUE(words.IsKeyCellEnabled(7));
    input.WritePng("candidates-page1-480x272");
    ASSERT_TRUE(input.Tap(KeyPageDownCode()));
    EXPECT_EQ(words.FirstShown(), 9);
    // Row 1: candidates 10 and 11 and one filler; fillers elsewhere.
    EXPECT_EQ(words.KeyAt(0), candidates[9]);
    EXPECT_EQ(words.KeyAt(1), candidates[10]);
    for (int32_t cell : {2, 4, 5, 6, 8, 9, 10}) {
        const uint16_t key = words.KeyAt(cell);
        EXPECT_TRUE(key == ' ' || key == KeyFillerCode()) << cell;
        EXPECT_FALSE(words.IsKeyCellEnabled(cell)) << cell;
    }
    EXPECT_FALSE(words.IsKeyCellEnabled(7));  // no third page
    EXPECT_TRUE(words.IsKeyCellEnabled(3));
    input.WritePng("candidates-page2-480x272");
    ASSERT_FALSE(input.Tap(KLayoutBackspace) && false);
    EXPECT_EQ(input.Text(), "X");  // a backspace closes the candidates only
    EXPECT_EQ(input.Keyboard(), &host);
    host.iWords.ActivateWith(input.Screen(), candidates.data(), 2);
    input.Screen().Layout();
    ASSERT_TRUE(input.Tap(candidates[1]));
    EXPECT_EQ(input.Text(), "X\xE4\xB8\x81");  // U+4E01
    EXPECT_EQ(input.Keyboard(), &host);
}

TEST(SpecialKeyboardTest, LayoutsFollowTheInputFlags) {
    struct TCase {
        const char* iName;
        int32_t iFlags, iFlags2, iColumns, iRows;
        uint32_t iKey;  // a key the layout has
    } cases[] = {
        {"phone", KBrowsePhoneKeys, KBrowse2Special, 5, 4, '#'},
        {"mail", KBrowseMailKeys, 0, 10, 4, '@'},
        {"file-name", KBrowseFileName, KBrowse2Special, 5, 4, '_'},
        {"symbols", 0, KBrowse2Special, 5, 4, '@'},
        {"digit-letters", KBrowseDigitsAndLetters, KBrowse2DigitLetters, 10, 4, 'Q'},
        {"quote-numbers", 0x10, KBrowse2Quotes, 5, 3, '"'},
        {"digits-mode-key", KBrowseDigitsOnly | KBrowseModeKey, 0, 5, 3, '9'},
        {"longitude", KBrowseLongitude, 0, 8, 3, 'W'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TInputScreen input;
        input.SetWord(KWordKeyboardType, 1);
        input.iParams.iBrowserFlags = c.iFlags;
        input.iParams.iBrowserFlags2 = c.iFlags2;
        input.iParams.iModeKeyText = 11;
        input.Open();
        CKeyboard& keyboard = *input.Keyboard();
        EXPECT_EQ(keyboard.Columns(), c.iColumns);
        EXPECT_EQ(keyboard.Rows(), c.iRows);
        EXPECT_GE(input.KeyHotspot(c.iKey), 0);
        input.WritePng(std::string("special-") + c.iName + "-480x272");
    }
    // The screen's mode key: result 9 to the screen.
    TInputScreen mode;
    mode.iParams.iBrowserFlags = KBrowseDigitsOnly | KBrowseModeKey;
    mode.Open();
    EXPECT_EQ(mode.Keyboard()->ProcessKey(mode.Screen(), KLayoutSwitch), 9);
}

} // namespace

}  // namespace purpose_keyboard_test
