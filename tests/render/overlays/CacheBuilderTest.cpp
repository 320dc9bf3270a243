// The cache builder's steps: their order, the 50 ms budget of every run on
// a clock that only the work moves, the hold flag, the wait for map
// corrections, the area requests with the index scan and the route
// corridor, and the steps on the compiled demo map.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/MapCaches.h"
#include "render/overlays/CacheBuilder.h"
#include "tests/support/Harness.h"
#include "tools/maprender/MapRenderSession.h"

namespace {

// Every piece of work takes 7 ms of the virtual clock, and each operation
// reports more work until it has done its share.
class TFakeMap : public MMapCachePreparation {
public:
    explicit TFakeMap(platform::TVirtualClock& aClock) : iClock(aClock) {}
    int32_t Work(const std::string& aWhat, int32_t aBudgetMs) {
        const int64_t start = iClock.NowMs();
        int32_t& left = iLeft.try_emplace(aWhat, iUnits).first->second;
        iLog.push_back(aWhat);
        while (left > 0) {
            if (iClock.NowMs() - start + 7 > aBudgetMs) return 1;
            iClock.Advance(7);
            --left;
        }
        return 0;
    }
    int32_t Preload(TPreload aCache, int32_t& aPosition, int32_t& aDone, int32_t aBudgetMs) override {
        ++aPosition;
        ++aDone;
        return Work("preload " + std::to_string(int32_t(aCache)), aBudgetMs);
    }
    int32_t ResumeCount() override { return 5; }
    int32_t InitRoadIndex() override { return iRoadIndexFails ? -4 : 0; }
    int32_t BuildRoadIndex(int32_t aBudgetMs) override { return Work("road index", aBudgetMs); }
    int32_t FurtherBuildWanted() override { return 1; }
    int32_t HasAreaData() override { return iAreas; }
    int32_t BeginAreaTree(int32_t aItems) override {
        iLog.push_back("area tree first stage " + std::to_string(aItems));
        return 0;
    }
    int32_t BuildAreaTree(int32_t aBudgetMs) override { return Work("area tree", aBudgetMs); }
    void MarkAreaDataReady() override { iReady = 1; }
    int32_t AreaDataReady() override { return iReady; }
    int32_t AreaIndexEntry(int32_t aLevel, int32_t aIndex, TAreaIndexEntry& aOut) override {
        iClock.Advance(3);
        if (aIndex >= int32_t(iEntries.size())) return 0;
        iLevels.push_back(aLevel);
        aOut = iEntries[size_t(aIndex)];
        return 1;
    }
    void LoadAreaItems(int32_t, int32_t aIndex) override { iLoaded.push_back(aIndex); }
    int32_t WarmArea(const TRect&, int32_t& aStage, int32_t aBudgetMs) override {
        aStage = 1;
        ++iWarmCalls;
        return Work("warm area", aBudgetMs);
    }
    void WarmLineShape(int32_t aNodeA, int32_t aNodeB) override {
        iClock.Advance(5);
        iShapes.push_back({aNodeA, aNodeB});
    }
    void ReleasePreparation() override {}

