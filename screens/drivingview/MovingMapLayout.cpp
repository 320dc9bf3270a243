// The driving view's layout: from the screen size, the device features and
// the settings, the layout mode, the route bar's fonts and every hotspot.
// Hotspots with the touch flag are touch areas; the others tell the drawing
// where to draw. The map area is what is left of the screen once the bar
// band, the instruction panel and the side columns are cut off.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/environment/PhoneOverlays.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "guidance/lanes/LaneInfoController.h"
#include "music/MusicServer.h"
#include "view/TiltedProjection.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"

namespace {

constexpr int32_t KTouch = KHotspotTouchable;
constexpr int32_t KZoomFlags = KHotspotRepeatSlow | KHotspotTouchable;  // 10
constexpr int32_t KScriptMap = 14;

constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KFeatureSecondPanelOff = 21;
constexpr int32_t KFeatureArrivalMargin = 61;
constexpr int32_t KFeatureCameraSign = 262;
constexpr int32_t KFeatureMusicPlayer = 42;
constexpr int32_t KFeatureIpodPlayer = 43;
constexpr int32_t KFeatureItem160 = 35;
constexpr int32_t KFeatureLanePanel = 129;

constexpr int32_t KWordNextRoad = 844;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KWordWantedArrival = 869;
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordButton39Top = 38958;
constexpr int32_t KWordMusicShortcut = 683;
constexpr int32_t KWordQuickReport = 38937;
constexpr int32_t KFieldWords[] = {840, 841, 839, 838, 842};
constexpr int32_t KExtraFieldWords[] = {846, 845};
constexpr int32_t KDayEndSeconds = 86400;

// An exact match in this order only: 640 by 320 passes the large-screen test, 320 by 640 does not.
bool Is(int32_t aW, int32_t aH, int32_t aWidth, int32_t aHeight) { return aW == aWidth && aH == aHeight; }

// Band aSize cut from side aSide (0 top, 1 bottom, 2 left, 3 right) of aRect.
TRect Cut(TRect& aRect, int32_t aSide, int32_t aSize) {
    // SplitRect puts the strip in band and what is left in rest, and rest goes back into aRect. So
    // every call shrinks the caller's rectangle, and the order of the cuts decides which strip
    // lies outermost.
    TRect rest;
    TRect band = aRect;
    CAnyGadget::SplitRect(band, rest, aSide, aSize);
    aRect = rest;
    return band;
}

bool InModels3000(int32_t aModel) { return aModel >= 3000 && aModel <= 3999; }

}  // namespace

// Gives 8, 16 or 24. Without a canvas both sizes are 0 and the result is 8; 480 by 272 is not
// large and gets 16, while 640 by 320 gets 24. Layout also uses the value as the width of the
// traffic column it cuts itself.
int32_t CMovingMapGadget::GetBarFontSize() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    const bool large = (w >= 480 && h >= 480) || Is(w, h, 640, 320);
    return w <= 176 ? 8 : large ? 24 : 16;
}

// Gives the place of one button kind on the map area. Only the width is taken from aArea for the
// position; the offsets count from 0,0, so it suits an area that starts in the top left corner.
// Kinds 39, 44, 45 and 50 move down when the side panel word is set, so Layout must settle that
// word before calling this.
TRect CMovingMapGadget::GetButtonRect(const TRect& aArea, int32_t aKind) {
    const int32_t aw = RectWidth(aArea);
    const int32_t w847 = SettingsWord(KWordSidePanel), w38958 = SettingsWord(KWordButton39Top);
    TPoint at, size;
    switch (aKind) {
        // With an area 320 wide the button starts at x 289, or at 283 when the traffic bar is
        // shown.
        case 26: at = TPoint(aw - 31 - (iTrafficBarShown ? 6 : 0), 1), size = TPoint(30, 30); break;
        case 27: at = TPoint(1, 1), size = TPoint(30, 30); break;
        // The 50 px square reaches 7 px past the top and right edges. The clipping at the end
        // leaves 43 by 43 in the corner, so a touch at the very edge still counts.
        case 28: at = TPoint(aw - 43, -7), size = TPoint(50, 50); break;
        case 29: at = TPoint(-7, -7), size = TPoint(50, 50); break;
        case 38: at = TPoint(3, 3), size = TPoint(40, 56); break;
        case 39:
            size = TPoint(56, 56);
            // The slots are 56 px high with 3 px between them, which gives the tops 3, 62 and 121.
            // The side panel word moves this button one slot down, and an unset w38958 moves it
            // one more.
            at = w847 ? TPoint(3, w38958 ? 62 : 121) : TPoint(3, w38958 ? 3 : 62);
            break;
        case 44:
        case 45:
            size = TPoint(56, 56);
            // With the camera sign feature on, the button goes down by the sign's 56 px: 65
            // becomes 121, and 124 becomes 180.
            at = TPoint(3, (w847 ? 124 : 65) + (IsFeatureEnabled(KFeatureCameraSign) ? 56 : 0));
            break;
        case 50: at = TPoint(3, w847 ? 121 : 62), size = TPoint(56, 56); break;
        case 51: at = TPoint(3, 3), size = TPoint(56, 56); break;
        default: break;
    }
    TRect r = RectAt(at, size);
    // The left corner buttons give way to the phone button: where they would overlap it they move
    // right by 59, one 56 px slot and its 3 px gap.
    if ((aKind == 27 || aKind == 29) && IsHotspotPresent(KPhoneButton)) {
        TRect moved = r;
        if (moved.Intersects(GetHotspot(KPhoneButton).Rect())) moved.Move(59, 0);
        r = moved;
    }
    // Left and top are held to the screen's zero, right and bottom to the area. This is what trims
    // the corner buttons that start at -7.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, aArea.right);
    r.bottom = std::min(r.bottom, aArea.bottom);
    return r;
}

