// The view of each map pass: 2D or 3D, the rotation with the heading, the
// scale, where the vehicle sits on the screen, the user's display choices,
// and auto-zoom, which moves the scale smoothly in towards a coming
// manoeuvre, out again on faster roads, and so that a target point stays in
// view off the road network.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PowerManager.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionList.h"
#include "view/TiltedProjection.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KFeatureFlat2DScale = 231;
constexpr int32_t KFeatureWaterTexture = 146;
constexpr int32_t KFeatureSmoothing = 147;
constexpr int32_t KFeatureTarrowinView = 163;
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordNorthUp = 663;
constexpr int32_t KWordAutoZoom2D = 849;
constexpr int32_t KWordAutoZoom3D = 850;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordPositionName = 848;
constexpr int32_t KWordDrivingViewId = 123124;
// The 3D map is drawn on a plane of 240 rows whatever the height of the map on the screen, with
// three extra bits in each coordinate: one pixel is 8 units and the plane is 1920 units high.
constexpr int32_t KPlaneRows = 240;
constexpr int32_t KPerspectiveShift = 3;
constexpr int32_t KRouteWalking = 3;
constexpr int32_t KRouteCycling = 4;

// Brings hundredths of a degree into 0 to 35999. In C++ the remainder of a negative value is
// negative or zero, so a full turn is added back: -500 becomes 35500, and 36000 becomes 0.
int32_t Wrap36000(int32_t aValue) {
    aValue %= 36000;
    return aValue < 0 ? aValue + 36000 : aValue;
}

}  // namespace

// Hands out the address, not the value, so that auto-zoom can move the scale in place. 2D has a
// scale of its own only with one of the two features; otherwise both views share iScale3D.
int32_t* CMovingMapGadget::GetActiveScale() {
    const bool own2D = SettingsWord(KWord2D) && (IsFeatureEnabled(KFeatureStatusBar) || IsFeatureEnabled(KFeatureFlat2DScale));
    return own2D ? &iScale2D : &iScale3D;
}

// With north up in 2D the vehicle may head any way, so it sits in the centre; otherwise it sits
// lower, to show more of what is ahead. On a map from row 0 to 240 that is row 120 + 72 = 192, or
// 120 + 36 = 156 while a target lies behind. The weights in ComputeTargetScale follow from these
// two percentages, so they have to change together.
TPoint CMovingMapGadget::GetVehicleScreenPoint() {
    const THotspot& map = GetHotspot(KMap);
    TPoint p((map.iLeft + map.iRight) / 2, (map.iTop + map.iBottom) / 2);
    if (SettingsWord(KWordNorthUp) && SettingsWord(KWord2D)) return p;
    const int32_t percent = iTargetZoom && iTargetBehind ? 15 : 30;
    p.y += (map.iBottom - map.iTop) * percent / 100;
    return p;
}

