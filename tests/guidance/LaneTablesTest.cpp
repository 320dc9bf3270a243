// The lanes of a route's line as lane guidance reads them: lanes drawn with
// OpenStreetMap's lane tags, compiled by the map compiler's own tag table
// and builder, read back through the map database, put in the order of
// travel and marked where they follow the route; the arrows of plain lanes
// adjusted for the turn; the junction-view ids.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "guidance/lanes/LaneInfoController.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/GuidanceTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace lane_tables_test {

namespace {

using test::TDrawnJunction;

// A table as text: each lane "arrows/recommended" with the divider after it.
std::string Describe(const TLaneInfo* aTable, int32_t aCount) {
    std::ostringstream out;
    for (int32_t i = 0; i < aCount; ++i) {
        out << (i ? " " : "") << aTable[i].iArrows << "/" << aTable[i].iRecommended;
        if (i + 1 < aCount) out << " |" << aTable[i].iDivider;
    }
    return out.str();
}

// The lanes of the route's line from route node aIndex, read as the
// controller reads them.
std::string LanesOnRoute(TDrawnJunction& aMap, int32_t aIndex, int32_t* aCount = nullptr) {
    TLineRec line;
    EXPECT_GE(aMap.Route().GetLineToNext(line, aIndex, 0), 0);
    TLaneInfo table[KMaxLanes];
    const int32_t n = CLaneInfoController::ReadLanes(aMap.Map(), line, &aMap.Route(), aIndex, table, KMaxLanes);
    if (aCount) *aCount = n;
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(table[i].iDirection, 0) << "lane " << i << " as driven";
    return Describe(table, n);
}

// A junction of four arms; the south arm one-way towards it with three
// lanes: left, through, through or right.
const char* KCross = R"(
    n
    |
w---c---e
    |
    s
)";
const char* KCrossWays =
    "sc primary oneway turn:lanes=left|through|through;right name=South Road\n"
    "wc primary name=West Road\n"
    "ce primary name=East Road\n"
    "cn primary name=North Road\n";

TEST(LaneTables, ArrowsOfTheTagsAreRecommendedWhereTheRouteGoes) {
    // From the tags by hand: lane 0 left (64), lane 1 through (1), lane 2
    // through and right (1 | 4); lane lines between them (kind 1).
    struct TCase {
        const char* iRoute;
        const char* iExpected;
    } cases[] = {
        {"scw", "64/64 |1 1/0 |1 5/0"},
        {"scn", "64/0 |1 1/1 |1 5/1"},
        {"sce", "64/0 |1 1/0 |1 5/4"},
    };
    for (const TCase& c : cases) {
        TDrawnJunction map(KCross, KCrossWays);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        ASSERT_EQ(map.BuildRoute(c.iRoute), 0) << c.iRoute;
        EXPECT_EQ(LanesOnRoute(map, 0), c.iExpected) << c.iRoute;
    }
}

