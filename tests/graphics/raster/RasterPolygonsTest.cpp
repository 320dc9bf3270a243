// Polygon fills, rectangles, frames and the location marker, compared with
// the even-odd rule worked out independently for every pixel centre.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "foundation/geometry/FixedMath.h"
#include "graphics/canvas/Sprite.h"
#include "foundation/geometry/PolygonClipper.h"
#include "graphics/raster/RasterContext.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace raster_polygons_test {

namespace {

using canvastest::Rows;
using canvastest::TSurface;
using rastertest::InsideEvenOdd;
using rastertest::MismatchesAwayFromOutline;

constexpr uint16_t KInk = 215;

std::vector<TPoint> Star(int32_t aCx, int32_t aCy, int32_t aRadius) {
    std::vector<TPoint> star;
    for (int32_t i = 0; i < 5; ++i) {
        const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back(TPoint(aCx + int32_t(std::lround(aRadius * std::cos(a))),
                              aCy + int32_t(std::lround(aRadius * std::sin(a)))));
    }
    return star;
}

// A simple polygon, clockwise on the screen: points round a centre at
// random radii, by increasing angle.
std::vector<TPoint> RandomSimplePolygon(std::mt19937& aRandom, int32_t aCx, int32_t aCy, int32_t aRadius) {
    std::uniform_int_distribution<int32_t> count(3, 14);
    std::uniform_real_distribution<double> radius(0.3, 1.0);
    const int32_t n = count(aRandom);
    std::vector<TPoint> polygon;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * (i + radius(aRandom) * 0.5) / n;
        const double r = aRadius * radius(aRandom);
        polygon.push_back(TPoint(aCx + int32_t(std::lround(r * std::cos(a))), aCy + int32_t(std::lround(r * std::sin(a)))));
    }
    return polygon;
}

TEST(RasterPolygons, FiveSidedStarLeavesItsCentreEmpty) {
    TSurface s(60, 50, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    const std::vector<TPoint> star = Star(30, 26, 24);
    EXPECT_EQ(rc.FillPolygon(star.data(), 5), 1);
    EXPECT_EQ(s.At(30, 26), 0);  // the central pentagon
    EXPECT_EQ(s.At(30, 10), KInk);
    EXPECT_EQ(s.At(12, 21), KInk);
    EXPECT_EQ(MismatchesAwayFromOutline(s, star, 0, 1.0), 0);
}

TEST(RasterPolygons, ExactFillsFollowTheEvenOddRule) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(0, 79);
    for (int32_t round = 0; round < 60; ++round) {
        // Simple ones reaching beyond the target, and tangled ones inside
        // it (tangled ones cut by the clip: below).
        std::vector<TPoint> polygon = RandomSimplePolygon(random, 40, 30, 45);
        if (round % 2) {
            for (TPoint& p : polygon) p = TPoint(coordinate(random), coordinate(random) * 3 / 4);
        }
        TSurface s(80, 60, 8, 0);
        CRasterContext rc;
        ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
        rc.SetColour(KInk);
        rc.FillPolygon(polygon.data(), int32_t(polygon.size()));
        EXPECT_EQ(MismatchesAwayFromOutline(s, polygon, 0, 1.0), 0) << round;
        // The same with the polygon clipped first.
        s.Fill(0);
        rc.SetPreClip(1);
        rc.FillPolygon(polygon.data(), int32_t(polygon.size()));
        EXPECT_EQ(MismatchesAwayFromOutline(s, polygon, 0, 1.0), 0) << round;
    }
}

