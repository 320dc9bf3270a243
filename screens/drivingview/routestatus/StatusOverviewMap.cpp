// The route status screen's map of the route: rendered off screen by the
// shared map renderer into a canvas of the map box's size, one slice per
// frame (two while planning), fitted to the whole route, or during planning
// to the departure, the via points and the destination; the finished
// picture is copied into the box each time it is drawn, with the vehicle
// and the route's start and destination flags on it.
#include <algorithm>
#include <new>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentDisplay.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderer.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KViewId = 123129;
constexpr int32_t KFeatureBackgroundInstructions = 223;
constexpr int32_t KFeatureNoMapDuringPlanning = 227;
constexpr int32_t KFeatureDestinationOnly = 228;
constexpr int32_t KFeaturePanelLayoutScreen = 212;
constexpr int32_t KFeatureTextures = 146;
constexpr int32_t KFeatureRisenFootprints = 147;
constexpr int32_t KFeatureReducedLineDetail = 167;
constexpr int32_t KFeatureTrafficOnSummary = 157;
constexpr int32_t KWordNight = 386;
constexpr int32_t KRouteWalking = 3;
// Handed to ScaleToFit only when StartMapDraw asks whether the present scale will still do. Actual
// fits use 150, or 125 with the panel layout, so the keep test and the fit deliberately work with
// different margins; change them together.
constexpr int32_t KKeepMargin = 175;
constexpr int32_t KFitMargin = 150;
constexpr int32_t KPanelFitMargin = 125;
constexpr int32_t KDestinationMargin = 100;
constexpr int32_t KMarkerFill = 0x30CFCC;
constexpr int32_t KMarkerOutline = 0x218D8B;
constexpr int64_t KSampleMs = 60000;
// Compared with dx * dx + dy * dy, so no square root is needed. It is one more than 1667 squared
// (2778889): a straight shift of 1667 map units does not yet count as movement, while 1668 does.
constexpr int64_t KSampleSquaredDistance = 2778890;

}  // namespace

// The places the render delegate marks on the overview: the route's ends,
// or while planning the plan's, and the flag pictures of the main pack.
class CStatusGadget::TOverviewPlaces : public MMapOverlayPlaces {
public:
    explicit TOverviewPlaces(CStatusGadget& aScreen) : iScreen(aScreen) {}
    bool RouteMarkers(int32_t aMode, TPoint& aDeparture, bool& aHasDeparture, const TPoint*& aVias,
                      int32_t& aViaCount, int32_t& aPassed, TPoint& aDestination, bool& aHasDestination) override;
    const CSpriteFont* Font(int32_t aIndex) override { return iScreen.GetFont(aIndex); }
    const CSprite* Sprite(int32_t aGroup, int32_t aItem) override { return iScreen.GetImage(aGroup, aItem); }
    CPalette* Palette() override { return iScreen.Canvas() ? iScreen.Canvas()->Palette() : nullptr; }

private:
    CStatusGadget& iScreen;
    // RouteMarkers hands out a pointer to this array, so the points stay readable after it returns
    // but are overwritten by the next call. Both ways of filling it stop at 16 entries, the size
    // of the array.
    TPoint iVias[16];
};

