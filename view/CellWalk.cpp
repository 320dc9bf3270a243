#include "view/CellWalk.h"

#include <utility>

TCellWalk::TCellWalk(int64_t aX0, int64_t aY0, int64_t aX1, int64_t aY1, int32_t aColumns, int32_t aRows) {
    const int64_t dx = aX1 > aX0 ? aX1 - aX0 : aX0 - aX1;
    const int64_t dy = aY1 > aY0 ? aY1 - aY0 : aY0 - aY1;
    iByRows = dx < dy;
    int64_t a0 = iByRows ? aY0 : aX0, b0 = iByRows ? aX0 : aY0;
    int64_t a1 = iByRows ? aY1 : aX1, b1 = iByRows ? aX1 : aY1;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    iMajor0 = a0;
    iMinor0 = b0;
    iMajorLength = a1 - a0;
    const int64_t minorLength = b1 > b0 ? b1 - b0 : b0 - b1;
    iMinorStep = b1 >= b0 ? 1 : -1;
    iMajorStep = 2 * minorLength;
    iCells = iMajorLength + 1;
    iMajorLimit = iByRows ? aRows : aColumns;
    iMinorLimit = iByRows ? aColumns : aRows;
    iFirst = 0;
    iMinorSteps = 0;
    iError = 2 * minorLength - iMajorLength;
    if (a0 >= 0) return;
    // The error term after k cells is e0 + 2 k dMinor - 2 dMajor m, where the
    // m minor steps so far are the one integer that keeps it in
    // (2 dMinor - 2 dMajor, 2 dMinor]: m = floor((2 k dMinor + dMajor - 1) / (2 dMajor)).
    const int64_t k = -a0 < iCells ? -a0 : iCells;
    if (iMajorLength == 0) {
        iFirst = iCells;
        return;
    }
    const __int128 m = (__int128(2) * k * minorLength + iMajorLength - 1) / (__int128(2) * iMajorLength);
    iFirst = k;
    iMinorSteps = int64_t(m);
    iError = int64_t(__int128(iError) + __int128(2) * k * minorLength - __int128(2) * iMajorLength * m);
}
