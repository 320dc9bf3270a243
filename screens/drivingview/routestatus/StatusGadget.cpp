// The route status screen's life: the record it is opened with, the planning
// mode, the route builder's events, the per-frame update with the
// automatic close, the keys and touches of its buttons and boxes, and the
// description for test scripts.
#include "screens/drivingview/routestatus/StatusGadget.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "guidance/InstructionList.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/panelstatus/PanelsStatusGadget.h"
#include "screens/drivingview/routestatus/RouteStatusPlanner.h"

namespace {

constexpr int32_t KFeatureSafetyPrefs = 83;
constexpr int32_t KFeatureClearRoute = 148;
constexpr int32_t KFeatureChangeRoute = 149;
constexpr int32_t KFeatureTarrowin = 163;
constexpr int32_t KFeatureBackgroundInstructions = 223;
constexpr int32_t KFeatureNoMapDuringPlanning = 227;
constexpr int32_t KFeatureSimpleMainMenu = 231;
constexpr int32_t KFeaturePanelLayoutScreen = 212;
constexpr int32_t KWordAutoClose = 792;
constexpr int32_t KWordNoLongRouteTip = 38153;
constexpr int32_t KWordCoordinateFormat = 810;
constexpr int32_t KWordTravelMode = 786;
constexpr int32_t KWordTarrowin = 39882;
constexpr int32_t KWord2D = 659;
constexpr int32_t KAutoCloseMs = 10000;
constexpr int32_t KFlashMs = 1500;
// Two and a half hours.
constexpr int32_t KLongRouteSeconds = 9000;
constexpr int32_t KTipNoFix = 19;
constexpr int32_t KTipLongRoute = 25;
constexpr int32_t KTipGadget = 110;
constexpr int32_t KMainMenuGadget = 29;
constexpr int32_t KTextStatusSummary = 226;
constexpr int32_t KTextPlanningRoute = 144;
constexpr int32_t KTextNoRoute = 105;
constexpr int32_t KTextNoRouteFound = 101;
constexpr int32_t KTextNoAlternative = 102;
constexpr int32_t KTextNoRoutePossible = 103;
constexpr int32_t KTextPlanningError = 107;
constexpr int32_t KTextPlanningStopped = 108;
constexpr int32_t KTextReallyClear = 267;
constexpr int32_t KTextBuildingDemo = 1357;
constexpr int32_t KTextApproxRoute = 141;
constexpr int32_t KTextChangeRoute = 277;

// Null until a traffic component is named, so users of RouteStatusTraffic test the pointer first.
// It is kept but not deleted here.
MRouteStatusTraffic* gTraffic = nullptr;

}  // namespace

void SetRouteStatusTraffic(MRouteStatusTraffic* aTraffic) { gTraffic = aTraffic; }
MRouteStatusTraffic* RouteStatusTraffic() { return gTraffic; }

CStatusGadget::CStatusGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspotCapacity) {
    iClassName = "CStatusGadget";
    CreatePlaces();
}

// The coordinator holds a pointer to this object's delegate, which must be withdrawn before the
// object goes. Another screen's delegate is left alone.
CStatusGadget::~CStatusGadget() {
    AbortMapDraw();
    if (CPlanningHandler* planner = Planner(); planner && planner->ScreenDelegate() == &iDelegate)
        planner->SetScreenDelegate(nullptr);
    iViewOptions.iRoadList.Reset();
    ReleaseCanvases();
    DeletePlaces();
}

CGpsTracker* CStatusGadget::Tracker() { return iEnvironment ? iEnvironment->GetGpsTracker() : nullptr; }

CPlanningHandler* CStatusGadget::Planner() { return iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr; }

CRoute* CStatusGadget::Route() { return iEnvironment ? iEnvironment->GetRoute() : nullptr; }

// A route counts only with a map, a valid state and at least two nodes.
int32_t CStatusGadget::HasRoute() {
    const CRoute* route = Route();
    return iEnvironment && iEnvironment->HasMap() && route && route->IsValid() && route->NodeCount() > 1 ? 1 : 0;
}

// Asks for more than one instruction on top of a route, so it turns true later than HasRoute when
// the instructions are built in the background.
int32_t CStatusGadget::HasUsableRoute() {
    const CInstructions* list = iEnvironment ? iEnvironment->GetInstructions() : nullptr;
    return HasRoute() && list && list->Count() > 1 ? 1 : 0;
}

// During planning the place comes from the coordinator's request, in the summary from the finished
// route. The pointer belongs to that owner and may be null, so it is fetched anew at each use.
const TRoutePlace* CStatusGadget::Destination() {
    if (iPlanningMode != 0) {
        CPlanningHandler* planner = Planner();
        return planner ? planner->GetDestination() : nullptr;
    }
    if (!HasRoute()) return nullptr;
    return &Route()->Destination();
}

// ---- the screen's tests --------------------------------------------------------------------------

