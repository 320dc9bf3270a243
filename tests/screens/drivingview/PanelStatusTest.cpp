// The panel form of the route status screen on the started navigator with
// the panel layout (feature 212): the factory's choice of screen, a real
// planning run on Monaco shown beside the route summary panel, the message
// panels while waiting for a fix or away from any road, and the online
// services' tab fed by stand-ins for the services (a data connection, the
// traffic manager, fuel prices, cameras and the weather): its sections,
// their texts, the taps that open the main menu's pages, the tab kept
// across closing, and the camera section left out in France.
// Pictures are written beside the tests (build/test/tests/screens/panel-status-*.png).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "poi/PoiDatabase.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "screens/drivingview/panelstatus/PanelsStatusGadget.h"
#include "screens/drivingview/routestatus/RouteStatusPlanner.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/IconMenu.h"

using namespace drivetest;

namespace {

// Fontvieille to the east of the casino.
const TPoint KFrom(741600, 4373000), KTo(743400, 4374500);

// A screen that only shows it was opened, with the record it got.
class CStandIn : public CTitledGadget {
public:
    explicit CStandIn(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 10) {}
    // A stand-in takes whatever record its opener passes: the test reads it.
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Start(void* aParameters) override {
        iRecord = aParameters;
        Layout();
    }
    void Prepare() override {}
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CStandIn(&aEnvironment); }
    void* iRecord = nullptr;
};

// ---- the services, stood in for ---------------------------------------------------------------------

struct TConnection : MServiceConnection {
    int32_t ModemState() override { return 1; }
    int32_t LinkState() override { return 1; }
    int32_t ConnectionStatus() override { return 0; }
    int32_t HasPrerequisites() override { return iWaiting; }
    int32_t PrerequisitesState() override { return 0; }
    int32_t PrerequisitesServiceState() override { return 0; }
    int32_t HasCandidateConnection() override { return iWaiting; }
    int32_t iWaiting = 0;
};

struct TTraffic : MPanelTrafficManager {
    int32_t IsAvailable() override { return 1; }
    int32_t Status() override { return 1; }
    int32_t IsReceiving() override { return 1; }
    int32_t IsProviderDataOld() override { return 0; }
    void GetRouteDelay(int32_t& aTraffic, int32_t& aHistoric) override {
        aTraffic = iDelay;
        aHistoric = iHistoric;
    }
    int32_t CountIncidentsAhead() override { return iIncidents; }
    int32_t iDelay = 4, iHistoric = 0, iIncidents = 2;
};

struct TFuel : MFuelPriceManager {
    int32_t IsAvailable() override { return 1; }
    int32_t RequestPrices(const TPoint*, const TRect*, int32_t aProduct, CFuelPriceManagerCallbackReceiver*) override {
        iProduct = aProduct;
        ++iRequests;
        return 3;  // the prices the map carries are valid
    }
    int32_t iProduct = -1, iRequests = 0;
};

struct TCameras : MSafetyCameraService {
    int32_t IsEnabled() override { return 1; }
    int32_t IsAvailable() override { return 1; }
    int32_t SupportsRouteCameras() override { return 1; }
    void RequestRouteCameras(const CRoute&, int32_t aMetres) override { iAsked = aMetres; }
    int32_t MobileCamerasAlongRoute() override { return 2; }
    void AddObserver(CCameraEventObserver* aObserver) override { iObserver = aObserver; }
    void RemoveObserver(CCameraEventObserver*) override { iObserver = nullptr; }
    int32_t iAsked = 0;
    CCameraEventObserver* iObserver = nullptr;
};

struct TWeather : MWeatherManager {
    int32_t IsAvailable() override { return 1; }
    int32_t IsReady() override { return 1; }
    int32_t RequestWeather(const TLocation&) override {
        ++iRequests;
        return 1;
    }
    int32_t GetResult(TWeatherRecord& aOut) override {
        aOut = iRecord;
        aOut.iResult = &iResult;
        return 3;
    }
    int32_t iRequests = 0;
    TWeatherRecord iRecord;
    TWeatherResult iResult;
};

