// The device's render delegate and its point-of-interest callback, on a
// small fixed set of points and on the compiled demo map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "render/overlays/NostraveMapRenderDelegate.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapViewOptions.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

struct TPoint3 {
    int32_t iCategory, iX, iY;
    const char* iName;
    int32_t iValue;
};

// A fixed set of points handed over in one scan step; category 2 keeps one
// point per name.
struct TFakePoiSets : MPoiSets {
    TFakePoiSets() : iIcon(CSprite::New(TPoint(16, 16), 1, 16)) {}
    ~TFakePoiSets() override { CSprite::Free(iIcon); }
    void StartRenderScan(CPOICallback& aCallback, int32_t) override {
        iCallback = &aCallback;
        iNext = 0;
        ++iScans;
    }
    int32_t ContinueRenderScan(int32_t) override {
        while (iCallback && iNext < int32_t(iPoints.size())) {
            const TPoint3& p = iPoints[size_t(iNext++)];
            if (!iCallback->OnPoi(p.iCategory, p.iX, p.iY, Tptr(p.iName), p.iValue, 0)) break;
        }
        return 0;
    }
    bool UniqueNames(int32_t aCategory) const override { return aCategory == 2; }
    const CSprite* Icon(int32_t, int32_t) const override { return iIcon; }
    CSprite* iIcon;
    CPOICallback* iCallback = nullptr;
    std::vector<TPoint3> iPoints;
    int32_t iNext = 0;
    int32_t iScans = 0;
};

class PoiCallback : public ::testing::Test {
protected:
    void SetUp() override {
        iViewport = test::UnitViewport();  // world (x, y) at screen (200 + x, 200 - y)
        iOptions.iPoiGrid = 1;
        iOptions.iLabelSlots = 10;
        iCallback.Prepare(&iViewport, &iOptions, nullptr, nullptr, &iSets, false);
        iCallback.SetArea(TRect(-200, -200, 200, 200));
        iCallback.StartCollection();
    }
    int32_t Offer(int32_t aCategory, int32_t aX, int32_t aY, const char* aName = "a", int32_t aValue = 0) {
        return iCallback.OnPoi(aCategory, aX, aY, Tptr(aName), aValue, 0);
    }
    TMapViewport iViewport;
    TMapViewOptions iOptions;
    TFakePoiSets iSets;
    CRenderPoiCallback iCallback;
};

TEST_F(PoiCallback, AreaEdgesAndUniqueNames) {
    EXPECT_EQ(Offer(1, 199, 0), 1);
    EXPECT_EQ(Offer(1, 200, 0), 1);   // on the right edge: passed over
    EXPECT_EQ(Offer(1, 0, 200), 1);   // on the bottom edge
    EXPECT_EQ(Offer(1, -199, 199), 1);
    EXPECT_EQ(iCallback.Count(), 2);
    // The same name again in a unique category: kept out, unless its value
    // is negative, when it replaces the first.
    Offer(2, 10, 10, "fuel");
    Offer(2, 100, 100, "fuel", 5);
    ASSERT_EQ(iCallback.Count(), 3);
    Offer(2, 150, -150, "fuel", -1);
    ASSERT_EQ(iCallback.Count(), 3);
    EXPECT_EQ(iCallback.Entry(2).iWorld, TPoint(150, -150));
    EXPECT_EQ(iCallback.Entry(2).iName.CharAt(0), uint32_t('F'));  // first letter upper-cased
}

TEST_F(PoiCallback, FullGridHalvesAtMostTwiceThenStops) {
    // A 400 x 400 screen and 10 slots: a 16 x 16 grid of 25-unit cells.
    ASSERT_EQ(iCallback.Columns(), 16);
    int32_t offered = 0, result = 1;
    for (int32_t i = 0; i < 256 && result; ++i, ++offered)
        result = Offer(1, -200 + (i % 16) * 25 + 3, -200 + (i / 16) * 25 + 3);
    EXPECT_EQ(result, 0);  // the scan stops
    EXPECT_EQ(iCallback.HalvingsLeft(), 0);
    EXPECT_EQ(iCallback.Columns(), 4);
    EXPECT_LE(iCallback.Count(), 10);
    EXPECT_LT(offered, 256);
    // Points in cells reserved by the points kept are passed over at once.
    const int32_t kept = iCallback.Count();
    EXPECT_EQ(Offer(1, iCallback.Entry(0).iWorld.x, iCallback.Entry(0).iWorld.y), 1);
    EXPECT_EQ(iCallback.Count(), kept);
}