// Mode 1 reads the route, but falls through to the plan when there is no route. Mode 3 gives the
// plan's destination alone, without departure or via points. The result is false when no planner
// exists or neither end is known.
bool CStatusGadget::TOverviewPlaces::RouteMarkers(int32_t aMode, TPoint& aDeparture, bool& aHasDeparture,
                                                  const TPoint*& aVias, int32_t& aViaCount, int32_t& aPassed,
                                                  TPoint& aDestination, bool& aHasDestination) {
    aHasDeparture = aHasDestination = false;
    aVias = nullptr;
    aViaCount = aPassed = 0;
    CRoute* route = iScreen.Route();
    if (aMode == 1 && iScreen.HasRoute() && route) {
        // The route's own ends, where its line starts and stops.
        const TRouteNodeInfo& first = route->Node(0);
        // HasRoute must have been checked before this, because node 0 and the last node are read
        // without looking at the count. The line's end nodes stand in for a departure or
        // destination that the route holds as empty.
        const TRouteNodeInfo& last = route->Node(route->NodeCount() - 1);
        aDeparture = route->Departure().iKind != TRoutePlace::EEmpty ? route->Departure().iPoint : TPoint(first.iX, first.iY);
        aDestination = route->Destination().iKind != TRoutePlace::EEmpty ? route->Destination().iPoint
                                                                         : TPoint(last.iX, last.iY);
        aHasDeparture = aHasDestination = true;
        aViaCount = std::min<int32_t>(route->ViaCount(), 16);
        for (int32_t i = 0; i < aViaCount; ++i) iVias[i] = route->Via(i).iPoint.iPoint;
        aVias = iVias;
        aPassed = route->PassedVias();
        return true;
    }
    CPlanningHandler* planner = iScreen.Planner();
    if (!planner) return false;
    const TRoutePlace* destination = planner->GetDestination();
    const TRoutePlace* departure = planner->GetDeparture();
    if (destination) {
        aDestination = destination->iPoint;
        aHasDestination = true;
    }
    if (departure && aMode != 3) {
        aDeparture = departure->iPoint;
        aHasDeparture = true;
    }
    const TPlanRequest& request = planner->Request();
    aViaCount = aMode == 3 ? 0 : std::min<int32_t>(request.iViaCount, 16);
    for (int32_t i = 0; i < aViaCount; ++i) iVias[i] = request.iVias[i].iPoint;
    aVias = iVias;
    return aHasDeparture || aHasDestination;
}

// If the allocation fails iPlaces is null, and StartMapDraw hands that null on to the render
// delegate as it is.
void CStatusGadget::CreatePlaces() { iPlaces = new (std::nothrow) TOverviewPlaces(*this); }

void CStatusGadget::DeletePlaces() {
    delete iPlaces;
    iPlaces = nullptr;
}

// ---- canvases and the map's identity --------------------------------------------------------------------

int32_t CStatusGadget::MakeMapCanvas(CCanvas*& aCanvas, CSprite*& aPixels, const TPoint& aSize) {
    if (!iCanvas) return 0;
    // The sprite owns the pixels and the canvas only draws into them. That is why the two are made
    // as a pair, and why DrawMap can copy the finished picture straight from the sprite.
    aPixels = CSprite::New(aSize, 1, 16);
    aCanvas = aPixels ? new CCanvas(iCanvas->Palette()) : nullptr;
    if (aCanvas && aCanvas->CreateWithBuffer(aSize, aPixels->Pixels(), 16)) {
        aPixels->Fill(220);
        return 1;
    }
    // Reached when either allocation or the canvas set-up fails. Both references go back to null,
    // so a caller can test the canvas pointer alone and never meets half a pair.
    delete aCanvas;
    aCanvas = nullptr;
    CSprite::Free(aPixels);
    aPixels = nullptr;
    return 0;
}

// The canvas goes first because it draws into the sprite's buffer. Both pointers are cleared, so
// freeing the same pair twice does no harm.
void CStatusGadget::FreeMapCanvas(CCanvas*& aCanvas, CSprite*& aPixels) {
    delete aCanvas;
    aCanvas = nullptr;
    CSprite::Free(aPixels);
    aPixels = nullptr;
}

void CStatusGadget::LayoutMapCanvases() {
    const THotspot& map = GetHotspot(KMap);
    // Both sides are rounded up to a multiple of 8: a box 317 wide gives (317 + 7) / 8 * 8 = 320,
    // and one of 320 stays 320. The canvas can thus be up to 7 pixels larger than the box, which
    // DrawMap has to clip.
    const TPoint size(((map.iRight - map.iLeft) + 7) / 8 * 8, ((map.iBottom - map.iTop) + 7) / 8 * 8);
    if (iMapCanvas && (iMapCanvas->Width() != size.x || iMapCanvas->Height() != size.y)) ReleaseCanvases();
    CheckMapChanged();
    // Runs for the first layout and again after a size change has released the old canvas. The new
    // canvas holds no map yet, so a fit and a fresh pass are both requested; an empty box gets no
    // canvas at all.
    if (!iMapCanvas && size.x > 0 && size.y > 0) {
        MakeMapCanvas(iMapCanvas, iMapPixels, size);
        iFitPending = 1;
        AbortMapDraw();
        iMapDirty = 1;
        iShowSnapshot = 0;
    }
    // The traffic snapshot is kept only for the size it was made for.
    if (iSnapshotCanvas && (iSnapshotCanvas->Width() != size.x || iSnapshotCanvas->Height() != size.y)) {
        FreeMapCanvas(iSnapshotCanvas, iSnapshotPixels);
        iSnapshotValid = 0;
        AbortMapDraw();
        iMapDirty = 1;
        iShowSnapshot = 0;
    }
}

