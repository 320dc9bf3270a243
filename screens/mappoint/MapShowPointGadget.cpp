/*
 * Shows a location on a map and asks the user about it; the mode in the opener's record decides
 * the texts, roads, framing and answer. Start reads the record and tries a first render pass;
 * Update then steps the renderer and starts a pass that is still wanted. Commands change the
 * scale, the view, the open directions or the marked location and request a new pass through
 * RestartPass. Confirm writes the answer into the record, and Close restores the night colour
 * setting that Start cleared. The renderer may be taken by another view, so a pass is recognised
 * by its view id.
 */
#include "screens/mappoint/MapShowPointGadget.h"

#include "app/settings/GameSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/TextUtil.h"
#include "poi/corrections/MapCorrections.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

// Renderer phases from which a blink change may repaint the map area while a pass is still
// running; a perspective pass has to get further first.
constexpr int32_t KFlatPhase = 75;
constexpr int32_t KPerspectivePhase = 110;
constexpr int32_t KWordNightColours = 386;
constexpr int32_t KRoundaboutImages = 208;  // the turn pictures, with the roundabout at 18 and 19
constexpr int32_t KPerspectiveMinimum = 12;
constexpr int32_t KWordImages = 672;
constexpr int32_t KWordMapDetail = 671;
constexpr int32_t KFeatureTexture = 146;
constexpr int32_t KFeatureBuildings = 147;
constexpr int32_t KQueryGadget = 24;
constexpr int32_t KMarkedSearchRadius = 1500;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

}  // namespace

// ---- the pure rules ----------------------------------------------------------------------------

void ShowPointOrientation(int32_t aBearing, int32_t& aRotation, int32_t& aEastWest) {
    // The second modulo brings negative bearings into 0 to 359: -90 becomes 270.
    const int32_t b = ((aBearing % 360) + 360) % 360;
    // The street is measured against its nearer axis, which keeps the rotation within -45 to 45. A
    // bearing of 100 gives 10 with aEastWest 1, 200 gives 20 with 0, and 350 gives -10 with 0.
    if (b >= 45 && b <= 135) {
        aRotation = b - 90;
        aEastWest = 1;
    } else if (b >= 225 && b <= 315) {
        aRotation = b - 270;
        aEastWest = 1;
    } else if (b >= 136 && b <= 224) {
        aRotation = b - 180;
        aEastWest = 0;
    } else {
        aRotation = b <= 44 ? b : b - 360;
        aEastWest = 0;
    }
}

// ---- the screen ----------------------------------------------------------------------------------

CMapShowPoint::CMapShowPoint(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspots) {
    // Set from the start, so that the methods can use iParams without a null test.
    iParams = &iOwnRecord;
}

CMapShowPoint::~CMapShowPoint() {
    // The renderer was handed this canvas in BeginDraw, so its pass has to stop before the canvas
    // is deleted.
    AbortPass();
    delete iMapCanvas;
}

CData* CMapShowPoint::Map() { return iEnvironment ? iEnvironment->GetMapData() : nullptr; }
CMapRenderer* CMapShowPoint::Renderer() { return iEnvironment ? iEnvironment->MapRenderer() : nullptr; }

int32_t CMapShowPoint::IsLeftHandTrafficAt(const TPoint& aPoint) {
    CData* map = Map();
    return map && map->IsLeftHandTraffic(aPoint) ? 1 : 0;
}

// Returns the line's two direction bits as seen from the location's first node: 0, 0x08, 0x10 or
// 0x18, or -1 when there is no map or the location is not on a line.
int32_t CMapShowPoint::LineDirection() {
    const TLocation& l = iParams->iLocation;
    CData* map = Map();
    if (!map || !l.IsOnLine()) return -1;
    TLineRec line = l.iLine;
    uint32_t bits = map->GetLineFlags(line) & 0x18;
    // The field is seen from the node whose list holds the line.
    if (line.iFrom >= 0 && line.iFrom != l.iNode.iId && (bits == 0x08 || bits == 0x10)) bits ^= 0x18;
    return int32_t(bits);
}

// Tells whether travel from the first to the second node belongs to the top toggle. It reads
// iEastWest, so ComputeOrientation must have run for the current location. Equal x counts as top
// in an east-west view, equal y does not in the other.
int32_t CMapShowPoint::ForwardIsTop() const {
    const TLocation& l = iParams->iLocation;
    return iEastWest ? (l.iSecondNode.iX >= l.iNode.iX ? 1 : 0) : (l.iSecondNode.iY > l.iNode.iY ? 1 : 0);
}

