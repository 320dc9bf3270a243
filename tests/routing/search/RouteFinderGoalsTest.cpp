// Where legs begin and end: a bare starting position tied to the roads near
// it (one or several candidate starts), the arrival at an intermediate point
// (into a precinct and out again, along a ferry, turning at the line's far
// end) and the charge for reaching a street over a connector.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/RouteFinder.h"
#include "routing/search/SnapPoint.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ReferenceSearch.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_finder_goals_test {

namespace {

using test::AtNode;
using test::Letters;
using test::OnLine;
using test::RunSearch;

TSearchPoint RawAt(const TPoint& aPoint) {
    TSearchPoint p;
    p.iKind = TSearchPoint::KRaw;
    p.iPoint = aPoint;
    return p;
}

bool SameLine(const TSearchPoint& aA, const TSearchPoint& aB) {
    return (aA.iFirst == aB.iFirst && aA.iSecond == aB.iSecond) ||
           (aA.iFirst == aB.iSecond && aA.iSecond == aB.iFirst);
}

struct TRawRun {
    int32_t iResult = 0;
    uint32_t iCost = 0;
    std::string iRoads;
    TSearchPoint iReached;
};

// The bare start against each of its candidate starts run alone: the bare
// run costs what the cheapest of them costs and names it as where the route
// begins. The cheapest candidate's index, -1 on a failed check.
int32_t CheckCheapestStart(CData& aData, const TSearchPoint& aRaw, const TSearchPoint& aTo, int32_t aForward,
                           const std::string& aWhat, TRawRun* aRun = nullptr) {
    TSearchPoint candidates[4];
    const int32_t count = DepartureCandidates(aData, aRaw.iPoint, nullptr, false, candidates);
    EXPECT_GE(count, 2) << aWhat;
    int32_t best = -1;
    uint32_t bestCost = 0xFFFFFFFFu;
    // A backward search started on a one-way line fixes the stretch up to
    // the first choice in front and prices the rest only; a bare start has
    // no such stretch. The single starts are priced by the forward search.
    for (int32_t i = 0; i < count; ++i) {
        TRouteSearchSettings settings;
        CRouteFinder alone(aData.BlockPool());
        EXPECT_EQ(alone.Init(aData, settings), 0);
        alone.Switches().iForwardSearch = 1;
        if (RunSearch(alone, candidates[i], aTo) == CRouteFinder::KFound && alone.RouteCost() < bestCost) {
            bestCost = alone.RouteCost();
            best = i;
        }
    }
    EXPECT_GE(best, 0) << aWhat;
    TRouteSearchSettings settings;
    CRouteFinder finder(aData.BlockPool());
    EXPECT_EQ(finder.Init(aData, settings), 0);
    finder.Switches().iForwardSearch = aForward;
    const int32_t r = RunSearch(finder, aRaw, aTo);
    EXPECT_EQ(r, CRouteFinder::KFound) << aWhat;
    if (r != CRouteFinder::KFound || best < 0) return -1;
    // Backward, the part behind each end is taken off its whole line's cost
    // rather than the part ahead priced: a unit of rounding at either end.
    EXPECT_NEAR(double(finder.RouteCost()), double(bestCost), aForward ? 0 : 2) << aWhat;
    EXPECT_EQ(finder.ReachedTarget().iKind, TSearchPoint::KOnLine) << aWhat;
    EXPECT_TRUE(SameLine(finder.ReachedTarget(), candidates[best])) << aWhat;
    // The route leaves over the line it is said to begin on.
    const std::vector<TRoadID>& roads = finder.Roads();
    EXPECT_GE(roads.size(), 2u) << aWhat;
    if (roads.size() >= 2) {
        TSearchPoint first;
        first.iFirst = int32_t(roads[0] & 0x0FFFFFFF);
        first.iSecond = int32_t(roads[1] & 0x0FFFFFFF);
        EXPECT_TRUE(SameLine(finder.ReachedTarget(), first)) << aWhat;
    }
    if (aRun) {
        aRun->iResult = r;
        aRun->iCost = finder.RouteCost();
        aRun->iReached = finder.ReachedTarget();
    }
    return best;
}

// Between the two carriageways of a road: the vehicle may stand on either,
// and both searches start from the one that gets there cheapest.
TEST(BareStart, BetweenTwoCarriageways) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    test::TFixtureMapData map(R"(
        w   a          b   e
            |          |
            c          d
    )",
                              "wa residential\nab primary oneway toll\nbe residential\n"
                              "dc primary oneway\nac residential\nbd residential\n",
                              options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TNodeRec a = map.Node('a'), b = map.Node('b'), c = map.Node('c');
    const TSearchPoint raw = RawAt(TPoint((a.iX + b.iX) / 2, (a.iY + c.iY) / 2));
    TSearchPoint candidates[4];
    ASSERT_EQ(DepartureCandidates(map.Data(), raw.iPoint, nullptr, false, candidates), 2);
    // Tolls avoided: only the other carriageway.
    ASSERT_EQ(DepartureCandidates(map.Data(), raw.iPoint, nullptr, true, candidates), 1);
    EXPECT_TRUE(SameLine(candidates[0], OnLine(map, 'c', 'd', 0)));
    struct TCase {
        char iTo;
        const char* iRoads;
        char iStartA, iStartB;  // the carriageway the route begins on
    };
    const TCase cases[] = {{'e', "abe", 'a', 'b'}, {'w', "dcaw", 'c', 'd'}};
    for (const TCase& t : cases)
        for (int32_t forward = 0; forward < 2; ++forward) {
            const std::string what = std::string("to ") + t.iTo + (forward ? " forward" : " backward");
            TRawRun run;
            CheckCheapestStart(map.Data(), raw, AtNode(map, t.iTo), forward, what, &run);
            EXPECT_TRUE(SameLine(run.iReached, OnLine(map, t.iStartA, t.iStartB, 0))) << what;
            TRouteSearchSettings settings;
            CRouteFinder finder(map.Data().BlockPool());
            ASSERT_EQ(finder.Init(map.Data(), settings), 0);
            finder.Switches().iForwardSearch = forward;
            ASSERT_EQ(RunSearch(finder, raw, AtNode(map, t.iTo)), CRouteFinder::KFound) << what;
            EXPECT_EQ(Letters(map, finder.Roads()), t.iRoads) << what << " " << finder.RouteCost();
        }
}

