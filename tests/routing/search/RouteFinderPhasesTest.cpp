// The runs that start from an earlier route (a followed stretch, rejoining,
// re-planning from a via, an alternative) and the city-via pass that
// re-searches the stretch around a city via, on drawn maps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "routing/search/SnapPoint.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ForwardingGraph.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tools/routefind/RouteFind.h"

// Reaches the window rules of the city-via pass on a road list of its own.
class CRouteFinderWindowProbe {
public:
    CRouteFinderWindowProbe(CRouteFinder& aFinder, std::vector<TRoadID> aRoads) : iFinder(aFinder) {
        iFinder.iRoads = std::move(aRoads);
        iFinder.iMinLevel = 0;
    }
    int32_t FindWindowEnd(int32_t aStart, int32_t aLow, int32_t aHigh, int32_t aStep, const TPoint& aCentre,
                          int32_t aRadius) {
        return iFinder.FindWindowEnd(aStart, aLow, aHigh, aStep, aCentre, aRadius);
    }
    int32_t AdjustWindow(int32_t& aStart, int32_t& aEnd, int32_t aThreshold) {
        return iFinder.AdjustWindow(aStart, aEnd, aThreshold);
    }
    int32_t CheckCityPass(int32_t& aEnd, int32_t aOther, int32_t aThreshold, int32_t aOffset) {
        return iFinder.CheckCityPass(aEnd, aOther, aThreshold, aOffset);
    }

private:
    CRouteFinder& iFinder;
};

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_finder_phases_test {

namespace {

using test::AtNode;
using test::Letters;
using test::OnLine;
using test::RoadsOf;
using test::RunSearch;

mapwriter::TFixtureOptions Grid(int32_t aMetres) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = aMetres;
    return options;
}

int32_t Finish(CRouteFinder& aFinder) {
    int32_t r, work, remaining, percent;
    while ((r = aFinder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
    }
    return r;
}

// A main road past a town and a lane through it; the town's place x lies
// beside the lane's middle node c. 300 m a column.
const char* const KTownGrid = R"(
    a-----b-----e---------m---------f-----g-----h
                |                   |
                i---------c---------j
                          x
)";
const char* const KTownWays =
    "ab primary name=Main Road\nbe primary name=Main Road\nem primary name=Main Road\n"
    "mf primary name=Main Road\nfg primary name=Main Road\ngh primary name=Main Road\n"
    "ei residential name=Old Town Lane\nic residential name=Old Town Lane\n"
    "cj residential name=Old Town Lane\njf residential name=Old Town Lane\n"
    "x place=town name=Oldtown\n";

// A via standing for the town: the route must pass c, and the pass then
// searches the stretch around the town again on its own.
TEST(CityViaPass, RefinesTheStretchThroughTheTown) {
    test::TFixtureMapData map(KTownGrid, KTownWays, Grid(300));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    struct TCase {
        const char* iWhat;
        char iFrom, iTo;
        bool iCity;
        int32_t iRouteType, iForward, iResult;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"a plain via at c is driven through", 'a', 'h', false, 0, 0, CRouteFinder::KFound, "abeicjfgh"},
        {"the town via: the main road past it", 'a', 'h', true, 0, 0, CRouteFinder::KFound, "abemfgh"},
        {"searched forward", 'a', 'h', true, 0, 1, CRouteFinder::KFound, "abemfgh"},
        {"the other way", 'h', 'a', true, 0, 0, CRouteFinder::KFound, "hgfmeba"},
        {"the shortest route keeps the via", 'a', 'h', true, 1, 0, CRouteFinder::KFound, "abeicjfgh"},
        {"a window over the whole route: given up", 'i', 'j', true, 0, 0, CRouteFinder::KRefineFailed, ""},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        settings.iRouteType = c.iRouteType;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = c.iForward;
        TSearchPoint via = AtNode(map, 'c');
        if (c.iCity) via.iCity = map.NodeId('x');
        EXPECT_EQ(RunSearch(finder, AtNode(map, c.iFrom), AtNode(map, c.iTo), {via}), c.iResult) << c.iWhat;
        EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
        if (c.iResult == CRouteFinder::KRefineFailed) {
            // The via is named as the point that failed, and the result stays.
            EXPECT_EQ(finder.FailedPointIndex(), 1) << c.iWhat;
            int32_t work, remaining, percent;
            EXPECT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KRefineFailed) << c.iWhat;
        }
    }
}

// A cancel while the pass runs ends the run with 6 and no road list.
TEST(CityViaPass, CancelledWhileRefining) {
    test::TFixtureMapData map(KTownGrid, KTownWays, Grid(300));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TSearchPoint via = AtNode(map, 'c');
    via.iCity = map.NodeId('x');
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    ASSERT_EQ(RunSearch(finder, AtNode(map, 'a'), AtNode(map, 'h'), {via}), CRouteFinder::KFound);
    const int32_t steps = finder.Stats().iSteps;
    // The last two steps splice the sub-route in and end the pass: cancel
    // just after the sub-search found its way.
    ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'h'), &via, 1), 0);
    int32_t work, remaining, percent;
    for (int32_t i = 2; i < steps; ++i) ASSERT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KRunning);
    finder.Fail(CRouteFinder::KCancelled);
    EXPECT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KCancelled);
    EXPECT_TRUE(finder.Roads().empty());
    EXPECT_EQ(finder.FailedPointIndex(), 1);
}

