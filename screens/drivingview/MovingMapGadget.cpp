/*
 * Drives the map picture from frame to frame: Update prepares a pass between two others, the
 * renderer draws it into iMapCanvas piece by piece, and MapPassFinished asks for the screen to be
 * painted. Before a pass begins, its inputs are gathered and compared with those of the picture
 * already in the canvas; if they match, that picture is kept and the renderer is not started.
 * StopMapPass is the way to make a picture invalid: it aborts a running pass, forbids keeping the
 * old picture and asks for several repaints. Layout, hiding, route changes and the traffic bar all
 * meet in Update, which runs them ahead of the pass they affect.
 */
#include "screens/drivingview/MovingMapGadget.h"

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/horizon/HorizonShader.h"
#include "render/renderer/MapRenderer.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/BetterRouteQuestionGadget.h"
#include "screens/drivingview/JunctionSketch.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeatureFullVolumeRange = 53;
constexpr int32_t KFeatureTarrowinView = 163;
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordMapHiddenException = 799;
constexpr int32_t KFramePeriodMs = 10000;
constexpr int32_t KEventCapture = 65548;
constexpr int32_t KKeyCapture = 147;

}  // namespace

namespace {
TDrivingViewServices gServices;
}  // namespace

// The structure is copied, but its traffic pointer is followed each time the traffic bar's state
// is updated. The object behind it must therefore live as long as a driving view may use it.
void SetDrivingViewServices(const TDrivingViewServices& aServices) { gServices = aServices; }
const TDrivingViewServices& DrivingViewServices() { return gServices; }

CMovingMapGadget::CMovingMapGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspotCapacity) {
    iClassName = "CMovingMapGadget";
    // Comes before SetVolume below, so the saved volume is applied with the wider range of 0 to
    // 100 already in place.
    if (IsFeatureEnabled(KFeatureFullVolumeRange)) {
        iVolumeMinimum = 0;
        iVolumeRange = 100;
    }
    iQuery.Set(0, -1, -1, nullptr, nullptr);
    iQuery2.Set(0, -1, -1, nullptr, nullptr);
    // The saved volume becomes the sound volume.
    if (GetSettings()) SetVolume(CGameSettings::StoredVolume());
    iAutoZoomDelay.Start();
    iAutoZoomTimer.Start();
    iStatusParams = new TParamsStatusGadget;
    // The trace switches are read once here; a change in the debug settings shows only in a gadget
    // created later.
    iTraceRouteBar = IsDebugSettingSet("DrivingView", "TraceRouteBar");
    iTraceGuidance = IsDebugSettingSet("DrivingView", "TraceGuidance");
    iTraceWarnings = IsDebugSettingSet("DrivingView", "TraceWarnings");
    // A test aid: "[DrivingView] HideMap=true" stands for an outside
    // application that hides the map.
    if (IsDebugSettingSet("DrivingView", "HideMap") && aEnvironment) aEnvironment->SetMapHidingRequest(1, 0);
    iCreatedAt = TickCountMs();
}

CMovingMapGadget::~CMovingMapGadget() {
    // Must come first: a running pass draws into iMapCanvas, which is deleted below.
    StopMapPass();
    // The planner is released only if it still points at this gadget's delegate. Another view may
    // have set its own since, and clearing that would cut it off from planning progress.
    if (iEnvironment)
        if (CPlanningHandler* planner = iEnvironment->GetPlanningHandler())
            if (planner->ScreenDelegate() == &iProgressDelegate) planner->SetScreenDelegate(nullptr);
    delete iMapCanvas;
    iMapCanvas = nullptr;
    delete iStatusParams;
    iStatusParams = nullptr;
    // The loop goes over the addresses of the members, so each pointer itself is cleared after its
    // sprite is freed.
    for (CSprite** sprite : {&iVehicleSprite, &iVehicleShadow, &iVehicleScaled, &iVehicleMask}) {
        CSprite::Free(*sprite);
        *sprite = nullptr;
    }
    delete iIntersectionView;
    iIntersectionView = nullptr;
}

