// The drawing pass on drawn fixture maps: the phase sequence, the entry
// points of the redraw modes, the delegate's overlay phases, the road pens
// by class as the road phase stores them, areas and one-way arrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/canvas/Canvas.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderDelegate.h"
#include "render/renderer/MapRenderer.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

// A motorway, a main road, streets and a one-way street around a lake and a
// wood, 100 m to a grid step.
const char* const KGrid = R"(
    a-------------b---------c
    |             |
    |   w-----x   |   p---q
    |   |     |   |   |   |
    d   |     |   e   s---r
    |   z-----y   |
    |             |
    f-------------g---------h
)";
const char* const KWays =
    "abc motorway ref=A8\n"
    "adf primary\n"
    "begh residential\n"
    "fg secondary oneway\n"
    "wxyzw water\n"
    "pqrsp forest\n";

class FixtureRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        ASSERT_TRUE(iSession.Open(iMap.OsPath(), iError)) << iError;
        View(16, 0);
    }
    void View(int32_t aScale, int32_t aPerspective, int32_t aWidth = 320, int32_t aHeight = 240) {
        TMapViewRequest request;
        request.iScale = aScale;
        request.iPerspective = aPerspective;
        request.iWidth = aWidth;
        request.iHeight = aHeight;
        ASSERT_TRUE(iSession.SetView(request));
        // Below class 14 the last frame may be reused without labels kept.
        iSession.Options().iMaxNodeClass = 13;
    }
    // The phase each Draw call starts in, single-stepping a whole pass.
    std::vector<int32_t> SingleSteps(int32_t aRedrawMode = 0) {
        CMapRenderer& r = iSession.Renderer();
        std::vector<int32_t> starts;
        EXPECT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, iDelegate,
                              aRedrawMode), 0);
        int32_t phase = -1, progress = -1;
        for (int32_t i = 0; i < 1000; ++i) {
            starts.push_back(r.Phase());
            if (!r.Draw(&phase, &progress, 1)) break;
            EXPECT_EQ(progress, 100);
        }
        EXPECT_EQ(r.Phase(), CMapRenderer::KPhaseComplete);
        return starts;
    }

    test::TFixtureMapData iMap{KGrid, KWays};
    CMapRenderSession iSession;
    CMapRenderDelegate* iDelegate = nullptr;
    std::string iError;
};

// The phases of a flat pass and of a perspective one, one call each; the
// road phase returns after every level. Phase 60 (without borders) goes on
// to the roads and phase 160 (without a delegate) to the labels in the same
// call, and so do 75 and 200.
TEST_F(FixtureRender, SingleStepsFollowThePhaseTable) {
    const int32_t levels = iSession.Options().iFirstDetail;
    ASSERT_GE(levels, 1);
    std::vector<int32_t> flat = {0, 5, 12, 60};
    flat.insert(flat.end(), size_t(levels), 80);
    for (int32_t p : {102, 110, 121, 90, 130, 135, 140, 145, 150, 160, 180, 190, 200, 211, 220}) flat.push_back(p);
    EXPECT_EQ(SingleSteps(), flat);

    View(16, 1);
    const int32_t tiltedLevels = iSession.Options().iFirstDetail;
    std::vector<int32_t> tilted = {0, 5, 12, 60};
    tilted.insert(tilted.end(), size_t(tiltedLevels), 80);
    for (int32_t p : {90, 130, 135, 101, 102, 110, 121, 140, 145, 150, 160, 180, 190, 200, 211, 220})
        tilted.push_back(p);
    EXPECT_EQ(SingleSteps(), tilted);
    // Reusing the last frame: mode 2 from the avoided roads, mode 3 from the
    // final overlays.
    EXPECT_EQ(SingleSteps(2), (std::vector<int32_t>{121, 140, 145, 150, 160, 180, 190, 200, 211, 220}));
    EXPECT_EQ(SingleSteps(3), (std::vector<int32_t>{200, 211, 220}));
    // Flat mode 1 starts after the roads, with the route.
    View(16, 0);
    SingleSteps();
    EXPECT_EQ(SingleSteps(1).front(), 120);
}

