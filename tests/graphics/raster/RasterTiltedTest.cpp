// Drawing through the perspective: binding, the derived rectangles, lines
// and areas in the map plane, and the scene flat and in perspective as
// pictures.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterContext.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "view/TiltedProjection.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace raster_tilted_test {

namespace {

using canvastest::TSurface;

constexpr int32_t KLevel = 3;

TEST(RasterPerspective, BindingTakesThePerspectivesRows) {
    TSurface s(480, 272, 8);
    CPerspective perspective;
    ASSERT_EQ(perspective.Init(KLevel), 1);
    perspective.SetScaleParams(1024, 6, 0);
    CRasterContext rc;
    ASSERT_EQ(rc.BeginPerspective(&s.Canvas(), &perspective), 1);
    EXPECT_EQ(perspective.References(), 1);
    EXPECT_EQ(perspective.Width(), 480);
    EXPECT_TRUE(perspective.TablesValid());
    const int32_t horizon = perspective.TopRow(), bottom = perspective.BottomRow();
    EXPECT_EQ(rc.ClipRect(), TRect(0, horizon, 479, bottom));
    rc.SetClipY(0, 10000);
    EXPECT_EQ(rc.ClipRect(), TRect(0, horizon, 479, bottom));
    // The guard is the visible trapezoid's box in plane units, a pixel wider.
    const int32_t left = std::min(perspective.TopLeftX(), perspective.BottomLeftX());
    const int32_t right = std::max(perspective.TopRightX(), perspective.BottomRightX());
    const int32_t m = rc.MaxPenHalfWidth();
    EXPECT_EQ(m, 144);
    EXPECT_EQ(rc.GuardRect(), TRect((left << KLevel) - 1, (perspective.FirstPlaneRow() << KLevel) - 1,
                                    (right << KLevel) + 1, (perspective.LastPlaneRow() << KLevel) + m / 4 + 1));
    EXPECT_EQ(rc.InnerRect().left, ((left + 2) << KLevel) + m + (1 << KLevel) + 1);
    EXPECT_EQ(rc.PlaneWindow(), perspective.PlaneWindow());
    // Binding again keeps the reference; a flat binding gives it back.
    ASSERT_EQ(rc.BeginPerspective(&s.Canvas(), &perspective), 1);
    EXPECT_EQ(perspective.References(), 1);
    ASSERT_EQ(rc.Begin(&s.Canvas()), 1);
    EXPECT_EQ(perspective.References(), 0);
    EXPECT_FALSE(rc.IsPerspective());
    // A perspective that has never been set up cannot be drawn through.
    CPerspective blank;
    EXPECT_EQ(rc.BeginPerspective(&s.Canvas(), &blank), 0);
    EXPECT_EQ(blank.References(), 0);
}

TEST(RasterPerspective, LinesAndAreasLandWhereThePlaneProjects) {
    TSurface s(480, 272, 8, 0);
    CPerspective perspective;
    ASSERT_EQ(perspective.Init(KLevel), 1);
    CRasterContext rc;
    ASSERT_EQ(rc.BeginPerspective(&s.Canvas(), &perspective), 1);
    rc.SetColour(215);
    // A one-pixel line between two plane points ends on their projections.
    const TPoint a(200 << KLevel, 120 << KLevel), b(290 << KLevel, 200 << KLevel);
    ASSERT_EQ(rc.DrawLine(a, b), 1);
    TPoint pa, pb;
    perspective.Project(pa, a);
    perspective.Project(pb, b);
    EXPECT_EQ(s.At(pa.x, pa.y), 215);
    EXPECT_EQ(s.At(pb.x, pb.y), 215);
    // A plane rectangle fills the quadrilateral of its projected corners.
    s.Fill(0);
    const TRect area(170 << KLevel, 100 << KLevel, 310 << KLevel, 220 << KLevel);
    rc.FillRect(area);
    std::vector<TPoint> quad(4);
    perspective.Project(quad[0], TPoint(area.left, area.top));
    perspective.Project(quad[1], TPoint(area.right, area.top));
    perspective.Project(quad[2], TPoint(area.right, area.bottom));
    perspective.Project(quad[3], TPoint(area.left, area.bottom));
    EXPECT_EQ(rastertest::MismatchesAwayFromOutline(s, quad, 0, 1.5), 0);
    // With pre-clipping the same.
    s.Fill(0);
    rc.SetPreClip(1);
    rc.FillRect(area);
    EXPECT_EQ(rastertest::MismatchesAwayFromOutline(s, quad, 0, 1.5), 0);
    rc.SetPreClip(0);
    // A thick line covers its projected middle and nothing above the horizon.
    s.Fill(0);
    rc.SetPenWidth(6);
    rc.DrawLine(TPoint(40 << KLevel, 150 << KLevel), TPoint(440 << KLevel, 150 << KLevel));
    TPoint middle;
    perspective.Project(middle, TPoint(240 << KLevel, 150 << KLevel));
    EXPECT_EQ(s.At(middle.x, middle.y), 215);
    EXPECT_EQ(s.ChangedOutside(TRect(0, perspective.TopRow(), 480, perspective.BottomRow() + 1), 0), 0);
}

TEST(RasterPerspective, NothingLeavesTheMapRowsWhateverThePlanePoints) {
    const int32_t big = INT32_MAX, small = INT32_MIN;
    const TPoint points[] = {TPoint(small, small), TPoint(big, 10), TPoint(0, big), TPoint(-5000, 900),
                             TPoint(2000, -3000), TPoint(1900, 1000), TPoint(big, big), TPoint(100, 100)};
    for (int32_t depth : {8, 16}) {
        const uint16_t background = depth == 16 ? 0x1234 : 3;
        TSurface s(320, 200, depth, background);
        CPerspective perspective;
        ASSERT_EQ(perspective.Init(KLevel), 1);
        CRasterContext rc;
        ASSERT_EQ(rc.BeginPerspective(&s.Canvas(), &perspective), 1);
        rc.SetColour(215);
        for (int32_t width : {0, 3, 12, 100}) {
            for (int32_t mode : {0, 1, 2}) {
                rc.SetPenWidth(width);
                rc.SetThickLineMode(mode);
                rc.SetPenStyle(mode == 1 ? 1 : 0);
                for (const TPoint& p : points) {
                    for (const TPoint& q : points) rc.DrawStyledLine(p, q);
                }
            }
        }
        rc.SetPreClip(1);
        rc.FillPolygon(points, 8);
        rc.SetPreClip(0);
        rc.FillPolygon(points, 8);
        rc.DrawCircle(TPoint(1200, 900), 300);
        rc.DrawCircle(TPoint(big, 0), 300);
        rc.DrawLocationMarker(TPoint(1280, 1600), 1234, 3, 1, 10, 0xFF0000, 0x00FF00);
        EXPECT_EQ(s.ChangedOutside(TRect(0, perspective.TopRow(), 320, perspective.BottomRow() + 1), background), 0);
        EXPECT_GT(s.ChangedOutside(TRect(), background), 0);
    }
}

TEST(RasterPerspective, SceneFlatAndInPerspective) {
    const std::vector<uint8_t> block = rastertest::PatternTexture();
    const CSprite* texture = CSprite::FromBytes(block.data());
    TSurface flat(800, 480, 16, 0xEF5D);
    CRasterContext rc;
    ASSERT_EQ(rc.Begin(&flat.Canvas()), 1);
    rastertest::DrawScene(rc, rastertest::TSceneFrame(), texture);
    EXPECT_TRUE(rastertest::MatchesGolden(flat, "raster_flat.png"));

    TSurface tilted(800, 480, 16, 0x867F);  // the sky above the plane
    CPerspective perspective;
    ASSERT_EQ(perspective.Resize(800, 480, KLevel, 0), 1);
    perspective.SetScaleParams(1024, 6, 1);
    ASSERT_EQ(rc.BeginPerspective(&tilted.Canvas(), &perspective), 1);
    rc.SetColour16(0xEF5D);
    rc.FillRect(rc.PlaneWindow());
    // The scene at half size on the middle of the plane.
    rastertest::TSceneFrame frame;
    frame.iLeft = 200;
    frame.iDen = 2;
    frame.iShift = KLevel;
    rastertest::DrawScene(rc, frame, texture);
    EXPECT_TRUE(rastertest::MatchesGolden(tilted, "raster_tilted.png"));
    rc.End();
}

} // namespace

}  // namespace raster_tilted_test