// Leaves the vehicle's position as the centre of the viewport; PlaceVehicle starts from that
// centre and so has to run afterwards. Within the function the screen rectangle and the rotation
// come before auto-zoom, which reads both, and the scale is set last because auto-zoom may have
// just moved it.
void CMovingMapGadget::SetUpPass() {
    CGpsTracker* tracker = Tracker();
    const bool known = PositionKnown() != 0;
    const TRect m = GetHotspot(KMap).Rect();
    const bool flat = SettingsWord(KWord2D) != 0;
    TMapViewOptions& o = iViewOptions;
    // An id of -1 marks options that were never filled, so these starting values are written once
    // and later passes keep what has been set since.
    if (o.iViewId == -1) {
        o.iViewId = KWordDrivingViewId;
        o.iPoiGrid = 0;
        o.iShowFavourites = 0;
        o.iRouteMarkerMode = 1;
    }
    o.iShowTraffic = 0;  // the screen draws traffic over the finished picture
    CData* map = iEnvironment->GetMapData();
    // The viewport needs the bounds of the map, so its one-time setup waits for the first pass
    // that has a map open.
    if (!iViewport.IsSetUp() && map) {
        iViewport.SetZoomLevel(6);
        iViewport.Setup(map->MapBounds(), TRect(0, 0, RectWidth(m), RectHeight(m)));
    }
    o.iDrivingView = 1;
    if (flat) {
        o.iPerspective = 0;
        iViewport.SetSubpixelShift(0);
        iViewport.SetScreenRect(TRect(0, 0, RectWidth(m), RectHeight(m)));
    } else {
        o.iPerspective = 1;
        iViewport.SetSubpixelShift(KPerspectiveShift);
        iViewport.SetScreenRect(TRect(0, 0, RectWidth(m), KPlaneRows));
    }
    o.iNight = SettingsWord(KWordNight) ? 1 : 0;
    // North up counts in 2D only; the 3D view turns with the heading even when the setting is on.
    // Without a tracker the last rotation stays.
    if (SettingsWord(KWordNorthUp) && flat) iViewport.SetRotation(0);
    else if (tracker) iViewport.SetRotation(known ? tracker->GetHeading() : tracker->GetLastKnownHeading());
    if ((SettingsWord(KWordAutoZoom2D) && flat) || (SettingsWord(KWordAutoZoom3D) && !flat)) UpdateAutoZoom(iViewport);
    // The options live on from pass to pass, so the route window is switched off first and only a
    // vehicle on the route switches it on again.
    o.iRouteWindowRequest = 0;
    o.iRouteProgressIndex = -1;
    if (known) {
        // The tracker is used unchecked here: PositionKnown() has to be zero whenever there is no
        // tracker.
        o.iPosition = tracker->GetDisplayPosition();
        TLineRec line;
        // GetMatchedRoad answers 0 when it has a road. In the other cases the record is emptied,
        // so the last road does not stay marked.
        if (!tracker->IsOnRoad() || tracker->GetMatchedRoad(line) != 0) line = TLineRec();
        o.iCurrentLine = line;
        // The options outlast this function, so the copied record keeps its plain fields but no
        // data pointers.
        o.iCurrentLine.iData = nullptr;
        o.iCurrentLine.iPointAttrs = nullptr;
        if (tracker->IsOnRoute()) {
            o.iRouteWindowRequest = 1;
            o.iRouteProgressIndex = tracker->GetRouteIndex();
            o.iManoeuvreReference = tracker->GetCurrentInstructionIndex();
        }
    } else if (tracker) {
        o.iPosition = tracker->GetLastKnownPosition();
    }
    o.iShowTargetLine = o.iAreaDetailParameter = 0;
    if (tracker && tracker->OffRoadMode() == 2) {
        o.iShowTargetLine = o.iAreaDetailParameter = 1;
        // Off the route the target is where the route goes on: its node at
        // the tracker's route index.
        TNodeRec node;
        const CRoute* route = iEnvironment->GetRoute();
        if (route && route->ReadNodeRecord(node, tracker->GetRouteIndex())) o.iTargetPoint = TPoint(node.iX, node.iY);
        // Replaces the instruction index that the on-route branch above may have set, so this has
        // to stay after it.
        o.iManoeuvreReference = -1;
    }
    if (const CRoute* route = iEnvironment->GetRoute()) {
        o.iRouteGeneration = route->GetGeneration();
        const bool walking = iEnvironment->RouteSettings().RouteType() == KRouteWalking;
        o.iShowOneWayArrows = walking ? 0 : 1;
        o.iRouteStyle = walking ? 1 : 0;
    }
    CStatusBar* bar = IsFeatureEnabled(KFeatureStatusBar) && !SettingsWord(KWordSidePanel) ? StatusBar() : nullptr;
    // Negative is up: the label moves clear of the status bar by the bar's margin. The side panel
    // takes the bar's place, and then nothing is shifted.
    o.iLabelOffsetY = bar ? -bar->GetMargin() : 0;
    o.iLabelOffsetX = 0;
    TPoint c;
    if (known) {
        c = tracker->GetDisplayPosition();
    } else if (tracker) {
        c = tracker->GetLastKnownPosition();
    }
    // The point (0, 0) stands for no position. The centre then comes from the settings, if word
    // 933 says they hold one, and otherwise from the map's default; with neither it stays (0, 0).
    if (c == TPoint()) {
        if (SettingsWord(933)) c = TPoint(SettingsWord(936), SettingsWord(937));
        else if (map) map->GetDefaultPosition(&c);
    }
    iViewport.SetScale(*GetActiveScale(), &c);
}

