// Coordinate texts in the four display formats and two styles.
#include <gtest/gtest.h>

#include <string>

#include "positioning/GpsFix.h"
#include "foundation/geometry/GeoData.h"

namespace {

struct TCase {
    int32_t iFormat, iKind, iValue, iStyle;
    const char* iExpected;  // Latin-1: \272 is the degree mark
};

TEST(CoordinateTextTest, FormatsAndStyles) {
    const TCase cases[] = {
        // 52 degrees 22.7520 minutes north.
        {1, CGeoData::ELatitude, 52227520, 0, "N 52\27222.752'"},
        {1, CGeoData::ELatitude, 52227520, 1, "N 52\27222.752'"},
        {2, CGeoData::ELatitude, 52227520, 0, "N 52\27222'45\""},
        {0, CGeoData::ELatitude, 52227520, 0, "N 52.37920\272"},  // 22.752' = 0.37920 degrees
        {3, CGeoData::ELatitude, 52227520, 0, "N052.22.7520"},
        {0, CGeoData::ELatitude, 0, 0, "S  0.00000\272"},  // zero takes the negative marker
        {3, CGeoData::ESigned, -1000000, 0, "-001.00.0000"},
        {3, CGeoData::ESigned, 1000000, 1, "001.00.0000"},  // the blank marker is trimmed
        {1, CGeoData::ELongitude, 4540000, 0, "E  4\27254.000'"},
        {1, CGeoData::ELongitude, 4540000, 1, "E 4\27254.000'"},
        {1, CGeoData::ELongitude, -122251234, 0, "W122\27225.123'"},
        {2, CGeoData::ELongitude, -179599999, 1, "W 179\27259'59\""},  // seconds truncated
        {1, CGeoData::ELatitude, 52227520, 2, ""},  // no such style
        {3, CGeoData::ELatitude, 52227520, 2, "N052.22.7520"},
    };
    for (const TCase& c : cases) {
        CGeoData text(c.iFormat, c.iKind);
        text.SetValue(c.iValue);
        EXPECT_EQ(std::string(text.Format(c.iStyle)), c.iExpected) << c.iFormat << " " << c.iValue;
    }
}

TEST(CoordinateTextTest, MapCoordinatesConvertToDegreesAndMinutes) {
    // 4.9 degrees in 1/100,000 degree: 4 degrees 54.0000 minutes.
    EXPECT_EQ(DegE5ToNmea(490000), 4540000);
    // Checked by hand: 52.3792 degrees = 52 degrees 22.752 minutes.
    EXPECT_EQ(DegE5ToNmea(5237920), 52227520);
    CGeoData text(1, CGeoData::ELongitude);
    text.SetValue(DegE5ToNmea(-490000));
    EXPECT_STREQ(text.FormatDefault(), "W  4\27254.000'");
    // The longest values stay within the 15 characters of the buffer.
    CGeoData longest(0, CGeoData::ESigned);
    longest.SetValue(-2147483647);
    EXPECT_LE(std::string(longest.Format(1)).size(), 15u);
}

} // namespace
