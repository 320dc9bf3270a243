// The two records through which the driving view drives the status bar:
// the settings, filled by Layout from the settings words, and the values,
// filled on every Draw from the tracker, the route and the planning state.
#include <algorithm>
#include <cstdio>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "guidance/lanes/LaneInfoController.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tracking/GpsTracker.h"

namespace {
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KFeatureArrivalMargin = 61;
constexpr int32_t KFeatureWritingProgress = 223;
constexpr int32_t KWordWantedArrival = 869;
constexpr int32_t KDayEndSeconds = 86400;
}  // namespace

CStatusBar* CMovingMapGadget::StatusBar() {
    CStatusBarComponent* component = CStatusBarComponent::Of(iEnvironment);
    CStatusBar* bar = component ? component->Get() : nullptr;
    if (bar) bar->SetScreen(this);
    return bar;
}

void CMovingMapGadget::FillStatusBarSettings() {
    CStatusBar* bar = StatusBar();
    if (!bar || !iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool large = (w >= 480 && h >= 480) || (w == 640 && h == 320);
    CStatusBarSettings& s = iBarSettings;
    s.iLogoVariant = SettingsWord(KWord2D) == 0 ? 1 : 0;
    s.iPanelShown = iTrafficBarShown;
    s.iSecondPanelShown = iTrafficBarHeader;
    s.iUnread = SettingsWord(KWordNight) == 0 ? 1 : 0;
    s.iBottomBar = SettingsWord(KWordSidePanel) == 0 ? 1 : 0;
    s.iArea = iCanvas->Clip();
    s.iPanelWidth = iTrafficBarShown ? GetBarFontSize() + 7 : 0;
    s.iPanelTop = iTrafficBarHeader ? (w <= 176 ? 20 : large ? 42 : 28) : 0;
    s.iSecondPanelWidth = iTrafficBarHeader ? GetBarFontSize() + (large ? 21 : 12) : 0;
    s.iDistanceStyle = SettingsWord(1);
    s.iLanguageId = SettingsWord(2) + 2041;
    s.iClockFormat = SettingsWord(805);
    s.iDistanceUnits = iEnvironment ? iEnvironment->Units().GetDistanceUnitMode() : 0;
    s.iShowClock = SettingsWord(840);
    s.iShowSpeed = SettingsWord(842);
    s.iShowSpeedLimit = SettingsWord(851);
    s.iShowWendil = SettingsWord(867) && !SettingsWord(870) ? 1 : 0;
    s.iShowHeading = SettingsWord(846);
    s.iShowArrival = SettingsWord(841);
    s.iShowTimeToGo = SettingsWord(838);
    s.iShowDistanceToGo = SettingsWord(839);
    bar->SetSettings(s);
}

void CMovingMapGadget::FeedStatusBar() {
    CStatusBar* bar = StatusBar();
    if (!bar || !iEnvironment) return;
    CGpsTracker* tracker = Tracker();
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    MDrivingViewWarner* warner = DrivingViewServices().iWarner;
    CStatusBarValues& v = iBarValues;
    v.Reset();
    v.iPositionUncertain = v.iViewCovered = 0;
    // 1, 2. The limit shown is a camera's while its warning is on screen.
    v.iCameraLimit = iWarningLimitShown;
    if (CData* map = iEnvironment->GetMapData()) v.iNorthAmericanSign = map->IsNorthAmericanMap() ? 1 : 0;
    const CRoute* route = iEnvironment->GetRoute();
    const int32_t routeKind = route ? iEnvironment->RouteSettings().RouteType() : 0;
    v.iSlowRoute = routeKind == 3 || routeKind == 4 ? 1 : 0;
    if (iWarningLimitShown && iWarningSpeedLimit) v.iSpeedLimit = iWarningSpeedLimit;
    else v.iSpeedLimit = tracker ? tracker->GetMatchedRoadSpeedValue2() : 0;
    GetTimeOfDay(v.iTimeOfDay);
    // 3, 4.
    const int32_t known = PositionKnown();
    v.iPositionKnown = known;
    v.iRouteActive = iEnvironment->HasRoute() ? 1 : 0;
    TWarnedCamera camera;
    const int32_t warned = warner && warner->IsOn() && warner->CurrentCamera(camera);
    int32_t heading = 0;
    if (known) {
        v.iSpeed = tracker->GetSpeed();
        heading = tracker->GetHeading();
        v.iCameraSpeed = warned ? camera.iSpeed : 0;
    } else if (tracker) {
        v.iSecondsWithoutFix = tracker->GetSecondsWithoutFix();
        heading = tracker->GetLastKnownHeading();
    }
    // 5, 6.
    v.iSpeeding = SpeedingCheck(1).Update(tracker, v.iSpeedLimit > 0 ? v.iSpeedLimit + 5 : 0);
    if (known && warned && !(tracker && tracker->IsReplayActive())) {
        if (camera.iDistance > 0 && camera.iDistance < 3000) v.iCameraAnimation = 1;
        else v.iCameraSpeedShown = 1;
    }
    // 7.
    v.iHeading = ((heading + 50) / 100 + 360) % 360;
    // 8. While a re-plan waits for a position, the planned route's totals;
    // else the remaining figures of the route followed. Once the tracker
    // has taken the arrival (its route state 0) the route stays on the map
    // but nothing is left to go: the bar keeps no figures of a trip that
    // has ended (the route bar draws none either once no route is followed).
    const bool guidanceEnded = tracker && tracker->GetRouteState() == 0;
    if (v.iRouteActive && route && !guidanceEnded) {
        if (IsWaitingWithoutLocation()) {
            const CRouteBase* planned = route;
            const int32_t t = planned->BuildTime();
            v.iDistanceToGo = planned->GetTotalLength();
            v.iTimeToGo = t <= 0 ? 0 : t < 50 ? 1 : (t + 50) / 100;
        } else {
            const TBarFieldFacts facts = GatherBarFieldFacts();
            v.iDistanceToGo = facts.iDistanceToGo;
            v.iTimeToGo = facts.iTimeToGo;
        }
        v.iArrivalTime = v.iTimeToGo + v.iTimeOfDay;
    }
    // 9.
    const bool foreground = planner && planner->IsPlanningInForeground();
    v.iReplanPercent = iPlanningShown && foreground ? iProgressPercent : -1;
    if (IsFeatureEnabled(KFeatureWritingProgress))
        v.iWritePercent = iPlanningShown && foreground && !planner->FromDeviation() ? iProgressWriting : -1;
    // 10.
    if (IsFeatureEnabled(KFeatureArrivalMargin)) {
        const TBarFieldFacts facts = GatherBarFieldFacts();
        v.iWendilMinutes = facts.iRouteFields && SettingsWord(KWordWantedArrival) <= KDayEndSeconds && facts.iUsableRoute
                               ? ArrivalMarginMinutes(facts)
                               : 0;
    }
    // 11.
    v.iPositionUncertain = (tracker && !tracker->HasValidFix() && tracker->IsDeadReckoning() &&
                            tracker->GetSecondsWithoutFix() > 3) ||
                                   IsPositionEstimated()
                               ? 1
                               : 0;
    // 12. Guidance: what covers the map; the lane panel in the centre while
    // lanes are shown, else the turn's arrow with the "then" arrow or the
    // distance to the turn, accepted as the instruction panel accepts it.
    const TGuidanceFacts facts = GatherGuidanceFacts();
    if (!foreground && iFollowingRoute && known) {
        v.iViewCovered = IsComplexJunctionShown() || IsPictureLaneShown() ? 1 : 0;
        CLaneInfoController* lanes = LaneController();
        int32_t set = 0, frame = 0;
        if (IsLaneGuidanceShown() && lanes) {
            TPoint size;
            bar->GetContentSize(size);
            v.SetCentreSprite(lanes->CreateLaneInfoSprite(*iCanvas, size, bar->GetBackgroundRgb(), 0));
        } else {
            if (GetInstructionIcon(facts.iInstruction, facts.iLeftHand, set, frame)) v.SetTurnIcon(set, frame);
            // The manoeuvre after it only once the two follow at once, at
            // the first; before that the distance to the first.
            TInstruction following;
            if (facts.iHasChained && tracker->GetFollowingInstruction(following) &&
                GetInstructionIcon(following, facts.iChainedLeftHand, set, frame))
                v.SetThenIcon(set, frame);
            else if (!facts.iNear)
                v.iTurnDistance = AcceptManoeuvreDistance(facts.iDistance, facts.iInstructionIndex);
        }
    }
    // 13. The low-coverage notice's phases, as the instruction panel keeps them.
    UpdateLowCoverage(facts);
    v.iCoverageState = iLowCoverageState;
    v.iStamp = TickCountMs();
    if (iTraceRouteBar) TraceRouteBar(iFollowingRoute && known ? facts.iInstructionIndex : -1);
    bar->SetTrace(iTraceRouteBar);
    bar->SetValues(v);
}

void CMovingMapGadget::TraceRouteBar(int32_t aInstruction) {
    // One line whenever a figure the driver reads changes.
    const CStatusBarValues& v = iBarValues;
    const int32_t figures[] = {v.iRouteActive, v.iDistanceToGo, v.iTimeToGo, v.iSpeed, v.iSpeedLimit, v.iSpeeding,
                               iAlarmLimitPlayed, iAlarmFixedPlayed, aInstruction};
    bool changed = false;
    for (size_t i = 0; i < sizeof figures / sizeof figures[0]; ++i) {
        if (iTraced[i] != figures[i]) changed = true;
        iTraced[i] = figures[i];
    }
    if (!changed) return;
    std::fprintf(stderr,
                 "CMovingMapGadget: route bar: route %d, to go %d m %d s, speed %d km/h, limit %d, speeding %d, "
                 "limit alarm %d, speed alarm %d, instruction %d\n",
                 int(figures[0]), int(figures[1]), int(figures[2]), int(figures[3]), int(figures[4]), int(figures[5]),
                 int(figures[6]), int(figures[7]), int(figures[8]));
}
