// The route search's own rules on drawn maps: the way back at dead ends,
// prohibited turns by route type, route points that merge or cannot be
// used, memory refused in the middle of a run, and the command-line route
// finder's answers and messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tools/routefind/RouteFind.h"

// Looks at what a run keeps between its set-up steps and legs.
class CRouteFinderLegProbe {
public:
    explicit CRouteFinderLegProbe(CRouteFinder& aFinder) : iFinder(aFinder) {}
    // Steps the run until it is about to take up the labels kept at a via.
    bool RunToNextLeg() {
        int32_t work, remaining, percent;
        while (!(iFinder.iState == 6 && iFinder.iGoalSide && iFinder.iGoalSide->Count() > 0))
            if (iFinder.Step(&work, &remaining, &percent) != CRouteFinder::KRunning) return false;
        return true;
    }
    // Steps the run until it is in the given state.
    bool RunTo(int32_t aState) {
        int32_t work, remaining, percent;
        while (iFinder.iState != aState)
            if (iFinder.Step(&work, &remaining, &percent) != CRouteFinder::KRunning) return false;
        return true;
    }
    std::vector<TRouteLabel> Kept() const {
        std::vector<TRouteLabel> out;
        for (int32_t i = 0; i < iFinder.iGoalSide->Count(); ++i) out.push_back(*iFinder.iGoalSide->At(i));
        return out;
    }
    bool InRestrictedZone(int32_t aNode) const {
        return iFinder.iZonesPresent && iFinder.iZone[CRouteFinder::EZoneRestricted].IsSet(uint32_t(aNode));
    }
    int32_t CityRadius() const { return iFinder.iCityRadius; }
    bool Closed(int32_t aNode) const { return iFinder.iClosed[0].IsSet(uint32_t(aNode)) != 0; }
    // Both ends' radius of a level, as a map dense enough would give it.
    void SetRadius(int32_t aLevel, uint32_t aMetres) {
        iFinder.iOriginRadii.iRadius[aLevel] = iFinder.iTargetRadii.iRadius[aLevel] = aMetres;
    }

private:
    CRouteFinder& iFinder;
};

namespace {

using test::RunSearch;

using test::AtNode;
using test::Letters;
using test::OnLine;

// The roads of a run with an avoid list, or what went wrong.
std::string RoadsAvoiding(test::TFixtureMapData& aMap, CAvoid& aAvoid, TRouteSearchSettings& aSettings,
                          int32_t aForward, const TSearchPoint& aFrom, const TSearchPoint& aTo) {
    CRouteFinder finder(aMap.Data().BlockPool());
    if (finder.Init(aMap.Data(), aSettings) != 0) return "no finder";
    finder.Switches().iForwardSearch = aForward;
    if (finder.Begin(aFrom, aTo, nullptr, 0, &aAvoid) != 0) return "not begun";
    int32_t r, work, remaining, percent;
    while ((r = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
    }
    return r == CRouteFinder::KFound ? Letters(aMap, finder.Roads()) : "result " + std::to_string(r);
}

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
        // Walking with the traffic the search meets the restriction on its
        // first line rather than its last.
        {"searched from the start, still no left turn at c", 0, 1, AtNode(map, 'w'), AtNode(map, 'n'), "wcecn"},
        {"searched from the start, walking takes it", 4, 1, AtNode(map, 'w'), AtNode(map, 'n'), "wcn"},
        {"the other way round the turn is free", 0, 1, AtNode(map, 'n'), AtNode(map, 'w'), "ncw"},
        {"a start heading into the dead end e turns there", 0, 1, OnLine(map, 'c', 'e', 1), AtNode(map, 'w'),
         "cecw"},
        {"a start heading for c turns round on the spot rather than at the dead end e", 0, 1,
         OnLine(map, 'w', 'c', 1), AtNode(map, 'w'), "wcw"},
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

// A turn barred right after a via holds on the next leg: the label kept at
// the via keeps its pending words (searched either way round).
TEST(RouteFinderCases, RestrictionAfterAVia) {
    test::TFixtureMapData map(R"(
        w   c   e
            |
            n
    )", "wc living_street\nce living_street\ncn living_street\nwcn restriction=no_left_turn\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    for (int32_t forward : {0, 1}) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = forward;
        ASSERT_EQ(RunSearch(finder, AtNode(map, 'w'), AtNode(map, 'n'), {AtNode(map, 'c')}), CRouteFinder::KFound);
        EXPECT_EQ(Letters(map, finder.Roads()), "wcecn") << forward;
    }
}

// The label kept at a via starts the next leg at the level of the road it
// came by; off a ferry at the most detailed level.
TEST(RouteFinderCases, LevelKeptAtAVia) {
    test::TFixtureMapData map(R"(
        p a            b q
    )", "pa residential\nab ferry\nbq primary\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        const char* iWhat;
        int32_t iForward;
        char iFrom, iTo;  // the line the via is reached by
    };
    const TCase cases[] = {
        {"searched from the start: by the ferry", 1, 'a', 'b'},
        {"searched from the end: by the primary road", 0, 'q', 'b'},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        const TSearchPoint via = AtNode(map, 'b');
        ASSERT_EQ(finder.Begin(AtNode(map, 'p'), AtNode(map, 'q'), &via, 1), 0) << c.iWhat;
        CRouteFinderLegProbe probe(finder);
        ASSERT_TRUE(probe.RunToNextLeg()) << c.iWhat;
        const TLineRec line = map.Line(c.iFrom, c.iTo);
        const uint32_t level = (line.iClass & 0xF) > 8 ? 5u : line.iLevel;
        for (const TRouteLabel& l : probe.Kept()) EXPECT_EQ(l.Level(), level) << c.iWhat;
    }
}

