/*
 * Draws a small map preview inside a screen by running the shared map renderer one step per frame.
 * LayoutPreview lays out the map's hotspots and makes the canvas; PreviewUpdate, called from
 * Update, then starts a pass through the subclass's StartPreviewDraw and advances it. Two flags
 * carry the state: iRedrawPending asks for a new pass, iDrawing says that one is running.
 * DrawControls copies the canvas to the screen and puts the buttons on top. The renderer and the
 * perspective come from the environment, so Close stops this screen's pass and gives the
 * perspective back.
 */
#include "screens/destination/steppers/LocationPreview.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "search/LocationLists.h"
#include "device/ModelRules.h"
#include "foundation/active/Errors.h"
#include "graphics/canvas/Canvas.h"
#include "render/renderer/MapRenderer.h"
#include "screens/destination/places/PlaceCommon.h"
#include "ui/generic/ListBrowser.h"
#include "view/TiltedProjection.h"

namespace {

constexpr int32_t KMapBackground = 220;
constexpr int32_t KPreviewViewId = 1217160;
// Three bits of subpixels, so positions in the perspective are in eighths of a pixel. A viewport
// drawn through it needs the same shift, as CGenericStepper::StartPreviewDraw sets with
// SetSubpixelShift(3).
constexpr int32_t KPerspectiveShift = 3;
constexpr int32_t KPhoneMenuGadget = 95;
constexpr int32_t KCallImages = 455;
constexpr int32_t KFeatureUserSkin = 153;
constexpr int32_t KWordHomeSet = 933;
constexpr int32_t KPagingArrowImages = 496;
constexpr int32_t KLeftArrowFrame = 31;
constexpr int32_t KRightArrowFrame = 74;
// The zoom buttons of set 496: small, medium and large screens.
constexpr int32_t KZoomInImages[3] = {113, 112, 115};
constexpr int32_t KZoomOutImages[3] = {101, 100, 103};

// Not owned, and null until SetPreviewPhone names a phone, so each use below tests it first.
MPreviewPhone* gPhone = nullptr;
// One record shared by the preview screens. CGenericStepper::Prepare clears it, so that rectangles
// of a screen shown before do not stay in it.
TPreviewOverlay gOverlay;

}  // namespace

// The edges are turned inside out, so that joining such a rectangle with another by minimum and
// maximum gives just the other one.
void TPreviewOverlay::Clear() {
    for (TRect& r : iRects) r = TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    iFlags[0] = iFlags[1] = 0;
}

TPreviewOverlay& PreviewOverlay() { return gOverlay; }

void SetPreviewPhone(MPreviewPhone* aPhone) { gPhone = aPhone; }
MPreviewPhone* PreviewPhone() { return gPhone; }

// ---- the places over the map ---------------------------------------------------------------------

int32_t TPreviewPlaces::FavouriteCount() {
    CGameSettings* settings = iScreen.GetSettings();
    // Without settings the count is 0, so a loop over the favourites ends before it asks for one.
    return settings ? settings->iFavourites.Count() : 0;
}

TPoint TPreviewPlaces::Favourite(int32_t aIndex) {
    CGameSettings* settings = iScreen.GetSettings();
    const TLocation* favourite = settings ? settings->iFavourites.Get(aIndex) : nullptr;
    // A missing favourite comes back as a default point, which the caller cannot tell from a real
    // favourite stored there.
    return favourite ? favourite->iPoint : TPoint();
}

bool TPreviewPlaces::UserSkin() { return iScreen.IsFeatureEnabled(KFeatureUserSkin) != 0; }

CPalette* TPreviewPlaces::Palette() { return iScreen.Canvas() ? iScreen.Canvas()->Palette() : nullptr; }

bool TPreviewPlaces::Home(TPoint& aOut) {
    CGameSettings* settings = iScreen.GetSettings();
    // The home position counts only while its settings word is set. On false aOut is left as the
    // caller had it.
    if (!settings || !iScreen.SettingsWord(KWordHomeSet)) return false;
    aOut = settings->iHome.iPoint;
    return true;
}

const CSpriteFont* TPreviewPlaces::Font(int32_t aIndex) { return iScreen.GetFont(aIndex); }

const CSprite* TPreviewPlaces::Sprite(int32_t aGroup, int32_t aItem) { return iScreen.GetImage(aGroup, aItem); }

// ---- the screen -----------------------------------------------------------------------------------

