// The panel form of the traffic information screen (gadget 84) on the
// started navigator with the panel layout (feature 212), fed by a stand-in
// for the traffic manager with two incidents on Monaco: the factory's
// choice, no title bar, the incident panel at the top right and the map
// fitted left of it, the grey band of three or four buttons and its
// left-handed order, the map area reduced to multiples of eight, the route
// summary's delay rows with and without the historical delays, the detail
// view of a chosen incident and the detail text.
// Pictures are written beside the tests (build/test/tests/screens/panel-traffic-*.png).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "foundation/text/TextUtil.h"
#include "app/settings/GameSettings.h"
#include "routing/PlanPlaces.h"
#include "routing/route/Route.h"
#include "screens/traffic/paneltraffic/PanelsTrafficInfoGadget.h"
#include "screens/drivingview/routestatus/RouteStatusPlanner.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/factory/GadgetFactory.h"

using namespace drivetest;

namespace {

// Fontvieille to the east of the casino.
const TPoint KFrom(741600, 4373000), KTo(743400, 4374500);

// The traffic manager, stood in for: a list of incidents for both modes.
class TTrafficSource : public MTrafficInfoSource {
public:
    TTrafficSource() {
        TTrafficIncidentInfo a;
        a.iId = 11;
        a.iLength = 800;
        a.iDelay = 240;
        a.iPoint = TPoint(742300, 4373500);
        a.iRoadName.CopyZ("Boulevard Albert 1er");
        a.iDescription.CopyZ("Stationary traffic");
        a.iReason.CopyZ("Accident");
        a.iFrom.CopyZ("Tunnel Rocher Palais");
        a.iTo.CopyZ("Avenue du Port");
        iIncidents.push_back(a);
        TTrafficIncidentInfo b;
        b.iId = 12;
        b.iLength = 0;
        b.iDelay = 0;
        b.iPoint = TPoint(742800, 4374100);
        b.iRoadName.CopyZ("Avenue d'Ostende");
        b.iDescription.CopyZ("Roadworks");
        b.iReason.CopyZ("Lane closed");
        iIncidents.push_back(b);
        SetTrafficInfoSource(this);
    }
    ~TTrafficSource() override { SetTrafficInfoSource(nullptr); }
    int32_t IsStarted() override { return 1; }
    int32_t IsReceiving() override { return 1; }
    int32_t IsProviderDataOld() override { return 0; }
    int32_t IncidentCount(int32_t) override { return int32_t(iIncidents.size()); }
    int32_t Incident(int32_t, int32_t aIndex, TTrafficIncidentInfo& aOut) override {
        if (aIndex < 0 || aIndex >= int32_t(iIncidents.size())) return 0;
        aOut = iIncidents[size_t(aIndex)];
        return 1;
    }
    int32_t FindIncident(int32_t, int32_t aId) override {
        for (size_t k = 0; k < iIncidents.size(); ++k) {
            if (iIncidents[k].iId == aId) return int32_t(k);
        }
        return -1;
    }
    void GetRouteDelay(int32_t& aTraffic, int32_t& aHistoric) override {
        aTraffic = iDelay;
        aHistoric = iHistoric;
    }
    void SetIncidentAvoided(int32_t aId, int32_t aAvoided) override { iAvoided = aAvoided ? aId : 0; }
    void StatusText(Tdes& aOut) override { aOut.CopyZ("RDS-TMC"); }

