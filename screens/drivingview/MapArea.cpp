// The map area of the driving view: the map picture Update had the
// renderer draw, with the vehicle on it (the location marker, or in 3D the
// chosen vehicle symbol with its soft shadow), or the complex-junction view
// in its place, or, while an outside application has the map hidden, a
// large arrow with the road name; over the map the zoom buttons and the
// main-menu button.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "graphics/horizon/HorizonShader.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/raster/RasterContext.h"
#include "guidance/InstructionList.h"
#include "render/renderer/JunctionView.h"
#include "render/renderer/MapRenderer.h"
#include "app/environment/EnvironmentTraffic.h"
#include "render/traffic/TrafficMapOverlay.h"
#include "screens/drivingview/JunctionSketch.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "view/TiltedProjection.h"

namespace {

// One frame is built in layers: the finished map picture is copied to the screen, then come
// traffic, the vehicle, the picture lane, warning icons and finally the buttons, so each covers
// what came before. The junction view or the map-hidden view can replace the picture, and the
// latter ends the frame before the buttons. While a map pass is running, traffic, vehicle, warning
// icons and buttons are left out. The vehicle's sprites are kept by the gadget between frames and
// made again when the symbol's name or its change flag says so. Drawing the menu button may run
// the layout again, so hotspots can change at the end of a frame.
constexpr int32_t KFeatureSecondPanelOff = 21;
constexpr int32_t KTextNoMaps = 110;      // StrErrNoMaps
constexpr int32_t KTextNoMapsHelp = 115;  // StrNoMapsFoundHelp
constexpr int32_t KFeatureDropShadow = 134;
constexpr int32_t KFeatureThemeVehicle1 = 165;
constexpr int32_t KFeatureThemeVehicle2 = 166;
constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordNorthUp = 663;
constexpr int32_t KWordNight = 386;
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordIndicator = 835;
constexpr int32_t KWordLocationName = 848;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordExitInformation = 885;
constexpr int32_t KWordCarSymbol = 39885;
constexpr int32_t KCarSymbolFolder = 4;
constexpr int32_t KSymbolSide = 128;
constexpr int32_t KMarkerFill = 0x30CFCC;
constexpr int32_t KMarkerOutline = 0x218D8B;
constexpr int32_t KMapBackground = 220;
constexpr int32_t KThemeVehicleSet = 423;
constexpr int32_t KZoomSet = 496;
constexpr int32_t KMenuButtonSet = 462;
constexpr int32_t KTextWaitingForGps = 87;       // StrWaitingForGpsSignal
constexpr int32_t KTextCurrentPosition = 598;    // StrPromptCurrentPosition
// Pure red in 5-6-5 marks a sprite pixel that is not drawn. The silhouette keeps it and the shadow
// blend skips it.
constexpr uint16_t KKeyColour = 0xF800;

// The map picture's pixels copied unscaled to aAt of the screen (both 16-bit),
// cut to the screen and to aWidth x aHeight.
void CopyPicture(CCanvas& aScreen, CCanvas& aPicture, const TPoint& aAt, int32_t aWidth, int32_t aHeight) {
    // The fixed two bytes per pixel below depend on this test; other canvases are left untouched.
    if (aScreen.BitsPerPixel() != 16 || aPicture.BitsPerPixel() != 16 || !aScreen.Pixels() || !aPicture.Pixels()) return;
    const int32_t x0 = std::max(0, aAt.x), y0 = std::max(0, aAt.y);
    // The copy ends at the nearest of three edges: on a screen 320 wide, a picture of 240 placed
    // at 100 with a width of 200 ends at min(320, 300, 340) = 300.
    const int32_t x1 = std::min({aScreen.Width(), aAt.x + aWidth, aAt.x + aPicture.Width()});
    const int32_t y1 = std::min({aScreen.Height(), aAt.y + aHeight, aAt.y + aPicture.Height()});
    // Has to come before the cast to size_t, where a negative width would turn into a huge byte
    // count. Empty heights need no return: the single copy tests for them and the loop does not
    // run.
    if (x1 <= x0) return;
    const size_t bytes = size_t(x1 - x0) * 2;
    // Strides equal to the copied bytes mean that both canvases are copied over their full width,
    // so the horizontal offsets are 0 and do not appear in the single copy.
    if (y1 > y0 && size_t(aScreen.Stride()) == bytes && size_t(aPicture.Stride()) == bytes) {
        // Whole rows of both with no gap between them: one copy.
        std::memcpy(aScreen.Pixels() + size_t(y0) * bytes, aPicture.Pixels() + size_t(y0 - aAt.y) * bytes,
                    bytes * size_t(y1 - y0));
        return;
    }
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* from = aPicture.Pixels() + size_t(y - aAt.y) * aPicture.Stride() + size_t(x0 - aAt.x) * 2;
        std::memcpy(aScreen.Pixels() + size_t(y) * aScreen.Stride() + size_t(x0) * 2, from, bytes);
    }
}

bool InModels3000(int32_t aModel) { return aModel >= 3000 && aModel <= 3999; }

// 640 by 320 counts as large although its height is well under 480.
bool IsLarge(int32_t aW, int32_t aH) { return (aW >= 480 && aH >= 480) || (aW == 640 && aH == 320); }