// A bare position: one road near it replaces it; none near ends the run
// with "no route" at the start; it may not stand where the search has to
// arrive before the position is tied to a road.
TEST(BareStart, OneOrNoRoadAndWhereItMayStand) {
    test::TFixtureMapData map(R"(
        a   b   c
    )", "ab residential\nbc residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TNodeRec a = map.Node('a'), b = map.Node('b');
    const TSearchPoint nearAb = RawAt(TPoint((a.iX + b.iX) / 2, a.iY + 20));
    const TSearchPoint farAway = RawAt(TPoint(a.iX, a.iY + 300000));
    struct TCase {
        const char* iWhat;
        std::vector<TSearchPoint> iPoints;
        int32_t iForward;
        int32_t iResult, iFailed;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"one road near: the route starts on it", {nearAb, AtNode(map, 'c')}, 0, 1, -1, "abc"},
        {"the same searched forward", {nearAb, AtNode(map, 'c')}, 1, 1, -1, "abc"},
        {"a via searched backward", {AtNode(map, 'c'), nearAb, AtNode(map, 'a')}, 0, 1, -1, "cba"},
        {"no road near", {farAway, AtNode(map, 'c')}, 0, 2, 0, ""},
        {"no road near, forward", {farAway, AtNode(map, 'c')}, 1, 2, 0, ""},
        {"a bare destination", {AtNode(map, 'c'), nearAb}, 0, 3, 1, ""},
        {"a bare via searched forward", {AtNode(map, 'c'), nearAb, AtNode(map, 'a')}, 1, 3, 1, ""},
    };
    for (const TCase& t : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = t.iForward;
        const std::vector<TSearchPoint> vias(t.iPoints.begin() + 1, t.iPoints.end() - 1);
        EXPECT_EQ(RunSearch(finder, t.iPoints.front(), t.iPoints.back(), vias), t.iResult) << t.iWhat;
        EXPECT_EQ(finder.FailedPointIndex(), t.iFailed) << t.iWhat;
        if (t.iResult != CRouteFinder::KFound) {
            EXPECT_TRUE(finder.Roads().empty()) << t.iWhat;
            continue;
        }
        EXPECT_EQ(Letters(map, finder.Roads()), t.iRoads) << t.iWhat;
        if (t.iPoints.front().iKind == TSearchPoint::KRaw)
            EXPECT_TRUE(SameLine(finder.ReachedTarget(), OnLine(map, 'a', 'b', 0))) << t.iWhat;
    }
}

