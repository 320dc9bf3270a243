/*
 * Lays out and paints a vertical bar from the panel's content area. Layout cuts a button off each
 * end of iContent, keeps the rest as the knob's area and centres the track in it. SetSettings
 * chooses the image set first, because Layout takes its sizes from those images. Draw runs Layout
 * again while the settings are marked as changed, then paints by the stored rectangles, which the
 * reports to the screen and to scripts also use.
 */
#include "screens/panels/ZoomBarPanel.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "graphics/canvas/Canvas.h"

namespace {
constexpr int32_t KNightColours = 386;  // settings word
}

// Null when no values are set or they are of another type; callers then fall back to released
// buttons and a knob centre of 100.
const CZoomBarPanelValues* CZoomBarPanel::Values() const {
    return dynamic_cast<const CZoomBarPanelValues*>(iValues);
}

int32_t CZoomBarPanel::IsNight() const { return SettingsWord(KNightColours) ? 1 : 0; }

void CZoomBarPanel::SetSettings(CPanelSettings* aSettings) {
    CPanel::SetSettings(aSettings);
    CCanvas* screen = iEnvironment ? iEnvironment->Screen() : nullptr;
    const int32_t height = screen ? screen->Height() : 0;
    iImageSet = aSettings && TPanelStyle::Of(aSettings->iStyle).GetPanelHeight(height) == 191 ? KImagesShort
                                                                                             : KImages;
}

void CZoomBarPanel::Layout() {
    CPanel::Layout();
    // Draw lays out again while this flag is set, so clearing it here keeps that to one pass per
    // change.
    if (iSettings) iSettings->iChanged = 0;
    const CSprite* button = Image(iImageSet, 6);
    const TPoint size = button ? button->Size() : TPoint();
    TRect& c = iContent;
    // The gap that centres the button across the panel also serves as its vertical margin: a
    // content width of 60 and a button of 48 give 6, so the top button starts 6 + 4 + 1 = 11
    // pixels down.
    const int32_t inset = (c.right - c.left - size.x) >> 1;
    iMinus = TRect(c.left + inset, c.top + inset + 4, c.left + inset + size.x, c.top + inset + 4 + size.y);
    iMinus.Move(0, 1);
    iPlus = TRect(c.left + inset, c.bottom - size.y - inset - 4, c.left + inset + size.x, c.bottom - inset - 4);
    iPlus.Move(0, -1);
    // c refers to iContent, so the panel's content area itself shrinks here; the track and slider
    // below depend on the reduced area.
    c.top = iMinus.bottom + inset;
    c.bottom = iPlus.top - inset;
    // Only the day images are measured; Draw puts the night tracks 10 and 11 at the same corner.
    const CSprite* track = Image(iImageSet, iSettings && iSettings->iBelowBand ? 9 : 8);
    const TPoint trackSize = track ? track->Size() : TPoint();
    const int32_t left = c.left + ((c.right - c.left - trackSize.x) >> 1);
    const int32_t top = c.top + ((c.bottom - c.top - trackSize.y) >> 1);
    iTrack = TRect(left, top, left + trackSize.x, top + trackSize.y);
    iSlider = c;
}

TPoint CZoomBarPanel::KnobPosition() const {
    const CSprite* knob = Image(iImageSet, IsNight() ? 12 : 13);
    const int32_t k = knob ? knob->Height() : 0;
    const CZoomBarPanelValues* values = Values();
    // Turns the wanted centre into a top edge and keeps the knob 6 pixels inside the slider. With
    // a slider from 100 to 300 and a knob 20 high, centre 290 gives 280, which is cut to 294 - 20
    // = 274. The top limit comes last, so it wins when the area is too short.
    int32_t y = (values ? values->iKnobCentreY : 100) - k / 2;
    TRect area = iSlider;
    area.Shrink(6, 6);
    if (y > area.bottom - k) y = area.bottom - k;
    if (y < area.top) y = area.top;
    return TPoint(iSlider.left - 8, y);
}

void CZoomBarPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    if (iSettings && iSettings->iChanged) Layout();
    CPanel::Draw(aTarget);
    CCanvas* canvas = Canvas();
    if (canvas) {
        const CZoomBarPanelValues* values = Values();
        const int32_t night = IsNight();
        const int32_t plusPressed = values && values->iPlusPressed;
        const int32_t minusPressed = values && values->iMinusPressed;
        const int32_t below = iSettings && iSettings->iBelowBand;
        // Pressed and released images do not follow one order (4 is pressed by day, 7 by night),
        // so an index cannot be had by adding an offset.
        const int32_t plus = night ? (plusPressed ? 7 : 6) : (plusPressed ? 4 : 5);
        const int32_t minus = night ? (minusPressed ? 3 : 1) : (minusPressed ? 2 : 0);
        const int32_t track = night ? (below ? 11 : 10) : (below ? 9 : 8);
        canvas->DrawSprite(TPoint(iPlus.left, iPlus.top), Image(iImageSet, plus), KPanelImageKeyed);
        canvas->DrawSprite(TPoint(iMinus.left, iMinus.top), Image(iImageSet, minus), KPanelImageKeyed);
        canvas->DrawSprite(TPoint(iTrack.left, iTrack.top), Image(iImageSet, track), 0);
        canvas->DrawSprite(KnobPosition(), Image(iImageSet, night ? 12 : 13), KPanelImageKeyed);
    }
    EndDraw();
}

int32_t CZoomBarPanel::GetPartRect(int32_t aPart, TRect& aOut) const {
    switch (aPart) {
        case KPartPlus: aOut = iPlus; break;
        case KPartMinus: aOut = iMinus; break;
        case KPartTrack: aOut = iTrack; break;
        default: return 0;
    }
    // Only the caller's copy grows. An unknown part has returned before this and leaves aOut as it
    // was.
    aOut.Grow(6, 6);
    return 1;
}

int32_t CZoomBarPanel::DescribeForScript(CInfoForScript& aWriter) {
    CPanel::DescribeForScript(aWriter);
    // Writes four numbers under the prefix joined to each field name, such as
    // "zoombar_slider_width". These are the drawn sizes, without the 6 pixels GetPartRect adds.
    auto rect = [&](const char* aPrefix, const TRect& aRect) {
        char name[64];
        const char* fields[4] = {"x", "y", "width", "height"};
        const int32_t values[4] = {aRect.left, aRect.top, aRect.right - aRect.left, aRect.bottom - aRect.top};
        for (int32_t i = 0; i < 4; ++i) {
            std::snprintf(name, sizeof(name), "%s%s", aPrefix, fields[i]);
            aWriter.WriteInt(name, values[i]);
        }
    };
    rect("zoombar_", iTrack);
    rect("zoombar_plus_botton_", iPlus);
    rect("zoombar_minus_botton_", iMinus);
    rect("zoombar_slider_", iSlider);
    return 1;
}
