// The clock, date and number setters on the started navigator, driven by
// the keys and touches a user gives: tables of start values, steps and
// typed digits against the value the caller's record holds afterwards.
#include <gtest/gtest.h>

#include "foundation/time/WallClock.h"
#include "screens/preferences/Setters.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace setters_test {

using namespace tasktest;

namespace {

// Opens a setter with a record owned by the test, drives it with keys or taps on its hotspots, and
// reads the outcome from that same record, which therefore has to outlive the screen. The clock
// and date setters are confirmed with Select and mark the record as cancelled on Back, while the
// number setter writes into its record at every step. The rows of a table share one harness, so
// each row closes its screen before the next opens. Times are seconds after midnight, and stored
// months and days count from zero.
constexpr int32_t KWordClockFormat = 805;

// Time(10, 5) is 36300. Nothing is range-checked, so the arguments must already form a valid time.
int32_t Time(int32_t aHours, int32_t aMinutes) { return aHours * 3600 + aMinutes * 60; }

class SettersTest : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests use the
    // harness without checking it again. The clock format is set to 0 so that every test starts
    // from the same one.
    void SetUp() override {
        iHarness = std::make_unique<THarness>();
        ASSERT_TRUE(iHarness->Started());
        iHarness->Word(KWordClockFormat) = 0;
    }
    CClockSetter& Clock() { return iHarness->Screen<CClockSetter>(CClockSetter::KGadgetNumber); }
    CDateSetter& Date() { return iHarness->Screen<CDateSetter>(CDateSetter::KGadgetNumber); }
    std::unique_ptr<THarness> iHarness;
};

