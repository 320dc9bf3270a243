/*
 * Checks the difference between two dates and the texts a formatter makes out of dates, times and
 * ages. The formatter fetches its words and patterns by number from a text source, which the tests
 * replace with a map they can change between calls. Months and days are passed counting from 0
 * throughout, so (2013, 2, 4) is 5 March 2013. The wall clock and the default text source are
 * shared by the whole process, and the tests that set them put null back before their local
 * objects end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/time/DatePeriod.h"
#include "foundation/time/DateText.h"
#include "foundation/time/WallClock.h"
#include "platform/WallClock.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace date_text_test {

namespace {

// Language strings held by the test: English texts and, for language 3, a
// year-first short format.
class TTexts : public IDateTextSource {
public:
    TTexts() {
        const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                                "August", "September", "October", "November", "December"};
        const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        // The index is the month counted from 0, so March is number 2982; the weekdays below start
        // with Sunday at 2965.
        for (int32_t i = 0; i < 12; ++i) iTexts[2980 + i] = months[i];
        for (int32_t i = 0; i < 7; ++i) {
            iTexts[2965 + i] = days[i];
            // Takes the first three letters as the short name, such as "Tue" for "Tuesday".
            iTexts[2972 + i] = std::string(days[i], 3);
        }
        iTexts[899] = "up to date";
        iTexts[901] = "%d minute";
        iTexts[903] = "%d minutes";
        iTexts[902] = "%d hour";
        iTexts[904] = "%d hours";
        iTexts[905] = "%d day";
        iTexts[906] = "%d days";
        iTexts[907] = "%d week";
        iTexts[911] = "more than %d weeks";
        iTexts[913] = "no data";
        iTexts[1886] = "%0d/%0m/%y";
        // The short format is looked up at 1886 plus the language, so language 3 finds this one at
        // 1889 while language 0 uses the entry above.
        iTexts[1886 + 3] = "%y-%0m-%0d";
        iTexts[1917] = "%d %M";
        iTexts[1948] = "%d %M %y";
        iTexts[1979] = "%W, %d %M %y";
        iTexts[2010] = "%w %d.%m.";
    }
    Tptr String(int32_t aNumber) const override {
        auto it = iTexts.find(aNumber);
        // An unknown number gives an empty text instead of an error.
        return it == iTexts.end() ? Tptr() : Tptr(it->second.c_str());
    }
    int32_t Language() const override { return iLanguage; }

    std::map<int32_t, std::string> iTexts;
    int32_t iLanguage = 0;
};

std::string Text(const Tdes& aText) {
    // The copy gives PtrZ a buffer of its own to terminate, since the argument is const. The
    // std::string is built before that buffer goes away.
    Tbuf<256> copy(aText);
    return copy.PtrZ();
}

TDateTime Date(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour = 0, int32_t aMinute = 0,
               int32_t aSecond = 0) {
    TDateTime d;
    d.Set(aYear, aMonth, aDay, aHour, aMinute, aSecond);
    return d;
}

TCalDateTime Cal(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour = 0, int32_t aMinute = 0,
                 int32_t aSecond = 0) {
    TCalDateTime d;
    d.Set(aYear, aMonth, aDay, aHour, aMinute, aSecond);
    return d;
}

} // namespace

TEST(DatePeriod, BorrowsFromTheSmallestUnitUp) {
    // A negative difference borrows from the next larger unit, and days borrow the length of the
    // month before the end date. From 11 February to 6 March, 5 - 10 = -5 becomes 24 with the 29
    // days of 2012 and 23 with the 28 days of 2013.
    struct { TCalDateTime start, end; int32_t y, mo, d, h, mi, s; } cases[] = {
        {Cal(2013, 0, 30, 10), Cal(2013, 2, 0, 9, 30), 0, 1, 0, 23, 30, 0},
        {Cal(2012, 1, 28, 12), Cal(2012, 2, 0, 11, 59, 59), 0, 0, 0, 23, 59, 59},  // from a leap day
        {Cal(2012, 1, 10), Cal(2012, 2, 5), 0, 0, 24, 0, 0, 0},                     // February of a leap year: 29
        {Cal(2013, 1, 10), Cal(2013, 2, 5), 0, 0, 23, 0, 0, 0},
        {Cal(2010, 11, 31 - 1), Cal(2013, 0, 0), 2, 0, 1, 0, 0, 0},
        {Cal(2013, 5, 15, 8), Cal(2013, 5, 15, 8), 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each pair is given in both orders. The amounts must not change; the swap shows in
        // iInOrder alone.
        for (int32_t swapped = 0; swapped < 2; ++swapped) {
            TCalDateTimePeriod p;
            if (swapped)
                p.Set(c.end, c.start);
            else
                p.Set(c.start, c.end);
            EXPECT_EQ(p.iYears, c.y);
            EXPECT_EQ(p.iMonths, c.mo);
            EXPECT_EQ(p.iDays, c.d);
            EXPECT_EQ(p.iHours, c.h);
            EXPECT_EQ(p.iMinutes, c.mi);
            EXPECT_EQ(p.iSeconds, c.s);
            // Two equal moments count as being in order whichever way they are passed.
            const bool same = c.start.Seconds() == c.end.Seconds();
            EXPECT_EQ(p.iInOrder, swapped && !same ? 0 : 1);
            EXPECT_EQ(p.iStart.Seconds(), c.start.Seconds()) << "the earlier date is the start";
        }
    }
}

TEST(DatePeriod, TotalsAndNow) {
    TCalDateTimePeriod p;
    p.Set(Cal(2013, 0, 30, 10), Cal(2014, 2, 0, 9, 30));
    EXPECT_EQ(p.TotalMonths(), 13);
    // From 31 January 2013 to 1 March 2014 is 394 calendar days, but 9:30 comes before 10:00, so
    // 393 full days and 23 hours 30 minutes remain.
    EXPECT_EQ(p.Days(), 393u);
    EXPECT_EQ(p.TotalMinutes(), 393u * 1440 + 23 * 60 + 30);

    test::ScopedVirtualClock time(5000);
    platform::TFixedWallClock system(1362484800);  // 2013-03-05 12:00:00 UTC
    platform::SetWallClock(&system);
    CWallClock::ResetAll();
    ClockReset();
    SetTimeZoneOffset(60);
    // With one argument the other end is the current time: 12:00 UTC plus the offset of 60 minutes
    // is 13:00, and 13:00 less 8:15 is 4:45.
    TCalDateTimePeriod sinceMorning(Cal(2013, 2, 4, 8, 15));
    EXPECT_EQ(sinceMorning.iHours, 4) << "to 13:00 local";
    EXPECT_EQ(sinceMorning.iMinutes, 45);
    EXPECT_EQ(sinceMorning.iInOrder, 1);
    // The fixed clock is a local object, so the pointer to it must be taken back before the test
    // returns.
    platform::SetWallClock(nullptr);
    CWallClock::ResetAll();
}

TEST(DateText, TimeOfDayStyles) {
    TTexts texts;
    CDateTimeFormatter formatter(&texts);
    // The old content shows that the formatter replaces the output and does not append to it.
    Tbuf<32> out("garbage");
    // Styles 0 and 12 use 24 hours, 12 with seconds; styles 1 and 2 use 12 hours, 1 with am or pm.
    // Hours below 10 are padded with a space, not a zero, and five past midnight reads 12:05am in
    // style 1.
    struct { TDateTime time; int32_t style; const char* text; } cases[] = {
        {Date(2013, 0, 0, 0, 5), 1, "12:05am"}, {Date(2013, 0, 0, 0, 5), 0, " 0:05"},
        {Date(2013, 0, 0, 13, 7, 9), 12, "13:07:09"}, {Date(2013, 0, 0, 13, 7, 9), 1, " 1:07pm"},
        {Date(2013, 0, 0, 12, 0), 1, "12:00pm"}, {Date(2013, 0, 0, 11, 59), 1, "11:59am"},
        {Date(2013, 0, 0, 23, 30), 2, "11:30"}, {Date(2013, 0, 0, 9, 1), 12, " 9:01:00"},
        {Date(2013, 0, 0, 21, 45), 0, "21:45"},
    };
    for (const auto& c : cases) {
        formatter.FormatTimeOfDay(c.time, c.style, out);
        EXPECT_EQ(Text(out), c.text) << c.style;
    }
}

TEST(DateText, AgesPickTheUnitAndItsString) {
    TTexts texts;
    CDateTimeFormatter formatter(&texts);
    Tbuf<64> out;
    // A limit still belongs to the smaller unit: 3600 seconds are "60 minutes" and 3601 are "1
    // hour". Counts are rounded down, so 700000 / 604800 gives one week. Two full weeks already
    // read "more than 2 weeks", and a negative age means there is no data.
    struct { int64_t age; const char* text; } cases[] = {
        {-1, "no data"}, {0, "up to date"}, {30, "up to date"}, {60, "up to date"}, {61, "1 minute"},
        {3600, "60 minutes"}, {3601, "1 hour"}, {7200, "2 hours"}, {86400, "24 hours"}, {86401, "1 day"},
        {604800, "7 days"}, {700000, "1 week"}, {1209600, "more than 2 weeks"},
    };
    for (const auto& c : cases) {
        formatter.FormatDuration(c.age, out);
        EXPECT_EQ(Text(out), c.text) << c.age;
    }
    // A language text with more conversions than the count, and of other
    // kinds: the count fills the first, the rest stay as written.
    texts.iTexts[903] = "%s|%d|%x|%n|%s%s%s%s|%99999s|%";
    // 600 seconds are 10 minutes, so the plural text replaced just above is the one used.
    formatter.FormatDuration(600, out);
    EXPECT_EQ(Text(out), "10|%d|%x|%n|%s%s%s%s|%99999s|%");
}

TEST(DateText, DateFormats) {
    TTexts texts;
    CDateTimeFormatter formatter(&texts);
    const TDateTime march5 = Date(2013, 2, 4);  // a Tuesday
    Tbuf<64> out;
    // A 0 after the percent sign pads to two digits. A conversion that is not known, or is cut off
    // by the end of the format, writes nothing: "%q%d" gives "5". In "100%%d" the second percent
    // sign is used up as such a conversion, so the 'd' is plain text.
    struct { const char* format; const char* text; } cases[] = {
        {"%0d.%0m.%y", "05.03.2013"}, {"%d %M %y", "5 March 2013"}, {"%W %w", "Tuesday Tue"},
        {"%d%", "5%"}, {"%q%d", "5"}, {"100%%d", "100d"}, {"%0", ""}, {"%0q|", "|"}, {"", ""},
    };
    for (const auto& c : cases) {
        formatter.FormatDate(Tptr(c.format), march5, out);
        EXPECT_EQ(Text(out), c.text) << c.format;
    }
    formatter.FormatDate(Tptr("%0d/%0m"), Date(2013, 11, 30), out);
    EXPECT_EQ(Text(out), "31/12");
    // The year is written without padding, so a year before 1000 keeps its three digits.
    formatter.FormatDate(Tptr("%y"), Date(987, 0, 0), out);
    EXPECT_EQ(Text(out), "987");

    formatter.FormatDateStyleA(march5, out);
    EXPECT_EQ(Text(out), "05/03/2013");
    formatter.FormatDateMediumShort(march5, out);
    EXPECT_EQ(Text(out), "5 March");
    formatter.FormatDateLong(march5, out);
    EXPECT_EQ(Text(out), "5 March 2013");
    formatter.FormatDateStyleB(march5, out);
    EXPECT_EQ(Text(out), "Tuesday, 5 March 2013");
    formatter.FormatDateStyleC(march5, out);
    EXPECT_EQ(Text(out), "Tue 5.3.");
    texts.iLanguage = 3;
    formatter.FormatDateStyleA(march5, out);
    EXPECT_EQ(Text(out), "2013-03-05");

    // Without any text source every text is empty, and nothing breaks.
    CDateTimeFormatter bare;
    bare.FormatDateStyleA(march5, out);
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(bare.MonthName(2).Length(), 0);
    // This sets the source for formatters built without one, as the temporary in the next line is.
    SetDateTextSource(&texts);
    EXPECT_EQ(Text(CDateTimeFormatter().MonthName(2)), "March");
    // Months run from 0 to 11, so 12 has no name and gives an empty text.
    EXPECT_EQ(CDateTimeFormatter().MonthName(12).Length(), 0);
    SetDateTextSource(nullptr);
}

TEST(DateText, ATwoByteFormatKeepsItsCharacters) {
    TTexts texts;
    CDateTimeFormatter formatter(&texts);
    // "%y年%0m月": year, U+5E74, month, U+6708.
    Tbuf<64> format;
    format.CopyZ("%y");
    format.AppendChar(EncodeWideChar(0x5E74));
    format.AppendBytes("%0m", 3);
    format.AppendChar(EncodeWideChar(0x6708));
    Tbuf<64> expected;
    expected.CopyZ("2013");
    expected.AppendChar(EncodeWideChar(0x5E74));
    expected.AppendBytes("03", 2);
    expected.AppendChar(EncodeWideChar(0x6708));
    // If the format were not two-byte, the comparison below would pass without testing what it is
    // meant to.
    ASSERT_TRUE(format.IsWide());
    Tbuf<64> out;
    formatter.FormatDate(format, Date(2013, 2, 4), out);
    // ASSERT, because the loop uses the length of out to index expected as well.
    ASSERT_EQ(out.Length(), expected.Length());
    for (int32_t i = 0; i < out.Length(); ++i) EXPECT_EQ(out.CharAt(i), expected.CharAt(i)) << i;
}

TEST(DateText, DateFieldOrderReadsTheShortFormat) {
    TTexts texts;
    CDateTimeFormatter formatter(&texts);
    int32_t order[3] = {-1, -1, -1};
    texts.iTexts[1886 + 5] = "d/m/y";
    // In the order, 0 stands for the day, 1 for the month and 2 for the year. The result is the
    // length up to the end of the last field: 5 here, 5 again for "y-m-d rest", and 10 for
    // "%y-%0m-%0d".
    EXPECT_EQ(formatter.DateFieldOrder(order, 5), 5);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 2);
    texts.iTexts[1886 + 6] = "y-m-d rest";
    EXPECT_EQ(formatter.DateFieldOrder(order, 6), 5);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 0);
    texts.iLanguage = 3;  // language 0 means the current one: "%y-%0m-%0d"
    EXPECT_EQ(formatter.DateFieldOrder(order, 0), 10);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[2], 0);
}

TEST(DateText, AnyFormatStaysWithinTheOutput) {
    TTexts texts;
    CDateTimeFormatter formatter(&texts);
    // The percent sign is listed twice so that conversions, also broken ones, come up more often;
    // the last entry turns the format into two-byte text.
    const uint32_t alphabet[] = {'%', '%', '0', 'd', 'm', 'y', 'M', 'W', 'w', 'x', ' ', EncodeWideChar(0x5E74)};
    // The fixed seed gives the same 3000 formats in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int32_t run = 0; run < 3000; ++run) {
        Tbuf<40> format;
        const int32_t length = int32_t(seed % 12);
        for (int32_t i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after a
            // short period.
            format.AppendChar(alphabet[(seed >> 16) % 12]);
        }
        seed = seed * 1103515245u + 12345u;
        // Too small for most complete dates, so the formatter often has to cut the text.
        Tbuf<6> out;
        formatter.FormatDate(format, Date(2013, int32_t(seed % 12), 0), out);
        ASSERT_LE(out.ByteLength(), out.Capacity());
        // Checked besides the byte length because two-byte characters make the two limits differ.
        ASSERT_LE(out.Length(), out.MaxLength());
    }
}

}  // namespace date_text_test
