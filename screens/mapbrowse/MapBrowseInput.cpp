// The map browser's keys, pointer and wheel: moving the cursor, dragging
// the map, zooming by keys, wheel and the zoom slider, and the view changes
// other commands ask for.
#include <algorithm>
#include <cmath>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/ModelRules.h"
#include "app/settings/GameSettings.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/canvas/Canvas.h"
#include "routing/route/Route.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "tracking/GpsTracker.h"

namespace {

// Level units, indexed by code - 49 in HandleCommand: code 49 asks for 1, code 51 for 10 and code
// 57 for 10000. SetScaleKeepingCursor still limits the result to the minimum and the fit scale.
constexpr int32_t KFixedScales[9] = {1, 3, 10, 30, 100, 300, 1000, 3000, 10000};
// The excess over 1.2 matters where results are truncated: 6 divided by it is just under 5 and
// becomes 4, not 5.
constexpr double KWheelFactor = 1.2000000476837158;  // 1.2 as a single-precision number
constexpr int32_t KWordHomeSet = 933;
constexpr int32_t KWordHomeX = 936;
constexpr int32_t KWordHomeY = 937;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KFeatureSimpleButtonBar = 250;
constexpr int32_t KFeatureTrafficInfo = 12;
constexpr int32_t KMaxLatitude = 8000000;
// Largest distance at which GoToCurrentPosition still accepts a resolved place as being at the
// position; exactly 1499 is accepted.
constexpr int32_t KNearPosition = 1499;

int32_t Width(const TRect& aRect) { return aRect.right - aRect.left; }
int32_t Height(const TRect& aRect) { return aRect.bottom - aRect.top; }

bool IsPhoneModel(int32_t aModel) { return aModel >= 3000 && aModel <= 3999; }

}  // namespace

// Truncation can swallow a small step out, so a result equal to the input is pushed on by one: 4
// gives 4.8, truncates to 4 and becomes 5, while 5 reaches 6 by itself. A delta of 0 counts as a
// step in.
int32_t WheelZoomScale(int32_t aScale, int32_t aDelta) {
    const int16_t delta = int16_t(aDelta & 0xFFFF);
    int32_t scale;
    if (delta <= 0) {
        scale = int32_t(aScale / KWheelFactor);
        if (scale == aScale) --scale;
    } else {
        scale = int32_t(aScale * KWheelFactor);
        if (scale == aScale) ++scale;
    }
    return std::clamp(scale, 2, 65000);
}

// 320 x 240 gives 5, 480 x 272 gives 9 and 480 x 320 gives 8. PointerMove passes 0 x 0 when there
// is no canvas, which gives 5.
int32_t DragThreshold(int32_t aWidth, int32_t aHeight) {
    if (aWidth < 320 || aHeight < 320) {
        // Narrower or lower than 320 pixels, but a 480 x 272 screen is its own case.
        if (aWidth == 480 && aHeight == 272) return 9;
        return 5;
    }
    return 8;
}

// ---- map points and screen points ------------------------------------------------------------

TPoint CMapBrowseGadget::CanvasOffset() const {
    const TRect area = GetHotspot(KMapArea).Rect();
    const TPoint size = iMapCanvas ? TPoint(iMapCanvas->Width(), iMapCanvas->Height()) : TPoint(200, 200);
    // The canvas's centre is the map area's centre.
    return area.Center() - TPoint(size.x / 2, size.y / 2);
}

void CMapBrowseGadget::ScreenToMap(const TPoint& aScreen, TPoint& aWorld) const {
    // The viewport counts pixels from the canvas's corner, so the offset comes off before its
    // conversion here and goes on after it in MapToScreen. A drag still in progress is not
    // included, because iViewport changes only when PanBy runs.
    iViewport.ScreenToWorld(aWorld, aScreen - CanvasOffset());
}

void CMapBrowseGadget::MapToScreen(const TPoint& aWorld, TPoint& aScreen) const {
    iViewport.WorldToScreen(aWorld, aScreen);
    aScreen += CanvasOffset();
}

// ---- the view ---------------------------------------------------------------------------------