// A start at the bend of a long curved road whose straight piece between
// its nodes lies far outside the search's reach: only the shape finds the
// road. With each allocation failed in turn the search finds the same point
// on it or fails, never answers "no road near".
TEST(BareStart, AtABendTheRoadIsFoundOrTheSearchFails) {
    test::TFixtureMapData map(R"(
    a       b







        k
    )",
                              "akb residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const TPoint bend = map.ShapePoint('a', 'b', 1, 3);
    ASSERT_FALSE(HasFailure());
    const TPoint at(bend.x + 3, bend.y + 2);
    // The chord runs about 800 m from the start: beyond the 50 m and the
    // reach a scan allows for lines met through their nodes.
    const TPoint a(map.Node('a').iX, map.Node('a').iY);
    ASSERT_GT(MapDistance(at, TPoint(at.x, a.y)), 50 + KLineReach + 100);
    TSearchPoint clean;
    ASSERT_EQ(NearestLines(map.Data(), at, 50, TLineChoice(), &clean, 1), 1);
    EXPECT_TRUE(SameLine(clean, OnLine(map, 'a', 'b', 0)));
    EXPECT_LT(MapDistance(clean.iPoint, at), 10);
    int32_t failures = 0;
    const int32_t runs = test::ForEachAllocationFailure([&] {
        TSearchPoint p;
        const int32_t n = NearestLines(map.Data(), at, 50, TLineChoice(), &p, 1);
        // The projection onto the line reports a shape it cannot hold as
        // one it cannot read.
        if (n == KErrNoMemory || n == KErrMapRead) return ++failures, true;
        EXPECT_EQ(n, 1);
        EXPECT_TRUE(SameLine(p, clean));
        EXPECT_EQ(p.iPoint, clean.iPoint);
        return false;
    });
    EXPECT_GE(failures, 2);  // the shape read of the scan and the projection's
    EXPECT_EQ(runs, failures + 1);
}

// Arriving at a via, both searches: inside a precinct the route goes in and
// comes back out the way it came (not on through the precinct); on a ferry
// it rides on to the landing the crossing's own line reaches; on a two-way
// line it may turn at the line's far end rather than drive on to the next
// chance to turn.
TEST(ViaArrival, PrecinctFerryAndFarEnd) {
    struct TCase {
        const char* iWhat;
        const char* iGrid;
        const char* iWays;
        char iFrom, iVia1, iVia2, iTo;
        const char* iRoads[2];  // backward, forward
        const char* iAvoided;   // a road on the avoid list
    };
    const char* const KFerry = R"(
            p a   m   b q
                  |     |
                  x-----y
    )";
    const char* const KRoads = "pa residential\nbq residential\nmx residential\nxy residential\nqy residential\n";
    const std::string oneFerry = std::string(KRoads) + "am ferry name=Line One\nmb ferry name=Line One\n";
    const std::string twoFerries = std::string(KRoads) + "am ferry name=Line One\nmb ferry name=Line Two\n";
    const char* const KLine = R"(
            t s b c d                   e
    )";
    const char* const KLineRoads = "ts residential\nsb residential\nbc residential\ncd residential\nde residential\n";
    // A ferry is ridden on from the via in the search's own direction: a
    // forward search to the crossing's far landing, a backward one back to
    // where it was boarded (the way on from the via is then the leg the
    // search has found already).
    const TCase cases[] = {
        {"into the precinct and out the same way", R"(
            a   b       c   d
                |       |
                p   q   r
         )", "ab residential\nbc residential\ncd residential\nbp residential closed\npq residential closed\n"
             "qr residential closed\nrc residential closed\n",
         'a', 'p', 'q', 'd', {"abpqpbcd", "abpqpbcd"}, ""},
        {"one ferry on to its far landing", KFerry, oneFerry.c_str(), 'p', 'a', 'm', 'y', {"pamxy", "pambqy"}, ""},
        {"two ferries meeting at m: off at m", KFerry, twoFerries.c_str(), 'p', 'a', 'm', 'y', {"pamxy", "pamxy"}, ""},
        {"turned at the line's far end", KLine, KLineRoads, 's', 'c', 'd', 't', {"sbcdcbst", "sbcdcbst"}, ""},
        // The via's own line stays open to the leg, but the turn is no way
        // back along an avoided road.
        {"not turned back along an avoided road", KLine, KLineRoads, 's', 'c', 'd', 't', {"sbcdedcbst", "sbcdedcbst"},
         "cd"},
    };
    for (const TCase& t : cases)
        for (int32_t forward = 0; forward < 2; ++forward) {
            const std::string what = std::string(t.iWhat) + (forward ? ", forward" : ", backward");
            test::TFixtureMapData map(t.iGrid, t.iWays);
            ASSERT_TRUE(map.IsOpen()) << map.Error();
            TRouteSearchSettings settings;
            CRouteFinder finder(map.Data().BlockPool());
            ASSERT_EQ(finder.Init(map.Data(), settings), 0);
            finder.Switches().iForwardSearch = forward;
            const TSearchPoint via = OnLine(map, t.iVia1, t.iVia2, 0);
            CAvoid avoid;
            ASSERT_EQ(avoid.Init(&map.Data()), 0);
            if (*t.iAvoided) {
                const int32_t road[2] = {map.NodeId(t.iAvoided[0]), map.NodeId(t.iAvoided[1])};
                ASSERT_GE(avoid.AddNodePath(road, 2, 0, 1, 0), 0);
            }
            ASSERT_EQ(finder.Begin(AtNode(map, t.iFrom), AtNode(map, t.iTo), &via, 1, &avoid), 0) << what;
            int32_t r, work, remaining, percent;
            while ((r = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
            }
            ASSERT_EQ(r, CRouteFinder::KFound) << what;
            EXPECT_EQ(Letters(map, finder.Roads()), t.iRoads[forward]) << what;
        }
}

