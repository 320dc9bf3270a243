// The arrows of the driving view's instruction display on a route planned
// on the compiled Monaco map through the Fontvieille roundabout: every
// instruction's arrow is the one the guidance icon lookup gives for the
// map's traffic side, and on a walking route a roundabout marked as walked
// against the traffic shows the other side's picture.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "guidance/InstructionIcon.h"
#include "guidance/InstructionList.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

TEST(InstructionArrows, TheLookupsPicturesOnAMonacoRoute) {
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameEnvironment& env = run.Environment();
    // From west of the Fontvieille roundabout up to Boulevard Rainier III.
    TRoutePlace a, b;
    ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), TPoint(742300, 4373800), 500, a), 0);
    ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), TPoint(743150, 4374450), 500, b), 0);
    ASSERT_EQ(env.GetPlanningHandler()->PlanRoute(a, b, 0, 0, 1), 1);
    CRouteBuilder* builder = env.GetRouteBuilder();
    for (int32_t k = 0; k < 400 && (builder->IsActive() || builder->StepNumber() != 0); ++k) run.Frames(1);
    ASSERT_TRUE(env.HasRouteWithInstructions());
    CInstructions* list = env.GetInstructions();
    CRoute* route = env.GetRoute();
    ASSERT_TRUE(list && route);

    TGuidanceIconLookup plain;  // the table alone, without the route
    int32_t roundabout = -1, arrows = 0;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TInstruction& instruction = list->GetInstruction(i);
        SCOPED_TRACE(testing::Message() << "instruction " << i << " type " << int(instruction.iType));
        const TRouteNodeInfo& node = route->Node(std::min(instruction.iNodeIndex, route->NodeCount() - 1));
        const int32_t left = env.GetMapData()->IsLeftHandTraffic(TPoint(node.iX, node.iY));
        int32_t set = -1, frame = -1, wantSet = -1, wantFrame = -1;
        const int32_t shown = run.View().GetInstructionIcon(instruction, left, set, frame);
        EXPECT_EQ(shown, plain.InstructionIcon(instruction, wantSet, wantFrame, left));
        EXPECT_EQ(set, wantSet);
        EXPECT_EQ(frame, wantFrame);
        arrows += shown;
        if (instruction.iType >= 20 && instruction.iType <= 26 && roundabout < 0) roundabout = i;
    }
    EXPECT_GT(arrows, 1);
    ASSERT_GE(roundabout, 0) << "the route goes round the roundabout";

    // Walked against the traffic: the other side's picture of the same exit.
    const TInstruction& instruction = list->GetInstruction(roundabout);
    int32_t set = -1, frame = -1;
    ASSERT_EQ(run.View().GetInstructionIcon(instruction, 0, set, frame), 1);
    const int32_t rightHand = frame;
    const int32_t routeType = route->Settings()->RouteType();
    auto& node = const_cast<TRouteNodeInfo&>(route->Node(instruction.iNodeIndex));
    const uint8_t flags = node.iFlags;
    node.iFlags |= TGuidanceIconLookup::KAgainstSideNode;
    route->Settings()->SetRouteType(TGuidanceIconLookup::KWalkingRoute);
    ASSERT_EQ(run.View().GetInstructionIcon(instruction, 0, set, frame), 1);
    int32_t leftSet = -1, leftFrame = -1;
    plain.InstructionIcon(instruction, leftSet, leftFrame, 1);
    EXPECT_EQ(frame, leftFrame);
    if (instruction.iSector != 4) EXPECT_NE(frame, rightHand);
    node.iFlags = flags;
    route->Settings()->SetRouteType(routeType);
}

}  // namespace
