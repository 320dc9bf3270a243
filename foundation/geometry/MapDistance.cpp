/*
 * Measures distances on a locally flat map: longitude differences are shrunk by the cosine of a
 * latitude, and one coordinate unit then counts as 10/9 metre. MapDistance is the base for the
 * rectangle functions and the walks along polylines. DistanceToSegment and DistanceToSegmentF
 * instead return squared coordinate units, which DistanceToPolyline converts to metres after its
 * search. PointToSegment supplies the foot point that the nearest-point search measures and
 * compares. Cosine factors are integers with 4096 as one; no state is kept between calls.
 */
#include "foundation/geometry/MapDistance.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/FixedMath.h"

namespace {

inline int32_t Add(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) + uint32_t(aB)); }
inline int32_t Sub(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) - uint32_t(aB)); }
inline int32_t Mul(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) * uint32_t(aB)); }
// 64-bit products that wrap rather than overflow for inputs outside the map
// area (the result is then meaningless, but defined).
inline int64_t Mul64(int64_t aA, int64_t aB) { return int64_t(uint64_t(aA) * uint64_t(aB)); }
inline int64_t Add64(int64_t aA, int64_t aB) { return int64_t(uint64_t(aA) + uint64_t(aB)); }

inline int64_t Abs64(int64_t aValue) { return aValue < 0 ? -aValue : aValue; }

// The functions that divide by a cosine factor are not used where it is 0;
// keep them defined there all the same.
inline int32_t NonZero(int32_t aValue) { return aValue == 0 ? 1 : aValue; }

// Converting a NaN or an out-of-range double to an integer is undefined, so NaN becomes 0 and
// large values stop at the 32-bit limits.
int32_t TruncToInt(double aValue) {
    if (!(aValue == aValue)) return 0;
    if (aValue >= 2147483647.0) return 2147483647;
    if (aValue <= -2147483648.0) return int32_t(-2147483647 - 1);
    return int32_t(aValue);
}

} // namespace

// Scaled differences of 300 and 400 give a root of 500 and a result of 5000 / 9 = 555 metres,
// truncated. When either difference is 0 the other is already the length, and the root is skipped.
int32_t MapDistance(int32_t aX1, int32_t aY1, int32_t aX2, int32_t aY2) {
    // The cosine of the mean latitude x 32767; sum and product in 32 bits.
    const int64_t c = FixedCos(Mul(Add(aY1, aY2), 128) / 140625);
    const int64_t dx = (Mul64(c, Abs64(int64_t(aX2) - aX1)) + 16384) >> 15;
    const int64_t dy = Abs64(int64_t(aY2) - aY1);
    if (dx != 0 && dy != 0) {
        const uint64_t sum = uint64_t(dx) * uint64_t(dx) + uint64_t(dy) * uint64_t(dy);
        const uint32_t r = sum <= 0xFFFFFFFFu ? ISqrt32(uint32_t(sum)) : ISqrt64(int64_t(sum));
        return int32_t((10u * r) / 9u);
    }
    return int32_t(Add64(dx, dy) * 10 / 9);
}

double MapDistanceF(const TPoint& aA, const TPoint& aB) {
    const double latitude = (double(aA.y) + aB.y) / 2.0 / 100000.0 * 3.14159265358979323846 / 180.0;
    const double dx = (double(aB.x) - aA.x) * std::cos(latitude), dy = double(aB.y) - aA.y;
    return std::sqrt(dx * dx + dy * dy) * 10.0 / 9.0;
}

// Applies neither the cosine nor the 10/9 factor, so the result is in the units of the input. The
// sum of squares fits unsigned 32 bits while both differences stay within 46340; beyond that it
// can wrap.
int32_t PlainDistance(const TPoint& aA, const TPoint& aB) {
    const int32_t dx = Sub(aB.x, aA.x);
    const int32_t dy = Sub(aB.y, aA.y);
    return int32_t(ISqrt32(uint32_t(Add(Mul(dx, dx), Mul(dy, dy)))));
}

