// Roundabout candidates on drawn junctions: every reason the Part gives for
// refusing a crossing, and the circle of one it accepts.
#include <gtest/gtest.h>

#include <algorithm>

#include "DataCore/Database/roads/Roundabouts.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/JunctionFixtures.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace roundabouts_test {

namespace {

using test::TFixtureMapData;

// Two roads meeting (b), the same with a motorway (m), three streets one-way
// out of o, a row of 60 m links with a street at each of their nodes (r..v).
constexpr const char* KGrid = R"(
a---b---c    d---m---f    g
                 |        |
                 k    h---o---i

  1  2  3  4  5
  |  |  |  |  |
  |  |  |  |  |
  |  |  |  |  |
  |  |  |  |  |
q-r--s--t--u--v-z
)";
constexpr const char* KWays =
    "ab residential\nbc residential\n"
    "dm residential\nmf residential\nmk motorway\n"
    "og residential oneway\noh residential oneway\noi residential oneway\n"
    "qr residential\nrs tertiary_link\nst tertiary_link\ntu tertiary_link\nuv tertiary_link\nvz residential\n"
    "r1 residential\ns2 residential\nt3 residential\nu4 residential\nv5 residential\n";

TEST(Roundabouts, ReasonsToRefuse) {
    TFixtureMapData map(KGrid, KWays, test::GridOf(20));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TFixtureMapData ring(R"(
             n
             |
             a
            / \
 w----------b   c----------e
            \ /
             d
)",
                         "na residential\nwb residential\nce residential\nabdca residential roundabout\n", test::GridOf(10));
    ASSERT_TRUE(ring.IsOpen()) << ring.Error();
    const struct {
        TFixtureMapData* iMap;
        char iAt;
        int32_t iExpected;
    } rows[] = {
        {&map, 'b', ERoundaboutFewRoads},
        {&map, 'm', ERoundaboutFewRoadsRamp},   // two roads and a motorway
        {&map, 'o', ERoundaboutOneWay},         // none of its roads leads into it
        {&map, 's', ERoundaboutTooLarge},       // its links span 240 m
        {&ring, 'a', ERoundaboutAlready},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iAt);
        TRoundaboutCandidate candidate;
        EXPECT_EQ(row.iMap->Data().FindRoundaboutCandidate(row.iMap->NodeId(row.iAt), candidate, nullptr), row.iExpected);
    }
    TRoundaboutCandidate candidate;
    EXPECT_EQ(map.Data().FindRoundaboutCandidate(1 << 20, candidate, nullptr), -9000);
}

TEST(Roundabouts, AcceptedCrossings) {
    TFixtureMapData four(test::KFourWayGrid, test::KFourWayWays);
    ASSERT_TRUE(four.IsOpen()) << four.Error();
    // A plain crossing: the node itself, a circle of 5 m.
    TRoundaboutCandidate candidate;
    CRoadNodes lines;
    ASSERT_EQ(four.Data().FindRoundaboutCandidate(four.NodeId('c'), candidate, &lines), 0);
    const TNodeRec c = four.Node('c');
    EXPECT_EQ(candidate.iCentre, TPoint(c.iX, c.iY));
    EXPECT_EQ(candidate.iRadius, 5);
    EXPECT_EQ(candidate.iSmallestClass, 6);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0], MakeRoadID(c.iId, 15));
    // A T-junction is three roads too.
    EXPECT_EQ(four.Data().FindRoundaboutCandidate(four.NodeId('j'), candidate, nullptr), 0);
    // One road only out, one only in: it can still be entered and left.
    TFixtureMapData oneWay(test::KOneWayGrid, test::KOneWayWays);
    ASSERT_TRUE(oneWay.IsOpen()) << oneWay.Error();
    EXPECT_EQ(oneWay.Data().FindRoundaboutCandidate(oneWay.NodeId('c'), candidate, nullptr), 0);

    // The crossing over a dual carriageway: its link, a circle round both nodes.
    TFixtureMapData complex(test::KComplexGrid, test::KComplexWays, test::GridOf(10));
    ASSERT_TRUE(complex.IsOpen()) << complex.Error();
    ASSERT_EQ(complex.Data().FindRoundaboutCandidate(complex.NodeId('a'), candidate, &lines), 0);
    const TNodeRec a = complex.Node('a'), b = complex.Node('b');
    EXPECT_EQ(candidate.iCentre, TPoint(a.iX, (a.iY + b.iY) / 2));
    EXPECT_EQ(candidate.iRadius, MapDistance(a.iX, a.iY, b.iX, b.iY) / 2);
    EXPECT_EQ(candidate.iSmallestClass, 2);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(test::RefLetters(complex, lines[0]), "ab");
}

