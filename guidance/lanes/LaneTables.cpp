// Reading the lanes of a route's line and marking those that follow the
// route (LaneInfoController.h).
#include <algorithm>
#include <memory>
#include <new>

#include "foundation/stream/MapRecords.h"
#include "guidance/lanes/LaneInfoController.h"
#include "routing/route/Route.h"

namespace {

// The lines of a node in the map's order, at most KMaxNodeLinesRead.
constexpr int32_t KMaxNodeLinesRead = 16;

int32_t LinesOfNode(MGuidanceMap& aMap, int32_t aNode, TLineRec* aOut) {
    TNodeRec node;
    if (!aMap.ReadNode(aNode, &node)) return -1;
    return aMap.ReadLinesAtNode(node, aOut, KMaxNodeLinesRead);
}

// The lanes of the line between two nodes as stored, at its end with the
// greater id: their number, 0 or less for none.
int32_t StoredLanes(MGuidanceMap& aMap, int32_t aA, int32_t aB, TLaneInfo* aTable) {
    const int32_t high = uint32_t(aA) > uint32_t(aB) ? aA : aB, low = high == aA ? aB : aA;
    TNodeRec node;
    if (!aMap.ReadNode(high, &node)) return 0;
    TLineRec line;
    return aMap.ReadLaneInfo(node, low, line, aTable);
}

} // namespace

int32_t JunctionViewNumber(int32_t aId) { return aId <= 511 ? aId : 1023 - aId; }

int32_t IsJunctionViewIdUsable(int32_t aId) {
    if (aId < 0 || aId > 1023) return 0;
    return JunctionViewNumber(aId) <= 49 ? 1 : 0;
}

void CLaneInfoController::ClearLane(TLaneInfo& aLane) {
    aLane = TLaneInfo();
    aLane.iDirection = -1;
    aLane.iDivider = -1;
    aLane.iJunctionView[0] = aLane.iJunctionView[1] = -1;
}

void CLaneInfoController::ClearLanes(TLaneInfo* aTable, int32_t aCount) {
    for (int32_t i = 0; i < std::min(aCount, KMaxLanes); ++i) ClearLane(aTable[i]);
}