    std::vector<TTrafficIncidentInfo> iIncidents;
    int32_t iDelay = 0, iHistoric = 5, iAvoided = 0;
};

TRunOptions Options(std::vector<std::pair<int32_t, int32_t>> aFeatures = {}) {
    TRunOptions options;
    options.iIconPacks = true;
    options.iWidth = 320;
    options.iHeight = 240;
    options.iMonaco = true;
    options.iFeatures = {{212, 1}};
    for (const auto& feature : aFeatures) options.iFeatures.push_back(feature);
    return options;
}

class TTrafficRun {
public:
    explicit TTrafficRun(const TRunOptions& aOptions) {
        AddRouteStatusScreenClasses();
        AddPanelsTrafficScreenClasses();
        iRun = std::make_unique<TDrivingView>(aOptions);
        if (iRun->Started()) iRun->Ui().Controller().UiState().iReleaseHoldBackOff = 1;
    }
    ~TTrafficRun() {
        iRun.reset();
        AddScreenClass(1, nullptr);
        AddScreenClass(2, nullptr);
        AddScreenClass(84, nullptr);
    }
    bool Started() const { return iRun->Started(); }
    CGameEnvironment& Environment() { return iRun->Environment(); }
    CGadgetController& Controller() { return iRun->Ui().Controller(); }
    TDrivingView& Run() { return *iRun; }
    CGameSettings& Words() { return *Environment().GetSettings(); }
    CPanelsTrafficInfoGadget* Screen() {
        return dynamic_cast<CPanelsTrafficInfoGadget*>(Controller().GetGadget(84));
    }
    bool Shown() { return Controller().CurrentGadgetId() == 84; }
    void Frames(int32_t aCount) {
        for (int32_t k = 0; k < aCount; ++k) {
            iRun->Ui().Advance(50);
            iRun->Frames(1);
        }
    }
    // A route planned through the route status screen, which is then left.
    bool PlanRoute() {
        TRoutePlace from, to;
        if (PlaceOnNearestRoad(*Environment().GetMapData(), KFrom, 500, from) != 0) return false;
        if (PlaceOnNearestRoad(*Environment().GetMapData(), KTo, 500, to) != 0) return false;
        Words()[792] = 0;
        if (StartPlanWithStatusScreen(Environment(), Controller(), iPlan, &from, to) != 1) return false;
        for (int32_t k = 0; k < 3000 && !Environment().HasRouteWithInstructions(); ++k) Frames(1);
        Frames(5);
        return Environment().HasRouteWithInstructions();
    }
    // Opens the screen and lets its map preview finish.
    CPanelsTrafficInfoGadget* Open(int32_t aMode, int32_t aIncident = 0) {
        iParams.iMode = aMode;
        iParams.iIncident = aIncident;
        Controller().PushGadget(84, &iParams, 0, 0);
        Frames(60);
        return Shown() ? Screen() : nullptr;
    }
    std::string Script() {
        uitest::TScriptText text;
        Screen()->DescribeForScript(text);
        return text.iText;
    }
    void Tap(const TPoint& aPoint) {
        NavigatorBridgeInterface* bridge = iRun->Ui().operator->();
        bridge->PointerDown(aPoint.x, aPoint.y);
        Frames(1);
        bridge->PointerUp(aPoint.x, aPoint.y);
        Frames(3);
    }
    void TapHotspot(int32_t aIndex) {
        auto* screen = dynamic_cast<CAnyGadget*>(Controller().GetGadget(84));
        ASSERT_NE(screen, nullptr);
        Tap(screen->GetHotspot(aIndex).Rect().Center());
    }
    TParamsTrafficInfo iParams;
    TParamsStatusGadget iPlan;

private:
    std::unique_ptr<TDrivingView> iRun;
};

std::string Text(CAnyGadget& aScreen, int32_t aId) {
    const char* text = aScreen.GetText(aId);
    return text ? text : "";
}

std::string Str(const Tdes& aText) {
    std::string out(size_t(aText.Length()) * 3 + 1, '\0');
    aText.ToUtf8(out.data(), int32_t(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

TRect RectOf(CAnyGadget& aScreen, int32_t aIndex) { return aScreen.GetHotspot(aIndex).Rect(); }

}  // namespace

// ---- the factory -----------------------------------------------------------------------------------------

TEST(PanelTraffic, TheFactoryGivesThePanelFormWithThePanelLayout) {
    AddPanelsTrafficScreenClasses();
    for (int32_t layout : {0, 1}) {
        TRunOptions options;
        options.iWidth = 320;
        options.iHeight = 240;
        options.iFeatures = {{212, layout}};
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        CGadgetController& controller = run.Ui().Controller();
        controller.CreateGadget(84);
        CGadget* screen = controller.GetGadget(84);
        ASSERT_NE(dynamic_cast<CTrafficInfoGadget*>(screen), nullptr);
        EXPECT_EQ(dynamic_cast<CPanelsTrafficInfoGadget*>(screen) != nullptr, layout == 1);
        // Both go by the base's name.
        EXPECT_STREQ(screen->ClassName(), "CTrafficInfoGadget");
    }
    AddScreenClass(84, nullptr);
}

// ---- the route summary ---------------------------------------------------------------------------------

TEST(PanelTraffic, TheRouteSummaryOnMonacoShowsThePanelOverTheMapAndFourButtons) {
    TTrafficSource source;
    TTrafficRun run(Options({{162, 1}}));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.PlanRoute());
    CPanelsTrafficInfoGadget* screen = run.Open(2);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsRouteSummary());
    // No title bar: the body is the whole canvas less the band.
    EXPECT_FALSE(screen->IsHotspotPresent(CTitledGadget::KTitleBand));
    EXPECT_FALSE(screen->IsHotspotPresent(CTitledGadget::KButton1));
    const int32_t bar = screen->BottomBarHeight();
    const int32_t band = (bar + 2) / 8 * 8 - 1;
    EXPECT_EQ(RectOf(*screen, 13), TRect(0, 240 - band, 320, 240)) << "bar " << bar;
    EXPECT_EQ(RectOf(*screen, 10), TRect(0, 0, 320, 240 - band));
    // The map area: the body reduced to multiples of 8, centred.
    const TRect body = RectOf(*screen, 10), map = RectOf(*screen, 11);
    EXPECT_EQ(map.right - map.left, 320);
    EXPECT_EQ(map.bottom - map.top, (240 - band) / 8 * 8);
    EXPECT_EQ(map.top - body.top, (body.bottom - body.top - (map.bottom - map.top)) / 2);
    // The text area stands in as a one-pixel rectangle.
    EXPECT_EQ(RectOf(*screen, 12), TRect(0, 0, 1, 1));
    // Four buttons in the band's quarters: the second bottom button
    // (Minimise delays outside the 3000 family), previous, next, Finished.
    EXPECT_EQ(screen->ButtonText(2), 798);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(RectOf(*screen, 14 + k), TRect(k * 80, 240 - band, (k + 1) * 80, 240)) << k;
        EXPECT_TRUE(screen->HotspotHasFlags(14 + k, KHotspotTouchable)) << k;
    }
    // The panel at the top right, the map view ending 10 pixels left of it.
    TRect panel;
    screen->Panel().GetRect(panel);
    EXPECT_EQ(panel, TRect(147, 5, 147 + 162, 5 + 191));
    EXPECT_EQ(screen->GetMapViewRect(), TRect(map.left, map.top, panel.left - 10, map.bottom));
    // The route shows in the part the panel leaves (the preview's canvas is
    // the map area's).
    const CRoute& route = *run.Environment().GetRoute();
    for (int32_t k = 0; k < route.NodeCount(); ++k) {
        TPoint at;
        screen->Viewport().WorldToScreen(TPoint(route.Node(k).iX, route.Node(k).iY), at);
        at.x >>= screen->Viewport().SubpixelShift();
        at.y >>= screen->Viewport().SubpixelShift();
        EXPECT_TRUE(at.x >= 0 && at.x < panel.left - 10 - map.left) << "node " << k << " at " << at.x;
        EXPECT_TRUE(at.y >= 0 && at.y < map.bottom - map.top) << "node " << k << " at " << at.y;
    }
    // Its title, icon and row gap; the settings are shared, id 0.
    CTrafficIncidentPanelSettings* settings = CPanelsTrafficInfoGadget::SharedSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->iId, 0);
    EXPECT_EQ(settings->iStyle, 2);
    EXPECT_EQ(settings->iRowGap, 15);
    EXPECT_EQ(Str(settings->iTitle), Text(*screen, 4659));
    EXPECT_EQ(settings->iTitleIcon.iSet, 425);
    EXPECT_EQ(settings->iTitleIcon.iFrame, 33);
    // A traffic delay of 0 and 5 minutes of usual delay.
    const CTrafficIncidentPanelValues& values = screen->Values();
    const std::string unit = Text(*screen, 72);
    EXPECT_EQ(values.iDetail, 0);
    EXPECT_EQ(Str(values.iDelay), "");
    EXPECT_EQ(Str(values.iHistoricDelay), "5 " + unit);
    EXPECT_EQ(Str(values.iHistoricCaption), Text(*screen, 893));
    EXPECT_EQ(Str(values.iTotalLabel), "Total");
    EXPECT_EQ(Str(values.iTotal), "5 " + unit);
    EXPECT_EQ(Str(values.iIncidentCount), "2 incidents");
    // Receiving: the spare text is the last-update text, the note stays empty.
    EXPECT_EQ(Str(values.iSpare), Text(*screen, 898));
    EXPECT_EQ(Str(values.iNote), "");
    // To test scripts: the panel's properties after the screen's panel
    // marker, no section of its own (the position is that of placement 11).
    const std::string text = run.Script();
    EXPECT_NE(text.find("PANEL_PROPERTIES=T=\nid=I=0\nis_tabbed=B=false\nx=I=0\ny=I=0\nwidth=I=162\nheight=I=191\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("title_icon_chunk=I=425\ntitle_icon_item=I=33\ntitle_text=S=" + Text(*screen, 4659) + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("PANEL_0"), std::string::npos) << text;
    run.Run().WritePicture("panel-traffic-summary-320x240");

    // With the night colours the next layout takes style 3.
    run.Words()[386] = 1;
    screen->Layout();
    EXPECT_EQ(settings->iStyle, 3);
    run.Words()[386] = 0;
    screen->Layout();

    // Finished closes the screen.
    run.TapHotspot(17);
    EXPECT_FALSE(run.Shown());
}

TEST(PanelTraffic, WithNoDelayTheCaptionSaysNoExtraDelayAndTheTotalIsNought) {
    TTrafficSource source;
    source.iHistoric = 0;
    TTrafficRun run(Options({{162, 1}}));
    ASSERT_TRUE(run.Started());
    CPanelsTrafficInfoGadget* screen = run.Open(2);
    ASSERT_NE(screen, nullptr);
    const CTrafficIncidentPanelValues& values = screen->Values();
    const std::string unit = Text(*screen, 72);
    EXPECT_EQ(Str(values.iDelay), "");
    EXPECT_EQ(Str(values.iHistoricDelay), "");
    EXPECT_EQ(Str(values.iHistoricCaption), Text(*screen, 4660));
    EXPECT_EQ(Str(values.iTotal), "0 " + unit);
    // Without a route the incident count is not told.
    EXPECT_EQ(Str(values.iIncidentCount), "");
    // A delay of its own: 3 and 0 make 3.
    source.iDelay = 3;
    run.Frames(1);
    screen->Draw();
    EXPECT_EQ(Str(values.iDelay), "3 " + unit);
    EXPECT_EQ(Str(values.iTotal), "3 " + unit);
}

TEST(PanelTraffic, WithoutTheHistoricalDelaysFeatureTheDelayRowsStayEmpty) {
    TTrafficSource source;
    TTrafficRun run(Options({{162, 0}}));
    ASSERT_TRUE(run.Started());
    CPanelsTrafficInfoGadget* screen = run.Open(2);
    ASSERT_NE(screen, nullptr);
    const CTrafficIncidentPanelValues& values = screen->Values();
    for (const Tdes* t : {static_cast<const Tdes*>(&values.iDelay), static_cast<const Tdes*>(&values.iIncidentCount),
                          static_cast<const Tdes*>(&values.iHistoricDelay),
                          static_cast<const Tdes*>(&values.iHistoricCaption),
                          static_cast<const Tdes*>(&values.iTotalLabel), static_cast<const Tdes*>(&values.iTotal)}) {
        EXPECT_EQ(Str(*t), "");
    }
}

// ---- an incident chosen --------------------------------------------------------------------------------

TEST(PanelTraffic, NextShowsTheFirstIncidentInTheDetailViewWithItsNumber) {
    TTrafficSource source;
    TTrafficRun run(Options({{162, 1}}));
    ASSERT_TRUE(run.Started());
    CPanelsTrafficInfoGadget* screen = run.Open(2);
    ASSERT_NE(screen, nullptr);
    run.TapHotspot(16);  // next
    run.Frames(60);
    ASSERT_TRUE(run.Shown());
    EXPECT_EQ(screen->SelectedIncident(), 11);
    EXPECT_FALSE(screen->IsRouteSummary());
    const CTrafficIncidentPanelValues& values = screen->Values();
    EXPECT_EQ(values.iDetail, 1);
    EXPECT_EQ(Str(values.iDetailTitle), "Incident 1 of 2");
    EXPECT_EQ(Str(values.iDetailPosition), "Boulevard Albert 1er");
    // The third line is empty, so the second: from and to.
    EXPECT_EQ(Str(values.iDetailLocation), "Tunnel Rocher Palais - Avenue du Port");
    EXPECT_EQ(Str(values.iDetailHeading), Text(*screen, 879));
    // The title stays the route's in kind 2.
    EXPECT_EQ(Str(CPanelsTrafficInfoGadget::SharedSettings()->iTitle), Text(*screen, 4659));
    // The detail text: delay (distance), the kind of incident, the time line.
    Tbuf<32> distance, time;
    screen->FormatDistance(distance, 800, 2, nullptr);
    screen->FormatTimeValue(time, 0, 2);
    Tbuf<64> line;
    FillText(Tptr(screen->GetText(881)), {time}, line);
    EXPECT_EQ(Str(values.iDetailText),
              "4 " + Text(*screen, 72) + " (" + Str(distance) + ")|Stationary traffic|" + Str(line));
    run.Run().WritePicture("panel-traffic-incident-320x240");
    // Next again: the second, which has neither delay nor length.
    run.TapHotspot(16);
    run.Frames(5);
    EXPECT_EQ(screen->SelectedIncident(), 12);
    EXPECT_EQ(Str(values.iDetailTitle), "Incident 2 of 2");
    EXPECT_EQ(Str(values.iDetailText), "|Roadworks|" + Str(line));
    // Previous goes back to the first.
    run.TapHotspot(15);
    run.Frames(5);
    EXPECT_EQ(screen->SelectedIncident(), 11);
}

// ---- kind 1: an incident of the map ---------------------------------------------------------------------

TEST(PanelTraffic, AnIncidentOfTheMapWithOnlineTrafficHasThreeButtonsInTheirHandedOrder) {
    TTrafficSource source;
    TTrafficRun run(Options({{21, 1}}));
    ASSERT_TRUE(run.Started());
    CPanelsTrafficInfoGadget* screen = run.Open(1, 12);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ButtonText(2), -1);
    const TRect band = RectOf(*screen, 13);
    const int32_t top = band.top, w = 320;
    EXPECT_FALSE(screen->IsHotspotPresent(14));
    // Previous, next, Finished from left to right in thirds.
    EXPECT_EQ(RectOf(*screen, 15), TRect(0, top, w / 3, 240));
    EXPECT_EQ(RectOf(*screen, 16), TRect(w / 3, top, 2 * w / 3, 240));
    EXPECT_EQ(RectOf(*screen, 17), TRect(2 * w / 3, top, w, 240));
    // The traffic title with its own icon.
    CTrafficIncidentPanelSettings* settings = CPanelsTrafficInfoGadget::SharedSettings();
    EXPECT_EQ(Str(settings->iTitle), Text(*screen, 785));
    EXPECT_EQ(settings->iTitleIcon.iFrame, 34);
    // The detail text without the time line.
    const CTrafficIncidentPanelValues& values = screen->Values();
    EXPECT_EQ(Str(values.iDetailText), "|Roadworks|");
    EXPECT_EQ(values.iDetail, 1);
    EXPECT_EQ(Str(values.iDetailTitle), "Incident 2 of 2");
    run.Run().WritePicture("panel-traffic-map-incident-320x240");
    // Left-handed: next, Finished, previous.
    run.Words()[675] = 1;
    screen->Layout();
    EXPECT_EQ(RectOf(*screen, 16), TRect(0, top, w / 3, 240));
    EXPECT_EQ(RectOf(*screen, 17), TRect(w / 3, top, 2 * w / 3, 240));
    EXPECT_EQ(RectOf(*screen, 15), TRect(2 * w / 3, top, w, 240));
    run.Frames(3);
    run.Run().WritePicture("panel-traffic-map-incident-left-handed-320x240");
    // The band's buttons keep their commands where they stand.
    run.TapHotspot(15);  // previous: the first incident
    EXPECT_EQ(screen->SelectedIncident(), 11);
    run.TapHotspot(17);
    EXPECT_FALSE(run.Shown());
}

