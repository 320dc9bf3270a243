// Houses drawn beside the streets of a fixture map: which line and side each
// goes to, what the map keeps at version 780 (counted ranges in the line
// records) and 800 ("housenrs.dat" with lists and lettered numbers), read
// back through the map database.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/geometry/MapDistance.h"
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

// With anchors the street is cut 10 m either side of each house (of houses
// close together, around them all), so that each number lies beside its
// house; without, a lone number sits at the middle of the 400 m line.
TEST(HouseNumbers, StreetsCutWhereHousesMeetThem) {
    const char* const grid = R"(
     h             m
a-------------------b
          ij
)";
    const char* const ways = "ab residential name=High Street\n"
                             "h housenumber=7 street=High Street\n"
                             "ij housenumber=12;14 street=High Street\n"
                             "m housenumber=9 street=High Street\n";
    struct TCase {
        bool iAnchors;
        int32_t iNodes;
        int32_t iFarthest;  // metres from a house to its number, at most
    };
    for (const TCase& c : {TCase{false, 2, 200}, TCase{true, 8, 15}}) {
        SCOPED_TRACE(c.iAnchors);
        mapwriter::TFixtureOptions options = Options(800);
        options.iBuild.iHouseAnchors = c.iAnchors;
        test::TFixtureMapData map(grid, ways, options);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        EXPECT_EQ(int32_t(map.Data().NodeCount()), c.iNodes);
        EXPECT_EQ(map.Map().iStats.iHousesPlaced, 4);
        int32_t farthest = 0;
        for (const auto& [letter, number] : {std::pair<char, const char*>{'h', "7"}, {'i', "12"}, {'j', "14"}, {'m', "9"}}) {
            const auto& xy = map.Map().iPoints.at(letter);
            const TPoint house(xy.first, xy.second);
            TLocation location;
            ASSERT_EQ(map.Data().SnapLocationToRoad(location, house, 0, nullptr, 0, 0), 1);
            location.iHouseNumber.iText.CopyZ(number);
            THouseNumber below, above;
            ASSERT_EQ(map.Data().FindHouseNumberOnStreet(location, below, above, 0), 2) << number;
            farthest = std::max(farthest, MapDistance(below.iPosition, house));
        }
        if (c.iAnchors) EXPECT_LE(farthest, c.iFarthest);
        else EXPECT_GE(farthest, c.iFarthest - 20);
    }
}

// A range as read back: side, parity, kind and every number's text from the
// line's start.
struct TRangeView {
    int32_t iSide, iParity, iKind;
    std::vector<std::string> iTexts;
    bool operator==(const TRangeView&) const = default;
};

std::ostream& operator<<(std::ostream& aOut, const TRangeView& aRange) {
    aOut << "side " << aRange.iSide << " parity " << aRange.iParity << " kind " << aRange.iKind << ":";
    for (const std::string& t : aRange.iTexts) aOut << " " << t;
    return aOut;
}

// The ranges of the line between two letters, read at its stored end (the
// higher node); aStartsAtFirst tells whether that is aFrom.
std::vector<TRangeView> ReadRanges(test::TFixtureMapData& aMap, char aFrom, char aTo, bool& aStartsAtFirst) {
    aStartsAtFirst = aMap.NodeId(aFrom) > aMap.NodeId(aTo);
    const char start = aStartsAtFirst ? aFrom : aTo, end = aStartsAtFirst ? aTo : aFrom;
    const TNodeRec node = aMap.Node(start);
    TLineRec line;
    const int32_t index = aMap.Data().FindLineIndexToNode(&line, node, aMap.NodeId(end));
    EXPECT_GE(index, 0);
    TLineHouseNumbers ranges;
    EXPECT_GE(aMap.Data().ReadLineHouseNumbers(node, index, ranges), 0);
    std::vector<TRangeView> out;
    for (int32_t r = 0; r < ranges.RangeCount(); ++r) {
        const THouseNumberRange& range = ranges.Range(r);
        TRangeView view{range.iSide, range.iParity, range.iKind, {}};
        for (int32_t i = 0; i < range.Count(); ++i) {
            THouseNumber number;
            EXPECT_TRUE(range.GetNumberText(i, number));
            view.iTexts.push_back(test::Utf8(number.iText));
        }
        out.push_back(view);
    }
    std::sort(out.begin(), out.end(), [](const TRangeView& x, const TRangeView& y) { return x.iSide < y.iSide; });
    return out;
}

// Texts listed from the west (or north) end, turned to start at the line's start.
std::vector<std::string> FromStart(std::vector<std::string> aTexts, bool aStartsAtFirst) {
    if (!aStartsAtFirst) std::reverse(aTexts.begin(), aTexts.end());
    return aTexts;
}