// Places the shortcut button, or with aSecond the quick-menu button. On middle-sized screens both
// come from the same case of GetButtonRect and share one rectangle; on small and large screens
// only the first has a place of its own.
TRect CMovingMapGadget::GetVolumeAreaRect(const TRect& aArea, int32_t aWithLabel, int32_t aSecond) {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    const bool large = (w >= 480 && h >= 480) || Is(w, h, 640, 320);
    const int32_t model = CPDDevice::Instance().ModelId();
    TRect r;
    int32_t label = 40;
    if (aSecond) {
        r = GetButtonRect(aArea, 45);
    } else if (w <= 176 || h <= 176) {
        r = RectAt(TPoint(aArea.left + 1, aArea.top + 52), TPoint(18, 18));
        label = 13;
    } else if (large) {
        r = model >= 2001 && model <= 2003 ? RectAt(TPoint(aArea.left + 2, aArea.top + 156), TPoint(140, 96))
                                           : RectAt(TPoint(aArea.left + 1, aArea.top + 122), TPoint(50, 50));
    } else {
        r = GetButtonRect(aArea, 44);
    }
    // The label variant keeps the top and sets a new height: 13 on small screens, 40 elsewhere. A
    // 56 by 56 button becomes 56 by 40.
    if (aWithLabel) r.bottom = r.top + label;
    r.Intersect(aArea);
    return r;
}

