// The building driver: the progress a build reports slice by slice and its
// result, the planning step's budgeted view of it, the arrival it ends
// with, moving the result into the current route's list, and bad input (a
// route too short to build, a route whose lines the map does not have, a
// build cancelled half way, memory running out) with nothing left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "platform/Clock.h"
#include "tests/guidance/ChainMap.h"
#include "tests/guidance/GuidanceTestSupport.h"
#include "tests/support/Harness.h"

namespace {

using test::Manoeuvre;
using test::StraightNodes;
using test::TNodeChain;

const TPoint KMonaco(742000, 4373500);

class InstructionBuild : public testing::Test {
protected:
    InstructionBuild() : iMap("\n a b\n", "ab residential\n") {}
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    CData& Map() { return iMap.Data(); }
    test::TFixtureMapData iMap;
};

// n plain nodes (single carriageway) of one named road: every pass goes
// through them in slices of 32 nodes.
std::vector<TRouteNodeInfo> NamedRoad(int32_t aCount) {
    std::vector<TRouteNodeInfo> nodes = StraightNodes(aCount, KMonaco, 100, 0x26);
    char* name = new char[10];  // shared by the nodes, freed by the route
    std::strcpy(name, "Long Road");
    for (TRouteNodeInfo& n : nodes) n.iStreetName = name;
    return nodes;
}

// Steps a begun build to its end: the progress after each slice.
std::string Progress(CInstructionBuilder& aBuilder, int32_t& aResult) {
    std::ostringstream out;
    int32_t progress = -1;
    do {
        aResult = aBuilder.StepBuild(progress);
        out << (out.tellp() > 0 ? " " : "") << progress;
    } while (aResult == 0);
    return out.str();
}

TEST_F(InstructionBuild, ProgressRunsThroughBothPassesToOneHundred) {
    // 100 nodes: the instruction pass stops after 32, 64 and 96 nodes (0 to
    // 50), the road-information pass after 32, 64 and 96 (50 to 100).
    TNodeChain route;
    route.SetNodes(NamedRoad(100));
    CInstructionBuilder builder;
    test::TChainMap chainMap(Map(), route);
    builder.Bind(route, chainMap);
    ASSERT_EQ(builder.BeginBuild(nullptr, nullptr, 0), 0);
    EXPECT_EQ(builder.Count(), 1);  // the start
    EXPECT_TRUE(builder.IsBuilding());
    int32_t result = 0;
    EXPECT_EQ(Progress(builder, result), "16 32 48 66 82 98 100");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(builder.IsDone());
    ASSERT_EQ(builder.Count(), 2);
    const TInstruction& start = builder.GetInstruction(0);
    EXPECT_EQ(start.iType, KPhraseDepart);
    EXPECT_EQ(start.iArea, TRect(KMonaco.x, KMonaco.y, KMonaco.x, KMonaco.y));
    const TInstruction& arrival = builder.GetInstruction(1);
    EXPECT_EQ(arrival.iType, KPhraseArrive);
    EXPECT_EQ(arrival.iNodeIndex, 99);
    EXPECT_EQ(arrival.iEndNodeIndex, 99);
    EXPECT_EQ(arrival.iRoadNodeIndex, 98);
    // A short route is built in one slice.
    route.SetNodes(NamedRoad(20));
    ASSERT_EQ(builder.BeginBuild(nullptr, nullptr, 0), 0);
    EXPECT_EQ(Progress(builder, result), "100");
}

// A clock that moves 10 ms whenever it is read.
class TTickingClock : public platform::IClock {
public:
    int64_t NowMs() override { return iNow += 10; }
    void SleepMs(int32_t aMs) override { iNow += aMs; }
    int64_t iNow = 0;
};

class TProgressLog : public MInstructionProgress {
public:
    void InstructionProgress(int32_t aPercent) override { iLog += (iLog.empty() ? "" : " ") + std::to_string(aPercent); }
    std::string iLog;
};

TEST_F(InstructionBuild, PlanningStepRunsSlicesWithinItsBudget) {
    TNodeChain route;
    route.SetNodes(NamedRoad(100));
    TTickingClock clock;
    platform::SetClock(&clock);
    CInstructionBuilder builder;
    TInstructionBuild build(builder);
    test::TChainMap chainMap(Map(), route);
    ASSERT_EQ(build.Start(route, chainMap, 0), 0);
    TProgressLog log;
    std::string slices;
    int32_t r;
    do {
        int32_t taken = 0;
        r = build.Step(25, &log, &taken);  // the clock moves 10 ms per reading: 3 slices fit
        slices += std::to_string(taken);
    } while (r == 0);
    platform::SetClock(nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(slices, "331");
    EXPECT_EQ(log.iLog, "48 98 100");
    EXPECT_EQ(builder.Count(), 2);
}

TEST_F(InstructionBuild, ArrivalByDestinationSideAndTravelMode) {
    const struct {
        int32_t iTravelMode;
        bool iLastRoadClosed;
        int32_t iSide;
        uint8_t iType;
        int32_t iNear;
        uint8_t iFlags;
    } KCases[] = {
        {0, false, -1, KPhraseArrive, 200, 0},
        {0, false, 0, KPhraseArriveRight, 200, 0},
        {0, false, 1, KPhraseArriveLeft, 200, 0},
        {3, false, -1, KPhraseArrive, 50, KInstructionOnFoot},  // walking
        {0, true, -1, KPhraseArrive, 50, KInstructionOnFoot},   // the last road is closed to cars
        {4, true, 0, KPhraseArriveRight, 50, KInstructionOnFoot},
    };
    for (const auto& c : KCases) {
        std::vector<TRouteNodeInfo> nodes = StraightNodes(10, KMonaco, 100);
        if (c.iLastRoadClosed) nodes[8].iLineFlags = 0x18;
        TNodeChain route;
        route.SetNodes(nodes);
        route.SetDestinationSideForTests(c.iSide);
        CRouteSettings settings(&Map());
        settings.SetRouteType(c.iTravelMode);
        route.SetSettings(&settings);
        CInstructions list;
        test::TChainMap chainMap(Map(), route);
        test::BuildList(list, route, chainMap, {});
        ASSERT_EQ(list.Count(), 2);
        const TInstruction& arrival = list.GetInstruction(1);
        EXPECT_EQ(arrival.iType, c.iType) << c.iTravelMode << " " << c.iSide;
        EXPECT_EQ(arrival.iNearPhrase, c.iType);
        EXPECT_EQ(arrival.iNearDistance, c.iNear) << c.iTravelMode << " " << c.iLastRoadClosed;
        EXPECT_EQ(arrival.iFinalDistance, 30);
        EXPECT_EQ(arrival.iFarPhrase, KPhraseNone);
        EXPECT_EQ(arrival.iFlags, c.iFlags) << c.iTravelMode << " " << c.iLastRoadClosed;
        route.SetSettings(nullptr);
    }
}

TEST_F(InstructionBuild, TakeFromMovesTheArraysAndLearnsBytesPerNode) {
    TNodeChain route;
    route.SetNodes(StraightNodes(50, KMonaco, 100));
    CInstructionBuilder builder;
    test::TChainMap chainMap(Map(), route);
    builder.Bind(route, chainMap);
    ASSERT_EQ(builder.BeginBuild(nullptr, nullptr, 3), 0);
    int32_t result = 0;
    Progress(builder, result);
    ASSERT_EQ(result, 1);
    TRoadInfo place;
    place.iKind = TRoadInfo::EPlace;
    ASSERT_EQ(AppendRoadInfo(place, "Northtown", builder.RoadInfos()), 0);
    CInstructions list;
    EXPECT_EQ(list.BytesPerNode(), 70);
    list.TakeFrom(builder, route);
    EXPECT_EQ(builder.Count(), 0);
    EXPECT_EQ(builder.RoadInfoCount(), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.RoadInfoCount(), 1);
    EXPECT_EQ(list.UnitMode(), 3);
    EXPECT_EQ(list.Route(), &route);
    EXPECT_EQ(list.NodeCount(), 50);
    const uint32_t bytes = uint32_t(route.EstimateMemory()) + 24 + 2 * 48 + 9 + 8;
    EXPECT_EQ(list.BytesPerNode(), int32_t((bytes / 50 + 70) / 2));
    std::string name;
    list.GetRoadInfoPlaceName(0, name);
    EXPECT_EQ(name, "Northtown");
}

TEST_F(InstructionBuild, ARouteTooShortIsRefusedAndLeavesNothing) {
    for (int32_t count : {0, 1}) {
        TNodeChain route;
        route.SetNodes(StraightNodes(count, KMonaco, 100));
        CInstructionBuilder builder;
        TInstructionBuild build(builder);
        test::TChainMap chainMap(Map(), route);
        EXPECT_EQ(build.Start(route, chainMap, 0), KErrNotFound) << count;
        EXPECT_EQ(builder.Count(), 0);
        int32_t progress = 0;
        EXPECT_EQ(builder.StepBuild(progress), KErrNotFound);
        EXPECT_EQ(builder.Workspace().HeldGroups(), 0);
    }
}

TEST_F(InstructionBuild, ACancelledBuildGivesBackItsWorkBuffers) {
    TNodeChain route;
    route.SetNodes(NamedRoad(100));
    CInstructionBuilder builder;
    TInstructionBuild build(builder);
    test::TChainMap chainMap(Map(), route);
    ASSERT_EQ(build.Start(route, chainMap, 0), 0);
    EXPECT_EQ(builder.Workspace().HeldGroups(), 7);
    ASSERT_NE(builder.Arms(), nullptr);
    int32_t progress = 0;
    ASSERT_EQ(builder.StepBuild(progress), 0);
    EXPECT_EQ(progress, 16);
    build.Cancel();
    EXPECT_EQ(builder.Count(), 0);
    EXPECT_FALSE(builder.IsBuilding());
    EXPECT_EQ(builder.Arms(), nullptr);
    EXPECT_EQ(builder.Workspace().HeldGroups(), 0);
    // A finished build keeps its junction buffers for the next one.
    ASSERT_EQ(build.Start(route, chainMap, 0), 0);
    int32_t result = 0;
    Progress(builder, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(builder.Workspace().HeldGroups(), 7);
    EXPECT_EQ(builder.Arms(), nullptr);
}

TEST_F(InstructionBuild, MemoryRunningOutLeavesTheBuilderCleared) {
    TNodeChain route;
    route.SetNodes(StraightNodes(40, KMonaco, 100));
    CInstructionBuilder builder;
    test::TChainMap chainMap(Map(), route);
    builder.Bind(route, chainMap);
    const int32_t runs = test::ForEachAllocationFailure([&] {
        const int32_t r = builder.BeginBuild(nullptr, nullptr, 0);
        if (r == KErrNoMemory) {
            EXPECT_EQ(builder.Count(), 0);
            EXPECT_EQ(builder.Arms(), nullptr);
            return true;
        }
        EXPECT_EQ(r, 0);
        return false;
    });
    EXPECT_GT(runs, 5);  // the arms, the junction buffers and the start instruction
    // The arrival that cannot be stored fails the step.
    ASSERT_EQ(builder.BeginBuild(nullptr, nullptr, 0), 0);
    while (builder.Count() < builder.Instructions().Capacity()) builder.Instructions().Append(Manoeuvre(5, 3));
    int32_t progress = 0, r;
    {
        test::ScopedAllocFailure fail(1, true);
        while ((r = builder.StepBuild(progress)) == 0) {
        }
    }
    EXPECT_EQ(r, KErrNoMemory);
}

// The list's answers that read the map, on a drawn route: the heading from
// 15 m back to the junction, the rectangle of a manoeuvre with the ramps
// after it, its extent across and along a heading; and the same route read
// with a map that does not have its lines.
TEST(InstructionListOnAMap, ApproachAreaAndExtent) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    // a-b east 100 m; b-c 14 m north-east: the approach to c is taken from
    // 15 m back, on a-b. c-d and d-e are ramps, the first bent at x, which
    // lies north of them all.
    test::TDrawnJunction j(test::Grid({{'a', 0, 20},
                                       {'b', 10, 20},
                                       {'c', 11, 19},
                                       {'x', 16, 6},
                                       {'d', 20, 14},
                                       {'e', 26, 10},
                                       {'f', 40, 10},
                                       {'Y', 40, 30},
                                       {'Z', 42, 30}}),
                           "ab residential\nbc residential\ncxd " + test::RoadTags(4, -1, true) + "\nd" +
                               std::string("e ") + test::RoadTags(4, -1, true) + "\nef residential\n" +
                               "YZ connector residential\n",
                           options);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("abcdef"), 0);
    CInstructions list;
    TInstruction turn = Manoeuvre(5, 2, 2);
    const TRouteNodeInfo& c = j.Route().Node(2);
    turn.iArea = TRect(c.iX, c.iY, c.iX, c.iY);
    test::BuildList(list, j.Route(), j.Map(), {turn});
    ASSERT_EQ(list.Count(), 3);
    const TPoint a(j.Route().Node(0).iX, j.Route().Node(0).iY);
    const TPoint cPoint(c.iX, c.iY);
    EXPECT_EQ(list.GetApproachHeading(1), MapBearing(a, cPoint));
    EXPECT_NE(list.GetApproachHeading(1), j.Route().Node(1).iHeadingOut);
    // A roundabout exit is approached with the heading of the road reaching it.
    list.GetInstruction(1).iType = 22;
    EXPECT_EQ(list.GetApproachHeading(1), j.Route().Node(1).iHeadingOut);
    list.GetInstruction(1).iType = 5;
    EXPECT_EQ(list.GetApproachHeading(0), j.Route().Node(0).iHeadingIn);
    // A shape that cannot be held gives the heading with which the route
    // reaches the junction along its last line (taken from the map when the
    // route was built), never that of a walk stopped half-way.
    {
        const int32_t walked = list.GetApproachHeading(1);
        const int64_t before = AllocationCount();
        ASSERT_EQ(list.GetApproachHeading(1), walked);
        const int64_t allocations = AllocationCount() - before;
        ASSERT_GE(allocations, 2);  // the shapes of b-c and a-b
        int32_t fellBack = 0;
        for (int32_t n = 1; n <= allocations; ++n) {
            test::ScopedAllocFailure failure(n);
            const int32_t heading = list.GetApproachHeading(1);
            if (heading == walked) continue;
            ++fellBack;
            EXPECT_EQ(heading, j.Route().Node(1).iHeadingOut) << "allocation " << n;
        }
        EXPECT_GE(fellBack, 2);
        EXPECT_EQ(list.GetApproachHeading(1), walked);
    }

    TRect area;
    ASSERT_EQ(list.GetInstructionArea(1, area, 0), 0);
    const TPoint x(j.Fixture().Map().iPoints.at('x').first, j.Fixture().Map().iPoints.at('x').second);
    const TPoint e(j.Route().Node(4).iX, j.Route().Node(4).iY);
    const TPoint f(j.Route().Node(5).iX, j.Route().Node(5).iY);
    EXPECT_EQ(area.left, cPoint.x);  // the ramps lie east and north of c (map y grows north)
    EXPECT_EQ(area.top, cPoint.y);
    EXPECT_EQ(area.right, e.x);
    EXPECT_EQ(area.bottom, x.y);      // the bend of the first ramp
    EXPECT_FALSE(area.Contains(f));
    // Extent from c along the heading east: e lies farthest east, x
    // farthest north.
    TPoint extent;
    ASSERT_EQ(list.GetInstructionExtent(1, extent, cPoint, 90, 0), 0);
    EXPECT_NEAR(extent.y, LongitudeToMetres(e.x - cPoint.x, cPoint.y), 3);  // e: farthest east of c
    EXPECT_NEAR(extent.x, (x.y - cPoint.y) * 10 / 9, 3);                  // x: farthest north

    // The same route read with a map that does not have its lines.
    test::TFixtureMapData other("\n p q\n", "pq residential\n");
    ASSERT_TRUE(other.IsOpen());
    CInstructions misread;
    test::BuildList(misread, j.Route(), other.Data(), {turn});
    EXPECT_EQ(misread.GetInstructionArea(1, area, 0), KErrMapRead);
    EXPECT_EQ(misread.GetInstructionExtent(1, extent, cPoint, 90, 0), KErrMapRead);
    EXPECT_EQ(misread.GetApproachHeading(1), j.Route().Node(1).iHeadingOut);  // the fall-back
    TJunctionWorkspace workspace;
    workspace.Bind(&other.Data(), &j.Route());
    TJunctionArm arms[KMaxJunctionArms];
    int32_t end = 2, internal = 0, branching = 0;
    EXPECT_EQ(CollectJunctionArms(workspace, arms, 2, &end, nullptr, &internal, &branching, 0), KErrMapRead);
    EXPECT_EQ(workspace.HeldGroups(), 0);

    // A build's searches run in the builder's buffers and leave them with
    // the builder, whatever the search returns.
    CInstructionBuilder builder;
    for (MGuidanceMap* map : {static_cast<MGuidanceMap*>(&other.Data()), static_cast<MGuidanceMap*>(&j.Map())}) {
        builder.Bind(j.Route(), *map);
        ASSERT_EQ(builder.BeginBuild(nullptr, nullptr, 0), 0);
        end = 2;
        const int32_t r =
            CollectJunctionArms(builder.Workspace(), builder.Arms(), 2, &end, nullptr, &internal, &branching, 0);
        EXPECT_EQ(r, map == &other.Data() ? KErrMapRead : 2);
        EXPECT_EQ(builder.Workspace().HeldGroups(), 7);
    }
}

}  // namespace
