// The road graph the route search and the avoid list read, as the open map
// answers it on a drawn map: every road leads where its node's line list
// says and back, one-way lines carry their direction, line costs follow the
// map's speeds, and the area scans see every node and line once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

const char* const KGrid = R"(
    a   b   c
        d   e
)";
const char* const KWays =
    "abc primary name=High Street\n"
    "bd residential oneway\n"
    "de residential\n"
    "ce residential\n";

class RoadGraph : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    test::TFixtureMapData iMap{KGrid, KWays};
    MRoadGraph& iGraph = iMap.Data();
};

TEST_F(RoadGraph, EveryRoadLeadsToItsFarNodeAndBack) {
    ASSERT_EQ(iGraph.NodeCount(), 5u);
    TNodeRec node;
    EXPECT_EQ(iGraph.ReadNode(int32_t(iGraph.NodeCount()), &node), nullptr);
    int32_t roads = 0;
    for (int32_t n = 0; n < int32_t(iGraph.NodeCount()); ++n) {
        ASSERT_NE(iGraph.ReadNode(n, &node), nullptr);
        TLineRec lines[KMaxNodeLines];
        const int32_t count = iGraph.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        ASSERT_GE(count, 1) << n;
        for (int32_t i = 0; i < count; ++i) {
            const TRoadID road = MakeRoadID(n, i);
            EXPECT_EQ(iGraph.GetRoadEndNode(&road), lines[i].iTo);
            EXPECT_EQ(iGraph.FindLineIndexAtNode(n, lines[i].iTo), i);
            EXPECT_GE(iGraph.FindLineIndexAtNode(lines[i].iTo, n), 0);
            ++roads;
        }
    }
    EXPECT_EQ(roads, 2 * 5);  // five lines, each seen from both ends
    EXPECT_LT(iGraph.FindLineIndexAtNode(iMap.NodeId('a'), iMap.NodeId('d')), 0);
}

TEST_F(RoadGraph, OneWayAndCostOfALine) {
    // The one-way street is drivable from b to d only: its line at b may not
    // be driven back, its line at d not away.
    TLineRec atB = iMap.Line('b', 'd'), atD = iMap.Line('d', 'b');
    EXPECT_EQ(iGraph.GetLineFlags(atB) & 0x18, KLineNoTowardsFrom);
    EXPECT_EQ(iGraph.GetLineFlags(atD) & 0x18, KLineNoAwayFrom);
    TLineRec ab = iMap.Line('a', 'b');
    EXPECT_EQ(iGraph.GetLineFlags(ab) & 0x18, 0u);
    // Hundredths of a second: length x 360 / speed in km/h, at most the
    // vehicle's top speed.
    iGraph.LineSpeedSettings().iVehicleMaximum = 90;
    for (TLineRec* line : {&ab, &atB}) {
        const int32_t speed = iGraph.GetLineSpeed(*line, nullptr, 1, -1);
        ASSERT_GT(speed, 0);
        EXPECT_EQ(iGraph.GetLineTravelTime(-1, nullptr, *line), int32_t(line->iLength) * 360 / speed);
    }
    EXPECT_GT(iGraph.GetLineSpeed(ab, nullptr, 1, -1), iGraph.GetLineSpeed(atB, nullptr, 1, -1));
}

TEST_F(RoadGraph, AreaScansSeeEveryNodeAndLineOnce) {
    CAreaResolver* resolver = iGraph.NewAreaResolver();
    ASSERT_NE(resolver, nullptr);
    const TRect all = iMap.Data().Info().iMapRect;
    const int32_t top = std::max(iGraph.MaxNodeLevel(), 0);
    ASSERT_EQ(iGraph.BeginNodeScan(all, 0, top, *resolver), 0);
    std::set<int32_t> nodes;
    while (TNodeRec* node = iGraph.NextNodeInArea(*resolver)) EXPECT_TRUE(nodes.insert(node->iId).second);
    EXPECT_EQ(nodes.size(), size_t(iGraph.NodeCount()));
    resolver->Reset();

    ASSERT_EQ(iGraph.BeginAreaScan(all, 0, top, *resolver), 0);
    std::set<std::pair<int32_t, int32_t>> lines;
    int32_t segment[4];
    while (TLineRec* line = iGraph.NextLineInArea(segment, *resolver, 7)) {
        const int32_t a = std::min(line->iFrom, line->iTo), b = std::max(line->iFrom, line->iTo);
        EXPECT_TRUE(lines.emplace(a, b).second) << a << "-" << b;
        // The segment holds the positions of the line's two ends.
        TNodeRec from, to;
        ASSERT_NE(iGraph.ReadNode(line->iFrom, &from), nullptr);
        ASSERT_NE(iGraph.ReadNode(line->iTo, &to), nullptr);
        const std::set<std::pair<int32_t, int32_t>> ends = {{from.iX, from.iY}, {to.iX, to.iY}};
        EXPECT_EQ(ends, (std::set<std::pair<int32_t, int32_t>>{{segment[0], segment[1]}, {segment[2], segment[3]}}));
        iGraph.ReleaseLineBuffers(*line);
    }
    EXPECT_EQ(lines.size(), 5u);
    delete resolver;
    EXPECT_NE(iGraph.BlockPool(), nullptr);
}

} // namespace