void CMapBrowseGadget::EnsureViewport() {
    CData* map = Map();
    // Without a map the viewport stays as it was, possibly not set up, so callers such as
    // ShowRoute test IsSetUp afterwards.
    if (!map) return;
    const TRect screen = iMapCanvas ? TRect(0, 0, iMapCanvas->Width(), iMapCanvas->Height()) : TRect(0, 0, 200, 200);
    // A canvas of a new size starts the view over: the previous centre and scale are lost, and the
    // steps below choose a start position at scale 100.
    if (!iViewport.IsSetUp() || (iMapCanvas && iViewport.ScreenRect() != screen)) {
        iViewport.SetZoomLevel(2);
        iViewport.Setup(map->MapBounds(), screen);
        TPoint centre;
        CGpsTracker* tracker = Tracker();
        // A valid fix comes first, then the last known position, then the map's own default. A
        // last known position equal to TPoint() means there is none.
        if (tracker && tracker->HasValidFix()) centre = tracker->GetDisplayPosition();
        else if (tracker && tracker->GetLastKnownPosition() != TPoint()) centre = tracker->GetLastKnownPosition();
        else map->GetDefaultPosition(&centre);
        iViewport.SetScale(100, &centre);
    }
    // Pick mode works at zoom level 6 (with 6 level units the closest
    // scale), browsing at level 2; the ground scale is kept across the change.
    const int32_t wanted = iParams->iPickMode ? 6 : 2;
    if (iViewport.ZoomLevel() != wanted) {
        const int32_t old = iViewport.ZoomLevel();
        int64_t scale = iViewport.ScaleY();
        // Each zoom level is one bit of scale: from 2 to 6, 100 becomes 1600, and back again 1600
        // becomes 100. Going down drops the low bits, so 15 would become 0; the clamp below raises
        // that to 1. The 64-bit value keeps the left shift from overflowing before it is clamped.
        scale = wanted > old ? scale << (wanted - old) : scale >> (old - wanted);
        iViewport.SetZoomLevel(wanted);
        const TPoint centre = iViewport.Centre();
        iViewport.SetScale(int32_t(std::clamp<int64_t>(scale, 1, INT32_MAX)), &centre);
    }
    if (iParams->iPickMode) iViewport.SetMinimumScale(ToViewportScale(6));
}

// Moves the view only. The cursor pair and the drawing pass are left to the caller, which has to
// call StartDrawing for the new view to be drawn. The scale is capped at the fit scale but, unlike
// in SetScaleKeepingCursor, not raised to the minimum here.
void CMapBrowseGadget::SetCentreAndScale(const TPoint& aCentre, int32_t aScale) {
    EnsureViewport();
    CData* map = Map();
    if (!map) return;
    const int32_t scale = std::min(aScale, FitScale());
    TPoint centre = aCentre;
    const TRect bounds = map->MapBounds();
    // Empty bounds must skip this step: clamping needs a low limit no greater than the high one.
    // The latitude limit below applies either way.
    if (!bounds.IsEmpty()) {
        centre.x = std::clamp(centre.x, bounds.left, bounds.right);
        centre.y = std::clamp(centre.y, bounds.top, bounds.bottom);
    }
    centre.y = std::clamp(centre.y, -KMaxLatitude, KMaxLatitude);
    const int32_t before = iViewport.ScaleY();
    iViewport.SetScale(scale, &centre);
    if (scale != before) {
        iViewOptions.SelectLayersForScale(iViewport, *map);
        HighlightHotspot(KSlider);
    }
}

int32_t CMapBrowseGadget::SetScaleKeepingCursor(int32_t aScale, int32_t aKeepCursor) {
    CData* map = Map();
    int32_t scale = std::min(aScale, FitScale());
    // The minimum is applied last, so it wins if the fit scale lies below it.
    scale = std::max(scale, iViewport.MinimumScale());
    TPoint centre = iViewport.Centre();
    iViewport.SetScale(scale, &centre);
    if (aKeepCursor) {
        // The new scale has to be set before this conversion, which shows what the cursor now
        // covers; the centre then shifts by the error. With the centre at x 1000 and the cursor's
        // point at 1200, halving the scale leaves the cursor over 1100, so the centre moves by 100
        // to 1100 and the cursor is over 1200 again.
        TPoint under;
        ScreenToMap(iCursor, under);
        centre += iCursorWorld - under;
        iViewport.SetScale(scale, &centre);
    }
    if (map) iViewOptions.SelectLayersForScale(iViewport, *map);
    if (!IsPhoneModel(CurrentModelId()) || ProductIdIs3902Or(0)) HighlightHotspot(KSlider);
    return 1;
}

