// House numbers over a whole drawn street: the numbers matching a typed text,
// the numbers next to a location's number, and stored locations with house
// numbers checked against the map.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/FixtureMapSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace street_house_numbers_test {

namespace {

// 20 m a column and row: High Street a-b-c (Church Road leaves it at b) with
// odd numbers to the north,
// even ones and a lettered one to the south, each house 20 m from its
// line's end, where the ranges put their first and last numbers.
const char* const KGrid = R"(
 p     q r     s
a-------b-------c
 t     u|v     w
        |
        d
)";

const char* const KWays =
    "abc residential name=High Street\n"
    "bd residential name=Church Road\n"
    "pqrs housenumber=1;3;5;7 street=High Street\n"
    "tu housenumber=2;4 street=High Street\n"
    "vw housenumber=12a;14 street=High Street\n";

mapwriter::TFixtureOptions Houses() {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    options.iBuild.iVersion = 800;  // lettered numbers
    return options;
}

class StreetHouseNumbers : public testing::Test {
protected:
    static void SetUpTestSuite() { iMap = new test::TFixtureMapData(KGrid, KWays, Houses()); }
    static void TearDownTestSuite() {
        delete iMap;
        iMap = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(iMap->IsOpen()) << iMap->Error(); }
    CData& Data() { return iMap->Data(); }
    TPoint Drawn(char aLetter) const {
        const auto& p = iMap->Map().iPoints.at(aLetter);
        return TPoint(p.first, p.second);
    }
    // The street as a location on its line nearest the point of aLetter.
    TLocation OnStreet(char aLetter, const char* aNumber) {
        TLocation location;
        EXPECT_EQ(Data().SnapLocationToRoad(location, Drawn(aLetter), 0, nullptr, 0, 0), 1);
        EXPECT_EQ(location.iKind, ELocationOnLine);
        location.iHouseNumber.iText.CopyZ(aNumber);
        return location;
    }

    static test::TFixtureMapData* iMap;
};

test::TFixtureMapData* StreetHouseNumbers::iMap = nullptr;

TEST_F(StreetHouseNumbers, NumbersOfTheStreetMatchingATypedText) {
    TLocation street = OnStreet('r', "");
    street.iKind = ELocationStreet;
    CSimpleArray<THouseNumber> found;
    struct TCase {
        const char* iTyped;
        const char* iExact;  // the exact number found, or null
        char iHouse;         // where it was drawn
    };
    const TCase cases[] = {{"12a", "12a", 'v'}, {"12b", nullptr, 0}, {"5", "5", 'r'}, {"2", "2", 't'}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iTyped);
        const int32_t count = Data().FindStreetHouseNumbers(street, Tbuf<16>(c.iTyped), found, 4);
        ASSERT_EQ(count, found.Count());
        const THouseNumber* exact = nullptr;
        for (const THouseNumber& number : found)
            if (number.iMatch == 3) exact = &number;
        if (!c.iExact) {
            EXPECT_EQ(exact, nullptr);  // 12b is no exact match of 12a
            continue;
        }
        ASSERT_NE(exact, nullptr);
        EXPECT_EQ(test::Utf8(exact->iText), c.iExact);
        EXPECT_LE(MapDistance(exact->iPosition, Drawn(c.iHouse)), 30);
    }
    EXPECT_EQ(Data().FindStreetHouseNumbers(street, Tbuf<4>(""), found, 4), 0);
}

TEST_F(StreetHouseNumbers, TheNumbersNextToALocationsNumber) {
    struct TCase {
        const char* iNumber;
        int32_t iResult;
        const char* iBelow;
        const char* iAbove;
    };
    const TCase cases[] = {
        {"5", 2, "5", "5"},       {"12a", 2, "12a", "12a"}, {"6", 1, "5", "7"},
        {"12b", 1, "12a", "14"},  {"8", 1, "7", "12a"},     {"99", 0, "", ""},
        {"0", 0, "", ""},         {"x", 0, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iNumber);
        const TLocation location = OnStreet('s', c.iNumber);
        THouseNumber below, above;
        EXPECT_EQ(Data().FindHouseNumberOnStreet(location, below, above, 0), c.iResult);
        if (c.iResult == 0) continue;
        EXPECT_EQ(test::Utf8(below.iText), c.iBelow);
        EXPECT_EQ(test::Utf8(above.iText), c.iAbove);
    }
    // The exact number lies at its house.
    THouseNumber below, above;
    ASSERT_EQ(Data().FindHouseNumberOnStreet(OnStreet('p', "7"), below, above, 1), 2);
    EXPECT_LE(MapDistance(below.iPosition, Drawn('s')), 30);
}

TEST_F(StreetHouseNumbers, StoredLocationsWithHouseNumbers) {
    struct TCase {
        const char* iNumber;
        int32_t iValid;
        bool iKeepsNumber;
    };
    const TCase cases[] = {
        {"12a", 3, true},  // on its line, exactly
        {"13", 1, true},   // between 12a and 14 of the street
        {"99", 0, true},   // beyond every number of the street
        {"", 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iNumber);
        TLocation location = OnStreet('w', c.iNumber);
        EXPECT_EQ(Data().IsLocationOnMap(location), c.iValid);
        EXPECT_EQ(location.HasHouseNumber(), c.iKeepsNumber);
    }
}

} // namespace

namespace {

// A number a street holds twice (two houses 5, one on each of its lines): the
// one nearest the location is found.
TEST(StreetHouseNumbersTwice, TheNumberNearestTheLocation) {
    const char* const grid = R"(
 p       q
a----b----c
)";
    test::TFixtureMapData map(grid,
                              "ab residential name=High Street\n"
                              "bc residential name=High Street\n"
                              "p housenumber=5 street=High Street\n"
                              "q housenumber=5 street=High Street\n",
                              Houses());
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto drawn = [&](char aLetter) {
        return TPoint(map.Map().iPoints.at(aLetter).first, map.Map().iPoints.at(aLetter).second);
    };
    for (const char house : {'p', 'q'}) {
        SCOPED_TRACE(house);
        const TPoint at = drawn(house), other = drawn(house == 'p' ? 'q' : 'p');
        TLocation location;
        ASSERT_EQ(map.Data().SnapLocationToRoad(location, at, 0, nullptr, 0, 0), 1);
        location.iHouseNumber.iText.CopyZ("5");
        THouseNumber below, above;
        ASSERT_EQ(map.Data().FindHouseNumberOnStreet(location, below, above, 0), 2);
        EXPECT_LT(MapDistance(below.iPosition, at), MapDistance(below.iPosition, other));
    }
}

} // namespace

}  // namespace street_house_numbers_test
