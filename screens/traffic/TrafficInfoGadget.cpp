#include "screens/traffic/TrafficInfoGadget.h"

#include <algorithm>
#include <cstdio>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

MTrafficInfoSource* gSource = nullptr;

constexpr int32_t KFeatureOnlineTraffic = 21;
constexpr int32_t KFeatureRdsTmc = 182;
constexpr int32_t KViewId = 123184;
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

}  // namespace

void SetTrafficInfoSource(MTrafficInfoSource* aSource) { gSource = aSource; }
MTrafficInfoSource* TrafficInfoSource() { return gSource; }

CTrafficInfoGadget::CTrafficInfoGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspotCapacity) {
    iClassName = "CTrafficInfoGadget";
}

CTrafficInfoGadget::~CTrafficInfoGadget() {
    delete iMapCanvas;
    CSprite::Free(iMapPixels);
}

// ---- the selection ---------------------------------------------------------------------------------

int32_t CTrafficInfoGadget::IsRouteSummary() const { return iParams && iParams->iMode == 2 && iSelected == 0; }

int32_t CTrafficInfoGadget::RefreshSelection() {
    MTrafficInfoSource* source = TrafficInfoSource();
    const int32_t mode = Mode();
    iSomethingToShow = 0;
    if (!source || !source->IsStarted() || mode == 0) return 0;
    iCount = source->IncidentCount(mode);
    if (iSelected != 0) {
        const int32_t index = source->FindIncident(mode, iSelected);
        if (index < 0 || !source->Incident(mode, index, iIncident)) {
            // Gone from the store: the selection is dropped.
            iSelected = 0;
            iIncident = TTrafficIncidentInfo();
            FlashTextById(KTextIncidentGone, 1502);
        } else {
            iPosition = index;
        }
    }
    iSomethingToShow = mode == 2 || (iSelected != 0 && iCount > 0) ? 1 : 0;
    return iSomethingToShow;
}

void CTrafficInfoGadget::Step(int32_t aDirection) {
    MTrafficInfoSource* source = TrafficInfoSource();
    if (!source || iCount <= 0) return;
    const int32_t mode = Mode();
    int32_t position = iSelected == 0 ? (aDirection > 0 ? 0 : iCount - 1) : iPosition + aDirection;
    if (position < 0) position = iCount - 1;
    if (position >= iCount) position = 0;
    TTrafficIncidentInfo info;
    if (!source->Incident(mode, position, info)) return;
    iPosition = position;
    iSelected = info.iId;
    iIncident = info;
    RefreshSelection();
    StartPreview();
    Layout();
}

// ---- start, layout -------------------------------------------------------------------------------------

void CTrafficInfoGadget::Start(void* aParameters) {
    iParams = static_cast<TParamsTrafficInfo*>(aParameters);
    MTrafficInfoSource* source = TrafficInfoSource();
    const bool usable = iParams && iParams->iMode != 0 && (iParams->iMode != 1 || iParams->iIncident != 0) && source &&
                        source->IsStarted();
    if (!usable) {
        Close();
        return;
    }
    iParams->iResult = 0;
    iSelected = 0;
    iPosition = 0;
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
    StartPreview();
    Layout();
}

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

void CTrafficInfoGadget::Layout() {
    CTitledGadget::Layout();
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(SecondButtonText(), -1);
    if (!iCanvas) return;
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutButtons(body);
    AddHotspot(KBody, body, 0);
    LayoutTextArea(body, SizeClass());
    LayoutMapArea(body);
    // The preview's canvas follows the map area's size.
    const THotspot& map = GetHotspot(KMapArea);
    const TPoint size(map.iRight - map.iLeft, map.iBottom - map.iTop);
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
            iMapPixels->Fill(220);
            StartPreview();
        }
    }
    Invalidate();
}

void CTrafficInfoGadget::LayoutButtons(TRect& aBody) { LayoutBottomButtons(aBody); }

void CTrafficInfoGadget::LayoutTextArea(TRect& aBody, int32_t /*aSizeClass*/) {
    const int32_t w = iCanvas ? iCanvas->Width() : 320, h = iCanvas ? iCanvas->Height() : 240;
    const int32_t m = w < 177 || w == 208 ? 1 : w < 480 || h < 480 ? 2 : 4;
    const int32_t lines = h > w ? 3 : 2;
    const CSpriteFont* first = GetFont(4);
    const CSpriteFont* second = GetFont(1);
    const int32_t a = first ? first->Height() : 14, b = second ? second->Height() : 11;
    const int32_t height = std::max(b + a + 2, b + (b + 1) * lines + 1) + 2 * m;
    TRect band(aBody.left, aBody.bottom - height, aBody.right, aBody.bottom);
    aBody.bottom = band.top;
    band.Shrink(m, m);
    AddHotspot(KTextArea, band, KHotspotTouchable);
}