int32_t DistanceToRect(const TPoint& aPoint, const TRect& aRect) {
    const int32_t x = aPoint.x, y = aPoint.y;
    if (aRect.left <= x && x <= aRect.right) {
        if (aRect.top <= y && y <= aRect.bottom) return 0;
        return MapDistance(x, y, x, y < aRect.top ? aRect.top : aRect.bottom);
    }
    const int32_t nx = x < aRect.left ? aRect.left : aRect.right;
    // std::clamp requires its lower bound not to exceed the upper one, hence the min and max for a
    // rectangle whose top and bottom are swapped.
    const int32_t ny = std::clamp(y, std::min(aRect.top, aRect.bottom), std::max(aRect.top, aRect.bottom));
    return MapDistance(x, y, nx, ny);
}

int32_t RectDistance(const TRect& aA, const TRect& aB) {
    const TRect& a = aA;
    const TRect& b = aB;
    if (b.right < a.left || a.right < b.left) {
        int32_t x1, x2, y1, y2;
        if (b.right < a.left) {
            x1 = b.right;
            x2 = a.left;
        } else {
            x1 = b.left;
            x2 = a.right;
        }
        if (b.bottom < a.top) {
            y1 = b.bottom;
            y2 = a.top;
        } else if (a.bottom < b.top) {
            y1 = b.top;
            y2 = a.bottom;
        } else {
            // The vertical ranges overlap, so only the horizontal gap counts. Both ends get the
            // same y, the mean of the four edges, which also sets the latitude for the cosine:
            // tops 0 and 100 with bottoms 200 and 300 give 150.
            y1 = y2 = int32_t((int64_t(b.top) + a.bottom + a.top + b.bottom) / 4);
        }
        return MapDistance(x1, y1, x2, y2);
    }
    if (b.bottom < a.top) return MapDistance(a.left, b.bottom, a.left, a.top);
    if (a.bottom < b.top) return MapDistance(a.left, b.top, a.left, a.bottom);
    return 0;
}

int32_t MinBoxDistance(int32_t aFirstNode, int32_t aBoxCount, int32_t aLastNode, const TRect& aRect,
                       const TRect* aBoxes) {
    // Box k stands for nodes 16k .. 16k + 15. Nodes 20 to 40 start at box 1 and end before box 56
    // / 16 = 3, so boxes 1 and 2 are measured. A negative aLastNode means up to the last box; an
    // empty range returns 2147483647.
    int32_t k = aFirstNode < 0 ? 0 : aFirstNode / 16;
    int32_t end = aBoxCount;
    if (aLastNode >= 0) end = std::min(end, int32_t((int64_t(aLastNode) + 16) / 16));
    int32_t best = 2147483647;
    for (; k < end; ++k) {
        const int32_t d = RectDistance(aBoxes[k], aRect);
        if (d < best) best = d;
        if (d == 0) break;
    }
    return best;
}

