// The panel form of the route status screen: its panels and their
// settings, what each draw shows (the map, then the route panels, a message
// panel or the planning content), the touches the panels take, and the
// panels' part of the test-script description.
#include "screens/drivingview/panelstatus/PanelsStatusGadget.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/environment/RoutePlanning.h"
#include "graphics/canvas/Canvas.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeatureInternalModem = 181;
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordTravelMode = 786;
constexpr int32_t KTextCloseSummary = 3803;  // StrTitleAutoCloseRouteSummary
constexpr int32_t KTextBusyPlanning = 121;
constexpr int32_t KTextNoLocation = 100;  // StrErrNoLocFound
constexpr int32_t KIcons = 425;
constexpr int32_t KRefreshMs = 60000;
// Compared with a squared distance, which saves the square root: a move of 1,667 units along one
// axis gives 2,778,889 and is just too short, 1,668 gives 2,782,224 and counts.
constexpr int64_t KNearSquared = 2778890;  // 1,667 map units
constexpr int32_t KNoLocationMs = 2000;
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KNodesSampled = 40;

}  // namespace

CPanelsStatusGadget::CPanelsStatusGadget(CGameEnvironment* aEnvironment)
    : CStatusGadget(aEnvironment),
      iServicesPanel(aEnvironment),
      iTabs(aEnvironment),
      iNoRoutePanel(aEnvironment),
      iBusyPanel(aEnvironment),
      iSummaryPanel(aEnvironment) {
    iClassName = "CPanelsStatusGadget";
    // The finder takes the environment by reference, so it is made only when there is one.
    if (aEnvironment) {
        iFuelFinder = new CCheapestFuelFinderPanel(*aEnvironment, *this);
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Add(iFuelFinder);
    }
    iServicesValues.Reset();
    iServicesSettings.Reset();
    if (MSafetyCameraService* cameras = PresentPanelServices().iCameras; cameras && cameras->IsEnabled()) {
        cameras->AddObserver(this);
        // Remembers that the observer was really added, so that the destructor removes it only in
        // that case.
        iObserving = 1;
    }
    ApplyRouteSummarySettings();
}

CPanelsStatusGadget::~CPanelsStatusGadget() {
    delete iCameraFinder;
    delete iFuelFinder;  // takes itself off the scheduler
    if (iObserving) {
        // The unfiltered set is read here, so a camera service that has since stopped being
        // present still lets go of this observer.
        if (MSafetyCameraService* cameras = PanelStatusServices().iCameras) cameras->RemoveObserver(this);
    }
}

// ---- settings of the panels ------------------------------------------------------------------------

int32_t CPanelsStatusGadget::PanelStyle() { return SettingsWord(KWordNight) ? 3 : 2; }

// Depends on iWalkingRoute, so UpdateWalkingRouteFlag has to run after a change of route or travel
// mode and before this is asked. Prepare and Draw both keep that order.
int32_t CPanelsStatusGadget::CanHaveServicesTab() {
    return !iWalkingRoute && IsFeatureEnabled(KFeatureInternalModem) && IsFeatureEnabled(KFeaturePanelLayout) ? 1 : 0;
}

void CPanelsStatusGadget::ApplyRouteSummarySettings() {
    const int32_t style = PanelStyle();
    // Without a canvas the panels are placed for a screen 240 high, and the wide ones for a width
    // of 320.
    const int32_t height = iCanvas ? iCanvas->Height() : 240;
    iSummarySettings.iId = KPanelRouteSummary;
    iSummarySettings.Place(style, EPanelTopRight, ::TPanelStyle::Of(style).PanelWidth(), height);
    iSummarySettings.iTitle.CopyZ(GetText(KTextCloseSummary));
    iSummarySettings.iTitleIcon = {KIcons, 29};
    iSummarySettings.iTabIcon = {KIcons, 46};
    // The same panel object serves alone and as the first tab. It is taken out of its container
    // here, so ApplyTabbedSettings has to come after this when there are tabs, as it does in
    // Prepare.
    iSummaryPanel.SetContainer(nullptr);
    iSummaryPanel.SetSettings(&iSummarySettings);
}

