// The screens a record describes: the list's search and check mode, the
// option list, the check list, the icon menu and the camera types, each
// reading its record and writing its outcome back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "ui/generic/ScriptScreens.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace script_screens_test {

using namespace generictest;

namespace {

// The cast gives null when the gadget under T's number is missing or of another class, which is
// what the tests' null checks catch. The pointer is borrowed: no test deletes it, and several go
// on using it after opening the same screen again.
template <class T>
T* Screen(CGadgetController& aController) {
    return dynamic_cast<T*>(aController.GetGadget(T::KGadgetNumber));
}

class ScriptScreensTest : public testing::Test {
protected:
    // The model number has to come through the constructor, because iUi is built before SetUp runs
    // and SetUp can only check that it started.
    explicit ScriptScreensTest(int32_t aModel = 29) : iUi(480, 272, aModel) {}
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    CGameEnvironment& Environment() { return iUi.iUi.Environment(); }
    int32_t Current() { return Controller().CurrentGadgetId(); }
    // The std::string copies the characters before the temporary buffer is destroyed at the end of
    // the statement.
    std::string Flash() { return Tbuf<256>(Environment().FlashMessage().iText).PtrZ(); }
    // A list of named items, opened.
    CListGadget* OpenList(TParamsListGadget& aRecord, const std::vector<const char*>& aNames) {
        // Resetting comes first, so a test has to set flags and button texts after this call, not
        // before it.
        aRecord.Reset();
        aRecord.iCount = int32_t(aNames.size());
        // Each name must fit iText with its terminating zero, as strcpy does not check the length.
        for (size_t i = 0; i < aNames.size(); ++i) std::strcpy(aRecord.iItems[i].iText, aNames[i]);
        return Open<CListGadget>(aRecord);
    }
    template <class T, class R>
    T* Open(R& aRecord) {
        // The screen gets the address of the caller's record, not a copy, and reports its outcome
        // there. The record must therefore stay alive while the screen may still write to it.
        Controller().PushGadget(T::KGadgetNumber, &aRecord, 9, 0);
        return Screen<T>(Controller());
    }
    // Item indices in the order of the rows: {2, 1} means that row 0 shows item 2 and row 1 shows
    // item 1.
    std::vector<int32_t> Shown(const CListGadget& aList) {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < aList.ShownCount(); ++i) shown.push_back(aList.ShownItem(i));
        return shown;
    }
    TGenericUi iUi;
};

TEST_F(ScriptScreensTest, ListSearchNarrowsByStartThenByContentAndDropsALetterThatMatchesNothing) {
    TParamsListGadget record;
    CListGadget* list = OpenList(record, {"Xyz", "Cab", "Abc", "Bcd"});
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Flags() & KBrowseInput);
    EXPECT_EQ(Shown(*list), (std::vector<int32_t>{0, 1, 2, 3}));
    list->SetSearchText("ab");
    EXPECT_EQ(Shown(*list), (std::vector<int32_t>{2, 1}));  // Abc begins with it, Cab holds it
    EXPECT_EQ(list->ItemCount(), 2);
    list->SetSearchText("bc");
    // Bcd begins with the text and so precedes Abc, which only holds it. Bcd was filtered out by
    // "ab", so each search must start again from all the items, not from the last result.
    EXPECT_EQ(Shown(*list), (std::vector<int32_t>{3, 2}));
    // Dropping the only letter leaves an empty search, which shows all four items in their own
    // order.
    list->SetSearchText("q");
    EXPECT_EQ(Flash(), list->GetText(CListGadget::KTextNoMatches));
    EXPECT_EQ(Tbuf<420>(list->InputText()).Length(), 0);
    EXPECT_EQ(Shown(*list), (std::vector<int32_t>{0, 1, 2, 3}));
    list->SetSearchText("abq");  // only the last letter goes
    EXPECT_EQ(Tbuf<420>(list->InputText()).Length(), 2);
    EXPECT_EQ(Shown(*list), (std::vector<int32_t>{2, 1}));

    // Both extra buttons, or no free search: no input field.
    record.iButton2Text = 8;
    record.iButton3Text = 9;
    // Pushed directly because OpenList would reset the two button texts. The check reads the
    // earlier pointer, so it relies on the controller restarting the same object.
    Controller().PushGadget(CListGadget::KGadgetNumber, &record, 9, 0);
    EXPECT_FALSE(list->Flags() & KBrowseInput);
}