TEST(LaneTables, RoadsWithoutLanesAndLanesWithoutArrows) {
    TDrawnJunction map(KCross,
                       "sc primary lanes=4 name=South Road\n"
                       "wc primary\nce primary\ncn primary\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_EQ(map.BuildRoute("scw"), 0);
    // Two lanes each way, straight on, and nothing says which goes where:
    // every lane will do.
    EXPECT_EQ(LanesOnRoute(map, 0), "1/1 |1 1/1");
    ASSERT_EQ(map.BuildRoute("wce"), 0);
    int32_t count = -1;
    EXPECT_EQ(LanesOnRoute(map, 0, &count), "");
    EXPECT_EQ(count, 0) << "a road without lane records has no lanes";
}

TEST(LaneTables, BothDirectionsOfATwoWayRoad) {
    // a and b at both ends of a two-way road with two lanes each way; the
    // lanes of each direction are told apart by their arrows.
    const char* grid = R"(
    p       q
    |       |
x---a-------b---y
    |       |
    r       t
)";
    const std::string ways =
        "ab primary lanes:forward=2 lanes:backward=2 turn:lanes:forward=left|through;right "
        "turn:lanes:backward=left;through|right\n"
        "xa primary\npa primary\nar primary\nby primary\nqb primary\nbt primary\n";
    TDrawnJunction map(grid, ways);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // Eastwards: left (to q), then through or right; westwards: left
    // (from b's side: to r) or through, then right.
    ASSERT_EQ(map.BuildRoute("xaby"), 0);
    EXPECT_EQ(LanesOnRoute(map, 1), "64/0 |1 5/1");
    ASSERT_EQ(map.BuildRoute("ybax"), 0);
    EXPECT_EQ(LanesOnRoute(map, 1), "65/1 |1 4/0");
    ASSERT_EQ(map.BuildRoute("ybar"), 0);
    EXPECT_EQ(LanesOnRoute(map, 1), "65/64 |1 4/0") << "a left turn from b to r";

    // The map keeps one table for both directions, seen towards the end
    // with the greater node id: the lanes coming from it (reversed), a
    // solid line, the lanes going to it.
    const int32_t a = map.NodeId('a'), b = map.NodeId('b');
    const int32_t high = std::max(a, b), low = std::min(a, b);
    TNodeRec node;
    ASSERT_TRUE(map.Map().ReadNode(high, &node));
    TLaneInfo raw[KMaxLanes];
    TLineRec line;
    ASSERT_EQ(map.Map().ReadLaneInfo(node, low, line, raw), 4);
    std::string directions, dividers;
    for (int32_t i = 0; i < 4; ++i) {
        directions += std::to_string(raw[i].iDirection);
        dividers += std::to_string(raw[i].iDivider) + (i < 3 ? " " : "");
    }
    EXPECT_EQ(directions, "0011");
    EXPECT_EQ(dividers, "1 2 1 -1");
    EXPECT_EQ(raw[0].iJunctionView[0], -1);
}

TEST(LaneTables, ArrowsAdjustedForTheManoeuvre) {
    // Three lanes that only say "straight on" before a line that lets them
    // take its turn.
    auto table = [](uint32_t aLeft, uint32_t aMiddle, uint32_t aRight) {
        std::vector<TLaneInfo> t(3);
        const uint32_t recommended[3] = {aLeft, aMiddle, aRight};
        for (int32_t i = 0; i < 3; ++i) {
            CLaneInfoController::ClearLane(t[size_t(i)]);
            t[size_t(i)].iArrows = 1;
            t[size_t(i)].iRecommended = recommended[i];
            t[size_t(i)].iDirection = 0;
        }
        return t;
    };
    struct TCase {
        uint32_t iLeft, iMiddle, iRight;
        int32_t iSector;
        const char* iExpected;
    } cases[] = {
        {1, 1, 1, 6, "64/64 |-1 64/64 |-1 64/64"},  // every lane matches
        {0, 1, 0, 6, "64/0 |-1 64/64 |-1 1/0"},     // the left one joins the turn
        {0, 1, 0, 2, "1/0 |-1 4/4 |-1 4/0"},        // the right one joins it
        {0, 1, 0, 1, "1/0 |-1 2/2 |-1 2/0"},
        {0, 1, 0, 7, "32/0 |-1 32/32 |-1 1/0"},
        {1, 1, 1, 0, "1/1 |-1 1/1 |-1 1/1"},        // straight on: nothing to do
        {1, 1, 1, 4, "1/1 |-1 1/1 |-1 1/1"},        // a U-turn sector: nothing either
    };
    for (const TCase& c : cases) {
        std::vector<TLaneInfo> t = table(c.iLeft, c.iMiddle, c.iRight);
        CLaneInfoController::AdjustArrowsForManoeuvre(t.data(), 3, c.iSector);
        EXPECT_EQ(Describe(t.data(), 3), c.iExpected) << "sector " << c.iSector;
    }
}