// Walkers turn round on the line they set out from, where a car must find
// a dead end; in maps of Taiwan trunk and primary roads count as motorways
// for them.
TEST(RouteFinderCases, WalkersTurnRoundAndTaiwanMotorways) {
    const char* const KTurns = R"(
        a   b   c
            |
            d
    )";
    test::TFixtureMapData turns(KTurns, "ab living_street\nbc living_street\nbd living_street\n");
    ASSERT_TRUE(turns.IsOpen()) << turns.Error();
    const char* const KTrunk = R"(
        a       b

            c
    )";
    const char* const KTrunkWays = "ab trunk oneway\nac living_street\ncb living_street\n";
    test::TFixtureMapData europe(KTrunk, KTrunkWays);
    mapwriter::TFixtureOptions taiwanGrid;
    taiwanGrid.iOriginX = 12150000;
    taiwanGrid.iOriginY = 2500000;
    taiwanGrid.iCountry = "TWN";
    test::TFixtureMapData taiwan(KTrunk, KTrunkWays, taiwanGrid);
    ASSERT_TRUE(europe.IsOpen() && taiwan.IsOpen());
    ASSERT_TRUE(taiwan.Data().IsTaiwanMap());
    struct TCase {
        const char* iWhat;
        test::TFixtureMapData* iMap;
        int32_t iRouteType, iForward;
        TSearchPoint iFrom, iTo;
        int32_t iResult;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"a walker turns back at the end of the line he starts on", &turns, 3, 1, OnLine(turns, 'a', 'b', 1),
         AtNode(turns, 'a'), CRouteFinder::KFound, "aba"},
        {"the same, searched from the end", &turns, 3, 0, OnLine(turns, 'a', 'b', 1), AtNode(turns, 'a'),
         CRouteFinder::KFound, "aba"},
        {"a car turns where it stands, at a turn back's cost, in either search direction", &turns, 0, 0,
         OnLine(turns, 'a', 'b', 1), AtNode(turns, 'a'), CRouteFinder::KFound, "aba"},
        {"a walker takes a one-way trunk road", &europe, 3, 1, AtNode(europe, 'a'), AtNode(europe, 'b'),
         CRouteFinder::KFound, "ab"},
        {"in Taiwan he keeps off it", &taiwan, 3, 1, AtNode(taiwan, 'a'), AtNode(taiwan, 'b'), CRouteFinder::KFound,
         "acb"},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        settings.iRouteType = c.iRouteType;
        CRouteFinder finder(c.iMap->Data().BlockPool());
        ASSERT_EQ(finder.Init(c.iMap->Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        ASSERT_EQ(RunSearch(finder, c.iFrom, c.iTo), c.iResult) << c.iWhat;
        if (c.iResult == CRouteFinder::KFound) {
            EXPECT_EQ(Letters(*c.iMap, finder.Roads()), c.iRoads) << c.iWhat;
        }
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
        {"heading away from b: turned round on the spot, b is reached at once", OnLine(map, 'a', 'b', -1),
         AtNode(map, 'b'), 1, true, "bab"},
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
        // A via that stays on the crossing stands for all of it.
        const TNodeRec a = map.Node('a'), b = map.Node('b');
        const TRect crossing(std::min(a.iX, b.iX), std::min(a.iY, b.iY), std::max(a.iX, b.iX), std::max(a.iY, b.iY));
        EXPECT_EQ(placed.iExtent, c.iMoved ? TRect() : crossing) << c.iWhat;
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
        EXPECT_EQ(RoadsAvoiding(map, avoid, settings, c.iForward, AtNode(map, 'a'), AtNode(map, 'c')), c.iRoads)
            << c.iWhat;
    }
}

// A line that crosses an avoided area with no node inside is closed too;
// an avoided road in one direction is kept open for a point on it only when
// that is the one way the point may be left.
TEST(RouteFinderCases, AvoidedCrossingsAndOneWayEntries) {
    test::TFixtureMapData map(R"(
        a   x   b   y   c

                d
    )", "ax residential\nxb residential\nby residential\nyc residential\nad residential\ndc residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const int32_t by[2] = {map.NodeId('b'), map.NodeId('y')};
    // An octagon 60 units across around the middle of x-b.
    const TNodeRec x = map.Node('x'), b = map.Node('b');
    const TPoint mid((x.iX + b.iX) / 2, (x.iY + b.iY) / 2);
    TPoint octagon[8];
    const int32_t KAt[8][2] = {{-1, -3}, {1, -3}, {3, -1}, {3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}};
    for (int32_t i = 0; i < 8; ++i) octagon[i] = TPoint(mid.x + 10 * KAt[i][0], mid.y + 10 * KAt[i][1]);
    struct TCase {
        const char* iWhat;
        int32_t iKind;  // 1 an area across x-b, 2 the road b-y both ways, 3 the road b to y only
        TSearchPoint iTo;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"an area across x-b without a node in it", 1, AtNode(map, 'c'), "adc"},
        {"the road b-y both ways, destination on it", 2, OnLine(map, 'b', 'y', 0), "axby"},
        {"b to y only, destination on it heading for y", 3, OnLine(map, 'b', 'y', 1), "axby"},
        {"b to y only, destination on it either way: reached from y", 3, OnLine(map, 'b', 'y', 0), "adcyb"},
    };
    for (const TCase& c : cases) {
        for (int32_t forward = 0; forward < 2; ++forward) {
            CAvoid avoid;
            ASSERT_EQ(avoid.Init(&map.Data()), 0);
            if (c.iKind == 1) {
                ASSERT_EQ(avoid.AddArea(octagon), 1);
            } else {
                ASSERT_GE(avoid.AddNodePath(by, 2, 0, 1, c.iKind == 3 ? 1 : 0), 0);
            }
            TRouteSearchSettings settings;
            EXPECT_EQ(RoadsAvoiding(map, avoid, settings, forward, AtNode(map, 'a'), c.iTo), c.iRoads)
                << c.iWhat << (forward ? ", forward" : "");
        }
    }
}