void CMapShowPoint::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsMapShowPoint*>(aParameters) : &iOwnRecord;
    TParamsMapShowPoint& r = *iParams;
    r.iChanged = 0;
    if (CGameSettings* settings = GetSettings()) {
        // Kept for Close to put back. A second Start without a Close between would save the 0
        // written here and lose the user's value.
        iSavedNight = (*settings)[KWordNightColours];
        (*settings)[KWordNightColours] = 0;
    }
    // Both limits are set anew because SetUpViewport and FrameView only ever lower them.
    iMaxFlat = 768;
    iMaxPerspective = 352;
    iPerspective = 0;
    for (TShowPointArrow& a : iArrows) a = TShowPointArrow();
    iArrowCount = 0;
    iArrowsBuilt = 0;
    iSavedFlags.Reset();
    iWarning = 0;
    iFramed = 0;
    // These flags put the screen in its first-pass state: no finished image and a pass wanted.
    // ShowMarked below also reads iFramed and iImageReady to recognise its first call.
    iReuse = 1;
    iPassNeeded = 1;
    iImageReady = 0;
    iViewport = TMapViewport();
    iOptions.Reset();
    iStreet.Reset();
    iStreetBounds = TRect();
    iStreetRect = TRect();
    SetTitleColourScheme(3);
    int32_t message = -1, b1 = Text("StrFinished"), b2 = Text("StrBack"), b3 = -1;
    switch (r.iMode) {
        case EShowPointBlockStreet: message = Text("StrTitleBlockUnblock"); break;
        case EShowPointReverseStreet:
            message = Text("StrMenuReverseDir");
            b1 = Text("StrYes");
            b2 = Text("StrNo");
            break;
        case EShowPointMarked:
            message = Text("StrMapCorrections");
            b1 = Text("StrButtonPatchCorrect");
            b2 = Text("StrButtonPatchPostpone");
            b3 = Text("StrButtonPatchDelete");
            break;
        case EShowPointTurns: message = Text("StrChangeRestrictionsNew"); break;
        case EShowPointConfirmStreet:
            message = int32_t(r.iTitleTextId);
            b1 = Text("StrYes");
            b2 = Text("StrEdit");
            break;
        case EShowPointRoundabout2:
        case EShowPointRoundabout3:
            message = Text(r.iMode == EShowPointRoundabout2 ? "StrRbMenuCrossingToRoundabout2"
                                                            : "StrRbMenuCrossingToRoundabout3");
            b1 = Text("StrYes");
            b2 = Text("StrNo");
            break;
        case EShowPointCamera:
            message = Text("StrCamConfirmLocation");
            b1 = Text("StrYes");
            b2 = Text("StrNo");
            break;
        default: break;
    }
    SetMessageTextId(message);
    SetTitle(-1, b1, 0);
    SetExtraButtons(b2, b3);
    SetQuestionText();
    FillStreetList();
    if (r.iMode == EShowPointBlockStreet) InitialToggles();
    if (r.iMode == EShowPointMarked) {
        CMapCorrections* store = iEnvironment ? iEnvironment->MapCorrections() : nullptr;
        iMarkedCount = store ? store->MarkedLocationCount() : 0;
        // A negative index starts at the first location, one past the end at the last. The inner
        // max keeps the upper limit at 0 when the list is empty.
        iMarkedIndex = std::clamp(r.iMarkedIndex < 0 ? 0 : r.iMarkedIndex, 0, std::max(iMarkedCount - 1, 0));
        ShowMarked(iMarkedIndex);
    }
    Prepare();
    // If the map, renderer or canvas is not there yet, StartPass returns with iPassNeeded still
    // set and Update tries again.
    StartPass();
}

void CMapShowPoint::SetQuestionText() {
    TParamsMapShowPoint& r = *iParams;
    iQuestion.SetLength(0);
    int32_t id = -1;
    // The range test takes in whatever modes lie between the two names, so the order of the enum
    // matters here. Their question comes from the record; modes not handled in this chain get an
    // empty one.
    if (r.iMode == EShowPointReverseStreet) id = Text("StrStreetReverseDir");
    else if (r.iMode == EShowPointCamera) id = Text("StrCamLocationPrompt");
    else if (r.iMode >= EShowPointConfirmStreet && r.iMode <= EShowPointRoundabout3) id = int32_t(r.iQuestionTextId);
    if (id < 0) return;
    const char* text = GetText(id);
    if (!text) return;
    // This text has a place for the label of the edit button; the others are copied as they are.
    if (id == Text("StrReviewStreetInfo")) {
        const char* edit = GetText(Text("StrEdit"));
        FillText(Tptr(text), Tptr(edit ? edit : ""), iQuestion);
    } else {
        iQuestion.Copy(Tptr(text));
    }
}

void CMapShowPoint::Prepare() { Layout(); }

