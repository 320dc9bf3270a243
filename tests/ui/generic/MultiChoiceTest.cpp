// The multi-choice list on a started navigator: the record sets up the
// buttons and rows, taps and the select key tick rows, the "all" entry
// greys the others and takes their touch away, the buttons close with the
// ticks in the record and the opener hears the result, a filter refuses
// rows and names the entry a child screen's result ticks.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "ui/framework/TestScreens.h"
#include "ui/generic/MultiChoice.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace multi_choice_test {

using namespace generictest;

namespace {

constexpr int32_t KCode = 66;

class MultiChoiceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    CGenericMultiChoiceGadget& Open(TParamsChoiceGadget& aRecord) {
        Controller().PushGadget(CGenericMultiChoiceGadget::KGadgetNumber, &aRecord, KCode, 0);
        iUi.iUi.Frames(1);
        return *static_cast<CGenericMultiChoiceGadget*>(Controller().GetGadget(CGenericMultiChoiceGadget::KGadgetNumber));
    }
    bool IsOpen() { return Controller().CurrentGadgetId() == CGenericMultiChoiceGadget::KGadgetNumber; }
    void Tap(const TPoint& aPoint) {
        Controller().PointerDown(aPoint, 1);
        Controller().PointerUp(aPoint, 1);
        iUi.iUi.Frames(1);
    }
    void TapRow(CGenericMultiChoiceGadget& aList, int32_t aRow) {
        Tap(aList.GetHotspot(CGenericBrowserGadget::KFirstRow + aRow).Centre());
    }
    static std::string Ticks(const TParamsChoiceGadget& aRecord) {
        std::string ticks;
        for (int32_t i = 0; i < aRecord.iCount; ++i) ticks += aRecord.iEntries[i].iSelected ? 'x' : '.';
        return ticks;
    }
    static void Fill(TParamsChoiceGadget& aRecord, int32_t aCount) {
        aRecord.iMessageText = 9;
        for (int32_t i = 0; i < aCount; ++i) AddChoiceItem(aRecord, 4 + i, 100 + i);
    }

    TGenericUi iUi;
};

TEST_F(MultiChoiceTest, TheAllEntryThroughKeysAndTaps) {
    TParamsChoiceGadget record;
    Fill(record, 4);
    record.iAllEntry = 1;
    record.iEntries[2].iSelected = 1;  // ticks come in with the record
    CGenericMultiChoiceGadget& list = Open(record);
    ASSERT_EQ(list.ItemCount(), 4);
    ASSERT_GE(list.PageSize(), 4);
    const int32_t row2 = CGenericBrowserGadget::KFirstRow + 2;

    TapRow(list, 3);
    EXPECT_EQ(Ticks(record), "..xx");
    list.HandleCommand(KKeySelect);  // the select key ticks the first shown row: "all"
    iUi.iUi.Frames(1);
    EXPECT_EQ(Ticks(record), "x...");
    EXPECT_FALSE(list.HotspotHasFlags(row2, KHotspotTouchable));
    EXPECT_TRUE(list.HotspotHasFlags(CGenericBrowserGadget::KFirstRow, KHotspotTouchable));
    TapRow(list, 2);  // greyed: the tap finds nothing to touch
    EXPECT_EQ(Ticks(record), "x...");
    list.HandleCommand(KKeySelect);  // unticking "all" gives the rows back
    iUi.iUi.Frames(1);
    EXPECT_EQ(Ticks(record), "....");
    EXPECT_TRUE(list.HotspotHasFlags(row2, KHotspotTouchable));
    TapRow(list, 2);
    TapRow(list, 1);
    EXPECT_EQ(Ticks(record), ".xx.");
    TapRow(list, 0);  // a tap on "all" clears the others too
    EXPECT_EQ(Ticks(record), "x...");
    TapRow(list, 1);
    EXPECT_EQ(Ticks(record), "x...");
    EXPECT_TRUE(IsOpen());
}