// Around a slow vehicle's start on a motorway the restricted zone takes in
// the minor roads that meet it, and starts only at the end the one-way
// leads to.
TEST(RouteFinderCases, SlowVehicleMotorwayZone) {
    test::TFixtureMapData map(R"(
        p   m   n   q
            |   |   |
            r   s   x
    )", "pm motorway\nmn motorway\nnq motorway\nmr primary\nns residential\nqx residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRouteSearchSettings settings;
    settings.iRouteType = 2;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    finder.Switches().iForwardSearch = 0;
    ASSERT_EQ(finder.Begin(OnLine(map, 'm', 'n', 0), AtNode(map, 'r'), nullptr, 0), 0);
    CRouteFinderLegProbe probe(finder);
    ASSERT_TRUE(probe.RunTo(6));
    const struct {
        char iNode;
        bool iInZone;
    } cases[] = {{'m', false}, {'n', true}, {'q', true}, {'s', false}, {'x', false}};
    for (const auto& c : cases) EXPECT_EQ(probe.InRestrictedZone(map.NodeId(c.iNode)), c.iInZone) << c.iNode;
}

// An avoided area far from both ends of a leg closes only the road levels
// the search may use out there: the detailed roads in it stay untouched.
TEST(RouteFinderCases, FarAvoidedAreaSkipsDetailedRoads) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 2000;
    test::TFixtureMapData map(
        "\n        a n b" + std::string(36, ' ') + "z w\n",
        "an residential\nnb residential\nzw residential\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto box = [&](char aLetter) {
        const TNodeRec n = map.Node(aLetter);
        return TRect(n.iX - 700, n.iY - 700, n.iX + 700, n.iY + 700);
    };
    CAvoid avoid;
    ASSERT_EQ(avoid.Init(&map.Data()), 0);
    ASSERT_GE(avoid.AddRectangle(box('n')), 0);
    ASSERT_GE(avoid.AddRectangle(box('z')), 0);
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'b'), nullptr, 0, &avoid), 0);
    CRouteFinderLegProbe probe(finder);
    // A drawn map this small leaves every level unlimited; 20 km is what a
    // denser map gives its detailed roads.
    ASSERT_TRUE(probe.RunTo(3));
    probe.SetRadius(2, 20000);
    ASSERT_TRUE(probe.RunTo(4));
    EXPECT_TRUE(probe.Closed(map.NodeId('n')));
    EXPECT_FALSE(probe.Closed(map.NodeId('z')));
}

