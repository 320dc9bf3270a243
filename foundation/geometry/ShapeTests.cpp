/*
 * Decides in integer arithmetic whether points, segments, rectangles and eight-point rings touch.
 * The tests build on one another: OctagonTouchesRect compares bounding boxes, then hands the
 * rectangle's edges to SegmentCrossesOctagon, which pairs them with ring edges for
 * SegmentsIntersect. Coordinates are widened to 64 bits before they are multiplied, so products
 * may exceed the 32-bit range. Nothing is kept between calls.
 */
#include "foundation/geometry/ShapeTests.h"

#include <algorithm>

namespace {

// a x b = a.x * b.y - b.x * a.y, in 64 bits.
int64_t Cross(int64_t aAx, int64_t aAy, int64_t aBx, int64_t aBy) { return aAx * aBy - aBx * aAy; }

TRect NormalizedBox(const TPoint& aA, const TPoint& aB) {
    TRect r(aA.x, aA.y, aB.x, aB.y);
    r.Normalize();
    return r;
}

// All four borders count. The test needs left <= right and top <= bottom, hence the boxes from
// NormalizedBox.
bool InBox(const TPoint& aPoint, const TRect& aBox) {
    return aBox.left <= aPoint.x && aPoint.x <= aBox.right && aBox.top <= aPoint.y && aPoint.y <= aBox.bottom;
}

} // namespace

// Counts the edges crossed on the way from aPoint towards smaller x; an odd count means inside. A
// point found on an edge or corner returns 1 at once, whatever the count so far.
int32_t PointInPolygon(const TPoint* aPoints, int32_t aCount, const TPoint& aPoint) {
    if (aCount <= 0) return 0;
    if (aCount == 2) {
        TRect box(aPoints[0].x, aPoints[0].y, aPoints[1].x + 1, aPoints[1].y + 1);
        box.Normalize();
        return box.Contains(aPoint);
    }
    int32_t crossings = 0;
    for (int32_t k = 1; k <= aCount; ++k) {
        const TPoint& p = aPoints[k - 1];
        // The last round joins the final point back to the first, so the caller need not repeat
        // the start.
        const TPoint& q = aPoints[k == aCount ? 0 : k];
        const TPoint& lo = p.y <= q.y ? p : q;
        const TPoint& hi = p.y <= q.y ? q : p;
        if (aPoint.y < lo.y || aPoint.y > hi.y) continue;
        if (aPoint == lo || aPoint == hi) return 1;
        if (lo.y == hi.y) {
            if (aPoint.x >= std::min(lo.x, hi.x) && aPoint.x <= std::max(lo.x, hi.x)) return 1;
            continue;
        }
        if (lo.x == hi.x && lo.x == aPoint.x) return 1;
        // The divisor is positive because level edges were dealt with above. The division drops
        // the fraction: on the edge (0,0)-(3,2) at y 1 the result is 0 + 1 * 3 / 2 = 1, so (1,1)
        // counts as on the edge.
        const int64_t x = lo.x + (int64_t(aPoint.y) - lo.y) * (int64_t(hi.x) - lo.x) / (int64_t(hi.y) - lo.y);
        if (x == aPoint.x) return 1;
        // Leaving out the end with the smaller y keeps a corner from counting twice. For the point
        // (3,5) and the edges (0,0)-(0,5) and (0,5)-(0,10), only the first edge counts.
        if (x < aPoint.x && aPoint.y > lo.y) ++crossings;
    }
    return crossings & 1;
}

int32_t SegmentCrossesRect(const TPoint& aA, const TPoint& aB, const TRect& aRect) {
    TRect r = aRect;
    r.Normalize();
    if (r.Contains(aA) || r.Contains(aB)) return 1;
    TRect box = NormalizedBox(aA, aB);
    // One more unit on each side gives a level or upright segment a box with some width and
    // height.
    box.right += 1;
    box.bottom += 1;
    if (!box.Intersects(r)) return 0;
    // With dx 0 the line test below would lose its y terms; the boxes already overlap, so
    // comparing x is enough.
    if (aA.x == aB.x) return (r.left <= aA.x && aA.x <= r.right) ? 1 : 0;
    const TPoint& L = aA.x < aB.x ? aA : aB;
    const TPoint& R = aA.x < aB.x ? aB : aA;
    const int64_t dx = int64_t(R.x) - L.x;
    const int64_t dy = int64_t(R.y) - L.y;
    // Points on the line share the value y * dx - x * dy, which is K. The line meets the rectangle
    // when K lies between the smallest and largest corner values. For (0,0)-(4,2), K is 0; the
    // rectangle left 3, top 0, right 4, bottom 1 spans -8 to -2, so it is missed.
    const int64_t K = int64_t(L.y) * dx - int64_t(L.x) * dy;
    // The line through the segment passes through the rectangle (edges inclusive).
    if (dy >= 0) return (r.top * dx - r.right * dy <= K && K <= r.bottom * dx - r.left * dy) ? 1 : 0;
    // With dy negative, -x * dy grows with x, so left and right change places in the two limits.
    return (r.top * dx - r.left * dy <= K && K <= r.bottom * dx - r.right * dy) ? 1 : 0;
}

