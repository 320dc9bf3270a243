// The render cache: how polylines are stored (headers, pens, runs), the
// order of the replay, level runs with their ramps, closed roads turned to
// join, deferred arrows, and what running out of memory leaves.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderCache.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

constexpr int32_t KGround = CMapRenderCache::KGroundGroup;

CMapRenderCache::TPassSetup PassSetup(CRasterContext* aRaster, int32_t aCachedLayers) {
    CMapRenderCache::TPassSetup setup;
    setup.iRaster = aRaster;
    setup.iClip = TRect(0, 0, 99, 99);
    setup.iCachedLayers = aCachedLayers;
    setup.iEffectiveScale = 16;
    setup.iRoutePenWidth = 5;
    setup.iMotorwayPenWidth = 6;
    setup.iClass12PenWidth = 4;
    return setup;
}

std::vector<uint16_t> Values(const CMapRenderCache& aCache, int32_t aGroup, int32_t aList) {
    std::vector<uint16_t> out(size_t(aCache.ListValues(aGroup, aList)));
    aCache.ReadList(aGroup, aList, out.data(), int32_t(out.size()));
    return out;
}

uint16_t Pen(int32_t aWidth, int32_t aColour) { return uint16_t(aWidth << 8 | aColour); }

TEST(RenderCache, SegmentsJoinUnderOneHeaderAndPensAreStoredOnlyWhenTheyChange) {
    CMapRenderCache cache(nullptr);
    cache.BeginPass(PassSetup(nullptr, 1));
    cache.SetPens(4, 10, 2, 20);
    cache.AddSegment(5, KGround, TPoint(0, 0), TPoint(10, 0), 1);
    cache.AddSegment(5, KGround, TPoint(10, 0), TPoint(20, 5), 1);  // starts where the last ended
    cache.AddSegment(5, KGround, TPoint(30, 30), TPoint(40, 30), 1);  // elsewhere, same pens
    cache.AddSegment(5, KGround, TPoint(50, 50), TPoint(60, 60), 0);  // no run start: continues
    cache.SetPens(3, 11, 1, 21);
    cache.AddSegment(5, KGround, TPoint(60, 60), TPoint(70, 60), 1);
    const std::vector<uint16_t> expected = {
        0xC000 | 3, Pen(4, 10), Pen(2, 20), 0, 0, 10, 0, 20, 5,
        0x0000 | 3, 30, 30, 40, 30, 60, 60,
        0xC000 | 2, Pen(3, 11), Pen(1, 21), 60, 60, 70, 60,
    };
    EXPECT_EQ(Values(cache, KGround, 5), expected);
    EXPECT_EQ(cache.StoredValues(), int32_t(expected.size()));
}

// An outline goes into list 0, as wide as the road's casing (or its fill
// + 2) and the outline margin (3 at scale 16), at least the route pen on the
// route, in the default line colour; the road's own pens stay.
TEST(RenderCache, OutlinesAreWiderThanTheirRoad) {
    CMapRenderCache cache(nullptr);
    CMapRenderCache::TPassSetup setup = PassSetup(nullptr, 1);
    setup.iDefaultLineColour = 7;
    cache.BeginPass(setup);
    const TPoint line[2] = {TPoint(0, 0), TPoint(10, 0)};
    cache.SetPens(4, 10, 2, 20);
    cache.AddOutline(line, 2, KGround, 0);
    cache.AddSegment(5, KGround, TPoint(0, 0), TPoint(10, 0), 1);
    EXPECT_EQ(Values(cache, KGround, 0), (std::vector<uint16_t>{0x4000 | 2, Pen(4 + 3, 7), 0, 0, 10, 0}));
    EXPECT_EQ(Values(cache, KGround, 5), (std::vector<uint16_t>{0xC000 | 2, Pen(4, 10), Pen(2, 20), 0, 0, 10, 0}));
    // A fill alone on the route: 2 + 2 is raised to the route pen, 5.
    cache.SetPens(CMapRenderCache::KNoPen, 0, 2, 20);
    cache.AddOutline(line, 2, 3, 1);
    EXPECT_EQ(Values(cache, 3, 0), (std::vector<uint16_t>{0x4000 | 2, Pen(5 + 3, 7), 0, 0, 10, 0}));
    cache.AddOutline(line, 2, 3, 0);
    EXPECT_EQ(Values(cache, 3, 0).size(), 12u);
    EXPECT_EQ(Values(cache, 3, 0)[7], Pen(4 + 3, 7));
}

