// The lane-guidance controller's update pass on drawn maps with a route and
// its instructions: the preconditions, the distance gate before the
// manoeuvre, a new reading per instruction, route and approach line, the
// follow-on through two manoeuvres that share a junction view, dismissal,
// and the switches.
#include <gtest/gtest.h>

#include <string>

#include "guidance/lanes/ComplexJunctionRenderer.h"
#include "guidance/lanes/LaneInfoController.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/GuidanceTestSupport.h"
#include "tests/guidance/LaneTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace lane_controller_test {

namespace {

using test::TDrawnJunction;
using test::TLaneTestHost;

const char* KCross = R"(
    n
    |
w---c---e
    |
    s
)";

// A drawn map with a route and its instructions, and the controller on a
// host that drives it.
struct TLaneDrive {
    TLaneDrive(const char* aGrid, const std::string& aWays, const char* aRoute) : iMap(aGrid, aWays) {
        EXPECT_TRUE(iMap.IsOpen()) << iMap.Error();
        if (!iMap.IsOpen()) return;
        EXPECT_EQ(iMap.BuildRoute(aRoute), 0);
        test::BuildInstructions(iMap.Route(), iMap.Map(), iList);
        iHost.iMap = &iMap.Map();
        iHost.iRoute = &iMap.Route();
        iHost.iList = &iList;
    }
    // The instruction whose manoeuvre is at a letter's node.
    int32_t InstructionAt(char aLetter) {
        for (int32_t i = 1; i < iList.Count(); ++i)
            if (iMap.Route().Node(iList.GetInstruction(i).iNodeIndex).iNodeId == uint32_t(iMap.NodeId(aLetter))) return i;
        ADD_FAILURE() << "no instruction at " << aLetter;
        return -1;
    }
    void Pass(int32_t aInstruction, int32_t aDistance) {
        iHost.iInstruction = aInstruction;
        iHost.iDistance = aDistance;
        iController.Update();
    }
    TDrawnJunction iMap;
    CInstructions iList;
    TLaneTestHost iHost;
    CLaneInfoController iController{iHost};
};

const std::string KCrossWays =
    "sc primary oneway turn:lanes=left|through|through;right\nwc primary\nce primary\ncn primary\n";

TEST(LaneController, LanesFromTheNearDistanceOnAndTheRightOnesRecommended) {
    TLaneDrive drive(KCross, KCrossWays, "sce");
    const int32_t turn = drive.InstructionAt('c');
    ASSERT_GT(turn, 0);
    ASSERT_TRUE(drive.iController.IsComplexJunctionViewAvailable()) << "the demo data's junction pack";
    ASSERT_TRUE(drive.iController.ShouldUpdate());
    const int32_t near = drive.iList.GetInstruction(turn).iNearDistance;
    ASSERT_GT(near, 0);
    // Farther than the near announcement and 20 m: nothing.
    drive.Pass(turn, near + 21);
    EXPECT_FALSE(drive.iController.IsLanesShown());
    drive.Pass(turn, near + 20);
    EXPECT_TRUE(drive.iController.IsLanesShown());
    ASSERT_EQ(drive.iController.LaneCount(), 3);
    EXPECT_EQ(drive.iController.FirstLanes()[2].iRecommended, 4u) << "the right turn's lane";
    EXPECT_EQ(drive.iController.FirstLanes()[0].iRecommended, 0u);
    EXPECT_FALSE(drive.iController.AllLanesRecommended());
    EXPECT_TRUE(drive.iController.ShouldShowLanePanel());
    EXPECT_FALSE(drive.iController.IsJunctionViewShown()) << "the map names no view";
    // Nearer: the same reading stays.
    drive.Pass(turn, 40);
    EXPECT_TRUE(drive.iController.IsLanesShown());
    EXPECT_EQ(drive.iController.DistanceToManoeuvre(), 40);

    // A near distance of 0 shows the lanes at any distance.
    drive.iList.GetInstruction(turn).iNearDistance = 0;
    drive.Pass(turn, 5000);
    EXPECT_TRUE(drive.iController.IsLanesShown());
}

TEST(LaneController, EveryPreconditionTurnsLaneGuidanceOff) {
    struct TCase {
        const char* iWhat;
        void (*iBreak)(TLaneDrive&);
    } cases[] = {
        {"not on a road", [](TLaneDrive& d) { d.iHost.iMatched = 0; }},
        {"not following the route", [](TLaneDrive& d) { d.iHost.iFollowing = 0; }},
        {"walking", [](TLaneDrive& d) { d.iMap.Settings().SetRouteType(3); }},
        {"no current instruction", [](TLaneDrive& d) { d.iHost.iInstruction = -1; }},
        {"the arrival", [](TLaneDrive& d) { d.iHost.iInstruction = d.iList.Count() - 1; }},
        {"no map", [](TLaneDrive& d) { d.iHost.iMap = nullptr; }},
    };
    for (const TCase& c : cases) {
        TLaneDrive drive(KCross, KCrossWays, "sce");
        const int32_t turn = drive.InstructionAt('c');
        drive.Pass(turn, 30);
        ASSERT_TRUE(drive.iController.IsLanesShown()) << c.iWhat;
        c.iBreak(drive);
        drive.iController.Update();
        EXPECT_FALSE(drive.iController.IsLanesShown()) << c.iWhat;
    }
}

TEST(LaneController, NoConnectionThatFollowsTheRouteShowsNothing) {
    // A U-turn-less junction driven where no lane goes: every lane counts
    // as recommended, and neither the panel nor a view is shown.
    TLaneDrive drive(KCross, "sc primary oneway turn:lanes=through|through\nwc primary\nce primary\ncn primary\n", "scw");
    const int32_t turn = drive.InstructionAt('c');
    drive.Pass(turn, 30);
    EXPECT_TRUE(drive.iController.IsLanesShown());
    EXPECT_TRUE(drive.iController.AllLanesRecommended());
    EXPECT_FALSE(drive.iController.ShouldShowLanePanel());
    EXPECT_FALSE(drive.iController.ShouldShowJunctionView());
}

