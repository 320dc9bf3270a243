/*
 * Does integer arithmetic on points and rectangles, clips lines, builds bounding boxes and looks
 * up left-hand traffic areas. Coordinate sums and differences in TPoint and TRect wrap modulo
 * 2^32, while scaled doubles pass through TruncToInt, which saturates. The point and overlap tests
 * treat right and bottom as just outside the rectangle; line clipping counts all four edges as
 * inside. SetUnitVector turns a difference into a direction scaled by 32768, which PointAlong then
 * follows from an origin.
 */
#include "foundation/geometry/Geometry.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/FixedMath.h"

namespace {

// 32-bit arithmetic that wraps as the hardware does, without the undefined
// behaviour of signed overflow.
inline int32_t Add(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) + uint32_t(aB)); }
inline int32_t Sub(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) - uint32_t(aB)); }
inline int32_t Mul(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) * uint32_t(aB)); }

// Truncation of a double to 32 bits that stays defined for NaN and huge values.
int32_t TruncToInt(double aValue) {
    // NaN is the one value unequal to itself; it becomes 0. Values beyond the range stop at its
    // limits, so the final cast sees only values that fit.
    if (!(aValue == aValue)) return 0;
    if (aValue >= 2147483647.0) return 2147483647;
    if (aValue <= -2147483648.0) return int32_t(-2147483647 - 1);
    return int32_t(aValue);
}

// Negating in unsigned arithmetic gives the lowest value, -2147483648, its true magnitude
// 2147483648.
uint32_t Abs32(int32_t aValue) { return aValue < 0 ? 0u - uint32_t(aValue) : uint32_t(aValue); }

// Limits in 1/100,000 degree, so 11300000 is 113 degrees east. The table below fills the fields by
// position, so their order must not change.
struct TBox {
    int32_t lonMin, latMin, lonMax, latMax;
};

// Route planning's quick driving-side check; min <= value < max on both axes.
constexpr TBox KLeftHandTrafficBoxes[] = {
    {-1111040, 5188450, 190740, 6296980},    // British Isles 1
    {-236244, 5058650, 154550, 5216267},     // British Isles 2
    {-1138550, 4975500, -220990, 5240700},   // British Isles 3
    {-271325, 4904000, -199548, 4975500},    // British Isles 4 (Channel Islands)
    {11300000, -4400000, 15400000, -1000000},// Australia
    {11300000, 2200000, 11500000, 2300000},  // Hong Kong
    {9500000, 100000, 12000000, 800000},     // Malaysia and Singapore
    {16600000, -4800000, 17900000, -3400000},// New Zealand
    {1000000, -3500000, 4200000, -500000},   // Southern Africa
    {1414353, 3577823, 1461227, 3610491},    // Malta
    {3194940, 3440780, 3475812, 3581379},    // Cyprus
    {-6508000, 1765000, -6382655, 1896138},  // Virgin Islands
};

} // namespace

// ---- TPoint

TPoint& TPoint::operator+=(const TPoint& aOther) {
    x = Add(x, aOther.x);
    y = Add(y, aOther.y);
    return *this;
}

TPoint& TPoint::operator-=(const TPoint& aOther) {
    x = Sub(x, aOther.x);
    y = Sub(y, aOther.y);
    return *this;
}

TPoint TPoint::operator+(const TPoint& aOther) const { return TPoint(Add(x, aOther.x), Add(y, aOther.y)); }
TPoint TPoint::operator-(const TPoint& aOther) const { return TPoint(Sub(x, aOther.x), Sub(y, aOther.y)); }
TPoint TPoint::Negated() const { return TPoint(Sub(0, x), Sub(0, y)); }

TPoint& TPoint::Scale(double aFactor) {
    // Truncates toward zero: 5 and -5 scaled by 0.5 give 2 and -2.
    x = TruncToInt(x * aFactor);
    y = TruncToInt(y * aFactor);
    return *this;
}

int32_t TPoint::DistanceSquared(const TPoint& aOther) const {
    const int32_t dx = Sub(aOther.x, x);
    const int32_t dy = Sub(aOther.y, y);
    // The sum is kept modulo 2^32 and turns negative from 2^31 on, so comparing results as signed
    // numbers holds only for smaller sums.
    return Add(Mul(dx, dx), Mul(dy, dy));
}

