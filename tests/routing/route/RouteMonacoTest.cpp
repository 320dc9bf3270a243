// A route across Monaco, built from a chain of map nodes found by a search
// of the road graph: the complete route object (lengths that add up to the
// map's line lengths, the streets driven, blocks, line index), its queries,
// a new generation on every assignment, refused input, and the routeinfo
// tool on the same map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <sstream>

#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tools/routeinfo/RouteInfo.h"

namespace {

std::string Lower(std::string aText) {
    for (char& c : aText) c = char(std::tolower(static_cast<unsigned char>(c)));
    return aText;
}

class MonacoRoute : public testing::Test {
protected:
    static void SetUpTestSuite() {
        iMap = new test::TMonacoMap;
        if (iMap->IsOpen()) iChain = FindChain(iMap->Data(), 40);
    }
    static void TearDownTestSuite() {
        delete iMap;
        iMap = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(iMap->IsOpen()) << iMap->Error();
        ASSERT_GE(iChain.size(), 40u);
        iSettings = std::make_unique<CRouteSettings>(&iMap->Data());
        iRoute = std::make_unique<CRoute>(iSettings.get());
        iRoute->AttachMap(&iMap->Data());
    }

    // A drivable chain of at least aLength nodes: breadth first from a node of
    // the coast road, following only lines open in the direction driven.
    static std::vector<int32_t> FindChain(CData& aMap, size_t aLength) {
        for (int32_t start = 100; start < 140; ++start) {
            std::map<int32_t, int32_t> parent{{start, -1}};
            std::map<int32_t, size_t> depth{{start, 1}};
            std::deque<int32_t> open{start};
            while (!open.empty()) {
                const int32_t n = open.front();
                open.pop_front();
                if (depth[n] >= aLength) {
                    std::vector<int32_t> chain;
                    for (int32_t k = n; k >= 0; k = parent[k]) chain.push_back(k);
                    std::reverse(chain.begin(), chain.end());
                    return chain;
                }
                TNodeRec node;
                if (!aMap.ReadNode(n, &node)) continue;
                TLineRec lines[KMaxNodeLines];
                const int32_t count = aMap.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
                for (int32_t k = 0; k < count; ++k) {
                    if ((aMap.GetLineFlags(lines[k]) & 0x10) || parent.count(lines[k].iTo)) continue;
                    if ((lines[k].iClass & 0xF) > 8) continue;
                    parent[lines[k].iTo] = n;
                    depth[lines[k].iTo] = depth[n] + 1;
                    open.push_back(lines[k].iTo);
                }
            }
        }
        return {};
    }

    // The map's line from node a to node b, read directly.
    TLineRec Line(int32_t aA, int32_t aB) {
        TNodeRec a;
        TLineRec line;
        EXPECT_NE(iMap->Data().ReadNode(aA, &a), nullptr);
        EXPECT_GE(iMap->Data().FindLineIndexToNode(&line, a, aB), 0) << aA << "->" << aB;
        return line;
    }
    // The stored street name of a line, through the name table.
    std::string StoredName(TLineRec aLine) {
        CData& data = iMap->Data();
        const int32_t id = data.GetLineNameId(aLine);
        if (id < 0) return std::string();
        Tbuf<256> text;
        int32_t language = -1;
        const int32_t plain = data.IsNameGroup(id) ? data.ResolveNameGroup(id, -1) : id;
        if (data.ReadNameText(plain, text, &language) != 0) return std::string();
        return Lower(test::Utf8(text));
    }
    // A builder set up on the first aCount nodes of the chain.
    std::unique_ptr<CRouteInfoBuilder> Prepared(int32_t aCount, const TRoutePlace* aVias = nullptr, int32_t aViaCount = 0) {
        CRouteRoads* roads = RoadsFromNodes(iMap->Data(), iChain.data(), aCount);
        EXPECT_NE(roads, nullptr);
        auto builder = std::make_unique<CRouteInfoBuilder>(iSettings.get());
        builder->Begin(&iMap->Data());
        TRoutePlace departure, destination;
        departure.iKind = destination.iKind = TRoutePlace::ENode;
        EXPECT_EQ(builder->InitFromRoads(departure, aVias, aViaCount, destination, roads, 0, 0, nullptr, 0), 0);
        roads->Release();
        return builder;
    }
    int32_t Build(const std::vector<int32_t>& aNodes) {
        return BuildRouteFromNodes(iMap->Data(), *iSettings, aNodes.data(), int32_t(aNodes.size()), *iRoute);
    }

