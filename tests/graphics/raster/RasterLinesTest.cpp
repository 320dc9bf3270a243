// Lines, thick lines, dashes and circles of the raster context, checked
// against the geometry they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "graphics/raster/RasterContext.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace raster_lines_test {

namespace {

using canvastest::Rows;
using canvastest::TSurface;
using rastertest::DistanceToSegment;

// An index of the palette, which 8-bit surfaces store as it is. On 16-bit ones SetColour(KInk)
// leaves Rgb565(KInk), so a comparison there has to convert first.
constexpr uint16_t KInk = 215;

// Matches the ink exactly, so shaded pixels are left out. Being a set, it holds a pixel once
// however often it was drawn, and its size counts distinct pixels.
std::set<std::pair<int32_t, int32_t>> InkPixels(const TSurface& aSurface, uint16_t aInk) {
    std::set<std::pair<int32_t, int32_t>> pixels;
    for (int32_t y = 0; y < aSurface.iHeight; ++y) {
        for (int32_t x = 0; x < aSurface.iWidth; ++x) {
            if (aSurface.At(x, y) == aInk) pixels.insert({x, y});
        }
    }
    return pixels;
}

// Searches the 3 x 3 block round the point, cut to the surface, and counts shaded pixels as ink
// too. The point may lie outside: at (0, 0) four pixels are looked at, and two or more pixels
// beyond an edge the loops are empty and the answer is false.
bool InkNear(const TSurface& aSurface, const TPoint& aPoint, uint16_t aBackground) {
    for (int32_t y = std::max(aPoint.y - 1, 0); y <= std::min(aPoint.y + 1, aSurface.iHeight - 1); ++y) {
        for (int32_t x = std::max(aPoint.x - 1, 0); x <= std::min(aPoint.x + 1, aSurface.iWidth - 1); ++x) {
            if (aSurface.At(x, y) != aBackground) return true;
        }
    }
    return false;
}

// The cases take in a single dot, both flat directions, the exact diagonal and slopes on either
// side of it, some of them drawn from the far end back, since each may step along a different axis
// or in a different direction.
TEST(RasterLines, OnePixelLinesEndExactlyAtTheirEnds) {
    const TPoint cases[][2] = {
        {TPoint(3, 3), TPoint(3, 3)},     {TPoint(0, 0), TPoint(39, 29)},  {TPoint(39, 0), TPoint(0, 29)},
        {TPoint(5, 28), TPoint(35, 1)},   {TPoint(20, 2), TPoint(22, 27)}, {TPoint(1, 15), TPoint(38, 15)},
        {TPoint(12, 29), TPoint(12, 0)},  {TPoint(0, 0), TPoint(29, 29)},  {TPoint(30, 7), TPoint(2, 11)},
    };
    for (const auto& c : cases) {
        TSurface s(40, 30, 8, 0);
        CRasterContext rc;
        ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
        rc.SetColour(KInk);
        EXPECT_EQ(rc.DrawLine(c[0], c[1]), 1);
        const auto pixels = InkPixels(s, KInk);
        EXPECT_TRUE(pixels.count({c[0].x, c[0].y}));
        EXPECT_TRUE(pixels.count({c[1].x, c[1].y}));
        // One pixel per step of the longer axis, each within half a pixel
        // of the ideal line across it.
        const int32_t steps = std::max(std::abs(c[1].x - c[0].x), std::abs(c[1].y - c[0].y));
        // From (0, 0) to (39, 29) the longer axis takes 39 steps, which makes 40 pixels; the dot
        // takes none and still makes one. A gap or a doubled step changes the count.
        EXPECT_EQ(int32_t(pixels.size()), steps + 1);
        // The distance is taken square to the segment and is never more than the offset along the
        // shorter axis, so a pixel half a step off passes with room for rounding.
        for (const auto& [x, y] : pixels) EXPECT_LE(DistanceToSegment(c[0], c[1], x, y), 0.75) << x << "," << y;

        // Anti-aliased, both ends are drawn in full.
        TSurface s16(40, 30, 16, 0xFFFF);
        ASSERT_EQ(rc.Begin(&s16.Canvas()), 1);
        rc.SetColour16(0x0000);
        rc.DrawLine(c[0], c[1]);
        EXPECT_EQ(s16.At(c[0].x, c[0].y), 0x0000);
        EXPECT_EQ(s16.At(c[1].x, c[1].y), 0x0000);
        for (int32_t y = 0; y < 30; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                // Any pixel that is no longer white counts, however faintly shaded. The limit of
                // 1.5 is wider than for the plain line because the shading also reaches the pixels
                // beside it.
                if (s16.At(x, y) != 0xFFFF) {
                    EXPECT_LE(DistanceToSegment(c[0], c[1], x, y), 1.5);
                }
            }
        }
    }
}

