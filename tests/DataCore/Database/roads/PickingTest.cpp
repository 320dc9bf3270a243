// Picking on drawn maps: street segments between crossings, the extents of
// lines and road lists, the crossing nearest to a tap and the road on which
// it is approached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "DataCore/Database/roads/CrossingPaths.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/JunctionFixtures.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace picking_test {

namespace {

using test::TFixtureMapData;

std::string Letters(TFixtureMapData& aMap, const CRoadNodes& aRefs) {
    std::string out;
    for (TRoadID ref : aRefs) out += (out.empty() ? "" : " ") + test::RefLetters(aMap, ref);
    return out;
}

// A ring street of pseudo-nodes; a street whose name changes at a
// pseudo-node (k), and a road between two dead ends.
constexpr const char* KGrid = R"(
    a---b---c
    |       |
    h       d
    |       |
    g---f---e

i---k---l---m

p---q
)";
constexpr const char* KWays =
    "ab residential name=Ring Street\n"
    "bc residential name=Ring Street\n"
    "cd residential name=Ring Street\n"
    "de residential name=Ring Street\n"
    "ef residential name=Ring Street\n"
    "fg residential name=Ring Street\n"
    "gh residential name=Ring Street\n"
    "ha residential name=Ring Street\n"
    "ik residential name=Old Street\n"
    "kl residential name=New Street\n"
    "lm residential name=New Street\n"
    "pq residential name=Lone Street\n";

TEST(Picking, StreetSegments) {
    TFixtureMapData map(KGrid, KWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const struct {
        char iA, iB;
        int32_t iIgnoreNames;
        const char* iExpected;
    } rows[] = {
        // Round the ring: back to the start line, which comes again first.
        {'c', 'd', 1, "cd de ef fg gh ha ab bc cd"},
        // The walk stops at dead ends, and at a change of name unless names are ignored.
        {'l', 'm', 1, "ik kl lm"},
        {'l', 'm', 0, "kl lm"},
        {'k', 'l', 0, "kl lm"},
        {'p', 'q', 0, "pq"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(1, row.iA) + row.iB);
        CRoadNodes list;
        ASSERT_EQ(data.WalkStreetSegment(map.NodeId(row.iA), map.NodeId(row.iB), list, nullptr, row.iIgnoreNames), 0);
        EXPECT_EQ(Letters(map, list), row.iExpected);
    }
    // Through a location on a line: without regard to names.
    TLocation location;
    location.iKind = ELocationOnLine;
    location.iLine = map.Line('l', 'k');
    CRoadNodes list;
    TRect bounds;
    ASSERT_EQ(data.GetLocationStreetSegment(location, list, &bounds), 0);
    EXPECT_EQ(Letters(map, list), "ml lk ki");  // from the line's own start node l
    const TNodeRec i = map.Node('i'), m = map.Node('m');
    EXPECT_EQ(bounds.left, i.iX);
    EXPECT_EQ(bounds.right, m.iX);
    location.iKind = ELocationPosition;
    EXPECT_EQ(data.GetLocationStreetSegment(location, list, &bounds), -6);
    EXPECT_EQ(data.WalkStreetSegment(map.NodeId('p'), 1 << 20, list, &bounds, 1), -9000);
}

TEST(Picking, ExtentsAreNeverEmpty) {
    TFixtureMapData map(KGrid, KWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const TNodeRec p = map.Node('p'), q = map.Node('q');
    TRect rect;
    // A line along a row: one unit high.
    ASSERT_EQ(data.GetLineShapeBounds(p.iId, q.iId, rect), 0);
    EXPECT_EQ(rect, TRect(p.iX, p.iY, q.iX, p.iY + 1));
    EXPECT_EQ(data.GetLineShapeBounds(p.iId, map.NodeId('m'), rect), -9000);

    CRoadNodes list;
    ASSERT_EQ(data.GetRoadListBounds(rect, list), 0);
    EXPECT_EQ(rect, TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));  // empty list: the start value
    list.Append(MakeRoadID(p.iId, 15));  // a node alone
    ASSERT_EQ(data.GetRoadListBounds(rect, list), 0);
    EXPECT_EQ(rect, TRect(p.iX, p.iY, p.iX + 1, p.iY + 1));
    list.Append(test::RefOf(map, 'k', 'l'));
    list.Append(test::RefOf(map, 'l', 'm'));
    ASSERT_EQ(data.GetRoadListBounds(rect, list), 0);
    const TNodeRec k = map.Node('k'), m = map.Node('m');
    EXPECT_EQ(rect, TRect(p.iX, p.iY, m.iX, k.iY));
}

} // namespace

