#include <gtest/gtest.h>

#include "render/renderer/LabelBoxes.h"

namespace {

TEST(LabelBoxes, OverlappingBoxesMoveApartAlongTheSmallerOverlap) {
    const TRect screen(0, 0, 320, 240);
    const struct {
        TRect iA, iB, iWantA, iWantB;
    } cases[] = {
        // side by side, 10 pixels overlap across, 20 down: 5 each sideways
        {{100, 100, 150, 120}, {140, 100, 190, 120}, {95, 100, 145, 120}, {145, 100, 195, 120}},
        // stacked: 6 down against 40 across
        {{100, 100, 150, 120}, {110, 114, 160, 134}, {100, 97, 150, 117}, {110, 117, 160, 137}},
        // the left box at the screen's margin: the right one takes the whole move
        {{2, 100, 52, 120}, {42, 100, 92, 120}, {2, 100, 52, 120}, {52, 100, 102, 120}},
        // apart already: nothing moves
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 10, 10}, {20, 20, 30, 30}},
    };
    for (const auto& c : cases) {
        TRect a = c.iA, b = c.iB;
        SeparateBoxes(a, b, screen);
        EXPECT_EQ(a, c.iWantA) << c.iA.left << "," << c.iA.top;
        EXPECT_EQ(b, c.iWantB) << c.iA.left << "," << c.iA.top;
    }
}

}  // namespace