CGpsTracker* CMovingMapGadget::Tracker() { return iEnvironment ? iEnvironment->GetGpsTracker() : nullptr; }

CPerspective* CMovingMapGadget::Perspective() { return iEnvironment ? iEnvironment->MapPerspective() : nullptr; }

// Dead reckoning counts as a known position too, so this can be 1 while the tracker has no valid
// fix.
int32_t CMovingMapGadget::PositionKnown() {
    CGpsTracker* tracker = Tracker();
    return tracker && (tracker->HasValidFix() || tracker->IsDeadReckoning()) ? 1 : 0;
}

void CMovingMapGadget::Start(void*) {
    // The warning icon is looked up again; the side-button targets cleared.
    iPoiIconKind = -1;
    iPoiIcon = nullptr;
    iSideLeft = iSideRight = 0;
    if (IsFeatureEnabled(KFeatureTarrowinView) && SettingsWord(KWord2D)) SetTarrowinViewOption();
    iPassCount = iLastPeriodCount = 0;
    // -1 means that no counting period has begun; the first finished pass opens one.
    iPeriodStart = -1;
    // Whatever the canvas holds from an earlier showing is not reused, so the first pass after a
    // start is really drawn.
    iMapPictureKept = 0;
    Prepare();
}

void CMovingMapGadget::Prepare() {
    // The traffic bar's state is settled before Layout, in the same order as in Update, so the
    // layout is made with the current state.
    UpdateTrafficBarState();
    iVoiceNoticeArmed = 1;
    // The junction sketch starts again on the map and route of now.
    if (iIntersectionView) iIntersectionView->Reset();
    Layout();
    // Builder events reach the view's planning progress.
    if (CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr)
        planner->SetScreenDelegate(&iProgressDelegate);
}

void CMovingMapGadget::Close() {
    StopMapPass();
    iPoiIconKind = -1;
    iPoiIcon = nullptr;
    CGadget::Close();
}

void CMovingMapGadget::SetSideButtons(int32_t aLeft, int32_t aValue, int32_t aRight, int32_t) {
    // Kept as given: the driving view does not swap them for the left hand.
    iSideLeft = aLeft;
    iSideValue = aValue;
    iSideRight = aRight;
}

// The flag has two effects: it forbids keeping the old picture, and it makes AdvanceMapPass draw
// the next pass to its end in one call. It stays set until that pass is done, so the request is
// not lost if the pass cannot start at once.
void CMovingMapGadget::SetFullRedraw() {
    iFullRedraw = 1;
    StopMapPass();
    Invalidate();
}

// The capture is not carried out here. The event is turned into a key in the environment's queue
// and handled from there.
void CMovingMapGadget::OnDeviceEvent(int32_t aEvent, int32_t) {
    if (aEvent != KEventCapture || !iController || !iEnvironment) return;
    iEnvironment->KeyQueue().Push(KKeyCapture);
}

// Indexes are taken row by row from the top left, so the array must hold at least columns times
// rows entries.
void CMovingMapGadget::AddHotspotMatrix(const int32_t* aIndexes, const TRect& aArea, int32_t aColumns, int32_t aRows,
                                        int32_t aFlags) {
    if (aRows < 1 || aColumns < 1 || !aIndexes) return;
    const int64_t w = int64_t(aArea.right) - aArea.left, h = int64_t(aArea.bottom) - aArea.top;
    int32_t next = 0;
    for (int32_t r = 0; r < aRows; ++r) {
        for (int32_t c = 0; c < aColumns; ++c) {
            // Each edge is computed from the whole width or height, so neighbouring cells share
            // their edges and rounding leaves no gap. A width of 100 in three columns gives edges
            // at 0, 33, 66 and 100. The products are 64 bits wide and do not overflow for screen
            // sizes.
            const TRect cell(int32_t(aArea.left + c * w / aColumns), int32_t(aArea.top + r * h / aRows),
                             int32_t(aArea.left + (c + 1) * w / aColumns), int32_t(aArea.top + (r + 1) * h / aRows));
            const int32_t index = aIndexes[next++];
            // The old hotspot is removed first, so a repeated layout replaces it.
            RemoveHotspot(index);
            AddHotspot(index, cell, aFlags);
        }
    }
}