// Collects the roads to highlight and the rectangles FrameView chooses from: iStreetRect for the
// location's own line, iStreetBounds for the whole street or list. Without a map both stay empty,
// as Start left them.
void CMapShowPoint::FillStreetList() {
    TParamsMapShowPoint& r = *iParams;
    CData* map = Map();
    const TLocation& l = r.iLocation;
    if (!map) return;
    TRect lineBounds;
    const bool onLine = l.IsOnLine();
    if (onLine) {
        int16_t heading = 0;
        TNodeRec a = l.iNode, b = l.iSecondNode;
        if (map->GetLineHeadingAndBounds(a, b, &heading, &lineBounds) != KNoRoad) iStreetRect = lineBounds;
    }
    switch (r.iMode) {
        case EShowPointBlockStreet:
        case EShowPointReverseStreet:
            if (onLine && map->GetLocationStreetSegment(l, iStreet, &iStreetBounds) != 0) iStreet.Reset();
            // Only the location's own line: its shape bounds frame the view.
            if (onLine && iStreet.Count() == 0) iStreetBounds = iStreetRect;
            break;
        case EShowPointConfirmStreet:
            if (r.iRoads) {
                iStreet.Copy(*r.iRoads);
                // Empty bounds make FrameView pass over the list and use the line's rectangle or
                // the record's zoom.
                if (map->GetRoadListBounds(iStreetBounds, iStreet) != 0) iStreetBounds = TRect();
            }
            break;
        case EShowPointRoundabout3:
            // No bounds are taken here: this mode is framed by the record's area.
            if (r.iRoads) iStreet.Copy(*r.iRoads);
            break;
        default: break;
    }
}

void CMapShowPoint::InitialToggles() {
    // Translates the direction bits into the two toggles: 0 opens both, 0x08 only the one for
    // first-to-second travel, 0x10 only the opposite one. Anything else, 0x18 and -1 included,
    // leaves both closed. With 0x08 and the second node to the east in an east-west view, the top
    // one opens.
    const int32_t direction = LineDirection();
    ComputeOrientation();
    const int32_t forwardTop = ForwardIsTop();
    iTopOpen = iBottomOpen = 0;
    if (direction == 0) {
        iTopOpen = iBottomOpen = 1;
    } else if (direction == 0x08) {
        (forwardTop ? iTopOpen : iBottomOpen) = 1;
    } else if (direction == 0x10) {
        (forwardTop ? iBottomOpen : iTopOpen) = 1;
    }
    // Confirm compares against these, so toggling a direction twice counts as no change.
    iTopInitial = iTopOpen;
    iBottomInitial = iBottomOpen;
}

void CMapShowPoint::ComputeOrientation() {
    const TParamsMapShowPoint& r = *iParams;
    const TLocation& l = r.iLocation;
    // A heading in the record wins over the line's own bearing; -1 means none is given.
    if (r.iHeading != -1) {
        iRotation = r.iHeading;
        iEastWest = 0;
        return;
    }
    iEastWest = 1;
    iRotation = 0;
    CData* map = Map();
    if (!map || l.iKind == ELocationEmpty || !l.IsOnLine()) return;
    int16_t bearing = 0;
    TRect bounds;
    TNodeRec a = l.iNode, b = l.iSecondNode;
    if (map->GetLineHeadingAndBounds(a, b, &bearing, &bounds) == KNoRoad) return;
    // Taken again here because ShowMarked empties the rectangle when it moves to another location.
    iStreetRect = bounds;
    ShowPointOrientation(bearing, iRotation, iEastWest);
}

// ---- the viewport and the framing -------------------------------------------------------------------

