#include <gtest/gtest.h>

#include "foundation/geometry/ShapeTests.h"

TEST(ShapeTests, PointInPolygonCountsEdgesAsInside) {
    const TPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A U open at the top: the notch (4..6, 5..10) is outside.
    const TPoint u[] = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}};
    const struct { const TPoint* poly; int32_t n; TPoint p; int32_t inside; } cases[] = {
        {square, 4, {0, 0}, 1},   {square, 4, {5, 0}, 1},  {square, 4, {10, 5}, 1}, {square, 4, {5, 5}, 1},
        {square, 4, {11, 5}, 0},  {square, 4, {-1, 5}, 0}, {square, 4, {5, 10}, 1}, {square, 4, {5, 11}, 0},
        {u, 8, {5, 7}, 0},        {u, 8, {5, 3}, 1},       {u, 8, {2, 9}, 1},       {u, 8, {5, 5}, 1},
        {u, 8, {8, 10}, 1},       {u, 8, {5, 10}, 0},
        {square, 0, {5, 5}, 0},
        {square, 2, {10, 0}, 1},  {square, 2, {11, 0}, 0},  // two points: their box, both ends included
    };
    for (const auto& c : cases) EXPECT_EQ(PointInPolygon(c.poly, c.n, c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(ShapeTests, SegmentCrossesRect) {
    const TRect r(0, 0, 10, 10);
    const struct { TPoint a, b; int32_t result; } cases[] = {
        {{5, 5}, {50, 50}, 1},     // an end inside
        {{-5, 5}, {15, 5}, 1},     // straight through
        {{-5, -5}, {15, 15}, 1},   // through the corners
        {{-5, 6}, {6, 17}, 0},     // passes the corner outside
        {{-5, 5}, {-1, 5}, 0},     // short of it
        {{5, -5}, {5, 15}, 1},     // vertical through
        {{20, -5}, {20, 15}, 0},
        {{-10, 20}, {20, -10}, 1},  // diagonal: x + y = 10
        {{-10, 21}, {21, -10}, 1},  // x + y = 11 still touches (10, 1)
        {{-10, 31}, {31, -10}, 0},  // x + y = 21 misses
    };
    for (const auto& c : cases) EXPECT_EQ(SegmentCrossesRect(c.a, c.b, r), c.result) << c.a.x << "," << c.a.y;
    EXPECT_EQ(SegmentCrossesRect(TPoint(5, 5), TPoint(6, 6), TRect(10, 10, 0, 0)), 1);  // normalised
}

TEST(ShapeTests, SegmentsIntersect) {
    const struct { TPoint s1[2], s2[2]; int32_t result; } cases[] = {
        {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, 1},     // cross
        {{{0, 0}, {10, 0}}, {{5, 0}, {5, 10}}, 1},       // T: touches from either side
        {{{0, 0}, {10, 0}}, {{5, 0}, {5, -10}}, 1},
        {{{0, 0}, {10, 10}}, {{5, 5}, {0, 10}}, 1},
        {{{0, 0}, {10, 10}}, {{5, 5}, {10, 0}}, 1},
        {{{0, 0}, {10, 10}}, {{12, 12}, {0, 8}}, 0},     // an end on the line, beyond the segment
        {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, 0},       // parallel apart
        {{{0, 0}, {10, 0}}, {{5, 0}, {20, 0}}, 1},       // collinear overlap
        {{{0, 0}, {10, 10}}, {{10, 10}, {20, 0}}, 1},    // shared end point
        {{{0, 0}, {10, 10}}, {{11, 0}, {20, 5}}, 0},     // boxes apart
        {{{0, 0}, {10, 10}}, {{6, 0}, {10, 3}}, 0},      // boxes overlap, segments do not
        {{{0, 0}, {4, 10}}, {{0, 5}, {10, 4}}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SegmentsIntersect(c.s1, c.s2), c.result) << c.s2[0].x << "," << c.s2[0].y;
        EXPECT_EQ(SegmentsIntersect(c.s2, c.s1), c.result) << "swapped";
    }
}

TEST(ShapeTests, OctagonTests) {
    const TPoint oct[] = {{10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {0, -10}, {7, -7}};
    TRect bounds;
    EXPECT_EQ(BoundsOf8(bounds, oct), TRect(-10, -10, 10, 10));
    const TPoint out[] = {{0, 0}, {20, 0}};
    const TPoint in[] = {{-2, 0}, {2, 0}};
    EXPECT_EQ(SegmentCrossesOctagon(out, oct), 1);
    EXPECT_EQ(SegmentCrossesOctagon(in, oct), 0);
    EXPECT_EQ(OctagonTouchesRect(oct, TRect(5, -2, 15, 2)), 1);
    EXPECT_EQ(OctagonTouchesRect(oct, TRect(-2, -2, 2, 2)), 0);     // wholly inside does not count
    EXPECT_EQ(OctagonTouchesRect(oct, TRect(-50, -50, 50, 50)), 0); // wholly around does not count
    EXPECT_EQ(OctagonTouchesRect(oct, TRect(30, 30, 40, 40)), 0);
}

TEST(ShapeTests, MapIdentity) {
    TMapIdentity a, b;
    for (uint32_t i = 0; i < 6; ++i) a.iWords[i] = b.iWords[i] = 100 + i;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.iWords[5] = 0;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
}