    static test::TMonacoMap* iMap;
    static std::vector<int32_t> iChain;
    std::unique_ptr<CRouteSettings> iSettings;
    std::unique_ptr<CRoute> iRoute;
};

test::TMonacoMap* MonacoRoute::iMap = nullptr;
std::vector<int32_t> MonacoRoute::iChain;

TEST_F(MonacoRoute, TheRouteObjectHoldsTheRoadsDriven) {
    ASSERT_EQ(Build(iChain), 0);
    const CRoute& r = *iRoute;
    const int32_t n = int32_t(iChain.size());
    ASSERT_EQ(r.NodeCount(), n);
    EXPECT_EQ(r.IsValid(), 1);
    EXPECT_EQ(r.BlockCount(), (n + 14) / 16);
    // The total is the sum of the map's line lengths, node by node.
    int32_t sum = 0;
    std::vector<std::string> driven;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const TRouteNodeInfo& node = r.Node(i);
        EXPECT_EQ(node.iNodeId, uint32_t(iChain[i]));
        EXPECT_EQ(node.iLength, sum) << i;
        TLineRec line = Line(iChain[i], iChain[i + 1]);
        sum += line.iLength;
        EXPECT_EQ(node.iClass, line.iClass) << i;
        EXPECT_EQ(node.iLineIndex, iMap->Data().FindLineIndexAtNode(iChain[i], iChain[i + 1])) << i;
        // The names are the streets driven; equal names share one text.
        const std::string stored = StoredName(line);
        if (stored.empty() && (line.iClass >> 4) >= 4) {
            // A nameless ramp or link is named after the road it leads to.
        } else if (stored.empty()) {
            EXPECT_EQ(node.iStreetName, nullptr) << i;
            EXPECT_TRUE(node.iFlags & KRouteNodeNoName) << i;
        } else {
            ASSERT_NE(node.iStreetName, nullptr) << i;
            EXPECT_EQ(Lower(node.iStreetName), stored) << i;
            if (driven.empty() || driven.back() != stored) driven.push_back(stored);
        }
        if (i > 0 && node.iStreetName && r.Node(i - 1).iStreetName &&
            std::string(node.iStreetName) == r.Node(i - 1).iStreetName)
            EXPECT_EQ(node.iStreetName, r.Node(i - 1).iStreetName) << i;
        // Times grow by each line at its speed plus the crossing.
        EXPECT_GT(node.iSpeed, 0) << i;
        EXPECT_EQ(r.Node(i + 1).iTime - node.iTime, int32_t(line.iLength) * 360 / node.iSpeed + node.iCrossingDelay)
            << i;
        EXPECT_NE(node.iHeadingIn, KNoRouteHeading) << i;
        // Every node lies in its block's rectangle.
        const TRect& block = r.BlockRects()[i / 16];
        EXPECT_TRUE(node.iX >= block.left && node.iX <= block.right && node.iY >= block.top && node.iY <= block.bottom)
            << i;
    }
    EXPECT_EQ(r.GetTotalLength(), sum);
    EXPECT_EQ(r.Node(n - 1).iLength, sum);
    EXPECT_EQ(r.CurrentTime(), r.Node(n - 1).iTime);
    EXPECT_EQ(r.Node(0).iCrossingDelay, 0);
    EXPECT_EQ(r.Node(n - 1).iCrossingDelay, 0);
    EXPECT_EQ(r.Node(n - 1).iLineIndex, 255);
    EXPECT_GE(driven.size(), 2u) << "a route across town drives more than one street";
    // Every line is found in the index where the route drives it.
    for (int32_t i = 0; i + 1 < n; ++i) {
        EXPECT_EQ(r.FindLineBetween(uint32_t(iChain[i]), uint32_t(iChain[i + 1])), i);
        const int32_t entry = r.FindLine(r.GetRoadIdAtNode(i));
        ASSERT_GE(entry, 0) << i;
        EXPECT_EQ(r.LineIndex()[entry].iNode, i);
    }
    EXPECT_EQ(r.FindLineBetween(uint32_t(iChain[1]), uint32_t(iChain[0])), -1);
    EXPECT_EQ(r.FindLineNear(uint32_t(iChain[n - 1]), uint32_t(iChain[n - 2]), 0), n - 2);
    EXPECT_EQ(r.FindLineNear(uint32_t(iChain[3]), uint32_t(iChain[2]), 0), 2);
    EXPECT_EQ(CRouteBase::CheckRoadsMatchLocations(r.Departure(), r.Destination(), iMap->Data(), r.Roads()->Ids(), n), 0);
    EXPECT_GT(r.EstimateMemory(), n * 100);
}

