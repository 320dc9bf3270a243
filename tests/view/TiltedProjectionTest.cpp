// The perspective camera: its tables against the camera geometry worked
// out independently (angles instead of vector projections), the camera
// table by scale, the inverse and shade tables and the fitting search.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/Harness.h"
#include "view/TiltedProjection.h"

namespace {

constexpr int32_t KShift = 3;

// Screen row of a plane row rho (counted from the bottom) for a camera,
// from the angle between the line of sight and the ray to the point.
double IndependentRow(const TPerspectiveCamera& aCamera, int32_t aNear, int32_t aFocal, int32_t aHeight, double aRho) {
    const double theta = aCamera.iPitch * std::numbers::pi / 1800.0;
    const double length = aCamera.iDistance + aNear;
    const double eyeRow = aCamera.iPivotRow - std::sin(theta) * length;
    const double eyeHeight = std::cos(theta) * length;
    const double rayAngle = std::atan2(aRho - eyeRow, eyeHeight);  // from the vertical
    const double offset = std::tan(rayAngle - theta) * aNear * 240.0 / aFocal;
    return (120.0 - offset + aCamera.iRowOffset) * aHeight / 240.0;
}

// The plane y (sub-pixel units, from the top) of whole plane row rho from the bottom.
int32_t PlaneY(int32_t aRho) { return ((CPerspective::KPlaneRows - aRho) << KShift) - 1; }

TEST(Perspective, TablesFollowTheCameraGeometry) {
    struct TCase {
        int32_t iWidth, iHeight, iScale;  // scale at zoom level 6; 0 keeps the default camera
    };
    const TCase cases[] = {{800, 480, 0}, {480, 272, 64}, {800, 480, 300}, {320, 240, 1000}, {480, 272, 4000}};
    for (const TCase& c : cases) {
        CPerspective p;
        ASSERT_EQ(p.Resize(c.iWidth, c.iHeight, KShift, 0), 1);
        if (c.iScale) p.SetScaleParams(c.iScale, 6, 0);
        p.BuildTables();
        ASSERT_TRUE(p.TablesValid());
        const TPerspectiveCamera camera = p.Camera();
        for (int32_t rho = -40; rho < 280; rho += 7) {
            int32_t row = 0, factor = 0;
            p.ProjectRow(row, factor, PlaneY(rho));
            const double expected = IndependentRow(camera, 50, 20, c.iHeight, rho);
            if (std::abs(expected) > 4 * c.iHeight) continue;  // far above the screen: only its order matters
            EXPECT_NEAR(row, expected, 1.0) << "scale " << c.iScale << " rho " << rho;
        }
        // The pivot row lands (120 + row offset) x height / 240 rows down.
        int32_t row = 0, factor = 0;
        p.ProjectRow(row, factor, PlaneY(camera.iPivotRow));
        EXPECT_EQ(row, (120 + camera.iRowOffset) * c.iHeight / 240) << c.iScale;
        // The centre line stays in the middle of the screen on every row,
        // and the nearer a row, the larger its magnification.
        int32_t previousFactor = 0;
        for (int32_t y = -40 << KShift; y < 280 << KShift; y += 5) {
            TPoint screen;
            p.Project(screen, TPoint((c.iWidth << KShift) / 2, y));
            ASSERT_EQ(screen.x, c.iWidth / 2) << y;
            p.ProjectRow(row, factor, y);
            ASSERT_GE(factor, previousFactor) << y;
            previousFactor = factor;
        }
    }
}

TEST(Perspective, PivotRowOfEveryCamera) {
    // The fixed cameras of the junction view and a spread of scales.
    for (int32_t height : {240, 272, 480}) {
        for (int32_t variant = 0; variant < 6; ++variant) {
            CPerspective p;
            ASSERT_EQ(p.Resize(352, height, KShift, 0), 1);
            if (variant < 2) p.SetFixedCamera(5, variant);
            else p.SetScaleParams(40 << (2 * variant), 6, 0);
            p.BuildTables();
            const TPerspectiveCamera camera = p.Camera();
            int32_t row = 0, factor = 0;
            p.EvaluateRow(row, factor, PlaneY(camera.iPivotRow) + (CPerspective::KMarginRows << KShift));
            EXPECT_EQ(row, (120 + camera.iRowOffset) * height / 240) << height << " " << variant;
            TPoint screen;
            p.Project(screen, TPoint(0, PlaneY(camera.iPivotRow)));
            EXPECT_EQ(screen.y, row);
        }
    }
}

TEST(Perspective, CameraByScale) {
    struct TCase {
        int32_t iScale;
        TPerspectiveCamera iCamera;
    };
    const TCase cases[] = {
        {-5, {750, 104, 145, -52}},  {0, {750, 104, 145, -52}},    {8, {750, 104, 145, -52}},
        {16, {770, 118, 145, -78}},  {48, {840, 177, 172, -89}},   {96, {840, 248, 268, -90}},
        {100, {840, 248, 268, -90}}, {107, {840, 248, 268, -90}},  {108, {840, 255, 280, -86}},
        {163, {840, 255, 280, -86}}, {164, {840, 262, 292, -82}},  {247, {840, 262, 292, -82}},
        {248, {840, 269, 304, -76}}, {371, {840, 269, 304, -76}},  {372, {840, 279, 316, -78}},
        {100000, {840, 279, 316, -78}}, {INT32_MAX, {840, 279, 316, -78}},
    };
    for (const TCase& c : cases) {
        const TPerspectiveCamera got = CPerspective::SelectCamera(c.iScale);
        EXPECT_EQ(got.iPitch, c.iCamera.iPitch) << c.iScale;
        EXPECT_EQ(got.iPivotRow, c.iCamera.iPivotRow) << c.iScale;
        EXPECT_EQ(got.iDistance, c.iCamera.iDistance) << c.iScale;
        EXPECT_EQ(got.iRowOffset, c.iCamera.iRowOffset) << c.iScale;
    }
    // Zooming out raises the camera and flattens the angle, step by step.
    TPerspectiveCamera previous = CPerspective::SelectCamera(0);
    for (int32_t a = 1; a < 108; ++a) {
        const TPerspectiveCamera camera = CPerspective::SelectCamera(a);
        EXPECT_GE(camera.iPitch, previous.iPitch) << a;
        EXPECT_GE(camera.iPivotRow, previous.iPivotRow) << a;
        EXPECT_GE(camera.iDistance, previous.iDistance) << a;
        if (a >= 16 && a <= 27) {
            EXPECT_TRUE(camera.iRowOffset == -78 || camera.iRowOffset == -79) << a;
        }
        previous = camera;
    }
}

TEST(Perspective, ScaleParamsChooseTheCameraAndInvalidate) {
    CPerspective p;
    ASSERT_EQ(p.Resize(480, 272, KShift, 1), 1);
    EXPECT_TRUE(p.TablesValid());
    p.SetScaleParams(432, 6, 0);  // 108 in 1/16 units: far row 1
    EXPECT_FALSE(p.TablesValid());
    EXPECT_EQ(p.Camera().iPivotRow, 255);
    EXPECT_EQ(p.EffectiveScale(), 27);
    p.BuildTables();
    EXPECT_TRUE(p.TablesValid());
    // Another scale with the same camera keeps the tables.
    p.SetScaleParams(436, 6, 0);
    EXPECT_TRUE(p.TablesValid());
    // Zoom levels below 4 shift the other way.
    p.SetScaleParams(27, 2, 1);
    EXPECT_EQ(p.Camera().iPivotRow, 255);
    EXPECT_EQ(p.EffectiveScale(), 27);
}

TEST(Perspective, InverseRowsAndScreenToPlane) {
    CPerspective p;
    ASSERT_EQ(p.Resize(800, 480, KShift, 1), 1);
    const int32_t top = p.TopRow(), bottom = p.BottomRow();
    ASSERT_GT(top, 0);  // the default camera shows sky above the plane
    ASSERT_LE(bottom, 479);
    TPoint plane(5, 5);
    p.ScreenToPlane(plane, TPoint(400, top - 1));
    EXPECT_EQ(plane, TPoint(-1, -1));
    EXPECT_EQ(p.PlaneRowOfScreenRow(top - 1), -1);
    plane = TPoint(5, 5);
    p.ScreenToPlane(plane, TPoint(400, 480));
    EXPECT_EQ(plane.x, -1);
    EXPECT_EQ(p.PlaneRowOfScreenRow(-1), -1);

    int32_t previous = -1;
    for (int32_t r = top; r <= bottom; ++r) {
        const int32_t v = p.PlaneRowOfScreenRow(r);
        ASSERT_GE(v, previous) << r;  // nearer rows further down
        previous = v;
        // There and back again: within a pixel or two (the plane row is the
        // nearest one on that screen row).
        for (int32_t x : {0, 123, 400, 799}) {
            p.ScreenToPlaneShifted(plane, TPoint(x, r));
            TPoint screen;
            p.Project(screen, plane);
            EXPECT_NEAR(screen.x, x, 2) << r;
            EXPECT_LE(screen.y, r);
            EXPECT_GE(screen.y, r - 8);
        }
    }
    EXPECT_EQ(p.FirstPlaneRow(), p.PlaneRowOfScreenRow(top));
    EXPECT_EQ(p.LastPlaneRow(), p.PlaneRowOfScreenRow(bottom) + 1);
}

TEST(Perspective, VisibleRegionReachesTheScreenEdges) {
    for (int32_t scale : {0, 200, 3000}) {
        CPerspective p;
        ASSERT_EQ(p.Resize(480, 272, KShift, 0), 1);
        if (scale) p.SetScaleParams(scale, 6, 0);
        p.BuildTables();
        const TRect window = p.PlaneWindow();
        TPoint left, right, beyondLeft, beyondRight;
        p.Project(left, TPoint(window.left, window.top));
        p.Project(right, TPoint(window.right, window.top));
        p.Project(beyondLeft, TPoint(window.left - 1, window.top));
        p.Project(beyondRight, TPoint(window.right + 1, window.top));
        EXPECT_GE(left.x, 0);
        EXPECT_LT(beyondLeft.x, 0);
        EXPECT_LT(right.x, 480);
        EXPECT_GE(beyondRight.x, 480);
        EXPECT_GE(left.y, p.TopRow());
        TPoint nearest;
        p.Project(nearest, TPoint(window.left, window.bottom));
        EXPECT_LE(nearest.y, p.BottomRow());
        // The trapezoid is the window's region a pixel wider, in whole pixels.
        TPoint corners[4];
        p.GetVisibleTrapezoid(corners);
        EXPECT_EQ(corners[0], TPoint(p.TopLeftX() - 1, p.FirstPlaneRow() - 1));
        EXPECT_EQ(corners[2], TPoint(p.BottomRightX() + 1, p.LastPlaneRow() + 1));
        EXPECT_LE(corners[0].x, window.left >> KShift);
        EXPECT_GE(corners[1].x, window.right >> KShift);
        // The near edge is narrower than the far one.
        EXPECT_GT(p.BottomLeftX(), p.TopLeftX());
        EXPECT_LT(p.BottomRightX(), p.TopRightX());
    }
}

TEST(Perspective, ShadeLevelsGrowWithDistance) {
    for (int32_t scale : {64, 3200}) {
        CPerspective p;
        ASSERT_EQ(p.Resize(480, 272, KShift, 0), 1);
        p.SetScaleParams(scale, 6, 1);
        p.BuildShadeTable();
        const uint8_t* shade = p.ShadeTable();
        ASSERT_NE(shade, nullptr);
        const int32_t top = p.TopRow(), bottom = p.BottomRow();
        EXPECT_EQ(shade[bottom], 0);
        for (int32_t r = bottom + 1; r < 272; ++r) EXPECT_EQ(shade[r], 0);
        for (int32_t r = top; r < bottom; ++r) {
            EXPECT_GE(shade[r], shade[r + 1]) << r;
            EXPECT_LE(shade[r], 31);
        }
        for (int32_t r = 0; r < top; ++r) EXPECT_EQ(shade[r], shade[top]);
        const int32_t k = p.EffectiveScale();
        const int32_t divisor = k < 25 ? 60 : 2 * k + 12;
        const int32_t span = p.PlaneRowOfScreenRow(bottom) - p.PlaneRowOfScreenRow(top);
        EXPECT_EQ(shade[top], std::min(31, span * k / 4 / divisor));
        // A camera change invalidates the shading.
        p.SetScaleParams(scale == 64 ? 512 : 64, 6, 1);
        EXPECT_EQ(p.ShadeTable(), nullptr);
    }
}

TEST(Perspective, FittingScale) {
    CPerspective p;
    ASSERT_EQ(p.Resize(480, 272, KShift, 0), 1);
    p.SetScaleParams(1024, 6, 1);
    TPoint anchor;
    p.GetAnchorPoint(anchor, 1);
    EXPECT_EQ(anchor, TPoint(240 << KShift, 210 << KShift));
    p.GetAnchorPoint(anchor, 0);
    EXPECT_EQ(anchor.y, 220 << KShift);
    // low = high: 4 x low at the caller's zoom level, without a search.
    EXPECT_EQ(p.FindFittingScale(100, 100, anchor, 7, 7), 7 * 4 << 2);
    // A point far ahead needs a larger scale than one close by, and the
    // result fits while one unit less does not.
    const int32_t nearScale = p.FindFittingScale(0, 400, anchor, 1, 2000);
    const int32_t farScale = p.FindFittingScale(0, 4000, anchor, 1, 2000);
    EXPECT_GT(farScale, nearScale);
    EXPECT_EQ(p.FindFittingScale(0, 4000, anchor, 1, farScale >> 4), farScale);
    EXPECT_GT(p.FindFittingScale(0, 4000, anchor, 1, (farScale >> 4) - 1), 0);
    EXPECT_GE(p.FitCache(0), -1);
}

TEST(Perspective, RefusedSizesAndShortMemory) {
    CPerspective p;
    EXPECT_EQ(p.Resize(0, 272, KShift, 1), 0);
    EXPECT_EQ(p.Resize(480, 272, 40, 1), 0);
    EXPECT_EQ(p.Resize(480, 100000, KShift, 1), 0);
    int32_t runs = test::ForEachAllocationFailure([&] {
        CPerspective q;
        if (!q.Resize(480, 272, KShift, 1)) {
            // Without tables nothing is built, and projecting still answers.
            q.BuildTables();
            EXPECT_FALSE(q.TablesValid());
            TPoint screen;
            q.Project(screen, TPoint(100, 100));
            return true;
        }
        return false;
    });
    EXPECT_GT(runs, 1);
    // Huge plane points project without overflow.
    ASSERT_EQ(p.Resize(480, 272, KShift, 1), 1);
    TPoint screen;
    for (const TPoint& plane : {TPoint(INT32_MAX, INT32_MAX), TPoint(INT32_MIN, INT32_MIN), TPoint(INT32_MIN, 800)}) {
        p.Project(screen, plane);
        int32_t row = 0, factor = 0;
        p.ProjectRow(row, factor, plane.y);
        EXPECT_EQ(screen.y, row);
    }
}

} // namespace