int32_t CStatusGadget::IsRouteReady() {
    // The summary counts as ready even when there is no route; callers that need one also ask
    // HasRoute.
    if (iPlanningMode == 0) return 1;
    // With background instructions the screen is usable as soon as the route is written, while the
    // instructions are still being made. Without that feature it is not ready until the planning
    // mode has gone back to 0.
    const int32_t background = IsFeatureEnabled(KFeatureBackgroundInstructions);
    if (!background || !iProgress.iStarted || !iProgress.IsRouteWritten()) return 0;
    CPlanningHandler* planner = Planner();
    // The re-planner's search for a faster route runs as a background plan.
    if (planner && planner->RunningKind() == EPlanBetterRoute) return 0;
    if (iParams && iParams->iComparing) return 0;
    // Pending warnings hold the screen back even though the route is written; they are set when
    // the route is assigned and cleared on arrival.
    return iWarningsPending ? 0 : 1;
}

int32_t CStatusGadget::IsRouteShown() {
    if (!IsFeatureEnabled(KFeatureBackgroundInstructions)) return 1;
    if (iParams && iParams->iComparing) return 1;
    // The route is held back while it or its instructions are being written.
    return !iProgress.IsWritingRoute() && !iProgress.IsWritingInstructions() ? 1 : 0;
}

int32_t CStatusGadget::IsInstructionsPending() {
    return IsFeatureEnabled(KFeatureBackgroundInstructions) && iInstructionsPending ? 1 : 0;
}

int32_t CStatusGadget::ShowMapDuringPlanning() { return IsFeatureEnabled(KFeatureNoMapDuringPlanning) ? 0 : 1; }

void CStatusGadget::GetRouteBounds(TRect& aOut) {
    const CRoute* route = Route();
    aOut = route ? route->RouteRect() : TRect();
}

void CStatusGadget::GetMapSize(TPoint& aOut) {
    const THotspot& map = GetHotspot(KMap);
    aOut = TPoint(map.iRight - map.iLeft, map.iBottom - map.iTop);
}

void CStatusGadget::RedrawHotspot(int32_t aIndex) {
    HighlightHotspot(aIndex);
    Invalidate();
}

// ---- start, mode and preparation --------------------------------------------------------------------

void CStatusGadget::Start(void* aParameters) {
    if (aParameters) {
        // The opener's record is used directly, not copied, so it must outlive the screen, and
        // changes made here are seen by the opener.
        iParams = static_cast<TParamsStatusGadget*>(aParameters);
    } else {
        // Opened without a record: the summary of the route there is.
        iOwnParams.Reset();
        iParams = &iOwnParams;
    }
    // Only the two lowest bits are used: kind 2 gives mode 2, and a kind of 5 would give mode 1.
    SetPlanningMode(iParams->iKind & 3);
    iFitPending = 1;
    iFailureTextId = -1;
    iTollWarn = iParams->iTollEndpoints;
    iHovWarn = iParams->iHovEndpoints;
    iFerryWarn = iParams->iFerryEndpoints;
    iClosedRoadsAsked = iAskToll = iAskHov = iAskFerry = iAskUnpaved = iAskAvoidReplan = 1;
    // Remembered so that Update can notice when the instructions make the route usable later on.
    iHadUsableRoute = HasUsableRoute();
    iWarningsPending = 0;
    Prepare();
    if (iPlanningMode != 0) {
        CPlanningHandler* planner = Planner();
        // The old run is cancelled before FollowPlanning sets the delegate, so a cancel event sent
        // during this call does not reach a newly opened screen.
        if (planner && iParams->iCancelRunningPlanning) planner->CancelPlanning();
        // No departure advisor plans in the background in this build.
        FollowPlanning();
        iSnapshotValid = 0;
    }
    CGpsTracker* tracker = Tracker();
    if ((!tracker || !tracker->HasValidFix()) && iEnvironment && iEnvironment->Services().CanShowTip(KTipNoFix, 0)) {
        // The number is kept in a member because its address is handed to the tip screen, which
        // can be open after this method has returned.
        iTip = KTipNoFix;
        OpenGadget(KTipGadget, &iTip, KResultRelayout);
    }
    iNextStep = KStepClose;
}

void CStatusGadget::FollowPlanning() {
    if (CPlanningHandler* planner = Planner()) planner->SetScreenDelegate(&iDelegate);
}

void CStatusGadget::ResetPlanning() {
    SetPlanningMode(1);
    iProgress.Reset();
    FollowPlanning();
}