// Returns the squared distance, with x scaled by aCosFactor / 4096 or left alone when the factor
// is 0. For A (0, 0), B (100, 0), P (30, 40) without scaling, s is -4000 and t is 10000, giving
// 1600, the square of 40.
int64_t DistanceToSegment(const TPoint* aSegment, const TPoint& aPoint, int32_t aCosFactor) {
    const TPoint& A = aSegment[0];
    const TPoint& B = aSegment[1];
    const TPoint& P = aPoint;
    int64_t u = int64_t(P.x) - B.x;
    int64_t w = int64_t(A.x) - B.x;
    int64_t v = int64_t(A.x) - P.x;
    if (aCosFactor != 0) {
        u = Mul64(u, aCosFactor) / 4096;
        w = Mul64(w, aCosFactor) / 4096;
        v = Mul64(v, aCosFactor) / 4096;
    }
    const int64_t dyP = int64_t(P.y) - B.y;
    const int64_t dyS = int64_t(B.y) - A.y;
    const int64_t dyA = int64_t(A.y) - P.y;
    const int64_t toB = Add64(Mul64(u, u), Mul64(dyP, dyP));
    if (w == 0 && A.y == B.y) return toB;
    // These are two dot products: both hold when the angles at B and at A are at most 90 degrees,
    // so the perpendicular from P lands on the segment. Otherwise the nearer end decides.
    if (Mul64(w, u) >= Mul64(dyS, dyP) && Mul64(v, w) >= Mul64(dyA, dyS)) {
        int64_t s = Add64(Mul64(w, dyP), Mul64(dyS, u));
        int64_t t = Add64(Mul64(dyS, dyS), Mul64(w, w));
        // Halving s while quartering t keeps s * s / t nearly unchanged and brings the square of s
        // within 64 bits. t can shrink to 0 here, hence the test before dividing.
        while (s < -2147483647 || s > 2147483647) {
            s >>= 1;
            t >>= 2;
        }
        if (t > 0) return s * s / t;
    }
    const int64_t toA = Add64(Mul64(v, v), Mul64(dyA, dyA));
    return std::min(toB, toA);
}

// Follows the same steps as DistanceToSegment and also returns a square, but aXScale is a plain
// multiplier rather than a count of 4096ths.
double DistanceToSegmentF(const TPoint& aPoint, const TPoint* aSegment, double aXScale) {
    const TPoint& A = aSegment[0];
    const TPoint& B = aSegment[1];
    const TPoint& P = aPoint;
    double u = double(P.x) - B.x;
    double w = double(A.x) - B.x;
    double v = double(A.x) - P.x;
    if (aXScale != 0) {
        u *= aXScale;
        w *= aXScale;
        v *= aXScale;
    }
    const double dyP = double(P.y) - B.y;
    const double dyS = double(B.y) - A.y;
    const double dyA = double(A.y) - P.y;
    const double toB = u * u + dyP * dyP;
    if (w == 0 && A.y == B.y) return toB;
    if (w * u >= dyS * dyP && v * w >= dyA * dyS) {
        const double s = w * dyP + dyS * u;
        const double t = dyS * dyS + w * w;
        if (t > 0) return s * s / t;
    }
    return std::min(toB, v * v + dyA * dyA);
}

int32_t DistanceToPolyline(const TPoint* aPoints, int32_t aCount, const TPoint& aPoint, int32_t* aSegmentIndex) {
    // One factor, taken at the point's latitude, serves all segments, so their squared distances
    // compare directly and a single root at the end is enough. On a tie the earlier segment stays.
    // Without a usable segment the index is -1 and the distance 2147483647.
    const int32_t f = CosLatitude(aPoint.y);
    int64_t best = 0;
    int32_t bestIndex = -1;
    for (int32_t i = 1; i < aCount; ++i) {
        // A separator skips the segment that ends at it and the one that starts at it.
        if (aPoints[i - 1] == KPolylineSeparator || aPoints[i] == KPolylineSeparator) continue;
        const int64_t d = DistanceToSegment(&aPoints[i - 1], aPoint, f);
        if (bestIndex < 0 || d < best) {
            best = d;
            bestIndex = i - 1;
        }
    }
    if (aSegmentIndex) *aSegmentIndex = bestIndex;
    if (bestIndex < 0) return 2147483647;
    return int32_t(uint32_t(ISqrt64(best) * 10u) / 9u);
}

