// The rules of the correction flows, each against values worked out by
// hand: the trust levels and their masks, the until date and the time
// windows of a time-dependent correction, and the error report's language
// codes, postal-code keyboards and summary labels.
#include <gtest/gtest.h>

#include <string>

#include "foundation/time/DateTime.h"
#include "poi/corrections/MapCorrections.h"
#include "tasks/corrections/CorrectionRules.h"

namespace {

using namespace corrections;

// The table covers both directions: a level and an old mask make a new mask, and reading that mask
// back must give the same level. In these cases levels 0 to 3 set 0xC1, 0xC3, 0xC7 and 0xDF, and
// 0x20 is the one bit carried over from the old mask: 0xFF at level 0 gives 0xE1, while 0x00 gives
// 0xC1.
TEST(CorrectionTrust, LevelsMakeMasksAndMasksShowLevels) {
    struct TCase {
        int32_t iMask, iLevel, iResult;
    };
    // From the default mask 0xC1 and from every bit set.
    for (const TCase& c : {TCase{0xC1, 0, 0xC1}, TCase{0xC1, 1, 0xC3}, TCase{0xC1, 2, 0xC7}, TCase{0xC1, 3, 0xDF},
                           TCase{0xFF, 0, 0xE1}, TCase{0xFF, 1, 0xE3}, TCase{0xFF, 2, 0xE7}, TCase{0xFF, 3, 0xFF},
                           TCase{0x00, 0, 0xC1}, TCase{0x20, 1, 0xE3}}) {
        const int32_t mask = CMapCorrections::TrustMaskOfLevel(c.iLevel, c.iMask);
        EXPECT_EQ(mask, c.iResult) << std::hex << c.iMask << " level " << c.iLevel;
        EXPECT_EQ(CMapCorrections::TrustLevelOfMask(mask), c.iLevel) << std::hex << mask;
    }
    // Masks that no level makes still have one. Either of 0x08 and 0x10 is enough for level 3,
    // even with the lower bits clear, and 0x80 alone counts as level 0.
    EXPECT_EQ(CMapCorrections::TrustLevelOfMask(0x10), 3);
    EXPECT_EQ(CMapCorrections::TrustLevelOfMask(0x08), 3);
    EXPECT_EQ(CMapCorrections::TrustLevelOfMask(0x06), 2);
    EXPECT_EQ(CMapCorrections::TrustLevelOfMask(0x80), 0);
}

// Takes the month and day as people write them, from 1, and stores them from 0, so 30 June becomes
// month 5, day 29. The hour defaults to noon, which matters where an expected date leaves it out.
TCalDateTime At(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour = 12, int32_t aMinute = 0) {
    TCalDateTime d;
    d.Set(aYear, aMonth - 1, aDay - 1, aHour, aMinute, 0);
    return d;
}

TEST(TimeDependentCorrection, UntilDateAndWindows) {
    struct TCase {
        TCalDateTime iNow, iOffered;
    };
    // The usual offer is midnight at the start of the month's last day. When that is less than a
    // day ahead, the same time tomorrow is offered: from noon on 28 February 2028, midnight on the
    // 29th is only 12 hours away, so noon on the 29th is expected.
    for (const TCase& c : {TCase{At(2026, 6, 15), At(2026, 6, 30, 0)},
                           // The last day of a month: the last day of the next.
                           TCase{At(2026, 6, 30), At(2026, 7, 31, 0)}, TCase{At(2026, 12, 31), At(2027, 1, 31, 0)},
                           TCase{At(2026, 2, 28), At(2026, 3, 31, 0)}, TCase{At(2028, 2, 28), At(2028, 2, 29, 12)},
                           // Never before tomorrow.
                           TCase{At(2026, 6, 29, 23), At(2026, 6, 30, 23)}}) {
        TCalDateTime offered;
        OfferedUntilDate(c.iNow, offered);
        // Comparing seconds checks the hour as well as the date, so midnight and noon of one day
        // differ.
        EXPECT_EQ(offered.Seconds(), c.iOffered.Seconds())
            << c.iNow.iYear << "-" << c.iNow.iMonth + 1 << "-" << c.iNow.iDay + 1 << " gave " << offered.iMonth + 1
            << "-" << offered.iDay + 1 << " " << offered.iHour;
    }
    // A first window ending at 22:30 offers no second window; at 22:00 it does.
    EXPECT_EQ(OffersSecondWindow(22 * 3600 + 1800), 0);
    EXPECT_EQ(OffersSecondWindow(22 * 3600), 1);
    // An end of 0 offers no second window, although it is below the 22:00 limit.
    EXPECT_EQ(OffersSecondWindow(0), 0);
    EXPECT_EQ(OffersSecondWindow(3600), 1);
    struct TEnd {
        int32_t iStart, iEnd;
        TWindowEnd iSetter;
    };
    // Times are seconds from midnight. The end lies at least an hour after the start and at most
    // at 86400, the end of the day: a start at 10:00 raises an end of 0 or 10:01 to 11:00 but
    // keeps 15:00. From 23:00 on, all three values are 0.
    for (const TEnd& c : {TEnd{23 * 3600, 0, {0, 0, 0}}, TEnd{23 * 3600 + 60, 0, {0, 0, 0}},
                          TEnd{10 * 3600, 0, {11 * 3600, 11 * 3600, 86400}},
                          TEnd{10 * 3600, 15 * 3600, {15 * 3600, 11 * 3600, 86400}},
                          TEnd{10 * 3600, 10 * 3600 + 60, {11 * 3600, 11 * 3600, 86400}}}) {
        const TWindowEnd s = WindowEndSetter(c.iStart, c.iEnd);
        EXPECT_EQ(s.iValue, c.iSetter.iValue) << c.iStart;
        EXPECT_EQ(s.iMinimum, c.iSetter.iMinimum) << c.iStart;
        EXPECT_EQ(s.iMaximum, c.iSetter.iMaximum) << c.iStart;
    }
}

TEST(MapErrorReport, LanguageCodesPostcodesAndLabels) {
    struct TLanguage {
        int32_t iText;
        const char* iCode;
    };
    // Two text numbers can share a code, and a number without its own code, -1 included, falls
    // back to ENG.
    for (const TLanguage& c : {TLanguage{2042, "GER"}, TLanguage{2044, "FRE"}, TLanguage{2045, "SPA"},
                               TLanguage{2066, "SPA"}, TLanguage{2047, "DUT"}, TLanguage{2048, "DUT"},
                               TLanguage{2062, "SLO"}, TLanguage{2070, "TWN"}, TLanguage{2041, "ENG"},
                               TLanguage{2043, "ENG"}, TLanguage{2063, "ENG"}, TLanguage{-1, "ENG"}})
        EXPECT_STREQ(LanguageCodeOfText(c.iText), c.iCode) << c.iText;
    // Country codes match in either case, but must be whole: NL is not taken for NLD.
    for (const char* letters : {"NLD", "nld", "GBR", "Can", "PRT", "DNK"}) EXPECT_EQ(HasLetterPostcodes(letters), 1) << letters;
    for (const char* digits : {"DEU", "FRA", "MCO", "", "NL"}) EXPECT_EQ(HasLetterPostcodes(digits), 0) << digits;
    EXPECT_EQ(HasLetterPostcodes(nullptr), 0);
    struct TLabel {
        const char* iText;
        const char* iTidied;
    };
    // The label is changed in place to end in a colon, which replaces closing dots, blanks or a
    // question mark. One already there is not doubled, a question mark right after a colon stays,
    // and an empty label becomes a lone colon.
    for (const TLabel& c : {TLabel{"Where is it?", "Where is it:"}, TLabel{"Comments...", "Comments:"},
                            TLabel{"Name", "Name:"}, TLabel{"Name: \t ", "Name:"}, TLabel{"Speed... ", "Speed:"},
                            TLabel{"Odd:?", "Odd:?:"}, TLabel{"", ":"}}) {
        std::string page = c.iText;
        TidyLabelEnd(page);
        EXPECT_EQ(page, c.iTidied) << c.iText;
    }
    EXPECT_STREQ(SummaryColourName(215), "BLACK");
    EXPECT_STREQ(SummaryColourName(210), "GREEN");
    EXPECT_STREQ(SummaryColourName(125), "RED");
    // A number without a colour of its own gives BLACK, the same name as 215.
    EXPECT_STREQ(SummaryColourName(7), "BLACK");
}

}  // namespace