struct TServices {
    TServices(bool aAll = true) {
        TPanelStatusServices s;
        s.iConnection = &iConnection;
        if (aAll) {
            s.iTraffic = &iTraffic;
            s.iFuelPrices = &iFuel;
            s.iCameras = &iCameras;
            s.iWeather = &iWeather;
        }
        SetPanelStatusServices(s);
        iWeather.iRecord.iValid = 1;
        iWeather.iRecord.iFlags = TWeatherRecord::KDescribed;
        iWeather.iRecord.iCondition = 2845;
        iWeather.iRecord.iMinimum = 10;
        iWeather.iRecord.iMaximum = 20;
        iWeather.iRecord.iDescription.CopyZ("Light rain");
    }
    ~TServices() { SetPanelStatusServices(TPanelStatusServices()); }
    TConnection iConnection;
    TTraffic iTraffic;
    TFuel iFuel;
    TCameras iCameras;
    TWeather iWeather;
};

// ---- the run ---------------------------------------------------------------------------------------------

class TPanelStatusRun {
public:
    TPanelStatusRun(TRunOptions aOptions, std::vector<int32_t> aStandIns = {}) {
        uitest::gExtraScreens = [aStandIns](CGadgetController& aController) {
            for (int32_t number : aStandIns) aController.RegisterGadgetClass(number, &CStandIn::New, "CStandIn");
        };
        AddRouteStatusScreenClasses();
        aOptions.iFeatures.push_back({212, 1});
        iRun = std::make_unique<TDrivingView>(aOptions);
        if (iRun->Started()) iRun->Ui().Controller().UiState().iReleaseHoldBackOff = 1;
    }
    ~TPanelStatusRun() {
        iRun.reset();
        AddScreenClass(1, nullptr);
        AddScreenClass(2, nullptr);
    }
    bool Started() const { return iRun->Started(); }
    CGameEnvironment& Environment() { return iRun->Environment(); }
    CGadgetController& Controller() { return iRun->Ui().Controller(); }
    TDrivingView& Run() { return *iRun; }
    // With the panel layout the controller opens gadget 2 for gadget 1.
    CPanelsStatusGadget* Screen() { return dynamic_cast<CPanelsStatusGadget*>(Controller().GetGadget(2)); }
    bool Shown() { return Controller().CurrentGadgetId() == 2; }
    CGameSettings& Words() { return *Environment().GetSettings(); }
    std::string Flash() { return Tbuf<256>(Environment().FlashMessage().iText).PtrZ(); }
    void Plan(const TPoint* aFrom, const TPoint& aTo) {
        TRoutePlace to, from;
        ASSERT_EQ(PlaceOnNearestRoad(*Environment().GetMapData(), aTo, 500, to), 0);
        if (aFrom) ASSERT_EQ(PlaceOnNearestRoad(*Environment().GetMapData(), *aFrom, 500, from), 0);
        ASSERT_EQ(StartPlanWithStatusScreen(Environment(), Controller(), iRecord, aFrom ? &from : nullptr, to), 1);
    }
    void Frames(int32_t aCount) {
        for (int32_t k = 0; k < aCount; ++k) {
            iRun->Ui().Advance(50);
            iRun->Frames(1);
        }
    }
    int32_t FramesUntil(const std::function<bool()>& aDone, int32_t aMax = 2000) {
        for (int32_t k = 0; k < aMax; ++k) {
            if (aDone()) return k;
            Frames(1);
        }
        return aDone() ? aMax : -1;
    }
    bool SummaryDrawn() {
        CPanelsStatusGadget* s = Screen();
        return s && Shown() && s->PlanningMode() == 0 && !s->MapDrawing() && !s->MapDirty();
    }
    // Plans the route and waits for the summary with its map.
    bool PlanAndShow(const TPoint& aFrom, const TPoint& aTo) {
        Plan(&aFrom, aTo);
        return FramesUntil([&] { return SummaryDrawn(); }, 3000) >= 0;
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
        Frames(2);
    }
    TParamsStatusGadget iRecord;

private:
    std::unique_ptr<TDrivingView> iRun;
};

TRunOptions Options(int32_t aWidth = 320, int32_t aHeight = 240) {
    TRunOptions options;
    options.iIconPacks = true;
    options.iWidth = aWidth;
    options.iHeight = aHeight;
    options.iMonaco = true;
    return options;
}

std::string Text(CAnyGadget& aScreen, int32_t aId) {
    const char* text = aScreen.GetText(aId);
    return text ? text : "";
}

