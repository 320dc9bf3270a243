// The name finder and the address search source on a drawn map: cities and
// their districts, streets by any word and in every language, towns kept
// apart, crossings, houses from points and ranges, a street known from its
// houses alone, the reverse look-up; bad input and damaged index files; the
// addrfind and reverse tools.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/PointAddress.h"
#include "search/AddressIndex.h"
#include "search/AddressSearchSource.h"
#include "search/LocationLists.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tools/addrfind/AddrFind.h"

namespace {

// Names are compared as UTF-8, so an expected value such as "Rue Émile-de-Loth" can stand in the
// source as a plain literal.
std::string S(const Tdes& aText) { return namekey::Utf8Of(aText); }

// 20 m a step: Westby lies 1.2 km east of Northtown; Old Quarter is a
// suburb of Northtown; Place du Marché has houses but no road.
constexpr const char* KGrid = R"(
    a   b   c   d                                                 p   q
      h       k                                                     r
        e       f
    x           s                                                 w
                  t
)";
// The letters before the first blank are points of the grid: several make a road through them in
// that order, a single one makes a place or a house. The name and number of a house tie it to its
// street, not a drawn line. High Street is drawn twice, in Northtown and in Westby, so that a
// search that mixes up the towns shows at once.
constexpr const char* KWays =
    "abcd primary name=High Street name:de=Hauptstrasse\n"
    "be residential name=Station Road\n"
    "df residential name=Rue Émile-de-Loth\n"
    "pq residential name=High Street\n"
    "x place=town name=Northtown\n"
    "s place=suburb name=Old Quarter\n"
    "w place=village name=Westby\n"
    "h housenumber=12a street=High Street\n"
    "k housenumber=4 street=High Street\n"
    "r housenumber=1 street=High Street\n"
    "t housenumber=7 street=Place du Marché\n";

mapwriter::TFixtureOptions Options() {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    options.iBuild.iVersion = 800;
    return options;
}

// Each test gets a fresh fixture object and so builds and opens the drawn map anew. The helpers
// make a finder of their own per call, so no search state passes from one helper to the next.
class AddressSearch : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a map that did
    // not open.
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }

    // Gives the map position of a letter of the grid, so that the tests state where a thing lies
    // by its letter and hold no coordinates.
    TPoint Point(char aLetter) const {
        const auto& p = iMap.Map().iPoints.at(aLetter);
        return TPoint(p.first, p.second);
    }
    // Gives the city's number in the map's table, or -1 when the name is not found.
    // StartStreetSearch takes -1 as every city, so a test that needs one certain town has to check
    // the number first.
    int32_t CityNumber(const char* aName) {
        CNameFinder finder(&iMap.Data());
        TPoint point;
        return finder.FindPlace(Tbuf<64>(aName), 0, -1, 0, 0, &point, nullptr) == 1 ? finder.FoundCity() : -1;
    }
    // Runs the started search to its end and collects the rows in the finder's order. The finder
    // keeps its results afterwards, so a caller can go on with GetResult on the same rows.
    std::vector<std::string> Names(CNameFinder& aFinder) {
        aFinder.Finish();
        std::vector<std::string> out;
        for (int32_t i = 0; i < aFinder.ResultCount(); ++i) {
            Tbuf<256> name;
            aFinder.ResultName(i, name);
            out.push_back(S(name));
        }
        return out;
    }
    std::vector<std::string> Cities(const std::string& aText, int32_t aFlags = 0) {
        CNameFinder finder(&iMap.Data());
        Tbuf<256> text;
        namekey::SetFromUtf8(text, aText);
        // A non-fatal check, because gtest's ASSERT macros return without a value and do not
        // compile in a helper that returns one.
        EXPECT_EQ(finder.StartCitySearch(text, aFlags), 0);
        return Names(finder);
    }
    std::vector<std::string> Streets(const std::string& aText, int32_t aCity) {
        CNameFinder finder(&iMap.Data());
        Tbuf<256> text;
        namekey::SetFromUtf8(text, aText);
        EXPECT_EQ(finder.StartStreetSearch(text, aCity), 0);
        return Names(finder);
    }
    // The first street row of a text in a city, as a location.
    TLocation Street(const std::string& aText, int32_t aCity) {
        CNameFinder finder(&iMap.Data());
        Tbuf<256> text;
        namekey::SetFromUtf8(text, aText);
        TLocation out;
        EXPECT_EQ(finder.StartStreetSearch(text, aCity), 0);
        finder.Finish();
        EXPECT_GT(finder.ResultCount(), 0) << aText;
        EXPECT_EQ(finder.GetResult(0, out, 1), 0);
        return out;
    }
    // Flat distance in metres. Positions are in 1/100000 degree, and a step of latitude is 1.11319
    // m; a step of longitude shrinks by the cosine of the latitude, taken from aA alone, which is
    // close enough over the few metres compared here.
    double Metres(const TPoint& aA, const TPoint& aB) {
        return std::hypot((aA.x - aB.x) * 1.11319 * std::cos(aA.y / 100000.0 * M_PI / 180), (aA.y - aB.y) * 1.11319);
    }

    // Declared with its initialiser, so the map is already built when SetUp asks whether it is
    // open.
    test::TFixtureMapData iMap{KGrid, KWays, Options()};
};

