// Places ahead of the driver within a sector, and the share of a rectangle
// that each kind of area covers.
#include "DataCore/Database/spatial/PlacesAhead.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Faces.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/geometry/PolygonClipper.h"

namespace {

constexpr int32_t KLargestPlaceClass = 4;
constexpr int32_t KSmallestPlaceClass = 12;
constexpr int64_t KShareScale = 100000000;  // shares are summed in millionths of a per cent

// A resolver that lives for one query.
struct TQueryResolver {
    explicit TQueryResolver(CData* aData) : iResolver(new CAreaResolver(aData, 0)) {}
    ~TQueryResolver() { delete iResolver; }
    TQueryResolver(const TQueryResolver&) = delete;
    TQueryResolver& operator=(const TQueryResolver&) = delete;
    CAreaResolver* iResolver;
};

// The signed area between each edge and the line y = aTop, summed over the
// closed outline: the outline's area, positive when it runs clockwise on a
// map with north up.
int64_t OutlineArea(const TPoint* aPoints, int32_t aCount, int32_t aTop) {
    int64_t sum = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        const TPoint& p = aPoints[i];
        const TPoint& q = aPoints[i + 1 == aCount ? 0 : i + 1];
        const int64_t dx = int64_t(q.x) - p.x;
        if (dx == 0) continue;
        sum += dx * std::abs(int64_t(q.y) - p.y) / 2 + dx * (int64_t(std::min(p.y, q.y)) - aTop);
    }
    return sum;
}

} // namespace

int CompareAreaShares(const void* aA, const void* aB) {
    const int32_t a = static_cast<const TAreaFaceInfo*>(aA)->iShare, b = static_cast<const TAreaFaceInfo*>(aB)->iShare;
    return a > b ? -1 : a < b ? 1 : 0;
}

int32_t CData::FindPlacesAhead(const TPoint& aPoint, int32_t aHeading, int32_t aMaxDistance, int32_t aHalfAngle,
                               CSimpleArray<TAreaCityInfo>& aOut) {
    TQueryResolver query(this);
    if (!query.iResolver) return KErrNoMemory;
    TRect box;
    SectorBounds(aHalfAngle, box, aPoint, aHeading, aMaxDistance);
    // A place right at the maximum distance lies on the box's edge, which
    // the scan leaves out: one unit more all round; the distance test decides.
    box = TRect(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
    if (BeginNodeScan(box, 0, 0, *query.iResolver) != 0) return 0;
    while (TNodeRec* node = NextNodeInArea(*query.iResolver)) {
        if (node->iClass < KLargestPlaceClass || node->iClass > KSmallestPlaceClass) continue;
        const TPoint at(node->iX, node->iY);
        const int32_t distance = MapDistance(aPoint, at);
        if (distance > aMaxDistance) continue;
        const int32_t offset = SignedAngleDifference(MapBearing(aPoint, at), aHeading);
        if (offset < -aHalfAngle || offset > aHalfAngle) continue;
        TAreaCityInfo info;
        info.iNode = *node;
        info.iDistance = distance;
        info.iOffset = offset;
        // After every place that is not farther: equal distances keep the scan's order.
        int32_t lo = 0, hi = aOut.Count();
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (aOut[mid].iDistance <= distance) lo = mid + 1;
            else hi = mid;
        }
        aOut.InsertAt(lo, info);
    }
    return 0;
}

