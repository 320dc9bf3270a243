// The options screen (rows, disabled rows, keys, digits, taps, dragging,
// hardware-button focus), the single choice driven by its record, and the
// choice record's operations with the multi choice's "all" entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace options_test {

using namespace generictest;

namespace {

// Drives the choice screens with keys, digits and pointer events on a started navigator, and
// checks the choice record's functions by themselves without one. The fixture opens the options
// screen by pushing its gadget number with the address of a setup, then reads the selection and
// the applied rows from the gadget, even after it has closed. The single choice reports through
// the record it was opened with, so its results are read there. Setups and records are locals
// passed by address and stay in scope until the checks on their screen are done. Within a test,
// steps build on the state left by earlier ones.
constexpr int32_t KCode = 66;

// GoogleTest builds a new fixture object for each test, so no open screen or selection carries
// over from one test to the next.
class OptionsTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no body works on a navigator
    // that did not start.
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    // The cast is unchecked: KTestOptions has to stay the number of a CTestOptions.
    CTestOptions& Open(TOptionsSetup& aSetup) {
        Controller().PushGadget(KTestOptions, &aSetup, KCode, 0);
        return *static_cast<CTestOptions*>(Controller().GetGadget(KTestOptions));
    }
    bool IsOpen() { return Controller().CurrentGadgetId() == KTestOptions; }

    TGenericUi iUi;
};

TEST_F(OptionsTest, KeysSkipDisabledRowsAndDigitsPickByNumber) {
    TOptionsSetup setup{{4, 5, 6}, 0x2};  // the middle row disabled
    CTestOptions& options = Open(setup);
    ASSERT_EQ(options.RowCount(), 3);
    struct TStep {
        int32_t iKey;
        int32_t iSelected;
    };
    // Each step starts from the row the step before it left. From row 0, down passes over disabled
    // row 1 to 2, the next down wraps to 0, and up wraps back to 2. '5' comes while row 0 is
    // selected, so an unchanged 0 shows that the key was refused; '4' gives (4 - 1) mod 3 = 0 and
    // moves away from row 2.
    const TStep steps[] = {
        {KKeyDown, 2}, {KKeyDown, 0}, {KKeyUp, 2}, {KKeyHome, 0}, {KKeyEnd, 2}, {KKeyPageUp, 0},
        {'5', 0},      // (5 - 1) mod 3 = 1, which is disabled
        {'3', 2},      {'4', 0},
    };
    for (const TStep& s : steps) {
        options.HandleCommand(s.iKey);
        EXPECT_EQ(options.Selected(), s.iSelected) << s.iKey;
    }
    // '5' on three enabled rows selects row 1.
    options.HandleCommand(KKeyBack);
    TOptionsSetup plain{{4, 5, 6}};
    CTestOptions& second = Open(plain);
    second.HandleCommand('5');
    EXPECT_EQ(second.Selected(), 1);
    // Back closes without applying; Select applies the selected row.
    second.HandleCommand(KKeyBack);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(second.iApplied.empty());
    CTestOptions& third = Open(plain);
    // (2 - 1) mod 3 = 1, so Select has to apply row 1 and nothing else.
    third.HandleCommand('2');
    third.HandleCommand(KKeySelect);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(third.iApplied, std::vector<int32_t>{1});
    // Every row disabled: up and down do nothing.
    TOptionsSetup none{{4, 5}, 0x3};
    // The mask 0x3 covers both rows, so the search for the next enabled row has to end without
    // finding one and leave the selection at 0.
    CTestOptions& fourth = Open(none);
    fourth.HandleCommand(KKeyDown);
    EXPECT_EQ(fourth.Selected(), 0);
}

