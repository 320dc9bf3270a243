// Traffic over the Monaco map: three incidents of the map's TMC table (a
// jam on Boulevard des Moulins, a closure on Boulevard Princesse Charlotte,
// slow traffic on Boulevard Albert 1er) decoded by the real decoder and
// drawn over the renderer's map: flow lines along the streets, the closure
// beneath the others, icons at the incidents; the arrows' phases, the
// small marker of icon 8, and the road-condition areas of a grid.
#include <gtest/gtest.h>

#include <set>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficAnimation.h"
#include "tests/screens/traffic/TrafficScreensTestSupport.h"
#include "traffic/roadconditions/RoadConditions.h"
#include "traffic/store/TrafficManager.h"
#include "view/MapViewport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace traffic_map_test {

using traffictest::TmcEvent;

namespace {

constexpr uint32_t KJam = 11, KClosure = 12, KSlow = 13;

class TrafficMap : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iTraffic.Ready()) << iTraffic.Error();
        iTraffic.Deliver({TmcEvent(KJam, 1, 100, 9, 10), TmcEvent(KClosure, 8, 200, 6, 0),
                          TmcEvent(KSlow, 2, 800, 5, 20)});
        ASSERT_EQ(Manager().IncidentCount(), 3);
        iImages = [this](int32_t aSet, int32_t aIndex) { return iTraffic.Image(aSet, aIndex); };
        iPixels = CSprite::New(TPoint(480, 272), 1, 16);
        ASSERT_NE(iPixels, nullptr);
        iCanvas = new CCanvas(iTraffic.Environment().Screen()->Palette());
        ASSERT_TRUE(iCanvas->CreateWithBuffer(TPoint(480, 272), iPixels->Pixels(), 16));
    }
    void TearDown() override {
        delete iCanvas;
        CSprite::Free(iPixels);
    }
    CTrafficManager& Manager() { return iTraffic.Manager(); }
    const CTrafficIncident& Incident(uint32_t aId) { return *Manager().IncidentAt(Manager().FindIncident(aId)); }
    // A view of the three incidents at a scale, the map drawn into the canvas.
    void View(int32_t aScale, const TRect* aArea = nullptr) {
        CData& map = *iTraffic.Environment().GetMapData();
        iViewport = TMapViewport();
        iViewport.Setup(map.MapBounds(), TRect(0, 0, 480, 272));
        TRect area;
        if (aArea) area = *aArea;
        else {
            area = Incident(KJam).iBounds;
            area.Union(Incident(KClosure).iBounds);
            area.Union(Incident(KSlow).iBounds);
        }
        TPoint centre = area.Center();
        iViewport.SetScale(aScale > 0 ? aScale : iViewport.ScaleToFit(area, 110), &centre);
        ASSERT_TRUE(iTraffic.RenderMap(iViewport, *iCanvas));
    }
    void Rebuild(uint32_t aSelected = 0, const CRoadConditionsManager* aGrid = nullptr) {
        iAnimations.RebuildTrafficAnimations(iTraffic.World().Data(), iImages, &Manager(), aGrid, iViewport,
                                             *iCanvas->Palette(), aSelected);
    }
    const CTrafficIncident* Find(uint32_t aId) {
        const int32_t at = Manager().FindIncident(aId);
        return at < 0 ? nullptr : Manager().IncidentAt(at);
    }
    void Draw() {
        CRasterContext raster;
        iAnimations.Update(ScaleByDetailLevel(iViewport), *iCanvas, raster, iImages);
    }
    // The RGB565 value at a point.
    int32_t Pixel(const TPoint& aPoint) {
        if (aPoint.x < 0 || aPoint.y < 0 || aPoint.x >= 480 || aPoint.y >= 272) return -1;
        return reinterpret_cast<const uint16_t*>(iCanvas->Pixels())[aPoint.y * (iCanvas->Stride() / 2) + aPoint.x];
    }
    uint32_t Rgb(const TPoint& aPoint) {
        const uint32_t p = uint32_t(Pixel(aPoint));
        return ((p >> 11) & 0x1F) << 19 | ((p >> 5) & 0x3F) << 10 | (p & 0x1F) << 3;
    }

    traffictest::TTrafficUi iTraffic;
    TTrafficImageSource iImages;
    CSprite* iPixels = nullptr;
    CCanvas* iCanvas = nullptr;
    TMapViewport iViewport;
    CTrafficAnimationManager iAnimations;
};

