// Road selections on drawn maps: taps that add a street segment or take a
// line away with the stub it leaves, and the gap search that joins a new
// segment to the selection over a short straight gap but not a long one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "DataCore/Database/roads/RoadSelection.h"
#include "foundation/text/Tdes.h"
#include "tests/DataCore/Database/JunctionFixtures.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace road_selection_test {

namespace {

using test::TFixtureMapData;

// 10 m a grid step. a-d: a 60 m gap (b-c) between two streets, with a 20 m
// stub at b. f-i: the same with a gap of 150 m. k-n: a 20 m gap that turns
// by 90 degrees at l and m. u-x: a named 60 m gap between unnamed roads.
constexpr const char* KGrid = R"(
a---------b-----c---------d
          |
          s

f---------g--------------h---------i

k---------l
          |
          m---------n

u---------v-----w---------x
)";
constexpr const char* KWays =
    "ab residential name=West Street\n"
    "bc residential name=Gap Lane\n"
    "cd residential name=East Street\n"
    "bs residential name=Stub Lane\n"
    "fg residential name=West Road\n"
    "gh residential name=Long Lane\n"
    "hi residential name=East Road\n"
    "kl residential name=North Street\n"
    "lm residential name=Bend Lane\n"
    "mn residential name=South Street\n"
    "uv residential\n"
    "vw residential name=Named Lane\n"
    "wx residential\n";

// A selection as a set of line names ("ab", letters in alphabetical order),
// checking that each end-list entry is the line's other end.
std::set<std::string> Selected(TFixtureMapData& aMap, const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds) {
    EXPECT_EQ(aLines.Count(), aEnds.Count());
    std::set<std::string> out;
    for (int32_t i = 0; i < aLines.Count() && i < aEnds.Count(); ++i) {
        EXPECT_EQ(aMap.Data().GetRoadEndNode(&aLines[i]), aEnds[i]) << i;
        std::string letters = test::RefLetters(aMap, aLines[i]);
        std::sort(letters.begin(), letters.end());
        out.insert(letters);
    }
    return out;
}

struct TSelection {
    CRoadNodes iLines;
    CSimpleArray<int32_t> iEnds{16};
};

// Taps the line aA-aB: the result, and the change count in aChange.
int32_t Tap(TFixtureMapData& aMap, TSelection& aSelection, char aA, char aB, int32_t& aChange) {
    TLineRec tapped = aMap.Line(aA, aB);
    aChange = 99;
    return aMap.Data().ToggleSelectedRoad(aSelection.iLines, aSelection.iEnds, tapped, &aChange, nullptr, 0);
}