// Returns 1 once for each change of the map's generation, because the new stamp is stored straight
// away. The viewport is emptied, and Update starts no pass until it has been set up again.
int32_t CMovingMapGadget::CheckMapChanged() {
    const int32_t stamp = iEnvironment ? iEnvironment->MapGeneration() : 0;
    if (stamp == iMapStamp) return 0;
    iMapStamp = stamp;
    iViewOptions.Reset();
    // Set up again by the next pass for the new map.
    iViewport = TMapViewport();
    if (iIntersectionView) iIntersectionView->Reset();
    return 1;
}

void CMovingMapGadget::StopMapPass() {
    // Set even when no pass is running. While it is above zero Update marks the bars, and the map
    // during a pass; each completed Draw lowers it by one, from 3 to 0, unless a finished pass
    // clears it sooner.
    iRedrawCountdown = 3;
    // Whoever stops the pass wants the map drawn again.
    iMapPictureKept = 0;
    if (!iMapPassRunning) return;
    iMapPassRunning = 0;
    if (CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr) renderer->Abort();
}

int32_t CMovingMapGadget::UpdateTrafficBarState() {
    // The bar is shown while the traffic manager runs with a connection
    // that can carry traffic; that connection decided it.
    MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
    const void* source = traffic && traffic->IsActive() ? traffic->Connection() : nullptr;
    const int32_t shown = source ? 1 : 0;
    // A different connection counts as a change even if the bar stays shown. The pointer is kept
    // only for this comparison and is not followed here.
    const int32_t changed = shown != iTrafficBarShown || source != iTrafficSource ? 1 : 0;
    iTrafficBarShown = shown;
    iTrafficSource = source;
    return changed;
}

int32_t CMovingMapGadget::IsMapHidden() {
    // An outside application asks the environment to hide the map; the
    // arrow view of feature 163 keeps it in 2D when word 799 says so.
    const int32_t requested = iEnvironment ? iEnvironment->IsMapHidingRequested() : 0;
    if (!requested) return 0;
    if (IsFeatureEnabled(KFeatureTarrowinView) && SettingsWord(KWord2D) && SettingsWord(KWordMapHiddenException) == 2)
        return 0;
    return 1;
}

// ---- the per-frame update ------------------------------------------------------------------

