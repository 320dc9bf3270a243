// How a run shares the device's memory with the map's caches: memory is
// given back before the run when less than half a megabyte is free, and what
// is left over sizes the caches, on a drawn map with a free-memory figure
// of the test's choosing.
#include <gtest/gtest.h>

#include <vector>

#include "DataCore/Database/blocks/MemBlockPool.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ForwardingGraph.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_finder_memory_test {

namespace {

using test::AtNode;

// An owner of pool blocks that gives one back each time it is asked.
class TYieldingOwner : public CMemBlockProvider {
public:
    TYieldingOwner(CMemBlockPool* aPool, int32_t aBlocks) : CMemBlockProvider(aPool, 101, 101) {
        for (int32_t i = 0; i < aBlocks; ++i) iBlocks.push_back(AllocateBlock());
    }
    ~TYieldingOwner() override {
        for (uint8_t* b : iBlocks) FreeBlock(b);
    }
    int32_t ReduceMemory(int32_t) override {
        if (iBlocks.empty()) return 0;
        FreeBlock(iBlocks.back());
        iBlocks.pop_back();
        ++iGivenBack;
        return 1;
    }
    int32_t iGivenBack = 0;

private:
    std::vector<uint8_t*> iBlocks;
};

// The map's caches as the graph reports them, with a correction index
// cache of 256 units that the map itself does not have.
class TCorrectedMap : public test::TForwardingGraph {
public:
    using TForwardingGraph::TForwardingGraph;
    int32_t CacheUnits(int32_t aCache) const override {
        return aCache == ECacheCorrections ? iCorrections : TForwardingGraph::CacheUnits(aCache);
    }
    void GrowCache(int32_t aCache, int32_t aUnits) override {
        if (aCache == ECacheCorrections) iCorrections = aUnits;
        else TForwardingGraph::GrowCache(aCache, aUnits);
    }
    int32_t iCorrections = 256;
};

const char* const KGrid = R"(
    a---b---c
)";

TEST(SearchMemory, ShortMemoryIsGivenBackBeforeTheRun) {
    test::TFixtureMapData map(KGrid, "abc primary\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // Blocks asked back per check: 300 KB free wants 212 KB (524,288 -
    // 307,200 bytes) and gets four blocks of 64 KB (three would be 192 KB);
    // 400 KB wants 112 KB: two. The check is made before and after the
    // search data is set up.
    struct TCase {
        int64_t iFree;
        int32_t iGivenBack;
    };
    const TCase cases[] = {{300 * 1024, 8}, {400 * 1024, 4}, {512 * 1024, 0}, {8 << 20, 0}};
    for (const TCase& c : cases) {
        CMemBlockPool pool;
        TYieldingOwner owner(&pool, 16);
        TRouteSearchSettings settings;
        CRouteFinder finder(&pool);
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        test::ScopedFreeMemory free(c.iFree);
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'c'), nullptr, 0), 0);
        EXPECT_EQ(owner.iGivenBack, c.iGivenBack) << c.iFree;
        EXPECT_EQ(pool.ReserveSetting(), 100) << c.iFree;
        // The run still finds its way; afterwards the pool keeps its usual
        // reserve and has given its spare blocks back.
        int32_t r, work, remaining, percent;
        while ((r = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
        }
        EXPECT_EQ(r, CRouteFinder::KFound) << c.iFree;
        EXPECT_EQ(pool.ReserveSetting(), 300) << c.iFree;
        EXPECT_EQ(pool.SpareCount(), 0) << c.iFree;
    }
}

// What is left beyond half a megabyte goes to the caches, in units of 1 KB:
// half each to the node and line caches (at most 4,096, or 2,048 for the
// fastest routes of ordinary vehicles), the rest to the correction index
// (at most 512); never below what a cache holds already.
TEST(SearchMemory, CachesGrowWithTheMemoryLeft) {
    test::TFixtureMapData map(KGrid, "abc primary\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        int64_t iFree;
        int32_t iRouteType;
        int32_t iNodes, iLines, iCorrections;
    };
    const int32_t configured = map.Data().CacheUnits(MRoadGraph::ECacheNodes);
    ASSERT_EQ(configured, 512);
    ASSERT_EQ(map.Data().CacheUnits(MRoadGraph::ECacheLines), 512);
    ASSERT_EQ(map.Data().CacheUnits(MRoadGraph::ECacheCorrections), -1);
    const TCase cases[] = {
        {300 << 10, 0, 512, 512, 256},                  // nothing left
        {(3 << 20) + (512 << 10), 0, 1536, 1536, 256},  // 3 MB left: 1,536 each, no rest
        {(4 << 20) + (896 << 10), 0, 2048, 2048, 384},  // 4.375 MB: the fastest cap, 384 of rest
        {(4 << 20) + (1024 << 10), 0, 2048, 2048, 512}, // 4.5 MB: 512 of rest
        {64 << 20, 0, 2048, 2048, 512},
        {64 << 20, 1, 4096, 4096, 512},                 // shortest routes: the larger cap
    };
    for (const TCase& c : cases) {
        map.Data().ShrinkCaches();
        CMemBlockPool pool;
        TCorrectedMap graph(map.Data());
        TRouteSearchSettings settings;
        settings.iRouteType = c.iRouteType;
        CRouteFinder finder(&pool);
        ASSERT_EQ(finder.Init(graph, settings), 0);
        test::ScopedFreeMemory free(c.iFree);
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'c'), nullptr, 0), 0);
        EXPECT_EQ(graph.CacheUnits(MRoadGraph::ECacheNodes), c.iNodes) << c.iFree;
        EXPECT_EQ(graph.CacheUnits(MRoadGraph::ECacheLines), c.iLines) << c.iFree;
        EXPECT_EQ(graph.iCorrections, c.iCorrections) << c.iFree;
        // The end of the run shrinks the map's caches back.
        finder.Fail(CRouteFinder::KCancelled);
        EXPECT_EQ(graph.CacheUnits(MRoadGraph::ECacheNodes), configured) << c.iFree;
    }
}

}  // namespace

}  // namespace route_finder_memory_test