    platform::TVirtualClock& iClock;
    int32_t iUnits = 20;  // 140 ms of work per operation: three runs each
    int32_t iAreas = 1, iReady = 0, iRoadIndexFails = 0, iWarmCalls = 0;
    std::map<std::string, int32_t> iLeft;
    std::vector<std::string> iLog;
    std::vector<TAreaIndexEntry> iEntries;
    std::vector<int32_t> iLevels, iLoaded;
    std::vector<std::pair<int32_t, int32_t>> iShapes;
};

struct THost : MCacheBuildHost {
    int32_t CorrectionsPending() override { return iBusyRuns >= 0 ? 1 : 0; }
    int32_t ApplyCorrections(int32_t) override { return iBusyRuns-- > 0 ? 1 : 0; }
    void AreaPrepared(const TRect& aArea, int32_t aItems, int32_t aResults) override {
        ++iReports;
        iArea = aArea;
        iItems = aItems;
        iResults = aResults;
    }
    int32_t iBusyRuns = -1;  // -1: no corrections at all
    int32_t iReports = 0, iItems = 0, iResults = 0;
    TRect iArea;
};

// Runs until the steps are no longer armed: the step after each run, and
// every run's duration on the clock.
std::vector<int32_t> RunAll(CCacheBuildSteps& aSteps, platform::TVirtualClock& aClock, int64_t& aLongest) {
    std::vector<int32_t> steps;
    aLongest = 0;
    for (int32_t i = 0; i < 1000; ++i) {
        const int64_t start = aClock.NowMs();
        const int32_t armed = aSteps.RunL();
        aLongest = std::max(aLongest, aClock.NowMs() - start);
        steps.push_back(aSteps.Step());
        if (!armed) break;
    }
    return steps;
}

TEST(CacheBuilder, StepsRunInOrderWithinTheirBudget) {
    test::ScopedVirtualClock clock;
    TFakeMap map(clock.Get());
    THost host;
    CCacheBuildSteps steps;
    steps.Init(&map, &host, 0);
    EXPECT_EQ(steps.Step(), 2);
    EXPECT_TRUE(steps.IsArmed());
    int64_t longest = 0;
    const std::vector<int32_t> trail = RunAll(steps, clock.Get(), longest);
    // Each operation takes three runs (7 units, 7 units, 6 units of 7 ms);
    // the road index is set up and built at once after its step.
    const std::vector<int32_t> expected = {2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 7, 7, 8, 9, 9, 9, 18};
    EXPECT_EQ(trail, expected);
    EXPECT_LE(longest, CCacheBuildSteps::KSliceMs);
    EXPECT_EQ(map.iReady, 1);
    EXPECT_FALSE(steps.IsArmed());
    EXPECT_NE(std::find(map.iLog.begin(), map.iLog.end(), "area tree first stage 2048"), map.iLog.end());
}

TEST(CacheBuilder, WithoutAreasOrRoadIndexTheBuildEndsEarly) {
    test::ScopedVirtualClock clock;
    TFakeMap map(clock.Get());
    map.iUnits = 1;
    map.iAreas = 0;
    map.iRoadIndexFails = 1;
    CCacheBuildSteps steps;
    steps.Init(&map, nullptr, 0);
    int64_t longest = 0;
    EXPECT_EQ(RunAll(steps, clock.Get(), longest), (std::vector<int32_t>{3, 4, 5, 6, 18}));
    EXPECT_EQ(map.iReady, 1);  // no area data: nothing to wait for
    EXPECT_EQ(std::count(map.iLog.begin(), map.iLog.end(), "road index"), 0);
}

// Pending map corrections come first; with the hold flag the index steps
// wait.
TEST(CacheBuilder, CorrectionsFirstAndTheHoldFlag) {
    test::ScopedVirtualClock clock;
    TFakeMap map(clock.Get());
    map.iUnits = 1;
    THost host;
    host.iBusyRuns = 2;
    CCacheBuildSteps steps;
    steps.Init(&map, &host, 1);
    EXPECT_EQ(steps.Step(), 1);
    EXPECT_EQ(steps.RunL(), 1);
    EXPECT_EQ(steps.RunL(), 1);
    EXPECT_EQ(steps.Step(), 1);
    EXPECT_TRUE(map.iLog.empty());
    // Corrections done: the name table is read, up to the road index, which holds.
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(steps.RunL(), 1);
    EXPECT_EQ(steps.Step(), 6);
    steps.SetHold(0);
    int64_t longest = 0;
    EXPECT_EQ(RunAll(steps, clock.Get(), longest).back(), CCacheBuildSteps::KStepFinished);
}

struct TRoute : MCacheBuildRoute {
    int32_t NodeCount() const override { return int32_t(iPoints.size()); }
    int32_t NodeId(int32_t aIndex) const override { return 100 + aIndex; }
    TPoint NodePosition(int32_t aIndex) const override { return iPoints[size_t(aIndex)]; }
    std::vector<TPoint> iPoints;
};

// An area request: the resolver over the area, the index entries of the
// scale's level that meet the area (of an allowed kind), the route's area
// and the line shapes of its segments near the area, then the report.
TEST(CacheBuilder, AreaRequestsWarmTheAreaTheIndexAndTheRoute) {
    test::ScopedVirtualClock clock;
    TFakeMap map(clock.Get());
    map.iUnits = 3;
    THost host;
    // Level 1 (scale 1000): shift 7. x = ((v - 3,600,000) << 7) x 10.
    auto entry = [](int32_t aKind, int32_t aCount, int32_t aX, int32_t aY) {
        TAreaIndexEntry e;
        e.iKindAndCount = uint16_t(aKind << 12 | aCount);
        e.iX = uint32_t(aX);
        e.iY = uint32_t(aY);
        e.iWidth = 10;
        e.iHeight = 10;
        return e;
    };
    // x = (3,600,580 - 3,600,000) x 128 x 10 = 742,400 and
    // y = (3,603,417 x 5 - 18,000,000) x 2 x 128 = 4,373,760: at Monaco.
    map.iEntries = {entry(0, 5, 3600580, 3603417), entry(1, 5, 3600580, 3603417), entry(0, 0, 3600580, 3603417),
                    entry(0, 5, 3700000, 3603417)};
    EXPECT_EQ(CCacheBuildSteps::AreaIndexEntryRect(map.iEntries[0], 1), TRect(742400, 4373760, 755200, 4386560));
    const TRect area(740000, 4370000, 745000, 4375000);
    TRoute route;
    route.iPoints = {TPoint(742000, 4372000), TPoint(742100, 4372100), TPoint(900000, 4372100), TPoint(900100, 4372100)};
    CCacheBuildSteps steps;
    steps.Init(&map, &host, 0);
    steps.RequestArea(area, 12, 1, 1000, &route, 3);
    int64_t longest = 0;
    const std::vector<int32_t> trail = RunAll(steps, clock.Get(), longest);
    EXPECT_EQ(trail, (std::vector<int32_t>{12, 13, 14, 15, 16, 18}));
    EXPECT_LE(longest, CCacheBuildSteps::KSliceMs);
    // Kind 1 is only allowed close in or far out; an entry without items and
    // one far away are skipped.
    EXPECT_EQ(map.iLoaded, (std::vector<int32_t>{0}));
    EXPECT_EQ(map.iLevels, (std::vector<int32_t>{1, 1, 1, 1}));
    // The segments near the area: the first one, and the one that leaves it.
    EXPECT_EQ(map.iShapes, (std::vector<std::pair<int32_t, int32_t>>{{100, 101}, {101, 102}}));
    EXPECT_EQ(host.iReports, 1);
    EXPECT_EQ(host.iArea, area);
    EXPECT_EQ(host.iItems, 12);
    EXPECT_EQ(host.iResults, 3);
    // Too many items: straight to the index scan.
    steps.RequestArea(area, 5000, 0, 100, nullptr, 0);
    EXPECT_EQ(RunAll(steps, clock.Get(), longest), (std::vector<int32_t>{12, 13, 16, 18}));
}

// On the demo map the steps read its caches ahead, build its list of major
// places and its face-kind raster, and mark its area data ready.
TEST(CacheBuilder, TheDemoMapsCachesAreBuilt) {
    test::ScopedVirtualClock clock;
    CMapRenderSession session;
    std::string error;
    ASSERT_TRUE(session.Open(NAV_DEMO_MAP_DIR, error)) << error;
    MMapCachePreparation* preparation = session.MapSource().CachePreparation();
    ASSERT_NE(preparation, nullptr);
    EXPECT_EQ(preparation->AreaDataReady(), 0);
    CCacheBuildSteps steps;
    steps.Init(preparation, nullptr, 0);
    int64_t longest = 0;
    EXPECT_EQ(RunAll(steps, clock.Get(), longest).back(), CCacheBuildSteps::KStepFinished);
    EXPECT_EQ(preparation->AreaDataReady(), 1);
    CData& map = session.Map();
    EXPECT_TRUE(map.MajorPlaces().Complete());
    EXPECT_GT(map.MajorPlaces().Count(), 0);
    ASSERT_NE(map.FaceKinds(), nullptr);
    EXPECT_TRUE(map.FaceKinds()->Complete());
    EXPECT_GT(map.NodeCache().FilledUnits(), 0);
    // Warming an area and a line's shape on the real map ends.
    int32_t stage = 0;
    int32_t runs = 0;
    while (preparation->WarmArea(TRect(741000, 4372000, 744000, 4375000), stage, 50) && runs < 1000) ++runs;
    EXPECT_EQ(stage, 2);
    preparation->WarmLineShape(0, 1);
}

}  // namespace
