// The drawing pass on the compiled demo map: pictures at several scales and
// rotations, flat and in perspective, compared with reviewed golden images,
// and the invariants of the pass (time slices, abort and restart, redraw of
// the overlays only, running out of memory).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/horizon/HorizonShader.h"
#include "view/TiltedProjection.h"
#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "render/renderer/MapRenderer.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

// The Port Hercule and the Rock, where Monaco's streets are densest.
const TPoint KCentre(742400, 4373700);

class MonacoRender : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iSession.Open(NAV_DEMO_MAP_DIR, iError)) << iError; }

    void View(int32_t aScale, int32_t aRotation, int32_t aPerspective, int32_t aWidth = 480, int32_t aHeight = 272) {
        TMapViewRequest request;
        request.iCentre = KCentre;
        request.iScale = aScale;
        request.iRotation = aRotation;
        request.iPerspective = aPerspective;
        request.iWidth = aWidth;
        request.iHeight = aHeight;
        ASSERT_TRUE(iSession.SetView(request));
    }
    std::vector<uint16_t> Full() {
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        return rendertest::Picture(iSession);
    }
    uint16_t At(int32_t aX, int32_t aY) const { return iSession.Pixels()[aY * iSession.Width() + aX]; }

    CMapRenderSession iSession;
    std::string iError;
};

struct TGoldenView {
    const char* iName;
    int32_t iScale, iRotation, iPerspective;
};
const TGoldenView KGoldenViews[] = {
    {"monaco_flat_4.png", 4, 0, 0},       {"monaco_flat_16.png", 16, 0, 0},
    {"monaco_flat_64.png", 64, 0, 0},     {"monaco_flat_16_r45.png", 16, 4500, 0},
    {"monaco_flat_256.png", 256, 0, 0},   {"monaco_flat_1024.png", 1024, 0, 0},
    {"monaco_3d_16.png", 16, 0, 1},       {"monaco_3d_8_r90.png", 8, 9000, 1},
    {"monaco_3d_32_r180.png", 32, 18000, 1},
};

TEST_F(MonacoRender, ViewsMatchTheirGoldenImages) {
    for (const TGoldenView& view : KGoldenViews) {
        SCOPED_TRACE(view.iName);
        View(view.iScale, view.iRotation, view.iPerspective);
        Full();
        canvastest::TSurface surface(iSession.Width(), iSession.Height(), 16);
        rendertest::CopyPicture(iSession, surface);
        EXPECT_TRUE(rastertest::MatchesGolden(surface, std::string("render/") + view.iName));
    }
}

// Colours that follow from the default scheme alone: the background is the
// palette's nearest colour to (192, 255, 192), the sea is area kind 1's
// RGB565 exactly, and a motorway-class road is filled in line colour 14.
TEST_F(MonacoRender, PixelsTakeTheSchemesColours) {
    View(16, 0, 0);
    Full();
    CPalette palette;
    const uint16_t background = palette.Colour565(NearestColourIndex(192, 255, 192));
    const uint16_t sea = 0xAD5F;
    int32_t backgroundPixels = 0, seaPixels = 0;
    for (int32_t y = 0; y < iSession.Height(); ++y) {
        for (int32_t x = 0; x < iSession.Width(); ++x) {
            backgroundPixels += At(x, y) == background;
            seaPixels += At(x, y) == sea;
        }
    }
    const int32_t total = iSession.Width() * iSession.Height();
    EXPECT_GT(backgroundPixels, total / 10);
    EXPECT_GT(seaPixels, total / 10);
    // The open sea at the right edge of the view.
    EXPECT_EQ(At(iSession.Width() - 2, iSession.Height() / 2), sea);
}