TPoint& PointToSegment(TPoint& aOut, const TPoint* aSegment, const TPoint& aPoint) {
    const TPoint& S0 = aSegment[0];
    const TPoint& S1 = aSegment[1];
    const TPoint& P = aPoint;
    const int64_t f = CosMeanLatitude(S0.y, S1.y);
    const int64_t sdx = Mul64(int64_t(S0.x) - S1.x, f) / 4096;
    const int64_t sdy = int64_t(S1.y) - S0.y;
    if (sdx == 0 && sdy == 0) {
        aOut = S0;
        return aOut;
    }
    int64_t l = int64_t(P.x) - S1.x;
    int64_t g = int64_t(S0.x) - P.x;
    int64_t h = int64_t(P.y) - S1.y;
    int64_t e = int64_t(S0.y) - P.y;
    // All four differences shrink together, so the comparisons below keep their outcome apart from
    // truncation. The projection further down starts again from the full coordinates.
    if (Abs64(l) > 64999 || Abs64(g) > 64999 || Abs64(h) > 64999 || Abs64(e) > 64999) {
        l /= 256;
        g /= 256;
        h /= 256;
        e /= 256;
    }
    const int64_t t = Mul64(l, f) / 4096;
    const int64_t m = Mul64(g, f) / 4096;
    // The products are 64-bit: they agree with 32-bit ones wherever those do
    // not overflow, and stay meaningful for long segments.
    if (Mul64(t, sdx) >= Mul64(h, sdy) && Mul64(sdx, m) >= Mul64(e, sdy)) {
        const int64_t Dx = int64_t(S1.x) - S0.x;
        const int64_t Dy = int64_t(S1.y) - S0.y;
        const int64_t Qx = int64_t(P.x) - S0.x;
        const int64_t Qy = int64_t(P.y) - S0.y;
        const int64_t vx = Mul64(f, Dx) / 4096;
        // k is the fraction of the way from S0 to S1 where the perpendicular meets the segment.
        // With f = 4096, S0 (0, 0), S1 (200, 0) and P (50, 40) it is 10000 / 40000 = 0.25, giving
        // (50, 0).
        const int64_t numerator = Add64(Mul64(Qy, Dy), Mul64(Mul64(f, Qx) / 4096, vx));
        const double denominator = double(vx) * double(vx) + double(Dy) * double(Dy);
        const double k = denominator != 0 ? double(numerator) / denominator : 0.0;
        aOut = TPoint(Add(S0.x, TruncToInt(k * double(Dx))), Add(S0.y, TruncToInt(k * double(Dy))));
        return aOut;
    }
    aOut = Add64(Mul64(h, h), Mul64(t, t)) < Add64(Mul64(e, e), Mul64(m, m)) ? S1 : S0;
    return aOut;
}

TPoint& NearestPointOnPolyline(const TPoint* aPoints, TPoint& aOut, int32_t aCount, const TPoint& aPoint,
                               int32_t* aSegmentIndex) {
    NearestPointOnPolylineWithOffsets(aPoint, aPoints, aCount, &aOut, aSegmentIndex, nullptr, nullptr);
    return aOut;
}

int32_t NearestPointOnPolylineWithOffsets(const TPoint& aPoint, const TPoint* aPoints, int32_t aCount, TPoint* aOut,
                                          int32_t* aSegmentIndex, int32_t* aBefore, int32_t* aAfter) {
    // The index and both offsets are left unwritten on this path, so callers must check the result
    // before using them.
    if (aCount < 2) {
        if (aOut) *aOut = TPoint(0, 0);
        return 2147483647;
    }
    const bool offsets = aBefore || aAfter;
    int32_t best = 0;
    int32_t bestIndex = -1;
    TPoint bestPoint;
    int64_t passed = 0;      // sum of (segment length + 1) before the current segment
    int64_t passedAtBest = 0;
    for (int32_t i = 0; i + 1 < aCount; ++i) {
        TPoint q;
        PointToSegment(q, &aPoints[i], aPoint);
        const int32_t d = MapDistance(q, aPoint);
        if (bestIndex < 0 || d < best) {
            best = d;
            bestIndex = i;
            bestPoint = q;
            passedAtBest = passed;
        }
        if (offsets) passed += int64_t(MapDistance(aPoints[i], aPoints[i + 1])) + 1;
    }
    if (aOut) *aOut = bestPoint;
    if (aSegmentIndex) *aSegmentIndex = bestIndex;
    if (offsets) {
        // Each segment counts as its length plus 1, as in PointAlongPolyline. On a single 100 m
        // segment with the foot at 30 m, passed is 101, before is 31 and after is 71.
        const int64_t before = passedAtBest + MapDistance(aPoints[bestIndex], bestPoint) + 1;
        if (aBefore) *aBefore = int32_t(before);
        if (aAfter) *aAfter = int32_t(passed + 1 - before);
    }
    return best;
}

