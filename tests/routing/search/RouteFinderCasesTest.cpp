// The route search's own rules on drawn maps: the way back at dead ends,
// prohibited turns by route type, route points that merge or cannot be
// used, memory refused in the middle of a run, and the command-line route
// finder's answers and messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Lines.h"
#include "foundation/active/Memory.h"
#include "routing/Avoid.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tools/routefind/RouteFind.h"

namespace {

using test::RunSearch;

using test::AtNode;
using test::Letters;
using test::OnLine;

// Dead ends, restrictions and route types: the roads a search takes.
TEST(RouteFinderCases, RoadsTakenByRule) {
    const char* const KGrid = R"(
        w   c   e
            |
            n---d
    )";
    const char* const KWays =
        "wc living_street\n"
        "ce living_street\n"
        "cn living_street\n"
        "nd living_street\n"
        "wcn restriction=no_left_turn\n";
    test::TFixtureMapData map(KGrid, KWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_EQ(map.Map().iStats.iRestrictionsKept, 1);
    struct TCase {
        const char* iWhat;
        int32_t iRouteType, iForward;
        TSearchPoint iFrom, iTo;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"a car may not turn left at c: round by the dead end e", 0, 0, AtNode(map, 'w'), AtNode(map, 'n'), "wcecn"},
        {"walking takes the barred turn at a charge", 4, 0, AtNode(map, 'w'), AtNode(map, 'n'), "wcn"},
        {"a start heading into the dead end e turns there", 0, 1, OnLine(map, 'c', 'e', 1), AtNode(map, 'w'),
         "cecw"},
        {"a start heading for c, which has other roads, turns at the dead end e", 0, 1,
         OnLine(map, 'w', 'c', 1), AtNode(map, 'w'), "wcecw"},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        settings.iRouteType = c.iRouteType;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        ASSERT_EQ(RunSearch(finder, c.iFrom, c.iTo), CRouteFinder::KFound) << c.iWhat;
        EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
    }
}

// A destination at the end of the start's line, driveable towards it, is
// reached by the start's own labels: no expansion at all. Against the
// line's way, or heading off, the search runs as usual.
TEST(RouteFinderCases, DestinationAtTheEndOfTheStartLine) {
    test::TFixtureMapData map(R"(
        a   b   c
            |
            d
    )", "ab residential\nbc residential\nbd residential oneway\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // The search runs from the destination when backward: there the
    // departure is the node and the destination lies on the line.
    struct TCase {
        const char* iWhat;
        TSearchPoint iFrom, iTo;
        int32_t iForward;
        bool iDirect;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"heading for b", OnLine(map, 'a', 'b', 1), AtNode(map, 'b'), 1, true, "ab"},
        {"either way on the line", OnLine(map, 'a', 'b', 0), AtNode(map, 'a'), 1, true, "ba"},
        {"from b to a point heading for a", AtNode(map, 'b'), OnLine(map, 'a', 'b', -1), 0, true, "ba"},
        {"from b down the one-way line", AtNode(map, 'b'), OnLine(map, 'b', 'd', 0), 0, true, "bd"},
        {"heading away from b: a turn at the dead end a", OnLine(map, 'a', 'b', -1), AtNode(map, 'b'), 1, false,
         "bab"},
        {"against the one-way line: no route", OnLine(map, 'b', 'd', 0), AtNode(map, 'b'), 1, false, ""},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        const int32_t r = RunSearch(finder, c.iFrom, c.iTo);
        EXPECT_EQ(r, *c.iRoads ? CRouteFinder::KFound : CRouteFinder::KNoRoute) << c.iWhat;
        EXPECT_EQ(finder.Stats().iExpansions == 0, c.iDirect) << c.iWhat;
        if (*c.iRoads) EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
    }
}

