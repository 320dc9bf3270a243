/*
 * Shows either one traffic incident or a summary of the route's traffic, as text lines beside a
 * small map preview. Start checks the opener's record and picks the selection, RefreshSelection
 * reads it again from the installed source, and StartPreview begins a map drawing that Update
 * carries on step by step. Draw then refreshes the selection once more, builds the texts and lays
 * traffic over a copy of the finished map. The methods share iSelected (an incident's id, 0 for
 * none), iPosition, iCount and iIncident, which must change together. What the user decided goes
 * back to the opener in iParams->iResult.
 */
#include "screens/traffic/TrafficInfoGadget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "screens/traffic/TrafficScreensBridge.h"
#include "traffic/store/TrafficManager.h"
#include "ui/framework/GadgetController.h"

namespace {

// A plain pointer that is not deleted here. It is null until SetTrafficInfoSource is called, so
// its users test it first.
MTrafficInfoSource* gSource = nullptr;

constexpr int32_t KFeatureOnlineTraffic = 21;
constexpr int32_t KFeatureRdsTmc = 182;
constexpr int32_t KViewId = 123184;
constexpr uint32_t KVehicleFill = 0x30CFCC;
constexpr int32_t KMinTextContrast = 96;  // brightness steps between text and box
constexpr uint32_t KVehicleOutline = 0x218D8B;
constexpr int32_t KFitMargin = 125;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextAvoidIncident = 789;
constexpr int32_t KTextReplanForTraffic = 791;
constexpr int32_t KTextUpdateTraffic = 792;
constexpr int32_t KTextMinimiseDelays = 798;
constexpr int32_t KTextUnitMin = 72;
constexpr int32_t KTextDataNone = 913;      // StrTrafficDataNone
constexpr int32_t KTextDataUpdating = 937;  // StrTrafficDataUpdating
constexpr int32_t KTextDelay = 888;         // StrDelay
constexpr int32_t KTextLastUpdate = 898;
constexpr int32_t KTextIncidentGone = 897;
constexpr int32_t KFeatureHistoricDelays = 162;
constexpr int32_t KFeatureNoDelayLabel = 212;
// OpenDetailPage passes this code when it opens the browser and ChildResult recognises the
// browser's closing by it, so both must use the same value.
constexpr int32_t KDetailPageCode = 900001;

}  // namespace

void SetTrafficInfoSource(MTrafficInfoSource* aSource) { gSource = aSource; }
MTrafficInfoSource* TrafficInfoSource() { return gSource; }

CTrafficInfoGadget::CTrafficInfoGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspotCapacity) {
    iClassName = "CTrafficInfoGadget";
}

// Each canvas paints straight into its sprite's pixels, so the canvas goes first and the buffer
// under it second.
CTrafficInfoGadget::~CTrafficInfoGadget() {
    delete iMapCanvas;
    CSprite::Free(iMapPixels);
    delete iOverlayCanvas;
    CSprite::Free(iOverlayPixels);
}

// ---- the selection ---------------------------------------------------------------------------------

int32_t CTrafficInfoGadget::IsRouteSummary() const { return iParams && iParams->iMode == 2 && iSelected == 0; }

// Looks the selected incident up by id, because its index can shift when the store changes. The
// result is 0 when nothing can be shown, and Start and Draw then close the screen. In mode 2 a
// vanished incident leads back to the route summary; in mode 1 it leaves nothing to show.
int32_t CTrafficInfoGadget::RefreshSelection() {
    MTrafficInfoSource* source = TrafficInfoSource();
    const int32_t mode = Mode();
    iSomethingToShow = 0;
    if (!source || !source->IsStarted() || mode == 0) return 0;
    // Read anew on each refresh, since Step wraps around by this count and LayoutMapArea adds the
    // scroll buttons only when it is above zero.
    iCount = source->IncidentCount(mode);
    if (iSelected != 0) {
        const int32_t index = source->FindIncident(mode, iSelected);
        if (index < 0 || !source->Incident(mode, index, iIncident)) {
            // Gone from the store: the selection is dropped.
            iSelected = 0;
            iIncident = TTrafficIncidentInfo();
            FlashTextById(KTextIncidentGone, 1502);
        } else {
            // The position follows the id, so the "3/12" in the status line and the next Step
            // start from where the incident stands now.
            iPosition = index;
            // A source that answers at once (RDS-TMC) has the texts now.
            if (AskForDetails()) source->Incident(mode, index, iIncident);
        }
    }
    iSomethingToShow = mode == 2 || (iSelected != 0 && iCount > 0) ? 1 : 0;
    return iSomethingToShow;
}

// The texts of an incident come from its source on request (an RDS-TMC
// incident's from its events, an online one's from the service): asked once
// for each incident shown without them, forgotten once they are there.
int32_t CTrafficInfoGadget::AskForDetails() {
    // Once the texts are there the note of the request is cleared, so an incident that later loses
    // them is asked for again.
    if (iIncident.iHasTextPage) {
        iDetailsAsked = 0;
        return 0;
    }
    // RefreshSelection runs on each Draw; without this test each repaint would send another
    // request for the same incident.
    if (iSelected == iDetailsAsked) return 0;
    // Without a manager iDetailsAsked stays as it is, so the next refresh tries again.
    CTrafficManager* manager = GetTrafficManager();
    if (!manager) return 0;
    manager->RequestUpdate(uint32_t(iSelected));
    iDetailsAsked = iSelected;
    // A 1 tells RefreshSelection to read the incident a second time, in case the request was
    // answered on the spot.
    return 1;
}

// Moves through the incidents as a ring. With iCount 5, a step forward from position 4 gives 5 and
// wraps to 0, and a step back from 0 gives -1 and wraps to 4. With nothing selected, forward
// starts at 0 and back starts at 4.
void CTrafficInfoGadget::Step(int32_t aDirection) {
    MTrafficInfoSource* source = TrafficInfoSource();
    if (!source || iCount <= 0) return;
    const int32_t mode = Mode();
    int32_t position = iSelected == 0 ? (aDirection > 0 ? 0 : iCount - 1) : iPosition + aDirection;
    if (position < 0) position = iCount - 1;
    if (position >= iCount) position = 0;
    // Read into a local first, so that a failed read leaves selection, position and shown incident
    // as they were.
    TTrafficIncidentInfo info;
    if (!source->Incident(mode, position, info)) return;
    iPosition = position;
    iSelected = info.iId;
    iIncident = info;
    // The refresh asks for missing texts and updates the count before the preview and the layout
    // use them.
    RefreshSelection();
    StartPreview();
    Layout();
}

// ---- start, layout -------------------------------------------------------------------------------------

void CTrafficInfoGadget::Start(void* aParameters) {
    iParams = static_cast<TParamsTrafficInfo*>(aParameters);
    MTrafficInfoSource* source = TrafficInfoSource();
    // Mode 1 needs the id of an incident to begin with, while mode 2 needs none. The pointer is
    // tested first, since the later terms read through it.
    const bool usable = iParams && iParams->iMode != 0 && (iParams->iMode != 1 || iParams->iIncident != 0) && source &&
                        source->IsStarted();
    if (!usable) {
        Close();
        return;
    }
    // The opener reads 0 unless a command sets 1 (avoidance switched) or 2 (replan) later.
    iParams->iResult = 0;
    iSelected = 0;
    iDetailsAsked = 0;
    iPosition = 0;
    // Only mode 1 starts on an incident. In mode 2 iSelected stays 0, which IsRouteSummary takes
    // as the summary.
    if (iParams->iMode == 1) {
        const int32_t index = source->FindIncident(1, iParams->iIncident);
        if (index < 0) {
            Close();
            return;
        }
        iPosition = index;
        iSelected = iParams->iIncident;
        source->Incident(1, index, iIncident);
    }
    if (!RefreshSelection()) {
        Close();
        return;
    }
    // On the first start there is no map canvas yet, so this call returns at once and Layout
    // starts the preview after making the canvas. When the canvas already exists, this call draws
    // the new selection.
    StartPreview();
    Layout();
}

