#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/geometry/PolygonSplitter.h"
#include "tests/support/Harness.h"

namespace {

using TPolygon = std::vector<TPoint>;

double SignedArea(const TPoint* aPoints, int32_t aCount) {
    double sum = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        const TPoint& a = aPoints[i];
        const TPoint& b = aPoints[(i + 1) % aCount];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum / 2;
}

// Reference: the polygon clipped to the rectangle by Sutherland-Hodgman in
// floating point (correct in area for concave polygons too).
double ClippedArea(const TPolygon& aPolygon, const TRect& aClip) {
    struct P { double x, y; };
    std::vector<P> poly;
    for (const TPoint& p : aPolygon) poly.push_back({double(p.x), double(p.y)});
    for (int32_t edge = 0; edge < 4; ++edge) {
        auto inside = [&](const P& p) {
            switch (edge) {
            case 0: return p.x >= aClip.left;
            case 1: return p.x <= aClip.right;
            case 2: return p.y >= aClip.top;
            default: return p.y <= aClip.bottom;
            }
        };
        auto cut = [&](const P& a, const P& b) {
            if (edge < 2) {
                const double X = edge == 0 ? aClip.left : aClip.right;
                return P{X, a.y + (b.y - a.y) * (X - a.x) / (b.x - a.x)};
            }
            const double Y = edge == 2 ? aClip.top : aClip.bottom;
            return P{a.x + (b.x - a.x) * (Y - a.y) / (b.y - a.y), Y};
        };
        std::vector<P> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const P& cur = poly[i];
            const P& prev = poly[(i + poly.size() - 1) % poly.size()];
            if (inside(cur)) {
                if (!inside(prev)) out.push_back(cut(prev, cur));
                out.push_back(cur);
            } else if (inside(prev)) {
                out.push_back(cut(prev, cur));
            }
        }
        poly = out;
        if (poly.empty()) return 0;
    }
    double sum = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& a = poly[i];
        const P& b = poly[(i + 1) % poly.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

bool InsideEvenOdd(const TPoint* aPoints, int32_t aCount, double aX, double aY) {
    bool inside = false;
    for (int32_t i = 0, j = aCount - 1; i < aCount; j = i++) {
        const TPoint& a = aPoints[i];
        const TPoint& b = aPoints[j];
        if ((a.y > aY) != (b.y > aY) && aX < a.x + (b.x - a.x) * (aY - a.y) / double(b.y - a.y)) inside = !inside;
    }
    return inside;
}

struct TResult {
    int32_t begin = 0;
    std::vector<TPolygon> pieces;
    std::vector<TRect> bounds;
    bool allClosed = true;
};

TResult Split(CPolygonSplitter& aSplitter, const TPolygon& aPolygon, const TRect& aClip) {
    TResult r;
    r.begin = aSplitter.Begin(aClip, aPolygon.data(), int32_t(aPolygon.size()), nullptr, false);
    TPolygonPiece piece;
    while (r.begin && aSplitter.Next(piece)) {
        EXPECT_EQ(piece.iState, 4);
        r.pieces.emplace_back(piece.iPoints, piece.iPoints + piece.iCount);
        r.bounds.push_back(piece.iBounds);
        if (piece.iPoints[0] != piece.iPoints[piece.iCount - 1]) r.allClosed = false;
    }
    return r;
}

// The pieces lie inside the clip rectangle and together cover exactly the
// clipped polygon.
void ExpectCoverage(const TPolygon& aPolygon, const TRect& aClip, const TResult& aResult, double aTolerance) {
    double area = 0;
    for (size_t i = 0; i < aResult.pieces.size(); ++i) {
        const TPolygon& piece = aResult.pieces[i];
        area += SignedArea(piece.data(), int32_t(piece.size()));
        const TRect b = aResult.bounds[i];
        EXPECT_EQ(b, BoundsOfPoints(piece.data(), int32_t(piece.size())));
        EXPECT_TRUE(b.left >= aClip.left && b.right <= aClip.right && b.top >= aClip.top && b.bottom <= aClip.bottom)
            << "piece " << i << " bounds " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    }
    EXPECT_NEAR(area, ClippedArea(aPolygon, aClip), aTolerance);
}

// For polygons on even coordinates with axis-parallel edges: every odd sample
// point inside the clip lies in exactly as many pieces as the polygon holds it.
void ExpectSampleCoverage(const TPolygon& aPolygon, const TRect& aClip, const TResult& aResult) {
    for (int32_t y = aClip.top + 1; y < aClip.bottom; y += 2) {
        for (int32_t x = aClip.left + 1; x < aClip.right; x += 2) {
            const int32_t expected = InsideEvenOdd(aPolygon.data(), int32_t(aPolygon.size()), x, y) ? 1 : 0;
            int32_t found = 0;
            for (const TPolygon& piece : aResult.pieces) found += InsideEvenOdd(piece.data(), int32_t(piece.size()), x, y);
            ASSERT_EQ(found, expected) << "sample " << x << "," << y;
        }
    }
}

TPolygon Scaled(const TPolygon& aPolygon, int32_t aFactor) {
    TPolygon out;
    for (const TPoint& p : aPolygon) out.emplace_back(p.x * aFactor, p.y * aFactor);
    return out;
}

} // namespace

TEST(PolygonSplitter, PolygonWhollyInsideComesBackAsGiven) {
    CPolygonSplitter splitter;
    const TPolygon tri = {{10, 10}, {50, 10}, {30, 40}};
    TPolygonPiece piece;
    ASSERT_EQ(splitter.Begin(TRect(0, 0, 100, 100), tri.data(), 3, nullptr, false), 1);
    ASSERT_EQ(splitter.Next(piece), 1);
    EXPECT_EQ(piece.iPoints, tri.data());
    EXPECT_EQ(piece.iCount, 3);
    EXPECT_EQ(piece.iBounds, TRect(10, 10, 50, 40));
    EXPECT_EQ(splitter.Next(piece), 0);
    // With copy set, the points come from the pool.
    ASSERT_EQ(splitter.Begin(TRect(0, 0, 100, 100), tri.data(), 3, nullptr, true), 1);
    ASSERT_EQ(splitter.Next(piece), 1);
    EXPECT_NE(piece.iPoints, tri.data());
    EXPECT_EQ(TPolygon(piece.iPoints, piece.iPoints + 3), tri);
}

TEST(PolygonSplitter, SquareAroundTheClipBecomesTheClip) {
    CPolygonSplitter splitter;
    const TRect clip(100, 100, 200, 200);
    const TPolygon square = {{50, 50}, {250, 50}, {250, 250}, {50, 250}};
    const TResult r = Split(splitter, square, clip);
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_EQ(r.bounds[0], clip);
    EXPECT_TRUE(r.allClosed);
    EXPECT_DOUBLE_EQ(SignedArea(r.pieces[0].data(), int32_t(r.pieces[0].size())), 100.0 * 100.0);
}

TEST(PolygonSplitter, PolygonOutsideIsRefused) {
    CPolygonSplitter splitter;
    const TPolygon tri = {{300, 300}, {400, 300}, {350, 400}};
    EXPECT_EQ(splitter.Begin(TRect(0, 0, 100, 100), tri.data(), 3, nullptr, false), 0);
    // Touching the clip along an edge is not an overlap either.
    const TPolygon beside = {{100, 0}, {200, 0}, {200, 100}, {100, 100}};
    EXPECT_EQ(splitter.Begin(TRect(0, 0, 100, 100), beside.data(), 4, nullptr, false), 0);
    TPolygonPiece piece;
    EXPECT_EQ(splitter.Next(piece), 0);
}

TEST(PolygonSplitter, CrossingsRoundToNearestFromEitherSide) {
    // The cut of (83, 23)-(16, 56) at x = 79 lies at y = 24.97; the
    // diagonal across the whole 32-bit plane meets x = 10 at y = 10 (its
    // products need more than 64 bits).
    struct TCase {
        TPolygon iPolygon;
        TRect iClip;
        TPoint iCrossing;
    };
    const TCase cases[] = {
        {{{60, 54}, {24, 7}, {83, 23}, {16, 56}}, TRect(0, 0, 79, 59), TPoint(79, 25)},
        {{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}}, TRect(10, 10, 30, 30), TPoint(10, 10)},
    };
    for (const TCase& c : cases) {
        CPolygonSplitter splitter;
        const TResult r = Split(splitter, c.iPolygon, c.iClip);
        ASSERT_EQ(r.pieces.size(), 1u);
        bool found = false;
        for (const TPoint& p : r.pieces[0]) found |= p == c.iCrossing;
        EXPECT_TRUE(found) << c.iCrossing.x << "," << c.iCrossing.y;
    }
}

