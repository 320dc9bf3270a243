// What the finder keeps between reads of the map: the node raster the level
// radii count with gives the counts of a scan of the map's node cells, on
// the compiled Monaco map and on a generated grid (boxes of every size,
// inside the map, across its edges and beyond it, at every level and with
// the early stop the radii use); and nothing a finder kept of one map (its
// raster, the nodes and lines its runs read) leaks into its runs on another
// map of the same node numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "routing/search/NodeDensity.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/GridNetwork.h"
#include "tests/routing/search/ReferenceSearch.h"

namespace {

// What the radii counted before the raster: a scan of the map's node cells
// per box, level 0 only the nodes of classes below 4.
int32_t ScanCount(CData& aMap, const TRect& aArea, int32_t aLevel) {
    std::unique_ptr<CAreaResolver> resolver(aMap.NewAreaResolver());
    int32_t count = 0;
    if (aMap.BeginNodeScan(aArea, 0, 0, *resolver) == 0)
        while (TNodeRec* node = aMap.NextNodeInArea(*resolver))
            if (node->iClass < 4) ++count;
    if (aLevel >= 1 && aMap.BeginNodeScan(aArea, 1, aLevel, *resolver) == 0)
        while (aMap.NextNodeInArea(*resolver)) ++count;
    return count;
}

void CheckAgainstScans(CData& aMap, uint32_t aSeed) {
    CNodeDensity density;
    ASSERT_TRUE(density.Build(aMap));
    const TRect b = aMap.MapBounds();
    const int32_t w = std::max(1, b.right - b.left), h = std::max(1, b.bottom - b.top);
    std::mt19937 random(aSeed);
    int32_t nonEmpty = 0;
    for (int32_t i = 0; i < 300; ++i) {
        // Corners from a quarter beyond the map on each side; sides from a
        // unit to the whole map and more.
        const int32_t x = b.left - w / 4 + int32_t(random() % uint32_t(w + w / 2));
        const int32_t y = b.top - h / 4 + int32_t(random() % uint32_t(h + h / 2));
        const int32_t scale = int32_t(random() % 4);
        const int32_t sw = 1 + int32_t(random() % uint32_t(std::max(1, w >> (scale * 2))));
        const int32_t sh = 1 + int32_t(random() % uint32_t(std::max(1, h >> (scale * 2))));
        const TRect area{x, y, x + sw, y + sh};
        for (int32_t level = 0; level < CNodeDensity::KLevels; ++level) {
            const int32_t scanned = ScanCount(aMap, area, level);
            nonEmpty += scanned > 0;
            ASSERT_EQ(density.Count(area, level, INT32_MAX), scanned)
                << "box " << area.left << "," << area.top << " " << sw << "x" << sh << " level " << level;
            EXPECT_EQ(density.Count(area, level, 25), std::min(scanned, 25));
        }
    }
    // The boxes were not all beside the roads.
    EXPECT_GT(nonEmpty, 300);
    // The whole map, and boxes that hold nothing.
    const TRect all{b.left - 1000, b.top - 1000, b.right + 1000, b.bottom + 1000};
    EXPECT_EQ(density.Count(all, 5, INT32_MAX), ScanCount(aMap, all, 5));
    EXPECT_EQ(density.Count(TRect{b.right + 10, b.top, b.right + 5000, b.bottom}, 5, INT32_MAX), 0);
    EXPECT_EQ(density.Count(TRect{b.left + 10, b.top, b.left + 10, b.bottom}, 5, INT32_MAX), 0);
}

TEST(NodeDensity, CountsAsTheNodeCellScanOnMonaco) {
    test::TMonacoMap monaco;
    ASSERT_TRUE(monaco.IsOpen()) << monaco.Error();
    CheckAgainstScans(monaco.Data(), 121);
}

TEST(NodeDensity, CountsAsTheNodeCellScanOnAGrid) {
    const test::TGridNetwork net = test::TGridNetwork::Make(60, 10, 40, 7);
    test::TTempFolder root;
    std::string error;
    std::vector<int32_t> nodeOfPoint;
    ASSERT_TRUE(net.WriteMap(root.Os("grid"), error, nodeOfPoint)) << error;
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData map{nullptr, &pool, nullptr, 0};
    ASSERT_EQ(map.Open(Tbuf<512>((root.Os("grid") + "/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
    CheckAgainstScans(map, 7);
    map.CloseMap();
}

// The same roads drawn twice: the short way a-b-c open both ways on the
// first map, its second half one-way towards b on the other, where the way
// round over d and e is the only one from a to c.
const char* const KTwoWays = R"(
    a----b----c
    |         |
    d---------e
)";

std::string Route(CRouteFinder& aFinder, test::TFixtureMapData& aMap) {
    if (test::RunSearch(aFinder, test::AtNode(aMap, 'a'), test::AtNode(aMap, 'c')) != CRouteFinder::KFound) return "-";
    return test::Letters(aMap, aFinder.Roads());
}

TEST(RouteFinderCaches, NothingOfOneMapInTheRunsOnAnother) {
    test::TFixtureMapData open(KTwoWays, "ab residential\nbc residential\nad residential\nde residential\nec residential\n");
    test::TFixtureMapData cut(KTwoWays,
                              "ab residential\nbc residential oneway=-1\nad residential\nde residential\nec residential\n");
    ASSERT_EQ(open.Data().NodeCount(), cut.Data().NodeCount());
    for (char letter : {'a', 'b', 'c', 'd', 'e'}) ASSERT_EQ(open.NodeId(letter), cut.NodeId(letter)) << letter;
    TRouteSearchSettings settings;
    CRouteFinder finder(open.Data().BlockPool());
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_EQ(finder.Init(open.Data(), settings), 0);
        EXPECT_EQ(Route(finder, open), "abc") << "round " << round;
        EXPECT_EQ(Route(finder, open), "abc") << "round " << round << ", planned again";
        ASSERT_EQ(finder.Init(cut.Data(), settings), 0);
        EXPECT_EQ(Route(finder, cut), "adec") << "round " << round;
    }
}

}  // namespace
