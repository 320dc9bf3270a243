// What the driving view tells a test script, as golden text: the view's
// state with its traffic-bar section (empty: no traffic service runs in
// this build, so the bar draws no incident in a frame), the status icons
// of the map hotspot and the main-menu button's item; and the sections the
// traffic bar writes while a description runs, for the incidents a
// traffic-manager stand-in reports on a route over a drawn 40 km road (the
// nearest incident's label texts, one section per drawn incident, the delay
// label). Also the what's-new page as HTML text by device model, screen
// width and map (a map of China lists three items).
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/support/GoldenText.h"

using namespace drivetest;

namespace {

// Plans the route from a to b of the drawn map.
void PlanRoute(TDrivingView& aRun, const test::TFixtureMapData& aMap) {
    CGameEnvironment& env = aRun.Environment();
    TRoutePlace a, b;
    const auto& points = aMap.Map().iPoints;
    ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), TPoint(points.at('a').first, points.at('a').second), 500, a), 0);
    ASSERT_EQ(PlaceOnNearestRoad(*env.GetMapData(), TPoint(points.at('b').first, points.at('b').second), 500, b), 0);
    ASSERT_EQ(env.GetPlanningHandler()->PlanRoute(a, b, 0, 0, 1), 1);
    CRouteBuilder* builder = env.GetRouteBuilder();
    for (int32_t k = 0; k < 2000 && (builder->IsActive() || builder->StepNumber() != 0); ++k) aRun.Frames(1);
    ASSERT_TRUE(env.HasRouteWithInstructions());
}

TEST(DrivingViewScript, StateTrafficSectionsAndStatusIcons) {
    TTrafficStandIn traffic;
    traffic.iIncidents[3] = {90000, 10000, 2, 5};
    traffic.iIncidents[(1 << 26) | 7] = {30000, 2500, 3, 8};
    traffic.iDelayMinutes = 20;
    SetDrivingViewServices(TDrivingViewServices{&traffic, nullptr, nullptr});
    mapwriter::TFixtureOptions fixture;
    fixture.iGridMetres = 10000;
    test::TFixtureMapData map("a   b", "ab primary name=Long Road\n", fixture);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    TRunOptions options;
    options.iMapFolder = map.OsPath();
    options.iFeatures = {{158, 0}};
    options.iWords = {{812, 1}, {371, 0}, {835, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    run.Environment().AttachTestScript(new uitest::CIdleScript);
    PlanRoute(run, map);
    // Laid out again in test-script mode, which names the hotspots.
    run.View().Layout();
    run.Frames(3);
    CMovingMapGadget& view = run.View();
    std::string text;
    {
        uitest::TScriptText writer;
        view.DescribeForScript(writer);
        // The main-menu button's line, as the quick-menu hotspot describes it.
        view.DescribeMenuButton(writer);
        text += writer.iText;
    }
    // The traffic bar's own sections, as it writes them while a
    // description runs.
    {
        uitest::TScriptText writer;
        writer.WriteMarker("TRAFFIC_BAR");
        view.SetScriptWriter(&writer);
        TRect label;
        const int32_t drawn = view.DrawTrafficIncidents(TRect(440, 20, 460, 220), 0, label);
        EXPECT_EQ(drawn, 2);
        view.DrawDelayLabel(TRect(300, 0, 460, 28), 0, 215);
        view.SetScriptWriter(nullptr);
        writer.NewLine();
        text += writer.iText;
    }
    // Without a writer nothing is written.
    {
        TRect label;
        view.DrawTrafficIncidents(TRect(440, 20, 460, 220), 0, label);
    }
    SetDrivingViewServices(TDrivingViewServices{});
    for (const char* section : {"TRAFFIC_BAR=T=", "FIRST_INCIDENT=T=", "STATUS_ICONS=T=", "TRAFFIC_BAR_INCIDENT_3=T=",
                                "menu_item_id=I="})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    test::ExpectGoldenText(text, std::string(NAV_GOLDEN_DIR) + "screens/drivingview/script.txt", "drivingview-script.txt");
}

std::string WhatsNew(const TRunOptions& aOptions) {
    TDrivingView run(aOptions);
    EXPECT_TRUE(run.Started());
    if (!run.Started()) return "";
    run.Frames(2);
    std::string page;
    run.View().BuildWhatsNewPage(page);
    return page;
}

TEST(DrivingViewScript, WhatsNewPageByModelWidthAndMap) {
    std::string text;
    auto add = [&](const std::string& aName, const std::string& aPage) {
        text += aName + ":\n" + aPage + "\n\n";
        return aPage;
    };
    TRunOptions options;
    options.iMonaco = true;
    const std::string wide = add("480x272, model 29, Monaco", WhatsNew(options));
    options.iWidth = 320, options.iHeight = 240;
    const std::string narrow = add("320x240, model 29, Monaco", WhatsNew(options));
    options.iModel = 22;
    const std::string plain = add("320x240, model 22, Monaco", WhatsNew(options));
    // A drawn map around Beijing.
    mapwriter::TFixtureOptions fixture;
    fixture.iOriginX = 11640000;
    fixture.iOriginY = 3990000;
    fixture.iCountry = "CHN";
    test::TFixtureMapData china("a   b", "ab primary name=Chang'an Avenue\n", fixture);
    ASSERT_TRUE(china.IsOpen()) << china.Error();
    TRunOptions chinese;
    chinese.iMapFolder = china.OsPath();
    const std::string inChina = add("480x272, model 29, China", WhatsNew(chinese));
    auto items = [](const std::string& aPage) {
        int32_t n = 0;
        for (size_t at = aPage.find("<BR>- "); at != std::string::npos; at = aPage.find("<BR>- ", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(items(wide), 5);
    EXPECT_EQ(items(inChina), 3);
    EXPECT_EQ(plain.find("COLOR"), std::string::npos) << plain;
    EXPECT_NE(wide.find("BGCOLOR="), std::string::npos) << wide;
    EXPECT_NE(narrow.find(" SIZE=5><B>"), std::string::npos);
    EXPECT_NE(wide.find(" SIZE=8><B>"), std::string::npos);
    test::ExpectGoldenText(text, std::string(NAV_GOLDEN_DIR) + "screens/drivingview/whatsnew.txt",
                           "drivingview-whatsnew.txt");
}

}  // namespace