// A perspective view is shaded as the map screens shade it: above the
// horizon the sky is a gradient, the map fades towards the fog colour row by
// row with the perspective's levels, and the nearest rows stay as drawn.
TEST_F(MonacoRender, PerspectiveViewsAreShadedTowardsTheHorizon) {
    View(16, 0, 1);
    Full();
    const CCanvas& target = iSession.Target();
    const uint16_t* drawn = reinterpret_cast<const uint16_t*>(const_cast<CCanvas&>(target).Pixels());
    const uint16_t* shaded = iSession.Pixels();
    ASSERT_NE(drawn, shaded);
    const int32_t w = iSession.Width(), h = iSession.Height();
    const int32_t horizon = iSession.Perspective().TopRow();
    ASSERT_GT(horizon, 10);
    const CHorizonShader& shader = iSession.HorizonShader();
    const uint8_t* levels = iSession.Perspective().ShadeTable();
    ASSERT_NE(levels, nullptr);
    const uint16_t sky = Rgb565(shader.SkyIndex());
    int32_t skyPixels = 0;
    for (int32_t y = 0; y < horizon; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (drawn[y * w + x] != sky) continue;
            ++skyPixels;
            EXPECT_EQ(shaded[y * w + x], uint16_t(shader.SkyGradient()[std::min(horizon - y, 99)])) << x << "," << y;
        }
    }
    EXPECT_GT(skyPixels, w * (horizon - 3) / 2);
    EXPECT_NE(shaded[0], shaded[(horizon - 4) * w]);  // graded, darker and bluer upwards
    // The nearest row is the renderer's picture; a far one is faded.
    EXPECT_EQ(levels[h - 1], 0);
    EXPECT_EQ(std::memcmp(shaded + (h - 1) * w, drawn + (h - 1) * w, size_t(w) * 2), 0);
    const int32_t far = horizon + 2;
    ASSERT_GT(levels[far], 4);
    const uint16_t fog = Rgb565(shader.FogIndex());
    int32_t changed = 0, nearer = 0;
    for (int32_t x = 0; x < w; ++x) {
        const uint16_t a = drawn[far * w + x], b = shaded[far * w + x];
        if (a == fog) continue;
        changed += a != b;
        auto distance = [&](uint16_t p) {
            return std::abs(Red8(p) - Red8(fog)) + std::abs(Green8(p) - Green8(fog)) + std::abs(Blue8(p) - Blue8(fog));
        };
        nearer += distance(b) <= distance(a);
    }
    EXPECT_GT(changed, w / 2);
    EXPECT_EQ(nearer, w - std::count(drawn + far * w, drawn + (far + 1) * w, fog));
}

// A pass whose every slice runs out at once draws the same picture as one
// that never runs out, and takes many calls.
TEST_F(MonacoRender, SlicedPassesDrawTheSamePicture) {
    for (int32_t perspective : {0, 1}) {
        SCOPED_TRACE(perspective);
        View(16, 0, perspective);
        const std::vector<uint16_t> whole = Full();
        int32_t calls = 0;
        {
            rendertest::TSteppingClock clock(200);
            EXPECT_EQ(iSession.Render(0, &calls), CMapRenderer::KPhaseComplete);
        }
        EXPECT_GT(calls, 20);
        EXPECT_EQ(rendertest::Picture(iSession), whole);
    }
}

// A view moving along, as the driving view's does, reads most of each
// frame's lines, nodes and faces from what the frames before decoded: every
// frame is the picture a map opened afresh draws, flat and in perspective,
// near and far out, with a route (its walk node by node) and without.
TEST_F(MonacoRender, AMovingViewDrawsWhatAFreshMapDraws) {
    struct TCase {
        int32_t iScale, iPerspective;
        bool iRoute;
    };
    const TPoint from(741800, 4373300), to(742900, 4374200);
    for (const TCase c : {TCase{512, 0, false}, TCase{16, 0, true}, TCase{128, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.iScale << " perspective " << c.iPerspective);
        CMapRenderSession moving;
        ASSERT_TRUE(moving.Open(NAV_DEMO_MAP_DIR, iError)) << iError;
        if (c.iRoute) ASSERT_TRUE(moving.PlanRoute(from, to, iError)) << iError;
        for (int32_t frame = 0; frame < 6; ++frame) {
            TMapViewRequest request;
            request.iCentre = TPoint(KCentre.x + frame * 90 * c.iScale / 16, KCentre.y + frame * 40 * c.iScale / 16);
            request.iScale = c.iScale;
            request.iRotation = frame * 1500;
            request.iPerspective = c.iPerspective;
            request.iWidth = 480;
            request.iHeight = 272;
            ASSERT_TRUE(moving.SetView(request));
            ASSERT_EQ(moving.Render(), CMapRenderer::KPhaseComplete);
            CMapRenderSession fresh;
            ASSERT_TRUE(fresh.Open(NAV_DEMO_MAP_DIR, iError)) << iError;
            if (c.iRoute) ASSERT_TRUE(fresh.PlanRoute(from, to, iError)) << iError;
            ASSERT_TRUE(fresh.SetView(request));
            ASSERT_EQ(fresh.Render(), CMapRenderer::KPhaseComplete);
            ASSERT_EQ(rendertest::Picture(moving), rendertest::Picture(fresh)) << "frame " << frame;
        }
        CRenderCache* kept = moving.Map().RenderCache();
        ASSERT_NE(kept, nullptr);
        EXPECT_GT(kept->KeptNodes(), 100);
    }
}

// A pass aborted among the roads leaves the renderer idle; the next pass
// draws the picture of an undisturbed one. In perspective the roads go to
// the class buffer, which the restarted pass must start afresh.
TEST_F(MonacoRender, AbortedPassRestartsToTheSamePicture) {
    for (int32_t perspective : {0, 1}) {
        SCOPED_TRACE(perspective);
        View(16, 0, perspective);
        const std::vector<uint16_t> whole = Full();
        CMapRenderer& renderer = iSession.Renderer();
        ASSERT_EQ(renderer.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0),
                  0);
        {
            rendertest::TSteppingClock clock(200);
            int32_t phase = 0, progress = 0;
            for (int32_t i = 0; i < 10000 && renderer.Phase() != 80; ++i)
                ASSERT_EQ(renderer.Draw(&phase, &progress, 0), 1);
            ASSERT_EQ(renderer.Draw(&phase, &progress, 0), 1);
            ASSERT_EQ(renderer.Phase(), 80);
            EXPECT_EQ(phase, 80);
            EXPECT_GE(progress, 0);
            EXPECT_LE(progress, 100);
        }
        EXPECT_EQ(renderer.Abort(), 80);
        EXPECT_EQ(renderer.Phase(), CMapRenderer::KPhaseIdle);
        EXPECT_EQ(renderer.RenderCache().StoredValues(), 0);
        EXPECT_EQ(Full(), whole);
    }
}