// Route points that add nothing are dropped; a point that cannot be used
// fails the run and names its place in the request.
TEST(RouteFinderCases, RoutePointsMergeOrFail) {
    test::TFixtureMapData map(R"(
        a   b   c
    )", "ab residential\nbc residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TSearchPoint nowhere;
    nowhere.iKind = TSearchPoint::KNode;
    nowhere.iNode = 1 << 20;
    struct TCase {
        const char* iWhat;
        std::vector<TSearchPoint> iPoints;
        int32_t iBegin, iResult, iFailed;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"a via equal to the start is dropped", {AtNode(map, 'a'), AtNode(map, 'a'), AtNode(map, 'c')}, 0, 1, -1,
         "abc"},
        {"a destination equal to the via is dropped", {AtNode(map, 'a'), AtNode(map, 'c'), AtNode(map, 'c')}, 0, 1, -1,
         "abc"},
        {"a via on the way", {AtNode(map, 'a'), AtNode(map, 'b'), AtNode(map, 'c')}, 0, 1, -1, "abc"},
        {"start and destination alike", {AtNode(map, 'b'), AtNode(map, 'b')}, 3, 3, 0, ""},
        {"a via off the map", {AtNode(map, 'a'), nowhere, AtNode(map, 'c')}, 3, 3, 1, ""},
        {"after a dropped via, the failure names the request's place",
         {AtNode(map, 'a'), AtNode(map, 'a'), nowhere}, 3, 3, 2, ""},
    };
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    for (const TCase& c : cases) {
        const std::vector<TSearchPoint> vias(c.iPoints.begin() + 1, c.iPoints.end() - 1);
        EXPECT_EQ(finder.Begin(c.iPoints.front(), c.iPoints.back(), vias.data(), int32_t(vias.size())), c.iBegin)
            << c.iWhat;
        EXPECT_EQ(RunSearch(finder, c.iPoints.front(), c.iPoints.back(), vias), c.iResult) << c.iWhat;
        EXPECT_EQ(finder.FailedPointIndex(), c.iFailed) << c.iWhat;
        if (c.iResult == CRouteFinder::KFound) EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
    }
}

// Points on one line: a destination ahead of the start on the start's line
// is reached at the node beyond it, a via on the line of the point before
// is dropped; points on toll roads are refused when tolls must be avoided.
TEST(RouteFinderCases, RunSetUpOfThePoints) {
    test::TFixtureMapData map(R"(
        a       b   c
    )", "ab residential\nbc residential toll\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto at = [&](int32_t aQuarters, int32_t aDirection) {
        TSearchPoint p = OnLine(map, 'a', 'b', aDirection);
        const TLineRec line = map.Line('a', 'b');
        p.iPart[0] = line.iLength * aQuarters / 4;
        p.iPart[1] = line.iLength - p.iPart[0];
        const TNodeRec a = map.Node('a'), b = map.Node('b');
        p.iPoint = TPoint(a.iX + (b.iX - a.iX) * aQuarters / 4, a.iY + (b.iY - a.iY) * aQuarters / 4);
        return p;
    };
    TRouteSearchSettings plainSettings;
    CRouteFinder plain(map.Data().BlockPool());
    ASSERT_EQ(plain.Init(map.Data(), plainSettings), 0);
    ASSERT_EQ(RunSearch(plain, at(1, 1), AtNode(map, 'b')), CRouteFinder::KFound);
    const uint32_t toB = plain.RouteCost();
    ASSERT_EQ(RunSearch(plain, at(3, 1), AtNode(map, 'c')), CRouteFinder::KFound);
    const uint32_t toC = plain.RouteCost();
    struct TCase {
        const char* iWhat;
        std::vector<TSearchPoint> iPoints;
        int32_t iAvoidToll;
        int32_t iResult, iFailed;
        uint32_t iCost;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"a destination ahead on the start's line: driven on to b", {at(1, 1), at(3, 1)}, 0, 1, -1, toB, "ab"},
        {"a via behind the start on its line is dropped", {at(3, 1), at(1, 0), AtNode(map, 'c')}, 0, 1, -1, toC,
         "abc"},
        {"a destination on a toll road, tolls avoided", {at(1, 1), AtNode(map, 'c')}, 1, 3, 1, 0, ""},
        {"a via on a toll road, tolls avoided", {at(1, 1), AtNode(map, 'c'), at(3, 1)}, 1, 3, 1, 0, ""},
        {"the same route, tolls allowed", {at(1, 1), AtNode(map, 'c')}, 0, 1, -1, 0, "abc"},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        settings.iAvoidToll = c.iAvoidToll;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        const std::vector<TSearchPoint> vias(c.iPoints.begin() + 1, c.iPoints.end() - 1);
        EXPECT_EQ(RunSearch(finder, c.iPoints.front(), c.iPoints.back(), vias), c.iResult) << c.iWhat;
        EXPECT_EQ(finder.FailedPointIndex(), c.iFailed) << c.iWhat;
        if (c.iResult != CRouteFinder::KFound) continue;
        EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
        if (c.iCost) EXPECT_EQ(finder.RouteCost(), c.iCost) << c.iWhat;
    }
}

