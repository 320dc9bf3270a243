// The Bresenham walk over grid cells that the hit-test buffer and the label
// mask mark lines with. The walk runs along the longer axis (columns on a
// tie) from the end with the smaller coordinate on that axis; it stops once
// it passes the grid's far side and visits only cells inside the grid.
// Cells before the grid's near side are stepped over in one go, so a line
// from far outside costs no more than one across the grid.
#pragma once
#include <cstdint>

struct TCellWalk {
    int64_t iMajor0, iMinor0;  // first cell along the walk
    int64_t iCells;            // cells on the line
    int64_t iMajorStep;        // 2 x the minor difference
    int64_t iMinorStep;        // +1 or -1
    int64_t iMajorLength;      // the major difference
    int64_t iMajorLimit, iMinorLimit;
    bool iByRows;
    int64_t iFirst;            // index of the first cell not stepped over
    int64_t iMinorSteps;       // minor steps taken before iFirst
    int64_t iError;            // error term at iFirst

    TCellWalk(int64_t aX0, int64_t aY0, int64_t aX1, int64_t aY1, int32_t aColumns, int32_t aRows);
};

template <class F> void WalkCells(int64_t aX0, int64_t aY0, int64_t aX1, int64_t aY1, int32_t aColumns,
                                  int32_t aRows, F&& aVisit) {
    const TCellWalk w(aX0, aY0, aX1, aY1, aColumns, aRows);
    int64_t minor = w.iMinor0 + w.iMinorStep * w.iMinorSteps;
    int64_t error = w.iError;
    for (int64_t i = w.iFirst; i < w.iCells; ++i) {
        const int64_t major = w.iMajor0 + i;
        if (major >= w.iMajorLimit) break;
        if (major >= 0 && minor >= 0 && minor < w.iMinorLimit) {
            if (w.iByRows) {
                aVisit(int32_t(minor), int32_t(major));
            } else {
                aVisit(int32_t(major), int32_t(minor));
            }
        }
        if (error > 0) {
            minor += w.iMinorStep;
            error += w.iMajorStep - 2 * w.iMajorLength;
        } else {
            error += w.iMajorStep;
        }
    }
}