std::string Utf8(const Tdes& aText) {
    std::string out(size_t(aText.Length()) * 3 + 1, '\0');
    aText.ToUtf8(out.data(), int32_t(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

// ---- the factory -----------------------------------------------------------------------------------------

TEST(PanelStatus, TheFactoryGivesThePanelFormWithThePanelLayout) {
    AddRouteStatusScreenClasses();
    {
        TRunOptions options = Options();
        options.iMonaco = false;
        options.iFeatures = {{212, 0}};  // model 29 has the panel layout
        TDrivingView plain(options);
        ASSERT_TRUE(plain.Started());
        CGadgetController& controller = plain.Ui().Controller();
        controller.CreateGadget(1);
        controller.CreateGadget(2);
        EXPECT_EQ(dynamic_cast<CPanelsStatusGadget*>(controller.GetGadget(1)), nullptr);
        ASSERT_NE(dynamic_cast<CStatusGadget*>(controller.GetGadget(1)), nullptr);
        ASSERT_NE(dynamic_cast<CPanelsStatusGadget*>(controller.GetGadget(2)), nullptr);
        EXPECT_STREQ(controller.GetGadget(2)->ClassName(), "CPanelsStatusGadget");
    }
    TRunOptions options = Options();
    options.iMonaco = false;
    options.iFeatures = {{212, 1}};
    TDrivingView panels(options);
    ASSERT_TRUE(panels.Started());
    CGadgetController& controller = panels.Ui().Controller();
    controller.CreateGadget(1);
    ASSERT_NE(dynamic_cast<CPanelsStatusGadget*>(controller.GetGadget(1)), nullptr);
    EXPECT_STREQ(controller.GetGadget(1)->ClassName(), "CStatusGadget");
    // Opening gadget 1 shows gadget 2 on these devices.
    TParamsStatusGadget record;
    controller.PushGadget(1, &record, 0, 0);
    EXPECT_EQ(controller.CurrentGadgetId(), 2);
    AddScreenClass(1, nullptr);
    AddScreenClass(2, nullptr);
}

// ---- a run on Monaco ---------------------------------------------------------------------------------------

TEST(PanelStatus, ARunOnMonacoShowsTheMapBesideTheRouteSummary) {
    TServices services(false);  // a connection, no services: no tabs
    TPanelStatusRun run(Options());
    ASSERT_TRUE(run.Started());
    run.Plan(&KFrom, KTo);
    CPanelsStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    // While the route is built the summary panel shows the progress.
    bool planningPicture = false;
    for (int32_t frame = 0; frame < 3000 && screen->PlanningMode() != 0; ++frame) {
        run.Frames(1);
        if (!planningPicture && screen->Drawn(CPanelsStatusGadget::KDrawnSummary) && screen->Progress().iStarted &&
            !screen->IsRouteReady()) {
            const std::string text = run.Script();
            EXPECT_NE(text.find("PANEL_12000=T=\n"), std::string::npos) << text;
            EXPECT_NE(text.find("summary_progress_percentage=I="), std::string::npos) << text;
            run.Run().WritePicture("panel-status-planning-320x240");
            planningPicture = true;
        }
    }
    EXPECT_TRUE(planningPicture);
    ASSERT_GE(run.FramesUntil([&] { return run.SummaryDrawn(); }), 0);
    run.Frames(2);
    // The summary panel at the top right, the map left of it.
    TRect panel;
    screen->SummaryPanel().GetRect(panel);
    EXPECT_EQ(panel, TRect(147, 5, 147 + 162, 5 + 191));
    EXPECT_EQ(screen->GetHotspot(CStatusGadget::KMap).iRight, panel.left - 4);
    // Model 29 has the internal modem: the summary is the first of two tabs.
    EXPECT_TRUE(screen->Drawn(CPanelsStatusGadget::KDrawnSummary));
    EXPECT_TRUE(screen->Drawn(CPanelsStatusGadget::KDrawnTabs));
    EXPECT_EQ(screen->Tabs().CurrentTab(), 0);
    const std::string text = run.Script();
    const CRoute& route = *run.Environment().GetRoute();
    EXPECT_NE(text.find("PANEL_12000=T=\nid=I=12000\nis_tabbed=B=true\ncontainer=I=12006\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PANEL_12006=T=\nid=I=12006\n"), std::string::npos) << text;
    EXPECT_NE(text.find("HOTSPOT_20=T=\nid=S=TAB_ADVANCE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("title_text=S=" + Text(*screen, 3803) + "\n"), std::string::npos) << text;
    // A first route has no previous route to tell it from: "Current route".
    EXPECT_NE(text.find("summary_type_of_route=S=" + Text(*screen, 841) + "\n"), std::string::npos) << text;
    Tbuf<32> time, distance;
    CStatusGadget::FormatSpan(time, route.CurrentTime() / 100);
    screen->FormatDistance(distance, route.GetTotalLength(), 2, nullptr);
    EXPECT_NE(text.find("summary_travel_time=S=" + Utf8(time) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("summary_distance=S=" + Utf8(distance) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("summary_address_city=S="), std::string::npos) << text;
    // The map is fitted to the part left of the panel: every node there.
    TPoint size;
    screen->GetMapSize(size);
    EXPECT_EQ(size.x, panel.left);
    for (int32_t k = 0; k < route.NodeCount(); k += 5) {
        TPoint at;
        screen->Viewport().WorldToScreen(TPoint(route.Node(k).iX, route.Node(k).iY), at);
        EXPECT_TRUE(at.x >= 0 && at.x < size.x) << "node " << k << " at " << at.x;
    }
    run.Run().WritePicture("panel-status-320x240");
    // A tap on the map left of the panel is the map's: the summary closes.
    run.Tap(TPoint(40, 120));
    EXPECT_FALSE(run.Shown());
}

TEST(PanelStatus, WithoutAFixThePlanWaitsOnTheSecondMessagePanel) {
    TServices services(false);
    TPanelStatusRun run(Options());
    ASSERT_TRUE(run.Started());
    run.Plan(nullptr, KTo);  // from the vehicle, which has no position
    run.Frames(5);
    CPanelsStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(run.Shown());
    EXPECT_NE(screen->PlanningMode(), 0);
    EXPECT_TRUE(screen->Drawn(CPanelsStatusGadget::KDrawnBusy));
    EXPECT_FALSE(screen->Drawn(CPanelsStatusGadget::KDrawnSummary));
    const std::string text = run.Script();
    EXPECT_NE(text.find("PANEL_12002=T=\nid=I=12002\n"), std::string::npos) << text;
    EXPECT_NE(text.find("title_text=S=" + Text(*screen, 121) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("no_route_possible_caption=S=" + Text(*screen, 87) + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("PANEL_12000"), std::string::npos);
    run.Run().WritePicture("panel-status-waiting-for-gps-320x240");
}

TEST(PanelStatus, AFixAwayFromAnyRoadShowsNoLocationThenCloses) {
    TServices services(false);
    TRunOptions options = Options();
    // A receiver out at sea, four kilometres south of Fontvieille.
    options.iNmea = StandingFix(43.690, 7.4200, 600);
    TPanelStatusRun run(options);
    ASSERT_TRUE(run.Started());
    ASSERT_GE(run.FramesUntil([&] {
        CGpsTracker* tracker = run.Environment().GetGpsTracker();
        return tracker && tracker->HasValidFix();
    }, 400), 0);
    run.Plan(nullptr, KTo);
    CPanelsStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_GE(run.FramesUntil([&] { return screen->Drawn(CPanelsStatusGadget::KDrawnNoRoute) != 0; }, 20), 0)
        << run.Script();
    const int64_t shown = run.Run().Ui().Now();
    ASSERT_TRUE(run.Shown());
    const std::string text = run.Script();
    EXPECT_NE(text.find("PANEL_12001=T=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("no_route_possible_caption=S=" + Text(*screen, 100) + "\n"), std::string::npos) << text;
    run.Run().WritePicture("panel-status-no-location-320x240");
    // Two seconds on it the screen closes with the flash, and not before.
    ASSERT_GE(run.FramesUntil([&] { return !run.Shown(); }, 100), 0);
    const int64_t closed = run.Run().Ui().Now() - shown;
    // (A frame here is 100 ms of virtual time: 50 advanced, 50 idled.)
    EXPECT_GT(closed, 2000);
    EXPECT_LE(closed, 2300);
    EXPECT_EQ(screen->FailureTextId(), 100);
    EXPECT_EQ(run.Flash(), Text(*screen, 100));
}

// ---- the online services -----------------------------------------------------------------------------------

namespace {

// A fuel-price file for the Monaco map's petrol stations (category 7311):
// each station's price by its place in the category, the named ones
// cheapest, "Station Avia" cheapest of all.
void WriteMonacoFuelPrices(const std::string& aMapFolder) {
    CPoiDatabase database;
    ASSERT_EQ(database.Open(Tbuf<512>((aMapFolder + "/poi.dat").c_str())), 0);
    std::vector<uint8_t> out(40, 0);
    std::memcpy(out.data(), "FPF0", 4);
    auto put = [&](size_t aAt, uint32_t aWord) {
        for (int i = 0; i < 4; ++i) out[aAt + size_t(i)] = uint8_t(aWord >> (8 * i));
    };
    put(4, 1);
    uint32_t records = 0;
    for (int32_t c = 0; c < database.CategoryCount(); ++c) {
        const TPoiCategoryRecord& category = database.Category(c);
        if (category.iId != 7311) continue;
        for (int32_t b = category.iFirstBlock; b < category.iFirstBlock + category.iBlockCount; ++b) {
            for (int32_t i = database.Block(b).iFirst; i < database.Block(b).iFirst + database.Block(b).iCount; ++i) {
                const std::string name = database.Text(database.Point(i).iText);
                const int price = name.rfind("Station Avia", 0) == 0 ? 159 : name.rfind("Total", 0) == 0 ? 165 : 173;
                out.push_back(uint8_t(price));
                out.push_back(uint8_t(price >> 8));
                ++records;
            }
        }
    }
    put(36, records);
    std::ofstream(aMapFolder + "/fuel7311.fpf", std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                                        std::streamsize(out.size()));
}

// The run with the services stood in for, the fuel prices of the map, and
// stand-ins for the main menu and the weather screens.
class TServicesRun {
    // The weather service is offered on devices with feature 13.
    static TRunOptions WithWeather(TRunOptions aOptions) {
        aOptions.iFeatures.push_back({13, 1});
        return aOptions;
    }

public:
    explicit TServicesRun(bool aWithTraffic = true, TRunOptions aOptions = Options())
        : iServices(true), iRun(WithWeather(aOptions), {29, 64, 65}) {
        if (!aWithTraffic) {
            TPanelStatusServices s = PanelStatusServices();
            s.iTraffic = nullptr;
            SetPanelStatusServices(s);
        }
        if (!iRun.Started() || !aOptions.iMonaco) return;
        // The map again, now with its fuel prices.
        const std::string folder = iRun.Run().Ui().iBridge.iFolder.Os("maps/Monaco");
        WriteMonacoFuelPrices(folder);
        const std::string map = iRun.Run().Ui().iBridge.iFolder.Sys("maps/Monaco") + "\\";
        iLoaded = iRun.Environment().LoadMap(Tbuf<512>(map.c_str()), -1) == 0;
        // A map load reads the device's features again.
        iRun.Environment().Features().SetFeature(13, 1);
    }
    bool Ready() { return iRun.Started() && iLoaded; }
    // The services tab shown, its sections laid out.
    bool ShowServices() {
        CPanelsStatusGadget* screen = iRun.Screen();
        if (!screen || !screen->Drawn(CPanelsStatusGadget::KDrawnTabs)) return false;
        if (screen->Tabs().CurrentTab() != 1) iRun.Tap(screen->Tabs().TabRect(1).Center());
        iRun.Frames(3);
        return screen->Tabs().CurrentTab() == 1 && screen->Drawn(CPanelsStatusGadget::KDrawnServices);
    }
    // Frames until no section waits any more.
    bool SectionsSettle() {
        CPanelsStatusGadget* screen = iRun.Screen();
        return iRun.FramesUntil([&] {
                   const CQuoretPanelValues& v = screen->ServicesValues();
                   const CQuoretPanelSettings& s = screen->ServicesSettings();
                   return (!s.iHasTraffic || !v.iTraffic.iWaiting) && (!s.iHasFuel || !v.iFuel.iWaiting) &&
                          (!s.iHasCameras || v.iCameras.iHidden || !v.iCameras.iWaiting) &&
                          (!s.iHasWeather || !v.iWeather.iWaiting);
               }, 400) >= 0;
    }
    TPoint SectionAt(int32_t aKind) {
        CQuoretPanel& panel = iRun.Screen()->ServicesPanel();
        for (int32_t i = 0; i < panel.SectionCount(); ++i)
            if (panel.SectionKind(i) == aKind) return panel.SectionRect(i).Center();
        return TPoint(-1, -1);
    }
    TServices iServices;
    TPanelStatusRun iRun;
    bool iLoaded = true;
};

}  // namespace

TEST(PanelStatus, TheServicesTabSummarisesTrafficFuelAndCameras) {
    TServicesRun run;
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.iRun.PlanAndShow(KFrom, KTo));
    CPanelsStatusGadget* screen = run.iRun.Screen();
    ASSERT_TRUE(run.ShowServices());
    ASSERT_TRUE(run.SectionsSettle());
    run.iRun.Frames(2);
    // Four services offered: traffic, fuel prices and cameras, the weather left out.
    CQuoretPanel& panel = screen->ServicesPanel();
    ASSERT_EQ(panel.SectionCount(), 3);
    EXPECT_EQ(panel.SectionKind(0), EServiceTraffic);
    EXPECT_EQ(panel.SectionKind(1), EServiceFuel);
    EXPECT_EQ(panel.SectionKind(2), EServiceCameras);
    // With the services tab shown the summary does not close by itself.
    EXPECT_EQ(screen->AutoCloseAt(), 0);
    const CQuoretPanelValues& v = screen->ServicesValues();
    EXPECT_EQ(Utf8(v.iTraffic.iTitle), Text(*screen, 138));
    Tbuf<32> delay;
    CStatusGadget::FormatSpan(delay, 4 * 60);
    EXPECT_EQ(Utf8(v.iTraffic.iLine1), "Delay " + Utf8(delay));
    EXPECT_EQ(Utf8(v.iTraffic.iLine2).rfind("2 incidents, ", 0), 0u) << Utf8(v.iTraffic.iLine2);
    // The cheapest station along the route, from the map's prices.
    EXPECT_EQ(screen->FuelState(), CPanelsStatusGadget::KFuelReady);
    EXPECT_EQ(screen->CheapestStation().iPrice, 159);
    EXPECT_EQ(Utf8(v.iFuel.iLine1).rfind("1.59 - ", 0), 0u) << Utf8(v.iFuel.iLine1);
    EXPECT_NE(Utf8(v.iFuel.iLine1).find("Station Avia"), std::string::npos) << Utf8(v.iFuel.iLine1);
    EXPECT_GE(run.iServices.iFuel.iRequests, 1);
    // Asked for the fuel product of the petrol stations' prices (7311).
    CPoiCategories* categories = run.iRun.Environment().GetPoiCategories();
    ASSERT_NE(categories, nullptr);
    CPoiFuelPrices* prices = categories->GetFuelPrices(categories->FindById(7311));
    ASSERT_NE(prices, nullptr);
    EXPECT_GT(prices->Product(), 0);
    EXPECT_EQ(run.iServices.iFuel.iProduct, prices->Product());
    // The environment names the category whose prices it loaded by its id
    // (read as a place in the list, the id gave no category and no prices
    // were asked for).
    EXPECT_EQ(run.iRun.Environment().FuelPriceCategory(), 7311);
    // The cameras: the map's (none in Monaco) and the service's two mobile ones.
    EXPECT_EQ(screen->CameraState(), CPanelsStatusGadget::KCamerasReady);
    // (The fixed ones are the map's camera points along the route.)
    ASSERT_NE(screen->CameraFinder(), nullptr);
    EXPECT_EQ(Utf8(v.iCameras.iLine1), std::to_string(screen->CameraFinder()->FixedCount()) + " fixed cameras");
    EXPECT_GT(screen->CameraFinder()->FixedCount(), 0);
    EXPECT_EQ(Utf8(v.iCameras.iLine2), "2 mobile cameras");
    EXPECT_EQ(run.iServices.iCameras.iAsked, 300000);
    const std::string text = run.iRun.Script();
    EXPECT_NE(text.find("PANEL_12007=T=\nid=I=12007\nis_tabbed=B=true\ncontainer=I=12006\n"), std::string::npos) << text;
    EXPECT_NE(text.find("quoretpanel_HasWeatherSection=B=false\n"), std::string::npos) << text;
    EXPECT_NE(text.find("HOTSPOT_21=T=\nid=S=TRAFFICSECTION\nstr_id=S=StrMsgTrafficOnRoute\n"), std::string::npos) << text;
    EXPECT_NE(text.find("HOTSPOT_23=T=\nid=S=SAFETYCAMERASECTION\n"), std::string::npos) << text;
    run.iRun.Run().WritePicture("panel-status-services-320x240");
}

TEST(PanelStatus, SectionTapsOpenTheMainMenuPages) {
    TServicesRun run;
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.iRun.PlanAndShow(KFrom, KTo));
    CGadgetController& controller = run.iRun.Controller();
    struct TTap {
        int32_t iKind, iPage, iCode;
    };
    for (const TTap& tap : {TTap{EServiceFuel, 3, 700958}, TTap{EServiceCameras, 6, 700959}, TTap{EServiceTraffic, 4, 700956}}) {
        SCOPED_TRACE(tap.iKind);
        if (!run.iRun.Shown()) {
            TParamsStatusGadget summary;
            controller.PushGadget(1, &summary, 0, 0);
            run.iRun.Frames(3);
        }
        ASSERT_TRUE(run.ShowServices());
        ASSERT_TRUE(run.SectionsSettle());
        const TPoint at = run.SectionAt(tap.iKind);
        ASSERT_NE(at.x, -1);
        run.iRun.Tap(at);
        ASSERT_EQ(controller.CurrentGadgetId(), 29);
        const TGadgetStackEntry& entry = controller.StackEntry(controller.StackDepth() - 1);
        EXPECT_EQ(entry.iResultCode, tap.iCode);
        auto* menu = static_cast<CStandIn*>(controller.CurrentGadget());
        const auto* record = static_cast<const TParamsMenuGadget*>(menu->iRecord);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->iPage, tap.iPage);
        // The fuel page lists the petrol stations' category.
        if (tap.iKind == EServiceFuel) EXPECT_EQ(run.iRun.Environment().GetPoiCategories()->GetId(record->iWord4), 7311);
        if (tap.iKind == EServiceTraffic) {
            // The traffic menu takes the place of every stacked screen.
            EXPECT_EQ(entry.iPreviousGadget, 0);
        } else {
            EXPECT_EQ(entry.iPreviousGadget, 2);
            menu->Close();
            run.iRun.Frames(2);
            EXPECT_TRUE(run.iRun.Shown());
        }
    }
}

TEST(PanelStatus, WeatherAtTheDestinationInCelsiusAndFahrenheit) {
    TServicesRun run(false);  // no traffic: the weather has room
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.iRun.PlanAndShow(KFrom, KTo));
    CPanelsStatusGadget* screen = run.iRun.Screen();
    ASSERT_TRUE(run.ShowServices());
    ASSERT_TRUE(run.SectionsSettle());
    const CQuoretPanelValues& v = screen->ServicesValues();
    ASSERT_EQ(screen->ServicesPanel().SectionCount(), 3);
    EXPECT_EQ(screen->ServicesPanel().SectionKind(2), EServiceWeather);
    EXPECT_GE(run.iServices.iWeather.iRequests, 1);
    EXPECT_EQ(Utf8(v.iWeather.iLine1), "10\xC2\xBA - 20\xC2\xBA C");
    EXPECT_EQ(Utf8(v.iWeather.iLine2), "Light rain");
    EXPECT_EQ(v.iWeather.iImage.iSet, 425);
    EXPECT_EQ(v.iWeather.iImage.iFrame, 42);  // condition 2845: rain
    run.iRun.Words()[38144] = 1;  // Fahrenheit
    screen->Invalidate();
    run.iRun.Frames(2);
    EXPECT_EQ(Utf8(v.iWeather.iLine1), "50\xC2\xBA - 68\xC2\xBA F");
    run.iRun.Run().WritePicture("panel-status-weather-320x240");
    // A tap opens the weather screen with the record.
    run.iRun.Tap(run.SectionAt(EServiceWeather));
    CGadgetController& controller = run.iRun.Controller();
    ASSERT_EQ(controller.CurrentGadgetId(), 64);
    EXPECT_EQ(controller.StackEntry(controller.StackDepth() - 1).iResultCode, 700957);
    // The weather screen shows the service's whole forecast.
    EXPECT_EQ(static_cast<CStandIn*>(controller.CurrentGadget())->iRecord, &run.iServices.iWeather.iResult);
}

TEST(PanelStatus, TheServicesTabComesBackAfterClosingButNotWhilePlanning) {
    TServicesRun run;
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.iRun.PlanAndShow(KFrom, KTo));
    CPanelsStatusGadget* screen = run.iRun.Screen();
    ASSERT_TRUE(run.ShowServices());
    screen->HandleCommand(KKeySelect);  // Finished
    run.iRun.Frames(2);
    ASSERT_FALSE(run.iRun.Shown());
    EXPECT_EQ(screen->SavedTab(), 1);
    // The summary opened again shows the services first.
    TParamsStatusGadget summary;
    run.iRun.Controller().PushGadget(1, &summary, 0, 0);
    run.iRun.Frames(3);
    ASSERT_TRUE(run.iRun.Shown());
    EXPECT_EQ(screen->Tabs().CurrentTab(), 1);
    EXPECT_TRUE(screen->Drawn(CPanelsStatusGadget::KDrawnServices));
    screen->HandleCommand(KKeySelect);
    run.iRun.Frames(2);
    // A plan starts on the route summary.
    run.iRun.Plan(&KFrom, KTo);
    run.iRun.Frames(1);
    ASSERT_TRUE(run.iRun.Shown());
    EXPECT_EQ(screen->Tabs().CurrentTab(), 0);
}

TEST(PanelStatus, ARouteInFranceShowsNoCameraSection) {
    TRunOptions options = Options();
    options.iMonaco = false;
    TServicesRun run(false, options);  // fuel, cameras and weather
    ASSERT_TRUE(run.Ready());
    CGameEnvironment& environment = run.iRun.Environment();
    mapwriter::TFixtureMap drawn;
    mapwriter::TFixtureOptions fixture;
    fixture.iCountry = "FRA";
    std::string error;
    const std::string folder = run.iRun.Run().Ui().iBridge.iFolder.Os("maps/france");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(mapwriter::CompileFixtureMap("a-------b-------c\n", "ab primary name=Route de Menton\nbc primary name=Route de Menton\n", folder, drawn,
                                             error, fixture))
        << error;
    ASSERT_EQ(environment.LoadMap(Tbuf<512>((run.iRun.Run().Ui().iBridge.iFolder.Sys("maps/france") + "\\").c_str()), -1),
              0);
    environment.Features().SetFeature(212, 1);
    environment.Features().SetFeature(13, 1);
    auto point = [&](char aLetter) { return TPoint(drawn.iPoints.at(aLetter).first, drawn.iPoints.at(aLetter).second); };
    ASSERT_TRUE(run.iRun.PlanAndShow(point('a'), point('c')));
    const CRoute& route = *environment.GetRoute();
    ASSERT_TRUE(environment.IsInZoneCountry(route.Departure().iPoint, 0));
    ASSERT_TRUE(environment.IsInZoneCountry(route.Destination().iPoint, 0));
    CPanelsStatusGadget* screen = run.iRun.Screen();
    ASSERT_TRUE(run.ShowServices());
    ASSERT_TRUE(run.SectionsSettle());
    run.iRun.Frames(2);
    EXPECT_TRUE(screen->CamerasHidden());
    EXPECT_TRUE(screen->ServicesValues().iCameras.iHidden);
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < screen->ServicesPanel().SectionCount(); ++i) kinds.push_back(screen->ServicesPanel().SectionKind(i));
    // The cameras' place goes to the weather.
    EXPECT_EQ(kinds, std::vector<int32_t>({EServiceFuel, EServiceWeather}));
    const std::string text = run.iRun.Script();
    EXPECT_EQ(text.find("SAFETYCAMERASECTION"), std::string::npos) << text;
    // A tap on the cameras' section does nothing: there is none.
    screen->TapSection(EServiceCameras);
    EXPECT_TRUE(run.iRun.Shown());
}