void CTrafficInfoGadget::LayoutMapArea(TRect& aRect) {
    const int32_t w = iCanvas ? iCanvas->Width() : 320;
    const int32_t m = w < 177 ? 1 : 2;
    TRect map(aRect.left + m, aRect.top + m, aRect.right - m, aRect.bottom);
    map = CentreRect(map, TPoint((map.right - map.left) / 8 * 8, (map.bottom - map.top) / 8 * 8));
    AddHotspot(KMapArea, map, 0);
    if (iCount > 0) {
        const TPoint size = w >= 480 ? TPoint(40, 56) : TPoint(32, 48);
        AddHotspot(KPrevious, TRect(map.left + 2, map.bottom - 2 - size.y, map.left + 2 + size.x, map.bottom - 2),
                   KHotspotTouchable);
        AddHotspot(KNext, TRect(map.right - 2 - size.x, map.bottom - 2 - size.y, map.right - 2, map.bottom - 2),
                   KHotspotTouchable);
    }
}

TRect CTrafficInfoGadget::GetMapViewRect() { return GetHotspot(KMapArea).Rect(); }

// ---- the map preview ----------------------------------------------------------------------------------

void CTrafficInfoGadget::StartPreview() {
    CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!renderer || !map || !iMapCanvas) return;
    TRect area;
    const CRoute* route = iEnvironment->GetRoute();
    if (iSelected != 0) {
        area = iIncident.iArea.IsEmpty() ? TRect(iIncident.iPoint.x - 100, iIncident.iPoint.y - 100,
                                                 iIncident.iPoint.x + 100, iIncident.iPoint.y + 100)
                                         : iIncident.iArea;
    } else if (route && route->NodeCount() > 1) {
        area = route->RouteRect();
    } else {
        area = map->MapBounds();
        const int32_t dx = (area.right - area.left) / 5, dy = (area.bottom - area.top) / 5;
        area = TRect(area.left + dx, area.top + dy, area.right - dx, area.bottom - dy);
    }
    const TRect view = GetMapViewRect();
    const TRect& whole = GetHotspot(KMapArea).Rect();
    iViewport.Setup(map->MapBounds(), TRect(0, 0, iMapCanvas->Width(), iMapCanvas->Height()));
    // The part of the canvas the area must fit: the view rectangle, in the
    // canvas's own coordinates.
    const TRect fit(view.left - whole.left, view.top - whole.top, view.right - whole.left, view.bottom - whole.top);
    const int32_t scale = iViewport.ScaleToFit(area, KFitMargin, &fit);
    if (scale > 0) {
        // The centre of the area goes to the centre of the fitted part.
        // Centred on the area, its centre stands at the canvas's centre c;
        // the view moves by c - want so that it stands at want.
        TPoint centre = area.Center();
        iViewport.SetScale(scale, &centre);
        const TPoint c(iMapCanvas->Width() / 2, iMapCanvas->Height() / 2);
        const TPoint want = fit.Center();
        TPoint shifted;
        iViewport.ScreenToWorld(shifted, TPoint(2 * c.x - want.x, 2 * c.y - want.y));
        iViewport.SetScale(scale, &shifted);
    }
    iViewOptions.iViewId = KViewId;
    iViewOptions.iShowRoute = route ? 1 : 0;
    iViewOptions.iRouteGeneration = route ? route->GetGeneration() : -1;
    iViewOptions.iRouteMarkerMode = 1;
    iViewOptions.iRouteProgressIndex = -1;
    iViewOptions.iManoeuvreReference = -1;
    iViewOptions.iAvoidDisplayMask = 1;
    iViewOptions.SelectLayersForScale(iViewport, *map);
    iRenderDelegate.SetPlaces(nullptr);
    renderer->Abort();
    if (renderer->BeginDraw(iViewOptions, iViewport, *iMapCanvas, nullptr, &iRenderDelegate, 0) >= 0) iPreviewDrawing = 1;
}