// Without pre-built layers the first pen is drawn at once and only the
// second is stored; a line with a first pen alone is not stored at all.
TEST(RenderCache, DirectPassesDrawCasingsAtOnce) {
    canvastest::TSurface surface(100, 100, 8, 0);
    CRasterContext raster;
    ASSERT_TRUE(raster.Begin(&surface.Canvas()));
    CMapRenderCache cache(nullptr);
    cache.BeginPass(PassSetup(&raster, 0));
    cache.SetPens(3, 40, 1, 50);
    cache.AddSegment(6, KGround, TPoint(10, 50), TPoint(90, 50), 1);
    EXPECT_EQ(surface.At(50, 50), 40);  // the casing is on the picture already
    EXPECT_EQ(Values(cache, KGround, 6), (std::vector<uint16_t>{0x8000 | 2, Pen(1, 50), 10, 50, 90, 50}));
    cache.SetPens(3, 41, CMapRenderCache::KNoPen, 0);
    cache.AddSegment(7, KGround, TPoint(50, 10), TPoint(50, 90), 1);
    EXPECT_EQ(cache.ListValues(KGround, 7), 0);
    cache.FlushGround(0);
    EXPECT_EQ(surface.At(30, 50), 50);  // the fill over the casing
    EXPECT_EQ(surface.At(50, 50), 50);  // and over the line drawn at once
    EXPECT_EQ(cache.ListValues(KGround, 6), 0);
}

// A bridge covers the ground road below it whichever was stored first, and
// within one level every casing is drawn before any fill.
TEST(RenderCache, ReplayDrawsLevelByLevelCasingsBeforeFills) {
    for (bool bridgeFirst : {true, false}) {
        SCOPED_TRACE(bridgeFirst);
        canvastest::TSurface surface(100, 100, 8, 0);
        CRasterContext raster;
        ASSERT_TRUE(raster.Begin(&surface.Canvas()));
        CMapRenderCache cache(nullptr);
        cache.BeginPass(PassSetup(&raster, 1));
        auto bridge = [&] {
            cache.SetPens(7, 30, 5, 31);
            cache.AddSegment(4, 3, TPoint(10, 50), TPoint(90, 50), 1);
        };
        auto ground = [&] {
            cache.SetPens(7, 20, 5, 21);
            cache.AddSegment(9, KGround, TPoint(30, 10), TPoint(30, 90), 1);
            cache.SetPens(7, 22, 5, 23);
            cache.AddSegment(10, KGround, TPoint(20, 20), TPoint(80, 80), 1);
        };
        if (bridgeFirst) bridge();
        ground();
        if (!bridgeFirst) bridge();
        EXPECT_EQ(cache.LowestGroup(), KGround);
        EXPECT_EQ(cache.HighestGroup(), 3);
        cache.FlushLayers();
        EXPECT_EQ(surface.At(30, 50), 31);  // the bridge's fill over both ground roads
        EXPECT_EQ(surface.At(50, 50), 31);
        EXPECT_EQ(surface.At(70, 47), 30);  // its casing beside it
        // Where the ground roads cross, no casing lies on a fill: the
        // diagonal's fill beside the vertical road's centre line, the
        // vertical's fill (the later list) at the crossing itself.
        EXPECT_EQ(surface.At(33, 33), 23);
        EXPECT_EQ(surface.At(30, 30), 21);
        EXPECT_EQ(surface.At(30, 70), 21);
        EXPECT_EQ(cache.StoredValues(), 0);
    }
}