TEST_F(SettersTest, TheClockSetterTable) {
    THarness& h = *iHarness;
    const struct {
        const char* iName;
        int32_t iStep;
        int32_t iValue;
        // With 1 the ten-minute arrows move the hour when they pass its end: 10:55 up gives 11:05.
        // With 0 only the minutes wrap, giving 10:05.
        int32_t iCarry;
        // -1 means no lower limit. Any other value in this table also makes the setter fill in a
        // maximum.
        int32_t iMinimum;
        // The focus starts on the hours, so ">" reaches the ten minutes and ">>" the single
        // minutes. Digits out of range are lowered to the highest valid ones: "29" ends at hour 23
        // and "1199" at 11:59.
        const char* iKeys;   // typed in turn; "U"/"D" up and down, "<" ">" focus left and right
        // Differs from iValue where the step rounds it. Rounding goes up, not to the nearest: with
        // step 5, 10:02 becomes 10:05.
        int32_t iShownAtStart;
        int32_t iFinished;   // the record's value after Select
    } cases[] = {
        {"step 5 rounds up", 5, Time(10, 2), 0, -1, "", Time(10, 5), Time(10, 5)},
        {"23:58 rounds to the day's end", 5, Time(23, 58), 0, -1, "", 0, 0},
        {"minute up carries the hour and wraps", 1, Time(23, 59), 0, -1, ">>U", Time(23, 59), 0},
        {"ten minutes without carry", 1, Time(10, 55), 0, -1, ">U", Time(10, 55), Time(10, 5)},
        {"ten minutes with carry", 1, Time(10, 55), 1, -1, ">U", Time(10, 55), Time(11, 5)},
        {"ten minutes down with carry", 1, Time(11, 5), 1, -1, ">D", Time(11, 5), Time(10, 55)},
        {"minutes down borrow the hour", 5, Time(10, 0), 0, -1, ">>D", Time(10, 0), Time(9, 55)},
        {"hours wrap downwards", 1, Time(0, 30), 0, -1, "D", Time(0, 30), Time(23, 30)},
        {"typing 2, 9 on the hours", 1, Time(10, 5), 0, -1, "29", Time(10, 5), Time(23, 5)},
        {"typing all four digits", 1, Time(10, 5), 0, -1, "0745", Time(10, 5), Time(7, 45)},
        {"typed minutes above 59", 1, Time(10, 5), 0, -1, "1199", Time(10, 5), Time(11, 59)},
        {"the minimum stops the down arrows", 1, Time(10, 0), 0, Time(10, 0), "DD>D", Time(10, 0), Time(10, 0)},
        {"the added maximum stops the hour", 1, Time(23, 10), 0, Time(10, 0), "U", Time(23, 10), Time(23, 10)},
        {"space goes back to the start value", 1, Time(10, 0), 0, -1, "UU ", Time(10, 0), Time(10, 0)},
        {"AM/PM adds twelve hours", 1, Time(9, 0), 0, -1, "p", Time(9, 0), Time(21, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iName);
        TParamsClockSetter record;
        record.iMinuteStep = c.iStep;
        record.iValue = c.iValue;
        record.iTenMinuteCarry = c.iCarry;
        record.iMinimum = c.iMinimum;
        h.Open(CClockSetter::KGadgetNumber, &record, 45);
        EXPECT_EQ(Clock().ShownTime(), c.iShownAtStart);
        // The setter writes the day's end into the caller's record. That limit refuses the hour
        // step from 23:10, since 83400 + 3600 = 87000 lies beyond 86400.
        if (c.iMinimum != -1) EXPECT_EQ(record.iMaximum, 86400);
        for (const char* k = c.iKeys; *k; ++k) {
            switch (*k) {
                case 'U': h.Key(KKeyUp); break;
                case 'D': h.Key(KKeyDown); break;
                case '<': h.Key(KKeyLeft); break;
                case '>': h.Key(KKeyRight); break;
                // Digits, the space and "p" are sent as their own character codes.
                default: h.Key(*k); break;
            }
        }
        h.Key(KKeySelect);
        EXPECT_EQ(h.Events(), "result 45");
        // The remainder makes the day's end and midnight equal, so 23:58 rounded up matches 0
        // whether the record holds 86400 or 0.
        EXPECT_EQ(record.iValue % 86400, c.iFinished);
        EXPECT_EQ(record.iCancelled, 0);
        EXPECT_EQ(h.Word(CClockSetter::KWordLiveEdit), 0);
    }
}

TEST_F(SettersTest, TheClockSetterArrowsAndFormats) {
    THarness& h = *iHarness;
    TParamsClockSetter record;
    record.iMinimum = Time(10, 0);
    record.iValue = Time(10, 0);
    h.Open(CClockSetter::KGadgetNumber, &record, 45);
    CClockSetter& clock = Clock();
    // At the minimum every down arrow is present but not touchable.
    for (int32_t down : {CClockSetter::KHourDown, CClockSetter::KTenDown, CClockSetter::KMinuteDown}) {
        EXPECT_TRUE(clock.IsHotspotPresent(down));
        EXPECT_FALSE(clock.HotspotHasFlags(down, KHotspotTouchable)) << down;
    }
    EXPECT_TRUE(clock.HotspotHasFlags(CClockSetter::KHourUp, KHotspotTouchable));
    // A touch on the hour's up arrow.
    clock.TapHotspot(CClockSetter::KHourUp);
    EXPECT_EQ(clock.ShownTime(), Time(11, 0));
    // One hour down from 11:00 lands exactly on the minimum, which is allowed: the lower limit is
    // inclusive.
    EXPECT_TRUE(clock.HotspotHasFlags(CClockSetter::KHourDown, KHotspotTouchable));
    h.Key(KKeyBack);
    EXPECT_EQ(record.iCancelled, 1);
    // The screen showed 11:00, yet the record keeps the opening value, because the edit stays in
    // the screen until it is confirmed.
    EXPECT_EQ(record.iValue, Time(10, 0));
    // From 23:00 on the hour cannot go up to the day's end.
    record.Reset();
    // The limits are given anew because the record was reset; it still held the cancelled mark
    // from the Back above.
    record.iMinimum = Time(10, 0);
    record.iValue = Time(23, 0);
    h.Open(CClockSetter::KGadgetNumber, &record, 45);
    // 82800 + 3600 equals the maximum of 86400 and is still refused, so the upper limit is
    // exclusive for the arrows. One minute up stays below it and remains touchable.
    EXPECT_FALSE(Clock().HotspotHasFlags(CClockSetter::KHourUp, KHotspotTouchable));
    EXPECT_TRUE(Clock().HotspotHasFlags(CClockSetter::KMinuteUp, KHotspotTouchable));
    h.Key(KKeyBack);
    // 00:30 in the twelve-hour formats: 12:30, with AM in format 1 only.
    for (int32_t format : {1, 2}) {
        // Set before the Open, so that the screen starts in this format.
        h.Word(KWordClockFormat) = format;
        record.Reset();
        record.iValue = Time(0, 30);
        h.Open(CClockSetter::KGadgetNumber, &record, 45);
        uitest::TScriptText description;
        Clock().DescribeStateForScript(description);
        // Hour 0 is described as 12. The searched text spans two lines, so the minutes must follow
        // directly after the hour.
        EXPECT_NE(description.iText.find("hour=I=12\nmin=I=30\n"), std::string::npos) << description.iText;
        EXPECT_EQ(Clock().IsHotspotPresent(CClockSetter::KAmPm), format == 1);
        h.Key(KKeyBack);
    }
    h.Word(KWordClockFormat) = 0;
    // The second button comes from the cancel, then the back flag.
    const struct {
        // -1 means no second button. Cancel wins when both flags are set: {1, 1} gives text 8, not
        // 10.
        int32_t iCancel, iBack, iButton;
    } buttons[] = {{0, 0, -1}, {1, 0, 8}, {0, 1, 10}, {1, 1, 8}};
    for (const auto& b : buttons) {
        record.Reset();
        record.iCancelButton = b.iCancel;
        record.iBackButton = b.iBack;
        h.Open(CClockSetter::KGadgetNumber, &record, 45);
        EXPECT_EQ(Clock().ButtonText(2), b.iButton);
        h.Key(KKeyBack);
    }
}

TEST_F(SettersTest, TheLiveClockSetsTheDevicesTime) {
    THarness& h = *iHarness;
    TParamsClockSetter record;
    record.iMessageText = 241;
    record.iLiveClock = 1;
    h.Open(CClockSetter::KGadgetNumber, &record, 19511);
    EXPECT_EQ(h.Word(CClockSetter::KWordLiveEdit), 1);
    EXPECT_EQ(Clock().ButtonText(2), -1);  // no second button on the live clock
    // Read before any key, because the start value is the running clock's and not one the test
    // chose.
    const int32_t shown = Clock().ShownTime();
    h.Key(KKeyUp);  // one hour on
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(CClockSetter::KWordLiveEdit), 0);
    TDateTime now;
    GetClockDateTime(now, 1);
    const int32_t local = now.iHour * 3600 + now.iMinute * 60 + now.iSecond;
    // The remainder covers a start in the last hour: 23:30 is 84600, plus 3600 is 88200, which
    // becomes 1800, or 00:30.
    const int32_t expected = (shown + 3600) % 86400;
    // A minute of tolerance absorbs the time that passes between reading the screen and reading
    // the clock.
    EXPECT_LE(std::abs(local - expected), 60) << local << " " << expected;
}