float TPoint::Distance(const TPoint& aOther) const {
    // Read as unsigned, sums up to 2^32 - 1 are still right: for dx = dy = 40000 the sum
    // 3,200,000,000 is negative as int32_t, yet the distance comes out as about 56568.5.
    const uint32_t sum = uint32_t(DistanceSquared(aOther));
    return std::sqrt(float(sum));
}

// Stores the direction of (aDx, aDy) scaled by 32768 and returns its length. For (3, 4): u =
// 24576, v = 32768, f = 40960, so the vector is (19660, 26214) and the length (4 * 40960 + 16384)
// >> 15 = 5.
int32_t TPoint::SetUnitVector(int32_t aDx, int32_t aDy) {
    if (aDx == 0 && aDy == 0) {
        // A zero difference still leaves a usable direction, along positive x, with length 0.
        x = 32768;
        y = 0;
        return 0;
    }
    if (aDx == 0) {
        x = 0;
        y = aDy < 0 ? -32768 : 32768;
        return int32_t(Abs32(aDy));
    }
    if (aDy == 0) {
        x = aDx < 0 ? -32768 : 32768;
        y = 0;
        return int32_t(Abs32(aDx));
    }
    const uint64_t ax = Abs32(aDx);
    const uint64_t ay = Abs32(aDy);
    uint64_t u, v, major;
    if (ay < ax) {
        u = 32768;
        v = ay * 32768 / ax;
        major = ax;
    } else {
        u = ax * 32768 / ay;
        v = 32768;
        major = ay;
    }
    // The larger component is exactly 32768, so the sum is at most 2^31 and fits 32 bits, and f is
    // at least 32768 and never a zero divisor.
    const uint32_t f = ISqrt32(uint32_t(u * u + v * v));
    const int32_t ux = int32_t(uint32_t(u * 32768) / f);
    const int32_t uy = int32_t(uint32_t(v * 32768) / f);
    x = aDx < 0 ? -ux : ux;
    y = aDy < 0 ? -uy : uy;
    return int32_t((major * f + 16384) >> 15);
}

TPoint TPoint::PointAlong(const TPoint& aOrigin, int32_t aDistance) const {
    if (aDistance == 0) return aOrigin;
    // 64-bit products: a distance above 65535 would overflow 32 bits.
    const int64_t ox = (int64_t(aDistance) * x + 16384) >> 15;
    // Adding 16384, half of 32768, before the shift rounds to nearest: direction (19660, 26214) at
    // distance 5 moves by (3, 4).
    const int64_t oy = (int64_t(aDistance) * y + 16384) >> 15;
    return TPoint(Add(aOrigin.x, int32_t(ox)), Add(aOrigin.y, int32_t(oy)));
}

// ---- TRect

TRect& TRect::Set(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    left = aLeft;
    top = aTop;
    right = aRight;
    bottom = aBottom;
    return *this;
}

void TRect::SetLTRB(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) { Set(aLeft, aTop, aRight, aBottom); }

void TRect::SetCorners(const TPoint& aTopLeft, const TPoint& aBottomRight) {
    Set(aTopLeft.x, aTopLeft.y, aBottomRight.x, aBottomRight.y);
}

void TRect::SetPointSize(const TPoint& aTopLeft, const TPoint& aSize) {
    Set(aTopLeft.x, aTopLeft.y, Add(aTopLeft.x, aSize.x), Add(aTopLeft.y, aSize.y));
}

void TRect::SetOriginSize(const TPoint& aTopLeft, const TPoint& aSize) { SetPointSize(aTopLeft, aSize); }

TRect TRect::FromSize(const TPoint& aSize) { return TRect(0, 0, aSize.x, aSize.y); }

bool TRect::operator==(const TRect& aOther) const {
    return left == aOther.left && top == aOther.top && right == aOther.right && bottom == aOther.bottom;
}

void TRect::MoveBy(const TPoint& aOffset) { Move(aOffset.x, aOffset.y); }