void CMovingMapGadget::PlaceVehicle() {
    const TRect m = GetHotspot(KMap).Rect();
    if (SettingsWord(KWord2D)) {
        TPoint p = GetVehicleScreenPoint();
        // Mirrored about the centre: the world point there becomes the
        // centre, which puts the vehicle where p is.
        p.y = RectHeight(m) - p.y - m.top - 1;
        p.x -= m.left;
        TPoint world;
        iViewport.ScreenToWorld(world, p);
        iViewport.SetCentre(world);
    } else if (CPerspective* perspective = Perspective()) {
        const int32_t raised = iTargetZoom && iTargetBehind ? 1 : 0;
        TPoint anchor;
        perspective->GetAnchorPoint(anchor, raised);
        // Until now the centre is the vehicle's own position. It is kept here because SetCentre
        // below replaces it, and the final correction has to find the vehicle again.
        const TPoint centre = iViewport.Centre();
        // Mirrors the anchor in sub-pixel units: with a plane of 240 << 3 = 1920 units, an anchor
        // at 1500 gives 420. The world point found there becomes the centre, which brings the
        // vehicle near the anchor.
        TPoint mirrored(anchor.x, (KPlaneRows << iViewport.SubpixelShift()) - anchor.y);
        TPoint world;
        iViewport.ScreenToWorldPrecise(world, mirrored);
        iViewport.SetCentre(world);
        // The old pan has to go before measuring, or it would be counted into the new one. What
        // still separates the vehicle from the anchor then becomes the pan.
        iViewport.SetPanOffset(TPoint());
        TPoint shown;
        // World coordinates are hundred-thousandths of a degree, so 5237000 is 52.37 degrees.
        iViewport.DegreesToScreen(centre.x / 100000.0, centre.y / 100000.0, shown);
        perspective->GetAnchorPoint(anchor, raised);
        iViewport.SetPanOffset(anchor - shown);
    }
    // Comes last because the choice of layers reads the viewport, whose centre has only now
    // settled.
    if (CData* map = iEnvironment->GetMapData()) iViewOptions.SelectLayersForScale(iViewport, *map);
}

void CMovingMapGadget::CopyDisplaySettings() {
    TMapViewOptions& o = iViewOptions;
    // 2D has a points-of-interest setting of its own only with the feature; without it both views
    // follow word 665.
    o.iShowPois = IsFeatureEnabled(KFeatureTarrowinView) && SettingsWord(KWord2D) ? SettingsWord(666) : SettingsWord(665);
    o.iShowFavourites = SettingsWord(668);
    o.iShowLineName = SettingsWord(KWordPositionName);
    o.iShowPoints = SettingsWord(KWord2D) ? SettingsWord(883) : SettingsWord(884);
    o.iAllAreaTextures = 0;
    o.iWaterTexture = IsFeatureEnabled(KFeatureWaterTexture);
    o.iPerspectiveSmoothing = IsFeatureEnabled(KFeatureSmoothing);
    o.iNameLanguage = 0;
}

// ---- auto-zoom -----------------------------------------------------------------------------