using TList = std::vector<std::string>;

TEST_F(AddressSearch, CitiesByTheBeginningOfAnyWordOfTheirNames) {
    EXPECT_EQ(Cities("north"), TList{"Northtown"});
    EXPECT_EQ(Cities("QUART"), TList{"Old Quarter"});  // a later word
    // Without the flag "old" would find Old Quarter by its first word; KFindCitiesOnly leaves the
    // suburb out.
    EXPECT_EQ(Cities("old", KFindCitiesOnly), TList{});  // a district is no city of its own
    EXPECT_EQ(Cities("westby"), TList{"Westby"});
    EXPECT_EQ(Cities("nowhere"), TList{});
    const TList all = Cities("");
    // The empty text matches every place: the town, the village and, as no flag is given, the
    // suburb.
    EXPECT_EQ(all.size(), 3u);
    CNameFinder finder(&iMap.Data());
    finder.StartCitySearch(Tbuf<4>(""), 0);
    finder.Finish();
    Tbuf<64> name;
    // The row to propose is asked for by its index, as the largest place need not be the first
    // row.
    finder.ResultName(finder.DefaultResultIndex(), name);
    EXPECT_EQ(S(name), "Northtown");  // the largest place
    // An exact name comes before a name it begins.
    EXPECT_EQ(finder.StartCitySearch(Tbuf<16>("westby"), 0), 0);
    finder.Finish();
    // The match counts as exact although the typed text is in lower case.
    EXPECT_EQ(finder.ResultMatchCode(0), KMatchExact);
    TLocation city;
    ASSERT_EQ(finder.GetResult(0, city, 1), 0);
    EXPECT_EQ(city.iKind, ELocationNode);
    EXPECT_EQ(S(city.iName), "Westby");
    EXPECT_EQ(city.iEntered, Point('w'));
}