// A copy of a plain 16-bit picture with every drawn pixel dark: the
// picture's silhouette, which blended softly makes its shadow.
CSprite* MakeSilhouette(const CSprite& aSprite) {
    // Run-length and other formats give null, and such a symbol is then drawn without a shadow.
    // The caller owns the copy and gives it back with CSprite::Free.
    if (aSprite.IsRunLength() || !aSprite.Is16Bit()) return nullptr;
    CSprite* copy = CSprite::New(aSprite.Size(), 1, 16);
    if (!copy) return nullptr;
    for (int32_t y = 0; y < aSprite.Height(); ++y)
        for (int32_t x = 0; x < aSprite.Width(); ++x)
            copy->SetPixel16(x, y, aSprite.Pixel16(x, y) == KKeyColour ? KKeyColour : 0x0000);
    return copy;
}

// aSprite's plain 16-bit pixels stretched into a new sprite of aSize.
CSprite* Stretched(const CSprite& aSprite, const TPoint& aSize) {
    // Sizes of 0 or less, and sides of KSpriteMaxSide or more, give null, which the caller has to
    // test. Otherwise the new sprite is the caller's to free.
    if (aSize.x <= 0 || aSize.y <= 0 || aSize.x >= KSpriteMaxSide || aSize.y >= KSpriteMaxSide) return nullptr;
    CSprite* out = CSprite::New(aSize, 1, 16);
    if (!out) return nullptr;
    const int32_t w = aSprite.Width(), h = aSprite.Height();
    // Takes the nearest source pixel and does not smooth. Stretching 128 to 40, column 39 reads 39
    // * 128 / 40 = 124, so the last column stays inside the source; the 64-bit product avoids
    // overflow.
    for (int32_t y = 0; y < aSize.y; ++y)
        for (int32_t x = 0; x < aSize.x; ++x)
            out->SetPixel16(x, y, aSprite.Pixel16(int32_t(int64_t(x) * w / aSize.x), int32_t(int64_t(y) * h / aSize.y)));
    return out;
}

// Keeps 90 % of each screen pixel and adds 10 % of the shadow's, channel by
// channel, where the shadow has a pixel.
void BlendShadow(CCanvas& aCanvas, const CSprite& aShadow, const TPoint& aAt) {
    if (aCanvas.BitsPerPixel() != 16 || !aCanvas.Pixels()) return;
    constexpr int32_t h = 90 * 256 / 100;
    // Pixels are written straight into the canvas memory, past the canvas's own drawing, so the
    // clip and the screen edges have to be kept by hand in both loops.
    const TRect clip = aCanvas.Clip();
    for (int32_t y = 0; y < aShadow.Height(); ++y) {
        const int32_t sy = aAt.y + y;
        if (sy < std::max(0, clip.top) || sy >= std::min(aCanvas.Height(), clip.bottom)) continue;
        uint16_t* row = reinterpret_cast<uint16_t*>(aCanvas.Pixels() + size_t(sy) * aCanvas.Stride());
        for (int32_t x = 0; x < aShadow.Width(); ++x) {
            const int32_t sx = aAt.x + x;
            if (sx < std::max(0, clip.left) || sx >= std::min(aCanvas.Width(), clip.right)) continue;
            const uint16_t s = aShadow.Pixel16(x, y);
            if (s == KKeyColour) continue;
            const uint16_t c = row[sx];
            // The weights are out of 256: 90 * 256 / 100 = 230 for the screen and 26 for the
            // shadow. A full red channel of 31 under a black shadow becomes 31 * 230 / 256 = 27.
            auto mix = [&](int32_t aShift, int32_t aMask) {
                const int32_t a = (s >> aShift) & aMask, b = (c >> aShift) & aMask;
                return ((a * (256 - h) + b * h) / 256) & aMask;
            };
            // Puts the channels back in 5-6-5 order: red from bit 11, green with its 6 bits from
            // bit 5, blue at the bottom.
            row[sx] = uint16_t(mix(11, 31) << 11 | mix(5, 63) << 5 | mix(0, 31));
        }
    }
}

}  // namespace

// ---- the map area ------------------------------------------------------------------------------------

void CMovingMapGadget::DrawMapArea(const TGuidanceFacts& aFacts) {
    // Returns before the rest, so neither zoom nor menu button appears over the hidden map.
    if (IsMapHidden()) {
        DrawMapHiddenView(aFacts);
        return;
    }
    const TRect area = GetHotspot(KMap).Rect();
    // The result is ignored here: traffic and vehicle wait for a finished picture, as this branch
    // does not draw them.
    if (iMapPassRunning) {
        DrawMapPicture();
    } else if (IsComplexJunctionShown() && !IsPictureLaneShown()) {
        // With the traffic bar present, the junction view reaches to the right edge of the screen
        // and not just to that of the map.
        TRect j = area;
        if (IsHotspotPresent(KTrafficBar)) j.right = iCanvas->Width();
        DrawJunctionViewInto(j);
    } else if (DrawMapPicture()) {
        // Traffic goes first so that the vehicle lies on top of it. Neither is drawn when
        // DrawMapPicture returned 0 and only a plain background is there.
        DrawTrafficOverMap(area);
        DrawVehicleMarker();
    }
    if (!iEnvironment->GetMapData()) DrawNoMapNotice(area);
    // The picture lane in its band beside the map.
    DrawPictureLane();
    // 7. The sky's third rectangle is free again; the warning icons over the map.
    if (CHorizonShader* sky = SkyPainter()) sky->iViewRects[2] = TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    // Cleared first, so a running pass leaves 0 here and not the previous frame's result.
    iMapOverlayIconsDrawn = 0;
    if (!iMapPassRunning) {
        TPoint beside;
        iMapOverlayIconsDrawn = DrawWarningIcons(beside);
    }
    DrawMapButtons();
}