// A destination that cannot be reached: result 2, with the route to the
// closest point reached when that lies near enough. That route begins at its
// first node, named after its first road (name and number as the map has
// them).
TEST(RouteFinderCases, NoRouteButCloseEnough) {
    const std::string grid = "\n    v           w   c" + std::string(39, ' ') + "n\n";
    test::TFixtureMapData map(grid, "vw residential\nwc residential\ncn residential name=North Road ref=B7\n"
                                    "wcn restriction=no_straight_on\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // Searched from the start the closest point must lie near the
    // destination: c, 400 m before n.
    test::TFixtureMapData near(R"(
        a           b                 c   n
    )", "ab residential name=Mill Lane\nbc residential\ncn residential\nbcn restriction=no_straight_on\n");
    ASSERT_TRUE(near.IsOpen()) << near.Error();
    struct TCase {
        const char* iWhat;
        test::TFixtureMapData* iMap;
        TSearchPoint iFrom;
        int32_t iForward;
        const char* iRoads;
        const char* iTitle;
    };
    const TCase cases[] = {
        {"c, reached, lies 400 m from the start: the route from there", &map, AtNode(map, 'w'), 0, "cn",
         "North Road B7"},
        {"c lies 1,600 m from the start: too far", &map, AtNode(map, 'v'), 0, "", nullptr},
        {"searched from the start: the way to c", &near, AtNode(near, 'a'), 1, "abc", "Mill Lane"},
        {"from a point on a-b: from a over the whole line", &near, OnLine(near, 'a', 'b', 1), 1, "abc",
         "Mill Lane"},
    };
    for (const TCase& c : cases) {
        test::TFixtureMapData& m = *c.iMap;
        TRouteSearchSettings settings;
        CRouteFinder finder(m.Data().BlockPool());
        ASSERT_EQ(finder.Init(m.Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        EXPECT_EQ(RunSearch(finder, c.iFrom, AtNode(m, 'n')), CRouteFinder::KNoRoute) << c.iWhat;
        EXPECT_EQ(Letters(m, finder.Roads()), c.iRoads) << c.iWhat;
        if (!c.iTitle) continue;
        EXPECT_EQ(finder.ReachedTarget().iKind, TSearchPoint::KNode) << c.iWhat;
        EXPECT_EQ(finder.ReachedTarget().iNode, m.NodeId(c.iRoads[0])) << c.iWhat;
        EXPECT_EQ(finder.ReachedTarget().iTitle, c.iTitle) << c.iWhat;
    }
}

// Memory refused at any point of a run ends it with -4 and everything
// released (the sanitizer build checks the leaks), or, where the search
// degrades instead (a page of the closed sets it cannot get reads as all
// closed), with no route; the finder then plans the same route again.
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
        ASSERT_TRUE(r == CRouteFinder::KFound || r == CRouteFinder::KNoRoute || r == -4) << nth << ": " << r;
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
        {{folder, "--raw-from", at('a'), "--to", at('c')}, 0, "starts on the line", ""},
        {{folder, "--raw-from", "8.5,43.74", "--to", at('c')}, 1, "result 2 (no route)\nfailed at point 0", ""},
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

// A route the search must take whichever way round it walks (with the
// traffic from the start, or against it from the destination).
struct TRoadCase {
    const char* iWhat;
    TSearchPoint iFrom, iTo;
    const char* iRoads;  // "-": no route
};

void ExpectRoadsBothWays(test::TFixtureMapData& aMap, const std::vector<TRoadCase>& aCases) {
    for (const TRoadCase& c : aCases) {
        for (int32_t forward = 0; forward < 2; ++forward) {
            TRouteSearchSettings settings;
            CRouteFinder finder(aMap.Data().BlockPool());
            ASSERT_EQ(finder.Init(aMap.Data(), settings), 0);
            finder.Switches().iForwardSearch = forward;
            const bool found = RunSearch(finder, c.iFrom, c.iTo) == CRouteFinder::KFound;
            EXPECT_EQ(found ? Letters(aMap, finder.Roads()) : "-", c.iRoads)
                << c.iWhat << (forward ? ", searched from the start" : "");
        }
    }
}

// A precinct (every road closed to cars) may be driven only to reach a
// destination inside it or to leave a start inside it: the zone filled
// around the target lets the search in, and keeps it out everywhere else,
// however much shorter the way through would be.
TEST(RouteFinderCases, ZonesAroundTheTarget) {
    test::TFixtureMapData map(R"(
            h           i



        a   b           c   d
            |           |
            e-----------f
    )", "ab residential\nbh residential\nhi residential\nic residential\ncd residential\n"
        "be residential closed\nef residential closed\nfc residential closed\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const std::vector<TRoadCase> cases = {
        {"through traffic keeps out of the precinct", AtNode(map, 'a'), AtNode(map, 'd'), "abhicd"},
        {"a destination inside is reached over its roads", AtNode(map, 'a'), AtNode(map, 'e'), "abe"},
        {"and the nearest way in is taken", AtNode(map, 'd'), AtNode(map, 'f'), "dcf"},
        {"a destination on a road inside", AtNode(map, 'a'), OnLine(map, 'e', 'f', 0), "abef"},
        {"a start inside leaves by the nearest way out", AtNode(map, 'f'), AtNode(map, 'd'), "fcd"},
        {"a start on a road inside", OnLine(map, 'e', 'f', 0), AtNode(map, 'a'), "feba"},
    };
    ExpectRoadsBothWays(map, cases);
}

// A place of several nodes (a city's or a street's), or nodes to rejoin: the
// search ends at whichever is cheapest to reach, and starts from all of
// them. Nodes to rejoin are an old route's: it is met along one of its
// lines, so the route drives on from c to d.
TEST(RouteFinderCases, PlacesOfSeveralNodes) {
    test::TFixtureMapData map(R"(
        a   b   c           d
            |
            e
    )", "ab residential\nbc residential\ncd residential\nbe residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto place = [&](int32_t aKind, const char* aLetters) {
        TSearchPoint p = AtNode(map, aLetters[0]);
        p.iKind = aKind;
        for (const char* l = aLetters; *l; ++l) p.iNodes.push_back(map.NodeId(*l));
        return p;
    };
    const std::vector<TRoadCase> cases = {
        {"to the nearer of a place's nodes", AtNode(map, 'a'), place(TSearchPoint::KNode, "de"), "abe"},
        {"the place's own node need not be the one", AtNode(map, 'd'), place(TSearchPoint::KNode, "ae"), "dcbe"},
        {"from the nearest of a place's nodes", place(TSearchPoint::KNode, "de"), AtNode(map, 'c'), "ebc"},
        {"to nodes to rejoin", AtNode(map, 'e'), place(TSearchPoint::KNodeList, "cd"), "ebcd"},
    };
    ExpectRoadsBothWays(map, cases);
}

// A destination on a line with a heading: reached against the heading the
// route drives on to the node and turns; next to a roundabout it goes round
// the roundabout instead.
TEST(RouteFinderCases, ArrivingAgainstTheHeading) {
    test::TFixtureMapData map(R"(
        a   b       c   e
                    |   |
                    g---f
    )", "ab residential\nbc residential\ncefgc residential roundabout\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::TFixtureMapData plain(R"(
        a   b       c
    )", "ab residential\nbc residential\n");
    ASSERT_TRUE(plain.IsOpen()) << plain.Error();
    struct TCase {
        const char* iWhat;
        test::TFixtureMapData* iMap;
        int32_t iDirection;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"heading on: straight there", &plain, 1, "abc"},
        {"heading back: on to c and back", &plain, -1, "abc"},
        // (e and f are no nodes: the roundabout is one line from c round to g.)
        {"heading back beside a roundabout: round it", &map, -1, "abcfgcb"},
    };
    std::vector<uint32_t> costs;
    for (const TCase& c : cases) {
        test::TFixtureMapData& m = *c.iMap;
        TRouteSearchSettings settings;
        CRouteFinder finder(m.Data().BlockPool());
        ASSERT_EQ(finder.Init(m.Data(), settings), 0);
        finder.Switches().iForwardSearch = 1;
        ASSERT_EQ(RunSearch(finder, AtNode(m, 'a'), OnLine(m, 'b', 'c', c.iDirection)), CRouteFinder::KFound)
            << c.iWhat;
        EXPECT_EQ(Letters(m, finder.Roads()), c.iRoads) << c.iWhat;
        costs.push_back(finder.RouteCost());
    }
    // Against the heading: at least the turn's charge (second unit x U-turn
    // factor: 5 x 100 x 24) on top.
    EXPECT_GE(costs[1], costs[0] + 12000u);
}

// A sized city as a via adds nothing within 2,500 m of a neighbouring point;
// farther from both it stays.
TEST(RouteFinderCases, CityViaNearANeighbour) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 500;
    test::TFixtureMapData map(R"(
        a   b     c     d
            y     z
    )", "ab residential\nbc residential\ncd residential\n"
        "y place=town name=Beeton\nz place=town name=Ceeton\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    // A town via: the road node to pass in it, standing for the town (a
    // city node beside the road), placed where the town is.
    const auto town = [&](char aTown, char aRoad) {
        TSearchPoint p = AtNode(map, aRoad);
        p.iCity = map.NodeId(aTown);
        p.iPoint = AtNode(map, aTown).iPoint;
        return p;
    };
    struct TCase {
        const char* iWhat;
        TSearchPoint iVia;
        size_t iPoints;
    };
    const TCase cases[] = {
        {"2,000 m from the departure: dropped", town('y', 'b'), 2},
        {"3,000 m from both neighbours: kept", town('z', 'c'), 3},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'd'), &c.iVia, 1), 0) << c.iWhat;
        EXPECT_EQ(finder.RoutePoints().size(), c.iPoints) << c.iWhat;
    }
}