TEST(PanelTraffic, WithoutATrafficFeatureTheMapIncidentHasFourButtonsAndLeftHandedTheOuterTwoSwap) {
    TTrafficSource source;
    TTrafficRun run(Options({{21, 0}, {182, 0}}));
    ASSERT_TRUE(run.Started());
    CPanelsTrafficInfoGadget* screen = run.Open(1, 11);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ButtonText(2), 792);
    const int32_t top = RectOf(*screen, 13).top;
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(RectOf(*screen, 14 + k), TRect(k * 80, top, (k + 1) * 80, 240)) << k;
    run.Words()[675] = 1;
    screen->Layout();
    EXPECT_EQ(RectOf(*screen, 17), TRect(0, top, 80, 240));
    EXPECT_EQ(RectOf(*screen, 15), TRect(80, top, 160, 240));
    EXPECT_EQ(RectOf(*screen, 16), TRect(160, top, 240, 240));
    EXPECT_EQ(RectOf(*screen, 14), TRect(240, top, 320, 240));
    // Kind 1: the incident line and the kind, no time line.
    Tbuf<32> distance;
    screen->FormatDistance(distance, 800, 2, nullptr);
    EXPECT_EQ(Str(screen->Values().iDetailText),
              "4 " + Text(*screen, 72) + " (" + Str(distance) + ")|Stationary traffic|");
    run.Frames(3);
    run.Run().WritePicture("panel-traffic-four-buttons-left-handed-320x240");
}