void CMovingMapGadget::Update() {
    if (!iEnvironment) return;
    // Stands before the display test, so speed alarms go on while the screen is off.
    CheckSpeedAlarms();
    if (!iEnvironment->IsDisplayOn()) {
        Invalidate();
        return;
    }
    CTitledGadget::Update();
    TFlashMessage& blink = iEnvironment->FlashMessage();
    TickReminders();
    // The traffic state is looked at only when the blink phase changes, not in every frame, and a
    // new layout is made only if the state differs.
    if (blink.iBlinkChanged && UpdateTrafficBarState()) Layout();
    UpdateSliderTimeOut();
    if (blink.iBlinkChanged && (iEnvironment->IsScriptRunning() || blink.iBlinkPhase)) iEnvironment->SaveSettingsIfDue();
    // A new route: the instruction panel's distance and auto-zoom start
    // again, and so does the map pass.
    const CRoute* route = iEnvironment->GetRoute();
    // Resetting the shown instruction to -1 and the distances to the maximum makes sure nothing of
    // the old route carries over, even if the new route has the same instruction numbers.
    if (route && route->GetGeneration() != iRouteGeneration) {
        iRouteGeneration = route->GetGeneration();
        iShownInstruction = -1;
        iShownDistance = iShownDistanceRounded = INT32_MAX;
        iAutoZoomInstruction = -1;
        StopMapPass();
    }
    const int32_t hidden = IsMapHidden();
    if (hidden != iMapHidden) {
        iMapHidden = hidden;
        StopMapPass();
        Layout();
    }
    CMapRenderer* renderer = iEnvironment->MapRenderer();
    // Position, viewport, options and places are altered in this block only between passes, so a
    // picture drawn over several frames is not mixed from two states.
    if (!iMapPassRunning) {
        CGpsTracker* tracker = Tracker();
        if (tracker && PositionKnown()) tracker->UpdateDisplayPosition(iDrawTimeAverage);
        if (iRedrawCountdown) {
            HighlightHotspotsInRect(TRect(GetHotspot(KBarTouch).iLeft, GetHotspot(KBarTouch).iTop,
                                          GetHotspot(KBarTouch).iLeft + 1, GetHotspot(KBarTouch).iTop + 1));
            HighlightHotspotsInRect(TRect(GetHotspot(KPanelTouch).iLeft, GetHotspot(KPanelTouch).iTop,
                                          GetHotspot(KPanelTouch).iLeft + 1, GetHotspot(KPanelTouch).iTop + 1));
        }
        UpdatePictureLane();
        SetUpPass();
        UpdateLaneGuidance();
        // With the map hidden the bars and panels still need painting, so the frame is
        // invalidated, but no pass is started.
        if (iMapHidden) {
            iMapTimer.Stop();
            Invalidate();
            return;
        }
        PlaceVehicle();
        if (renderer && IsHotspotPresent(KMap) && iMapCanvas && iViewport.IsSetUp()) {
            iMapTimer.Start();
            iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
            CopyDisplaySettings();
            // The points of interest, favourites, home and route flags.
            iRenderDelegate.SetPlaces(iEnvironment->OverlayPlaces());
            // Gathered after the colour scheme, display settings and places are in force; taken
            // earlier, the inputs could match the old picture although the new one would differ.
            GatherPassInputs(iRunningInputs);
            if (KeepsMapPicture(iRunningInputs)) {
                // The picture in the canvas is the one this pass would draw.
                ++iMapPassesKept;
                iMapTimer.Stop();
                // The viewport is recorded separately because iViewport moves on while a pass is
                // drawn. This copy tells which view the picture belongs to.
                iPassViewport = iViewport;
                MapPassFinished();
                return;
            }
            iMapPictureKept = 0;
            iMapKeptInARow = 0;
            const int32_t result = renderer->BeginDraw(iViewOptions, iViewport, *iMapCanvas, nullptr, &iRenderDelegate, 0);
            // A negative result means the pass did not begin; iMapPassRunning stays 0, so the next
            // Update sets everything up and tries again.
            if (result < 0) return;
            iPassViewport = iViewport;
            iMapPassRunning = 1;
        }
    }
    if (iMapPassRunning && renderer) AdvanceMapPass();
    // Marks the map area during a pass as well, so Draw repaints it without waiting for the pass
    // to finish.
    if (iMapPassRunning && iRedrawCountdown) {
        const THotspot& map = GetHotspot(KMap);
        HighlightHotspotsInRect(TRect(map.iLeft, map.iTop, map.iLeft + 1, map.iTop + 1));
    }
}

// Normally does one piece of the pass and returns while more remains. If the screen is to be
// painted anyway or a full redraw is due, it loops until the pass is complete.
void CMovingMapGadget::AdvanceMapPass() {
    CMapRenderer* renderer = iEnvironment->MapRenderer();
    int32_t phase = 0, progress = 0;
    if (IsDirty() || iFullRedraw) {
        // Drawn anyway this frame: the whole pass now.
        while (renderer->Draw(&phase, &progress, 1)) {
        }
        iFullRedraw = 0;
    } else if (renderer->Draw(&phase, &progress, 0)) {
        return;
    }
    iMapTimer.Pause();
    iLastPassMs = iMapTimer.ElapsedMs();
    // A running average in which the newest pass weighs one third: an average of 60 ms and a pass
    // of 90 ms give (90 + 120) / 3 = 70 ms.
    iDrawTimeAverage = int32_t((iLastPassMs + 2u * uint32_t(iDrawTimeAverage)) / 3u);
    ++iMapPassesDrawn;
    // Chevrons of traffic along the route move with the clock: such a
    // picture is drawn every time.
    iPictureInputs = iRunningInputs;
    iMapPictureKept = iPictureInputs.IsComparable() && renderer->RouteCounts().iTrafficSections == 0 ? 1 : 0;
    MapPassFinished();
}