// The text must fit what command 14 does in the same state: update in mode 1, replan on the
// summary, avoid on an incident. In mode 1 a nonzero stored value of either traffic feature gives
// -1 in place of a text.
int32_t CTrafficInfoGadget::SecondButtonText() {
    if (Mode() == 1) {
        // The features as stored (a traffic source that is not running yet counts).
        CPNDFeatures& features = GetFeatures();
        return features.Value(KFeatureOnlineTraffic) || features.Value(KFeatureRdsTmc) ? -1 : KTextUpdateTraffic;
    }
    if (IsRouteSummary()) {
        const int32_t model = CPDDevice::Instance().ModelId();
        return model >= 3000 && model <= 3999 ? KTextReplanForTraffic : KTextMinimiseDelays;
    }
    return KTextAvoidIncident;
}

// The steps pass body on and cut their share from it, so their order fixes the screen:
// LayoutTextArea raises its bottom edge and LayoutMapArea takes what is left.
void CTrafficInfoGadget::Layout() {
    CTitledGadget::Layout();
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(SecondButtonText(), -1);
    if (!iCanvas) return;
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutButtons(body);
    // Added before the text band is cut off, so the background fill covers both the text and the
    // map.
    AddHotspot(KBody, body, 0);
    LayoutTextArea(body, SizeClass());
    LayoutMapArea(body);
    // The preview's canvas follows the map area's size.
    const THotspot& map = GetHotspot(KMapArea);
    const TPoint size(map.iRight - map.iLeft, map.iBottom - map.iTop);
    // A canvas of another size is thrown away here, and the null pointers make the next block
    // build a new one. With the size unchanged the finished picture is kept.
    if (iMapCanvas && (iMapCanvas->Width() != size.x || iMapCanvas->Height() != size.y)) {
        delete iMapCanvas;
        iMapCanvas = nullptr;
        CSprite::Free(iMapPixels);
        iMapPixels = nullptr;
    }
    if (!iMapCanvas && size.x > 0 && size.y > 0) {
        iMapPixels = CSprite::New(size, 1, 16);
        iMapCanvas = iMapPixels ? new CCanvas(iCanvas->Palette()) : nullptr;
        if (iMapCanvas && iMapCanvas->CreateWithBuffer(size, iMapPixels->Pixels(), 16)) {
            // The preview takes several updates to draw. Until then the map area shows this flat
            // colour, the same one DrawMapArea uses when there is no sprite.
            iMapPixels->Fill(220);
            StartPreview();
        }
    }
    Invalidate();
}

void CTrafficInfoGadget::LayoutButtons(TRect& aBody) { LayoutBottomButtons(aBody); }

// Takes a band off the bottom of aBody. At 320 by 240 with the fallback heights 14 and 11, the
// margin is 2 and there are 2 lines: the larger of 27 and 36, plus 4, gives 40 pixels. At 240 by
// 320 there are 3 lines and the band is 52.
void CTrafficInfoGadget::LayoutTextArea(TRect& aBody, int32_t /*aSizeClass*/) {
    const int32_t w = iCanvas ? iCanvas->Width() : 320, h = iCanvas ? iCanvas->Height() : 240;
    // Margin 1 applies below 177 pixels and at exactly 208, 2 when either side is under 480, and 4
    // otherwise: 480 by 272 gets 2, 800 by 480 gets 4.
    const int32_t m = w < 177 || w == 208 ? 1 : w < 480 || h < 480 ? 2 : 4;
    const int32_t lines = h > w ? 3 : 2;
    const CSpriteFont* first = GetFont(4);
    const CSpriteFont* second = GetFont(1);
    const int32_t a = first ? first->Height() : 14, b = second ? second->Height() : 11;
    const int32_t height = std::max(b + a + 2, b + (b + 1) * lines + 1) + 2 * m;
    // The full height is taken from the body before the band is shrunk, so the margins belong to
    // the band and the map does not run into them.
    TRect band(aBody.left, aBody.bottom - height, aBody.right, aBody.bottom);
    aBody.bottom = band.top;
    band.Shrink(m, m);
    AddHotspot(KTextArea, band, KHotspotTouchable);
}

void CTrafficInfoGadget::LayoutMapArea(TRect& aRect) {
    const int32_t w = iCanvas ? iCanvas->Width() : 320;
    const int32_t m = w < 177 ? 1 : 2;
    TRect map(aRect.left + m, aRect.top + m, aRect.right - m, aRect.bottom);
    // Both sides are rounded down to a multiple of 8 and the rest is shared out by centring: a 320
    // pixel screen with margin 2 has 316 left and uses 312.
    map = CentreRect(map, TPoint((map.right - map.left) / 8 * 8, (map.bottom - map.top) / 8 * 8));
    AddHotspot(KMapArea, map, 0);
    // Without incidents there is nothing to step through, so both buttons are left out. Users of
    // KPrevious and KNext must therefore test whether they are present, as DrawDelayLabel does for
    // their widths.
    if (iCount > 0) {
        const TPoint size = w >= 480 ? TPoint(40, 56) : TPoint(32, 48);
        AddHotspot(KPrevious, TRect(map.left + 2, map.bottom - 2 - size.y, map.left + 2 + size.x, map.bottom - 2),
                   KHotspotTouchable);
        AddHotspot(KNext, TRect(map.right - 2 - size.x, map.bottom - 2 - size.y, map.right - 2, map.bottom - 2),
                   KHotspotTouchable);
    }
}

// The rectangle into which StartPreview fits the shown area. Here it is the whole map area, so the
// fit rectangle starts at 0,0 and covers the canvas.
TRect CTrafficInfoGadget::GetMapViewRect() { return GetHotspot(KMapArea).Rect(); }

// ---- the map preview ----------------------------------------------------------------------------------