// Without a map the map area would be empty: it says that no map was found
// and where maps go, as the map list does.
void CMovingMapGadget::DrawNoMapNotice(const TRect& aRect) {
    const int32_t w = RectWidth(aRect), h = RectHeight(aRect);
    // A map area of 320 by 240 at the origin gives a box from (32, 60) to (288, 200). Its heading
    // then runs from row 66 to 106 and the help text from 112 to 194.
    const TRect box(aRect.left + w / 10, aRect.top + h / 4, aRect.right - w / 10, aRect.bottom - h / 6);
    const TRect heading(box.left + 8, box.top + 6, box.right - 8, box.top + RectHeight(box) / 3);
    const TRect help(heading.left, heading.bottom + 6, heading.right, box.bottom - 6);
    // In the bars' colours, as the driving view's other messages are.
    iCanvas->FillRect(box, iBarTextColour, iPanelCornerStyle);
    TTextExtent extent;
    iCanvas->SetColourise(iBarTextColour, ThemeColour(112));
    // Aligned to the bottom, the heading stays next to the help text however few lines it takes.
    iCanvas->DrawText(extent, KTextCentre | KTextAlignBottom, GetText(KTextNoMaps), heading, GetFont(5));
    iCanvas->DrawText(extent, KTextWrap | KTextCentre | KTextStopAtHeight, GetText(KTextNoMapsHelp), help, GetFont(2));
    ResetTextStyle();
}

// Returns 1 only when a picture was copied and no pass is running. The caller takes that as leave
// to draw traffic and vehicle.
int32_t CMovingMapGadget::DrawMapPicture() {
    const TRect area = GetHotspot(KMap).Rect();
    CMapRenderer* renderer = iEnvironment->MapRenderer();
    if (iMapPassRunning) {
        // A pass still running shows its partial picture only for the first
        // frames after a reset; later frames keep the last full picture.
        if (!iRedrawCountdown) return 0;
        // Before a first picture exists, the area is filled, as it would otherwise keep what the
        // screen held.
        if (!iMapCanvas) {
            iCanvas->FillRect(area, KMapBackground, 0);
            return 0;
        }
        // Has to come before the copy below, which reads the canvas the renderer draws into.
        if (renderer) renderer->FinishDraw();
    }
    if (!iMapCanvas) {
        iCanvas->FillRect(area, KMapBackground, 0);
        return 0;
    }
    CopyPicture(*iCanvas, *iMapCanvas, TPoint(area.left, area.top), RectWidth(area), RectHeight(area));
    // The map goes grey while a fix it had has been lost for more than 3 s
    // (before the first fix there is none to lose).
    CGpsTracker* tracker = Tracker();
    // The grey is applied to the screen and not to the map canvas, so the colours return with the
    // next copy once there is a fix. Active dead reckoning keeps the map in colour.
    if (tracker && tracker->GetLastKnownPosition() != TPoint() && !tracker->HasValidFix() &&
        tracker->GetSecondsWithoutFix() > 3 && !tracker->IsDeadReckoningActive())
        iCanvas->GreyRect(area, 0, 100);
    return iMapPassRunning ? 0 : 1;
}

int32_t CMovingMapGadget::DrawTrafficOverMap(const TRect& aArea) {
    // In 3D the figures lie on the tilted plane the picture was drawn through.
    CData* map = iEnvironment->GetMapData();
    CTrafficManager* traffic = iEnvironment->GetTrafficManager();
    CPerspective* tilted = SettingsWord(KWord2D) ? nullptr : Perspective();
    // A null perspective is normal in 2D but means missing data in 3D. In the second case the
    // overlay is cleared and not drawn flat over a tilted picture.
    if (!map || !traffic || !iPassViewport.IsSetUp() || (!SettingsWord(KWord2D) && !tilted)) {
        iTrafficOverlay.Clear();
        return 0;
    }
    const TTrafficImageSource images = [this](int32_t aSet, int32_t aIndex) { return GetImage(aSet, aIndex); };
    return iTrafficOverlay.Draw(*map, images, traffic, (iEnvironment->Traffic() ? iEnvironment->Traffic()->RoadConditionGrid() : nullptr), iPassViewport, TPoint(aArea.left, aArea.top), *iCanvas,
                                aArea, tilted);
}

// In 2D the point comes from the gadget, in 3D from the perspective's anchor. It is still relative
// to the map area here; DrawVehicleSymbol projects it and adds the area's origin.
void CMovingMapGadget::DrawVehicleMarker() {
    TPoint p;
    CPerspective* perspective = Perspective();
    const bool flat = SettingsWord(KWord2D) != 0;
    if (flat) {
        p = GetVehicleScreenPoint();
    } else if (perspective) {
        perspective->GetAnchorPoint(p, iTargetZoom && iTargetBehind ? 1 : 0);
    }
    // Must run before iVehicleSprite is tested, as it can both load the sprite and take it away.
    ReloadVehicleSymbol();
    // A theme picture is only borrowed from the image store for this one drawing. The flag makes
    // the end of this method drop the pointer without freeing it; left in place, the next reload
    // would free a sprite the gadget does not own.
    iVehicleFromTheme = 0;
    if (!iVehicleSprite && IsFeatureEnabled(KFeatureThemeVehicle1) && IsFeatureEnabled(KFeatureThemeVehicle2)) {
        const CSprite* theme = GetImage(KThemeVehicleSet, 0);
        if (theme && theme != PlaceholderSprite()) {
            iVehicleSprite = const_cast<CSprite*>(theme);
            iVehicleFromTheme = 1;
        }
    }
    // The symbol is for 3D only. In 2D, or without a sprite, the location marker is drawn instead,
    // and only once the redraw countdown has reached 0.
    if (iVehicleSprite && !flat) DrawVehicleSymbol(p);
    else if (!iRedrawCountdown) DrawVehicle(p);
    if (iVehicleFromTheme) {
        iVehicleSprite = nullptr;
        iVehicleFromTheme = 0;
    }
}

