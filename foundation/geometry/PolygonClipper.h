// CPolygonClipper: cuts a closed polygon to an axis-parallel rectangle
// (all edges inclusive), one side after the other. Two point buffers of the
// same size, the working one and a temporary one, are kept from polygon to
// polygon.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class CPolygonClipper : public CBase {
public:
    static constexpr int32_t KSpare = 256;

    CPolygonClipper() = default;
    ~CPolygonClipper() override;

    // Makes both buffers hold aCount + 256 points: the working buffer, or
    // null (both freed) when memory is short.
    TPoint* Reserve(int32_t aCount);
    // The polygon cut to the rectangle from aMin to aMax, written to aOut
    // (which may be aPoints or the working buffer; it holds Capacity()
    // points). The count of the result: 0 when nothing is left or the
    // result would not fit.
    int32_t Clip(const TPoint* aPoints, int32_t aCount, TPoint* aOut, const TPoint& aMin, const TPoint& aMax);
    TPoint* Buffer() { return iBuffer; }
    int32_t Capacity() const { return iCapacity; }

private:
    void Free();

    TPoint* iBuffer = nullptr;
    TPoint* iTemporary = nullptr;
    int32_t iCapacity = 0;
};