// On Monaco: from Eze to Roquebrune through the city of Monaco, whose via
// stands at the road node nearest the place.
TEST(CityViaPass, Monaco) {
    test::TMonacoMap monaco;
    ASSERT_TRUE(monaco.IsOpen()) << monaco.Error();
    CData& data = monaco.Data();
    auto snapped = [&](int32_t aX, int32_t aY) {
        TSearchPoint p;
        EXPECT_EQ(SnapToLine(data, TPoint(aX, aY), 500, p), 0);
        return p;
    };
    // Monaco: the map's one place of class 4 (a capital).
    int32_t city = -1;
    TNodeRec place;
    for (int32_t n = 0; n < int32_t(data.NodeCount()) && city < 0; ++n)
        if (data.ReadNode(n, &place) && place.iClass == 4) city = n;
    ASSERT_GE(city, 0);
    ASSERT_GE(place.iClass, 4);
    ASSERT_LE(place.iClass, 12);
    const TSearchPoint onRoad = snapped(place.iX, place.iY);
    TSearchPoint via;
    via.iKind = TSearchPoint::KNode;
    via.iNode = onRoad.iFirst;
    TNodeRec node;
    ASSERT_NE(data.ReadNode(via.iNode, &node), nullptr);
    via.iPoint = TPoint(node.iX, node.iY);
    const TSearchPoint from = snapped(736207, 4372889), to = snapped(745657, 4376410);
    std::vector<TRoadID> routes[2];
    for (int32_t mark = 0; mark < 2; ++mark) {
        via.iCity = mark ? city : -1;
        TRouteSearchSettings settings;
        CRouteFinder finder(data.BlockPool());
        ASSERT_EQ(finder.Init(data, settings), 0);
        ASSERT_EQ(RunSearch(finder, from, to, {via}), CRouteFinder::KFound) << mark;
        routes[mark] = finder.Roads();
        // Never straight back the way it came.
        for (size_t i = 2; i < routes[mark].size(); ++i)
            EXPECT_NE(routes[mark][i], routes[mark][i - 2]) << mark << " at " << i;
    }
    // The pass changed the way through the city, not the route's ends.
    EXPECT_NE(routes[0], routes[1]);
    EXPECT_EQ(routes[0].front(), routes[1].front());
    EXPECT_EQ(routes[0].back(), routes[1].back());
}

