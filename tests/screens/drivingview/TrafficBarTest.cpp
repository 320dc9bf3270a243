// The traffic bar on a route planned over a drawn 40 km road: incidents a
// traffic-manager stand-in reports are placed by their distance along the
// remaining route (10 km of 40 km a quarter up), the two nearest always and
// the farther ones by their delay, the distance label and the delay badge
// of the nearest, the delay label's width, the bar without icons when it is
// short, and the layout's traffic column.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

// What the bar reports while it draws.
void Record(void* aContext, const char* aText) { static_cast<std::vector<std::string>*>(aContext)->push_back(aText); }

class TrafficBar : public testing::Test {
protected:
    void SetUp() override {
        SetDrivingViewServices(TDrivingViewServices{&iTraffic, nullptr, nullptr});
        // A straight road of 40 km: four columns of 10 km.
        mapwriter::TFixtureOptions fixture;
        fixture.iGridMetres = 10000;
        iMap = std::make_unique<test::TFixtureMapData>("a   b", "ab primary name=Long Road\n", fixture);
        ASSERT_TRUE(iMap->IsOpen()) << iMap->Error();
        TRunOptions options;
        options.iMapFolder = iMap->OsPath();
        options.iFeatures = {{158, 0}};
        options.iWords = {{812, 1}};
        iRun = std::make_unique<TDrivingView>(options);
        ASSERT_TRUE(iRun->Started());
        CGameEnvironment& env = iRun->Environment();
        TRoutePlace a, b;
        const auto& points = iMap->Map().iPoints;
        ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), TPoint(points.at('a').first, points.at('a').second), 500, a), 0);
        ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), TPoint(points.at('b').first, points.at('b').second), 500, b), 0);
        ASSERT_EQ(env.GetPlanningHandler()->PlanRoute(a, b, 0, 0, 1), 1);
        CRouteBuilder* builder = env.GetRouteBuilder();
        for (int32_t k = 0; k < 2000 && (builder->IsActive() || builder->StepNumber() != 0); ++k) iRun->Frames(1);
        ASSERT_TRUE(env.HasRouteWithInstructions());
        iRun->Frames(3);
        View().SetIncidentScriptHook(&Record, &iReported);
    }
    void TearDown() override { SetDrivingViewServices(TDrivingViewServices{}); }
    CMovingMapGadget& View() { return iRun->View(); }
    CCanvas& Canvas() { return *iRun->Environment().Screen(); }
    // Draws the incidents into aBar; the rectangles of their icons by number.
    int32_t Draw(const TRect& aBar) {
        iReported.clear();
        Canvas().FillRect(TRect(0, 0, Canvas().Width(), Canvas().Height()), 220, 0x100);
        TRect label;
        return View().DrawTrafficIncidents(aBar, 0, label);
    }
    bool Reported(const std::string& aText) {
        for (const std::string& t : iReported)
            if (t == aText) return true;
        return false;
    }
    TTrafficStandIn iTraffic;
    std::unique_ptr<test::TFixtureMapData> iMap;
    std::unique_ptr<TDrivingView> iRun;
    std::vector<std::string> iReported;
};

TEST_F(TrafficBar, AnIncidentTenKilometresAheadOnFortyIsAQuarterUp) {
    const CRoute& route = *iRun->Environment().GetRoute();
    EXPECT_NEAR(route.GetTotalLength(), 40000, 400);
    iTraffic.iIncidents = {{7, {6000, 10000}}};
    const TRect bar(440, 20, 464, 220);
    ASSERT_EQ(Draw(bar), 1);
    // The icon's bottom: bar bottom - (p / 10) x (bar height - icon height) / 100, p the share in thousandths.
    const int32_t p = 10000 * 1000 / route.GetTotalLength();
    const int32_t icon = 24;
    const int32_t bottom = bar.bottom - (p / 10) * (200 - icon) / 100;
    // Find the icon's lowest drawn row in the bar's column.
    int32_t lowest = -1;
    const uint16_t background = Rgb565(220);
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(Canvas().Pixels());
    for (int32_t y = bar.top; y < bar.bottom; ++y)
        for (int32_t x = bar.left; x < bar.right; ++x)
            if (pixels[y * Canvas().Stride() / 2 + x] != background) lowest = y;
    EXPECT_NEAR(lowest, bottom - 1, 2) << "a quarter of the way up";
    EXPECT_NEAR(bar.bottom - lowest, (200 - icon) / 4, 3);
    EXPECT_TRUE(Reported("7"));
    // The distance label: 10 km ahead shows 10 (rounded) over its unit.
    EXPECT_TRUE(Reported("10"));
    EXPECT_TRUE(Reported("km"));
    // The delay badge: 60 s of delay, one minute.
    EXPECT_TRUE(Reported("1 min"));
}