void CMovingMapGadget::DrawVehicle(const TPoint& aPoint) {
    const TRect area = GetHotspot(KMap).Rect();
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t radius = w >= 480 && h >= 480 ? 18 : 12;
    CGpsTracker* tracker = Tracker();
    const bool flat = SettingsWord(KWord2D) != 0;
    int32_t heading = 0;
    // The marker turns with the vehicle only on a flat map with north up and a known position; in
    // the other cases its heading stays 0.
    if (SettingsWord(KWordNorthUp) && flat && tracker && PositionKnown()) heading = tracker->GetHeading();
    CRasterContext raster;
    CPerspective* perspective = Perspective();
    // The same size as the map picture, so the perspective keeps its tables.
    const int32_t bound = flat || !perspective || !iMapCanvas
                              ? raster.Begin(iCanvas, RectWidth(area), RectHeight(area))
                              : raster.BeginPerspective(iCanvas, perspective, iMapCanvas->Width(), iMapCanvas->Height());
    // Begin failed, so there is nothing to end: raster.End belongs only to a successful start.
    if (!bound) return;
    // The raster's limits are inclusive while a rectangle's right and bottom are not, hence the -
    // 1: an area ending at 240 is drawn up to row 239.
    raster.SetClipY(area.top, area.bottom - 1);
    raster.SetClipX(area.left, area.right - 1);
    raster.DrawLocationMarker(aPoint, heading, ScaleByDetailLevel(iViewport), 1, radius, KMarkerFill, KMarkerOutline);
    raster.End();
}

// ---- the vehicle symbol --------------------------------------------------------------------------------

void CMovingMapGadget::ReloadVehicleSymbol() {
    CGameSettings* settings = GetSettings();
    const Tdes* name = settings ? settings->Text(KWordCarSymbol) : nullptr;
    Tbuf<256> wanted;
    if (name) wanted.Copy(*name);
    const std::string text(wanted.PtrZ());
    // Called for each marker drawn, so an unchanged name without the change flag returns here and
    // the file is not read again.
    if (text == iVehicleSymbolName && !iEnvironment->CarSymbolChanged()) return;
    // Name and flag are settled before the file is loaded. A symbol that fails to load is
    // therefore not tried again on every frame, only after the next change.
    iEnvironment->SetCarSymbolChanged(0);
    iVehicleSymbolName = text;
    // The scaled copy, the mask and the shadow derive from the sprite, so the four go together; a
    // scaled copy left behind would go on showing the old symbol.
    for (CSprite** sprite : {&iVehicleSprite, &iVehicleScaled, &iVehicleMask, &iVehicleShadow}) {
        CSprite::Free(*sprite);
        *sprite = nullptr;
    }
    // An empty name means no symbol of its own, and the caller falls back to the theme's picture
    // or the marker.
    if (wanted.Length() == 0) return;
    // A name is looked for in the car-symbol folders; a path is taken as it is.
    Tbuf<512> path;
    // A slash of either kind makes the name a path; otherwise the folder lookup fills in the path.
    if (text.find('\\') != std::string::npos || text.find('/') != std::string::npos) path.Copy(wanted);
    else CFileManager::ResolveFile(KCarSymbolFolder, wanted, &path);
    iVehicleSprite = LoadImageFile(path, TPoint(KSymbolSide, KSymbolSide), iCanvas->Palette(), 16, nullptr);
    // An arrow symbol floats over the road without a shadow.
    if (iVehicleSprite && wanted.Find(Tptr("Arrow")) < 0) iVehicleShadow = MakeSilhouette(*iVehicleSprite);
}

// Half the symbol's side is its picture's side times 100 / s. A picture of 128 with s at 300 gives
// 42 on each side, so 84 across; on a screen narrower than 240, s is 400 and gives 64 across.
TRect CMovingMapGadget::VehicleSymbolRect(const TPoint& aPoint, const TPoint& aSize) {
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    int32_t s = w >= 240 ? 300 : 400;
    const int32_t z = ScaleByDetailLevel(iViewport);
    // A larger detail scale makes the symbol smaller. At z = 35 the root of 2500 is 50, s grows by
    // 75 to 375, and a picture of 128 has a half side of 34. The test for more than 10 also keeps
    // the root's argument positive.
    if (z > 10) s += int32_t(std::floor(std::sqrt((z - 10) * 100.0) * 3.0 * 0.5));
    const int32_t dx = aSize.x * 100 / s, dy = aSize.y * 100 / s;
    return TRect(aPoint.x - dx, aPoint.y - dy, aPoint.x + dx, aPoint.y + dy);
}