void CTrafficInfoGadget::Update() {
    CTitledGadget::Update();
    if (!iPreviewDrawing) return;
    CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr;
    if (!renderer) {
        iPreviewDrawing = 0;
        return;
    }
    int32_t phase = 0, progress = 0;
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
    const int32_t minutes = aSeconds > 0 && aSeconds < 30 ? 1 : (aSeconds + 30) / 60;
    if (minutes <= 0) return;
    char text[32];
    std::snprintf(text, sizeof text, "%d %s", int(minutes), GetText(KTextUnitMin));
    aOut.CopyZ(text);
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
    const Tdes& primary = iIncident.iRoadNumber.Length() ? static_cast<const Tdes&>(iIncident.iRoadNumber)
                                                         : static_cast<const Tdes&>(iIncident.iRoadName);
    iLocationText.Copy(primary.Length() ? primary : static_cast<const Tdes&>(iIncident.iRoadName));
    iTypeText.Copy(iIncident.iDescription);
    iLines[0].Copy(iIncident.iReason);
    if (iIncident.iFrom.Length() && iIncident.iTo.Length()) {
        FillText(Tptr("%s - %s"), {iIncident.iFrom, iIncident.iTo}, iLines[1]);
    } else {
        iLines[1].Copy(iIncident.iFrom.Length() ? iIncident.iFrom : iIncident.iTo);
    }
}

void CTrafficInfoGadget::ShowIncidentTexts() {
    if (!HotspotHasFlags(KTextArea, KHotspotPresent | KHotspotRedraw)) return;
    if (IsRouteSummary()) FillRouteTrafficTexts();
    else FillIncidentTexts();
    const TRect box = GetHotspot(KTextArea).Rect();
    iCanvas->FillRect(box, MakeColour(240, 240, 240), KFlatFill);
    int32_t y = box.top;
    SetTextColours(KIndexBlack, MakeColour(240, 240, 240));
    const Tdes* lines[4] = {&iLocationText, &iLines[0], &iLines[1], &iLines[2]};
    for (int32_t i = 0; i < 4; ++i) {
        if (lines[i]->Length() == 0) continue;
        const CSpriteFont* font = GetFont(i == 0 ? 4 : 1);
        if (!font) continue;
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre, *lines[i], TRect(box.left, y, box.right, y + font->Height() + 1), font);
        y += font->Height() + 1;
    }
    ResetTextStyle();
}

void CTrafficInfoGadget::UpdateMessageText() {
    char text[64];
    if (iSelected != 0 || Mode() == 1) std::snprintf(text, sizeof text, "%d/%d", int(iPosition + 1), int(iCount));
    else std::snprintf(text, sizeof text, "%d", int(iCount));
    SetMessageText(text);
}

// ---- drawing ------------------------------------------------------------------------------------------

void CTrafficInfoGadget::DrawBackground() {
    if (!HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) return;
    const TRect body = GetHotspot(KBody).Rect();
    iCanvas->FillRect(body, IsRouteSummary() ? MakeColour(224, 224, 255) : MakeColour(240, 240, 240), KFlatFill);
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
        iCanvas->DrawSprite(TPoint(area.left, area.top), iMapPixels, 0);
        iCanvas->PopClip();
    } else {
        iCanvas->FillRect(area, 220, KFlatFill);
    }
    iCanvas->DrawRect(area, 220, 0);
    DrawScrollButtons();
}

void CTrafficInfoGadget::Draw() {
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
    ClearHotspotHighlights();
}

// ---- commands and touches -----------------------------------------------------------------------------

int32_t CTrafficInfoGadget::HandleCommand(int32_t aCode) {
    AdjustKeyForHandedness(aCode);
    MTrafficInfoSource* source = TrafficInfoSource();
    switch (aCode) {
        case 20: case KCommandPrevious: Step(-1); return 1;
        case 21: case KCommandNext: Step(1); return 1;
        case 65: case KCommandAvoid:
            if (iSelected != 0 && source) {
                source->SetIncidentAvoided(iSelected, iIncident.iAvoided ? 0 : 1);
                if (iParams) iParams->iResult = 1;
            }
            Close();
            return 1;
        case 14:
            if (IsRouteSummary()) {
                if (iParams) iParams->iResult = 2;
                Close();
            } else {
                HandleCommand(KCommandAvoid);
            }
            return 1;
        case 82: case KCommandReplan:
            if (iParams) iParams->iResult = 2;
            Close();
            return 1;
        case 6: case 8: case 15: case KCommandFinished: Close(); return 1;
        default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t CTrafficInfoGadget::PointerUp(const TPoint& aPoint) {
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

void CTrafficInfoGadget::Close() {
    if (iPreviewDrawing) {
        if (CMapRenderer* renderer = iEnvironment ? iEnvironment->MapRenderer() : nullptr) renderer->Abort();
        iPreviewDrawing = 0;
    }
    if (iController && iController->CurrentGadget() == this) CTitledGadget::Close();
}