// A non-zero mode is just stored. Mode 0 also restarts the automatic close and may open the
// long-route tip, so each switch to the summary can have these effects.
void CStatusGadget::SetPlanningMode(int32_t aMode) {
    iPlanningMode = aMode;
    if (aMode != 0) return;
    if (SettingsWord(KWordAutoClose) && iAutoCloseAt != 0) iAutoCloseAt = Now() + KAutoCloseMs;
    if (SettingsWord(KWordNoLongRouteTip) || IsFeatureEnabled(KFeatureSimpleMainMenu)) return;
    const CRoute* route = Route();
    // The route's time is in hundredths of a second: 900000 is exactly 9000 seconds and does not
    // count as long, 900100 does.
    if (!HasUsableRoute() || !route || route->CurrentTime() / 100 <= KLongRouteSeconds) return;
    ++iLongRouteCount;
    // The counter goes up with each switch to the summary on a long route, and the tip is offered
    // only at the 5th, 10th and 25th of them.
    if ((iLongRouteCount == 5 || iLongRouteCount == 10 || iLongRouteCount == 25) && iEnvironment &&
        iEnvironment->Services().CanShowTip(KTipLongRoute, 0)) {
        iTip = KTipLongRoute;
        OpenGadget(KTipGadget, &iTip, KResultRelayout);
    }
}

// With an empty title the fallback decides: either the general summary text is set, or the message
// already shown is left as it is.
void CStatusGadget::SetDestinationMessage(int32_t aWithFallbacks) {
    const TRoutePlace* destination = Destination();
    const char* title = destination ? destination->iTitle.c_str() : "";
    if (!*title && aWithFallbacks) {
        SetMessageTextId(KTextStatusSummary);
        return;
    }
    if (!*title) return;
    // North American, Australian and Taiwanese places are laid out by the
    // region of their point.
    MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
    // The destination cannot be null here, since a null one gives the empty title that has already
    // returned above.
    if (map && (map->IsNorthAmericanMap() || map->IsAustraliaMap() || map->IsTaiwanMap()))
        SetPlaceMessage(title, map->GetRegionOfPoint(destination->iPoint));
    else
        SetMessageText(title);
}

void CStatusGadget::Prepare() {
    // The close time has three states: 0 is used up, 1 is armed without a time, and anything
    // larger is the moment to close. Setting 1 lets later code start the countdown without closing
    // at once.
    iAutoCloseAt = 1;
    SetTitleColourScheme(4);
    if (IsFeatureEnabled(KFeaturePanelLayoutScreen)) iAlwaysRefit = 1;
    if (iPlanningMode == 2 || (iPlanningMode == 0 && !HasRoute())) SetMessageTextId(KTextStatusSummary);
    else SetDestinationMessage(1);
    // After a failed run the drawing is stopped and the map marked, so the new run does not go on
    // with what the failed one left.
    if (iFailed) {
        AbortMapDraw();
        MarkMapDirty(1, 0);
        iFailed = 0;
    }
    iCancelledByUser = iRouteCleared = iInstructionsPending = 0;
    iProgress.Reset();
    Layout();
    iGpsWaitRunning = 0;
}

// ---- the frame ----------------------------------------------------------------------------------------

void CStatusGadget::Update() {
    if (!iEnvironment) return;
    CTitledGadget::Update();
    // A new route (planned by this run or by anyone else) is drawn again.
    if (const CRoute* route = Route(); route && route->GetGeneration() != iMapRouteGeneration) {
        iMapRouteGeneration = route->GetGeneration();
        if (!iMapDrawing || iPlanningMode == 0) MarkMapDirty(1, 0);
    }
    // A marked map starts a new drawing only when none is running; a mark made during a drawing
    // waits until that one is done.
    if (iMapDirty && !iMapDrawing) StartMapDraw(0);
    ContinueMapDraw();
    if (iPlanningMode == 0) {
        // Catches the moment when the background instructions complete the route in the summary.
        // The flag is set so that the map is marked once and not in every frame.
        if (!iMapDirty && !iMapDrawing && IsFeatureEnabled(KFeatureBackgroundInstructions) && HasUsableRoute() &&
            !iHadUsableRoute) {
            iHadUsableRoute = 1;
            MarkMapDirty(1, 0);
        }
    } else {
        // While planning, the drawing gets a second step in each frame.
        ContinueMapDraw();
    }
    const TFlashMessage& blink = iEnvironment->FlashMessage();
    if (blink.iBlinkChanged) {
        for (int32_t index : {int32_t(KMap), int32_t(KInfoBand), int32_t(KGpsBox), int32_t(KProgressBar),
                              int32_t(KStatusText)})
            if (IsHotspotPresent(index)) RedrawHotspot(index);
    }
    AdvanceFrame();
    // Only the summary closes by itself, and only if the opener's record allows it.
    if (iParams && iParams->iAutoClose && iPlanningMode == 0) {
        const bool autoClose = SettingsWord(KWordAutoClose) != 0;
        // The countdown starts again in every frame with a running drawing, so the ten seconds are
        // counted from the last of these frames.
        if (iMapDrawing && autoClose && iAutoCloseAt != 0) iAutoCloseAt = Now() + KAutoCloseMs;
        // The test for more than 1 keeps the merely armed state from closing the screen, since any
        // present time would lie past it.
        if (autoClose && iAutoCloseAt > 1 && Now() >= iAutoCloseAt) {
            // Set to 0 before closing: ExtendAutoClose and SetPlanningMode leave a 0 alone, so the
            // countdown cannot start a second time.
            iAutoCloseAt = 0;
            if (IsFeatureEnabled(KFeatureSafetyPrefs)) {
                iNextStep = KStepSafety;
                Step(KStepDrivingSide);
            } else {
                Close();
            }
            return;
        }
    }
    UpdateBattery();
    if (iPlanningMode != 0 && iParams) {
        CPlanningHandler* planner = Planner();
        CRouteBuilder* builder = iEnvironment->GetRouteBuilder();
        // The run ended while nothing told the screen: it shows the summary.
        if (planner && builder && !planner->IsPlanning() && !planner->WaitingForPosition() && !builder->IsActive() &&
            builder->StepNumber() == 0 && (builder->LastEvent() == EBuilderFinished ||
                                           builder->LastEvent() == EBuilderFinishedNearGoal)) {
            // Kind 0 makes Start set the summary mode, so the nested Update does not come into
            // this block again and the recursion ends after one level.
            iParams->iKind = 0;
            Start(iParams);
            Update();
        }
    }
}