int32_t CLaneInfoController::ReadLanes(MGuidanceMap& aMap, const TLineRec& aLine, const CRouteBase* aRoute,
                                       int32_t aIndex, TLaneInfo* aTable, int32_t aClear) {
    ClearLanes(aTable, aClear);
    const int32_t from = aLine.iFrom, to = aLine.iTo;
    // Driven towards the end where the map stores the line: its lanes
    // keep the map's order.
    const bool far = uint32_t(from) < uint32_t(to);
    TNodeRec node;
    if (!aMap.ReadNode(far ? to : from, &node)) return 0;
    TLineRec stored;
    int32_t count = aMap.ReadLaneInfo(node, far ? from : to, stored, aTable);
    if (count <= 0) return 0;
    count = std::min(count, KMaxLanes);

    // A junction view needs lanes on the roads that meet at the junction
    // too: together at least twice as many as this road has.
    if (aTable[0].iJunctionView[0] != -1) {
        TLineRec lines[KMaxNodeLinesRead];
        const int32_t n = LinesOfNode(aMap, to, lines);
        auto scratch = std::unique_ptr<TLaneInfo[]>(new (std::nothrow) TLaneInfo[KMaxLanes]);
        uint8_t sum = 0;
        for (int32_t k = 0; scratch && k < n; ++k) {
            const int32_t lanes = StoredLanes(aMap, lines[k].iFrom, lines[k].iTo, scratch.get());
            if (lanes > 0) sum = uint8_t(sum + lanes);
        }
        if (sum < 2 * count) aTable[0].iJunctionView[0] = -1;
    }

    // The lanes of the other direction go; the junction views stay with
    // the table's first lane.
    const int32_t removed = far ? 0 : 1;
    const int16_t views[2] = {aTable[0].iJunctionView[0], aTable[0].iJunctionView[1]};
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (aTable[i].iDirection == -1) {
            ClearLanes(aTable, count);
            return 0;
        }
        if (aTable[i].iDirection == removed) continue;
        if (kept != i) aTable[kept] = aTable[i];
        ++kept;
    }
    for (int32_t i = kept; i < count; ++i) ClearLane(aTable[i]);
    count = kept;
    if (count == 0) return 0;
    aTable[0].iJunctionView[0] = views[0];
    aTable[0].iJunctionView[1] = views[1];

    if (far) {
        for (int32_t i = 0; i < count; ++i)
            if (aTable[i].iDirection == 0 || aTable[i].iDirection == 1) aTable[i].iDirection = 1 - aTable[i].iDirection;
    } else {
        // Seen from the other end: the order reversed, each marking moved
        // to the lane now on its left.
        std::reverse(aTable, aTable + count);
        for (int32_t i = 0; i < count; ++i) aTable[i].iDivider = i + 1 < count ? aTable[i + 1].iDivider : -1;
        aTable[0].iJunctionView[0] = aTable[count - 1].iJunctionView[0];
        aTable[0].iJunctionView[1] = aTable[count - 1].iJunctionView[1];
    }
    for (int32_t i = 0; i < count; ++i)
        if (aTable[i].iArrows == 0) aTable[i].iArrows = 1;

    if (!aRoute) return count;
    const int32_t nodes = aRoute->NodeCount();
    std::unique_ptr<uint32_t[]> ids(nodes > 0 ? aRoute->CopyNodeIds(0, nodes) : nullptr);
    if (!ids || aIndex < 0 || aIndex + 1 >= nodes || ids[size_t(aIndex) + 1] != uint32_t(to)) return count;
    const uint32_t end = far ? 0 : 1;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        TLaneInfo& lane = aTable[i];
        for (int32_t c = 0; c < lane.iConnectionCount; ++c) {
            const TLaneConnection& connection = lane.iConnections[c];
            if (connection.iDirection != end) continue;
            bool follows = true;
            int32_t at = to;
            for (int32_t s = 0; s < connection.iPathLength; ++s) {
                const int32_t next = aIndex + 2 + s;
                if (next >= nodes) break;  // the route ends within the path
                TLineRec lines[KMaxNodeLinesRead];
                const int32_t n = LinesOfNode(aMap, at, lines);
                if (n >= 0 && (connection.iPath[s] >= n || uint32_t(lines[connection.iPath[s]].iTo) != ids[size_t(next)])) {
                    follows = false;
                    break;
                }
                at = int32_t(ids[size_t(next)]);
            }
            if (!follows) continue;
            lane.iRecommended |= connection.iArrows;
            any = true;
        }
    }
    // No lane is known to follow the route: any lane will do.
    if (!any)
        for (int32_t i = 0; i < count; ++i) aTable[i].iRecommended = aTable[i].iArrows;
    return count;
}

void CLaneInfoController::AdjustArrowsForManoeuvre(TLaneInfo* aTable, int32_t aCount, int32_t aSector) {
    int32_t lastRight = -1, firstLeft = -1;
    for (int32_t i = 0; i < aCount; ++i) {
        TLaneInfo& lane = aTable[i];
        if (lane.iArrows != 1 || lane.iRecommended != 1) continue;
        uint32_t turn = 0;
        switch (aSector) {
            case 1: turn = 2; lastRight = i; break;
            case 2: case 3: turn = 4; lastRight = i; break;
            case 5: case 6: turn = 64; if (firstLeft < 0) firstLeft = i; break;
            case 7: turn = 32; if (firstLeft < 0) firstLeft = i; break;
            default: break;
        }
        if (turn) lane.iArrows = lane.iRecommended = turn;
    }
    if (firstLeft > 0)
        for (int32_t i = 0; i < firstLeft; ++i)
            if (aTable[i].iArrows & 1) aTable[i].iArrows = (aTable[i].iArrows - 1) | aTable[firstLeft].iArrows;
    if (lastRight >= 0)
        for (int32_t i = lastRight + 1; i < aCount; ++i)
            if (aTable[i].iArrows & 1) aTable[i].iArrows = (aTable[i].iArrows - 1) | aTable[lastRight].iArrows;
}