CLocationPreviewBaseGadget::CLocationPreviewBaseGadget(CGameEnvironment* aEnvironment, int32_t aLayoutKind)
    : CTitledGadget(aEnvironment, KHotspots), iLayoutKind(aLayoutKind) {
    iOptions.iViewId = KPreviewViewId;
    // The delegate gets the address of a member of this screen, so the places live as long as the
    // delegate that asks them.
    iDelegate.SetPlaces(&iPlaces);
}

// The pass is stopped before the canvas is deleted, because the renderer draws into that canvas.
// The perspective goes back here too, for a screen destroyed without Close; a second call does
// nothing.
CLocationPreviewBaseGadget::~CLocationPreviewBaseGadget() {
    AbortPreview();
    GivePerspectiveBack();
    iOptions.Reset();
    delete iPreviewCanvas;
}

CMapRenderer* CLocationPreviewBaseGadget::Renderer() { return iEnvironment ? iEnvironment->MapRenderer() : nullptr; }

// Adding 7 before the whole division rounds up: an area of 321 by 200 gets a canvas of 328 by 200.
// DrawPreview clips to the map area, so the extra columns do not reach the screen.
TPoint CLocationPreviewBaseGadget::CanvasSizeFor(const TPoint& aArea) {
    return TPoint((aArea.x + 7) / 8 * 8, (aArea.y + 7) / 8 * 8);
}

// Whole division rounds down, so 12 goes to 8, then 5, then 3. A value at or below KMinZoom comes
// back unchanged.
int32_t CLocationPreviewBaseGadget::ZoomInStep(int32_t aZoom) { return aZoom <= KMinZoom ? aZoom : 2 * aZoom / 3; }

// The added 1 rounds halves up, so 3 goes to 5, then 8, then 12. Near the top the result is
// capped: 600 would give 900 and becomes 768.
int32_t CLocationPreviewBaseGadget::ZoomOutStep(int32_t aZoom) {
    return aZoom >= KMaxZoom ? aZoom : std::min((3 * aZoom + 1) / 2, KMaxZoom);
}

// From zoom level 3 on the scale is shifted down by the level less 2. At level 6, which
// ResetViewport sets, a vertical scale of 1600 is reported as 100.
int32_t CLocationPreviewBaseGadget::EffectiveScale() const {
    const int32_t level = iViewport.ZoomLevel();
    return level >= 3 ? iViewport.ScaleY() >> (level - 2) : iViewport.ScaleY();
}

// ---- the frame ---------------------------------------------------------------------------------

void CLocationPreviewBaseGadget::Prepare() {
    // Zero stands for the automatic scale, so a screen opened again forgets the zoom chosen by the
    // user.
    iZoom = 0;
    AbortPreview();
    iRedrawPending = 1;
}

void CLocationPreviewBaseGadget::Close() {
    AbortPreview();
    GivePerspectiveBack();
    CTitledGadget::Close();
}

void CLocationPreviewBaseGadget::Update() {
    CTitledGadget::Update();
    PreviewUpdate();
}

// Does nothing unless a pass is running, so it can be called at any time. It leaves iRedrawPending
// alone; a caller that wants the map drawn again uses RestartPreview.
void CLocationPreviewBaseGadget::AbortPreview() {
    if (!iDrawing) return;
    iDrawing = 0;
    CMapRenderer* renderer = Renderer();
    // Only a pass of this screen is stopped.
    if (renderer && renderer->Options().iViewId == iOptions.iViewId) renderer->Abort();
}

void CLocationPreviewBaseGadget::RestartPreview() {
    AbortPreview();
    iRedrawPending = 1;
}

// The zoom buttons and paging arrows lie on the map, so the whole rectangle is highlighted and not
// just the KMap hotspot.
void CLocationPreviewBaseGadget::MarkMapForDrawing() {
    if (IsHotspotPresent(KMap)) HighlightHotspotsInRect(GetHotspot(KMap).Rect());
}