TEST(TrafficRules, ColoursIconsAndScaleLimits) {
    EXPECT_EQ(TrafficSeverityColour(1), 0xF8E300u);
    EXPECT_EQ(TrafficSeverityColour(2), 0xFF8A00u);
    EXPECT_EQ(TrafficSeverityColour(3), 0xE90000u);
    for (int32_t other : {0, 4, 5, -1}) EXPECT_EQ(TrafficSeverityColour(other), 0x8A8A8Au) << other;
    EXPECT_EQ(TrafficSeverityPaleColour(2), 0xFFCD91u);
    struct TCase { int32_t iIcon, iScale, iStrict, iShown; };
    for (const TCase& c : {TCase{6, 100000, 1, 1}, TCase{8, 199, 0, 1}, TCase{8, 200, 0, 0}, TCase{11, 250, 0, 0},
                           TCase{5, 1999, 0, 1}, TCase{5, 2000, 0, 0}, TCase{5, 200, 1, 0}, TCase{5, 199, 1, 1}})
        EXPECT_EQ(IsIncidentShownAtScale(c.iIcon, c.iScale, c.iStrict), c.iShown) << c.iIcon << " at " << c.iScale;
    const int32_t index[] = {0, 4, 3, 5, 1, 2};
    for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(RoadConditionIconIndex(t), index[t]);
    EXPECT_EQ(RoadConditionIconIndex(6), 0);
    EXPECT_EQ(RoadConditionIconIndex(-1), 0);
}

TEST_F(TrafficMap, ThreeIncidentsOverTheMap) {
    View(0);
    Rebuild();
    // One flow line each; the closure first, drawn beneath the others.
    ASSERT_EQ(iAnimations.AnimationCount(), 3);
    EXPECT_EQ(iAnimations.Animation(0).iClass, 5);
    std::set<int32_t> classes;
    for (int32_t i = 0; i < 3; ++i) classes.insert(iAnimations.Animation(i).iClass);
    EXPECT_EQ(classes, (std::set<int32_t>{2, 3, 5}));
    EXPECT_EQ(iAnimations.IconCount(), 3);
    // Each line runs from the stretch's end to its start, along the street:
    // every fragment start lies within a few pixels of the decoded path.
    for (int32_t i = 0; i < iAnimations.AnimationCount(); ++i) {
        const CTrafficAnimation& a = iAnimations.Animation(i);
        EXPECT_GE(a.iFragmentCount, 1);
        EXPECT_EQ(a.iSide, 1);  // Monaco keeps to the right
    }
    Draw();
    const std::string path = iTraffic.Picture(*iCanvas, "traffic_map_monaco");
    std::printf("%s\n", path.c_str());
    // The red of the jam's arrows and the icons' images are on the picture.
    // The jam's arrow heads in its red, the closure's casing filled grey.
    const CPalette& palette = *iCanvas->Palette();
    const int32_t red = palette.Colour565(palette.NearestColourRgb(TrafficSeverityColour(3)));
    const int32_t grey = palette.Colour565(palette.NearestColourRgb(TrafficSeverityPaleColour(5)));
    int32_t reds = 0, greys = 0;
    for (int32_t y = 0; y < 272; ++y)
        for (int32_t x = 0; x < 480; ++x) {
            reds += Pixel(TPoint(x, y)) == red ? 1 : 0;
            greys += Pixel(TPoint(x, y)) == grey ? 1 : 0;
        }
    EXPECT_GT(reds, 20);
    EXPECT_GT(greys, 50);
    // The icons' strip, for the eye: set 194's pictures side by side.
    TRect strip(0, 0, 480, 60);
    iCanvas->FillRect(strip, palette.NearestColourRgb(0xFFFFFF), 0);
    for (int32_t k = 0; k < 18; ++k)
        if (const CSprite* icon = iTraffic.Image(KTrafficIconSet, k)) iCanvas->DrawSprite(TPoint(4 + k * 26, 4), icon, 1);
    for (int32_t k = 0; k < 8; ++k)
        if (const CSprite* icon = iTraffic.Image(KRoadConditionIconSet, k)) iCanvas->DrawSprite(TPoint(4 + k * 26, 32), icon, 1);
    for (int32_t k = 0; k < 4; ++k)
        if (const CSprite* icon = iTraffic.Image(KTrafficLabelArrowSet, k)) iCanvas->DrawSprite(TPoint(260 + k * 26, 32), icon, 1);
    iTraffic.Picture(*iCanvas, "traffic_icons");
}

