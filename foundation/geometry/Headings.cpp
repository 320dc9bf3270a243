/*
 * Turns integer map differences into whole-degree headings by table lookup and builds the angle
 * arithmetic and polyline headings on that. MapBearing shrinks the east difference by the cosine
 * of the latitude and passes the pair to BearingFromDelta, which picks a quadrant and reads
 * KAtanTable. The two polyline functions choose a pair of points and hand it to MapBearing. The
 * angle helpers correct by at most one turn, so they expect headings already within 0 .. 359.
 */
#include "foundation/geometry/Headings.h"

#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// Entry i = atan(i / 256) in degrees, rounded to the nearest whole degree.
constexpr uint8_t KAtanTable[256] = {
     0,  0,  0,  1,  1,  1,  1,  2,  2,  2,  2,  2,  3,  3,  3,  3,
     4,  4,  4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  6,  6,  7,  7,
     7,  7,  8,  8,  8,  8,  8,  9,  9,  9,  9, 10, 10, 10, 10, 10,
    11, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 13, 14, 14,
    14, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 16, 17, 17, 17, 17,
    17, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20,
    21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22, 23, 23, 23, 23, 23,
    24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 26, 26, 26, 26, 26,
    27, 27, 27, 27, 27, 27, 28, 28, 28, 28, 28, 29, 29, 29, 29, 29,
    29, 30, 30, 30, 30, 30, 30, 31, 31, 31, 31, 31, 31, 32, 32, 32,
    32, 32, 32, 32, 33, 33, 33, 33, 33, 33, 34, 34, 34, 34, 34, 34,
    35, 35, 35, 35, 35, 35, 35, 36, 36, 36, 36, 36, 36, 36, 37, 37,
    37, 37, 37, 37, 37, 38, 38, 38, 38, 38, 38, 38, 39, 39, 39, 39,
    39, 39, 39, 39, 40, 40, 40, 40, 40, 40, 40, 41, 41, 41, 41, 41,
    41, 41, 41, 42, 42, 42, 42, 42, 42, 42, 42, 43, 43, 43, 43, 43,
    43, 43, 43, 44, 44, 44, 44, 44, 44, 44, 44, 44, 45, 45, 45, 45,
};

// One turn at most is added or removed, so the input must lie within -539 .. 540, as the
// difference of two headings does. 340 becomes -20, and -180 becomes 180.
int32_t FoldSigned(int32_t aDifference) {
    if (aDifference < -179) return aDifference + 360;
    if (aDifference > 180) return aDifference - 360;
    return aDifference;
}

int32_t SegmentLength(const int32_t* aLengths, const TPoint* aPoints, int32_t aIndex) {
    return aLengths ? aLengths[aIndex] : MapDistance(aPoints[aIndex], aPoints[aIndex + 1]);
}

// aFrom + (aTo - aFrom) * aPart / aWhole, truncating.
TPoint Between(const TPoint& aFrom, const TPoint& aTo, int32_t aPart, int32_t aWhole) {
    return TPoint(int32_t(aFrom.x + (int64_t(aTo.x) - aFrom.x) * aPart / aWhole),
                  int32_t(aFrom.y + (int64_t(aTo.y) - aFrom.y) * aPart / aWhole));
}

} // namespace

int32_t BearingFromDelta(int32_t aDx, int32_t aDy) {
    if (aDx == 0 && aDy == 0) return KNoHeading;
    const int64_t dx = aDx, dy = aDy;
    // base is the compass direction where the quadrant starts, going clockwise; b is the component
    // along it and a the component across it, so the heading is base + atan(a / b).
    int32_t base;
    int64_t a, b;
    if (dy >= 0 && dx >= 0) {
        base = 0;
        a = dx;
        b = dy;
    } else if (dy >= 0) {
        base = 270;
        a = dy;
        b = -dx;
    } else if (dx >= 0) {
        base = 90;
        a = -dy;
        b = dx;
    } else {
        base = 180;
        a = -dx;
        b = -dy;
    }
    int32_t result;
    // The table covers ratios below 1: equality would index entry 256 and is handled apart, and
    // beyond 45 degrees the inverse ratio is read and taken from 90. (100, 200) reads entry 128
    // and gives 27; (200, 100) gives 90 - 27 = 63.
    if (a < b) result = base + KAtanTable[a * 256 / b];
    else if (a == b) result = base + 45;
    else result = base + 90 - KAtanTable[b * 256 / a];
    // (-1, 1000) reaches 270 + 90 - 0 = 360, which is north again.
    return result == 360 ? 0 : result;
}