// ---- the map area and the band's height ---------------------------------------------------------------

TEST(PanelTraffic, ABodyOf317By203GivesAMapAreaOf312By200CentredInIt) {
    TTrafficSource source;
    TTrafficRun run(Options());
    ASSERT_TRUE(run.Started());
    CPanelsTrafficInfoGadget* screen = run.Open(2);
    ASSERT_NE(screen, nullptr);
    TRect body(0, 0, 317, 203);
    screen->LayoutMapArea(body);
    EXPECT_EQ(RectOf(*screen, 11), TRect(2, 1, 314, 201));
    EXPECT_EQ(body, TRect(2, 1, 314, 201));
    TRect panel;
    screen->Panel().GetRect(panel);
    EXPECT_EQ(screen->GetMapViewRect().right, panel.left - 10);
}

TEST(PanelTraffic, TheBandIsTheBarHeightRoundedToEightsLessOne) {
    TTrafficSource source;
    for (const auto& size : {std::pair<int32_t, int32_t>{320, 240}, {480, 272}, {800, 480}}) {
        TRunOptions options = Options();
        options.iWidth = size.first;
        options.iHeight = size.second;
        TTrafficRun run(options);
        ASSERT_TRUE(run.Started());
        CPanelsTrafficInfoGadget* screen = run.Open(2);
        ASSERT_NE(screen, nullptr);
        const int32_t bar = screen->BottomBarHeight();
        const TRect band = RectOf(*screen, 13);
        EXPECT_EQ(band.bottom - band.top, (bar + 2) / 8 * 8 - 1) << size.first;
        EXPECT_EQ((band.bottom - band.top + 1) % 8, 0) << size.first;
        const TRect map = RectOf(*screen, 11);
        EXPECT_EQ((map.right - map.left) % 8, 0);
        EXPECT_EQ((map.bottom - map.top) % 8, 0);
    }
}

