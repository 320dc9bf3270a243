/*
 * Two rectangles that share some area are slid apart in place along one axis until they just
 * touch. SeparateBoxes measures the overlap both ways, picks the axis and orders the boxes on it,
 * and SpreadAxis shifts them.
 */
#include "render/renderer/LabelBoxes.h"

#include <algorithm>

namespace {

// Moves the low box (on one axis) down by half the overlap and the high one
// up by the rest, within [aMin + 2, aMax - 2].
void SpreadAxis(int32_t& aLowStart, int32_t& aLowEnd, int32_t& aHighStart, int32_t& aHighEnd, int32_t aOverlap,
                int32_t aMin, int32_t aMax) {
    int32_t low = aOverlap / 2, high = aOverlap - low;
    const int32_t roomLow = aLowStart - (aMin + 2);
    // What one side cannot take goes to the other, so low + high stays the overlap: 7 splits into
    // 3 and 4, and with room for 1 below becomes 1 and 6.
    if (low > roomLow) {
        high += low - std::max(roomLow, 0);
        low = std::max(roomLow, 0);
    }
    const int32_t roomHigh = (aMax - 2) - aHighEnd;
    if (high > roomHigh) {
        low += high - std::max(roomHigh, 0);
        high = std::max(roomHigh, 0);
    }
    aLowStart -= low;
    aLowEnd -= low;
    aHighStart += high;
    aHighEnd += high;
}

}  // namespace

void SeparateBoxes(TRect& aA, TRect& aB, const TRect& aScreen) {
    const int32_t overlapX = std::min(aA.right, aB.right) - std::max(aA.left, aB.left);
    const int32_t overlapY = std::min(aA.bottom, aB.bottom) - std::max(aA.top, aB.top);
    if (overlapX <= 0 || overlapY <= 0) return;
    // An overlap 10 wide and 14 high is undone sideways, 10 by 13 vertically.
    if (overlapX + 3 < overlapY) {
        TRect& left = aA.left <= aB.left ? aA : aB;
        TRect& right = &left == &aA ? aB : aA;
        SpreadAxis(left.left, left.right, right.left, right.right, overlapX, aScreen.left, aScreen.right);
    } else {
        TRect& top = aA.top <= aB.top ? aA : aB;
        TRect& bottom = &top == &aA ? aB : aA;
        SpreadAxis(top.top, top.bottom, bottom.top, bottom.bottom, overlapY, aScreen.top, aScreen.bottom);
    }
}
