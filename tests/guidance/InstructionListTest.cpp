// The instruction list's tables: announcement steps per unit mode, far and
// near announcement distances, the departure instruction, the point ahead
// where a re-plan may start, text kinds, and the neutral answers outside
// the list; the unit-mode change deriving the distances again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/guidance/ChainMap.h"
#include "tests/guidance/GuidanceTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace instruction_list_test {

namespace {

using test::Manoeuvre;
using test::StraightNodes;
using test::TNodeChain;

const TPoint KMonaco(742000, 4373500);
const TPoint KKansas(-9800000, 3900000);

// Any drawn map serves the list as its map: the cases here read only the
// route's nodes, and the region of their points.
class InstructionList : public testing::Test {
protected:
    InstructionList() : iMap("\n a b\n", "ab residential\n") {}
    void SetUp() override { ASSERT_TRUE(iMap.IsOpen()) << iMap.Error(); }
    CData& Map() { return iMap.Data(); }
    test::TFixtureMapData iMap;
};

TEST(InstructionSteps, StepDistancePerUnitMode) {
    const struct {
        int32_t iMode, iDistance, iDirection, iStep;
    } KCases[] = {
        // Metric: an implicit step 0 before 50; ties go up.
        {0, 0, 0, 0},       {0, -10, 1, 0},     {0, 30, -1, 0},     {0, 30, 1, 50},     {0, 30, 0, 50},
        {0, 65, 0, 80},     {0, 64, 0, 50},     {0, 80, -1, 80},    {0, 80, 0, 80},     {0, 80, 1, 80},
        {0, 5000, -1, 800}, {0, 5000, 0, 800},  {0, 5000, 1, 800},  {0, 750, -1, 700},  {0, 750, 0, 800},
        // Yards.
        {1, 60, 0, 73},     {1, 58, 0, 45},     {1, 733, 1, 732},   {1, 500, 1, 549},
        // Feet and miles.
        {2, 100, -1, 91},   {2, 100, 1, 201},   {2, 100, 0, 91},    {2, 300, 0, 201},   {2, 2000, 0, 805},
        // The long tables.
        {3, 900, 0, 1000},  {3, 2100, -1, 2000}, {3, 9999, 0, 2200}, {4, 1000, -1, 805}, {4, 1000, 1, 1609},
        {4, 9999, 0, 3540}, {5, 1000, 0, 732},  {5, 1200, 0, 1609}, {5, 9999, -1, 3540},
    };
    for (const auto& c : KCases) {
        CInstructions list;
        ASSERT_EQ(list.SetUnitMode(c.iMode), 0);
        EXPECT_EQ(list.StepDistance(c.iDistance, c.iDirection), c.iStep)
            << "mode " << c.iMode << " distance " << c.iDistance << " direction " << c.iDirection;
    }
}

TEST(InstructionSteps, FarAnnounceDistance) {
    const struct {
        int32_t iMode, iFar, iPhrase, iSpeed, iToGo;
        int32_t iResult, iFarAfter, iPhraseAfter;
    } KCases[] = {
        {0, 1000, 29, 30, 5000, 1200, 1000, 29},  // 30 x 40
        {0, 1000, 29, 40, 5000, 2000, 1000, 29},  // 1600 is above 1500
        {0, 1300, 29, 30, 5000, 2000, 1300, 29},  // 30 x 60 = 1800
        {0, 1000, 29, 20, 700, 700, 700, 29},     // less to go than the far distance: it is lowered
        {0, 1000, 29, 10, 5000, 1000, 1000, 29},  // reach 400 below the far distance
        {1, 1600, 29, 20, 5000, 1800, 1600, 29},  // yards: no mile rounding
        {2, 1600, 29, 20, 5000, 3200, 1600, 29},  // 1800 is above 1600 in a mile mode
        {2, 1000, 34, 10, 3500, 3200, 1000, 34},  // exit right far ahead
        {2, 1000, 35, 10, 2000, 1000, 1000, 33},  // closer: plain exit
        {4, 1000, 29, 30, 2500, 2500, 1000, 29},
    };
    for (const auto& c : KCases) {
        CInstructions list;
        list.SetUnitMode(c.iMode);
        TInstruction x;
        x.iFarDistance = c.iFar;
        x.iFarPhrase = uint8_t(c.iPhrase);
        EXPECT_EQ(list.FarAnnounceDistance(x, c.iSpeed, c.iToGo), c.iResult)
            << "mode " << c.iMode << " far " << c.iFar << " speed " << c.iSpeed << " to go " << c.iToGo;
        EXPECT_EQ(x.iFarDistance, c.iFarAfter);
        EXPECT_EQ(x.iFarPhrase, c.iPhraseAfter);
    }
}

TEST_F(InstructionList, NearAnnounceDistanceRemembersItsLargestValue) {
    TNodeChain route;
    route.SetNodes(StraightNodes(10, KMonaco, 100));
    CInstructions list;
    test::TChainMap chainMap(Map(), route);
    test::BuildList(list, route, chainMap, {Manoeuvre(5, 5, 5, 200, 50)});
    ASSERT_EQ(list.Count(), 3);
    const TInstruction turn = list.GetInstruction(1);
    // 20 m/s x 15 s = 300, a step; the nearest step to 3000 m is 800.
    EXPECT_EQ(list.NearAnnounceDistance(turn, 20, 3000), 300);
    // Closer in and slower, the same instruction never falls below its
    // near distance unless less remains to go.
    EXPECT_EQ(list.NearAnnounceDistance(turn, 20, 380), 300);
    EXPECT_EQ(list.NearAnnounceDistance(turn, 5, 390), 200);
    EXPECT_EQ(list.NearAnnounceDistance(turn, 5, 150), 200);  // 150 snaps to the nearest step, 200
    EXPECT_EQ(list.NearAnnounceDistance(turn, 5, 120), 100);
    // A fixed near distance is taken as it is; a try-U-turn even beyond
    // what is left to go.
    TInstruction fixed = turn;
    fixed.iFlags |= KInstructionFixedNear;
    EXPECT_EQ(list.NearAnnounceDistance(fixed, 40, 3000), 200);
    EXPECT_EQ(list.NearAnnounceDistance(fixed, 40, 120), 100);
    fixed.iNearPhrase = KPhraseTryUTurn;
    EXPECT_EQ(list.NearAnnounceDistance(fixed, 40, 120), 200);
    // A short near distance is scaled by 12 s, a long one by 18 s.
    TInstruction shortNear = turn;
    shortNear.iNodeIndex = 6;
    shortNear.iNearDistance = 100;
    EXPECT_EQ(list.NearAnnounceDistance(shortNear, 20, 3000), 300);  // 240 up: 300
    TInstruction longNear = turn;
    longNear.iNodeIndex = 7;
    longNear.iNearDistance = 400;
    EXPECT_EQ(list.NearAnnounceDistance(longNear, 20, 3000), 400);   // 360 up: 400
    // At a speed whose distance does not pass the final distance, the near
    // distance itself.
    EXPECT_EQ(list.NearAnnounceDistance(Manoeuvre(5, 8, 8, 100, 80), 2, 3000), 100);
}

TEST_F(InstructionList, DepartureInstructionTowardsTheRoute) {
    // The route leaves its first node eastwards (heading 90).
    TNodeChain route;
    route.SetNodes(StraightNodes(10, KMonaco, 100));
    const TPoint join = KMonaco;
    const struct {
        int32_t iBearing;  // from the vehicle to the route
        uint8_t iCode, iSector;
    } KCases[] = {
        {90, 2, 0},  {80, 2, 0},  {72, 3, 0},  {40, 4, 1},   {0, 5, 2},   {300, 6, 3},
        {108, 7, 0}, {140, 8, 7}, {180, 9, 6}, {240, 10, 5}, {260, 10, 4},
    };
    for (const auto& c : KCases) {
        // A vehicle 300 m from the join, driving straight towards it.
        const double radians = c.iBearing * 3.14159265358979 / 180.0;
        const TPoint vehicle(join.x - int32_t(400 * std::sin(radians)), join.y - int32_t(270 * std::cos(radians)));
        const int32_t bearing = MapBearing(vehicle, join);
        ASSERT_LE(AngleDifference(bearing, c.iBearing), 3) << c.iBearing;
        CInstructions list;
        test::TChainMap chainMap(Map(), route);
        test::BuildList(list, route, chainMap, {Manoeuvre(5, 5)});
        list.SetFlags(-1, KStageFar);
        EXPECT_EQ(list.BuildDepartureInstruction(vehicle, join), 0);
        const TInstruction& d = list.GetInstruction(-1);
        EXPECT_EQ(d.iType, c.iCode) << c.iBearing;
        EXPECT_EQ(d.iNearPhrase, c.iCode);
        EXPECT_EQ(d.iSector, c.iSector) << c.iBearing;
        EXPECT_EQ(d.iFarPhrase, KPhraseNone);
        EXPECT_EQ(d.iThenPhrase, KPhraseNone);
        EXPECT_EQ(d.iFinalDistance, 20);
        EXPECT_EQ(d.iNearDistance, 80);
        EXPECT_EQ(d.iFlags, KStageFar | KInstructionFixedNear);  // the saved flags survive
    }
}

TEST_F(InstructionList, DepartureTakesAManoeuvreTooCloseToAnnounceAlone) {
    TNodeChain route;
    std::vector<TRouteNodeInfo> nodes = StraightNodes(6, KMonaco, 100);
    nodes[1].iLength = 30;  // the first manoeuvre 30 m after the start
    nodes[2].iLength = 110;
    route.SetNodes(nodes);
    const struct {
        int32_t iNode, iNear, iFinal;
        int32_t iNearAfter;
        uint8_t iThen;
    } KCases[] = {
        {1, 100, 20, 0, 5},     // 30 snapped down is 0, not above 20: folded into the departure
        {2, 100, 20, 100, 255},  // 110 m: near distance 100 (110 down), announced on its own
        {3, 100, 20, 100, 255},  // 200 m: far enough
        {2, 200, 120, 0, 5},     // 110 down is 100, not above its final distance 120
    };
    for (const auto& c : KCases) {
        CInstructions list;
        test::TChainMap chainMap(Map(), route);
        test::BuildList(list, route, chainMap, {Manoeuvre(5, c.iNode, c.iNode, c.iNear, c.iFinal)});
        EXPECT_EQ(list.BuildDepartureInstruction(KMonaco, TPoint(KMonaco.x + 100, KMonaco.y)), 0);
        EXPECT_EQ(list.GetInstruction(1).iNearDistance, c.iNearAfter) << c.iNode << " " << c.iNear;
        EXPECT_EQ(list.GetInstruction(-1).iThenPhrase, c.iThen) << c.iNode << " " << c.iNear;
    }
    // Without a manoeuvre after the start, the arrival's predecessor.
    CInstructions bare;
    test::TChainMap chainMap(Map(), route);
    test::BuildList(bare, route, chainMap, {});
    EXPECT_EQ(bare.BuildDepartureInstruction(KMonaco, TPoint(KMonaco.x + 100, KMonaco.y)), 0);
}

TEST_F(InstructionList, PointAheadWhereAReplanMayStart) {
    // 40 nodes 100 m apart at 10 m/s: node k is reached after 10 k seconds.
    TNodeChain route;
    route.SetNodes(StraightNodes(40, KMonaco, 100));
    const std::vector<TInstruction> instructions = {
        Manoeuvre(5, 10, 10, 200, 50),                   // zone 200 m
        Manoeuvre(9, 20, 21, 200, 50, 0, KInstructionJoined),  // joined with the next one
        Manoeuvre(5, 23, 23, 200, 50),
        Manoeuvre(5, 35, 35, 100, 50, 800),              // far stage 800 m
    };
    CInstructions list;
    test::TChainMap chainMap(Map(), route);
    test::BuildList(list, route, chainMap, instructions);
    const struct {
        int32_t iSeconds, iMargin, iNode;
        int32_t iResult, iTime;
    } KCases[] = {
        {10, 0, 0, 1, 1000},      // one node ahead, nothing in the way
        {10, 15, 0, 3, 3000},     // 15 s more ends inside node 2 to 3: the node after
        {75, 15, 0, 12, 12000},   // the margin reaches node 10's 200 m: again 15 s from its end
        {170, 15, 0, 25, 25000},  // the zone of node 20, joined with node 23: again from 23
        {280, 15, 0, 37, 37000},  // the 800 m far stage of node 35
        {390, 0, 0, -1, 0},       // no instruction lies beyond the point ahead
        {20, 0, 38, -1, 0},       // the route ends first
    };
    for (const auto& c : KCases) {
        int32_t node = 0, time = 0;
        list.FindPointAhead(c.iSeconds, c.iMargin, c.iNode, node, time);
        EXPECT_EQ(node, c.iResult) << c.iSeconds << " s + " << c.iMargin << " s from node " << c.iNode;
        EXPECT_EQ(time, c.iTime) << c.iSeconds << " s + " << c.iMargin << " s from node " << c.iNode;
    }
}

TEST_F(InstructionList, TextKindByRoadAndRegion) {
    const struct {
        TPoint iWhere;
        uint8_t iClass;  // class byte of the road the instruction leads onto
        uint8_t iCode;
        int32_t iKind;
    } KCases[] = {
        {KKansas, 0x41, 5, ETextMajorRoad},   // class 1 ramp in the USA
        {KMonaco, 0x41, 5, ETextRoad},        // the same road in Europe
        {KMonaco, 0x00, 5, ETextMajorRoad},   // motorway
        {KMonaco, 0x10, 5, ETextRoad},        // class 0 carriageway
        {KMonaco, 0x23, 5, ETextMajorRoad},   // class 3 single carriageway
        {KMonaco, 0x04, 5, ETextRoad},        // class 4
        {KKansas, 0x26, 5, ETextMajorRoad},   // any class on forms 0 to 2 in the USA
        {KKansas, 0x43, 5, ETextRoad},        // a class 3 ramp
        {KMonaco, 0x06, 14, ETextMotorwayExit},
        {KKansas, 0x06, 16, ETextMotorwayExit},
        {KMonaco, 0x06, 17, ETextMotorwayExitNumber},
        {KMonaco, 0x06, 19, ETextMotorwayExitNumber},
    };
    for (const auto& c : KCases) {
        TNodeChain route;
        std::vector<TRouteNodeInfo> nodes = StraightNodes(6, c.iWhere, 100);
        nodes[3].iClass = c.iClass;
        route.SetNodes(nodes);
        CInstructions list;
        test::TChainMap chainMap(Map(), route);
        test::BuildList(list, route, chainMap, {Manoeuvre(c.iCode, 2, 3)});
        EXPECT_EQ(list.GetTextKind(1), c.iKind) << "class byte " << int32_t(c.iClass) << " code " << int32_t(c.iCode)
                                                 << " region " << list.GetRoadRegion(1);
        EXPECT_EQ(list.GetTextKind(0), ETextDeparture);
        EXPECT_EQ(list.GetTextKind(2), ETextArrival);
    }
}

TEST_F(InstructionList, IndexesSelectDepartureStartAndArrivalAndNothingBeyond) {
    TNodeChain route;
    std::vector<TRouteNodeInfo> nodes = StraightNodes(8, KMonaco, 100);
    nodes[0].iClass = 0x12;
    nodes[1].iClass = 0x23;
    nodes[3].iClass = 0x34;
    nodes[4].iClass = 0x45;
    nodes[4].iFlags = 0x08;
    nodes[6].iClass = 0x56;
    nodes[7].iClass = 0x67;
    nodes[4].iTime = 12345;
    nodes[4].iLength = 1232;
    route.SetNodes(nodes);
    CInstructions list;
    test::TChainMap chainMap(Map(), route);
    test::BuildList(list, route, chainMap, {Manoeuvre(5, 4, 4)});
    ASSERT_EQ(list.Count(), 3);
    list.BuildDepartureInstruction(TPoint(KMonaco.x - 100, KMonaco.y), KMonaco);
    const struct {
        int32_t iIndex;
        int32_t iClass, iForm, iFormBefore, iFlag, iTime, iTimeRounded, iDistance, iDistanceRounded;
    } KCases[] = {
        {-1, 2, 1, 2, 0, 0, 0, 0, 0},            // the departure: route node 0, form before 2
        {0, 3, 2, 1, 0, 0, 0, 0, 0},             // the start: route node 1's road, node 0 before
        {1, 5, 4, 3, 8, 123, 125, 1232, 1230},   // its nodes: road node 4 (class byte 0x45), node 3 before
        {2, 7, 6, 5, 0, 70, 70, 700, 700},       // the arrival: the last node, node 6 before
        {3, 0, 0, 0, 0, 0, 0, 0, 0},             // beyond the list
    };
    for (const auto& c : KCases) {
        EXPECT_EQ(list.GetRoadClass(c.iIndex), c.iClass) << c.iIndex;
        EXPECT_EQ(list.GetRoadForm(c.iIndex), c.iForm) << c.iIndex;
        EXPECT_EQ(list.GetFormBefore(c.iIndex), c.iFormBefore) << c.iIndex;
        EXPECT_EQ(list.GetRoadFlag(c.iIndex), c.iFlag) << c.iIndex;
        EXPECT_EQ(list.GetInstructionTime(c.iIndex, 0), c.iTime) << c.iIndex;
        EXPECT_EQ(list.GetInstructionTime(c.iIndex, 1), c.iTimeRounded) << c.iIndex;
        EXPECT_EQ(list.GetInstructionDistance(c.iIndex, 0), c.iDistance) << c.iIndex;
        EXPECT_EQ(list.GetInstructionDistance(c.iIndex, 1), c.iDistanceRounded) << c.iIndex;
    }
    EXPECT_EQ(list.GetInstructionPosition(0, 0), KMonaco);
    EXPECT_EQ(list.GetInstructionPosition(2, 0), TPoint(KMonaco.x + 700, KMonaco.y));
    EXPECT_EQ(list.GetInstructionPosition(1, 0), TPoint(KMonaco.x + 400, KMonaco.y));
    EXPECT_EQ(list.GetInstructionPosition(-1, 0), KMonaco);
    EXPECT_EQ(list.GetInstructionPosition(3, 0), TPoint(0, 0));
    EXPECT_EQ(list.GetInstructionPosition(-2, 0), TPoint(0, 0));
    EXPECT_EQ(list.GetApproachHeading(3), 0);
    EXPECT_EQ(list.WasAnnounced(3, KStageFar), 0);
    TRect area;
    EXPECT_EQ(list.GetInstructionArea(3, area, 0), KErrNotFound);
    // An index beyond the list gives an instruction with no stage, which
    // the list does not keep.
    for (int32_t index : {3, -2, 1000}) {
        TInstruction& none = list.GetInstruction(index);
        EXPECT_FALSE(none.HasStage(KStageFar) || none.HasStage(KStageNear) || none.HasStage(KStageFinal)) << index;
        EXPECT_EQ(none.iNodeIndex, 0) << index;
        none.iType = 5;
    }
    EXPECT_EQ(list.GetInstruction(3).iType, KPhraseNone);
    EXPECT_EQ(list.Count(), 3);
    CInstructionBuilder empty;
    EXPECT_EQ(empty.GetInstruction(-1).iType, KPhraseNone);
    EXPECT_EQ(empty.GetInstruction(0).iType, KPhraseNone);
    // Announcement flags: the list form, and the reset of the low four bits.
    list.AddFlags(1, KStageFar | KStageNear | KInstructionJoined);
    EXPECT_EQ(list.WasAnnounced(1, KStageFar | KStageNear), 1);
    EXPECT_EQ(list.WasAnnounced(1, KStageFinal), 0);
    list.ResetAnnouncements();
    EXPECT_EQ(list.GetInstruction(1).iFlags, KInstructionJoined);
}

TEST(InstructionTimes, RoundTimeToSeconds) {
    const int32_t KCases[][2] = {{0, 0}, {1, 1}, {49, 1}, {50, 1}, {149, 1}, {150, 2}, {12345, 123}};
    for (const auto& c : KCases) EXPECT_EQ(RoundTimeToSeconds(c[0]), c[1]) << c[0];
}

// A turn after a class-6 road is announced from 300 m up: the step of each
// unit mode. Changing the mode derives the distances again from the road.
TEST_F(InstructionList, UnitModeChangeDerivesTheDistancesAgain) {
    TNodeChain route;
    route.SetNodes(StraightNodes(10, KMonaco, 100));
    CInstructions list;
    test::TChainMap chainMap(Map(), route);
    test::BuildList(list, route, chainMap, {Manoeuvre(5, 5, 5, 123, 50, 999)});
    ASSERT_EQ(list.SetUnitMode(0), 0);  // the mode it was built in: nothing changes
    EXPECT_EQ(list.GetInstruction(1).iNearDistance, 123);
    const int32_t KNear[KUnitModes] = {300, 366, 402, 300, 402, 366};
    const int32_t KArrivalNear[KUnitModes] = {300, 274, 201, 300, 76, 274};  // 350 m down
    for (int32_t mode : {2, 1, 5, 4, 3, 0}) {
        ASSERT_EQ(list.SetUnitMode(mode), 0) << mode;
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.GetInstruction(0).iType, KPhraseDepart);
        const TInstruction& turn = list.GetInstruction(1);
        EXPECT_EQ(turn.iNearDistance, KNear[mode]) << mode;
        EXPECT_EQ(turn.iFarDistance, 0);
        EXPECT_EQ(turn.iFarPhrase, KPhraseNone);
        EXPECT_EQ(turn.iNearPhrase, 5);
        EXPECT_TRUE(turn.iFlags & KInstructionFixedNear);
        // The arrival lies 400 m after the turn: closer than its near
        // distance and 100 m more (all but the metric 300 m), it is
        // announced with the turn ("then ...") and its own near stage moves
        // to 50 m short of the turn, snapped down.
        const bool close = KNear[mode] > 300;
        EXPECT_EQ(list.GetInstruction(2).iNearDistance, KArrivalNear[mode]) << mode;
        EXPECT_EQ(list.GetInstruction(1).iThenPhrase, close ? KPhraseArrive : KPhraseNone) << mode;
    }
    // Out of memory: the mode is kept and the list is empty until the
    // route is built again.
    {
        test::ScopedAllocFailure fail(1);
        EXPECT_EQ(list.SetUnitMode(2), KErrNoMemory);
    }
    EXPECT_EQ(list.UnitMode(), 2);
    EXPECT_EQ(list.Count(), 0);
    // A reader still holding the index of the turn finds no stage to say.
    EXPECT_FALSE(list.GetInstruction(1).HasStage(KStageNear));
    EXPECT_EQ(list.WasAnnounced(1, 0), 0);
}

