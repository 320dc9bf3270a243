// The list browser's built-in keyboard: the layout chosen by screen size,
// flags, keyboard mode and keyboard type; its height; and the key hotspots
// with gaps, indents and merged runs of equal keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/ListTestSupport.h"
#include "ui/generic/ListKeyboard.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace list_keyboard_test {

using namespace uitest;

namespace {

struct TLayoutCase {
    int32_t iWidth, iHeight;
    uint32_t iFlags;
    uint32_t iFlags2;
    int32_t iType;  // settings word 875: 0 ABCD, 1 QWERTY, 2 AZERTY, 3 QWERTZ
    int32_t iMode;
    int32_t iLayout, iRows, iColumns, iHeightPixels;
    const char* iStart;  // the key string starts so
};

constexpr uint32_t KList = KBrowseList | KBrowseInput | KBrowseKeyboard;
constexpr uint32_t KNoList = KBrowseInput | KBrowseKeyboard;

TEST(ListKeyboardTest, TheLayoutFollowsScreenFlagsModeAndType) {
    const TLayoutCase cases[] = {
        // QWERTY with the list in landscape: layout 48 without its digit row.
        {480, 272, KList, 0, 1, 0, 48, 4, 10, 156, "QWERTYUIOP|ASDFGHJKL\t"},
        {480, 272, KList, KBrowse2Tall, 1, 0, 72, 5, 10, 186, "1234567890QWERTYUIOP"},  // tall keeps it
        {480, 272, KList, 0, 2, 0, 58, 4, 10, 156, "AZERTYUIOPQSDFGHJKLM"},
        {800, 480, KList, 0, 3, 0, 68, 4, 10, 260, "QWERTZUIOP"},
        // 40 keys or more without the list: the keyboard fills the screen
        // below the field (272 - 88 - the label font's height).
        {480, 272, KNoList, 0, 1, 0, 49, 5, 10, 162, "1234567890QWERTYUIOP"},
        {480, 272, KList, 0, 0, 0, 35, 4, 8, 156, "ABCDEFGH"},
        {320, 240, KList, 0, 0, 1, 27, 4, 5, 128, "1234567890.,-'@\b"},  // 20 keys: 4 rows of 5
        {320, 240, KList | KBrowseDigitsOnly, 0, 0, 1, 24, 3, 5, 99, "1234567890\b><"},
        {240, 320, KList, 0, 0, 0, 15, 5, 6, 154, "ABCDEF"},  // a small grid
        {240, 320, KList, 0, 0, 2, 13, 5, 6, 154, ":;*'\""},
        {480, 272, KList | KBrowseLatitude, 0, 1, 0, 4, 3, 8, 144, "12345\272'\""},
        {480, 272, KList | KBrowseLongitude, 0, 0, 0, 3, 3, 8, 144, "12345\272'\""},
        {480, 272, KList | KBrowseShortNumeric, 0, 0, 0, 75, 3, 5, 156, "1234567890\b.:"},
        {480, 272, KList | KBrowseDigitsAndLetters, 0, 0, 0, 79, 4, 10, 186, "1234567890ABC"},
        {480, 272, KList, KBrowse2Quotes, 1, 0, 1, 3, 6, 120, "12345'"},  // 156 x 3 / 4 + 3
        {480, 272, KList | KBrowseDecimal, 0, 0, 0, 2, 3, 5, 120, "1234567890\b.><"},
        // Low screens: always 81 (narrow screens start with the keyboard hidden).
        {160, 120, KList, 0, 1, 0, 81, 4, 7, 48, "ABCDEFG"},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) + " layout " +
                     std::to_string(c.iLayout));
        TListUi ui(c.iWidth, c.iHeight);
        ui.BuiltInKeyboard();
        ui.iUi.Environment().SettingsService()->SetWord(875, c.iType);
        ui.iUi.Environment().SettingsService()->SetWord(874, 0);  // not the tall keyboard
        CTestList& list = ui.List();
        list.iStartFlags = c.iFlags;
        list.SetFlags2(c.iFlags2);
        ui.Show();
        list.SetKeyboardMode(c.iMode);
        list.Layout();
        EXPECT_EQ(list.KeyboardLayoutNumber(), c.iLayout);
        EXPECT_EQ(list.KeyboardRows(), c.iRows);
        EXPECT_EQ(list.KeyboardColumns(), c.iColumns);
        EXPECT_EQ(list.KeyboardHeight(), c.iHeightPixels);
        EXPECT_EQ(std::string(list.KeyboardLayout()).rfind(c.iStart, 0), 0u) << list.KeyboardLayout();
        // The keyboard band is at the bottom of the screen.
        if (list.Flags() & KBrowseKeyboard) {
            EXPECT_EQ(list.GetHotspot(CGenericBrowserGadget::KKeyboardArea).Rect(),
                      TRect(0, c.iHeight - c.iHeightPixels, c.iWidth, c.iHeight));
        }
    }
}