TEST_F(OptionsTest, RowsRefuseMixingImagesAndANinthRow) {
    TOptionsSetup setup{{4}};
    CTestOptions& options = Open(setup);
    EXPECT_EQ(options.AddChoice(496, 25, 5), 0);  // rows without images exist
    // The setup already supplied one row, so seven more make eight and the next one is refused.
    for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(options.AddOption(4), 1);
    EXPECT_EQ(options.AddOption(4), 0);
    EXPECT_EQ(options.RowCount(), 8);
    // Reset also forgets whether the rows carry images, which is why the image row refused above
    // is accepted now.
    options.Reset();
    EXPECT_EQ(options.AddChoice(496, 25, 5), 1);
    EXPECT_EQ(options.AddOption(4), 0);  // the rows carry images now
    // Both sides are char pointers, so this compares addresses: the row has to hand out the very
    // text that GetText returns, not a copy of it.
    EXPECT_EQ(options.GetOptionText(0), options.GetText(5));
    // A text id with an argument is a format applied to it.
    options.Reset();
    Tbuf<16> argument;
    argument.CopyZ("Monaco");
    options.AddOption(-1, &argument);
    EXPECT_EQ(options.GetOptionText(0), nullptr);
    options.DisableOption(7);  // beyond the rows: nothing
    EXPECT_FALSE(options.IsDisabled(7));
}