void CPanelsStatusGadget::ApplyServicesSettings() {
    const int32_t style = PanelStyle();
    const int32_t height = iCanvas ? iCanvas->Height() : 240;
    iServicesSettings.iId = KPanelServices;
    iServicesSettings.Place(style, EPanelTopRight, ::TPanelStyle::Of(style).PanelWidth(), height);
    iServicesSettings.iTitle.CopyZ("QUORET");
    const int32_t frame = style == 3 ? 48 : 47;
    iServicesSettings.iTitleIcon = iServicesSettings.iTabIcon = {KIcons, frame};
    iServicesSettings.iWaitingForRoute = iPlanningMode ? 1 : 0;
    // The sections take consecutive hotspot numbers, so section 2 answers to KSectionHotspot + 2.
    // The numbers up to KMaxSections - 1 above the base have to stay free for them.
    for (int32_t i = 0; i < CQuoretPanelSettings::KMaxSections; ++i) iServicesSettings.iSectionHotspot[i] = KSectionHotspot + i;
    iServicesPanel.SetValues(&iServicesValues);
    iServicesPanel.SetSettings(&iServicesSettings);
}

void CPanelsStatusGadget::ApplyTabbedSettings() {
    const int32_t style = PanelStyle();
    const int32_t height = iCanvas ? iCanvas->Height() : 240;
    iTabsSettings.iId = KPanelTabs;
    iTabsSettings.Place(style, EPanelTopRight, ::TPanelStyle::Of(style).PanelWidth(), height);
    iTabsSettings.iTabs[0] = &iSummaryPanel;
    iTabsSettings.iTabs[1] = &iServicesPanel;
    // Planning opens on the route summary. Otherwise the tab that Close saved comes back.
    iTabsSettings.iInitialTab = iPlanningMode ? 0 : iSavedTab;
    iTabsSettings.iHotspot = KTabsHotspot;
    iTabs.SetSettings(&iTabsSettings);
}

void CPanelsStatusGadget::ApplyNoRouteSettings() {
    const int32_t style = PanelStyle();
    const int32_t width = iCanvas ? iCanvas->Width() : 320;
    const int32_t height = iCanvas ? iCanvas->Height() : 240;
    iNoRouteSettings.iId = KPanelNoRoute;
    iNoRouteSettings.Place(style, EPanelTopCentre, ::TPanelStyle::Of(style).WideWidth(width), height);
    iNoRouteSettings.iTitle.CopyZ(GetText(KTextCloseSummary));
    iNoRouteSettings.iTitleIcon = {KIcons, 29};
    iNoRouteSettings.iMode = 9;
    iNoRoutePanel.SetSettings(&iNoRouteSettings);
}

void CPanelsStatusGadget::ApplyBusySettings() {
    const int32_t style = PanelStyle();
    const int32_t width = iCanvas ? iCanvas->Width() : 320;
    const int32_t height = iCanvas ? iCanvas->Height() : 240;
    iBusySettings.iId = KPanelBusy;
    iBusySettings.Place(style, EPanelTopCentre, ::TPanelStyle::Of(style).WideWidth(width), height);
    iBusySettings.iTitle.CopyZ(GetText(KTextBusyPlanning));
    iBusySettings.iTitleIcon = TPanelImage();
    iBusySettings.iMode = 9;
    iBusyPanel.SetSettings(&iBusySettings);
}

// ---- the screen's slots ----------------------------------------------------------------------------

int32_t CPanelsStatusGadget::Invalidate() {
    // Asks the next draw to fit the map again. The panels' own redraws call
    // CStatusGadget::Invalidate directly and so pass this by, which keeps a mere press from
    // refitting the map.
    if (IsFeatureEnabled(KFeaturePanelLayout)) iAlwaysRefit = 1;
    return CStatusGadget::Invalidate();
}

CGpsTracker* CPanelsStatusGadget::PanelTracker() { return Tracker(); }

TPoint CPanelsStatusGadget::CurrentPosition() {
    CGpsTracker* tracker = Tracker();
    if (!tracker) return TPoint();
    TPoint position;
    // A valid fix gives the present position, otherwise the last known one stands in. Without a
    // tracker the result is a default point, so callers cannot tell a missing position from this
    // value alone.
    if (tracker->HasValidFix()) tracker->GetPosition(position);
    else position = tracker->GetLastKnownPosition();
    return position;
}

