// The map point screen's layout, taps, drawing and its lines for test
// scripts.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderer.h"
#include "screens/mappoint/MapShowPointGadget.h"
#include "tracking/GpsTracker.h"
#include "app/environment/InfoForScript.h"

namespace {

// Places the screen's hotspots, turns taps into command codes and paints the controls over a copy
// of the map picture. Layout fixes the rectangles first; tap handling, drawing and the script
// lines then look them up by hotspot number, so a number's meaning has to agree in all of them.
// Many controls are a pair: a rectangle that is drawn, and a larger touchable one that takes the
// tap and is tested for the pressed look. Layout also keeps the map canvas at the size of the map
// area, and a new canvas asks for a new render pass. Drawing copies that canvas to the screen
// before the controls, which tint the pixels beneath them.
constexpr int32_t KBodyBackground = 220;
constexpr int32_t KDirectionImages = 207;
constexpr int32_t KTurnImages = 208;
constexpr int32_t KArrowImages = 496;
// The four zoom tables are indexed by screen size: 0 up to 176 pixels wide, 1 when either side is
// below 480, 2 otherwise.
constexpr int32_t KZoomInImages[3] = {113, 112, 115};
constexpr int32_t KZoomInPressed[3] = {120, 119, 117};
constexpr int32_t KZoomOutImages[3] = {101, 100, 103};
constexpr int32_t KZoomOutPressed[3] = {108, 107, 105};
constexpr int32_t KRows = 5;

int32_t W(const TRect& aRect) { return aRect.right - aRect.left; }
int32_t H(const TRect& aRect) { return aRect.bottom - aRect.top; }

TRect Square(int32_t aX, int32_t aY, int32_t aSize) { return TRect(aX, aY, aX + aSize, aY + aSize); }

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

TPoint TL(const TRect& aRect) { return TPoint(aRect.left, aRect.top); }

}  // namespace

// ---- layout ---------------------------------------------------------------------------------------