TAutoZoomFacts CMovingMapGadget::GatherAutoZoomFacts() {
    // Takes one snapshot of everything auto-zoom depends on, so that the calculation works on a
    // single consistent set of values. What cannot be read keeps the default of the record, and
    // without a tracker the whole record does.
    TAutoZoomFacts f;
    CGpsTracker* tracker = Tracker();
    if (!tracker) return f;
    f.iHasTracker = 1;
    f.iValidFix = tracker->HasValidFix();
    f.iDeadReckoning = tracker->IsDeadReckoning();
    f.iSecondsWithoutFix = tracker->GetSecondsWithoutFix();
    f.iSpeed = tracker->GetSpeed();
    f.iMatched = tracker->IsOnRoad();
    f.iSecondsSinceMatchLost = tracker->GetSecondsOffRoad();
    f.iPosition = tracker->GetDisplayPosition();
    f.iRouteState = tracker->OffRoadMode();
    f.iRouteProgress = tracker->IsOnRoute();
    f.iInstruction = tracker->GetCurrentInstructionIndex();
    f.iReplayTimeBase = tracker->IsReplayActive() ? 1000 : 0;
    CData* map = iEnvironment->GetMapData();
    TLineRec line;
    if (map && f.iMatched && tracker->GetMatchedRoad(line) == 0)
        f.iRoadScale = 16 * map->GetRoadWidth(line.iClass & 0xF, line.iClass >> 4, int32_t(line.iFlags & 1),
                                              SettingsWord(KWord2D) ? 0 : 1);
    f.iFollowing = iEnvironment->IsFollowingRoute() ? 1 : 0;
    if (CPowerManager* power = iEnvironment->PowerManager()) f.iPowerState = power->State();
    const CRoute* route = iEnvironment->GetRoute();
    CInstructions* instructions = iEnvironment->GetInstructions();
    if (route) f.iRouteKind = iEnvironment->RouteSettings().RouteType();
    if (route && instructions && instructions->Count() > 0) {
        f.iInstructionCount = instructions->Count();
        // The index may be -1 but not lower. The list is known to hold at least one instruction
        // here.
        const TInstruction& i = instructions->GetInstruction(std::max(-1, f.iInstruction));
        const int32_t count = route->NodeCount();
        // A node outside the route gives 0 instead of a read beyond its ends. The byte holds two
        // values of four bits each: 0x41 is kind 4, class 1.
        auto byte = [&](int32_t aNode) {
            return aNode >= 0 && aNode < count ? int32_t(route->Node(aNode).iClass) : 0;
        };
        f.iVehicleRoadByte = byte(tracker->GetRouteIndex());
        f.iEndRoadByte = byte(i.iEndNodeIndex);
        f.iNodeClass = byte(i.iNodeIndex) & 0xF;
        f.iJoined = (i.iFlags & 0x10) != 0;
        f.iArea = i.iArea;
        if (f.iInstruction + 1 < f.iInstructionCount) f.iNextArea = instructions->GetInstruction(f.iInstruction + 1).iArea;
        TNodeRec node;
        if (route->ReadNodeRecord(node, i.iNodeIndex)) f.iManoeuvreNode = TPoint(node.iX, node.iY);
    }
    return f;
}

void CMovingMapGadget::UpdateAutoZoom(TMapViewport& aViewport) { UpdateAutoZoom(aViewport, GatherAutoZoomFacts()); }