void CPanelsStatusGadget::UpdateWalkingRouteFlag() {
    // While planning there may be no route yet, so the travel mode comes from the settings;
    // afterwards the route's own type decides. With neither, -1 remains and the route does not
    // count as a walking one.
    int32_t mode = -1;
    if (iPlanningMode != 0) mode = SettingsWord(KWordTravelMode);
    else if (HasRoute()) mode = iEnvironment->RouteSettings().RouteType();
    iWalkingRoute = mode == 3 || mode == 4 ? 1 : 0;
}

void CPanelsStatusGadget::Prepare() {
    iClosing = 0;
    ApplyRouteSummarySettings();
    CStatusGadget::Prepare();
    UpdateWalkingRouteFlag();
    const TPoint here = CurrentPosition();
    // The differences are widened to 64 bits before they are squared: from 46,341 units on, a
    // square no longer fits in 32 bits.
    const int64_t dx = here.x - iRefreshPoint.x, dy = here.y - iRefreshPoint.y;
    const bool moved = dx * dx + dy * dy >= KNearSquared;
    // What was found earlier is kept while the vehicle is near the point of the last refresh and
    // that is less than a minute old. It is fetched anew in spite of this when no service was
    // available or the panel still waits for them.
    if (moved || Now() - iRefreshTime >= KRefreshMs || iAllUnavailable || iServicesSettings.iWaitingForServices) {
        // The camera state and the found places are reset before the refresh, so that it does not
        // build on results from the earlier place.
        iCameraState = KCamerasIdle;
        ClearFoundPlaces();
        RefreshServices();
    }
    ApplyRouteSummarySettings();
    if (CanHaveServicesTab()) {
        ApplyServicesSettings();
        ApplyTabbedSettings();
    }
    ApplyNoRouteSettings();
    ApplyBusySettings();
    Layout();
}

void CPanelsStatusGadget::LayoutHotspots() {
    if (!iCanvas) return;
    SetSingleButtonSwap(iPlanningMode ? 1 : 0);
    // No title bar: the panels carry the titles.
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    // Map and body start as the same rectangle. DrawRoutePanels later cuts the map off at the
    // panel's left edge, and ShowMessage gives it the whole body back.
    AddHotspot(KMap, body, KHotspotTouchable, "MAP", 14);
}

void CPanelsStatusGadget::GetMapSize(TPoint& aOut) {
    // The panel is laid out first because its left edge is the map's width here: with the panel
    // starting at x 200 and the map ending at y 210, the size is 200 by 210.
    iSummaryPanel.LayoutNow();
    TRect panel;
    iSummaryPanel.GetRect(panel);
    aOut = TPoint(panel.left, GetHotspot(KMap).iBottom);
}

void CPanelsStatusGadget::RedrawHotspot(int32_t aIndex) {
    if (!IsHotspotPresent(aIndex)) return;
    HighlightHotspot(aIndex);
    CStatusGadget::Invalidate();
}

void CPanelsStatusGadget::FitMapToView() {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map || !iMapCanvas) return;
    TPoint size;
    GetMapSize(size);
    // At least one unit each way keeps the view rectangle from being empty when the panel or the
    // map hotspot leaves no room.
    iViewport.Setup(map->MapBounds(), TRect(0, 0, std::max(1, size.x), std::max(1, size.y)));
    SetScaleAndCentre(map->MapBounds().Center(), 100);
}

// Gives the rectangle the map should show: the whole map without a route, the whole route when the
// vehicle is not known to be on it, otherwise just the part still ahead.
void CPanelsStatusGadget::GetRouteBounds(TRect& aOut) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CRoute* route = Route();
    if (!HasRoute() || !route) {
        aOut = map ? map->MapBounds() : TRect();
        return;
    }
    CGpsTracker* tracker = Tracker();
    if (!tracker || !tracker->HasValidFix() || !tracker->IsOnRoute()) {
        aOut = route->RouteRect();
    } else {
        const TPoint here = tracker->GetDisplayPosition();
        const int32_t count = route->NodeCount();
        const TRouteNodeInfo& last = route->Node(count - 1);
        // Starting from the vehicle and the last node keeps both ends in view, even when the
        // sampling below steps over the last node.
        TRect r(std::min(here.x, last.iX), std::min(here.y, last.iY), std::max(here.x, last.iX),
                std::max(here.y, last.iY));
        // Long routes are sampled to keep this cheap. With 1,000 nodes the step is 25, so from
        // node 500 on 20 nodes are looked at; with 30 nodes the division gives 0, which is raised
        // to 1 so that the loop advances. A bend between two samples can lie outside the result.
        const int32_t step = std::max(1, count / KNodesSampled);
        for (int32_t i = std::max(0, tracker->GetRouteIndex()); i < count; i += step) {
            const TRouteNodeInfo& node = route->Node(i);
            r = TRect(std::min(r.left, node.iX), std::min(r.top, node.iY), std::max(r.right, node.iX),
                      std::max(r.bottom, node.iY));
        }
        aOut = r;
    }
    // The number of vias passed is also the index of the next one: with three vias and one passed,
    // Via(1) is added. This makes sure that the sampling cannot leave it out.
    const int32_t next = route->PassedVias();
    if (route->ViaCount() > 0 && next < route->ViaCount()) {
        const TPoint via = route->Via(next).iPoint.iPoint;
        aOut = TRect(std::min(aOut.left, via.x), std::min(aOut.top, via.y), std::max(aOut.right, via.x),
                     std::max(aOut.bottom, via.y));
    }
}

