// Shapes checked pixel by pixel on small surfaces.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/graphics/CanvasTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace canvas_primitives_test {

namespace {

using canvastest::Rows;
using canvastest::TSurface;

// Compares drawn shapes with exact pictures, single pixels or pixel counts on surfaces of at most
// 17 x 12. Most tests draw on a TSurface through its canvas and then read it back: Mask turns the
// pixels of one index into rows of text, At reads one pixel, and ChangedOutside counts pixels that
// differ from a colour outside a rectangle. An empty rectangle there excludes nothing, so the
// whole surface is counted. Tests that draw several shapes on one surface refill it where an
// earlier shape would disturb the next check.
constexpr uint16_t KBlack565 = 0x0000;
constexpr uint16_t KRed565 = 0xF800;

TEST(CanvasShapes, FlatRectangleWithRoundedCorners) {
    TSurface s(16, 12, 8, 0);
    // Right and bottom are exclusive, so this covers columns and rows 0 to 9. An 8-bit surface
    // fills flat without KFlatFill, which is why a mask of one index shows the whole shape.
    s->FillRect(TRect(0, 0, 10, 10), 215, 2);
    EXPECT_EQ(s.Mask(215), Rows({
                               "..######........",
                               ".########.......",
                               "##########......",
                               "##########......",
                               "##########......",
                               "##########......",
                               "##########......",
                               "##########......",
                               ".########.......",
                               "..######........",
                               "................",
                               "................",
                           }));
}

TEST(CanvasShapes, CornerInsetsByStyle) {
    struct TCase {
        int32_t iStyle;
        int32_t iInsets[5];  // rows 0 to 4 from the top
    };
    // Style 7 gives the same corner as style 1, and 0x104 the same as style 4.
    const TCase cases[] = {
        {0, {0, 0, 0, 0, 0}}, {1, {1, 0, 0, 0, 0}}, {2, {2, 1, 0, 0, 0}},     {3, {3, 2, 1, 0, 0}},
        {4, {4, 2, 1, 1, 0}}, {7, {1, 0, 0, 0, 0}}, {0x104, {4, 2, 1, 1, 0}},
    };
    for (const TCase& c : cases) {
        TSurface s(16, 12, 16, 0xFFFF);
        // KFlatFill keeps every filled pixel exactly black; a plain fill on a 16-bit surface would
        // be a gradient and the scan for black would miss it.
        s->FillRect(TRect(2, 1, 14, 12), 215, c.iStyle | KFlatFill);
        for (int32_t row = 0; row < 5; ++row) {
            // Finds the first black pixel of the row. For style 4, row 0, it stops at 6, and 6
            // less the left edge 2 is the inset 4. In a row without black it stops at 16, so the
            // check fails instead of reading past the surface.
            int32_t first = 0;
            while (first < 16 && s.At(first, 1 + row) != KBlack565) ++first;
            EXPECT_EQ(first - 2, c.iInsets[row]) << "style " << c.iStyle << " row " << row;
            // The right side is probed at two pixels: the last filled one and the one after it.
            // Inset 4 gives 13 - 4 = 9 black and 10 not.
            EXPECT_EQ(s.At(13 - c.iInsets[row], 1 + row), KBlack565);
            EXPECT_NE(s.At(14 - c.iInsets[row], 1 + row), KBlack565);
            // Mirrored at the bottom.
            EXPECT_EQ(s.At(2 + c.iInsets[row], 11 - row), KBlack565);
        }
    }
}

TEST(CanvasShapes, PlainFillsOn16BitSurfacesAreGradients) {
    TSurface s(16, 12, 16, 0x1234);
    s->FillRect(TRect(0, 0, 16, 12), 0, 0);
    // 255 scaled gives 248, which is 31, 62 and 31 in the three fields, so even the lightest
    // gradient pixel is not 0xFFFF.
    EXPECT_EQ(s.At(0, 0), 0xFFDF);  // white scaled by 248 / 255
    EXPECT_NE(s.At(15, 11), s.At(0, 0));
    EXPECT_LT(s.At(15, 11) >> 11, 31);
    s->FillRect(TRect(0, 0, 16, 12), 0, KFlatFill);
    // A flat fill skips the scaling: every pixel has to be full white.
    EXPECT_EQ(s.ChangedOutside(TRect(), 0xFFFF), 0);

    // The derived shade shows first when the colours are exchanged.
    struct TCase {
        uint32_t iRgb;
        uint16_t iShade;  // the shade scaled by 248 / 255, as RGB565
    };
    // The derived shade is not always darker. 0xC8C8C8 by itself would scale to 194, a red field
    // of 24, but its shade has 27; 0x646464 would have 12 and its shade has 6.
    const TCase cases[] = {{0xFFFFFF, 0xC638}, {0x646464, 0x3186}, {0xC8C8C8, 0xDEFB}};
    for (const TCase& c : cases) {
        s.Fill(0);
        s->FillRectGradient(TRect(3, 2, 9, 6), c.iRgb, KGradientSwap, -1);
        EXPECT_EQ(s.At(3, 2), c.iShade) << std::hex << c.iRgb;
        EXPECT_EQ(s.At(2, 2), 0);
        EXPECT_EQ(s.At(9, 5), 0);
    }
    s->FillRectGradient(TRect(0, 0, 4, 4), 0xFFFFFF, KGradientSwap, 0x000000);
    EXPECT_EQ(s.At(0, 0), 0x0000);

    // Wholly outside the surface: nothing.
    s.Fill(0x1234);
    s->FillRectGradient(TRect(16, 0, 40, 12), 0xFFFFFF, 0, -1);
    s->FillRectGradient(TRect(-40, -40, 0, 0), 0xFFFFFF, 4, -1);
    // This one lies on the surface but is inside out, with right edge 2 before left edge 5.
    s->FillRectGradient(TRect(5, 5, 2, 9), 0xFFFFFF, 0, -1);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0x1234), 0);
}