// Redraw mode 3 starts from the picture kept after the roads and redraws
// only the final overlays: without overlays the picture stays as it was,
// even when the target was painted over in between.
TEST_F(MonacoRender, OverlayRedrawReproducesThePicture) {
    for (int32_t perspective : {0, 1}) {
        SCOPED_TRACE(perspective);
        View(16, 0, perspective);
        iSession.Options().iMaxNodeClass = 13;  // labels would be kept otherwise
        const std::vector<uint16_t> whole = Full();
        std::memset(iSession.Target().Pixels(), 0x5A, size_t(iSession.Target().Stride()) * iSession.Height());
        int32_t calls = 0;
        EXPECT_EQ(iSession.Render(3, &calls), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(rendertest::Picture(iSession), whole);
    }
}

// A render cache that gets no memory at all loses every road it stores:
// with pre-built road layers, where nothing is drawn while storing, the
// picture is the one without roads, and nothing of the failed stores is left
// behind. Memory that runs out part-way ends the pass just as well.
TEST_F(MonacoRender, RoadsLostToMemoryLeaveTheAreasAlone) {
    struct TLayered : rendertest::TForwardingSource {
        TLayered(MMapDrawSource& aMap, int32_t aRoads) : TForwardingSource(aMap), iRoads(aRoads) { iPrebuilt = 1; }
        int32_t DefaultRoadDetail() const override { return iRoads ? iMap.DefaultRoadDetail() : -1; }
        int32_t iRoads;
    } layered(iSession.MapSource(), 1), withoutRoads(iSession.MapSource(), 0);
    std::string error;
    ASSERT_TRUE(iSession.UseSource(&withoutRoads, error)) << error;
    View(16, 0, 0, 800, 480);
    const std::vector<uint16_t> areasOnly = Full();
    ASSERT_TRUE(iSession.UseSource(&layered, error)) << error;
    View(16, 0, 0, 800, 480);
    const std::vector<uint16_t> full = Full();
    ASSERT_EQ(iSession.Renderer().CachedLayers(), 1);
    ASSERT_NE(areasOnly, full);
    CMapRenderCache& cache = iSession.Renderer().RenderCache();
    for (int32_t limit : {0, 12}) {
        SCOPED_TRACE(limit);
        cache.SetSubBlockLimit(limit);
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_GT(cache.Failures(), 0);
        EXPECT_EQ(cache.StoredValues(), 0);
        EXPECT_EQ(cache.ProviderBlocks(), 0);
        if (limit == 0) {
            EXPECT_EQ(rendertest::Picture(iSession), areasOnly);
        }
    }
    cache.SetSubBlockLimit(CMapRenderCache::KMaxBlocks * CMapRenderCache::KSubBlocksPerBlock);
    EXPECT_EQ(Full(), full);
}

}  // namespace
