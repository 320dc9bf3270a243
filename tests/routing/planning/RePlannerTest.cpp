// The better-route decisions made by the re-planner on a drawn map: the car
// follows a detour that an avoidance forced, the avoidance goes, and the
// re-planner's check finds the direct road. What happens to the waiting
// route depends on the re-planning preference, the saving and the driver's
// answer: applied, asked, or kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "routing/RouteRePlanner.h"
#include "routing/route/Route.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/planning/PlanningTestSupport.h"
#include "tools/planrun/PlanRun.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace re_planner_test {

namespace {

using planrun::CPlanRunEnvironment;

// The lead-in r-s, the direct road s-t, a short detour s-u-v-t and a long
// one s-u-w-x-v-t.
const char* const KGrid = R"(
r-------s-------t
        |       |
        u-------v
        |       |
        w-------x
)";
const char* const KWays =
    "rs residential\nst residential\nsu residential\nuv residential\nvt residential\n"
    "uw residential\nwx residential\nxv residential\n";

TEST(RePlanner, TheBetterRouteIsAppliedAskedForOrKept) {
    struct TCase {
        const char* iWhat;
        int32_t iGridMetres;
        bool iLongDetour;
        int32_t iPreference;  // 0 apply, 1 ask
        int32_t iAnswer;      // -1 none, 0 keep, 1 take
        int32_t iSavingLow, iSavingHigh;  // the band the saving must fall in
        bool iApplied;
        bool iAsked;
        int32_t iSecondsToManoeuvre = 1 << 20;  // as the tracker reckons them
    };
    const TCase KCases[] = {
        {"automatic, under 120 s", 100, false, 0, -1, 1, 119, false, false},
        {"automatic, over 120 s", 300, false, 0, -1, 120, 239, true, false},
        {"asking, under 240 s", 300, false, 1, -1, 120, 239, false, false},
        {"asking, taken", 300, true, 1, 1, 240, 100000, true, true},
        {"asking, kept", 300, true, 1, 0, 240, 100000, false, true},
        {"asking, no answer", 300, true, 1, -1, 240, 100000, false, true},
        // Standing, the car comes no nearer the manoeuvre that its seconds
        // (reckoned at walking pace) put close: the question is not held.
        {"asking, standing 10 s before a manoeuvre", 300, true, 1, 1, 240, 100000, true, true, 10},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iWhat);
        platform::TVirtualClock clock(1000000);
        platform::SetClock(&clock);
        mapwriter::TFixtureOptions options;
        options.iGridMetres = c.iGridMetres;
        test::TFixtureMapData map(KGrid, KWays, options);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        auto point = [&](char aLetter) { return planningtest::LetterPoint(map, aLetter); };
        CPlanRunEnvironment env;
        std::string error;
        ASSERT_EQ(env.Open(map.OsPath(), error), 0) << error;
        env.SetPreference(c.iPreference);
        env.EnableFeature(145);  // the builder tells the re-planner of its routes
        env.EnableFeature(221);  // re-planning without a traffic service
        planningtest::TQuestion question;
        env.RePlanner()->Warner().SetQuestion(&question);
        // The detour: the direct road (and for the long one u-v) avoided.
        const int32_t direct[2] = {map.NodeId('s'), map.NodeId('t')};
        const int32_t middle[2] = {map.NodeId('u'), map.NodeId('v')};
        const int32_t first = env.Avoid()->AddNodePath(direct, 2, 0, 2, 0);
        const int32_t second = c.iLongDetour ? env.Avoid()->AddNodePath(middle, 2, 0, 2, 0) : -1;
        env.PutVehicleAt(point('r'));
        env.Handler().PlanToDestination(planningtest::NodePlace(map, 't'));
        env.RunUntilIdle();
        const int32_t detourNodes = c.iLongDetour ? 7 : 5;
        ASSERT_EQ(env.Route()->NodeCount(), detourNodes);
        env.Avoid()->Remove(uint16_t(first));
        if (second >= 0) env.Avoid()->Remove(uint16_t(second));
        // The car on the lead-in, on the route.
        const TPoint r = point('r'), s = point('s');
        env.PutVehicleAt(TPoint((r.x + s.x) / 2, (r.y + s.y) / 2));
        ASSERT_EQ(env.Vehicle().iOnRoute, 1);
        ASSERT_EQ(env.Vehicle().iSpeed, 0);
        env.Vehicle().iSecondsToManoeuvre = c.iSecondsToManoeuvre;

        env.RePlanner()->CheckNow();
        int32_t saving = -1;
        for (int32_t pass = 0; pass < 2000; ++pass) {
            env.Scheduler().RunPass();
            CRouteBuilder& builder = env.Builder();
            if (builder.StepNumber() == 16 && saving < 0)
                saving = builder.Request().iOldRemainingSeconds - builder.NewRemainingSeconds();
            if (c.iAnswer >= 0 && env.RePlanner()->Warner().StepNumber() == 3) env.RePlanner()->Warner().Answer(c.iAnswer);
            if (env.RePlanner()->ChecksStarted() > 0 && builder.StepNumber() == 0 && !builder.IsActive()) break;
            clock.Advance(200);
        }
        EXPECT_EQ(env.RePlanner()->ChecksStarted(), 1);
        EXPECT_GE(saving, c.iSavingLow);
        EXPECT_LE(saving, c.iSavingHigh);
        EXPECT_EQ(env.Route()->NodeCount(), c.iApplied ? 3 : detourNodes);
        const std::vector<int32_t> kinds = env.Events().RunKinds();
        ASSERT_EQ(kinds.size(), 2u);
        EXPECT_EQ(kinds[1], EPlanBetterRoute);
        EXPECT_EQ(env.Events().Milestones(2), c.iApplied ? "0,7,4,5,8,9,10" : "0,7,4,13");
        EXPECT_EQ(question.iQuestions, c.iAsked ? 1 : 0);
        if (c.iAsked) EXPECT_NE(question.iShown.find("StrContinuousReplanQuickMessageNewRoute"), std::string::npos);
        // Unanswered, the question closes by itself.
        EXPECT_EQ(question.iClosed, c.iAsked && c.iAnswer < 0 ? 1 : 0);
        // A route kept: the next check in 150 s.
        if (!c.iApplied) EXPECT_NEAR(env.RePlanner()->NextCheck() - clock.NowMs(), 150000, 1000);
        platform::SetClock(nullptr);
    }
}

}  // namespace