// A via on a ferry: on a long crossing whose landings lie towards either
// neighbour it moves onto the line at the landing the search meets first;
// otherwise only its map point moves to that landing.
TEST(RouteFinderCases, ViaOnAFerry) {
    struct TCase {
        const char* iWhat;
        int32_t iGridMetres;  // the crossing is 12 steps
        int32_t iForward;
        bool iMoved;
        char iLanding;
    };
    const TCase cases[] = {
        {"60 km crossing: onto the line at the landing b", 5000, 0, true, 'b'},
        {"30 km crossing: the via stays, aimed at b", 2500, 0, false, 'b'},
        {"60 km crossing, searched forward: aimed at a", 5000, 1, false, 'a'},
    };
    for (const TCase& c : cases) {
        mapwriter::TFixtureOptions options;
        options.iGridMetres = c.iGridMetres;
        test::TFixtureMapData map(R"(
            p a            b q
        )", "pa residential\nab ferry\nbq residential\n", options);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        const TSearchPoint via = OnLine(map, 'a', 'b', 0);
        ASSERT_EQ(RunSearch(finder, AtNode(map, 'p'), AtNode(map, 'q'), {via}), CRouteFinder::KFound) << c.iWhat;
        EXPECT_EQ(Letters(map, finder.Roads()), "pabq") << c.iWhat;
        const TSearchPoint& placed = finder.RoutePoints()[1];
        const TNodeRec landing = map.Node(c.iLanding);
        EXPECT_EQ(placed.iPoint, TPoint(landing.iX, landing.iY)) << c.iWhat;
        ASSERT_EQ(placed.iKind, TSearchPoint::KOnLine) << c.iWhat;
        const int32_t atLanding = placed.iFirst == landing.iId ? placed.iPart[0] : placed.iPart[1];
        EXPECT_EQ(atLanding == 0, c.iMoved) << c.iWhat;
    }
}

// Avoided roads and areas close their lines for the search, except where a
// point of the leg lies on them.
TEST(RouteFinderCases, AvoidedRoadsAndAreas) {
    test::TFixtureMapData map(R"(
        a   x   b   y   c

                d
    )", "ax residential\nxb residential\nby residential\nyc residential\nad residential\ndc residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto box = [&](char aLetter) {
        const TNodeRec n = map.Node(aLetter);
        return TRect(n.iX - 30, n.iY - 30, n.iX + 30, n.iY + 30);
    };
    const int32_t by[2] = {map.NodeId('b'), map.NodeId('y')};
    struct TCase {
        const char* iWhat;
        int32_t iKind;  // 0 none, 1 the road b-y, 2 an area
        char iArea;
        int32_t iForward;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"nothing avoided", 0, 0, 0, "axbyc"},
        {"the road b-y avoided", 1, 0, 0, "adc"},
        {"the road b-y avoided, searched forward", 1, 0, 1, "adc"},
        {"an area round b", 2, 'b', 0, "adc"},
        {"an area round the destination does not count", 2, 'c', 0, "axbyc"},
    };
    for (const TCase& c : cases) {
        CAvoid avoid;
        ASSERT_EQ(avoid.Init(&map.Data()), 0);
        if (c.iKind == 1) ASSERT_GE(avoid.AddNodePath(by, 2, 0, 1, 0), 0);
        if (c.iKind == 2) ASSERT_GE(avoid.AddRectangle(box(c.iArea)), 0);
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'c'), nullptr, 0, &avoid), 0) << c.iWhat;
        int32_t r, work, remaining, percent;
        while ((r = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
        }
        ASSERT_EQ(r, CRouteFinder::KFound) << c.iWhat;
        EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
    }
}

// A destination that cannot be reached: result 2, with the route to the
// closest point reached when that lies near enough.
TEST(RouteFinderCases, NoRouteButCloseEnough) {
    const std::string grid = "\n    v           w   c" + std::string(39, ' ') + "n\n";
    test::TFixtureMapData map(grid, "vw residential\nwc residential\ncn residential\nwcn restriction=no_straight_on\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        const char* iWhat;
        char iFrom;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"c, reached, lies 400 m from the start: the route from there", 'w', "cn"},
        {"c lies 1,600 m from the start: too far", 'v', ""},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        EXPECT_EQ(RunSearch(finder, AtNode(map, c.iFrom), AtNode(map, 'n')), CRouteFinder::KNoRoute) << c.iWhat;
        EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
    }
}