TEST(LaneController, SwitchesAndFeatures) {
    TLaneDrive drive(KCross, KCrossWays, "sce");
    CLaneInfoController& c = drive.iController;
    c.Disable();
    EXPECT_EQ(drive.iHost.iWords[KWordJunctionViews], 0);
    c.Enable();
    EXPECT_EQ(c.IsEnabled(), 1);
    c.DisableLaneInfo();
    EXPECT_EQ(c.IsLaneInfoEnabled(), 0);
    drive.Pass(drive.InstructionAt('c'), 30);
    EXPECT_FALSE(c.ShouldShowLanePanel()) << "the panel switched off";
    c.EnableLaneInfo();
    EXPECT_TRUE(c.ShouldShowLanePanel());
    // Feature 129 off, 130 on but views off: no update pass.
    drive.iHost.iFeatures[129] = 0;
    c.Disable();
    EXPECT_FALSE(c.ShouldUpdate());
    c.Enable();
    EXPECT_TRUE(c.ShouldUpdate());
    // Without the junction pack nothing is available.
    TLaneDrive bare(KCross, KCrossWays, "sce");
    bare.iHost.iPackFolder = "/nonexistent/";
    EXPECT_FALSE(bare.iController.IsComplexJunctionViewAvailable());
    EXPECT_FALSE(bare.iController.ShouldUpdate());
}

// Two manoeuvres 200 m apart: a right turn at b, a left turn at c. Their
// roads carry junction views.
const char* KTwoTurns = R"(
      f
      |
x-b-c-h
  |
  |
  s
)";

std::string TwoTurnWays(int32_t aSecondView) {
    return "sb primary oneway turn:lanes=through|right junction_view=1,7\n"
           "bc primary oneway turn:lanes=left|through junction_view=2," +
           std::to_string(aSecondView) + "\nxb primary\ncf primary\nch primary\n";
}

TEST(LaneController, AFollowOnKeepsOneViewThroughBothManoeuvres) {
    TLaneDrive drive(KTwoTurns, TwoTurnWays(7), "sbcf");
    const int32_t first = drive.InstructionAt('b'), second = drive.InstructionAt('c');
    ASSERT_EQ(second, first + 1);
    drive.Pass(first, 120);
    CLaneInfoController& c = drive.iController;
    ASSERT_TRUE(c.IsLanesShown());
    EXPECT_EQ(c.JunctionViewId(), 7) << "the view the roads share";
    EXPECT_EQ(c.FollowOnState(), CLaneInfoController::EFollowOnPending);
    EXPECT_EQ(c.SecondCount(), 2);
    EXPECT_TRUE(c.IsJunctionViewShown());
    // Past b: the view and the reading stay, the second road's lanes are drawn.
    drive.Pass(second, 180);
    EXPECT_EQ(c.FollowOnState(), CLaneInfoController::EFollowOnActive);
    EXPECT_TRUE(c.IsJunctionViewShown());
    EXPECT_EQ(c.JunctionViewId(), 7);
    ASSERT_EQ(c.ShownCount(), 2);
    EXPECT_EQ(c.ShownLanes()[0].iRecommended, 64u) << "left at c";
    // Beyond the distance gate the follow-on still holds.
    drive.Pass(second, 5000);
    EXPECT_TRUE(c.IsJunctionViewShown());

    // Roads with different views: no follow-on, the first id is the view.
    TLaneDrive other(KTwoTurns, TwoTurnWays(8), "sbcf");
    other.Pass(other.InstructionAt('b'), 120);
    EXPECT_EQ(other.iController.FollowOnState(), CLaneInfoController::EFollowOnNone);
    EXPECT_EQ(other.iController.JunctionViewId(), 1) << "the first id: 4 lanes meet at b, twice the approach's";
    other.Pass(other.InstructionAt('c'), 180);
    EXPECT_EQ(other.iController.FollowOnState(), CLaneInfoController::EFollowOnNone);
    EXPECT_EQ(other.iController.ShownLanes()[0].iArrows, 64u) << "a new reading of the road into c";
}

TEST(LaneController, ANewRouteOrDismissalAndTheRenderersError) {
    TLaneDrive drive(KTwoTurns, TwoTurnWays(7), "sbcf");
    CLaneInfoController& c = drive.iController;
    const int32_t first = drive.InstructionAt('b');
    drive.Pass(first, 120);
    ASSERT_TRUE(c.ShouldShowJunctionView());
    c.DismissJunctionView();
    EXPECT_FALSE(c.ShouldShowJunctionView());
    EXPECT_TRUE(c.IsLanesShown()) << "dismissing keeps the reading";
    drive.Pass(first, 100);
    EXPECT_TRUE(c.IsDismissed()) << "until a new reading";
    // The view of id 7 is not in the pack: drawing it errs and dismisses it.
    TLaneDrive second(KTwoTurns, TwoTurnWays(7), "sbcf");
    second.Pass(second.InstructionAt('b'), 120);
    CCanvas canvas(&second.iHost.iPalette);
    ASSERT_TRUE(canvas.Create(TPoint(480, 272), 16));
    second.iController.DrawJunctionView(canvas, TRect(240, 0, 480, 200));
    EXPECT_EQ(second.iController.LastJunctionError(), CComplexJunctionRenderer::EErrorRoad);
    EXPECT_TRUE(second.iController.IsDismissed());
}

} // namespace

}  // namespace lane_controller_test