void CTrafficInfoGadget::StartPreview() {
    // Only begins the drawing; Update finishes it. It does nothing without renderer, map data or
    // canvas, so it may be called before the layout exists.
    CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!renderer || !map || !iMapCanvas) return;
    TRect area;
    const CRoute* route = iEnvironment->GetRoute();
    if (iSelected != 0) {
        // An incident without an extent gets a square of 200 map units around its point: 1000,2000
        // gives 900,1900 to 1100,2100.
        area = iIncident.iArea.IsEmpty() ? TRect(iIncident.iPoint.x - 100, iIncident.iPoint.y - 100,
                                                 iIncident.iPoint.x + 100, iIncident.iPoint.y + 100)
                                         : iIncident.iArea;
    } else if (route && route->NodeCount() > 1) {
        // Reached with more than one node, since a single point spans no area to scale to.
        area = route->RouteRect();
    } else {
        // With neither incident nor route, the middle of the map is shown: a fifth comes off each
        // side, so a width of 1000 leaves 600.
        area = map->MapBounds();
        const int32_t dx = (area.right - area.left) / 5, dy = (area.bottom - area.top) / 5;
        area = TRect(area.left + dx, area.top + dy, area.right - dx, area.bottom - dy);
    }
    const TRect view = GetMapViewRect();
    const TRect& whole = GetHotspot(KMapArea).Rect();
    // The viewport works in the canvas's own pixels, starting at 0,0. Whatever is drawn on the
    // screen from it must add the map area's corner, as DrawVehicleMarker does.
    iViewport.Setup(map->MapBounds(), TRect(0, 0, iMapCanvas->Width(), iMapCanvas->Height()));
    // The part of the canvas the area must fit: the view rectangle, in the
    // canvas's own coordinates.
    const TRect fit(view.left - whole.left, view.top - whole.top, view.right - whole.left, view.bottom - whole.top);
    const int32_t scale = iViewport.ScaleToFit(area, KFitMargin, &fit);
    // With no usable scale the viewport stays as Setup left it.
    if (scale > 0) {
        // The centre of the area goes to the centre of the fitted part.
        // Centred on the area, its centre stands at the canvas's centre c;
        // the view moves by c - want so that it stands at want.
        TPoint centre = area.Center();
        iViewport.SetScale(scale, &centre);
        const TPoint c(iMapCanvas->Width() / 2, iMapCanvas->Height() / 2);
        const TPoint want = fit.Center();
        TPoint shifted;
        // On a canvas 312 by 160, c is 156,80. If the fitted part has its centre at 156,100, the
        // world point at screen 156,60 becomes the new centre. That moves the picture down by 20,
        // and the area's centre lands at 100.
        iViewport.ScreenToWorld(shifted, TPoint(2 * c.x - want.x, 2 * c.y - want.y));
        iViewport.SetScale(scale, &shifted);
    }
    iViewOptions.iViewId = KViewId;
    iViewOptions.iShowRoute = route ? 1 : 0;
    // -1 stands for no route, and is also passed below for the progress and the manoeuvre that
    // this view does not have.
    iViewOptions.iRouteGeneration = route ? route->GetGeneration() : -1;
    iViewOptions.iRouteMarkerMode = 1;
    iViewOptions.iRouteProgressIndex = -1;
    iViewOptions.iManoeuvreReference = -1;
    iViewOptions.iAvoidDisplayMask = 1;
    iViewOptions.SelectLayersForScale(iViewport, *map);
    iRenderDelegate.SetPlaces(nullptr);
    // The renderer belongs to the environment, so a drawing still under way, this preview's
    // earlier one included, is stopped before a new one begins.
    renderer->Abort();
    if (renderer->BeginDraw(iViewOptions, iViewport, *iMapCanvas, nullptr, &iRenderDelegate, 0) >= 0) iPreviewDrawing = 1;
}

// Advances the preview by one renderer step per call, which keeps the screen responsive while the
// map is drawn.
void CTrafficInfoGadget::Update() {
    CTitledGadget::Update();
    if (!iPreviewDrawing) return;
    CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr;
    // If the renderer has gone, the flag is dropped so that later updates do no work.
    if (!renderer) {
        iPreviewDrawing = 0;
        return;
    }
    int32_t phase = 0, progress = 0;
    // A result of 0 means the map is complete. FinishDraw then ends the job, and the map area has
    // to be marked, because DrawMapArea paints nothing unless its hotspot is flagged for redraw.
    if (!renderer->Draw(&phase, &progress, 0)) {
        renderer->FinishDraw();
        iPreviewDrawing = 0;
        HighlightHotspot(KMapArea);
        Invalidate();
    }
}

// ---- texts --------------------------------------------------------------------------------------------

void CTrafficInfoGadget::DelayText(Tdes& aOut, int32_t aSeconds) {
    aOut.SetLength(0);
    // Rounds to the nearest minute, but a real delay under half a minute still counts as 1. So 20
    // seconds gives 1, 89 gives 1, 90 gives 2, and 0 gives 0, which leaves the text empty.
    const int32_t minutes = aSeconds > 0 && aSeconds < 30 ? 1 : (aSeconds + 30) / 60;
    if (minutes <= 0) return;
    if (minutes < 60) {
        FillText(Tptr("%d %s"), {minutes, Tptr(GetText(KTextUnitMin))}, aOut);
        return;
    }
    const int32_t width = iCanvas ? iCanvas->Width() : 320;
    // The rounded minutes are turned back into seconds, so 75 minutes goes in as 4500. A delay of
    // 3570 seconds already rounds to 60 minutes and takes this path.
    FormatTimeValue(aOut, minutes * 60, width >= 160 ? 5 : 4);
}

void CTrafficInfoGadget::FillRouteTrafficTexts() {
    iDistanceText.SetLength(0);
    iDelayText.SetLength(0);
    iTypeText.SetLength(0);
    iLocationText.SetLength(0);
    for (Tbuf<256>& line : iLines) line.SetLength(0);
    MTrafficInfoSource* source = TrafficInfoSource();
    if (!source) return;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    const int32_t remaining = tracker && tracker->IsOnRoute() ? 0 : route ? route->GetTotalLength() : 0;
    if (remaining > 0) FormatDistance(iDistanceText, remaining, 2, nullptr);
    int32_t traffic = 0, historic = 0;
    source->GetRouteDelay(traffic, historic);
    DelayText(iDelayText, (traffic + historic) * 60);
    Tbuf<128> status;
    source->StatusText(status);
    if (source->IsReceiving()) {
        iLines[1].CopyZ(GetText(KTextLastUpdate));
        iLines[1].AppendChar(' ');
        iLines[1].Append(status);
    } else {
        iLines[1].Copy(status);
    }
    // iLines[1] serves as a scratch buffer: its status text survives only when distance or delay
    // is missing, and then moves to iLines[0].
    if (iDistanceText.Length() && iDelayText.Length()) {
        FillText(Tptr(GetText(KTextDelay)), {iDelayText, iDistanceText}, iLines[0]);
    } else {
        iLines[0].Copy(iLines[1]);
    }
    // The route summary's second description line stays empty here.
    iLines[1].SetLength(0);
}

void CTrafficInfoGadget::FillIncidentTexts() {
    iDistanceText.SetLength(0);
    iDelayText.SetLength(0);
    iTypeText.SetLength(0);
    iLocationText.SetLength(0);
    for (Tbuf<256>& line : iLines) line.SetLength(0);
    if (iSelected == 0) {
        MTrafficInfoSource* source = TrafficInfoSource();
        iLines[0].CopyZ(GetText(source && source->IsProviderDataOld() ? KTextDataUpdating : KTextDataNone));
        return;
    }
    if (iIncident.iLength > 0) FormatDistance(iDistanceText, iIncident.iLength, 2, nullptr);
    DelayText(iDelayText, iIncident.iDelay);
    // The road number is preferred, and the name steps in when there is no number.
    const Tdes& primary = iIncident.iRoadNumber.Length() ? static_cast<const Tdes&>(iIncident.iRoadNumber)
                                                         : static_cast<const Tdes&>(iIncident.iRoadName);
    iLocationText.Copy(primary.Length() ? primary : static_cast<const Tdes&>(iIncident.iRoadName));
    iTypeText.Copy(iIncident.iDescription);
    iLines[0].Copy(iIncident.iReason);
    if (iIncident.iFrom.Length() && iIncident.iTo.Length()) {
        FillText(Tptr("%s - %s"), {iIncident.iFrom, iIncident.iTo}, iLines[1]);
    } else {
        // With one end missing the other stands alone, without the dash.
        iLines[1].Copy(iIncident.iFrom.Length() ? iIncident.iFrom : iIncident.iTo);
    }
}