int32_t MapBearing(const TPoint& aFrom, const TPoint& aTo) {
    int64_t dx = int64_t(aTo.x) - aFrom.x;
    int64_t dy = int64_t(aTo.y) - aFrom.y;
    if (dy != 0) {
        const bool negative = dx < 0;
        int64_t ax = negative ? -dx : dx;
        // Halving both parts keeps their ratio, and with ax below 2^19 the product with a factor
        // of up to 4096 stays within 2^31.
        while (ax >= 524288) {
            ax >>= 1;
            dy >>= 1;
        }
        ax = ax * CosMeanLatitude(aFrom.y, aTo.y) / 4096;
        dx = negative ? -ax : ax;
    }
    if (dx == 0 && dy == 0) return 0;
    // Only a span of more than 2^31 units can leave 32 bits here (outside the map area).
    while (dx > 2147483647 || dx < -2147483647) {
        dx >>= 1;
        dy >>= 1;
    }
    return BearingFromDelta(int32_t(dx), int32_t(dy));
}

int32_t SignedAngleDifference(int32_t aA, int32_t aB) { return FoldSigned(aA - aB); }

int32_t AngleDifference(int32_t aA, int32_t aB) {
    int32_t c = aA - aB;
    if (c < 0) c = -c;
    return c > 180 ? 360 - c : c;
}

int32_t MeanAngle(int32_t aA, int32_t aB) {
    const int32_t d = FoldSigned(aB - aA);
    // The halving truncates toward aA: 350 and 11 are 21 apart, so the mean is 350 + 10 = 360,
    // wrapped to 0. For opposite headings the result is aA + 90, so argument order matters.
    int32_t m = aA + d / 2;
    if (m < 0) m += 360;
    else if (m >= 360) m -= 360;
    return m;
}

int32_t PolylineHeadingAt(int32_t aIndex, const int32_t* aLengths, const TPoint* aPoints, int32_t aCount,
                          int32_t aMinLength) {
    if (aIndex < 0 || aIndex + 1 >= aCount) return KNoHeading;
    const int32_t own = SegmentLength(aLengths, aPoints, aIndex);
    if (own >= aMinLength) return MapBearing(aPoints[aIndex], aPoints[aIndex + 1]);
    // The missing length is split evenly, rounded up: aMinLength 41 and own 10 give 16. If only 6
    // m precede the segment, 10 stay unused and the forward walk gets 26.
    const int32_t half = (aMinLength - own + 1) / 2;

    // Backward from the segment's start, then forward from its end; what the
    // backward walk cannot use goes to the forward one.
    TPoint start = aPoints[0];
    int32_t budget = half;
    for (int32_t j = aIndex - 1; j >= 0 && budget > 0; --j) {
        const int32_t len = SegmentLength(aLengths, aPoints, j);
        if (len >= budget) {
            start = Between(aPoints[j + 1], aPoints[j], budget, len);
            budget = 0;
        } else {
            budget -= len;
        }
    }
    if (budget > 0) start = aPoints[0];

    int32_t forward = half + budget;
    TPoint end = aPoints[aCount - 1];
    for (int32_t j = aIndex + 1; j <= aCount - 2; ++j) {
        const int32_t len = SegmentLength(aLengths, aPoints, j);
        if (len >= forward) {
            end = Between(aPoints[j], aPoints[j + 1], forward, len);
            forward = 0;
            break;
        }
        forward -= len;
    }
    // MapBearing would report coinciding ends as 0, which reads as north, so a chord that closes
    // on itself is caught here.
    if (start == end) return KNoHeading;
    return MapBearing(start, end);
}

void PolylineEndBearings(const TPoint* aPoints, int32_t aCount, int16_t& aStartHeading, int16_t& aEndHeading) {
    if (aCount < 2) {
        aStartHeading = aEndHeading = int16_t(KNoHeading);
        return;
    }
    const TPoint& first = aPoints[0];
    const TPoint& last = aPoints[aCount - 1];

    int32_t target;
    const int32_t firstLength = MapDistance(first, aPoints[1]);
    // Below 6 m the heading runs to the first point more than 5 m away, or to the last point if
    // there is none. From 6 to 9 m it runs to point 2 when that exists, from 10 m on to point 1.
    if (firstLength < 6) {
        target = aCount - 1;
        for (int32_t k = 2; k < aCount; ++k) {
            if (MapDistance(first, aPoints[k]) > 5) {
                target = k;
                break;
            }
        }
    } else {
        target = (firstLength > 9 || aCount < 3) ? 1 : 2;
    }
    aStartHeading = int16_t(MapBearing(first, aPoints[target]));

    int32_t origin;
    const int32_t lastLength = MapDistance(aPoints[aCount - 2], last);
    if (lastLength < 6) {
        origin = 0;
        for (int32_t k = aCount - 2; k >= 0; --k) {
            if (MapDistance(aPoints[k], last) > 5) {
                origin = k;
                break;
            }
        }
    } else {
        origin = (lastLength < 10 && aCount > 2) ? aCount - 3 : aCount - 2;
    }
    aEndHeading = int16_t(MapBearing(aPoints[origin], last));
}