void CLocationPreviewBaseGadget::PreviewUpdate() {
    CMapRenderer* renderer = Renderer();
    // When StartPreviewDraw begins no pass, for want of items or map data, iRedrawPending stays
    // set and the next frame tries again.
    if (iRedrawPending && !iDrawing && iPreviewCanvas) StartPreviewDraw();
    if (!iDrawing || !renderer || !IsHotspotPresent(KMap)) return;
    if (renderer->Options().iViewId != iOptions.iViewId || renderer->Phase() >= CMapRenderer::KPhaseIdle) {
        // Another screen took the renderer: drawn again from the start.
        iDrawing = 0;
        iRedrawPending = 1;
        return;
    }
    // One slice of work. A zero result means that the pass is complete, which clears both flags,
    // so that later frames do nothing until RestartPreview or a new canvas asks for a pass.
    const int32_t more = renderer->Draw(&iPhase, &iProgress, 0);
    iPhase = renderer->Phase();
    if (!more) {
        iDrawing = 0;
        iRedrawPending = 0;
        MarkMapForDrawing();
        return;
    }
    // A partial map is shown at most twice a second, once it shows roads.
    const TFlashMessage& blink = iEnvironment->FlashMessage();
    // The large map needs a later phase than the small one before its partial image is shown. The
    // blink flag sets the pace, as copying the map on each frame would take time from drawing it.
    const int32_t threshold = iLarge ? KLargePhase : KSmallPhase;
    if (blink.iBlinkChanged && iPhase >= threshold) MarkMapForDrawing();
}

// Called at the end of StartPreviewDraw, once viewport and options are filled in. It gives
// KErrNotFound without a renderer or canvas, and otherwise the renderer's own result; a negative
// one leaves iDrawing clear.
int32_t CLocationPreviewBaseGadget::BeginPreviewPass() {
    CMapRenderer* renderer = Renderer();
    if (!renderer || !iPreviewCanvas) return KErrNotFound;
    AbortPreview();
    // AbortPreview has stopped this screen's own pass. Whatever still runs belongs to another
    // screen and must end before the shared renderer can begin a new one.
    if (renderer->Phase() <= CMapRenderer::KPhaseCompleting) renderer->Abort();
    // The small flat map does not use the perspective, so switching back from the large map
    // returns it at once and not first at Close.
    if (iOptions.iPerspective) TakePerspective();
    else GivePerspectiveBack();
    iOptions.iViewId = KPreviewViewId;
    const int32_t result = renderer->BeginDraw(iOptions, iViewport, *iPreviewCanvas, nullptr, &iDelegate, 0);
    if (result >= 0) {
        iDrawing = 1;
        iRedrawPending = 0;
        iPhase = renderer->Phase();
    }
    return result;
}

void CLocationPreviewBaseGadget::TakePerspective() {
    CPerspective* perspective = iEnvironment ? iEnvironment->MapPerspective() : nullptr;
    if (!perspective || !IsHotspotPresent(KMap)) return;
    // The size is saved only on the first take. A second large pass finds the preview's own size
    // there, and saving that would lose the size the other map screens need back.
    if (!iPerspectiveTaken) {
        iSavedWidth = perspective->Width();
        iSavedHeight = perspective->Height();
        iSavedShift = perspective->SubpixelShift();
        iPerspectiveTaken = 1;
    }
    const TRect map = GetHotspot(KMap).Rect();
    perspective->Resize(RectWidth(map), RectHeight(map), KPerspectiveShift, 0);
}

// The flag is cleared first, so a repeated call does nothing. A perspective that had no size when
// it was taken is left as it is.
void CLocationPreviewBaseGadget::GivePerspectiveBack() {
    if (!iPerspectiveTaken) return;
    iPerspectiveTaken = 0;
    CPerspective* perspective = iEnvironment ? iEnvironment->MapPerspective() : nullptr;
    if (perspective && iSavedWidth > 0 && iSavedHeight > 0)
        perspective->Resize(iSavedWidth, iSavedHeight, iSavedShift < 0 ? KPerspectiveShift : iSavedShift, 0);
}

// ---- commands and taps ----------------------------------------------------------------------------

int32_t CLocationPreviewBaseGadget::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 9:
        case KKeySelect:
        case 14:
        case 51: ToggleSize(); return 1;
        case KKeyUp:
        case '+':
        case 'i': ZoomIn(); return 1;
        case KKeyDown:
        case '-':
        case 'o': ZoomOut(); return 1;
        default: return 0;
    }
}

