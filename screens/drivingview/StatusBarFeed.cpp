// The two records through which the driving view drives the status bar:
// the settings, filled by Layout from the settings words, and the values,
// filled on every Draw from the tracker, the route and the planning state.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tracking/GpsTracker.h"

namespace {
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KFeatureArrivalMargin = 61;
constexpr int32_t KFeatureWritingProgress = 223;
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
    CStatusBarValues& v = iBarValues;
    v.Reset();
    const CRoute* route = iEnvironment->GetRoute();
    const int32_t routeKind = route ? iEnvironment->RouteSettings().RouteType() : 0;
    v.iSlowRoute = routeKind == 3 || routeKind == 4 ? 1 : 0;
    if (CData* map = iEnvironment->GetMapData()) v.iNorthAmericanSign = map->IsNorthAmericanMap() ? 1 : 0;
    v.iSpeedLimit = tracker ? tracker->GetMatchedRoadSpeedValue2() : 0;
    GetTimeOfDay(v.iTimeOfDay);
    const int32_t known = PositionKnown();
    v.iPositionKnown = known;
    v.iRouteActive = iEnvironment->HasRoute() ? 1 : 0;
    int32_t heading = 0;
    if (known) {
        v.iSpeed = tracker->GetSpeed();
        heading = tracker->GetHeading();
    } else if (tracker) {
        v.iSecondsWithoutFix = tracker->GetSecondsWithoutFix();
        heading = tracker->GetLastKnownHeading();
    }
    v.iSpeeding = SpeedingCheck(1).Update(tracker, v.iSpeedLimit > 0 ? v.iSpeedLimit + 5 : 0);
    v.iHeading = ((heading + 50) / 100 + 360) % 360;
    if (v.iRouteActive && route) {
        // The planned route's totals (the tracker gives no remaining figures
        // yet); travel times are hundredths of a second.
        const CRouteBase* planned = route;
        const int32_t t = planned->BuildTime();
        v.iDistanceToGo = planned->GetTotalLength();
        v.iTimeToGo = t <= 0 ? 0 : t < 50 ? 1 : (t + 50) / 100;
        v.iArrivalTime = v.iTimeToGo + v.iTimeOfDay;
    }
    v.iReplanPercent = -1;
    if (IsFeatureEnabled(KFeatureWritingProgress)) v.iWritePercent = -1;
    if (IsFeatureEnabled(KFeatureArrivalMargin)) v.iWendilMinutes = 0;
    v.iPositionUncertain =
        tracker && !tracker->HasValidFix() && tracker->IsDeadReckoning() && tracker->GetSecondsWithoutFix() > 3 ? 1 : 0;
    v.iStamp = TickCountMs();
    bar->SetValues(v);
}
