/*
 * Checks the conversion between calendar fields and a count of seconds since 1970, and the date
 * arithmetic built on that count. Month and day are zero-based, so {2000, 1, 28} is 29 February
 * 2000. Make writes fields directly, which lets out-of-range values reach the conversion, while
 * Cal goes through Set for ordinary dates. Expected values are fixed numbers or are worked out
 * from the day count, and ExpectFields compares them down to the second; microseconds are checked
 * separately.
 */
#include <gtest/gtest.h>

#include "foundation/time/DateTime.h"

namespace {

struct TFields {
    int32_t year, month, day, hour, minute, second;
};

// Assigns the fields one by one instead of calling Set, which refuses values such as month 12. The
// carry-over tests depend on such values arriving unchanged.
TDateTime Make(const TFields& aF) {
    TDateTime d;
    d.iYear = aF.year;
    d.iMonth = aF.month;
    d.iDay = aF.day;
    d.iHour = aF.hour;
    d.iMinute = aF.minute;
    d.iSecond = aF.second;
    return d;
}

// Whatever Set returns is dropped, so pass valid zero-based fields. A test that needs an
// impossible date changes the field afterwards.
TCalDateTime Cal(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour = 0, int32_t aMinute = 0,
                 int32_t aSecond = 0) {
    TCalDateTime d;
    d.Set(aYear, aMonth, aDay, aHour, aMinute, aSecond);
    return d;
}

void ExpectFields(const TDateTime& aD, const TFields& aF) {
    EXPECT_EQ(aD.iYear, aF.year);
    EXPECT_EQ(aD.iMonth, aF.month);
    EXPECT_EQ(aD.iDay, aF.day);
    EXPECT_EQ(aD.iHour, aF.hour);
    EXPECT_EQ(aD.iMinute, aF.minute);
    EXPECT_EQ(aD.iSecond, aF.second);
}

} // namespace

TEST(DateTime, SetChecksEveryFieldButTheYear) {
    TDateTime d;
    EXPECT_EQ(d.Set(-5, 11, 30, 23, 59, 59, 999999), 0);
    EXPECT_EQ(d.iYear, -5);
    // Each row breaks one field by one step past its limit: months run 0 to 11, days 0 to 30, and
    // microseconds end at 999999.
    struct { int32_t month, day, hour, minute, second, micro; } bad[] = {
        {12, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0}, {0, 31, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0},
        {0, 0, 24, 0, 0, 0}, {0, 0, 0, 60, 0, 0}, {0, 0, 0, 0, 60, 0}, {0, 0, 0, 0, 0, 1000000},
    };
    for (const auto& b : bad) {
        TDateTime e;
        e.iYear = 77;
        EXPECT_EQ(e.Set(2000, b.month, b.day, b.hour, b.minute, b.second, b.micro), -2);
        EXPECT_EQ(e.iYear, 77) << "a refused Set stores nothing";
    }
}

TEST(DateTime, SecondsAndFieldsConvertBothWays) {
    // The two 2100 rows lie 5097600 s apart, which is 59 days or 31 + 28, so February 2100 has no
    // 29th. The last row is the largest count that fits in 32 bits.
    struct { uint32_t seconds; TFields fields; } cases[] = {
        {0, {1970, 0, 0, 0, 0, 0}},
        {951782400, {2000, 1, 28, 0, 0, 0}},     // 2000-02-29, a leap day
        {1362441600, {2013, 2, 4, 0, 0, 0}},     // 2013-03-05
        {1704067199, {2023, 11, 30, 23, 59, 59}},
        {1704067200, {2024, 0, 0, 0, 0, 0}},
        {4102444800u, {2100, 0, 0, 0, 0, 0}},    // 2100 is not a leap year
        {4107542400u, {2100, 2, 0, 0, 0, 0}},
        {UINT32_MAX, {2106, 1, 6, 6, 28, 15}},
    };
    for (const auto& c : cases) {
        TDateTime d;
        // A leftover fraction must be cleared, because the source count holds whole seconds.
        d.iMicroSecond = 5;
        SecondsToDateTime(c.seconds, d);
        ExpectFields(d, c.fields);
        EXPECT_EQ(d.iMicroSecond, 0);
        EXPECT_EQ(DateTimeToSeconds(Make(c.fields)), c.seconds);
    }
    EXPECT_EQ(DateTimeToSeconds(Make({2000, 1, 28, 0, 0, 0})) - DateTimeToSeconds(Make({2000, 1, 27, 0, 0, 0})),
              86400u);
}