// With aMove set, the map point under the cursor becomes the view's centre at the same scale; with
// 0 the view stays and only the cursor returns to the middle. Either way iCursorWorld is read back
// from the viewport, so that iCursor and iCursorWorld keep naming the same point.
void CMapBrowseGadget::RecentreOnCursor(int32_t aMove) {
    const TPoint centre = GetHotspot(KMapArea).Rect().Center();
    if (aMove && iCursor != centre) {
        TPoint world;
        ScreenToMap(iCursor, world);
        iViewport.SetScale(iViewport.ScaleY(), &world);
    }
    iCursor = centre;
    iCursorWorld = iViewport.Centre();
}

void CMapBrowseGadget::SetCursor(const TPoint& aScreen, const TPoint& aWorld) {
    iCursorWorld = aWorld;
    iCursor = aScreen;
    const TRect area = GetHotspot(KMapArea).Rect();
    // Before the first layout the area is empty and the given pair is taken as it is, since there
    // is nothing to clamp to.
    if (area.IsEmpty() || area.Contains(aScreen)) return;
    // The right and bottom edges are outside the area, hence the - 1: in an area ending at 320, x
    // 350 becomes 319. The map point is then worked out again, because the caller's no longer lies
    // under the moved cursor.
    iCursor.x = std::clamp(iCursor.x, area.left, area.right - 1);
    iCursor.y = std::clamp(iCursor.y, area.top, area.bottom - 1);
    ScreenToMap(iCursor, iCursorWorld);
}

void CMapBrowseGadget::PanBy(const TPoint& aScreen, const TPoint& aDelta) {
    // aDelta is how far the picture moves on the screen, so the centre goes the opposite way on
    // the ground. aScreen only says where the pixel distance is measured. The cursor is not
    // touched: callers must bring iCursor and iCursorWorld back into step afterwards.
    TPoint from, to;
    ScreenToMap(aScreen, from);
    ScreenToMap(aScreen + aDelta, to);
    const TPoint centre = iViewport.Centre() + (from - to);
    iViewport.SetScale(iViewport.ScaleY(), &centre);
    // The shown picture moves with the view until the new pass replaces it.
    iShownOffset += aDelta;
    StartDrawing(0);
}

void CMapBrowseGadget::ZoomTo(int32_t aScale) {
    RecentreOnCursor(1);
    // The cursor is at the view's centre by now and a scale change leaves the centre in place, so
    // no correction for the cursor is needed.
    SetScaleKeepingCursor(aScale, 0);
    StartDrawing(0);
}

void CMapBrowseGadget::ZoomStep(int32_t aDelta) {
    if (iDescribeState) iDescribePending = 1;
    if (!iViewport.IsSetUp()) return;
    // The wheel step is taken in level units and converted back, because viewport units differ
    // between browsing and pick mode.
    const int32_t level = WheelZoomScale(LevelScale(), aDelta);
    ZoomTo(ToViewportScale(level));
}

void CMapBrowseGadget::MoveCursorByKey(int32_t aKey) {
    const TRect area = GetHotspot(KMapArea).Rect();
    if (area.IsEmpty()) return;
    TPoint step;
    // An eighth of the map area per key: 20 up, 21 down, 22 left and 23, the default, right.
    switch (aKey) {
        case 20: step.y = -Height(area) / 8; break;
        case 21: step.y = Height(area) / 8; break;
        case 22: step.x = -Width(area) / 8; break;
        default: step.x = Width(area) / 8; break;
    }
    iCursor += step;
    const TPoint centre = area.Center();
    if (CurrentModelId() == 11) {
        PanBy(centre, step.Negated());
        HighlightHotspot(KMapArea);
    }
    TRect inner = area;
    inner.Shrink(Width(area) / 9, Height(area) / 9);
    if (inner.Contains(iCursor)) {
        ScreenToMap(iCursor, iCursorWorld);
        HighlightHotspot(KMapArea);
    } else {
        // Near the edge the map moves instead: the picture shifts until the point the cursor had
        // reached is in the middle. The cursor is then put there with 0, because the view has
        // already moved and a 1 would move it a second time.
        PanBy(centre, centre - iCursor);
        RecentreOnCursor(0);
    }
}

