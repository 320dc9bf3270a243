#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/raster/RasterContext.h"
#include "render/renderer/RoutePolylines.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "view/MapViewport.h"

namespace {

TEST(RoutePolylines, MarksEveryHundredUnitsAlongTheRoute) {
    const struct {
        int32_t iLength, iCovered;
        std::vector<int32_t> iMarks;
    } cases[] = {
        {250, 30, {70, 170}},  {69, 30, {}},           {70, 30, {70}},          {100, 0, {100}},
        {99, 0, {}},           {350, 99, {1, 101, 201, 301}}, {0, 100, {0}},     {30, 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iLength << " " << c.iCovered);
        int32_t marks[8] = {};
        const int32_t count = RouteMarkDistances(c.iLength, c.iCovered, marks, 8);
        EXPECT_EQ(std::vector<int32_t>(marks, marks + count), c.iMarks);
    }
    // A long segment counts every mark though only the room is written.
    int32_t room[2] = {};
    EXPECT_EQ(RouteMarkDistances(1000, 0, room, 2), 10);
    EXPECT_EQ(room[1], 200);
    EXPECT_EQ(RouteMarkPoint(TPoint(0, 0), TPoint(250, -500), 250, 70), TPoint(70, -140));
    EXPECT_EQ(RouteMarkPoint(TPoint(5, 5), TPoint(5, 5), 0, 70), TPoint(5, 5));
}

TEST(RoutePolylines, PointsOutsideTheClipSplitSections) {
    CSimpleArray<TRoutePoint> points;
    const TRect clip(0, 0, 100, 100);
    uint16_t section = 3;
    int32_t counter = 0;
    const struct {
        TPoint iFrom, iTo;
        int32_t iLevel, iFlag;
        int32_t iAppended;
    } steps[] = {
        {{-50, 50}, {10, 50}, 0, 0, 1},     // enters the view
        {{10, 50}, {150, 50}, 20, 1, 1},    // leaves it; level clamped to 16
        {{150, 50}, {300, 50}, 0, 0, 0},    // outside: the section ends
        {{300, 50}, {400, 50}, 0, 0, 0},    // still outside: nothing more
        {{400, 50}, {100, 100}, -5, 0, 1},  // back, touching the corner; level -1
    };
    for (const auto& s : steps) {
        int32_t level = s.iLevel;
        EXPECT_EQ(AppendRoutePoint(points, s.iFrom, s.iTo, clip, 2, s.iTo, &level, s.iFlag, &section, counter),
                  s.iAppended);
        EXPECT_GE(level, -1);
        EXPECT_LE(level, 16);
    }
    ASSERT_EQ(points.Count(), 3);
    EXPECT_EQ(points[0].iSection, 3);
    EXPECT_EQ(points[0].iLevel, 1);
    EXPECT_EQ(points[1].iSection, 3);
    EXPECT_EQ(points[1].iLevel, 17 | 0x40);
    EXPECT_EQ(points[2].iSection, 4);
    EXPECT_EQ(points[2].iLevel, 0);
    EXPECT_EQ(points[2].iKind, 2);
    EXPECT_EQ(points[2].x, 100);
    // Without a level variable the level is the ground.
    AppendRoutePoint(points, TPoint(1, 1), TPoint(2, 2), clip, 255, TPoint(2, 2), nullptr, 0, &section, counter);
    EXPECT_EQ(points[3].iLevel, 1);
}

TEST(RoutePolylines, TrafficClassesAndChevrons) {
    const struct {
        int32_t iClass;
        uint32_t iColour;
        int32_t iStyle;
    } classes[] = {{1, 0xF8E300, 60}, {2, 0xFF8A00, 58}, {3, 0xE90000, 57},
                   {4, 0x8A8A8A, 59}, {5, 0x8A8A8A, 59}, {0, 0x8A8A8A, 57}};
    for (const auto& c : classes) {
        EXPECT_EQ(TrafficClassColour(c.iClass), c.iColour) << c.iClass;
        EXPECT_EQ(TrafficClassStyle(c.iClass), c.iStyle) << c.iClass;
    }
    const struct {
        int32_t iWidth, iPerspective, iSize, iSpacing;
    } sizes[] = {{0, 0, 1, 9}, {5, 0, 2, 18}, {9, 0, 3, 27}, {1, 1, 2, 24}, {13, 1, 4, 48}};
    for (const auto& s : sizes) {
        const TChevronSize size = ChevronSize(s.iWidth, s.iPerspective);
        EXPECT_EQ(size.iSize, s.iSize) << s.iWidth;
        EXPECT_EQ(size.iSpacing, s.iSpacing) << s.iWidth;
    }
    // Width 9 flat: spacing 27. Class 1 moves one spacing per 3 s, class 2
    // per 6 s; classes 4 and 5 stand.
    const struct {
        int32_t iClass;
        uint64_t iClock;
        int32_t iPhase;
    } phases[] = {{1, 0, 0},    {1, 1500, 13}, {1, 2999, 26}, {1, 3000, 0},  {1, 301500, 13},
                  {2, 3000, 13}, {3, 5999, 26}, {4, 1500, 0},  {5, 4321, 0}};
    for (const auto& p : phases) EXPECT_EQ(ChevronPhase(p.iClass, p.iClock, 9, 0), p.iPhase) << p.iClass << " " << p.iClock;
}

// In the 8-bit class buffer the chevrons of a traffic line take the class's
// style only where the road's white fill lies (on the ground and raised);
// its casing and the land beside it keep theirs.
TEST(RoutePolylines, ClassModeChevronsRecolourOnlyTheWhiteFill) {
    constexpr uint8_t KFill = 19, KCasing = 21, KLand = 3;
    canvastest::TSurface surface(80, 16, 8, KLand);
    // Casing on rows 4, 5, 10 and 11; the fill on rows 6 and 7, raised on 8 and 9.
    for (int32_t x = 0; x < 80; ++x)
        for (int32_t y = 4; y < 12; ++y)
            surface.Set(x, y, y < 6 || y > 9 ? KCasing : y < 8 ? KFill : KFill | 0x40);
    const std::vector<uint8_t> before = [&] {
        std::vector<uint8_t> v;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 80; ++x) v.push_back(uint8_t(surface.At(x, y)));
        return v;
    }();
    CRasterContext raster;
    ASSERT_TRUE(raster.Begin(&surface.Canvas()));
    CMapRenderCache cache(nullptr);
    CMapRenderCache::TPassSetup setup;
    setup.iRaster = &raster;
    setup.iClip = TRect(0, 0, 79, 15);
    setup.iCachedLayers = 1;
    setup.iClassMode = 1;
    cache.BeginPass(setup);
    const int32_t style = TrafficClassStyle(1);
    ASSERT_TRUE(cache.LoadFillColourMap(style));
    DrawChevrons(raster, TPoint(0, 8), TPoint(79, 8), 0, ChevronSize(13, 0), 1);
    raster.SetColourMap(nullptr);
    raster.End();
    int32_t recoloured = 0, raised = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            const uint8_t was = before[size_t(y * 80 + x)], now = uint8_t(surface.At(x, y));
            if (was == KFill && now == style) ++recoloured;
            else if (was == (KFill | 0x40) && now == (style | 0x40)) ++raised;
            else EXPECT_EQ(now, was) << x << "," << y;
        }
    EXPECT_GT(recoloured, 10);
    EXPECT_GT(raised, 10);
}

}  // namespace

