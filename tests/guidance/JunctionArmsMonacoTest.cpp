// The arms of real junctions of the demo map against the OpenStreetMap ways
// it was compiled from. The expected arms come from the extract itself,
// read here with libosmium: every road a car may use that meets the
// junction node gives one arm per direction leaving it, and its heading is
// the bearing to the way's first point 10 m or more away. Junctions are
// chosen from the extract alone: three or four roads, no roundabout, every
// road running at least 80 m to the next junction (shorter lines may be
// connectors the search walks through), none closed to cars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/Headings.h"
#include "guidance/JunctionArms.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tests/guidance/OsmExtract.h"

namespace {

using test::Bearing;
using test::Metres;
using test::TExtract;
using test::TOsmPoint;
using test::TOsmWay;

// One road leaving a junction: its points from the junction on.
struct TLeg {
    std::vector<int64_t> iNodes;
};

struct TJunction {
    int64_t iId = 0;
    TOsmPoint iPoint;
    std::vector<double> iBearings;
};

// Junctions chosen from the extract alone, in the order of their ids: those
// of four roads first (few pass the tests), then those of three.
std::vector<TJunction> ChooseJunctions(const TExtract& aExtract, size_t aCount) {
    std::map<int64_t, int32_t> uses;  // how many way ends or passages meet at a point
    for (const TOsmWay& w : aExtract.iWays)
        for (size_t k = 0; k < w.iNodes.size(); ++k) uses[w.iNodes[k]] += (k == 0 || k + 1 == w.iNodes.size()) ? 1 : 2;
    std::map<int64_t, std::vector<std::pair<const TOsmWay*, size_t>>> at;
    for (const TOsmWay& w : aExtract.iWays)
        for (size_t k = 0; k < w.iNodes.size(); ++k) at[w.iNodes[k]].push_back({&w, k});
    const auto isNode = [&](int64_t aId) { return at[aId].size() > 1 || uses[aId] == 1; };
    std::vector<TJunction> out;
    for (const auto& [id, ways] : at) {
        if (ways.size() < 2) continue;
        std::vector<TLeg> legs;
        bool usable = true;
        for (const auto& [way, k] : ways) {
            if (way->iRoundabout || way->iClosed || way->iNodes.front() == way->iNodes.back()) usable = false;
            for (int32_t step : {-1, 1}) {
                if ((step < 0 && k == 0) || (step > 0 && k + 1 == way->iNodes.size())) continue;
                TLeg leg;
                for (int64_t i = int64_t(k); i >= 0 && i < int64_t(way->iNodes.size()); i += step) {
                    leg.iNodes.push_back(way->iNodes[size_t(i)]);
                    if (i != int64_t(k) && isNode(way->iNodes[size_t(i)])) break;
                }
                legs.push_back(leg);
            }
        }
        if (!usable || legs.size() < 3 || legs.size() > 4) continue;
        TJunction j;
        j.iId = id;
        j.iPoint = aExtract.iPoints.at(id);
        for (const TLeg& leg : legs) {
            double length = 0;
            for (size_t i = 1; i < leg.iNodes.size(); ++i)
                length += Metres(aExtract.iPoints.at(leg.iNodes[i - 1]), aExtract.iPoints.at(leg.iNodes[i]));
            const TOsmPoint& first = aExtract.iPoints.at(leg.iNodes[1]);
            if (length < 80 || Metres(j.iPoint, first) < 10) usable = false;
            j.iBearings.push_back(Bearing(j.iPoint, first));

        }
        if (usable) out.push_back(j);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TJunction& aA, const TJunction& aB) { return aA.iBearings.size() > aB.iBearings.size(); });
    if (out.size() > aCount) out.resize(aCount);
    return out;
}

double AngleBetween(double aA, double aB) {
    const double d = std::fmod(std::fabs(aA - aB), 360.0);
    return d > 180 ? 360 - d : d;
}

TEST(JunctionArmsMonaco, TenRealJunctionsHaveTheArmsOfTheirWays) {
    TExtract extract;
    extract.Read(NAV_DEMO_OSM);
    const std::vector<TJunction> junctions = ChooseJunctions(extract, 10);
    ASSERT_EQ(junctions.size(), 10u);

    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData map(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(map.Open(Tbuf<512>(NAV_DEMO_MAP_DIR), 300, 1, 1, Tbuf<8>("")), 0);
    CRouteSettings settings(&map);
    for (const TJunction& j : junctions) {
        SCOPED_TRACE("OSM node " + std::to_string(j.iId));
        // The map node at the junction's point (map units are rounded degrees).
        const TPoint point(int32_t(std::lround(j.iPoint.iLon * 100000)), int32_t(std::lround(j.iPoint.iLat * 100000)));
        TNodeRec node;
        ASSERT_EQ(map.FindNearestNode(point, &node, 5), 1);
        ASSERT_EQ(TPoint(node.iX, node.iY), point);
        TLineRec lines[KMaxNodeLines];
        const int32_t n = map.ReadLinesAtNode(node, lines, KMaxNodeLines);
        ASSERT_GE(n, 2);
        // A route that arrives over the node's first line and leaves over its second.
        const int32_t path[3] = {lines[0].iTo, node.iId, lines[1].iTo};
        CRoute route(&settings);
        route.AttachMap(&map);
        ASSERT_EQ(BuildRouteFromNodes(map, settings, path, 3, route), 0);
        TJunctionWorkspace workspace;
        workspace.Bind(&map, &route);
        TJunctionArm arms[KMaxJunctionArms];
        int32_t end = 1, internal = 0, branching = 0;
        TRect area;
        const int32_t count = CollectJunctionArms(workspace, arms, 1, &end, &area, &internal, &branching, 0);
        ASSERT_EQ(count, int32_t(j.iBearings.size()));
        EXPECT_EQ(internal, 0);
        EXPECT_EQ(branching, 1);
        std::vector<double> expected = j.iBearings;
        std::ostringstream found;
        for (int32_t a = 0; a < count; ++a) {
            EXPECT_EQ(arms[a].iLine.iFrom, node.iId);
            found << " " << arms[a].iAbsoluteAngle;
            auto best = std::min_element(expected.begin(), expected.end(), [&](double aX, double aY) {
                return AngleBetween(aX, arms[a].iAbsoluteAngle) < AngleBetween(aY, arms[a].iAbsoluteAngle);
            });
            ASSERT_NE(best, expected.end());
            EXPECT_LE(AngleBetween(*best, arms[a].iAbsoluteAngle), 5.0) << "arm " << a << " to map node "
                                                                         << arms[a].iLine.iTo << ", way bearing " << *best;
            expected.erase(best);
        }
        std::ostringstream ways;
        for (double b : j.iBearings) ways << " " << std::lround(b);
        RecordProperty("junction_" + std::to_string(j.iId), "map" + found.str() + " osm" + ways.str());
        route.Reset();
    }
    map.CloseMap();
}

}  // namespace