// The window rules, each on a drawn road list. The U-shaped street drives
// east along High Street, south, and back west along Low Street 100 m
// away; the loop leaves High Street at b and comes back to it at a. 50 m a
// column.
TEST(CityViaPass, WindowRules) {
    test::TFixtureMapData town(KTownGrid, KTownWays, Grid(300));
    ASSERT_TRUE(town.IsOpen()) << town.Error();
    test::TFixtureMapData u(R"(
        k---a---b---c---d
            |   |       |
            g---e   w---t
    )", "ka primary name=High Street\nab primary name=High Street\nbc primary name=High Street\n"
        "cd primary name=High Street\nbe residential name=Loop Lane\neg residential name=Loop Lane\n"
        "ga residential name=Loop Lane\ndt residential name=Low Street\ntw residential name=Low Street\n",
        Grid(50));
    ASSERT_TRUE(u.IsOpen()) << u.Error();
    TRouteSearchSettings settings;

    // FindWindowEnd: the first index, walking from the start, that lies the
    // radius away and has used a major road, or the bound.
    {
        CRouteFinder finder(town.Data().BlockPool());
        ASSERT_EQ(finder.Init(town.Data(), settings), 0);
        CRouteFinderWindowProbe probe(finder, RoadsOf(town, "abeicjfgh"));
        const TNodeRec c = town.Node('c');
        const TPoint centre(c.iX, c.iY);
        struct TCase {
            const char* iWhat;
            int32_t iStart, iLow, iHigh, iStep, iRadius, iEnd;
        };
        const TCase cases[] = {
            {"back from i: the lane's level is above the limit, the main road at b", 3, 0, 7, -1, 1500, 1},
            {"a radius beyond the route: the low bound", 3, 0, 7, -1, 3300, 0},
            {"back from b: the main road far enough at once", 1, 0, 7, -1, 1500, 1},
            {"ahead from c: the main road at f", 4, 0, 7, 1, 1500, 6},
            {"ahead with a high bound of 5", 4, 0, 5, 1, 3300, 5},
            {"a start at the bound does not move", 0, 0, 7, -1, 1500, 0},
        };
        for (const TCase& k : cases)
            EXPECT_EQ(probe.FindWindowEnd(k.iStart, k.iLow, k.iHigh, k.iStep, centre, k.iRadius), k.iEnd) << k.iWhat;
    }
    // AdjustWindow: a window whose first line comes within the threshold of
    // its last line is widened until it does not (or the list ends).
    {
        CRouteFinder finder(u.Data().BlockPool());
        ASSERT_EQ(finder.Init(u.Data(), settings), 0);
        CRouteFinderWindowProbe probe(finder, RoadsOf(u, "kabcdtw"));
        struct TCase {
            const char* iWhat;
            int32_t iStart, iEnd, iThreshold, iNewStart, iNewEnd;
        };
        const TCase cases[] = {
            {"lines far enough apart: no move", 1, 5, 50, 1, 5},
            {"c-d 100 m above t-w: the start moves back to b", 3, 5, 150, 2, 5},
            {"the last line d-t turns back under the first: the end moves on, then the start back", 3, 4, 150, 2,
             5},
            {"at the list's ends nothing moves", 0, 5, 500, 0, 5},
        };
        for (const TCase& k : cases) {
            int32_t s = k.iStart, t = k.iEnd;
            EXPECT_EQ(probe.AdjustWindow(s, t, k.iThreshold), 1) << k.iWhat;
            EXPECT_EQ(s, k.iNewStart) << k.iWhat;
            EXPECT_EQ(t, k.iNewEnd) << k.iWhat;
        }
    }
    // CheckCityPass: the route leaves High Street at b and comes back to it
    // at a, 400 m from c: the same street twice near the window end.
    {
        CRouteFinder finder(u.Data().BlockPool());
        ASSERT_EQ(finder.Init(u.Data(), settings), 0);
        struct TCase {
            const char* iWhat;
            const char* iRoads;
            int32_t iEnd, iOther, iOffset, iResult, iNewEnd;
        };
        const TCase cases[] = {
            {"straight on along High Street", "kabcd", 0, 4, 0, 0, 0},
            {"the loop b-e-g-a back onto High Street", "cbegak", 0, 5, 0, 1, 0},
            {"the loop lies within the offset", "cbegak", 0, 5, 2000, 0, 0},
        };
        for (const TCase& k : cases) {
            CRouteFinderWindowProbe probe(finder, RoadsOf(u, k.iRoads));
            int32_t x = k.iEnd;
            EXPECT_EQ(probe.CheckCityPass(x, k.iOther, 300, k.iOffset), k.iResult) << k.iWhat;
            EXPECT_EQ(x, k.iNewEnd) << k.iWhat;
        }
    }
}

// A long main road with side roads, 4 km a letter: far enough for the
// rejoin to look 25 km ahead. The spur n-N lets an old route turn and come
// back, which no new search would do.
const char* const KLongGrid = R"(
    a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-q-r-s-t-u-v-w-x-y-z
      |   |   |   |   |       |
      B   E   G   I   K       N
)";

std::string LongWays() {
    std::string ways;
    const std::string main = "abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i + 1 < main.size(); ++i) ways += main.substr(i, 2) + " primary name=Long Road\n";
    for (const char* spur : {"bB", "eE", "gG", "iI", "kK", "nN"}) ways += std::string(spur) + " residential\n";
    return ways;
}

// A compiled map whose lines between the pairs given are one-way at the
// departure time (the map format itself has no one-way that changes over
// the day).
class TTimedOneWays : public test::TForwardingGraph {
public:
    TTimedOneWays(CData& aMap, std::vector<std::pair<int32_t, int32_t>> aPairs)
        : TForwardingGraph(aMap), iPairs(aPairs) {}
    int32_t IsLineOneWayAt(TLineRec& aLine, int32_t aTime) override {
        for (const auto& [from, to] : iPairs)
            if (aLine.iFrom == from && aLine.iTo == to) return 1;
        return TForwardingGraph::IsLineOneWayAt(aLine, aTime);
    }

private:
    std::vector<std::pair<int32_t, int32_t>> iPairs;
};