TEST(ListKeyboardTest, LayoutStringsAreWholeGrids) {
    // Every layout fills its usual grid exactly; numbers outside the table
    // give the phone keys.
    EXPECT_EQ(std::strlen(KeyboardLayoutString(48)), 50u);
    EXPECT_EQ(std::strlen(KeyboardLayoutString(35)), 32u);
    EXPECT_EQ(std::strlen(KeyboardLayoutString(15)), 30u);
    EXPECT_EQ(std::strlen(KeyboardLayoutString(3)), 24u);
    EXPECT_EQ(std::strlen(KeyboardLayoutString(71)), 40u);
    EXPECT_STREQ(KeyboardLayoutString(0), KeyboardLayoutString(5));
    EXPECT_STREQ(KeyboardLayoutString(82), "1234567890+-#* \b><");
    EXPECT_STREQ(KeyboardLayoutString(62), "1234567890QWERTZUIOP|ASDFGHJKL|YXCVBNM.-\b\b    \006\006<<");
}

class ListKeysTest : public testing::Test {
protected:
    void SetUp() override {
        iUi.BuiltInKeyboard();
        iUi.iUi.Environment().SettingsService()->SetWord(875, 1);
        iUi.iUi.Environment().SettingsService()->SetWord(874, 0);
        iUi.List().iStartFlags = KList;
        iUi.Show();
        iList = &iUi.List();
    }
    TRect Key(int32_t aIndex) { return iList->GetHotspot(CGenericBrowserGadget::KFirstKey + aIndex).Rect(); }
    bool Present(int32_t aIndex) { return iList->IsHotspotPresent(CGenericBrowserGadget::KFirstKey + aIndex); }
    TListUi iUi;
    CTestList* iList = nullptr;
};

TEST_F(ListKeysTest, EqualNeighboursMergeAndBarsIndentOrShare) {
    // 480 x 272, layout 48 less its digits, 4 rows of 10 keys of 48 pixels:
    // QWERTYUIOP / |ASDFGHJKL / \tZXCVBNM.- / \b\b      <<
    ASSERT_EQ(iList->KeyCount(), 40);
    const int32_t key = 48;
    EXPECT_EQ(Key(0).left, 0);
    EXPECT_EQ(Key(9).right, 480);
    // The bar at the start of the ASDF row is gone and the row is indented
    // by half a key.
    EXPECT_FALSE(Present(10));
    EXPECT_EQ(Key(11).left, key / 2);                   // A
    EXPECT_EQ(Key(12).left, key + key / 2);             // S
    EXPECT_EQ(Key(19).right, 9 * key + key / 2);        // L
    // Two backspaces, six spaces and two '<' become one wide key each.
    EXPECT_FALSE(Present(30));
    EXPECT_EQ(Key(31), TRect(0, Key(30 - 10).bottom, 2 * key, Key(31).bottom));
    for (int32_t i = 32; i < 37; ++i) EXPECT_FALSE(Present(i)) << i;
    EXPECT_EQ(Key(37).left, 2 * key);
    EXPECT_EQ(Key(37).right, 8 * key);
    EXPECT_FALSE(Present(38));
    EXPECT_EQ(Key(39).left, 8 * key);
    // Backspace repeats slowly while the list is shown.
    EXPECT_TRUE(iList->HotspotHasFlags(CGenericBrowserGadget::KFirstKey + 31, KHotspotRepeatSlow));
}