void CMapShowPoint::Layout() {
    if (!iCanvas) return;
    // The record must be set before a layout: iParams is dereferenced from here on.
    const TParamsMapShowPoint& r = *iParams;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t m = r.iMode;
    CTitledGadget::Layout();
    // A screen 480 wide gets font 7 whatever its height; above that the height decides, so 640 x
    // 480 gets 5 and 800 x 600 gets 9.
    iLabelFont = w <= 160 ? 0 : w <= 320 ? 1 : w <= 480 ? 7 : (h <= 480 ? 5 : 9);
    iMarginSize = w > 320 ? 10 : 5;
    const int32_t inner = w > 320 ? 8 : 3;
    // 480 x 272 gives font 4 and 480 x 480 gives 7; 640 x 320 is a special case that also gets 7
    // despite its low height.
    iQuestionFont = w <= 176 ? 0 : w <= 320 ? 1 : ((w >= 480 && h >= 480) || (w == 640 && h == 320)) ? 7 : 4;
    iArrowSize = w <= 160 ? 24 : w <= 240 ? 32 : 48;
    iSmallButton = w <= 176 ? 18 : (w < 480 || h < 480) ? 30 : 50;
    const int32_t sizeClass = w <= 176 ? 0 : (w < 480 || h < 480) ? 1 : 2;

    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    // The question band.
    if (m == 2 || (m >= 5 && m <= 8)) {
        // The band is two text lines high. A font height of 15 gives lines of 16 and a band of 32;
        // without a font a line counts as 14.
        const CSpriteFont* font = GetFont(iQuestionFont);
        int32_t line = font ? font->Height() + 1 : 14;
        if (w < 177) line -= 1;
        TRect band(body.left, body.bottom - 2 * line, body.right, body.bottom);
        if (w <= 176) band.Move(0, 1);
        // Taken after the band has been moved, so the body and the map area inside it end exactly
        // where the band begins.
        body.bottom = band.top;
        AddHotspot(KQuestion, band, KHotspotPresent);
    }
    // The map area: the body less the inner margin, each side a multiple of 8.
    TRect inside = body;
    // The sides are rounded down to multiples of 8 and the rest is shared out as margin. A body
    // 320 wide less 3 on each side is 314, which becomes 312 with 4 pixels left over on either
    // side. A body too small for the margins gives a side of 0, and then no map canvas is created.
    inside.Shrink(inner, inner);
    const int32_t mw = std::max(0, W(inside)) / 8 * 8, mh = std::max(0, H(inside)) / 8 * 8;
    const TRect map(body.left + (W(body) - mw) / 2, body.top + (H(body) - mh) / 2,
                    body.left + (W(body) - mw) / 2 + mw, body.top + (H(body) - mh) / 2 + mh);
    AddHotspot(KMapArea, map, KHotspotPresent | KHotspotTouchable);
    // Kept for Draw, which fills the strips between this rectangle and the map area.
    iBody = body;
    // Previous and next (mode 3).
    if (m == EShowPointMarked) {
        const int32_t s = iSmallButton;
        AddHotspot(KPreviousImage, Square(map.left + 2, map.bottom - 2 - s, s), KHotspotPresent);
        AddHotspot(KNextImage, Square(map.right - 2 - s, map.bottom - 2 - s, s), KHotspotPresent);
        // The touch areas cover a third of the map each way, far more than the small images, which
        // are not touchable themselves.
        const int32_t cw = W(map) / 3, ch = H(map) / 3;
        AddHotspot(KPrevious, TRect(map.left, map.bottom - ch, map.left + cw, map.bottom),
                   KHotspotPresent | KHotspotTouchable | KHotspotRepeatSlow, "LEFT", 0);
        AddHotspot(KNext, TRect(map.right - cw, map.bottom - ch, map.right, map.bottom),
                   KHotspotPresent | KHotspotTouchable | KHotspotRepeatSlow, "RIGHT", 0);
    }
    // The zoom images.
    const int32_t model = CurrentModelId();
    // Models 3000 to 3999 get no zoom images, but the touch areas further down are added for every
    // model, so the corners still zoom there.
    const bool phone = model >= 3000 && model <= 3999;
    if (!ProductIdIs3902Or(0) && !phone) {
        const int32_t s = iSmallButton;
        (void)sizeClass;
        AddHotspot(KZoomInImage, Square(map.left + 2, map.top + 2, s), KHotspotPresent);
        AddHotspot(KZoomOutImage, Square(map.right - 2 - s, map.top + 2, s), KHotspotPresent);
    }
    if (m == EShowPointBlockStreet) LayoutDirectionButtons(map);
    if (m == EShowPointTurns) {
        // The arrows are built once and kept while iArrowsBuilt stays set; a later layout only
        // places them again.
        if (!iArrowsBuilt) {
            BuildArrows();
            iArrowsBuilt = 1;
        }
        LayoutTurnPanel(map);
    }
    // The zoom touch areas: the top corners of a 3 x 3 division of the body.
    const int32_t bw = W(body) / 3, bh = H(body) / 3;
    AddHotspot(KZoomIn, TRect(body.left, body.top, body.left + bw, body.top + bh),
               KHotspotPresent | KHotspotTouchable | KHotspotRepeatSlow, "ZOOM_IN", 0);
    AddHotspot(KZoomOut, TRect(body.right - bw, body.top, body.right, body.top + bh),
               KHotspotPresent | KHotspotTouchable | KHotspotRepeatSlow, "ZOOM_OUT", 0);
    if (m == EShowPointTurns && IsHotspotPresent(KTurnPanel)) {
        // Rows are numbered from 0, so the count is the highest row of a shown arrow plus one; an
        // empty row below it counts too.
        const int32_t rows = std::max(1, [&] {
            int32_t top = 0;
            for (int32_t i = 0; i < iArrowCount; ++i)
                if (iArrows[i].iHotspot >= 0) top = std::max(top, iArrows[i].iRow + 1);
            return top;
        }());
        // A tall turn panel would reach the zoom-out corner, so image and touch area move left
        // together by the panel's width plus 5. With arrows of 48 and 5 rows the limit is 5 * 51 +
        // 33 = 288: a map 280 high shifts them, one 288 high does not. This has to follow
        // LayoutTurnPanel, which may have reduced iArrowSize.
        if (H(map) - rows * (iArrowSize + 3) - 33 < 0) {
            const int32_t shift = W(GetHotspot(KTurnPanel).Rect()) + 5;
            MoveHotspot(KZoomOutImage, -shift, 0);
            MoveHotspot(KZoomOut, -shift, 0);
        }
    }
    // Needs the final map rectangle, since the canvas takes its size from it.
    EnsureMapCanvas(map);
    Invalidate();
}