TEST(PolygonSplitter, UShapeGivesOnePiecePerArm) {
    CPolygonSplitter splitter;
    const TRect clip(0, 0, 100, 100);
    // Closed end at x -50 .. -10, arms reaching into the clip rectangle.
    const TPolygon u = {{-50, 10}, {50, 10}, {50, 30}, {-10, 30}, {-10, 70}, {50, 70}, {50, 90}, {-50, 90}};
    const TResult r = Split(splitter, u, clip);
    ASSERT_EQ(r.pieces.size(), 2u);
    EXPECT_TRUE(r.allClosed);
    std::vector<TRect> bounds = r.bounds;
    if (bounds[0].top > bounds[1].top) std::swap(bounds[0], bounds[1]);
    EXPECT_EQ(bounds[0], TRect(0, 10, 50, 30));
    EXPECT_EQ(bounds[1], TRect(0, 70, 50, 90));
    ExpectCoverage(u, clip, r, 0.0);
}

TEST(PolygonSplitter, ConcavePolygonsAndHoles) {
    struct TCase {
        const char* name;
        TPolygon polygon;
        TRect clip;
    };
    const TCase cases[] = {
        // An E whose three arms cross the right clip edge and whose spine the left.
        {"comb", {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 20}, {30, 20}, {30, 30}, {10, 30}, {10, 40}, {30, 40},
                  {30, 50}, {0, 50}}, {5, -5, 25, 55}},
        // A square with a square hole: a keyhole ring, the hole run the other way
        // round and joined to the outline by a bridge.
        {"hole inside", {{0, 0}, {40, 0}, {40, 40}, {20, 40}, {20, 30}, {30, 30}, {30, 10}, {10, 10}, {10, 30},
                         {20, 30}, {20, 40}, {0, 40}}, {5, 5, 35, 35}},
        // The same with the hole straddling the clip's left and top edges.
        {"hole across edges", {{0, 0}, {40, 0}, {40, 40}, {20, 40}, {20, 30}, {30, 30}, {30, 10}, {10, 10},
                               {10, 30}, {20, 30}, {20, 40}, {0, 40}}, {15, 15, 45, 45}},
        // A staircase crossing two clip edges several times.
        {"stairs", {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {30, 20}, {30, 30}, {40, 30}, {40, 40}, {0, 40}},
         {5, 5, 35, 35}},
        // A spiral-like shape whose crossings share coordinates.
        {"zigzag", {{0, 0}, {40, 0}, {40, 8}, {8, 8}, {8, 16}, {40, 16}, {40, 24}, {8, 24}, {8, 32}, {40, 32},
                    {40, 40}, {0, 40}}, {4, 4, 36, 36}},
    };
    CPolygonSplitter splitter;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPolygon polygon = Scaled(c.polygon, 2);
        const TRect clip(c.clip.left * 2, c.clip.top * 2, c.clip.right * 2, c.clip.bottom * 2);
        const TResult r = Split(splitter, polygon, clip);
        ASSERT_EQ(r.begin, 1);
        EXPECT_FALSE(r.pieces.empty());
        EXPECT_TRUE(r.allClosed);
        ExpectCoverage(polygon, clip, r, 0.0);
        ExpectSampleCoverage(polygon, clip, r);
    }
}