int32_t CData::GetAreaShares(const TPoint aCorners[2], CSimpleArray<TAreaFaceInfo>& aOut) {
    const TRect rect(std::min(aCorners[0].x, aCorners[1].x), std::min(aCorners[0].y, aCorners[1].y),
                     std::max(aCorners[0].x, aCorners[1].x), std::max(aCorners[0].y, aCorners[1].y));
    const int64_t rectArea = (int64_t(rect.right) - rect.left) * (int64_t(rect.bottom) - rect.top);
    if (rectArea <= 0) return 0;
    TQueryResolver query(this);
    CPolygonClipper* clipper = new CPolygonClipper;
    if (!query.iResolver || !clipper) {
        delete clipper;
        return KErrNoMemory;
    }
    // The scan leaves out what lies on the far edges of its rectangle: it
    // looks one unit further; the shares are of the rectangle itself.
    BeginFaceScan(TRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1), 0, 255, 0, *query.iResolver);
    TFaceRec face;
    int32_t result = 0;
    for (int32_t kind; (kind = NextFaceInArea(*query.iResolver, face)) >= 0;) {
        if (!face.iPoints || face.iPointCount < 2) {
            ReleaseFace(face);
            continue;
        }
        if (kind >= 1 && kind <= 6) kind = 1;
        // Rings: the outline, then its holes.
        int32_t starts[KMaxFaceRings + 1];
        int32_t rings = 0;
        if (face.iPointCount == 2) {
            starts[rings++] = 0;
        } else {
            for (int32_t r = 0; r < face.iRingCount && r < KMaxFaceRings; ++r)
                if (face.iRingStarts[r] < face.iPointCount && (rings == 0 || face.iRingStarts[r] > starts[rings - 1]))
                    starts[rings++] = face.iRingStarts[r];
            if (rings == 0 || starts[0] != 0) {
                std::copy_backward(starts, starts + rings, starts + rings + 1);
                starts[0] = 0;
                rings = std::min(rings + 1, KMaxFaceRings);
            }
        }
        starts[rings] = face.iPointCount;
        int64_t area = 0;
        TRect extent;
        bool hasExtent = false;
        for (int32_t r = 0; r < rings && result == 0; ++r) {
            TPoint corners[4];
            const TPoint* points = face.iPoints + starts[r];
            int32_t count = starts[r + 1] - starts[r];
            if (face.iPointCount == 2) {
                // Two points stand for the rectangle they span.
                const TPoint& a = face.iPoints[0];
                const TPoint& b = face.iPoints[1];
                corners[0] = TPoint(std::min(a.x, b.x), std::max(a.y, b.y));
                corners[1] = TPoint(std::max(a.x, b.x), std::max(a.y, b.y));
                corners[2] = TPoint(std::max(a.x, b.x), std::min(a.y, b.y));
                corners[3] = TPoint(std::min(a.x, b.x), std::min(a.y, b.y));
                points = corners;
                count = 4;
            }
            const TRect bounds = PolylineBounds(points, count);
            const bool inside = bounds.left >= rect.left && bounds.right <= rect.right && bounds.top >= rect.top &&
                                bounds.bottom <= rect.bottom;
            if (!inside) {
                if (!clipper->Reserve(count)) {
                    result = KErrNoMemory;
                    break;
                }
                count = clipper->Clip(points, count, clipper->Buffer(), TPoint(rect.left, rect.top),
                                      TPoint(rect.right, rect.bottom));
                points = clipper->Buffer();
            }
            if (count < 3) continue;
            // Whichever way a ring runs: the outline adds, its holes take away.
            const int64_t ringArea = std::abs(OutlineArea(points, count, rect.top));
            area += r == 0 ? ringArea : -ringArea;
            if (r == 0) {
                extent = inside ? bounds : PolylineBounds(points, count);
                hasExtent = true;
            }
        }
        ReleaseFace(face);
        if (result != 0) break;
        if (area <= 0 || !hasExtent) continue;
        const int32_t share = int32_t(__int128(area) * KShareScale / rectArea);
        // The list is kept sorted by kind.
        int32_t lo = 0, hi = aOut.Count();
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (aOut[mid].iKind < kind) lo = mid + 1;
            else hi = mid;
        }
        if (lo < aOut.Count() && aOut[lo].iKind == kind) {
            TAreaFaceInfo& info = aOut[lo];
            info.iShare += share;
            info.iExtent.left = std::min(info.iExtent.left, extent.left);
            info.iExtent.top = std::min(info.iExtent.top, extent.top);
            info.iExtent.right = std::max(info.iExtent.right, extent.right);
            info.iExtent.bottom = std::max(info.iExtent.bottom, extent.bottom);
        } else {
            TAreaFaceInfo info;
            info.iKind = kind;
            info.iShare = share;
            info.iExtent = extent;
            aOut.InsertAt(lo, info);
        }
    }
    delete clipper;
    if (result != 0) return result;
    if (aOut.Count() > 1) std::qsort(aOut.Items(), size_t(aOut.Count()), sizeof(TAreaFaceInfo), CompareAreaShares);
    for (TAreaFaceInfo& info : aOut) info.iShare = int32_t((int64_t(info.iShare) + 500000) / 1000000);
    return 0;
}
