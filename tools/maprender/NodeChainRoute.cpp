/*
 * Finds a route as a chain of map nodes and prepares what the renderer draws from it. PlanBetween
 * picks the nearest usable nodes, runs a shortest-path search and passes the chain to SetChain,
 * which fills in distances, line classes and the end point before BuildInstructions derives the
 * turns. The readers Node, LineToNext and Instruction answer from these stored lists, so they
 * describe the chain set last. A separate class at the end holds a fixed list of traffic
 * incidents.
 */
#include "tools/maprender/NodeChainRoute.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/Outlines.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// Heading in degrees of the step a->b (0 north, clockwise).
double Heading(const TPoint& aA, const TPoint& aB) {
    // A degree of longitude shrinks with latitude, so dx is scaled by the cosine, where 4096
    // stands for 1. With dx as the first argument north gives 0, east 90 and west -90, so results
    // run from -180 to 180.
    const double dx = double(aB.x - aA.x) * CosLatitude(aA.y) / 4096.0, dy = double(aB.y - aA.y);
    return std::atan2(dx, dy) * 180.0 / M_PI;
}

}  // namespace

// Scans all nodes of the map, so its time grows with the map. Nodes without lines are passed over
// because no route could leave or reach them; on equal distance the lower number wins, and -1
// means no node qualified.
int32_t CNodeChainRoute::NearestNode(const TPoint& aPoint) const {
    int32_t best = -1;
    int64_t bestDistance = INT64_MAX;
    const uint32_t count = iData.NodeCount();
    for (uint32_t id = 0; id < count; ++id) {
        TNodeRec node;
        if (!iData.ReadNode(int32_t(id), &node)) continue;
        TLineRec lines[KMaxNodeLines];
        if (iData.ReadNodeLines(node, 0, lines, KMaxNodeLines) <= 0) continue;
        const int64_t d = MapDistance(aPoint, TPoint(node.iX, node.iY));
        if (d < bestDistance) {
            bestDistance = d;
            best = int32_t(id);
        }
    }
    return best;
}

// Dijkstra's search over line lengths. Two points that share their nearest node give no route,
// since a chain needs at least two nodes.
bool CNodeChainRoute::PlanBetween(const TPoint& aFrom, const TPoint& aTo) {
    const int32_t from = NearestNode(aFrom), to = NearestNode(aTo);
    if (from < 0 || to < 0 || from == to) return false;
    const uint32_t count = iData.NodeCount();
    std::vector<int32_t> cost(count, INT32_MAX), previous(count, -1);
    using TItem = std::pair<int32_t, int32_t>;
    // std::greater puts the cheapest entry on top; the default order would give the dearest.
    std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> open;
    cost[size_t(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
        const auto [c, id] = open.top();
        open.pop();
        // Entries are not updated in place. A node queued at 500 and again at 300 is handled at
        // 300, and its old entry, which no longer matches the cost, is dropped here.
        if (c != cost[size_t(id)]) continue;
        if (id == to) break;
        TNodeRec node;
        if (!iData.ReadNode(id, &node)) continue;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = iData.ReadNodeLines(node, 0, lines, KMaxNodeLines);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t other = lines[k].iTo;
            // Skips lines to nodes outside the map and lines whose class has 9 or more in its low
            // four bits.
            if (other < 0 || uint32_t(other) >= count || (lines[k].iClass & 15) >= 9) continue;
            // A line of length 0 counts as 1, so each step raises the cost and the start node
            // never gets a predecessor.
            const int32_t next = c + std::max<int32_t>(lines[k].iLength, 1);
            if (next < cost[size_t(other)]) {
                cost[size_t(other)] = next;
                previous[size_t(other)] = id;
                open.push({next, other});
            }
        }
    }
    if (cost[size_t(to)] == INT32_MAX) return false;
    std::vector<int32_t> chain;
    // Follows the predecessors back from the destination; the start's -1 ends the loop, and the
    // chain is then turned round.
    for (int32_t id = to; id >= 0; id = previous[size_t(id)]) chain.push_back(id);
    std::reverse(chain.begin(), chain.end());
    return SetChain(chain, aFrom, aTo);
}