// Serves the route summary as well, since DrawTextBox chooses between the two by IsRouteSummary.
void CTrafficInfoGadget::ShowIncidentTexts() { DrawTextBox(); }

void CTrafficInfoGadget::UpdateMessageText() {
    Tbuf<512> message;
    StatusLine(message);
    // Only an incident picked from the route's list gets the distance and time added. The summary
    // and mode 1 keep the plain status line.
    if (IsRouteSummary() == 0 && Mode() == 2 && iSelected != 0) {
        // How far and how long to the incident, without a trailing ':'.
        Tbuf<32> distance, time;
        FormatDistance(distance, iIncident.iDistance, 1, nullptr);
        FormatTimeValue(time, iIncidentTime / 100, 2);
        Tbuf<256> where;
        FillText(Tptr(GetText(StringNumberOfName("StrIncidentDistance"))), {distance, time}, where);
        if (where.Length() && where.CharAt(where.Length() - 1) == ':') where.SetLength(where.Length() - 1);
        message.Append(where);
    }
    char utf8[1100] = {};
    message.ToUtf8(utf8, sizeof utf8);
    SetMessageText(utf8);
}

// ---- drawing ------------------------------------------------------------------------------------------

void CTrafficInfoGadget::DrawBackground() {
    // Leaves the old background standing unless the body is flagged for redraw.
    if (!HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) return;
    const TRect body = GetHotspot(KBody).Rect();
    iCanvas->FillRect(body, IsRouteSummary() ? MakeColour(224, 224, 255) : MakeColour(240, 240, 240), KFlatFill);
    // The fill has wiped out whatever lay inside the body, so the hotspots there are marked and
    // the later drawing steps paint them again. This is why the background comes first in Draw.
    HighlightHotspotsInRect(body);
}

void CTrafficInfoGadget::DrawScrollButtons() {
    for (int32_t index : {int32_t(KPrevious), int32_t(KNext)}) {
        if (!IsHotspotPresent(index)) continue;
        DrawButtonFrame(GetHotspot(index).Rect(), MakeColour(204, 204, 204), PressedHotspot() == index, 0);
        DrawTextFitted(GetHotspot(index).Rect(), Tptr(GetText(index == KPrevious ? 14 : 13)), ButtonFontSize(), 0);
    }
}

void CTrafficInfoGadget::DrawMapArea() {
    if (!HotspotHasFlags(KMapArea, KHotspotPresent | KHotspotRedraw)) return;
    const TRect area = GetHotspot(KMapArea).Rect();
    if (iMapPixels) {
        iCanvas->PushClip();
        iCanvas->SetClip(area);
        // Runs before the sprite is chosen, because it creates or refreshes iOverlayPixels. If
        // that fails, the pointer is null and the bare map is shown.
        DrawTrafficOverlays(area);
        iCanvas->DrawSprite(TPoint(area.left, area.top), iOverlayPixels ? iOverlayPixels : iMapPixels, 0);
        iCanvas->PopClip();
        // Drawn on the screen rather than into the preview, after the clip is popped, so the
        // marker sets clip limits of its own.
        DrawVehicleMarker(area);
    } else {
        iCanvas->FillRect(area, 220, KFlatFill);
    }
    iCanvas->DrawRect(area, 220, 0);
    // The buttons lie on the map's bottom corners, so they come last; the sprite would cover them
    // otherwise.
    DrawScrollButtons();
}

void CTrafficInfoGadget::DrawVehicleMarker(const TRect& aArea) {
    // Stays at -1,-1 through each early return, so a real point means that the marker was drawn.
    iVehiclePoint = TPoint(-1, -1);
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (!tracker || !iViewport.IsSetUp()) return;
    const bool fix = tracker->HasValidFix() != 0;
    // The last known position is the fallback and is overwritten only when there is a fix. The
    // heading is chosen the same way further down.
    TPoint position = tracker->GetLastKnownPosition();
    if (fix) tracker->GetPosition(position);
    // A point equal to the default one counts as no known position, and no marker is drawn.
    if (position == TPoint()) return;
    TPoint at;
    iViewport.WorldToScreen(position, at);
    // From canvas to screen coordinates: a position at 100,50 in a map area starting at 4,24 is
    // drawn at 104,74.
    at += TPoint(aArea.left, aArea.top);
    CRasterContext raster;
    if (!raster.Begin(iCanvas, iCanvas->Width(), iCanvas->Height())) return;
    // The raster's limits name the last pixel drawn, while the rectangle's right and bottom lie
    // one past it, hence the -1.
    raster.SetClipY(aArea.top, aArea.bottom - 1);
    raster.SetClipX(aArea.left, aArea.right - 1);
    const int32_t size = iCanvas->Width() >= 480 && iCanvas->Height() >= 480 ? 18 : 12;
    const int32_t heading = fix ? tracker->GetHeading() : tracker->GetLastKnownHeading();
    raster.DrawLocationMarker(at, heading, ScaleByDetailLevel(iViewport), fix ? 1 : 0, size, KVehicleFill,
                              KVehicleOutline);
    raster.End();
    iVehiclePoint = at;
}

void CTrafficInfoGadget::Draw() {
    // The store may have changed since the last paint, so the selection is checked before anything
    // is drawn from it. Without a canvas the screen just waits; with one and nothing to show it
    // closes.
    if (!iCanvas || !RefreshSelection()) {
        if (iCanvas) Close();
        return;
    }
    DrawBackground();
    ShowIncidentTexts();
    UpdateMessageText();
    DrawMapArea();
    DrawPanels();
    DrawButtonBand();
    CTitledGadget::Draw();
    // Must stay last: the steps above decide by the redraw flags what to paint, and clearing them
    // earlier would make those steps skip their parts.
    ClearHotspotHighlights();
}

// ---- commands and touches -----------------------------------------------------------------------------