TEST_F(ScriptScreensTest, ListChoicesCheckModeAndButtonsReachTheRecord) {
    TParamsListGadget record;
    record.iItems[1].iEnabled = 0;
    CListGadget* list = OpenList(record, {"Zero", "One", "Two", "Three"});
    // Set a second time because OpenList has reset the record since the first write.
    record.iItems[1].iEnabled = 0;
    list->SelectItem(1);  // disabled: nothing
    EXPECT_EQ(Current(), CListGadget::KGadgetNumber);
    list->SelectItem(2);
    EXPECT_EQ(record.iChosenItem, 2);
    EXPECT_EQ(record.iResult, TParamsListGadget::EChosen);
    EXPECT_NE(Current(), CListGadget::KGadgetNumber);

    const struct {
        void (CListGadget::*iAction)();
        int32_t iResult;
    } buttons[] = {{&CListGadget::OnCancel, TParamsListGadget::EBack},
                   {&CListGadget::OnButton2, TParamsListGadget::EButton2},
                   {&CListGadget::OnButton3, TParamsListGadget::EButton3}};
    for (const auto& b : buttons) {
        // Every action closes the screen, so each round opens it afresh with a reset record; no
        // result carries over from the round before.
        OpenList(record, {"a", "b"});
        (list->*b.iAction)();
        EXPECT_EQ(record.iResult, b.iResult);
        EXPECT_EQ(record.iChosenItem, -1);
        EXPECT_NE(Current(), CListGadget::KGadgetNumber);
    }

    record.Reset();
    record.iCheckMode = 1;
    record.iCount = 5;
    record.iItems[0].iChecked = record.iItems[2].iChecked = 1;
    // Items 0 to 4 get the text ids 4 to 8 and no names, so row 0, which is item 0, has to show
    // text 4.
    for (int32_t i = 0; i < 5; ++i) record.iItems[i].iTextId = 4 + i;
    Open<CListGadget>(record);
    // Ticked items come first, each group in item order: 0 and 2, then 1, 3 and 4.
    EXPECT_EQ(Shown(*list), (std::vector<int32_t>{0, 2, 1, 3, 4}));
    list->SelectItem(2);  // shown row 2 is item 1: ticked, the screen stays
    EXPECT_EQ(record.iItems[1].iChecked, 1);
    EXPECT_EQ(Current(), CListGadget::KGadgetNumber);
    EXPECT_STREQ(list->GetItemText(0), list->GetText(4));  // the text id when the buffer is empty
}

class ScriptScreensPhoneTest : public ScriptScreensTest {
protected:
    ScriptScreensPhoneTest() : ScriptScreensTest(3001) {}
};

// Unlike the default model, the letter that matches nothing is kept: no row remains and no message
// flashes.
TEST_F(ScriptScreensPhoneTest, OnPhoneModelsANonMatchingSearchLeavesTheListEmpty) {
    TParamsListGadget record;
    CListGadget* list = OpenList(record, {"Abc", "Cab"});
    list->SetSearchText("q");
    EXPECT_EQ(list->ShownCount(), 0);
    EXPECT_EQ(Flash(), "");
}