bool CNodeChainRoute::SetChain(const std::vector<int32_t>& aNodes, const TPoint& aDeparture,
                               const TPoint& aDestination, bool aEndAtLastNode) {
    iChain.clear();
    iNodes.clear();
    if (aNodes.size() < 2) return false;
    std::vector<TPoint> shape;
    int32_t distance = 0;
    for (size_t i = 0; i < aNodes.size(); ++i) {
        TRouteNodeView info;
        info.iMapNode = aNodes[i];
        info.iDistance = distance;
        if (i + 1 < aNodes.size()) {
            // A pair of nodes without a line shape between them fails the whole chain, and iChain
            // stays empty.
            if (!iShapes.LineShape(aNodes[i], aNodes[i + 1], shape)) return false;
            int32_t metres = 0;
            // Distances follow the line's shape, not the straight way between nodes, and count at
            // least 1 per line, so they rise strictly along the route.
            for (size_t p = 1; p < shape.size(); ++p) metres += MapDistance(shape[p - 1], shape[p]);
            distance += std::max(metres, 1);
            info.iNextNode = aNodes[i + 1];
            const int32_t cls = iShapes.LineClass(aNodes[i], aNodes[i + 1]);
            info.iLineClass = uint8_t(cls < 0 ? 0 : cls);
        } else {
            // The last node has no line onward and takes the class of the line that led to it; the
            // size check above makes sure there is one.
            info.iLineClass = iNodes.back().iLineClass;
        }
        iNodes.push_back(info);
    }
    iChain = aNodes;
    iShapes.NodePosition(aNodes.front(), iStart);
    // The route ends half-way along its last line.
    iShapes.LineShape(aNodes[aNodes.size() - 2], aNodes.back(), shape);
    // A shape of 5 points gives position 1 and the end at point 2, the middle one. With just 2
    // points there is none between them, so the midpoint is computed instead.
    iEndShapePosition = int32_t(shape.size()) / 2 - 1;
    if (shape.size() == 2) {
        iEnd = TPoint((shape[0].x + shape[1].x) / 2, (shape[0].y + shape[1].y) / 2);
        iEndShapePosition = 0;
    } else {
        iEnd = shape[size_t(iEndShapePosition + 1)];
    }
    // The end moves to the last node itself, on the shape's last segment, which starts at the last
    // point but one.
    if (aEndAtLastNode) {
        iEnd = shape.back();
        iEndShapePosition = int32_t(shape.size()) - 2;
    }
    iEndOffset = 0;
    for (int32_t p = 1; p <= iEndShapePosition + 1 && p < int32_t(shape.size()); ++p)
        iEndOffset += MapDistance(shape[size_t(p - 1)], shape[size_t(p)]);
    iDeparture = aDeparture;
    iDestination = aDestination;
    // Runs last because it reads the chain and the node distances stored above.
    BuildInstructions();
    return true;
}

TRouteNodeView CNodeChainRoute::Node(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= int32_t(iNodes.size())) return TRouteNodeView();
    return iNodes[size_t(aIndex)];
}

int32_t CNodeChainRoute::LineToNext(int32_t aIndex) const {
    if (aIndex < 0 || aIndex + 1 >= int32_t(iChain.size())) return KNoLine;
    return iData.FindLineIndexAtNode(iChain[size_t(aIndex)], iChain[size_t(aIndex + 1)]);
}

// Direction counts: the line driven from B to A does not match A to B. Gives the first match, or
// -1 when the route does not use the line.
int32_t CNodeChainRoute::RoutePositionOfLine(int32_t aFromNode, int32_t aToNode) const {
    for (size_t i = 0; i + 1 < iChain.size(); ++i)
        if (iChain[i] == aFromNode && iChain[i + 1] == aToNode) return int32_t(i);
    return -1;
}