void CMapBrowseGadget::GoToCurrentPosition() {
    iYouAreHereTime = Now();
    CGpsTracker* tracker = Tracker();
    const bool fix = tracker && tracker->HasValidFix();
    TPoint position;
    if (fix) {
        position = tracker->GetDisplayPosition();
    } else {
        if (tracker) position = tracker->GetLastKnownPosition();
        if (SettingsWord(KWordFlightMode)) ShowFlashMessageById(4162, 287, 1500);  // StrFlightModeFeatureDisabled
        else FlashTextById(160, 1502);                                           // StrErrPoorGpsLong
    }
    TLocation found;
    // The distance is only measured when something was resolved. With nothing near enough, found
    // is emptied but the view still goes to the position, and the empty location replaces the
    // selection. The message appears only with a fix, as the other case has already shown one.
    if (!Resolve(found, position, 7, 4) || MapDistance(found.iPoint, position) > KNearPosition) {
        found.Reset();
        if (fix) FlashTextById(100, 1500);  // StrErrNoLocFound
    }
    // No position from either source: the message is shown and the view, cursor and selection stay
    // as they were.
    if (position == TPoint()) return;
    SetCentreAndScale(position, iViewport.ScaleY());
    iCursor = GetHotspot(KMapArea).Rect().Center();
    iCursorWorld = iViewport.Centre();
    const TParamsMapBrowseGadget& r = *iParams;
    // A crossing pick with sub-purpose 2 only moves the view and keeps its selection.
    if (!(r.iPickMode && r.iPurpose == EPickCrossing && r.iSubPurpose == 2)) {
        Selection() = found;
        iSelectionTimer.Start();
        if (r.iPickMode && (r.iPurpose == EPickStreet || r.iPurpose == EPickSpeedRoad)) CollectSelectedStreet(found);
        HighlightSelection(Selection(), 0);
        if (r.iPickMode && (r.iPurpose == EPickNewPoi || r.iPurpose == EPickMovePoi)) {
            TLocation poi;
            if (Resolve(poi, position, 6, 12)) {
                Selection() = poi;
                // A moved point of interest keeps the title it has in the record, since the newly
                // resolved location replaced the whole selection. For a new one, a title left in a
                // filled record is cleared instead.
                if (r.iPurpose == EPickMovePoi) Selection().SetTitle(r.iResult.iTitle);
                else if (iParams->iResult.iKind != ELocationEmpty) iParams->iResult.iTitle.SetLength(0);
                HighlightSelection(Selection(), 0);
            }
        }
        const bool crossing = r.iPurpose == EPickCrossing || r.iPurpose == EPickCrossingMark ||
                              r.iPurpose == EPickCrossingMarks;
        // These picks treat the position as a tap: the cursor was put in the middle above, so
        // SelectAtPoint runs there.
        if (r.iPickMode && crossing && (r.iSubPurpose == 0 || r.iSubPurpose == 10 || r.iSubPurpose == 20)) {
            iSkipStreetCollect = 0;
            SelectAtPoint(iCursor);
            if (!iSegmentChosen) iSkipStreetCollect = 1;
        }
    }
    StartDrawing(0);
}

void CMapBrowseGadget::ShowRoute() {
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    if (!route || route->NodeCount() < 2) return;
    // Starts inside out, so the first node sets all four sides.
    TRect bounds(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int32_t i = 0; i < route->NodeCount(); ++i) {
        const TRouteNodeInfo& node = route->Node(i);
        bounds.left = std::min(bounds.left, node.iX);
        bounds.right = std::max(bounds.right, node.iX);
        bounds.top = std::min(bounds.top, node.iY);
        bounds.bottom = std::max(bounds.bottom, node.iY);
    }
    // 150 also tells ShowRect to leave the cursor alone; it is placed below instead. It keeps its
    // map point if that is still on the screen canvas, otherwise it goes to the middle.
    ShowRect(bounds, 150);
    if (iViewport.IsSetUp()) {
        TPoint screen;
        MapToScreen(iCursorWorld, screen);
        if (TRect(0, 0, iCanvas ? iCanvas->Width() : 0, iCanvas ? iCanvas->Height() : 0).Contains(screen)) {
            iCursor = screen;
        } else {
            iCursor = GetHotspot(KMapArea).Rect().Center();
            iCursorWorld = iViewport.Centre();
        }
    }
}

