// What the map works out once it is open: the lowest city class the renderer
// draws (from the main place and the node classes of a small map), and the
// place lookup that city names in other languages go through by default.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/records/CityTable.h"
#include "tests/DataCore/Database/WrittenMapFixture.h"
#include "tests/DataCore/FixtureMapSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_statistics_test {

namespace {

constexpr char KGrid[] = R"(
    a-----b-----c
    x     y     z
)";

TEST(MapStatistics, MinCityClassOfASmallMap) {
    struct TCase {
        const char* iWhat;
        const char* iPlaces;
        const char* iCountry;
        int32_t iOriginX, iOriginY;
        int32_t iExpected;
    };
    // city 5, town 7, village 9, hamlet 11, neighbourhood 12 (a district).
    const TCase cases[] = {
        {"no places: no node of a city class", "", "XXX", 741000, 4374000, 12},
        {"a city: the default stays", "x place=city name=Alpha\n", "XXX", 741000, 4374000, 6},
        {"a capital", "x place=city capital=yes name=Alpha\n", "XXX", 741000, 4374000, 6},
        {"the main place is a village", "x place=village name=Alpha\ny place=town name=Beta\n", "XXX", 741000,
         4374000, 9},
        {"the largest place is a town", "x place=town name=Alpha\ny place=village name=Beta\n", "XXX", 741000,
         4374000, 7},
        {"hamlets only", "x place=hamlet name=Alpha\nz place=hamlet name=Gamma\n", "XXX", 741000, 4374000, 11},
        {"a neighbourhood is not counted", "x place=neighbourhood name=Alpha\n", "XXX", 741000, 4374000, 12},
        {"China starts at 4", "x place=city capital=yes name=Alpha\n", "CHN", 11640000, 3990000, 4},
        {"China, a town", "x place=town name=Alpha\n", "CHN", 11640000, 3990000, 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        mapwriter::TFixtureOptions options;
        options.iCountry = c.iCountry;
        options.iOriginX = c.iOriginX;
        options.iOriginY = c.iOriginY;
        test::TFixtureMapData map(KGrid, std::string("abc primary name=High Street\n") + c.iPlaces, options);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        EXPECT_EQ(map.Data().IsChinaMap() != 0, std::string(c.iCountry) == "CHN");
        EXPECT_EQ(map.Data().MinCityClass(), c.iExpected);
    }
}

TEST(MapStatistics, TheCityTableRecordsEachPlacesNode) {
    test::TFixtureMapData map(KGrid, "abc primary\nx place=town name=Alpha\nz place=village name=Gamma\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    EXPECT_EQ(map.Data().CityTable().ReadCityNode(0), map.NodeId('x'));
    EXPECT_EQ(map.Data().CityTable().ReadCityNode(1), map.NodeId('z'));
}

// The city's centre node carries a French and Italian name group of its
// own, while the city table stores the French name alone.
class DefaultPlaceFinder : public test::TWrittenMapTest {
protected:
    DefaultPlaceFinder() : TWrittenMapTest(test::CityCentreRow()) {}
    void SetUp() override {
        test::TNamedMapDesc map;
        map.iNames = test::PlainNames({"high street", "monaco", "monaco vecchia", ""});
        map.iNames[1].iLanguage = "FRE";
        map.iNames[2].iLanguage = "ITA";
        map.iNames[3].iMembers = {{1, "FRE"}, {2, "ITA"}};
        mapwriter::TCountryEntry mco{"MCO", 18, 1, {}};
        mco.iCities.push_back(mapwriter::TCityEntry{1, 742000, 4374000, 400, -1, 1, 2});
        map.iCountries = {mco};
        OpenMap(map);
    }
    std::string CityName() {
        int32_t record[ECityWords];
        EXPECT_EQ(iData.CityTable().ReadCity(0, record), 0);
        Tbuf<256> name;
        EXPECT_EQ(iData.GetCityNameInLanguage(record, 0, name), 0);
        return test::Utf8(name);
    }
};

TEST_F(DefaultPlaceFinder, CityNamesFollowTheDisplayLanguageWithoutSetup) {
    constexpr int32_t KItalian = 2046, KFrench = 2044;
    iData.SetPreferredLanguage(LocaleIndexOfLanguageId(KItalian));
    EXPECT_EQ(CityName(), "Monaco Vecchia");
    iData.SetPreferredLanguage(LocaleIndexOfLanguageId(KFrench));
    EXPECT_EQ(CityName(), "Monaco");
    // Without a place lookup the city keeps the name the table stores.
    iData.SetPlaceFinder(nullptr);
    iData.SetPreferredLanguage(LocaleIndexOfLanguageId(KItalian));
    EXPECT_EQ(CityName(), "Monaco");
}

} // namespace

}  // namespace map_statistics_test
