// Private estates and unpaved roads on maps compiled from drawings: the
// search drives them only to reach a target inside, from a way in near
// enough to the target, and never through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "routing/search/RouteFinder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/routing/search/FixturePoints.h"
#include "tests/routing/search/ReferenceSearch.h"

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
        {"avoided, a target on the gravel is still reached", &map, 1, 's', 't', {"sbjkfet", "sbhyzet"}},
        {"not avoided, to t along the gravel", &map, 0, 's', 't', {"sbjkfet", "sbjkfet"}},
    });
}

}  // namespace