TEST(PolygonSplitter, LargeAndRandomPolygonsGrowThePool) {
    CPolygonSplitter splitter;
    // A circle of 1000 points: the pool must grow beyond its first 256-point
    // steps, and every stacked piece must follow the reallocation.
    TPolygon circle;
    for (int32_t i = 0; i < 1000; ++i) {
        const double a = i * 2 * M_PI / 1000;
        circle.emplace_back(int32_t(std::lround(10000 * std::cos(a))), int32_t(std::lround(10000 * std::sin(a))));
    }
    const TRect clip(-6000, -8000, 7000, 5000);
    TResult r = Split(splitter, circle, clip);
    ASSERT_EQ(r.pieces.size(), 1u);
    ExpectCoverage(circle, clip, r, 4 * 10000.0);

    // Star polygons: concave with many crossings per clip edge.
    std::srand(12345);
    for (int32_t round = 0; round < 20; ++round) {
        TPolygon star;
        const int32_t n = 8 + std::rand() % 40;
        for (int32_t i = 0; i < n; ++i) {
            const double a = i * 2 * M_PI / n;
            const double radius = 2000 + std::rand() % 8000;
            star.emplace_back(int32_t(radius * std::cos(a)), int32_t(radius * std::sin(a)));
        }
        const TRect box(-3000 + std::rand() % 2000, -3000 + std::rand() % 2000, 1000 + std::rand() % 2000,
                        1000 + std::rand() % 2000);
        r = Split(splitter, star, box);
        SCOPED_TRACE(round);
        ExpectCoverage(star, box, r, 8 * 20000.0);
    }
}