void CStatusGadget::ReleaseCanvases() {
    iViewOptions.Reset();
    iViewport = TMapViewport();
    // The running pass was started on iMapCanvas and goes on drawing into it slice by slice, so it
    // has to be stopped before the canvas is freed below.
    AbortMapDraw();
    FreeMapCanvas(iMapCanvas, iMapPixels);
    FreeMapCanvas(iSnapshotCanvas, iSnapshotPixels);
    iSnapshotValid = 0;
}

// Compares the environment's map generation with the one last seen and returns 1 on a change. View
// options and viewport belong to the old map and are dropped, while the canvases stay, since their
// size depends only on the box.
int32_t CStatusGadget::CheckMapChanged() {
    const int32_t id = iEnvironment ? iEnvironment->MapGeneration() : 0;
    if (id == iMapId) return 0;
    iMapId = id;
    iViewOptions.Reset();
    iViewport = TMapViewport();
    AbortMapDraw();
    iMapDirty = 1;
    iShowSnapshot = 0;
    return 1;
}

// ---- the render pass ----------------------------------------------------------------------------------

void CStatusGadget::MarkMapDirty(int32_t aDirty, int32_t aShowSnapshot) {
    // Only a request for a new picture stops the running pass. Clearing the dirty mark lets a pass
    // go on to its end.
    if (aDirty && iMapDrawing) AbortMapDraw();
    iMapDirty = aDirty;
    iShowSnapshot = aShowSnapshot;
}

// The renderer is shared, so Abort is called only while this screen has a pass of its own running;
// otherwise it could stop somebody else's drawing. The flag is cleared even if the renderer is
// gone.
void CStatusGadget::AbortMapDraw() {
    if (iMapDrawing)
        if (CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr) renderer->Abort();
    iMapDrawing = 0;
}

// The flags must be set before StartMapDraw: iFitPending rules out keeping the present view, and
// iShowSnapshot has to be 0 or the refit there is skipped.
void CStatusGadget::RefitMap() {
    iFitPending = 1;
    AbortMapDraw();
    iMapDirty = 1;
    iShowSnapshot = 0;
    StartMapDraw(0);
}

void CStatusGadget::FitMapToView() {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map || !iMapCanvas) return;
    iViewport.Setup(map->MapBounds(), TRect(0, 0, iMapCanvas->Width(), iMapCanvas->Height()));
    TPoint home;
    map->GetDefaultPosition(&home);
    // A default position of (0, 0) counts as none, and the middle of the map is used instead.
    if (home == TPoint()) home = map->MapBounds().Center();
    SetScaleAndCentre(home, 100);
}

int32_t CStatusGadget::SetScaleAndCentre(const TPoint& aPoint, int32_t aScale) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map) return 0;
    const TRect extent = map->MapBounds();
    // The bounds are put in order first because std::clamp needs its lower limit to be no greater
    // than the upper one, and a map rectangle may have top above bottom. With top 500 and bottom
    // 100, a y of 700 becomes 500.
    TPoint centre(std::clamp(aPoint.x, std::min(extent.left, extent.right), std::max(extent.left, extent.right)),
                  std::clamp(aPoint.y, std::min(extent.top, extent.bottom), std::max(extent.top, extent.bottom)));
    if (!iViewport.SetScale(aScale, &centre)) return 0;
    // The layers depend on the scale, so they are chosen only after the viewport has accepted it.
    // When it refuses, the earlier choice of layers stays.
    iViewOptions.SelectLayersForScale(iViewport, *map);
    return 1;
}