TEST_F(ScriptScreensTest, OptionListSelectsByIdAndReportsTheChoice) {
    TParamsRadioListGadget record;
    record.iCount = 3;
    // The ids are 10, 11 and 12 with the texts 4, 5 and 6, so an id cannot be mistaken for a row:
    // id 12 is row 2.
    for (int32_t i = 0; i < 3; ++i) record.iOptions[i] = {10 + i, 4 + i};
    record.iSelectedId = 12;
    CRadioListGadget* radio = Open<CRadioListGadget>(record);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->RowCount(), 3);
    EXPECT_EQ(radio->Selected(), 2);
    // The field is both input and outcome. Opening takes the preselected id and clears it to -1,
    // so leaving without a choice reports none.
    EXPECT_EQ(record.iSelectedId, -1);
    radio->ApplyOption(1);
    EXPECT_EQ(record.iSelectedId, 11);
    EXPECT_NE(Current(), CRadioListGadget::KGadgetNumber);

    record.iSelectedId = 99;  // no such option: nothing selected, backing out leaves -1
    Open<CRadioListGadget>(record);
    radio->HandleCommand(KKeyBack);
    EXPECT_EQ(record.iSelectedId, -1);
}

TEST_F(ScriptScreensTest, CheckListWritesTheTicksOnlyWhenConfirmed) {
    TParamsCheckboxGadget record;
    record.iCount = 3;
    for (int32_t i = 0; i < 3; ++i) record.iBoxes[i] = {i, 4 + i, i == 1};
    CCheckboxGadget* checks = Open<CCheckboxGadget>(record);
    ASSERT_NE(checks, nullptr);
    ASSERT_EQ(checks->RowCount(), 3);
    // A ticked row holds the value 100, not 1.
    EXPECT_EQ(checks->Row(1).iValue, 100);
    // Box 0 goes on and box 1 goes off, but only in the screen's rows until the confirming button
    // is pressed.
    checks->Toggle(0);
    checks->Toggle(1);
    checks->OnSliderButton(12);  // not a bottom button: nothing
    EXPECT_EQ(Current(), CCheckboxGadget::KGadgetNumber);
    EXPECT_EQ(record.iConfirmed, 0);
    checks->OnSliderButton(6);
    EXPECT_EQ(record.iConfirmed, 1);
    // The three ticks are packed as bits, so one comparison covers them: 1 + 0 * 2 + 0 * 4 = 1
    // means only box 0 is ticked.
    EXPECT_EQ(record.iBoxes[0].iChecked + record.iBoxes[1].iChecked * 2 + record.iBoxes[2].iChecked * 4, 1);
    EXPECT_NE(Current(), CCheckboxGadget::KGadgetNumber);
}

TEST_F(ScriptScreensTest, IconMenuAndCameraTypes) {
    TParamsIconMenuGadget menu;
    menu.iCount = 2;
    menu.iItems[0] = {501, 4, 1, 1, 134, 0, nullptr};
    menu.iItems[1] = {502, 5, 0, 1, -1, -1, "no-such-picture.bmp"};
    CIconMenuGadget* icons = Open<CIconMenuGadget>(menu);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->ItemState(502), CGenericIconMenuGadget::KItemDisabled);
    EXPECT_EQ(icons->ItemState(501), 0);
    icons->OnItemActivated(501);
    // The outcome is the item's id, not its position in the menu.
    EXPECT_EQ(menu.iChosen, 501);
    EXPECT_EQ(menu.iBacked, 0);
    Open<CIconMenuGadget>(menu);
    EXPECT_EQ(menu.iChosen, -1);  // every start clears the outcome
    icons->OnBack();
    EXPECT_EQ(menu.iBacked, 1);

    // The first element is the input that picks the text of button 1, back for 1 and cancel for 0;
    // the second receives the chosen type.
    int32_t camera[2] = {1, 0};
    CBrowseCameraReportType* types = Open<CBrowseCameraReportType>(camera);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->ButtonText(1), 10);  // StrBack
    EXPECT_EQ(types->ItemCount(), 5);
    types->SelectItem(3);  // the toll camera
    // The row and the reported type are different numbers: row 3 gives 5.
    EXPECT_EQ(camera[1], 5);
    camera[0] = 0;
    Open<CBrowseCameraReportType>(camera);
    EXPECT_EQ(types->ButtonText(1), 8);  // StrCancel
    // With five items the rows are 0 to 4, so 7 chooses nothing. The element still held 5 from the
    // first opening, so -1 shows that it was overwritten since.
    types->SelectItem(7);
    EXPECT_EQ(camera[1], -1);
}

} // namespace

}  // namespace script_screens_test