// A start on a one-way lane: the start side's detailed levels and the
// pruning slack reach to the nearest through road (here a dual
// carriageway's half), measured as the farthest the way there strays from
// the start.
TEST(RouteFinderCases, MinorStartWidened) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 2000;
    test::TFixtureMapData map(R"(
        a-b-------------------------c
                                    |
        e---------------------------d
    )", "ab residential oneway\nbc service\ncd service\nde primary oneway dual_carriageway=yes\n"
       "ea primary oneway dual_carriageway=yes\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TSearchPoint start = OnLine(map, 'a', 'b', 0);
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    finder.Switches().iForwardSearch = 1;
    ASSERT_EQ(RunSearch(finder, start, AtNode(map, 'e')), CRouteFinder::KFound);
    EXPECT_EQ(Letters(map, finder.Roads()), "abcde");
    // The way from b to the first node of a through road strays as far as
    // d: its straight distance from the start point.
    const TNodeRec d = map.Node('d');
    const uint32_t far = uint32_t(MapDistance(start.iPoint, TPoint(d.iX, d.iY)));
    EXPECT_EQ(finder.Slack(), far + 6000);
    for (int32_t level = 1; level <= 2; ++level)
        if (finder.LegRadius(true, level) != 0xFFFFFFFFu) EXPECT_GE(finder.LegRadius(true, level), far + 1000) << level;
    // A start on the two-way road c-d needs no widening: the slack is the
    // leg's own, the target side's level-4 reach and at least 50 km.
    ASSERT_EQ(RunSearch(finder, OnLine(map, 'c', 'd', 0), AtNode(map, 'e')), CRouteFinder::KFound);
    const uint32_t reach = finder.LegRadius(false, 4);
    EXPECT_EQ(finder.Slack(), reach == 0xFFFFFFFFu ? 50000u : std::max(reach, 50000u));
    EXPECT_LT(finder.Slack(), far + 6000);
}

// How far from each end detail is used: every level's reach is at least
// the floor a map of today's format sets (unlimited counts), a small map's
// coarse levels reach across all of it, and a leg towards a ferry keeps the
// departure's side to one level more detailed than its own road.
TEST(RouteFinderCases, LevelRadiiFloorsAndLimits) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 1000;
    test::TFixtureMapData map(R"(
        a---b---c---p
                    |
                    q
    )", "ab residential\nbc primary\ncp residential\npq ferry\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const bool europe = map.Data().IsEuropeMap() != 0;
    const uint32_t floors[6] = {0, 300000, 50000, europe ? 10800u : 6000u, europe ? 1800u : 2000u,
                                europe ? 1200u : 2000u};
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    // To c: no ferry at either end, no limit.
    ASSERT_EQ(RunSearch(finder, OnLine(map, 'a', 'b', 0), AtNode(map, 'c')), CRouteFinder::KFound);
    for (int32_t level = 1; level < 6; ++level)
        for (bool start : {true, false})
            EXPECT_GE(finder.LegRadius(start, level), floors[level]) << level << start;
    EXPECT_EQ(finder.LegRadius(true, 0), 0xFFFFFFFFu);
    // To the far landing of the ferry: the departure on a level-2 road keeps
    // levels 4 and 5 out of its side.
    TNodeRec a = map.Node('a');
    TLineRec lines[KMaxNodeLines];
    ASSERT_EQ(map.Data().ReadNodeLines(a, ELineReadPlain, lines, KMaxNodeLines), 1);
    const TLineRec& line = lines[0];
    ASSERT_EQ(RunSearch(finder, OnLine(map, 'a', 'b', 0), OnLine(map, 'p', 'q', 0)), CRouteFinder::KFound);
    for (int32_t level = line.iLevel + 2; level < 6; ++level) EXPECT_EQ(finder.LegRadius(true, level), 0u) << level;
    EXPECT_GE(finder.LegRadius(true, line.iLevel + 1), floors[line.iLevel + 1]);
}