// Picks a wanted scale in stages, each of which may replace the one before: the road's, then the
// target's, then the manoeuvre's. The active scale then moves towards it at a limited rate. A
// larger scale shows more of the map, and a wanted scale of 0 means that nothing asks for a
// change.
void CMovingMapGadget::UpdateAutoZoom(TMapViewport& aViewport, const TAutoZoomFacts& aFacts) {
    const bool flat = SettingsWord(KWord2D) != 0;
    int32_t* active = GetActiveScale();
    int32_t wanted = 0;
    if (!aFacts.iHasTracker) {
        // Restarted so that the time without a tracker does not turn into one large step later.
        iAutoZoomTimer.Start();
        return;
    }
    // 2. The road's own scale.
    if (aFacts.iMatched) {
        // Slow walkers and cyclists get a fixed close scale; above these speeds the scale of the
        // road applies to them too.
        if (aFacts.iRouteKind == KRouteWalking && aFacts.iSpeed < 15) wanted = flat ? 80 : 96;
        else if (aFacts.iRouteKind == KRouteCycling && aFacts.iSpeed < 50) wanted = flat ? 96 : 128;
        else wanted = aFacts.iRoadScale;
    }
    // 3. Target mode.
    if (aFacts.iRouteState == 2) {
        wanted = ComputeTargetScale(4, 128, aFacts, iViewOptions.iTargetPoint);
        iTargetZoom = 1;
    } else if (aFacts.iValidFix && aFacts.iRouteState == 0 && !aFacts.iMatched && aFacts.iSecondsSinceMatchLost >= 10) {
        wanted = ComputeTargetScale(16, 256, aFacts, TPoint());
        iTargetZoom = 1;
    } else if (aFacts.iRouteState == 0) {
        // The target state is cleared only in route state 0 with no target wanted; in other states
        // it stays as it was.
        iTargetScaleStep = iTargetBehind = iTargetZoom = 0;
    }
    // 4 to 8. The manoeuvre zoom.
    bool following = aFacts.iFollowing != 0;
    // Dead reckoning carries the manoeuvre zoom through a lost fix for less than 6 seconds; after
    // that it ends, and so does the hold further down.
    if (!(aFacts.iValidFix || (aFacts.iDeadReckoning && aFacts.iSecondsWithoutFix < 6)) || !following) following = false;
    if (following && aFacts.iInstructionCount > 0) {
        const int32_t i = aFacts.iRouteState == 2 ? -1 : aFacts.iInstruction;
        const int32_t pKind = aFacts.iVehicleRoadByte >> 4, pClass = aFacts.iVehicleRoadByte & 0xF;
        const int32_t qKind = aFacts.iEndRoadByte >> 4, qClass = aFacts.iEndRoadByte & 0xF;
        TRect d;
        int32_t e = 0;
        if (pKind == 4 && i < aFacts.iInstructionCount && aFacts.iNodeClass == 0) wanted = 224;
        // The manoeuvre's area is framed unless the end road is class 0, or the vehicle's road is
        // class 0 and the end road of kind 4 or 5. In those cases the frame spans from the vehicle
        // to the manoeuvre's node.
        if ((pClass != 0 || (qKind != 4 && qKind != 5)) && qClass != 0) {
            d = aFacts.iArea;
            if (aFacts.iJoined) {
                d.Union(aFacts.iNextArea);
            } else {
                const int32_t gw = RectWidth(d), gh = RectHeight(d);
                d.Grow(gw, gh);
            }
            const TPoint centre = d.Center();
            // Growing by twice the distance from the centre to the vehicle makes sure the vehicle
            // lies inside the frame as well.
            d.Grow(2 * std::abs(centre.x - aFacts.iPosition.x), 2 * std::abs(centre.y - aFacts.iPosition.y));
            e = 2;
        } else {
            d = TRect(aFacts.iPosition.x, aFacts.iPosition.y, aFacts.iManoeuvreNode.x, aFacts.iManoeuvreNode.y);
            // The two corners may come in any order, so they are sorted before a width or height
            // is taken.
            d.Normalize();
            d.Grow(2 * RectWidth(d), 2 * RectHeight(d));
            e = qKind == 4 ? 14 : 18;
        }
        if (!flat) e = std::max(e, 5);
        if (aFacts.iRouteKind == KRouteWalking || aFacts.iRouteKind == KRouteCycling) e = std::max(e, flat ? 4 : 6);
        if (e != 0) {
            int32_t s = aViewport.ScaleToFit(d, 100);
            // Three floors apply: the scale that fits the frame, 16 times e (e of 14 gives 224),
            // and the speed, where 100 asks for at least 160.
            s = std::max({s, 16 * e, aFacts.iSpeed * 16 / 10});
            // The manoeuvre may only zoom in. While wanted is 0 the test fails, so without a road
            // or target scale there is no manoeuvre zoom. The index is remembered for the hold
            // below: once the scale is reached this test fails, and wanted falls back to the wider
            // road scale.
            if (s < *active && s < wanted) {
                wanted = s;
                iAutoZoomInstruction = i;
            }
        }
    }
    // 9. Towards the wanted scale, by the time passed.
    if (wanted != 0 && wanted != *active && (aFacts.iPowerState == 2 || iAutoZoomDelay.ElapsedSeconds() > 9)) {
        const int32_t gap = std::abs(wanted - *active);
        int32_t d;
        if (wanted < *active) {
            // Rates are in units a second. Zooming in takes half the gap, so 100 for a gap of 200,
            // but a steady 16 for gaps under 68, where half the gap would become ever slower.
            d = gap < 68 ? -16 : -(gap / 2);
        } else if (iTargetZoom && gap / 2 > 16) {
            d = gap / 2;
        } else if (following && aFacts.iRouteProgress && aFacts.iInstruction == iAutoZoomInstruction) {
            // Not out again until the vehicle is past the manoeuvre.
            iAutoZoomTimer.Start();
            return;
        } else {
            d = 16;
        }
        const int32_t divisor = aFacts.iReplayTimeBase > 0 ? aFacts.iReplayTimeBase : 1000;
        const int64_t elapsed = iAutoZoomTimer.ElapsedMs();
        // At rate 16 a frame of 50 ms gives 800 / 1000 = 0, and the return below leaves the timer
        // running; by 63 ms the change is 1.
        const int32_t change = int32_t(int64_t(d) * elapsed / divisor);
        if (change == 0) return;  // small steps add up
        *active += change;
        if ((change < 0 && *active < wanted) || (change > 0 && *active > wanted)) {
            *active = wanted;
        } else {
            // The time not yet turned into whole units counts towards the
            // next step, so the rate holds at any frame rate.
            const int64_t used = int64_t(change) * divisor / d;
            // At rate 16 and 100 ms the change is 1, which uses 1000 / 16 = 62 ms; the timer
            // starts again with the other 38 ms already on it.
            iAutoZoomTimer.StartWithOffset(-(elapsed - used));
            return;
        }
    }
    iAutoZoomTimer.Start();
}