void TRect::Move(int32_t aDx, int32_t aDy) {
    left = Add(left, aDx);
    right = Add(right, aDx);
    top = Add(top, aDy);
    bottom = Add(bottom, aDy);
}

void TRect::Grow(int32_t aDx, int32_t aDy) {
    left = Sub(left, aDx);
    right = Add(right, aDx);
    top = Sub(top, aDy);
    bottom = Add(bottom, aDy);
}

void TRect::GrowBy(const TPoint& aDelta) { Grow(aDelta.x, aDelta.y); }
// Shrinking by more than half the size crosses the edges over, which IsEmpty then reports.
void TRect::Shrink(int32_t aDx, int32_t aDy) { Grow(Sub(0, aDx), Sub(0, aDy)); }
void TRect::ShrinkBy(const TPoint& aDelta) { Shrink(aDelta.x, aDelta.y); }

// Takes plain minima and maxima without an emptiness test, so an empty rectangle still contributes
// its edges.
void TRect::Union(const TRect& aOther) {
    left = std::min(left, aOther.left);
    top = std::min(top, aOther.top);
    right = std::max(right, aOther.right);
    bottom = std::max(bottom, aOther.bottom);
}

// The point itself becomes the right or bottom edge when it lies furthest out, and Contains does
// not count a point on those edges.
void TRect::Include(const TPoint& aPoint) {
    left = std::min(left, aPoint.x);
    top = std::min(top, aPoint.y);
    right = std::max(right, aPoint.x);
    bottom = std::max(bottom, aPoint.y);
}

// Rectangles without overlap leave left > right or top > bottom. Test with IsEmpty before any
// Normalize, which would turn that into an area that looks real.
void TRect::Intersect(const TRect& aOther) {
    left = std::max(left, aOther.left);
    top = std::max(top, aOther.top);
    right = std::min(right, aOther.right);
    bottom = std::min(bottom, aOther.bottom);
}

void TRect::Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

void TRect::Halve() {
    // The shift rounds down for negative values too: -3 becomes -2, where a division would give
    // -1.
    left >>= 1;
    top >>= 1;
    right >>= 1;
    bottom >>= 1;
}

void TRect::Double() {
    left = Mul(left, 2);
    top = Mul(top, 2);
    right = Mul(right, 2);
    bottom = Mul(bottom, 2);
}

// A rectangle of zero width or height is empty yet valid; one with crossed edges is empty and not
// valid.
int32_t TRect::IsEmpty() const { return (left < right && top < bottom) ? 0 : 1; }
int32_t TRect::IsValid() const { return (right >= left && bottom >= top) ? 1 : 0; }

int32_t TRect::Intersects(const TRect& aOther) const {
    // Needed because a rectangle of zero width lying inside the other would pass all four
    // comparisons below.
    if (IsEmpty() || aOther.IsEmpty()) return 0;
    return (left < aOther.right && aOther.left < right && top < aOther.bottom && aOther.top < bottom) ? 1 : 0;
}

int32_t TRect::Contains(const TPoint& aPoint) const {
    return (left <= aPoint.x && aPoint.x < right && top <= aPoint.y && aPoint.y < bottom) ? 1 : 0;
}

int32_t TRect::ContainsRect(const TRect& aOther) const {
    return (aOther.left >= left && aOther.top >= top && aOther.right <= right && aOther.bottom <= bottom) ? 1 : 0;
}

// Tests the square reaching aMargin to each side of aCentre. Touching left or top counts, touching
// right or bottom does not; with margin 0 the result equals Contains.
int32_t TRect::IntersectsSquare(const TPoint& aCentre, int32_t aMargin) const {
    return (Add(aCentre.x, aMargin) >= left && Sub(aCentre.x, aMargin) < right &&
            Add(aCentre.y, aMargin) >= top && Sub(aCentre.y, aMargin) < bottom) ? 1 : 0;
}

TPoint TRect::Center() const { return TPoint(Add(left, right) / 2, Add(top, bottom) / 2); }

void TRect::SetSize(const TPoint& aSize) {
    right = Add(left, aSize.x);
    bottom = Add(top, aSize.y);
}