// A line whose ends coincide has no direction, so the pen alone gives the shape.
TEST(RasterLines, DotOfAHalfWidthIsADisc) {
    TSurface s(9, 9, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    // Halving drops the remainder, 7 / 2 = 3, and the disc reaches 3 pixels each way from (4, 4):
    // columns and rows 1 to 7.
    rc.SetPenWidth(7);  // half-width 3
    rc.DrawLine(TPoint(4, 4), TPoint(4, 4));
    EXPECT_EQ(s.Mask(KInk), Rows({
                                ".........",
                                "...###...",
                                "..#####..",
                                ".#######.",
                                ".#######.",
                                ".#######.",
                                "..#####..",
                                "...###...",
                                ".........",
                            }));
    // Outline with round ends: the circle only; without ends: nothing.
    s.Fill(0);
    rc.SetThickLineMode(1);
    rc.DrawLine(TPoint(4, 4), TPoint(4, 4));
    EXPECT_EQ(s.At(4, 4), 0);
    // Three pixels above the centre, where the circle of half-width 3 has its top.
    EXPECT_EQ(s.At(4, 1), KInk);
    s.Fill(0);
    rc.SetThickLineMode(2);
    rc.DrawLine(TPoint(4, 4), TPoint(4, 4));
    // The empty rectangle exempts no pixel, so this asks about the whole surface.
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);

    // Anti-aliased: solid inside, shaded on the rim, nothing beyond it.
    TSurface s16(21, 21, 16, 0xFFFF);
    // Mode 2 was the last thick line mode chosen and none is set after this binding, yet the disc
    // below is expected solid: a dot on the new canvas must not come out empty as the one above
    // did.
    ASSERT_EQ(rc.Begin(&s16.Canvas()), 1);
    rc.SetColour16(0x0000);
    rc.SetPenWidth(14);  // half-width 7
    rc.DrawLine(TPoint(10, 10), TPoint(10, 10));
    for (int32_t y = 0; y < 21; ++y) {
        for (int32_t x = 0; x < 21; ++x) {
            const double d = std::hypot(x - 10, y - 10);
            if (d <= 6.0) {
                EXPECT_EQ(s16.At(x, y), 0x0000) << x << "," << y;
            }
            if (d >= 8.0) {
                EXPECT_EQ(s16.At(x, y), 0xFFFF) << x << "," << y;
            }
        }
    }
    // (17, 13) lies 7 across and 3 down from the centre, at a distance of about 7.6, between the
    // solid part up to 6 and the untouched part from 8.
    EXPECT_NE(s16.At(17, 13), 0x0000);  // on the rim: shaded
    EXPECT_NE(s16.At(17, 13), 0xFFFF);
}