// Anything that can change the picture has to be in this list; a value left out would let an
// outdated picture be kept. The order must also stay the same from pass to pass.
void CMovingMapGadget::GatherPassInputs(TMapPassInputs& aInputs) {
    std::vector<int64_t> others;
    others.push_back(iEnvironment->MapGeneration());
    others.push_back(int64_t(reinterpret_cast<intptr_t>(iEnvironment->MapRenderer())));
    // Where the destination's flag stands.
    others.push_back(iEnvironment->MapRenderer() && iEnvironment->MapRenderer()->ShowExactDestination() ? 1 : 0);
    const CRoute* route = iEnvironment->GetRoute();
    others.push_back(int64_t(reinterpret_cast<intptr_t>(route)));
    // The generation goes along with the pointer, since a new route may lie at the address of an
    // old one. -1 stands for no route.
    others.push_back(route ? route->GetGeneration() : -1);
    // The colour scheme the environment applies before each pass.
    for (int32_t word : {386, 395, 396}) others.push_back(SettingsWord(word));
    others.push_back(int64_t(reinterpret_cast<intptr_t>(iMapCanvas)));
    others.push_back(iMapCanvas ? iMapCanvas->Width() : 0);
    others.push_back(iMapCanvas ? iMapCanvas->Height() : 0);
    // The sky's rectangles follow the signpost panel and the flash message, so the map is drawn
    // again when either appears, moves or goes.
    if (CHorizonShader* sky = SkyPainter()) {
        for (const TRect& r : sky->iViewRects) {
            others.push_back(r.left);
            others.push_back(r.top);
            others.push_back(r.right);
            others.push_back(r.bottom);
        }
    }
    aInputs.Gather(iViewOptions, iViewport, iEnvironment->OverlayPlaces(), others);
}

// Answering 1 also counts one reuse, so ask only once per pass. After KMapKeepLimit reuses in a
// row the answer is 0 and the map is drawn afresh; Update then sets the count back.
int32_t CMovingMapGadget::KeepsMapPicture(const TMapPassInputs& aInputs) {
    if (!iMapPictureKept || iFullRedraw || iMapKeptInARow >= KMapKeepLimit) return 0;
    if (!aInputs.SameAs(iPictureInputs)) return 0;
    ++iMapKeptInARow;
    return 1;
}

// Reached by drawn and kept passes alike, so the count covers both. The pass that opens a period
// is not counted. With a period opened at 1000 ms, a pass at 11000 ms is still inside it, because
// exactly 10000 is not enough; one at 11040 ms is counted and closes it.
void CMovingMapGadget::MapPassFinished() {
    iMapPassRunning = 0;
    iRedrawCountdown = 0;
    Invalidate();
    const int64_t now = TickCountMs();
    if (iPeriodStart < 0) {
        iPeriodStart = now;
        iPassCount = 0;
    } else {
        ++iPassCount;
        if (now - iPeriodStart > KFramePeriodMs) {
            iLastPeriodCount = iPassCount;
            iPassCount = 0;
            iPeriodStart = now;
        }
    }
}

// Has to run before a screen is opened by its number, since the registration ties KGadgetNumber to
// the function that creates the gadget.
void AddDrivingViewScreenClasses() {
    AddScreenClass(CMovingMapGadget::KGadgetNumber, &CMovingMapGadget::New);
    // The better-route question shows over the driving view.
    AddBetterRouteQuestionScreenClass();
}