// A precinct (P-Q, closed to cars) off a one-way street just after the
// departure on a-b: when the next point lies in it close by, the fixed
// beginning stops where the closed road turns off, so the search can still
// go in; otherwise it runs on as far as the street leaves no choice.
TEST(EntryPhases, FixedBeginningStopsAtAPrecinctNearby) {
    const char* const KGrid = R"(
        a---b---c---d
            |       |
            P---Q   e---f
                |
                R
    )";
    const std::string closedWays = "bP residential closed\nPQ residential closed\nQR residential oneway\n"
                                   "de residential\nef residential\n";
    const std::string oneWays = "ab primary oneway\nbc primary oneway\ncd primary oneway\n" + closedWays;
    const std::string twoWays = "ab primary\nbc primary\ncd primary\n" + closedWays;
    test::TFixtureMapData near(KGrid, oneWays, Grid(100));
    test::TFixtureMapData far(KGrid, oneWays, Grid(2000));
    test::TFixtureMapData timed(KGrid, twoWays, Grid(100));
    for (test::TFixtureMapData* m : {&near, &far, &timed}) ASSERT_TRUE(m->IsOpen()) << m->Error();
    struct TCase {
        const char* iWhat;
        test::TFixtureMapData* iMap;
        bool iTimed;  // a-b, b-c and c-d one-way at the departure time
        char iTo;
        char iToSecond;  // a point on the line from iTo to here, 0: at iTo
        const char* iOn;   // fixed beginning: road list
        const char* iOff;  // fixed beginning without the rule
    };
    const TCase cases[] = {
        {"a place no road leads into", &near, false, 'Q', 0, ": abPQ", "abc"},
        {"a line closed both ways", &near, false, 'P', 'Q', ": abPQ", "abc"},
        {"a one-way line entered from the precinct", &near, false, 'Q', 'R', ": abPQR", "abc"},
        {"the precinct farther than 5 km", &far, false, 'Q', 0, "abc: -", "abc"},
        {"a next point outside a precinct", &near, false, 'f', 0, "abc: abcdef", "abc"},
        {"one-way at the departure time", &timed, true, 'f', 0, "abc: abcdef", "abc"},
        {"and a precinct nearby", &timed, true, 'Q', 0, ": abPQ", "abc"},
        {"two-way at the departure time", &timed, false, 'f', 0, ": abcdef", ""},
    };
    for (const TCase& c : cases) {
        test::TFixtureMapData& map = *c.iMap;
        std::vector<std::pair<int32_t, int32_t>> timedPairs;
        if (c.iTimed)
            for (const char* pair : {"ba", "cb", "dc"}) timedPairs.emplace_back(map.NodeId(pair[0]), map.NodeId(pair[1]));
        TTimedOneWays graph(map.Data(), timedPairs);
        for (int32_t rule = 1; rule >= 0; --rule) {
            TRouteSearchSettings settings;
            CRouteFinder finder(map.Data().BlockPool());
            ASSERT_EQ(finder.Init(graph, settings), 0);
            finder.Switches().iForwardSearch = 0;
            finder.Switches().iPrecinctExits = rule;
            const TSearchPoint to = c.iToSecond ? OnLine(map, c.iTo, c.iToSecond, 0) : AtNode(map, c.iTo);
            ASSERT_EQ(finder.Begin(OnLine(map, 'b', 'a', 0), to, nullptr, 0), 0) << c.iWhat;
            std::string seen = Letters(map, finder.ForcedPrefix());
            if (!rule) {
                EXPECT_EQ(seen, c.iOff) << c.iWhat << ", rule off";
                continue;
            }
            seen += ": ";
            seen += Finish(finder) == CRouteFinder::KFound ? Letters(map, finder.Roads()) : "-";
            EXPECT_EQ(seen, c.iOn) << c.iWhat;
        }
    }
}

// A stretch to follow: its beginning is kept as it is, even where it turns
// on a spur, and the search starts on the stretch's last line.
TEST(EntryPhases, FollowKeepsThePrefix) {
    test::TFixtureMapData map(KLongGrid, LongWays(), Grid(2000));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const std::vector<TRoadID> stretch = RoadsOf(map, "abcdeEefghij");
    for (int32_t forward = 0; forward < 2; ++forward) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = forward;
        CRouteRoads* follow = CRouteRoads::New(stretch.data(), int32_t(stretch.size()));
        ASSERT_NE(follow, nullptr);
        const TSearchPoint from = AtNode(map, 'a');
        ASSERT_EQ(finder.BeginWithFollow(follow, 0, from, AtNode(map, 'm'), nullptr, 0, nullptr, 11, 0), 0);
        follow->Release();  // the finder holds its own reference
        // The window's entries up to its end - 3 come first, then the path
        // from the window's last line.
        EXPECT_EQ(Letters(map, finder.ForcedPrefix()), "abcdeEefg");
        EXPECT_EQ(Finish(finder), CRouteFinder::KFound);
        EXPECT_EQ(Letters(map, finder.Roads()), "abcdeEefghijklm") << forward;
        EXPECT_EQ(finder.ReachedTarget().iKind, TSearchPoint::KNode);
        EXPECT_EQ(finder.ReachedTarget().iNode, from.iNode);
    }
}

// A backward search from a one-way street: the street up to the first
// choice is fixed in front.
TEST(EntryPhases, OneWayDepartureIsFixedInFront) {
    test::TFixtureMapData map(R"(
        a---b---c---d
                    |
                    e---f
    )", "ab primary oneway\nbc primary oneway\ncd primary oneway\nde residential\nef residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    finder.Switches().iForwardSearch = 0;
    const TSearchPoint from = OnLine(map, 'a', 'b', 0);
    ASSERT_EQ(finder.Begin(from, AtNode(map, 'f'), nullptr, 0), 0);
    EXPECT_EQ(Letters(map, finder.ForcedPrefix()), "abc");
    EXPECT_EQ(Finish(finder), CRouteFinder::KFound);
    EXPECT_EQ(Letters(map, finder.Roads()), "abcdef");
    EXPECT_EQ(finder.ReachedTarget().iKind, TSearchPoint::KOnLine);
}