// iVehicleSprite must be set; the caller tests it.
void CMovingMapGadget::DrawVehicleSymbol(const TPoint& aPoint) {
    const TRect area = GetHotspot(KMap).Rect();
    TPoint q;
    if (CPerspective* perspective = Perspective()) perspective->Project(q, aPoint);
    // The projected point is relative to the map picture, so the area's origin is added to reach
    // screen coordinates.
    q.x += area.left;
    q.y += area.top;
    const TRect v = VehicleSymbolRect(q, iVehicleSprite->Size());
    // The symbol can reach over the map's edge when the vehicle is near it; the clip keeps it off
    // the panels beside the map. It is undone at the end of this method.
    iCanvas->PushClip();
    iCanvas->SetClip(area);
    if (IsFeatureEnabled(KFeatureDropShadow) && iVehicleShadow) DrawVehicleShadow(v);
    // The symbol is drawn with dimming off, and the canvas gets its former setting back
    // afterwards.
    const int32_t dimmed = iCanvas->Dimmed();
    iCanvas->SetDimmed(0);
    if (iVehicleSprite->IsRunLength()) {
        const TPoint size(RectWidth(v), RectHeight(v));
        // Expanding a run-length picture is saved for later frames and repeated only when the
        // target size changes. Copy and mask must have the same size, so they are dropped
        // together.
        if (iVehicleScaled && iVehicleScaled->Size() != size) {
            CSprite::Free(iVehicleScaled);
            CSprite::Free(iVehicleMask);
            iVehicleScaled = iVehicleMask = nullptr;
        }
        if (!iVehicleScaled) iCanvas->ExpandRleScaled(v, iVehicleSprite, iVehicleScaled, iVehicleMask);
        // The expansion may leave either of them null, and then no symbol is drawn this time.
        if (iVehicleScaled && iVehicleMask) iCanvas->DrawWithAlphaSprite(v, iVehicleScaled, iVehicleMask, 0);
    } else {
        iCanvas->DrawSprite16Stretched(v, iVehicleSprite, 1);
    }
    iCanvas->SetDimmed(dimmed);
    iCanvas->PopClip();
}

// Flattens and shifts the symbol's box for the shadow. For a symbol of 84 by 84 the box becomes 92
// wide and 42 high, then moves 2 left and 84 - 54 = 30 down. It thus covers rows 51 to 93 of the
// symbol's box and shows 9 rows below it.
void CMovingMapGadget::DrawVehicleShadow(const TRect& aSymbol) {
    const int32_t vw = RectWidth(aSymbol), vh = RectHeight(aSymbol);
    TRect s = aSymbol;
    s.left -= vw / 20;
    s.right += vw / 20;
    s.top += vh / 4;
    s.bottom -= vh / 4;
    s.Move((vw - RectWidth(s)) / 2 + 2, vh - RectHeight(s) * 13 / 10);
    CSprite* work = Stretched(*iVehicleShadow, TPoint(RectWidth(s), RectHeight(s)));
    // A very small symbol can leave the box without height; Stretched then returns null and the
    // shadow is left out.
    if (!work) return;
    // Nine faint copies, 2 pixels apart, make the soft edge. Where they all overlap, the screen
    // keeps about 0.9 to the ninth power of its brightness, somewhat under 40 percent; at the rim
    // fewer copies meet and it stays lighter.
    for (int32_t dy = -2; dy <= 2; dy += 2)
        for (int32_t dx = -2; dx <= 2; dx += 2) BlendShadow(*iCanvas, *work, TPoint(s.left + dx, s.top + dy));
    CSprite::Free(work);
}

// ---- the map-hidden view -------------------------------------------------------------------------------

namespace {

// Departures, arrivals, ferries and U-turns show their arrow without the
// roads around them.
bool ArrowAlone(int32_t aType) {
    // Types not listed here are drawn together with the junction sketch.
    switch (aType) {
        case 0: case 1: case 51: case 52: case 27: case 47: case 11: case 12: return true;
        default: return false;
    }
}

}  // namespace

// The roads of the coming junction sketched under the arrow box aArrow
// (drawn k times its picture's size): a little narrower than the arrow,
// taller by the junction picture's proportions, never wider than the screen
// less 20. 1 when the sketch was drawn.
int32_t CMovingMapGadget::DrawJunctionSketch(const TRect& aArrow, int32_t aScale, int32_t aInstruction) {
    if (!iEnvironment) return 0;
    TRect j = aArrow;
    // The inset by scale is 0 for 1, 8 for 2 (raised from 4), 8 for 3 and 12 for 4.
    int32_t inset = 4 * aScale - 4;
    if (inset == 4) inset = 8;
    j.Shrink(inset, 0);
    if (RectWidth(j) >= 128) j.Move(0, -4);
    const TRect area = GetHotspot(KMap).Rect();
    const int32_t height = std::min(RectWidth(j) * CJunctionView::KWidth / CJunctionView::KHeight, RectWidth(area));
    // The added height goes half above and half below, so the sketch stays centred on the arrow:
    // from 64 to 120 it grows by 56 and the top rises by 28.
    const int32_t grow = height - RectHeight(j);
    j.top -= grow / 2;
    j.bottom = j.top + height;
    const int32_t widest = RectWidth(iCanvas->SurfaceRect()) - 20;
    // The height shrinks in the same proportion as the width. On a screen 320 wide, a sketch of
    // 340 by 400 is 40 too wide; 400 * 40 / 340 = 47 comes off its height, about half on each
    // side.
    if (RectWidth(j) > widest && RectWidth(j) > 0) {
        const int32_t excess = RectWidth(j) - widest;
        const int32_t less = int32_t(int64_t(RectHeight(j)) * excess / RectWidth(j));
        j.Shrink(excess / 2, less / 2);
    }
    if (RectWidth(j) <= 0 || RectHeight(j) <= 0) return 0;
    // Made on first use and kept for later frames. If memory runs out the pointer stays null, this
    // frame has no sketch, and the next call tries again.
    if (!iIntersectionView) iIntersectionView = new (std::nothrow) CJunctionSketch(*iEnvironment);
    return iIntersectionView ? iIntersectionView->Draw(j, *iCanvas, aInstruction, iBarTextColour, iViewOptions.iPerspective) : 0;
}