// A route with signposts at some of its nodes: the sign an instruction
// shows is the first one looking back from the junction within its final
// distance (not past the instruction before), else the first inside the
// manoeuvre; only where the map carries signpost data.
TEST_F(InstructionList, SignpostOfAnInstruction) {
    test::TGuidanceMapView signposts(Map(), 1), none(Map(), 0);
    const struct {
        const char* iCase;
        std::vector<int32_t> iSigned;  // route nodes with a sign
        int32_t iNode, iEnd, iFinal;   // the instruction's
        int32_t iFound;
    } KCases[] = {
        {"at the node before", {4}, 5, 6, 150, 4},
        {"100 m before the junction", {3}, 5, 6, 150, 3},
        {"200 m before, beyond the final distance", {2}, 5, 6, 150, -1},
        {"the nearest one looking back", {2, 3, 4}, 5, 6, 300, 4},
        {"inside the manoeuvre", {5}, 5, 7, 150, 5},
        {"before the junction first", {3, 6}, 5, 7, 150, 3},
        {"not past the instruction before", {1}, 5, 6, 900, -1},  // the one before ends at node 2
        {"a sign flag without a text", {-4}, 5, 6, 150, -1},
    };
    for (const auto& c : KCases) {
        std::vector<TRouteNodeInfo> nodes = StraightNodes(10, KMonaco, 100);
        for (int32_t n : c.iSigned) {
            TRouteNodeInfo& node = nodes[size_t(std::abs(n))];
            node.iFlags |= KRouteNodeSignpost;
            if (n < 0) continue;
            const std::string text = std::string("\x01\x03") + "Exit " + std::to_string(n);
            node.iSignpost = new char[text.size() + 1];
            std::memcpy(node.iSignpost, text.c_str(), text.size() + 1);
        }
        TNodeChain route;
        route.SetNodes(nodes);
        CInstructions list;
        test::BuildList(list, route, signposts, {Manoeuvre(9, 1, 2), Manoeuvre(5, c.iNode, c.iEnd, 200, c.iFinal)});
        ASSERT_EQ(list.Count(), 4);
        EXPECT_EQ(list.FindSignpostNode(2), c.iFound) << c.iCase;
        std::string text;
        EXPECT_EQ(list.GetSignpostExitText(2, text) > 0, c.iFound >= 0) << c.iCase;
        EXPECT_EQ(text, c.iFound >= 0 ? "Exit " + std::to_string(c.iFound) : "") << c.iCase;
        // Neither the start nor the arrival shows a sign.
        EXPECT_EQ(list.FindSignpostNode(0), -1);
        EXPECT_EQ(list.FindSignpostNode(3), -1);
        CInstructions plain;
        test::BuildList(plain, route, none, {Manoeuvre(9, 1, 2), Manoeuvre(5, c.iNode, c.iEnd, 200, c.iFinal)});
        EXPECT_EQ(plain.FindSignpostNode(2), -1) << c.iCase;
    }
}