TEST_F(FixtureRender, LastFrameIsReusedOnlyWhenItFits) {
    CMapRenderer& r = iSession.Renderer();
    // Never drawn: a full pass.
    EXPECT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 2), 0);
    EXPECT_EQ(r.Phase(), 0);
    r.Abort();
    // Aborted at or before the snapshot: nothing to reuse.
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
    int32_t phase, progress;
    while (r.Phase() != 60) ASSERT_EQ(r.Draw(&phase, &progress, 1), 1);
    EXPECT_EQ(r.Abort(), 60);
    EXPECT_EQ(r.Phase(), CMapRenderer::KPhaseIdle);
    EXPECT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 1), 0);
    EXPECT_EQ(r.Phase(), 0);
    EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    // A completed pass stays complete.
    EXPECT_EQ(r.Abort(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(r.Phase(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(r.Draw(&phase, &progress, 0), 0);
    // Another view identifier, or another target size: a full pass again.
    iSession.Options().iViewId = 7;
    EXPECT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 3), 0);
    EXPECT_EQ(r.Phase(), 0);
    EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    View(16, 0, 200, 100);
    iSession.Options().iViewId = 7;
    iSession.Options().iMaxNodeClass = 14;  // and only then
    EXPECT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 2), 0);
    EXPECT_EQ(r.Phase(), 0);
    iSession.Options().iMaxNodeClass = 13;
    EXPECT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 2), 0);
    EXPECT_EQ(r.Phase(), 0);
    EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 2), 0);
    EXPECT_EQ(r.Phase(), 121);
}

// A new pass while another is among the roads abandons that one: the map
// hears of it, and the new pass starts from the beginning.
TEST_F(FixtureRender, BeginDrawDuringTheRoadsAbandonsThatPass) {
    rendertest::TForwardingSource source(iSession.MapSource());
    ASSERT_TRUE(iSession.UseSource(&source, iError)) << iError;
    View(16, 0);
    CMapRenderer& r = iSession.Renderer();
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
    int32_t phase, progress;
    while (r.Phase() != 80) ASSERT_EQ(r.Draw(&phase, &progress, 1), 1);
    EXPECT_EQ(source.iBegun, 1);
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(source.iAbandoned, 1);
    EXPECT_EQ(r.Phase(), 0);
    while (r.Draw(&phase, &progress, 0)) {
    }
    EXPECT_EQ(source.iBegun, 2);
    EXPECT_EQ(source.iCompleted, 1);
    EXPECT_EQ(source.iAbandoned, 1);
}