// Longitude units shorten with the cosine, so more are needed away from the equator: with a factor
// of 2048, 1000 metres become 2000 and then 1800 units. LongitudeToMetres turns 1800 back into
// 1000.
int32_t MetresToLongitude(int32_t aMetres, int32_t aLatitude) {
    return int32_t(((int64_t(aMetres) << 12) / NonZero(CosLatitude(aLatitude))) * 9 / 10);
}

int32_t LongitudeToMetres(int32_t aUnits, int32_t aLatitude) {
    return int32_t(((int64_t(aUnits) * 10 / 9) * CosLatitude(aLatitude)) >> 12);
}

int32_t PointAlongPolyline(TPoint& aOut, const TPoint* aPoints, int32_t aCount, int32_t aDistance, int32_t aSide,
                           TPoint* aSegmentStart, TPoint* aSegmentEnd) {
    if (aCount < 2) {
        aOut = aCount == 1 ? aPoints[0] : TPoint(0, 0);
        return -1;
    }
    int64_t walked = 0;
    int32_t segment = aCount - 2;
    bool found = false;
    for (int32_t i = 0; i + 1 < aCount; ++i) {
        const TPoint& p0 = aPoints[i];
        const TPoint& p1 = aPoints[i + 1];
        // The added 1 keeps the divisor positive for duplicate points. With two 99 m segments and
        // aDistance 150, the first uses up 100 and the result lies 50 / 100 along the second. A
        // negative aDistance extends the first segment backward.
        const int64_t d = int64_t(MapDistance(p0, p1)) + 1;
        if (aDistance < walked + d) {
            const int64_t a = aDistance - walked;
            aOut = TPoint(int32_t(p0.x + Mul64(int64_t(p1.x) - p0.x, a) / d),
                          int32_t(p0.y + Mul64(a, int64_t(p1.y) - p0.y) / d));
            segment = i;
            found = true;
            break;
        }
        walked += d;
    }
    // A distance beyond the end stops at the last point, and the last segment is reported.
    if (!found) aOut = aPoints[aCount - 1];
    const TPoint& p0 = aPoints[segment];
    const TPoint& p1 = aPoints[segment + 1];
    if (aSegmentStart) *aSegmentStart = p0;
    if (aSegmentEnd) *aSegmentEnd = p1;
    if (aSide >= 0) OffsetBesideSegment(aOut, p0, p1, aSide);
    return segment;
}

// Moves the point about 10 metres at right angles to the segment: left of the direction of travel
// for a positive aSide, right otherwise. For a segment 900 units due north with h = 4096, n is
// 1000 and a is -2304 * 16 / 4096 = -9, so a positive side shifts x by 9 units to the west.
void OffsetBesideSegment(TPoint& aPoint, const TPoint& aStart, const TPoint& aEnd, int32_t aSide) {
    const int64_t h = NonZero(CosLatitude(aPoint.y));
    const int64_t dx = Mul64(h, int64_t(aEnd.x) - aStart.x) >> 12;
    const int64_t dy = int64_t(aEnd.y) - aStart.y;
    int64_t n = int64_t(ISqrt64(Add64(Mul64(dy, dy), Mul64(dx, dx)))) * 10 / 9;
    // n is 0 only for a segment without length; dx and dy are then 0 too, and the point stays
    // where it is.
    if (n == 0) n = 1;
    const int64_t v = dx * 10 / n;
    const int64_t a = (dy * -2560 / n) * 16 / h;
    if (aSide > 0) {
        aPoint.x = Add(aPoint.x, int32_t(a));
        aPoint.y = Add(aPoint.y, int32_t(v));
    } else {
        aPoint.x = Sub(aPoint.x, int32_t(a));
        aPoint.y = Sub(aPoint.y, int32_t(v));
    }
}