// The render cache's route and traffic polylines by level, through a
// viewport of Monaco's latitude: a line leaving the ground changes to the
// bridge group before the first bridge point; the route's marks fall at
// 100 m steps of its own distances; a flagged segment takes the thin pen.
class RouteCacheLevels : public ::testing::Test {
protected:
    void SetUp() override {
        iViewport.Setup(TRect(700000, 4300000, 800000, 4400000), TRect(0, 0, 400, 100));
        iViewport.SetZoomLevel(6);
        const TPoint centre(742000, 4373000);
        iViewport.SetScale(16 << 4, &centre);
        CMapRenderCache::TPassSetup setup;
        setup.iClip = TRect(0, 0, 399, 99);
        setup.iCachedLayers = 1;
        setup.iEffectiveScale = 16;
        setup.iRoutePenWidth = 6;
        setup.iClass12PenWidth = 6;
        iCache.BeginPass(setup);
    }
    // Points eastwards from x = 741800 every 20 units; the first aGround on
    // the ground, the rest on a bridge.
    void Line(int32_t aKind, int32_t aGround, int32_t aCount, uint8_t aExtra = 0) {
        for (int32_t i = 0; i < aCount; ++i) {
            TRoutePoint p;
            p.iKind = uint8_t(aKind);
            p.iLevel = uint8_t((i < aGround ? 1 : 2) | aExtra);
            p.iSection = 20;
            p.x = 741800 + 20 * i;
            p.y = 4373000;
            ASSERT_EQ(iCache.iRoutePoints.Append(p), 0);
        }
    }
    int32_t ScreenX(int32_t aWorldX) const {
        TPoint s;
        iViewport.WorldToScreen(TPoint(aWorldX, 4373000), s);
        return s.x;
    }
    std::vector<uint16_t> Values(int32_t aGroup, int32_t aList) const {
        std::vector<uint16_t> out(size_t(iCache.ListValues(aGroup, aList)));
        iCache.ReadList(aGroup, aList, out.data(), int32_t(out.size()));
        return out;
    }
    TMapViewport iViewport;
    CMapRenderCache iCache{nullptr};
};