void CStatusGadget::AdvanceFrame() {
    // The writing animation: frames 6 to 17 in turn after the first six.
    const int64_t now = Now();
    if (now - iFrameTime < 250) return;
    iFrameTime = now;
    // Runs from 0 to 17 and then goes back to 6, so the repeating part has 12 frames and lasts
    // about three seconds at 250 ms each. The frame advances also while nothing is being written;
    // only the redraw is left out.
    iFrame = iFrame >= 17 ? 6 : iFrame + 1;
    if (!iProgress.IsWritingRoute() && !iProgress.IsWritingInstructions()) return;
    if (IsHotspotPresent(KStatusArea)) RedrawHotspot(KStatusArea);
}

void CStatusGadget::UpdateBattery() {
    MPowerMgr& power = CPDDevice::Instance().PowerMgr();
    // While charging, the value is an animation that climbs by one per step and goes from 100 back
    // to 1; otherwise it is the real level.
    if (power.IsCharging()) {
        const int64_t now = Now();
        if (now >= iBatteryStepAt) {
            iBatteryStepAt = now + iBatteryStepMs;
            iBattery = iBattery >= 100 ? 1 : iBattery + 1;
        }
    } else {
        iBattery = power.BatteryLevel();
    }
}

// Moves the close time to ten seconds from now, unless the setting is off or the close has been
// used up.
void CStatusGadget::ExtendAutoClose() {
    if (SettingsWord(KWordAutoClose) && iAutoCloseAt != 0) iAutoCloseAt = Now() + KAutoCloseMs;
}

// ---- close --------------------------------------------------------------------------------------------

void CStatusGadget::Close() {
    AbortMapDraw();
    // (The traffic snapshot of the summary needs the traffic animation,
    // which this build has not got.)
    CPlanningHandler* planner = Planner();
    // Must come before HandBackDelegate, which gives up as long as any delegate is set.
    if (planner && planner->ScreenDelegate() == &iDelegate) planner->SetScreenDelegate(nullptr);
    // The driving view follows the coordinator again (it took the delegate
    // back itself only when it opened this screen).
    HandBackDelegate();
    iHandBackDelegate = 0;
    iInstructionsPending = 0;
    // Only the shown screen closes: a question opened on top of this one
    // is not taken off the stack in its place.
    if (iController && iController->CurrentGadget() == this) CTitledGadget::Close();
}

void CStatusGadget::HandBackDelegate() {
    // The driving view follows the coordinator again, when it exists and no
    // other screen has taken the coordinator over.
    CPlanningHandler* planner = Planner();
    if (!planner || planner->ScreenDelegate() || !iController) return;
    // The cast gives null when the view does not exist or is of another class; the coordinator is
    // then left without a delegate.
    if (auto* view = dynamic_cast<CMovingMapGadget*>(iController->GetGadget(CMovingMapGadget::KGadgetNumber)))
        planner->SetScreenDelegate(&view->ProgressDelegate());
}

// ---- touches and keys --------------------------------------------------------------------------------

int32_t CStatusGadget::PointerUp(const TPoint& aPoint) {
    // The base class handles the release first and its answer is what the caller gets. The buttons
    // are then turned into command codes, so touch and keys share the code in HandleCommand.
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    switch (FindHotspotAt(aPoint, KHotspotTouchable)) {
        case KButton1: HandleCommand(KKeyBack); break;
        case KButton2: OnDetail(); break;
        case KButton3: HandleCommand(120); break;
        case KMap:
        case KInfoBand:
            // Without this test a touch on the map during planning would act as the back key and
            // cancel the run.
            if (IsRouteReady()) HandleCommand(KKeyBack);
            break;
        case KGpsBox: HandleCommand(103); break;
        case KVersionBox: HandleCommand(97); break;
        default: break;
    }
    return released;
}