TEST(CanvasShapes, GradientModes) {
    // Both sides are odd, so there is a true centre pixel at (8, 4) for the mirrored and radial
    // modes. Each fill covers the whole surface, so nothing is cleared in between.
    TSurface s(17, 9, 16, 0);
    // The red field alone, 0 to 31, is enough because both colours differ just in red.
    auto red = [&](int32_t aX, int32_t aY) { return s.At(aX, aY) >> 11; };
    // Horizontal: every row goes from the first colour to the second.
    s->FillRectGradient(TRect(0, 0, 17, 9), 0xFF0000, KGradientHorizontal, 0x000000);
    for (int32_t y = 0; y < 9; ++y) {
        EXPECT_GE(red(0, y), 30);
        EXPECT_LE(red(16, y), 3);
        // Red may rise by one level between neighbours, but otherwise has to fall or stay level
        // along the row.
        for (int32_t x = 1; x < 17; ++x) EXPECT_LE(red(x, y), red(x - 1, y) + 1);
    }
    // Mirrored: the first colour at both side edges, the second in the middle.
    s->FillRectGradient(TRect(0, 0, 17, 9), 0xFF0000, KGradientMirrored, 0x000000);
    EXPECT_GE(red(0, 4), 30);
    EXPECT_GE(red(16, 4), 27);
    EXPECT_LE(red(8, 4), 2);
    // Radial: the first colour in the centre, the second towards the corners.
    s->FillRectGradient(TRect(0, 0, 17, 9), 0xFF0000, KGradientRadial, 0x000000);
    EXPECT_GE(red(8, 4), 30);
    EXPECT_LE(red(0, 0), 5);
    EXPECT_LE(red(16, 8), 5);

    // Style 4 alone smooths the corners between the outside and the fill.
    s.Fill(0x0000);
    // With both colours equal the fill is 0xFFDF throughout, so the blended corner pixels can be
    // worked out exactly. The 4 is the corner style, passed in the same argument as the gradient
    // flags.
    s->FillRectGradient(TRect(0, 0, 17, 9), 0xFFFFFF, 4, 0xFFFFFF);
    // a = black outside the rounding, b = the fill 0xFFDF: per field
    // C = (3a + b) / 4, D = (a + b) / 2, E = (a + 3b) / 4.
    const uint16_t c = 7 << 11 | 15 << 5 | 7, d = 15 << 11 | 31 << 5 | 15, e = 23 << 11 | 46 << 5 | 23;
    // Along the top row the corner goes from outside to inside: black at 3, C at 4, D at 5 and the
    // plain fill from 6. As b has fields 31, 62 and 31 over black, C's green is 62 / 4 = 15 and
    // E's is 3 * 62 / 4 = 46.
    EXPECT_EQ(s.At(3, 0), 0x0000);
    EXPECT_EQ(s.At(4, 0), c);
    EXPECT_EQ(s.At(5, 0), d);
    EXPECT_EQ(s.At(6, 0), 0xFFDF);
    EXPECT_EQ(s.At(2, 1), c);
    EXPECT_EQ(s.At(3, 1), e);
    // The corner is symmetric about its diagonal, so (1, 3) matches (3, 1), and (0, 4) and (0, 5)
    // match (4, 0) and (5, 0).
    EXPECT_EQ(s.At(1, 3), e);
    EXPECT_EQ(s.At(0, 4), c);
    EXPECT_EQ(s.At(0, 5), d);
    EXPECT_EQ(s.At(12, 0), c);  // the other corners mirrored
    // Mirroring takes x to 16 - x and y to 8 - y, so D at (5, 0) returns at (11, 8).
    EXPECT_EQ(s.At(16, 4), c);
    EXPECT_EQ(s.At(4, 8), c);
    EXPECT_EQ(s.At(11, 8), d);
}