// The limits count in steps of 16 scale units: 4 and 128 mean 64 to 2048. The last position,
// target and scale are kept, so a vehicle that has not moved gets its former answer without a new
// calculation.
int32_t CMovingMapGadget::ComputeTargetScale(int32_t aLow, int32_t aHigh, const TAutoZoomFacts& aFacts,
                                             const TPoint& aTarget) {
    const TPoint from = aFacts.iPosition;
    TPoint target;
    if (aFacts.iRouteState == 2) {
        target = aTarget;
    } else {
        if (from == iTargetFrom) return iTargetScale;
        // The nearest mapped point within about 500 m.
        CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
        TNodeRec nearest;
        // With no point nearby the widest scale is used. The stored position is left alone, so
        // this exit does not stop the next call from searching again.
        if (!map || !map->FindNearestNode(from, &nearest, 500)) return 16 * aHigh;
        target = TPoint(nearest.iX, nearest.iY);
    }
    if (from == iTargetFrom && target == iTargetPoint) return iTargetScale;
    iTargetFrom = from;
    iTargetPoint = target;
    const int32_t e = MapDistance(from, target);
    const int32_t b = MapBearing(from, target);
    // The direction to the target relative to the top of the map: 0 is straight ahead, 18000
    // straight behind. The next line turns this into the angle away from straight behind.
    const int32_t h = Wrap36000(100 * b - iViewport.Rotation());
    const int32_t l = std::abs(18000 - h);
    const bool flat = SettingsWord(KWord2D) != 0;
    // The gap between the two limits keeps the vehicle from jumping up and down the screen. In 2D
    // a target counts as behind within 90 degrees and as ahead again beyond 135; in between the
    // last answer stands. The 3D limits are 60 and 120.
    if (flat) {
        if (l < 9000) iTargetBehind = 1;
        else if (l > 13500) iTargetBehind = 0;
    } else {
        if (l < 6000) iTargetBehind = 1;
        else if (l > 12000) iTargetBehind = 0;
    }
    int32_t r;
    if (aFacts.iRouteState == 2) {
        // A full circle is 65536 here, and the added quarter turn makes the sine the part ahead:
        // for h = 0 all of the distance goes into f, for 18000 into -f, and for 9000 into t.
        const int32_t angle = int32_t(int64_t(h) * 65536 / 36000 + 16384);
        const int32_t t = std::abs(int32_t(int64_t(e) * FixedCos(angle) / 32768));
        const int32_t f = int32_t(int64_t(e) * FixedSin(angle) / 32768);
        if (!flat) {
            CPerspective* perspective = Perspective();
            TPoint anchor;
            if (perspective) perspective->GetAnchorPoint(anchor, iTargetBehind);
            r = perspective ? perspective->FindFittingScale(t, f, anchor, aLow, aHigh) : 16 * aLow;
        } else {
            // Corrects for the vehicle's place on the screen. Ahead it has 80 percent of the
            // height instead of 50, hence 5/8; behind, in its raised place, 35 percent, hence
            // 10/7. So 800 ahead counts as 500, and 700 behind as 1000.
            const int32_t a = f > 0 ? f * 5 / 8 : -f * 10 / 7;
            const TRect& view = iViewport.ScreenRect();
            const int64_t k = int64_t(1) << iViewport.ZoomLevel();
            const int64_t vw = std::max(1, RectWidth(view)), vh = std::max(1, RectHeight(view));
            // Both divisions round up so that the target does not fall just outside the view, and
            // the larger result fits both directions.
            const int64_t rx = (int64_t(t) * k * 225 / 100 + vw - 1) / vw;
            const int64_t ry = (int64_t(a) * k * 225 / 100 + vh - 1) / vh;
            r = int32_t(std::max(rx, ry));
        }
    } else {
        // Grows evenly with the distance. For limits 16 and 256 it is 256 at no distance and 2304
        // at 4000; at 8000 it would be 4352, which the cap below cuts to 4096.
        r = int32_t(int64_t(16) * aHigh * e / 8000 + 16 * aLow);
    }
    r = std::max({r, 16 * aLow, aFacts.iSpeed * 16 / 10});
    // The cap comes after the floors, so the upper limit wins over a high speed.
    r = std::min(r, 16 * aHigh);
    if (iTargetScaleStep != 0) {
        const int32_t move = r - iTargetScale;
        // A change of direction under 32 units is held back once: after a step of +50, a move of
        // -20 returns the old scale and clears the step, so the next change passes.
        const bool reversed = (iTargetScaleStep < 0 && move > 0) || (iTargetScaleStep > 0 && move <= 0);
        if (reversed && std::abs(move) < 32) {
            iTargetScaleStep = 0;
            return iTargetScale;
        }
    }
    iTargetScaleStep = r - iTargetScale;
    iTargetScale = r;
    return r;
}