void CMapBrowseGadget::ShowRect(const TRect& aWorld, int32_t aPercent) {
    EnsureViewport();
    const TPoint centre = aWorld.Center();
    SetCentreAndScale(centre, iViewport.ScaleToFit(aWorld, aPercent));
    iSelectionTimer.Stop();
    ClearHighlight();
    StartDrawing(0);
    if (aPercent != 150) {
        // The cursor stays on its map point, which the new view puts elsewhere on the screen;
        // SetCursor pulls it back to the edge of the area, with a new map point, if it falls
        // outside.
        TPoint screen;
        MapToScreen(iCursorWorld, screen);
        SetCursor(screen, iCursorWorld);
    }
}

// ---- the zoom slider ---------------------------------------------------------------------------

int32_t CMapBrowseGadget::KnobPositionForScale(int32_t aScale) const {
    const TRect slider = GetHotspot(KSlider).Rect();
    // The knob runs on a logarithm so that close scales get as much of the track as far ones.
    // Taking one less than the minimum makes the closest scale log(1) = 0, the bottom, and the fit
    // scale 1, the top. With minimum 1, fit 10000, a plain slider from 0 to 211 and a knob of 11,
    // scale 100 gives 0.5 and y = 211 - 5 - 100 = 106.
    const double m = iViewport.MinimumScale() - 1.0;
    const double f = FitScale();
    // A map whose whole area fits at the closest scale has no range: the knob
    // stays at the bottom.
    const double r = f - m > 1.0 && aScale - m > 0 ? std::log(aScale - m) / std::log(f - m) : 0.0;
    // The zoom bar's knob runs the whole track; the plain slider keeps half
    // a knob clear at both ends.
    const int32_t y = HasZoomBar() ? slider.bottom - int32_t(r * (slider.bottom - slider.top))
                                   : slider.bottom - iKnobHeight / 2 -
                                         int32_t(r * (slider.bottom - iKnobHeight - slider.top));
    return std::clamp(y, slider.top, slider.bottom);
}

double CMapBrowseGadget::ScaleForKnobPosition(int32_t aY) const {
    // The inverse of KnobPositionForScale, which must use the same track ends. In the example
    // there, y 106 gives (206 - 106) / 200 = 0.5 and exp(0.5 * log(10000)) = 100. The result is
    // not rounded; PointerUp does that. A track no longer than the knob has no range and gives the
    // closest scale.
    const TRect slider = GetHotspot(KSlider).Rect();
    const double m = iViewport.MinimumScale() - 1.0;
    const double f = FitScale();
    const int32_t range = HasZoomBar() ? slider.bottom - slider.top : slider.bottom - iKnobHeight - slider.top;
    const int32_t bottom = HasZoomBar() ? slider.bottom : slider.bottom - iKnobHeight / 2;
    double t = range > 0 ? double(bottom - aY) / range : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double s = f - m > 1.0 ? std::exp(t * std::log(f - m)) + m : double(iViewport.MinimumScale());
    return std::clamp(s, double(iViewport.MinimumScale()), f);
}

int32_t CMapBrowseGadget::ShownKnobPosition() const {
    const TRect slider = GetHotspot(KSlider).Rect();
    // While dragging, iDragStart.y is where the knob stood at the press and iDragOffset.y the
    // pointer's distance from it, so the sum is the pointer's own y.
    const int32_t y = iSliderDragging ? iDragStart.y + iDragOffset.y : KnobPositionForScale(iViewport.ScaleY());
    return std::clamp(y, slider.top, slider.bottom);
}

// ---- keys ---------------------------------------------------------------------------------------

