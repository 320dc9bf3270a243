#include <gtest/gtest.h>

#include "foundation/geometry/Headings.h"

TEST(Headings, BearingFromDelta) {
    const struct { int32_t dx, dy, heading; } cases[] = {
        {0, 5, 0}, {5, 0, 90}, {0, -5, 180}, {-5, 0, 270}, {5, 5, 45}, {-5, -5, 225}, {5, -5, 135}, {-5, 5, 315},
        {-1, 1000, 0},      // 360 folds to 0
        {1, 1000, 0}, {100, 173, 30}, {173, 100, 60}, {-173, -100, 240}, {0, 0, KNoHeading},
        {-2147483647 - 1, 1, 270},
    };
    for (const auto& c : cases) EXPECT_EQ(BearingFromDelta(c.dx, c.dy), c.heading) << c.dx << "," << c.dy;
}

TEST(Headings, MapBearingCorrectsLongitudeByLatitude) {
    EXPECT_EQ(MapBearing(TPoint(5, 7), TPoint(5, 7)), 0);
    EXPECT_EQ(MapBearing(TPoint(0, 0), TPoint(0, 100)), 0);
    EXPECT_EQ(MapBearing(TPoint(0, 0), TPoint(100, 0)), 90);
    EXPECT_EQ(MapBearing(TPoint(0, 0), TPoint(100, 100)), 45);
    // At 60 N a degree of longitude is half a degree of latitude.
    EXPECT_EQ(MapBearing(TPoint(0, 6000000), TPoint(100000, 6100000)), 26);
    EXPECT_EQ(MapBearing(TPoint(0, 6000000), TPoint(200000, 6000000 - 100000)), 135);
    // Very long spans are halved until they fit.
    EXPECT_EQ(MapBearing(TPoint(0, 0), TPoint(2000000, 100)), 90);
    EXPECT_EQ(MapBearing(TPoint(0, 0), TPoint(-2000000, -2000000)), 225);
}

TEST(Headings, AngleArithmetic) {
    const struct { int32_t a, b, signedDiff, diff, mean; } cases[] = {
        {10, 350, 20, 20, 0}, {350, 10, -20, 20, 0}, {0, 180, -180 + 360, 180, 90}, {90, 0, 90, 90, 45},
        {0, 90, -90, 90, 45}, {359, 0, -1, 1, 359}, {200, 10, -170, 170, 285},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignedAngleDifference(c.a, c.b), c.signedDiff) << c.a << "," << c.b;
        EXPECT_EQ(AngleDifference(c.a, c.b), c.diff) << c.a << "," << c.b;
        EXPECT_EQ(MeanAngle(c.a, c.b), c.mean) << c.a << "," << c.b;
    }
}

TEST(Headings, PolylineHeadingAt) {
    const TPoint same[] = {{4, 4}, {4, 4}};
    EXPECT_EQ(PolylineHeadingAt(0, nullptr, same, 2, 10), KNoHeading);

    // North 1000 m, a 10 m jog east, north again.
    const TPoint jog[] = {{0, 0}, {0, 900}, {9, 900}, {9, 1800}};
    const int32_t lengths[] = {1000, 10, 1000};
    EXPECT_EQ(PolylineHeadingAt(1, nullptr, jog, 4, 5), 90);         // long enough on its own
    EXPECT_EQ(PolylineHeadingAt(1, nullptr, jog, 4, 100), 6);        // chord (0, 860) - (9, 940)
    EXPECT_EQ(PolylineHeadingAt(1, lengths, jog, 4, 100), 6);
    EXPECT_EQ(PolylineHeadingAt(0, nullptr, jog, 4, 5000), 0);       // runs out: first to last point
    EXPECT_EQ(PolylineHeadingAt(3, nullptr, jog, 4, 10), KNoHeading);  // no segment 3
}

TEST(Headings, PolylineEndBearings) {
    // Short end segments are skipped.
    const TPoint a[] = {{0, 0}, {0, 3}, {0, 900}, {900, 900}, {903, 900}};
    int16_t start = 0, end = 0;
    PolylineEndBearings(a, 5, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 90);
    // A first segment of 6 to 9 m aims at the third point.
    const TPoint b[] = {{0, 0}, {0, 8}, {900, 8}};
    PolylineEndBearings(b, 3, start, end);
    EXPECT_EQ(start, 90);
    EXPECT_EQ(end, 90);
    // A last segment of 6 to 9 m starts from the third point from the end.
    const TPoint c[] = {{0, 0}, {0, 900}, {900, 900}, {907, 900}};
    PolylineEndBearings(c, 4, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, MapBearing(c[1], c[3]));
    EXPECT_EQ(end, 90);
    // All points within 5 m of the first: the target is the last point.
    const TPoint d[] = {{0, 0}, {0, 2}, {0, 4}};
    PolylineEndBearings(d, 3, start, end);
    EXPECT_EQ(start, 0);
}
