// CPanelsStatusGadget: the route status screen in its panel form (gadget 2,
// and gadget 1 on devices with the panel layout, feature 212). It keeps the
// route status screen's life, planning events, commands, questions and
// overview map, and shows instead of its boxes the map on the left of the
// body and on the right the panels: the route summary, or a tab container
// with the route summary and the online services (traffic, cheapest fuel,
// safety cameras, weather along the route), or a message panel that says
// why there is no route to show.
//
// Files: PanelsStatusGadget.cpp (the screen: preparing, drawing, touches,
// test scripts), PanelsStatusSummary.cpp (what the route summary and the
// message panels show), PanelsStatusOnline.cpp (the services: whether they
// can be used, their sections, the fuel, camera and weather work behind
// them, the taps on the sections), PanelStatusServices.cpp (the services'
// registry and the two searches).
#pragma once
#include <cstdint>
#include <string>

#include "screens/drivingview/panelstatus/PanelStatusServices.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "screens/info/WeatherRecord.h"
#include "screens/panels/NoRoutePanel.h"
#include "screens/panels/RouteSummaryPanel.h"
#include "screens/panels/ServicesPanel.h"
#include "screens/panels/TabbedPanel.h"

class CPanelsStatusGadget : public CStatusGadget,
                            public CFuelPriceManagerCallbackReceiver,
                            public CCameraEventObserver,
                            public MCheapestFuelObserver {
public:
    static constexpr int32_t KGadgetNumber = 2;
    // The result codes of the screens the section taps open.
    enum : int32_t { KCodeTraffic = 700956, KCodeWeather = 700957, KCodeFuel = 700958, KCodeCameras = 700959,
                     KCodeServicesLast = 700960 };
    // The touch areas of the services panel's sections (test scripts).
    enum : int32_t { KTabsHotspot = 20, KSectionHotspot = 21 };
    // Which panels were drawn by the last Draw.
    enum : int32_t { KDrawnNoRoute, KDrawnBusy, KDrawnSummary, KDrawnServices, KDrawnTabs, KDrawnCount };
    enum : int32_t { KFuelStart = 0, KFuelRequested = 2, KFuelSearching = 3, KFuelReady = 4, KFuelNone = 5 };
    enum : int32_t { KCamerasIdle = 0, KCamerasSearching = 1, KCamerasReady = 2, KCamerasFailed = 3 };

    explicit CPanelsStatusGadget(CGameEnvironment* aEnvironment);
    ~CPanelsStatusGadget() override;
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CPanelsStatusGadget(&aEnvironment); }

    // ---- gadget slots
    int32_t Invalidate() override;
    void Prepare() override;
    void Draw() override;
    void PointerDown(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void DescribePanelsForScript(CInfoForScript& aWriter) override;

    // ---- the route status screen's slots
    void GetRouteBounds(TRect& aOut) override;
    void GetMapSize(TPoint& aOut) override;
    void LayoutHotspots() override;
    void RedrawHotspot(int32_t aIndex) override;
    void FitMapToView() override;
    int32_t ShowMapDuringPlanning() override { return 1; }
    int32_t MapHighlightMode() override { return IsRouteReady(); }
    void DrawProgressArea() override;

    // ---- the services' notifications
    // The prices asked for are in (or the request ended): the cheapest
    // station is looked for among what the map now holds.
    void OnFuelPricesDone(int32_t aHandlerStatus, bool aStored) override;
    void OnCamerasUpdated() override { iCamerasChanged = 1; }
    void OnCameraStateChanged() override { iCamerasChanged = 1; }
    void OnCheapestFuelFound(const TCheapestStation* aStation) override;

    // ---- the route summary and the message panels (PanelsStatusSummary.cpp)
    CRouteSummaryPanelValues& BuildRouteSummaryValues();
    void GetDestinationLines(Tdes& aStreet, Tdes& aCity);
    void GetDestinationDescription(Tdes& aOut, const TLocation* aLocation);
    void AppendRouteWarnings(Tdes& aOut, const int32_t aUnpaved[3], const int32_t aFerry[4]);
    static void AppendWarning(Tdes& aOut, const char* aWarning);
    void GetRouteTypeText(Tdes& aOut);
    int32_t GetPreviousRouteTexts(Tdes& aTime, Tdes& aDelay, Tdes& aText, Tdes& aDistance);
    void GetHistoricalSpeedText(Tdes& aOut, int32_t& aAlert);

    // ---- the services (PanelsStatusOnline.cpp)
    int32_t AreServicesUsable();
    int32_t CheckServicesState();
    void RefreshServices();
    CQuoretPanelValues& BuildServicesValues();
    int32_t RequestFuelPrices();
    void SearchCheapestFuel();
    void RequestWeatherAtDestination();
    void UpdateRouteCameras();
    void StartCameraFinder();
    // A section tapped: the kind of the section (part of the services panel).
    void TapSection(int32_t aKind);
    void FormatWeatherResult();
    void FormatTrafficTexts(int32_t aCount, int32_t aDistance, int32_t aDelaySeconds, Tdes& aLine1, Tdes& aLine2);
    void FormatCheapestFuelText(Tdes& aOut);
    // The services tab can be shown: not a walking or bicycle route, and
    // features 181 and 212.
    int32_t CanHaveServicesTab();

    // ---- state (read by tests)
    int32_t Drawn(int32_t aPanel) const { return iDrawn[aPanel]; }
    int32_t SavedTab() const { return iSavedTab; }
    int32_t WalkingRoute() const { return iWalkingRoute; }
    int32_t FuelState() const { return iFuelState; }
    int32_t CameraState() const { return iCameraState; }
    int32_t ServicesState() const { return iServicesState; }
    int32_t AllUnavailable() const { return iAllUnavailable; }
    int32_t CamerasHidden() const { return iCamerasHidden; }
    const TWeatherRecord& Weather() const { return iWeather; }
    CTabbedPanel& Tabs() { return iTabs; }
    CQuoretPanel& ServicesPanel() { return iServicesPanel; }
    CRouteSummaryPanel& SummaryPanel() { return iSummaryPanel; }
    CNoRoutePossiblePanel& NoRoutePanel() { return iNoRoutePanel; }
    CNoRoutePossiblePanel& BusyPanel() { return iBusyPanel; }
    const CNoRoutePossiblePanelValues& MessageValues(int32_t aVariant) const { return iMessageValues[aVariant]; }
    const CQuoretPanelValues& ServicesValues() const { return iServicesValues; }
    const CQuoretPanelSettings& ServicesSettings() const { return iServicesSettings; }
    const TCheapestStation& CheapestStation() const { return iStation; }
    const CRouteCameraCounter* CameraFinder() const { return iCameraFinder; }
    int32_t ProgressKindOfLastBuild() const { return iLastProgressKind; }

    // The message panel variants.
    enum : int32_t { KShowNoRoutePossible, KShowNoFasterRoute, KShowWaitingForGps, KShowNoRoutePlanned,
                     KShowNoLocationFound, KMessageVariants };

private:
    int32_t PanelStyle();
    void UpdateWalkingRouteFlag();
    void ApplyRouteSummarySettings();
    void ApplyServicesSettings();
    void ApplyTabbedSettings();
    void ApplyNoRouteSettings();
    void ApplyBusySettings();
    void DrawMapIfDirty();
    void DrawPlanningContent();
    void DrawRoutePanels();
    void ShowMessage(int32_t aVariant);
    int32_t PanelsTakePress(const TPoint& aPoint);
    // The destination as a place on the map: the planned one in a planning
    // mode, else the route's; its street, house number and city looked up
    // once per destination. Null without one.
    const TLocation* DestinationLocation();
    void ClearFoundPlaces();
    CGpsTracker* PanelTracker();
    // The position now: a valid fix, else the last known one.
    TPoint CurrentPosition();
    int32_t IsClosing() const { return iClosing; }
    int32_t PreferredFuelCategory();
    void FillTrafficSection(CQuoretPanelValues& aValues, int32_t aUsable);
    void FillFuelSection(CQuoretPanelValues& aValues, int32_t aUsable);
    void FillCamerasSection(CQuoretPanelValues& aValues, int32_t aUsable);
    void FillWeatherSection(CQuoretPanelValues& aValues, int32_t aUsable);
    void ShowStillLoading();
    void OpenMainMenuPage(int32_t aPage, int32_t aCategory, int32_t aCode, int32_t aCloseStack);

    // Companions and panels, in this order.
    CTabbedPanelSettings iTabsSettings;
    CRouteSummaryPanelSettings iSummarySettings;
    CNoRoutePossiblePanelSettings iNoRouteSettings;
    CNoRoutePossiblePanelSettings iBusySettings;
    CNoRoutePossiblePanelValues iMessageValues[KMessageVariants];
    CRouteSummaryPanelValues iSummaryValues;
    CQuoretPanel iServicesPanel;
    CTabbedPanel iTabs;
    CQuoretPanelValues iServicesValues;
    CQuoretPanelSettings iServicesSettings;
    TWeatherRecord iWeather;
    TParamsWeatherForecast iWeatherForecast;  // the detailed weather screen's record
    CNoRoutePossiblePanel iNoRoutePanel;
    CNoRoutePossiblePanel iBusyPanel;
    CRouteSummaryPanel iSummaryPanel;
    CCheapestFuelFinderPanel* iFuelFinder = nullptr;  // owned
    CRouteCameraCounter* iCameraFinder = nullptr;  // owned, made on the first camera search

    // The panel form's state.
    int32_t iDrawn[KDrawnCount] = {};
    int32_t iForceRefresh = 0;
    int32_t iPanelsDirty = 0;
    int32_t iWalkingRoute = 0;
    int32_t iSavedTab = 0;
    TPoint iRefreshPoint;
    int64_t iRefreshTime = 0;
    int32_t iServicesState = 0;
    int64_t iServicesCheckTime = 0;
    int32_t iServicesDecided = 0;  // a services state is held (dropped after an hour)
    int32_t iWeatherPending = 0;
    TLocation iWeatherDestination;
    int32_t iWeatherAvailable = 0;
    int32_t iLastProgressKind = -1;
    int32_t iClosing = 0;
    // The services.
    int32_t iAllUnavailable = 0;
    int32_t iFuelState = KFuelStart;
    TCheapestStation iStation;
    int32_t iStationFound = 0;
    int32_t iFuelCategory = -2;  // looked up once
    int32_t iCameraState = KCamerasIdle;
    int32_t iCamerasChanged = 0;
    int32_t iCamerasHidden = 0;
    int32_t iCameraRouteGeneration = -1;
    int32_t iCameraRemaining = 0;
    int64_t iCameraRequestTime = 0;
    int32_t iIncidentCount = 0;
    TParamsMenuGadget iMenuRecord;
    TLocation iDestination;
    TPoint iDestinationPoint;
    std::string iDestinationTitle;
    int32_t iDestinationKnown = 0;
    int32_t iObserving = 0;  // registered with the camera service
};

// Contributes the panel form to the factory: gadget 2, and gadget 1 on
// devices with the panel layout (feature 212).
void AddPanelsStatusScreenClasses();
