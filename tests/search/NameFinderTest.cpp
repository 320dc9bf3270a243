// Places found by name over the city table of a written map.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "search/NameFinder.h"
#include "tests/DataCore/Database/WrittenMapFixture.h"
#include "tests/DataCore/MapTestSupport.h"

namespace {

class NameFinder : public test::TWrittenMapTest {
protected:
    NameFinder() : TWrittenMapTest(test::CityCentreRow()) {}
    void SetUp() override {
        test::TNamedMapDesc map;
        map.iNames = test::PlainNames({"high street", "monaco", "monte carlo", "la condamine", "condamine (port)", ""});
        map.iNames[5].iMembers = {{3, "FRE"}, {4, "ENG"}};  // a group: name 5
        mapwriter::TCountryEntry mco{"MCO", 18, 1, {}};
        mco.iCities.push_back(mapwriter::TCityEntry{1, 742000, 4374000, 400, -1, 1, 2});
        mco.iCities.push_back(mapwriter::TCityEntry{2, 742500, 4374500, 16, 0, 0});
        mco.iCities.push_back(mapwriter::TCityEntry{5, 741500, 4373500, 16, -1, 1});
        map.iCountries = {mco};
        OpenMap(map);
    }
};

TEST_F(NameFinder, CitiesByName) {
    struct TCase {
        const char* iName;
        int32_t iCity;   // hint
        int32_t iMode;
        int32_t iFlags;
        int32_t iResult;
        int32_t iFound;
        int32_t iNode;
    };
    const TCase cases[] = {
        {"Monaco", -1, 0, 0, 1, 0, 2},
        {"MONACO", 1, 0, 0, 1, 0, 2},          // a wrong hint: the table is searched
        {"Monte Carlo", -1, 0, 0, 1, 1, -1},    // no centre node recorded
        {"Monte Carlo", -1, 0, KFindCitiesOnly, 0, -1, -1},
        {"La Condamine", -1, 0, 0, 1, 2, -1},   // a member of the city's name group
        {"Condamine", -1, 1, 0, 1, 2, -1},      // the part in parentheses does not count
        {"Condamine", -1, 0, 0, 0, -1, -1},
        {"Nice", -1, 0, 0, 0, -1, -1},
        {"Monaco", 0, 0, 0, 1, 0, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iName << " mode " << c.iMode << " flags " << c.iFlags);
        CNameFinder finder(&iData);
        TPoint point(-1, -1);
        int32_t node = 99;
        EXPECT_EQ(finder.FindPlace(Tbuf<64>(c.iName), 0, c.iCity, c.iMode, c.iFlags, &point, &node), c.iResult);
        EXPECT_EQ(finder.FoundCity(), c.iFound);
        EXPECT_EQ(node, c.iNode);
        if (c.iFound == 0) {
            EXPECT_EQ(point, TPoint(742000, 4374000));
        }
    }
    // Within a country section that holds the city, and with the map closed.
    CNameFinder finder(&iData);
    EXPECT_EQ(finder.FindPlace(Tbuf<64>("Monaco"), 0, -1, 0, 0, nullptr, nullptr, 0), 1);
    iData.CloseMap();
    EXPECT_EQ(finder.FindPlace(Tbuf<64>("Monaco"), 0, 0, 0, 0, nullptr, nullptr), 0);
}

TEST_F(NameFinder, TheMapsPlaceLookup) {
    // A city stored under one name takes its centre node's own name.
    TNameFinderPlaces places;
    iData.SetPlaceFinder(&places);
    int32_t record[ECityWords];
    ASSERT_EQ(iData.CityTable().ReadCity(0, record), 0);
    Tbuf<256> name;
    ASSERT_EQ(iData.GetCityNameInLanguage(record, 0, name), 0);
    EXPECT_STREQ(name.PtrZ(), "La Condamine");
    // A city without a centre node keeps its own name.
    ASSERT_EQ(iData.CityTable().ReadCity(1, record), 0);
    ASSERT_EQ(iData.GetCityNameInLanguage(record, 1, name), 0);
    EXPECT_STREQ(name.PtrZ(), "Monte Carlo");
    int32_t node = 0;
    EXPECT_EQ(places.FindPlace(iData, Tbuf<16>("Nice"), 0, -1, -1, &node), 0);
    EXPECT_EQ(node, -1);
}

} // namespace
