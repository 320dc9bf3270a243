// Small rectangle helpers the driving view's files share (right and bottom
// exclusive, as everywhere on screen).
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

inline int32_t RectWidth(const TRect& aRect) { return aRect.right - aRect.left; }
inline int32_t RectHeight(const TRect& aRect) { return aRect.bottom - aRect.top; }
inline TRect RectAt(const TPoint& aTopLeft, const TPoint& aSize) {
    return TRect(aTopLeft.x, aTopLeft.y, aTopLeft.x + aSize.x, aTopLeft.y + aSize.y);
}
// aSize centred in aOuter (rounding towards the top left).
inline TRect RectCentred(const TRect& aOuter, const TPoint& aSize) {
    const int32_t x = aOuter.left + (RectWidth(aOuter) - aSize.x) / 2;
    const int32_t y = aOuter.top + (RectHeight(aOuter) - aSize.y) / 2;
    return TRect(x, y, x + aSize.x, y + aSize.y);
}
