// The avoid list in a run: the route points in avoided areas or on avoided
// entries, and the lines of avoided areas and roads closed to the search.
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/geometry/ShapeTests.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"

bool CRouteFinder::IsPointInAvoidedArea(int32_t aArea, const TSearchPoint& aPoint) {
    if (aPoint.iKind != TSearchPoint::KOnLine) {
        TNodeRec rec;
        return iMap->ReadNode(aPoint.iNode, &rec) && iAvoid->IsNodeInArea(aArea, rec);
    }
    TLineRec line;
    line.iFrom = aPoint.iFirst;
    line.iTo = aPoint.iSecond;
    return iAvoid->IsLineInArea(line, aArea) != 0;
}

bool CRouteFinder::IsPointOnAvoidedEntry(int32_t aEntry, const TSearchPoint& aPoint) {
    if (aPoint.iKind != TSearchPoint::KOnLine) {
        // A place of several nodes stands on the road only when every one
        // of them does.
        std::vector<int32_t> nodes = aPoint.iNodes;
        if (nodes.empty()) nodes.push_back(aPoint.iNode);
        for (int32_t n : nodes) {
            TNodeRec rec;
            if (!iMap->ReadNode(n, &rec) || !iAvoid->AreNodeLinesInEntry(rec, aEntry, 1, 1)) return false;
        }
        return true;
    }
    // A point on a line stands on the entry when the entry holds every way
    // the line may be driven from it: a way barred by one-way or by the
    // point's own heading needs no holding.
    const int32_t there = iMap->FindLineIndexAtNode(aPoint.iFirst, aPoint.iSecond);
    const int32_t back = iMap->FindLineIndexAtNode(aPoint.iSecond, aPoint.iFirst);
    const bool holdsThere = there >= 0 && iAvoid->FindRoadInEntry(MakeRoadID(aPoint.iFirst, there), aEntry, nullptr);
    const bool holdsBack = back >= 0 && iAvoid->FindRoadInEntry(MakeRoadID(aPoint.iSecond, back), aEntry, nullptr);
    uint32_t flags = 0;
    TLineRec line;
    if (LineBetween(aPoint.iFirst, aPoint.iSecond, line) == KErrNone) flags = SearchLineFlags(*iMap, line) & 0x18;
    if (flags == 0x18) return holdsThere || holdsBack;
    const bool wantThere = aPoint.iDirection >= 0 && !(flags & KSearchLineNoForward);
    const bool wantBack = aPoint.iDirection <= 0 && !(flags & KSearchLineNoBackward);
    if (!wantThere && !wantBack) return holdsThere || holdsBack;
    return (!wantThere || holdsThere) && (!wantBack || holdsBack);
}

namespace {

// Metres from the point to the area: 0 inside, else to its outline.
int32_t DistanceToArea(const TRect& aRect, const TPoint* aOutline, const TPoint& aPoint) {
    TPoint ring[9];
    int32_t n = 0;
    if (aOutline) {
        if (PointInPolygon(aOutline, 8, aPoint)) return 0;
        for (int32_t i = 0; i < 8; ++i) ring[n++] = aOutline[i];
    } else {
        if (aPoint.x >= aRect.left && aPoint.x <= aRect.right && aPoint.y >= aRect.top && aPoint.y <= aRect.bottom)
            return 0;
        ring[n++] = TPoint(aRect.left, aRect.top);
        ring[n++] = TPoint(aRect.right, aRect.top);
        ring[n++] = TPoint(aRect.right, aRect.bottom);
        ring[n++] = TPoint(aRect.left, aRect.bottom);
    }
    ring[n++] = ring[0];
    return DistanceToPolyline(ring, n, aPoint, nullptr);
}

}  // namespace

void CRouteFinder::CloseAvoidedRoads(const TRoadID* aRoads, int32_t aCount) {
    // A road is closed where the search leaves over it: at its own node
    // forward, at its far node backward.
    for (int32_t i = 0; i < aCount; ++i) {
        TRoadID road = aRoads[i];
        const int32_t node = static_cast<int32_t>(road & KNoTreeEntry);
        const int32_t index = static_cast<int32_t>(road >> 28);
        if (iMode.iForward) {
            if (index < 6) iClosed[index].Set(static_cast<uint32_t>(node));
            continue;
        }
        const int32_t far = iMap->GetRoadEndNode(&road);
        if (far < 0) continue;
        const int32_t back = iMap->FindLineIndexAtNode(far, node);
        if (back >= 0 && back < 6) iClosed[back].Set(static_cast<uint32_t>(far));
    }
    iStats.iLinesRead += aCount;
}

int32_t CRouteFinder::MarkAvoidedAreas() {
    if (!iAvoid || !iSettings->iAvoidListOn) return 0;
    const TPoint& legStart = iMode.iForward ? iOriginPoint : iTargetPoint;
    const TPoint& legEnd = iMode.iForward ? iTargetPoint : iOriginPoint;
    for (int32_t done = 0; done < 4 && iAvoidCursor < iAvoid->AreaCount(); ++done) {
        const int32_t area = iAvoidCursor++;
        if (IsPointInAvoidedArea(area, iPoints[iLeg]) || IsPointInAvoidedArea(area, iPoints[iLeg + 1])) continue;
        TRect rect;
        int32_t corners = 0;
        const TPoint* points = iAvoid->GetArea(area, &rect, &corners);
        const TPoint* outline = corners == 8 && points ? points : nullptr;
        // Far from both ends of the leg only the levels the search may use
        // there need closing.
        int32_t level = std::max(0, iMap->MaxNodeLevel());
        if (MapDistance(rect.left, rect.top, rect.right, rect.bottom) >= 1000) {
            const uint32_t toEnd = static_cast<uint32_t>(DistanceToArea(rect, outline, legEnd));
            const uint32_t toStart = static_cast<uint32_t>(DistanceToArea(rect, outline, legStart));
            while (level > 1 && level < 6 && toEnd >= LegRadius(false, level) && toStart >= LegRadius(true, level))
                --level;
        }
        CAreaResolver* resolver = iMap->NewAreaResolver();
        if (!resolver) return 0;
        // Every line of a node inside the area is closed.
        if (iMap->BeginNodeScan(rect, 0, level, *resolver) == 0) {
            while (TNodeRec* node = iMap->NextNodeInArea(*resolver)) {
                if (!iAvoid->IsNodeInArea(area, *node)) continue;
                for (CFastFlags& set : iClosed) set.Set(static_cast<uint32_t>(node->iId));
                ++iStats.iLinesRead;
            }
        }
        delete resolver;
        // The lines that cross the area without a node in it.
        uint16_t count = 0;
        const TRoadID* crossing = iAvoid->GetAreaRoads(area, &count);
        if (crossing) CloseAvoidedRoads(crossing, count);
    }
    return iAvoidCursor < iAvoid->AreaCount() ? 1 : 0;
}

int32_t CRouteFinder::MarkAvoidedRoads() {
    if (!iAvoid || !iSettings->iAvoidListOn) return 0;
    for (int32_t done = 0; done < 16 && iAvoidCursor < iAvoid->EntryCount(); ++done) {
        const int32_t entry = iAvoidCursor++;
        uint16_t count = 0;
        const TRoadID* roads = iAvoid->GetEntry(entry, nullptr, nullptr, nullptr, &count);
        if (!roads || IsPointOnAvoidedEntry(entry, iPoints[iLeg]) || IsPointOnAvoidedEntry(entry, iPoints[iLeg + 1]))
            continue;
        CloseAvoidedRoads(roads, count);
    }
    return iAvoidCursor < iAvoid->EntryCount() ? 1 : 0;
}