// Works out what must be visible, decides whether the present view can stay, fills in the options
// and begins a pass. A result of 0 also covers the cases with nothing to draw, so iMapDrawing, not
// the result, tells whether a pass runs.
int32_t CStatusGadget::StartMapDraw(int32_t aOverlayOnly) {
    CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr;
    if (!renderer || !iMapCanvas || !iEnvironment->GetMapData()) return KErrNotReady;
    TMapViewOptions& o = iViewOptions;
    if (o.iViewId == -1) o.iViewId = KViewId;
    o.iRouteStyle = HasRoute() && iEnvironment->RouteSettings().RouteType() == KRouteWalking ? 1 : 0;
    if (!iViewport.IsSetUp()) FitMapToView();
    if (iPlanningMode == 2) return 0;
    TRect routeRect;
    const int32_t ready = IsRouteReady();
    if (!ready) {
        if (IsFeatureEnabled(KFeatureNoMapDuringPlanning)) return 0;
        CPlanningHandler* planner = Planner();
        const TRoutePlace* destination = planner ? planner->GetDestination() : nullptr;
        if (!destination) return 0;
        const TRoutePlace* departure = planner->GetDeparture();
        const TPoint to = destination->iPoint;
        if (departure && !IsFeatureEnabled(KFeatureDestinationOnly)) {
            const TPoint from = departure->iPoint;
            // The smallest upright box round both ends: from (100, 900) to (400, 200) gives left
            // 100, top 200, right 400, bottom 900. The loop below widens it for each via point.
            routeRect = TRect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                              std::max(from.y, to.y));
            CRouteBuilder* builder = iEnvironment->GetRouteBuilder();
            const TPlanRequest& request = builder ? builder->Request() : planner->Request();
            for (int32_t i = 0; i < request.iViaCount && request.iVias; ++i) {
                const TPoint v = request.iVias[i].iPoint;
                routeRect = TRect(std::min(routeRect.left, v.x), std::min(routeRect.top, v.y),
                                  std::max(routeRect.right, v.x), std::max(routeRect.bottom, v.y));
            }
            iFittedToDestinationOnly = 0;
        } else {
            // A single point has no extent to fit a scale to, so a square 200 units wide is put
            // round it: a destination at x 1000 gives 900 to 1100.
            routeRect = TRect(to.x - KDestinationMargin, to.y - KDestinationMargin, to.x + KDestinationMargin,
                              to.y + KDestinationMargin);
            iFittedToDestinationOnly = 1;
        }
    } else {
        if (!HasRoute()) return 0;
        GetRouteBounds(routeRect);
    }
    // What the canvas shows now.
    TPoint size;
    GetMapSize(size);
    TPoint a, b;
    iViewport.ScreenToWorld(a, TPoint(0, 0));
    iViewport.ScreenToWorld(b, size);
    // The two screen corners are sorted because world and screen coordinates need not grow in the
    // same direction. With both boxes upright, testing two opposite corners of the route box is
    // enough to show that it lies inside.
    const TRect visible(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    auto inside = [&](int32_t aX, int32_t aY) {
        return aX >= visible.left && aX <= visible.right && aY >= visible.top && aY <= visible.bottom;
    };
    const bool cornersIn = inside(routeRect.left, routeRect.top) && inside(routeRect.right, routeRect.bottom);
    // The view stays if no fit is pending and the whole box is visible. Outside planning the scale
    // must pass as well, so a route that fills too little of the map still leads to a new fit.
    const bool keep = !iFitPending && cornersIn &&
                      (iPlanningMode != 0 || iViewport.ScaleToFit(routeRect, KKeepMargin) >= iViewport.ScaleY());
    // Written only when the view is not kept. The panel layout's constant refit below therefore
    // uses the box of the last view that was not kept, even when the present one is.
    if (!keep) iMapWorldRect = routeRect;
    iRenderDelegate.SetPlaces(iPlaces);
    o.iShowOneWayArrows = 0;
    o.iShowPois = MapHighlightMode();
    o.iKeepCollectedPoints = 1;
    o.iShowFavourites = 0;
    // These modes are what RouteMarkers receives: 1 takes the route's ends, 2 the plan's places,
    // and 3 only the destination, chosen while no departure is set yet.
    if (IsFeatureEnabled(KFeatureNoMapDuringPlanning) || ready) o.iRouteMarkerMode = 1;
    else if (!IsFeatureEnabled(KFeatureBackgroundInstructions)) o.iRouteMarkerMode = 2;
    else {
        CPlanningHandler* planner = Planner();
        o.iRouteMarkerMode = planner && planner->GetDestination() && !planner->GetDeparture() ? 3 : 2;
    }
    o.iManoeuvreReference = -1;
    o.iRouteProgressIndex = -1;
    o.iRouteWindowRequest = 0;
    const CRoute* route = Route();
    o.iRouteGeneration = route ? route->GetGeneration() : -1;
    o.iAvoidDisplayMask = 1;
    o.iRoadList.Reset();
    o.iNight = 0;
    o.iAllAreaTextures = IsFeatureEnabled(KFeatureTextures);
    o.iPerspectiveSmoothing = IsFeatureEnabled(KFeatureRisenFootprints);
    o.iKeepTarget = aOverlayOnly;
    o.iResetPanPhase = 1;
    o.iCoarseRoadDetail = IsFeatureEnabled(KFeatureReducedLineDetail);
    o.iShowTraffic = 0;
    o.iShowRoute = ready;
    o.iPerspective = 0;
    o.iDrivingView = 0;
    // The day colours of the current scheme: the night setting is held off
    // for the call.
    if (CGameSettings* settings = GetSettings()) {
        // A reference into the settings, so the write below changes the stored word itself. It has
        // to be put back right after the scheme is applied, or the whole program would be left
        // with the night setting off.
        int32_t& night = (*settings)[KWordNight];
        const int32_t kept = night;
        night = 0;
        iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
        night = kept;
    }
    if ((IsFeatureEnabled(KFeaturePanelLayoutScreen) && iAlwaysRefit) || (!keep && !iShowSnapshot)) {
        if (!iViewport.IsSetUp()) FitMapToView();
        const int32_t margin = IsFeatureEnabled(KFeaturePanelLayoutScreen) ? KPanelFitMargin : KFitMargin;
        const int32_t scale = iViewport.ScaleToFit(iMapWorldRect, margin);
        if (scale > 0) SetScaleAndCentre(iMapWorldRect.Center(), scale);
    }
    int32_t result = 0;
    // A kept view may go on with the renderer's present state (last argument 1), provided this
    // screen has no pass running and the renderer is past its idle phase. Every other case stops
    // the pass and begins from the start.
    if (keep && !iMapDrawing && renderer->Phase() > CMapRenderer::KPhaseIdle) {
        result = renderer->BeginDraw(o, iViewport, *iMapCanvas, nullptr, &iRenderDelegate, 1);
    } else {
        AbortMapDraw();
        result = renderer->BeginDraw(o, iViewport, *iMapCanvas, nullptr, &iRenderDelegate, 0);
        iFitPending = 0;
    }
    // iMapDrawing is 0 on both ways to this point, so after a failed start ContinueMapDraw has
    // nothing to continue.
    if (result < 0) return result;
    iDrawProgress = 0;
    iMapDrawing = 1;
    return 0;
}