// ---- drawing ---------------------------------------------------------------------------------------------

void CPanelsStatusGadget::DrawMapIfDirty() {
    // Draw has already tested this flag when it gets here, so one Invalidate causes one refit and
    // not a refit on every later draw.
    iAlwaysRefit = 0;
    if (HotspotHasFlags(KMap, KHotspotPresent | KHotspotRedraw)) {
        iPanelsDirty = 1;
        DrawMap(GetHotspot(KMap).Rect());
    }
}

void CPanelsStatusGadget::DrawRoutePanels() {
    iSummaryPanel.SetValues(&BuildRouteSummaryValues());
    TRect map = GetHotspot(KMap).Rect();
    if (CanHaveServicesTab()) {
        // An answer is good for an hour. Once it is dropped the test below passes in the same
        // draw, since an hour is also more than its 1,000 ms.
        if (iServicesDecided && Now() - iServicesCheckTime >= 3600000) iServicesDecided = 0;
        // A check that found the services still being set up decided
        // nothing: it is made again every second until they answer.
        if ((!iServicesDecided || !iServicesState) && Now() - iServicesCheckTime >= 1000) {
            const int32_t before = iServicesState;
            iServicesState = CheckServicesState();
            iServicesDecided = 1;
            // The services are asked again only when the state changes to a non-zero one, not on
            // every repeated check.
            if (iServicesState != before && iServicesState) RefreshServices();
        }
        if (iServicesSettings.iWaitingForRoute && IsRouteReady()) {
            iServicesState = CheckServicesState();
            iServicesDecided = 1;
            ApplyServicesSettings();
            // ApplyServicesSettings sets this flag again as long as planning mode is on, so it has
            // to be cleared after that call and the settings handed over once more. Otherwise this
            // block would run on every draw.
            iServicesSettings.iWaitingForRoute = 0;
            iServicesPanel.SetSettings(&iServicesSettings);
            if (iServicesState) RefreshServices();
        }
        // Read before BuildServicesValues fills the values again, so that the two can be compared
        // afterwards.
        const int32_t hidden = iServicesValues.iCameras.iHidden;
        iServicesPanel.SetValues(&BuildServicesValues());
        // The sections are chosen again once the cameras are known to be
        // left out (or back): another service takes their place.
        if (iServicesValues.iCameras.iHidden != hidden) iServicesPanel.SetSettings(&iServicesSettings);
        iTabs.Draw(nullptr);
        TRect tabs;
        iTabs.GetRect(tabs);
        // The map ends four pixels short of the panel, so its hotspot does not reach under the
        // tabs.
        map.right = tabs.left - 4;
        SetHotspotRect(KMap, map);
        if (iTabs.CurrentTab() == 1) {
            iDrawn[KDrawnServices] = 1;
            // Someone who has the services tab open is reading it, so the screen does not close by
            // itself.
            DisableAutoClose();
        }
        // The summary counts as drawn whichever tab is in front. Code that needs the visible one
        // has to ask CurrentTab as well.
        iDrawn[KDrawnTabs] = iDrawn[KDrawnSummary] = 1;
        return;
    }
    iSummaryPanel.Draw(nullptr);
    TRect panel;
    iSummaryPanel.GetRect(panel);
    map.right = panel.left - 4;
    SetHotspotRect(KMap, map);
    iDrawn[KDrawnSummary] = 1;
}