TEST(RasterPolygons, AntiAliasedFillsOfClockwiseOutlines) {
    std::mt19937 random(11);
    for (int32_t round = 0; round < 40; ++round) {
        const std::vector<TPoint> polygon = RandomSimplePolygon(random, 40, 30, 28);
        TSurface s(80, 60, 16, 0xFFFF);
        CRasterContext rc;
        ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
        rc.SetColour16(0x0000);
        rc.FillPolygon(polygon.data(), int32_t(polygon.size()));
        int32_t shaded = 0;
        for (int32_t y = 0; y < 60; ++y) {
            for (int32_t x = 0; x < 80; ++x) {
                const double d = rastertest::DistanceToOutline(polygon, x, y);
                const bool inside = InsideEvenOdd(polygon, x, y);
                if (d > 1.5) {
                    EXPECT_EQ(s.At(x, y), inside ? 0x0000 : 0xFFFF) << round << ": " << x << "," << y;
                }
                shaded += s.At(x, y) != 0x0000 && s.At(x, y) != 0xFFFF;
            }
        }
        EXPECT_GT(shaded, 0) << round;
    }
}

TEST(RasterPolygons, PolygonsLeavingTheTargetAreCut) {
    for (int32_t depth : {8, 16}) {
        // Half outside the target, then half outside a smaller clip.
        const uint16_t background = depth == 16 ? 0xFFFF : 0;
        const std::vector<TPoint> polygon = {TPoint(-40, 5), TPoint(30, 10), TPoint(45, 70), TPoint(-20, 35)};
        TSurface s(50, 40, depth, background);
        CRasterContext rc;
        ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
        rc.SetColour(KInk);
        EXPECT_EQ(rc.FillPolygon(polygon.data(), 4), 1);
        EXPECT_EQ(MismatchesAwayFromOutline(s, polygon, background, 1.5), 0);
        EXPECT_NE(s.At(0, 20), background);
        s.Fill(background);
        rc.SetClipRect(TRect(10, 8, 30, 25));
        rc.FillPolygon(polygon.data(), 4);
        EXPECT_EQ(s.ChangedOutside(TRect(10, 8, 31, 26), background), 0);
        EXPECT_NE(s.At(12, 24), background);
        // Wholly outside: nothing.
        const TPoint away[] = {TPoint(100, 100), TPoint(140, 100), TPoint(120, 150)};
        rc.FillPolygon(away, 3);
        EXPECT_EQ(s.ChangedOutside(TRect(10, 8, 31, 26), background), 0);
    }
}

// The oracle: the same polygon on a target large enough to hold it whole
// (moved by an offset), cropped to the target under test. Exact fills on
// 8 bits and anti-aliased fills on 16, with the clip the whole target or a
// smaller rectangle; nothing is drawn outside the clip.
int32_t MismatchesAgainstTheLargerTarget(const std::vector<TPoint>& aPolygon, int32_t aDepth, const TRect* aClip) {
    constexpr int32_t KW = 60, KH = 40, KOffset = 70;  // holds every polygon of the rounds below
    const uint16_t background = aDepth == 16 ? 0xFFFF : 0;
    TSurface large(KW + 2 * KOffset, KH + 2 * KOffset, aDepth, background);
    TSurface small(KW, KH, aDepth, background);
    std::vector<TPoint> moved = aPolygon;
    for (TPoint& p : moved) p = TPoint(p.x + KOffset, p.y + KOffset);
    for (int32_t pass = 0; pass < 2; ++pass) {
        TSurface& target = pass ? small : large;
        CRasterContext rc;
        if (rc.Begin(&target.Canvas()) != 1) return -1;
        if (pass && aClip) rc.SetClipRect(*aClip);
        if (aDepth == 16) rc.SetColour16(0x0000);
        else rc.SetColour(KInk);
        const std::vector<TPoint>& points = pass ? aPolygon : moved;
        rc.FillPolygon(points.data(), int32_t(points.size()));
    }
    const TRect clip = aClip ? *aClip : TRect(0, 0, KW - 1, KH - 1);
    int32_t mismatches = 0;
    for (int32_t y = 0; y < KH; ++y) {
        for (int32_t x = 0; x < KW; ++x) {
            const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
            const uint16_t expected = inside ? large.At(x + KOffset, y + KOffset) : background;
            mismatches += small.At(x, y) != expected;
        }
    }
    return mismatches;
}