void CStatusGadget::ContinueMapDraw() {
    if (!iMapDrawing || !IsHotspotPresent(KMap)) return;
    CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr;
    if (!renderer) {
        iMapDrawing = 0;
        return;
    }
    // One call does one slice, and a zero result means the picture is complete. Only then are the
    // dirty mark and snapshot cleared, the renderer released with FinishDraw and the box redrawn.
    iMapDrawing = renderer->Draw(&iDrawPhase, &iDrawProgress, 0) ? 1 : 0;
    if (!iMapDrawing) {
        iMapDirty = 0;
        iShowSnapshot = 0;
        iInstructionsPending = 0;
        renderer->FinishDraw();
        RedrawHotspot(KMap);
    }
}

void CStatusGadget::DrawMap(const TRect& aRect) {
    // The picture of the last complete pass; while the first pass runs the
    // box shows the empty map colour.
    CCanvas* shown = iShowSnapshot && iSnapshotCanvas ? iSnapshotCanvas : iMapCanvas;
    // With no canvas at all both pointers are null and compare equal, so the snapshot's pixels are
    // chosen. They are null too, and the box gets the plain fill.
    CSprite* pixels = shown == iSnapshotCanvas ? iSnapshotPixels : iMapPixels;
    if (!pixels) {
        iCanvas->FillRect(aRect, 220, KFlatFill);
        return;
    }
    iCanvas->PushClip();
    // The sprite is up to 7 pixels wider and higher than the box, and without the clip it would
    // paint over what lies beside it.
    iCanvas->SetClip(aRect);
    iCanvas->DrawSprite(TPoint(aRect.left, aRect.top), pixels, 0);
    iCanvas->PopClip();
    // Traffic is left off while a pass runs and returns with the redraw that ContinueMapDraw asks
    // for at the end.
    if (!iMapDrawing) DrawTrafficOverMap(aRect);
    DrawVehicle(aRect);
}

