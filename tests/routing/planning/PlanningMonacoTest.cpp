// planrun on Monaco: every plan kind from a table of requests, each run's
// events, and avoiding the stretch ahead, a range and an area of the route.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/geometry/MapDistance.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tools/mapdump/MapDump.h"
#include "tools/planrun/PlanRun.h"

namespace {

class PlanningMonaco : public testing::Test {
protected:
    static void SetUpTestSuite() { iMap = new test::TMonacoMap; }
    static void TearDownTestSuite() {
        delete iMap;
        iMap = nullptr;
    }
    std::string Run(std::vector<std::string> aArgs, int* aExit = nullptr) {
        aArgs.insert(aArgs.begin(), iMap->Folder());
        std::ostringstream out, err;
        const int exit = planrun::Run(aArgs, out, err);
        if (aExit) *aExit = exit;
        return out.str() + err.str();
    }
    static test::TMonacoMap* iMap;
};
test::TMonacoMap* PlanningMonaco::iMap = nullptr;

// The line "run N kind K: ..." of the output without its progress events
// (1 to 3, folded as "1.."), empty when none: how many of those a run sends
// depends on how many time slices the machine needed for it.
std::string RunLine(const std::string& aOutput, int32_t aRun) {
    std::istringstream in(aOutput);
    std::string line;
    const std::string head = "run " + std::to_string(aRun) + " kind ";
    while (std::getline(in, line)) {
        if (line.rfind(head, 0) != 0) continue;
        line = line.substr(head.size());
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) return line;
        std::istringstream events(line.substr(colon + 2));
        std::string event, kept;
        while (std::getline(events, event, ',')) {
            const std::string number = event.substr(0, event.find('.'));
            if (number == "1" || number == "2" || number == "3") continue;
            kept += (kept.empty() ? "" : ",") + event;
        }
        return line.substr(0, colon + 2) + kept;
    }
    return std::string();
}

TEST_F(PlanningMonaco, EveryPlanKind) {
    ASSERT_TRUE(iMap->IsOpen()) << iMap->Error();
    // From the Port Hercule quay up to the casino; the car for the re-plan
    // kinds stands on the way, off the route.
    const std::vector<std::string> base = {"--from", "7.4167,43.7311", "--to", "7.4260,43.7400", "--at",
                                           "7.4190,43.7320"};
    struct TCase {
        int32_t iKind;
        std::vector<std::string> iExtra;
        std::vector<std::string> iRuns;  // each run's "K: events"
    };
    const TCase KCases[] = {
        {0, {}, {"0: 0,7,4,5,8,9,10"}},
        {1, {}, {"1: 0,7,4,5,8,9,10"}},
        {2, {}, {"1: 0,7,4,5,8,9,10", "2: 0,16", "3: 0,7,4,5,8,9,10"}},
        {3, {}, {"1: 0,7,4,5,8,9,10", "3: 0,7,4,5,8,9,10"}},
        {4, {}, {"1: 0,7,4,5,8,9,10", "4: 0,7,4,5,8,9,10"}},
        {5, {}, {"1: 0,7,4,5,8,9,10", "5: 0,15"}},
        {6, {"--via", "7.4230,43.7330"}, {"1: 0,7,4,5,8,9,10", "6: 0,7,4,5,8,9,10"}},
        {8, {}, {"1: 0,7,4,5,8,9,10", "8: 0,7,4,5,8,9,10"}},
        {9, {}, {"1: 0,7,4,5,8,9,10", "9: 0,7,4,13"}},
        {10, {}, {"1: 0,7,4,5,8,9,10", "10: 0,7,4,13"}},
        {11, {}, {"1: 0,7,4,5,8,9,10", "11: 0,7,4,5,8,9,10"}},
        {12, {"--poi", "7.4200,43.7350,fuel"}, {"1: 0,7,4,5,8,9,10", "12: 0,6,7,4,5,8,9,10"}},
        {13, {}, {"1: 0,7,4,5,8,9,10", "13: 0,7,4,5,8,9,10"}},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE("kind " + std::to_string(c.iKind));
        std::vector<std::string> args = base;
        args.push_back("--kind");
        args.push_back(std::to_string(c.iKind));
        args.insert(args.end(), c.iExtra.begin(), c.iExtra.end());
        const std::string out = Run(args);
        for (size_t r = 0; r < c.iRuns.size(); ++r) EXPECT_EQ(RunLine(out, int32_t(r + 1)), c.iRuns[r]) << out;
        EXPECT_EQ(RunLine(out, int32_t(c.iRuns.size() + 1)), "") << out;
        EXPECT_NE(out.find("route nodes "), std::string::npos);
    }
}