void CPanelsStatusGadget::DrawProgressArea() {
    DrawRoutePanels();
    // Measures the map afresh from the body and the summary panel, replacing the rectangle that
    // DrawRoutePanels has just set.
    TRect map = GetHotspot(KBody).Rect();
    TRect panel;
    iSummaryPanel.GetRect(panel);
    map.right = panel.left - 4;
    SetHotspotRect(KMap, map);
}

void CPanelsStatusGadget::DrawPlanningContent() {
    // Once planning has started, or routes are being compared, the panels are shown at once.
    // Before that the start has to be found, first a valid fix and then a road near it, and each
    // draw tries again from the top.
    if (iProgress.iStarted || (iParams && iParams->iComparing)) {
        DrawRoutePanels();
        return;
    }
    CGpsTracker* tracker = Tracker();
    if (!tracker || !tracker->HasValidFix()) {
        ShowMessage(KShowWaitingForGps);
        return;
    }
    tracker->UpdateDisplayPosition(0);
    const TPoint position = tracker->GetDisplayPosition();
    CData* map = iEnvironment->GetMapData();
    TLineRec line;
    if (tracker->IsOnRoad() || (map && map->FindNearestLineAt(position, &line, nullptr, nullptr, 0, 0) == 1)) {
        // Ends the wait, so that a later draw without a road gets the full time again.
        iGpsWaitRunning = 0;
        DrawRoutePanels();
        return;
    }
    // The clock starts on the first draw without a road and later draws only read it. A draw after
    // 2,000 ms still shows the message, one after 2,001 ms gives up.
    if (!iGpsWaitRunning) {
        iGpsWaitRunning = 1;
        iGpsWait.Start();
    }
    if (iGpsWait.ElapsedMs() <= KNoLocationMs) {
        ShowMessage(KShowNoLocationFound);
        return;
    }
    iFailureTextId = KTextNoLocation;
    if (!(iParams && iParams->iQuiet)) FlashTextById(KTextNoLocation, KFlashMs);
    // Planning mode and the failure flag are settled before Close, which takes this screen away.
    // Draw checks after the call whether it is still the current one.
    SetPlanningMode(0);
    iFailed = 1;
    Close();
}

void CPanelsStatusGadget::ShowMessage(int32_t aVariant) {
    // Each variant has its own values, emptied first so that no address or reason from an earlier
    // message remains. The variant is used as an index and has to lie within that array.
    CNoRoutePossiblePanelValues& values = iMessageValues[aVariant];
    values.Reset();
    CPlanningHandler* planner = Planner();
    auto destination = [&](Tdes& aOut) {
        const TLocation* location = DestinationLocation();
        GetDestinationDescription(aOut, location);
    };
    CNoRoutePossiblePanel* panel = &iNoRoutePanel;
    int32_t drawn = KDrawnNoRoute;
    switch (aVariant) {
        case KShowNoRoutePossible: {
            destination(values.iAddress);
            const bool alternative = iProgress.iPhase == 15 && planner && planner->Request().iKind == EPlanRecalculate;
            values.iCaption.CopyZ(GetText(alternative ? 102 : 103));
            int32_t unpaved[3] = {}, ferry[4] = {};
            AppendRouteWarnings(values.iReason, unpaved, ferry);
            break;
        }
        case KShowNoFasterRoute:
            destination(values.iAddress);
            values.iCaption.CopyZ(GetText(845));
            break;
        case KShowWaitingForGps:
            destination(values.iAddress);
            values.iCaption.CopyZ(GetText(87));
            // Only the wait for a fix uses the busy panel. Its drawn mark makes the next Draw
            // force a refresh, which the other messages do not.
            panel = &iBusyPanel;
            drawn = KDrawnBusy;
            break;
        case KShowNoRoutePlanned: values.iCaption.CopyZ(GetText(4232)); break;
        case KShowNoLocationFound: values.iCaption.CopyZ(GetText(100)); break;
        default: break;
    }
    panel->SetValues(&values);
    panel->Draw(nullptr);
    SetOrAddHotspot(KMap, GetHotspot(KBody).Rect(), KHotspotTouchable);
    iDrawn[drawn] = 1;
}