int32_t CTrafficInfoGadget::HandleCommand(int32_t aCode) {
    // Done before the switch, so the cases see the adjusted key.
    AdjustKeyForHandedness(aCode);
    MTrafficInfoSource* source = TrafficInfoSource();
    switch (aCode) {
        case 20: case KCommandPrevious: Step(-1); return 1;
        case 21: case KCommandNext: Step(1); return 1;
        case 11: case 25:
            // The selection dropped, then the one before: the last one.
            iSelected = 0;
            Step(-1);
            return 1;
        case 12: case 24: case 32:
            // Back to the beginning, which depends on the mode: the first incident in mode 1, the
            // route summary in mode 2.
            iSelected = 0;
            iPosition = 0;
            if (Mode() == 1) Step(1);
            else {
                RefreshSelection();
                StartPreview();
                Layout();
            }
            return 1;
        case KCommandDetail: OpenDetailPage(); return 1;
        case 65: case KCommandAvoid:
            // Switches the incident between avoided and not avoided, and tells the opener with
            // result 1. With nothing selected the screen still closes and the result stays as it
            // was.
            if (iSelected != 0 && source) {
                source->SetIncidentAvoided(iSelected, iIncident.iAvoided ? 0 : 1);
                if (iParams) iParams->iResult = 1;
            }
            Close();
            return 1;
        case 14:
            // One key with three meanings, matching the texts from SecondButtonText. On an
            // incident it is handed on as 65, so the avoid logic stands in one place.
            if (Mode() == 1) {
                if (CTrafficManager* manager = GetTrafficManager()) manager->ProviderQuery12(2);
                Layout();
            } else if (IsRouteSummary()) {
                if (iParams) iParams->iResult = 2;
                Close();
            } else {
                HandleCommand(65);
            }
            return 1;
        case 82: case KCommandReplan:
            // Result 2 asks the opener to replan; no replanning is done here.
            if (iParams) iParams->iResult = 2;
            Close();
            return 1;
        // Leaves iResult untouched, so the opener finds 0 after a plain close.
        case 6: case 8: case 15: case KCommandFinished: Close(); return 1;
        default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t CTrafficInfoGadget::PointerUp(const TPoint& aPoint) {
    // The base class handles the release first and its answer is returned unchanged. The hotspot
    // is then looked up separately from the point to find the command.
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    switch (FindHotspotAt(aPoint, KHotspotTouchable)) {
        case 6: case 17: HandleCommand(KCommandFinished); break;
        case 12: HandleCommand(KCommandDetail); break;
        case KPrevious: HandleCommand(KCommandPrevious); break;
        case KNext: HandleCommand(KCommandNext); break;
        case 7: case 14: HandleCommand(IsRouteSummary() ? KCommandReplan : KCommandAvoid); break;
        default: break;
    }
    return released;
}

void CTrafficInfoGadget::ChildResult(int32_t aCode) {
    // The browser was given a pointer into iDetailUtf8, so the page may be emptied only now that
    // it has closed.
    if (aCode == KDetailPageCode) {
        iDetailHtml.SetLength(0);
        iDetailUtf8[0] = 0;
        Invalidate();
    }
}

void CTrafficInfoGadget::Close() {
    // The provider drops the details it was asked for.
    if (!IsRouteSummary()) {
        if (CTrafficManager* manager = GetTrafficManager()) manager->ProviderCall7();
    }
    // A running preview draws into iMapCanvas, which the destructor deletes, so the renderer has
    // to let go of it here.
    if (iPreviewDrawing) {
        if (CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr) renderer->Abort();
        iPreviewDrawing = 0;
    }
    // Close can be called from Start or Draw as well as by a command, so the base class is asked
    // to close only when this gadget is the one on top.
    if (iController && iController->CurrentGadget() == this) CTitledGadget::Close();
}

// ---- the screen's own texts ---------------------------------------------------------------------

namespace {

int32_t TextNumber(const char* aName) { return StringNumberOfName(aName); }

bool SameIgnoringCase(const Tdes& aA, const Tdes& aB) { return CompareFolded(aA, aB) == 0; }

// An exact comparison, case included, used to recognise one of the screen's own texts among the
// lines.
bool SameText(const Tdes& aA, const Tdes& aB) {
    if (aA.Length() != aB.Length()) return false;
    for (int32_t k = 0; k < aA.Length(); ++k)
        if (aA.CharAt(k) != aB.CharAt(k)) return false;
    return true;
}

void Join(const Tdes& aA, const Tdes& aB, Tdes& aOut) { FillText(Tptr("%s - %s"), {aA, aB}, aOut); }

}  // namespace

// Must agree with the line count in LayoutTextArea, which reserves the band's height: 3 lines on
// an upright screen, 2 otherwise.
int32_t CTrafficInfoGadget::TextLines() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 320, h = iCanvas ? iCanvas->Height() : 240;
    return h > w ? 3 : 2;
}

void CTrafficInfoGadget::LengthAndDelayTexts() {
    const int32_t width = iCanvas ? iCanvas->Width() : 320;
    iDistanceText.SetLength(0);
    if (iIncident.iLength > 0) FormatDistance(iDistanceText, iIncident.iLength, width < 160 ? 0 : 2, nullptr);
    DelayText(iDelayText, iIncident.iDelay);
}

// The buffers are members and keep the last build's words, and some lines are only appended to or
// skipped, so each build starts by emptying them.
void CTrafficInfoGadget::ClearTexts() {
    iDistanceText.SetLength(0);
    iDelayText.SetLength(0);
    for (Tbuf<128>& line : iInfoLines) line.SetLength(0);
    iDescription.SetLength(0);
    iLocationLine.SetLength(0);
}

// Chooses one of two layouts and stores it in iLayout for DrawTextBox. Layout 1 applies when a
// length or a delay is known, and keeps lines[1] for the state text. Layout 2 has neither and
// starts its details at lines[1].
int32_t CTrafficInfoGadget::BuildIncidentTexts() {
    ClearTexts();
    MTrafficInfoSource* source = TrafficInfoSource();
    const Tptr state(GetText(TextNumber(source && source->IsProviderDataOld() ? "StrTrafficDataUpdating"
                                                                                : "StrTrafficDataNone")));
    if (iSelected == 0) {
        iInfoLines[0].Copy(state);
        return iLayout = 2;
    }
    LengthAndDelayTexts();
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // Decided by the centre of the map, not by the incident's place. On such a map the road name
    // leads and the number is second; elsewhere it is the other way round.
    const bool taiwan = map && map->IsInTaiwan(map->MapBounds().Center());
    const Tdes& primary = taiwan ? static_cast<const Tdes&>(iIncident.iRoadName) : iIncident.iRoadNumber;
    const Tdes& secondary = taiwan ? static_cast<const Tdes&>(iIncident.iRoadNumber) : iIncident.iRoadName;
    iInfoLines[0].Copy(primary);
    // The first line takes the preferred form even when it is empty, while the location line falls
    // back to the other.
    iLocationLine.Copy(primary.Length() ? primary : secondary);
    iLayout = iDistanceText.Length() || iDelayText.Length() ? 1 : 2;
    Tbuf<128>* lines = iInfoLines;
    // The details have not arrived yet, so the state text stands in for them. The layout is
    // already set, so DrawTextBox can work with this early return.
    if (!iIncident.iHasTextPage) {
        if (iLayout == 1) {
            lines[1].Copy(state);
        } else {
            if (lines[0].Length()) lines[0].Append(Tptr(" - "));
            lines[0].Append(state);
        }
        return iLayout;
    }
    const Tdes& d = iIncident.iDescription;
    const Tdes& r = iIncident.iReason;
    const Tdes& f = iIncident.iFrom;
    const bool hasR = r.Length() > 0, hasF = f.Length() > 0;
    // An end that equals the start, ignoring case, counts as missing; otherwise the line would
    // read like "Lyon - LYON".
    const bool hasT = iIncident.iTo.Length() > 0 && !SameIgnoringCase(iIncident.iTo, f);
    const Tdes& t = iIncident.iTo;
    if (iLayout == 1) {
        iDescription.Copy(d);
        // A description that only says there is no data adds nothing here and is dropped.
        if (SameText(iDescription, Tptr(GetText(TextNumber("StrTrafficDataNone"))))) iDescription.SetLength(0);
    } else {
        if (lines[0].Length()) lines[0].Append(Tptr(" - "));
        iDescription.Copy(d);
    }
    const bool three = TextLines() == 3;
    // The lines after the first: third and fourth in layout 1, second to
    // fourth in layout 2.
    Tbuf<128>* out = iLayout == 1 ? &lines[2] : &lines[1];
    if (hasR && hasF && hasT) {
        out[0].Copy(r);
        // Three lines hold reason, start and end separately. With only two, start and end are
        // joined: reason in lines[1], "start - end" in lines[2].
        if (iLayout == 2 && three) {
            out[1].Copy(f);
            out[2].Copy(t);
        } else {
            Join(f, t, out[1]);
        }
    } else if (hasF && hasT) {
        // Layout 2 has room for both ends in lines[1] and lines[2]. Layout 1 begins at lines[2],
        // so on a two-line screen the ends must share that one line.
        if (iLayout == 2 || three) {
            out[0].Copy(f);
            out[1].Copy(t);
        } else {
            Join(f, t, out[0]);
        }
    } else {
        // Start and end cannot both be present here, so at most two lines are filled. In layout 1
        // that reaches lines[3] and no further.
        int32_t k = 0;
        if (hasR) out[k++].Copy(r);
        if (hasF) out[k++].Copy(f);
        if (hasT) out[k++].Copy(t);
    }
    return iLayout;
}

void CTrafficInfoGadget::BuildSummaryTexts() {
    ClearTexts();
    MTrafficInfoSource* source = TrafficInfoSource();
    if (!source) return;
    const int32_t width = iCanvas ? iCanvas->Width() : 320;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    int32_t remaining = 0;
    // On the route, the distance still to drive; off it, the length of the whole route.
    if (tracker && tracker->IsOnRoute()) remaining = tracker->GetDistanceToDestination();
    else if (route) remaining = route->GetTotalLength();
    if (remaining > 0) FormatDistance(iDistanceText, remaining, width < 160 ? 0 : 2, nullptr);
    int32_t t = 0, h = 0;
    source->GetRouteDelay(t, h);
    // DelayText takes seconds, so the minutes are multiplied by 60: a traffic delay of 10 and a
    // historic one of 5 go in as 900 and come out as 15 minutes.
    DelayText(iDelayText, (t + h) * 60);
    const auto text = [this](const char* aName) { return Tptr(GetText(TextNumber(aName))); };
    if (IsFeatureEnabled(KFeatureHistoricDelays)) {
        if (iDelayText.Length() && iDistanceText.Length())
            FillText(text("StrDelay"), {iDelayText, iDistanceText}, iInfoLines[0]);
        else if (iDelayText.Length())
            FillText(text("StrTotalDelay"), {iDelayText}, iInfoLines[0]);
        const int32_t n = source->IncidentCount(2);
        if (n == 0) iInfoLines[1].Copy(text("StrMapIncidents0"));
        else if (n == 1) iInfoLines[1].Copy(text("StrMapIncidents1"));
        else FillText(text("StrMapIncidentsN"), {n}, iInfoLines[1]);
        // The second line grows piece by piece. With t 10 and h 5 it reads: number of incidents,
        // ". ", the 10 minute part, " +", the 5 minute part. With h alone the plus sign is left
        // out, and with neither the line ends after the number.
        if (t > 0 || h > 0) iInfoLines[1].Append(Tptr(". "));
        if (t > 0) {
            // A local text, because iDelayText already holds the total of both parts.
            Tbuf<32> delay;
            DelayText(delay, t * 60);
            Tbuf<128> part;
            FillText(text("StrIncidentDelay"), {delay, Tptr("")}, part);
            iInfoLines[1].Append(part);
            if (h > 0) iInfoLines[1].Append(Tptr(" +"));
        }
        if (h > 0) {
            Tbuf<32> delay;
            DelayText(delay, h * 60);
            Tbuf<128> part;
            FillText(text("StrTotalHistoricDelay"), {delay}, part);
            iInfoLines[1].Append(part);
        }
        return;
    }
    Tbuf<128> status;
    source->StatusText(status);
    if (source->IsReceiving()) FillText(Tptr("%s %s"), {text("StrLastTrafficUpdate"), status}, iInfoLines[1]);
    else iInfoLines[1].Copy(status);
    // Delay and distance take the first line with the status below. If either is missing, the
    // status moves up and its old line is emptied, since DrawTextBox would draw it twice.
    if (iDistanceText.Length() && iDelayText.Length()) {
        FillText(text("StrDelay"), {iDelayText, iDistanceText}, iInfoLines[0]);
    } else {
        iInfoLines[0].Copy(iInfoLines[1]);
        iInfoLines[1].SetLength(0);
    }
}

void CTrafficInfoGadget::StatusLine(Tdes& aOut) {
    aOut.SetLength(0);
    MTrafficInfoSource* source = TrafficInfoSource();
    if (iSelected != 0 || Mode() == 1) {
        // Positions count from 0 but are shown from 1: position 2 of 12 incidents gives "3/12 ".
        FillText(Tptr("%d/%d "), {iPosition + 1, iCount}, aOut);
        if (iIncident.iDescription.Length()) {
            Tbuf<160> description(iIncident.iDescription);
            // The capital is set in a copy, so the stored incident keeps its own spelling.
            if (description.Length()) description.SetCharAt(0, UnicodeUpper(description.CharAt(0)));
            Tbuf<170> part;
            FillText(Tptr("%s "), {description}, part);
            aOut.Append(part);
        }
        return;
    }
    if (!source) return;
    // With this feature on, BuildSummaryTexts already gives the number of incidents, so the
    // source's status goes here. Otherwise the number is shown here and the status in the text
    // box.
    if (IsFeatureEnabled(KFeatureHistoricDelays)) {
        source->StatusText(aOut);
    } else if (!source->IsReceiving()) {
        aOut.CopyZ(GetText(TextNumber("StrTrafficDataNone")));
    } else {
        const int32_t n = source->IncidentCount(2);
        if (n == 0) aOut.CopyZ(GetText(TextNumber("StrRouteIncidents0")));
        else if (n == 1) aOut.CopyZ(GetText(TextNumber("StrRouteIncidents1")));
        else FillText(Tptr(GetText(TextNumber("StrRouteIncidentsN"))), {n}, aOut);
    }
}

// Returns 0 with an empty text when no incident is selected or its texts have not arrived, and
// OpenDetailPage then opens nothing.
int32_t CTrafficInfoGadget::BuildDetailPage(Tdes& aOut) {
    aOut.SetLength(0);
    if (iSelected == 0 || !iIncident.iHasTextPage) return 0;
    // Run for its side effects: it refreshes the location line, the delay and the distance used
    // below.
    BuildIncidentTexts();
    const Tdes& road = iLocationLine;
    const Tdes& r = iIncident.iReason;
    const Tdes& f = iIncident.iFrom;
    const Tdes& t = iIncident.iTo;
    aOut.Append(Tptr("<font size=6><font size=+1><ul>"));
    if (road.Length()) {
        aOut.Append(road);
        aOut.Append(Tptr(": "));
    }
    aOut.Append(iIncident.iDescription);
    aOut.Append(Tptr("<font size=-1><br>"));
    // The test repeats the conditions of the items that follow, so the inner list is started only
    // when at least one item comes.
    if (r.Length() || f.Length() || t.Length() || (iDelayText.Length() && iDistanceText.Length()))
        aOut.Append(Tptr("<ul>"));
    if (r.Length()) {
        aOut.Append(Tptr("<li>"));
        aOut.Append(r);
        aOut.Append(Tptr("<br>"));
    }
    // Two different ends make one item, "from - to". If they match apart from case, or one is
    // missing, a single name is written.
    if (f.Length() && t.Length() && !SameIgnoringCase(f, t)) {
        aOut.Append(Tptr("<li>"));
        aOut.Append(f);
        aOut.Append(Tptr(" - "));
        aOut.Append(t);
        aOut.Append(Tptr("<br>"));
    } else if (f.Length() || t.Length()) {
        aOut.Append(Tptr("<li>"));
        aOut.Append(f.Length() ? f : t);
        aOut.Append(Tptr("<br>"));
    }
    if (iDelayText.Length() && iDistanceText.Length()) {
        Tbuf<256> delay;
        FillText(Tptr(GetText(TextNumber("StrDelay"))), {iDelayText, iDistanceText}, delay);
        aOut.Append(Tptr("<li>"));
        aOut.Append(delay);
        aOut.Append(Tptr("<br>"));
    }
    // The cut is made at the end of the text, so in a long page the delay item is the first to go.
    if (aOut.Length() > 1024) aOut.SetLength(1024);
    return 1;
}

void CTrafficInfoGadget::OpenDetailPage() {
    if (!BuildDetailPage(iDetailHtml)) return;
    iDetailHtml.ToUtf8(iDetailUtf8, sizeof iDetailUtf8);
    // A fresh record, so nothing from an earlier page stays set. It and the page text are members
    // because the browser uses them after this method has returned.
    iBrowser = TParamsTextBrowser();
    iBrowser.iHeading = GetText(TextNumber("StrPelmarTraffic"));
    iBrowser.iPage = iDetailUtf8;
    iBrowser.iTextColour = 142;
    OpenGadget(CGenericTextBrowser::KGadgetNumber, &iBrowser, KDetailPageCode);
}

void CTrafficInfoGadget::DrawTextBox() {
    if (!HotspotHasFlags(KTextArea, KHotspotPresent | KHotspotRedraw)) return;
    // Built at each redraw, since the incident, its texts and the screen size may have changed
    // since the last one.
    if (IsRouteSummary()) BuildSummaryTexts();
    else BuildIncidentTexts();
    const TRect box = GetHotspot(KTextArea).Rect();
    const uint32_t background = IsRouteSummary() ? MakeColour(224, 224, 255) : MakeColour(240, 240, 240);
    iCanvas->FillRect(box, background, KFlatFill);
    // The theme's text colour, unless it hardly differs from the light box
    // (themes that give it as a light colour): then black.
    int32_t text = GetThemeColour(142);
    // Brightness is the weighted sum of red, green and blue, from 0 to 255. A text of 180 on a box
    // of 240 differs by 60, less than 96, so black is used; a text of 40 differs by 200 and keeps
    // its colour.
    if (const CPalette* palette = iCanvas->Palette()) {
        auto luma = [](uint32_t aRgb) {
            return int32_t((aRgb >> 16 & 0xFF) * 299 + (aRgb >> 8 & 0xFF) * 587 + (aRgb & 0xFF) * 114) / 1000;
        };
        if (std::abs(luma(palette->Colour(text)) - luma(palette->Colour(int32_t(background)))) < KMinTextContrast)
            text = KIndexBlack;
    }
    SetTextColours(text, background);
    const int32_t width = iCanvas->Width(), height = iCanvas->Height();
    // The largest font to try for each line, by screen width. The starting values remain for
    // screens of 480 or wider that are at most 240 high. The exact test for 480 by 272 must
    // precede the one for heights over 240, which would catch that screen too.
    int32_t sizes[3] = {4, 1, 1};
    if (width <= 160) sizes[0] = 1, sizes[1] = 0, sizes[2] = 0;
    else if (width <= 176) sizes[0] = 1, sizes[1] = 1, sizes[2] = 0;
    else if (width <= 208) sizes[0] = 4, sizes[1] = 2, sizes[2] = 1;
    else if (width <= 319) sizes[0] = 5, sizes[1] = 2, sizes[2] = 1;
    else if (width <= 479) sizes[0] = 6, sizes[1] = 4, sizes[2] = 1;
    else if (width == 480 && height == 272) sizes[0] = 6, sizes[1] = 4, sizes[2] = 2;
    else if (height > 240) sizes[0] = 9, sizes[1] = 7, sizes[2] = 5;
    int32_t y = box.top;
    // The largest size the next line may use. In layout 2 it follows the smallest size drawn so
    // far: if the location fits only at 3, the lines below start at 3 rather than at sizes[1]. In
    // layout 1 each line starts again from sizes[1].
    int32_t cap = sizes[1];
    bool updatingShown = false;
    const Tptr updating(GetText(TextNumber("StrTrafficDataUpdating")));
    const auto draw = [&](const Tdes& aText, int32_t aLargest) {
        // The largest size that fits the box, down to 0 (used untested).
        int32_t index = aLargest;
        char utf8[600] = {};
        aText.ToUtf8(utf8, sizeof utf8);
        // Tries smaller fonts until the text fits with 2 pixels to spare; an index without a font
        // is passed over.
        for (; index > 0; --index) {
            const CSpriteFont* font = GetFont(index);
            if (font && font->TextWidth(utf8) <= box.right - box.left - 2) break;
        }
        const CSpriteFont* font = GetFont(index);
        // With no font even at the final index, nothing is drawn and y stays, so the next line
        // takes the free place.
        if (!font) return index;
        TTextExtent extent;
        DrawTextLine(extent, 2, aText, TRect(box.left, y, box.right, y + font->Height() + 1), font);
        y += font->Height() + 1;
        return index;
    };
    if (IsRouteSummary()) {
        if (iInfoLines[0].Length()) draw(iInfoLines[0], sizes[0]);
    } else if (iLocationLine.Length()) {
        const int32_t used = draw(iLocationLine, sizes[1]);
        if (iLayout == 2) cap = std::min(cap, used);
    }
    // The last line that fits the height LayoutTextArea reserved; anything built beyond it is not
    // drawn.
    const int32_t last = TextLines() == 3 ? 3 : 2;
    for (int32_t k = 1; k <= last; ++k) {
        const Tdes& line = iInfoLines[k];
        if (!line.Length()) continue;
        // The updating text is drawn once at most, even if more than one line carries it.
        const bool isUpdating = SameText(line, updating);
        if (isUpdating && updatingShown) continue;
        updatingShown = updatingShown || isUpdating;
        const int32_t used = draw(line, cap);
        if (iLayout == 2) cap = std::min(cap, used);
    }
    ResetTextStyle();
}

// ---- the preview's traffic ----------------------------------------------------------------------

void CTrafficInfoGadget::DrawTrafficOverlays(const TRect& aArea) {
    // Cleared before the early returns, so no label of an earlier drawing stays recorded. An arrow
    // of -1 means none.
    iDelayLabel = TRect();
    iDelayArrow = -1;
    CTrafficManager* manager = GetTrafficManager();
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!iMapPixels || !iMapCanvas || !manager || !map) return;
    const TPoint size(iMapCanvas->Width(), iMapCanvas->Height());
    // Follows the map canvas, which Layout rebuilds when the size changes.
    if (iOverlayCanvas && (iOverlayCanvas->Width() != size.x || iOverlayCanvas->Height() != size.y)) {
        delete iOverlayCanvas;
        iOverlayCanvas = nullptr;
        CSprite::Free(iOverlayPixels);
        iOverlayPixels = nullptr;
    }
    // The traffic has a bitmap of its own so that iMapPixels stays a bare map. Each drawing can
    // then start from it again, without running the renderer to remove old symbols.
    if (!iOverlayCanvas) {
        iOverlayPixels = CSprite::New(size, 1, 16);
        iOverlayCanvas = iOverlayPixels ? new CCanvas(iCanvas->Palette()) : nullptr;
        if (iOverlayCanvas && !iOverlayCanvas->CreateWithBuffer(size, iOverlayPixels->Pixels(), 16)) {
            delete iOverlayCanvas;
            iOverlayCanvas = nullptr;
        }
        // Reached when either the sprite or the canvas failed. The sprite is released and its
        // pointer cleared, so DrawMapArea shows the plain map and the next drawing tries again.
        if (!iOverlayCanvas) {
            CSprite::Free(iOverlayPixels);
            iOverlayPixels = nullptr;
            return;
        }
    }
    // The finished map, then the traffic over it.
    iOverlayCanvas->DrawSprite(TPoint(0, 0), iMapPixels, 0);
    const TTrafficImageSource images = [this](int32_t aSet, int32_t aIndex) { return GetImage(aSet, aIndex); };
    // Rebuilt on each drawing because viewport, traffic and selection may have changed. Tick and
    // Update follow in that order, and the label comes after them because it reads the anchor from
    // iAnimations.
    iAnimations.RebuildTrafficAnimations(*map, images, manager, nullptr, iViewport, *iCanvas->Palette(),
                                         uint32_t(iSelected));
    iAnimations.Tick();
    CRasterContext raster;
    iAnimations.Update(ScaleByDetailLevel(iViewport), *iOverlayCanvas, raster, images);
    if (!IsFeatureEnabled(KFeatureNoDelayLabel)) DrawDelayLabel(*iOverlayCanvas, TRect(0, 0, size.x, size.y));
    (void)aArea;
}