TEST(RenderCache, LevelRunsGoToTheirGroupsWithARampBesideTheChange) {
    CMapRenderCache cache(nullptr);
    // Ground (level byte 0) for three points, then a bridge (level byte 1),
    // stored from either end: the same runs and the same ramp. The ramp (6
    // pixels at this scale) lies on the ground beside the bridge: its casing
    // with the ground, its fill on the bridge's level.
    const TPoint line[] = {TPoint(0, 10), TPoint(20, 10), TPoint(40, 10), TPoint(60, 10), TPoint(80, 10)};
    const int8_t levels[] = {0, 0, 0, 1, 1};
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        cache.BeginPass(PassSetup(nullptr, 1));
        TPoint points[5];
        int8_t bytes[5];
        for (int32_t i = 0; i < 5; ++i) {
            points[i] = line[reversed ? 4 - i : i];
            bytes[i] = levels[reversed ? 4 - i : i];
        }
        cache.AddLineToLayer(9, points[0], points[4], points + 1, 3, bytes, 6, 4, 30, 31);
        std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>> ground, raised;  // pens, x from, x to
        for (const auto& p : rendertest::StoredPolylines(cache, KGround, 9, 9))
            ground.emplace(p.iFirstPen, p.iSecondPen, std::min(p.iPoints.front().x, p.iPoints.back().x),
                           std::max(p.iPoints.front().x, p.iPoints.back().x), int32_t(p.iPoints.size()));
        for (const auto& p : rendertest::StoredPolylines(cache, 2, 9, 9))
            raised.emplace(p.iFirstPen, p.iSecondPen, std::min(p.iPoints.front().x, p.iPoints.back().x),
                           std::max(p.iPoints.front().x, p.iPoints.back().x), int32_t(p.iPoints.size()));
        const decltype(ground) groundWanted = {{Pen(6, 30), Pen(4, 31), 0, 60, 4}, {Pen(6, 30), Pen(0, 31), 54, 60, 2}};
        const decltype(raised) raisedWanted = {{Pen(6, 30), Pen(4, 31), 60, 80, 2}, {Pen(0, 30), Pen(4, 31), 54, 60, 2}};
        EXPECT_EQ(ground, groundWanted);
        EXPECT_EQ(raised, raisedWanted);
        EXPECT_EQ(cache.HighestGroup(), 2);
    }
    // Without level bytes the whole line lies on the ground.
    cache.BeginPass(PassSetup(nullptr, 1));
    cache.AddLineToLayer(9, TPoint(0, 10), TPoint(80, 10), line + 1, 3, nullptr, 6, 4, 30, 31);
    EXPECT_GT(cache.ListValues(KGround, 9), 0);
    EXPECT_EQ(cache.HighestGroup(), KGround);
    // Both widths 0: nothing.
    cache.AddLineToLayer(8, TPoint(0, 10), TPoint(80, 10), line + 1, 3, nullptr, 0, 0, 30, 31);
    EXPECT_EQ(cache.ListValues(KGround, 8), 0);
}

// Closed roads are turned so that they run from the view outwards and join
// the closed road before them.
TEST(RenderCache, ClosedRoadsAreTurnedToJoin) {
    CMapRenderCache cache(nullptr);
    cache.BeginPass(PassSetup(nullptr, 1));
    cache.AddLineToLayer(11, TPoint(50, 50), TPoint(150, 50), nullptr, 0, nullptr, 3, 1, 9, 1);
    // Stored from the end that lies in the clip rectangle... turned round:
    // it starts outside, so only the part inside is kept, from the edge.
    std::vector<uint16_t> values = Values(cache, KGround, 11);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(TPoint(int16_t(values[3]), int16_t(values[4])), TPoint(99, 50));
    EXPECT_EQ(TPoint(int16_t(values[5]), int16_t(values[6])), TPoint(50, 50));
    // The next one starts where the last ended and keeps its direction.
    cache.AddLineToLayer(11, TPoint(50, 50), TPoint(50, 80), nullptr, 0, nullptr, 3, 1, 9, 1);
    values = Values(cache, KGround, 11);
    ASSERT_EQ(values.size(), 9u);  // one polyline of three points
    EXPECT_EQ(values[0] & 0x3FFF, 3);
    EXPECT_EQ(TPoint(int16_t(values[7]), int16_t(values[8])), TPoint(50, 80));
}