// The delegate's overlays: both Begins are asked with the renderer's own
// copy of the options; a Continue loop is cut by the slice and reports the
// delegate's progress, and the next call goes on with it.
TEST_F(FixtureRender, DelegateOverlaysRunInSlices) {
    struct TDelegate : CMapRenderDelegate {
        bool BeginOverlays(CCanvas&, CRasterContext&, const TMapViewOptions& aOptions, const TMapViewport&, CLabelMask*,
                           CPerspective*) override {
            ++iBegins;
            iViewId = aOptions.iViewId;
            return true;
        }
        bool ContinueOverlays(int32_t& aProgress) override {
            aProgress = ++iSteps * 10;
            return iSteps < 5;
        }
        bool BeginFinalOverlays(CCanvas&, CRasterContext& aRaster, const TMapViewOptions&, const TMapViewport&,
                                CLabelMask*, CPerspective*) override {
            ++iFinalBegins;
            aRaster.SetColour(KIndexBlack);
            aRaster.FillRect(TRect(0, 0, 9, 9));
            return false;
        }
        int32_t iBegins = 0, iSteps = 0, iFinalBegins = 0, iViewId = 0;
    } delegate;
    iDelegate = &delegate;
    CMapRenderer& r = iSession.Renderer();
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, &delegate, 0), 0);
    int32_t phase = 0, progress = 0;
    {
        rendertest::TSteppingClock clock(200);  // every reading is a slice later
        while (r.Phase() != 165) ASSERT_EQ(r.Draw(&phase, &progress, 0), 1);
        ASSERT_EQ(r.Draw(&phase, &progress, 0), 1);
        EXPECT_EQ(phase, 165);
        EXPECT_EQ(progress, 10);
        ASSERT_EQ(r.Draw(&phase, &progress, 0), 1);
        EXPECT_EQ(progress, 20);
    }
    while (r.Draw(&phase, &progress, 0)) {
    }
    EXPECT_EQ(delegate.iBegins, 1);
    EXPECT_EQ(delegate.iSteps, 5);
    EXPECT_EQ(delegate.iFinalBegins, 1);
    EXPECT_EQ(delegate.iViewId, iSession.Options().iViewId);
    EXPECT_EQ(iSession.Target().Pixels()[0], 0);  // black drawn by the final overlays
    // Redraw mode 3 asks for the final overlays again, not for the others.
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, &delegate, 3), 0);
    EXPECT_EQ(r.Phase(), 200);
    while (r.Draw(&phase, &progress, 0)) {
    }
    EXPECT_EQ(delegate.iBegins, 1);
    EXPECT_EQ(delegate.iFinalBegins, 2);
}

// The pens the road phase stores for each class: with pre-built layers both
// pens as style indexes, in a direct pass the fill pen as a colour (the
// casing is drawn at once).
TEST_F(FixtureRender, RoadPensByClass) {
    rendertest::TForwardingSource layered(iSession.MapSource());
    layered.iPrebuilt = 1;
    struct TCase {
        int32_t iClassByte;
        uint32_t iFlags;
        int32_t iLayer;
        int32_t iOuterWidth, iOuterColour, iInnerWidth, iInnerColour;  // colours: style indexes
    };
    // Pens at s = 1600 on 320 x 240: 5 6 6 4 4 4 4 (the flat raises).
    const TCase offscreen[] = {
        {0x00, 0, 4, 6, 17, 2, 18},  {0x01, 0, 5, 4, 21, 2, 22}, {0x02, 0x04, 6, 4, 51, 2, 52},
        {0x03, 0, 7, 0, 0, 2, 34},   {0x05, 0, 9, 0, 0, 2, 40},  {0x08, 0, 10, 0, 0, 2, 46},
        {0x05, 0x18, 11, 4, 7, 2, 1},
    };
    CMapRenderer& r = iSession.Renderer();
    auto stored = [&](int32_t aLayer) {
        std::vector<uint16_t> v(size_t(r.RenderCache().ListValues(CMapRenderCache::KGroundGroup, aLayer)));
        r.RenderCache().ReadList(CMapRenderCache::KGroundGroup, aLayer, v.data(), int32_t(v.size()));
        return v;
    };
    auto atTheRoads = [&] {
        ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
        int32_t phase, progress;
        while (r.Phase() != 80) ASSERT_EQ(r.Draw(&phase, &progress, 1), 1);
        r.RenderCache().Reset();
    };
    ASSERT_TRUE(iSession.UseSource(&layered, iError)) << iError;
    View(16, 0);
    atTheRoads();
    ASSERT_EQ(r.OffscreenMode(), 1);
    const TPoint inner[] = {TPoint(100, 100)};
    for (const TCase& c : offscreen) {
        SCOPED_TRACE(testing::Message() << "class byte " << c.iClassByte << " flags " << c.iFlags);
        r.DrawRoadLine(TPoint(50, 50), TPoint(150, 60), inner, 1, nullptr, c.iClassByte, c.iFlags, 0);
        const std::vector<uint16_t> v = stored(c.iLayer);
        ASSERT_GE(v.size(), 3u);
        EXPECT_EQ(v[0], 0xC000 | 3);
        EXPECT_EQ(v[1], uint16_t(c.iOuterWidth << 8 | c.iOuterColour));
        EXPECT_EQ(v[2], uint16_t(c.iInnerWidth << 8 | c.iInnerColour));
        r.RenderCache().Reset();
    }
    r.Abort();
    // Direct: line colour slots instead of styles.
    ASSERT_TRUE(iSession.UseSource(nullptr, iError)) << iError;
    View(16, 0);
    atTheRoads();
    ASSERT_EQ(r.OffscreenMode(), 0);
    const TMapColourScheme& scheme = r.Scheme();
    const struct {
        int32_t iClassByte, iLayer, iInnerWidth, iInnerSlot;
    } direct[] = {{0x00, 4, 2, 10}, {0x01, 5, 2, 14}, {0x02, 6, 2, 15}, {0x04, 8, 2, 25},
                  {0x06, 10, 2, 31}, {0x07, 10, 2, 33}};
    for (const auto& c : direct) {
        SCOPED_TRACE(testing::Message() << "class byte " << c.iClassByte);
        r.DrawRoadLine(TPoint(50, 50), TPoint(150, 60), inner, 1, nullptr, c.iClassByte, 0, 0);
        const std::vector<uint16_t> v = stored(c.iLayer);
        ASSERT_GE(v.size(), 2u);
        EXPECT_EQ(v[0], 0x8000 | 3);
        EXPECT_EQ(v[1], uint16_t(c.iInnerWidth << 8 | scheme.iLineColours[c.iInnerSlot]));
        r.RenderCache().Reset();
    }
    // A highlighted motorway (draw flags 8) of outer width 6 is drawn at its
    // inner width, at once, and stores nothing.
    r.DrawRoadLine(TPoint(50, 50), TPoint(150, 60), inner, 1, nullptr, 0x00, 0, 8);
    EXPECT_EQ(r.RenderCache().StoredValues(), 0);
    r.Abort();
}