// Slow roads that traffic reports closed are closed to the search when the
// setting says so, except on the line a route point stands on.
TEST(RouteFinderCases, ClosedSlowRoads) {
    test::TFixtureMapData map(R"(
        a   x   b   y   c

                d
    )", "ax residential\nxb residential\nby residential\nyc residential\nad residential\ndc residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const uint32_t b = uint32_t(map.NodeId('b')), y = uint32_t(map.NodeId('y'));
    struct TCase {
        const char* iWhat;
        int32_t iClosures;
        uint8_t iKind;
        TSearchPoint iTo;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"closures off: driven through", 0, 1, AtNode(map, 'c'), "axbyc"},
        {"closures on: round by d", 1, 1, AtNode(map, 'c'), "adc"},
        {"a further line of the incident stays open", 1, 2, AtNode(map, 'c'), "axbyc"},
        {"the destination's own line stays open", 1, 1, OnLine(map, 'b', 'y', 0), "axby"},
    };
    for (const TCase& c : cases) {
        for (int32_t forward = 0; forward < 2; ++forward) {
            CAvoid avoid;
            ASSERT_EQ(avoid.Init(&map.Data()), 0);
            // Reported both ways.
            avoid.RouteSlowRoads().Add(TSlowRoadRecord::Make(b, y, 0xFFFF, 0xFFFF, 5, c.iKind, 1));
            avoid.RouteSlowRoads().Add(TSlowRoadRecord::Make(y, b, 0xFFFF, 0xFFFF, 5, c.iKind, 1));
            avoid.RouteSlowRoads().Sort();
            TRouteSearchSettings settings;
            settings.iSlowRoadClosuresOn = c.iClosures;
            EXPECT_EQ(RoadsAvoiding(map, avoid, settings, forward, AtNode(map, 'a'), c.iTo), c.iRoads)
                << c.iWhat << (forward ? ", forward" : "");
        }
    }
}

// A label walked back towards the edge of a town via's near-goal radius
// (here over a roundabout) gives back the travel time of the lines it
// leaves as well as their cost: the next leg's clock starts where it stands.
TEST(RouteFinderCases, NearGoalWalkBackUndoesTravelTime) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 500;
    test::TFixtureMapData map(R"(
        a       r   s
                    ux
                    t                           d
    )", "ar residential\nrs residential roundabout\nsu residential\nut residential\ntd residential\n"
        "x place=town name=Exton\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CLineSpeedSettings& speeds = map.Data().LineSpeedSettings();
    speeds.iFeatureSwitch0 = speeds.iFeatureSwitch1 = 1;  // the clock runs from the departure
    TSearchPoint town = AtNode(map, 't');
    town.iCity = map.NodeId('x');
    town.iPoint = AtNode(map, 'x').iPoint;
    town.iCityRadius = 3000;
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'd'), &town, 1), 0);
    ASSERT_EQ(finder.Forward(), 1);
    CRouteFinderLegProbe probe(finder);
    ASSERT_TRUE(probe.RunToNextLeg());
    // The clock at r: the drive from a plus the turns made on the way back
    // out (those stay charged), well short of the roundabout's own time.
    const auto travel = [&](char aFrom, char aTo) {
        TLineRec line = map.Line(aFrom, aTo);
        return int32_t(line.iLength) * 360 / std::max<int32_t>(1, map.Data().GetLineSpeed(line, nullptr, 0, 0));
    };
    const int32_t toR = travel('a', 'r');
    bool seen = false;
    for (const TRouteLabel& l : probe.Kept()) {
        if (int32_t(l.NodeId()) != map.NodeId('r')) continue;
        seen = true;
        EXPECT_GE(l.iTime, toR);
        EXPECT_LT(l.iTime, toR + travel('r', 's') / 2);
    }
    EXPECT_TRUE(seen);
    speeds.iFeatureSwitch0 = speeds.iFeatureSwitch1 = 0;
}

// The city-via pass looks for the route's way through a town within the
// map's own radius of the town, held to half the distance to the nearer
// neighbour.
TEST(RouteFinderCases, CityViaPassRadius) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10000;
    test::TFixtureMapData map(R"(
        a   c   d
            x
    )", "ac residential\ncd residential\nx place=town name=Exton\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TPoint town = AtNode(map, 'x').iPoint;
    const int32_t half = std::min(MapDistance(town, AtNode(map, 'a').iPoint), MapDistance(town, AtNode(map, 'd').iPoint)) / 2;
    const struct {
        int32_t iRadius, iExpected;
    } cases[] = {{12000, 12000}, {25000, half}};
    for (const auto& c : cases) {
        TSearchPoint via = AtNode(map, 'c');
        via.iCity = map.NodeId('x');
        via.iPoint = town;
        via.iCityRadius = c.iRadius;
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'd'), &via, 1), 0) << c.iRadius;
        CRouteFinderLegProbe probe(finder);
        ASSERT_TRUE(probe.RunTo(10)) << c.iRadius;
        EXPECT_EQ(probe.CityRadius(), c.iExpected) << c.iRadius;
    }
}

// A sized city as a via is reached near its node: a label that comes within
// the near-goal radius waits there, walked back to where its path entered
// the radius, so the route need not drive up to the city's own node.
TEST(RouteFinderCases, CityViaReachedNearby) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 500;
    test::TFixtureMapData map(R"(
        a       b   e   d
                cx
    )", "ab residential\nbe residential\ned residential\nbc residential\n"
        "x place=town name=Exton\n", options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        const char* iWhat;
        int32_t iRadius;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"no radius known: up to the town's road node and back", 0, "abcbed"},
        {"a 3 km town: b, 707 m away, is near enough", 3000, "abed"},
    };
    for (const TCase& c : cases) {
        TSearchPoint town = AtNode(map, 'c');
        town.iCity = map.NodeId('x');
        town.iPoint = AtNode(map, 'x').iPoint;
        town.iCityRadius = c.iRadius;
        for (int32_t forward = 0; forward < 2; ++forward) {
            TRouteSearchSettings settings;
            CRouteFinder finder(map.Data().BlockPool());
            ASSERT_EQ(finder.Init(map.Data(), settings), 0);
            finder.Switches().iForwardSearch = forward;
            // The route the search found, as the city-via pass takes it up.
            ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'd'), &town, 1), 0) << c.iWhat;
            int32_t work, remaining, percent;
            while (finder.StepState() != 9 && finder.Step(&work, &remaining, &percent) == CRouteFinder::KRunning) {
            }
            ASSERT_EQ(finder.StepState(), 9) << c.iWhat;
            ASSERT_EQ(finder.RoutePoints().size(), 3u) << c.iWhat;
            EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat << (forward ? ", forward" : "");
        }
    }
}

}  // namespace