// Gives both buttons one size, wide enough for the longer label, and puts them at the top and
// bottom of the map but no more than 75 pixels from its middle line.
void CMapShowPoint::LayoutDirectionButtons(const TRect& aMap) {
    const CSpriteFont* font = GetFont(iLabelFont);
    const CSprite* open = GetImage(KDirectionImages, 8);
    const TPoint image = open ? open->Size() : TPoint(24, 24);
    const char* top = GetText(Text(iEastWest ? "StrDirEastBound" : "StrDirNorthBound"));
    const char* bottom = GetText(Text(iEastWest ? "StrDirWestBound" : "StrDirSouthBound"));
    int32_t wide = 0, width = 0;
    // The same font is passed as both limits and the width as INT_MAX, so the call serves only to
    // measure the label.
    FitFont(iLabelFont, iLabelFont, INT_MAX, top ? top : "", width);
    wide = width;
    FitFont(iLabelFont, iLabelFont, INT_MAX, bottom ? bottom : "", width);
    wide = std::max(wide, width);
    const int32_t clip = iCanvas ? iCanvas->Width() : 0;
    int32_t bw = wide + 4 * iMarginSize + 2 * image.x + 4;
    // At least 100 wide, and at most the canvas less 80 unless that is below 100. On a canvas 240
    // wide, a label of 110 with margin 5 and images of 24 asks for 182 and gets 160.
    bw = std::min(std::max(bw, 100), std::max(100, clip - 80));
    const int32_t bh = std::max(font ? font->Height() : 0, image.y) + iMarginSize + 1;
    const int32_t cx = (aMap.left + aMap.right) / 2, cy = (aMap.top + aMap.bottom) / 2;
    TRect t(cx - bw / 2, aMap.top + iMarginSize, cx - bw / 2 + bw, aMap.top + iMarginSize + bh);
    TRect b(cx - bw / 2, aMap.bottom - iMarginSize - bh, cx - bw / 2 + bw, aMap.bottom - iMarginSize);
    // With the middle at 200 and the button ending at 45 the gap is 155, so the button moves down
    // 110 and ends at 125.
    if (cy - t.bottom > 75) t.Move(0, (cy - 75) - t.bottom);
    if (b.top - cy > 75) b.Move(0, (cy + 75) - b.top);
    // The touch areas are grown from the final positions, so they have to be taken after the moves
    // above.
    TRect tt = t, bt = b;
    tt.Grow(iMarginSize, iMarginSize);
    bt.Grow(iMarginSize, iMarginSize);
    const TLocation& l = iParams->iLocation;
    // KTop and KTopButton stand for the east- or north-bound direction, not for a place on the
    // screen, so after this swap they can lie at the bottom. Drawn and touchable rectangles are
    // swapped together, otherwise a tap would act on the other direction.
    if (iEastWest && l.iKind != ELocationEmpty && !IsLeftHandTrafficAt(l.iEntered)) {
        // Driving on the right, the east-bound lane lies below an east-west street.
        std::swap(t, b);
        std::swap(tt, bt);
    }
    AddHotspot(KTopButton, t, KHotspotPresent);
    AddHotspot(KBottomButton, b, KHotspotPresent);
    AddHotspot(KTop, tt, KHotspotPresent | KHotspotTouchable, "TOP", 0);
    AddHotspot(KBottom, bt, KHotspotPresent | KHotspotTouchable, "BOTTOM", 0);
}

// Places the shown arrows as a grid in the map's lower right corner, reducing the arrow size until
// the rows fit or the smallest size is reached.
void CMapShowPoint::LayoutTurnPanel(const TRect& aMap) {
    int32_t rows = 0;
    bool used[3] = {};
    for (int32_t i = 0; i < iArrowCount; ++i) {
        if (iArrows[i].iHotspot < 0) continue;
        rows = std::max(rows, iArrows[i].iRow + 1);
        used[iArrows[i].iColumn] = true;
    }
    // The old hotspots go before the early return, so a layout without shown arrows leaves none
    // behind from the previous one.
    for (int32_t i = KFirstArrow; i < KFirstArrow + 15; ++i) RemoveHotspot(i);
    RemoveHotspot(KTurnPanel);
    if (rows == 0) return;
    // Starts from the base size each time, so a reduction made for an earlier layout is not
    // carried over. Steps of 8 stop at 24: 5 rows in a map 200 high need 258 at size 48, 218 at 40
    // and 178 at 32, so 32 is used.
    int32_t size = BaseArrowSize();
    while (H(aMap) < rows * (size + 3) + 3 && size - 8 >= 24) size -= 8;
    iArrowSize = size;
    // Columns right to left, each with arrows taking a place.
    int32_t x = aMap.right - 6 - size;
    // An unused column takes no room. With the map's right edge at 312, size 48 and only columns 0
    // and 2 in use, column 2 starts at 258 and column 0 at 207.
    int32_t columnX[3] = {0, 0, 0};
    for (int32_t c = 2; c >= 0; --c) {
        if (!used[c]) continue;
        columnX[c] = x;
        x -= size + 3;
    }
    // Starts inside out so that the first cell sets all four sides; rows is above 0 here, so at
    // least one cell follows.
    TRect panel(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int32_t i = 0; i < iArrowCount; ++i) {
        const TShowPointArrow& a = iArrows[i];
        if (a.iHotspot < 0) continue;
        const int32_t y = aMap.bottom - 6 - size - a.iRow * (size + 3);
        const TRect cell = Square(columnX[a.iColumn], y, size);
        AddHotspot(a.iHotspot, cell, KHotspotPresent | KHotspotTouchable, nullptr, 0);
        panel.left = std::min(panel.left, cell.left);
        panel.top = std::min(panel.top, cell.top);
        panel.right = std::max(panel.right, cell.right);
        panel.bottom = std::max(panel.bottom, cell.bottom);
    }
    // The panel hotspot exists only if this frame of 3 pixels also lies wholly inside the map.
    // Layout, PointerUp, PointerMove and DrawTurnPanel each test for its presence before using it.
    panel.Grow(3, 3);
    if (panel.left >= aMap.left && panel.top >= aMap.top && panel.right <= aMap.right && panel.bottom <= aMap.bottom)
        AddHotspot(KTurnPanel, panel, KHotspotPresent);
}