TEST(CanvasShapes, OutlinesAndStipple) {
    TSurface s(16, 12, 8, 0);
    s->DrawRect(TRect(1, 1, 5, 4), 215, 0);
    // The stipple sets the pixels whose x + y is odd: it starts at x = 8 in row 1 and at x = 7 in
    // row 2.
    s->FillRectStippled(TRect(7, 1, 13, 4), 215);
    EXPECT_EQ(s.Mask(215), Rows({
                               "................",
                               ".####...#.#.#...",
                               ".#..#..#.#.#....",
                               ".####...#.#.#...",
                               "................",
                               "................",
                               "................",
                               "................",
                               "................",
                               "................",
                               "................",
                               "................",
                           }));
}

TEST(CanvasShapes, OutlineAboveTheClipKeepsItsCorners) {
    TSurface s(16, 12, 8, 0);
    s->SetClip(TRect(0, 2, 16, 12));
    // The top edge at row 0 is clipped away, yet the expected corner starts at the first visible
    // row: insets 2 and 1 fall on rows 2 and 3, and the sides reach columns 2 and 11 from row 4.
    s->DrawRect(TRect(2, 0, 12, 8), 215, 2);
    EXPECT_EQ(s.Mask(215), Rows({
                               "................",
                               "................",
                               "....#....#......",
                               "...#......#.....",
                               "..#........#....",
                               "..#........#....",
                               "...#......#.....",
                               "....######......",
                               "................",
                               "................",
                               "................",
                               "................",
                           }));
    // A left edge left of the clip is dropped too, not drawn at x = 0.
    s.Fill(0);
    s->SetClip(TRect(3, 0, 16, 12));
    s->DrawRect(TRect(-4, 1, 8, 5), 215, 0);
    EXPECT_EQ(s.At(0, 2), 0);
    // Nor is the left side moved to the clip's edge at x = 3. The right side stays at 8 - 1 = 7,
    // and the top edge is visible from x = 3 on.
    EXPECT_EQ(s.At(3, 2), 0);
    EXPECT_EQ(s.At(7, 2), 215);
    EXPECT_EQ(s.At(3, 1), 215);
}

TEST(CanvasShapes, LinesAndPens) {
    TSurface s(16, 12, 8, 0);
    s->DrawLine(TPoint(5, 5), TPoint(5, 5), 215, 1);
    EXPECT_EQ(s.ChangedOutside(TRect(5, 5, 6, 6), 0), 0);
    EXPECT_EQ(s.At(5, 5), 215);

    s.Fill(0);
    // The pen number acts as the disc's radius. Each row runs from 5 - h to 5 + h - 1, so the
    // widest, with h = 3, covers columns 2 to 7: six pixels, with one more to the left of x = 5
    // than to the right. The rows three away from the centre are empty, which leaves rows 3 to 7.
    s->DrawLine(TPoint(5, 5), TPoint(5, 5), 215, 3);  // one disc of radius 3
    const std::string disc = Rows({
        "................",
        "................",
        "................",
        "...####.........",
        "..######........",
        "..######........",
        "..######........",
        "...####.........",
        "................",
        "................",
        "................",
        "................",
    });
    EXPECT_EQ(s.Mask(215), disc);
    s.Fill(0);
    s->FillCircle(TPoint(5, 5), 3, 215);
    EXPECT_EQ(s.Mask(215), disc);
    s.Fill(0);
    s->FillCircle(TPoint(5, 5), 0, 215);  // one empty span
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);

    // Shallow and steep lines: one pixel per step of the major axis, both ends.
    struct TCase {
        TPoint iFrom, iTo;
    };
    // The second case is the first one reversed, so both directions are tried; the last two are
    // steep, one going up and one going down.
    const TCase cases[] = {{{0, 0}, {15, 3}}, {{15, 3}, {0, 0}}, {{2, 11}, {6, 0}}, {{9, 1}, {13, 10}}};
    for (const TCase& c : cases) {
        s.Fill(0);
        s->DrawLine(c.iFrom, c.iTo, 215, 0);
        EXPECT_EQ(s.At(c.iFrom.x, c.iFrom.y), 215);
        EXPECT_EQ(s.At(c.iTo.x, c.iTo.y), 215);
        // For (2, 11) to (6, 0) the larger distance is 11, so 12 pixels are expected. A gap or a
        // doubled step would change the count.
        const int32_t major = std::max(std::abs(c.iTo.x - c.iFrom.x), std::abs(c.iTo.y - c.iFrom.y));
        int32_t drawn = 0;
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 16; ++x) drawn += s.At(x, y) == 215;
        }
        EXPECT_EQ(drawn, major + 1);
    }
    // A line far beyond the surface is cut to the clip.
    s.Fill(0);
    s->DrawLine(TPoint(-1000000, -1000000), TPoint(1000000, 1000000), 215, 1);
    // The line keeps its slope after the cut: it still passes exactly through (0, 0) to (11, 11).
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(s.At(i, i), 215);
    EXPECT_EQ(s.ChangedOutside(TRect(0, 0, 12, 12), 0), 0);
}