TEST_F(TrafficBar, LabelsAndRelevanceByDelay) {
    const TRect bar(440, 20, 464, 220);
    struct TLabel {
        int32_t iDistance;
        const char* iText;
    };
    for (const TLabel& l : {TLabel{3450, "3.4"}, TLabel{12500, "13"}, TLabel{900, "0.9"}, TLabel{39990, "40"}}) {
        SCOPED_TRACE(l.iText);
        iTraffic.iIncidents = {{1, {0, l.iDistance}}};
        Draw(bar);
        EXPECT_TRUE(Reported(l.iText));
        EXPECT_FALSE(Reported("0 min")) << "no badge without delay";
    }
    // Five incidents: the two nearest always; of the others a delay of
    // 3 minutes keeps one under 45,001 m, none keeps one beyond 7,000 m, a
    // severity of 5 keeps one anywhere.
    iTraffic.iIncidents = {
        {1, {0, 1000}}, {2, {0, 2000}}, {3, {0, 20000}}, {4, {18000, 30000}}, {5, {0, 39000, 5}},
    };
    EXPECT_EQ(Draw(bar), 4);
    EXPECT_TRUE(Reported("1") && Reported("2") && Reported("4") && Reported("5"));
    EXPECT_FALSE(Reported("3"));
    // The badge of the nearest incident, a delay of 7 minutes, not for severity 4.
    iTraffic.iIncidents = {{1, {42000, 3450}}};
    Draw(bar);
    EXPECT_TRUE(Reported("7 min"));
    iTraffic.iIncidents = {{1, {42000, 3450, 4}}};
    Draw(bar);
    EXPECT_FALSE(Reported("7 min"));
    // The route's delay label: as wide as its text and clock, 0 without delay.
    iTraffic.iDelayMinutes = 0;
    EXPECT_EQ(View().MeasureDelayLabel(), 0);
    iTraffic.iDelayMinutes = 12;
    EXPECT_GT(View().MeasureDelayLabel(), 16 + 11);
}

TEST_F(TrafficBar, TheBarItsIconsAndTheLayoutColumn) {
    CMovingMapGadget& view = View();
    // The traffic manager is active with a connection: the view lays out its column.
    view.UpdateTrafficBarState();
    view.Layout();
    EXPECT_TRUE(view.TrafficBarShown());
    ASSERT_TRUE(view.IsHotspotPresent(CMovingMapGadget::KTrafficBar));
    ASSERT_TRUE(view.IsHotspotPresent(CMovingMapGadget::KTrafficHeader));
    ASSERT_TRUE(view.IsHotspotPresent(CMovingMapGadget::KTrafficTouch));
    const TRect column = view.GetHotspot(CMovingMapGadget::KTrafficBar).Rect();
    const TRect map = view.GetHotspot(CMovingMapGadget::KMap).Rect();
    EXPECT_EQ(column.right - column.left, view.GetBarFontSize());
    EXPECT_LE(map.right, column.left) << "the column is cut from the map's right";
    // A tall bar shows the destination flag at the top and the car at the
    // bottom; a bar of 95 rows or fewer shows neither.
    auto drawn = [&](const TRect& aBar) {
        Canvas().FillRect(TRect(0, 0, Canvas().Width(), Canvas().Height()), 220, 0x100);
        TRect frame, line;
        view.DrawTrafficBar(aBar, frame, line, 0, 215, 1);
        int32_t count = 0;
        const uint16_t background = Rgb565(220), white = Rgb565(0), black = Rgb565(215);
        const uint16_t* pixels = reinterpret_cast<const uint16_t*>(Canvas().Pixels());
        for (int32_t y = aBar.top; y < aBar.bottom; ++y)
            for (int32_t x = aBar.left - 10; x < aBar.right; ++x) {
                const uint16_t p = pixels[y * Canvas().Stride() / 2 + x];
                count += p != background && p != white && p != black;
            }
        return count;
    };
    const int32_t tall = drawn(TRect(440, 20, 464, 220));
    const int32_t shortBar = drawn(TRect(440, 20, 464, 110));
    EXPECT_GT(tall, shortBar + 100) << "the flag and the car";
    // The whole overlay as the view paints it, for a person to look at.
    iTraffic.iIncidents = {{1, {42000, 3450}}, {2, {6000, 10000}}, {3, {0, 30000, 5}}};
    iTraffic.iDelayMinutes = 8;
    iRun->Frames(3);
    TRect r = column;
    Canvas().FillRect(r, view.BarTextColour(), 0x100);
    r.Shrink(2, 2);
    TRect frame, line, label;
    view.DrawTrafficBar(r, frame, line, view.BarTextColour(), 215, 1);
    EXPECT_EQ(view.DrawTrafficIncidents(r, view.BarTextColour(), label), 3);
    iRun->WritePicture("traffic-bar");
    // A column wide enough for the distance label (the status bar's, 24 px).
    const TRect wide(442, 24, 466, 206);
    Canvas().FillRect(TRect(wide.left - 6, 0, Canvas().Width(), wide.bottom + 4), view.BarTextColour(), 0x100);
    view.DrawTrafficBar(wide, frame, line, view.BarTextColour(), 215, 1);
    EXPECT_EQ(view.DrawTrafficIncidents(wide, view.BarTextColour(), label), 3);
    iRun->WritePicture("traffic-bar-labels");
}

}  // namespace
