// The pixel passes: the class buffer turned into pixels with road borders
// (exact and from the edge buffer), the thinning of overview pictures and
// the seams of the perspective view.
#include <gtest/gtest.h>

#include "graphics/canvas/Palette.h"
#include "render/renderer/MapColourScheme.h"
#include "render/renderer/PixelPasses.h"
#include "render/renderer/RoadStyles.h"
#include "tests/graphics/CanvasTestSupport.h"

namespace {

using canvastest::Rows;
using canvastest::TSurface;

class PixelPasses : public ::testing::Test {
protected:
    void SetUp() override {
        iScheme.SetDefaultColourScheme(8, iPalette);
        iStyles.Build(iScheme, iPalette);
        iSoft.Set(0, 2, 1);
    }
    // One character a pixel: '.' 0, 'f' style 22 (class 1 fill), 'o' style
    // 40 (class 5 fill, not soft at this scale), 'a' area kind 5.
    void Draw(TSurface& aClass, std::initializer_list<const char*> aRows) {
        int32_t y = 0;
        for (const char* row : aRows) {
            for (int32_t x = 0; row[x]; ++x)
                aClass.Set(x, y, row[x] == 'f' ? 22 : row[x] == 'o' ? 40 : row[x] == 'a' ? 5 : 0);
            ++y;
        }
    }

    CPalette iPalette;
    TMapColourScheme iScheme;
    TStyleTable iStyles;
    TSoftEdges iSoft;
};

// A class-1 fill gets a border of style 21 on every side where it meets
// background or area; next to another road style it gets none.
TEST_F(PixelPasses, ClassBufferFillsGetBordersAgainstTheBackground) {
    TSurface classes(7, 6, 8), target(7, 6, 16, 0x1234);
    Draw(classes, {".......",
                   "..ff...",
                   "..ffoo.",
                   "..ff...",
                   "aaff...",
                   "......."});
    ResolveClassBuffer(classes.Canvas(), target.Canvas(), TRect(0, 0, 7, 6), iStyles, iSoft);
    // The class buffer holds the borders it handed out.
    EXPECT_EQ(classes.Mask(21), Rows({"..##...",
                                      ".#..#..",
                                      ".#.....",
                                      ".#..#..",
                                      ".#..#..",
                                      "..##..."}));
    EXPECT_EQ(target.At(1, 2), iStyles.iRgb[21]);
    EXPECT_EQ(target.At(2, 2), iStyles.iRgb[22]);
    EXPECT_EQ(target.At(4, 2), iStyles.iRgb[40]);
    // Untouched background keeps what the target held (the areas drawn before).
    EXPECT_EQ(target.At(6, 0), 0x1234);
    EXPECT_EQ(target.At(0, 4), iStyles.iRgb[5]);
}

// The anti-aliased variant: a fill pixel without edge coverage keeps its
// colour and hands its border to the background pixels beside it.
TEST_F(PixelPasses, EdgeBufferFillsGetTheSameBorders) {
    TSurface classes(7, 7, 8), edges(7, 7, 16, 0x00FF), target(7, 7, 16, 0x1234);
    Draw(classes, {".......",
                   ".......",
                   "...f...",
                   "...f...",
                   "...f...",
                   ".......",
                   "......."});
    SmoothAreaEdges(classes.Canvas(), edges.Canvas(), target.Canvas(), TRect(0, 0, 7, 7), iStyles, iSoft);
    EXPECT_EQ(target.Mask(iStyles.iRgb[22]), Rows({".......",
                                      ".......",
                                      "...#...",
                                      "...#...",
                                      "...#...",
                                      ".......",
                                      "......."}));
    EXPECT_EQ(target.Mask(iStyles.iRgb[21]), Rows({".......",
                                      "...#...",
                                      "..#.#..",
                                      "..#.#..",
                                      "..#.#..",
                                      "...#...",
                                      "......."}));
    EXPECT_EQ(target.At(0, 0), 0x1234);
}

// A straight line two pixels wide keeps its middle and loses a pixel at
// each corner of its ends.
TEST_F(PixelPasses, ThinningLeavesTheMiddleOfTwoPixelLines) {
    TSurface target(12, 6, 8, 0);
    for (int32_t x = 2; x <= 9; ++x) {
        target.Set(x, 2, 7);
        target.Set(x, 3, 7);
    }
    ThinPass(target.Canvas(), TRect(0, 0, 12, 6), 0);
    EXPECT_EQ(target.Mask(7), Rows({"............",
                                    "............",
                                    "..#######...",
                                    "...#######..",
                                    "............",
                                    "............"}));
    // Too small to thin.
    TSurface tiny(3, 3, 8, 7);
    ThinPass(tiny.Canvas(), TRect(0, 0, 3, 3), 0);
    EXPECT_EQ(tiny.ChangedOutside(TRect(0, 0, 0, 0), 7), 0);
}

// Below a land area that meets another colour a dark seam is drawn, three
// pixels deep in the near band, one in the middle band; a one-pixel gap is
// closed. Water gets its seam along its upper edge.
TEST_F(PixelPasses, PerspectiveSeamsUnderLandAndAboveWater) {
    const uint16_t land = 0xFE73, other = 0x07E0, water = 0xAD5F;
    TSmoothingSetup setup;
    setup.iWater = water;
    setup.iLowerEdges[0] = land;
    setup.iLowerEdgeCount = 1;
    auto column = [](TSurface& aSurface, int32_t aX) {
        std::string out;
        for (int32_t y = 0; y < aSurface.iHeight; ++y) {
            const uint16_t p = aSurface.At(aX, y);
            out += p == 0xFE73 ? 'L' : p == ((0xFE73 >> 1) & 0x7BEF) ? 'l' : p == 0xAD5F ? 'W'
                 : p == ((0xAD5F >> 1) & 0x7BEF) ? 'w' : '.';
        }
        return out;
    };
    TSurface target(6, 16, 16, other);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 6; ++x) target.Set(x, y, land);
    for (int32_t y = 11; y < 16; ++y)
        for (int32_t x = 0; x < 6; ++x) target.Set(x, y, water);
    PerspectiveSmoothPass(target.Canvas(), setup);
    EXPECT_EQ(column(target, 2), "LLLLLLlll..wwWWW");
    // In the middle band one pixel.
    TSurface middle(6, 16, 16, other);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 6; ++x) middle.Set(x, y, land);
    setup.iBands = 1;
    setup.iRow200 = 20;  // every row lies beyond the near band...
    setup.iRow500 = 0;   // ...and before the far one
    PerspectiveSmoothPass(middle.Canvas(), setup);
    EXPECT_EQ(column(middle, 2), "LLLLLLlL........");
}

}  // namespace