// The rectangle r is reused from step to step: first the whole area, then the room for the arrow,
// and finally the strip in which the name of the current position goes. Moving a step changes the
// place of those after it.
void CMovingMapGadget::DrawMapHiddenView(const TGuidanceFacts& aFacts) {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t secondary = ThemeColour(112);
    TRect r = GetHotspot(KMap).Rect();
    // Kept before r is shrunk and moved, as the later steps measure against the true lower edge of
    // the map area.
    const int32_t bottom = r.bottom;
    iCanvas->FillRect(r, iBarTextColour, 0);
    r.Shrink(2, 2);
    if (IsHotspotPresent(KTrafficBar)) r.right -= 7;
    int32_t big = 6, small = 1, tiny = 4;
    if (w <= 176) big = 3, small = 0, tiny = 0;
    else if (w == 216) big = 4, small = 1, tiny = 1;
    else if (IsLarge(w, h)) big = 9, small = 4, tiny = 7;
    auto height = [&](int32_t aSize) {
        CSpriteFont* font = GetFont(aSize);
        return font ? font->Height() : 0;
    };
    TTextExtent extent;
    if (!aFacts.iFixValid && !aFacts.iDeadReckoning) {
        // Nine tenths of the width and room for three lines: a font 20 high gives (20 + 2) * 3 =
        // 66.
        TRect box = CentreRect(r, TPoint(RectWidth(r) * 9 / 10, (height(big) + 2) * 3));
        CGameSettings* settings = GetSettings();
        if (settings && settings->CountQuickMenuItems() > 0) {
            const TRect volume = GetVolumeAreaRect(iCanvas->SurfaceRect(), 0, 0);
            box.left = std::max(box.left, volume.right - box.right + 1);
        }
        iCanvas->SetColourise(iBarTextColour, secondary);
        iCanvas->DrawText(extent, KTextWrap | KTextMiddle | KTextCentre, GetText(KTextWaitingForGps), box, GetFont(big));
        ResetTextStyle();
        return;
    }
    CInstructions* list = iEnvironment->GetInstructions();
    if (iFollowingRoute && list) {
        std::string name;
        list->GetRoadName(aFacts.iInstructionIndex, name);
        Tptr converted;  // the list's UTF-8 as the system's own text
        iRoadName.CopyFromUtf8(converted, name.c_str());
        // Copied before r is cut down to the arrow's room, so the road name can use the space from
        // the area's top down to the arrow.
        TRect t = r;
        if (IsHotspotPresent(KTrafficHeader)) t.right -= 4;
        // One line of the large font is set aside above the arrow and one below, for the two
        // names.
        r.top += height(big);
        r.bottom -= height(big);
        r.Move(0, -5);
        if (w <= 176) {
            t.Move(0, -1);
            r.Grow(0, 2);
        } else if (w == 240 && h == 240) {
            r.Grow(0, 2);
        }
        int32_t set = 0, frame = 0;
        const CSprite* arrow = nullptr;
        if (GetInstructionIcon(aFacts.iInstruction, aFacts.iLeftHand, set, frame)) arrow = GetImage(set, frame);
        if (arrow && arrow != PlaceholderSprite() && arrow->Width() > 0 && arrow->Height() > 0) {
            // The arrow grows by whole steps only, up to 8 times. A room of 230 by 120 and an
            // arrow of 48 give min(4, 2, 8) = 2, so 96 by 96. The outer max keeps it at its own
            // size when even that does not fit.
            const int32_t k = std::max(1, std::min({RectWidth(r) / arrow->Width(), RectHeight(r) / arrow->Height(), 8}));
            const TRect a = CentreRect(r, TPoint(arrow->Width() * k, arrow->Height() * k));
            // An index below 0 has its arrow drawn alone too, whatever its type.
            if (ArrowAlone(aFacts.iInstruction.iType) || aFacts.iInstructionIndex < 0) {
                iCanvas->DrawSpriteInRect(a, arrow, 0, 0);
            } else if (DrawJunctionSketch(a, k, aFacts.iInstructionIndex)) {
                // The arrow over the roads it turns between.
                iCanvas->DrawSpriteInRect(a, arrow, 0, 0);
            }
            // From here on r is the strip between the arrow and the lower edge, used for the
            // current position's name.
            r.top = a.bottom;
            r.bottom = bottom - 3;
            CGpsTracker* tracker = Tracker();
            CNextSignpostFinder* signs = tracker ? tracker->GetNextSignpostFinder() : nullptr;
            const bool sign = signs && signs->Found();
            // The road name is left out when exit information is switched on and a signpost has
            // been found. A tracker or finder that is null counts as no signpost.
            const bool skipName = SettingsWord(KWordExitInformation) && (aFacts.iFixValid || aFacts.iDeadReckoning) &&
                                  iFollowingRoute && !iMapPassRunning && tracker && sign;
            if (!skipName) {
                iCanvas->SetColourise(iBarTextColour, 0);
                // The manoeuvre's position, not the vehicle's, decides whether road shields are
                // used. Either way the name must end at the arrow's top.
                if (ShieldRegionAt(list->GetInstructionPosition(aFacts.iInstructionIndex, 0))) {
                    TRect above = t;
                    above.bottom = a.top;
                    DrawTextWithRoadShields(iRoadName.PtrZ(), above, 0, big, 1, iRegion, 0x10002);
                } else {
                    int32_t used = 0;
                    TRect above = t;
                    above.bottom = a.top;
                    CSpriteFont* font = FitFont(big, small, RectWidth(above), iRoadName.PtrZ(), used);
                    iCanvas->DrawTextInRect(extent, KTextCentre, iRoadName, above, font);
                }
                ResetTextStyle();
            }
        }
    } else {
        // Raising the top lifts the middle, and with it the prompt. With a font 16 high and r from
        // 2 to 198, the prompt is centred on row 87; the two lines after it put the top back at 2
        // and the bottom at 216, so the name is centred lower, on row 109.
        r.top -= 10 + height(small);
        iCanvas->SetColourise(iBarTextColour, secondary);
        iCanvas->DrawText(extent, KTextMiddle | KTextCentre, GetText(KTextCurrentPosition), r, GetFont(small));
        ResetTextStyle();
        r.top += height(small) + 10;
        r.bottom += height(small) + 2;
    }
    // The current position's name.
    CGpsTracker* tracker = Tracker();
    // The name belongs to a matched road, so off the road, or with the setting off, nothing more
    // is drawn.
    if (!tracker || !aFacts.iMatched || !SettingsWord(KWordLocationName)) return;
    TLocation here;
    tracker->GetCachedLocation(here);
    if (here.iTitle.Length() == 0) return;
    MScreenMap* screenMap = iEnvironment->ScreenMap();
    const bool chinese = screenMap && iEnvironment->GetMapData() && (screenMap->IsChinaMap() || screenMap->IsTaiwanMap());
    // While a route is followed, a caption line is added above the name, plus 1 row, or 2 on the
    // Chinese and Taiwanese maps.
    int32_t boxHeight = height(big);
    if (iFollowingRoute) boxHeight += height(tiny) + (chinese ? 2 : 1);
    TRect box = CentreRect(r, TPoint(RectWidth(r), boxHeight));
    // A box that reaches the edge moves up to end one row above it: with the edge at 200, a box
    // ending at 206 moves up 7. One that ends higher is stretched down to the edge instead.
    if (box.bottom >= bottom) box.Move(0, bottom - 1 - box.bottom);
    else box.bottom = bottom;
    if (iFollowingRoute) {
        int32_t used = 0;
        CSpriteFont* font = FitFont(tiny, 0, RectWidth(box), GetText(KTextCurrentPosition), used);
        iCanvas->SetColourise(iBarTextColour, secondary);
        iCanvas->DrawText(extent, KTextCentre, GetText(KTextCurrentPosition), box, font);
        // The caption's line is taken off the box, leaving the rest to the name.
        box.top += (font ? font->Height() : 0) + 1;
    }
    int32_t margin = 0;
    // Later tests override earlier ones, so the indicator word decides last: if its low 16 bits
    // are not 0, the margin is 34, 80 or 52 by screen size, whatever the sound setting gave. The
    // margin is passed only to the drawing with road shields.
    if (SettingsWord(KWordSoundOn) == 0) {
        if (w <= 176) margin = 16;
        if (h > 200 && (w >= 480 || h >= 480)) margin = 48;
    }
    if (SettingsWord(KWordIndicator) & 0xFFFF) margin = w <= 176 ? 34 : w >= 480 && h >= 480 ? 80 : 52;
    iCanvas->SetColourise(iBarTextColour, 0);
    Tbuf<256> title(here.iTitle);
    if (ShieldRegionAt(here.iPoint)) {
        DrawTextWithRoadShields(title.PtrZ(), box, margin, big, 1, iRegion, 0x10002);
    } else {
        int32_t used = 0;
        CSpriteFont* font = FitFont(big, small, RectWidth(box), title.PtrZ(), used);
        iCanvas->DrawTextInRect(extent, KTextCentre, title, box, font);
    }
    ResetTextStyle();
}