// Rejoining: refused near the old route's end or off it; otherwise the new
// way ends on the old route and continues with exactly its remaining
// entries, turn at the spur included.
TEST(EntryPhases, RejoinSplicesOntoTheOldRoute) {
    test::TFixtureMapData map(KLongGrid, LongWays(), Grid(2000));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const std::string oldLetters = "abcdefghijklmnNnopqrstuvwxyz";
    const std::vector<TRoadID> oldRoads = RoadsOf(map, oldLetters);
    struct TCase {
        const char* iWhat;
        char iFrom;
        int32_t iCurrent;
        int32_t iResult;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"from b: back on the old route", 'b', 1, CRouteFinder::KFound, "bcdefghijklmnNnopqrstuvwxyz"},
        {"the old route's end too close", 'v', 23, CRouteFinder::KNotApplicable, ""},
        {"the departure far from the current node", 'b', 8, CRouteFinder::KNotApplicable, ""},
        {"a current index past the usable list", 'b', 27, CRouteFinder::KNotApplicable, ""},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        CRouteRoads* old = CRouteRoads::New(oldRoads.data(), int32_t(oldRoads.size()));
        ASSERT_NE(old, nullptr);
        const int32_t begun = finder.BeginRejoin(AtNode(map, c.iFrom), old, c.iCurrent, 0, 0, -1, nullptr);
        old->Release();
        if (c.iResult == CRouteFinder::KNotApplicable) {
            EXPECT_EQ(begun, CRouteFinder::KNotApplicable) << c.iWhat;
            continue;
        }
        ASSERT_EQ(begun, 0) << c.iWhat;
        EXPECT_EQ(Finish(finder), c.iResult) << c.iWhat;
        EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat;
    }
}

// The old route leaves the main road at h for a lane 12 km below it and
// comes back at l. 4 km a letter.
const char* const KDetourGrid = R"(
    a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-q-r-s-t-u-v-w-x-y-z
        |   |   | |       |
        C   E   G |       |
                  |       |
                  |       |
                  |       |
                  H-I-J-K-L
)";

std::string DetourWays(const char* aMain, const char* aLane) {
    std::string ways;
    const std::string main = "abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i + 1 < main.size(); ++i) {
        const bool between = i >= 7 && i < 11;  // h to l
        ways += main.substr(i, 2) + " " + (between ? aMain : "primary") + "\n";
    }
    for (const char* lane : {"hH", "HI", "IJ", "JK", "KL", "Ll"}) ways += std::string(lane) + " " + aLane + "\n";
    for (const char* spur : {"cC", "eE", "gG"}) ways += std::string(spur) + " residential\n";
    return ways;
}

// The rejoin is a list of the old route's nodes: the new way meets it where
// that is cheapest (forward: the way there; backward: the way there and half
// of the old route's rest), which need not be the first node listed, in both
// search directions; from there the old route's remaining entries follow
// exactly. In plain cost order, as a forward search's estimate aims at the
// list's first node.
TEST(EntryPhases, RejoinMeetsTheOldRouteWhereCheapest) {
    struct TCase {
        const char* iWhat;
        const char* iMain;
        const char* iLane;
        const char* iRoads;
    };
    const TCase cases[] = {
        {"a slow lane: met back on the main road at l", "primary", "residential", "bcdefghijklmnopqrstuvwxyz"},
        {"a fast lane: met at its first node", "residential", "primary", "bcdefghHIJKLlmnopqrstuvwxyz"},
    };
    for (const TCase& c : cases) {
        test::TFixtureMapData map(KDetourGrid, DetourWays(c.iMain, c.iLane), Grid(2000));
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const std::vector<TRoadID> oldRoads = RoadsOf(map, "abcdefghHIJKLlmnopqrstuvwxyz");
        for (int32_t forward = 0; forward < 2; ++forward) {
            TRouteSearchSettings settings;
            CRouteFinder finder(map.Data().BlockPool());
            ASSERT_EQ(finder.Init(map.Data(), settings), 0);
            TSearchSwitches& exact = finder.Switches();
            exact.iPruning = exact.iHierarchy = exact.iRelaxation = 0;
            exact.iPlainCost = 1;
            exact.iForwardSearch = forward;
            CRouteRoads* old = CRouteRoads::New(oldRoads.data(), int32_t(oldRoads.size()));
            ASSERT_NE(old, nullptr);
            ASSERT_EQ(finder.BeginRejoin(AtNode(map, 'b'), old, 1, 0, 0, -1, nullptr), 0) << c.iWhat;
            old->Release();
            const TSearchPoint& rejoin = finder.RoutePoints().back();
            EXPECT_EQ(rejoin.iKind, TSearchPoint::KNodeList);
            std::vector<TRoadID> listed;
            for (int32_t n : rejoin.iNodes) listed.push_back(MakeRoadID(n, 15));
            EXPECT_EQ(Letters(map, listed), "HIJKLlmnopq") << c.iWhat;
            EXPECT_EQ(Finish(finder), CRouteFinder::KFound) << c.iWhat << forward;
            EXPECT_EQ(Letters(map, finder.Roads()), c.iRoads) << c.iWhat << forward;
        }
    }
}