int32_t CMapBrowseGadget::HandleCommand(int32_t aCode) {
    if (iDescribeState) iDescribePending = 1;
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    const TParamsMapBrowseGadget& r = *iParams;
    // On phone models 13 does not simply close: it opens the detail screen when a location is
    // wanted, and otherwise runs iSelectKeyCommand, which starts as 105, a zoom in.
    if (IsPhoneModel(CurrentModelId()) && code == 13) code = r.iPickMode || r.iReturnLocation ? 14 : iSelectKeyCommand;
    auto fixedScale = [this](int32_t aLevel) { ZoomTo(ToViewportScale(aLevel)); };
    const int32_t level = LevelScale();
    switch (code) {
        case 8:
        case 27: {
            if (r.iPickMode) {
                const int32_t p = r.iPurpose;
                const bool crossing = p == EPickCrossing || p == EPickCrossingMark || p == EPickCrossingMarks;
                if ((p >= 0 && p <= 2) || p == EPickNewPoi || p == EPickMovePoi || crossing) {
                    iForceRelayout = 1;
                    if (r.iPromptTextId != 3552 && r.iPromptTextId != 3439) FlashTextById(3352, 1500);
                    if (crossing) {
                        // Cancelling a crossing pick of sub-purpose 2 puts back the road list
                        // saved earlier, undoing what was picked here, and marks it for hand-over;
                        // the other sub-purposes hand nothing over.
                        if (r.iSubPurpose == 2) {
                            iRoads.Assign(iSavedRoads);
                            iRoadHandOver = 2;
                        } else {
                            iRoadHandOver = 0;
                        }
                    }
                }
            }
            // Cleared before Close, so that it runs with no location asked for. Codes 13 and 15
            // call Close with this flag as it stands.
            iParams->iReturnLocation = 0;
            Close();
            return 1;
        }
        case 13:
        case 15: Close(); return 1;
        case 14:
            if (!r.iPickMode && !r.iReturnLocation && (IsPhoneModel(CurrentModelId()) || ProductIdIs3902Or(0))) {
                OpenChild(KChildMapMenu);
                return 1;
            }
            [[fallthrough]];
        case 19:
        case 80:
        case 112: OpenChild(KChildMapDetail); return 1;
        case 20:
        case 21:
        case 22:
        case 23: MoveCursorByKey(code); return 1;
        case 26:
        case 70:
        case 102: OpenChild(KChildSelector); return 1;
        case 32:
        case 72:
        case 104:
            if (SettingsWord(KWordHomeSet)) {
                SetCentreAndScale(TPoint(SettingsWord(KWordHomeX), SettingsWord(KWordHomeY)), iViewport.ScaleY());
                StartDrawing(0);
            } else {
                FlashTextById(98, 1500);  // StrErrNoHome
            }
            return 1;
        case 37:
            if (CurrentModelId() == 4001 || (CurrentModelId() >= 4003 && CurrentModelId() <= 4005)) SelectAtPoint(iCursor);
            return 1;
        case 43:
        case 105: {
            // Two thirds rounded to the nearest: 10 gives 7 and 2 gives 1. Model 11 takes finer
            // steps of about nine tenths: 30 gives 27 where the others give 20.
            int32_t s = CurrentModelId() == 11 ? std::min((level * 9 + 1) / 10, level - 1) : (2 * level + 1) / 3;
            fixedScale(std::max(s, 1));
            return 1;
        }
        case 45:
        case 48:
        case 111: {
            // level + 1 makes sure small scales still move, as 1 * 3 / 2 is 1 again. There is no
            // upper limit here because SetScaleKeepingCursor caps the scale at the fit scale.
            const int32_t s = CurrentModelId() == 11 ? std::max(level * 10 / 9, level + 1) : std::max(level * 3 / 2, level + 1);
            fixedScale(s);
            return 1;
        }
        case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57:
            fixedScale(KFixedScales[code - 49]);
            return 1;
        case 65:
        case 97: OpenMapMenuAt(iCursor); return 1;
        case 67:
        case 99:
            RecentreOnCursor(1);
            StartDrawing(0);
            return 1;
        case 69: {
            // The week of test plans blocks the screen for the whole run: only
            // with the debug setting that asks for it.
            int32_t on = 0;
            if (CDebugSettings::GetBool("MapBrowse", "RouteTestLog", &on) && on) RunRouteTestLog();
            return 1;
        }
        case 71:
        case 103: GoToCurrentPosition(); return 1;
        case 73: fixedScale(1); return 1;
        case 77:
        case 109:
            if (IsTouchScreen()) {
                // The pass in progress is given up before the other screen opens.
                AbortDrawing();
                OpenGadget(10, TGadgetRecord::Value(1200), KChildTutorial);
            }
            return 1;
        // FitScale is already in viewport units, so it is not converted as the fixed scales are.
        case 79: ZoomTo(FitScale()); return 1;
        case 90:
        case 122:
            if (iEnvironment && iEnvironment->HasRoute()) ShowRoute();
            return 1;
        default: return 0;
    }
}