TEST_F(AddressSearch, StreetsOfACityAndItsDistrictsInEveryLanguage) {
    // The three numbers are checked before use: a -1 from a failed look-up would search every
    // city, and several of the expectations below would then fail for a misleading reason.
    const int32_t north = CityNumber("Northtown"), quarter = CityNumber("Old Quarter"), west = CityNumber("Westby");
    ASSERT_GE(north, 0);
    ASSERT_GE(quarter, 0);
    ASSERT_GE(west, 0);
    EXPECT_EQ(Streets("high", north), TList{"High Street"});
    // The row carries the street's main name even when another language's name matched.
    EXPECT_EQ(Streets("haupt", north), TList{"High Street"});  // its German name
    // Three rules meet here: the accent is ignored, the hyphens part the words, and a search in a
    // town takes in the streets of its suburb.
    EXPECT_EQ(Streets("emile", north), TList{"Rue Émile-de-Loth"});  // in the district, by a later word
    EXPECT_EQ(Streets("RUE EMILE DE", quarter), TList{"Rue Émile-de-Loth"});
    EXPECT_EQ(Streets("emile", west), TList{});
    EXPECT_EQ(Streets("high", west), TList{"High Street"});
    // Over every city: one row per town.
    EXPECT_EQ(Streets("high street", -1), (TList{"High Street", "High Street"}));
    // The empty text lists the town and its suburb in alphabetical order. High Street stands once
    // although it has two names, and Place du Marché is there though no road bears that name.
    EXPECT_EQ(Streets("", north), (TList{"High Street", "Place du Marché", "Rue Émile-de-Loth", "Station Road"}));
    TLocation high = Street("high", north);
    EXPECT_EQ(high.iKind, ELocationStreet);
    EXPECT_EQ(S(high.iName), "High Street");
    EXPECT_EQ(S(high.iCity), "Northtown");
    EXPECT_EQ(high.IsValidOnMap(iMap.Data()), 1);
}

TEST_F(AddressSearch, CrossingsAndHousesOfAStreet) {
    const int32_t north = CityNumber("Northtown"), west = CityNumber("Westby");
    CNameFinder finder(&iMap.Data());
    TLocation high = Street("high", north);
    // A crossing search starts from the location of a street, and the text filters the names of
    // the streets that meet it.
    ASSERT_EQ(finder.StartCrossingSearch(high, Tbuf<8>("sta")), 0);
    EXPECT_EQ(Names(finder), TList{"Station Road"});
    TLocation crossing;
    ASSERT_EQ(finder.GetResult(0, crossing, 1), 0);
    // High Street runs a, b, c, d and Station Road runs b, e, so the crossing is the point they
    // share.
    EXPECT_EQ(crossing.iPoint, Point('b'));
    EXPECT_EQ(S(crossing.iName), "High Street - Station Road");
    ASSERT_EQ(finder.StartCrossingSearch(high, Tbuf<8>("")), 0);
    // The order is by name, not along the road: Station Road meets High Street at b, before Rue
    // Émile-de-Loth does at d, yet comes second.
    EXPECT_EQ(Names(finder), (TList{"Rue Émile-de-Loth", "Station Road"}));

    // Houses at their own points, on the road beside them.
    struct TCase {
        const char* iTyped;
        TList iNumbers;
    };
    // The typed text is matched against the beginning of the number, in either case. The order is
    // by value: as text "12a" would come before "4".
    const TCase cases[] = {{"", {"4", "12a"}}, {"1", {"12a"}}, {"12A", {"12a"}}, {"4", {"4"}}, {"9", {}}};
    for (const TCase& c : cases) {
        ASSERT_EQ(finder.StartHouseNumberSearch(high, Tbuf<8>(c.iTyped)), 0);
        EXPECT_EQ(Names(finder), c.iNumbers) << c.iTyped;
    }
    ASSERT_EQ(finder.StartHouseNumberSearch(high, Tbuf<8>("12a")), 0);
    finder.Finish();
    TLocation house;
    ASSERT_EQ(finder.GetResult(0, house, 1), 0);
    // A house has two positions: iEntered is the house itself, iPoint the place on the road where
    // it is reached.
    EXPECT_EQ(house.iEntered, Point('h'));
    EXPECT_TRUE(house.IsOnLine());
    // The house is drawn one row below the road, which is 20 m, so 25 leaves a little room for
    // rounding.
    EXPECT_LT(Metres(house.iPoint, Point('h')), 25);  // the road beside the house
    EXPECT_EQ(S(house.iHouseNumber.iText), "12a");
    EXPECT_EQ(S(house.iTitle), "High Street 12a, Northtown");
    int32_t lowest = 0, highest = 0;
    // The range is made of whole numbers, so 12a counts as 12. The 7 of Place du Marché and the 1
    // in Westby do not widen it.
    EXPECT_EQ(finder.HouseNumberRange(high, lowest, highest), 1);
    EXPECT_EQ(lowest, 4);
    EXPECT_EQ(highest, 12);
    // As an address-point location: the street's houses by number.
    TLocation points;
    ASSERT_EQ(finder.AddressPointLocation(high, points), 1);
    EXPECT_EQ(points.iKind, ELocationAddressPoint);
    // Checked fatally, as the next lines read through the pointer.
    ASSERT_NE(points.AddressPoint(), nullptr);
    CPointAddress record(*points.AddressPoint());
    EXPECT_EQ(S(record.iText1), "High Street");
    EXPECT_EQ(S(record.iText2), "Northtown");
    EXPECT_EQ(points.IsValidOnMap(iMap.Data()), 1);
    // The copy's list starts empty: the original holds the entries.
    CPointAddress* held = points.AddressPoint();
    // NextEntry moves on by one entry at each call, so the order of the checks below matters: 4,
    // then 12, then null at the end.
    ASSERT_EQ(held->EntryCount(), 2);
    const TPointAddressEntry* first = held->NextEntry();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->iValue, 4);
    EXPECT_EQ(first->iPoint, Point('k'));
    EXPECT_EQ(held->NextEntry()->iValue, 12);
    EXPECT_EQ(held->NextEntry(), nullptr);
    TLocation stationOnly = Street("station", north);
    // A street without houses gives 0.
    EXPECT_EQ(finder.AddressPointLocation(stationOnly, points), 0);
    // The other town's High Street has its own houses.
    TLocation westHigh = Street("high", west);
    ASSERT_EQ(finder.StartHouseNumberSearch(westHigh, Tbuf<8>("")), 0);
    EXPECT_EQ(Names(finder), TList{"1"});
}