// ---- the side-panel layout suspended ------------------------------------------------------

void CMovingMapGadget::SuspendWideLayout(int32_t aSuspend) {
    // The panel's setting itself is switched off for the time of the suspension, and the state
    // remembers what it was: 6 when it was on, 4 when it was off. Bit 2 decides what comes back.
    // Layout() follows the change of the word because it has to arrange the view by the new value.
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    int32_t& w847 = (*settings)[KWordSidePanel];
    if (aSuspend) {
        // Asking again is harmless while the panel is still off. If it was switched on in the
        // meantime, it is suspended anew and remembered as on.
        if (iPictureLaneSuspension && w847 == 0) return;
        iPictureLaneSuspension = w847 ? 6 : 4;
        w847 = 0;
        Layout();
    } else if (iPictureLaneSuspension) {
        w847 = (iPictureLaneSuspension & 2) ? 1 : 0;
        iPictureLaneSuspension = 0;
        Layout();
    }
}

void CMovingMapGadget::SuspendWideLayoutForCommand(int32_t aSuspend) {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    int32_t& w847 = (*settings)[KWordSidePanel];
    if (aSuspend) {
        // Unlike the suspension above, this one is recorded only when the panel was on; with the
        // panel already off there is nothing to bring back later.
        if (iCommandSuspension || w847 == 0) return;
        iCommandSuspension = 2;
        w847 = 0;
        Layout();
    } else if (iCommandSuspension) {
        w847 = (iCommandSuspension & 2) ? 1 : 0;
        iCommandSuspension = 0;
        Layout();
    }
}