// The size before any reduction. The width limits repeat those in Layout and have to change
// together with them.
int32_t CMapShowPoint::BaseArrowSize() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 480;
    return w <= 160 ? 24 : w <= 240 ? 32 : 48;
}

// Keeps the canvas as long as its size and the environment's map generation are unchanged;
// otherwise it is replaced and everything drawn in it is given up.
void CMapShowPoint::EnsureMapCanvas(const TRect& aMap) {
    if (!iCanvas) return;
    const TPoint size((W(aMap) + 7) / 8 * 8, (H(aMap) + 7) / 8 * 8);
    const int32_t stamp = iEnvironment ? iEnvironment->MapGeneration() : 0;
    if (iMapCanvas && (iMapCanvas->Width() != size.x || iMapCanvas->Height() != size.y || stamp != iMapStamp)) {
        // The pass draws into this canvas, so it must be stopped before the canvas is deleted.
        AbortPass();
        delete iMapCanvas;
        iMapCanvas = nullptr;
    }
    if (!iMapCanvas && size.x > 0 && size.y > 0) {
        iMapCanvas = new CCanvas(iCanvas->Palette());
        // The screen owns this canvas. If it cannot be created the pointer goes back to null,
        // DrawMapImage then copies nothing, and the next layout tries again.
        if (!iMapCanvas->Create(size, 16)) {
            delete iMapCanvas;
            iMapCanvas = nullptr;
            return;
        }
        iMapCanvas->FillRect(TRect(0, 0, size.x, size.y), KBodyBackground, KFlatFill);
        iMapStamp = stamp;
        // Options, viewport and the ready flag belonged to the old canvas. Clearing them with it
        // keeps an empty canvas from passing as a finished picture, and iPassNeeded asks for a new
        // pass.
        iOptions.Reset();
        iViewport = TMapViewport();
        iImageReady = 0;
        iPassNeeded = 1;
    }
}

// ---- taps ------------------------------------------------------------------------------------------

int32_t CMapShowPoint::PointerUp(const TPoint& aPoint) {
    // Read before the release on the next line, which ends the pressed state.
    const int32_t pressed = PressedHotspot();
    ReleasePressedHotspot();
    const int32_t hit = FindHotspotAt(aPoint, KHotspotTouchable);
    // A tap counts only if it ends on the hotspot where it began; with nothing pressed, the
    // hotspot under the pointer is enough. Other taps are swallowed with 1.
    if (hit < 0 || (pressed >= 0 && hit != pressed)) return 1;
    switch (hit) {
        case KButton1: return HandleCommand(13);
        case KButton2: return HandleCommand(27);
        case KButton3: return HandleCommand(100);
        case KZoomIn: return HandleCommand(105);
        case KZoomOut: return HandleCommand(111);
        // The two pairs can share codes 23 and 22 because Layout adds them in different modes.
        case KTop: case KNext: return HandleCommand(23);
        case KBottom: case KPrevious: return HandleCommand(22);
        case KMapArea: {
            // A tap in a gap between arrows lands on the map area; it is swallowed here so that it
            // does not count as a tap on the map.
            if (Mode() == EShowPointTurns && IsHotspotPresent(KTurnPanel) && GetHotspot(KTurnPanel).Rect().Contains(aPoint))
                return 1;
            const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
            // Taps close to the map's edge are ignored. The strip is 25 pixels on a screen 480
            // wide, 20 on 800 x 480 and 30 on 800 x 600.
            const int32_t in = w <= 160 ? 5 : w <= 240 ? 10 : w <= 320 ? 15 : w <= 480 ? 25 : (h <= 480 ? 20 : 30);
            TRect inner = GetHotspot(KMapArea).Rect();
            inner.Shrink(in, in);
            if (inner.Contains(aPoint)) return HandleCommand(9);
            return 1;
        }
        default:
            // Arrow hotspots 25 to 29 become commands 106 to 110, and 30 to 39 become 113 to 122.
            // The jump leaves out 111, which is zoom out, and 112.
            if (hit >= 25 && hit <= 29) return HandleCommand(hit + 81);
            if (hit >= 30 && hit <= 39) return HandleCommand(hit + 83);
            return CTitledGadget::PointerUp(aPoint);
    }
}

// In the turns mode the whole panel is highlighted on each move, wherever the pointer is.
void CMapShowPoint::PointerMove(const TPoint& aPoint) {
    CTitledGadget::PointerMove(aPoint);
    if (Mode() == EShowPointTurns && IsHotspotPresent(KTurnPanel)) HighlightHotspot(KTurnPanel);
}

// ---- drawing ---------------------------------------------------------------------------------------

