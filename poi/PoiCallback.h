// The visitor of every reading of the point-of-interest sets: the sets hand
// it each point they read, ask it which parts of their files to skip, and
// tell it where a set begins and which area a part of a file covers, so
// that a visitor may remember file ranges between readings.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

// What a point set remembers between scans, when it keeps such memory: the
// file range (start, end) that covers an area (world units).
struct TPoiSetMemory {
    TRect iArea;
    int32_t iStart = 0, iEnd = 0;
};

// What the point sets call for every point they read.
class CPOICallback {
public:
    virtual ~CPOICallback() = default;
    // 1 = go on reading, 0 = stop the scan.
    virtual int32_t OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                          int32_t aSecondValue) = 0;
    virtual int32_t SkipCurrentArea() { return 0; }
    // True when the rectangle (world units) lies entirely outside the area.
    virtual bool SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) = 0;
    // A set begins: its file range to read (aStart to aEnd) may be narrowed
    // to what the set remembers (aSet null: it keeps no memory).
    virtual void OnSetBegin(TPoiSetMemory* /*aSet*/, int32_t& /*aStart*/, int32_t& /*aEnd*/) {}
    // A part of the set's file covering aArea (from file record aRecord to
    // aPosition): 1 when it was remembered for later scans.
    virtual int32_t OnSetArea(TPoiSetMemory* /*aSet*/, const TRect& /*aArea*/, int32_t /*aRecord*/,
                              int32_t /*aPosition*/) {
        return 0;
    }
    virtual int32_t CentreX() const = 0;
    virtual int32_t CentreY() const = 0;
};