TEST(RasterLines, ThickLinesCoverTheirPen) {
    struct TCase {
        TPoint iFrom, iTo;
        int32_t iWidth;
    };
    const TCase cases[] = {{TPoint(10, 10), TPoint(50, 30), 9},  {TPoint(50, 5), TPoint(12, 33), 6},
                           {TPoint(30, 6), TPoint(31, 34), 11}, {TPoint(5, 20), TPoint(55, 20), 4},
                           {TPoint(8, 8), TPoint(52, 32), 16}};
    for (const TCase& c : cases) {
        for (int32_t depth : {8, 16}) {
            const uint16_t background = depth == 16 ? 0xFFFF : 0;
            TSurface s(60, 40, depth, background);
            CRasterContext rc;
            ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
            rc.SetColour(KInk);
            rc.SetPenWidth(c.iWidth);
            const uint16_t ink = depth == 16 ? Rgb565(KInk) : KInk;
            // The division is done in whole numbers before the conversion, as the pen halves its
            // width: 9 gives 4.0, not 4.5.
            const double half = c.iWidth / 2;
            ASSERT_EQ(rc.DrawLine(c.iFrom, c.iTo), 1);
            for (int32_t y = 0; y < 40; ++y) {
                for (int32_t x = 0; x < 60; ++x) {
                    const double d = DistanceToSegment(c.iFrom, c.iTo, x, y);
                    // Between the two limits nothing is checked, since rounding decides there. For
                    // width 9, pixels up to 3 from the segment must be ink, and those from 5 on
                    // (5.5 when anti-aliased) must be background.
                    if (d <= half - 1) {
                        EXPECT_EQ(s.At(x, y), ink) << depth << " " << x << "," << y;
                    }
                    // Anti-aliased edges shade the pixels next to them.
                    if (d >= half + (depth == 16 ? 1.5 : 1.0)) {
                        EXPECT_EQ(s.At(x, y), background) << depth << " " << x << "," << y;
                    }
                }
            }
            // Mode 1 keeps the middle free; mode 2 also leaves the ends open.
            s.Fill(background);
            rc.SetThickLineMode(1);
            rc.DrawLine(c.iFrom, c.iTo);
            const TPoint middle((c.iFrom.x + c.iTo.x) / 2, (c.iFrom.y + c.iTo.y) / 2);
            EXPECT_EQ(s.At(middle.x, middle.y), background);
            EXPECT_EQ(s.At(c.iFrom.x, c.iFrom.y), background);
            const double length = std::hypot(c.iTo.x - c.iFrom.x, c.iTo.y - c.iFrom.y);
            // Steps back from the start by half the pen, against the line's direction. For (5, 20)
            // to (55, 20) with width 4 the length is 50 and half is 2, which gives (3, 20), where
            // a round end has its tip.
            const TPoint beyond(int32_t(std::lround(c.iFrom.x - (c.iTo.x - c.iFrom.x) * half / length)),
                                int32_t(std::lround(c.iFrom.y - (c.iTo.y - c.iFrom.y) * half / length)));
            EXPECT_TRUE(InkNear(s, beyond, background)) << depth;  // the round end
            s.Fill(background);
            rc.SetThickLineMode(2);
            rc.DrawLine(c.iFrom, c.iTo);
            // Even for the thinnest pen the searched block stops short of the open end: round (3,
            // 20) it reaches column 4, while the line starts at column 5.
            EXPECT_FALSE(InkNear(s, beyond, background)) << depth;
            // Without this, a mode 2 that drew nothing would pass the check before it.
            EXPECT_GT(s.ChangedOutside(TRect(), background), 0);
        }
    }
}

TEST(RasterLines, EverythingStaysInsideTheClipWhateverTheCoordinates) {
    // The distance between these two is 4294967295, which no int32_t holds, so lengths and
    // products of such lines need wider arithmetic.
    const int32_t big = INT32_MAX, small = INT32_MIN;
    const TPoint cases[][2] = {
        {TPoint(small, small), TPoint(big, big)},  {TPoint(small, 10), TPoint(big, 10)},
        {TPoint(big, small), TPoint(small, big)},  {TPoint(-1000000, 12), TPoint(30, 12)},
        {TPoint(big, big), TPoint(big, big)},      {TPoint(small, 5), TPoint(small + 10, 50)},
        {TPoint(30, -90), TPoint(31, 130)},        {TPoint(-70, 20), TPoint(130, 21)},
    };
    for (int32_t depth : {8, 16}) {
        const uint16_t background = depth == 16 ? 0xFFFF : 0;
        // Width 48 gives a half-width of 24, the largest a flat binding allows.
        for (int32_t width : {0, 1, 7, 20, 48}) {
            for (int32_t style : {0, 1, 4}) {
                TSurface s(60, 40, depth, background);
                CRasterContext rc;
                ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
                rc.SetClipRect(TRect(5, 6, 50, 30));
                rc.SetColour(KInk);
                rc.SetPenWidth(width);
                rc.SetPenStyle(style);
                for (const auto& c : cases) {
                    rc.ResetDash();
                    rc.DrawStyledLine(c[0], c[1]);
                }
                // The circles come after the lines because drawing one sets the pen width back to
                // 0. Here the centre plus the radius passes INT32_MAX; the next radius, 131072,
                // has a square that no longer fits 32 bits.
                rc.DrawCircle(TPoint(big - 5, 10), 100);
                rc.DrawCircle(TPoint(20, 20), 65536 * 2);
                // Its rightmost point, (50, 20), falls on the last column of the clip, so only a
                // short arc there is visible.
                rc.DrawCircle(TPoint(20, 20), 30);
                // The clip includes its right and bottom edges and the exempt rectangle does not,
                // hence 51 and 31 for a clip that ends at 50 and 30.
                EXPECT_EQ(s.ChangedOutside(TRect(5, 6, 51, 31), background), 0) << depth << " " << width << " " << style;
                EXPECT_GT(s.ChangedOutside(TRect(), background), 0);
            }
        }
    }
    // Both ends beyond the guard on the same side: nothing at all.
    TSurface s(60, 40, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    rc.SetPenWidth(20);
    // The guard reaches 99 pixels before the clip and 100 past it. Columns -200 and -150 are both
    // left of -99, and in the next call rows 150 and 190 are both below 39 + 100 = 139.
    EXPECT_EQ(rc.DrawLine(TPoint(-200, -5), TPoint(-150, 80)), 0);
    EXPECT_EQ(rc.DrawLine(TPoint(10, 150), TPoint(50, 190)), 0);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);
    // A line across the whole plane shows its visible part.
    rc.SetPenWidth(0);
    rc.DrawLine(TPoint(small, 7), TPoint(big, 7));
    for (int32_t x = 0; x < 60; ++x) EXPECT_EQ(s.At(x, 7), KInk) << x;
}