TEST_F(AddressSearch, AStreetKnownFromItsHousesAlone) {
    const int32_t north = CityNumber("Northtown");
    CNameFinder finder(&iMap.Data());
    ASSERT_EQ(finder.StartStreetSearch(Tbuf<16>("place du"), north), 0);
    EXPECT_EQ(Names(finder), TList{"Place du Marché"});
    // The street has no road of its own; its houses are what make it known, and so the row says it
    // has numbers.
    EXPECT_EQ(finder.ResultHasHouseNumbers(0), 1);
    TLocation place;
    ASSERT_EQ(finder.GetResult(0, place, 1), 0);
    EXPECT_EQ(S(place.iName), "Place du Marché");
    ASSERT_EQ(finder.StartHouseNumberSearch(place, Tbuf<8>("7")), 0);
    finder.Finish();
    ASSERT_EQ(finder.ResultCount(), 1);
    TLocation house;
    ASSERT_EQ(finder.GetResult(0, house, 1), 0);
    // The entered position stays at the house even though no road of that street exists to place
    // it on.
    EXPECT_EQ(house.iEntered, Point('t'));
    EXPECT_EQ(S(house.iName), "Place du Marché");
    EXPECT_NE(house.iKind, ELocationEmpty);  // on the nearest road, to be driven to
}