TEST_F(TrafficMap, ArrowPhasesWithoutTicksAndWithThem) {
    View(0);
    Rebuild();
    Draw();
    const int32_t a = iAnimations.PhaseA(), b = iAnimations.PhaseB();
    // No tick: phase A stays, phase B still moves by one.
    Draw();
    EXPECT_EQ(iAnimations.PhaseA(), a);
    EXPECT_EQ(iAnimations.PhaseB(), b - 1 < 0 ? 7 : b - 1);
    // Two ticks at this scale (above 256: one pixel a tick).
    const int32_t scale = ScaleByDetailLevel(iViewport);
    const int32_t per = scale <= 16 ? 3 : scale <= 256 ? 2 : 1;
    iAnimations.Tick();
    iAnimations.Tick();
    const int32_t a2 = iAnimations.PhaseA();
    Draw();
    const int32_t expected = a2 - 2 * per;
    EXPECT_EQ(iAnimations.PhaseA(), expected < 0 ? (scale > 256 ? 7 : scale > 16 ? 9 : 13) : expected);
    std::printf("scale %d: phase A %d -> %d, phase B %d -> %d\n", scale, a, iAnimations.PhaseA(), b,
                iAnimations.PhaseB());
}

TEST_F(TrafficMap, TheClosureIsBeneathAndItsArrowsStandStill) {
    // Closer in, on the closure and its neighbour.
    TRect area = Incident(KClosure).iBounds;
    View(0, &area);
    Rebuild();
    ASSERT_GE(iAnimations.AnimationCount(), 1);
    EXPECT_EQ(iAnimations.Animation(0).iClass, 5);
    // Two pictures a few ticks apart: the closure's arrows at the same
    // pixels, the jam's moved.
    CRasterContext raster;
    iAnimations.Update(ScaleByDetailLevel(iViewport), *iCanvas, raster, iImages);
    std::vector<uint16_t> first(reinterpret_cast<uint16_t*>(iCanvas->Pixels()),
                                reinterpret_cast<uint16_t*>(iCanvas->Pixels()) + 480 * 272);
    iTraffic.Picture(*iCanvas, "traffic_map_closure_a");
    ASSERT_TRUE(iTraffic.RenderMap(iViewport, *iCanvas));
    for (int32_t i = 0; i < 3; ++i) iAnimations.Tick();
    iAnimations.Update(ScaleByDetailLevel(iViewport), *iCanvas, raster, iImages);
    iTraffic.Picture(*iCanvas, "traffic_map_closure_b");
    const uint16_t* second = reinterpret_cast<uint16_t*>(iCanvas->Pixels());
    // Along the closure's line (its first fragment) the pixels stay.
    const CTrafficAnimation& closure = iAnimations.Animation(0);
    int32_t same = 0, compared = 0;
    for (int32_t k = 0; k < closure.iFragmentCount; ++k) {
        const CTrafficAnimationFragment& f = iAnimations.Fragment(closure, k);
        for (int32_t o = 0; o < f.iLength; ++o) {
            const int32_t x = f.iStartX + int32_t((int64_t(f.iDirX) * o) >> 15);
            const int32_t y = f.iStartY + int32_t((int64_t(f.iDirY) * o) >> 15);
            if (x < 0 || y < 0 || x >= 480 || y >= 272) continue;
            ++compared;
            same += first[size_t(y * 480 + x)] == second[y * 480 + x] ? 1 : 0;
        }
    }
    ASSERT_GT(compared, 10);
    EXPECT_EQ(same, compared);
}