TEST(RasterLines, DashesContinueAcrossTheJointsOfAPolyline) {
    TSurface s(12, 30, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    rc.SetPenStyle(1);  // gaps and dashes of 6 positions
    rc.ResetDash();
    rc.DrawStyledLine(TPoint(0, 2), TPoint(8, 2));
    // The first segment uses up 9 positions and this one walks the corner again as the 10th, so
    // row y is position y + 8. Switches at the 12th, 18th and 24th positions fall on rows 4, 10
    // and 16.
    rc.DrawStyledLine(TPoint(8, 2), TPoint(8, 28));
    // The dash that opens at the 6th position runs round the corner (which
    // both segments walk) and closes at the 12th; the next ones follow on
    // the second segment.
    std::string expected;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            const bool corner = y == 2 && x >= 5 && x <= 8;
            const bool down = x == 8 && ((y >= 2 && y <= 4) || (y >= 10 && y <= 16) || (y >= 22 && y <= 28));
            expected += corner || down ? '#' : '.';
        }
        expected += '\n';
    }
    EXPECT_EQ(s.Mask(KInk), expected);
    // After ResetDash the pattern starts afresh with a gap.
    s.Fill(0);
    rc.ResetDash();
    rc.DrawStyledLine(TPoint(0, 2), TPoint(11, 2));
    // A row of the mask is 12 characters and a line break, so row 2 starts at 2 * 13.
    EXPECT_EQ(s.Mask(KInk).substr(2 * 13, 12), ".....#######");
}

TEST(RasterLines, DashPatternsByStyle) {
    struct TCase {
        int32_t iStyle;
        // The mode matters even for a thin pen: in mode 2, style 1 switches every 4 positions
        // instead of every 6.
        int32_t iThickMode;
        const char* iRow;
    };
    // Each dash is drawn from the position where it opens to the one where
    // it closes, both included.
    const TCase cases[] = {
        {1, 0, ".....#######.....#######.....#######.....#####"},
        {2, 0, "..####..####..####..####..####..####..####..##"},
        {1, 2, "...#####...#####...#####...#####...#####...###"},
        {3, 0, "...#####.....#######...#####.....#######...###"},
        {4, 0, "...#####...#####.....#######...#####...#####.."},
        {0, 0, "##############################################"},
        {6, 0, ".............................................."},
    };
    // As both switching positions are inked, a switch every 6 positions shows 7 inked pixels and 5
    // blank ones. Style 0 is solid and style 6 draws nothing.
    for (const TCase& c : cases) {
        TSurface s(46, 1, 8, 0);
        CRasterContext rc;
        ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
        rc.SetColour(KInk);
        rc.SetPenStyle(c.iStyle);
        rc.SetThickLineMode(c.iThickMode);
        rc.ResetDash();
        rc.DrawStyledLine(TPoint(0, 0), TPoint(45, 0));
        EXPECT_EQ(s.Mask(KInk), std::string(c.iRow) + "\n") << c.iStyle << " " << c.iThickMode;
    }
}

TEST(RasterLines, AClippedDashStartsWhereTheHiddenPartLeftOff) {
    TSurface wide(1100, 3, 8, 0), narrow(50, 3, 8, 0);
    CRasterContext rc;
    for (int32_t style : {1, 3, 4}) {
        wide.Fill(0);
        narrow.Fill(0);
        ASSERT_EQ(rc.Begin(&wide.Canvas()), 1);
        rc.SetColour(KInk);
        rc.SetPenStyle(style);
        rc.ResetDash();
        rc.DrawStyledLine(TPoint(0, 1), TPoint(1049, 1));
        // Colour and pen style are not set again, so the comparison also needs them to outlast the
        // change of canvas. The dash position is reset by hand.
        ASSERT_EQ(rc.Begin(&narrow.Canvas()), 1);
        rc.ResetDash();
        // Column x here is the same position along the line as column x + 1000 on the wide
        // surface. For style 1, 1000 positions are 83 periods of 12 and 4 more, so column 0 is
        // still a gap and column 1 opens a dash.
        rc.DrawStyledLine(TPoint(-1000, 1), TPoint(49, 1));
        for (int32_t x = 0; x < 50; ++x) EXPECT_EQ(narrow.At(x, 1), wide.At(x + 1000, 1)) << style << " " << x;
    }
}