void CPanelsStatusGadget::Draw() {
    if (!iCanvas || !iEnvironment) return;
    // Has to be read before the next line clears the marks: it tells whether the previous draw
    // showed the busy panel.
    if (iDrawn[KDrawnBusy]) iForceRefresh = 1;
    for (int32_t& drawn : iDrawn) drawn = 0;
    const TPanelStatusServices services = PresentPanelServices();
    if (iWeatherPending && services.iWeather && services.iWeather->IsReady()) {
        // Cleared before the request, so a held-back request is made once and not on every draw,
        // even when there is no destination to ask about.
        iWeatherPending = 0;
        iWeatherAvailable = 0;
        if (iWeatherDestination.iKind != ELocationEmpty) {
            const int32_t result = services.iWeather->RequestWeather(iWeatherDestination);
            iWeatherAvailable = result == 1 || result == 3 ? 1 : 0;
        }
    }
    if (HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) {
        iPanelsDirty = 1;
        const TRect body = GetHotspot(KBody).Rect();
        iCanvas->ResetClip();
        iTitleBackgroundStyle = iBottomBackgroundStyle = 1;
        DrawThemedBox(body, 5);
        HighlightHotspotsInRect(body);
        SampleBackground(body);
    }
    const CRoute* route = Route();
    // With -1 for no route, a route that appears, goes away or gets a new generation all show up
    // as a difference. This comes before the panels are drawn, because the walking flag decides
    // whether they have tabs.
    const int32_t generation = route ? route->GetGeneration() : -1;
    if (generation != iRouteGenerationDrawn) {
        iRouteGenerationDrawn = generation;
        RouteChangeSample();
        UpdateWalkingRouteFlag();
        ClearFoundPlaces();
        RefreshServices();
    }
    // A failed plan leaves the map out even when a refresh is forced, since its message takes the
    // whole body.
    if ((iMapDrawing || iPlanningMode != 0 || HasRoute() || iForceRefresh ||
         (IsFeatureEnabled(KFeaturePanelLayout) && iAlwaysRefit)) &&
        !iFailed) {
        iPanelsDirty = 1;
        DrawMapIfDirty();
    }
    if (iPlanningMode != 0) {
        DrawPlanningContent();
        // The planning content may have given up and closed the screen. Nothing more may then be
        // drawn, as another gadget is current.
        if (!iController || iController->CurrentGadget() != this) return;  // closed itself
    } else if (iFailed) {
        const TRect body = GetHotspot(KBody).Rect();
        DrawThemedBox(GetHotspot(KMap).Rect(), 5);
        iPanelsDirty = 1;
        iBottomBackgroundStyle = 1;
        DrawThemedBox(body, 5);
        ShowMessage(iParams && iParams->iComparing ? KShowNoFasterRoute : KShowNoRoutePossible);
    } else if (HasRoute()) {
        DrawRoutePanels();
    } else {
        DrawThemedBox(GetHotspot(KBody).Rect(), 5);
        iPanelsDirty = 1;
        ShowMessage(KShowNoRoutePlanned);
    }
    // Calls CTitledGadget directly and passes over CStatusGadget's drawing, because the panels
    // above have taken the place of its content.
    CTitledGadget::Draw();
    ClearHotspotHighlights();
    // Cleared at the very end, so that a refresh asked for during this draw's own first steps
    // still takes effect in it.
    iForceRefresh = 0;
}

// ---- touches ---------------------------------------------------------------------------------------------

int32_t CPanelsStatusGadget::PanelsTakePress(const TPoint& aPoint) {
    int32_t taken = 0;
    const int32_t tabs = iDrawn[KDrawnTabs];
    // The tab strip has the first say. Only when it leaves the press alone does the panel of the
    // tab in front get it.
    const int32_t tabsTook = tabs ? iTabs.HandlePointerMove(aPoint) : 0;
    if (tabs && !tabsTook) {
        if (iTabs.CurrentTab() == 1) taken = iServicesPanel.HandlePointerMove(aPoint);
        else if (iDrawn[KDrawnSummary]) taken = iSummaryPanel.HandlePointerMove(aPoint);
    }
    // Reached without tabs, or when the tabs took the press. In the second case the summary is
    // told too if its tab is in front, and the press stays taken whatever it answers.
    if (!tabs || tabsTook) {
        taken = tabsTook;
        if ((!tabs || iTabs.CurrentTab() == 0) && iSummaryPanel.HandlePointerMove(aPoint)) taken = 1;
    }
    if (taken) {
        // The pressed section is drawn again.
        iForceRefresh = 1;
        CStatusGadget::Invalidate();
    }
    return taken;
}

