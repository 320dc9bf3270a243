// The keyboard set and the letter keyboards on the text input screen: the
// alphabet chosen by the map's country, the first use installing the map's
// keyboard, switching, the layout by screen size, case rules, the Greek
// final sigma, the spelling aid, the number sub-keyboard, and each letter
// keyboard written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <cstring>

#include "app/GameEnvironment.h"
#include "tests/ui/keyboards/KeyboardTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"
#include "ui/generic/QueryDialog.h"
#include "ui/keyboards/LetterKeyboards.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace keyboard_set_test {

using namespace kbtest;

namespace {

TEST(MapAlphabetTest, CountryAndLanguageChooseTheAlphabet) {
    struct TCase {
        const char* iCountry;
        const char* iLanguage;
        int32_t iSecond, iAlphabet;
    } cases[] = {
        {"CHN", "CHI", 1, 4}, {"CHN", "ENG", 1, 1}, {"TWN", "CHI", 1, 5}, {"TWN", "ENG", 1, 1},
        {"GRC", "GRE", 1, 2}, {"GRC", "GRE", 0, 1}, {"RUS", "RUS", 1, 3}, {"UKR", "UKR", 1, 3},
        {"SRB", "SRP", 1, 3}, {"MCO", "FRE", 1, 1}, {"", "", 0, 1},
    };
    for (const TCase& c : cases) {
        TKeyboardMapInfo map;
        std::strcpy(map.iCountry, c.iCountry);
        std::strcpy(map.iLanguage, c.iLanguage);
        map.iSecondAlphabet = c.iSecond;
        EXPECT_EQ(MapAlphabet(map), c.iAlphabet) << c.iCountry << " " << c.iLanguage;
    }
    for (int32_t alphabet = 1; alphabet <= 6; ++alphabet)
        EXPECT_EQ(KeyboardBitToAlphabet(AlphabetToKeyboardBit(alphabet)), alphabet);
    EXPECT_EQ(KeyboardBitToAlphabet(64), 1);
}

// The open map as the keyboards see it, on maps the map writer draws: the
// country section's code and language, and the second alphabet only when
// that language is written in other than Latin letters.
TEST(MapAlphabetTest, TheOpenMapsCountrySectionChoosesTheAlphabet) {
    TInputScreen input;
    CGameEnvironment& environment = input.iUi.Environment();
    EXPECT_EQ(MapAlphabet(EnvironmentKeyboardMap(&environment)), 1);  // no map open
    struct TCase {
        const char* iCountry;
        const char* iLanguage;
        int32_t iSecond, iAlphabet;
    } cases[] = {{"GRC", "GRE", 1, 2}, {"GRC", "GRL", 0, 1}, {"BGR", "BUL", 1, 3}, {"MCO", "FRE", 0, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iLanguage);
        mapwriter::TFixtureOptions options;
        options.iCountry = c.iCountry;
        options.iLanguage = c.iLanguage;
        mapwriter::TFixtureMap drawn;
        std::string error;
        const std::string folder = std::string("map_") + c.iLanguage;
        ASSERT_TRUE(mapwriter::CompileFixtureMap("a b\n", "ab residential name=Odos\n",
                                                 input.iUi.iBridge.iFolder.Os(folder), drawn, error, options))
            << error;
        environment.ReleaseMapLister();
        ASSERT_EQ(environment.LoadMap(Tptr((input.iUi.iBridge.iFolder.Sys(folder) + "\\").c_str()), -1), 0);
        const TKeyboardMapInfo map = EnvironmentKeyboardMap(&environment);
        EXPECT_STREQ(map.iCountry, c.iCountry);
        EXPECT_STREQ(map.iLanguage, c.iLanguage);
        EXPECT_EQ(map.iSecondAlphabet, c.iSecond);
        EXPECT_EQ(MapAlphabet(map), c.iAlphabet);
    }
}

TEST(KeyboardSetTest, FirstUseInstallsExactlyTheMapsKeyboard) {
    TInputScreen input;
    input.SetWord(KWordInstalledKeyboards, 0);
    input.SetMap("GRC", "GRE");
    input.Open();
    EXPECT_EQ(input.Word(KWordInstalledKeyboards), 2);
    EXPECT_EQ(input.Word(KWordCurrentKeyboard), 2);
    EXPECT_EQ(input.Keyboard()->Alphabet(), 2);
    EXPECT_STREQ(KeyboardNameForScript(input.Keyboard()->Alphabet(), input.Keyboard()->Mode()), "Greek keyboard");
    // A bit without a keyboard is removed; a current bit that is not
    // installed falls back to the first installed one.
    TInputScreen other;
    other.Keyboards(4 | 64, 1);
    other.Open();
    EXPECT_EQ(other.Word(KWordInstalledKeyboards), 4);
    EXPECT_EQ(other.Word(KWordCurrentKeyboard), 4);
    EXPECT_EQ(other.Keyboard()->Alphabet(), 3);
}

TEST(KeyboardSetTest, SwitchKeyCyclesInstalledKeyboardsOrOpensThePreferences) {
    TInputScreen input;
    input.Keyboards(1 | 2 | 4, 2);
    input.Open();
    EXPECT_EQ(input.Keyboard()->Alphabet(), 2);
    ASSERT_TRUE(input.Tap(KLayoutSwitch));
    EXPECT_EQ(input.Keyboard()->Alphabet(), 3);
    EXPECT_EQ(input.Word(KWordCurrentKeyboard), 4);
    input.Type(KLayoutSwitch);  // wraps to the first
    EXPECT_EQ(input.Keyboard()->Alphabet(), 1);
    EXPECT_EQ(input.Word(KWordCurrentKeyboard), 1);

    // One keyboard: nothing to switch to, the keyboard preferences open.
    TInputScreen single;
    single.Keyboards(1, 1);
    single.Open();
    ASSERT_TRUE(single.Tap(KLayoutSwitch));
    CGadgetController& controller = single.iUi.Controller();
    EXPECT_EQ(controller.CurrentGadgetId(), 281);
    EXPECT_EQ(controller.StackEntry(controller.StackDepth() - 1).iResultCode, 444444);
    // The preferences install Greek and make it current: when they close
    // the screen's keyboard set is rebuilt.
    single.Keyboards(1 | 2, 2);
    controller.PopGadget();
    EXPECT_EQ(single.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(single.Keyboard()->Alphabet(), 2);
}

TEST(KeyboardSetTest, MapNeedingAnotherAlphabetAsksOnceAndInstallsIt) {
    // Latin current: every map can be typed on it, no question.
    TInputScreen latin;
    latin.Keyboards(1, 1);
    latin.SetMap("RUS", "RUS");
    latin.Open();
    EXPECT_EQ(latin.Screen().KeyboardSet()->CheckMapAlphabet(latin.Screen()), 0);

    TInputScreen input;
    input.Keyboards(2, 2);
    input.SetMap("RUS", "RUS");
    input.Open();
    TKeyboardSet& set = *input.Screen().KeyboardSet();
    EXPECT_EQ(set.CheckMapAlphabet(input.Screen()), 1);
    // The real dialog shows the keyboard set's own record: a note with one
    // Continue button naming the alphabet.
    CGadgetController& controller = input.iUi.Controller();
    ASSERT_EQ(input.Current(), TKeyboardSet::KQueryGadget);
    EXPECT_EQ(controller.StackEntry(controller.StackDepth() - 1).iResultCode, KResultRelayout);
    auto* dialog = dynamic_cast<CGenericQueryGadget*>(controller.CurrentGadget());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Params(), &set.Question());
    const TParamsQueryGadget& question = set.Question();
    EXPECT_EQ(question.iFlags, TParamsQueryGadget::KSingleContinue);
    EXPECT_STREQ(dialog->GetText(question.iMessageText), "Your maps need the %s keyboard, which is now chosen");
    // The question names the alphabet, as drawn.
    input.iUi.Frames(2);
    Tbuf<KTextBufferSize> asked;
    dialog->FormatQuestionText(asked);
    EXPECT_STREQ(asked.PtrZ(), "Your maps need the Russian keyboard, which is now chosen");
    EXPECT_STREQ(dialog->GetText(question.iHeadingText), "Please note");
    EXPECT_STREQ(question.iText[0], "Russian");
    EXPECT_EQ(dialog->ButtonCount(), 1);
    EXPECT_FALSE(question.HasNegative());
    EXPECT_EQ(input.Word(KWordInstalledKeyboards), 2 | 4);
    EXPECT_EQ(input.Word(KWordCurrentKeyboard), 4);
    EXPECT_EQ(set.CurrentSlotKeyboard()->Alphabet(), 3);
    // Continue closes the dialog back onto the input screen; the answer
    // lands in the keyboard set's record.
    dialog->HandleCommand(13);
    EXPECT_EQ(input.Current(), CGenericInputGadget::KNumber);
    EXPECT_EQ(question.iAnswerAffirmative, 1);
    EXPECT_EQ(question.iAnswerCancelled, 0);
    EXPECT_EQ(set.CheckMapAlphabet(input.Screen()), 0);  // now current: no question
    // A Chinese map whose language is English needs nothing.
    TInputScreen english;
    english.Keyboards(1, 1);
    english.SetMap("CHN", "ENG");
    english.Open();
    EXPECT_EQ(english.Screen().KeyboardSet()->CheckMapAlphabet(english.Screen()), 0);
}

TEST(KeyboardSetTest, ChineseMapInstallsAChineseKeyboard) {
    // No Chinese keyboard yet: handwriting is offered too, then asked for.
    TInputScreen input;
    input.Keyboards(1, 1);
    input.SetMap("CHN", "CHI");
    input.Open();
    TKeyboardSet& set = *input.Screen().KeyboardSet();
    EXPECT_EQ(set.CheckMapAlphabet(input.Screen()), 1);
    EXPECT_STREQ(set.Question().iText[0], "Chinese (Simplified)");
    // Without a recogniser the handwriting bit does not stay.
    EXPECT_EQ(input.Word(KWordInstalledKeyboards), 1 | 16);
    EXPECT_EQ(input.Word(KWordCurrentKeyboard), 16);
    EXPECT_EQ(set.CurrentSlotKeyboard()->Alphabet(), 4);
    // Zhuyin installed: it becomes current without a question.
    TInputScreen taiwan;
    taiwan.Keyboards(1 | 8, 1);
    taiwan.SetMap("TWN", "CHI");
    taiwan.Open();
    EXPECT_EQ(taiwan.Screen().KeyboardSet()->CheckMapAlphabet(taiwan.Screen()), 0);
    EXPECT_EQ(taiwan.Word(KWordCurrentKeyboard), 8);
    EXPECT_EQ(taiwan.Current(), CGenericInputGadget::KNumber);
}

TEST(KeyboardSetTest, SwitchLabelScriptNamesAndDescription) {
    TInputScreen input;
    input.Keyboards(1 | 2, 2);
    input.iUi.Environment().AttachTestScript(new uitest::CIdleScript);
    input.Open();
    Tbuf<32> label;
    int32_t frame = 0, set = 0;
    KeyboardSwitchLabel(input.Screen(), label, frame, set);
    EXPECT_EQ(Utf8(label), "");  // the letters: only the icon
    EXPECT_EQ(set, 450);
    EXPECT_EQ(frame, 7);
    ASSERT_TRUE(input.Tap(']'));  // numbers: the key goes back to the letters
    KeyboardSwitchLabel(input.Screen(), label, frame, set);
    EXPECT_EQ(Utf8(label), "ABΓ");
    uitest::TScriptText text;
    input.Screen().DescribeForScript(text);
    EXPECT_NE(text.iText.find("Special symbols keyboard (number mode)"), std::string::npos);
    for (const char* name : {"id=S=KEY_1\n", "id=S=KEY_BACKSPACE\n", "id=S=KEY_SWITCH_KB\n", "id=S=KEY_DONE_CANCEL\n",
                             "id=S=KEY_SWITCH_SYMB\n"})
        EXPECT_NE(text.iText.find(name), std::string::npos) << name;
}

struct TSizeCase {
    int32_t iWidth, iHeight, iLarge, iKeyboardHeight;
};

TEST(KeyboardLayoutTest, QwertyHeightRowsIndentAndWideSpace) {
    const TSizeCase cases[] = {{240, 320, 0, 154}, {240, 320, 1, 183}, {480, 272, 0, 156}, {480, 272, 1, 186}};
    for (const TSizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) + " large " + std::to_string(c.iLarge));
        TInputScreen input(c.iWidth, c.iHeight);
        input.Keyboards(1, 1);
        input.SetWord(KWordKeyboardType, 1);
        input.SetWord(KWordLargeKeyboard, c.iLarge);
        input.Open();
        CKeyboard& keyboard = *input.Keyboard();
        const TRect area = keyboard.Rect();
        EXPECT_EQ(area, TRect(0, c.iHeight - c.iKeyboardHeight, c.iWidth, c.iHeight));
        EXPECT_EQ(keyboard.Columns(), 10);
        EXPECT_EQ(keyboard.Rows(), 4);
        // No free case: no case key; the switch key stays (it opens the
        // keyboard preferences when nothing else is installed).
        EXPECT_LT(input.KeyHotspot(KLayoutCase), 0);
        EXPECT_GE(input.KeyHotspot(KLayoutSwitch), 0);
        const int32_t cell = c.iWidth / 10;
        const TRect q = input.KeyRect('Q'), a = input.KeyRect('A'), z = input.KeyRect('Z');
        EXPECT_EQ(q.left, 0);
        EXPECT_EQ(a.left, cell / 2);  // indented by half a key
        EXPECT_EQ(a.top, q.bottom);
        EXPECT_EQ(z.top, a.bottom);
        EXPECT_EQ(q.bottom - q.top, c.iKeyboardHeight / 4);
        // Last row: ] SWITCH SPACE(3) BACKSPACE > < spread over the whole
        // width in 8 cells: the space is three of them.
        const TRect space = input.KeyRect(' ');
        const int32_t last = c.iWidth / 8;
        EXPECT_NEAR(space.right - space.left, 3 * last, 2);
        EXPECT_EQ(input.KeyRect('<').right, c.iWidth);
    }
}