// Road stretches and places: the length of a stretch along the route, and
// a stretch's name split into its road numbers and the rest by the road
// numbers of its region.
TEST_F(InstructionList, RoadInformationRecords) {
    TNodeChain route;
    route.SetNodes(StraightNodes(10, KMonaco, 100));
    CInstructions list;
    test::BuildList(list, route, Map(), {});
    const struct {
        int32_t iKind, iFirst, iEnd;
        const char* iText;
        int32_t iRegion, iMark;
        int32_t iLength, iResult;
        const char* iName;
        const char* iNumber;
    } KCases[] = {
        {TRoadInfo::EStretch, 0, 4, "D6007 Moyenne Corniche", 0, 1, 400, 3, "Moyenne Corniche", "D 6007"},
        {TRoadInfo::EStretch, 4, 9, "Boulevard Albert 1er", 0, 0, 500, 2, "Boulevard Albert 1er", ""},
        {TRoadInfo::EStretch, 9, 9, nullptr, 0, 0, 0, 2, "", ""},
        {TRoadInfo::EPlace, 1234, 0, "Northtown", 0, 0, 0, 2, "", ""},
    };
    for (const auto& c : KCases) {
        TRoadInfo r;
        r.iKind = c.iKind;
        r.iWord2 = c.iFirst;
        r.iWord3 = c.iEnd;
        if (c.iKind == TRoadInfo::EStretch) {
            r.iWord5 = c.iRegion;
            r.iWord6 = TRoadInfo::StretchWord6(1, c.iMark, 0);
        }
        ASSERT_EQ(AppendRoadInfo(r, c.iText, list.RoadInfos()), 0);
    }
    for (int32_t i = 0; i < int32_t(std::size(KCases)); ++i) {
        const auto& c = KCases[i];
        EXPECT_EQ(list.GetRoadInfoLength(i), c.iLength) << i;
        std::string name = "x", number = "x";
        EXPECT_EQ(list.GetRoadInfoNumber(i, name, number), c.iResult) << i;
        EXPECT_EQ(name, c.iName) << i;
        EXPECT_EQ(number, c.iNumber) << i;
        std::string place;
        list.GetRoadInfoPlaceName(i, place);
        EXPECT_EQ(place, c.iKind == TRoadInfo::EPlace ? c.iText : "") << i;
    }
    std::string name = "x", number = "x";
    EXPECT_EQ(list.GetRoadInfoNumber(4, name, number), 2);
    EXPECT_TRUE(name.empty() && number.empty());
    EXPECT_EQ(list.GetRoadInfoLength(4), 0);
    EXPECT_EQ(list.GetRoadInfoLength(-1), 0);
}

}  // namespace

}  // namespace instruction_list_test
