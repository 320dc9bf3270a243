/*
 * Pins down the integer arithmetic of points, rectangles, unit vectors, line clipping and bounds
 * with small worked values. Tables of cases cover calls that depend only on their arguments, while
 * the other tests change one object step by step, so there each expected value rests on the calls
 * before it. No state passes from one test to another. Much of what is checked is a choice of
 * rounding or of edge: which side of a rectangle is exclusive, and whether a half is cut, floored
 * or rounded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/geometry/Geometry.h"

TEST(Geometry, ExclusiveRectangleTests) {
    const TRect r(0, 0, 10, 10);
    EXPECT_EQ(r.Contains(TPoint(10, 5)), 0);
    EXPECT_EQ(r.Contains(TPoint(0, 0)), 1);
    EXPECT_EQ(r.Contains(TPoint(9, 9)), 1);
    TRect grown = r;
    // Include moves an edge to the coordinate itself, not one past it. So x = 10 changes nothing
    // although Contains refuses it, and y = 12 gives bottom 12, not 13.
    grown.Include(TPoint(10, 5));
    EXPECT_EQ(grown, r);
    grown.Include(TPoint(-3, 12));
    EXPECT_EQ(grown, TRect(-3, 0, 10, 12));

    EXPECT_EQ(TRect(0, 0, 0, 5).IsEmpty(), 1);
    EXPECT_EQ(TRect(0, 0, 0, 5).IsValid(), 1);
    EXPECT_EQ(TRect(5, 0, 0, 5).IsValid(), 0);
    EXPECT_EQ(r.Intersects(TRect(10, 0, 20, 10)), 0);   // touching edges do not intersect
    EXPECT_EQ(r.Intersects(TRect(9, 9, 20, 20)), 1);
    EXPECT_EQ(r.Intersects(TRect(2, 2, 2, 8)), 0);      // an empty rectangle intersects nothing
    EXPECT_EQ(r.ContainsRect(TRect(0, 0, 10, 10)), 1);
    // The second argument is half the side: 3 around x = 12 spans 9 to 15 and reaches below 10,
    // while 2 starts at 10 and misses. The square's own far edge counts, since -4 to 0 touches the
    // left edge and is a hit.
    EXPECT_EQ(r.IntersectsSquare(TPoint(12, 5), 3), 1);
    EXPECT_EQ(r.IntersectsSquare(TPoint(12, 5), 2), 0);   // right is exclusive
    EXPECT_EQ(r.IntersectsSquare(TPoint(-2, 5), 2), 1);   // left is inclusive
    EXPECT_EQ(TRect(-5, -5, 4, 4).Center(), TPoint(0, 0));  // truncation toward zero
}

TEST(Geometry, RectangleArithmetic) {
    TRect r(10, 20, 30, 40);
    r.Grow(2, 3);
    EXPECT_EQ(r, TRect(8, 17, 32, 43));
    r.Shrink(2, 3);
    r.Move(-10, -20);
    EXPECT_EQ(r, TRect(0, 0, 20, 20));
    TRect n(30, 40, 10, 20);
    n.Normalize();
    EXPECT_EQ(n, TRect(10, 20, 30, 40));
    TRect h(-3, 5, 7, 9);
    // Shifting rounds down, so -3 becomes -2, where the truncation used by Center would give -1.
    h.Halve();
    EXPECT_EQ(h, TRect(-2, 2, 3, 4));  // arithmetic shift
    TRect u(0, 0, 5, 5);
    u.Union(TRect(3, -2, 8, 4));
    EXPECT_EQ(u, TRect(0, -2, 8, 5));
    u.Intersect(TRect(1, 1, 20, 20));
    EXPECT_EQ(u, TRect(1, 1, 8, 5));
}

TEST(Geometry, AlignmentAndCentring) {
    const TRect box(0, 0, 100, 50);
    const TPoint size(20, 10);
    // Without flags both axes are centred: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20. Bit 4 is
    // left, 1 right, 0x20 top and 8 bottom. When both bits of an axis are set, left wins over
    // right (5 gives x = 0) and top over bottom (0x28 gives y = 0).
    const struct { uint32_t flags; TPoint at; } cases[] = {
        {0, {40, 20}}, {4, {0, 20}}, {1, {80, 20}}, {5, {0, 20}}, {0x20, {40, 0}}, {8, {40, 40}}, {0x28 | 1, {80, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(box.AlignPosition(size, c.flags), c.at) << c.flags;
    EXPECT_EQ(box.AlignedRect(size, 9), TRect(80, 40, 100, 50));
    TRect r(0, 0, 10, 10);
    box.CentreRect(r);
    EXPECT_EQ(r, TRect(45, 20, 55, 30));
    // Only x changes: the right edge lands at 100 - 5 = 95, and the width of 10 and the y from
    // CentreRect are kept.
    box.AlignRight(r, 5);
    EXPECT_EQ(r, TRect(85, 20, 95, 30));
}

TEST(Geometry, FitInsideKeepsProportionsAndTopLeft) {
    TRect r(10, 10, 110, 110);  // 100 x 100 into 50 x 25: the height limits
    r.FitInside(TPoint(50, 25));
    EXPECT_EQ(r, TRect(10, 10, 35, 35));
    TRect wide(0, 0, 200, 100);  // the width limits
    wide.FitInside(TPoint(50, 50));
    EXPECT_EQ(wide, TRect(0, 0, 50, 25));
    TRect small(0, 0, 10, 10);
    small.FitInside(TPoint(50, 25));  // smaller on both axes: unchanged
    EXPECT_EQ(small, TRect(0, 0, 10, 10));
    TRect tall(0, 0, 100, 100);
    tall.FitInsideRect(TRect(0, 0, 20, 80));
    EXPECT_EQ(tall, TRect(0, 0, 20, 20));
}

TEST(Geometry, SubRectCutsStrips) {
    // Sides 0 to 3 are top, bottom, left and right. The strip is returned and the rectangle keeps
    // the rest, so each row starts from a fresh one. Amount 0 takes half and a negative amount is
    // a percentage, rounded to nearest. An unknown side returns the whole rectangle and cuts
    // nothing.
    const struct { int32_t side, amount; TRect strip, rest; } cases[] = {
        {1, 0, {0, 25, 100, 50}, {0, 0, 100, 25}},
        {0, 0, {0, 0, 100, 25}, {0, 25, 100, 50}},
        {2, -10, {0, 0, 10, 50}, {10, 0, 100, 50}},
        {3, 30, {70, 0, 100, 50}, {0, 0, 70, 50}},
        {3, 0, {50, 0, 100, 50}, {0, 0, 50, 50}},
        {0, -15, {0, 0, 100, 8}, {0, 8, 100, 50}},  // (15 * 50 + 50) / 100 = 8
        {7, 10, {0, 0, 100, 50}, {0, 0, 100, 50}},
    };
    for (const auto& c : cases) {
        TRect r(0, 0, 100, 50);
        EXPECT_EQ(r.SubRect(c.side, c.amount), c.strip) << c.side << "/" << c.amount;
        EXPECT_EQ(r, c.rest) << c.side << "/" << c.amount;
    }
    TRect odd(0, 0, 100, 51);
    // Half of 51 is cut to 25, so the strip is 25 high and the odd row stays in the rest.
    EXPECT_EQ(odd.SubRect(1, 0), TRect(0, 26, 100, 51));
}

TEST(Geometry, UnitVectors) {
    TPoint v;
    // The return value is the length; the direction is stored scaled to 32768. A zero vector has
    // no direction, so it yields length 0 and the positive x axis.
    EXPECT_EQ(v.SetUnitVector(0, 0), 0);
    EXPECT_EQ(v, TPoint(32768, 0));
    EXPECT_EQ(v.SetUnitVector(0, -7), 7);
    EXPECT_EQ(v, TPoint(0, -32768));
    EXPECT_EQ(v.SetUnitVector(-9, 0), 9);
    EXPECT_EQ(v, TPoint(-32768, 0));
    EXPECT_EQ(v.SetUnitVector(3, 4), 5);
    // Components are truncated: 3 * 32768 / 5 = 19660.8 becomes 19660, and 4 * 32768 / 5 = 26214.4
    // becomes 26214.
    EXPECT_EQ(v, TPoint(19660, 26214));
    EXPECT_EQ(v.SetUnitVector(-4000, 3000), 5000);
    EXPECT_NEAR(std::hypot(v.x, v.y), 32768, 2);
    EXPECT_EQ(v.PointAlong(TPoint(100, 100), 5000), TPoint(100 - 4000, 100 + 3000));
    EXPECT_EQ(v.PointAlong(TPoint(7, 8), 0), TPoint(7, 8));
    // Long distances must not overflow.
    v.SetUnitVector(1, 0);
    // The product 32768 * 3000000 is about 98 billion, far beyond 32 bits; a 32-bit product would
    // already overflow at a distance of 65536.
    EXPECT_EQ(v.PointAlong(TPoint(0, 0), 3000000), TPoint(3000000, 0));
}

TEST(Geometry, PointOperations) {
    TPoint p(3, -4);
    EXPECT_EQ(p.Negated(), TPoint(-3, 4));
    EXPECT_EQ(p + TPoint(1, 1), TPoint(4, -3));
    EXPECT_EQ(p - TPoint(1, 1), TPoint(2, -5));
    EXPECT_EQ(TPoint(0, 0).DistanceSquared(p), 25);
    EXPECT_FLOAT_EQ(TPoint(0, 0).Distance(p), 5.0f);
    // 3.5 and -3.5 are both cut toward zero; rounding down would give -4 for y.
    EXPECT_EQ(TPoint(7, -7).Scale(0.5), TPoint(3, -3));
}

TEST(Geometry, LeftHandTrafficBoxes) {
    // x is the longitude and y the latitude, in hundred-thousandths of a degree.
    const struct { TPoint p; int32_t inside; } cases[] = {
        {{0, 5150000}, 1},          // Greenwich at 51.5 degrees (second British Isles box)
        {{190740, 5500000}, 0},     // the maximum longitude of a box is outside
        {{190739, 5500000}, 1},
        {{-1111040, 5188450}, 1},   // the minimum corner is inside
        {{-600000, 5330000}, 1},    // Ireland
        {{14500000, -3300000}, 1},  // Sydney
        {{11417000, 2230000}, 1},   // Hong Kong
        {{17470000, -3680000}, 1},  // Auckland
        {{1850000, -3390000}, 1},   // Cape Town
        {{1451000, 3590000}, 1},    // Malta
        {{230000, 4885000}, 0},     // Paris
        {{-7400000, 4070000}, 0},   // New York
        {{13940000, 3570000}, 0},   // Tokyo: left-hand traffic, but no box
    };
    for (const auto& c : cases) EXPECT_EQ(IsInLeftHandTrafficBox(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Geometry, ClipLineToRectUsesInclusiveEdges) {
    const TRect rect(0, 0, 10, 10);
    struct TCase {
        TPoint a, b;
        int32_t result;
        TPoint ca, cb;
        int32_t flagA, flagB;
    };
    // In the row from (-4, 12) to (12, 4), the left edge gives (2 * 4 * -8 + 16) / 32 = -1.5, cut
    // to -1, so y = 11. The right edge gives (2 * 14 * -8 + 16) / 32 = -6.5, cut to -6, so y = 6.
    const TCase cases[] = {
        {{-10, 5}, {20, 5}, 1, {0, 5}, {10, 5}, 1, 1},
        {{2, 3}, {7, 8}, 1, {2, 3}, {7, 8}, 0, 0},
        {{10, 10}, {0, 0}, 1, {10, 10}, {0, 0}, 0, 0},      // corners lie inside
        {{5, 5}, {5, 20}, 1, {5, 5}, {5, 10}, 0, 1},
        {{-5, -5}, {15, 15}, 1, {0, 0}, {10, 10}, 1, 1},
        {{-10, 0}, {-1, 10}, 0, {-10, 0}, {-1, 10}, 0, 0},   // wholly left
        {{-5, 6}, {6, 17}, 0, {-5, 6}, {6, 17}, 0, 0},       // passes the bottom-left corner outside
        // Left edge first gives y = 11 (outside), so the bottom edge is taken;
        // the rounding term follows the sign of dx, hence 6 rather than 5.
        {{-4, 12}, {12, 4}, 1, {0, 10}, {10, 6}, 1, 1},
        {{11, 0}, {11, 10}, 0, {11, 0}, {11, 10}, 0, 0},
        {{10, -5}, {10, 15}, 1, {10, 0}, {10, 10}, 1, 1},    // along the right edge
    };
    for (const TCase& c : cases) {
        TPoint a = c.a, b = c.b;
        int32_t fa = -1, fb = -1;
        const int32_t result = ClipLineToRect(rect, a, b, fa, fb);
        EXPECT_EQ(result, c.result) << c.a.x << "," << c.a.y;
        // The ends are compared for refused lines too, because those must come back as they were
        // passed in. The flags, which tell whether an end was moved, are checked only for accepted
        // lines.
        EXPECT_EQ(a, c.ca) << c.a.x << "," << c.a.y;
        EXPECT_EQ(b, c.cb) << c.a.x << "," << c.a.y;
        if (result) {
            EXPECT_EQ(fa, c.flagA);
            EXPECT_EQ(fb, c.flagB);
        }
    }
}

TEST(Geometry, ClipLineToRectRoundsAndHandlesLongLines) {
    // Rounded to nearest: y = 0 + (2 * 10 * 7 + 30) / 60 = 2 (2.33 rounds down).
    TPoint a(-10, 0), b(20, 7);
    int32_t fa, fb;
    ASSERT_EQ(ClipLineToRect(TRect(0, 0, 10, 10), a, b, fa, fb), 1);
    EXPECT_EQ(a, TPoint(0, 2));
    EXPECT_EQ(b, TPoint(10, 5));  // 0 + (2 * 20 * 7 + 30) / 60 = 5.17 -> 5
    // Map coordinates far beyond 16384 give the same kind of answer.
    TPoint c(-2000000, 5000000), d(2000000, 5000000);
    ASSERT_EQ(ClipLineToRect(TRect(-100000, 4900000, 100000, 5100000), c, d, fa, fb), 1);
    EXPECT_EQ(c, TPoint(-100000, 5000000));
    EXPECT_EQ(d, TPoint(100000, 5000000));
}

TEST(Geometry, BoundsOfPoints) {
    // With no points the result is inverted, minimum at the largest value and maximum at the
    // smallest, so that any first point replaces all four edges.
    EXPECT_EQ(BoundsOfPoints(nullptr, 0), TRect(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1));
    const TPoint pts[] = {{3, 4}, {-1, 9}, {5, -2}};
    TRect r = BoundsOfPoints(pts, 3);
    // Right and bottom are the largest coordinates themselves, so Contains would refuse the point
    // (5, -2) that set the right edge.
    EXPECT_EQ(r, TRect(-1, -2, 5, 9));
    const TPoint more[] = {{10, 0}};
    ExtendBounds(r, 1, more);
    EXPECT_EQ(r, TRect(-1, -2, 10, 9));
}