// An old route that runs out east and comes back below: where a connector
// brings its way back within reach of the road ahead of the departure, the
// rejoin moves on past the node the walk chose. 2 km a letter; Z lies 40 km
// west of A.
const char* const KDoubledBackGrid = R"(
                                              p q r
                                              | | |
                                            a-b-c-d-e-f-g-h
                                            |             |
    Z---------------------------------------A-B-C-D-E-F-G-H
)";

TEST(EntryPhases, RejoinMovesOnWhereTheOldRouteDoublesBack) {
    const std::string route = "abcdefghHGFEDCBAZ";
    struct TCase {
        const char* iWhat;
        bool iConnector;
        const char* iListed;
    };
    const TCase cases[] = {
        {"no way across: the walk's node", false, "CBAZ"},
        {"a connector at the start: one node on", true, "BAZ"},
    };
    for (const TCase& c : cases) {
        std::string ways;
        for (size_t i = 0; i + 1 < route.size(); ++i) ways += route.substr(i, 2) + " primary\n";
        for (const char* spur : {"bp", "cq", "dr"}) ways += std::string(spur) + " residential\n";
        if (c.iConnector) ways += "aA residential\n";
        test::TFixtureMapData map(KDoubledBackGrid, ways, Grid(1000));
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const std::vector<TRoadID> oldRoads = RoadsOf(map, route);
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        CRouteRoads* old = CRouteRoads::New(oldRoads.data(), int32_t(oldRoads.size()));
        ASSERT_NE(old, nullptr);
        ASSERT_EQ(finder.BeginRejoin(AtNode(map, 'a'), old, 0, 0, 0, -1, nullptr), 0) << c.iWhat;
        old->Release();
        std::vector<TRoadID> listed;
        for (int32_t n : finder.RoutePoints().back().iNodes) listed.push_back(MakeRoadID(n, 15));
        EXPECT_EQ(Letters(map, listed), c.iListed) << c.iWhat;
        EXPECT_EQ(Finish(finder), CRouteFinder::KFound) << c.iWhat;
        EXPECT_EQ(Letters(map, finder.Roads()), c.iConnector ? "aAZ" : route) << c.iWhat;
    }
}

// Re-planning from a via: a new way to the via, and the old route from the
// via on as it was (its turn at the spur included).
TEST(EntryPhases, FromViaKeepsTheOldRouteBeyondTheVia) {
    test::TFixtureMapData map(KLongGrid, LongWays(), Grid(2000));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const std::string oldLetters = "abcdefghijklmnNnopqrstuvwxyz";
    std::vector<int32_t> nodes;
    for (char c : oldLetters) nodes.push_back(map.NodeId(c));
    CRouteSettings routeSettings(&map.Data());
    CRoute route(&routeSettings);
    route.AttachMap(&map.Data());
    ASSERT_EQ(BuildRouteFromNodes(map.Data(), routeSettings, nodes.data(), int32_t(nodes.size()), route), 0);
    TDriveBy via;
    via.iPoint.iKind = TRoutePlace::ENode;
    via.iPoint.iNode = map.NodeId('l');
    via.iNodeIndex = 11;
    ASSERT_EQ(route.AppendVia(via), 0);
    for (int32_t forward = 0; forward < 2; ++forward) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        // Plain cost order: the new part must cost what the reference
        // search finds to the via's line.
        TSearchSwitches& exact = finder.Switches();
        exact.iUTurnThroughLinks = exact.iRampPenalty = exact.iPruning = exact.iHierarchy = exact.iRelaxation = 0;
        exact.iPlainCost = 1;
        exact.iForwardSearch = forward;
        const TSearchPoint vias[] = {AtNode(map, 'l')};
        ASSERT_EQ(finder.BeginFromVia(vias, AtNode(map, 'c'), route, AtNode(map, 'z'), 1, nullptr, 0), 0);
        EXPECT_EQ(Finish(finder), CRouteFinder::KFound);
        EXPECT_EQ(Letters(map, finder.Roads()), "cdefghijklmnNnopqrstuvwxyz") << forward;
        const std::vector<TRoadID> part(finder.Roads().begin(), finder.Roads().begin() + 11);
        EXPECT_EQ(test::Recost(finder, map.Data(), part),
                  test::ReferenceCost(finder, map.Data(), map.NodeId('c'), map.NodeId('m')));
        // The via is the run's destination: it ends on the route's line l-m.
        EXPECT_EQ(finder.RoutePoints().back().iKind, TSearchPoint::KOnLine);
    }
}

// A main road with a back road beside it, joined by links at b, e, h and i.
const char* const KParallelGrid = R"(
        a-b-c-d-e-f-g-h-i-j
          |     |     | |
          B-C-D-E-F-G-H-I
)";

std::string ParallelWays() {
    std::string w;
    const std::string main = "abcdefghij", back = "BCDEFGHI";
    for (size_t i = 0; i + 1 < main.size(); ++i) w += main.substr(i, 2) + " primary name=Main Road\n";
    for (size_t i = 0; i + 1 < back.size(); ++i) w += back.substr(i, 2) + " secondary name=Back Road\n";
    for (const char* v : {"bB", "eE", "hH", "iI"}) w += std::string(v) + " residential name=Link Lane\n";
    return w;
}