// ---- pointer ------------------------------------------------------------------------------------

void CMapBrowseGadget::PointerDown(const TPoint& aPoint) {
    iPressed = 1;
    const int32_t w = iCanvas ? iCanvas->Width() : 1, h = iCanvas ? iCanvas->Height() : 1;
    iPressPoint = TPoint(std::min(aPoint.x, w - 1), std::min(aPoint.y, h - 1));
    iPressTimeMs = Now();
    CTitledGadget::PointerDown(aPoint);
    // The order below sets who gets the press: a zoom button, then the slider, then the map. A
    // zoom button acts at once and starts no drag.
    if (iHeldZoomButton) return;
    if (ZoomButtonAt(aPoint)) return;
    if (IsHotspotPresent(KSlider) && GetHotspot(KSlider).Rect().Contains(aPoint) &&
        (!IsPhoneModel(CurrentModelId()) || ProductIdIs3902Or(0))) {
        iSliderDragging = 1;
        // The start is the knob's position, not the pointer's, so the knob jumps to the pointer:
        // with the knob at 106 and a press at 60 the offset is -46 and the knob shows at 60.
        iDragStart = TPoint(aPoint.x, KnobPositionForScale(iViewport.ScaleY()));
        iDragOffset = TPoint(0, aPoint.y - iDragStart.y);
        HighlightHotspot(KSlider);
        HighlightHotspot(KMapArea);
    } else if (IsHotspotPresent(KMapArea) && GetHotspot(KMapArea).Rect().Contains(aPoint)) {
        iPanning = 1;
        iDragThresholdPassed = 0;
        iDragStart = aPoint;
        iDragOffset = TPoint();
    }
    if (iDescribeState) HighlightHotspot(KMapArea);
}

// A press, or a move of a held pointer, over a zoom button of the zoom
// bar: the press time noted, a step made and the button held. 1 when it
// was over one.
int32_t CMapBrowseGadget::ZoomButtonAt(const TPoint& aPoint) {
    if (!HasZoomBar()) return 0;
    for (int32_t button : {KZoomInButton, KZoomOutButton}) {
        if (!IsHotspotPresent(button) || !GetHotspot(button).Rect().Contains(aPoint)) continue;
        iPressTimeMs = iRepeatTime = Now();
        iHeldZoomButton = button;
        ZoomButtonStep(button);
        return 1;
    }
    return 0;
}

void CMapBrowseGadget::PointerMove(const TPoint& aPoint) {
    // A pan or slider drag that crosses a zoom button does not trigger it.
    if (iPressed && !iPanning && !iSliderDragging && ZoomButtonAt(aPoint)) return;
    if (iPanning) {
        iDragOffset = aPoint - iDragStart;
        // Once passed, the threshold stays passed until the release, so moving back to the start
        // does not turn a drag into a tap. Squared lengths are compared in 64 bits: for a
        // threshold of 8, (6, 6) gives 72 against 64 and passes, (5, 6) gives 61 and does not.
        if (!iDragThresholdPassed) {
            const int32_t t = DragThreshold(iCanvas ? iCanvas->Width() : 0, iCanvas ? iCanvas->Height() : 0);
            if (int64_t(iDragOffset.x) * iDragOffset.x + int64_t(iDragOffset.y) * iDragOffset.y >= int64_t(t) * t)
                iDragThresholdPassed = 1;
        }
        HighlightHotspot(KMapArea);
        HighlightHotspot(KScaleBox);
        return;
    }
    if (iSliderDragging) {
        iDragOffset = TPoint(0, aPoint.y - iDragStart.y);
        HighlightHotspot(KSlider);
        HighlightHotspot(KMapArea);
        HighlightHotspot(KScaleBox);
        return;
    }
    CTitledGadget::PointerMove(aPoint);
}

