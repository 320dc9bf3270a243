#include <gtest/gtest.h>

#include "foundation/geometry/MapDistance.h"

TEST(MapDistance, ExactDistances) {
    const struct { int32_t x1, y1, x2, y2, metres; } cases[] = {
        {0, 0, 0, 100000, 111111},               // one degree along a meridian
        {0, 0, 100000, 0, 111107},               // one degree along the equator
        {0, 0, 100000, 100000, 157130},
        {0, 5000000, 100000, 5000000, 71421},    // one degree of longitude at 50 N
        {0, 5000000, 0, 5100000, 111111},        // latitude is not scaled
        {0, 0, 1, 1, 1},
        {0, 0, 9, 0, 10},                        // 0.00009 degree is 10 m
        {0, 0, 0, 9, 10},
        {123, 456, 123, 456, 0},
        {0, 6000000, 100000, 6000000, 55562},    // about half as much at 60 N
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapDistance(c.x1, c.y1, c.x2, c.y2), c.metres) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(MapDistance(c.x2, c.y2, c.x1, c.y1), c.metres) << "symmetric";
    }
    // Spans whose squares leave 32 bits take the 64-bit root.
    EXPECT_EQ(MapDistance(0, 0, 0, 8000000), 8888888);
    EXPECT_NEAR(MapDistance(-1000000, -1000000, 1000000, 1000000), 3142600, 200);
    EXPECT_EQ(PlainDistance(TPoint(0, 0), TPoint(3, 4)), 5);
}

TEST(MapDistance, RectangleDistancesUseInclusiveEdges) {
    const TRect r(0, 0, 900, 900);
    EXPECT_EQ(DistanceToRect(TPoint(900, 900), r), 0);
    EXPECT_EQ(DistanceToRect(TPoint(450, 0), r), 0);
    EXPECT_EQ(DistanceToRect(TPoint(450, 909), r), 10);
    EXPECT_EQ(DistanceToRect(TPoint(450, -9), r), 10);
    EXPECT_EQ(DistanceToRect(TPoint(-9, 450), r), 10);
    EXPECT_EQ(DistanceToRect(TPoint(909, 909), r), MapDistance(909, 909, 900, 900));

    EXPECT_EQ(RectDistance(r, TRect(900, 900, 1000, 1000)), 0);         // touching corners
    EXPECT_EQ(RectDistance(r, TRect(100, 100, 200, 200)), 0);
    EXPECT_EQ(RectDistance(r, TRect(909, 0, 1000, 900)), 10);            // beside, y overlapping
    EXPECT_EQ(RectDistance(r, TRect(0, 909, 900, 1000)), 10);            // below, x overlapping
    EXPECT_EQ(RectDistance(r, TRect(0, -100, 900, -9)), 10);             // above
    EXPECT_EQ(RectDistance(r, TRect(909, 909, 1000, 1000)), MapDistance(900, 900, 909, 909));
}

TEST(MapDistance, MinBoxDistanceScansTheRouteBoxes) {
    const TRect boxes[] = {{0, 0, 100, 100}, {1000, 0, 1100, 100}, {2000, 0, 2100, 100}, {3000, 0, 3100, 100}};
    const TRect target(2050, 0, 2060, 10);
    EXPECT_EQ(MinBoxDistance(0, 4, -1, target, boxes), 0);
    // Nodes 0 .. 31 cover boxes 0 and 1 only.
    EXPECT_EQ(MinBoxDistance(0, 4, 31, target, boxes), MapDistance(1100, 0, 2050, 0));
    EXPECT_EQ(MinBoxDistance(-5, 4, 15, target, boxes), MapDistance(100, 0, 2050, 0));
    EXPECT_EQ(MinBoxDistance(64, 4, -1, target, boxes), 2147483647);  // no box examined
}

TEST(MapDistance, SegmentDistances) {
    const TPoint seg[] = {{0, 0}, {10, 0}};
    const struct { TPoint p; int64_t plain; } cases[] = {
        {{5, 3}, 9}, {{5, -4}, 16}, {{13, 4}, 25}, {{-3, 4}, 25}, {{10, 0}, 0}, {{0, 7}, 49},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DistanceToSegment(seg, c.p, 0), c.plain) << c.p.x << "," << c.p.y;
        EXPECT_DOUBLE_EQ(DistanceToSegmentF(c.p, seg, 0), double(c.plain));
    }
    // x differences are scaled by the factor / 4096.
    EXPECT_EQ(DistanceToSegment(seg, TPoint(14, 0), 2048), 4);
    EXPECT_DOUBLE_EQ(DistanceToSegmentF(TPoint(14, 0), seg, 0.5), 4.0);
    const TPoint dot[] = {{5, 5}, {5, 5}};
    EXPECT_EQ(DistanceToSegment(dot, TPoint(8, 9), 0), 25);
    // Long segments halve the intermediate value instead of overflowing.
    const TPoint longSeg[] = {{-3000000, 0}, {3000000, 90}};
    EXPECT_NEAR(double(DistanceToSegment(longSeg, TPoint(0, 900000), 0)), 899955.0 * 899955.0, 3e9);
}