// Mill Lane, crossed at c by Cross Road.
const char* const KStreetGrid = R"(
                s
                |
        a     b c       d
                |
                t
    )";
const char* const KStreetWays =
    "ab residential name=Mill Lane\nbc residential name=Mill Lane\ncd residential name=Mill Lane\n"
    "sc residential name=Cross Road\nct residential name=Cross Road\n";

// A point on the street a whole-street point names adds nothing after it;
// a point on a crossing road does.
TEST(RouteFinderCases, PointsOnAWholeStreetMerge) {
    test::TFixtureMapData map(KStreetGrid, KStreetWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TSearchPoint street = OnLine(map, 'a', 'b', 0);
    street.iKind = TSearchPoint::KStreet;
    for (char l : std::string("abcd")) street.iNodes.push_back(map.NodeId(l));
    struct TCase {
        const char* iWhat;
        TSearchPoint iTo;
        size_t iPoints;
    };
    const TCase cases[] = {
        {"on another line of the street", OnLine(map, 'c', 'd', 0), 2},
        {"on the street's own line", OnLine(map, 'a', 'b', 1), 2},
        {"on the crossing road", OnLine(map, 's', 'c', 0), 3},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        ASSERT_EQ(finder.Begin(AtNode(map, 's'), c.iTo, &street, 1), 0) << c.iWhat;
        EXPECT_EQ(finder.RoutePoints().size(), c.iPoints) << c.iWhat;
    }
}

// A whole street as a route point: it is met along its own lines, wherever
// that is cheapest; a ferry crossing is met anywhere on the ferry road, and
// the search may run past its far end to find the landing.
TEST(RouteFinderCases, WholeStreet) {
    test::TFixtureMapData map(KStreetGrid, KStreetWays);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const auto street = [&](char aFirst, char aSecond) {
        TSearchPoint p = OnLine(map, aFirst, aSecond, 0);
        p.iKind = TSearchPoint::KStreet;
        for (char l : std::string("abcd")) p.iNodes.push_back(map.NodeId(l));
        return p;
    };
    // The street is reached at c, where Cross Road meets it. A search
    // running towards the street meets it along a street line, which it then
    // gives back: the road list may carry that line's far node, the cost not.
    struct TCase {
        const char* iWhat;
        TSearchPoint iFrom, iTo;
        const char* iRoads;
        char iStreetEnd;  // the road list's end on the street side
    };
    const TCase cases[] = {
        {"to a street crossed on the way", AtNode(map, 's'), street('c', 'd'), "sc", 'z'},
        {"from a street", street('a', 'b'), AtNode(map, 't'), "ct", 'a'},
    };
    TRouteSearchSettings settings;
    const auto run = [&](int32_t aForward, const TSearchPoint& aFrom, const TSearchPoint& aTo, std::string* aRoads) {
        CRouteFinder finder(map.Data().BlockPool());
        EXPECT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = aForward;
        EXPECT_EQ(RunSearch(finder, aFrom, aTo), CRouteFinder::KFound);
        *aRoads = Letters(map, finder.Roads());
        return finder.RouteCost();
    };
    for (const TCase& c : cases) {
        for (int32_t forward = 0; forward < 2; ++forward) {
            std::string roads, plainRoads, longerRoads;
            const uint32_t cost = run(forward, c.iFrom, c.iTo, &roads);
            const bool toStreet = c.iStreetEnd == 'z';
            std::string core = roads;
            if (core.size() > 2 && toStreet && core.back() != 'c') core.pop_back();
            if (core.size() > 2 && !toStreet && core.front() != 'c') core.erase(0, 1);
            EXPECT_EQ(core, c.iRoads) << c.iWhat << ", " << roads << (forward ? ", searched from the start" : "");
            // At least the plain way to c, and less than the way on along
            // the street line the list may carry.
            const TSearchPoint atC = AtNode(map, 'c');
            const uint32_t plain = toStreet ? run(forward, c.iFrom, atC, &plainRoads) : run(forward, atC, c.iTo, &plainRoads);
            EXPECT_GE(cost, plain) << c.iWhat;
            if (roads != core) {
                const TSearchPoint far = AtNode(map, toStreet ? roads.back() : roads.front());
                const uint32_t longer = toStreet ? run(forward, c.iFrom, far, &longerRoads) : run(forward, far, c.iTo, &longerRoads);
                EXPECT_LT(cost, longer) << c.iWhat;
            }
        }
    }
    // As a via the street is passed where the route crosses it.
    CRouteFinder via(map.Data().BlockPool());
    ASSERT_EQ(via.Init(map.Data(), settings), 0);
    ASSERT_EQ(RunSearch(via, AtNode(map, 's'), AtNode(map, 't'), {street('a', 'b')}), CRouteFinder::KFound);
    EXPECT_EQ(Letters(map, via.Roads()).front(), 's');
    EXPECT_EQ(Letters(map, via.Roads()).back(), 't');

    // A ferry as the street: reached by the crossing itself, and the run may
    // reach beyond its far landing.
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 5000;
    test::TFixtureMapData ferry(R"(
        p a            b q
    )", "pa residential\nab ferry\nbq residential\n", options);
    ASSERT_TRUE(ferry.IsOpen()) << ferry.Error();
    for (int32_t forward = 0; forward < 2; ++forward) {
        CRouteFinder f(ferry.Data().BlockPool());
        ASSERT_EQ(f.Init(ferry.Data(), settings), 0);
        f.Switches().iForwardSearch = forward;
        TSearchPoint crossing = OnLine(ferry, 'a', 'b', 0);
        crossing.iKind = TSearchPoint::KStreet;
        crossing.iNodes = {ferry.NodeId('a'), ferry.NodeId('b')};
        const TSearchPoint from = AtNode(ferry, 'p');
        const bool found = RunSearch(f, forward ? from : crossing, forward ? crossing : from) == CRouteFinder::KFound;
        ASSERT_TRUE(found) << forward;
        if (forward) {
            EXPECT_EQ(Letters(ferry, f.Roads()), "pab");
            const TNodeRec b = ferry.Node('b');
            EXPECT_GE(f.Slack(), uint32_t(MapDistance(TPoint(b.iX, b.iY), crossing.iPoint)) + 50000);
        }
    }
}

// A turn the map forbids is no way out of the zone around the target: the
// precinct reaches on past b, whose only open road may not be turned into
// from e's footway, so the footway from a is the way in.
TEST(RouteFinderCases, ForbiddenTurnWidensTheZone) {
    test::TFixtureMapData map(R"(
        x   a   b   e
                |
                y
    )", "xa residential\nab residential closed\nbe residential closed\nby residential\n"
        "ybe restriction=no_right_turn\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_EQ(map.Map().iStats.iRestrictionsKept, 1);
    struct TCase {
        const char* iWhat;
        char iFrom;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"in over the footways from a", 'x', "xabe"},
        {"the barred turn from y is not taken: round by the dead end x", 'y', "ybaxabe"},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = 1;
        const bool found = RunSearch(finder, AtNode(map, c.iFrom), AtNode(map, 'e')) == CRouteFinder::KFound;
        EXPECT_EQ(found ? Letters(map, finder.Roads()) : "-", c.iRoads) << c.iWhat;
    }
}