TEST(RasterPolygons, PolygonsCutByTheClipFillAsOnALargerTargetCropped) {
    // A pentagram with two corners above the target keeps its centre empty.
    std::vector<TPoint> star = Star(30, 22, 30);
    ASSERT_LT(star[0].y, 0);
    for (int32_t depth : {8, 16}) EXPECT_EQ(MismatchesAgainstTheLargerTarget(star, depth, nullptr), 0) << depth;
    TSurface s(60, 40, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    rc.FillPolygon(star.data(), 5);
    EXPECT_EQ(s.At(30, 22), 0);

    // 2,000 tangled polygons reaching out of the target on every side.
    std::mt19937 random(52);
    std::uniform_int_distribution<int32_t> count(3, 12), x(-60, 120), y(-50, 90), clipSide(0, 2);
    int32_t failed = 0;
    for (int32_t round = 0; round < 2000; ++round) {
        std::vector<TPoint> polygon(size_t(count(random)));
        for (TPoint& p : polygon) p = TPoint(x(random), y(random));
        const TRect inner(clipSide(random) * 5, clipSide(random) * 4, 59 - clipSide(random) * 7, 39 - clipSide(random) * 5);
        const int32_t depth = round % 2 ? 16 : 8;
        const int32_t mismatches = MismatchesAgainstTheLargerTarget(polygon, depth, round % 3 ? nullptr : &inner);
        if (mismatches != 0) {
            ++failed;
            ADD_FAILURE() << "round " << round << ": " << mismatches << " pixels differ";
            if (failed > 5) break;
        }
    }
    EXPECT_EQ(failed, 0);
}

TEST(RasterPolygons, CoordinatesNearThe32BitLimits) {
    const int32_t big = INT32_MAX, small = INT32_MIN;
    const std::vector<std::vector<TPoint>> cases = {
        {TPoint(small, small), TPoint(big, small), TPoint(big, big), TPoint(small, big)},
        {TPoint(small, 10), TPoint(big, 12), TPoint(0, big)},
        {TPoint(big, big), TPoint(big, big - 1), TPoint(big - 1, big)},
        {TPoint(small, small), TPoint(small + 1, small), TPoint(small, small + 1)},
        {TPoint(small, 0), TPoint(big, 0), TPoint(small, 1), TPoint(big, 1), TPoint(small / 2, big)},
        {TPoint(1 << 30, -(1 << 30)), TPoint(20, 20), TPoint(-(1 << 30), 1 << 30)},
    };
    for (int32_t depth : {8, 16}) {
        for (int32_t preClip : {0, 1}) {
            for (size_t k = 0; k < cases.size(); ++k) {
                const uint16_t background = depth == 16 ? 0xFFFF : 0;
                TSurface s(40, 30, depth, background);
                CRasterContext rc;
                ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
                rc.SetClipRect(TRect(2, 3, 35, 25));
                rc.SetPreClip(preClip);
                rc.SetColour(KInk);
                rc.FillPolygon(cases[k].data(), int32_t(cases[k].size()));
                // Pre-clipped map areas are cut to the drawing area, the
                // others to the clip.
                if (!preClip) {
                    EXPECT_EQ(s.ChangedOutside(TRect(2, 3, 36, 26), background), 0) << depth << " " << k;
                }
            }
        }
    }
    // The plane-filling square covers the whole clip.
    TSurface s(40, 30, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    rc.FillPolygon(cases[0].data(), 4);
    EXPECT_EQ(s.ChangedOutside(TRect(), KInk), 0);
}

TEST(RasterPolygons, SmallAndDegeneratePolygons) {
    TSurface s(20, 10, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    const TPoint one[] = {TPoint(3, 3)};
    EXPECT_EQ(rc.FillPolygon(one, 1), 0);
    rc.FillTexturedPolygon(one, 1);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);
    // Two points: the segment walked there and back.
    const TPoint two[] = {TPoint(2, 1), TPoint(12, 6)};
    rc.FillPolygon(two, 2);
    EXPECT_EQ(s.At(2, 1), KInk);
    EXPECT_EQ(s.At(12, 6), KInk);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            if (s.At(x, y) != KInk) continue;
            ++drawn;
            EXPECT_LE(rastertest::DistanceToSegment(two[0], two[1], x, y), 0.75) << x << "," << y;
        }
    }
    EXPECT_GE(drawn, 10);
    // One row: one span from the leftmost to the rightmost point.
    s.Fill(0);
    const TPoint row[] = {TPoint(9, 4), TPoint(3, 4), TPoint(15, 4), TPoint(6, 4)};
    rc.FillPolygon(row, 4);
    EXPECT_EQ(s.Mask(KInk).substr(4 * 21, 20), "...#############....");
    // Repeated points change nothing; a concave notch stays empty.
    const std::vector<TPoint> notch = {TPoint(1, 1), TPoint(18, 1), TPoint(18, 8), TPoint(14, 8), TPoint(10, 3),
                                       TPoint(6, 8), TPoint(1, 8)};
    std::vector<TPoint> repeated;
    for (const TPoint& p : notch) {
        repeated.push_back(p);
        repeated.push_back(p);
    }
    s.Fill(0);
    rc.FillPolygon(notch.data(), int32_t(notch.size()));
    const std::string once = s.Mask(KInk);
    s.Fill(0);
    rc.FillPolygon(repeated.data(), int32_t(repeated.size()));
    EXPECT_EQ(s.Mask(KInk), once);
    EXPECT_EQ(s.At(10, 7), 0);
    EXPECT_EQ(s.At(10, 2), KInk);
    EXPECT_EQ(MismatchesAwayFromOutline(s, notch, 0, 1.0), 0);
}

