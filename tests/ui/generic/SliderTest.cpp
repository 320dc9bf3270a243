// The slider screen: rounding to the step, start values, check-boxes, the
// value text, keys with and without hardware-button navigation, digits,
// the pointer on the track and on check-boxes, and the layout at 480 x 272.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace slider_test {

using namespace generictest;

namespace {

// Opens a slider gadget through the controller and checks it by direct calls, commands and pointer
// events. Each test hands Open a builder that adds the rows, drives the gadget it gets back, and
// compares row values, focus, edit state and the lists in which the test gadget records value
// changes and button presses. Rows are numbered from 0 in the order they were added, sliders and
// check-boxes together. A slider starts near the middle of its range and a check-box at 100, and
// many expected values build on that start.
class SliderTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a UI that
    // did not start.
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    // Meant to be called once in a test, after any environment setting the gadget has to find when
    // it opens. A second call would overwrite the builder whose address the first gadget was
    // given.
    CTestSlider& Open(CTestSlider::TBuilder aBuilder) {
        // The builder moves into the fixture because PushGadget gets its address, which must not
        // point at a parameter of this function.
        iBuilder = std::move(aBuilder);
        Controller().PushGadget(KTestSlider, &iBuilder, 9, 0);
        return *static_cast<CTestSlider*>(Controller().GetGadget(KTestSlider));
    }
    // Lets the slider format the row into a local buffer and returns a std::string copy, made
    // before the buffer goes out of scope.
    std::string ValueText(CTestSlider& aSlider, int32_t aRow) {
        Tbuf<128> text;
        aSlider.FormatValue(aSlider.Row(aRow), text);
        return text.PtrZ();
    }

    TGenericUi iUi;
    CTestSlider::TBuilder iBuilder;
};

TEST_F(SliderTest, ValuesRoundToTheStepAndStartInTheMiddle) {
    CTestSlider& slider = Open([](CTestSlider& s) {
        // Lowest value, highest value and step come first: 0 to 10 by 3 has the middle 5, and 6 is
        // the nearest step.
        s.AddSlider(0, 10, 3, 4, 0, nullptr);
        s.AddSlider(10, 100, 10, 5, 0, nullptr);
        s.AddCheckbox(6, 1);
    });
    EXPECT_EQ(slider.Row(0).iValue, 6);   // middle 5, rounded to the step
    EXPECT_EQ(slider.Row(1).iValue, 60);  // middle 55
    EXPECT_EQ(slider.Row(1).iPercent, 1); // a maximum of 100 shows a percentage
    EXPECT_EQ(slider.Row(0).iPercent, 0);
    EXPECT_EQ(slider.Row(2).iValue, 100);
    EXPECT_TRUE(slider.Row(2).IsCheckbox());
    struct TCase {
        int32_t iSet, iHeld;
    };
    // Values are held to the range as well as to the step. 11 lies past the end and gives 10,
    // although 10 is no multiple of 3; -3 gives 0; 4 is nearer to 3 than to 6, and 1 is nearer to
    // 0 than to 3.
    for (const TCase& c : {TCase{5, 6}, TCase{11, 10}, TCase{-3, 0}, TCase{4, 3}, TCase{1, 0}}) {
        slider.SetValue(0, c.iSet);
        EXPECT_EQ(slider.Row(0).iValue, c.iHeld) << c.iSet;
    }
    // A check-box holds 100 when ticked and 0 when not, and Toggle goes from one to the other.
    slider.Toggle(2);
    EXPECT_EQ(slider.Row(2).iValue, 0);
    slider.Toggle(2);
    EXPECT_EQ(slider.Row(2).iValue, 100);
    // A disabled row ignores values and toggles.
    slider.SetCheckboxEnabled(6, 0);
    slider.Toggle(2);
    slider.SetValue(2, 0);
    EXPECT_EQ(slider.Row(2).iValue, 100);
    // Rows beyond seven are not added.
    for (int32_t i = 0; i < 6; ++i) slider.AddCheckbox(4, 1);
    // Three rows from the builder and six more would make nine; the count stops at seven.
    EXPECT_EQ(slider.RowCount(), 7);
}

TEST_F(SliderTest, ValueTextShowsPercentagesTablesAndLocalizedTexts) {
    // Static, so that the builder lambda can use it without a capture. The slider's value is the
    // index into it: the entry -1210 shows the localized text 1210, while 45 shows as a plain
    // number.
    static const int32_t table[] = {-1210, 45, 7};
    CTestSlider& slider = Open([](CTestSlider& s) {
        // The fifth argument set to 1 asks for a percentage: 7 in the range 0 to 20 gives 7 * 100
        // / 20 = 35. The last row has the same range without it and shows 7.
        s.AddSlider(0, 20, 1, 4, 1, nullptr);
        s.AddSlider(0, 2, 1, 4, 0, table);
        s.AddSlider(0, 100, 5, 4, 0, nullptr);
        s.AddSlider(0, 20, 1, 4, 0, nullptr);
    });
    slider.SetValue(0, 7);
    EXPECT_EQ(ValueText(slider, 0), "35%");
    slider.SetValue(1, 0);
    EXPECT_EQ(ValueText(slider, 1), slider.GetText(1210));
    slider.SetValue(1, 1);
    EXPECT_EQ(ValueText(slider, 1), "45");
    slider.SetValue(2, 40);
    EXPECT_EQ(ValueText(slider, 2), "40%");
    slider.SetValue(3, 7);
    EXPECT_EQ(ValueText(slider, 3), "7");
}