TEST(PanelTraffic, WithoutIncidentsTheUsualBottomButtonsAreUsed) {
    TTrafficSource source;
    source.iIncidents.clear();
    TTrafficRun run(Options());
    ASSERT_TRUE(run.Started());
    CPanelsTrafficInfoGadget* screen = run.Open(2);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsHotspotPresent(13));
    EXPECT_FALSE(screen->IsHotspotPresent(15));
    EXPECT_FALSE(screen->IsHotspotPresent(16));
    EXPECT_TRUE(screen->IsHotspotPresent(CTitledGadget::KButton1));
    EXPECT_FALSE(screen->IsHotspotPresent(CTitledGadget::KTitleBand));
    run.Run().WritePicture("panel-traffic-no-incidents-320x240");
}

// ---- the screen's own form ------------------------------------------------------------------------------

TEST(PanelTraffic, WithoutThePanelLayoutTheScreenKeepsItsTitleTextAreaAndMapButtons) {
    TTrafficSource source;
    TRunOptions options = Options();
    options.iFeatures = {{212, 0}};
    TTrafficRun run(options);
    ASSERT_TRUE(run.Started());
    run.iParams.iMode = 2;
    run.Controller().PushGadget(84, &run.iParams, 0, 0);
    run.Frames(60);
    ASSERT_TRUE(run.Shown());
    auto* screen = dynamic_cast<CTrafficInfoGadget*>(run.Controller().GetGadget(84));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(dynamic_cast<CPanelsTrafficInfoGadget*>(screen), nullptr);
    EXPECT_TRUE(screen->IsHotspotPresent(CTitledGadget::KTitleBand));
    EXPECT_TRUE(screen->IsHotspotPresent(CTitledGadget::KButton1));
    EXPECT_FALSE(screen->IsHotspotPresent(13));
    // The text area below the map, the scroll buttons on the map.
    const TRect text = RectOf(*screen, 12), map = RectOf(*screen, 11);
    EXPECT_GT(text.right - text.left, 100);
    EXPECT_GE(text.top, map.bottom);
    EXPECT_TRUE(map.Contains(RectOf(*screen, 15).Center()));
    EXPECT_TRUE(map.Contains(RectOf(*screen, 16).Center()));
    // The message: in the route summary the source's status (with the
    // historic delays of feature 162).
    EXPECT_STREQ(screen->HeadingLiteral(), "RDS-TMC");
    run.Run().WritePicture("traffic-info-summary-320x240");
    // Next: the first incident, "1/2" and its description.
    run.TapHotspot(16);
    run.Frames(60);
    EXPECT_EQ(screen->SelectedIncident(), 11);
    EXPECT_EQ(std::string(screen->HeadingLiteral()).rfind("1/2 Stationary traffic ", 0), 0u) << screen->HeadingLiteral();
    run.Run().WritePicture("traffic-info-incident-320x240");
}