TEST_F(ListKeysTest, AHeldBackspaceKeyRepeats) {
    iList->Type("Stuttgart");
    const int32_t before = iList->InputText().Length();
    const TPoint backspace = Key(31).Center();
    iList->PointerDown(backspace);
    for (int32_t i = 0; i < 8; ++i) {  // 1.6 s held: repeats after the first second
        iUi.iUi.Advance(200);
        iList->Update();
    }
    const int32_t held = iList->InputText().Length();
    iList->PointerUp(backspace);
    EXPECT_LE(held, before - 2);
    EXPECT_GE(held, before - 5);
    EXPECT_EQ(iList->InputText().Length(), held - 1);  // the release is a tap too
}

TEST_F(ListKeysTest, KeysAreNamedForTestScripts) {
    iUi.iUi.Environment().AttachTestScript(new apptest::CScriptedEngine({0}));
    iList->Layout();
    auto name = [&](int32_t aKey) {
        const char* text = iUi.iUi.Controller().UiState().iScriptNames.Get(
            iList->GetHotspot(CGenericBrowserGadget::KFirstKey + aKey).iScriptName);
        return std::string(text ? text : "");
    };
    EXPECT_EQ(name(0), "KEY_Q");
    EXPECT_EQ(name(20), "KEY_SWITCH_KB");
    EXPECT_EQ(name(31), "KEY_BACKSPACE");
    EXPECT_EQ(name(37), "KEY_ ");
    EXPECT_EQ(name(39), "KEY_DONE_CANCEL");
    iUi.iUi.Environment().AttachTestScript(nullptr);
}

TEST_F(ListKeysTest, ACancelKeyWithoutTextGivesItsPlaceToItsNeighbours) {
    // Layout 36 (ABCD, no list): ... "YZ \b\t>|<" in the last row of 8.
    iUi.iUi.Environment().SettingsService()->SetWord(875, 0);
    iList->SetFlags(KNoList);
    iList->Layout();
    ASSERT_EQ(iList->KeyboardLayoutNumber(), 36);
    const int32_t key = 60;
    EXPECT_TRUE(Present(29));  // '>' with the cancel text
    iList->SetCancelKeyText(-1);
    iList->Layout();
    EXPECT_FALSE(Present(29));
    EXPECT_FALSE(Present(30));  // the bar
    // The switch key and '<' share the places of '>' and the bar.
    EXPECT_EQ(Key(28).left, 4 * key);
    EXPECT_EQ(Key(28).right, Key(31).left);
    EXPECT_EQ(Key(31).left, (5 * key + key / 2 + 7 * key) / 2);
    EXPECT_EQ(Key(31).right, 480);
    // The backspace repeats fast without the list.
    EXPECT_TRUE(iList->HotspotHasFlags(CGenericBrowserGadget::KFirstKey + 27, KHotspotRepeatFast));
}

TEST_F(ListKeysTest, ModeKeysSwitchTheLayoutAndFallBackAfterOneCharacter) {
    iList->HandleCommand('[');
    EXPECT_EQ(iList->KeyboardMode(), CGenericBrowserGadget::EModeAccented);
    EXPECT_EQ(iList->KeyboardLayoutNumber(), 30);
    iList->HandleCommand(0xE4);  // a
    EXPECT_EQ(iList->KeyboardMode(), CGenericBrowserGadget::EModeLetters);
    EXPECT_EQ(iList->KeyboardLayoutNumber(), 48);
    iList->HandleCommand(9);
    EXPECT_EQ(iList->KeyboardLayoutNumber(), 27);
    iList->HandleCommand(9);
    EXPECT_EQ(iList->KeyboardLayoutNumber(), 48);
    iList->HandleCommand(']');
    EXPECT_EQ(iList->KeyboardLayoutNumber(), 29);
    // '{' steps through the map alphabets: Latin, Greek, Cyrillic.
    for (int32_t expected : {2, 3, 0}) {
        iList->HandleCommand('{');
        EXPECT_EQ(iList->MapAlphabet(), expected);
    }
}

TEST(ListKeyboardTest, NarrowScreensWithoutTouchHaveNoKeyboard) {
    TListUi ui(176, 220, 3901);
    ui.BuiltInKeyboard();
    ui.List().iStartFlags = KNoList;
    ui.Show();
    EXPECT_EQ(ui.List().KeyboardHeight(), 0);
    EXPECT_FALSE(ui.List().IsHotspotPresent(CGenericBrowserGadget::KFirstKey));
}

} // namespace

}  // namespace list_keyboard_test