int32_t CLocationPreviewBaseGadget::TapPreview(int32_t aHotspot) {
    switch (aHotspot) {
        case KMap: ToggleSize(); return 1;
        case KZoomIn: ZoomIn(); return 1;
        case KZoomOut: ZoomOut(); return 1;
        case KCallButton:
            // The call can end between the layout and the tap. The tap then still counts as
            // handled, but no menu opens.
            if (!IsFeatureEnabled(places::KFeaturePhone) || !CallButtonDue()) return 1;
            // The record is filled afresh for each opening, so that a selection from the last one
            // does not stay. As a member it also outlives this call, which hands out its address.
            iPhoneMenu = TParamsPhoneMenu();
            if (gPhone && gPhone->ActiveCallCount() == 1 && !IsFeatureEnabled(places::KFeatureHandsFree))
                iPhoneMenu.iSelection = 0;
            OpenGadget(KPhoneMenuGadget, &iPhoneMenu, KPhoneMenuResult);
            return 1;
        default: return 0;
    }
}

void CLocationPreviewBaseGadget::PointerMove(const TPoint& aPoint) {
    CTitledGadget::PointerMove(aPoint);
    if (HotspotHasFlags(KTitleBand, KHotspotRedraw)) HighlightHotspot(KTitleBand);
}

// A call may have begun or ended while the child gadget was open, so the layout decides anew
// whether the call button is due.
void CLocationPreviewBaseGadget::ChildResult(int32_t) { Layout(); }

void CLocationPreviewBaseGadget::ZoomIn() {
    // Leaving the automatic scale takes a starting value from the base scale. A base of 200 gives
    // 25 on the small map, and the step below makes it 16. The lower bound of 1 matters for a
    // small base, because 0 would mean automatic again.
    if (iZoom == 0) iZoom = std::max(1, iLarge ? iBaseScale >> 4 : iBaseScale >> 3);
    if (iZoom <= KMinZoom) return;
    iZoom = ZoomInStep(iZoom);
    RestartPreview();
    StartPreviewDraw();
    MarkMapForDrawing();
}

void CLocationPreviewBaseGadget::ZoomOut() {
    if (iZoom == 0) iZoom = std::max(1, iLarge ? iBaseScale >> 4 : iBaseScale >> 3);
    if (iZoom >= KMaxZoom) return;
    iZoom = ZoomOutStep(iZoom);
    // Marking the redraw before starting it means that a pass which cannot begin now is tried
    // again by PreviewUpdate.
    RestartPreview();
    StartPreviewDraw();
    MarkMapForDrawing();
}

// iZoom is kept across the switch, so a chosen zoom still applies in the other size and an
// automatic one stays automatic.
void CLocationPreviewBaseGadget::ToggleSize() {
    iLarge = !iLarge;
    RestartPreview();
    StartPreviewDraw();
    MarkMapForDrawing();
}

// ---- the viewport --------------------------------------------------------------------------------

void CLocationPreviewBaseGadget::ResetViewport() {
    // A viewport already set up keeps its state. EnsurePreviewCanvas replaces it with a fresh one
    // when the map or the size changes, and that makes this method work again.
    if (iViewport.IsSetUp()) return;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map || !IsHotspotPresent(KMap)) return;
    const TRect area = GetHotspot(KMap).Rect();
    iViewport.SetZoomLevel(6);
    iViewport.Setup(map->MapBounds(), TRect(0, 0, RectWidth(area), RectHeight(area)));
    const TRect bounds = map->MapBounds();
    SetCentreAndScale(TPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2), 100);
}

void CLocationPreviewBaseGadget::SetCentreAndScale(const TPoint& aCentre, int32_t aScale) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    TPoint centre = aCentre;
    if (map) {
        const TRect b = map->MapBounds();
        // The smaller edge is picked for each axis because std::clamp needs its low bound first,
        // and the map's edges may run either way.
        centre.x = std::clamp(centre.x, std::min(b.left, b.right), std::max(b.left, b.right));
        centre.y = std::clamp(centre.y, std::min(b.top, b.bottom), std::max(b.top, b.bottom));
    }
    // The layers are chosen from the viewport, so the scale has to be in place first. They are
    // left alone when SetScale returns zero.
    if (iViewport.SetScale(aScale, &centre) && map) iOptions.SelectLayersForScale(iViewport, *map);
}

// ---- layout ------------------------------------------------------------------------------------------

int32_t CLocationPreviewBaseGadget::CallButtonDue() {
    // Needs a connected phone with at least one call, and then either call audio or the in-call
    // state. The hotspot, the tap and the drawing of the button all depend on this.
    if (!IsFeatureEnabled(places::KFeaturePhone) || !gPhone || !gPhone->IsConnected()) return 0;
    if (gPhone->ActiveCallCount() < 1) return 0;
    return gPhone->HasCallAudio() || gPhone->IsInCall() ? 1 : 0;
}