void CMapShowPoint::Draw() {
    if (!iCanvas) return;
    SetTitleColourScheme(3);
    const bool mapDirty = IsHotspotPresent(KMapArea) && HotspotHasFlags(KMapArea, KHotspotRedraw);
    // One control that needs redrawing repaints the map and all the other controls as well: the
    // tinted backgrounds are laid over existing pixels and would grow stronger if tinted again
    // without a new copy of the map.
    bool controlsDirty = mapDirty;
    for (int32_t i = KZoomInImage; i < KHotspots && !controlsDirty; ++i)
        if (IsHotspotPresent(i) && HotspotHasFlags(i, KHotspotRedraw)) controlsDirty = true;
    if (mapDirty || controlsDirty) {
        DrawQuestion();
        // The margins of the body around the map area.
        const TRect map = GetHotspot(KMapArea).Rect();
        iCanvas->FillRect(TRect(iBody.left, iBody.top, iBody.right, map.top), KBodyBackground, KFlatFill);
        iCanvas->FillRect(TRect(iBody.left, map.bottom, iBody.right, iBody.bottom), KBodyBackground, KFlatFill);
        iCanvas->FillRect(TRect(iBody.left, map.top, map.left, map.bottom), KBodyBackground, KFlatFill);
        iCanvas->FillRect(TRect(map.right, map.top, iBody.right, map.bottom), KBodyBackground, KFlatFill);
        // The copy overwrites the whole visible map area, so everything that lies on the map has
        // to be drawn after it.
        DrawMapImage();
        DrawTurnPanel();
        DrawDirectionButtons();
        DrawZoomImages();
        DrawPreviousNext();
        DrawMarkers();
        DrawNeedle();
    }
    CTitledGadget::Draw();
    ClearHotspotHighlights();
}

void CMapShowPoint::DrawQuestion() {
    if (!IsHotspotPresent(KQuestion)) return;
    TRect band = GetHotspot(KQuestion).Rect();
    // Cleared before the length test, so an emptied question also removes the old text.
    iCanvas->FillRect(band, KBodyBackground, KFlatFill);
    if (iQuestion.Length() == 0) return;
    // Dark text on a light body, the light colour on a dark one.
    int32_t colour = KIndexWhite;
    // The brightness is taken from the screen pixel in the middle of the map area; on a canvas
    // that is not 16-bit the text stays white.
    if (iCanvas->BitsPerPixel() == 16 && iCanvas->Pixels()) {
        const TRect map = GetHotspot(KMapArea).Rect();
        const TPoint c((map.left + map.right) / 2, (map.top + map.bottom) / 2);
        const uint16_t p = *reinterpret_cast<const uint16_t*>(iCanvas->Pixels() + size_t(c.y) * iCanvas->Stride() +
                                                              size_t(c.x) * 2);
        // The 5-6-5 pixel is widened to 0 to 255 per colour and the sum compared with 564 out of
        // 765. Parts 20, 40, 20 become 164, 161, 164, together 489, which counts as dark and gives
        // white text.
        const int32_t red = ((p >> 11) & 31) * 255 / 31, green = ((p >> 5) & 63) * 255 / 63, blue = (p & 31) * 255 / 31;
        colour = red + green + blue < 564 ? MakeColour(0, 0, 0) : MakeColour(102, 102, 153);
        if (red + green + blue < 564) colour = KIndexWhite;
    }
    DrawTextInWidth(band, iQuestion, iQuestionFont, colour);
}

// Copies the map canvas to the screen row by row, and may bring the running pass to its end first.
void CMapShowPoint::DrawMapImage() {
    if (!iMapCanvas || !IsHotspotPresent(KMapArea)) return;
    CMapRenderer* renderer = Renderer();
    const int32_t threshold = iPerspective ? 110 : 75;
    // Early in a pass with no earlier picture ready, the screen keeps what it shows. With one
    // ready the copy goes ahead, even in the middle of a pass.
    if (iDrawing && renderer && renderer->Phase() < threshold && !iImageReady) return;
    if (iDrawing && renderer && renderer->Phase() >= threshold) renderer->FinishDraw();
    const TRect map = GetHotspot(KMapArea).Rect();
    // The rows are copied as raw bytes, two per pixel, so both canvases must be 16-bit.
    if (iMapCanvas->BitsPerPixel() != 16 || iCanvas->BitsPerPixel() != 16) return;
    const int32_t x0 = std::max(0, map.left), y0 = std::max(0, map.top);
    // Clipped to the screen, the map area and the map canvas. With map.left at -4 the copy starts
    // at screen column 0 and source column 4.
    const int32_t x1 = std::min({iCanvas->Width(), map.right, map.left + iMapCanvas->Width()});
    const int32_t y1 = std::min({iCanvas->Height(), map.bottom, map.top + iMapCanvas->Height()});
    // A negative width would turn into a huge size_t in the memcpy; a negative height merely
    // leaves the loop empty.
    if (x1 <= x0) return;
    for (int32_t y = y0; y < y1; ++y)
        std::memcpy(iCanvas->Pixels() + size_t(y) * iCanvas->Stride() + size_t(x0) * 2,
                    iMapCanvas->Pixels() + size_t(y - map.top) * iMapCanvas->Stride() + size_t(x0 - map.left) * 2,
                    size_t(x1 - x0) * 2);
}