TEST(MapDistance, PolylineDistanceSkipsSeparators) {
    const TPoint line[] = {{0, 0}, {900, 0}, KPolylineSeparator, {0, 900}, {900, 900}};
    int32_t index = -2;
    EXPECT_EQ(DistanceToPolyline(line, 5, TPoint(450, 800), &index), 111);  // 100 units from the second part
    EXPECT_EQ(index, 3);
    EXPECT_EQ(DistanceToPolyline(line, 5, TPoint(450, 90), &index), 100);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(DistanceToPolyline(line, 1, TPoint(0, 0), &index), 2147483647);
    EXPECT_EQ(index, -1);
}

TEST(MapDistance, NearestPointsAndOffsets) {
    const TPoint seg[] = {{0, 0}, {1000, 0}};
    TPoint out;
    EXPECT_EQ(PointToSegment(out, seg, TPoint(500, 300)), TPoint(499, 0));  // truncated projection
    EXPECT_EQ(PointToSegment(out, seg, TPoint(1500, 10)), TPoint(1000, 0));
    EXPECT_EQ(PointToSegment(out, seg, TPoint(-40, 10)), TPoint(0, 0));
    const TPoint dot[] = {{7, 7}, {7, 7}};
    EXPECT_EQ(PointToSegment(out, dot, TPoint(100, 100)), TPoint(7, 7));

    const TPoint line[] = {{0, 0}, {900, 0}, {1800, 0}};  // two segments of 1000 m
    int32_t index = -1, before = 0, after = 0;
    EXPECT_EQ(NearestPointOnPolylineWithOffsets(TPoint(1350, 9), line, 3, &out, &index, &before, &after), 10);
    EXPECT_EQ(out, TPoint(1349, 0));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(before, 1001 + 498 + 1);  // 449 units are 498 m
    EXPECT_EQ(after, 503);              // (1001 + 1001 + 1) - 1500
    EXPECT_EQ(NearestPointOnPolyline(line, out, 3, TPoint(-50, 20), &index), TPoint(0, 0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(NearestPointOnPolylineWithOffsets(TPoint(0, 0), line, 1, &out, &index, nullptr, nullptr), 2147483647);
    EXPECT_EQ(NearestPointOnPolyline(line, out, 1, TPoint(5, 5), nullptr), TPoint(0, 0));
}

TEST(MapDistance, MetresAndLongitudeUnits) {
    EXPECT_EQ(LongitudeToMetres(100000, 0), 111083);
    EXPECT_EQ(LongitudeToMetres(100000, 6000000), 55555);
    EXPECT_EQ(MetresToLongitude(111111, 0), 100024);
    EXPECT_EQ(MetresToLongitude(1000, 6000000), 1800);
}

TEST(MapDistance, PointAlongPolyline) {
    const TPoint line[] = {{0, 0}, {900, 0}, {900, 900}};  // east 1000 m, then north 1000 m
    TPoint out, s0, s1;
    EXPECT_EQ(PointAlongPolyline(out, line, 3, 500, -1, &s0, &s1), 0);
    EXPECT_EQ(out, TPoint(449, 0));
    EXPECT_EQ(s0, line[0]);
    EXPECT_EQ(s1, line[1]);
    // 10 m to the left of travel east is north, to the right south.
    EXPECT_EQ(PointAlongPolyline(out, line, 3, 500, 1, nullptr, nullptr), 0);
    EXPECT_EQ(out, TPoint(449, 9));
    EXPECT_EQ(PointAlongPolyline(out, line, 3, 500, 0, nullptr, nullptr), 0);
    EXPECT_EQ(out, TPoint(449, -9));
    // Travelling north, left is west.
    EXPECT_EQ(PointAlongPolyline(out, line, 3, 1500, 2, &s0, &s1), 1);
    EXPECT_EQ(out, TPoint(891, 448));
    EXPECT_EQ(s0, line[1]);
    // Past the end: the last point on the last segment.
    EXPECT_EQ(PointAlongPolyline(out, line, 3, 5000, -1, nullptr, nullptr), 1);
    EXPECT_EQ(out, line[2]);
}

TEST(MapDistance, BoxesAroundAPoint) {
    TRect r;
    EXPECT_EQ(BoundingBoxAround(r, TPoint(0, 0), 1000), TRect(-900, -900, 900, 900));
    BoundingBoxAround(r, TPoint(0, 8300000), 1000000);
    EXPECT_EQ(r.bottom, 8999999);
    EXPECT_EQ(r.top, 8300000 - 900000);
    BoundingBoxAround(r, TPoint(0, -8300000), 1000000);
    EXPECT_EQ(r.top, -8999999);

    // A sector looking north covers north of the centre only.
    EXPECT_EQ(SectorBounds(45, r, TPoint(0, 0), 0, 1000), TRect(-636, 0, 636, 900));
    // Looking east.
    EXPECT_EQ(SectorBounds(45, r, TPoint(0, 0), 90, 1000), TRect(0, -636, 900, 636));
    // Looking south and west: the pushed coordinates take the far side.
    EXPECT_EQ(SectorBounds(45, r, TPoint(0, 0), 180, 1000), TRect(-636, -900, 636, 0));
    EXPECT_EQ(SectorBounds(45, r, TPoint(0, 0), 270, 1000), TRect(-900, -636, 0, 636));
    // The half angle is clamped to 90 degrees.
    EXPECT_EQ(SectorBounds(120, r, TPoint(0, 0), 0, 1000), SectorBounds(90, r, TPoint(0, 0), 0, 1000));
}