TEST_F(SliderTest, DigitKeysSetPercentagesAndSmallRanges) {
    CTestSlider& slider = Open([](CTestSlider& s) {
        s.AddSlider(0, 100, 10, 4, 0, nullptr);
        s.AddSlider(1, 9, 1, 4, 0, nullptr);
        s.AddSlider(0, 20, 1, 4, 0, nullptr);
        s.AddCheckbox(5, 1);
    });
    struct TCase {
        int32_t iRow, iHeld;
    };
    // For the key 5, the range 0 to 100 takes 50 percent, 1 to 9 takes the digit itself, 0 to 20
    // takes 50 percent of 20, and the check-box goes from 100 to 0. The three sliders already hold
    // these values, so their reports come without a change.
    const TCase cases[] = {{0, 50}, {1, 5}, {2, 10}, {3, 0}};
    slider.SetValue(2, 10);
    // The focus is only moved down, so the cases must stay in ascending row order.
    for (const TCase& c : cases) {
        while (slider.FocusedRow() < c.iRow) slider.HandleCommand(KKeyDown);
        // Cleared so that back() can only see a report made by this key, not one left from an
        // earlier row.
        slider.iChanges.clear();
        slider.HandleCommand('5');
        EXPECT_EQ(slider.Row(c.iRow).iValue, c.iHeld) << c.iRow;
        ASSERT_FALSE(slider.iChanges.empty());
        EXPECT_EQ(slider.iChanges.back(), std::make_pair(c.iRow, c.iHeld));  // reported even when unchanged
    }
}

TEST_F(SliderTest, KeysMoveFocusStepValuesAndPressButtons) {
    CTestSlider& slider = Open([](CTestSlider& s) {
        s.AddSlider(0, 100, 10, 4, 0, nullptr);
        s.AddCheckbox(5, 1);
    });
    EXPECT_EQ(slider.FocusedRow(), 0);
    // The slider starts at 50 and one step is 10.
    slider.HandleCommand(KKeyRight);
    EXPECT_EQ(slider.Row(0).iValue, 60);
    slider.HandleCommand(KKeyEnd);
    EXPECT_EQ(slider.Row(0).iValue, 100);
    slider.HandleCommand(KKeyHome);
    EXPECT_EQ(slider.Row(0).iValue, 0);
    slider.HandleCommand(KKeyUp);  // at the first row: nothing
    EXPECT_EQ(slider.FocusedRow(), 0);
    slider.HandleCommand(KKeyDown);
    EXPECT_EQ(slider.FocusedRow(), 1);
    EXPECT_EQ(slider.EditState(), 0);
    slider.HandleCommand(' ');
    EXPECT_EQ(slider.Row(1).iValue, 0);
    slider.HandleCommand(KKeyDown);  // at the last row: nothing
    EXPECT_EQ(slider.FocusedRow(), 1);
    // With the check-box focused, commands 15 and 14 report buttons 6 and 7, and Select reports 6
    // as well.
    slider.HandleCommand(15);
    slider.HandleCommand(14);
    slider.HandleCommand(KKeySelect);
    EXPECT_EQ(slider.iButtons, (std::vector<int32_t>{6, 7, 6}));
}

TEST_F(SliderTest, HardwareButtonsEditASliderAndWrapThroughTheTitle) {
    // The lock mode is set before the gadget opens, and the slider then starts in edit state 1
    // instead of 0.
    iUi.iUi.Environment().SetLockMode(1);
    CTestSlider& slider = Open([](CTestSlider& s) {
        s.AddSlider(0, 100, 10, 4, 0, nullptr);
        s.AddCheckbox(5, 1);
    });
    EXPECT_EQ(slider.EditState(), 1);
    // Select switches between state 1, where Right moves the focus on, and state 2, where Left
    // raises the value from 50 to 60.
    slider.HandleCommand(KKeySelect);
    EXPECT_EQ(slider.EditState(), 2);
    slider.HandleCommand(KKeyLeft);  // while editing the keys are reversed
    EXPECT_EQ(slider.Row(0).iValue, 60);
    slider.HandleCommand(KKeySelect);
    EXPECT_EQ(slider.EditState(), 1);
    slider.HandleCommand(KKeyRight);  // not editing: the next row
    EXPECT_EQ(slider.FocusedRow(), 1);
    slider.HandleCommand(KKeySelect);  // a check-box toggles
    EXPECT_EQ(slider.Row(1).iValue, 0);
    slider.HandleCommand(KKeyRight);  // past the last row: the title bar takes the focus
    // -1 means that no row has the focus; the pressed hotspot then tells which title button Select
    // will use.
    EXPECT_EQ(slider.FocusedRow(), -1);
    EXPECT_EQ(slider.PressedHotspot(), CTitledGadget::KButton1);
    slider.HandleCommand(KKeySelect);
    EXPECT_EQ(slider.iButtons, std::vector<int32_t>{CTitledGadget::KButton1});
    slider.HandleCommand(KKeyRight);  // beyond the buttons: back to the first row
    EXPECT_EQ(slider.FocusedRow(), 0);
}