void CLocationPreviewBaseGadget::LayoutPreview(const TRect& aRect) {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    AddHotspot(KMap, aRect, KHotspotPresent | KHotspotTouchable, "MAP", 14);
    if (CallButtonDue()) {
        const TPoint size = w < 480 || h < 272 ? TPoint(72, 48) : TPoint(90, 60);
        AddHotspot(KCallButton, TRect(aRect.left + 1, aRect.top + 6, aRect.left + 1 + size.x, aRect.top + 6 + size.y),
                   KHotspotPresent | KHotspotTouchable);
    }
    const int32_t model = places::DeviceModel();
    // The same rule as PagingArrowsHidden turned round: a device shows both the zoom buttons and
    // the paging arrows, or neither.
    const bool zoomButtons = model == places::KModelTouchPhone || !ProductIdIs3902Or(places::IsPhoneBuild(model));
    if (zoomButtons) {
        // DrawZoomImages repeats this choice of size. The two must agree, or an image would not
        // fit the hotspot laid out for it.
        const int32_t sizeClass = w <= 176 ? 0 : (w < 480 || h < 480) ? 1 : 2;
        const CSprite* in = GetImage(496, KZoomInImages[sizeClass]);
        const CSprite* out = GetImage(496, KZoomOutImages[sizeClass]);
        const TPoint inSize = in ? in->Size() : TPoint(32, 32);
        const TPoint outSize = out ? out->Size() : TPoint(32, 32);
        AddHotspot(KZoomInImage, TRect(aRect.left + 3, aRect.top + 3, aRect.left + 3 + inSize.x, aRect.top + 3 + inSize.y),
                   KHotspotPresent);
        AddHotspot(KZoomOutImage,
                   TRect(aRect.right - 3 - outSize.x, aRect.top + 3, aRect.right - 3, aRect.top + 3 + outSize.y),
                   KHotspotPresent);
        // The touch areas are larger than the images: on a map of 320 by 240 each is 64 by 80 in
        // its top corner.
        const int32_t fifth = RectWidth(aRect) / 5, third = RectHeight(aRect) / 3;
        AddHotspot(KZoomIn, TRect(aRect.left, aRect.top, aRect.left + fifth, aRect.top + third),
                   KHotspotPresent | KHotspotTouchable, "ZOOM_IN", 0);
        AddHotspot(KZoomOut, TRect(aRect.right - fifth, aRect.top, aRect.right, aRect.top + third),
                   KHotspotPresent | KHotspotTouchable, "ZOOM_OUT", 0);
    }
    // Comes after the KMap hotspot is added, because the canvas takes its size from it.
    EnsurePreviewCanvas();
}

void CLocationPreviewBaseGadget::EnsurePreviewCanvas() {
    if (!iCanvas || !IsHotspotPresent(KMap)) return;
    const TRect map = GetHotspot(KMap).Rect();
    const TPoint size = CanvasSizeFor(TPoint(RectWidth(map), RectHeight(map)));
    const int32_t stamp = iEnvironment ? iEnvironment->MapGeneration() : 0;
    // A new map generation makes the old image and options useless even at the same size. Changes
    // of size are compared after rounding, so a map area growing from 321 to 325 columns keeps its
    // canvas.
    if (stamp != iMapStamp || (iPreviewCanvas && (iPreviewCanvas->Width() != size.x || iPreviewCanvas->Height() != size.y))) {
        AbortPreview();
        iOptions.Reset();
        iOptions.iViewId = KPreviewViewId;
        delete iPreviewCanvas;
        iPreviewCanvas = nullptr;
        // The viewport follows the new map or the new size.
        iViewport = TMapViewport();
        iMapStamp = stamp;
    }
    if (!iPreviewCanvas && size.x > 0 && size.y > 0) {
        iPreviewCanvas = new CCanvas(iCanvas->Palette());
        // The canvas has 16 bits per pixel, as DrawPreview copies rows byte for byte. If creating
        // it fails the pointer goes back to null, and the next layout tries again.
        if (iPreviewCanvas && iPreviewCanvas->Create(size, 16)) {
            iPreviewCanvas->FillRect(TRect(0, 0, size.x, size.y), KMapBackground, KFlatFill);
        } else {
            delete iPreviewCanvas;
            iPreviewCanvas = nullptr;
        }
        AbortPreview();
        iRedrawPending = 1;
        // With no image shown yet, DrawPreview copies the plain background at once and does not
        // wait for the first pass.
        iImageShown = 0;
    }
}