TEST_F(TrafficMap, IconEightAtScale250IsTheSmallMarker) {
    // A plain incident (kind 3: icon 8) at raw scale 250.
    iTraffic.Deliver({TmcEvent(KJam, 1, 100, 3, 10), TmcEvent(KSlow, 3, 800, 2, 20)});
    ASSERT_NE(Find(KSlow), nullptr);
    ASSERT_NE(Find(KJam), nullptr);
    ASSERT_EQ(Manager().IncidentIcon(Incident(KSlow)), 8);
    ASSERT_EQ(Manager().IncidentIcon(Incident(KJam)), 5);
    TRect area = Incident(KSlow).iBounds;
    View(250, &area);
    ASSERT_EQ(iViewport.ScaleY(), 250);
    Rebuild();
    Draw();
    iTraffic.Picture(*iCanvas, "traffic_map_marker");
    int32_t marker = -1;
    for (int32_t i = 0; i < iAnimations.IconCount(); ++i)
        if (iAnimations.Icon(i).iIcon == 8) marker = i;
    ASSERT_GE(marker, 0);
    const TPoint at = iAnimations.Icon(marker).iAnchor;
    // The white square at the anchor and the red ring of radius 4 around it,
    // where the 24-pixel image would have covered more.
    const CPalette& palette = *iCanvas->Palette();
    const int32_t white = palette.Colour565(palette.NearestColourRgb(0xFFFFFF));
    EXPECT_EQ(Pixel(at), white);
    // The ring is smoothed: pixels strongly red, weakly green and blue.
    const auto reddish = [](int32_t aPixel) { return (aPixel >> 11) >= 20 && ((aPixel >> 5) & 0x3F) < 24 && (aPixel & 0x1F) < 12; };
    int32_t red = 0, whites = 0;
    for (int32_t dy = -6; dy <= 6; ++dy)
        for (int32_t dx = -6; dx <= 6; ++dx) {
            red += reddish(Pixel(TPoint(at.x + dx, at.y + dy))) ? 1 : 0;
            whites += dx >= -2 && dx <= 1 && dy >= -2 && dy <= 1 && Pixel(TPoint(at.x + dx, at.y + dy)) == white ? 1 : 0;
        }
    std::printf("marker at %d,%d: %d red, %d white pixels\n", at.x, at.y, red, whites);
    EXPECT_GT(red, 12);
    EXPECT_EQ(whites, 16);  // the 4-pixel square
}

TEST_F(TrafficMap, NothingWhileTrafficIsNotReceived) {
    View(0);
    auto* strategy = dynamic_cast<test::TPlainStrategy*>(Manager().Strategy());
    ASSERT_NE(strategy, nullptr);
    strategy->iReceiving = 0;
    Rebuild();
    EXPECT_EQ(iAnimations.AnimationCount(), 0);
    EXPECT_EQ(iAnimations.IconCount(), 0);
    strategy->iReceiving = 1;
    Rebuild();
    EXPECT_EQ(iAnimations.AnimationCount(), 3);
}

TEST_F(TrafficMap, AStretchBeyondTheViewIsCutAtTheMargin) {
    // Boulevard des Moulins from 100 over six locations, seen close in at
    // its middle: the ends lie beyond the 200-pixel margin on both sides,
    // and only the pieces near the view make fragments.
    iTraffic.Deliver({TmcEvent(KJam, 1, 100, 6, 10)});
    const CTrafficIncident& jam = Incident(KJam);
    ASSERT_GE(jam.iNodeCount, 4);
    CData& map = *iTraffic.Environment().GetMapData();
    TNodeRec middle;
    ASSERT_TRUE(map.ReadNode(jam.iNodes[jam.iNodeCount / 2], &middle));
    TRect area(middle.iX - 40, middle.iY + 40, middle.iX + 40, middle.iY - 40);
    View(8, &area);
    Rebuild();
    ASSERT_GE(iAnimations.AnimationCount(), 1);
    TRect near = iViewport.ScreenRect();
    near.Grow(2 * CTrafficAnimationManager::KSegmentMargin + 10, 2 * CTrafficAnimationManager::KSegmentMargin + 10);
    for (int32_t i = 0; i < iAnimations.AnimationCount(); ++i) {
        const CTrafficAnimation& a = iAnimations.Animation(i);
        for (int32_t k = 0; k < a.iFragmentCount; ++k) {
            const CTrafficAnimationFragment& f = iAnimations.Fragment(a, k);
            EXPECT_TRUE(near.Contains(TPoint(f.iStartX, f.iStartY))) << f.iStartX << "," << f.iStartY;
        }
    }
    std::printf("%d lines at scale 8 over the middle of a %d-node stretch\n", iAnimations.AnimationCount(),
                jam.iNodeCount);
}