TEST_F(AddressSearch, ReverseLookUpGivesStreetHouseAndCity) {
    CNameFinder finder(&iMap.Data());
    TLocation location;
    location.SetPosition(Point('h'), 0, nullptr);
    // The house's own point is looked up, not one on the road, and still gives both the street and
    // the number.
    ASSERT_EQ(finder.ReverseGeocode(location, 500), 0);
    EXPECT_EQ(S(location.iName), "High Street");
    EXPECT_EQ(S(location.iHouseNumber.iText), "12a");
    EXPECT_EQ(S(location.iCity), "Northtown");
    EXPECT_EQ(S(location.iTitle), "High Street 12a, Northtown");

    // Step by step: a point on the district's street names the district and its town.
    TReverseLookupJob job;
    const TPoint d = Point('d'), f = Point('f');
    // The middle of d and f lies on Rue Émile-de-Loth, away from both its ends and so away from
    // the crossing at d.
    job.iLocation.SetPosition(TPoint((d.x + f.x) / 2, (d.y + f.y) / 2), 0, nullptr);
    // A step returns 1 while there is more to do and 0 when it is done, so result starts at 1 to
    // enter the loop. The limit of 10 steps turns a look-up that never finishes into a failure
    // instead of a hang.
    int32_t steps = 0, result = 1;
    while (result == 1 && steps < 10) result = finder.StepReverseLookup(job, 50), ++steps;
    ASSERT_EQ(result, 0);
    // More than one step shows that the work was really split up and not done whole in the first
    // call.
    EXPECT_GT(steps, 1);
    EXPECT_EQ(S(job.iStreet), "Rue Émile-de-Loth");
    EXPECT_EQ(S(job.iCityName), "Old Quarter");
    EXPECT_EQ(S(job.iAreaName), "Northtown");
    EXPECT_EQ(S(job.iLocation.iCity), "Northtown") << "a place of a district is named by its town";
    // The parent in the city's record is a number of the same table that FindPlace answers from,
    // so the two can be compared directly.
    EXPECT_EQ(job.iCityRecord[ECityParent], CityNumber("Northtown"));

    // Far from every road: the nearest city alone; with the map closed, nothing.
    TLocation alone;
    // 360 units of latitude are about 400 m (360 x 1.11319), away from every drawn road but still
    // nearest to Westby.
    alone.SetPosition(TPoint(Point('w').x, Point('w').y - 360), 0, nullptr);
    ASSERT_EQ(finder.ReverseGeocode(alone, 0), 0);
    EXPECT_EQ(S(alone.iCity), "Westby");
    EXPECT_EQ(S(alone.iName), "Westby");
}