void CStatusGadget::PointerMove(const TPoint& aPoint) {
    CTitledGadget::PointerMove(aPoint);
    if (iDirty && IsHotspotPresent(KTitleBand) && iTitleIcon) HighlightHotspot(KTitleBand);
}

void CStatusGadget::PressFocus(int32_t aActivate) {
    // The tables have five entries, so a focus above 4 falls back to the first.
    const int32_t focus = iFocus > 4 ? 0 : iFocus;
    struct TItem {
        int32_t iHotspot;
        int32_t iAction;  // 0 finish or cancel, 1 detail, 2 clear or alternative, else a step
    };
    static constexpr TItem KThree[5] = {{KButton1, 0}, {KVersionBox, KStepAbout}, {KGpsBox, KStepGpsStatus},
                                        {KVersionBox, KStepAbout}, {KGpsBox, KStepGpsStatus}};
    static constexpr TItem KOther[5] = {{KButton2, 1}, {KButton3, 2}, {KButton1, 0}, {KVersionBox, KStepAbout},
                                        {KGpsBox, KStepGpsStatus}};
    // The same focus means different things in the two layouts: focus 1 is the version box with
    // three buttons and the clear or alternative button otherwise.
    const TItem& item = (iButtonLayout == 3 ? KThree : KOther)[focus];
    PressHotspot(item.iHotspot);
    // Without activation only the highlight moves, which is how the left and right keys walk over
    // the buttons.
    if (!aActivate) return;
    switch (item.iAction) {
        case 0: OnFinishOrCancel(); break;
        case 1: OnDetail(); break;
        case 2: OnClearOrAlternative(); break;
        default: Step(item.iAction); break;
    }
}

int32_t CStatusGadget::HandleCommand(int32_t aCode) {
    // In this mode left, right and select do something and other codes merely show the focus
    // again; each code is reported as handled.
    if (LockMode() == 1) {
        if (aCode == KKeyLeft) {
            // Wraps at both ends: with a layout of 3, left from 0 goes to 2 and right from 2 goes
            // to 0.
            iFocus = iFocus <= 0 ? iButtonLayout - 1 : iFocus - 1;
        } else if (aCode == KKeyRight) {
            iFocus = iFocus == iButtonLayout - 1 ? 0 : iFocus + 1;
        }
        PressFocus(aCode == KKeySelect ? 1 : 0);
        return 1;
    }
    AdjustKeyForHandedness(aCode);
    switch (aCode) {
        case 6: case 8: case KKeySelect: case 15: case KKeyBack: OnFinishOrCancel(); return 1;
        case 14: case 32: case 73: case 82: case 105: case 114: OnDetail(); return 1;
        case 26: case 88: case 120: OnClearOrAlternative(); return 1;
        case 49: case 71: case 103: Step(KStepGpsStatus); return 1;
        case 50: case 65: case 86: case 97: case 118: Step(KStepAbout); return 1;
        case 100:
            if (CGameSettings* settings = GetSettings()) {
                int32_t& format = (*settings)[KWordCoordinateFormat];
                // Steps through 0, 1 and 2 and back to 0. A stored value outside this range, such
                // as -1 or 5, also becomes 0.
                format = format >= 2 || format < 0 ? 0 : format + 1;
            }
            Layout();
            return 1;
        // OnClearOrAlternative sends this code to the screen that is shown after it has closed the
        // others.
        case -1006:
            iMenuParams.Reset();
            iMenuParams.iPage = 47;
            iMenuParams.iFocusedItem = 0;
            OpenGadget(KMainMenuGadget, &iMenuParams, KResultRelayout);
            return 1;
        default:
            // Any other code closes a ready or quiet screen; during a loud run it only tells that
            // planning is going on.
            if (IsRouteReady() || (iParams && iParams->iQuiet)) Close();
            else FlashIfLoud(KTextPlanningRoute);
            return 1;
    }
}

void CStatusGadget::FlashIfLoud(int32_t aText) {
    if (iParams && iParams->iQuiet) return;
    FlashTextById(aText, KFlashMs);
}