// A whole street met only over a piece that connects roads (the link
// between two carriageways) costs a turn back more than over a road of its
// own; both maps mark some connector, so that the map takes only marked
// lines as connectors.
TEST(StreetGoal, ReachedOverAConnector) {
    const char* const KGrid = R"(
                s
                |
        a   b c

        x   y
    )";
    const std::string ways = "ab residential name=Park Road\nsc residential name=Cross Road\nxy residential connector\n";
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 25;  // b to c is short enough to be a connector
    test::TFixtureMapData plain(KGrid, ways + "bc residential name=Mill Lane\n", options);
    test::TFixtureMapData linked(KGrid, ways + "bc residential connector name=Mill Lane\n", options);
    ASSERT_TRUE(plain.IsOpen()) << plain.Error();
    ASSERT_TRUE(linked.IsOpen()) << linked.Error();
    ASSERT_EQ(linked.Data().IsConnectorLine(linked.Line('c', 'b')), 1);
    ASSERT_EQ(plain.Data().IsConnectorLine(plain.Line('c', 'b')), 0);
    TRouteSearchSettings settings;
    const uint32_t uTurn = uint32_t(settings.iPenalty[2]) * 100 * uint32_t(settings.iPenalty[3]);
    ASSERT_GT(uTurn, 0u);
    const auto cost = [&](test::TFixtureMapData& aMap, int32_t aForward) {
        TSearchPoint street = OnLine(aMap, 'b', 'c', 0);
        street.iKind = TSearchPoint::KStreet;
        street.iNodes = {aMap.NodeId('b'), aMap.NodeId('c')};
        TRouteSearchSettings s;
        CRouteFinder finder(aMap.Data().BlockPool());
        EXPECT_EQ(finder.Init(aMap.Data(), s), 0);
        finder.Switches().iForwardSearch = aForward;
        // The street is what the search runs to: the destination forward,
        // the departure backward.
        const TSearchPoint from = AtNode(aMap, 's');
        const int32_t r = aForward ? RunSearch(finder, from, street) : RunSearch(finder, street, from);
        EXPECT_EQ(r, CRouteFinder::KFound) << aForward;
        EXPECT_EQ(Letters(aMap, finder.Roads()), aForward ? "scb" : "bcs") << aForward;
        return finder.RouteCost();
    };
    for (int32_t forward = 0; forward < 2; ++forward)
        EXPECT_EQ(cost(linked, forward), cost(plain, forward) + uTurn) << forward;
}

// On Monaco: the first of a row of positions with several candidate starts
// finds the cheapest of them both ways.
TEST(BareStart, Monaco) {
    test::TMonacoMap monaco;
    ASSERT_TRUE(monaco.IsOpen()) << monaco.Error();
    CData& data = monaco.Data();
    TSearchPoint to;
    ASSERT_EQ(SnapToLine(data, TPoint(745657, 4376410), 500, to), 0);
    bool tried = false;
    for (int32_t i = 0; i < 200 && !tried; ++i) {
        const TPoint p(740500 + (i % 20) * 150, 4372500 + (i / 20) * 150);
        TSearchPoint candidates[4];
        if (DepartureCandidates(data, p, nullptr, false, candidates) < 2) continue;
        tried = true;
        for (int32_t forward = 0; forward < 2; ++forward)
            CheckCheapestStart(data, RawAt(p), to, forward, "Monaco " + std::to_string(forward));
    }
    EXPECT_TRUE(tried);
}

}  // namespace

}  // namespace route_finder_goals_test