TEST(LaneTables, AdjustedOnTheMapAfterALineThatAllowsIt) {
    // Lanes without markings before a connector line (flag 0x200 in the
    // map): the turn the route takes becomes their arrow.
    const char* grid = R"(
        n
        |
w---c---d---e
        |
        s
)";
    TDrawnJunction map(grid,
                       "sd primary oneway lanes=2\n"
                       "cd primary connector\nde primary\ndn primary\nwc primary\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_EQ(map.BuildRoute("sdcw"), 0);
    CInstructions list;
    test::BuildInstructions(map.Route(), map.Map(), list);
    ASSERT_GE(list.Count(), 3);
    const TInstruction& turn = list.GetInstruction(1);
    ASSERT_EQ(turn.iNodeIndex, 1);
    TLineRec out;
    ASSERT_GE(map.Route().GetLineToNext(out, turn.iNodeIndex, 0), 0);
    EXPECT_TRUE(out.iFlags & 0x200) << "the map marks the connector";
    TLineRec in;
    ASSERT_GE(map.Route().GetLineToNext(in, 0, 0), 0);
    TLaneInfo table[KMaxLanes];
    const int32_t n = CLaneInfoController::ReadLanes(map.Map(), in, &map.Route(), 0, table, KMaxLanes);
    ASSERT_EQ(n, 2);
    CLaneInfoController::AdjustArrowsForManoeuvre(table, n, turn.iSector);
    EXPECT_EQ(Describe(table, n), "64/64 |1 64/64") << "sector " << int(turn.iSector);
}

TEST(LaneTables, JunctionViewIds) {
    struct TCase {
        int32_t iId, iUsable, iView;
    } cases[] = {{0, 1, 0},    {49, 1, 49},  {50, 0, 50},     {511, 0, 511}, {512, 0, 511},
                 {973, 0, 50}, {974, 1, 49}, {1023, 1, 0},    {-1, 0, -1},   {1024, 0, -1}};
    for (const TCase& c : cases) {
        EXPECT_EQ(IsJunctionViewIdUsable(c.iId), c.iUsable) << c.iId;
        EXPECT_EQ(JunctionViewNumber(c.iId), c.iView) << c.iId;
    }
}

TEST(LaneTables, JunctionViewIdsOnTheFirstLaneNeedLanesAtTheJunction) {
    // The first id stands only when the roads that meet at the junction
    // carry at least twice as many lanes as the approach.
    const std::string lanesAround = "wc primary lanes=2\nce primary lanes=2\ncn primary lanes=2\n";
    for (const bool enough : {true, false}) {
        TDrawnJunction map(KCross, std::string("sc primary oneway turn:lanes=left|through|right junction_view=0,7\n") +
                                       (enough ? lanesAround : "wc primary\nce primary\ncn primary\n"));
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        ASSERT_EQ(map.BuildRoute("sce"), 0);
        TLineRec line;
        ASSERT_GE(map.Route().GetLineToNext(line, 0, 0), 0);
        TLaneInfo table[KMaxLanes];
        ASSERT_EQ(CLaneInfoController::ReadLanes(map.Map(), line, &map.Route(), 0, table, KMaxLanes), 3);
        EXPECT_EQ(table[0].iJunctionView[0], enough ? 0 : -1) << (enough ? "9 lanes meet" : "3 lanes meet");
        EXPECT_EQ(table[0].iJunctionView[1], 7);
        EXPECT_EQ(table[2].iJunctionView[0], -1) << "on the first lane only";
    }
}

TEST(LaneTables, LaneTagsTheCompilerCannotUse) {
    std::string many = "lanes=65";
    std::string sixtyFour = "turn:lanes=left";
    for (int32_t i = 1; i < 64; ++i) sixtyFour += "|through";
    struct TCase {
        std::string iTags;
        bool iOk;
    } cases[] = {
        {many, false},                                   // more than a table holds
        {sixtyFour, true},                               // just as many as it holds
        {"turn:lanes=left|jump", false},                 // a value the tag does not know
        {"lanes=3 turn:lanes=left|through", false},      // counts that disagree
        {"lanes=two", false},
        {"turn:lanes=|right", true},                     // an unmarked lane goes straight on
    };
    for (const TCase& c : cases) {
        test::TFixtureMapData map(KCross, "sc primary oneway " + c.iTags + "\nwc primary\nce primary\ncn primary\n");
        EXPECT_EQ(map.IsOpen(), c.iOk) << c.iTags << ": " << map.Error();
        if (!c.iOk) EXPECT_NE(map.Error().find("lane tags"), std::string::npos) << map.Error();
    }
    // The 64 lanes read back whole.
    TDrawnJunction map(KCross, "sc primary oneway " + sixtyFour + "\nwc primary\nce primary\ncn primary\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_EQ(map.BuildRoute("scw"), 0);
    int32_t count = 0;
    LanesOnRoute(map, 0, &count);
    EXPECT_EQ(count, 64);
}

} // namespace

}  // namespace lane_tables_test
