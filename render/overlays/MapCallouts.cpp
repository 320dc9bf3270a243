#include "render/overlays/MapCallouts.h"

#include <cmath>
#include <cstdio>

bool FormatDistance(char* aText, int32_t aMetres, bool aImperial) {
    aText[0] = 0;
    int32_t value = aMetres;
    if (aImperial) {
        // Thousandths of a mile; far distances divide first so that the
        // product stays within 32 bits.
        value = aMetres < 2147484 ? aMetres * 1000 / 1609 : aMetres / 1609 * 1000;
    }
    if (value > 999000) return false;
    if (value < 100) value = 100;
    if (value > 9949) {
        std::snprintf(aText, 16, "%d", (value + 500) / 1000);
    } else {
        const int32_t rounded = value + 50;
        std::snprintf(aText, 16, "%d%c%d", rounded / 1000, '.', rounded % 1000 / 100);
    }
    return true;
}

bool CalloutPointer(const TPoint& aAnchor, double aDx, double aDy, TPoint (&aPolygon)[5]) {
    const double length = std::sqrt(aDx * aDx + aDy * aDy);
    if (length == 0) return false;
    const double ux = 1.4 * aDx / length, uy = 1.4 * aDy / length;
    const double px = -uy, py = ux;  // a quarter turn
    const TPoint tip(aAnchor.x + static_cast<int32_t>(ux * 8.75), aAnchor.y + static_cast<int32_t>(uy * 8.75));
    const auto at = [&](double aX, double aY) {
        return TPoint(tip.x + static_cast<int32_t>(aX), tip.y + static_cast<int32_t>(aY));
    };
    aPolygon[0] = tip;
    aPolygon[1] = at(-14 * ux + 5.6 * px, -14 * uy + 5.6 * py);
    aPolygon[2] = at(-10.5 * ux, -10.5 * uy);
    aPolygon[3] = at(-14 * ux - 5.6 * px, -14 * uy - 5.6 * py);
    aPolygon[4] = tip;
    return true;
}