// Works from the outside in: bar settings and fonts first, then strips cut from area for the bar
// and traffic, then the map with its buttons, then the panel and fields cut from the bar band q.
// Each step uses what the earlier cuts left, so moving a step changes every rectangle after it.
// Without a canvas only the base class layout runs.
void CMovingMapGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool large = (w >= 480 && h >= 480) || Is(w, h, 640, 320);
    const int32_t model = CPDDevice::Instance().ModelId();
    const bool hidden = iMapHidden != 0;
    const bool statusFeature = IsFeatureEnabled(KFeatureStatusBar) != 0;
    CGameSettings* settings = GetSettings();
    auto word = [&](int32_t aWord) { return SettingsWord(aWord); };
    // Without settings the write is dropped, so callers need no check of their own.
    auto setWord = [&](int32_t aWord, int32_t aValue) {
        if (settings) (*settings)[aWord] = aValue;
    };
    const TRect clip = iCanvas->Clip();

    // 3, 4. The traffic header and the bar's mode.
    MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
    const bool trafficActive = traffic && traffic->IsActive();
    // The header needs the bar shown, traffic active and the source flag clear. The flag also
    // decides further down whether the right-hand map buttons move aside.
    iTrafficBarHeader = iTrafficBarShown && trafficActive && !traffic->IsSourceFlagSet() ? 1 : 0;
    // The feature and the bar object are two separate conditions. Sizes below mostly test
    // statusFeature, while anything that asks the bar for an item needs the pointer, which is what
    // statusMode stands for.
    CStatusBar* bar = statusFeature ? StatusBar() : nullptr;
    const bool statusMode = bar != nullptr;
    // 5. The side-panel layout where the screen can carry it.
    iWideLayout = Is(w, h, 480, 240) ? 1 : 0;
    // Landscape or square screens only. 320 by 240 and 800 by 480 pass; 400 by 240 fails on its
    // width and 240 by 320 on its shape. 480 by 240 is left out here because it has the wide
    // layout already.
    const bool carries = h > 200 && !Is(w, h, 480, 240) && w >= h && model != 16 && model != 17 &&
                         (w == 480 || (w >= 448 && w != 320) || (w == 320 && (h == 240 || h == w)));
    // This overwrites the setting itself, not a local copy. Later reads, those in GetButtonRect
    // included, then agree that there is no side panel.
    if (!carries) setWord(KWordSidePanel, 0);
    if (word(KWordSidePanel)) iWideLayout = 1;
    if (statusMode) {
        FillStatusBarSettings();
        const int32_t items[4] = {CStatusBar::KLeft, CStatusBar::KSign, CStatusBar::KRight, CStatusBar::KCentre};
        const int32_t spots[4] = {KStatusLeft, KStatusSign, KStatusRight, KStatusCentre};
        // An item for which the bar gives no rectangle gets no hotspot, and later steps test for
        // that with IsHotspotPresent.
        for (int32_t i = 0; i < 4; ++i) {
            TRect r;
            if (bar->GetItemRect(items[i], r)) AddHotspot(spots[i], r, KTouch);
        }
    } else {
        iBarSettings.iSecondPanelShown = iTrafficBarShown && !IsFeatureEnabled(KFeatureSecondPanelOff) ? 1 : 0;
        iPanelCornerStyle = 0;
        iArrivalMarginField = -1;
        iBarFieldCount = 0;
        for (int32_t w2 : KFieldWords)
            if (word(w2)) ++iBarFieldCount;
        // The extra fields only fill places the main ones leave free: four main fields and both
        // extras still make five.
        for (int32_t w2 : KExtraFieldWords)
            if (word(w2) && iBarFieldCount < 5) ++iBarFieldCount;
        // A wanted arrival time of 86,400 s names no time of day: no margin.
        const bool margin = GetFeatures().IsEnabled(KFeatureArrivalMargin) && word(KWordWantedArrival) < KDayEndSeconds &&
                            iEnvironment && iEnvironment->HasRoute();
        // The margin takes the next free field. With three fields it becomes index 3 of four. With
        // five it would be the sixth, so the count goes back to 5 and the margin takes over an
        // existing place: the first if word 840 is set, else the last.
        if (margin) {
            iArrivalMarginField = iBarFieldCount++;
            if (iBarFieldCount == 6) {
                iBarFieldCount = 5;
                iArrivalMarginField = word(KFieldWords[0]) ? 0 : 4;
            }
        }
    }
    // 6, 7. Fonts and modes.
    const bool w847 = word(KWordSidePanel) != 0;
    // The first match wins, so the order matters: 640 by 320 counts as large and gets 8, though
    // the test after it would give 5.
    if (Is(w, h, 240, 160)) iBarFont = 2;
    else if (Is(w, h, 216, 176)) iBarFont = 1;
    else if (large) iBarFont = 8;
    else if (w >= 320 && h >= 320) iBarFont = 5;
    else if (iWideLayout) iBarFont = 6;
    else if (w == 640 && h <= 200) iBarFont = 5;
    else if (w <= 176) iBarFont = 0;
    else if (w <= 208) iBarFont = 2;
    else if (Is(w, h, 480, 272)) iBarFont = 5;
    else if (Is(w, h, 320, 240)) iBarFont = 3;
    else iBarFont = 2;
    // The short layout puts the bar in a column at the right instead of a row at the bottom.
    // Narrow includes every short layout and adds screens under 320 wide and 480 wide ones at
    // least 480 high; 240 by 320 is narrow but not short.
    iShortLayout = (w == 640 && h <= 200) || w847 ? 1 : 0;
    iNarrowLayout = iShortLayout || w < 320 || (w == 480 && h >= 480) ? 1 : 0;
    auto fonts = [&](int32_t aLarge, int32_t aSmall) { iBarLargeFont = aLarge, iBarSmallFont = aSmall; };
    if (w == 640 && h >= 320) fonts(9, 9);
    else if (w >= 800 && h >= 480) fonts(9, 9);
    else if (iWideLayout) {
        // 480 by 240 meets neither rule above, so the wide layout has to switch both modes on
        // itself.
        fonts(9, 8);
        iShortLayout = iNarrowLayout = 1;
    } else if (w >= 480 && h >= 480) fonts(9, 8);
    else if (w >= 440 && (h == 320 || h == 272)) fonts(8, 7);
    else if (Is(w, h, 352, 416)) fonts(8, 6);
    else if (w >= 320 && h >= 320) fonts(8, 8);
    else if (w == 640 && h <= 200) fonts(8, 7);
    else if (Is(w, h, 216, 176) || Is(w, h, 240, 160)) fonts(2, 1);
    else if (w <= 120) fonts(0, 0);
    else if (w <= 176) fonts(2, 1);
    else if (w <= 208) fonts(6, 5);
    else fonts(7, 5);
    iBarBigFont = w >= 480 ? 1 : 0;
    iBarButtonSize = iWideLayout ? 72 : large ? 96 : w <= 176 ? 32 : 48;

    // 8. Bar height g and next-road band e.
    const int32_t statusHeight = bar ? bar->GetBarHeight() - bar->GetMargin() : 0;
    // These defaults stand when no case below matches, as on 320 by 240 without status bar or side
    // panel.
    int32_t g = 48, e = 18;
    bool band = true;  // the row has a band (the next-road rule applies)
    // Again the first match wins: 640 by 320 must meet the 640 case before the one for widths from
    // 440 with height 320, which would drop its next-road band.
    if (w <= 240 && h == 320) g = 54, e = 18;
    else if (w == 640 && h <= 200) g = 64, e = 24;
    else if (Is(w, h, 216, 176) || Is(w, h, 240, 160)) g = 34, e = 14;
    else if (Is(w, h, 240, 240)) g = 54, e = 18;
    else if (w == 320 && h >= 440) g = 59, e = 29;
    else if (w == 480 && h >= 480) g = 86, e = 34;
    else if (Is(w, h, 352, 416)) g = 55, e = 25;
    else if (w == 640 && h >= 320) g = h == 320 ? 80 : 96, e = 18;
    else if (w >= 440 && (h == 320 || h == 272)) g = statusFeature ? statusHeight : 56, e = 0, band = false;
    else if (w == 320 && h >= 320) g = 56, e = 24;
    else if (Is(w, h, 176, 220) || Is(w, h, 176, 164)) g = 36, e = 16;
    else if (h <= 120) g = 32, e = 0, band = false;
    else if (w <= 176) g = 34, e = 14;
    else if (Is(w, h, 800, 480)) g = statusFeature ? statusHeight : 86, e = 0, band = false;
    else if (w >= 480 && h >= 480) g = 86, e = 34;
    else if (iWideLayout) g = 24, e = 0, band = false;
    else if (statusFeature) g = statusHeight, e = 0, band = false;
    // With the next road switched off its band goes, and the bar height is rounded up to a
    // multiple of 8 unless the status bar feature is on: 54 becomes 56, 34 becomes 40. On 176 by
    // 220, 36 becomes 40 and then 44.
    if (band && !word(KWordNextRoad)) {
        e = 0;
        if (!statusFeature) {
            g = (g + 7) / 8 * 8;
            if (h == 220) g += 4;
        }
    }
    // Narrow layouts can stack their fields, so each one beyond three adds 8 px: four fields add
    // 8, five add 16.
    if (iNarrowLayout && iBarFieldCount > 3) g += 8 * iBarFieldCount - 24;
    iBarHeightG = g;
    iNextRoadBandE = e;
    // 9, 10.
    if (!hidden && w >= 480) iPanelCornerStyle = 4;
    // Width of the instruction panel in the row layout. With a 48 px arrow box, 320 wide gives
    // 148, and 480 wide gives 53 + 48 + 84 = 185.
    const int32_t pw = w == 216 ? 120 : w < 240 ? 110 : w <= 320 ? iBarButtonSize + 100 : (w - 320) / 3 + iBarButtonSize + 84;

    // 11, 12. The area and the next-road band.
    TRect area = clip;
    // Cut before the bar band, so the next road lies at the very bottom with the bar above it.
    // Other layouts keep the value of e but take no strip from the map for it.
    if (iNarrowLayout && e != 0 && !hidden) {
        TRect next = Cut(area, 1, e);
        if (iPanelCornerStyle) {
            next.left += 1, next.right -= 1;
            next.bottom -= 1;
        }
        AddHotspot(KNextRoad, next, 0);
    }
    // 13, 14. The bar band Q.
    TRect q;
    if (iShortLayout) {
        // The column is as wide as the status bar less its margin; without one it is 88 in the
        // wide layout and 160 otherwise.
        const int32_t width = statusFeature && bar ? bar->GetBarWidth() - bar->GetMargin() : iWideLayout ? 88 : 160;
        q = Cut(area, 3, width);
        // The strip is cut from a copy, so it lies over the bottom of the map area and the map
        // keeps its full height.
        TRect copy = area;
        const TRect strip = Cut(copy, 1, w <= 320 && w847 ? g + 8 : g);
        AddHotspot(KShortStrip, strip, 0);
    } else {
        q = Cut(area, 1, g);
    }
    if (iPanelCornerStyle) {
        // Taken before q shrinks, so the fill still covers the outer pixel on each side of the
        // bar, and it runs down to the bottom of the screen.
        iCornerFillRect = q;
        iCornerFillRect.bottom = clip.bottom;
        q.Shrink(1, 1);
    }
    // 15. The volume slider.
    if (w <= 176 || Is(w, h, 216, 176) || Is(w, h, 240, 160)) iKnobSize = TPoint(24, 18);
    else if (iWideLayout) iKnobSize = TPoint(48, 28);
    else if (w <= 208) iKnobSize = TPoint(32, 22);
    else if (w == 240) iKnobSize = TPoint(38, 26);
    else if (large) iKnobSize = TPoint(80, 44);
    else if (w >= 440) iKnobSize = TPoint(59, 32);
    else if (w >= 320 && h >= 320) iKnobSize = TPoint(44, 32);
    else iKnobSize = TPoint(38, 26);
    iSliderGap = w <= 160 ? 1 : large ? 4 : 2;
    iVolumeSliderRect = q;
    if (statusFeature) {
        // Starts at the top of the status bar's centre item, or 4 px above the bar band when that
        // item has no hotspot.
        iVolumeSliderRect.top = IsHotspotPresent(KStatusCentre) ? GetHotspot(KStatusCentre).iTop : q.top - 4;
    }
    if (iPanelCornerStyle) iVolumeSliderRect.Grow(1, 1);
    if (iShortLayout) {
        iVolumeSliderRect.left += 1;
        // In the wide layout the bar column is too narrow for a slider, so it gets a 48 px strip
        // across the foot of the screen.
        if (iWideLayout) iVolumeSliderRect = TRect(clip.left, clip.bottom - 48, clip.right, clip.bottom);
    } else {
        iVolumeSliderRect.top += 1;
        iVolumeSliderRect.bottom = clip.bottom;
    }
    // A fixed place and knob for this model replace whatever was worked out above; the gap between
    // the parts stays as chosen.
    if (model == 4001) {
        iVolumeSliderRect = TRect(0, 152, 640, 200);
        iKnobSize = TPoint(64, 30);
    }
    {
        // Room for one and a half knob widths and two gaps is taken off the track. A rectangle 320
        // wide with a 38 px knob and a gap of 2 loses 61 and leaves a track of 259.
        const int32_t trackWidth = RectWidth(iVolumeSliderRect) - (3 * iKnobSize.x + 4 * iSliderGap) / 2;
        const TRect track = RectCentred(iVolumeSliderRect, TPoint(trackWidth, 4));
        iSliderTrackLeft = track.left;
        iSliderTrackRight = track.right;
    }
    // 16. Right side of the map: the band of a picture lane shown, else the
    // traffic column with its header and touch area.
    RemoveHotspot(KTrafficHeader);
    RemoveHotspot(KTrafficBar);
    RemoveHotspot(KTrafficTouch);
    // Has to run before the test below: a picture lane placed here keeps the traffic column from
    // being laid out at all.
    LayoutPictureLaneBand(area);
    if (!IsHotspotPresent(KPictureLane) && iTrafficBarShown && trafficActive) {
        const int32_t hh = w <= 176 ? 20 : large ? 42 : 28;
        TRect column, header;
        TRect item;
        if (statusFeature && bar && bar->GetItemRect(CStatusBar::KPanel, item)) {
            column = item;
            // With the side panel the column lies outside the map area and only loses 7 px at its
            // left; otherwise its width comes off the map.
            if (word(KWordSidePanel)) column.left += 7;
            else area.right -= RectWidth(item);
            header = TRect(item.left + 7, 0, item.right, hh);
        } else {
            // Here the column is cut from the map. The header is cut from a copy, so the column
            // hotspot keeps its full height beneath it.
            column = Cut(area, 3, GetBarFontSize());
            TRect rest = column;
            header = iTrafficBarHeader ? Cut(rest, 0, hh) : TRect(column.left, column.top, column.right, column.top + hh);
        }
        AddHotspot(KTrafficHeader, header, KTouch);
        AddHotspot(KTrafficBar, column, 0);
        // The drawn column is too thin to hit well, so its touch area is doubled towards the map:
        // a column from 304 to 320 takes touches from 288. A column at the left edge grows to the
        // right instead.
        TRect touch = column;
        if (!statusFeature) {
            const int32_t cw = RectWidth(column);
            if (touch.left <= 0) {
                touch.right += cw;
            } else {
                touch.left -= cw;
                if (word(KWordSidePanel)) touch.right += 2 * cw;
            }
        }
        AddHotspot(KTrafficTouch, touch, KTouch);
    }
    // 17. The map area.
    if (statusFeature) {
        // These edges move up to a multiple of 8, the same rounding the map canvas width gets
        // below: 457 becomes 464 and 357 becomes 360. In the tilted view with the traffic bar,
        // other widths are rounded too.
        if (!w847 && iTrafficBarShown && area.right == 457) area.right = 464;
        if (w847 && area.right == 357) area.right = 360;
        if (!w847 && !word(KWord2D) && iTrafficBarShown) {
            if (area.right == 297) area.right = 304;
            else area.right = (area.right + 7) / 8 * 8;
        }
    }
    // The area is final from here on. The buttons below are placed inside it, and the map canvas
    // and viewport take their size from it.
    AddHotspot(KMap, area, KTouch, "MAP", KScriptMap);

    // 18. Buttons on the map.
    AddHotspot(KIndicators, GetButtonRect(area, 38), KHotspotPresent);
    AddHotspot(KIndicatorsLarge, GetButtonRect(area, 51), KHotspotPresent);
    CGameSettings* words = GetSettings();
    auto hasItem = [&](int32_t aItem) { return words && words->HasQuickMenuItem(aItem); };
    const bool several = words && words->HasSeveralQuickMenuItems();
    const bool warning = IsWarningActive() != 0;
    // A single item 180 in the quick menu gets its reminder button here. The shortcut step below
    // finds that hotspot and leaves the place to it.
    if (!several && hasItem(180) && !warning) {
        RemoveHotspot(KBreakReminder);
        AddHotspot(KBreakReminder, GetVolumeAreaRect(area, 0, 0), KTouch);
        AddHotspot(KQuickMenu, GetVolumeAreaRect(area, 0, 1), KTouch, "QM", 0);
    }
    // Models 3000 to 3999 get no zoom or small buttons, so the code below has to test for their
    // hotspots before using them.
    if (!InModels3000(model)) {
        // Moves the right-hand buttons clear of the traffic header, which is wider than the column
        // only in effect when it is shown.
        const int32_t shift = IsHotspotPresent(KTrafficHeader) && iTrafficBarHeader ? (large ? 23 : 15) : 0;
        AddHotspot(KSmallButtonLeft, GetButtonRect(area, 27), 0);
        TRect r26 = GetButtonRect(area, 26);
        r26.Move(-shift, 0);
        AddHotspot(KSmallButtonRight, r26, 0);
        AddHotspot(KZoomOutTwin, GetButtonRect(area, 29), 0);
        AddHotspot(KZoomOut, GetButtonRect(area, 29), KZoomFlags, "ZOOM_OUT", 0);
        TRect r28 = GetButtonRect(area, 28);
        r28.Move(-shift, 0);
        AddHotspot(KZoomInTwin, r28, 0);
        AddHotspot(KZoomIn, r28, KZoomFlags, "ZOOM_IN", 0);
    }
    {
        TRect top = area;
        top.bottom = top.top + 30;
        if (w <= 176) top.Shrink(4, 5);
        else top.Shrink(5, 2);
        // The sides come in to leave room for the small buttons in both corners. Models without
        // those buttons keep nearly the full width.
        if (!InModels3000(model)) {
            const int32_t more = w <= 176 ? 17 : 30;
            top.Shrink(more, 0);
        } else if (w < 240) {
            top.right = area.right - (w > 176 ? 4 : 3);
        }
        if (large) {
            top.bottom += 16;
            top.right -= 16;
        }
        AddHotspot(KTopBand, top, 0);
    }
    LayoutPictureLaneBox(area);
    // The buttons were laid out with zoom out at the left and zoom in at the right. Left-handed
    // use keeps that; otherwise each pair swaps places. Either way iZoomButtons ends up naming the
    // three buttons at the left side.
    if (word(KWordLeftHanded)) {
        iZoomButtons[0] = KZoomOut, iZoomButtons[1] = KZoomOutTwin, iZoomButtons[2] = KSmallButtonLeft;
    } else {
        iZoomButtons[0] = KZoomIn, iZoomButtons[1] = KZoomInTwin, iZoomButtons[2] = KSmallButtonRight;
        SwapHotspotRects(KZoomIn, KZoomOut);
        SwapHotspotRects(KZoomInTwin, KZoomOutTwin);
        SwapHotspotRects(KSmallButtonRight, KSmallButtonLeft);
    }
    {
        // After the swap this is the zoom button at the right. The top band must end where it
        // starts, so the step has to follow the swap.
        const int32_t topRight = word(KWordLeftHanded) ? KZoomIn : KZoomOut;
        if (IsHotspotPresent(topRight) && IsHotspotPresent(KTopBand)) {
            TRect top = GetHotspot(KTopBand).Rect();
            top.right = std::min(top.right, GetHotspot(topRight).iLeft);
            top.Move(0, 1);
            AddHotspot(KTopBand, top, 0);
        }
    }

    // 19. The instruction panel.
    TRect panel;
    // The panel is cut from the bar band: off its top in the wide layout, where 72 + 42 gives 114
    // px, off its foot in the short one, and off its left in the row. What is left in q belongs to
    // the fields.
    if (iWideLayout) panel = Cut(q, 0, iBarButtonSize + 42);
    else if (iShortLayout) panel = Cut(q, 1, 72);
    else panel = Cut(q, 2, pw);
    // The lane panel takes the instruction panel's place.
    RemoveHotspot(KLanes);
    if (!w847 && IsFeatureEnabled(KFeatureLanePanel))
        if (CLaneInfoController* lanes = LaneController())
            if (lanes->IsComplexJunctionViewAvailable()) AddHotspot(KLanes, panel, 0);
    if (iPanelCornerStyle) {
        panel.right -= 1;
        if (iEnvironment && iEnvironment->HasRoute()) panel.bottom -= 1;
    }
    AddHotspot(KPanel, panel, 0);
    // 20, 21.
    TRect r;
    if (statusMode) {
        if (bar->GetItemRect(CStatusBar::KLeft, r)) AddHotspot(KPanelTouch, r, KTouch);
    } else {
        r = panel;
        // Touches count down to the screen's edge, so a next-road band under the panel belongs to
        // the panel's touch area too.
        if (!w847) r.bottom = clip.bottom;
        AddHotspot(KPanelTouch, r, KTouch);
    }
    AddHotspot(KRouteBar, q, 0);
    if (statusMode) {
        if (bar->GetItemRect(CStatusBar::KRight, r)) AddHotspot(KBarTouch, r, KTouch);
    } else {
        r = q;
        r.bottom = clip.bottom;
        AddHotspot(KBarTouch, r, KTouch);
    }
    // 22. The arrow box.
    if (!hidden) {
        TRect box;
        if (iWideLayout) {
            box = panel;
            box.bottom = box.top + iBarButtonSize - 4;
            // Centres the arrow box in the column: a panel 88 wide with a 72 px box leaves 8 on
            // each side.
            const int32_t cut = (RectWidth(box) - iBarButtonSize) / 2;
            box.left += cut;
            box.right = box.left + iBarButtonSize;
        } else {
            box = panel;
            box.right = box.left + iBarButtonSize;
        }
        AddHotspot(KArrowBox, box, 0);
    }
    {
        TRect rest = panel;
        // The text starts where the arrow box ends, even while the map is hidden and the box
        // itself is not added.
        if (iWideLayout) rest.top += iBarButtonSize - 4;
        else rest.left += iBarButtonSize;
        AddHotspot(KPanelText, rest, 0);
    }
    // 23, 24. The route-bar fields.
    int32_t b = 72;
    if (w <= 176) b = 12;
    else if (w <= 208) b = 16;
    else if (w <= 240) b = 21;
    else if (w >= 640) b = 112;
    else if (large) b = 96;
    else if (Is(w, h, 320, 208) || Is(w, h, 320, 240)) b = 57;
    // The corner box takes at most half of what the panel left. On 240 by 320 that is 92 px, so
    // the 21 px limit applies.
    const int32_t a = std::min(b, RectWidth(q) / 2);
    const int32_t count = iBarFieldCount;
    iBarFieldsLarge = 0;
    if (iWideLayout) {
        // The corner box goes at the right end of the next-road band, as wide as the bar column,
        // and the band is shortened by it. Without a band it takes the lowest 24 px of the column,
        // so the field grid must come afterwards.
        if (IsHotspotPresent(KNextRoad)) {
            TRect next = GetHotspot(KNextRoad).Rect();
            AddHotspot(KCornerBox, Cut(next, 3, RectWidth(q)), 0);
            SetHotspotRect(KNextRoad, next);
        } else {
            AddHotspot(KCornerBox, Cut(q, 1, 24), 0);
        }
        if (count) {
            AddHotspotGrid(KFirstField, q, 1, count, 0, -1);
            if (w847 && count > 2) SwapHotspotRects(18, 19);
        }
    } else if (iNarrowLayout && count > 3 && w >= 208) {
        // Six cells serve four or five fields. With four, 21 is taken out; KCornerBox is read back
        // to raise its bottom by 2.
        AddHotspotGrid(KFirstField, q, 2, 3, 0, -1);
        if (count == 4) RemoveHotspot(21);
        TRect sixth = GetHotspot(KCornerBox).Rect();
        sixth.bottom -= 2;
        SetHotspotRect(KCornerBox, sixth);
    } else if (iNarrowLayout) {
        if (w > 160) {
            TRect box = Cut(q, 3, a);
            // Wider boxes keep only the top third of the bar: at a height of 84, 84 - 2 * 28
            // leaves 28.
            if (a > 21) box.bottom = box.top + (RectHeight(box) - 2 * ((RectHeight(box) + 2) / 3));
            AddHotspot(KCornerBox, box, 0);
        }
        if (count == 1) {
            AddHotspot(18, q, 0);
            iBarFieldsLarge = 1;
        } else if (count == 2) {
            TRect top = q;
            // The second field takes the odd pixel: a height of 33 is split into 16 and 17.
            top.bottom = q.top + RectHeight(q) / 2;
            AddHotspot(18, top, 0);
            AddHotspot(19, TRect(q.left, top.bottom, q.right, q.bottom), 0);
            iBarFieldsLarge = 1;
        } else if (count >= 3) {
            // Equal rows, each 1 px taller than the step so that neighbours share a line. At a
            // height of 40, four fields start at 0, 10, 20 and 30. Field 18 is at the top and 19
            // at the bottom; the ones between follow the order array.
            const int32_t step = RectHeight(q) / count;
            TRect field(q.left, q.top, q.right, q.top + step + 1);
            AddHotspot(18, field, 0);
            const int32_t order[] = {20, 17, 21};
            const int32_t middles = count - 2;
            for (int32_t i = 0; i < middles && i < 3; ++i) {
                field.Move(0, step);
                AddHotspot(order[i], field, 0);
            }
            field.Move(0, step);
            field.bottom = q.bottom + 1;
            AddHotspot(19, field, 0);
        }
    } else {
        iBarFieldsLarge = 1;
        AddHotspot(KCornerBox, Cut(q, 3, 20), 0);
        if (count <= 1) {
            AddHotspot(KFirstField, q, 0);
            // A single field has the whole bar, so its font goes up one step, but not past 9.
            iBarLargeFont = std::min(iBarLargeFont + 1, 9);
        } else if (count == 2) {
            AddHotspotGrid(KFirstField, q, 2, 1, 0, -1);
        } else if (count == 3) {
            // The 20 px cut for the corner box are given back, because with three fields the free
            // fourth cell of the grid, 18, serves as the corner box instead.
            q.right += 20;
            AddHotspotGrid(KFirstField, q, 2, 2, 0, -1);
            TRect r18 = GetHotspot(18).Rect();
            RemoveHotspot(18);
            r18.bottom -= 2;
            r18.Shrink(6, 0);
            AddHotspot(KCornerBox, r18, 0);
        } else if (count == 4) {
            AddHotspotGrid(KFirstField, q, 2, 2, 0, -1);
        } else {
            q.right += 20;
            // Five fields: the right third becomes a column with the corner box above and field 21
            // below, in line with the lower row of the 2 by 2 grid. The grid must exist first,
            // since 19 gives that row's top.
            TRect column = Cut(q, 3, RectWidth(q) / 3);
            AddHotspotGrid(KFirstField, q, 2, 2, 0, -1);
            const TRect r19 = GetHotspot(19).Rect();
            AddHotspot(KCornerBox, TRect(column.left, column.top, column.right, r19.top - 4), 0);
            AddHotspot(21, TRect(column.left, r19.top, column.right, r19.bottom), 0);
            iBarLargeFont = iBarFont;
            if (w >= 800 && h >= 480) iBarLargeFont = 9;
            else if (w >= 480 && h >= 272) iBarLargeFont = 8;
        }
    }
    // 25.
    if (IsHotspotPresent(KNextRoad)) {
        TRect full = GetHotspot(KNextRoad).Rect();
        full.left = iPanelCornerStyle ? 1 : 0;
        AddHotspot(KNextRoadFull, full, 0);
    }
    {
        TRect message = panel;
        // The message may use the whole panel but stops above the full next-road band, except with
        // the side panel, where the two do not share a column.
        const bool endsAt25 = IsHotspotPresent(KNextRoadFull) && !w847;
        if (endsAt25) message.bottom = GetHotspot(KNextRoadFull).iTop;
        if (iPanelCornerStyle) message.bottom -= endsAt25 ? 2 : 1;
        AddHotspot(KPanelMessage, message, 0);
    }
    // 26. The shortcut icon and the quick-menu button.
    if (!InModels3000(model)) {
        const TRect r1 = GetVolumeAreaRect(area, 0, 0), r2 = GetVolumeAreaRect(area, 0, 1);
        // Stays -1 when no shortcut applies, and then neither the icon nor its quick-menu button
        // is added at the end.
        int32_t icon = -1;
        TRect iconRect = r1;
        static constexpr int32_t KMenuItems[] = {60, 70, 75, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 250};
        bool anyItem = false;
        for (int32_t item : KMenuItems)
            if (hasItem(item) && (item != 160 || IsFeatureEnabled(KFeatureItem160))) anyItem = true;
        const CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
        MScreenMap* screenMap = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
        const bool chinaOrTaiwan = map && screenMap && (screenMap->IsChinaMap() || screenMap->IsTaiwanMap());
        // The first matching branch wins, so a warning comes before any shortcut, and a menu with
        // several items before a single one. The warning adds its own hotspots and leaves icon at
        // -1.
        if (warning) {
            // The warning's own buttons take the places of the shortcut.
            AddHotspot(KQuickMenu, r2, KTouch, "QM", 0);
            if (!(iEnvironment && iEnvironment->IsServiceZoneCountry())) AddHotspot(KWarningAction, r1, KTouch);
        } else if (several) {
            icon = KShortcut;
        } else if (anyItem) {
            // The break reminder already holds this place for item 180, and a second hotspot would
            // lie on top of it.
            if (!(IsHotspotPresent(KBreakReminder) && hasItem(180))) {
                icon = KShortcut;
                iconRect = GetVolumeAreaRect(area, 1, 0);
            }
        } else if (hasItem(10)) {
            // The music button: the device's own songs once it is asked for,
            // an iPod's while the source the server plays from is usable.
            CMusicServer* music = iEnvironment ? iEnvironment->MusicServer() : nullptr;
            if ((word(KWordMusicShortcut) && IsFeatureEnabled(KFeatureMusicPlayer)) ||
                (IsFeatureEnabled(KFeatureIpodPlayer) && music && music->IsAvailable()))
                icon = KMusicShortcut;
        } else if (hasItem(260)) {
            icon = KTrafficShortcut;
        } else if (IsCameraReportOffered()) {
            icon = KQuickReportIcon;
        } else if (hasItem(50)) {
            icon = KCameraShortcut;
        } else if (hasItem(30) && word(KWordQuickReport) && CanQuickReport()) {
            icon = KChinaShortcut;
        } else if (chinaOrTaiwan && (hasItem(270) || hasItem(280) || hasItem(290) || hasItem(300))) {
            icon = KChinaShortcut;
        }
        if (icon >= 0) {
            AddHotspot(KQuickMenu, r2, KTouch, "QM", 0);
            AddHotspot(icon, iconRect, KTouch);
        }
    }
    // 27 to 31. The map pass starts again on the new layout.
    StopMapPass();
    CPerspective* perspective = Perspective();
    // The canvas is only replaced when its size no longer fits. The width is compared after
    // rounding up to a multiple of 8, as it is created below; comparing the plain width would
    // throw the canvas away at each layout.
    if (iMapCanvas && (iMapCanvas->Width() != (RectWidth(area) + 7) / 8 * 8 || iMapCanvas->Height() != RectHeight(area))) {
        delete iMapCanvas;
        iMapCanvas = nullptr;
        if (perspective) perspective->Resize(RectWidth(area), RectHeight(area), 3, 0);
    }
    CheckMapChanged();
    // Runs once map data is there and the viewport has not been set up, so a later layout keeps
    // the zoom level in use.
    if (!iViewport.IsSetUp() && iEnvironment && iEnvironment->GetMapData()) {
        iViewport.SetZoomLevel(6);
        iViewport.Setup(iEnvironment->GetMapData()->MapBounds(), TRect(0, 0, RectWidth(area), RectHeight(area)));
    }
    const bool flat = word(KWord2D) != 0;
    // The flat map uses the area's own height, the tilted one the fixed number of rows of the
    // projection's plane.
    iViewport.SetScreenRect(TRect(0, 0, RectWidth(area), flat ? RectHeight(area) : CPerspective::KPlaneRows));
    // An empty area gets no canvas. If Create fails the pointer goes back to null, so the next
    // layout tries again.
    if (!iMapCanvas && RectWidth(area) > 0 && RectHeight(area) > 0) {
        iMapCanvas = new CCanvas(iCanvas->Palette());
        if (iMapCanvas && iMapCanvas->Create(TPoint((RectWidth(area) + 7) / 8 * 8, RectHeight(area)), 16)) {
            iMapCanvas->FillRect(TRect(0, 0, iMapCanvas->Width(), iMapCanvas->Height()), 220, 0);
        } else {
            delete iMapCanvas;
            iMapCanvas = nullptr;
        }
    }
    // The phone's in-call bar lies over the map, centred at the top.
    if (MPhoneCallOverlay* call = PhoneCallOverlayOf(iEnvironment)) call->Layout(TRect(0, 0, w, h));
    Invalidate();
    // 34.
    for (int32_t i = 0; i < 3; ++i) iZoomButtonRects[i] = GetHotspot(iZoomButtons[i]).Rect();
    // The rectangles were copied after the swaps, so they hold the final places, and each layout
    // starts with the buttons shown.
    iZoomButtonsHidden = 0;
}