// ---- the buttons over the map --------------------------------------------------------------------------

void CMovingMapGadget::DrawMapButtons() {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t model = CPDDevice::Instance().ModelId();
    // Without a touch screen, and on models 3000 to 3999, neither zoom nor menu button is drawn.
    if (IsTouchScreenMissing() || InModels3000(model)) return;
    const bool night = SettingsWord(KWordNight) != 0;
    const bool small = w <= 176, large = IsLarge(w, h);
    const bool complex = IsComplexJunctionShown() != 0;
    if (!IsMapHidden() && !iMapPassRunning && !complex) {
        auto frameOf = [&](bool aZoomIn) {
            const bool focused = PressedHotspot() == (aZoomIn ? KZoomIn : KZoomOut);
            // Rows: zoom in night, zoom in day, zoom out night, zoom out day.
            static constexpr int32_t KFocused[4][3] = {{121, 118, 122}, {120, 117, 119}, {109, 106, 110}, {108, 105, 107}};
            static constexpr int32_t KPlain[4][3] = {{114, 116, 123}, {113, 115, 112}, {102, 104, 111}, {101, 103, 100}};
            // By day on a large screen, zoom out has row 2 + 1 = 3 and column 1: frame 103, or 105
            // while pressed.
            const int32_t row = (aZoomIn ? 0 : 2) + (night ? 0 : 1);
            const int32_t column = small ? 0 : large ? 1 : 2;
            return focused ? KFocused[row][column] : KPlain[row][column];
        };
        const bool secondPanel = IsFeatureEnabled(KFeatureSecondPanelOff) && IsHotspotPresent(KTrafficHeader);
        const bool statusLayout = IsFeatureEnabled(KFeatureStatusBar) && SettingsWord(KWordSidePanel) && !iTrafficBarShown;
        auto button = [&](bool aZoomIn) {
            const int32_t spot = aZoomIn ? KSmallButtonRight : KSmallButtonLeft;
            const int32_t twin = aZoomIn ? KZoomInTwin : KZoomOutTwin;
            const int32_t touch = aZoomIn ? KZoomIn : KZoomOut;
            if (!IsHotspotPresent(spot)) return;
            TRect b = GetHotspot(spot).Rect();
            // Beside the traffic column the button keeps clear of its header.
            const bool moves = aZoomIn ? secondPanel : secondPanel || statusLayout;
            // Only a button in the right half of the screen moves. At 280 with a delay label 40
            // wide it goes to 280 - 9 - 40 = 231, and a twin from 270 to 320 gives a touch area
            // from 186 to 311.
            if (moves && b.left > w / 2) {
                TRect c = GetHotspot(twin).Rect();
                b.Move(-9, 0);
                c.Move(-9, 0);
                if (IsDelayLabelShown()) b.Move(-MeasureDelayLabel(), 0);
                c.left -= 75;
                // The touch area is always worked out from the twin, which is not written here.
                // Reading back the touch hotspot itself would shift it further with each frame.
                SetHotspotRect(touch, c);
            }
            // Near the left edge the phone button takes precedence and zoom out is not drawn.
            if (!aZoomIn && IsHotspotPresent(KPhoneButton) && b.left <= 60) return;
            DrawSpriteCentred(b, GetImage(KZoomSet, frameOf(aZoomIn)));
        };
        button(true);
        button(false);
    }
    if (iMapPassRunning || complex) return;
    DrawMenuButton();
}