int32_t SegmentsIntersect(const TPoint* aFirst, const TPoint* aSecond) {
    const TPoint& p = aFirst[0];
    const TPoint& q = aFirst[1];
    const TPoint& r = aSecond[0];
    const TPoint& s = aSecond[1];
    const TRect b1 = NormalizedBox(p, q);
    const TRect b2 = NormalizedBox(r, s);
    if (b1.right < b2.left || b2.right < b1.left || b1.bottom < b2.top || b2.bottom < b1.top) return 0;
    if (p == r || p == s || q == r || q == s) return 1;
    // Parallel level segments whose boxes overlap must share a y and a stretch of x; the next line
    // does the same for upright ones.
    if (p.y == q.y && r.y == s.y) return 1;
    if (p.x == q.x && r.x == s.x) return 1;
    const int64_t prx = int64_t(p.x) - r.x, pry = int64_t(p.y) - r.y;
    const int64_t qrx = int64_t(q.x) - r.x, qry = int64_t(q.y) - r.y;
    const int64_t psx = int64_t(p.x) - s.x, psy = int64_t(p.y) - s.y;
    const int64_t qsx = int64_t(q.x) - s.x, qsy = int64_t(q.y) - s.y;
    const int64_t c1 = Cross(prx, pry, qrx, qry);    // r against the line p-q
    const int64_t c2 = -Cross(psx, psy, qsx, qsy);   // s against p-q, sign turned
    const int64_t c3 = Cross(prx, pry, psx, psy);    // p against the line r-s
    const int64_t c4 = -Cross(qrx, qry, qsx, qsy);   // q against r-s, sign turned
    // A zero product puts an end point on the other segment's line. Counting
    // zero with the positive values would make a touch count or not depending
    // on which way the other segment points; a touch always counts.
    if (c1 == 0 || c2 == 0 || c3 == 0 || c4 == 0) {
        // A zero product only proves that the point is on the endless line; the box test confirms
        // that it is on the segment itself.
        if (c1 == 0 && InBox(r, b1)) return 1;
        if (c2 == 0 && InBox(s, b1)) return 1;
        if (c3 == 0 && InBox(p, b2)) return 1;
        if (c4 == 0 && InBox(q, b2)) return 1;
        return 0;
    }
    // Because c2 and c4 are negated, equal signs mean opposite sides. For (0,0)-(4,4) and
    // (0,4)-(4,0), c1 and c2 are 16 and c3 and c4 are -16, so the segments cross.
    if ((c1 < 0) != (c2 < 0)) return 0;
    return (c3 < 0) == (c4 < 0) ? 1 : 0;
}

int32_t SegmentCrossesOctagon(const TPoint* aSegment, const TPoint* aOctagon) {
    for (int32_t k = 0; k < 8; ++k) {
        // Edge 0 is the closing one, from point 7 to point 0.
        const TPoint edge[2] = {aOctagon[k == 0 ? 7 : k - 1], aOctagon[k]};
        if (SegmentsIntersect(aSegment, edge)) return 1;
    }
    return 0;
}

int32_t OctagonTouchesRect(const TPoint* aOctagon, const TRect& aRect) {
    TRect bounds;
    if (!BoundsOf8(bounds, aOctagon).Intersects(aRect)) return 0;
    const TPoint edges[4][2] = {
        {{aRect.left, aRect.top}, {aRect.left, aRect.bottom}},
        {{aRect.left, aRect.bottom}, {aRect.right, aRect.bottom}},
        {{aRect.right, aRect.bottom}, {aRect.right, aRect.top}},
        {{aRect.right, aRect.top}, {aRect.left, aRect.top}},
    };
    for (const auto& edge : edges) {
        if (SegmentCrossesOctagon(edge, aOctagon)) return 1;
    }
    return 0;
}

TRect& BoundsOf8(TRect& aOut, const TPoint* aOctagon) {
    // Returning aOut lets OctagonTouchesRect call Intersects on the result directly.
    aOut = BoundsOfPoints(aOctagon, 8);
    return aOut;
}

bool TMapIdentity::operator==(const TMapIdentity& aOther) const {
    for (int32_t i = 0; i < 6; ++i) {
        if (iWords[i] != aOther.iWords[i]) return false;
    }
    return true;
}