TRect& BoundingBoxAround(TRect& aOut, const TPoint& aCentre, int32_t aRadius) {
    // The radius becomes latitude units, then is widened by the cosine for longitude: 1000 metres
    // give 900, and 1800 with a factor of 2048. Latitudes are held just inside the poles, while
    // longitudes are not limited.
    const int32_t a = Mul(aRadius, 9) / 10;
    const int64_t c = int64_t(a) * 4096 / NonZero(CosLatitude(aCentre.y));
    aOut.left = int32_t(aCentre.x - c);
    aOut.right = int32_t(aCentre.x + c);
    aOut.top = std::max(Sub(aCentre.y, a), -8999999);
    aOut.bottom = std::min(Add(aCentre.y, a), 8999999);
    return aOut;
}

namespace {

int32_t Wrap360(int32_t aDegrees) {
    int32_t d = aDegrees % 360;
    return d < 0 ? d + 360 : d;
}

double Radians(int32_t aDegrees) { return aDegrees * Pi() / 180.0; }

} // namespace

TRect& SectorBounds(int32_t aHalfAngle, TRect& aOut, const TPoint& aCentre, int32_t aHeading, int32_t aRadius) {
    const int32_t half = std::clamp(aHalfAngle, 0, 90);
    // The box starts as the centre alone and is stretched by both edge points, so the tip of the
    // sector is part of it.
    aOut = TRect(aCentre.x, aCentre.y, aCentre.x, aCentre.y);
    const int32_t R = Mul(aRadius, 9) / 10;
    const double Rm = double(aRadius) * 9 / 10;
    const int64_t k = NonZero(CosLatitude(aCentre.y));
    const int32_t t1 = Wrap360(aHeading - half);
    const int32_t t2 = Wrap360(aHeading + half);
    const double cosH = Cos(Radians(aHeading));
    const double sinH = Sin(Radians(aHeading));
    const double cos2 = Cos(Radians(t2));
    const double sin2 = Sin(Radians(t2));

    // One edge of the sector: where the arc passes through north, south, east
    // or west between the two edges, that coordinate is pushed to the full radius.
    auto addEdge = [&](int32_t aTheta, bool aFirst) {
        int64_t north = TruncToInt(Rm * Cos(Radians(aTheta)));
        int64_t east = TruncToInt(Rm * Sin(Radians(aTheta)));
        const double c = aFirst ? cosH : cos2;
        const double s = aFirst ? sinH : sin2;
        // With heading 0, half-angle 30 and radius 1000, the edges reach only 779 units north, but
        // the arc between them passes through north, so the full 900 is used.
        if (c > 0 && t1 > 180 && t2 < 180) north = R;
        else if (c < 0 && t1 < 180 && t2 > 180) north = -R;
        if (aFirst) {
            if (s > 0 && t1 < 90 && t2 > 90) east = R;
            else if (s < 0 && t1 < 270 && (t2 > 270 || t2 < 90)) east = -R;
        } else {
            // The two edges test different wrapped ranges, so both calls are needed. For an arc
            // from 340 to 100 the first edge misses east because t1 is not below 90; this test
            // catches it because t1 is above 270.
            if (s > 0 && (t1 < 90 || t1 > 270) && t2 > 90) east = R;
            else if (s < 0 && t1 < 270 && t2 > 270) east = -R;
        }
        const int64_t eastUnits = east * 4096 / k;
        aOut.Include(TPoint(int32_t(aCentre.x + eastUnits), int32_t(aCentre.y + north)));
    };
    addEdge(t1, true);
    addEdge(t2, false);
    return aOut;
}
