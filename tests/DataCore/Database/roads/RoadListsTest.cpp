// Road lists in the canonical shape the map corrections store: ordered into
// chains, started at the best line, split into street segments, joined into
// one polyline, and widened by the parallel link roads a speed limit covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/roads/RoadLists.h"
#include "foundation/containers/Array.h"
#include "tests/DataCore/Database/JunctionFixtures.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace road_lists_test {

namespace {

using test::TFixtureMapData;

// A street a-b-c with a side street b-d-e-h (d and e pseudo-nodes), a lone
// street f-g west of them, and x-y-z-w of which x-y and y-z are closed.
constexpr const char* KGrid = R"(
  a---b---c
      |
      d---e---h
f---g

x---y---z---w
)";
constexpr const char* KWays =
    "ab residential name=High Street\n"
    "bc residential name=High Street\n"
    "bd residential name=Side Street\n"
    "de residential name=Side Street\n"
    "eh residential name=Side Street\n"
    "fg residential name=Lone Street\n"
    "xy residential closed\n"
    "yz residential closed\n"
    "zw residential\n";

std::string Letters(TFixtureMapData& aMap, const CRoadNodes& aRefs) {
    std::string out;
    for (TRoadID ref : aRefs) out += (out.empty() ? "" : " ") + test::RefLetters(aMap, ref);
    return out;
}

// Empties aList and fills it with the lines named ("ab": from a to b).
CRoadNodes& ListOf(CRoadNodes& aList, TFixtureMapData& aMap, std::initializer_list<const char*> aLines) {
    aList.Reset();
    for (const char* l : aLines) aList.Append(test::RefOf(aMap, l[0], l[1]));
    return aList;
}

TEST(RoadLists, OrderRotateAndSplit) {
    TFixtureMapData map(KGrid, KWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();

    // Chains from the westmost line, each in driving order; a line listed
    // both ways comes out once; a node alone stays unless skipped.
    CRoadNodes list;
    ListOf(list, map, {"cb", "gf", "ba", "ab"});
    list.Append(MakeRoadID(map.NodeId('h'), 15));
    ASSERT_EQ(data.OrderRoadList(list, 0), 0);
    EXPECT_EQ(Letters(map, list), "fg ab bc h");
    ASSERT_EQ(data.OrderRoadList(list, 1), 0);
    EXPECT_EQ(Letters(map, list), "fg ab bc");

    // The only open line that is no connector goes first; the rest keep
    // their cyclic order.
    ListOf(list, map, {"xy", "yz", "zw"});
    ASSERT_EQ(data.RotateRoadListStart(list), 0);
    EXPECT_EQ(Letters(map, list), "zw xy yz");
    list.Append(MakeRoadID(map.NodeId('h'), 15));
    EXPECT_EQ(data.RotateRoadListStart(list), -9000);  // a node alone cannot start it

    // Two lines of one street segment give that segment twice.
    ListOf(list, map, {"de", "he"});
    ASSERT_EQ(data.SplitRoadListIntoSegments(list), 0);
    // Each as walked from its own line, in that line's direction.
    EXPECT_EQ(Letters(map, list), "bd de eh - he ed db -");
    ListOf(list, map, {"ba"});
    ASSERT_EQ(data.SplitRoadListIntoSegments(list), 0);
    EXPECT_EQ(Letters(map, list), "ba -");

    // From b to h: down the side street only (a is a dead end, c too).
    CRoadNodes ways;
    EXPECT_EQ(data.FindSegmentsBetweenNodes(map.NodeId('b'), map.NodeId('h'), ways), 1);
    EXPECT_EQ(Letters(map, ways), "bd de eh");
    EXPECT_EQ(data.FindSegmentsBetweenNodes(map.NodeId('f'), map.NodeId('h'), ways), 0);

    // One polyline: the shared node once.
    CSimpleArray<TPoint> points(16);
    ASSERT_EQ(data.GetRoadListShape(ListOf(list, map, {"ab", "bc"}), points), 0);
    ASSERT_EQ(points.Count(), 3);
    const char expected[] = "abc";
    for (int32_t i = 0; i < 3; ++i) {
        const TNodeRec node = map.Node(expected[i]);
        EXPECT_EQ(points[i], TPoint(node.iX, node.iY)) << i;
    }
}

// 20 m a grid step: a motorway a-b with a parallel road beside it (a-p-q-b,
// p-q 20 m away, form 5) and a parallel road p-r whose far end lies 120 m
// from the motorway.
constexpr const char* KParallelGrid = R"(
a----------b
|          |
p----------q
|
|
|
|
|
r
)";

TEST(RoadLists, ParallelLinkRoads) {
    TFixtureMapData map(KParallelGrid,
                        "ab motorway oneway=no name=Main Road\n"
                        "ap primary_link form=5 maxspeed=60\npq primary_link form=5 maxspeed=60\n"
                        "qb primary_link form=5 maxspeed=60\npr primary_link form=5 maxspeed=60\n",
                        test::GridOf(20));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CRoadNodes road;
    ListOf(road, map, {"ab"});
    // The speeds the map stores for its lines count (the device's setting).
    map.Data().LineSpeedSettings().iFeatureSwitch0 = 1;
    TLineRec link = map.Line('p', 'q');
    ASSERT_EQ(map.Data().GetLineSpeedForDisplay(link), 60);
    const struct {
        int32_t iLimit;
        std::set<std::string> iExpected;
    } rows[] = {
        {30, {"ap", "pq", "bq"}},  // the links are faster than 30; r is too far away
        {60, {}},                  // and not faster than 60
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iLimit);
        CRoadNodes out;
        ASSERT_EQ(map.Data().AddParallelRoads(row.iLimit, road, out), 0);
        std::set<std::string> found;
        for (TRoadID ref : out) {
            std::string letters = test::RefLetters(map, ref);
            std::sort(letters.begin(), letters.end());
            EXPECT_TRUE(found.insert(letters).second) << letters;
        }
        EXPECT_EQ(found, row.iExpected);
    }
}

} // namespace

}  // namespace road_lists_test
