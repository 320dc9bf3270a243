// The look-ahead of the tracker on drawn maps: the tree of road lines ahead
// of the vehicle (which points lie on the road ahead, how far along, on
// which side), and along a route on a drawn motorway with signposts the
// next signpost and the next motorway exit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/tracking/DrawnDriveSupport.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tools/demodrive/DemoDrive.h"
#include "tracking/NextFinders.h"
#include "tracking/matcher/RoadAheadPolylines.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace look_ahead_test {

namespace {

using demodrive::CDemoDrive;
using demodrive::TDemoOptions;
using demodrive::TTimelineEvent;

TPoint At(test::TFixtureMapData& aMap, char aLetter) { return tracktest::LetterPoint(aMap, aLetter); }

// ---- the road ahead

// A two-way road a-b east, forking at b into two ways 45 degrees off (to c
// north-east and d south-east), and c forking again into e (on) and f (east).
const char* const KForkGrid = R"(
                    e
                   /
                  /
                 /
               c----f
              /
             /
            /
           /
a---------b
           \
            \
             \
              \
               d
)";

TEST(RoadAhead, PointsAheadBehindAndBesideTheRoad) {
    test::TFixtureMapData map(KForkGrid, "ab residential\nbce residential\ncf residential\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CRoadAheadPolylines tree;
    ASSERT_EQ(tree.Init(&map.Data()), 0);
    TLineRec ab = map.Line('a', 'b');
    ASSERT_GE(ab.iFrom, 0);
    const TPoint a = At(map, 'a');
    const TPoint vehicle = tracktest::Offset(a, 500, 0);
    ASSERT_EQ(tree.Build(ab, vehicle, nullptr, -1, 3000), 0);
    ASSERT_GE(tree.Count(), 5);
    EXPECT_NEAR(tree.Position(), 500, 3);
    // A point 25 m behind the vehicle on its own line lies behind: -1;
    // 100 m ahead, 100 m on.
    EXPECT_EQ(tree.DistanceAlong(tracktest::Offset(a, 475, 0), 20, 0), -1);
    EXPECT_NEAR(tree.DistanceAlong(tracktest::Offset(a, 600, 0), 20, 0), 600, 3);
    // Beside the road: 10 m to the south is the near side (right-hand
    // traffic), 10 m to the north the far side. On the far side of a two-way
    // road a point of kind 2 is refused, one of kind 1 counts double.
    int32_t along = 0;
    EXPECT_NEAR(tree.DistanceAheadOnRoad(tracktest::Offset(a, 700, -10), &along, 30, 0, ERoadAheadCamera), 10, 1);
    EXPECT_NEAR(along, 700, 3);
    EXPECT_EQ(tree.DistanceAheadOnRoad(tracktest::Offset(a, 700, 10), &along, 30, 0, ERoadAheadCamera), -1);
    EXPECT_NEAR(tree.DistanceAheadOnRoad(tracktest::Offset(a, 700, 10), &along, 30, 0, ERoadAheadAny), 20, 2);
    // Within 3 m no side counts.
    EXPECT_NEAR(tree.DistanceAheadOnRoad(tracktest::Offset(a, 700, 2), &along, 30, 0, ERoadAheadCamera), 4, 2);
    // Too far off the road: none.
    EXPECT_EQ(tree.DistanceAlong(tracktest::Offset(a, 700, 40), 20, 0), -1);
    // A point back along the tree: 100 m before one 300 m ahead.
    TPoint back;
    EXPECT_NEAR(tree.PointAhead(&back, tracktest::Offset(a, 800, 0), 100, 20, 0), 100, 3);
    EXPECT_NEAR(MapDistance(back, tracktest::Offset(a, 700, 0)), 0, 3);
}

TEST(RoadAhead, TwoBranchesCarryOneBranchMarkAndTheirChildrenTwo) {
    test::TFixtureMapData map(KForkGrid, "ab residential\nbce residential\ncf residential\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CRoadAheadPolylines tree;
    ASSERT_EQ(tree.Init(&map.Data()), 0);
    TLineRec ab = map.Line('a', 'b');
    ASSERT_EQ(tree.Build(ab, At(map, 'a'), nullptr, -1, 5000), 0);
    const auto flagsOf = [&](char aFrom, char aTo) {
        const int32_t i = tree.Find(uint32_t(map.NodeId(aFrom)), uint32_t(map.NodeId(aTo)));
        return i < 0 ? -1 : int32_t(tree.Polyline(i).iFlags);
    };
    EXPECT_EQ(flagsOf('a', 'b') & 0x06, 0);
    // At b both 45-degree ways are plausible: both carry the first branch mark.
    EXPECT_EQ(flagsOf('b', 'c') & 0x06, KPolylineBranched);
    EXPECT_EQ(flagsOf('b', 'd') & 0x06, KPolylineBranched);
    // At c it branches again: the children carry the second.
    EXPECT_EQ(flagsOf('c', 'e') & 0x06, KPolylineBranched2);
    EXPECT_EQ(flagsOf('c', 'f') & 0x06, KPolylineBranched2);
    // Distances from the root: b-c starts where a-b ends.
    const int32_t bc = tree.Find(uint32_t(map.NodeId('b')), uint32_t(map.NodeId('c')));
    EXPECT_NEAR(tree.Polyline(bc).iDistance, MapDistance(At(map, 'a'), At(map, 'b')), 2);
    // The vehicle on b-c: a branch lies before it, so the tree is not sure of
    // the way; at a-b it is.
    EXPECT_EQ(tree.Reposition(ab, At(map, 'a'), nullptr), 1);
    EXPECT_EQ(tree.Reposition(map.Line('b', 'c'), At(map, 'b'), nullptr), 0);
    // Moving on to b-c drops what lies behind, a branch before it: the tree
    // is made anew from b-c.
    ASSERT_EQ(tree.Build(map.Line('b', 'c'), At(map, 'b'), nullptr, -1, 5000), 0);
    EXPECT_EQ(tree.Polyline(0).iFromNode, uint32_t(map.NodeId('b')));
    EXPECT_EQ(tree.Find(uint32_t(map.NodeId('a')), uint32_t(map.NodeId('b'))), -1);
}

TEST(RoadAhead, ANewRouteDropsTheTree) {
    test::TFixtureMapData map(KForkGrid, "ab residential\nbce residential\ncf residential\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDemoDrive drive;
    std::string error;
    ASSERT_EQ(drive.Prepare(tracktest::DrawnDrive(map, 'a', 'f', false), error), 0) << error;
    CRoute& route = drive.RouteObject();
    CRoadAheadPolylines tree;
    ASSERT_EQ(tree.Init(&map.Data()), 0);
    TLineRec ab = map.Line('a', 'b');
    // Without a route the whole fork is grown.
    ASSERT_EQ(tree.Build(ab, At(map, 'a'), nullptr, -1, 5000), 0);
    EXPECT_GE(tree.Find(uint32_t(map.NodeId('b')), uint32_t(map.NodeId('d'))), 0);
    EXPECT_FALSE(tree.Polyline(0).iFlags & KPolylineOnRoute);
    // With the route the tree is made again, its lines marked on the way to f.
    ASSERT_EQ(tree.Build(ab, At(map, 'a'), &route, 0, 5000), 0);
    EXPECT_EQ(tree.RouteGeneration(), route.GetGeneration());
    EXPECT_TRUE(tree.Polyline(0).iFlags & KPolylineOnRoute);
    const int32_t cf = tree.Find(uint32_t(map.NodeId('c')), uint32_t(map.NodeId('f')));
    ASSERT_GE(cf, 0);
    EXPECT_TRUE(tree.Polyline(cf).iFlags & KPolylineOnRoute);
    const int32_t bd = tree.Find(uint32_t(map.NodeId('b')), uint32_t(map.NodeId('d')));
    ASSERT_GE(bd, 0);
    EXPECT_FALSE(tree.Polyline(bd).iFlags & KPolylineOnRoute);
    // Only the route's lines: a point on b-d lies off them.
    EXPECT_EQ(tree.DistanceAlong(At(map, 'd'), 20, 1), -1);
    EXPECT_GT(tree.DistanceAlong(At(map, 'd'), 20, 0), 0);
    // A new route (a new generation) drops the tree at the next build.
    ASSERT_EQ(drive.ReplanTo(At(map, 'e')), 1);
    EXPECT_EQ(tree.Reposition(ab, At(map, 'a'), &route), 0);
    ASSERT_EQ(tree.Build(ab, At(map, 'a'), &route, 0, 5000), 0);
    EXPECT_EQ(tree.RouteGeneration(), route.GetGeneration());
    EXPECT_FALSE(tree.Polyline(tree.Find(uint32_t(map.NodeId('c')), uint32_t(map.NodeId('f')))).iFlags &
                 KPolylineOnRoute);
}

// ---- signposts and motorway exits ahead

// A motorway (A8) west to east with an exit at g onto a road x-y-z-w; 1 km
// between neighbouring letters of the motorway, 1.6 km from y to z.
const char* const KMotorwayGrid = R"(
a    b    c    d    e    f    g    h    i
                                 x
                                        y       z       w
)";

const char* const KMotorwayWays =
    "abcdefghi motorway oneway ref=A8\n"
    "gx motorway_link oneway name=56\n"
    "xyzw primary name=Route de la Turbie\n"
    "fgx sign exit=56 ref=D6007 to=La Turbie\n"
    "bcd sign ref=A8 to=Genova\n"
    "yzw sign ref=D53 to=Eze\n";

TEST(MotorwayLookAhead, ExitsAndSignpostsAheadOnADrawnMotorway) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 200;
    test::TFixtureMapData map(KMotorwayGrid, KMotorwayWays, options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_TRUE(map.Data().HasSignposts());
    CDemoDrive drive;
    std::string error;
    ASSERT_EQ(drive.Prepare(tracktest::DrawnDrive(map, 'a', 'w'), error), 0) << error;
    // The route's nodes carry the signposts of the way it takes.
    CRoute& route = drive.RouteObject();
    int32_t signs = 0;
    for (int32_t k = 0; k < route.NodeCount(); ++k) signs += route.Node(k).iSignpost ? 1 : 0;
    EXPECT_EQ(signs, 3);
    ASSERT_EQ(drive.Start(), 0);
    drive.Drive();
    ASSERT_TRUE(drive.Arrived());
    std::ostringstream timeline;
    drive.PrintTimeline(timeline, 0);
    SCOPED_TRACE(timeline.str());
    // The exit ahead from the start: the ramp's number after the exit word.
    std::vector<const TTimelineEvent*> exits, signposts;
    const TTimelineEvent* exitAnnounced = nullptr;
    for (const TTimelineEvent& e : drive.Timeline()) {
        if (e.iKind == TTimelineEvent::EExit) exits.push_back(&e);
        if (e.iKind == TTimelineEvent::ESignpost) signposts.push_back(&e);
        if (e.iKind == TTimelineEvent::EAnnounce && e.iInstruction == 1 && (e.iStages & KStageFar) && !exitAnnounced)
            exitAnnounced = &e;
    }
    ASSERT_GE(exits.size(), 1u);
    EXPECT_EQ(exits[0]->iText, "Motorway exit 56");
    EXPECT_LT(exits[0]->iMs, 3000);
    EXPECT_EQ(drive.List().GetTextKind(exits[0]->iCategory), ETextMotorwayExit);
    // Announced far ahead: at least 2 km before the exit.
    ASSERT_NE(exitAnnounced, nullptr);
    EXPECT_GE(exitAnnounced->iDistance, 1500);
    // The signposts in the order of the route: on the motorway within 3 km
    // (the Genova sign 2 km ahead at once, the exit's sign when its junction
    // comes within 3 km), on the ordinary road after it within 1 km.
    ASSERT_EQ(signposts.size(), 3u);
    EXPECT_EQ(signposts[0]->iText, "A8");
    EXPECT_LE(signposts[0]->iDistance, 3000);
    EXPECT_EQ(signposts[1]->iText, "56 | D6007");
    EXPECT_LE(signposts[1]->iDistance, 3000);
    EXPECT_GT(signposts[1]->iDistance, 2900);
    EXPECT_EQ(signposts[2]->iText, "D53");
    EXPECT_LE(signposts[2]->iDistance, 1000);
    EXPECT_GT(signposts[2]->iDistance, 950);
}

TEST(MotorwayLookAhead, ARouteWithoutMotorwaysHasNoExitAndLeavingRejoiningSearchesAgain) {
    test::TFixtureMapData map(KForkGrid, "ab residential\nbce residential\ncf residential\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDemoDrive drive;
    std::string error;
    ASSERT_EQ(drive.Prepare(tracktest::DrawnDrive(map, 'a', 'f', false), error), 0) << error;
    CNextHighwayFinder finder;
    Tbuf<64> word("Motorway exit");
    finder.Init(word, &map.Data(), &drive.RouteObject(), &drive.List());
    EXPECT_EQ(finder.ExitWord().Length(), 14);  // one blank after the word
    // No motorway-class instruction: done after the first update, and so
    // on until a reset.
    EXPECT_EQ(finder.Update(1, 0, 0), 0);
    EXPECT_TRUE(finder.Done());
    EXPECT_EQ(finder.Update(1, 0, 0), 0);
    finder.Reset(0);
    EXPECT_FALSE(finder.Done());
    // The tracker's own finder: reset when the route is left, it searches
    // again on the next update although the route node did not advance.
    CGpsTracker& tracker = drive.Tracker();
    tracker.ResetFinders(1);
    ASSERT_EQ(drive.Start(), 0);
    for (int32_t k = 0; k < 60; ++k) drive.Step(100);
    EXPECT_TRUE(tracker.GetNextHighwayFinder()->Done());
    tracker.ResetFinders(1);
    EXPECT_FALSE(tracker.GetNextHighwayFinder()->Done());
    for (int32_t k = 0; k < 15; ++k) drive.Step(100);
    EXPECT_TRUE(tracker.GetNextHighwayFinder()->Done());
}

}  // namespace

}  // namespace look_ahead_test