int32_t CMapBrowseGadget::PointerUp(const TPoint& aPoint) {
    if (iDescribeState) iDescribePending = 1;
    iPressed = 0;
    iHeldZoomButton = 0;
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    if (iPanning) {
        iPanning = 0;
        if (iDragThresholdPassed) {
            // The offset is copied and the drag state cleared first, because PanBy adds the shift
            // to iShownOffset and it should not stand in both.
            const TPoint offset = iDragOffset;
            iDragThresholdPassed = 0;
            iDragOffset = TPoint();
            PanBy(iDragStart, offset);
            const TRect area = GetHotspot(KMapArea).Rect();
            // The cursor travels with the map and so stays on about the same map point; if that
            // carries it out of the area, it goes back to the middle.
            const TPoint moved = iCursor + offset;
            if (area.Contains(moved)) {
                iCursor = moved;
                ScreenToMap(iCursor, iCursorWorld);
            } else {
                iCursor = area.Center();
                iCursorWorld = iViewport.Centre();
            }
            // Until the new pass ends the screen keeps the shifted picture.
            return released;
        }
        // A press that never passed the threshold is a tap and goes on to the hotspot checks
        // below.
        iDragOffset = TPoint();
    }
    if (iSliderDragging) {
        // Both values are needed before iSliderDragging and iDragOffset are cleared, as they
        // depend on them. moved is positive downwards, towards closer scales.
        const int32_t knob = ShownKnobPosition();
        const int32_t moved = iDragOffset.y + iDragStart.y - KnobPositionForScale(iViewport.ScaleY());
        iSliderDragging = 0;
        iDragOffset = TPoint();
        // A knob let go where it stood keeps the scale (the way back from
        // a position to a scale rounds).
        int32_t scale = moved == 0 ? iViewport.ScaleY() : int32_t(ScaleForKnobPosition(knob) + 0.5);
        // At the close end several pixels can round to the same scale, so a move of 3 or more
        // still changes it by one. With minimum 1, fit 10000 and 200 pixels of travel, 3 pixels up
        // from the bottom give 1.15, which rounds to 1 and is raised to 2.
        if (scale == iViewport.ScaleY() && std::abs(moved) >= 3) {
            if (moved > 0 && scale > iViewport.MinimumScale()) --scale;
            else if (moved < 0 && scale < FitScale()) ++scale;
        }
        // Unlike the zoom keys, the slider leaves the cursor where it is on the screen and keeps
        // its map point under it.
        SetScaleKeepingCursor(scale, 1);
        if (CData* map = Map()) iViewOptions.SelectLayersForScale(iViewport, *map);
        StartDrawing(0);
        HighlightHotspot(KSlider);
        return released;
    }
    const int32_t w = iCanvas ? iCanvas->Width() : 1, h = iCanvas ? iCanvas->Height() : 1;
    const TPoint p(std::clamp(aPoint.x, 0, w - 1), std::clamp(aPoint.y, 0, h - 1));
    const int32_t tapped = released >= 0 ? released : FindHotspotAt(p, KHotspotTouchable);
    const TParamsMapBrowseGadget& r = *iParams;
    switch (tapped) {
        // These acted on the press or the drag already, so the release must not do more.
        case KSlider:
        case KZoomInButton:
        case KZoomOutButton: return released;
        case KButton1: Close(); return released;
        case KButton2: HandleCommand(r.iPickMode || r.iReturnLocation ? 27 : 112); return released;
        case KButton3:
        case KFirstButton + 1: HandleCommand(102); return released;
        case KGpsButton: HandleCommand(103); return released;
        case KFirstButton:
            // With both features on, this button opens nothing here.
            if (!(IsFeatureEnabled(KFeatureSimpleButtonBar) && IsFeatureEnabled(KFeatureTrafficInfo)))
                HandleCommand(112);
            return released;
        case KFirstButton + 2: HandleCommand(97); return released;
        case KFirstButton + 3: HandleCommand(27); return released;
        case KDoneButton: HandleCommand(13); return released;
        default: break;
    }
    // The map gets the tap only when neither the base class nor a touchable hotspot claimed it.
    if (tapped < 0 && IsHotspotPresent(KMapArea) && GetHotspot(KMapArea).Rect().Contains(p)) SelectAtPoint(p);
    return released;
}