// ---- drawing -----------------------------------------------------------------------------------------

void CLocationPreviewBaseGadget::DrawPreview(int32_t aNoWait) {
    if (!iPreviewCanvas || !iCanvas || !IsHotspotPresent(KMap)) return;
    CMapRenderer* renderer = Renderer();
    const int32_t threshold = iLarge ? KLargePhase : KSmallPhase + 1;
    // An early return also skips the overlay and the copy, so the screen keeps its old pixels.
    // Where the device waits, the loop ends as well when the pass completes or another screen
    // takes the renderer, since both clear iDrawing.
    if (iDrawing && renderer && renderer->Phase() < threshold) {
        // The image shown before stays until the new one is usable (the
        // first time the empty map background is shown).
        if ((!IsFeatureEnabled(places::KFeatureWaitForPreview) || aNoWait) && iImageShown) return;
        while (iImageShown && iDrawing && renderer->Phase() < threshold) PreviewUpdate();
    }
    if (iDrawing && renderer && renderer->Phase() >= threshold) renderer->FinishDraw();
    iImageShown = 1;
    // Comes before the copy, so markers have to go into the preview canvas: what is drawn on the
    // screen canvas in the map area is overwritten below.
    DrawPreviewOverlay();
    const TRect map = GetHotspot(KMap).Rect();
    if (iPreviewCanvas->BitsPerPixel() != 16 || iCanvas->BitsPerPixel() != 16) return;
    // Clips to the screen, the map area and the preview canvas. With the map's left edge at -5,
    // the copy starts at screen column 0 and reads from column 5 of the preview.
    const int32_t x0 = std::max(0, map.left), y0 = std::max(0, map.top);
    const int32_t x1 = std::min({iCanvas->Width(), map.right, map.left + iPreviewCanvas->Width()});
    const int32_t y1 = std::min({iCanvas->Height(), map.bottom, map.top + iPreviewCanvas->Height()});
    // An empty width must stop here, because a negative one would become a huge byte count in
    // memcpy. An empty height simply skips the loop.
    if (x1 <= x0) return;
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* from = iPreviewCanvas->Pixels() + size_t(y - map.top) * iPreviewCanvas->Stride() +
                              size_t(x0 - map.left) * 2;
        std::memcpy(iCanvas->Pixels() + size_t(y) * iCanvas->Stride() + size_t(x0) * 2, from, size_t(x1 - x0) * 2);
    }
}

void CLocationPreviewBaseGadget::DrawZoomImages() {
    // Both images are laid out together, so testing one of them is enough.
    if (!iCanvas || !IsHotspotPresent(KZoomInImage)) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t sizeClass = w <= 176 ? 0 : (w < 480 || h < 480) ? 1 : 2;
    const CSprite* in = GetImage(496, KZoomInImages[sizeClass]);
    const CSprite* out = GetImage(496, KZoomOutImages[sizeClass]);
    const TPoint inAt(GetHotspot(KZoomInImage).iLeft, GetHotspot(KZoomInImage).iTop);
    const TPoint outAt(GetHotspot(KZoomOutImage).iLeft, GetHotspot(KZoomOutImage).iTop);
    if (in) {
        // The lower bound of 1 keeps the button bright at 0, the automatic scale, from which
        // zooming in is still offered.
        if (iZoom >= 1 && iZoom <= KMinZoom) iCanvas->DrawSpriteDimmed(inAt, in, 1);
        else iCanvas->DrawSprite(inAt, in, 1);
    }
    if (out) {
        if (iZoom >= KMaxZoom) iCanvas->DrawSpriteDimmed(outAt, out, 1);
        else iCanvas->DrawSprite(outAt, out, 1);
    }
}

void CLocationPreviewBaseGadget::DrawCallButton() {
    if (!IsHotspotPresent(KCallButton) || !gPhone) return;
    const int32_t calls = gPhone->ActiveCallCount();
    if (calls < 1) return;
    const int32_t variant = calls > 1 || IsFeatureEnabled(places::KFeatureHandsFree) ? 4 : 8;
    DrawFramedBox(GetHotspot(KCallButton).Rect(), GetImage(KCallImages, variant), 1, 0, 1, 0);
}