TEST(KeyboardLayoutTest, FreeCaseKeepsTheCaseKeyAndTheVoiceVariantNeedsItsFlag) {
    TInputScreen input;
    input.Keyboards(1, 1);
    input.SetWord(KWordKeyboardType, 1);
    input.iParams.iBrowserFlags = KBrowseFreeCase | KBrowseShiftOn;
    input.Open();
    EXPECT_GE(input.KeyHotspot(KLayoutCase), 0);
    // Free case: only the next character is a capital.
    input.TypeText("ab");
    EXPECT_EQ(input.Text(), "Ab");
    ASSERT_TRUE(input.Tap(KLayoutCase));  // upper again
    input.Type('c');
    EXPECT_EQ(input.Text(), "AbC");
}

TEST(LetterKeyboardTest, CaseRulesGreekSigmaAndCyrillicLetters) {
    TInputScreen input;
    input.Keyboards(1 | 2 | 4, 2);
    input.iParams.iBrowserFlags = KBrowseFreeCase | KBrowseShiftOn;
    input.Open();
    // Free case: one capital, then lower case, where the ';' key gives the
    // final sigma.
    ASSERT_TRUE(input.Tap(Code(0x39B)));  // Λ
    ASSERT_TRUE(input.Tap(Code(0x39F)));
    ASSERT_TRUE(input.Tap(Code(0x393)));
    ASSERT_TRUE(input.Tap(Code(0x39F)));
    ASSERT_TRUE(input.Tap(';'));
    EXPECT_EQ(input.Text(), "Λογος");
    ASSERT_TRUE(input.Tap(KLayoutSwitch));
    ASSERT_EQ(input.Keyboard()->Alphabet(), 3);
    input.Type(' ');  // takes the fresh keyboard's one capital
    input.Type(Code(0x43F));
    input.Type(Code(0x43E));
    EXPECT_EQ(input.Text(), "Λογος по");

    // Without free case every word starts with a capital.
    TInputScreen words;
    words.Keyboards(2, 2);
    words.Open();
    words.Type(Code(0x3B1));
    words.Type(Code(0x392));
    words.Type(' ');
    words.Type(Code(0x3B3));
    words.Type(';');  // upper case: the key's own character
    EXPECT_EQ(words.Text(), "Αβ Γ;");
}

