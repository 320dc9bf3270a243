#include <gtest/gtest.h>

#include <string>

#include "foundation/geometry/CoordinateText.h"

namespace {

// The same text in the two-byte form: every 8-bit character followed by "!".
std::string TwoByte(const std::string& aText) {
    std::string out;
    for (char c : aText) {
        out += c;
        out += '!';
    }
    return out;
}

} // namespace

TEST(CoordinateText, ParseCoordinate) {
    const struct { const char* text; int32_t value; int32_t consumed; } cases[] = {
        {"N51\xB0" "27.3", 5145500, 8},
        {"W 0.5", -50000, 5},
        {"5\xB0" "23'47.5", 539653, 9},
        {"-12,5", -1250000, 5},
        {"N51 27.3", 5100000, 3},           // minutes only after a degree mark
        {"", 0, 0},
        {"-", 0, 1},
        {"  S 33\xBA" "52.0 ", -3386667, 11},
        {"1'30", 100833, 4},                // seconds need no degree mark
        {"E5o 30", 550000, 6},
        {"51.5x", 5150000, 4},
        {"+ 7", 700000, 3},
        {"\t\x01" "N12", 1200000, 5},
        {"99999999999999999999999", 2147483647, 23},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(ParseCoordinate(cursor), c.value) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;

        const std::string wide = TwoByte(c.text);
        cursor = wide.c_str();
        EXPECT_EQ(ParseCoordinate(cursor), c.value) << "two-byte " << c.text;
        EXPECT_EQ(cursor - wide.c_str(), 2 * c.consumed) << "two-byte " << c.text;
    }
}

TEST(CoordinateText, TwoByteTextStopsAtOtherCharacters) {
    // "51" then a character outside the 8-bit set (a base-213 pair, no "!").
    const char text[] = "5!1!\x30\x40" "2!";
    const char* cursor = text;
    EXPECT_EQ(ParseCoordinate(cursor), 5100000);
    EXPECT_EQ(cursor, text + 4);
}

TEST(MapPointText, MapUnitsAndDegreesAndWhatIsRefused) {
    struct TCase {
        const char* iText;
        int32_t iOk, iX, iY;
    };
    const TCase cases[] = {
        {"743400,4374500", 1, 743400, 4374500},
        {"743400;4374500", 1, 743400, 4374500},
        {"743400 4374500", 1, 743400, 4374500},
        {" 743400 , 4374500 ", 1, 743400, 4374500},
        {"-1200,+300", 1, -1200, 300},
        // Degrees when a number has a decimal point, to the nearest unit.
        {"7.434,43.745", 1, 743400, 4374500},
        {"-0.000004,1", 1, 0, 1},
        {"-0.000006,1", 1, -1, 1},
        {"7.43400,4374500", 1, 743400, 4374500},
        // Refused: one number, letters, two points, a third number, ranges.
        {"743400", 0, 0, 0},
        {"", 0, 0, 0},
        {",", 0, 0, 0},
        {"743400,", 0, 0, 0},
        {"7434x0,4374500", 0, 0, 0},
        {"1.2.3,4", 0, 0, 0},
        {"1,2,3", 0, 0, 0},
        {"inf,1", 0, 0, 0},
        {"0x10,1", 0, 0, 0},
        {"361.0,1", 0, 0, 0},
        {"2000000000,1", 0, 0, 0},
        {"1,,2", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TPoint point(-7, -7);
        EXPECT_EQ(ParseMapPoint(c.iText, point), c.iOk) << c.iText;
        if (c.iOk) EXPECT_EQ(point, TPoint(c.iX, c.iY)) << c.iText;
        else EXPECT_EQ(point, TPoint(-7, -7)) << c.iText << ": the point is left as it was";
    }
    TPoint point;
    EXPECT_EQ(ParseMapPoint(nullptr, point), 0);
}
