#include "render/overlays/MapCallouts.h"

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