// A textured area uses its texture only when the options ask for it: the
// water texture alone textures water and leaves forest plain.
TEST_F(FixtureRender, WaterTextureOnlyTexturesWater) {
    test::TTempFolder folder;
    View(48, 0);
    std::vector<uint16_t> stripes(256 * 256);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 256) % 4 < 2 ? 0x001F : 0xFFFF;
    ASSERT_EQ(SaveBmpFile(Tbuf<512>(folder.Sys("water.bmp").c_str()), stripes.data(), 256, 256, 16), 0);
    std::vector<uint16_t> green(64 * 64, 0x07E0);
    ASSERT_EQ(SaveBmpFile(Tbuf<512>(folder.Sys("forest.bmp").c_str()), green.data(), 64, 64, 16), 0);
    CMapRenderer& r = iSession.Renderer();
    r.SetTextureFolder(folder.Os("").c_str());
    auto count = [&](uint16_t aColour) {
        int32_t n = 0;
        for (int32_t y = 0; y < iSession.Height(); ++y)
            for (int32_t x = 0; x < iSession.Width(); ++x) n += iSession.Pixels()[y * iSession.Width() + x] == aColour;
        return n;
    };
    iSession.Options().iWaterTexture = 1;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_GT(count(0x001F), 50);
    EXPECT_EQ(count(0x07E0), 0);
    EXPECT_GT(count(r.Scheme().iAreaColours[20]), 50);  // the wood in its plain colour
    iSession.Options().iWaterTexture = 0;
    iSession.Options().iAllAreaTextures = 1;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_GT(count(0x07E0), 50);
    // Back to the system's textures folders, which hold none here: plain areas.
    r.SetTextureFolder(nullptr);
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(count(0x07E0), 0);
    EXPECT_EQ(count(0x001F), 0);
}

