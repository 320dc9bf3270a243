// Houses drawn beside the streets of a fixture map: which line and side each
// goes to, what the map keeps at version 780 (counted ranges in the line
// records) and 800 ("housenrs.dat" with lists and lettered numbers), read
// back through the map database.
#include <gtest/gtest.h>

#include "tests/DataCore/FixtureMapSupport.h"
#include "tools/mapwriter/HouseRanges.h"

namespace {

// 20 m between columns and rows. High Street a-b-c runs east; Church Road
// (a name group: "Rue de l'Eglise" and its English name) b-d runs south.
const char KGrid[] = R"(
  p  q     r  s
a-------b-------c
  t u x   v w y
       k|
       l|m
       n|
        |
        d








        f
g               h
)";

const char KWays[] =
    "abc residential name=High Street\n"
    "bd residential name=Rue de l'Eglise name:en=Church Road\n"
    // North of High Street: odd numbers running east.
    "pqrs housenumber=1;3;5;7 street=High Street\n"
    // South of a-b: even, with a lettered one; south of b-c: out of order.
    "tux housenumber=2;4a;6 street=High Street\n"
    "vwy housenumber=9;14;11 street=high street\n"
    // West of Church Road every number in order, east two at one place.
    "kln housenumber=1;2;3 street=Church Road\n"
    "m housenumber=1;3 street=Church Road\n"
    "f housenumber=5 street=Church Road\n"       // 200 m from the road
    "g housenumber=1 street=Nowhere Lane\n"      // no such street
    "h housenumber=A street=High Street\n";      // no number

mapwriter::TFixtureOptions Options(int32_t aVersion) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    options.iLanguage = "FRE";  // so that name:en is a second name
    options.iBuild.iVersion = aVersion;
    return options;
}

TEST(HouseNumbers, HousesGoToTheLinesOfTheirStreet) {
    struct TCase {
        int32_t iVersion;
        int32_t iPlaced, iNotCarried, iRanges;
    };
    // 780 keeps no lists: 4a and the unordered side of b-c are not carried.
    for (const TCase& c : {TCase{780, 11, 4, 5}, TCase{800, 15, 0, 6}}) {
        SCOPED_TRACE(c.iVersion);
        test::TFixtureMapData map(KGrid, KWays, Options(c.iVersion));
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const mapwriter::TMapBuildStats& stats = map.Map().iStats;
        EXPECT_EQ(stats.iHouses, 18);
        EXPECT_EQ(stats.iHousesPlaced, c.iPlaced);
        EXPECT_EQ(stats.iHousesNoStreet, 1);
        EXPECT_EQ(stats.iHousesTooFar, 1);
        EXPECT_EQ(stats.iHousesNoNumber, 1);
        EXPECT_EQ(stats.iHousesNotCarried, c.iNotCarried);
        EXPECT_EQ(stats.iHouseRanges, c.iRanges);
        EXPECT_EQ(map.Data().Info().iMapVersion, c.iVersion);
    }
}

TEST(HouseNumbers, NumberValueAndDigits) {
    struct TCase {
        const char* iText;
        bool iFound;
        int32_t iValue;
        size_t iStart, iEnd;
    };
    const TCase cases[] = {
        {"12", true, 12, 0, 2},     {"12a", true, 12, 0, 2},   {"a12", true, 12, 1, 3},
        {"A1-3", true, 3, 3, 4},    {"Nr. 7 / 9", true, 9, 8, 9}, {"7 / 9", true, 7, 0, 1},
        {"", false, 0, 0, 0},       {"bis", false, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iText);
        int32_t value = -1;
        size_t start = 99, end = 99;
        EXPECT_EQ(mapwriter::HouseNumberValue(c.iText, value, start, end), c.iFound);
        if (!c.iFound) continue;
        EXPECT_EQ(value, c.iValue);
        EXPECT_EQ(start, c.iStart);
        EXPECT_EQ(end, c.iEnd);
    }
}

} // namespace