namespace {

// Whether a waiting route has anything to offer: one that takes the current
// route's remaining roads past the vehicle's road is the same way on; one
// that only meets them again for the last stretch (both lead to the same
// destination) is another way.
TEST(RePlanner, ANewRouteEndsAlikeOnlyWhenItTakesTheRemainingRoads) {
    struct TCase {
        const char* iWhat;
        std::vector<int32_t> iCurrent, iNew;
        int32_t iAlike;
    };
    const TCase KCases[] = {
        {"the rest of the route, from the vehicle's road", {1, 2, 3, 4, 5}, {9, 3, 4, 5}, 1},
        {"the whole route again", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 1},
        {"a detour that rejoins for the last two roads", {1, 2, 3, 4, 5}, {2, 7, 8, 4, 5}, 0},
        {"another last road", {1, 2, 3, 4, 5}, {3, 4, 6}, 0},
        {"longer than the route", {3, 4, 5}, {1, 2, 3, 4, 5}, 0},
        {"a single road", {1, 2}, {2}, 0},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iWhat);
        auto roads = [](const std::vector<int32_t>& aNodes) {
            std::vector<TRoadID> ids;
            for (int32_t node : aNodes) ids.push_back(MakeRoadID(node, 0));
            return CRouteRoads::New(ids.data(), int32_t(ids.size()));
        };
        CRouteRoads* current = roads(c.iCurrent);
        CRouteRoads* next = roads(c.iNew);
        ASSERT_NE(current, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(CRouteRePlanner::EndsAlike(current, next), c.iAlike);
        current->Release();
        next->Release();
    }
    EXPECT_EQ(CRouteRePlanner::EndsAlike(nullptr, nullptr), 0);
}

}  // namespace

}  // namespace re_planner_test
