// Avoiding parts of the route: the next stretch ahead, a range of the route
// and an area around a point. Each starts where the route can still be
// left, at a decision node.
#include <algorithm>
#include <memory>

#include "foundation/geometry/MapDistance.h"
#include "foundation/geometry/ShapeTests.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"

namespace {

// The avoid id is handed back as 16 bits, so this value stands for no avoid.
constexpr uint16_t KFailed = 0xFFFF;
constexpr int32_t KProtection = 500;  // metres around the destination, the way on and the vias

// Whether the octagon meets the rectangle: an edge crosses it, or one
// holds the other.
bool OctagonMeetsRect(const TPoint* aOctagon, const TRect& aRect) {
    if (OctagonTouchesRect(aOctagon, aRect)) return true;
    // With no edge crossing, each shape lies wholly inside or outside the other, so testing one
    // corner of each is enough.
    if (PointInPolygon(aOctagon, 8, TPoint(aRect.left, aRect.top))) return true;
    const TPoint& p = aOctagon[0];
    return p.x >= aRect.left && p.x <= aRect.right && p.y >= aRect.top && p.y <= aRect.bottom;
}

}  // namespace

// The second search runs back from aLimit to the node found by the first. A first result other
// than 1 is passed on and aLast is then not set.
int32_t CRouteBase::FindDecisionStretch(int32_t aFrom, int32_t aLimit, int32_t& aFirst, int32_t& aLast,
                                        int32_t aMode, CAvoid* aAvoid) const {
    const int32_t r = FindNextDecisionNode(aFrom, aLimit, aFirst, aMode, aAvoid);
    if (r != 1) return r;
    return FindPreviousDecisionNode(aAvoid, aLimit, aFirst, aLast);
}

uint16_t CRouteBase::AvoidAhead(int32_t aLength, int32_t aFrom, int32_t aLast, int32_t aOnRoute, CAvoid* aAvoid,
                                int32_t& aPassesVia) const {
    aPassesVia = 0;
    // One past the last usable node. With aLast 10 this is 11, and the check below lets d reach 8,
    // so at least three nodes remain.
    const int32_t c = aLast >= 0 ? aLast + 1 : iNodeCount;
    const int32_t d = aOnRoute ? aFrom + 1 : aFrom;
    if (!aAvoid || d < 0 || d >= c - 2) return KFailed;
    int32_t s = d;
    if (aOnRoute && FindNextDecisionNode(d, aLast, s, 1, aAvoid) != 1) return KFailed;
    // A way off the route must remain between the start and the last node.
    int32_t later = -1;
    if (FindPreviousDecisionNode(aAvoid, aLast < 0 ? iNodeCount - 2 : aLast, s, later) != 1) return KFailed;
    // The default when the route ends before aLength is reached: the stretch then runs to the last
    // usable node.
    int32_t end = std::min(c - 1, iNodeCount - 1), sum = 0;
    for (int32_t k = s + 1; k < c && k < iNodeCount; ++k) {
        // iLength counts along the route, so differences give the distance from s. With 1000,
        // 1200, 1500 and aLength 400 the sums are 200 and 500, and the stretch ends two nodes on.
        sum += iNodes[k].iLength - iNodes[k - 1].iLength;
        if (sum >= aLength) {
            end = k;
            break;
        }
    }
    std::unique_ptr<uint32_t[]> ids(CopyNodeIds(s, end - s + 1));
    if (!ids) return KFailed;
    const int32_t id = aAvoid->AddNodePath(reinterpret_cast<const int32_t*>(ids.get()), end - s + 1, 0, 2, 1);
    // Just the first via still to be reached is looked at; it counts when strictly between aFrom
    // and the end of the stretch.
    const int32_t passed = PassedViaCount();
    if (passed < iViaCount) {
        const int32_t via = iVias[passed].iNodeIndex;
        if (via > aFrom && via < end) aPassesVia = 1;
    }
    return id < 0 ? KFailed : uint16_t(id);
}