TEST(RoadSelection, TapsAddAndRemoveWithTheirChangeCounts) {
    TFixtureMapData map(KGrid, KWays, test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TSelection sel;
    int32_t change = 0;
    // An empty selection is near everything.
    EXPECT_EQ(map.Data().DistanceToSelection(map.Line('a', 'b'), sel.iLines, sel.iEnds), -1);
    ASSERT_EQ(Tap(map, sel, 'a', 'b', change), 0);
    EXPECT_EQ(change, 1);
    // The stub at b joins; it turns off the street, so no gap line comes with it.
    ASSERT_EQ(Tap(map, sel, 's', 'b', change), 0);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(Selected(map, sel.iLines, sel.iEnds), (std::set<std::string>{"ab", "bs"}));
    // Taking a-b away leaves the 20 m stub hanging alone: it goes too.
    ASSERT_EQ(Tap(map, sel, 'b', 'a', change), 0);
    EXPECT_EQ(change, -2);
    EXPECT_EQ(sel.iLines.Count(), 0);
    EXPECT_EQ(sel.iEnds.Count(), 0);

    // A line far from the selection is refused and nothing changes.
    TFixtureMapData wide(test::KFourWayGrid, test::KFourWayWays, test::GridOf(200));
    ASSERT_TRUE(wide.IsOpen()) << wide.Error();
    TSelection far;
    ASSERT_EQ(Tap(wide, far, 'n', 'c', change), 0);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(Tap(wide, far, 't', 'j', change), -2);  // 800 m from c
    EXPECT_EQ(change, 0);
    EXPECT_EQ(Selected(wide, far.iLines, far.iEnds), (std::set<std::string>{"cn"}));
    // 400 m from c on the same map: near enough.
    EXPECT_EQ(Tap(wide, far, 's', 'c', change), 0);
    EXPECT_EQ(change, 1);
}

TEST(RoadSelection, GapsAreClosedOnlyWhenShortAndStraight) {
    TFixtureMapData map(KGrid, KWays, test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const struct {
        char iFirst[3], iSecond[3];
        int32_t iChange;  // of the second tap
        const char* iAdded;
    } rows[] = {
        {"ab", "cd", 2, "bc"},   // 60 m of straight road between them
        {"fg", "hi", 1, ""},     // 150 m stay open
        {"kl", "mn", 1, ""},     // 20 m, but round two right angles
        {"uv", "wx", 1, ""},     // an unnamed street never follows a named one
        {"wx", "uv", 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.iFirst) + " then " + row.iSecond);
        TSelection sel;
        int32_t change = 0;
        ASSERT_EQ(Tap(map, sel, row.iFirst[0], row.iFirst[1], change), 0);
        ASSERT_EQ(change, 1);
        ASSERT_EQ(Tap(map, sel, row.iSecond[0], row.iSecond[1], change), 0);
        EXPECT_EQ(change, row.iChange);
        std::set<std::string> expected{row.iFirst, row.iSecond};
        std::set<std::string> sortedExpected;
        for (std::string s : expected) {
            std::sort(s.begin(), s.end());
            sortedExpected.insert(s);
        }
        if (*row.iAdded) sortedExpected.insert(row.iAdded);
        EXPECT_EQ(Selected(map, sel.iLines, sel.iEnds), sortedExpected);
    }
}

TEST(RoadSelection, ListHelpers) {
    TFixtureMapData map(KGrid, KWays, test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    CRoadNodes list;
    list.Append(test::RefOf(map, 'a', 'b'));
    list.Append(test::RefOf(map, 'c', 'b'));
    CSimpleArray<int32_t> ends(16);
    ends.Append(map.NodeId('b'));
    ends.Append(map.NodeId('b'));
    // Either orientation is found.
    EXPECT_EQ(FindLineInList(map.NodeId('b'), data, map.NodeId('a'), list), 0);
    EXPECT_EQ(FindLineInList(map.NodeId('b'), data, map.NodeId('c'), list), 1);
    EXPECT_EQ(FindLineInList(map.NodeId('c'), data, map.NodeId('d'), list), -1);
    const TRoadID ba = test::RefOf(map, 'b', 'a');
    EXPECT_EQ(FindRoadInList(&ba, data, list), 0);
    EXPECT_EQ(FindRoadTouchingNodes(list, ends, map.NodeId('d'), map.NodeId('c')), 1);
    EXPECT_EQ(FindRoadTouchingNodes(list, ends, map.NodeId('d'), map.NodeId('s')), -1);

    CSimpleArray<int32_t> nodes(16);
    ASSERT_EQ(data.GetRoadListNodes(nodes, list), 1);
    std::vector<int32_t> expected{map.NodeId('a'), map.NodeId('b'), map.NodeId('c')};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(nodes.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(nodes[i], expected[size_t(i)]);
    // With their neighbours: d and s join.
    ASSERT_EQ(data.AddNeighbourNodes(nodes), 1);
    EXPECT_EQ(nodes.Count(), 5);
    CSimpleArray<int32_t> far(16);
    ASSERT_EQ(data.GetRoadListEndNodes(list, far), 1);
    ASSERT_EQ(far.Count(), 2);
    EXPECT_EQ(far[0], map.NodeId('b'));
    EXPECT_EQ(far[1], map.NodeId('b'));

    // One name over the whole list, or not.
    CRoadNodes west;
    west.Append(test::RefOf(map, 'b', 'a'));
    EXPECT_EQ(data.RoadListHasOtherName(Tbuf<64>("West Street"), west), 0);
    EXPECT_EQ(data.RoadListHasOtherName(Tbuf<64>("East Street"), west), 1);
    west.Append(test::RefOf(map, 'u', 'v'));  // no name
    EXPECT_EQ(data.RoadListHasOtherName(Tbuf<64>("West Street"), west), 1);
}

// A street that changes its name at b while its house numbers run on:
// High Street 2 and 4, Low Street 4 and 6, on the same side.
TEST(RoadSelection, AStreetContinuedUnderAnotherName) {
    test::TFixtureMapData map(R"(
  h i       j k
a-----b---------c
)",
                              "ab residential name=High Street\n"
                              "bc residential name=Low Street\n"
                              "hi housenumber=2;4 street=High Street\n"
                              "jk housenumber=4;6 street=Low Street\n",
                              test::GridOf(20));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TSelection sel;
    int32_t change = 0;
    ASSERT_EQ(Tap(map, sel, 'a', 'b', change), 0);
    CRoadNodes continued;
    TLineRec low = map.Line('c', 'b');
    EXPECT_EQ(map.Data().ContinuesSelectedStreet(low, sel.iLines, sel.iEnds, &continued), 1);
    ASSERT_EQ(continued.Count(), 1);
    EXPECT_EQ(continued[0], sel.iLines[0]);
    // The tap adds it all the same, and says so.
    EXPECT_EQ(map.Data().ToggleSelectedRoad(sel.iLines, sel.iEnds, low, &change, nullptr, 0), -1);
    EXPECT_EQ(change, 1);
    // Its own street continues nothing.
    TLineRec high = map.Line('a', 'b');
    sel.iLines.Reset();
    sel.iEnds.Reset();
    ASSERT_EQ(Tap(map, sel, 'b', 'a', change), 0);
    EXPECT_EQ(map.Data().ContinuesSelectedStreet(high, sel.iLines, sel.iEnds, nullptr), 0);
}

} // namespace

}  // namespace road_selection_test