TEST_F(AddressSearch, BadInputGetsClearAnswersAndReadsNothingBeyond) {
    CNameFinder finder(&iMap.Data());
    // A name of 10,000 characters, invalid UTF-8, a city past the table.
    const std::string huge(10000, 'h');
    // The buffer is larger than the 10,000 characters, so the whole name reaches the finder and is
    // not cut short on the way.
    Tbuf<16384> text;
    namekey::SetFromUtf8(text, huge);
    EXPECT_EQ(finder.StartStreetSearch(text, -1), 0);
    EXPECT_EQ(Names(finder), TList{});
    EXPECT_EQ(finder.StartCitySearch(text, 0), 0);
    EXPECT_EQ(Names(finder), TList{});
    EXPECT_EQ(namekey::FromUtf8(huge).size(), size_t(namekey::KMaxKeyChars));
    // The broken C3 and the bracket after it leave one space, so "hi" and "gh" become two words.
    // FF and FE vanish without a space, so "st" and "reet" join again. The key is in capitals.
    EXPECT_EQ(namekey::FromUtf8("hi\xC3(gh st\xFF\xFEreet"), "HI GH STREET");
    // C3 opens a two-byte character, and the bracket is no continuation byte.
    EXPECT_FALSE(namekey::IsValidUtf8("hi\xC3(gh"));
    EXPECT_FALSE(namekey::IsValidUtf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(namekey::IsValidUtf8("\xC0\xAF"));      // an overlong form
    EXPECT_TRUE(namekey::IsValidUtf8("Émile \xF0\x9F\x9A\x97"));
    // Cities count from 0, so the count itself is the first number past the table.
    const int32_t count = iMap.Data().CityTable().CityCount();
    EXPECT_EQ(finder.StartStreetSearch(Tbuf<8>("high"), count), KErrNotFound);
    EXPECT_EQ(finder.StartStreetSearch(Tbuf<8>("high"), 1 << 30), KErrNotFound);
    TLocation city;
    EXPECT_EQ(finder.CityLocation(count, city), KErrNotFound);
    city.iCityId = count;
    EXPECT_EQ(finder.MakeCityLocation(city), 0);
    // No row is left to give: the last search that started, for the huge name, found nothing.
    EXPECT_EQ(finder.GetResult(0, city, 1), KErrNotFound);
    EXPECT_EQ(finder.ResultCity(-1), -1);
    // A location nobody has filled in is no street, so neither search below may start from it.
    TLocation notAStreet;
    EXPECT_EQ(finder.StartCrossingSearch(notAStreet, Tbuf<4>("")), KErrNotFound);
    EXPECT_EQ(finder.StartHouseNumberSearch(notAStreet, Tbuf<4>("")), KErrNotFound);

    // The tools say what is wrong and exit 2; nothing found is exit 1.
    std::ostringstream out, err;
    // The arguments are the map, the city, the street and then a crossing or house number; an
    // empty city means any.
    EXPECT_EQ(AddrFind({iMap.OsPath(), "", std::string(10000, 'x')}, out, err), 2);
    EXPECT_NE(err.str().find("too long"), std::string::npos) << err.str();
    err.str("");
    // The message counts bytes from 0: "north" takes 0 to 4, so the bad byte is number 5. The
    // stream is emptied first so that only this message is searched.
    EXPECT_EQ(AddrFind({iMap.OsPath(), "north\xC3(", "high"}, out, err), 2);
    EXPECT_NE(err.str().find("not valid UTF-8 (at byte 5)"), std::string::npos) << err.str();
    // In turn: no search text at all, a map that does not exist, a position with one number only,
    // and a latitude beyond 90 degrees.
    EXPECT_EQ(AddrFind({iMap.OsPath()}, out, err), 2);
    EXPECT_EQ(AddrFind({iMap.OsPath() + "-none", "x"}, out, err), 2);
    EXPECT_EQ(ReverseLookup({iMap.OsPath(), "7.41"}, out, err), 2);
    EXPECT_EQ(ReverseLookup({iMap.OsPath(), "7.41,95.0"}, out, err), 2);
    EXPECT_EQ(AddrFind({iMap.OsPath(), "nowhere"}, out, err), 1);
}

TEST_F(AddressSearch, ToolsPrintResultsWithTheirPositions) {
    std::ostringstream out, err;
    // The tool tells the two kinds of last argument apart: "sta" gives a crossing here, and "12"
    // gives a house below.
    ASSERT_EQ(AddrFind({iMap.OsPath(), "north", "high", "sta"}, out, err), 0) << err.str();
    const TPoint b = Point('b');
    const std::string crossing = "crossing High Street - Station Road at " + std::to_string(b.x) + "," + std::to_string(b.y);
    EXPECT_NE(out.str().find(crossing), std::string::npos) << out.str();
    out.str("");
    ASSERT_EQ(AddrFind({iMap.OsPath(), "north", "high", "12"}, out, err), 0) << err.str();
    const TPoint h = Point('h');
    // The position printed is that of the house itself, not the point on the road.
    EXPECT_NE(out.str().find("house 12a High Street at " + std::to_string(h.x) + "," + std::to_string(h.y)),
              std::string::npos)
        << out.str();
    out.str("");
    ASSERT_EQ(AddrFind({iMap.OsPath(), "", "high"}, out, err), 0);
    // The line is 11 characters long with its line end, so the comparison covers all of it and
    // shows that it is printed first.
    EXPECT_EQ(out.str().substr(0, 11), "city (any)\n");
    out.str("");
    // The position goes in as the same whole numbers that the search prints, so the output of one
    // tool can be fed to the other.
    ASSERT_EQ(ReverseLookup({iMap.OsPath(), std::to_string(h.x) + "," + std::to_string(h.y)}, out, err), 0);
    EXPECT_NE(out.str().find("address High Street 12a, Northtown\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("house number 12a\n"), std::string::npos) << out.str();
}

TEST_F(AddressSearch, ADamagedIndexIsRefusedAndCitiesAreStillFound) {
    const std::string path = iMap.OsPath() + "/addrindex.dat";
    const std::string good = test::ReadBytes(path);
    CAddressIndex index;
    // A city count of -1 leaves out the comparison with a map, so the bytes are judged by
    // themselves.
    ASSERT_EQ(index.OpenBytes(std::vector<uint8_t>(good.begin(), good.end()), -1), 0);
    EXPECT_GT(index.StreetCount(), 3);
    // Every cut and a flipped byte in each part: refused or read whole, never past the end.
    int32_t refused = 0;
    // Every seventh length is tried, beginning with the empty file. The full length is not among
    // them, so each one must be refused.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        CAddressIndex damaged;
        refused += damaged.OpenBytes(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)), -1) != 0;
    }
    // The number of lengths tried, rounded up: a file of 15 bytes is cut at 0, 7 and 14, and (15 +
    // 6) / 7 is 3.
    EXPECT_EQ(refused, int32_t((good.size() + 6) / 7));
    // The offsets are used unchecked, so the index must be longer than 60 bytes. One flipped bit
    // at any of them must be enough for a refusal.
    for (size_t at : {size_t(0), size_t(8), size_t(20), size_t(44), size_t(60)}) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0x80);
        CAddressIndex damaged;
        EXPECT_EQ(damaged.OpenBytes(std::vector<uint8_t>(bad.begin(), bad.end()), -1), KErrGeneral) << at;
    }
    // An index of another map (another city count) is refused too.
    CAddressIndex other;
    // The same bytes that opened above are refused once a city count is given that is not theirs;
    // the drawn map has three places, not seven.
    EXPECT_EQ(other.OpenBytes(std::vector<uint8_t>(good.begin(), good.end()), 7), KErrGeneral);

    test::WriteBytes(path, good.substr(0, good.size() / 2));
    // The finder is made only after the file has been cut, so that it meets the damaged index.
    CNameFinder finder(&iMap.Data());
    EXPECT_EQ(finder.StartStreetSearch(Tbuf<8>("high"), -1), KErrNotFound);
    EXPECT_EQ(finder.StartCitySearch(Tbuf<8>("quar"), 0), 0);  // through the city table
    EXPECT_EQ(Names(finder), TList{"Old Quarter"});
    // The whole index is put back, so the map folder is left as it was found.
    test::WriteBytes(path, good);
}