TEST_F(SettersTest, TheDateSetterTable) {
    THarness& h = *iHarness;
    auto date = [](int32_t aYear, int32_t aMonth, int32_t aDay) {
        TCalDateTime d;
        // Turns calendar numbers into the stored zero-based ones: date(2026, 3, 31) stores month 2
        // and day 30.
        d.Set(aYear, aMonth - 1, aDay - 1, 0, 0, 0);
        return d;
    };
    const struct {
        const char* iName;
        TCalDateTime iValue;
        // A default value sets no limit in these rows.
        TCalDateTime iMaximum;
        // With 1 the fields run day, month, year; with 0 the digits are typed year first, then
        // month and day.
        int32_t iEndOfMonth;
        // A day too large for the new month is lowered: "202602" on 31 March gives 28 February.
        // Typing "203" passes the maximum in 2027, and the whole date becomes that maximum, 31
        // December, instead of keeping 1 June.
        const char* iKeys;  // typed in turn; "U"/"D" up and down, ">" the next field
        TCalDateTime iResult;
    } cases[] = {
        {"month digits 0, 2 on 31 March", date(2026, 3, 31), TCalDateTime(), 0, "202602", date(2026, 2, 28)},
        {"in a leap year", date(2024, 3, 31), TCalDateTime(), 0, "202402", date(2024, 2, 29)},
        {"day digits beyond the month", date(2026, 4, 10), TCalDateTime(), 0, "20260431", date(2026, 4, 30)},
        {"a month above 12", date(2026, 4, 10), TCalDateTime(), 0, "202619", date(2026, 12, 10)},
        {"day, month, year: month up on 31 January", date(2026, 1, 31), TCalDateTime(), 1, ">U", date(2026, 2, 28)},
        {"day up across the month", date(2026, 1, 31), TCalDateTime(), 1, "U", date(2026, 2, 1)},
        {"the year field", date(2026, 6, 15), TCalDateTime(), 1, ">>UU", date(2028, 6, 15)},
        {"at the maximum the step is refused", date(2027, 12, 30), date(2027, 12, 31), 1, "UU", date(2027, 12, 30)},
        {"typed past the maximum", date(2026, 6, 1), date(2027, 12, 31), 0, "203", date(2027, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iName);
        TParamsDateSetter record;
        record.iValue = c.iValue;
        record.iMaximum = c.iMaximum;
        record.iEndOfMonth = c.iEndOfMonth;
        h.Open(CDateSetter::KGadgetNumber, &record, 287);
        if (c.iEndOfMonth) {
            // The arrow rows depend on this order: one ">" reaches the month, two reach the year.
            EXPECT_EQ(Date().FieldKind(0), CDateSetter::KKindDay);
            EXPECT_EQ(Date().FieldKind(1), CDateSetter::KKindMonth);
            EXPECT_EQ(Date().FieldKind(2), CDateSetter::KKindYear);
        }
        for (const char* k = c.iKeys; *k; ++k) {
            if (*k == 'U') h.Key(KKeyUp);
            else if (*k == 'D') h.Key(KKeyDown);
            else if (*k == '>') h.Key(KKeyRight);
            else h.Key(*k);
        }
        h.Key(KKeySelect);
        EXPECT_EQ(h.Events(), "result 287");
        // Both sides hold zero-based months and days, so they compare directly; the time of day is
        // not checked.
        EXPECT_EQ(record.iValue.iYear, c.iResult.iYear);
        EXPECT_EQ(record.iValue.iMonth, c.iResult.iMonth);
        EXPECT_EQ(record.iValue.iDay, c.iResult.iDay);
        EXPECT_EQ(record.iCancelled, 0);
    }
}

TEST_F(SettersTest, TheDateSetterArrowsFieldsAndCancel) {
    THarness& h = *iHarness;
    TParamsDateSetter record;
    record.iValue.Set(2026, 11, 30, 0, 0, 0);   // 31 December 2026
    record.iMaximum.Set(2027, 11, 30, 0, 0, 0);  // 31 December 2027
    record.iEndOfMonth = 1;
    h.Open(CDateSetter::KGadgetNumber, &record, 287);
    CDateSetter& setter = Date();
    // The step would land on 31 December 2027, the maximum itself, and is refused, whereas one day
    // up gives 1 January 2027 and is allowed.
    EXPECT_EQ(setter.CanStep(2, 1), 0);   // the year would reach the maximum
    EXPECT_EQ(setter.CanStep(0, 1), 1);
    EXPECT_EQ(setter.CanStep(3, 1), 0);   // no fourth field
    EXPECT_FALSE(setter.HotspotHasFlags(CDateSetter::KFirstArrow + 2, KHotspotTouchable));
    // Day and month only: two fields.
    h.Key(KKeyBack);
    EXPECT_EQ(record.iCancelled, 1);
    // Cleared by hand instead of by a reset, because the dates and the field order are kept for
    // the second opening.
    record.iCancelled = 0;
    record.iShowYear = 0;
    h.Open(CDateSetter::KGadgetNumber, &record, 287);
    EXPECT_EQ(Date().ShownFieldCount(), 2);
    uitest::TScriptText description;
    Date().DescribeStateForScript(description);
    EXPECT_NE(description.iText.find("day=I=31\n"), std::string::npos) << description.iText;
    // The year is still described although only two fields are shown, and the stored month 11 is
    // reported as 12.
    EXPECT_NE(description.iText.find("month_num=I=12\nyear=I=2026\n"), std::string::npos) << description.iText;
    h.Key(KKeySelect);
}

TEST_F(SettersTest, TheSpinControl) {
    THarness& h = *iHarness;
    TParamsSpinControl record;
    record.iMinimum = 10;
    record.iMaximum = 200;
    record.iStep = 5;
    // Deliberately off the grid of fives: up would give 203 and stops at 200, and a further up
    // stays there. Down then gives 195, and the page keys move by the same single step.
    record.iValue = 198;
    h.Open(CSpinControlGadget::KGadgetNumber, &record, 235);
    const struct {
        int32_t iKey;
        int32_t iValue;
    } steps[] = {{KKeyUp, 200}, {KKeyUp, 200}, {KKeyDown, 195}, {KKeyPageDown, 190}, {KKeyPageUp, 195}};
    for (const auto& s : steps) {
        h.Key(s.iKey);
        // Checked after each key with the screen still open, as the record follows every step and
        // not just the closing.
        EXPECT_EQ(record.iValue, s.iValue);
    }
    auto& spin = h.Screen<CSpinControlGadget>(235);
    spin.TapHotspot(CSpinControlGadget::KDown);
    EXPECT_EQ(record.iValue, 190);
    // Changed behind the open screen. The next tap gives 12 - 5 = 7, raised to the minimum of 10,
    // whereas a step from the earlier 190 would give 185; so the step starts from the record's
    // value.
    record.iValue = 12;
    spin.TapHotspot(CSpinControlGadget::KDown);
    EXPECT_EQ(record.iValue, 10);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Events(), "result 235");
    // Back does not restore the opening value here, unlike in the clock setter.
    EXPECT_EQ(record.iValue, 10);
}

}  // namespace

}  // namespace setters_test