void CPanelsStatusGadget::PointerDown(const TPoint& aPoint) {
    // A press is first tried on the panels in the same way as a move, so a section reacts as soon
    // as it is touched.
    if (!PanelsTakePress(aPoint)) CAnyGadget::PointerDown(aPoint);
}

void CPanelsStatusGadget::PointerMove(const TPoint& aPoint) {
    if (!PanelsTakePress(aPoint)) CStatusGadget::PointerMove(aPoint);
}

int32_t CPanelsStatusGadget::PointerUp(const TPoint& aPoint) {
    // Only the tabbed form handles the release here. The summary alone and the messages leave it
    // to the base screen.
    if (iDrawn[KDrawnTabs]) {
        int32_t taken = iTabs.HandlePointerUp(aPoint);
        if (!taken && iTabs.CurrentTab() == 1) {
            if (iServicesPanel.HandlePointerUp(aPoint)) {
                taken = 1;
                const int32_t kind = iServicesPanel.ItemAt(aPoint);
                // The panel can take the release although no section lies under it. It is then
                // drawn again but nothing opens.
                if (kind >= 0) TapSection(kind);
            }
        } else if (!taken && iDrawn[KDrawnSummary]) {
            taken = iSummaryPanel.HandlePointerUp(aPoint);
        }
        if (taken) {
            // A tab changed or a section was let go: the panels are drawn again.
            iForceRefresh = 1;
            HighlightHotspot(KBody);
            CStatusGadget::Invalidate();
            return 1;
        }
    }
    return CStatusGadget::PointerUp(aPoint);
}

// ---- results, closing, scripts -------------------------------------------------------------------------

void CPanelsStatusGadget::ChildResult(int32_t aCode) {
    // Set for every code, since a child screen has covered this one and all of it has to be drawn
    // again.
    iForceRefresh = 1;
    if (aCode >= KCodeTraffic && aCode <= KCodeServicesLast) {
        // Codes in this range come back from the services' screens and end here. Fuel alone needs
        // a new request; the others just lay the screen out again.
        if (aCode == KCodeFuel) RequestFuelPrices();
        Layout();
        return;
    }
    CStatusGadget::ChildResult(aCode);
}

void CPanelsStatusGadget::Close() {
    iClosing = 1;
    // Saved before the base class closes the screen. ApplyTabbedSettings reads it the next time
    // the tabs are set up outside planning.
    if (CanHaveServicesTab()) iSavedTab = iTabs.CurrentTab();
    CStatusGadget::Close();
}

void CPanelsStatusGadget::DescribePanelsForScript(CInfoForScript& aWriter) {
    struct TPanel {
        int32_t iDrawn;
        IPanel* iPanel;
        int32_t iId;
    };
    // The order of this table is the order of the sections in the description. Several can be
    // written for one screen: with the services tab in front, the summary, the services and the
    // tabs all carry a drawn mark.
    const TPanel panels[] = {{KDrawnNoRoute, &iNoRoutePanel, KPanelNoRoute},
                             {KDrawnBusy, &iBusyPanel, KPanelBusy},
                             {KDrawnSummary, &iSummaryPanel, KPanelRouteSummary},
                             {KDrawnServices, &iServicesPanel, KPanelServices},
                             {KDrawnTabs, &iTabs, KPanelTabs}};
    for (const TPanel& panel : panels) {
        if (iDrawn[panel.iDrawn]) WritePanelSection(aWriter, *panel.iPanel, panel.iId);
    }
    aWriter.WriteMarker("HOTSPOTS_PROPERTIES");
    if (iDrawn[KDrawnTabs]) iTabs.DescribeHotspotsForScript(aWriter);
    if (iDrawn[KDrawnSummary]) iSummaryPanel.DescribeHotspotsForScript(aWriter);
    if (iDrawn[KDrawnServices]) iServicesPanel.DescribeHotspotsForScript(aWriter);
    aWriter.NewLine();
}

// ---- the factory -----------------------------------------------------------------------------------------

void AddPanelsStatusScreenClasses() {
    // The plain status screen's number is given both creators, the plain form and the panel form,
    // while the panel form's own number makes only the latter.
    AddScreenClass(CStatusGadget::KGadgetNumber, &CStatusGadget::New, &CPanelsStatusGadget::New);
    AddScreenClass(CPanelsStatusGadget::KGadgetNumber, &CPanelsStatusGadget::New);
}
