#include "render/renderer/RoutePolylines.h"

#include <algorithm>
#include <cmath>

#include "graphics/raster/RasterContext.h"

int32_t AppendRoutePoint(CSimpleArray<TRoutePoint>& aPoints, const TPoint& aFrom, const TPoint& aTo,
                         const TRect& aClip, int32_t aKind, const TPoint& aPoint, int32_t* aLevel, int32_t aFlag,
                         uint16_t* aSection, int32_t& aCounter) {
    const bool touches = std::min(aFrom.x, aTo.x) <= aClip.right && std::max(aFrom.x, aTo.x) >= aClip.left &&
                         std::min(aFrom.y, aTo.y) <= aClip.bottom && std::max(aFrom.y, aTo.y) >= aClip.top;
    if (!touches) {
        if (aCounter != 0) {
            aCounter = 0;
            if (aSection) ++*aSection;
        }
        return 0;
    }
    int32_t level = 0;
    if (aLevel) {
        *aLevel = std::clamp(*aLevel, -1, 16);
        level = *aLevel;
    }
    TRoutePoint point;
    point.iKind = uint8_t(aKind);
    point.iLevel = uint8_t((level + 1) | (aFlag ? 0x40 : 0));
    point.iSection = aSection ? *aSection : 0;
    point.x = aPoint.x;
    point.y = aPoint.y;
    if (aPoints.Append(point) != 0) return -4;
    ++aCounter;
    return 1;
}

int32_t RouteMarkDistances(int32_t aLength, int32_t aCovered, int32_t* aOut, int32_t aCapacity) {
    if (aLength + aCovered < 100) return 0;
    int32_t count = 0;
    for (int32_t d = 100 - aCovered; d <= aLength; d += 100) {
        if (d < 0) continue;
        if (count < aCapacity) aOut[count] = d;
        ++count;
    }
    return count;
}

TPoint RouteMarkPoint(const TPoint& aFrom, const TPoint& aTo, int32_t aLength, int32_t aDistance) {
    if (aLength <= 0) return aFrom;
    return TPoint(aFrom.x + int32_t(int64_t(aTo.x - aFrom.x) * aDistance / aLength),
                  aFrom.y + int32_t(int64_t(aTo.y - aFrom.y) * aDistance / aLength));
}

uint32_t TrafficClassColour(int32_t aClass) {
    switch (aClass) {
    case 1:
        return 0xF8E300;
    case 2:
        return 0xFF8A00;
    case 3:
        return 0xE90000;
    default:
        return 0x8A8A8A;
    }
}

int32_t TrafficClassStyle(int32_t aClass) {
    switch (aClass) {
    case 1:
        return 60;
    case 2:
        return 58;
    case 4:
    case 5:
        return 59;
    default:
        return 57;
    }
}

TChevronSize ChevronSize(int32_t aWidth, int32_t aPerspective) {
    int32_t n = std::max((aWidth + 3) / 4, 1);
    if (aPerspective) n = std::max(n, 2);
    return {n, n * (aPerspective ? 12 : 9)};
}

int32_t ChevronPhase(int32_t aClass, uint64_t aClockMs, int32_t aWidth, int32_t aPerspective) {
    if (aClass == 4 || aClass == 5) return 0;
    const TChevronSize size = ChevronSize(aWidth, aPerspective);
    const uint64_t period = aClass == 1 ? 3000 : 6000;
    return int32_t((aClockMs % period) * uint64_t(size.iSpacing) / period);
}

int32_t DrawChevrons(CRasterContext& aRaster, const TPoint& aFrom, const TPoint& aTo, int32_t aPhase,
                     const TChevronSize& aSize, int32_t aUnit) {
    const int32_t n = aSize.iSize * aUnit, spacing = aSize.iSpacing * aUnit;
    if (spacing <= 0) return 0;
    const double dx = double(aTo.x) - aFrom.x, dy = double(aTo.y) - aFrom.y;
    const int32_t length = int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
    int32_t d = ((aPhase % spacing) + spacing) % spacing;
    if (length <= 0) return d;
    // The unit direction in 15-bit fixed point.
    const int64_t ux = int64_t(dx * 32768.0 / length), uy = int64_t(dy * 32768.0 / length);
    int32_t last = d - spacing;
    const int32_t savedWidth = aRaster.PenHalfWidth() * 2;
    for (; d < length; d += spacing) {
        const TPoint tip(aFrom.x + int32_t((ux * d) >> 15), aFrom.y + int32_t((uy * d) >> 15));
        if (aSize.iSize > 2) {
            const int64_t back = 3 * n, side = 2 * n - 2 * aUnit;
            const TPoint base(tip.x - int32_t((ux * back) >> 15), tip.y - int32_t((uy * back) >> 15));
            TPoint triangle[3] = {TPoint(base.x - int32_t((uy * side) >> 15), base.y + int32_t((ux * side) >> 15)), tip,
                                  TPoint(base.x + int32_t((uy * side) >> 15), base.y - int32_t((ux * side) >> 15))};
            aRaster.FillPolygon(triangle, 3);
        } else {
            aRaster.SetPenWidth(2 * aSize.iSize);
            aRaster.DrawLine(tip, tip);
            aRaster.SetPenWidth(savedWidth);
        }
        last = d;
    }
    return last - length;
}
