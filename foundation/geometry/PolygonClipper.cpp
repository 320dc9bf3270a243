#include "foundation/geometry/PolygonClipper.h"

#include <cstring>

#include "foundation/active/Memory.h"

namespace {

// Which side of a clip line a point lies on, and where a segment crosses
// it, for each of the four sides (0 left, 1 right, 2 top, 3 bottom).
bool Inside(const TPoint& aPoint, int32_t aSide, int32_t aLine) {
    switch (aSide) {
    case 0: return aPoint.x >= aLine;
    case 1: return aPoint.x <= aLine;
    case 2: return aPoint.y >= aLine;
    default: return aPoint.y <= aLine;
    }
}

// Where a segment crosses a line, rounded to nearest, in 128 bits:
// coordinates anywhere in 32 bits.
int32_t Along(int64_t aFrom, int64_t aTo, int64_t aAcrossFrom, int64_t aAcrossTo, int64_t aLine) {
    __int128 num = __int128(aTo - aFrom) * (aLine - aAcrossFrom);
    __int128 den = aAcrossTo - aAcrossFrom;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return int32_t(aFrom + int64_t(q));
}

TPoint Crossing(const TPoint& aA, const TPoint& aB, int32_t aSide, int32_t aLine) {
    if (aSide < 2) return TPoint(aLine, Along(aA.y, aB.y, aA.x, aB.x, aLine));
    return TPoint(Along(aA.x, aB.x, aA.y, aB.y, aLine), aLine);
}

// One side of Sutherland and Hodgman's clip: -1 when the result would not fit.
int32_t ClipSide(const TPoint* aIn, int32_t aCount, TPoint* aOut, int32_t aCapacity, int32_t aSide, int32_t aLine) {
    int32_t n = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        const TPoint& previous = aIn[i == 0 ? aCount - 1 : i - 1];
        const TPoint& current = aIn[i];
        const bool inPrevious = Inside(previous, aSide, aLine), inCurrent = Inside(current, aSide, aLine);
        if (inCurrent != inPrevious) {
            if (n == aCapacity) return -1;
            aOut[n++] = inCurrent ? Crossing(previous, current, aSide, aLine) : Crossing(current, previous, aSide, aLine);
        }
        if (inCurrent) {
            if (n == aCapacity) return -1;
            aOut[n++] = current;
        }
    }
    return n;
}

} // namespace

CPolygonClipper::~CPolygonClipper() { Free(); }

void CPolygonClipper::Free() {
    SysFree(iBuffer);
    SysFree(iTemporary);
    iBuffer = iTemporary = nullptr;
    iCapacity = 0;
}

TPoint* CPolygonClipper::Reserve(int32_t aCount) {
    const int64_t capacity = int64_t(aCount < 0 ? 0 : aCount) + KSpare;
    if (capacity <= iCapacity && iBuffer && iTemporary) return iBuffer;
    if (capacity > (int64_t(1) << 28)) {
        Free();
        return nullptr;
    }
    const size_t bytes = size_t(capacity) * sizeof(TPoint);
    TPoint* buffer = static_cast<TPoint*>(SysRealloc(iBuffer, bytes));
    if (buffer) iBuffer = buffer;
    TPoint* temporary = buffer ? static_cast<TPoint*>(SysRealloc(iTemporary, bytes)) : nullptr;
    if (temporary) iTemporary = temporary;
    if (!buffer || !temporary) {
        Free();
        return nullptr;
    }
    iCapacity = int32_t(capacity);
    return iBuffer;
}

int32_t CPolygonClipper::Clip(const TPoint* aPoints, int32_t aCount, TPoint* aOut, const TPoint& aMin,
                              const TPoint& aMax) {
    if (aCount < 1 || !iBuffer || !iTemporary || aCount > iCapacity || aMin.x > aMax.x || aMin.y > aMax.y) return 0;
    // Each side writes into the buffer the previous one did not: the
    // temporary, the working buffer, and so on; the last side writes to aOut.
    const int32_t lines[4] = {aMin.x, aMax.x, aMin.y, aMax.y};
    std::memmove(iTemporary, aPoints, size_t(aCount) * sizeof(TPoint));
    TPoint* from = iTemporary;
    TPoint* to = iBuffer;
    int32_t n = aCount;
    for (int32_t side = 0; side < 4 && n > 0; ++side) {
        n = ClipSide(from, n, to, iCapacity, side, lines[side]);
        if (n < 0) return 0;
        TPoint* t = from;
        from = to;
        to = t;
    }
    if (n > 0 && from != aOut) std::memmove(aOut, from, size_t(n) * sizeof(TPoint));
    return n;
}