void CStatusGadget::OnFinishOrCancel() {
    // The same button has two meanings: with a ready route it leaves the screen, through the
    // driving side step when the safety feature is on, and otherwise it cancels the run.
    if (IsRouteReady()) {
        if (!IsFeatureEnabled(KFeatureSafetyPrefs)) {
            Close();
            return;
        }
        iNextStep = KStepSafety;
        Step(KStepDrivingSide);
        return;
    }
    CPlanningHandler* planner = Planner();
    CRouteBuilder* builder = iEnvironment ? iEnvironment->GetRouteBuilder() : nullptr;
    // The run has ended and the builder still hands its result on: the
    // screen hears of it in a moment.
    if (planner && builder && !planner->IsPlanning() && builder->IsActive()) return;
    // Set before the cancel, because OnPlanStage reads it to tell the user's cancel from a run
    // that was replaced, and the event may come during the call.
    iCancelledByUser = 1;
    if (builder) {
        const bool coordinatorsOwn = planner && planner->IsBuilderOwner();
        builder->Cancel();
        // When the builder is not the coordinator's own, the coordinator's plan is aborted
        // separately and the cancelled stage is raised here, so the screen still ends.
        if (!coordinatorsOwn) {
            if (planner) planner->AbortPlanning(1);
            OnPlanStage(EBuilderCancelled);
        }
    } else {
        OnPlanStage(EBuilderCancelled);
    }
    // What follows concerns only a pending route comparison; -1 means that there is none.
    if (!iParams || iParams->iComparisonId == -1) return;
    const int32_t stage = iParams->iComparisonStage;
    const int32_t preferred = SettingsWord(820);
    // Stage 1 needs no new plan, nor does stage 2 with setting 1 or stage 3 with setting 2. Stage
    // 2 with setting 2, for example, plans again with the chosen route type.
    if (!((stage == 2 && preferred == 1) || (stage == 3 && preferred == 2) || stage == 1)) {
        // The delegate is offered to the driving view before the new plan starts, so that the view
        // can follow its events from the beginning.
        iHandBackDelegate = 1;
        HandBackDelegate();
        if (MRouteStatusTraffic* traffic = RouteStatusTraffic()) traffic->ApplyAvoidances(0);
        if (planner) planner->ReplanWithChosenRouteType(1);
    }
    // Ends the comparison in the opener's record, so a second cancel does not start another plan.
    iParams->iComparisonId = -1;
    iParams->iPreviousRouteNodes.Reset();
}

void CStatusGadget::OnDetail() {
    const bool quiet = iParams && iParams->iQuiet;
    if (!IsRouteReady() && !quiet) {
        FlashTextById(KTextPlanningRoute, KFlashMs);
        return;
    }
    if (HasRoute()) {
        // The middle button can carry the change-route text; it then has to do the work of code
        // 120 instead of opening the menu.
        if (IsFeatureEnabled(KFeatureChangeRoute) && ButtonText(2) == KTextChangeRoute) {
            HandleCommand(120);
            return;
        }
        iNextStep = KStepMainMenu;
        Step(KStepDrivingSide);
        return;
    }
    if (!quiet) FlashTextById(KTextNoRoute, KFlashMs);
}

void CStatusGadget::OnClearOrAlternative() {
    const bool quiet = iParams && iParams->iQuiet;
    // A quiet screen passes without a ready route and even without any route; a loud one needs
    // both.
    if ((IsRouteReady() || quiet) && (HasRoute() || quiet)) {
        if (IsFeatureEnabled(KFeatureClearRoute)) {
            // Nothing is cleared here: the question is opened, and its answer is tied to the
            // clear-route code.
            Ask(0, KTextReallyClear, -1, KCodeClearRoute);
            return;
        }
        const int32_t current = iController ? iController->CurrentGadgetId() : -1;
        // The id is -1 without a controller, so the calls inside need no test of their own. The
        // shown screen is asked for again after CloseAll, as it is another one by then.
        if (current == 0 || current == 1 || current == 2) {
            iController->CloseAll();
            if (CGadget* shown = iController->CurrentGadget()) shown->HandleCommand(-1006);
            iHandBackDelegate = 1;
        }
        return;
    }
    if (!IsRouteReady()) FlashTextById(KTextPlanningRoute, KFlashMs);
    else FlashTextById(KTextNoRoute, KFlashMs);
}

void CStatusGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    int32_t third = KStatusArea;
    // The status area is reported only if it is present and has a script name; the progress bar
    // stands in for it otherwise.
    if (!IsHotspotPresent(third) || GetHotspot(third).iScriptName < 0) third = KProgressBar;
    for (int32_t index : {int32_t(KMap), int32_t(KStatusText), third}) {
        if (!IsHotspotPresent(index)) continue;
        const THotspot& hotspot = GetHotspot(index);
        const char* name = UiState().iScriptNames.Get(hotspot.iScriptName);
        if (name) aWriter.WriteString(name, "visible");
    }
    // The planning state as a script reads it.
    aWriter.WriteInt("planning_mode", iPlanningMode);
    aWriter.WriteInt("progress", iProgress.iPercent);
    aWriter.WriteBool("failed", iFailed);
}

// ---- planning events -------------------------------------------------------------------------------