// Memory refused at any point of a run ends it with -4 and everything
// released (the sanitizer build checks the leaks); the finder then plans
// the same route again.
TEST(RouteFinderCases, MemoryRefusedMidRun) {
    std::string grid = "\n";
    std::string ways;
    // A 12 x 12 grid of streets: enough labels for several blocks.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int r = 0; r < 7; ++r) {
        std::string row;
        for (int c = 0; c < 8; ++c) row += std::string(1, letters[r * 8 + c]) + "   ";
        grid += row + "\n\n";
    }
    for (int r = 0; r < 7; ++r) ways += letters.substr(r * 8, 8) + " residential\n";
    for (int c = 0; c < 8; ++c) {
        std::string column;
        for (int r = 0; r < 7; ++r) column += letters[r * 8 + c];
        ways += column + " residential\n";
    }
    test::TFixtureMapData map(grid, ways);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    finder.Switches().iPlainCost = 1;
    const TSearchPoint from = AtNode(map, 'a'), to = AtNode(map, letters[55]);
    ASSERT_EQ(RunSearch(finder, from, to), CRouteFinder::KFound);
    const uint32_t cost = finder.RouteCost();
    const std::vector<TRoadID> roads = finder.Roads();
    int32_t refused = 0;
    for (int32_t nth = 1; nth <= 40; ++nth) {
        map.Data().BlockPool()->Compact();
        ASSERT_EQ(finder.Begin(from, to, nullptr, 0), 0);
        SetAllocFailure(nth, true);
        int32_t r, work, remaining, percent;
        while ((r = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
        }
        SetAllocFailure(0);
        ASSERT_TRUE(r == CRouteFinder::KFound || r == -4) << nth << ": " << r;
        if (r == -4) {
            ++refused;
            EXPECT_TRUE(finder.Roads().empty());
            EXPECT_EQ(finder.Step(&work, &remaining, &percent), -4);
        }
        ASSERT_EQ(RunSearch(finder, from, to), CRouteFinder::KFound) << nth;
        EXPECT_EQ(finder.RouteCost(), cost);
        EXPECT_EQ(finder.Roads(), roads);
    }
    EXPECT_GT(refused, 0);
}

// Cancelling keeps a stored result and ends a running search with 6.
TEST(RouteFinderCases, CancelEndsTheRun) {
    test::TFixtureMapData map(R"(
        a   b   c
    )", "abc residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'c'), nullptr, 0), 0);
    int32_t work, remaining, percent;
    EXPECT_EQ(finder.Step(&work, &remaining, &percent), 0);
    finder.Fail(CRouteFinder::KCancelled);
    EXPECT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KCancelled);
    EXPECT_EQ(RunSearch(finder, AtNode(map, 'a'), AtNode(map, 'c')), CRouteFinder::KFound);
    finder.Fail(CRouteFinder::KCancelled);
    EXPECT_EQ(finder.Result(), CRouteFinder::KFound);
}

// The command-line route finder: a route, and each kind of refusal with its
// message and exit code.
TEST(RouteFind, AnswersAndMessages) {
    test::TFixtureMapData map(R"(
        a   b   c

            d
    )", "ab residential\nbc residential\nbd residential oneway\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::TFixtureMapData empty(R"(
        x
    )", "x place=town name=Northtown\n");
    ASSERT_TRUE(empty.IsOpen()) << empty.Error();
    const auto at = [&](char aLetter) {
        const TNodeRec n = map.Node(aLetter);
        return std::to_string(n.iX) + "," + std::to_string(n.iY);
    };
    struct TCase {
        std::vector<std::string> iArgs;
        int iExit;
        const char* iOut;
        const char* iErr;
    };
    const std::string folder = map.OsPath();
    const TCase cases[] = {
        {{folder, "--from", at('a'), "--to", at('d')}, 0, "result 1 (route found)", ""},
        {{folder, "--from", at('d'), "--to", at('a')}, 1, "result 2 (no route)", ""},
        {{folder, "--from", at('a'), "--to", at('c'), "--via", at('d'), "--switch", "slice=1"}, 1, "result 2", ""},
        {{folder, "--from", at('a'), "--to", at('c'), "--type", "1", "--switch", "plain-cost=1"}, 0, "cost", ""},
        {{folder, "--from", "8.5,43.74", "--to", at('c')}, 1, "", "no road within 500 m of the start"},
        {{empty.OsPath(), "--from", "7.41,43.74", "--to", "7.41,43.74"}, 1, "", "no road within 500 m"},
        {{"/nonexistent", "--from", at('a'), "--to", at('c')}, 2, "", "cannot open the map"},
        {{folder, "--from", "7.41", "--to", at('c')}, 2, "", "bad point \"7.41\""},
        {{folder, "--from", at('a'), "--to", at('c'), "--type", "9"}, 2, "", "bad route type"},
        {{folder, "--from", at('a'), "--to", at('c'), "--switch", "warp=1"}, 2, "", "bad switch"},
        {{folder, "--from", at('a')}, 2, "", "usage: routefind"},
    };
    for (const TCase& c : cases) {
        std::ostringstream out, err;
        std::string line;
        for (const std::string& a : c.iArgs) line += a + " ";
        EXPECT_EQ(routefind::Run(c.iArgs, out, err), c.iExit) << line << "\n" << out.str() << err.str();
        EXPECT_NE(out.str().find(c.iOut), std::string::npos) << line << "\n" << out.str();
        EXPECT_NE(err.str().find(c.iErr), std::string::npos) << line << "\n" << err.str();
    }
}

}  // namespace