void CMapShowPoint::SetUpViewport() {
    CData* map = Map();
    if (!map || !iMapCanvas) return;
    const TRect screen(0, 0, iMapCanvas->Width(), iMapCanvas->Height());
    // An unchanged canvas size keeps the viewport; a new size rebuilds it, and StartPass then
    // applies iScale again.
    if (iViewport.IsSetUp() && iViewport.ScreenRect() == screen) return;
    iViewport = TMapViewport();
    iViewport.SetZoomLevel(6);
    iViewport.SetMinimumScale(6);
    const TRect bounds = map->MapBounds();
    iViewport.Setup(bounds, screen);
    const TPoint centre((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    iViewport.SetScale(100, &centre);
    // The scale at which the whole map fits caps zooming out, so a small map cannot shrink far
    // below the screen.
    const int32_t whole = iViewport.ScaleToFit(bounds, 150);
    if (whole > 0) {
        iMaxFlat = std::min(iMaxFlat, whole);
        iMaxPerspective = std::min(iMaxPerspective, whole);
    }
}

// Chooses the first scale of a view; a larger value shows more of the map. In order of preference
// it fits the street's bounds, the record's area, the line's rectangle, and last the record's
// zoom, which marked locations and the first roundabout mode may replace.
void CMapShowPoint::FrameView() {
    TParamsMapShowPoint& r = *iParams;
    CData* map = Map();
    if (!map) return;
    const int32_t margin = iEastWest ? 125 : 175;
    const int32_t m = r.iMode;
    const bool streetList = iStreet.Count() > 0 || !iStreetBounds.IsEmpty();
    int32_t scale = 0;
    if ((m == 1 || m == 2 || m == 5) && streetList && !iStreetBounds.IsEmpty()) {
        scale = iViewport.ScaleToFit(iStreetBounds, margin);
    } else if ((m == 4 || m == 6 || m == 7) && iStreet.Count() > 0 && r.HasArea()) {
        // Widens the fitted scale by 2.5 to show the surroundings, within limits: a fit of 20
        // becomes 50, and 60 becomes 150 and is cut to 120. In mode 7 a fit of 10 gives 25, which
        // is raised to 32.
        scale = iViewport.ScaleToFit(r.iArea, 200) * 5 / 2;
        if (m == 7) scale = std::max(scale, 32);
        scale = std::min(scale, std::min(iMaxFlat, 120));
    } else if (!(iStreetRect.left == 0 && iStreetRect.top == 0 && iStreetRect.right == 0 &&
                 iStreetRect.bottom == 0)) {
        scale = iViewport.ScaleToFit(iStreetRect, margin);
    } else {
        scale = r.iZoom == -1 ? 8 : r.iZoom;
        if (m == EShowPointMarked) {
            TNodeRec node;
            // Fits the rectangle between the entered point and the nearest node, so that a marked
            // point away from the roads appears together with one. With no node in reach the zoom
            // chosen above stands.
            if (map->FindNearestNode(r.iLocation.iEntered, &node, KMarkedSearchRadius) > 0) {
                const TPoint p = r.iLocation.iEntered;
                TRect span(std::min(p.x, node.iX), std::min(p.y, node.iY), std::max(p.x, node.iX),
                           std::max(p.y, node.iY));
                const int32_t fit = iViewport.ScaleToFit(span, 250);
                if (fit > 0) scale = fit;
            }
        } else if (m == EShowPointRoundabout2 && r.HasArea()) {
            scale = FitRoundabout(iViewport.ScaleToFit(r.iArea, 200));
        }
    }
    const int32_t whole = iViewport.ScaleToFit(map->MapBounds(), 100);
    if (whole > 0) iMaxFlat = std::min(iMaxFlat, whole);
    // std::clamp needs a lower limit no greater than the upper one, which the inner max ensures on
    // a very small map.
    iScale = std::clamp(scale, iViewport.MinimumScale(), std::max(iMaxFlat, iViewport.MinimumScale()));
}

// Zooms out until the roundabout picture covers the area with 10 pixels to spare in each
// direction. With a cap of 120 the scale goes 20, 50, 120 and then stops, as the next step would
// not change it. It moves iViewport while measuring; StartPass sets the final scale and centre
// afterwards.
int32_t CMapShowPoint::FitRoundabout(int32_t aScale) {
    const TParamsMapShowPoint& r = *iParams;
    const CSprite* sprite = GetImage(KRoundaboutImages, IsLeftHandTrafficAt(r.iCentre) ? 19 : 18);
    if (!sprite || aScale <= 0) return aScale;
    const TPoint centre((r.iArea.left + r.iArea.right) / 2, (r.iArea.top + r.iArea.bottom) / 2);
    const int32_t cap = std::min(iMaxFlat, 120);
    int32_t scale = aScale;
    for (int32_t i = 0; i < 10; ++i) {
        iViewport.SetScale(scale, &centre);
        TPoint a, b;
        iViewport.WorldToScreen(TPoint(r.iArea.left, r.iArea.top), a);
        iViewport.WorldToScreen(TPoint(r.iArea.right, r.iArea.bottom), b);
        // Screen coordinates carry sub-pixel bits, which are shifted out before the comparison
        // with whole sprite pixels.
        const int32_t shift = iViewport.SubpixelShift();
        const int32_t w = std::abs((b.x - a.x) >> shift), h = std::abs((b.y - a.y) >> shift);
        if (sprite->Width() >= w + 10 && sprite->Height() >= h + 10) break;
        const int32_t next = std::min(scale * 5 / 2, cap);
        if (next == scale) break;
        scale = next;
    }
    return scale;
}

// ---- the render passes ----------------------------------------------------------------------------

void CMapShowPoint::AbortPass() {
    // The renderer is stopped only if it still carries this screen's view id; otherwise another
    // view has begun its own pass, which must not be cut off.
    if (!iDrawing) return;
    iDrawing = 0;
    CMapRenderer* renderer = Renderer();
    if (renderer && renderer->Options().iViewId == KViewId) renderer->Abort();
}

void CMapShowPoint::RestartPass(int32_t aReuse) {
    // A nonzero aReuse does not bring reuse back: after a zoom, a toggle that arrives before the
    // next pass still gets a full redraw.
    if (!aReuse) iReuse = 0;
    AbortPass();
    // Only requests the pass; the next Update starts it, so several changes in a row cost one
    // pass.
    iPassNeeded = 1;
    if (IsHotspotPresent(KMapArea)) HighlightHotspot(KMapArea);
}

void CMapShowPoint::StartPass() {
    TParamsMapShowPoint& r = *iParams;
    CData* map = Map();
    CMapRenderer* renderer = Renderer();
    if (!map || !renderer || !iMapCanvas) return;
    // Must come before FrameView, which reads the iEastWest and iStreetRect set here.
    ComputeOrientation();
    SetUpViewport();
    if (!iViewport.IsSetUp()) return;
    // Framed once per location, so that later passes keep the scale the user has zoomed to.
    if (!iFramed) {
        FrameView();
        iFramed = 1;
    }
    const TLocation& l = r.iLocation;
    const int32_t m = r.iMode;
    // The view centre by mode.
    TPoint centre = l.iEntered;
    if (m == 1 || m == 2) {
        const bool small = !iStreetBounds.IsEmpty() && iStreetBounds.right - iStreetBounds.left <= 50000 &&
                           iStreetBounds.bottom - iStreetBounds.top <= 50000;
        centre = l.iPoint;
        if (!small && !iStreetBounds.IsEmpty()) centre = l.iPoint;
    } else if (m == 5) {
        centre = l.iPoint;
    } else if (m == 4 || m == 6) {
        centre = r.HasArea() ? TPoint((r.iArea.left + r.iArea.right) / 2, (r.iArea.top + r.iArea.bottom) / 2)
                             : l.iPoint;
    }
    if ((m == 1 || m == 2 || m == 5) && iStreet.Count() > 0 && !iStreetBounds.IsEmpty())
        centre = TPoint((iStreetBounds.left + iStreetBounds.right) / 2, (iStreetBounds.top + iStreetBounds.bottom) / 2);
    // The view options of a plain map, then what the mode highlights.
    TMapViewOptions& o = iOptions;
    if (o.iViewId == -1) o.iViewId = KViewId;
    o.iViewId = KViewId;
    o.iDrivingView = 0;
    o.iShowRasterImages = SettingsWord(KWordImages);
    o.iShowPois = 0;
    o.iShowFavourites = 0;
    o.iShowTraffic = 0;
    o.iNight = 0;  // the map is always drawn in day colours here
    o.iShowLocationTexts = 1;
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    o.iRouteGeneration = route ? route->GetGeneration() : -1;
    o.iWaterTexture = IsFeatureEnabled(KFeatureTexture);
    o.iPerspectiveSmoothing = IsFeatureEnabled(KFeatureBuildings);
    o.iShowOneWayArrows = 1;
    o.iLocation = l;
    o.iRoadList.Reset();
    o.iHighlightFlags = 21;
    switch (m) {
        case EShowPointBlockStreet:
            o.iHighlightFlags = 21;
            if (iStreet.Count() > 1) o.iRoadList.Assign(iStreet);
            break;
        case EShowPointReverseStreet:
            o.iHighlightFlags = 517;
            if (iStreet.Count() > 0) o.iRoadList.Assign(iStreet);
            break;
        case EShowPointConfirmStreet: {
            bool own = false;
            // Looks for a road in the list that belongs to one of the location's two nodes; the
            // result picks the highlight flags.
            for (TRoadID id : iStreet) own = own || (RoadIdNode(id) == l.iNode.iId || RoadIdNode(id) == l.iSecondNode.iId);
            o.iHighlightFlags = own ? 21 : 1045;
            o.iRoadList.Assign(iStreet);
            o.iShowOneWayArrows = 0;
            break;
        }
        case EShowPointTurns:
            // Without arrows the flags set above the switch stay in force.
            if (iArrowCount > 0) {
                o.iHighlightFlags = 261;
                o.iRoadList.Assign(iStreet);
                o.iFirstDetail = 3;
                o.iShowPoints = SettingsWord(KWordMapDetail);
                o.iShowOneWayArrows = 0;
                o.iLocation.iTitle.SetLength(0);
            }
            break;
        case EShowPointRoundabout2:
        case EShowPointRoundabout3:
            o.iFirstDetail = 15;
            o.iShowPoints = SettingsWord(KWordMapDetail);
            o.iShowOneWayArrows = 0;
            o.iLocation.iTitle.SetLength(0);
            o.iHighlightFlags = m == EShowPointRoundabout2 ? 4 : 5;
            if (m == EShowPointRoundabout3) o.iRoadList.Assign(iStreet);
            break;
        default: o.iHighlightFlags = 21; break;
    }
    // Perspective: sub-pixel precision and a plane of 240 rows.
    if (iPerspective) {
        iViewport.SetSubpixelShift(3);
    } else {
        iViewport.SetSubpixelShift(0);
    }
    o.iPerspective = iPerspective;
    // The rotation is kept in whole degrees and passed on in hundredths: -10 becomes -1000.
    iViewport.SetRotation(iRotation * 100);
    const TRect b = map->MapBounds();
    // The limits are sorted first, because top may be the larger of the two and std::clamp needs
    // them in order.
    centre.x = std::clamp(centre.x, std::min(b.left, b.right), std::max(b.left, b.right));
    centre.y = std::clamp(centre.y, std::min(b.top, b.bottom), std::max(b.top, b.bottom));
    iViewport.SetScale(iScale, &centre);
    // Has to follow SetScale, since it chooses by the viewport's scale. The first detail level is
    // then set again, so that the mode's value holds whatever was chosen here.
    o.SelectLayersForScale(iViewport, *map);
    if (m == EShowPointTurns && iArrowCount > 0) o.iFirstDetail = 3;
    if (m == EShowPointRoundabout2 || m == EShowPointRoundabout3) o.iFirstDetail = 15;
    if (iEnvironment) iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
    AbortPass();
    // AbortPass stops this screen's pass only; this also ends one that another view has under way,
    // before BeginDraw takes the renderer over.
    if (renderer->Phase() <= CMapRenderer::KPhaseCompleting) renderer->Abort();
    if (iEnvironment) iDelegate.SetPlaces(iEnvironment->OverlayPlaces());
    // Reuse needs a finished image and no reset since the last pass. The direction toggles
    // qualify; zooming and changing the view do not.
    const bool reuse = (m == 1 || m == 2 || m == 4) && iReuse && iImageReady;
    const int32_t result = renderer->BeginDraw(o, iViewport, *iMapCanvas, nullptr, &iDelegate, reuse ? 2 : 0);
    iReuse = 1;
    iPassNeeded = 0;
    // iPassNeeded is already cleared, so a refused pass is not tried again until something calls
    // RestartPass.
    if (result < 0) return;
    iDrawing = 1;
    iPhase = renderer->Phase();
    iProgress = 0;
}

void CMapShowPoint::Update() {
    CTitledGadget::Update();
    CMapRenderer* renderer = Renderer();
    if (iPassNeeded && !iDrawing) StartPass();
    if (!iDrawing || !renderer) return;
    // Another view has taken the renderer over. Its pass must not be stepped from here, so this
    // one is given up and a fresh one requested for the next Update.
    if (renderer->Options().iViewId != KViewId) {
        iDrawing = 0;
        iPassNeeded = 1;
        return;
    }
    // One call per Update spreads the drawing over many updates; 0 means that the image is
    // complete.
    const int32_t more = renderer->Draw(&iPhase, &iProgress, 0);
    iPhase = renderer->Phase();
    if (!more) {
        iDrawing = 0;
        renderer->FinishDraw();
        iImageReady = 1;
        if (IsHotspotPresent(KMapArea)) HighlightHotspotsInRect(GetHotspot(KMapArea).Rect());
        return;
    }
    // A renderer was found, so iEnvironment cannot be null here.
    const TFlashMessage& blink = iEnvironment->FlashMessage();
    if (blink.iBlinkChanged && iPhase >= (iPerspective ? KPerspectivePhase : KFlatPhase) && IsHotspotPresent(KMapArea))
        HighlightHotspotsInRect(GetHotspot(KMapArea).Rect());
}

// ---- commands -------------------------------------------------------------------------------------

int32_t CMapShowPoint::HandleCommand(int32_t aCode) {
    TParamsMapShowPoint& r = *iParams;
    const int32_t m = r.iMode;
    switch (aCode) {
        case 8: case 15: case 16: case 27:
            r.iCancelled = 1;
            r.iChanged = 0;
            r.iMarkedIndex = -1;
            CloseScreen();
            return 1;
        case 9: case 14: case 51:
            if (m != 4 && m != 6 && m != 7) ToggleView();
            return 1;
        case 20: case 43: case 105: ZoomBy(1); return 1;
        case 21: case 45: case 111: ZoomBy(0); return 1;
        case 11: case 25:
            if (m == EShowPointMarked) ShowMarked(iMarkedCount - 1);
            return 1;
        case 12: case 24:
            if (m == EShowPointMarked) ShowMarked(0);
            return 1;
        case 22:
            if (m == EShowPointBlockStreet) {
                iBottomOpen = !iBottomOpen;
                HighlightHotspot(KBottomButton);
                RestartPass(1);
            } else if (m == EShowPointMarked && iMarkedCount > 0) {
                // Adding the count before the modulo keeps the index from going negative: from 0
                // of 5 it wraps to 4. The test for a count above 0 prevents a modulo by zero.
                ShowMarked((iMarkedIndex + iMarkedCount - 1) % iMarkedCount);
            }
            return 1;
        case 23:
            if (m == EShowPointBlockStreet) {
                iTopOpen = !iTopOpen;
                HighlightHotspot(KTopButton);
                RestartPass(1);
            } else if (m == EShowPointMarked && iMarkedCount > 0) {
                ShowMarked((iMarkedIndex + 1) % iMarkedCount);
            }
            return 1;
        case 13: case 17: case 19: Confirm(); return 1;
        case 100:
            if (m == EShowPointMarked) DeleteMarked();
            return 1;
        default:
            // Two runs of codes map to one run of hotspots: 106 to 110 give 25 to 29, and 113 to
            // 122 give 30 to 39. Code 111 between them zooms out.
            if (aCode >= 106 && aCode <= 110) {
                ToggleArrowOfHotspot(aCode - 81);
                return 1;
            }
            if (aCode >= 113 && aCode <= 122) {
                ToggleArrowOfHotspot(aCode - 83);
                return 1;
            }
            return 0;
    }
}

void CMapShowPoint::ZoomBy(int32_t aIn) {
    const int32_t minimum = iPerspective ? KPerspectiveMinimum : iViewport.MinimumScale();
    const int32_t maximum = iPerspective ? iMaxPerspective : iMaxFlat;
    int32_t scale = iScale;
    if (aIn) {
        if (scale <= minimum) {
            HighlightHotspot(KMapArea);
            return;
        }
        // In integers, 12 goes to 8 and then to 5, which a minimum of 6 raises to 6. Zooming out
        // takes 8 to 12 and 18. At a limit nothing is redrawn but the map area.
        scale = std::max(scale * 2 / 3, minimum);
    } else {
        if (scale >= maximum) {
            HighlightHotspot(KMapArea);
            return;
        }
        scale = std::min(scale * 3 / 2, maximum);
    }
    iScale = scale;
    RestartPass(0);
}

void CMapShowPoint::ToggleView() {
    iPerspective = !iPerspective;
    // The perspective view has its own, narrower limits, so a flat scale of 8 becomes 12.
    // Switching back leaves the scale as it is.
    if (iPerspective) iScale = std::min(std::max(iScale, KPerspectiveMinimum), iMaxPerspective);
    iImageReady = 0;
    RestartPass(0);
}

void CMapShowPoint::ShowMarked(int32_t aIndex) {
    if (iMarkedCount <= 0) return;
    const int32_t index = std::clamp(aIndex, 0, iMarkedCount - 1);
    const bool first = !iFramed && !iImageReady && !iDrawing;
    // Repeating the shown index does nothing, except on the first call, where Start has already
    // set iMarkedIndex to the index it asks for.
    if (!first && index == iMarkedIndex && iMarkedCount >= 1 && iParams->iLocation.iKind != ELocationEmpty) return;
    iMarkedIndex = index;
    CMapCorrections* store = iEnvironment ? iEnvironment->MapCorrections() : nullptr;
    TLocation location;
    if (!store || !store->LoadMarkedLocation(index, location)) location.Reset();
    iParams->iLocation = location;
    // The view is framed afresh on the new location.
    iFramed = 0;
    // A location that is not on a line would otherwise be framed by the rectangle of the one
    // before.
    iStreetRect = TRect();
    if (iCanvas) {
        Tbuf<128> text;
        const char* format = GetText(Text("StrFmtReviewMarkedLocation"));
        if (format) {
            // Shown to the user counting from 1: index 0 of 5 reads 1 and 5.
            FillText(Tptr(format), {index + 1, iMarkedCount}, text);
            SetMessageText(reinterpret_cast<const char*>(text.Ptr()));
        }
    }
    RestartPass(0);
}

void CMapShowPoint::DeleteMarked() {
    CMapCorrections* store = iEnvironment ? iEnvironment->MapCorrections() : nullptr;
    if (!store || iMarkedCount <= 0) return;
    store->RemoveMarkedLocation(iMarkedIndex);
    iMarkedCount = store->MarkedLocationCount();
    if (iMarkedCount > 0) {
        const int32_t index = std::min(iMarkedIndex, iMarkedCount - 1);
        // The index may be the same as before but now stands for another location; without the -1
        // ShowMarked would take it as already shown. Deleting index 4 of 5 goes on to 3.
        iMarkedIndex = -1;
        ShowMarked(index);
        FlashTextById(Text("StrMarkedLocationDeleted"), 1500);
        return;
    }
    iParams->iMarkedIndex = -1;
    iParams->iChanged = 0;
    // With nothing left to show, the opener is told the same as after a cancel.
    iParams->iCancelled = 1;
    CloseScreen();
    // Comes after CloseScreen, because Close clears the flash message.
    FlashTextById(Text("StrNoMoreMarkedLocations"), 1500);
}

void CMapShowPoint::Confirm() {
    TParamsMapShowPoint& r = *iParams;
    r.iCancelled = 0;
    switch (r.iMode) {
        case EShowPointBlockStreet: {
            const int32_t forwardTop = ForwardIsTop();
            // Turns top and bottom back into directions between the nodes, the reverse of
            // InitialToggles: with only the top open, the answer is first to second when forward
            // is at the top, second to first otherwise.
            if (iTopOpen && iBottomOpen) r.iResult = EShowPointBothWays;
            else if (!iTopOpen && !iBottomOpen) r.iResult = EShowPointClosed;
            else if (iTopOpen) r.iResult = forwardTop ? EShowPointFirstToSecond : EShowPointSecondToFirst;
            else r.iResult = forwardTop ? EShowPointSecondToFirst : EShowPointFirstToSecond;
            r.iChanged = (iTopOpen != iTopInitial || iBottomOpen != iBottomInitial) ? 1 : 0;
            CloseScreen();
            return;
        }
        case EShowPointReverseStreet:
            // Gives the opposite of the present direction: 0x10, which is second to first, becomes
            // first to second. Other values give second to first.
            r.iResult = LineDirection() == 0x10 ? EShowPointFirstToSecond : EShowPointSecondToFirst;
            r.iChanged = 1;
            CloseScreen();
            return;
        case EShowPointMarked:
            r.iMarkedIndex = iMarkedIndex;
            CloseScreen();
            return;
        case EShowPointTurns: {
            int32_t changed = 0;
            // Compares only the low byte of each turn's flags with the saved one, and stops at the
            // shorter of the two lists.
            for (int32_t i = 0; i < r.iTurns.Count() && i < iSavedFlags.Count(); ++i)
                if ((r.iTurns[i].iFlags & 0xFF) != (iSavedFlags[i] & 0xFF)) changed = 1;
            r.iChanged = changed;
            if (iWarning) {
                iQuery = TParamsQueryGadget();
                iQuery.Set(1, Text("StrWarnAllExitsBlockedOnOneWay"), Text("StrWARNING"), nullptr, nullptr);
                iQuery.iAffirmativeText = Text("StrYES");
                iQuery.iNegativeText = Text("StrNO");
                // The screen stays open while the question is asked. ChildResult finishes on an
                // affirmative answer; after any other the user can go on editing, and the next
                // Confirm works out iChanged again.
                OpenGadget(KQueryGadget, &iQuery, KWarningResult);
                return;
            }
            FinishTurns();
            return;
        }
        case EShowPointConfirmStreet:
        case EShowPointRoundabout2:
        case EShowPointRoundabout3:
            r.iChanged = 1;
            CloseScreen();
            return;
        default: CloseScreen(); return;
    }
}

void CMapShowPoint::FinishTurns() {
    iSavedFlags.Reset();
    // Unchanged turns are dropped from the record, so the opener finds an empty list.
    if (!iParams->iChanged) iParams->iTurns.Reset();
    CloseScreen();
}

void CMapShowPoint::ChildResult(int32_t aCode) {
    Layout();
    if (aCode != KWarningResult) return;
    if (iQuery.iAnswerAffirmative) FinishTurns();
}

void CMapShowPoint::CloseScreen() { Close(); }

void CMapShowPoint::Close() {
    if (iSavedNight >= 0) {
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordNightColours] = iSavedNight;
        // Marks the setting as restored, so that a second Close does not write it again.
        iSavedNight = -1;
    }
    ClearFlashMessage();
    iStreet.Reset();
    iSavedFlags.Reset();
    AbortPass();
    // The answer the opener reads, for host runs that describe their screens.
    if (iParams && IsDebugSettingSet("UserInterface", "DescribeScreens")) {
        const TLocation& l = iParams->iLocation;
        std::fprintf(stderr,
                     "map point answer: mode=%d cancelled=%d changed=%d result=%u marked=%d point=%d,%d "
                     "first=%d,%d second=%d,%d\n",
                     int(iParams->iMode), int(iParams->iCancelled), int(iParams->iChanged),
                     unsigned(iParams->iResult), int(iParams->iMarkedIndex), int(l.iPoint.x), int(l.iPoint.y),
                     int(l.iNode.iX), int(l.iNode.iY), int(l.iSecondNode.iX), int(l.iSecondNode.iY));
    }
    CTitledGadget::Close();
}

void AddMapShowPointScreenClasses() { AddScreenClass(CMapShowPoint::KGadgetNumber, &CMapShowPoint::New); }