TEST(LetterKeyboardTest, SpellingAidComposesAndBackspaceUndoes) {
    struct TCase {
        int32_t iLanguage;
        const char* iKeys;
        const char* iText;
    } cases[] = {
        {1, "ae", "Ä"},        {1, "MAE", "Mä"},     {1, "Mue", "Mü"},  {1, "aue", "Aue"},
        {1, "mass", "Maß"},    {12, "aa", "Å"},      {12, "oe", "Ø"},   {8, "ae", "Ä"},
        {9, "paa", "På"},      {2, "ae", "Ae"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iKeys);
        TInputScreen input;
        input.Keyboards(1, 1);
        input.SetWord(KWordSpellingAid, 1);
        input.SetWord(KWordLanguage, c.iLanguage);
        input.Open();
        input.TypeText(c.iKeys);
        EXPECT_EQ(input.Text(), c.iText);
    }
    TInputScreen input;
    input.Keyboards(1, 1);
    input.SetWord(KWordSpellingAid, 1);
    input.SetWord(KWordLanguage, 1);
    input.Open();
    input.TypeText("ae");
    ASSERT_EQ(input.Text(), "Ä");
    input.Type(KLayoutBackspace);
    EXPECT_EQ(input.Text(), "Ae");
    input.Type(KLayoutBackspace);  // an ordinary backspace now
    EXPECT_EQ(input.Text(), "A");
    input.Type(KLayoutBackspace);
    input.Type(KLayoutBackspace);  // on an empty text
    EXPECT_EQ(input.Text(), "");
}

