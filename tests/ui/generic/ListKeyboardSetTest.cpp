// A list screen with the multi-keyboard feature (on for every model by
// the model rules): the browser owns a
// keyboard set whose keyboard takes the built-in keyboard's place in
// layout, drawing, taps and keys, and is rebuilt after the keyboard
// preferences close.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "tests/ui/generic/ListTestSupport.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/KeyboardSet.h"
#include "tools/pngwriter/PngWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace list_keyboard_set_test {

using namespace uitest;

namespace {

class ListKeyboardSetTest : public ::testing::Test {
protected:
    void Open(int32_t aMultiKeyboards, int32_t aWidth = 480, int32_t aHeight = 272) {
        iUi = std::make_unique<TListUi>(aWidth, aHeight);
        iUi->iUi.Environment().Features().SetFeature(KFeatureMultiKeyboards, aMultiKeyboards);
        List().iStartFlags = KBrowseList | KBrowseInput | KBrowseKeyboard;
        iUi->Show();
    }
    CTestList& List() { return iUi->List(); }
    int32_t& Word(int32_t aWord) { return (*iUi->iUi.Environment().GetSettings())[aWord]; }
    CKeyboard* Keyboard() { return List().GetKeyboardSet() ? List().GetKeyboardSet()->Current() : nullptr; }
    // Taps the key whose cell holds aCharacter; false when there is none.
    bool Tap(uint32_t aCharacter) {
        CKeyboard* keyboard = Keyboard();
        for (int32_t i = 0; keyboard && i < keyboard->KeyCount(); ++i) {
            if (keyboard->KeyAt(i) == aCharacter && List().IsHotspotPresent(KFirstKeyHotspot + i)) {
                List().TapHotspot(KFirstKeyHotspot + i);
                return true;
            }
        }
        return false;
    }
    std::string Text() {
        Tbuf<420> text(List().InputText());
        text.ToNarrow();
        return text.PtrZ();
    }
    std::unique_ptr<TListUi> iUi;
};

TEST_F(ListKeyboardSetTest, WithoutTheFeatureTheBrowserDrawsItsOwnKeyboard) {
    Open(0);
    EXPECT_EQ(List().GetKeyboardSet(), nullptr);
    EXPECT_EQ(List().KeyboardSetLaidOut(), 0);
    EXPECT_GT(List().KeyCount(), 0);
}

TEST_F(ListKeyboardSetTest, TheSetsKeyboardTakesTheKeyboardsPlaceAndTypesIntoTheList) {
    Open(1);
    ASSERT_NE(Keyboard(), nullptr);
    EXPECT_EQ(Keyboard()->Alphabet(), 1);  // no map: Latin installed on first use
    EXPECT_EQ(Word(KWordInstalledKeyboards), 1);
    EXPECT_EQ(List().KeyboardSetLaidOut(), 1);
    EXPECT_EQ(List().KeyCount(), 0);  // no keys of the built-in keyboard
    // Its keys stay clear of the list's rows, and the rows end above it.
    ASSERT_LE(Keyboard()->KeyCount(), CGenericBrowserGadget::KMaxKeys);
    const TRect keyboard = List().GetHotspot(KKeyboardHotspot).Rect();
    const TRect lastRow = List().GetHotspot(CGenericBrowserGadget::KFirstRow + List().PageSize() - 1).Rect();
    EXPECT_LE(lastRow.bottom, keyboard.top);
    EXPECT_GE(List().PageSize(), 1);
    // The page is counted in the list's own height, not the input field's
    // band above it (rows of font + 8 here).
    const int32_t rowHeight = List().GetFont(List().RowFont())->Height() + 8;
    const TRect listArea = List().GetHotspot(CGenericBrowserGadget::KListArea).Rect();
    EXPECT_EQ(List().PageSize(), (listArea.bottom - listArea.top - 2) / rowHeight);

    ASSERT_TRUE(Tap('M'));
    ASSERT_TRUE(Tap('O'));
    ASSERT_TRUE(Tap('N'));
    EXPECT_EQ(Text(), "Mon");
    EXPECT_EQ(List().iTextChanges, 3);
    ASSERT_EQ(List().ItemCount(), 1);
    EXPECT_STREQ(List().GetItemText(0), "Monaco");
    // A hardware key goes through the keyboard too, and is typed once.
    List().HandleCommand('a');
    EXPECT_EQ(Text(), "Mona");
    ASSERT_TRUE(Tap(uint8_t(KLayoutBackspace)));
    EXPECT_EQ(Text(), "Mon");

    // For a person to look at: the list over the set's keyboard.
    List().Invalidate();
    List().Draw();
    CCanvas& canvas = *iUi->iUi.Environment().Screen();
    std::filesystem::create_directories(NAV_UI_PICTURES);
    EXPECT_TRUE(WriteRgb565Png(std::string(NAV_UI_PICTURES) + "/list-keyboard-set.png",
                               reinterpret_cast<const uint16_t*>(canvas.Pixels()), canvas.Stride() / 2, 480, 272, 1));
}

TEST_F(ListKeyboardSetTest, ScriptsNameTheKeyboardAndPreferencesRebuildTheSet) {
    Open(1);
    TScriptText script;
    List().DescribeStateForScript(script);
    EXPECT_NE(script.iText.find("KeyboardName=S=English keyboard"), std::string::npos) << script.iText;
    EXPECT_EQ(script.iText.find("KeyboardMode="), std::string::npos);

    // The preferences install Greek and make it current; the controller
    // hands the list the reattach result when they close.
    Word(KWordInstalledKeyboards) = AlphabetToKeyboardBit(1) | AlphabetToKeyboardBit(2);
    Word(KWordCurrentKeyboard) = AlphabetToKeyboardBit(2);
    iUi->iUi.Controller().PushGadget(300, nullptr, KResultReattachKeyboard, 0);
    iUi->iUi.Controller().PopGadget();
    ASSERT_NE(Keyboard(), nullptr);
    EXPECT_EQ(Keyboard()->Alphabet(), 2);
    EXPECT_EQ(List().KeyboardSetLaidOut(), 1);
    EXPECT_TRUE(List().IsHotspotPresent(KFirstKeyHotspot));  // its keys are in place
}

TEST_F(ListKeyboardSetTest, HidingTheKeyboardGivesTheRowsBack) {
    Open(1);
    const int32_t withKeyboard = List().PageSize();
    List().HandleCommand(KKeyDown);  // hides the keyboard
    EXPECT_EQ(List().KeyboardSetLaidOut(), 0);
    EXPECT_GT(List().PageSize(), withKeyboard);
    EXPECT_FALSE(List().IsHotspotPresent(KFirstKeyHotspot));
}

} // namespace

}  // namespace list_keyboard_set_test