// Flag 4 aligns left and 1 right, 0x20 top and 8 bottom; the first of each pair wins when both are
// set, and neither means centred. A width of 30 between 0 and 100 is centred at (100 - 30) / 2 =
// 35.
TPoint TRect::AlignPosition(const TPoint& aSize, uint32_t aFlags) const {
    TPoint p;
    if (aFlags & 4) p.x = left;
    else if (aFlags & 1) p.x = Sub(right, aSize.x);
    else p.x = Sub(Add(left, right), aSize.x) / 2;
    if (aFlags & 0x20) p.y = top;
    else if (aFlags & 8) p.y = Sub(bottom, aSize.y);
    else p.y = Sub(Add(top, bottom), aSize.y) / 2;
    return p;
}

TRect TRect::AlignedRect(const TPoint& aSize, uint32_t aFlags) const {
    TRect r;
    r.SetPointSize(AlignPosition(aSize, aFlags), aSize);
    return r;
}

void TRect::AlignRight(TRect& aRect, int32_t aMargin) const {
    const int32_t target = Sub(right, aMargin);
    aRect.Move(Sub(target, aRect.right), 0);
}

void TRect::CentreHorizontally(TRect& aRect) const {
    // Half the difference of the edge sums is the distance between the centres: within 0..100, a
    // rectangle at 10..30 moves by (100 - 40) / 2 = 30 to 40..60.
    aRect.Move(Sub(Add(left, right), Add(aRect.left, aRect.right)) / 2, 0);
}

void TRect::CentreVertically(TRect& aRect) const {
    aRect.Move(0, Sub(Add(top, bottom), Add(aRect.top, aRect.bottom)) / 2);
}

void TRect::CentreRect(TRect& aRect) const {
    CentreHorizontally(aRect);
    CentreVertically(aRect);
}

// Scales down to aSize with the proportions kept and the top-left corner fixed; a rectangle
// smaller on both axes stays as it is. The larger ratio decides: 200 x 100 into 100 x 100 has
// ratios 2 and 1, giving 100 x 50.
void TRect::FitInside(const TPoint& aSize) {
    const int32_t w = Sub(right, left);
    const int32_t h = Sub(bottom, top);
    if (w < aSize.x && h < aSize.y) return;
    const double rx = double(w) / double(aSize.x);
    const double ry = double(h) / double(aSize.y);
    if (ry < rx) {
        right = Add(left, aSize.x);
        bottom = Add(top, TruncToInt(double(h) / rx));
    } else {
        bottom = Add(top, aSize.y);
        right = Add(left, TruncToInt(double(w) / ry));
    }
}

void TRect::FitInsideRect(const TRect& aRect) { FitInside(aRect.Size()); }

// Cuts a strip off one side, returns it and keeps the remainder in this rectangle. Sides 0 to 3
// are top, bottom, left and right; for any other side a copy is returned and nothing is cut.
TRect TRect::SubRect(int32_t aSide, int32_t aAmount) {
    if (aSide < 0 || aSide > 3) return *this;
    const int32_t full = aSide <= 1 ? Sub(bottom, top) : Sub(right, left);
    int32_t extent;
    // Positive amounts are lengths, 0 means half and negative ones are percentages rounded to
    // nearest: -25 of 10 gives (250 + 50) / 100 = 3. A length above the full extent is not reduced
    // and leaves the remainder empty.
    if (aAmount > 0) extent = aAmount;
    else if (aAmount == 0) extent = full / 2;
    else extent = int32_t((int64_t(Abs32(aAmount)) * full + 50) / 100);
    TRect strip = *this;
    switch (aSide) {
    case 0:
        strip.bottom = Add(top, extent);
        top = strip.bottom;
        break;
    case 1:
        strip.top = Sub(bottom, extent);
        bottom = strip.top;
        break;
    case 2:
        strip.right = Add(left, extent);
        left = strip.right;
        break;
    default:
        strip.left = Sub(right, extent);
        right = strip.left;
        break;
    }
    return strip;
}

// ---- free functions