TEST(RenderCache, ArrowsWaitForTheGroundRoads) {
    canvastest::TSurface surface(100, 100, 8, 0);
    CRasterContext raster;
    ASSERT_TRUE(raster.Begin(&surface.Canvas()));
    CMapRenderCache cache(nullptr);
    CMapRenderCache::TPassSetup setup = PassSetup(&raster, 1);
    setup.iEffectiveScale = 8;
    setup.iOneWayArrows = 1;
    setup.iArrowColour = 77;
    cache.BeginPass(setup);
    ASSERT_TRUE(cache.HasArrowBuffer());
    const TPoint arrow[3] = {TPoint(40, 40), TPoint(60, 50), TPoint(40, 60)};
    for (int32_t i = 0; i < 300; ++i) ASSERT_TRUE(cache.DeferArrow(arrow));  // grows past 256
    cache.SetPens(12, 20, 10, 21);
    cache.AddSegment(9, KGround, TPoint(0, 50), TPoint(99, 50), 1);
    cache.FlushLayers();
    EXPECT_EQ(surface.At(45, 50), 77);  // over the road's fill
    EXPECT_FALSE(cache.HasArrowBuffer());
    // Far out there is no buffer: arrows are drawn at once by the caller.
    setup.iEffectiveScale = 9;
    cache.BeginPass(setup);
    EXPECT_FALSE(cache.DeferArrow(arrow));
}

TEST(RenderCache, TransitionLengthsFollowTheScale) {
    CMapRenderCache cache(nullptr);
    CMapRenderCache::TPassSetup setup = PassSetup(nullptr, 1);
    struct TCase {
        int32_t iPerspective, iScale;
        int32_t iStart, iHalf, iEnd, iTotal, iMargin;
    } cases[] = {
        {0, 2, 6, 8, 6, 20, 8},      // half raised to the margin
        {0, 16, 6, 3, 6, 15, 3},
        {0, 30, 2, 2, 3, 7, 2},
        {1, 2, 36, 18, 36, 102, 8},
        {1, 20, 30, 18, 30, 90, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iPerspective << " " << c.iScale);
        setup.iPerspective = c.iPerspective;
        setup.iEffectiveScale = c.iScale;
        cache.BeginPass(setup);
        EXPECT_EQ(cache.iTransitionStart, c.iStart);
        EXPECT_EQ(cache.iTransitionHalf, c.iHalf);
        EXPECT_EQ(cache.iTransitionEnd, c.iEnd);
        EXPECT_EQ(cache.iTransitionTotal, c.iTotal);
        EXPECT_EQ(cache.iOutlineMargin, c.iMargin);
    }
}

// Without memory every store fails and resets the cache: nothing is kept,
// nothing is drawn, and the next pass stores again.
TEST(RenderCache, StoresWithoutMemoryLeaveAnEmptyCache) {
    canvastest::TSurface surface(100, 100, 8, 0);
    CRasterContext raster;
    ASSERT_TRUE(raster.Begin(&surface.Canvas()));
    CMapRenderCache cache(nullptr);
    cache.SetSubBlockLimit(0);
    cache.BeginPass(PassSetup(&raster, 1));
    cache.SetPens(4, 10, 2, 20);
    cache.AddSegment(5, KGround, TPoint(0, 50), TPoint(99, 50), 1);
    cache.AddSegment(5, KGround, TPoint(99, 50), TPoint(99, 0), 0);
    EXPECT_EQ(cache.Failures(), 2);
    EXPECT_EQ(cache.StoredValues(), 0);
    EXPECT_EQ(cache.ProviderBlocks(), 0);
    cache.FlushLayers();
    EXPECT_EQ(surface.ChangedOutside(TRect(0, 0, 0, 0), 0), 0);
    // A list of one sub-block: a long line fills it, then fails.
    cache.SetSubBlockLimit(1);
    cache.BeginPass(PassSetup(&raster, 1));
    cache.SetPens(4, 10, 2, 20);
    for (int32_t i = 0; i < 600; ++i) cache.AddSegment(5, KGround, TPoint(i % 90, 0), TPoint(i % 90 + 1, 90), 1);
    EXPECT_GT(cache.Failures(), 0);
    EXPECT_LE(cache.StoredValues(), CMapRenderCache::KSubBlockValues);
}

}  // namespace