void CMapShowPoint::DrawTurnPanel() {
    if (!IsHotspotPresent(KTurnPanel)) return;
    iCanvas->TintRect(GetHotspot(KTurnPanel).Rect(), 90, 90, 90, 4);
    for (int32_t i = 0; i < iArrowCount; ++i) {
        const TShowPointArrow& a = iArrows[i];
        if (a.iHotspot < 0 || !IsHotspotPresent(a.iHotspot)) continue;
        const TRect cell = GetHotspot(a.iHotspot).Rect();
        // Painted before the sprite, so the arrow stays visible on the pressed cell.
        if (PressedHotspot() == a.iHotspot) iCanvas->FillRect(cell, KIndexWhite, 4);
        const CSprite* sprite = GetImage(KTurnImages, a.iClass);
        if (!sprite) continue;
        // A sprite larger than the cell, as can happen after the panel reduced its arrows, is
        // stretched to the cell; a smaller one is centred, so 40 in a cell of 48 starts 4 pixels
        // in.
        if (sprite->Width() > W(cell) || sprite->Height() > H(cell)) iCanvas->DrawSpriteStretched(cell, sprite, 1, 0);
        else iCanvas->DrawSprite(TPoint(cell.left + (W(cell) - sprite->Width()) / 2,
                                        cell.top + (H(cell) - sprite->Height()) / 2),
                                 sprite, 1);
    }
}

void CMapShowPoint::DrawDirectionButtons() {
    if (Mode() != EShowPointBlockStreet || !IsHotspotPresent(KTopButton)) return;
    for (int32_t top = 1; top >= 0; --top) {
        const int32_t hotspot = top ? KTopButton : KBottomButton;
        const int32_t touch = top ? KTop : KBottom;
        const TRect rect = GetHotspot(hotspot).Rect();
        const int32_t open = top ? iTopOpen : iBottomOpen;
        // The press is registered on the touch area, so that number is compared and not the drawn
        // button's.
        if (PressedHotspot() == touch) DrawButtonFrame(rect, MakeColour(140, 140, 140), 1, 0);
        else iCanvas->TintRect(rect, 90, 90, 90, 4);
        // A closed direction shows image 15 whichever it is; an open one has its own: east 7,
        // north 8, south 9, west 10.
        const int32_t state = !open ? 15 : top ? (iEastWest ? 7 : 8) : (iEastWest ? 10 : 9);
        const CSprite* stateImage = GetImage(KDirectionImages, state);
        const int32_t compass = top ? (iEastWest ? 74 : 99) : (iEastWest ? 31 : 19);
        const CSprite* arrow = GetImage(KArrowImages, compass);
        // Each end is an image with a margin on both sides, and the label gets the room between.
        // For a button from 100 to 302 with margin 10 and images of 24, the ends are 100 to 144
        // and 258 to 302 and the text runs from 144 to 258.
        TRect left = rect, right = rect;
        left.right = left.left + iMarginSize + (arrow ? arrow->Width() : 24) + iMarginSize;
        right.left = right.right - iMarginSize - (stateImage ? stateImage->Width() : 24) - iMarginSize;
        // Puts the east-bound button's arrow at its right end; the other three directions have it
        // at the left.
        if (top && iEastWest) std::swap(left, right);
        if (arrow) {
            // These colours are for the arrow only, grey when the direction is closed, and are
            // reset before the label is drawn.
            SetTextColours(open ? KIndexBlack : MakeColour(70, 70, 70), open ? KIndexBlack : MakeColour(70, 70, 70));
            iCanvas->DrawSpriteInRect(CentreRect(left, arrow->Size()), arrow, -1, 0);
            ResetTextStyle();
        }
        if (stateImage) iCanvas->DrawSprite(TL(CentreRect(right, stateImage->Size())), stateImage, 1);
        const char* label = GetText(Text(top ? (iEastWest ? "StrDirEastBound" : "StrDirNorthBound")
                                             : (iEastWest ? "StrDirWestBound" : "StrDirSouthBound")));
        TRect text(std::min(left.right, right.right), rect.top, std::max(left.left, right.left), rect.bottom);
        if (top && iEastWest) text = TRect(right.right, rect.top, left.left, rect.bottom);
        else text = TRect(left.right, rect.top, right.left, rect.bottom);
        Tbuf<128> words(Tptr(label ? label : ""));
        // A shadow first, then the text one pixel up and left.
        TRect shadow = text;
        DrawTextInWidth(shadow, words, iLabelFont, KIndexWhite);
        shadow.Move(-1, -1);
        DrawTextInWidth(shadow, words, iLabelFont, KIndexBlack);
    }
}