// An alternative: the middle of the route's main stretch is avoided in the
// direction driven, so the new route differs from the first and leaves the
// main road there.
TEST(EntryPhases, AlternativeAvoidsTheMiddleStretch) {
    test::TFixtureMapData map(KParallelGrid, ParallelWays(), Grid(2000));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    ASSERT_EQ(RunSearch(finder, AtNode(map, 'a'), AtNode(map, 'j')), CRouteFinder::KFound);
    const std::string first = Letters(map, finder.Roads());
    ASSERT_EQ(first, "abcdefghij");

    CRouteSettings routeSettings(&map.Data());
    CRoute route(&routeSettings);
    route.AttachMap(&map.Data());
    CRouteRoads* roads = CRouteRoads::New(finder.Roads().data(), int32_t(finder.Roads().size()));
    ASSERT_NE(roads, nullptr);
    ASSERT_EQ(BuildRouteFromRoads(map.Data(), routeSettings, roads, route), 0);
    // Decision nodes: where a link leaves the main road.
    int32_t node = -1;
    EXPECT_EQ(route.FindNextDecisionNode(2, 9, node, 0, nullptr), 1);
    EXPECT_EQ(node, 4);
    EXPECT_EQ(route.FindPreviousDecisionNode(nullptr, 9, 1, node), 1);
    EXPECT_EQ(node, 7);
    EXPECT_EQ(finder.HasExitFromRoute(route, 4), 1);
    EXPECT_EQ(finder.HasExitFromRoute(route, 2), 0);

    CAvoid avoid;
    ASSERT_EQ(avoid.Init(&map.Data()), 0);
    int32_t id = -2;
    ASSERT_EQ(finder.BeginAlternative(AtNode(map, 'j'), nullptr, AtNode(map, 'a'), 0, route, 0, 9, &avoid, &id), 0);
    EXPECT_GE(id, 0);
    EXPECT_EQ(Finish(finder), CRouteFinder::KFound);
    const std::string second = Letters(map, finder.Roads());
    EXPECT_NE(second, first);
    EXPECT_EQ(second.find("ef"), std::string::npos) << second;
    EXPECT_EQ(second.front(), 'a');
    EXPECT_EQ(second.back(), 'j');
    // Nothing left to avoid on a route without a way off it.
    CRouteFinder plain(map.Data().BlockPool());
    ASSERT_EQ(plain.Init(map.Data(), settings), 0);
    CRoute shortRoute(&routeSettings);
    shortRoute.AttachMap(&map.Data());
    const int32_t two[] = {map.NodeId('b'), map.NodeId('a')};
    ASSERT_EQ(BuildRouteFromNodes(map.Data(), routeSettings, two, 2, shortRoute), 0);
    EXPECT_EQ(plain.BeginAlternative(AtNode(map, 'a'), nullptr, AtNode(map, 'b'), 0, shortRoute, 0, 1, &avoid, &id),
              CRouteFinder::KRefineFailed);
    EXPECT_EQ(id, -1);
    roads->Release();
}

// The estimate's top speed and the near-goal speed come from the map's own
// speed figures, each held to the vehicle's top speed; a slow vehicle's
// estimate is held to a main road's speed, as it may not use the fast roads.
TEST(StateMachine, SpeedsFromTheMapFigures) {
    test::TFixtureMapData map(KLongGrid, LongWays(), Grid(2000));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const MRoadGraph::TSpeedFigures figures = map.Data().SpeedFigures();
    ASSERT_GT(figures.iMaxRoad, 60);
    ASSERT_GT(figures.iAverage, 0);
    // The route settings fill the form-of-way percentages; at 100 a main
    // road of form 2 runs at its class's speed.
    CLineSpeedSettings& speeds = map.Data().LineSpeedSettings();
    speeds.iClassPercentages[2] = 100;
    const int32_t mainRoad = speeds.iClassSpeedsB[2];
    ASSERT_GT(mainRoad, 5);
    ASSERT_LT(mainRoad, figures.iMaxRoad);
    struct TCase {
        const char* iWhat;
        int32_t iType, iTopSpeed, iSpeed, iAverage;
    };
    const TCase cases[] = {
        {"car: the map's fastest road", 0, 250, figures.iMaxRoad, figures.iAverage},
        {"car held to its own top speed", 0, 70, 70, std::min(70, figures.iAverage)},
        {"slow vehicle: a main road's speed", 2, 250, mainRoad, figures.iAverage},
    };
    for (const TCase& c : cases) {
        TRouteSearchSettings settings;
        settings.iRouteType = c.iType;
        settings.iProfileMaxSpeed = c.iTopSpeed;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iRelaxation = 0;
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'e'), nullptr, 0), 0);
        int32_t work, remaining, percent;
        finder.Step(&work, &remaining, &percent);
        // 3.75 s a km more than the speed alone, as every line pays.
        const int32_t v = 3600000 / (3600000 / c.iSpeed + 3750);
        EXPECT_EQ(finder.Heuristic().iMultiplier, uint32_t(16 * 360 / v)) << c.iWhat;
        EXPECT_EQ(finder.Calculator().AverageReducedSpeed(), c.iAverage) << c.iWhat;
    }
}