namespace {

TPoint Between(const TNodeRec& aA, const TNodeRec& aB, int32_t aPercentTowardsB) {
    return TPoint(aA.iX + int32_t((int64_t(aB.iX) - aA.iX) * aPercentTowardsB / 100),
                  aA.iY + int32_t((int64_t(aB.iY) - aA.iY) * aPercentTowardsB / 100));
}

std::set<std::string> LineNames(TFixtureMapData& aMap, const CRoadNodes& aRefs) {
    std::set<std::string> out;
    for (TRoadID ref : aRefs) EXPECT_TRUE(out.insert(test::RefLetters(aMap, ref)).second);
    return out;
}

TEST(Picking, NearestCrossingAndTheRoadIntoIt) {
    TFixtureMapData four(test::KFourWayGrid, test::KFourWayWays);
    ASSERT_TRUE(four.IsOpen()) << four.Error();
    CData& data = four.Data();
    const TNodeRec w = four.Node('w'), c = four.Node('c');
    // A tap on West Street near c: the crossing c, reached from w.
    TLocation location;
    CRoadNodes lines;
    ASSERT_EQ(data.PickNearestCrossing(Between(w, c, 80), location, lines, 0), 0);
    EXPECT_EQ(location.iKind, ELocationOnLine);
    EXPECT_EQ(location.iPoint, TPoint(c.iX, c.iY));
    EXPECT_EQ(std::max(location.iNode.iId, location.iSecondNode.iId), std::max(w.iId, c.iId));
    EXPECT_EQ(std::min(location.iNode.iId, location.iSecondNode.iId), std::min(w.iId, c.iId));
    EXPECT_EQ(location.iLine.iFrom, location.iNode.iId);
    EXPECT_EQ(location.iLine.iTo, location.iSecondNode.iId);
    EXPECT_EQ(location.iSegment, 0);  // the shape is one segment
    char name[64];
    ASSERT_TRUE(location.iName.ToUtf8(name, int32_t(sizeof name)));
    EXPECT_STREQ(name, "West Street");  // as displayed
    EXPECT_EQ(LineNames(four, lines), (std::set<std::string>{"cn", "cw", "ce", "cs"}));
    EXPECT_EQ(location.iEntered, TPoint(c.iX, c.iY));  // the centre of a one-node crossing
    // Its paths then start on West Street.
    CSimpleArray<TCrossingPath> paths(16);
    CRoadNodes pathLines;
    ASSERT_EQ(data.ListCrossingPaths(location, pathLines, paths), 0);
    EXPECT_EQ(paths.Count(), 3);

    // The road into the crossing nearest to a tap on East Street: from e.
    const TNodeRec e = four.Node('e');
    int16_t heading = -1;
    TLocation onRoad;
    const int32_t distance = data.PickNearestLineOfSet(Between(c, e, 50), 70, lines, onRoad, &heading, 1);
    EXPECT_GE(distance, 0);
    EXPECT_LE(distance, 2);
    EXPECT_EQ(onRoad.iPoint, TPoint(c.iX, c.iY));  // placed at the crossing
    EXPECT_EQ(std::min(onRoad.iNode.iId, onRoad.iSecondNode.iId), std::min(c.iId, e.iId));
    EXPECT_EQ(std::max(onRoad.iNode.iId, onRoad.iSecondNode.iId), std::max(c.iId, e.iId));
    EXPECT_EQ(heading, 270);  // arriving westwards

    // Picking gives nothing for a tap far off every road, and -1 on a road
    // between two dead ends.
    EXPECT_EQ(data.PickNearestCrossing(TPoint(c.iX + 2000000, c.iY), location, lines, 0), -2);
    TFixtureMapData lone(KGrid, KWays);
    ASSERT_TRUE(lone.IsOpen()) << lone.Error();
    EXPECT_EQ(lone.Data().PickNearestCrossing(Between(lone.Node('p'), lone.Node('q'), 50), location, lines, 0), -1);
}

TEST(Picking, OneWayRoadsAndLinksOfACrossing) {
    TFixtureMapData map(test::KOneWayGrid, test::KOneWayWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const TNodeRec c = map.Node('c'), o = map.Node('o'), i = map.Node('i');
    TLocation location;
    CRoadNodes lines;
    ASSERT_EQ(data.PickNearestCrossing(Between(c, i, 30), location, lines, 0), 0);
    EXPECT_EQ(LineNames(map, lines), (std::set<std::string>{"cw", "co", "ci"}));
    // A tap beside the road out of the crossing: it leads out, so the road
    // in nearest to the tap is chosen, or the tap is refused when asked.
    TPoint nearOut = Between(c, o, 40);
    nearOut.x += 20;
    const int32_t blocked = data.DistanceToLine(nearOut, map.Line('c', 'o'));
    ASSERT_GT(blocked, 5);
    int16_t heading = 0;
    const int32_t distance = data.PickNearestLineOfSet(nearOut, 70, lines, location, &heading, 0);
    EXPECT_GT(distance, blocked);
    EXPECT_EQ(data.PickNearestLineOfSet(nearOut, blocked + 1, lines, location, &heading, 1), -27);
    EXPECT_EQ(data.PickNearestLineOfSet(nearOut, blocked, lines, location, &heading, 1), distance);  // not below the limit
    CRoadNodes outOnly;
    outOnly.Append(test::RefOf(map, 'c', 'o'));
    EXPECT_EQ(data.PickNearestLineOfSet(nearOut, 70, outOnly, location, &heading, 1), -1);

    // A crossing spread over two nodes by a short link: one crossing, all
    // the roads touching both nodes, its centre between them.
    TFixtureMapData complex(test::KComplexGrid, test::KComplexWays, test::GridOf(10));
    ASSERT_TRUE(complex.IsOpen()) << complex.Error();
    const TNodeRec n = complex.Node('n'), a = complex.Node('a'), b = complex.Node('b');
    ASSERT_EQ(complex.Data().PickNearestCrossing(Between(n, a, 70), location, lines, 0), 0);
    EXPECT_EQ(location.iPoint, TPoint(a.iX, a.iY));
    EXPECT_EQ(LineNames(complex, lines), (std::set<std::string>{"an", "aw", "ae", "ab", "bx", "by", "bs"}));
    EXPECT_EQ(location.iBounds, TRect(a.iX, std::min(a.iY, b.iY), a.iX + 1, std::max(a.iY, b.iY)));
    EXPECT_EQ(location.iEntered, TPoint(a.iX, std::min(a.iY, b.iY) + std::abs(a.iY - b.iY) / 2));
    // The link itself is never the road into the crossing.
    const int32_t toLink = complex.Data().PickNearestLineOfSet(Between(a, b, 50), 70, lines, location, &heading, 0);
    EXPECT_GT(toLink, 5);
}

} // namespace

}  // namespace picking_test