TEST(RasterLines, OutlinesAndCircles) {
    TSurface s(20, 20, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    const TPoint one[] = {TPoint(5, 5)};
    rc.DrawPolygonOutline(one, 1);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);
    // Two points: there and back, so a blend lands twice.
    s.Fill(215);
    rc.SetBlend(0, 50);
    const TPoint two[] = {TPoint(2, 3), TPoint(12, 3)};
    rc.DrawPolygonOutline(two, 2);
    const uint32_t once = rc.GetBlendedColour(0);
    EXPECT_NE(s.At(7, 3), 215);
    EXPECT_NE(s.At(7, 3), once);
    // Setting a plain colour also ends the blend; otherwise the outline would mix with the
    // background and the mask would find no ink.
    rc.SetColour(KInk);
    s.Fill(0);
    // Both corners belong to the outline: columns 2 to 8 and rows 2 to 6, 7 by 5 pixels.
    rc.DrawRectOutline(TRect(2, 2, 8, 6));
    EXPECT_EQ(s.Mask(KInk).substr(0, 8 * 21),
              Rows({"....................", "....................", "..#######...........", "..#.....#...........",
                    "..#.....#...........", "..#.....#...........", "..#######...........", "...................."}));

    // Circle coverage: 256 minus the fraction of the root, in 1/256.
    struct TCase {
        int32_t iRadius, iI, iCoverage;
    };
    const TCase coverage[] = {{5, 3, 0}, {5, 4, 0}, {10, 1, 13}, {10, 6, 0}, {3, 3, 0}, {300, 100, 40}, {1000, 999, 74}};
    for (const TCase& c : coverage) {
        EXPECT_EQ(CRasterContext::CircleCoverage(c.iRadius, c.iI), c.iCoverage) << c.iRadius << " " << c.iI;
        const double root = std::sqrt(double(c.iRadius) * c.iRadius - double(c.iI) * c.iI);
        // For radius 10 and 1 the root is 9.95; its fraction is 243 of 256, which leaves 13. A
        // whole root, as 4 for radius 5 and 3, leaves 256, which the outer fmod wraps to 0.
        EXPECT_NEAR(c.iCoverage, std::fmod(256 - std::fmod(root, 1.0) * 256, 256), 1.0);
    }

    // Circles: one-pixel rings at their radius, in every octant.
    s.Fill(0);
    rc.SetPenWidth(6);
    rc.DrawCircle(TPoint(9, 9), 7);
    // The circle ignores the width of 6 and leaves the pen at 0, so a thick line drawn afterwards
    // needs SetPenWidth again.
    EXPECT_EQ(rc.PenHalfWidth(), 0);
    const auto pixels = InkPixels(s, KInk);
    EXPECT_GT(pixels.size(), 30u);
    for (const auto& [x, y] : pixels) {
        EXPECT_NEAR(std::hypot(x - 9, y - 9), 7.0, 0.6);
        // Mirroring about column 9 and swapping x with y together reach the eight octants, so a
        // pixel missing in one of them shows up. The swap works because the centre has equal
        // coordinates.
        EXPECT_TRUE(pixels.count({18 - x, y}) && pixels.count({y, x}));
    }
    TSurface s16(30, 30, 16, 0xFFFF);
    ASSERT_EQ(rc.Begin(&s16.Canvas()), 1);
    rc.SetColour16(0x0000);
    rc.DrawCircle(TPoint(15, 15), 10);
    int32_t shaded = 0;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            if (s16.At(x, y) == 0xFFFF) continue;
            EXPECT_NEAR(std::hypot(x - 15, y - 15), 10.0, 1.5) << x << "," << y;
            shaded += s16.At(x, y) != 0x0000;
        }
    }
    // Counts the pixels that are neither paper nor full ink; a ring drawn without anti-aliasing
    // would have none.
    EXPECT_GT(shaded, 20);
}

} // namespace

}  // namespace raster_lines_test
