// Picking on drawn maps: street segments between crossings, the extents of
// lines and road lists, the crossing nearest to a tap and the road on which
// it is approached.
#include <gtest/gtest.h>

#include <string>

#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/JunctionFixtures.h"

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