TEST_F(MonacoRoute, QueriesOnTheRoute) {
    ASSERT_EQ(Build(iChain), 0);
    CRoute& r = *iRoute;
    const int32_t n = r.NodeCount();
    const int32_t total = r.GetTotalLength();
    // Nearest node and projection: a node's own point projects onto the route
    // at that node, with the rest of the route remaining.
    for (int32_t k : {1, 5, 17, 33, n - 2}) {
        const TPoint p(r.Node(k).iX, r.Node(k).iY);
        TPoint on;
        int32_t shape = -1, remaining = -1, at = -1;
        const int32_t segment = r.FindNearestNode(p, &on, &shape, 0, 0, -1);
        EXPECT_TRUE(segment == k || segment == k - 1) << k;
        EXPECT_LE(MapDistance(on, p), 1) << k;
        EXPECT_LE(r.ProjectPosition(p, &remaining, 0, 0, -1, &on, &at, &shape), 1) << k;
        // (stored lengths are whole metres per line, the shape's own a little off)
        EXPECT_NEAR(remaining, total - r.Node(k).iLength, 10) << k;
        // Remaining time from the segment's start node counts from the next one.
        EXPECT_EQ(r.RemainingTimeFrom(k), (r.Node(n - 1).iTime - r.Node(k + 1).iTime) / 100);
    }
    // A position 20 m beside the middle of a line lies 20 m from the route.
    const TPoint a(r.Node(10).iX, r.Node(10).iY);
    TPoint middle;
    ASSERT_GE(iMap->Data().PointAlongLineById(&middle, iChain[10], iChain[11], Line(iChain[10], iChain[11]).iLength / 2),
              0);
    int32_t remaining = 0;
    const int32_t d = r.ProjectPosition(TPoint(middle.x, middle.y + 18), &remaining, 0, 0, -1, nullptr, nullptr, nullptr);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 25);
    // Far away: nothing within the distance asked, nothing read.
    TPoint far(r.Node(0).iX + 100000, r.Node(0).iY);
    EXPECT_EQ(r.FindNearestNode(far, nullptr, nullptr, 500, 0, -1), -1);
    EXPECT_EQ(r.ProjectPosition(far, &remaining, 500, 0, -1, nullptr, nullptr, nullptr), -1);
    EXPECT_GT(r.CoarseDistance(TRect(far.x, far.y, far.x + 10, far.y + 10), 0, -1), 5000);
    EXPECT_EQ(r.CoarseDistance(TRect(a.x - 5, a.y - 5, a.x + 5, a.y + 5), 0, -1), 0);
    EXPECT_EQ(CRouteBase::IntersectsRect(r, TRect(a.x - 5, a.y - 5, a.x + 5, a.y + 5)), 1);
    // Remaining time and the point before the end.
    EXPECT_EQ(r.RemainingTimeFrom(-5), (r.Node(n - 1).iTime - r.Node(0).iTime) / 100);
    EXPECT_EQ(r.RemainingTimeFrom(n + 3), 0);
    TPoint point;
    EXPECT_EQ(r.PointBeforeEnd(point, total + 1), 0);
    EXPECT_EQ(point, r.Departure().iPoint);
    EXPECT_EQ(r.PointBeforeEnd(point, 0), 0);
    EXPECT_EQ(point, r.Destination().iPoint);
    ASSERT_EQ(r.PointBeforeEnd(point, total - r.Node(20).iLength), 0);
    EXPECT_LE(MapDistance(point, TPoint(r.Node(20).iX, r.Node(20).iY)), 2);
    // Road-kind scans: Monaco's streets have no ferries or tolls; a range of
    // one line with the first skipped is empty.
    const struct {
        int32_t iFirst, iLast, iSkip, iExpected;
    } scans[] = {{0, -1, 0, -1}, {n - 2, n - 1, 1, -1}, {-1, -1, 0, -1}, {0, n, 0, -1}};
    for (const auto& s : scans) {
        EXPECT_EQ(r.FindNextClass9Or10Line(s.iFirst, s.iLast, s.iSkip), s.iExpected);
        EXPECT_EQ(r.FindNextFlag80Line(s.iFirst, s.iLast, s.iSkip), s.iExpected);
    }
}