// Out of a precinct by its closed ramp, the route does not double back
// sharply onto a ramp of another kind at the first junction (the way to and
// from a real road, not one of form 0, 4 or 5 on both sides): it goes round.
TEST(RouteFinderCases, NoSharpTurnOutOfAPrecinct) {
    test::TFixtureMapData map(R"(
        a           c

        s   j       b
    )", "sj trunk_link closed\nja motorway_link oneway=no\njb residential\nbc residential\nca residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const std::vector<TRoadCase> cases = {
        {"round by b and c", AtNode(map, 's'), AtNode(map, 'a'), "sjbca"},
    };
    ExpectRoadsBothWays(map, cases);
}

namespace {

// A truck pays at every turn for the speed it must gain or shed: from a
// standstill the square of the new speed, at an even pace the braking share
// of the turn (none straight on at a plain junction, 101/128 of the square
// turning right). All roads run at the region's residential 47 km/h at the
// single carriageway's 90 percent, 42 km/h, which a label keeps in steps of
// 2 (42: at an even pace straight on costs no more).
TEST(RouteFinderCases, TruckPaysForSpeedChanges) {
    test::TFixtureMapData map(R"(
        a-----b-----c
              |
              d
    )", "abc residential\nbd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRouteSearchSettings settings;
    settings.iRouteType = 6;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    finder.Switches().iForwardSearch = 1;
    ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'c'), nullptr, 0), 0);
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    uint32_t flags[KMaxNodeLines];
    const int32_t count = finder.ReadLines(map.NodeId('b'), rec, lines);
    ASSERT_EQ(count, 3);
    for (int32_t k = 0; k < count; ++k) flags[k] = SearchLineFlags(map.Data(), lines[k]);
    TJunctionInfo junction;
    finder.DescribeJunction(junction, lines, flags, count, map.NodeId('a'));
    auto lineTo = [&](char aNode) {
        for (int32_t k = 0; k < count; ++k)
            if (lines[k].iTo == map.NodeId(aNode)) return k;
        return -1;
    };
    const int32_t c = 42, d = 42;
    ASSERT_EQ(finder.SpeedRecord(lines[lineTo('c')], 0), c);
    struct TCase {
        const char* iWhat;
        char iTo;
        int32_t iArrivingAt;
        int32_t iCharge;  // beyond the same turn taken at an even pace
    };
    const TCase cases[] = {
        {"straight on from a standstill", 'c', 0, (128 * c * c) >> 8},
        {"right from a standstill", 'd', 0, (128 * c * c) >> 8},
        {"straight on at the same speed", 'c', d, (128 * (c - d) * (c + d)) >> 8},
        {"right at the same speed", 'd', d, (128 * ((c - d) * (c + d) + ((d * d * 101) >> 7))) >> 8},
    };
    // The same turns for a car: no speed change charged.
    TRouteSearchSettings carSettings;
    CRouteFinder car(map.Data().BlockPool());
    ASSERT_EQ(car.Init(map.Data(), carSettings), 0);
    car.Switches().iForwardSearch = 1;
    ASSERT_EQ(car.Begin(AtNode(map, 'a'), AtNode(map, 'c'), nullptr, 0), 0);
    for (const TCase& t : cases) {
        junction.iSpeedRecord = t.iArrivingAt;
        const int32_t truck = finder.TurnCharge(junction, lineTo(t.iTo), 0, 0, nullptr);
        EXPECT_EQ(truck - car.TurnCharge(junction, lineTo(t.iTo), 0, 0, nullptr), t.iCharge) << t.iWhat;
    }
    // Along a whole route the label keeps the pace it arrived at: straight
    // on at b costs nothing more, where a re-costing that starts every step
    // from a standstill charges the full square.
    ASSERT_EQ(test::RunSearch(finder, AtNode(map, 'a'), AtNode(map, 'c')), CRouteFinder::KFound);
    const uint32_t standstill = (128 * c * c) >> 8, even = (128 * (c - d) * (c + d)) >> 8;
    EXPECT_EQ(finder.RouteCost() - even + standstill, test::Recost(finder, map.Data(), finder.Roads()));
}

}  // namespace