TEST_F(SliderTest, PointerSetsTheValueAlongTheTrackAndTicksCheckboxes) {
    CTestSlider& slider = Open([](CTestSlider& s) {
        s.AddSlider(0, 100, 10, 4, 0, nullptr);
        s.AddCheckbox(5, 1);
    });
    iUi.iUi.Frames(1);
    const TRect track = slider.GetHotspot(CGenericSliderGadget::KFirstTrack).Rect();
    const int32_t y = (track.top + track.bottom) / 2;
    const int32_t width = track.right - track.left;
    // A quarter of the width stands for 25, halfway between the steps 20 and 30, and goes up.
    Controller().PointerDown(TPoint(track.left + width / 4, y), 1);
    EXPECT_EQ(slider.Row(0).iValue, 30);  // 25 rounded to the step
    // The pointer is still down from the press before, so the value follows the move.
    Controller().PointerMove(TPoint(track.left + width * 9 / 10, y), 1);
    EXPECT_EQ(slider.Row(0).iValue, 90);
    Controller().PointerUp(TPoint(track.left + width * 9 / 10, y), 1);
    EXPECT_EQ(slider.EditState(), 0);
    EXPECT_TRUE(slider.iButtons.empty());
    // The knob is drawn where the value puts it.
    const int32_t travel = width - 2 * 2 - slider.KnobSize().x;
    // The knob travels over the track width less its own width and a margin of 2 at each end, so
    // at 90 it stands nine tenths along that travel.
    EXPECT_EQ(slider.KnobX(0), track.left + 2 + travel * 90 / 100);

    // KFirstValue + 1 is the value hotspot of row 1, the check-box; a press and release there
    // count as one tap.
    const TPoint box = slider.GetHotspot(CGenericSliderGadget::KFirstValue + 1).Centre();
    Controller().PointerDown(box, 1);
    Controller().PointerUp(box, 1);
    EXPECT_EQ(slider.Row(1).iValue, 0);
    EXPECT_EQ(slider.iCheckboxTaps, 1);
    const TPoint button = slider.GetHotspot(CTitledGadget::KButton1).Centre();
    Controller().PointerDown(button, 1);
    Controller().PointerUp(button, 1);
    EXPECT_EQ(slider.iButtons, std::vector<int32_t>{CTitledGadget::KButton1});
    // In drag mode the knob keeps the offset at which it was taken.
    slider.iDragMode = 1;
    const int32_t knob = slider.KnobX(0);
    // The value is still 90 here. The press lands 5 to the right of the knob's x, and moving left
    // by a tenth of the travel lowers the value by 10.
    Controller().PointerDown(TPoint(knob + 5, y), 1);
    Controller().PointerMove(TPoint(knob + 5 - travel / 10, y), 1);
    Controller().PointerUp(TPoint(knob + 5 - travel / 10, y), 1);
    EXPECT_EQ(slider.Row(0).iValue, 80);
}

TEST_F(SliderTest, LayoutAt480x272AndScriptDescription) {
    CTestSlider& slider = Open([](CTestSlider& s) {
        s.AddSlider(0, 100, 10, 4, 0, nullptr);
        s.AddCheckbox(5, 1);
        // This row is the disabled one; its description below still says selected, since it too
        // starts ticked.
        s.AddCheckbox(-1, 0);
    });
    EXPECT_EQ(slider.ValueFontSize(), 8);
    EXPECT_EQ(slider.LabelFontSize(), 6);
    EXPECT_EQ(slider.KnobSize(), TPoint(59, 32));
    // Rows share the body; a disabled row is not touchable.
    const int32_t row2 = CGenericSliderGadget::KFirstRow + 2;
    EXPECT_FALSE(slider.IsHotspotTouchable(&row2));
    const TRect body = slider.GetHotspot(CGenericSliderGadget::KBody).Rect();
    EXPECT_GE(slider.GetHotspot(CGenericSliderGadget::KFirstRow).iTop, body.top);
    uitest::TScriptText text;
    const int32_t row0 = CGenericSliderGadget::KFirstRow;
    slider.DescribeHotspotForScript(text, slider.GetHotspot(row0), &row0);
    EXPECT_NE(text.iText.find("id=S=SLIDER_0\nmin=I=0\nmax=I=100\nvalue=I=50\n"), std::string::npos) << text.iText;
    text.iText.clear();
    slider.DescribeHotspotForScript(text, slider.GetHotspot(row2), &row2);
    // The id ends in the row number, so the second check-box is CHECKBOX_2 because it stands in
    // row 2.
    EXPECT_NE(text.iText.find("id=S=CHECKBOX_2\nis_selected=B=true\ntext=S=unTitleSlider\n"), std::string::npos)
        << text.iText;
}

} // namespace

}  // namespace slider_test
