// The driving view guiding a drive on the compiled Monaco map with a route:
// the navigator started with the GPS replaying a tracegen drive, the route
// planned to the drive's end through the planning handler, the view's own
// bars (the status bar switched off), frames on the virtual clock. The
// next-instruction panel shows the manoeuvre's arrow and a distance that
// falls to it, the road-name bar the street the route leads onto; pictures
// along the drive are written beside the tests
// (build/test/tests/screens/guidance-*.png) for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "guidance/InstructionList.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

// From the Fontvieille roundabout up to Boulevard Rainier III and on.
const TPoint KFrom(742550, 4373850), KTo(743150, 4374450);

bool PlanTo(TDrivingView& aRun, const TPoint& aFrom, const TPoint& aTo) {
    CGameEnvironment& env = aRun.Environment();
    TRoutePlace a, b;
    if (PlaceOnNearestRoad(*env.GetMapData(), aFrom, 500, a) != 0) return false;
    if (PlaceOnNearestRoad(*env.GetMapData(), aTo, 500, b) != 0) return false;
    if (env.GetPlanningHandler()->PlanRoute(a, b, 0, 0, 1) != 1) return false;
    CRouteBuilder* builder = env.GetRouteBuilder();
    for (int32_t k = 0; k < 400 && (builder->IsActive() || builder->StepNumber() != 0); ++k) aRun.Frames(1);
    return env.HasRouteWithInstructions();
}

TEST(GuidanceFrames, LookAt) {
    const std::string nmea = MonacoDrive(KFrom, KTo, 36);
    ASSERT_FALSE(nmea.empty());
    TRunOptions options;
    options.iMonaco = true;
    options.iNmea = nmea;
    options.iFeatures = {{158, 0}};
    options.iWords = {{659, 0}, {812, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    run.Frames(5);
    ASSERT_TRUE(PlanTo(run, KFrom, KTo));
    {
        TGuidanceFacts f = run.View().GatherGuidanceFacts();
        f.iFixValid = 1;
        f.iFollowing = 1;
        f.iInstructionIndex = 2;
        f.iInstruction.iType = 23;
        f.iInstruction.iSector = 2;
        f.iDistance = 250;
        run.View().SetGuidanceFacts(&f);
        run.Frames(30);
        run.WritePicture("guidance-fixed");
        run.Environment().SetMapHidingRequest(1, 0);
        run.Frames(10);
        run.WritePicture("guidance-hidden");
        run.Environment().SetMapHidingRequest(0, 0);
        run.View().SetGuidanceFacts(nullptr);
    }
    for (int32_t frame = 1; frame <= 300; ++frame) {
        run.Frames(1);
        if (frame % 100 == 0) {
            const TGuidanceFacts f = run.View().GatherGuidanceFacts();
            std::printf("frame %d: instruction %d type %d distance %d road '%s'\n", int(frame), int(f.iInstructionIndex),
                        int(f.iInstruction.iType), int(f.iDistance), Tbuf<256>(run.View().RoadNameText()).PtrZ());
            run.WritePicture("guidance-" + std::to_string(frame));
        }
    }
}

}  // namespace