TEST_F(MultiChoiceTest, ButtonsCloseWithTheTicksAndTheOpenerHearsTheResult) {
    struct TCase {
        const char* iName;
        int32_t iShowSecond;
        int32_t iButton;  // hotspot tapped; 0: the back key
        int32_t iClosedWithSecond;
    };
    const TCase cases[] = {
        {"first button", 1, CTitledGadget::KButton1, 0},
        {"second button", 1, CTitledGadget::KButton2, 1},
        {"back key", 1, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TParamsChoiceGadget record;
        Fill(record, 3);
        record.iShowSecondButton = c.iShowSecond;
        CGenericMultiChoiceGadget& list = Open(record);
        EXPECT_EQ(list.ButtonText(1), 9);
        EXPECT_EQ(list.ButtonText(2), 8);
        TapRow(list, 1);
        CTestScreen& opener = iUi.iUi.Screen(KOpener);
        const int32_t before = opener.iChildResults;
        if (c.iButton) Tap(list.GetHotspot(c.iButton).Centre());
        else list.HandleCommand(KKeyBack);
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(opener.iChildResults, before + 1);
        EXPECT_EQ(opener.iLastCode, KCode);
        EXPECT_EQ(record.iClosedWithSecond, c.iClosedWithSecond);
        EXPECT_EQ(Ticks(record), ".x.");
        EXPECT_EQ(record.iEntries[1].iValue, 101);
    }
    // Without the second button only the first is there.
    TParamsChoiceGadget record;
    Fill(record, 2);
    record.iShowSecondButton = 0;
    CGenericMultiChoiceGadget& list = Open(record);
    EXPECT_EQ(list.ButtonText(2), -1);
    list.OnButton2();
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(record.iClosedWithSecond, 0);
}

TEST_F(MultiChoiceTest, TheFilterRefusesRowsAndChildResultsTickEntries) {
    struct TFilter : MChoiceFilter {
        bool MayToggle(int32_t aIndex) override { return aIndex != 1; }
        bool ChildResult(int32_t aCode, int32_t& aIndex, int32_t& aValue) override {
            if (aCode < 500) return false;
            aIndex = aCode - 500;
            aValue = 1;
            return true;
        }
    } filter;
    TParamsChoiceGadget record;
    Fill(record, 3);
    record.iFilter = &filter;
    CGenericMultiChoiceGadget& list = Open(record);
    TapRow(list, 1);
    TapRow(list, 2);
    EXPECT_EQ(Ticks(record), "..x");
    list.ChildResult(501);  // a child screen decided row 1
    EXPECT_EQ(Ticks(record), ".xx");
    list.ChildResult(7);  // not the filter's
    EXPECT_EQ(Ticks(record), ".xx");
    // An empty record shows the empty-list text and nothing to tick.
    TParamsChoiceGadget empty;
    CGenericMultiChoiceGadget& none = Open(empty);
    EXPECT_EQ(none.ItemCount(), 0);
    none.HandleCommand(KKeySelect);
    EXPECT_TRUE(IsOpen());
}

TEST_F(MultiChoiceTest, ScriptsSeeCheckBoxRows) {
    iUi.iUi.Environment().AttachTestScript(new uitest::CIdleScript);
    TParamsChoiceGadget record;
    Fill(record, 2);
    record.iEntries[1].iSelected = 1;
    Open(record);
    iUi.iUi.Frames(1);
    uitest::TScriptText text;
    Controller().CurrentGadget()->DescribeForScript(text);
    // Only the rows showing an item are check boxes.
    size_t checkRows = 0;
    for (size_t at = text.iText.find("type=I=11\n"); at != std::string::npos; at = text.iText.find("type=I=11\n", at + 1))
        ++checkRows;
    EXPECT_EQ(checkRows, 2u) << text.iText;
    EXPECT_NE(text.iText.find("Item=I=0\nis_selected=B=false\n"), std::string::npos) << text.iText;
    EXPECT_NE(text.iText.find("Item=I=1\nis_selected=B=true\n"), std::string::npos) << text.iText;
}

} // namespace

}  // namespace multi_choice_test