TEST(LetterKeyboardTest, NumberKeyboardModesAndReturnToLetters) {
    TInputScreen input;
    input.Keyboards(1, 1);
    input.Open();
    CKeyboard* letters = input.Keyboard();
    ASSERT_TRUE(input.Tap(']'));  // 123
    CKeyboard* numbers = input.Keyboard();
    ASSERT_NE(numbers, letters);
    EXPECT_EQ(numbers->Mode(), 9);
    EXPECT_TRUE(numbers->IsAuxiliaryKeyboard());
    EXPECT_STREQ(KeyboardNameForScript(numbers->Alphabet(), numbers->Mode()),
                 "Special symbols keyboard (number mode)");
    input.TypeText("12");
    ASSERT_TRUE(input.Tap('['));  // punctuation
    EXPECT_EQ(numbers->Mode(), 11);
    ASSERT_TRUE(input.Tap('?'));  // one sign, then the letters again
    EXPECT_EQ(input.Keyboard(), letters);
    EXPECT_EQ(input.Text(), "12?");
    ASSERT_TRUE(input.Tap(']'));
    ASSERT_TRUE(input.Tap(']'));  // special letters
    EXPECT_EQ(input.Keyboard()->Mode(), 10);
    ASSERT_TRUE(input.Tap(0xE9));
    EXPECT_EQ(input.Keyboard(), letters);
    EXPECT_EQ(input.Text(), "12?é");
}