uint16_t CRouteBase::AvoidRouteRange(int32_t aLowest, int32_t aHighest, int32_t aFrom, int32_t aLast,
                                     int32_t aForward, int32_t aBack, CAvoid* aAvoid, int32_t& aPassesVia) const {
    aPassesVia = 0;
    if (!aAvoid) return KFailed;
    // Without the searches, the first and last node of the route are still left out.
    int32_t s = 1, e = iNodeCount - 2;
    if (aForward && FindNextDecisionNode(aFrom + 1, aLast, s, 1, aAvoid) != 1) return KFailed;
    if (aBack && FindPreviousDecisionNode(aAvoid, aLast, s, e) != 1) return KFailed;
    // The limits narrow what the searches found: a found 4 to 20 with limits 6 to 12 becomes 6 to
    // 12, seven nodes. At least two must remain, as one node makes no stretch.
    s = std::max(s, aLowest);
    e = std::min(e, aHighest);
    if (s >= e) return KFailed;
    std::unique_ptr<uint32_t[]> ids(CopyNodeIds(s, e - s + 1));
    if (!ids) return KFailed;
    const int32_t id = aAvoid->AddNodePath(reinterpret_cast<const int32_t*>(ids.get()), e - s + 1, 0, 2, 0);
    const int32_t passed = PassedViaCount();
    if (passed < iViaCount) {
        const int32_t via = iVias[passed].iNodeIndex;
        if (via > aFrom && via < e) aPassesVia = 1;
    }
    return id < 0 ? KFailed : uint16_t(id);
}

// Tries ever smaller areas until one keeps clear of the route's protected places. aOut is set on
// each try, so after a failed search it holds the smallest box tried; the early returns leave it
// alone.
int32_t CRouteBase::AvoidRoadStretch(const TPoint& aPoint, int32_t aRadius, int32_t aStart, TRect& aOut,
                                     CAvoid* aAvoid) const {
    if (!aAvoid || iNodeCount < 3) return 0;
    int32_t k = -1, j = -1;
    if (FindNextDecisionNode(aStart, iNodeCount - 2, k, 0, aAvoid) != 1) return 0;
    if (FindPreviousDecisionNode(aAvoid, iNodeCount - 2, k, j) != 1) return 0;
    auto nodePoint = [&](int32_t aIndex) { return TPoint(iNodes[aIndex].iX, iNodes[aIndex].iY); };
    TRect destinationBox, joinBox;
    BoundingBoxAround(destinationBox, iDestination.iPoint, KProtection);
    BoundingBoxAround(joinBox, nodePoint(j), KProtection);
    // The index is clamped here because it reads the node array directly.
    const TPoint start = nodePoint(std::min(std::max(aStart, 0), iNodeCount - 1));
    const TPoint decision = nodePoint(k);
    const int32_t passed = PassedViaCount();
    for (int32_t r = aRadius; r > 0;) {
        TRect rect;
        BoundingBoxAround(rect, aPoint, r);
        aOut = rect;
        const int32_t x0 = rect.left, x1 = rect.right, y0 = rect.top, y1 = rect.bottom;
        // Cuts the corners off the box at 3/11 of each side: a box from 0 to 110 has its points at
        // 30 and 80. The points run around the shape in order, as the polygon tests need.
        const TPoint octagon[8] = {
            TPoint(x0, (3 * y1 + 8 * y0) / 11), TPoint(x0, (3 * y0 + 8 * y1) / 11),
            TPoint((3 * x1 + 8 * x0) / 11, y1), TPoint((3 * x0 + 8 * x1) / 11, y1),
            TPoint(x1, (3 * y0 + 8 * y1) / 11), TPoint(x1, (3 * y1 + 8 * y0) / 11),
            TPoint((3 * x0 + 8 * x1) / 11, y0), TPoint((3 * x1 + 8 * x0) / 11, y0)};
        bool acceptable = !PointInPolygon(octagon, 8, start) && !PointInPolygon(octagon, 8, decision) &&
                          !OctagonMeetsRect(octagon, destinationBox) && !OctagonMeetsRect(octagon, joinBox);
        // Passed vias no longer matter. For the others both the via's own point and the box around
        // its route node are tested, since the two may lie apart.
        for (int32_t v = passed; acceptable && v < iViaCount; ++v) {
            TRect viaBox;
            const int32_t node = std::min(std::max(iVias[v].iNodeIndex, 0), iNodeCount - 1);
            BoundingBoxAround(viaBox, nodePoint(node), KProtection);
            if (PointInPolygon(octagon, 8, iVias[v].iPoint.iPoint) || OctagonMeetsRect(octagon, viaBox))
                acceptable = false;
        }
        if (acceptable) return aAvoid->AddArea(octagon) ? 1 : 0;
        // Large areas shrink faster: 1500, 1000, 750, 500, 250, then the loop ends at 0.
        r -= r > 1000 ? 500 : 250;
    }
    return 0;
}