void CMapShowPoint::DrawZoomImages() {
    if (!IsHotspotPresent(KZoomInImage) || CurrentModelId() == 4001) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // The same size limits as for iSmallButton in Layout; they must stay equal so that the image
    // chosen suits its rectangle.
    const int32_t s = w <= 176 ? 0 : (w < 480 || h < 480) ? 1 : 2;
    const CSprite* in = GetImage(KArrowImages, PressedHotspot() == KZoomIn ? KZoomInPressed[s] : KZoomInImages[s]);
    const CSprite* out = GetImage(KArrowImages, PressedHotspot() == KZoomOut ? KZoomOutPressed[s] : KZoomOutImages[s]);
    if (in) iCanvas->DrawSprite(TL(GetHotspot(KZoomInImage).Rect()), in, 1);
    if (out) iCanvas->DrawSprite(TL(GetHotspot(KZoomOutImage).Rect()), out, 1);
}

void CMapShowPoint::DrawPreviousNext() {
    // With a single marked location there is nothing to step to, so the images stay away.
    if (Mode() != EShowPointMarked || iMarkedCount <= 1 || !IsHotspotPresent(KPreviousImage)) return;
    // Frames 31 and 74 are the arrows that DrawDirectionButtons uses for west and east.
    const struct {
        int32_t iImage, iTouch, iFrame;
    } arrows[2] = {{KPreviousImage, KPrevious, 31}, {KNextImage, KNext, 74}};
    for (const auto& a : arrows) {
        const TRect rect = GetHotspot(a.iImage).Rect();
        if (PressedHotspot() == a.iTouch) DrawButtonFrame(rect, MakeColour(140, 140, 140), 1, 0);
        else iCanvas->TintRect(rect, 102, 102, 102, 4);
        const CSprite* sprite = GetImage(KArrowImages, a.iFrame);
        if (sprite) iCanvas->DrawSpriteInRect(CentreRect(rect, sprite->Size()), sprite, -1, 0);
    }
}

void CMapShowPoint::DrawMarkers() {
    const TParamsMapShowPoint& r = *iParams;
    const TRect map = GetHotspot(KMapArea).Rect();
    // The viewport's result is in fractions of a pixel and counted from the map canvas's corner.
    // With a shift of 4, an x of 1640 and map.left 10, the screen x is 102 + 10 = 112.
    auto toScreen = [&](const TPoint& aWorld) {
        TPoint p;
        iViewport.WorldToScreen(aWorld, p);
        const int32_t shift = iViewport.SubpixelShift();
        return TPoint(map.left + (p.x >> shift), map.top + (p.y >> shift));
    };
    // A new canvas resets the viewport, so until it is set up again no point can be converted and
    // no marker is drawn.
    if (!iViewport.IsSetUp()) return;
    // The dot shows where the location was entered, and only if that is more than 50 away from the
    // location's point by MapDistance; at exactly 50 there is none.
    if (r.iMode == EShowPointMarked && r.iLocation.iKind != ELocationEmpty &&
        MapDistance(r.iLocation.iEntered, r.iLocation.iPoint) > 50) {
        const TPoint p = toScreen(r.iLocation.iEntered);
        iCanvas->DrawCircle(p, 6, MakeColour(96, 96, 255));
        iCanvas->FillCircle(p, 3, MakeColour(0, 0, 102));
    }
    if (r.iMode == EShowPointRoundabout2) {
        // The roundabout picture depends on the side of driving at the centre: 19 for the left, 18
        // for the right.
        const CSprite* sprite = GetImage(KTurnImages, IsLeftHandTrafficAt(r.iCentre) ? 19 : 18);
        if (sprite) {
            const TPoint p = toScreen(r.iCentre);
            iCanvas->DrawSprite(TPoint(p.x - sprite->Width() / 2, p.y - sprite->Height() / 2), sprite, 1);
        }
    }
}

