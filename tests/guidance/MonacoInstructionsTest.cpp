// The instruction lists of twenty real routes across the demo map, each
// instruction's manoeuvre checked against the route's geometry as the
// OpenStreetMap extract gives it (read here with libosmium, not from the
// compiled map): the turn angle's sign and size from the ways the route
// follows into and out of the junction, and the number of a roundabout exit
// from the extract's roundabout ways and the roads that leave them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "guidance/InstructionBuilder.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "search/NameFinder.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/OsmExtract.h"
#include "tools/routeinfo/RouteInfo.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace monaco_instructions_test {

namespace {

using test::Bearing;
using test::DistanceToSegment;
using test::Metres;
using test::TExtract;
using test::TOsmPoint;
using test::TOsmWay;

double Turn(double aFrom, double aTo) {
    double d = std::fmod(aTo - aFrom + 540.0, 360.0) - 180.0;
    return d <= -180 ? d + 360 : d;
}

TOsmPoint PointOf(const TRouteNodeInfo& aNode) { return {aNode.iX / 100000.0, aNode.iY / 100000.0}; }

// The route's path as the extract draws it, from route node aNode
// onwards (aStep 1) or backwards (-1) until aMetres are covered or route
// node aLimit is reached (the next manoeuvre's, not to mix two): from node
// to node along the way that joins them (its points between, the next node
// where the map compiler cut a way between OSM nodes).
std::vector<TOsmPoint> RoutePath(const TExtract& aOsm, const CRouteBase& aRoute, int32_t aNode, int32_t aStep,
                                 double aMetres, int32_t aLimit) {
    const auto osmNode = [&](int32_t aIndex) -> int64_t {
        const TRouteNodeInfo& n = aRoute.Node(aIndex);
        const auto it = aOsm.iByPoint.find({n.iX, n.iY});
        return it == aOsm.iByPoint.end() ? -1 : it->second;
    };
    std::vector<TOsmPoint> path{PointOf(aRoute.Node(aNode))};
    double covered = 0;
    // Where the walk stands on a way between two of its OSM nodes.
    size_t way = 0;
    int64_t index = -1;  // the last OSM node of the way passed
    int32_t step = 0;
    for (int32_t m = aNode; covered < aMetres && m != aLimit && m + aStep >= 0 && m + aStep < aRoute.NodeCount();
         m += aStep) {
        const TOsmPoint target = PointOf(aRoute.Node(m + aStep));
        std::vector<std::tuple<size_t, int64_t, int32_t>> starts;
        const int64_t here = osmNode(m);
        if (here >= 0 && aOsm.iAt.count(here)) {
            for (const auto& [w, k] : aOsm.iAt.at(here))
                for (int32_t s : {-1, 1}) starts.emplace_back(w, int64_t(k), s);
        } else if (index >= 0) {
            starts.emplace_back(way, index, step);
        }
        bool reached = false;
        for (const auto& [w, k, s] : starts) {
            const TOsmWay& ways = aOsm.iWays[w];
            std::vector<TOsmPoint> piece;
            TOsmPoint last = path.back();
            for (int64_t i = k + s; i >= 0 && i < int64_t(ways.iNodes.size()); i += s) {
                const TOsmPoint& p = aOsm.iPoints.at(ways.iNodes[size_t(i)]);
                if (DistanceToSegment(target, last, p) < 2) {
                    piece.push_back(target);
                    reached = true;
                    way = w;
                    index = i - s;
                    step = s;
                    break;
                }
                piece.push_back(p);
                last = p;
            }
            if (!reached) continue;
            for (const TOsmPoint& p : piece) {
                covered += Metres(path.back(), p);
                path.push_back(p);
            }
            break;
        }
        if (!reached) break;
    }
    return path;
}

// The bearing between the path's first point and its point 20 m along.
double PathBearing(const std::vector<TOsmPoint>& aPath) {
    double length = 0;
    for (size_t i = 1; i < aPath.size(); ++i) {
        length += Metres(aPath[i - 1], aPath[i]);
        if (length >= 20) return Bearing(aPath[0], aPath[i]);
    }
    return Bearing(aPath[0], aPath.back());
}

// The exits a route passes on a roundabout between entering at one OSM node
// and leaving at another, counted along the extract's roundabout ways, plus
// one: the exit number.
int32_t ExitNumber(const TExtract& aOsm, int64_t aEntry, int64_t aLeave) {
    int64_t at = aEntry;
    int32_t passed = 0;
    std::set<int64_t> seen;
    while (at != aLeave && seen.insert(at).second) {
        int64_t next = -1;
        for (const auto& [w, k] : aOsm.iAt.at(at)) {
            const TOsmWay& way = aOsm.iWays[w];
            if (!way.iRoundabout) continue;
            if (k + 1 < way.iNodes.size()) next = way.iNodes[k + 1];
            else if (way.iNodes.front() == way.iNodes.back() && way.iNodes.size() > 1) next = way.iNodes[1];
        }
        if (next < 0) return -1;
        at = next;
        if (at == aLeave) break;
        // A car way other than the roundabout's that can be driven away from here.
        for (const auto& [w, k] : aOsm.iAt.at(at)) {
            const TOsmWay& way = aOsm.iWays[w];
            if (way.iRoundabout || way.iClosed) continue;
            const bool away = way.iOneWay == 0 || (way.iOneWay == 1 && k + 1 < way.iNodes.size()) ||
                              (way.iOneWay == -1 && k > 0);
            if (away) {
                ++passed;
                break;
            }
        }
    }
    return at == aLeave ? passed + 1 : -1;
}

// The turn a manoeuvre code says, as bounds on the turn angle (right
// positive); empty for the codes that say no turn.
bool AngleBounds(int32_t aCode, double& aLow, double& aHigh) {
    switch (aCode) {
    // Straight on stays within 60 degrees also where it stands for a keep
    // right and a keep left close after each other (the pair turns a little).
    case 2: aLow = -60, aHigh = 60; return true;
    case 3: case 53: case 7: case 54: aLow = -60, aHigh = 60; return true;
    case 4: aLow = 0, aHigh = 100; return true;
    case 8: aLow = -100, aHigh = 0; return true;
    case 5: aLow = 25, aHigh = 160; return true;
    case 9: aLow = -160, aHigh = -25; return true;
    case 6: aLow = 90, aHigh = 180; return true;
    case 10: aLow = -180, aHigh = -90; return true;
    default: return false;
    }
}

TEST(MonacoInstructions, TwentyRoutesAgreeWithTheExtract) {
    TExtract osm;
    osm.Read(NAV_DEMO_OSM);
    test::TDemoMap demo;
    ASSERT_TRUE(demo.iOpen);
    const TPoint KPlaces[] = {{741700, 4372700}, {742300, 4373500}, {742500, 4374200}, {743500, 4374700},
                              {741900, 4373600}, {741300, 4373150}, {742900, 4374400}, {742000, 4373950},
                              {743100, 4374900}, {741550, 4373000}};
    const int32_t KRoutes[20][2] = {{0, 3}, {0, 6}, {0, 1}, {1, 3}, {1, 6}, {2, 3}, {2, 6}, {2, 1}, {3, 6}, {3, 8},
                                    {3, 1}, {4, 3}, {4, 6}, {4, 1}, {5, 3}, {5, 1}, {6, 3}, {6, 8}, {7, 5}, {9, 8}};
    std::map<int32_t, int32_t> checked;  // by code
    int32_t turns = 0, roundabouts = 0;
    for (const auto& route : KRoutes) {
        const TPoint from = KPlaces[route[0]], to = KPlaces[route[1]];
        std::ostringstream name;
        name << from.x << "," << from.y << " to " << to.x << "," << to.y;
        SCOPED_TRACE(name.str());
        CRoute r(&demo.iSettings);
        ASSERT_EQ(demo.Plan(from, to, r), 0);
        CInstructions list;
        test::BuildInstructions(r, demo.iMap, list);
        ASSERT_GE(list.Count(), 2);
        std::string codes;
        for (int32_t i = 1; i + 1 < list.Count(); ++i) {
            const TInstruction& x = list.GetInstruction(i);
            codes += " " + std::to_string(x.iType);
            const auto osmNode = [&](int32_t aIndex) -> int64_t {
                const TRouteNodeInfo& n = r.Node(aIndex);
                const auto it = osm.iByPoint.find({n.iX, n.iY});
                return it == osm.iByPoint.end() ? -1 : it->second;
            };
            if (x.iType == 50 || x.iType == KPhraseTryUTurn) continue;
            const int64_t entry = osmNode(x.iNodeIndex), leave = osmNode(x.iEndNodeIndex);
            ASSERT_GE(entry, 0) << "instruction " << i << ": no OSM node at route node " << x.iNodeIndex;
            ASSERT_GE(leave, 0) << "instruction " << i << ": no OSM node at route node " << x.iEndNodeIndex;
            if (IsRoundaboutExit(x)) {
                // The route's first and last nodes on the roundabout (a
                // junction may take in a connector before or after it).
                const auto onRoundabout = [&](int64_t aNode) {
                    const auto it = osm.iAt.find(aNode);
                    if (it == osm.iAt.end()) return false;
                    for (const auto& [w, k] : it->second)
                        if (osm.iWays[w].iRoundabout) return true;
                    return false;
                };
                int64_t first = -1, last = -1;
                for (int32_t k = x.iNodeIndex; k <= x.iEndNodeIndex; ++k) {
                    const int64_t id = osmNode(k);
                    if (id < 0 || !onRoundabout(id)) continue;
                    if (first < 0) first = id;
                    last = id;
                }
                const int32_t number = first < 0 ? -1 : ExitNumber(osm, first, last);
                ASSERT_GT(number, 0) << "instruction " << i << ": the route does not follow a roundabout way" << codes;
                EXPECT_EQ(x.iType, number <= 5 ? 20 + number : 20) << "instruction " << i << codes;
                ++roundabouts;
                ++checked[x.iType];
                continue;
            }
            // In over the way the route comes on, out over the one it leaves on.
            const int32_t before = list.GetInstruction(i - 1).iEndNodeIndex;
            const int32_t after = list.GetInstruction(i + 1).iNodeIndex;
            const std::vector<TOsmPoint> in =
                RoutePath(osm, r, x.iNodeIndex, -1, 20, before < x.iNodeIndex ? before : -1);
            const std::vector<TOsmPoint> out =
                RoutePath(osm, r, x.iEndNodeIndex, 1, 20, after > x.iEndNodeIndex ? after : -1);
            ASSERT_TRUE(in.size() > 1 && out.size() > 1) << "instruction " << i << ": no way in or out";
            const double arrival = std::fmod(PathBearing(in) + 180, 360.0);
            const double departure = PathBearing(out);
            const double turn = Turn(arrival, departure);
            if (x.iType == 11 || x.iType == 12) {
                EXPECT_GE(std::fabs(turn), 140) << "instruction " << i << " U-turn" << codes;
            } else {
                double low = 0, high = 0;
                if (!AngleBounds(x.iType, low, high)) continue;
                EXPECT_GE(turn, low) << "instruction " << i << " code " << int32_t(x.iType) << " turns " << turn << codes;
                EXPECT_LE(turn, high) << "instruction " << i << " code " << int32_t(x.iType) << " turns " << turn << codes;
            }
            ++turns;
            ++checked[x.iType];
        }
        RecordProperty("route_" + std::to_string(route[0]) + "_" + std::to_string(route[1]), codes);
        r.Reset();
    }
    // Every kind of manoeuvre the routes hold was checked, and enough of them.
    EXPECT_GE(turns, 50);
    EXPECT_GE(roundabouts, 20);
    std::ostringstream summary;
    for (const auto& [code, n] : checked) summary << " " << code << ":" << n;
    RecordProperty("checked", summary.str());
}

// The turn a route makes through a manoeuvre, measured along its path in
// the extract: from the way in (its last 20 m before the manoeuvre's first
// node) over the pieces of the path between the manoeuvre's nodes to the way
// out (its first 20 m after the last node), the signed changes of heading
// added up (right positive), so that a loop turns more than half round.
double PathTurn(const TExtract& aOsm, const CRouteBase& aRoute, const TInstruction& aX, int32_t aBefore, int32_t aAfter) {
    const std::vector<TOsmPoint> in =
        RoutePath(aOsm, aRoute, aX.iNodeIndex, -1, 20, aBefore < aX.iNodeIndex ? aBefore : -1);
    const std::vector<TOsmPoint> out =
        RoutePath(aOsm, aRoute, aX.iEndNodeIndex, 1, 20, aAfter > aX.iEndNodeIndex ? aAfter : -1);
    std::vector<double> headings{std::fmod(PathBearing(in) + 180, 360.0)};
    if (aX.iEndNodeIndex > aX.iNodeIndex) {
        const std::vector<TOsmPoint> through = RoutePath(aOsm, aRoute, aX.iNodeIndex, 1, 1e9, aX.iEndNodeIndex);
        TOsmPoint at = through.front();
        for (size_t i = 1; i < through.size(); ++i) {
            if (Metres(at, through[i]) < 3) continue;
            headings.push_back(Bearing(at, through[i]));
            at = through[i];
        }
    }
    headings.push_back(PathBearing(out));
    double turn = 0;
    for (size_t i = 1; i < headings.size(); ++i) turn += Turn(headings[i - 1], headings[i]);
    return turn;
}

// 80 seeded routes between road nodes of Monaco: the side every turning
// instruction names (right for codes 4 to 6, left for 8 to 10) is the side
// the route's path turns to through the manoeuvre, where it clearly turns
// to one; where two turns close together become one (a keep left
// and a turn left at Rond-Point Sainte-Devote) the path is measured through
// both, so that a loop of more than half a turn is not taken for the other
// side.
TEST(MonacoInstructions, EightyRoutesTurnTheWayTheirPathsTurn) {
    TExtract osm;
    osm.Read(NAV_DEMO_OSM);
    test::TDemoMap demo;
    ASSERT_TRUE(demo.iOpen);
    std::vector<TPoint> nodes;
    for (int32_t n = 0; n < int32_t(demo.iMap.NodeCount()); ++n) {
        TNodeRec rec;
        if (!demo.iMap.ReadNode(n, &rec) || rec.iX < 740600 || rec.iX > 744100 || rec.iY < 4372400 ||
            rec.iY > 4375200 || !osm.iByPoint.count({rec.iX, rec.iY}))
            continue;
        nodes.push_back(TPoint(rec.iX, rec.iY));
    }
    ASSERT_GT(nodes.size(), 1000u);
    std::mt19937 random(606);
    int32_t routes = 0, turns = 0, merged = 0;
    std::vector<std::string> wrong;
    for (int32_t tries = 0; tries < 400 && routes < 80; ++tries) {
        const TPoint from = nodes[random() % nodes.size()], to = nodes[random() % nodes.size()];
        if (MapDistance(from, to) < 400) continue;
        CRoute r(&demo.iSettings);
        r.AttachMap(&demo.iMap);
        std::ostringstream err;
        if (PlanAndBuild(demo.iMap, demo.iPool, demo.iSettings, from, to, r, err) != 0) continue;
        CInstructions list;
        test::BuildInstructions(r, demo.iMap, list);
        if (list.Count() < 2) continue;
        ++routes;
        for (int32_t i = 1; i + 1 < list.Count(); ++i) {
            const TInstruction& x = list.GetInstruction(i);
            if (IsRoundaboutExit(x) || x.iType == 50 || x.iType == KPhraseTryUTurn || x.iType == 11 || x.iType == 12)
                continue;
            // The side a code names: right for 4 to 6, left for 8 to 10.
            const int32_t side = x.iType >= 4 && x.iType <= 6 ? 1 : x.iType >= 8 && x.iType <= 10 ? -1 : 0;
            if (side == 0) continue;
            const double turn =
                PathTurn(osm, r, x, list.GetInstruction(i - 1).iEndNodeIndex, list.GetInstruction(i + 1).iNodeIndex);
            ++turns;
            merged += x.iEndNodeIndex > x.iNodeIndex;
            // Where the path clearly turns to one side: over a manoeuvre of
            // several nodes by 45 degrees or more (the sum may pass half a
            // turn); at one node by 60 to 135 degrees (nearer straight on the
            // 20 m the ways are measured over may bend, nearer a turn back
            // the two sides meet).
            const bool several = x.iEndNodeIndex > x.iNodeIndex;
            const double size = std::fabs(turn);
            const bool clear = several ? size >= 45 : size >= 60 && size <= 135;
            if (clear && (turn > 0 ? 1 : -1) != side) {
                std::ostringstream what;
                what << from.x << "," << from.y << " to " << to.x << "," << to.y << ": instruction " << i << " code "
                     << int32_t(x.iType) << " at " << r.Node(x.iNodeIndex).iX << "," << r.Node(x.iNodeIndex).iY
                     << " over route nodes " << x.iNodeIndex << "-" << x.iEndNodeIndex << ", the path turns " << turn;
                wrong.push_back(what.str());
            }
        }
        r.Reset();
    }
    std::printf("%d routes, %d turns (%d over more than one node), %d against their path\n", routes, turns, merged,
                int32_t(wrong.size()));
    for (const std::string& w : wrong) ADD_FAILURE() << w;
    EXPECT_EQ(routes, 80);
    EXPECT_GT(turns, 300);
}

}  // namespace

}  // namespace monaco_instructions_test