int32_t CStatusGadget::DrawTrafficOverMap(const TRect& aRect) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CTrafficManager* traffic = iEnvironment ? iEnvironment->GetTrafficManager() : nullptr;
    if (!IsFeatureEnabled(KFeatureTrafficOnSummary) || !HasRoute() || !map || !traffic || !iViewport.IsSetUp()) {
        iTrafficOverlay.Clear();
        return 0;
    }
    iTrafficOverlay.SetSummaryFlags(1, 1);
    const TTrafficImageSource images = [this](int32_t aSet, int32_t aIndex) { return GetImage(aSet, aIndex); };
    return iTrafficOverlay.Draw(*map, images, traffic, nullptr, iViewport, TPoint(aRect.left, aRect.top), *iCanvas,
                                aRect);
}

void CStatusGadget::DrawVehicle(const TRect& aRect) {
    if (!iViewport.IsSetUp()) return;
    CGpsTracker* tracker = Tracker();
    if (!tracker) return;
    const int32_t valid = tracker->HasValidFix();
    if (valid) tracker->UpdateDisplayPosition(0);
    const TPoint world = valid ? tracker->GetDisplayPosition() : tracker->GetLastKnownPosition();
    // (0, 0) stands for a position that is not known, and no marker is drawn for it.
    if (world == TPoint()) return;
    TPoint at;
    iViewport.WorldToScreen(world, at);
    // WorldToScreen counts from the corner of the map canvas, so the box's own corner is added:
    // (40, 30) in a box at (10, 50) is drawn at (50, 80).
    at.x += aRect.left;
    at.y += aRect.top;
    const int32_t heading = valid ? tracker->GetHeading() : tracker->GetLastKnownHeading();
    // Both sides must reach 480 for the larger marker: an 800 by 480 screen gets size 18, one of
    // 480 by 272 gets 12.
    const int32_t big = iCanvas->Width() >= 480 && iCanvas->Height() >= 480;
    CRasterContext raster;
    if (!raster.Begin(iCanvas)) return;
    // The raster's limits include their last pixel while the box's right and bottom lie just
    // outside it, hence the minus one.
    raster.SetClipY(aRect.top, aRect.bottom - 1);
    raster.SetClipX(aRect.left, aRect.right - 1);
    raster.DrawLocationMarker(at, heading, ScaleByDetailLevel(iViewport), valid, big ? 18 : 12, KMarkerFill,
                              KMarkerOutline);
    raster.End();
}

// ---- the route-change sample ---------------------------------------------------------------------------

void CStatusGadget::RouteChangeSample() {
    const CRoute* route = Route();
    const bool hasRoute = route && route->NodeCount() > 1;
    const int32_t generation = hasRoute ? route->GetGeneration() : -1;
    if (hasRoute && generation != iLabelRouteGeneration) {
        // Noted before the checks below, so each new route generation is examined once, even when
        // no sample can be taken for it.
        iLabelRouteGeneration = generation;
        CEnvironmentPlanning* planning = iEnvironment ? iEnvironment->Planning() : nullptr;
        const TLastPlanSummary* previous = planning ? &planning->LastPlanSummary() : nullptr;
        const bool valid = previous && previous->iShown[0] != -1 && previous->iShown[1] != -1 &&
                           previous->iShown[2] != -1 && previous->iShown[3] != -1;
        CGpsTracker* tracker = Tracker();
        if (valid && tracker) {
            tracker->GetPosition(iRouteChangePosition);
            iRouteChangeTime = Now();
        }
    } else if (!hasRoute && iLabelRouteGeneration != -1) {
        // Forgetting the generation makes the next route count as new, whatever its number.
        iLabelRouteGeneration = -1;
    }
}

int32_t CStatusGadget::IsRouteChangeSampleCurrent() {
    if (iRouteChangeTime == 0) return 0;
    CGpsTracker* tracker = Tracker();
    // Starts at the sampled position, so without a tracker the distance is 0 and only the age of
    // the sample decides.
    TPoint here = iRouteChangePosition;
    if (tracker) tracker->GetPosition(here);
    // Held in 64 bits because the squares soon outgrow 32: a difference of 50000 already gives
    // 2500000000.
    const int64_t dx = here.x - iRouteChangePosition.x, dy = here.y - iRouteChangePosition.y;
    const bool moved = dx * dx + dy * dy >= KSampleSquaredDistance;
    if (Now() - iRouteChangeTime < KSampleMs && !moved) return 1;
    // An older sample goes once the vehicle has moved.
    if (moved) iRouteChangeTime = 0;
    return 0;
}