// The leg set-up's estimate weight, the order of the legs in a backward
// run and a cancel in the middle of a leg.
TEST(StateMachine, LegOrderWeightAndCancel) {
    test::TFixtureMapData map(KLongGrid, LongWays(), Grid(2000));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_TRUE(map.Data().IsEuropeMap());
    // A leg over 25 km starts with the estimate at 99 percent; shorter legs
    // and runs without relaxation at 100.
    struct TWeight {
        const char* iWhat;
        char iTo;
        int32_t iRelaxation, iPercent;
    };
    const TWeight weights[] = {
        {"16 km", 'e', 1, 100}, {"28 km", 'h', 1, 99}, {"52 km", 'n', 1, 99}, {"28 km without relaxation", 'h', 0, 100},
    };
    for (const TWeight& w : weights) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iRelaxation = w.iRelaxation;
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, w.iTo), nullptr, 0), 0);
        int32_t work, remaining, percent;
        ASSERT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KRunning);
        EXPECT_EQ(finder.Heuristic().iPercent, w.iPercent) << w.iWhat;
    }
    // a -> b (4 km) -> h (24 km): the first leg finished shows its share of
    // the way, the long leg's in a backward run.
    for (int32_t forward = 0; forward < 2; ++forward) {
        TRouteSearchSettings settings;
        CRouteFinder finder(map.Data().BlockPool());
        ASSERT_EQ(finder.Init(map.Data(), settings), 0);
        finder.Switches().iForwardSearch = forward;
        const TSearchPoint via[] = {AtNode(map, 'b')};
        ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'h'), via, 1), 0);
        int32_t r, work, remaining, percent, firstShare = 0;
        while ((r = finder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning)
            if (firstShare == 0) firstShare = percent;
        ASSERT_EQ(r, CRouteFinder::KFound);
        EXPECT_EQ(Letters(map, finder.Roads()), "abcdefgh");
        if (forward)
            EXPECT_EQ(firstShare, 14);
        else
            EXPECT_EQ(firstShare, 85);
    }
    // Cancelled while expanding: everything released, 6 from then on.
    TRouteSearchSettings settings;
    CRouteFinder finder(map.Data().BlockPool());
    ASSERT_EQ(finder.Init(map.Data(), settings), 0);
    finder.SetSliceExpansions(1);
    ASSERT_EQ(finder.Begin(AtNode(map, 'a'), AtNode(map, 'z'), nullptr, 0), 0);
    int32_t work, remaining, percent;
    while (finder.Stats().iExpansions < 3) ASSERT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KRunning);
    const int64_t during = finder.MemoryInUse();
    finder.Fail(CRouteFinder::KCancelled);
    EXPECT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KCancelled);
    EXPECT_EQ(finder.Step(&work, &remaining, &percent), CRouteFinder::KCancelled);
    EXPECT_TRUE(finder.Roads().empty());
    EXPECT_LT(finder.MemoryInUse(), during);
    EXPECT_LE(finder.MemoryInUse(), 80);  // the page tables of the ten bit sets
}

// The command-line route finder's second runs.
TEST(RouteFind, AlternativeAndRejoin) {
    test::TFixtureMapData map(KLongGrid, LongWays(), Grid(2000));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    test::TFixtureMapData parallel(KParallelGrid, ParallelWays(), Grid(2000));
    ASSERT_TRUE(parallel.IsOpen()) << parallel.Error();
    const auto at = [](test::TFixtureMapData& aMap, char aLetter) {
        const TNodeRec n = aMap.Node(aLetter);
        return std::to_string(n.iX) + "," + std::to_string(n.iY);
    };
    const std::string folder = map.OsPath();
    struct TCase {
        std::vector<std::string> iArgs;
        int iExit;
        std::vector<const char*> iOut;
    };
    const TCase cases[] = {
        {{folder, "--from", at(map, 'a'), "--to", at(map, 'z'), "--rejoin", at(map, 'c')}, 0,
         {"result 1 (route found)", "rejoin:\nresult 1 (route found)"}},
        {{folder, "--from", at(map, 'a'), "--to", at(map, 'z'), "--rejoin", at(map, 'x')}, 1,
         {"rejoin:\nresult 5 (rejoining does not apply)"}},
        {{parallel.OsPath(), "--from", at(parallel, 'a'), "--to", at(parallel, 'j'), "--alternative"}, 0,
         {"result 1 (route found)\nroads 10:", "alternative:\nresult 1 (route found)\nroads 12:"}},
    };
    for (const TCase& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(routefind::Run(c.iArgs, out, err), c.iExit) << out.str() << err.str();
        for (const char* text : c.iOut) EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
    }
}

}  // namespace

}  // namespace route_finder_phases_test