void CTrafficInfoGadget::DrawDelayLabel(CCanvas& aCanvas, const TRect& aArea) {
    const TPoint a = iAnimations.Anchor();
    // A zero in either coordinate is taken as no anchor, and without a selected incident there is
    // nothing to label.
    if (a.x == 0 || a.y == 0 || iSelected == 0) return;
    BuildIncidentTexts();
    Tbuf<256> text;
    const Tptr delayFormat(GetText(StringNumberOfName("StrIncidentDelay")));
    // With both values the length follows the delay in brackets, as in "(2 km)". One value alone
    // gets its own wording, and with none there is no label.
    if (iDelayText.Length() && iDistanceText.Length()) {
        Tbuf<64> length;
        FillText(Tptr("(%s)"), {iDistanceText}, length);
        FillText(delayFormat, {iDelayText, length}, text);
    } else if (iDelayText.Length()) {
        FillText(delayFormat, {iDelayText, Tptr("")}, text);
    } else if (iDistanceText.Length()) {
        FillText(Tptr(GetText(StringNumberOfName("StrIncidentLength"))), {iDistanceText}, text);
    } else {
        return;
    }
    const int32_t w = iCanvas->Width(), hs = iCanvas->Height();
    const CSpriteFont* font = GetFont(w < 480 || hs < 240 ? 3 : 4);
    if (!font) return;
    char utf8[600] = {};
    text.ToUtf8(utf8, sizeof utf8);
    const CSprite* arrow = GetImage(KTrafficLabelArrowSet, 0);
    // The arrow's height serves as its width too when it is placed, and 24 stands in when the
    // image is missing.
    const int32_t h = arrow ? arrow->Height() : 24;
    const int32_t boxW = font->TextWidth(utf8) + 14, boxH = font->Height() + 14;
    // The buttons over the map's bottom corners, in the map's coordinates.
    const THotspot& mapArea = GetHotspot(KMapArea);
    const int32_t previousWidth = IsHotspotPresent(KPrevious) ? GetHotspot(KPrevious).iRight - GetHotspot(KPrevious).iLeft : 0;
    const int32_t nextWidth = IsHotspotPresent(KNext) ? GetHotspot(KNext).iRight - GetHotspot(KNext).iLeft : 0;
    (void)mapArea;
    // To the right and below the anchor first.
    bool right = true;
    // With anchor 100,50, h 24 and a box of 80 by 30, the first try is 105,68 to 185,98: 5 pixels
    // beside the anchor and 18 below it.
    TRect box(a.x + 5, a.y + h - 6, a.x + 5 + boxW, a.y + h - 6 + boxH);
    // On the right the label would run under the next button, so it is mirrored to the left: the
    // same box then spans 15 to 95.
    if (box.right > aArea.right - nextWidth) {
        right = false;
        box = TRect(a.x - 5 - boxW, box.top, a.x - 5, box.bottom);
    }
    int32_t frame = -1;
    TPoint arrowAt;
    // The place below is taken only if the box stays above the bottom edge and clear of the
    // previous button. Frames 1 and 3 belong to the right and left side here, 0 and 2 to the
    // places above.
    if (box.bottom < aArea.bottom && box.left > aArea.left + previousWidth) {
        frame = right ? 1 : 3;
        arrowAt = right ? a : TPoint(a.x - h, a.y);
    } else {
        // Above the anchor.
        box.Move(0, -(box.bottom - box.top) - 2 * (h - 6));
        // The box from the example has moved up by 30 + 36 = 66 to 105,2 to 185,32, so it ends 18
        // above the anchor, as far as it stood below before.
        if (box.top > aArea.top) {
            frame = right ? 0 : 2;
            arrowAt = right ? TPoint(a.x, a.y - h) : TPoint(a.x - h, a.y - h);
        } else {
            // Across the anchor, without an arrow.
            box = TRect(a.x - boxW / 2, a.y - boxH / 2, a.x - boxW / 2 + boxW, a.y - boxH / 2 + boxH);
        }
    }
    // Pushes the box back inside from the left, then from the right. The right edge has the last
    // word, so a box wider than the area ends flush right.
    if (box.left < aArea.left) box.Move(aArea.left - box.left, 0);
    if (box.right > aArea.right) box.Move(aArea.right - box.right, 0);
    iDelayLabel = box;
    iDelayArrow = frame;
    // Black first and white inset by 2 pixels on top, which leaves a black frame.
    aCanvas.FillRect(box, KIndexBlack, KFlatFill);
    TRect inner = box;
    inner.Shrink(2, 2);
    aCanvas.FillRect(inner, KIndexWhite, KFlatFill);
    // Comes after the box so that the arrow lies over its edge; frame is -1 when the label covers
    // the anchor.
    if (frame >= 0) {
        if (const CSprite* image = GetImage(KTrafficLabelArrowSet, frame)) aCanvas.DrawSprite(arrowAt, image, 1);
    }
    // The text in the screen's canvas functions: drawn through a temporary
    // switch of the gadget's canvas.
    CCanvas* screen = iCanvas;
    iCanvas = &aCanvas;
    SetTextColours(KIndexBlack, KIndexWhite);
    TTextExtent extent;
    DrawTextLine(extent, 2, text, TRect(box.left - 1, box.top + 5, box.right - 1, box.bottom), font);
    ResetTextStyle();
    // There must be no return between the switch and this line, or the rest of the screen would be
    // drawn into the overlay bitmap.
    iCanvas = screen;
}
