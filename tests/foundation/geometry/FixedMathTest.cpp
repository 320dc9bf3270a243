#include <gtest/gtest.h>

#include <cmath>

#include "foundation/geometry/FixedMath.h"

TEST(FixedMath, IntegerSquareRootsRoundToNearest) {
    const struct { uint32_t v, root; } cases32[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {16, 4}, {4294967295u, 65536}, {4294836225u, 65535},
    };
    for (const auto& c : cases32) EXPECT_EQ(ISqrt32(c.v), c.root) << c.v;
    const struct { int64_t v; uint32_t root; } cases64[] = {
        {0, 0}, {2, 1}, {7, 3}, {int64_t(1) << 62, 1u << 31}, {INT64_MAX, 3037000500u}, {1000000000000LL, 1000000},
    };
    for (const auto& c : cases64) EXPECT_EQ(ISqrt64(c.v), c.root) << c.v;
    // Around every square of the 32-bit range, where the rounding turns:
    // k*k - 1 (from k = 2) and k*k + k round to k, k*k + k + 1 to k + 1.
    for (uint32_t k = 1; k < 65536; ++k) {
        const uint32_t square = k * k;
        if (k > 1) ASSERT_EQ(ISqrt32(square - 1), k) << square - 1;
        ASSERT_EQ(ISqrt32(square), k) << square;
        ASSERT_EQ(ISqrt32(square + k), k) << square + k;
        ASSERT_EQ(ISqrt32(square + k + 1), k + 1) << square + k + 1;
    }
    // Rounded to nearest everywhere, not only at the listed points.
    for (uint32_t v = 0; v < 100000; v += 7) {
        const double exact = std::sqrt(double(v));
        EXPECT_LE(std::fabs(double(ISqrt32(v)) - exact), 0.5 + 1e-9) << v;
        EXPECT_EQ(ISqrt64(v), ISqrt32(v)) << v;
    }
}

TEST(FixedMath, FixedSineExactValues) {
    const struct { int32_t angle, value; } cases[] = {
        {0, 0}, {8192, 23170}, {16384, 32767}, {49152, -32767}, {65536, 0}, {32768, 0}, {-16384, -32767},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedSin(c.angle), c.value) << c.angle;
    EXPECT_EQ(FixedCos(0), 32767);
    EXPECT_EQ(FixedCos(16384), 0);
    // Only the low 16 bits of the angle count.
    EXPECT_EQ(FixedSin(8192 + 65536 * 3), 23170);
}

TEST(FixedMath, FixedSineFollowsTheSineCurve) {
    for (int32_t a = 0; a < 65536; ++a) {
        const double exact = 32767 * std::sin(a * 2 * M_PI / 65536);
        ASSERT_NEAR(FixedSin(a), exact, 3.0) << a;
        ASSERT_GE(FixedSin(a), -32767);
        ASSERT_LE(FixedSin(a), 32767);
    }
}

TEST(FixedMath, CosineOfLatitude) {
    const struct { int32_t a, b, value; } cases[] = {
        {0, 0, 4095}, {6000000, 6000000, 2048}, {4500000, 4500000, 2896}, {-6000000, -6000000, 2048},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CosLatitude(c.a), c.value) << c.a;
        EXPECT_EQ(CosMeanLatitude(c.a, c.b), c.value) << c.a;
    }
    EXPECT_EQ(CosMeanLatitude(0, 12000000), CosLatitude(6000000));
}

TEST(FixedMath, SeriesSineAndCosine) {
    EXPECT_EQ(Sin(0), 0.0);
    EXPECT_NEAR(Cos(Pi()), -1.0, 1e-9);
    EXPECT_EQ(Pi(), 3.1415926535898);
    for (double x = 0; x <= 10; x += 0.01) {
        ASSERT_NEAR(Sin(x), std::sin(x), 1e-6) << x;
        ASSERT_NEAR(Cos(x - 1.5707963267949), std::cos(x - 1.5707963267949), 1e-6) << x;
    }
    // Negative arguments are reduced by truncation toward zero, so the series
    // runs on remainders up to 3/4 pi and is correspondingly coarser.
    for (double x = -10; x < 0; x += 0.01) ASSERT_NEAR(Sin(x), std::sin(x), 2e-3) << x;
    EXPECT_NE(Sin(-10), -Sin(10));
    EXPECT_NEAR(SinSeries(0.5), std::sin(0.5), 1e-10);
    EXPECT_NEAR(CosSeries(0.5), std::cos(0.5), 1e-9);  // to x^8: the next term is 2.7e-10
}