TEST(HouseNumbers, RangesReadBackBySideAndOrder) {
    for (const int32_t version : {780, 800}) {
        SCOPED_TRACE(version);
        test::TFixtureMapData map(KGrid, KWays, Options(version));
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const bool lists = version >= 790;
        bool fromA = false, fromB = false, fromB2 = false;

        // a-b: north odd 1, 3; south 2, 4a, 6 (a list; at 780 without 4a).
        // Travelling east, north is the left (1).
        std::vector<TRangeView> ab = ReadRanges(map, 'a', 'b', fromA);
        const int32_t northAB = fromA ? 1 : 0;
        std::vector<TRangeView> expected = {
            {northAB, 1, 0, FromStart({"1", "3"}, fromA)},
            lists ? TRangeView{1 - northAB, 3, 1, FromStart({"2", "4a", "6"}, fromA)}
                  : TRangeView{1 - northAB, 0, 0, FromStart({"2", "4", "6"}, fromA)}};
        std::sort(expected.begin(), expected.end(), [](const TRangeView& x, const TRangeView& y) { return x.iSide < y.iSide; });
        EXPECT_EQ(ab, expected);

        // b-c: north 5, 7; south 9, 14, 11 out of order (a list, none at 780).
        std::vector<TRangeView> bc = ReadRanges(map, 'b', 'c', fromB);
        const int32_t northBC = fromB ? 1 : 0;
        expected = {{northBC, 1, 0, FromStart({"5", "7"}, fromB)}};
        if (lists) expected.push_back({1 - northBC, 3, 1, FromStart({"9", "14", "11"}, fromB)});
        std::sort(expected.begin(), expected.end(), [](const TRangeView& x, const TRangeView& y) { return x.iSide < y.iSide; });
        EXPECT_EQ(bc, expected);

        // b-d, running south from b: west every number 1, 2, 3; east 1 and 3
        // at one place. Travelling south, west is the right (0).
        std::vector<TRangeView> bd = ReadRanges(map, 'b', 'd', fromB2);
        const int32_t westBD = fromB2 ? 0 : 1;
        ASSERT_EQ(bd.size(), 2u);
        const TRangeView& west = bd[size_t(westBD)];
        const TRangeView& east = bd[size_t(1 - westBD)];
        EXPECT_EQ(west, (TRangeView{westBD, 2, 0, FromStart({"1", "2", "3"}, fromB2)}));
        EXPECT_EQ(east.iSide, 1 - westBD);
        EXPECT_EQ(east.iParity, 1);
        EXPECT_EQ(std::set<std::string>(east.iTexts.begin(), east.iTexts.end()), (std::set<std::string>{"1", "3"}));

    }
}

// Leading zeros and other text around the number come back as written.
TEST(HouseNumbers, TextAroundTheNumberIsKept) {
    test::TFixtureMapData map("a  p  q  r  b\n",
                              "ab residential name=High Street\npqr housenumber=04;5 bis;A7 street=High Street\n",
                              Options(800));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    bool fromA = false;
    const std::vector<TRangeView> ranges = ReadRanges(map, 'a', 'b', fromA);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].iParity, 3);
    EXPECT_EQ(ranges[0].iTexts, FromStart({"04", "5 bis", "A7"}, fromA));
}

TEST(HouseNumbers, RefusedHouseLines) {
    const char* const cases[] = {
        "ab residential name=High Street\npq housenumber=1;3;5 street=High Street\n",  // three numbers, two letters
        "ab residential name=High Street\np housenumber= street=High Street\n",        // no number
        "ab residential name=High Street\nz housenumber=1 street=High Street\n",       // no such letter
    };
    for (const char* ways : cases) {
        SCOPED_TRACE(ways);
        test::TFixtureMapData map("a  p  q  b\n", ways, Options(800));
        EXPECT_FALSE(map.IsOpen());
        EXPECT_NE(map.Error().find("line 2"), std::string::npos) << map.Error();
    }
}

// Texts the map cannot hold are counted, not written, and the map is built.
TEST(HouseNumbers, UnusableTextsAreCounted) {
    struct TCase {
        const char* iText;
        bool iUsable;
    };
    const TCase cases[] = {
        {"12", true},  {"12\xC3\xA9", true},  {"12 abcdefghijklm", true}, {"12 abcdefghijklmn", false},
        {"12%", false}, {"12\xF0\x9F\x8F\xA0", false}, {"12\xC3", false}, {"12\t", false}, {"1000000", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iText);
        mapwriter::TFixtureOptions options = Options(800);
        test::TTempFolder folder;
        mapwriter::CMapBuilder builder(options.iBuild);
        mapwriter::TWayDesc way;
        way.iPoints = {builder.AddPoint(741000, 4374000), builder.AddPoint(741200, 4374000)};
        way.iNames = {{"High Street"}};
        builder.AddWay(way);
        builder.AddHouseNumber({741100, 4374020, c.iText, "High Street"});
        std::string error;
        ASSERT_TRUE(builder.Write(folder.Os("map"), "Map", error)) << error;
        EXPECT_EQ(builder.Stats().iHousesPlaced, c.iUsable ? 1 : 0);
        EXPECT_EQ(builder.Stats().iHousesNoNumber, c.iUsable ? 0 : 1);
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
        // The map database reads the same value from the text.
        THouseNumber number;
        number.iText.CopyZ(c.iText);
        EXPECT_EQ(number.ParseNumber(), c.iFound ? c.iValue : -1);
        if (!c.iFound) continue;
        EXPECT_EQ(value, c.iValue);
        EXPECT_EQ(start, c.iStart);
        EXPECT_EQ(end, c.iEnd);
    }
}

} // namespace