int32_t CLocationPreviewBaseGadget::DrawControls() {
    const int32_t redraw = KHotspotRedraw;
    // One changed control is enough to redraw them all: they overlap the map, and restoring what
    // lies under one means copying the whole map again.
    const bool needed = (IsHotspotPresent(KMap) && HotspotHasFlags(KMap, redraw)) ||
                        (IsHotspotPresent(KZoomIn) && HotspotHasFlags(KZoomIn, redraw)) ||
                        (IsHotspotPresent(KZoomOut) && HotspotHasFlags(KZoomOut, redraw)) ||
                        HotspotHasFlags(17, redraw) || HotspotHasFlags(18, redraw) ||
                        (IsHotspotPresent(KCallButton) && HotspotHasFlags(KCallButton, redraw));
    if (!needed) return 0;
    MarkMapForDrawing();
    // The map goes first, as its copy covers the whole area, and then the images and the call
    // button on top.
    DrawPreview(0);
    DrawZoomImages();
    DrawCallButton();
    return 1;
}

bool CLocationPreviewBaseGadget::PagingArrowsHidden() {
    const int32_t model = places::DeviceModel();
    if (model == places::KModelTouchPhone) return false;
    return ProductIdIs3902Or(places::IsPhoneBuild(model)) != 0;
}

int32_t CLocationPreviewBaseGadget::LayoutPagingArrows(const TRect& aArea, const TPagingArrows& aIds,
                                                        int32_t aRightFlags) {
    if (PagingArrowsHidden()) return 0;
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    // The arrow size follows the whole screen and not the area given, so the arrows look alike in
    // a narrowed map beside a panel.
    const TPoint arrow = w <= 176 ? TPoint(18, 18) : (w < 480 || h < 480) ? TPoint(47, 45) : TPoint(50, 50);
    AddHotspot(aIds.iLeftImage,
               TRect(aArea.left + 2, aArea.bottom - 2 - arrow.y, aArea.left + 2 + arrow.x, aArea.bottom - 2),
               KHotspotPresent);
    AddHotspot(aIds.iRightImage,
               TRect(aArea.right - 2 - arrow.x, aArea.bottom - 2 - arrow.y, aArea.right - 2, aArea.bottom - 2),
               KHotspotPresent);
    // As with the zoom buttons, the touch areas are larger than the images, here in the bottom
    // corners: 64 by 66 in an area of 320 by 200.
    const int32_t fifth = RectWidth(aArea) / 5, third = RectHeight(aArea) / 3;
    AddHotspot(aIds.iLeft, TRect(aArea.left, aArea.bottom - third, aArea.left + fifth, aArea.bottom),
               KHotspotPresent | KHotspotTouchable, "LEFT", 0, 0);
    AddHotspot(aIds.iRight, TRect(aArea.right - fifth, aArea.bottom - third, aArea.right, aArea.bottom),
               KHotspotPresent | KHotspotTouchable | aRightFlags, "RIGHT", 0, 0);
    return 1;
}

void CLocationPreviewBaseGadget::DrawPagingArrows(const TPagingArrows& aIds, int32_t aColour, int32_t aBackdrop) {
    if (!iCanvas) return;
    const struct {
        int32_t iImage, iTouch, iFrame;
    } arrows[2] = {{aIds.iLeftImage, aIds.iLeft, KLeftArrowFrame}, {aIds.iRightImage, aIds.iRight, KRightArrowFrame}};
    for (const auto& a : arrows) {
        if (!IsHotspotPresent(a.iImage)) continue;
        const TRect rect = GetHotspot(a.iImage).Rect();
        // A press lands on the touch area, which is a hotspot of its own, so the image asks about
        // that one's state.
        const bool pressed = iPressedHotspot == a.iTouch;
        if (aBackdrop) {
            if (pressed) DrawButtonFrame(rect, MakeColour(140, 140, 140), 1, 0);
            else iCanvas->TintRect(rect, 102, 102, 102, 4);
        }
        const CSprite* sprite = GetImage(KPagingArrowImages, a.iFrame);
        if (!sprite) continue;
        const int32_t number = pressed ? 42 : 54;
        const int32_t colour = HasThemeColour(number) ? GetThemeColour(number) : aColour;
        SetTextColours(colour, colour);
        iCanvas->DrawSpriteInRect(CentreRect(rect, sprite->Size()), sprite, -1, 0);
        // Resets the colours after each arrow, so that they do not carry over into the text drawn
        // next.
        ResetTextStyle();
    }
}