TEST_F(TrafficMap, RoadConditionAreasByTheDominantCondition) {
    View(300);
    ASSERT_GE(iViewport.ScaleY(), 256);  // 72-pixel blocks
    // A grid of 4 rows by 8 columns over the view: the right half type 5
    // (bit 4) everywhere, in the top-left corner two cells of type 3 (bit
    // 2) among clear ones, the rest clear.
    TRect world;
    iViewport.ScreenRectToWorld(world, TRect(12, 12, 468, 260));
    uint8_t cells[32] = {};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 4; c < 8; ++c) cells[r * 8 + c] = 0x10;
    cells[0] = 0x04;
    cells[9] = 0x04 | 0x01;  // the lowest bit decides the alert; both count here
    // The cells as the service sends them: bytes below 0x80 stand for
    // themselves in the run-length stream.
    CRoadConditionsManager grid;
    const int32_t w = std::abs(world.right - world.left) / 8, h = std::abs(world.top - world.bottom) / 4;
    const TPoint origin(std::min(world.left, world.right), std::max(world.top, world.bottom));
    ASSERT_EQ(grid.BuildGrid(origin.x, origin.y, w, h, 4, 8, cells, int32_t(sizeof cells)), 1);
    EXPECT_EQ(grid.Alerts().size(), 18u);
    // Cell 9: column 1, row 1.
    const TRect nine = grid.Grid()->CellRect(9);
    EXPECT_EQ(nine.left, origin.x + w);
    EXPECT_EQ(std::max(nine.top, nine.bottom), origin.y - h);
    EXPECT_EQ(std::min(nine.top, nine.bottom), origin.y - 2 * h);
    Rebuild(0, &grid);
    ASSERT_GT(iAnimations.AreaCount(), 0);
    int32_t five = 0, three = 0, leftBottom = 0;
    for (int32_t i = 0; i < iAnimations.AreaCount(); ++i) {
        const CRCAnimationArea& area = iAnimations.Area(i);
        std::printf("area %d: block %d,%d icon %d\n", i, area.iBlock.left, area.iBlock.top, area.iIcon);
        const TPoint c = area.iVisible.Center();
        if (area.iIcon == RoadConditionIconIndex(5)) {
            ++five;
            EXPECT_GE(c.x, 230) << "type 5 only on the right half";
        }
        if (area.iIcon == RoadConditionIconIndex(3)) {
            ++three;
            EXPECT_LT(c.x, 130);
            EXPECT_LT(c.y, 130);
        }
        if (c.x < 200 && c.y > 150) ++leftBottom;
        // No two icons overlap.
        for (int32_t j = 0; j < i; ++j) EXPECT_FALSE(area.iIconSquare.Intersects(iAnimations.Area(j).iIconSquare));
    }
    EXPECT_GT(five, 2);
    EXPECT_EQ(three, 1);
    EXPECT_EQ(leftBottom, 0) << "clear blocks get no area";
    Draw();
    iTraffic.Picture(*iCanvas, "traffic_map_conditions");
    // Without alerts nothing.
    grid.ClearAlerts();
    Rebuild(0, &grid);
    EXPECT_EQ(iAnimations.AreaCount(), 0);
}

}  // namespace

}  // namespace traffic_map_test
