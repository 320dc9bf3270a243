// The driving view guiding a drive on the compiled Monaco map with a route,
// with the view's own bars: the navigator started with the GPS replaying a
// tracegen drive, the route planned to the drive's end through the planning
// handler, frames on the virtual clock. Pictures of the states the driver
// sees besides plain guidance: the planning progress while the route is
// planned, the map hidden by an outside application's request (the large
// arrow over a sketch of the junction's roads, with the road's name), and the low-coverage notice (written beside
// the tests, build/test/tests/screens/guidance-*.png, for a person to look
// at).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

// From the Fontvieille roundabout up to Boulevard Rainier III and on.
const TPoint KFrom(742550, 4373850), KTo(743150, 4374450);

// The share of the map area in the bars' dark blue (which the fill shades
// from top to bottom), in percent.
int32_t BarShare(TDrivingView& aRun) {
    const TRect map = aRun.View().GetHotspot(CMovingMapGadget::KMap).Rect();
    const int32_t stride = aRun.Environment().Screen()->Stride() / 2;
    int64_t dark = 0, all = 0;
    for (int32_t y = map.top; y < map.bottom; ++y)
        for (int32_t x = map.left; x < map.right; ++x) {
            const uint16_t p = aRun.Pixels()[y * stride + x];
            const int32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            dark += r < 6 && g < 12 && b > r + 4;
            ++all;
        }
    return int32_t(dark * 100 / std::max<int64_t>(all, 1));
}

// Pixels of the map area in the junction sketch's dark red (the border of
// its route arrow); neither the manoeuvre's arrow picture nor the bars'
// colours have any.
int32_t DarkRedPixels(TDrivingView& aRun) {
    const TRect map = aRun.View().GetHotspot(CMovingMapGadget::KMap).Rect();
    const int32_t stride = aRun.Environment().Screen()->Stride() / 2;
    int32_t red = 0;
    for (int32_t y = map.top; y < map.bottom; ++y)
        for (int32_t x = map.left; x < map.right; ++x) {
            const uint16_t p = aRun.Pixels()[y * stride + x];
            const int32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            red += r >= 12 && g < 8 && b < 6;
        }
    return red;
}

TEST(GuidanceFrames, PlanningMapHiddenAndLowCoverage) {
    const std::string nmea = MonacoDrive(KFrom, KTo, 36);
    ASSERT_FALSE(nmea.empty());
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = nmea;
    options.iFeatures = {{158, 0}};
    options.iWords = {{659, 0}, {812, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameEnvironment& env = run.Environment();
    CGpsTracker* tracker = env.GetGpsTracker();
    for (int32_t k = 0; k < 200 && !(tracker->HasValidFix() && tracker->IsOnRoad()); ++k) run.Frames(1);
    ASSERT_TRUE(tracker->IsOnRoad());
    // Planning: the route bar shows the progress while the route is planned.
    TRoutePlace a, b;
    ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), tracker->GetMatchedPosition(), 500, a), 0);
    ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), KTo, 500, b), 0);
    ASSERT_EQ(env.GetPlanningHandler()->PlanRoute(a, b, 0, 0, 1), 1);
    int32_t planningFrames = 0;
    CRouteBuilder* builder = env.GetRouteBuilder();
    for (int32_t k = 0; k < 400 && (builder->IsActive() || builder->StepNumber() != 0); ++k) {
        TTextLog log(*env.Screen());
        run.Frames(1);
        // Drawn while planning: the progress's texts in the route bar, not
        // the fields (the speed's unit).
        if (!run.View().PlanningShown() || log.Joined().empty() || log.Joined().find("km/h") != std::string::npos) continue;
        if (planningFrames++ == 0) run.WritePicture("guidance-planning");
    }
    EXPECT_GT(planningFrames, 0) << "the progress was shown while planning";
    ASSERT_TRUE(env.HasRouteWithInstructions());
    // As the route status screen's closing over the view leaves it.
    if (tracker->GetRouteState() == 1) tracker->SetRouteState(2);
    int32_t guided = 0;
    for (int32_t k = 0; k < 200; ++k) {
        run.Frames(1);
        guided += run.View().FollowingRoute();
    }
    ASSERT_GT(guided, 100) << "the route is followed";
    run.WritePicture("guidance-following");
    // The map hidden: the arrow of the manoeuvre and the road's name in
    // the map area's place, on the bars' colour.
    env.SetMapHidingRequest(1, 0);
    run.Frames(10);
    EXPECT_TRUE(run.View().IsMapHidden());
    EXPECT_GT(BarShare(run), 60);
    EXPECT_GT(run.View().RoadNameText().Length(), 0);
    // A turn shows the junction's roads sketched under its arrow.
    EXPECT_GT(DarkRedPixels(run), 100) << "the junction sketch under the arrow";
    run.WritePicture("guidance-hidden");
    // A U-turn's arrow stands alone, without the roads.
    {
        TGuidanceFacts facts = run.View().GatherGuidanceFacts();
        ASSERT_GE(facts.iInstructionIndex, 0);
        facts.iInstruction.iType = 11;
        run.View().SetGuidanceFacts(&facts);
        run.View().Invalidate();
        run.Frames(1);
        EXPECT_EQ(DarkRedPixels(run), 0);
        EXPECT_GT(BarShare(run), 60);
        run.WritePicture("guidance-hidden-u-turn");
        run.View().SetGuidanceFacts(nullptr);
    }
    env.SetMapHidingRequest(0, 0);
    run.Frames(10);
    EXPECT_FALSE(run.View().IsMapHidden());
    EXPECT_LT(BarShare(run), 20);
    // Low coverage: the matcher's report of the vehicle off the roads for
    // more than 10 s with a low-coverage road nearest (the compiled maps
    // carry no such roads, so the report is given over the drive's own
    // facts): the notice in the instruction panel, steady after its 3 s of
    // blinking.
    TGuidanceFacts facts = run.View().GatherGuidanceFacts();
    facts.iMatched = 0;
    facts.iSecondsMatchLost = 11;
    facts.iLowCoverageRoad = 1;
    run.View().SetGuidanceFacts(&facts);
    run.Frames(80);
    EXPECT_EQ(run.View().LowCoverageState(), 2);
    run.WritePicture("guidance-low-coverage");
    run.View().SetGuidanceFacts(nullptr);
    CMovingMapGadget::LowCoverageFlag() = 0;
}

}  // namespace