TEST_F(OptionsTest, TapsSelectRowsAndButtonsConfirmDraggingFollows) {
    TOptionsSetup setup{{4, 5, 6}};
    setup.iButton2 = 8;
    CTestOptions& options = Open(setup);
    iUi.iUi.Frames(1);
    const TPoint row2 = options.GetHotspot(CGenericOptionsGadget::KFirstRow + 2).Centre();
    // The pointer goes down on row 0 and stays down while it moves over row 1 to row 2. The
    // selection follows before the release, and releasing on a row only leaves it selected;
    // closing takes a button.
    Controller().PointerDown(options.GetHotspot(CGenericOptionsGadget::KFirstRow).Centre(), 1);
    Controller().PointerMove(options.GetHotspot(CGenericOptionsGadget::KFirstRow + 1).Centre(), 1);
    EXPECT_EQ(options.Selected(), 1);
    Controller().PointerMove(row2, 1);
    Controller().PointerUp(row2, 1);
    EXPECT_EQ(options.Selected(), 2);
    EXPECT_TRUE(IsOpen());
    const TPoint second = options.GetHotspot(CTitledGadget::KButton2).Centre();
    Controller().PointerDown(second, 1);
    Controller().PointerUp(second, 1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(options.ConfirmedWithSecond(), 1);
    EXPECT_EQ(options.iApplied, std::vector<int32_t>{2});
}

TEST_F(OptionsTest, HardwareFocusRunsOverRowsAndButtons) {
    // The lock mode is set before the screen opens, so the screen starts out in hardware-button
    // navigation.
    iUi.iUi.Environment().SetLockMode(1);
    TOptionsSetup setup{{4, 5, 6}, 0x2};
    setup.iButton2 = 8;
    CTestOptions& options = Open(setup);
    // Positions: rows 0 and 2, then the buttons (7 before 6).
    struct TStep {
        int32_t iKey;
        int32_t iFocus, iPressed;
    };
    // A disabled row keeps its position but is passed over: with three rows the positions are 0 to
    // 4, and down goes from 0 to 2. The buttons follow the rows at 3 and 4, and both ends wrap. On
    // a row no hotspot is pressed, hence -1.
    const TStep steps[] = {
        {KKeyDown, 2, -1},
        {KKeyRight, 3, CTitledGadget::KButton2},  // right counts as down here
        {KKeyDown, 4, CTitledGadget::KButton1},
        {KKeyDown, 0, -1},
        {KKeyUp, 4, CTitledGadget::KButton1},
    };
    for (const TStep& s : steps) {
        options.HandleCommand(s.iKey);
        EXPECT_EQ(options.FocusedPosition(), s.iFocus) << s.iKey;
        EXPECT_EQ(options.PressedHotspot(), s.iPressed) << s.iKey;
    }
    options.HandleCommand(KKeySelect);  // on button 6: applies the selection
    // Row 0 was the last row in focus before the button, and that is the row applied.
    EXPECT_EQ(options.iApplied, std::vector<int32_t>{0});
}

TEST_F(OptionsTest, SingleChoiceWritesTheChosenRowOrTheSecondButton) {
    // Both passes move the selection from row 0 to row 1 and differ only in the button tapped. The
    // first button moves the tick in the record to row 1; the second leaves it on row 0 and sets
    // iClosedWithSecond.
    for (int32_t second : {0, 1}) {
        SCOPED_TRACE(second);
        TParamsChoiceGadget record;
        record.iMessageText = 9;
        for (int32_t text : {4, 5, 6}) AddChoiceItem(record, text, text * 10);
        record.iEntries[0].iSelected = 1;
        // Row 2 is disabled but still counts as a row, so RowCount is 3.
        record.iEntries[2].iDisabled = 1;
        Controller().PushGadget(CGenericSingleChoiceCore::KGadgetNumber, &record, KCode, 0);
        auto& choice = *static_cast<CGenericSingleChoiceCore*>(Controller().GetGadget(CGenericSingleChoiceCore::KGadgetNumber));
        EXPECT_EQ(choice.RowCount(), 3);
        EXPECT_EQ(choice.ButtonText(1), 9);
        EXPECT_EQ(choice.ButtonText(2), 8);
        choice.HandleCommand(KKeyDown);
        EXPECT_EQ(choice.Selected(), 1);
        iUi.iUi.Frames(1);
        const TPoint button = choice.GetHotspot(second ? CTitledGadget::KButton2 : CTitledGadget::KButton1).Centre();
        Controller().PointerDown(button, 1);
        Controller().PointerUp(button, 1);
        EXPECT_NE(Controller().CurrentGadgetId(), CGenericSingleChoiceCore::KGadgetNumber);
        EXPECT_EQ(record.iClosedWithSecond, second);
        EXPECT_EQ(record.iEntries[0].iSelected, second ? 1 : 0);
        EXPECT_EQ(record.iEntries[1].iSelected, second ? 0 : 1);
        EXPECT_EQ(record.iEntries[1].iValue, 50);  // the opener's number is left alone
    }
}

TEST(ChoiceRecordTest, AddingStopsAtEighteenAndKeepsTheDisabledWord) {
    TParamsChoiceGadget record;
    record.iEntries[0].iDisabled = 1;  // an old value: AddChoiceItem keeps it
    record.Reset();
    EXPECT_EQ(AddChoiceItem(record, 4, 40), 1);
    // Adding leaves the disabled word alone, so the 0 here comes from Reset. Entry 1 is marked
    // after the Reset and before it is added, and its mark survives.
    EXPECT_EQ(record.iEntries[0].iDisabled, 0);
    record.iEntries[1].iDisabled = 1;
    EXPECT_EQ(AddChoiceItem(record, 5, 50), 1);
    EXPECT_EQ(record.iEntries[1].iDisabled, 1);
    Tbuf<8> argument;
    argument.CopyZ("x");
    while (record.iCount < TParamsChoiceGadget::KMaxEntries) ASSERT_EQ(AddChoiceEntry(record, -1, 4, &argument, 1), 1);
    // Copied by value, so that the refused additions below can be checked against the last entry
    // as it was.
    const TChoiceEntry last = record.iEntries[17];
    EXPECT_EQ(AddChoiceItem(record, 6, 60), 0);
    EXPECT_EQ(AddChoiceEntry(record, 6, -1, nullptr, 60), 0);
    EXPECT_EQ(record.iCount, 18);
    EXPECT_EQ(record.iEntries[17].iText, last.iText);
    // The entry holds the address of the argument, not its text, so the argument has to live as
    // long as the record is used.
    EXPECT_EQ(record.iEntries[17].iArgument, &argument);
}

TEST(ChoiceRecordTest, TheAllEntryExcludesTheOthersAndTheFilterMayRefuse) {
    TParamsChoiceGadget record;
    for (int32_t i = 0; i < 4; ++i) AddChoiceItem(record, 4 + i, i);
    // With this word set, entry 0 is the "all" entry.
    record.iAllEntry = 1;
    ToggleChoiceEntry(record, 1);
    ToggleChoiceEntry(record, 3);
    ToggleChoiceEntry(record, 0);  // ticking "all" clears every other tick
    EXPECT_EQ(record.iEntries[0].iSelected, 1);
    EXPECT_EQ(record.iEntries[1].iSelected + record.iEntries[3].iSelected, 0);
    // Touchability and toggling are separate rules: entry 2 cannot be touched while "all" is
    // ticked, yet the direct call below still toggles it.
    EXPECT_FALSE(IsChoiceEntryTouchable(record, 2));
    EXPECT_TRUE(IsChoiceEntryTouchable(record, 0));
    ToggleChoiceEntry(record, 2);  // ticking another clears "all"
    EXPECT_EQ(record.iEntries[0].iSelected, 0);
    EXPECT_EQ(record.iEntries[2].iSelected, 1);
    ToggleChoiceEntry(record, 2);  // unticking leaves the others
    EXPECT_EQ(record.iEntries[2].iSelected, 0);
    // Without the "all" word the ticks are independent.
    record.iAllEntry = 0;
    ToggleChoiceEntry(record, 0);
    ToggleChoiceEntry(record, 1);
    EXPECT_EQ(record.iEntries[0].iSelected + record.iEntries[1].iSelected, 2);

    // Refuses entry 3 for toggling, but takes any code from 0 up as the index of an entry to tick,
    // without checking that the entry exists.
    struct TFilter : MChoiceFilter {
        bool MayToggle(int32_t aIndex) override { return aIndex != 3; }
        bool ChildResult(int32_t aCode, int32_t& aIndex, int32_t& aValue) override {
            aIndex = aCode;
            aValue = 1;
            return aCode >= 0;
        }
    } filter;
    record.iFilter = &filter;
    EXPECT_EQ(ToggleChoiceEntry(record, 3), 0);
    EXPECT_EQ(record.iEntries[3].iSelected, 0);
    // A child result does not pass through MayToggle: entry 3, refused just above, is ticked here.
    EXPECT_EQ(ApplyChoiceChildResult(record, 3), 1);
    EXPECT_EQ(record.iEntries[3].iSelected, 1);
    EXPECT_EQ(ApplyChoiceChildResult(record, 40), 0);  // no such entry
    // 18 is one past the last possible index, 17.
    EXPECT_EQ(ToggleChoiceEntry(record, 18), 0);
}

TEST_F(OptionsTest, ConfirmationTextEndsTheRowAtItsBracket) {
    // A text of the language table with a bracket in it.
    Controller().CreateGadget(KTestOptions);
    const auto& probe = *static_cast<CAnyGadget*>(Controller().GetGadget(KTestOptions));
    int32_t bracketed = -1;
    for (int32_t id = 0; id < 5000 && bracketed < 0; ++id) {
        // A bracket at the very start is passed over because nothing of the row would remain in
        // front of it. Ids without a text are skipped as well.
        const char* text = probe.GetText(id);
        if (text && std::strchr(text, '(') && text[0] != '(' && !std::strchr(text, '|')) bracketed = id;
    }
    // Without such a text in the table the test stops here instead of using -1 as a text id.
    ASSERT_GE(bracketed, 0);
    TParamsChoiceGadget record;
    AddChoiceItem(record, 4, 0);
    AddChoiceItem(record, bracketed, 1);
    Controller().PushGadget(CGenericSingleChoiceCore::KGadgetNumber, &record, KCode, 0);
    auto& choice = *static_cast<CGenericSingleChoiceCore*>(Controller().GetGadget(CGenericSingleChoiceCore::KGadgetNumber));
    Tbuf<256> text;
    text.CopyZ("anything");
    // Row 1 is the bracketed one. The hook has to replace the old contents of the buffer, not add
    // to them.
    choice.SetHookRow(1);
    choice.TextHook(text);
    const std::string row = choice.GetText(bracketed);
    // The cut falls right at the bracket, so a space before it stays: "Route (fast)" would give
    // "Route " followed by text 4172.
    EXPECT_EQ(std::string(text.PtrZ()), row.substr(0, row.find('(')) + choice.GetText(4172));
}

} // namespace

}  // namespace options_test