void CMovingMapGadget::DrawMenuButton() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    const bool warning = IsWarningActive() != 0;
    if (warning) {
        // The warning's own hotspot takes the button's place. If the layout does not have it yet,
        // it is run again, and no menu button is drawn while the warning lasts.
        if (!IsHotspotPresent(KWarningAction)) Layout();
        return;
    }
    // The warning is over but its hotspot is still there: this frame only renews the layout, and
    // the button returns with a later one.
    if (IsHotspotPresent(KWarningAction)) {
        Layout();
        return;
    }
    const int32_t pressed = PressedHotspot();
    if (settings->HasSeveralQuickMenuItems()) {
        // The layout may add the hotspot, so it is tested a second time before its rectangle is
        // used.
        if (!IsHotspotPresent(KShortcut)) Layout();
        if (!IsHotspotPresent(KShortcut)) return;
        const int32_t highlighted = pressed == KShortcut || pressed == KQuickMenu ? 1 : 0;
        DrawMapButton(highlighted, GetHotspot(KShortcut).Rect(), GetImage(KMenuButtonSet, 2), 0, 1, 20);
        return;
    }
    const int32_t item = settings->FirstQuickMenuItem();
    if (item < 0) return;
    int32_t spot = -1;
    // The first spot present in this order wins, as the later ones find spot already set. The
    // report icon and then the traffic shortcut can still replace it below.
    for (int32_t candidate : {int32_t(KCameraShortcut), int32_t(KMusicShortcut), int32_t(KChinaShortcut),
                              int32_t(KShortcut)})
        if (spot < 0 && IsHotspotPresent(candidate)) spot = candidate;
    // Offer and layout are kept in step both ways: an offered report without its icon runs the
    // layout, and so does an icon whose offer has ended.
    if (IsCameraReportOffered()) {
        if (!IsHotspotPresent(KQuickReportIcon)) Layout();
        if (IsHotspotPresent(KQuickReportIcon)) spot = KQuickReportIcon;
    } else if (IsHotspotPresent(KQuickReportIcon)) {
        Layout();
    }
    if (IsHotspotPresent(KTrafficShortcut)) spot = KTrafficShortcut;
    if (spot < 0) return;
    int32_t set = 0, frame = 0;
    QuickItemPicture(item, set, frame);
    // A press on the quick menu lights the button too, provided that hotspot is present.
    const int32_t highlighted = pressed == spot || (pressed == KQuickMenu && IsHotspotPresent(KQuickMenu)) ? 1 : 0;
    const bool styled = spot == KMusicShortcut || spot == KTrafficShortcut ||
                        (spot == KShortcut && (settings->HasQuickMenuItem(80) || settings->HasQuickMenuItem(160)));
    DrawMapButton(highlighted, GetHotspot(spot).Rect(), GetImage(set, frame), 0, 1, styled ? 20 : -1);
}

void CMovingMapGadget::QuickItemPicture(int32_t aItem, int32_t& aSet, int32_t& aFrame) {
    // The pictures of the menu items a single shortcut button can stand
    // for; the main-menu button's own picture for the others.
    struct TPicture {
        int32_t iItem, iSet, iFrame;
    };
    static constexpr TPicture KPictures[] = {
        {10, 456, 0}, {120, 446, 14}, {130, 446, 5}, {250, 471, 6},
    };
    // The defaults come first, so an item outside the table keeps the main-menu picture: item 120
    // gives set 446, frame 14, while item 30 stays at set 462, frame 2.
    aSet = KMenuButtonSet;
    aFrame = 2;
    for (const TPicture& picture : KPictures)
        if (picture.iItem == aItem) aSet = picture.iSet, aFrame = picture.iFrame;
}