TEST(RasterPolygons, ManyCrossingsAndShortMemory) {
    // A comb: each row of its teeth crosses 1,200 edges, more than the list
    // holds inline; its back (rows 11 to 29) only the fill reaches.
    std::vector<TPoint> comb = {TPoint(0, 0)};
    for (int32_t t = 0; t < 600; ++t) {
        comb.push_back(TPoint(2 * t + 1, 10));
        comb.push_back(TPoint(2 * t + 2, 0));
    }
    comb.push_back(TPoint(1201, 30));
    comb.push_back(TPoint(0, 30));
    TSurface s(1210, 32, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    rc.FillPolygon(comb.data(), int32_t(comb.size()));
    for (int32_t y = 11; y < 30; ++y) EXPECT_EQ(s.At(600, y), KInk) << y;
    EXPECT_EQ(s.At(600, 5), KInk);  // a peak
    // When the list cannot grow the polygon is not filled, and nothing breaks.
    const int32_t runs = test::ForEachAllocationFailure([&] {
        s.Fill(0);
        rc.End();
        if (!rc.Begin(&s.Canvas())) return true;
        rc.SetColour(KInk);
        rc.FillPolygon(comb.data(), int32_t(comb.size()));
        return s.At(600, 20) != KInk;
    });
    EXPECT_GT(runs, 50);
}

TEST(RasterPolygons, BlendedAndTexturedFills) {
    // With a blend every pixel is blended once: horizontal edges are not
    // drawn before the fill.
    TSurface s(20, 12, 16, 0x0000);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetBlend(0, 50);
    const uint16_t once = uint16_t(rc.GetBlendedColour(215));
    const TPoint box[] = {TPoint(2, 2), TPoint(15, 2), TPoint(15, 9), TPoint(2, 9)};
    rc.FillPolygon(box, 4);
    for (int32_t y = 3; y <= 8; ++y) {
        for (int32_t x = 3; x <= 14; ++x) EXPECT_EQ(s.At(x, y), once) << x << "," << y;
    }
    for (int32_t x = 3; x <= 14; ++x) EXPECT_NE(s.At(x, 2), 0xFFFF);

    // Textured: each pixel takes the texel under it; the key colour lets
    // the background show.
    const std::vector<uint8_t> block = rastertest::PatternTexture();
    const CSprite* texture = CSprite::FromBytes(block.data());
    for (int32_t depth : {16}) {
        TSurface t(40, 30, depth, 0x1234);
        ASSERT_EQ(rc.Begin(&t.Canvas()), 1);
        rc.SetColour16(0x0000);
        rc.SetTexture(texture);
        rc.SetTextureOrigin(TPoint(5, -2));
        const std::vector<TPoint> quad = {TPoint(3, 2), TPoint(36, 5), TPoint(30, 27), TPoint(6, 24)};
        rc.FillTexturedPolygon(quad.data(), 4);
        for (int32_t y = 0; y < 30; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                if (rastertest::DistanceToOutline(quad, x, y) <= 1.5) continue;
                const uint16_t texel = texture->Pixel16((x + 5) % 16, (y + 14) % 16);
                const uint16_t expected = InsideEvenOdd(quad, x, y) && texel != KKey565 ? texel : 0x1234;
                EXPECT_EQ(t.At(x, y), expected) << x << "," << y;
            }
        }
        t.Fill(0x1234);
        rc.FillTexturedRect(TRect(1, 1, 4, 2));
        EXPECT_EQ(t.At(1, 1), texture->Pixel16(6, 15));
        EXPECT_EQ(t.At(0, 1), 0x1234);
        EXPECT_EQ(t.At(5, 1), 0x1234);
    }
}

