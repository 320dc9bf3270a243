// The fix line (posreplay's output, the tests' comparisons) is printed
// without printf: its digits must be printf's, rounding included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "positioning/GpsFix.h"

namespace {

// The line as printf prints it.
std::string PrintfLine(const TGpsFix& aFix, int32_t aSize = 256) {
    const TDateTime& t = aFix.iDateTime;
    // Positions hold whole degrees times 1,000,000 plus minutes times 10,000, so the remainder
    // over 600,000 is the fraction of a degree. C++ gives quotient and remainder the dividend's
    // sign, so negative values need no special case: -7025011 gives -7 and -25011 / 600000,
    // printed as -7.0416850.
    auto degrees = [](int32_t aValue) { return aValue / 1000000 + (aValue % 1000000) / 600000.0; };
    int32_t used = 0;
    // The marks are counted only within the array, while the satellite count itself is printed as
    // it stands, even if larger.
    for (int32_t i = 0; i < aFix.iSatelliteCount && i < KGpsFixSatelliteCount; ++i) used += aFix.iSatellites[i].iUsed ? 1 : 0;
    std::string out(size_t(aSize), '\0');
    // Month and day are stored from zero, hence the + 1: 5 and 20 print as 06-21. Microseconds are
    // cut, not rounded, to milliseconds, and the heading is in hundredths of a degree, so 27050
    // prints as 270.50.
    std::snprintf(out.data(), size_t(aSize), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ %.7f %.7f %.2f %.2f %d %d 0x%08x %d %d %d",
                  int(t.iYear), int(t.iMonth + 1), int(t.iDay + 1), int(t.iHour), int(t.iMinute), int(t.iSecond),
                  int(t.iMicroSecond / 1000), degrees(aFix.iLatitude), degrees(aFix.iLongitude), aFix.iSpeedMs * 3.6,
                  aFix.iHeading / 100.0, int(aFix.iAltitude), int(aFix.iPositionValid), unsigned(aFix.iFixFlags),
                  int(aFix.iSatelliteCount), int(used), int(aFix.iSatellitesUsed));
    // Going through c_str() drops the zero padding after the text, which would otherwise make
    // equal lines compare unequal.
    return out.c_str();
}

std::string Line(const TGpsFix& aFix, int32_t aSize = 256) {
    // The 'x' filling makes a missing terminator visible: the characters left over would show at
    // the end of the returned line.
    std::string out(size_t(aSize), 'x');
    FormatFixLine(aFix, out.data(), aSize);
    return out.c_str();
}

// The satellite count (3), the marks set here (2) and iSatellitesUsed (7) differ on purpose of
// comparison: two of these columns swapped would change the line.
TGpsFix Fix() {
    TGpsFix fix;
    fix.Clear();
    fix.iDateTime.iYear = 2024;
    fix.iDateTime.iMonth = 5;
    fix.iDateTime.iDay = 20;
    fix.iDateTime.iHour = 13;
    fix.iDateTime.iMinute = 4;
    fix.iDateTime.iSecond = 59;
    fix.iDateTime.iMicroSecond = 250000;
    fix.iLatitude = 43044138;    // 43 degrees 44.138 minutes
    fix.iLongitude = -7025011;
    fix.iSpeedMs = 13.9;
    fix.iHeading = 27050;
    fix.iAltitude = 57;
    fix.iPositionValid = 1;
    fix.iFixFlags = 0x1234abcd;
    fix.iSatelliteCount = 3;
    fix.iSatellites[0].iUsed = 1;
    fix.iSatellites[2].iUsed = 1;
    fix.iSatellitesUsed = 7;
    return fix;
}

TEST(FixLine, EdgeValuesPrintAsPrintfPrintsThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Speeds in m/s: ties at the second place after the conversion, signs
    // of values that round to nothing, the tiniest and the largest values.
    const double speeds[] = {0.0,     -0.0,     0.125 / 3.6, 0.375 / 3.6, 0.005, -0.001, 1e-300, -1e-300, 5e-324,
                             1e15,    1e20,     -1e20,       nan,         inf,   -inf,   0.1,    2.5 / 3.6, 999.995};
    for (double speed : speeds) {
        TGpsFix fix = Fix();
        fix.iSpeedMs = speed;
        // Text is compared, not numbers, so the sign of a negative zero and the spelling of nan
        // and inf count too.
        EXPECT_EQ(Line(fix), PrintfLine(fix)) << "speed " << speed;
    }
    // Degrees: the poles, the date line, both signs, minutes at their ends.
    const int32_t positions[] = {0, 90000000, -90000000, 180000000, -180000000, 59999999, -59999999, 1, -1, 999999};
    for (int32_t position : positions) {
        TGpsFix fix = Fix();
        fix.iLatitude = fix.iLongitude = position;
        EXPECT_EQ(Line(fix), PrintfLine(fix)) << "position " << position;
    }
    // Dates and counts out of their ranges go the way printf takes them.
    TGpsFix odd = Fix();
    odd.iDateTime.iYear = -5;
    // Widths are minimums: month 120 prints as 121, three digits in a two-digit place, and year -5
    // as -005.
    odd.iDateTime.iMonth = 120;
    odd.iHeading = -1;
    // This value has no positive counterpart in 32 bits, so a plain negation before taking digits
    // would overflow.
    odd.iAltitude = INT32_MIN;
    odd.iSatellitesUsed = -3;
    EXPECT_EQ(Line(odd), PrintfLine(odd));
    odd.iDateTime.iYear = 12345;
    odd.iDateTime.iMicroSecond = 2000000;
    EXPECT_EQ(Line(odd), PrintfLine(odd));
}

TEST(FixLine, RandomFixesPrintAsPrintfPrintsThem) {
    std::mt19937_64 random(2024);
    std::uniform_int_distribution<int32_t> degrees(-180, 180), minutes(0, 599999), day(0, 30), second(0, 59);
    // Odd rounds take speeds of up to 99.999 / 3.6; even rounds scale an integer below 2^53 down
    // by up to 69 powers of two.
    for (int32_t i = 0; i < 200000; ++i) {
        TGpsFix fix = Fix();
        // The sign of the minutes is drawn apart from that of the degrees, so the parts may
        // oppose: 5000000 - 250000 is 4750000, read as 4 + 750000 / 600000 degrees.
        fix.iLatitude = degrees(random) / 2 * 1000000 + (degrees(random) < 0 ? -1 : 1) * minutes(random);
        fix.iLongitude = degrees(random) * 1000000 + (degrees(random) < 0 ? -1 : 1) * minutes(random);
        // Speeds as receivers give them (knots or km/h with a few places) and
        // arbitrary doubles.
        fix.iSpeedMs = i % 2 ? double(random() % 100000) / 1000.0 / 3.6
                             : std::ldexp(double(random() % (1ull << 53)), -int32_t(random() % 70));
        fix.iHeading = int32_t(random() % 36000);
        fix.iAltitude = int32_t(random() % 20000) - 1000;
        fix.iDateTime.iDay = day(random);
        fix.iDateTime.iSecond = second(random);
        fix.iDateTime.iMicroSecond = int32_t(random() % 1000000);
        fix.iFixFlags = uint32_t(random());
        const std::string ours = Line(fix), theirs = PrintfLine(fix);
        ASSERT_EQ(ours, theirs) << "fix " << i;
    }
}

TEST(FixLine, ShortBuffersHoldWhatPrintfWouldAndTheLength) {
    const TGpsFix fix = Fix();
    const std::string whole = PrintfLine(fix);
    // Size 1 has room for the terminator alone; the last size is the first that holds the whole
    // line.
    for (int32_t size : {1, 2, 10, 25, int32_t(whole.size()), int32_t(whole.size()) + 1}) {
        std::string out(size_t(size), 'x');
        const int32_t n = FormatFixLine(fix, out.data(), size);
        EXPECT_EQ(std::string(out.c_str()), whole.substr(0, size_t(size - 1))) << size;
        // Unlike snprintf, which returns the untruncated length, the result is the characters
        // stored without the terminator: size 10 gives 9, for "2024-06-2".
        EXPECT_EQ(n, std::min(int32_t(whole.size()), size - 1)) << size;
    }
}

} // namespace