int32_t IsInLeftHandTrafficBox(const TPoint& aPoint) {
    for (const TBox& b : KLeftHandTrafficBoxes) {
        if (b.lonMin <= aPoint.x && aPoint.x < b.lonMax && b.latMin <= aPoint.y && aPoint.y < b.latMax) return 1;
    }
    return 0;
}

namespace {

// One bit for each edge the point lies beyond, 0 when inside or on an edge. ClipEnd relies on this
// bit order, since it tests 1 << edge.
int32_t OutCode(const TRect& aRect, const TPoint& aPoint) {
    int32_t code = 0;
    if (aPoint.x < aRect.left) code |= 1;
    if (aPoint.x > aRect.right) code |= 2;
    if (aPoint.y < aRect.top) code |= 4;
    if (aPoint.y > aRect.bottom) code |= 8;
    return code;
}

// Moves one end onto the first edge of its outcode whose crossing lies on the
// rectangle. The candidates are rounded to nearest from the original end a.
// (Wide arithmetic gives the same values as 32-bit would for short lines, and
// no overflow for ends anywhere in 32 bits.)
bool ClipEnd(const TRect& aRect, int32_t aCode, int64_t aX0, int64_t aY0, int64_t aDx, int64_t aDy, TPoint& aOut) {
    // An end beyond a corner has two bits set; when the crossing with the first edge misses the
    // rectangle, the second edge is tried.
    for (int32_t edge = 0; edge < 4; ++edge) {
        if (!(aCode & (1 << edge))) continue;
        if (edge < 2) {
            const int64_t X = edge == 0 ? aRect.left : aRect.right;
            // The doubled product can need more than 64 bits for distant ends, hence __int128. aDx
            // cannot be 0 here, because the other end is not beyond this same edge.
            const int64_t y = aY0 + int64_t((__int128(2) * (X - aX0) * aDy + aDx) / (2 * aDx));
            if (y >= aRect.top && y <= aRect.bottom) {
                aOut = TPoint(int32_t(X), int32_t(y));
                return true;
            }
        } else {
            const int64_t Y = edge == 2 ? aRect.top : aRect.bottom;
            const int64_t x = aX0 + int64_t((__int128(2) * (Y - aY0) * aDx + aDy) / (2 * aDy));
            if (x >= aRect.left && x <= aRect.right) {
                aOut = TPoint(int32_t(x), int32_t(Y));
                return true;
            }
        }
    }
    // No crossing lies on the rectangle, so the line passes it by.
    return false;
}

} // namespace

int32_t ClipLineToRect(const TRect& aRect, TPoint& aA, TPoint& aB, int32_t& aClippedA, int32_t& aClippedB) {
    const int32_t codeA = OutCode(aRect, aA);
    const int32_t codeB = OutCode(aRect, aB);
    // The flags tell which ends lay outside and are set even when the result is 0.
    aClippedA = codeA != 0;
    aClippedB = codeB != 0;
    if (codeA == 0 && codeB == 0) return 1;
    // Both ends beyond the same edge: no part can be inside. Returning here also guarantees
    // ClipEnd a nonzero divisor.
    if (codeA & codeB) return 0;
    const int64_t x0 = aA.x, y0 = aA.y;
    const int64_t dx = int64_t(aB.x) - x0;
    const int64_t dy = int64_t(aB.y) - y0;
    // Both ends are computed from the original line and stored only when both succeed, so a result
    // of 0 leaves aA and aB unchanged.
    TPoint newA = aA, newB = aB;
    if (codeA && !ClipEnd(aRect, codeA, x0, y0, dx, dy, newA)) return 0;
    if (codeB && !ClipEnd(aRect, codeB, x0, y0, dx, dy, newB)) return 0;
    aA = newA;
    aB = newB;
    return 1;
}

TRect BoundsOfPoints(const TPoint* aPoints, int32_t aCount) {
    // Starts inverted at the extremes, so the first point sets all four edges. With no points it
    // stays inverted, and IsEmpty returns 1.
    TRect r(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1);
    ExtendBounds(r, aCount, aPoints);
    return r;
}

void ExtendBounds(TRect& aRect, int32_t aCount, const TPoint* aPoints) {
    for (int32_t i = 0; i < aCount; ++i) aRect.Include(aPoints[i]);
}
