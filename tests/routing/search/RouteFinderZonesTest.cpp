// Private estates and unpaved roads on maps compiled from drawings: the
// search drives them only to reach a target inside, from a way in near
// enough to the target, and never through them; the loops a chain of
// restrictions over several roads could keep alive; and the pass that
// widens the detailed levels around a target deep in minor roads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ReferenceSearch.h"
#include "tools/mapwriter/MapBuilder.h"

// The escape pass of a run, driven call by call: the leg's target-side
// radii and closed sets around it.
class CRouteFinderEscapeProbe {
public:
    explicit CRouteFinderEscapeProbe(CRouteFinder& aFinder) : iFinder(aFinder) {}
    int32_t Escape() { return iFinder.PrepareEscape(); }
    int32_t Expansions() const { return iFinder.iEscapeCount; }
    uint32_t TargetRadius(int32_t aLevel) const { return iFinder.iTargetRadii.iRadius[aLevel]; }
    // Whether any line of a node below aNodes is closed.
    bool AnyClosed(int32_t aNodes) const {
        for (const CFastFlags& set : iFinder.iClosed)
            for (int32_t n = 0; n < aNodes; ++n)
                if (set.IsSet(static_cast<uint32_t>(n))) return true;
        return false;
    }

private:
    CRouteFinder& iFinder;
};

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_finder_zones_test {

namespace {

using test::AtNode;
using test::Letters;
using test::RunSearch;

// An estate road from a to b past t, e, f, k and j, with a branch from e
// over z to y; public roads a-g-y-h-b below it, and w and s beyond its
// ends. Metres from t: a 200, e 800, z 1,200, y 1,400, f 1,300, k 1,900,
// j 2,100, b 2,300.
const char* const KEstateGrid = R"(
    w--a-t-------e----f-----k-j-b--s
       |         |              |
       |         |              |
       |         |              |
       |         z              |
       |         |              |
       g---------y--------------h
)";

// The drawing's ways: the estate's roads tagged with aMark ("" for none),
// the public loop below it of highway type aLoop.
std::string EstateWays(const std::string& aMark, const std::string& aLoop = "residential") {
    std::string ways = "wa residential\nbs residential\n";
    for (const char* loop : {"ag", "gy", "yh", "hb"}) ways += std::string(loop) + " " + aLoop + "\n";
    for (const char* estate : {"at", "te", "ef", "fk", "kj", "jb", "ez", "zy"})
        ways += std::string(estate) + " residential " + aMark + "\n";
    return ways;
}

std::string Route(test::TFixtureMapData& aMap, char aFrom, char aTo, int32_t aForward, int32_t aAvoidUnpaved) {
    TRouteSearchSettings settings;
    settings.iAvoidUnpaved = aAvoidUnpaved;
    CRouteFinder finder(aMap.Data().BlockPool());
    if (finder.Init(aMap.Data(), settings) != 0) return "init";
    finder.Switches().iForwardSearch = aForward;
    if (RunSearch(finder, AtNode(aMap, aFrom), AtNode(aMap, aTo)) != CRouteFinder::KFound) return "-";
    return Letters(aMap, finder.Roads());
}

// Each case is searched both ways round: from the destination (the
// device's usual search, whose target is the route's start) and from the
// start. The zone is filled around the search's target only; the labels
// the search starts with carry their zone until a way out.
struct TZoneCase {
    const char* iWhat;
    test::TFixtureMapData* iMap;
    int32_t iAvoidUnpaved;
    char iFrom, iTo;
    const char* iRoads[2];  // searched from the destination, from the start
};

void ExpectZoneRoutes(const std::vector<TZoneCase>& aCases) {
    for (const TZoneCase& c : aCases)
        for (int32_t forward = 0; forward < 2; ++forward)
            EXPECT_EQ(Route(*c.iMap, c.iFrom, c.iTo, forward, c.iAvoidUnpaved), c.iRoads[forward])
                << c.iWhat << (forward ? ", searched from the start" : ", searched from the destination");
}

// A private estate: a target inside is reached over its roads, entered
// where the zone filled around it reaches (twice the metres to the estate's
// first public way out, at least 1,500 m); through traffic goes round. The
// same drawing without the marks shows the routes the rule forbids.
TEST(RouteFinderZones, PrivateEstate) {
    test::TFixtureMapData marked(KEstateGrid, EstateWays("access=private"));
    ASSERT_TRUE(marked.IsOpen()) << marked.Error();
    test::TFixtureMapData open(KEstateGrid, EstateWays(""));
    ASSERT_TRUE(open.IsOpen()) << open.Error();
    // From t the first way out, a, lies 200 m away: the zone reaches
    // 1,500 m, z (1,200 m) inside it only by that least reach, j (2,100 m),
    // the nearest way in from s, outside it; without the least reach the
    // route would come round by g and a. From e the first way out, y, lies
    // 600 m away: the zone reaches 1,500 m, to j (1,300 m).
    ExpectZoneRoutes({
        {"through traffic goes round the estate", &marked, 0, 's', 'w', {"sbhygaw", "sbhygaw"}},
        {"unmarked, the estate is the short cut", &open, 0, 's', 'w', {"sbjkfetaw", "sbjkfetaw"}},
        {"to t: in within the zone's reach", &marked, 0, 's', 't', {"sbjkfet", "sbhyzet"}},
        {"from t: out within the zone's reach", &marked, 0, 't', 's', {"tezyhbs", "tefkjbs"}},
        {"unmarked, to t straight along the estate", &open, 0, 's', 't', {"sbjkfet", "sbjkfet"}},
        {"from t: out by the nearest way", &marked, 0, 't', 'w', {"taw", "taw"}},
        {"to e: in by j", &marked, 0, 's', 'e', {"sbjkfe", "sbjkfe"}},
    });
}

// Unpaved roads under the driver's setting to avoid them: used only where
// a route point lies on them; with the setting off they are ordinary
// (slow) roads. The public loop is a slow street too, so that the gravel is
// the quicker way when it is not avoided.
TEST(RouteFinderZones, UnpavedRoads) {
    test::TFixtureMapData map(KEstateGrid, EstateWays("surface=gravel", "living_street"));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ExpectZoneRoutes({
        {"avoided: round the gravel", &map, 1, 's', 'w', {"sbhygaw", "sbhygaw"}},
        {"not avoided: along the gravel", &map, 0, 's', 'w', {"sbjkfetaw", "sbjkfetaw"}},
        // (round the loop and in at a, 200 m of gravel: the shortest stretch
        // of it at a quarter of its speed)
        {"avoided, a target on the gravel is still reached", &map, 1, 's', 't', {"sbhygat", "sbhygat"}},
        {"not avoided, to t along the gravel", &map, 0, 's', 't', {"sbjkfet", "sbjkfet"}},
    });
}

// A block of one-way streets with one-way exits, each side a via way of a
// restriction that bars the turn off the next side, and the way in from s
// the start of one more: a label that enters and goes round keeps two
// pending restriction words on every line and is never closed, nor is any
// line of the block. Only the rule that a step is not taken a third time
// within the last 24 ends the search when the target cannot be reached.
// (Searched from the destination, the codes read that way bar the first
// turn back and no loop arises.)
TEST(RouteFinderZones, RestrictionChainRoundABlock) {
    test::TFixtureMapData map(R"(
    s---a-------b---x
        |       |
        |       |---w
        |       |
    z---d-------c---y
    )", "sa residential\nab residential oneway\nbc residential oneway\ncd residential oneway\n"
        "da residential oneway\nbx residential oneway\nbw residential oneway\ncy residential oneway\n"
        "dz residential oneway\nsabx restriction=no_straight_on\ndabx restriction=no_left_turn\n"
        "abcy restriction=no_right_turn\nbcdz restriction=no_left_turn\ncdas restriction=no_right_turn\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    ASSERT_EQ(map.Map().iStats.iRestrictionsKept, 5);
    struct TCase {
        const char* iWhat;
        char iFrom, iTo;
        const char* iRoads;  // "-": no route
    };
    const TCase cases[] = {
        {"w is open", 's', 'w', "sabw"},
        {"every way to x ends s-a-b-x or d-a-b-x", 's', 'x', "-"},
        {"every way to y ends a-b-c-y", 's', 'y', "-"},
        {"every way to z ends b-c-d-z", 's', 'z', "-"},
    };
    for (const TCase& c : cases) {
        for (int32_t forward = 0; forward < 2; ++forward) {
            TRouteSearchSettings settings;
            CRouteFinder finder(map.Data().BlockPool());
            ASSERT_EQ(finder.Init(map.Data(), settings), 0);
            finder.Switches().iForwardSearch = forward;
            ASSERT_EQ(finder.Begin(AtNode(map, c.iFrom), AtNode(map, c.iTo), nullptr, 0), 0);
            int32_t r = CRouteFinder::KRunning, steps = 0;
            while (r == CRouteFinder::KRunning && steps++ < 1000) r = finder.Step(nullptr, nullptr, nullptr);
            const std::string what = std::string(c.iWhat) + (forward ? ", searched from the start" : "");
            ASSERT_NE(r, CRouteFinder::KRunning) << what << ": the search goes round the block for ever";
            EXPECT_LT(finder.Stats().iExpansions, 200) << what;
            EXPECT_EQ(r == CRouteFinder::KFound ? Letters(map, finder.Roads()) : "-", c.iRoads) << what;
        }
    }
}

// A grid of streets 150 m apart on the level above the most detailed
// (40 x 40), its middle row a main road (level 1), and on the most detailed
// level, between its streets and not joined to them: either one street
// from the grid's middle out beyond its east edge and back to its node
// (39, 20), or a grid of aMinorSide x aMinorSide streets offset by half a
// block, joined to nothing. The map opened.
struct TMinorStreets {
    static constexpr int32_t KSide = 40, KStepX = 190, KStepY = 135;
    static constexpr int32_t KOriginX = 700000, KOriginY = 4350000;
    explicit TMinorStreets(int32_t aMinorSide) {
        mapwriter::CMapBuilder builder;
        auto way = [&builder](std::vector<int32_t> aPoints, int32_t aLevel) {
            mapwriter::TWayDesc w;
            w.iPoints = std::move(aPoints);
            w.iClass = 6;
            w.iLevel = aLevel;
            w.iSpeed = 40;
            builder.AddWay(w);
        };
        auto grid = [&](int32_t aSide, int32_t aX, int32_t aY, int32_t aLevel) {
            const int32_t first = int32_t(iPoints.size());
            for (int32_t r = 0; r < aSide; ++r)
                for (int32_t c = 0; c < aSide; ++c) {
                    iPoints.emplace_back(aX + c * KStepX, aY + r * KStepY);
                    builder.AddPoint(iPoints.back().x, iPoints.back().y);
                }
            for (int32_t r = 0; r < aSide; ++r)
                for (int32_t c = 0; c < aSide; ++c) {
                    const int32_t p = first + r * aSide + c;
                    if (c + 1 < aSide) way({p, p + 1}, aLevel == 4 && r == aSide / 2 ? 1 : aLevel);
                    if (r + 1 < aSide) way({p, p + aSide}, aLevel);
                }
            return first;
        };
        grid(KSide, KOriginX, KOriginY, 4);
        const int32_t halfX = KOriginX + KStepX / 2, halfY = KOriginY + KStepY / 2;
        if (aMinorSide > 0) {
            iTarget = grid(aMinorSide, halfX, halfY, 5) + (aMinorSide / 2) * aMinorSide + aMinorSide / 2;
        } else {
            // From the middle east to column 45, then back to the grid.
            std::vector<int32_t> street;
            for (int32_t c = 20; c <= 45; ++c) {
                street.push_back(int32_t(iPoints.size()));
                iPoints.emplace_back(halfX + c * KStepX, halfY + 20 * KStepY);
                builder.AddPoint(iPoints.back().x, iPoints.back().y);
            }
            iTarget = street.front();
            iJoin = 20 * KSide + 39;
            way(street, 5);
            way({street.back(), iJoin}, 5);
            for (size_t i = 1; i < street.size(); ++i)
                iStreetMetres += MapDistance(iPoints[size_t(street[i - 1])], iPoints[size_t(street[i])]);
            iStreetMetres += MapDistance(iPoints[size_t(street.back())], iPoints[size_t(iJoin)]);
        }
        std::string error;
        if (!builder.Write(iRoot.Os("map"), "Streets", error) || iPool.Init() != 0) return;
        for (size_t i = 0; i < iPoints.size(); ++i) iNodeOfPoint.push_back(builder.NodeOfPoint(int32_t(i)));
        iOpen = iData.Open(Tbuf<512>((iRoot.Os("map") + "/").c_str()), 300, 1, 1, Tbuf<8>("")) == 0;
    }
    ~TMinorStreets() { iData.CloseMap(); }
    TSearchPoint At(int32_t aPoint) { return test::NodePoint(iData, iNodeOfPoint[size_t(aPoint)]); }

    std::vector<TPoint> iPoints;
    int32_t iTarget = -1, iJoin = -1;  // point numbers
    uint32_t iStreetMetres = 0;         // the street's length, target to grid
    test::TTempFolder iRoot;
    std::vector<int32_t> iNodeOfPoint;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    bool iOpen = false;
};

// The escape pass from a target deep in the most detailed streets, run as
// the set-up does (a call returns 1 after every 256 expansions, 0 when
// done). The detailed level's radius around the target is widened to the
// way out: the straight distance to where a street of another level is
// met, or half the metres driven there when that is more, + 1,500 m; the
// pass ends there, at the main road. With
// no way out the pass stops after 3,184 expansions and widens by the
// farthest label reached; a smaller network runs out first and widens
// nothing. Every pass leaves the closed sets empty.
TEST(RouteFinderZones, EscapePass) {
    struct TCase {
        const char* iWhat;
        int32_t iMinorSide;   // 0: one street out to the grid
        int32_t iExpansions;  // -1: fewer than the limit
        bool iWidened;
    };
    const TCase cases[] = {
        {"a street 4.7 km long out to the grid", 0, -1, true},
        {"a minor grid joined to nothing: the expansion limit", 40, 3184, true},
        {"a small minor grid joined to nothing: runs out", 10, -1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        TMinorStreets map(c.iMinorSide);
        ASSERT_TRUE(map.iOpen);
        TRouteSearchSettings settings;
        CRouteFinder finder(map.iData.BlockPool());
        ASSERT_EQ(finder.Init(map.iData, settings), 0);
        finder.Switches().iForwardSearch = 1;
        ASSERT_EQ(finder.Begin(map.At(0), map.At(map.iTarget), nullptr, 0), 0);
        ASSERT_EQ(finder.Step(nullptr, nullptr, nullptr), CRouteFinder::KRunning);  // the leg's radii
        ASSERT_EQ(finder.StepState(), 2);
        CRouteFinderEscapeProbe probe(finder);
        const uint32_t before = probe.TargetRadius(5);
        ASSERT_LT(before, 3000u);
        int32_t r = 0, calls = 0;
        bool closedMidway = false;
        while ((r = probe.Escape()) == 1) {
            ++calls;
            EXPECT_EQ(probe.Expansions(), 256 * calls);
            closedMidway = closedMidway || probe.AnyClosed(int32_t(map.iData.NodeCount()));
        }
        ASSERT_EQ(r, 0);
        if (c.iExpansions > 0) {
            EXPECT_EQ(probe.Expansions(), c.iExpansions);
            EXPECT_EQ(calls, c.iExpansions / 256);
            EXPECT_TRUE(closedMidway);
        } else {
            EXPECT_LT(probe.Expansions(), 3184);
        }
        EXPECT_FALSE(probe.AnyClosed(int32_t(map.iData.NodeCount())));
        const uint32_t after = probe.TargetRadius(5);
        if (!c.iWidened) {
            EXPECT_EQ(after, before);
        } else if (c.iMinorSide == 0) {
            const uint32_t straight = MapDistance(map.iPoints[size_t(map.iJoin)], map.iPoints[size_t(map.iTarget)]);
            EXPECT_EQ(after, std::max(straight, map.iStreetMetres / 2) + 1500);
        } else {
            EXPECT_GT(after, before);
        }
    }
}

}  // namespace

}  // namespace route_finder_zones_test