void CStatusGadget::OnPlanProgress(int32_t aPercent, int32_t aCount, int32_t aMetres) {
    // Limits the shown value to 0 to 100: 130 becomes 100 and -5 becomes 0. The figures are stored
    // in any mode, but the summary does not redraw for them.
    const int32_t percent = std::min(aPercent, 101);
    iProgress.iPercent = std::clamp(percent, 0, 100);
    iProgress.iCount = aCount;
    iProgress.iMetres = aMetres;
    if (iPlanningMode == 0) return;
    if (IsHotspotPresent(KProgressBar)) RedrawHotspot(KProgressBar);
    if (IsHotspotPresent(KStatusText)) RedrawHotspot(KStatusText);
}

void CStatusGadget::FeatureTarrowinStep() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    // Acts once: when the feature and its word are both set, the 2D word is turned off, and the
    // feature's word is then cleared in any case.
    if (IsFeatureEnabled(KFeatureTarrowin) && (*settings)[KWordTarrowin] && (*settings)[KWord2D])
        (*settings)[KWord2D] = 0;
    (*settings)[KWordTarrowin] = 0;
}

void CStatusGadget::CommonEnding() {
    // (The environment keeps no wake-up time of its own in this build.)
    FeatureTarrowinStep();
}

void CStatusGadget::OnPlanStage(int32_t aEvent) {
    // A cancel that the user did not ask for belongs to a run that was ended or replaced, so its
    // progress is wiped instead of being kept as the last phase.
    if (aEvent == EBuilderCancelled && !iCancelledByUser) {
        iProgress.Reset();
    } else {
        iProgress.iPhase = aEvent;
        if (aEvent >= 0) iProgress.iStarted = 1;
    }
    // The phase is recorded even in the summary, but no stage beyond this point changes a screen
    // that is not planning.
    if (iPlanningMode == 0) return;
    SetSideButtons(27, 120, 105, 1);
    CPlanningHandler* planner = Planner();
    const int32_t kind = planner ? planner->Request().iKind : -1;
    CGameSettings* settings = GetSettings();
    auto clearTarrowin = [&]() {
        if (IsFeatureEnabled(KFeatureTarrowin) && settings) (*settings)[KWordTarrowin] = 0;
    };
    // Common ending of failed runs: the text is kept and flashed unless the screen is quiet, and
    // the summary is laid out. iFailed stays set until Prepare, which then has the map drawn anew.
    auto fail = [&](int32_t aText) {
        clearTarrowin();
        iFailureTextId = aText;
        FlashIfLoud(aText);
        iFailed = 1;
        SetPlanningMode(0);
        Layout();
    };
    // Does nothing unless a demo is running. The flash is cleared only if the screen is not quiet,
    // since a quiet one has shown none.
    auto demoRestart = [&](int32_t aText) {
        CEnvironmentPlanning* demo = iEnvironment->Planning();
        if (!demo || !demo->IsDemoRunning()) return;
        FlashIfLoud(aText);
        if (CEnvironmentPlanning* planning = iEnvironment->Planning())
            if (MPlanningTracker* figures = planning->Tracker()) figures->DemoCommand(2);
        if (!(iParams && iParams->iQuiet)) ClearFlashMessage();
    };
    auto arrived = [&](int32_t aEvent10) {
        WarnToll();
        iAskUnpaved = iAskToll = iAskHov = iAskFerry = 1;
        if (aEvent10 && IsFeatureEnabled(KFeatureBackgroundInstructions) && !iLowQualityAsked) iAskLowQuality = 1;
        MRouteStatusTraffic* traffic = RouteStatusTraffic();
        CEnvironmentPlanning* planning = iEnvironment->Planning();
        const bool departureNow = planning && planning->iDepartureIsNow;
        if (!traffic || traffic->CountIncidentsOnRoute() == 0 || !departureNow) iClosedRoadsAsked = 0;
        iWarningsPending = 0;
        // A finished search for a better route does not switch to the summary; every other arrival
        // does, and so does an ending near the goal.
        if (!aEvent10 || !(planner && planner->RunningKind() == EPlanBetterRoute)) SetPlanningMode(0);
        if (IsFeatureEnabled(KFeatureBackgroundInstructions) && !iMapDrawing) {
            iHadUsableRoute = HasUsableRoute();
            MarkMapDirty(1, 0);
        }
        // The summary shows the route's destination as its title.
        SetDestinationMessage(0);
        Layout();
    };
    switch (aEvent) {
        case EBuilderMayBegin:
            // The planner hands its request over after opening the screen:
            // the destination is known from the run's first event on.
            if (planner && planner->GetDestination()) {
                SetDestinationMessage(0);
                RedrawHotspot(KTitleBand);
            }
            // The map was fitted to the destination alone before the run began, so it is marked to
            // be drawn again. Traffic hears of the departure only in the other case.
            if (iFittedToDestinationOnly) {
                iFittedToDestinationOnly = 0;
                MarkMapDirty(1, 0);
            } else if (iParams && iParams->iNotifyTrafficOfDeparture) {
                if (MRouteStatusTraffic* traffic = RouteStatusTraffic()) {
                    const TRoutePlace* departure = planner ? planner->GetDeparture() : nullptr;
                    // A zero in either coordinate counts as no departure, and an empty point is
                    // sent instead.
                    traffic->NotifyDeparture(departure && departure->iPoint.x && departure->iPoint.y
                                                 ? departure->iPoint
                                                 : TPoint());
                }
            }
            WarnToll();
            WarnHov();
            WarnFerry();
            // Stops at the first kind of unpaved warning that is given, so one run's start does
            // not raise several of them.
            if (!WarnUnpaved(1) && !WarnUnpaved(2)) WarnUnpaved(3);
            return;
        case EBuilderSearchProgress:
        case EBuilderTimesProgress:
            return;
        case EBuilderGuidanceProgress:
        case EBuilderInstructionsDone:
            return;
        case EBuilderDestinationChosen:
            if (planner && planner->GetDestination()) {
                SetDestinationMessage(0);
                RedrawHotspot(KTitleBand);
            }
            UpdateEndpointFlags();
            // Mode 3 is walking in the table of route types, and no unpaved warning is given for
            // it.
            if (SettingsWord(KWordTravelMode) != 3 && planner && planner->GetDestination()) WarnUnpaved(2);
            // Ends the search for a destination, mode 2. The plain assignment does the same as
            // SetPlanningMode, which has no further effects for a mode other than 0.
            iPlanningMode = 1;
            return;
        case EBuilderSearchDone:
            iFrameTime = Now();
            iFrame = 0;
            return;
        case EBuilderRouteAssigned:
            // Has to be set before IsRouteReady is asked below: any possible warning makes that
            // answer 0, and the screen then waits for the finished event instead of offering the
            // route early.
            iWarningsPending = IsFeatureEnabled(KFeatureBackgroundInstructions) &&
                                       (SettingsWord(772) || SettingsWord(774) || SettingsWord(784) ||
                                        SettingsWord(780) || ClosedRoadsLikely())
                                   ? 1
                                   : 0;
            iLowQualityAsked = 0;
            if (IsFeatureEnabled(KFeatureBackgroundInstructions) && IsRouteReady()) {
                iAskLowQuality = 1;
                // The route can be used from here on while its instructions are still being built,
                // so map and layout are renewed now.
                iInstructionsPending = 1;
                MarkMapDirty(1, 0);
                Layout();
                CommonEnding();
            }
            return;
        case EBuilderFinished:
            demoRestart(KTextBuildingDemo);
            arrived(1);
            CommonEnding();
            return;
        case EBuilderFinishedNearGoal:
            demoRestart(KTextApproxRoute);
            // The 0 leaves out the low-quality question, which a route ending near the goal does
            // not raise.
            arrived(0);
            FeatureTarrowinStep();
            return;
        case EBuilderNoRoute:
        case EBuilderSearchResult4:
            // Only a recalculation that ends with result 4 says that there is no alternative; the
            // other cases say that no route was found.
            fail(aEvent == EBuilderSearchResult4 && kind == EPlanRecalculate ? KTextNoAlternative : KTextNoRouteFound);
            return;
        case EBuilderNoBetterRoute:
            // Not a failure: the present route stays, so there is no message and iFailed is not
            // set.
            clearTarrowin();
            SetPlanningMode(0);
            MarkMapDirty(1, 0);
            Layout();
            return;
        case EBuilderUnreachable:
            fail(KTextNoRoutePossible);
            return;
        case EBuilderRejoinFailed:
            // Fails without a message: -1 means that there is no text.
            iFailureTextId = -1;
            iFailed = 1;
            SetPlanningMode(0);
            Layout();
            return;
        case EBuilderFailed:
        case EBuilderBuildFailed:
        case EBuilderGuidanceFailed:
            fail(KTextPlanningError);
            return;
        default:
            break;
    }
    // Cancelled, superseded and any other number: the user's cancel ends
    // the screen.
    if (!iCancelledByUser) return;
    // A cancel that came with the clearing of the route leaves the screen open, without the
    // stopped message.
    if (iRouteCleared) {
        iRouteCleared = 0;
        SetPlanningMode(0);
        iFailed = 1;
        return;
    }
    clearTarrowin();
    // Background plans end without a message, as the driver did not start them from this screen.
    if (!IsBackgroundPlanKind(kind)) FlashIfLoud(KTextPlanningStopped);
    SetPlanningMode(0);
    iFailed = 1;
    Close();
}

// ---- the factory --------------------------------------------------------------------------------------

void AddRouteStatusScreenClasses() {
    // Gadget 1 is this screen, or its panel form on devices with the panel
    // layout; gadget 2 is always the panel form.
    AddPanelsStatusScreenClasses();
    AddRouteStatusStartAction();
}