TEST_F(MonacoRoute, TheDepartureFollowsTheVehicleOnTheFirstLine) {
    ASSERT_EQ(Build(iChain), 0);
    CRoute& r = *iRoute;
    const int32_t n = r.NodeCount();
    std::vector<int32_t> lengths, times;
    for (int32_t k = 0; k < n; ++k) lengths.push_back(r.Node(k).iLength), times.push_back(r.Node(k).iTime);
    // Beside the first line, part of the way along it.
    TNodeRec a, b;
    ASSERT_NE(iMap->Data().ReadNode(iChain[0], &a), nullptr);
    ASSERT_NE(iMap->Data().ReadNode(iChain[1], &b), nullptr);
    TPoint shape[300];
    const int32_t count = iMap->Data().ReadShape(a, b, shape, 300);
    ASSERT_GE(count, 2);
    const TPoint vehicle((shape[0].x * 2 + shape[1].x) / 3, (shape[0].y * 2 + shape[1].y) / 3 + 5);
    TPoint on;
    int32_t piece = -1;
    ASSERT_EQ(r.NearestPointOnRoute(vehicle, on, piece), 1);
    EXPECT_LE(MapDistance(on, vehicle), 6);
    EXPECT_EQ(r.Departure().iKind, TRoutePlace::EOnLine);
    EXPECT_EQ(r.Departure().iPoint, on);
    EXPECT_EQ(TPoint(r.Node(0).iX, r.Node(0).iY), on);
    // Every later node moves by the same length and time.
    const int32_t dLength = r.Node(1).iLength - lengths[1], dTime = r.Node(1).iTime - times[1];
    EXPECT_LT(dLength, 0);
    for (int32_t k = 2; k < n; ++k) {
        EXPECT_EQ(r.Node(k).iLength - lengths[k], dLength) << k;
        EXPECT_EQ(r.Node(k).iTime - times[k], dTime) << k;
    }
    EXPECT_EQ(r.CurrentLength(), lengths[n - 1] + dLength);
    EXPECT_GE(r.CurrentTime(), 0);
    // A position beside the part of the line already driven projects onto
    // the departure point itself.
    TPoint nearest;
    EXPECT_EQ(r.FindNearestNode(TPoint(shape[0].x, shape[0].y + 3), &nearest, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(nearest, on);
}

TEST_F(MonacoRoute, RejoiningTheRoute) {
    ASSERT_EQ(Build(iChain), 0);
    CRoute& r = *iRoute;
    const auto middle = [&](int32_t k) {
        TNodeRec a, b;
        TPoint shape[300];
        EXPECT_NE(iMap->Data().ReadNode(iChain[k], &a), nullptr);
        EXPECT_NE(iMap->Data().ReadNode(iChain[k + 1], &b), nullptr);
        const int32_t count = iMap->Data().ReadShape(a, b, shape, 300);
        return count > 2 ? shape[count / 2] : TPoint((shape[0].x + shape[1].x) / 2, (shape[0].y + shape[1].y) / 2);
    };
    TRoutePlace on;
    int32_t node = -1;
    EXPECT_EQ(r.FindRejoinNode(middle(0), on, node), 1);
    // The middle of a long line later on: no other route line lies near.
    int32_t k = 5;
    while (k + 6 < r.NodeCount() && r.Node(k + 1).iLength - r.Node(k).iLength < 150) ++k;
    ASSERT_LT(k + 6, r.NodeCount());
    EXPECT_EQ(r.FindRejoinNode(middle(k), on, node), 0);
    EXPECT_EQ(node, k);
    EXPECT_EQ(on.iKind, TRoutePlace::EOnLine);
    EXPECT_LE(MapDistance(on.iPoint, middle(k)), 1);
    const TPoint far(r.Node(0).iX + 50000, r.Node(0).iY);
    EXPECT_EQ(r.FindRejoinNode(far, on, node), 0);
    EXPECT_EQ(node, -1);
}

TEST_F(MonacoRoute, ARoadUsedTwiceIsFoundNearTheMark) {
    // Out along three lines and back along them: each road twice.
    std::vector<int32_t> nodes(iChain.begin(), iChain.begin() + 4);
    nodes.insert(nodes.end(), {iChain[2], iChain[3], iChain[4]});
    ASSERT_EQ(Build(nodes), 0);
    const CRoute& r = *iRoute;
    const TRoadID road = r.GetRoadIdAtNode(2);
    ASSERT_EQ(r.GetRoadIdAtNode(4), road);
    const int32_t first = r.LineIndex()[r.FindLine(road)].iMark;
    const int32_t second = (r.Node(5).iLength + 50) / 100;
    // Marks behind an entry cost their distance, marks ahead of it double.
    const struct {
        int32_t iMark, iNode;
    } cases[] = {{first, 2}, {first + (second - first) / 3, 2}, {second, 4}, {second + 5, 4}, {first - 5, 2}};
    for (const auto& c : cases) {
        int32_t mark = c.iMark;
        const int32_t entry = r.FindRoutePosition(road, mark, 1);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(r.LineIndex()[entry].iNode, c.iNode) << c.iMark;
        EXPECT_EQ(mark, r.LineIndex()[entry].iMark);
    }
}

TEST_F(MonacoRoute, BuildingPausesEveryThirtyTwoNodes) {
    const struct {
        int32_t iNodes, iBlocks;
        std::vector<int32_t> iSteps;  // progress after each call; 100 completes
    } cases[] = {{34, 3, {94, 100}}, {33, 2, {100}}, {17, 1, {100}}, {2, 1, {100}}};
    for (const auto& c : cases) {
        std::unique_ptr<CRouteInfoBuilder> prepared = Prepared(c.iNodes);
        CRouteInfoBuilder& builder = *prepared;
        EXPECT_EQ(builder.BlockCount(), c.iBlocks) << c.iNodes;
        for (size_t k = 0; k < c.iSteps.size(); ++k) {
            int32_t progress = -1;
            EXPECT_EQ(builder.BuildStep(progress, nullptr), k + 1 == c.iSteps.size() ? 1 : 0) << c.iNodes;
            EXPECT_EQ(progress, c.iSteps[k]) << c.iNodes;
        }
        EXPECT_EQ(builder.IsComplete(), 1);
        EXPECT_EQ(builder.Node(c.iNodes - 1).iLength, builder.GetTotalLength());
    }
    // A single line: what lies of it before and after the route's ends.
    std::unique_ptr<CRouteInfoBuilder> prepared = Prepared(2);
    CRouteInfoBuilder& builder = *prepared;
    int32_t progress = 0;
    ASSERT_EQ(builder.BuildStep(progress, nullptr), 1);
    EXPECT_EQ(builder.LineIndex()[0].iNode, 0);
    EXPECT_LE(builder.UndrivenStart(), 2);
    EXPECT_LE(builder.UndrivenEnd(), 2);
}

TEST_F(MonacoRoute, ViasOnTheRoute) {
    TRoutePlace vias[2];
    vias[0].iKind = TRoutePlace::ENode;
    vias[0].iNode = iChain[12];
    // A via beside the route: the nearest route node.
    vias[1].iKind = TRoutePlace::EPosition;
    TNodeRec node;
    ASSERT_NE(iMap->Data().ReadNode(iChain[25], &node), nullptr);
    vias[1].iPoint = vias[1].iEntered = TPoint(node.iX + 30, node.iY);
    std::unique_ptr<CRouteInfoBuilder> prepared = Prepared(int32_t(iChain.size()), vias, 2);
    CRouteInfoBuilder& builder = *prepared;
    int32_t progress = 0;
    while (builder.BuildStep(progress, nullptr) == 0) {
    }
    ASSERT_EQ(builder.ViaCount(), 2);
    EXPECT_EQ(builder.Via(0).iNodeIndex, 12);
    // Counted as reached at least 30 m before the via.
    const int32_t from = builder.Via(0).iReachedFrom;
    EXPECT_LT(from, 12);
    EXPECT_TRUE(builder.Node(12).iLength - builder.Node(from).iLength >= 30 || from == 0);
    // The route node nearest the via's position.
    int32_t nearest = 0;
    for (int32_t k = 1; k < int32_t(iChain.size()); ++k)
        if (MapDistance(TPoint(builder.Node(k).iX, builder.Node(k).iY), vias[1].iPoint) <
            MapDistance(TPoint(builder.Node(nearest).iX, builder.Node(nearest).iY), vias[1].iPoint))
            nearest = k;
    EXPECT_GT(nearest, 12);
    EXPECT_EQ(builder.Via(1).iNodeIndex, nearest);
    EXPECT_EQ(builder.Via(1).iReachedFrom, nearest);
    // The route takes the vias over; the tracker counts the ones passed.
    CRoute route(iSettings.get());
    route.Assign(builder, &iMap->Data());
    EXPECT_EQ(route.ViaCount(), 2);
    EXPECT_EQ(route.HasPendingVias(), 1);
    route.SetPassedVias(2);
    EXPECT_EQ(route.HasPendingVias(), 0);
    EXPECT_EQ(builder.NodeCount(), 0);  // the builder forgot what the route took
}

TEST_F(MonacoRoute, EveryAssignmentIsANewGeneration) {
    EXPECT_EQ(iRoute->GetGeneration(), -1);
    ASSERT_EQ(Build(iChain), 0);
    const int32_t first = iRoute->GetGeneration();
    EXPECT_GE(first, 1);
    iRoute->SetPassedVias(1);
    ASSERT_EQ(Build(iChain), 0);
    EXPECT_EQ(iRoute->GetGeneration(), first + 1);
    EXPECT_EQ(iRoute->PassedVias(), 0);
    EXPECT_EQ(iRoute->NodeCount(), int32_t(iChain.size()));
}

TEST_F(MonacoRoute, RefusedInput) {
    const int32_t beyond = int32_t(iMap->Data().NodeCount()) + 5;
    const struct {
        const char* iCase;
        std::vector<int32_t> iNodes;
        int32_t iCode;
    } cases[] = {
        {"empty road list", {}, -1},
        {"one node", {iChain[0]}, -1},
        {"nodes not joined", {iChain[0], iChain[2]}, -9000},
        {"a node the map does not have", {iChain[0], beyond}, -9000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Build(c.iNodes), c.iCode) << c.iCase;
        EXPECT_EQ(iRoute->IsValid(), 0) << c.iCase;
    }
    // A road list whose line leads elsewhere than its next node.
    const TRoadID bad[] = {TRoadID(iChain[0]), TRoadID(iChain[5])};
    EXPECT_EQ(CRouteBase::CheckRoadsMatchLocations(TRoutePlace(), TRoutePlace(), iMap->Data(), bad, 2), -20);
    EXPECT_EQ(CRouteBase::CheckRoadsMatchLocations(TRoutePlace(), TRoutePlace(), iMap->Data(), bad, 0), -20);
}

TEST_F(MonacoRoute, RouteInfoTool) {
    std::string list;
    for (size_t k = 0; k < 20; ++k) list += (k ? "," : "") + std::to_string(iChain[k]);
    std::ostringstream out, err;
    ASSERT_EQ(RouteInfo({iMap->Folder(), "--nodes", list}, out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("nodes 20, length "), std::string::npos) << text;
    EXPECT_NE(text.find("block 1: "), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 20 + 2) << text;
    // Planned by the route finder between two points: the route runs from
    // the point on the first line to the point on the last.
    std::ostringstream planned, plannedErr;
    ASSERT_EQ(RouteInfo({iMap->Folder(), "--from", "740259,4372440", "--to", "742300,4373900"}, planned, plannedErr), 0)
        << plannedErr.str();
    EXPECT_EQ(planned.str().rfind("nodes ", 0), 0u) << planned.str();
    EXPECT_NE(planned.str().find("  740259  4372440  0  0  "), std::string::npos) << planned.str();
    EXPECT_NE(planned.str().find("\n0  "), std::string::npos) << planned.str();
    // Errors: one clear line each; exit code 2 for what the command line
    // or the map gets wrong, 1 where the map has no road or no route.
    const struct {
        std::vector<std::string> iArgs;
        const char* iMessage;
        int32_t iCode;
    } errors[] = {
        {{iMap->Folder()}, "usage: routeinfo", 2},
        {{iMap->Folder(), "--nodes", "1,x"}, "bad node list \"1,x\"", 2},
        {{iMap->Folder(), "--nodes", ""}, "bad node list", 2},
        {{iMap->Folder(), "--speed", "3"}, "unknown option --speed", 2},
        {{iMap->Folder(), "--from", "740000"}, "bad point \"740000\"", 2},
        {{iMap->Folder(), "--from", "700000,4373000", "--to", "742000,4374000"}, "no road within 500 m of the start", 1},
        {{iMap->Folder(), "--from", "740259,4372440"}, "usage: routeinfo", 2},
        {{iMap->Folder() + "-absent", "--nodes", "1,2"}, "cannot open the map in", 2},
        {{iMap->Folder(), "--nodes", "1,99999999"}, "no node 99999999 in the map", 2},
        {{iMap->Folder(), "--nodes", std::to_string(iChain[0]) + "," + std::to_string(iChain[2])},
         "no line between two of the nodes", 1},
        {{iMap->Folder(), "--nodes", std::to_string(iChain[0])}, "at least two nodes", 1},
    };
    for (const auto& e : errors) {
        std::ostringstream o, m;
        EXPECT_EQ(RouteInfo(e.iArgs, o, m), e.iCode) << e.iMessage;
        EXPECT_NE(m.str().find(e.iMessage), std::string::npos) << m.str();
        EXPECT_TRUE(o.str().empty());
    }
}

} // namespace