// One-way arrows are drawn close in only, and not when a line's middle lies
// outside the view.
TEST_F(FixtureRender, OneWayArrowsNeedTheirMiddleInView) {
    View(4, 0, 320, 240);
    CMapRenderer& r = iSession.Renderer();
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
    int32_t phase, progress;
    while (r.Phase() != 80) ASSERT_EQ(r.Draw(&phase, &progress, 1), 1);
    ASSERT_TRUE(r.RenderCache().HasArrowBuffer());
    const int32_t before = r.RenderCache().DeferredArrowCount();
    r.DrawOneWayArrow(TPoint(-400, 100), TPoint(-100, 100), 0, nullptr, 1, 0, 0);
    EXPECT_EQ(r.RenderCache().DeferredArrowCount(), before);
    r.DrawOneWayArrow(TPoint(100, 100), TPoint(200, 100), 0, nullptr, 1, 0, 0);
    EXPECT_EQ(r.RenderCache().DeferredArrowCount(), before + 1);
    // Too short for the arrow: the span is shorter than the arrow.
    r.DrawOneWayArrow(TPoint(100, 150), TPoint(103, 150), 0, nullptr, 1, 0, 0);
    EXPECT_EQ(r.RenderCache().DeferredArrowCount(), before + 1);
    r.Abort();
    EXPECT_EQ(r.ArrowMinLength(), 30 + 5);
}

// A pass shown half-way through the roads shows their fills too.
TEST_F(FixtureRender, FinishDrawFlushesTheFillsOfAnUnfinishedRoadPhase) {
    CMapRenderer& r = iSession.Renderer();
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
    int32_t phase, progress;
    while (r.Phase() != 80) ASSERT_EQ(r.Draw(&phase, &progress, 1), 1);
    const int32_t stored = r.RenderCache().StoredValues();
    ASSERT_GT(stored, 0);
    const std::vector<uint16_t> before = rendertest::Picture(iSession);
    r.FinishDraw();
    EXPECT_NE(rendertest::Picture(iSession), before);
    EXPECT_EQ(r.RenderCache().StoredValues(), stored);  // kept for the rest of the pass
    while (r.Draw(&phase, &progress, 0)) {
    }
    EXPECT_EQ(r.Phase(), CMapRenderer::KPhaseComplete);
}

// An area edge that lies on the edge of its tile gets points every step of
// the tile's grid along its visible part, in its own direction.
TEST_F(FixtureRender, TileEdgesGetPointsAlongTheirVisiblePart) {
    CMapRenderer& r = iSession.Renderer();
    ASSERT_EQ(r.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
    const TPoint c = iSession.Viewport().Centre();
    r.iTile.iRect = TRect(c.x - 400, c.y - 1000, c.x + 1000, c.y + 1000);
    r.iTile.iStep = 16;
    r.iTile.iEnabled = 1;
    const TPoint polygon[4] = {TPoint(c.x - 400, c.y - 200), TPoint(c.x - 400, c.y + 200), TPoint(c.x, c.y + 200),
                               TPoint(c.x, c.y - 200)};
    ASSERT_EQ(r.DensifyTileEdges(polygon, 4), 1);
    const int32_t n = r.iDensified.Count();
    ASSERT_GT(n, 4);
    EXPECT_EQ(r.iDensified[0], polygon[0]);
    EXPECT_EQ(r.iDensified[n - 3], polygon[1]);
    EXPECT_EQ(r.iDensified[n - 1], polygon[3]);
    int32_t previous = polygon[0].y;
    for (int32_t i = 1; i < n - 3; ++i) {
        const TPoint& p = r.iDensified[i];
        EXPECT_EQ(p.x, c.x - 400);
        EXPECT_EQ(p.y % 16, 0);
        EXPECT_GT(p.y, previous);
        previous = p.y;
    }
    EXPECT_NEAR(n - 4, 400 / 16, 1);
    // No edge on the tile: nothing to do.
    r.iTile.iRect = TRect(0, 0, 10, 10);
    EXPECT_EQ(r.DensifyTileEdges(polygon, 4), 0);
    r.Abort();
}

}  // namespace