TEST(LetterKeyboardTest, EveryKeyboardAsAPicture) {
    struct TCase {
        const char* iName;
        int32_t iWidth, iHeight, iInstalled, iCurrent, iType, iFlags, iFlags2;
        const char* iSubKeys;  // keys tapped first
    } cases[] = {
        {"qwerty-240x320", 240, 320, 1, 1, 1, 0, 0, ""},
        {"qwerty-480x272", 480, 272, 1 | 2, 1, 1, 0, 0, ""},
        {"qwertz-digits-480x272", 480, 272, 1, 1, 3, 0, KBrowse2Tall, ""},
        {"azerty-800x480", 800, 480, 1, 1, 2, 0, 0, ""},
        {"alphabetical-320x240", 320, 240, 1, 1, 0, KBrowseFreeCase, 0, ""},
        {"greek-480x272", 480, 272, 1 | 2, 2, 1, 0, 0, ""},
        {"cyrillic-480x272", 480, 272, 1 | 4, 4, 1, 0, 0, ""},
        {"cyrillic-digits-480x272", 480, 272, 4, 4, 1, 0, KBrowse2Tall, ""},
        {"numbers-480x272", 480, 272, 1, 1, 1, 0, 0, "]"},
        {"punctuation-480x272", 480, 272, 1, 1, 1, 0, 0, "]["},
        {"special-letters-480x272", 480, 272, 1, 1, 1, 0, 0, "]]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TInputScreen input(c.iWidth, c.iHeight);
        input.Keyboards(c.iInstalled, c.iCurrent);
        input.SetWord(KWordKeyboardType, c.iType);
        input.iParams.iBrowserFlags = c.iFlags;
        input.iParams.iBrowserFlags2 = c.iFlags2;
        input.iParams.iText.CopyZ("Text");
        input.Open();
        for (const char* k = c.iSubKeys; *k; ++k) ASSERT_TRUE(input.Tap(uint8_t(*k)));
        input.WritePng(c.iName);
    }
}

} // namespace

}  // namespace keyboard_set_test