TEST(PolygonSplitter, TooManyCrossingsDropThePiece) {
    // A comb with its spine left of the clip and n teeth crossing x = 0.
    auto comb = [](int32_t aTeeth) {
        TPolygon p;
        p.emplace_back(-10, 0);
        for (int32_t t = 0; t < aTeeth; ++t) {
            p.emplace_back(10, 4 * t);
            p.emplace_back(10, 4 * t + 2);
            p.emplace_back(-5, 4 * t + 2);
            p.emplace_back(-5, 4 * t + 4);
        }
        p.emplace_back(-10, 4 * aTeeth);
        return p;
    };
    CPolygonSplitter splitter;
    const TRect clip(0, -100, 100, 1000);
    const TPolygon ok = comb(64);  // 128 crossings
    const TResult r = Split(splitter, ok, clip);
    EXPECT_EQ(r.pieces.size(), 64u);
    ExpectCoverage(ok, clip, r, 0.0);
    const TPolygon tooMany = comb(65);  // 130 crossings
    const TResult dropped = Split(splitter, tooMany, clip);
    EXPECT_EQ(dropped.begin, 1);
    EXPECT_TRUE(dropped.pieces.empty());
}

TEST(PolygonSplitter, PoolMemoryFailures) {
    CPolygonSplitter splitter;
    const TPolygon square = {{50, 50}, {250, 50}, {250, 250}, {50, 250}};
    {
        test::ScopedAllocFailure fail(1);
        EXPECT_EQ(splitter.Begin(TRect(100, 100, 200, 200), square.data(), 4, nullptr, false), 0);
    }
    // With a pool already large enough, nothing more is allocated.
    const TResult r = Split(splitter, square, TRect(100, 100, 200, 200));
    ASSERT_EQ(r.pieces.size(), 1u);
    {
        test::ScopedAllocFailure fail(1, true);
        const TResult again = Split(splitter, square, TRect(100, 100, 200, 200));
        EXPECT_EQ(again.pieces.size(), 1u);
    }
    // A growth failure in the middle of splitting drops pieces, never crashes.
    TPolygon circle;
    for (int32_t i = 0; i < 600; ++i) {
        const double a = i * 2 * M_PI / 600;
        circle.emplace_back(int32_t(10000 * std::cos(a)), int32_t(10000 * std::sin(a)));
    }
    splitter.FreePool();
    for (int32_t nth = 1; nth <= 4; ++nth) {
        test::ScopedAllocFailure fail(nth, true);
        const TResult partial = Split(splitter, circle, TRect(-5000, -5000, 5000, 5000));
        for (const TRect& b : partial.bounds) EXPECT_GE(b.left, -5000);
        splitter.FreePool();
    }
}
