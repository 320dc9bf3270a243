/*
 * Checks the texts that distances, durations, compass directions and clock times are turned into.
 * The distance, duration and compass tests read their unit names from a language image built in
 * memory, which the fixture loads into a handler and registers with SetUnitLanguage before the
 * test body runs. The clock and string-number tests are plain tests that set up no language.
 * Tables of inputs and expected texts do most of the work, with values chosen on both sides of
 * each rounding or unit change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device/language/LanguageHandler.h"
#include "device/units/UnitConversion.h"

namespace {

// A language image holding the unit names and compass letters.
std::vector<uint8_t> LanguageImage(const std::map<int32_t, std::string>& aTexts) {
    // The highest key sets the count, so the map must not be empty. With the English texts the
    // last key is 75 and the count is 76.
    const int32_t count = aTexts.rbegin()->first + 1;
    // The count is stored high byte first, so 76 texts give the header bytes 2, 0, 0, 76.
    std::vector<uint8_t> image = {2, 0, uint8_t(count >> 8), uint8_t(count)};
    for (int32_t i = 0; i < count; ++i) {
        auto it = aTexts.find(i);
        if (it != aTexts.end()) image.insert(image.end(), it->second.begin(), it->second.end());
        // A number without a text still gets its NUL. Texts are found by position, so leaving out
        // an empty one would shift all that follow it.
        image.push_back(0);
    }
    return image;
}

// The leading spaces of " yd" and " m" matter: the unit text test depends on them.
std::map<int32_t, std::string> EnglishUnits() {
    return {{46, "NSEW"}, {47, " yd"},   {48, "ft"},    {49, " m"},    {51, "mi"},
            {52, "km"},   {55, "yards"}, {56, "feet"},  {57, "metres"}, {59, "miles"},
            {60, "kilometres"}, {64, "km/h"}, {65, "mph"}, {71, "h"}, {72, "min"}, {75, "s"}};
}

class UnitConversionTest : public ::testing::Test {
protected:
    void SetUp() override { Load(EnglishUnits()); }
    // The handler is a member and dies with the fixture, so it is unregistered first and no
    // pointer to it stays behind.
    void TearDown() override { SetUnitLanguage(nullptr); }
    // Can be called again inside a test to swap the texts. The image is kept in a member so that
    // its bytes outlast this call.
    void Load(const std::map<int32_t, std::string>& aTexts) {
        iImage = LanguageImage(aTexts);
        ASSERT_GT(iLanguage.Load(nullptr, iImage.data(), int32_t(iImage.size())), 0);
        SetUnitLanguage(&iLanguage);
    }
    TLanguageHandler iLanguage;
    std::vector<uint8_t> iImage;
};

// One call of FormatDistance: iSmall is its expected return value, 1 for yards, feet or metres and
// 0 for miles or kilometres. iRounded is in the small unit itself, or in thousandths of the large
// one: 1609 metres in imperial give 1000, one mile.
struct TDistanceCase {
    int32_t iMetres;
    int32_t iMetric, iCoarse, iTwentyFive, iSmallImperial;
    const char* iText;
    int32_t iSmall;
    int32_t iRounded;
};

// Rounding comes before the choice of unit: in fine metric mode 974 goes down to 950 metres, while
// 975 goes up to 1000 and so becomes 1.0 kilometres. The text can show less than the rounded
// value: 600 metres, coarse imperial, round to 350 thousandths of a mile but read 0.3.
TEST_F(UnitConversionTest, FormatDistanceRoundsByUnitAndMode) {
    const TDistanceCase cases[] = {
        // metric, fine
        {1000, 1, 0, 0, 0, "1.0 kilometres", 0, 1000},
        {974, 1, 0, 0, 0, "950 metres", 1, 950},
        {975, 1, 0, 0, 0, "1.0 kilometres", 0, 1000},
        {99, 1, 0, 0, 0, "100 metres", 1, 100},
        {248, 1, 0, 0, 0, "250 metres", 1, 250},
        {260, 1, 0, 0, 0, "250 metres", 1, 250},
        {490, 1, 0, 1, 0, "490 metres", 1, 490},
        {982, 1, 0, 1, 0, "975 metres", 1, 975},
        {983, 1, 0, 1, 0, "1.0 kilometres", 0, 1000},
        {99949, 1, 0, 0, 0, "99.9 kilometres", 0, 99900},
        {99950, 1, 0, 0, 0, "100 kilometres", 0, 100000},
        // metric, coarse
        {1000, 1, 1, 0, 0, "1 kilometres", 0, 1000},
        {1049, 1, 1, 0, 0, "1 kilometres", 0, 1000},
        {1050, 1, 1, 0, 0, "1.1 kilometres", 0, 1100},
        {10000, 1, 1, 0, 0, "10 kilometres", 0, 10000},
        {949, 1, 1, 0, 0, "900 metres", 1, 900},
        {94, 1, 1, 0, 0, "90 metres", 1, 90},
        // imperial
        {100, 0, 0, 0, 0, "110 yards", 1, 110},
        {1609, 0, 0, 0, 0, "1.0 miles", 0, 1000},
        {1609, 0, 1, 0, 0, "1 miles", 0, 1000},
        {200, 0, 0, 0, 2, "0.10 miles", 0, 100},
        {100, 0, 0, 0, 4, "300 feet", 1, 300},
        {30, 0, 0, 0, 2, "100 feet", 1, 100},
        {1610, 0, 0, 0, 0, "1.0 miles", 0, 1000},
        {16093, 0, 1, 0, 0, "10 miles", 0, 10000},
        {160934, 0, 0, 0, 0, "100 miles", 0, 100000},
        {160935, 0, 0, 0, 0, "100 miles", 0, 100000},
        {600, 0, 1, 0, 0, "0.3 miles", 0, 350},
        {0, 0, 1, 0, 0, "0 yards", 1, 0},
    };
    for (const auto& c : cases) {
        CDistanceConversionSettings settings;
        settings.iMetric = c.iMetric;
        settings.iCoarse = c.iCoarse;
        settings.iTwentyFiveStep = c.iTwentyFive;
        settings.iSmallImperial = c.iSmallImperial;
        Tbuf<64> out;
        // No case expects -1, so a result that was never written shows up as a failure.
        int32_t rounded = -1;
        EXPECT_EQ(FormatDistance(out, c.iMetres, settings, &rounded), c.iSmall) << c.iMetres;
        EXPECT_STREQ(out.PtrZ(), c.iText) << c.iMetres << " metric " << c.iMetric << " coarse " << c.iCoarse;
        EXPECT_EQ(rounded, c.iRounded) << c.iMetres;
    }
}

TEST_F(UnitConversionTest, FormatDistanceUnitTextGoesToTheBufferExceptShortSmallUnits) {
    CDistanceConversionSettings settings;
    settings.iCoarse = 0;
    settings.iDecimalSeparator = ',';
    Tbuf<64> out, unit;
    // Long names go to the buffer.
    FormatDistance(out, 1000, settings, nullptr, &unit);
    EXPECT_STREQ(out.PtrZ(), "1,0");
    EXPECT_STREQ(unit.PtrZ(), "kilometres");
    // A short small-unit name stays with the number without the trim flag...
    settings.iUnitTextStyle = 2;
    // Still holds "kilometres" from the call before; clearing it lets the empty text below prove
    // that nothing was written.
    unit.SetLength(0);
    FormatDistance(out, 974, settings, nullptr, &unit);
    // Two spaces: one separates number and unit, the other belongs to the text " m" itself.
    EXPECT_STREQ(out.PtrZ(), "950  m");
    EXPECT_STREQ(unit.PtrZ(), "");
    // ...and goes to the buffer, without its leading space, with it.
    settings.iTrimUnitText = 1;
    FormatDistance(out, 974, settings, nullptr, &unit);
    EXPECT_STREQ(out.PtrZ(), "950");
    EXPECT_STREQ(unit.PtrZ(), "m");
    // Other styles write no unit.
    settings.iUnitTextStyle = 3;
    FormatDistance(out, 974, settings);
    EXPECT_STREQ(out.PtrZ(), "950");
}

TEST_F(UnitConversionTest, FormatDurationModes) {
    struct {
        int32_t iMode;
        uint32_t iSeconds;
        const char* iText;
    } cases[] = {
        {2, 5, "5 s"},        {2, 58, "1:00 min"},  {2, 597, "9:55 min"}, {2, 598, "0:10 h"},
        {2, 599, "0:10 h"},   {2, 3599, "1:00 h"},  {2, 7, "5 s"},        {0, 61, "61 s"},
        {1, 90, "1.5 min"},   {1, 119, "1.9 min"},  {3, 125, "2:05 min"}, {4, 7171, "2:00"},
        {5, 99 * 3600 + 29 * 60, "99 h"},           {5, 99 * 3600 + 30 * 60, "100 h"},
        {5, 3600 + 29, "1:00 h"},                   {6, 10, "1 min"},     {6, 150, "3 min"},
        {7, 100, ""},
    };
    for (const auto& c : cases) {
        CTimeConversionSettings settings;
        settings.iMode = c.iMode;
        Tbuf<32> out;
        FormatDuration(out, c.iSeconds, settings);
        EXPECT_STREQ(out.PtrZ(), c.iText) << "mode " << c.iMode << " seconds " << c.iSeconds;
    }
    // With a unit buffer the name goes there; mode 6 keeps it in the text.
    CTimeConversionSettings settings;
    settings.iMode = 2;
    Tbuf<32> out, unit;
    FormatDuration(out, 598, settings, &unit);
    EXPECT_STREQ(out.PtrZ(), "0:10");
    EXPECT_STREQ(unit.PtrZ(), "h");
    settings.iMode = 6;
    // The "h" of the previous call has to go, or the check for an empty unit would fail.
    unit.SetLength(0);
    FormatDuration(out, 10, settings, &unit);
    EXPECT_STREQ(out.PtrZ(), "1 min");
    EXPECT_STREQ(unit.PtrZ(), "");
}

// Each direction covers 45 degrees around its centre, so N ends between 22 and 23 and begins again
// between 337 and 338. The value -400 is expected to give N; it is not wrapped round to 320, which
// would be NW.
TEST_F(UnitConversionTest, CompassAbbreviationOctants) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "N"}, {22, "N"}, {23, "NE"}, {-400, "N"}, {90, "E"}, {135, "SE"}, {180, "S"}, {225, "SW"}, {270, "W"}, {337, "NW"}, {338, "N"},
    };
    for (const auto& [degrees, text] : cases) {
        // The "x" shows that the letters are appended to what the buffer holds. Language 2069
        // keeps north and south first here, because these letters are single bytes.
        Tbuf<16> out("x");
        CompassAbbreviation(out, degrees, 2069);
        EXPECT_EQ(std::string(out.PtrZ()), std::string("x") + text) << degrees;
    }
}

TEST_F(UnitConversionTest, CompassPutsEastWestFirstForTwoByteLettersOfLanguages2069And2070) {
    // Cyrillic С Ю В З (north, south, east, west) in two-byte form.
    Tbuf<32> letters;
    Tptr view;
    letters.CopyFromUtf8(view, "\xD0\xA1\xD0\xAE\xD0\x92\xD0\x97");
    ASSERT_TRUE(letters.IsWide());
    auto texts = EnglishUnits();
    // The bytes go into the image in their stored wide form, hence ByteLength and not the number
    // of characters. Their order must stay north, south, east, west, as in "NSEW".
    texts[46] = std::string(reinterpret_cast<const char*>(letters.Ptr()), size_t(letters.ByteLength()));
    Load(texts);
    auto compass = [&](int32_t aDegrees, int32_t aLanguage) {
        Tbuf<16> out;
        CompassAbbreviation(out, aDegrees, aLanguage);
        std::vector<uint32_t> codes;
        // Characters are decoded first so that they can be compared with Unicode code points.
        for (int32_t i = 0; i < out.Length(); ++i) codes.push_back(DecodeWideChar(out.CharAt(i)));
        return codes;
    };
    const uint32_t N = 0x421, S = 0x42E, E = 0x412, W = 0x417;
    EXPECT_EQ(compass(45, 2069), (std::vector<uint32_t>{E, N}));
    EXPECT_EQ(compass(135, 2070), (std::vector<uint32_t>{E, S}));
    EXPECT_EQ(compass(225, 2069), (std::vector<uint32_t>{W, S}));
    EXPECT_EQ(compass(315, 2069), (std::vector<uint32_t>{W, N}));
    // The letters are the same wide ones, but another language keeps north in front: the swap
    // needs both conditions.
    EXPECT_EQ(compass(45, 2041), (std::vector<uint32_t>{N, E}));
    EXPECT_EQ(compass(90, 2069), (std::vector<uint32_t>{E}));
}

// Types 0, 1, 2 and 12 are times of day, so 25 hours read 1:00 in type 0, while type 13 lets the
// hours run on to 25:00 or 100:01. Type 14 shows minutes and seconds padded to eight characters.
// For negative input, -3599 seconds are -59 whole minutes, counted back from midnight to 23:01.
TEST(TimeOfDayText, ClockTypes) {
    struct {
        int32_t iSeconds, iType;
        const char* iText;
    } cases[] = {
        {13 * 3600 + 5 * 60, 1, " 1:05pm"},
        {9 * 3600 + 5 * 60, 1, " 9:05am"},
        {30 * 60, 2, "12:30"},
        {-60, 0, "23:59"},
        // Negative seconds count whole minutes towards zero.
        {-59, 0, " 0:00"},
        {-61, 0, "23:59"},
        {-3599, 0, "23:01"},
        {-3599, 1, "11:01pm"},
        {9 * 3600 + 5 * 60, 0, " 9:05"},
        {13 * 3600 + 5 * 60 + 7, 12, "13:05:07"},
        {25 * 3600, 0, " 1:00"},
        {25 * 3600, 13, "25:00"},
        {5 * 3600 + 60, 13, " 5:01"},
        {100 * 3600 + 60, 13, "100:01"},
        {5 * 60 + 7, 14, "    5:07"},
        {15 * 60 + 7, 14, "   15:07"},
    };
    for (const auto& c : cases) {
        char buffer[KTimeTextSize];
        TimeOfDayText(buffer, c.iSeconds, c.iType);
        EXPECT_STREQ(buffer, c.iText) << c.iSeconds << " type " << c.iType;
    }
    // With a suffix buffer the suffix stands behind the digits' NUL and in the buffer.
    char buffer[KTimeTextSize], suffix[KTimeSuffixSize];
    TimeOfDayText(buffer, 13 * 3600 + 5 * 60, 1, suffix);
    EXPECT_STREQ(buffer, " 1:05");
    // The digits " 1:05" fill positions 0 to 4 and their NUL position 5, so the suffix starts at
    // 6.
    EXPECT_STREQ(buffer + 6, "pm");
    EXPECT_STREQ(suffix, "pm");
}

TEST(TimeOfDayText, MarkupPrefixAndColon) {
    char buffer[KTimeTextSize];
    TimeOfDayMarkupText(buffer, 13 * 3600 + 5 * 60, 0);
    EXPECT_STREQ(buffer, "\\Nh 13:05");
    TimeOfDayMarkupText(buffer, 9 * 3600 + 5 * 60, 0);
    EXPECT_STREQ(buffer, "\\Nh  9:05");
    // Type 1 gives the 12-hour digits here without "pm".
    TimeOfDayMarkupText(buffer, 13 * 3600 + 5 * 60, 1);
    EXPECT_STREQ(buffer, "\\Nh  1:05");
    TimeOfDayMarkupText(buffer, -90, 0);
    EXPECT_STREQ(buffer, "\\Nh 23:59");
}

// The argument is 1 for metric and 0 for imperial; the numbers match the entries "km/h", "mph",
// "km" and "mi" in EnglishUnits.
TEST(UnitStringNumbers, SpeedAndDistance) {
    EXPECT_EQ(SpeedUnitStringNumber(1), 64);
    EXPECT_EQ(SpeedUnitStringNumber(0), 65);
    EXPECT_EQ(DistanceUnitStringNumber(1), 52);
    EXPECT_EQ(DistanceUnitStringNumber(0), 51);
}

} // namespace