TEST(RasterPolygons, RectanglesAndFrames) {
    TSurface s(12, 12, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.SetColour(KInk);
    rc.FillRect(TRect(9, 9, 0, 0));
    EXPECT_EQ(s.ChangedOutside(TRect(0, 0, 10, 10), 0), 0);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 100);
    s.Fill(0);
    rc.DrawRectFrame(TRect(0, 0, 10, 10), 2);
    EXPECT_EQ(s.Mask(KInk), Rows({
                                "##########..", "##########..", "##......##..", "##......##..", "##......##..",
                                "##......##..", "##......##..", "##......##..", "##########..", "##########..",
                                "............", "............",
                            }));
    // One pixel wide after clipping: no frame; outside the clip: nothing.
    s.Fill(0);
    rc.SetClipX(0, 3);
    rc.DrawRectFrame(TRect(3, 0, 10, 10), 2);
    rc.FillRect(TRect(6, 6, 9, 9));
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);
}

TEST(RasterPolygons, LocationMarkerHeadings) {
    struct TCase {
        int32_t iHeading;
        double iDegrees;
    };
    const TCase cases[] = {{0, 0}, {9000, 90}, {22500, 225}, {36000 + 4500, 45}};
    for (const TCase& c : cases) {
        TSurface s(61, 61, 16, 0xFFFF);
        CRasterContext rc;
        ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
        const int32_t radius = 16, f = radius * 3 / 2;
        TPoint arrow[4];
        rc.GetArrowPoints(arrow, c.iHeading, 1, radius);
        if (c.iHeading == 0) {
            EXPECT_EQ(arrow[0], TPoint(0, -(f * 4095 / 4096)));
        }
        // The tip lies along the heading, the back corners behind it on
        // either side, the notch on the axis.
        const double a = c.iDegrees * std::numbers::pi / 180;
        EXPECT_NEAR(arrow[0].x, f * std::sin(a), 1.0);
        EXPECT_NEAR(arrow[0].y, -f * std::cos(a), 1.0);
        EXPECT_NEAR(arrow[2].x, -(radius * 2 / 3) * std::sin(a), 1.0);
        EXPECT_NEAR(arrow[1].x + arrow[3].x, -2 * (radius * 4 / 3) * std::sin(a), 2.0);

        rc.DrawLocationMarker(TPoint(30, 30), c.iHeading, 1, 1, radius, 0x2060FF, 0x80C0FF);
        const uint16_t fill = Rgb565(NearestColourIndex(0x20, 0x60, 0xFF));
        const uint16_t second = Rgb565(NearestColourIndex(0x80, 0xC0, 0xFF));
        // Right of the axis lies the lighter half, left of it the darker one.
        const TPoint right(30 + int32_t(std::lround(3 * std::cos(a))), 30 + int32_t(std::lround(3 * std::sin(a))));
        const TPoint left(30 - int32_t(std::lround(3 * std::cos(a))), 30 - int32_t(std::lround(3 * std::sin(a))));
        EXPECT_EQ(s.At(right.x, right.y), second) << c.iHeading;
        EXPECT_EQ(s.At(left.x, left.y), fill) << c.iHeading;
        int32_t ring = 0;
        for (int32_t k = 0; k < 360; k += 10) {
            const double b = k * std::numbers::pi / 180;
            ring += s.At(30 + int32_t(std::lround(radius * std::cos(b))), 30 + int32_t(std::lround(radius * std::sin(b)))) != 0xFFFF;
        }
        EXPECT_GT(ring, 30) << c.iHeading;
    }
    // Negative headings count from 36000 in the geometry, but draw no
    // arrow; the centre (-1, -1) draws no rings.
    CRasterContext geometry;
    TPoint negative[4], positive[4];
    geometry.GetArrowPoints(negative, -100, 1, 16);
    geometry.GetArrowPoints(positive, 35900, 1, 16);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(negative[i], positive[i]);
    TSurface s(30, 30, 8, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    rc.DrawLocationMarker(TPoint(15, 15), -1, 1, 1, 8, 0x0000FF, 0xFF0000);
    EXPECT_EQ(s.At(15, 15), 0);
    EXPECT_NE(s.At(23, 15), 0);
    s.Fill(0);
    rc.DrawLocationMarker(TPoint(-1, -1), 0, 1, 0, 8, 0x0000FF, 0xFF0000);
    EXPECT_EQ(s.ChangedOutside(TRect(), 0), 0);
}

TEST(RasterPolygons, ClipperCutsToTheRectangle) {
    CPolygonClipper clipper;
    ASSERT_NE(clipper.Reserve(4), nullptr);
    EXPECT_EQ(clipper.Capacity(), 4 + 256);
    const TPoint square[] = {TPoint(-10, -10), TPoint(10, -10), TPoint(10, 10), TPoint(-10, 10)};
    std::vector<TPoint> out(size_t(clipper.Capacity()));
    ASSERT_EQ(clipper.Clip(square, 4, out.data(), TPoint(0, 0), TPoint(5, 20)), 4);
    EXPECT_EQ(BoundsOfPoints(out.data(), 4), TRect(0, 0, 5, 10));
    // Diagonal edges cross at rounded points; far coordinates do not overflow.
    const TPoint huge[] = {TPoint(INT32_MIN, 0), TPoint(0, INT32_MIN), TPoint(INT32_MAX, 0), TPoint(0, INT32_MAX)};
    const int32_t n = clipper.Clip(huge, 4, out.data(), TPoint(-100, -100), TPoint(100, 100));
    EXPECT_GE(n, 4);
    EXPECT_EQ(BoundsOfPoints(out.data(), n), TRect(-100, -100, 100, 100));
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(std::abs(out[i].x) == 100 || std::abs(out[i].y) == 100);
    EXPECT_EQ(clipper.Clip(square, 4, out.data(), TPoint(50, 50), TPoint(60, 60)), 0);
    {
        test::ScopedAllocFailure failure(1, true);
        EXPECT_EQ(clipper.Reserve(100000), nullptr);
    }
    EXPECT_EQ(clipper.Clip(square, 4, out.data(), TPoint(0, 0), TPoint(5, 5)), 0);
}

} // namespace

}  // namespace raster_polygons_test