TEST_F(PoiCallback, WithoutTheGridTheListEndsTheScan) {
    iOptions.iPoiGrid = 0;
    iOptions.iLabelSlots = 99;  // never more than the list's 40
    iCallback.StartCollection();
    int32_t result = 1, i = 0;
    for (; i < 100 && result; ++i) result = Offer(1, -190 + i * 3, 0);
    EXPECT_EQ(iCallback.Count(), CRenderPoiCallback::KMaxEntries);
    EXPECT_EQ(i, CRenderPoiCallback::KMaxEntries);
}

TEST_F(PoiCallback, DrawnBoxesAreHitByTaps) {
    CPalette palette;
    CCanvas canvas(&palette);
    ASSERT_TRUE(canvas.Create(TPoint(400, 400), 16));
    iCallback.Prepare(&iViewport, &iOptions, nullptr, &canvas, &iSets, false);
    Offer(1, 0, 0, "first");
    Offer(1, 100, 0, "second");
    iCallback.DrawCollected();
    // The box stands above the point: 22 x 31 for a 16-pixel icon.
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 190), false, false, Tptr("")), 0);
    EXPECT_EQ(iCallback.HitTest(TPoint(300, 180), false, false, Tptr("")), 1);
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 190), false, true, Tptr("First")), -1);
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 200), false, false, Tptr("")), -1);
    EXPECT_EQ(iCallback.HitTest(TPoint(200, 200), true, false, Tptr("")), 0);
}

// The delegate on the demo map: its steps and their progress, points drawn
// from the fixed set, and a second pass over the same view without a scan.
TEST(MapRenderDelegate, StepsProgressAndTheKeptPoints) {
    CMapRenderSession session;
    std::string error;
    ASSERT_TRUE(session.Open(NAV_DEMO_MAP_DIR, error)) << error;
    TMapViewRequest request;
    request.iCentre = TPoint(742400, 4373700);
    request.iWidth = 480;
    request.iHeight = 272;
    ASSERT_TRUE(session.SetView(request));
    struct TPlaces : MMapOverlayPlaces {
        const MPoiSets* PoiSets() override { return iSets; }
        const MPoiSets* iSets = nullptr;
    } places;
    TFakePoiSets sets;
    sets.iPoints = {{1, 742400, 4373700, "port", 0}, {1, 742600, 4373800, "quay", 0}, {1, 900000, 4373700, "far", 0}};
    CNostraveMapRenderDelegate delegate;
    delegate.SetPlaces(&places);
    CMapRenderer& renderer = session.Renderer();
    auto pass = [&](std::vector<int32_t>* aProgress) {
        ASSERT_EQ(renderer.BeginDraw(session.Options(), session.Viewport(), session.Target(), nullptr, &delegate, 0), 0);
        // Every clock read ends the slice: one delegate step per call.
        rendertest::TSteppingClock clock(200);
        int32_t phase = 0, progress = 0;
        while (renderer.Draw(&phase, &progress, 0))
            if (aProgress && phase == 205) aProgress->push_back(progress);
    };
    // Points off: the first step goes straight to the favourites.
    session.Options().iShowPois = 0;
    std::vector<int32_t> progress;
    pass(&progress);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[1], 22);  // after the phase's own entry
    EXPECT_EQ(delegate.Step(), CNostraveMapRenderDelegate::KStepDone);
    const std::vector<uint16_t> plain = rendertest::Picture(session);
    // Points on: one scan, two points in view, drawn over the map.
    places.iSets = &sets;
    session.Options().iShowPois = 1;
    progress.clear();
    pass(&progress);
    EXPECT_EQ(sets.iScans, 1);
    EXPECT_EQ(delegate.PoiCallback().Count(), 2);
    EXPECT_EQ(progress, (std::vector<int32_t>{100, 22, 33, 44, 66, 77, 88, 55}));
    const std::vector<uint16_t> withPoints = rendertest::Picture(session);
    EXPECT_NE(withPoints, plain);
    // The same view again: the kept points, no scan.
    pass(nullptr);
    EXPECT_EQ(sets.iScans, 1);
    EXPECT_EQ(rendertest::Picture(session), withPoints);
}

}  // namespace