TEST_F(RouteCacheLevels, TrafficLineClimbsOntoABridgeBeforeItsFirstPoint) {
    Line(2, 10, 20);
    iCache.StorePolylineByLevel(iViewport, 0, 0, 20, 19, 16);
    const std::vector<uint16_t> ground = Values(CMapRenderCache::KGroundGroup, 1);
    const std::vector<uint16_t> bridge = Values(CMapRenderCache::KGroundGroup + 1, 1);
    ASSERT_GE(bridge.size(), 7u);
    ASSERT_FALSE(ground.empty());
    // The bridge run: header, the two pens, then its first point.
    const int32_t expected = ScreenX(741800 + 20 * 10) - (iCache.iTransitionTotal + iCache.iTransitionHalf / 2);
    EXPECT_NEAR(int16_t(bridge[3]), expected, 1);
    EXPECT_EQ(bridge[1], uint16_t(6 << 8 | 16));
    EXPECT_EQ(bridge[2], uint16_t(4 << 8 | 19));
}

TEST_F(RouteCacheLevels, RouteMarksAndThinPen) {
    // One segment of 250 m after 30 m covered: marks at 70 and 170 m.
    TRoutePoint a, b;
    a.iKind = 255;
    a.x = 741800;
    a.y = b.y = 4373000;
    b.iKind = 30;
    b.iSection = 250;
    b.x = 742300;
    ASSERT_EQ(iCache.iRoutePoints.Append(a), 0);
    ASSERT_EQ(iCache.iRoutePoints.Append(b), 0);
    iCache.SetMarkerMode(1, 7, 2);
    iCache.StorePolylineByLevel(iViewport, 1, 0, 2, 3, 0);
    EXPECT_EQ(iCache.MarkerCount(), 2);
    const std::vector<uint16_t> route = Values(CMapRenderCache::KGroundGroup, 2);
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route[0] >> 14, 2);  // the route pen alone
    EXPECT_EQ(route[1], uint16_t(6 << 8 | 3));

    // A flagged segment is stored with the thin first pen.
    iCache.Reset();
    iCache.iRoutePoints.Reset();
    Line(0, 10, 3, 0x80);
    iCache.StorePolylineByLevel(iViewport, 1, 0, 3, 3, 0);
    const std::vector<uint16_t> thin = Values(CMapRenderCache::KGroundGroup, 2);
    ASSERT_GE(thin.size(), 2u);
    EXPECT_EQ(thin[0] >> 14, 1);
    EXPECT_EQ(thin[1], uint16_t(2 << 8 | 3));
}