// A junction made by a line the map itself marks as a connector (c-d, not
// one by its shape), with a road passing 10 m from its centre.
constexpr const char* KPassingGrid = R"(
            n p
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
w-----------ce|
            | |
            | |
            | |
            d |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            | |
            s q
)";

TEST(Roundabouts, ARoadThroughTheCircle) {
    const std::string ways = "nc residential\nwc residential\nce residential\ncd residential connector\nds residential\n";
    TFixtureMapData map(KPassingGrid, ways + "pq residential\n", test::GridOf(5));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // Marked by the map, but no connector by its shape.
    EXPECT_EQ(map.Data().IsConnectorLine(map.Line('c', 'd'), 1), 1);
    EXPECT_EQ(map.Data().IsConnectorLine(map.Line('c', 'd'), 0), 0);
    TRoundaboutCandidate candidate;
    EXPECT_EQ(map.Data().FindRoundaboutCandidate(map.NodeId('c'), candidate, nullptr), ERoundaboutCrossed);
    // Without the passing road it is a candidate.
    TFixtureMapData clear(KPassingGrid, ways, test::GridOf(5));
    ASSERT_TRUE(clear.IsOpen()) << clear.Error();
    EXPECT_EQ(clear.Data().FindRoundaboutCandidate(clear.NodeId('c'), candidate, nullptr), 0);
    // The circle round both ends of the connector.
    const TNodeRec c = clear.Node('c'), d = clear.Node('d');
    EXPECT_EQ(candidate.iRadius, std::max(5, MapDistance(c.iX, c.iY, d.iX, d.iY) / 2));
}

TEST(Roundabouts, BranchesAndJunctionNodes) {
    // A stub of 10 m from t to a crossing at k, one of 10 m to a dead end at e.
    TFixtureMapData map(R"(
a---tk---b
     |
  ef c
)",
                        "at residential\ntk residential\nkb residential\nkc residential\nef residential\n",
                        test::GridOf(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const int32_t tk = map.Line('t', 'k').iLength, at = map.Line('a', 't').iLength;
    EXPECT_EQ(data.GetBranchLengthToCrossing(map.Line('t', 'k'), 20, 1), tk);
    EXPECT_EQ(data.GetBranchLengthToCrossing(map.Line('t', 'k'), tk, 1), 0);  // not below the limit
    EXPECT_EQ(data.GetBranchLengthToCrossing(map.Line('e', 'f'), 20, 1), 0);  // a dead end
    // Over t on to k, within the limit or not.
    EXPECT_EQ(data.GetBranchLengthToCrossing(map.Line('a', 't'), 100, 1), at + tk);
    EXPECT_EQ(data.GetBranchLengthToCrossing(map.Line('a', 't'), at + tk, 1), 0);
    EXPECT_EQ(data.IsJunctionNode(map.NodeId('k')), 1);
    EXPECT_EQ(data.IsJunctionNode(map.NodeId('t')), 0);
    TNodeRec ends[2];
    ASSERT_EQ(data.GetSegmentEndNodes(map.Line('t', 'k'), ends), 0);
    EXPECT_EQ(ends[0].iId, map.NodeId('a'));
    EXPECT_EQ(ends[1].iId, map.NodeId('k'));
}

} // namespace

}  // namespace roundabouts_test