void CMapShowPoint::DrawNeedle() {
    // Without rotation north is at the top and no needle is needed.
    if (iRotation == 0 || !IsHotspotPresent(KMapArea)) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t radius = w <= 176 ? 16 : (w >= 480 && h >= 480) ? 40 : 20;
    const TRect map = GetHotspot(KMapArea).Rect();
    int32_t bottom = map.bottom - 2;
    // The test matches DrawPreviousNext, so the needle moves up only when the previous image is
    // really drawn in that corner.
    if (Mode() == EShowPointMarked && iMarkedCount > 1 && IsHotspotPresent(KPreviousImage))
        bottom = GetHotspot(KPreviousImage).iTop - 2;
    const TRect square(map.left + 2, bottom - 2 * radius, map.left + 2 + 2 * radius, bottom);
    const TPoint c((square.left + square.right) / 2, (square.top + square.bottom) / 2);
    iCanvas->FillCircle(c, radius, MakeColour(102, 102, 204));
    iCanvas->FillCircle(c, radius - 2, MakeColour(0, 0, 102));
    // Tip, rear corners and notch for the same three screen sizes as the radius. Each distance
    // stays below its radius: 35 and about 36 against 40, 19 against 20, 14 against 16.
    int32_t a = 35, b = 30, s = 20;
    if (w < 177) a = 14, b = 12, s = 6;
    else if (w < 480 || h < 480) a = 19, b = 16, s = 10;
    // North turns against the viewport's rotation, hence the minus sign. With iRotation 90 the
    // sine is -1 and the tip lies a pixels to the left of the centre.
    const double theta = -iRotation * M_PI / 180.0;
    const double sn = std::sin(theta), cs = std::cos(theta);
    // Forward is up the screen: (0, -1) turned clockwise by theta.
    auto at = [&](double aForward, double aSide) {
        const double fx = sn, fy = -cs, sx = cs, sy = sn;
        return TPoint(c.x + int32_t(std::lround(aForward * fx + aSide * sx)),
                      c.y + int32_t(std::lround(aForward * fy + aSide * sy)));
    };
    // In order round the outline: tip, one rear corner, the notch between them, the other rear
    // corner. The polygon needs this order to come out as an arrowhead.
    TPoint points[4] = {at(a, 0), at(-b, s), at(-s, 0), at(-b, -s)};
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    CRasterContext raster;
    if (raster.Begin(iCanvas)) {
        // The needle is bluish while the tracker has a valid fix, and white without a fix or a
        // tracker.
        raster.SetColour(tracker && tracker->HasValidFix() ? MakeColour(128, 128, 200) : KIndexWhite);
        raster.FillPolygon(points, 4);
        raster.End();
    }
    const char* abbreviation = GetText(Text("StrAbbr"));
    if (abbreviation && *abbreviation) {
        // Only the first byte of the text is used as the letter on the disc; an empty or missing
        // text leaves the disc without one.
        char first[2] = {abbreviation[0], 0};
        TRect place = square;
        place.Move(1, 2);
        DrawTextInWidth(place, Tptr(first), (w >= 480 && h >= 480) ? 2 : 0, KIndexWhite);
    }
}

// ---- the lines for test scripts -------------------------------------------------------------------------

void CMapShowPoint::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    const TLocation& l = iParams->iLocation;
    if (IsHotspotPresent(KQuestion) && iQuestion.Length() > 0) {
        Tbuf<256> text(iQuestion);
        aWriter.WriteString("body_text", text.PtrZ());
    }
    if (l.iKind != ELocationEmpty) {
        Tbuf<256> title(l.iTitle);
        aWriter.WriteString("street_name", title.PtrZ());
    }
    // A location that is not on a line has no direction, so neither direction entry is written for
    // it.
    if (!l.IsOnLine()) return;
    aWriter.WriteString("street_direction", iEastWest ? "west_east" : "north_south");
    const int32_t d = LineDirection();
    // Stays "both" for a direction of 0 and also for -1, when the line has none.
    const char* allowed = "both";
    if (d == 0x18) allowed = "none";
    else if (d == 0x08 || d == 0x10) {
        // The compass direction of travel: from the first node to the second
        // for 0x08, the other way for 0x10.
        const bool forward = d == 0x08;
        // For 0x10 on an east-west street with ForwardIsTop() 0, forward is false, towardsTop
        // becomes true and the result is "east".
        const bool towardsTop = ForwardIsTop() ? forward : !forward;
        allowed = iEastWest ? (towardsTop ? "east" : "west") : (towardsTop ? "north" : "south");
    }
    aWriter.WriteString("street_allowed_direction", allowed);
}

void CMapShowPoint::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    // Hotspots 25 to 39 are turn arrows and are described here alone; a missing index or any other
    // number goes to the base class.
    if (!aIndex || *aIndex < KFirstArrow || *aIndex >= KFirstArrow + 15) {
        CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
        return;
    }
    for (int32_t i = 0; i < iArrowCount; ++i) {
        if (iArrows[i].iHotspot != *aIndex) continue;
        char id[32];
        // Hotspot 25 gets the id "TURNBUT_25", so an id follows the arrow's hotspot and not its
        // place in iArrows.
        std::snprintf(id, sizeof id, "%s_%d", "TURNBUT", *aIndex);
        aWriter.WriteString("id", id);
        aWriter.WriteString("turn_direction", ShowPointArrowName(iArrows[i].iClass));
        // Even classes are allowed turns and odd ones forbidden, so the lowest bit answers the
        // question.
        aWriter.WriteBool("allowed", (iArrows[i].iClass & 1) == 0 ? 1 : 0);
        aWriter.WriteInt("x", aHotspot.iLeft);
        aWriter.WriteInt("y", aHotspot.iTop);
        aWriter.WriteInt("width", aHotspot.iRight - aHotspot.iLeft);
        aWriter.WriteInt("height", aHotspot.iBottom - aHotspot.iTop);
    }
}