TEST(CanvasShapes, CircleOutlineAndSmoothDisc) {
    TSurface s(16, 12, 8, 0);
    // The outline has the same extent as the filled disc of radius 3, columns 2 to 7 and rows 3 to
    // 7.
    s->DrawCircle(TPoint(5, 5), 3, 215);
    EXPECT_EQ(s.Mask(215), Rows({
                               "................",
                               "................",
                               "................",
                               "...####.........",
                               "..#....#........",
                               "..#....#........",
                               "..#....#........",
                               "...####.........",
                               "................",
                               "................",
                               "................",
                               "................",
                           }));

    TSurface c(16, 12, 16, KBlack565);
    c->FillCircleSmooth(TPoint(8, 6), 4, 125);
    EXPECT_EQ(c.At(8, 6), KRed565);
    // Row 1 is just above the topmost row the radius allows, 6 - 4 = 2.
    EXPECT_EQ(c.At(8, 2 - 1), KBlack565);
    int32_t blended = 0;
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const uint16_t p = c.At(x, y);
            if (p != KRed565 && p != KBlack565) {
                ++blended;
                // Neither red nor black has any green, so a green part would mean that something
                // else was mixed in.
                EXPECT_EQ((p >> 5) & 63, 0);  // a share of red over black
            }
            // Symmetric about the centre.
            if (x >= 1 && y >= 1 && x <= 15 && y <= 11) {
                // Unlike the plain disc, this one is symmetric about the pixel (8, 6) itself, so x
                // pairs with 16 - x. Column 0 is left out because its partner, 16, is off the
                // surface; row 0 is left out below for the same reason.
                EXPECT_EQ(p, c.At(16 - x, y)) << x << "," << y;
            }
            if (y >= 1 && y <= 11) {
                EXPECT_EQ(p, c.At(x, 12 - y)) << x << "," << y;
            }
        }
    }
    // A hard-edged disc would pass the symmetry checks as well; this requires a blended rim.
    EXPECT_GT(blended, 4);
    c.Fill(KBlack565);
    c->FillCircleSmooth(TPoint(3, 3), 1, 125);
    EXPECT_EQ(c.ChangedOutside(TRect(3, 3, 4, 4), KBlack565), 0);
    c->SetClip(TRect(8, 0, 16, 12));
    c->FillCircleSmooth(TPoint(8, 6), 4, 125);
    // The surface is not refilled after the small disc, so the count of 1 also shows that radius 1
    // did draw its single pixel.
    EXPECT_EQ(c.ChangedOutside(TRect(8, 0, 16, 12), KBlack565), 1);  // the earlier pixel at (3, 3)
}

TEST(CanvasShapes, RecolouringThroughTables) {
    TSurface s(8, 4, 8, 125);
    s->GreyRect(TRect(1, 1, 4, 3), 0, 100);
    EXPECT_EQ(s.At(1, 1), 218);
    // The rectangle ends before column 4, so the pixels on either side of it keep their index.
    EXPECT_EQ(s.At(0, 1), 125);
    EXPECT_EQ(s.At(4, 2), 125);

    TSurface t(8, 4, 16, KBlack565);
    // The last argument is the corner style; style 1 leaves out one pixel at each corner.
    t->TintRect(TRect(0, 0, 8, 4), 255, 255, 255, 1);
    EXPECT_EQ(t.At(1, 0), Rgb565(220));  // black halfway to white: grey 136
    EXPECT_EQ(t.At(0, 0), KBlack565);  // the cut corner
    uint8_t table[256];
    for (int32_t i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
    // Five pixels from x = -3 end before x = 2, so just columns 0 and 1 of the bottom row are on
    // the surface. At x = 1 the tinted 220 becomes 255 - 220 = 35, while x = 2 keeps 220.
    t->MapSpan(-3, 3, 5, table);
    EXPECT_EQ(t.At(1, 3), Rgb565(255 - 220));
    EXPECT_EQ(t.At(2, 3), Rgb565(220));
}

} // namespace

}  // namespace canvas_primitives_test