TEST_F(AddressSearch, TheSearchSourceWalksFromCityToHouse) {
    CRecentAddresses recent;
    CAddressSearchSource source;
    source.Bind(&iMap.Data(), &recent);

    // The state decides what the following search looks for, so it is set before StartSearch.
    source.SetState(EAddressCities);
    ASSERT_EQ(source.StartSearch(Tbuf<8>("")), 0);
    // SearchStep gives false while work is left; the rows are read only after it has given true.
    while (!source.SearchStep()) {
    }
    EXPECT_EQ(source.ResultCount(), 3);
    Tbuf<64> text;
    source.ItemText(source.FirstResultIndex(), text);
    EXPECT_EQ(S(text), "Northtown");
    ASSERT_EQ(source.StartSearch(Tbuf<8>("nor")), 0);
    while (!source.SearchStep()) {
    }
    ASSERT_EQ(source.ResultCount(), 1);
    EXPECT_EQ(source.ItemKind(0), EAddressRowKind(7));  // a town
    TLocation city;
    // Here 1 means success, unlike the finder's GetResult, where it is 0. The chosen city is also
    // put in the recent list.
    ASSERT_EQ(source.GetLocation(0, city, 1, 1), 1);
    EXPECT_EQ(recent.Count(), 1);
    // The text typed for the cities is kept under its state, so it can still be asked for after a
    // row has been chosen.
    EXPECT_EQ(S(source.KeptText(EAddressCities)), "nor");

    // Streets, with the city's own row first while nothing is typed.
    ASSERT_EQ(source.SelectCity(city), 0);
    source.SetState(EAddressStreets);
    source.SetCityCentreRow(1, city);
    ASSERT_EQ(source.StartSearch(Tbuf<8>("")), 0);
    while (!source.SearchStep()) {
    }
    // The row for the city centre and the four streets of Northtown with its suburb.
    EXPECT_EQ(source.ResultCount(), 5);
    EXPECT_TRUE(source.IsWholeAreaRow(0));
    EXPECT_EQ(source.ItemKind(0), EAddressRowCityCentre);
    EXPECT_EQ(source.ItemKind(1), EAddressRowStreet);
    // The first row that begins with "r": 0 is the city centre, 1 High Street, 2 Place du Marché,
    // 3 Rue Émile-de-Loth.
    EXPECT_EQ(source.ProposedFirstStreetRow(Tbuf<16>("r")), 3);
    ASSERT_EQ(source.StartSearch(Tbuf<8>("high")), 0);
    while (!source.SearchStep()) {
    }
    // With a text typed the row for the city centre is gone, and row 0 is a street.
    ASSERT_EQ(source.ResultCount(), 1);
    EXPECT_FALSE(source.IsWholeAreaRow(0));
    EXPECT_EQ(source.RowHasHouseNumbers(0), 1);
    TLocation street;
    ASSERT_EQ(source.GetLocation(0, street, 1, 1), 1);
    int32_t lowest = 0, highest = 0;
    TLocation ranged;
    // The range is that of the whole street, while the typed 4 goes into the location as its house
    // number.
    EXPECT_EQ(source.AddressPointRange(0, Tbuf<4>("4"), ranged, lowest, highest), 1);
    EXPECT_EQ(lowest, 4);
    EXPECT_EQ(highest, 12);
    EXPECT_EQ(S(ranged.iHouseNumber.iText), "4");

    // Recent streets of the city take the place of a short text.
    EXPECT_EQ(source.RecentEntriesExist(EAddressStreets), 1);
    source.SetShowRecent(EAddressStreets, 1);
    ASSERT_EQ(source.StartSearch(Tbuf<8>("h")), 0);
    // Recent rows are there as soon as the search has started; no SearchStep is needed.
    EXPECT_EQ(source.ResultCount(), 1);
    EXPECT_EQ(source.ItemKind(0), EAddressRowRecent);
    source.SetShowRecent(EAddressStreets, 0);

    // Crossings and houses of the chosen street.
    source.SelectStreet(street);
    source.SetState(EAddressCrossings);
    ASSERT_EQ(source.StartSearch(Tbuf<8>("")), 0);
    while (!source.SearchStep()) {
    }
    ASSERT_EQ(source.ResultCount(), 2);
    source.ItemText(1, text);
    EXPECT_EQ(S(text), "Station Road");
    source.SetState(EAddressHouseNumbers);
    TLocation house;
    // In this state the first argument is a house number, not a row: 12 finds 12a without a search
    // before it, and 13 finds nothing.
    ASSERT_EQ(source.GetLocation(12, house, 0, 1), 1);
    EXPECT_EQ(S(house.iHouseNumber.iText), "12a");
    EXPECT_EQ(house.iEntered, Point('h'));
    EXPECT_EQ(source.GetLocation(13, house, 0, 1), 0);
    // The newest entry comes first.
    EXPECT_EQ(S(recent.Get(0)->iHouseNumber.iText), "12a");
    // One entry each for the city, the street and the house; the failed look-up of 13 added none.
    EXPECT_EQ(recent.Count(), 3);

    // A city number past the table selects city 0.
    TLocation stray;
    stray.iCityId = 99;
    EXPECT_EQ(source.SelectCity(stray), 0);
    EXPECT_EQ(source.City(), 0);
    source.Reset(1);
    EXPECT_EQ(source.ResultCount(), 0);
}

}  // namespace