// Avoiding the stretch ahead, a range of the route (the road of an
// instruction) and an area around a point half way: each re-plan keeps off
// every avoided line, which the route before used. The route runs 3 km from
// Fontvieille to the east of the casino: the avoided parts have to keep
// 500 m from its destination, so a shorter route leaves no room for them.
TEST_F(PlanningMonaco, AvoidingTheStretchAheadARangeAndAnArea) {
    ASSERT_TRUE(iMap->IsOpen()) << iMap->Error();
    enum EHow { EAhead, ERange, EArea };
    struct TCase {
        const char* iWhat;
        EHow iHow;
        int32_t iMetres;  // the instruction's index for a range
    };
    const TCase KCases[] = {
        {"the next 300 m", EAhead, 300},
        {"the next 1,000 m", EAhead, 1000},
        // The fifth instruction's road, 1.2 km in the middle of the route
        // (the first instruction's road holds no place to leave the route:
        // refused).
        {"the road of instruction 4", ERange, 4},
        {"200 m around the middle", EArea, 200},
        {"400 m around the middle", EArea, 400},
    };
    TPoint from, to;
    ASSERT_TRUE(ParsePoint("7.4160,43.7300", from) && ParsePoint("7.4340,43.7450", to));
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iWhat);
        planrun::CPlanRunEnvironment env;
        std::string error;
        ASSERT_EQ(env.Open(iMap->Folder(), error), 0) << error;
        TRoutePlace destination;
        ASSERT_EQ(env.PlaceAt(to, destination), 0);
        env.PutVehicleAt(from);
        env.Handler().PlanToDestination(destination);
        env.RunUntilIdle();
        CRoute& route = *env.Route();
        ASSERT_GE(route.NodeCount(), 20);
        std::vector<uint32_t> before;
        for (int32_t k = 0; k < route.NodeCount(); ++k) before.push_back(route.Node(k).iNodeId);
        // The car at the start, on the route.
        env.PutVehicleAt(from);
        CStandingTracker& car = env.Vehicle();
        car.iOnRoute = 1;
        car.iEndIndex = route.NodeCount() - 1;
        int32_t started = 0;
        switch (c.iHow) {
        case EAhead: started = env.Handler().AvoidPartOfRoute(c.iMetres, 0); break;
        case ERange:
            EXPECT_EQ(env.Handler().AvoidFromInstruction(0, 0), 0);
            EXPECT_EQ(env.Avoid()->EntryCount(), 0);
            started = env.Handler().AvoidFromInstruction(c.iMetres, 0);
            break;
        case EArea: {
            int32_t middle = 0;
            while (middle + 1 < route.NodeCount() && route.Node(middle).iLength < route.GetTotalLength() / 2) ++middle;
            started = env.Handler().AvoidRoad(route.Node(middle).iX, route.Node(middle).iY, c.iMetres, 0);
            break;
        }
        }
        ASSERT_EQ(started, 1);
        env.RunUntilIdle();
        EXPECT_EQ(env.Events().Milestones(2), "0,7,4,5,8,9,10");
        EXPECT_EQ(env.Events().RunKinds(), (std::vector<int32_t>{1, 7}));
        CAvoid& avoid = *env.Avoid();
        EXPECT_EQ(avoid.EntryCount() + avoid.AreaCount(), 1);
        int32_t avoidedBefore = 0, avoidedAfter = 0;
        for (size_t k = 0; k + 1 < before.size(); ++k)
            avoidedBefore += avoid.IsAvoided(int32_t(before[k]), int32_t(before[k + 1]), 0);
        for (int32_t k = 0; k + 1 < route.NodeCount(); ++k)
            avoidedAfter += avoid.IsAvoided(int32_t(route.Node(k).iNodeId), int32_t(route.Node(k + 1).iNodeId), 0);
        EXPECT_GT(avoidedBefore, 0);
        EXPECT_EQ(avoidedAfter, 0);
        // Still to the same destination.
        EXPECT_EQ(route.Node(route.NodeCount() - 1).iNodeId, before.back());
    }
}

// An area that cannot keep 500 m from the destination, however far it
// shrinks, is refused: nothing is planned and the route stays. 200 m around
// a point 360 m west and 610 m south of the destination still meets the
// box around it.
TEST_F(PlanningMonaco, AnAreaTooNearTheDestinationIsRefused) {
    ASSERT_TRUE(iMap->IsOpen()) << iMap->Error();
    int exit = 0;
    const std::string out = Run({"--from", "7.4167,43.7311", "--to", "7.4260,43.7400", "--kind", "7", "--avoid",
                                 "area=7.4215,43.7345,200"},
                                &exit);
    EXPECT_NE(out.find("the avoidance was refused"), std::string::npos) << out;
    EXPECT_EQ(RunLine(out, 1), "1: 0,7,4,5,8,9,10") << out;
    EXPECT_EQ(RunLine(out, 2), "") << out;
    EXPECT_NE(out.find("route nodes "), std::string::npos) << out;
}

}  // namespace