// Lists the departure, then each bend of more than 35 degrees, then the arrival. Only inner nodes
// can be bends, so a chain of two nodes yields just the two ends.
void CNodeChainRoute::BuildInstructions() {
    iInstructions.clear();
    std::vector<TPoint> positions(iChain.size());
    for (size_t i = 0; i < iChain.size(); ++i) iShapes.NodePosition(iChain[i], positions[i]);
    auto boxAround = [](const TPoint& aPoint) { return TRect(aPoint.x - 50, aPoint.y - 50, aPoint.x + 50, aPoint.y + 50); };
    TMapInstruction departure;
    departure.iFirstNode = departure.iLastNode = 0;
    departure.iBox = boxAround(positions.front());
    iInstructions.push_back(departure);
    std::vector<TPoint> before, after;
    for (size_t i = 1; i + 1 < iChain.size(); ++i) {
        // Headings of the route's last step into the node and first step out.
        if (!iShapes.LineShape(iChain[i - 1], iChain[i], before) || !iShapes.LineShape(iChain[i], iChain[i + 1], after))
            continue;
        const double in = Heading(before[before.size() - 2], before.back());
        const double out = Heading(after[0], after[1]);
        // Brings the difference into -180 to 180, negative to the left. Arriving at 350 and
        // leaving at 10 gives 200 - 180 = 20, a slight right that is skipped below; adding 540
        // keeps the value given to fmod positive.
        double turn = std::fmod(out - in + 540.0, 360.0) - 180.0;
        if (std::fabs(turn) <= 35.0) continue;
        TMapInstruction turnAt;
        turnAt.iFirstNode = turnAt.iLastNode = int32_t(i);
        turnAt.iKind = turn < 0 ? 7 : 3;
        turnAt.iHeading = int32_t(std::lround(std::fmod(in + 360.0, 360.0)));  // the approach
        turnAt.iBox = boxAround(positions[i]);
        // A turn within 30 m after the one before is one manoeuvre with it.
        if (iInstructions.size() > 1 &&
            iNodes[i].iDistance - iNodes[size_t(iInstructions.back().iLastNode)].iDistance < 30)
            turnAt.iFlags |= TMapInstruction::KMergedWithPrevious;
        iInstructions.push_back(turnAt);
    }
    TMapInstruction arrival;
    arrival.iFirstNode = arrival.iLastNode = int32_t(iChain.size()) - 1;
    arrival.iBox = boxAround(positions.back());
    iInstructions.push_back(arrival);
}

// Index -1 is answered with the departure; any other index outside the list returns false and
// leaves aOut untouched.
bool CNodeChainRoute::Instruction(int32_t aIndex, TMapInstruction& aOut) const {
    if (aIndex == -1) aIndex = 0;
    if (aIndex < 0 || aIndex >= int32_t(iInstructions.size())) return false;
    aOut = iInstructions[size_t(aIndex)];
    return true;
}

void CFixedTrafficSource::Add(int32_t aClass, const std::vector<int32_t>& aNodes, MMapShapeReader& aShapes) {
    iNodes.push_back(aNodes);
    TTrafficIncident incident;
    incident.iClass = aClass;
    incident.iNodeCount = int32_t(aNodes.size());
    TPoint p;
    bool first = true;
    for (int32_t node : aNodes) {
        // A node without a position stays in the incident's list and count but adds nothing to the
        // box.
        if (!aShapes.NodePosition(node, p)) continue;
        // The box starts at the first point found; including it in an empty rectangle instead
        // could stretch the box to (0, 0).
        if (first) incident.iBox = TRect(p.x, p.y, p.x, p.y);
        else incident.iBox.Include(p);
        first = false;
    }
    iIncidents.push_back(incident);
    // Adding a list can move the earlier ones in memory, so the pointers of all incidents are set
    // again, not just the new one's.
    for (size_t i = 0; i < iIncidents.size(); ++i) iIncidents[i].iNodes = iNodes[i].data();
}

// The copy still points at this object's node list, so it must not be used after the next Add or
// once this object is gone.
bool CFixedTrafficSource::Incident(int32_t aIndex, TTrafficIncident& aOut) const {
    if (aIndex < 0 || aIndex >= int32_t(iIncidents.size())) return false;
    aOut = iIncidents[size_t(aIndex)];
    return true;
}