TEST(DateTime, OutOfRangeFieldsCarryOver) {
    const uint32_t jan2014 = DateTimeToSeconds(Make({2014, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DateTimeToSeconds(Make({2013, 12, 0, 0, 0, 0})), jan2014);
    EXPECT_EQ(DateTimeToSeconds(Make({2013, 11, 30, 24, 0, 0})), jan2014);
    // April has 30 days, so day index 30 is one too many and lands on 1 May.
    EXPECT_EQ(DateTimeToSeconds(Make({2013, 3, 30, 0, 0, 0})), DateTimeToSeconds(Make({2013, 4, 0, 0, 0, 0})));
    EXPECT_EQ(DateTimeToSeconds(Make({2014, -1, 0, 0, 0, 0})), DateTimeToSeconds(Make({2013, 11, 0, 0, 0, 0})));
    EXPECT_EQ(DateTimeToSeconds(Make({2014, 0, 0, 0, 0, -1})), jan2014 - 1);
    // Before 1970 or beyond the 32-bit count: no conversion.
    EXPECT_EQ(DateTimeToSeconds(Make({1969, 11, 30, 23, 59, 59})), 0u);
    // One second past the UINT32_MAX row above. The result 0 is also the count of 1970-01-01
    // 00:00:00, so a caller can't tell the two apart by the result alone.
    EXPECT_EQ(DateTimeToSeconds(Make({2106, 1, 6, 6, 28, 16})), 0u);
    EXPECT_EQ(DateTimeToSeconds(Make({INT32_MAX, 0, 0, 0, 0, 0})), 0u);
}

TEST(DateTime, DayOfWeekFollowsTheCalendar) {
    EXPECT_EQ(Make({2024, 0, 0, 0, 0, 0}).DayOfWeek(), 1);  // Monday
    EXPECT_EQ(Make({1970, 0, 0, 0, 0, 0}).DayOfWeek(), 4);  // Thursday
    EXPECT_EQ(Make({2000, 1, 28, 0, 0, 0}).DayOfWeek(), 2); // Tuesday
    // Against the day count over some decades, leap days and month ends included.
    for (uint32_t day = 0; day < 60 * 366; day += 7) {
        // The outer step of 7 keeps the weekday fixed, and the 59-day shifts change it: the three
        // values of k test Thursday, Sunday and Wednesday.
        for (uint32_t k = 0; k < 3; ++k) {
            TDateTime d;
            SecondsToDateTime((day + k * 59) * 86400u, d);
            // Day 0 of the count was a Thursday, weekday 4 with Sunday as 0. Day 59, 1 March 1970,
            // gives (59 + 4) % 7 = 0, a Sunday.
            EXPECT_EQ(d.DayOfWeek(), int32_t((day + k * 59 + 4) % 7)) << d.iYear << "-" << d.iMonth;
        }
    }
}

TEST(DateTime, LeapYearsAndMonthLengths) {
    EXPECT_EQ(IsLeapYear(2000), 1);
    EXPECT_EQ(IsLeapYear(2012), 1);
    EXPECT_EQ(IsLeapYear(1900), 0);
    EXPECT_EQ(IsLeapYear(2013), 0);
    EXPECT_EQ(Cal(2012, 0, 0).DaysInMonth(1), 29);
    EXPECT_EQ(Cal(2013, 0, 0).DaysInMonth(1), 28);
    EXPECT_EQ(Cal(2013, 0, 0).DaysInMonth(8), 30);
    // Month 12 is past December in zero-based counting and yields 0 days.
    EXPECT_EQ(Cal(2013, 0, 0).DaysInMonth(12), 0);
}

TEST(CalDateTime, MonthAndYearArithmeticStopsAtMonthEnds) {
    // A day that the target month lacks is pulled back to that month's last day. In the -25 row,
    // March 2013 goes back to February 2011, so the 31st becomes the 28th.
    struct { TFields start; int32_t months, years; TFields expected; } cases[] = {
        {{2013, 0, 30, 8, 0, 0}, 1, 0, {2013, 1, 27, 8, 0, 0}},   // 31 Jan -> 28 Feb
        {{2012, 0, 30, 0, 0, 0}, 1, 0, {2012, 1, 28, 0, 0, 0}},   // leap year: 29 Feb
        {{2013, 0, 14, 0, 0, 0}, -1, 0, {2012, 11, 14, 0, 0, 0}},
        {{2013, 2, 14, 0, 0, 0}, -13, 0, {2012, 1, 14, 0, 0, 0}},
        {{2013, 2, 30, 0, 0, 0}, -25, 0, {2011, 1, 27, 0, 0, 0}},
        {{2013, 10, 14, 0, 0, 0}, 14, 0, {2015, 0, 14, 0, 0, 0}},
        {{2013, 11, 14, 0, 0, 0}, 12, 0, {2014, 11, 14, 0, 0, 0}},
        {{2013, 4, 30, 0, 0, 0}, 0, 0, {2013, 4, 30, 0, 0, 0}},
        {{2012, 1, 28, 0, 0, 0}, 0, 1, {2013, 1, 27, 0, 0, 0}},   // 29 Feb 2012 -> 28 Feb 2013
        {{2012, 1, 28, 0, 0, 0}, 0, 4, {2016, 1, 28, 0, 0, 0}},
        {{2012, 1, 28, 0, 0, 0}, 0, -1, {2011, 1, 27, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TCalDateTime d = Cal(c.start.year, c.start.month, c.start.day, c.start.hour);
        // At least one of the two amounts is 0 in each row, so the order of the calls doesn't
        // affect the result, and a step of 0 must leave the date alone.
        d.AddMonths(c.months);
        d.AddYears(c.years);
        ExpectFields(d, c.expected);
    }
}

TEST(CalDateTime, DaysAndSecondsGoThroughTheSecondCount) {
    TCalDateTime d = Cal(2013, 1, 27, 23, 59, 30);
    d.iMicroSecond = 7;
    d.AddSeconds(0);
    EXPECT_EQ(d.iMicroSecond, 7) << "nothing happens for 0";
    d.AddSeconds(45);
    ExpectFields(d, {2013, 2, 0, 0, 0, 15});
    // The move is made on a count of whole seconds, so the 7 microseconds are lost, unlike in the
    // call with 0.
    EXPECT_EQ(d.iMicroSecond, 0);
    d.AddDays(-1);
    ExpectFields(d, {2013, 1, 27, 0, 0, 15});
    d.AddDays(365);
    ExpectFields(d, {2014, 1, 27, 0, 0, 15});
    EXPECT_EQ(d.SecondsOfDay(), 15u);
    EXPECT_EQ(d.DateSeconds(), d.Seconds() - 15);
}

TEST(CalDateTime, NullComparisonsAndDateOnly) {
    EXPECT_TRUE(TCalDateTime().IsNull());
    // Midnight on 1 January 1970 can't be told from a null date; one second later is no longer
    // null.
    EXPECT_TRUE(Cal(1970, 0, 0).IsNull());
    EXPECT_FALSE(Cal(1970, 0, 0, 0, 0, 1).IsNull());
    EXPECT_EQ(TCalDateTime(1362441600u).iDay, 4);

    const TCalDateTime a = Cal(2013, 2, 4, 10), b = Cal(2013, 2, 4, 11);
    EXPECT_EQ(TCalDateTime::IsBefore(a, b), 1);
    EXPECT_EQ(TCalDateTime::IsBefore(a, a), 0);
    EXPECT_EQ(TCalDateTime::IsNotAfter(a, a), 1);
    EXPECT_EQ(TCalDateTime::IsNotAfter(b, a), 0);
    EXPECT_EQ(TCalDateTime::IsNotBefore(a, a), 1);
    EXPECT_EQ(TCalDateTime::IsNotBefore(a, b), 0);

    TCalDateTime out = Cal(1999, 5, 5, 5, 5, 5);
    a.DateOnly(out);
    ExpectFields(out, {2013, 2, 4, 0, 0, 0});
    TCalDateTime bad = Cal(2013, 1, 0);
    // Written straight into the field to form a date that doesn't exist. DateOnly must then leave
    // its target as it was.
    bad.iDay = 29;  // 30 February
    TCalDateTime kept = Cal(1999, 5, 5, 5, 5, 5);
    bad.DateOnly(kept);
    ExpectFields(kept, {1999, 5, 5, 5, 5, 5});
}
