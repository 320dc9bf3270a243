// The traffic bar at the edge of the driving view: the route ahead from the
// vehicle (bottom) to the destination (top) with an icon for each traffic
// incident on it, placed at its distance, the distance to the nearest
// incident and the delay it causes; with online traffic the route's delay
// as a label in the traffic tab.
#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "device/PDDevice.h"
#include "device/units/UnitConversion.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/horizon/HorizonShader.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetTheme.h"

namespace {

constexpr int32_t KFeatureTmc = 11;
constexpr int32_t KFeatureOnlineTraffic = 21;
constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KFeatureTrafficOther = 182;
constexpr int32_t KFeatureTrafficFocus = 12;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordNight = 386;
constexpr int32_t KIncidentSet = 194;
constexpr int32_t KDelayClock = 36;
// Size of the fixed array that ListIncidentsAhead fills in DrawTrafficIncidents; incidents beyond
// the first 64 it lists never reach the bar.
constexpr int32_t KMaxIncidents = 64;
constexpr int32_t KTextMinutes = 72;
constexpr int32_t KStipple = 220;

// 480x800 and 640x320 count as large, 800x400 does not. FillStatusBarSettings makes the same
// choice for its panel widths, so the two tests have to change together.
bool IsLarge(int32_t aW, int32_t aH) { return aW > 176 && ((aW >= 480 && aH >= 480) || (aW == 640 && aH == 320)); }

// The distance up to which an incident that is neither of the two nearest
// is still drawn, by its delay in whole minutes.
int32_t RelevantDistance(int32_t aMinutes) {
    // The limits are exclusive, as the caller skips an incident at or beyond them: 7001 still lets
    // 7000 m through. A delay of 12 minutes passes the tests for 30, 5 and 10 and gives 200001; 21
    // to 30 minutes fall through to the last line. Negative minutes use the first entry of the
    // table.
    if (aMinutes > 30) return INT32_MAX;
    static constexpr int32_t KByMinute[] = {7001, 15001, 30001, 45001, 60001, 75001};
    if (aMinutes <= 5) return KByMinute[std::max(0, aMinutes)];
    if (aMinutes <= 10) return 150001;
    if (aMinutes <= 15) return 200001;
    if (aMinutes <= 20) return 250001;
    return 300001;
}

struct TIncidentRecord {
    int32_t iNumber;
    int32_t iDelay;     // hundredths of a second
    int32_t iDistance;  // metres ahead
    // A bottom of -1 marks an incident whose icon was not drawn. DrawTrafficIncidents tests it
    // before it hangs the distance and the delay on the icon.
    TRect iIcon{0, 0, 0, -1};
};

}  // namespace

// ---- the traffic state and the delay label --------------------------------------------------------

int32_t CMovingMapGadget::HasTrafficStatusIcon() {
    MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
    // While this holds, the level indicator takes the middle of the column: DrawTrafficBar leaves
    // out the route line, the delay label is off and, with online traffic, no incident icons are
    // drawn.
    return IsHotspotPresent(KTrafficBar) && traffic && traffic->HasData() && traffic->StrategyQuery3() ? 1 : 0;
}

// Only the success of GetRouteDelay counts here, not the delay itself, so this can be 1 for a
// delay of zero, where DrawDelayLabel then paints nothing.
int32_t CMovingMapGadget::IsDelayLabelShown() {
    MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
    int32_t first = 0, second = 0;
    return traffic && traffic->HasData() && !HasTrafficStatusIcon() && iEnvironment && iEnvironment->HasRoute() &&
                   IsHotspotPresent(KTrafficHeader) && traffic->GetRouteDelay(first, second)
               ? 1
               : 0;
}

namespace {

// The delay text of the route ("+ " when the clock picture is missing) and its font.
int32_t DelayText(CMovingMapGadget& aView, Tdes& aOut, int32_t& aFontSize, const CSprite*& aClock) {
    MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
    int32_t first = 0, second = 0;
    // This exit leaves the three outputs untouched. A sum of zero or less is returned with them
    // filled, so callers have to test the result for <= 0 before they use the text, font or clock.
    if (!traffic || !traffic->GetRouteDelay(first, second)) return 0;
    const int32_t d = first + second;
    aClock = aView.GetImage(KIncidentSet, KDelayClock);
    // A missing picture arrives as the placeholder sprite. Turning it into null lets the callers
    // pick the layout without a clock by a plain pointer test.
    if (aClock == PlaceholderSprite()) aClock = nullptr;
    aOut.SetLength(0);
    if (!aClock) aOut.CopyZ(" + ");
    Tbuf<16> number;
    number.Format("%d ", int(d));
    aOut.Append(number);
    aOut.Append(Tptr(aView.GetText(KTextMinutes)));
    // The canvas must exist here; both callers test iCanvas before they call.
    const int32_t w = aView.Canvas()->Width(), h = aView.Canvas()->Height();
    // A 240x320 canvas gets font 1, 320x240 font 3 and 480x320 font 5. The delay badge in
    // DrawTrafficIncidents uses the same steps.
    aFontSize = w < 320 ? 1 : h < 320 ? 3 : 5;
    return d;
}

}  // namespace

// Returns 0 when there is no delay to show. Otherwise a text 40 pixels wide with a clock of 16
// gives 40 + 16 + 11 = 67, and without the clock 45. A missing font counts as a text width of 0.
int32_t CMovingMapGadget::MeasureDelayLabel() {
    Tbuf<40> text;
    int32_t size = 0;
    const CSprite* clock = nullptr;
    if (!iCanvas || DelayText(*this, text, size, clock) <= 0) return 0;
    CSpriteFont* font = GetFont(size);
    const int32_t textWidth = font ? font->TextWidth(text.PtrZ()) : 0;
    return textWidth + (clock ? clock->Width() + 11 : 5);
}

// Only the right edge, top and bottom of aRect place the label; its left edge is worked out from
// the text, the clock and the width of the column.
void CMovingMapGadget::DrawDelayLabel(const TRect& aRect, int32_t aFill, int32_t aLine) {
    Tbuf<40> text;
    int32_t size = 0;
    const CSprite* clock = nullptr;
    if (!iCanvas || DelayText(*this, text, size, clock) <= 0) return;
    const bool statusBar = IsFeatureEnabled(KFeatureStatusBar) != 0;
    const bool side = SettingsWord(KWordSidePanel) != 0;
    CSpriteFont* font = GetFont(size);
    const int32_t textWidth = font ? font->TextWidth(text.PtrZ()) : 0;
    // Width of the traffic column, by which the label is lengthened to the left. It stays 0 when
    // the status bar reports no panel, or when there is neither a status bar nor a traffic bar
    // hotspot.
    int32_t column = 0;
    CStatusBar* bar = statusBar ? StatusBar() : nullptr;
    if (bar) {
        TRect item;
        if (bar->GetItemRect(CStatusBar::KPanel, item)) {
            if (side) item.left += 7;
            column = RectWidth(item);
        }
    } else if (IsHotspotPresent(KTrafficBar)) {
        column = RectWidth(GetHotspot(KTrafficBar).Rect());
    }
    TRect label = aRect;
    // With a right edge of 480, a column of 30 and a text of 50 the label starts at 480 - 30 - 50
    // - 12 = 388; a clock of 16 moves that to 366.
    label.left = aRect.right - column - textWidth - 12;
    if (clock) label.left -= clock->Width() + 6;
    if (bar && !side) label.left += 5;
    int32_t textColour = aFill;
    if (bar) {
        // The right edge is pulled in only after the left edge has been derived from aRect, so
        // this shortens the label and does not shift it.
        label.right -= 16;
        bar->DrawBand(label);
        textColour = bar->GetBackgroundColour();
    } else {
        // Two layers, as the traffic tab: the line colour, then the fill.
        auto layers = [&](TRect aLayer, int32_t aColour) {
            iCanvas->FillRect(aLayer, aColour, 0x104);
            TRect inner = aLayer;
            // On model 4001 the inner fill keeps the layer's right edge. On the others the whole
            // rectangle is shifted and ends 4 pixels beyond it, which the side panel setting then
            // takes back.
            if (CPDDevice::Instance().ModelId() == 4001) inner.left += 4;
            else inner.Move(4, 0);
            if (side) inner.right -= 4;
            iCanvas->FillRect(inner, aColour, KFlatFill);
        };
        layers(label, aLine);
        // One pixel less at the left and the bottom leaves the line colour visible there as an
        // edge. The fill has to come second, or the line colour would cover it.
        TRect top = label;
        top.left += 1;
        top.bottom -= 1;
        layers(top, aFill);
    }
    TRect r = label;
    r.Shrink(2, 2);
    int32_t x = r.left;
    if (clock) {
        iCanvas->DrawSprite(TPoint(r.left + 2, r.top + (RectHeight(r) - clock->Height()) / 2), clock, 1);
        // The 2 pixels before the clock and the 4 after it are the 6 by which the label was
        // widened for it above.
        x = r.left + 2 + clock->Width() + 4;
    }
    iCanvas->SetColourise(textColour, 215);
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextMiddle, text.PtrZ(), TRect(x, r.top, r.right, r.bottom), font);
    ResetTextStyle();
    DescribeDelayLabel(text.PtrZ());
}

// ---- the bar ---------------------------------------------------------------------------------------

void CMovingMapGadget::DrawTrafficBar(const TRect& aBar, TRect& aFrame, TRect& aRouteLine, int32_t aFill,
                                      int32_t aLine, int32_t aRouteValid) {
    // aFrame is written only without the status bar, and aRouteLine only when the route line is
    // drawn; otherwise both keep what the caller passed in.
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool statusBar = IsFeatureEnabled(KFeatureStatusBar) != 0;
    const bool online = IsFeatureEnabled(KFeatureOnlineTraffic) != 0;
    const bool side = SettingsWord(KWordSidePanel) != 0;
    TRect r = aBar;
    r.left -= IsLarge(w, h) ? 16 : 9;
    if (!statusBar) {
        // Takes back the 2 pixels by which DrawTrafficOverlay shrank the hotspot, so that the
        // background reaches the column's full height. The Shrink below restores the height and
        // leaves one pixel more free at each side.
        r.Grow(2, 2);
        iCanvas->FillRect(r, aFill, KFlatFill);
        aFrame = r;
        // The edge line starts below the delay label while that is shown, so that it does not run
        // through the tab.
        const int32_t header = IsDelayLabelShown() ? RectHeight(GetHotspot(KTrafficHeader).Rect()) : 0;
        iCanvas->DrawVLine(r.left - 1, r.top + header, RectHeight(r) - header, aLine);
        r.Shrink(3, 2);
    }
    if (w <= 176) r.Move(-1, 0);
    if (statusBar && !side) r.Move(7, 0);
    CGpsTracker* tracker = Tracker();
    // A smaller bar gets neither the end icons nor the level indicator, but can still get the
    // route line below.
    if (RectHeight(r) > 95 && RectWidth(r) > 17) {
        // This shift holds for the end icons only; it is undone before the level indicator and the
        // route line are placed.
        r.Move(-2, 0);
        if (aRouteValid) {
            TRect top(r.left, r.top, r.left + 22, r.top + 20);
            top.Shrink(2, 0);
            if (statusBar) top.Move(3, 0);
            if (!online) {
                // The destination icon gets a box of 18 by 20 pixels with online traffic, and of
                // 14 by 16 without.
                top.Shrink(2, 0);
                top.bottom -= 4;
            }
            iCanvas->DrawSpriteInRect(top, online ? GetImage(195, 2) : GetImage(496, 53), aFill, 0);
            TRect bottom(r.left, r.bottom - 23, r.left + 22, r.bottom - 23 + 24);
            if (statusBar) bottom.Move(3, 0);
            const CSprite* vehicle = nullptr;
            if (online) {
                vehicle = GetImage(195, 1);
            } else if ((tracker && tracker->IsFollowingRoute()) || !IsWaitingWithoutLocation()) {
                vehicle = GetImage(496, 62);
            } else {
                vehicle = GetImage(496, 49);
                if (statusBar) {
                    bottom.Move(0, -4);
                    bottom.Shrink(3, 3);
                }
            }
            iCanvas->DrawSpriteInRect(bottom, vehicle, aFill, 0);
            // Keeps the route line and the level indicator between the two end icons. Only the
            // local rectangle changes: DrawTrafficIncidents spreads its icons over the whole bar
            // it is given.
            r.top += 19;
            r.bottom -= 24;
        }
        r.Move(2, 0);
        if (HasTrafficStatusIcon()) {
            TPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            if (statusBar && online) {
                if (side) c.x += 2, c.y += 3;
                else c.x -= 2;
            }
            DrawLevelIndicator(c, aFill);
        }
    }
    if (!HasTrafficStatusIcon() && aRouteValid) {
        // The line falls back to the outline colour while the position has no valid fix or is only
        // estimated.
        const bool dim = !iFixValid || IsPositionEstimated();
        const int32_t marker = dim ? iBarOutlineColour : MakeColour(201, 201, 255);
        // For a bar from 100 to 200 the end squares lie at 97 to 101 and 199 to 203. The line
        // between them runs from 102 to 198, 2 pixels wide, with a gap of one pixel at each end.
        TRect outer = r;
        outer.Grow(2, 3);
        const int32_t cx = (outer.left + outer.right) / 2;
        const TRect lower(cx - 2, outer.bottom - 4, cx + 2, outer.bottom);
        const TRect upper(cx - 2, outer.top, cx + 2, outer.top + 4);
        iCanvas->FillRect(lower, marker, 0);
        iCanvas->FillRect(upper, marker, 0);
        TRect column(upper.left, upper.bottom, upper.right, lower.top);
        column.Shrink(1, 1);
        // On a very short bar the end squares meet or overlap and no height is left for the line;
        // aRouteLine is then still set, to that empty rectangle.
        if (RectHeight(column) > 0) iCanvas->FillRect(column, marker, 0);
        aRouteLine = column;
    }
}

int32_t CMovingMapGadget::DrawTrafficIncidents(const TRect& aBar, int32_t aFill, TRect& aLabel) {
    // Returns the number of icons drawn, 0 on each early exit. aLabel is written only when the
    // delay badge of the nearest incident is drawn.
    MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
    CGpsTracker* tracker = Tracker();
    // The icons stand on the route the bar draws: a re-plan that replaces
    // the route rebuilds its instructions over a few frames, and the bar,
    // drawn afresh on each of them with its route line, would otherwise
    // lose its icons there and blink them away at every re-plan.
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    const bool onRoute = iEnvironment && (iEnvironment->HasRouteWithInstructions() ||
                                          (route && route->IsValid() && route->NodeCount() > 1));
    if (!iCanvas || !traffic || !traffic->HasData() || !tracker || !onRoute) return 0;
    const bool online = IsFeatureEnabled(KFeatureOnlineTraffic) != 0;
    // With online traffic the level indicator replaces the icons; without it both can appear in
    // the column.
    if (online && HasTrafficStatusIcon()) return 0;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool statusBar = IsFeatureEnabled(KFeatureStatusBar) != 0;
    const bool side = SettingsWord(KWordSidePanel) != 0;
    // The remaining route, at least a metre.
    int32_t left = 0, seconds = 0;
    RemainingRouteFigures(left, seconds);
    const int32_t remaining = std::max(1, left);

    int32_t numbers[KMaxIncidents];
    const int32_t listed = std::min(KMaxIncidents, traffic->ListIncidentsAhead(numbers, KMaxIncidents));
    std::vector<TIncidentRecord> records;
    for (int32_t i = 0; i < listed; ++i) {
        TIncidentRecord record{numbers[i], 0, 0};
        // An incident whose details can't be fetched is dropped here, so the list may be shorter
        // than the one reported.
        if (traffic->IncidentByNumber(numbers[i], record.iDelay, record.iDistance)) records.push_back(record);
    }
    if (records.empty()) return 0;
    // From the farthest to the nearest, so that nearer icons lie on top.
    std::stable_sort(records.begin(), records.end(),
                     [](const TIncidentRecord& aA, const TIncidentRecord& aB) { return aA.iDistance > aB.iDistance; });
    const int32_t count = int32_t(records.size());
    const bool doubled = w >= 480 && h >= 480;
    int32_t drawn = 0;
    for (int32_t i = 0; i < count; ++i) {
        TIncidentRecord& record = records[size_t(i)];
        // After the sort the two nearest are the last two records. They skip the distance filter,
        // and with one or two incidents that holds for the whole list.
        const bool nearest = i >= count - 2;
        const int32_t severity = traffic->IncidentSeverityClass(record.iNumber);
        // Severity class 5 is drawn at whatever distance.
        if (!nearest && severity != 5) {
            // Hundredths of a second to minutes, rounded: 9000 is 90 s, (90 + 30) / 60 = 2
            // minutes, so the icon is kept up to 30000 m; 8900 gives 1 minute and 15000 m.
            const int32_t minutes = (record.iDelay / 100 + 30) / 60;
            if (record.iDistance >= RelevantDistance(minutes)) continue;
        }
        const CSprite* icon = GetImage(KIncidentSet, traffic->IncidentIcon(record.iNumber));
        if (!icon) continue;
        TPoint size = icon->Size();
        // Only canvases of at least 480 both ways double the icons; 640x320, large for the
        // margins, keeps them at their own size.
        if (doubled) size = TPoint(size.x * 2, size.y * 2);
        // Position in thousandths of the remaining route, which is at least 1 and so can be the
        // divisor. The product needs 64 bits, since metres times 1000 leave the 32-bit range at
        // about 2147 km. An incident beyond the destination is held at the top.
        const int32_t p = std::clamp(int32_t(int64_t(record.iDistance) * 1000 / remaining), 0, 1000);
        // Whole per cents of the bar's height less the icon's, so that at 100 the icon ends flush
        // with the top. At 2500 of 10000 m, a bar of 200 and an icon of 20 give 25 * 180 / 100 =
        // 45 pixels above the bottom.
        const int32_t bottom = aBar.bottom - (p / 10) * (RectHeight(aBar) - size.y) / 100;
        // This is the icon's left edge in pixels; it hides the remaining metres, also called left,
        // declared further up.
        int32_t left = aBar.left + (RectWidth(aBar) - size.x) / 2;
        if (statusBar && !side) left += 4;
        if (left + size.x > w) left = w - size.x;
        TRect at(left, bottom - size.y, left + size.x, bottom);
        char number[16];
        std::snprintf(number, sizeof number, "%d", int(record.iNumber));
        // The text lives in a buffer of this loop pass, so a hook that needs it later has to copy
        // it. The same goes for the icon name below.
        if (iIncidentHook) iIncidentHook(iIncidentContext, number);
        DescribeBarIncident(record.iNumber, record.iDistance, record.iDelay);
        iCanvas->DrawSpriteInRect(at, icon, aFill, 0);
        record.iIcon = at;
        if (iIconHook) {
            char name[32];
            std::snprintf(name, sizeof name, "IncidentIcon%d", int(traffic->IncidentIcon(record.iNumber)));
            iIconHook(iIconHookData, name);
        }
        ++drawn;
    }
    // From here on the labels take the status bar's background colour. This comes after the loop
    // because the icons are drawn with the colour passed in.
    if (statusBar)
        if (CStatusBar* bar = StatusBar()) aFill = bar->GetBackgroundColour();
    const TIncidentRecord& first = records.back();
    // The nearest incident is exempt from the distance filter, so it lacks an icon only when no
    // image was found for it.
    const bool firstDrawn = first.iIcon.bottom >= 0;
    if (firstDrawn && RectWidth(aBar) > 16) {
        // The distance in tenths of the user's unit, cut, not rounded.
        const int32_t t = iEnvironment->Units().MetresToUserUnits(first.iDistance * 10, 0);
        // Less than a tenth of a unit gets no distance label.
        if (t > 0) {
            const bool small = w < 320 || h < 320;
            const int32_t c = small ? 1 : 3, b = small ? 0 : 3;
            CSpriteFont* numberFont = GetFont(c);
            CSpriteFont* unitFont = GetFont(b);
            Tbuf<16> number;
            // Below 4 units one decimal is shown, so 37 reads 3.7. From there on the value is
            // rounded to whole units: 47 gives 5.
            if (t < 40) number.Format("%d.%d", int(t / 10), int(t % 10));
            else number.Format("%d", int((t + 5) / 10));
            const char* unitText = GetText(DistanceUnitStringNumber(SettingsWord(812) != 0));
            const int32_t numberHeight = numberFont ? numberFont->Height() : 0;
            const int32_t unitHeight = unitFont ? unitFont->Height() : 0;
            // Upper limit for the distance label: the top of the status bar's panel when it
            // reports one, otherwise that of the traffic bar hotspot.
            int32_t limit = GetHotspot(KTrafficBar).iTop;
            if (statusBar)
                if (CStatusBar* bar = StatusBar()) {
                    TRect item;
                    if (bar->GetItemRect(CStatusBar::KPanel, item)) limit = item.top;
                }
            const int32_t cx = (first.iIcon.left + first.iIcon.right) / 2;
            TRect label(cx - 11, first.iIcon.top - numberHeight - unitHeight, cx + 11, first.iIcon.top);
            // The unit line is given up when both lines would pass the limit. With the icon's top
            // at 60, heights of 12 and 10 and a limit of 40, the label would start at 38; without
            // the unit it starts at 48.
            const bool withUnit = label.top >= limit;
            if (!withUnit) label.top = first.iIcon.top - numberHeight;
            // Farther icons can already stand right above the nearest one; the fill covers them so
            // that the number stays readable.
            iCanvas->FillRect(label, aFill, KFlatFill);
            TRect numberRect(label.left, label.top, label.right, label.top + numberHeight);
            const int32_t numberWidth = numberFont ? numberFont->TextWidth(number.PtrZ()) : 0;
            if (numberWidth < RectWidth(label)) numberRect.Move(1, 0);
            iCanvas->SetColourise(aFill, 215);
            TTextExtent extent;
            iCanvas->DrawText(extent, KTextCentre, number.PtrZ(), numberRect, numberFont);
            if (withUnit) iCanvas->DrawText(extent, KTextCentre, unitText, TRect(label.left, numberRect.bottom, label.right, label.bottom), unitFont);
            ResetTextStyle();
            if (iIncidentHook) {
                iIncidentHook(iIncidentContext, number.PtrZ());
                if (withUnit) iIncidentHook(iIncidentContext, unitText);
            }
            DescribeFirstIncident(first.iNumber, "distance", number.PtrZ());
            if (withUnit) DescribeFirstIncident(first.iNumber, "units", unitText);
        }
    }
    if (firstDrawn) {
        const int32_t severity = traffic->IncidentSeverityClass(first.iNumber);
        // The delay is in hundredths of a second, so 100 means that at least one full second is
        // needed for a badge.
        if (severity != 4 && severity != 5 && w >= 240 && first.iDelay >= 100) {
            Tbuf<32> text;
            CTimeConversionSettings settings;
            settings.iMode = 6;
            FormatDuration(text, uint32_t(first.iDelay / 100), settings);
            CSpriteFont* font = GetFont(w < 320 ? 1 : h < 320 ? 3 : 5);
            const int32_t textWidth = font ? font->TextWidth(text.PtrZ()) : 0;
            // The 8 pixels added to the height are the frame of 4 at the top and bottom, made of
            // the two steps of 2 in the layers below.
            const int32_t height = (font ? font->Height() : 10) + 8;
            const int32_t cy = (first.iIcon.top + first.iIcon.bottom) / 2;
            // The badge ends 7 pixels left of the icon and is 8 wider than its text. With the icon
            // at 450 and a text of 40 it spans 395 to 443, and shrinking it by 4 leaves exactly 40
            // for the text.
            TRect badge(first.iIcon.left - textWidth - 7 - 8, cy - height / 2, first.iIcon.left - 7, cy - height / 2 + height);
            aLabel = badge;
            // The rectangle is taken by value, so shrinking it for each layer leaves the badge
            // itself unchanged for the text below.
            auto layers = [&](TRect aRect, int32_t aStyle) {
                iCanvas->FillRect(aRect, aFill, aStyle);
                aRect.Shrink(2, 2);
                iCanvas->FillRect(aRect, MakeColour(255, 51, 51), aStyle);
                aRect.Shrink(2, 2);
                iCanvas->FillRect(aRect, 0, aStyle);
            };
            layers(badge, 0x102);
            // A short bridge from the badge to the icon. It overlaps the badge's frame by 4 pixels
            // and must be drawn after it, so that the dark inside opens towards the icon.
            layers(TRect(badge.right - 4, cy - 4, first.iIcon.left + 1, cy + 4), KFlatFill);
            TRect inner = badge;
            inner.Shrink(4, 4);
            iCanvas->SetColourise(0, 215);
            TTextExtent extent;
            iCanvas->DrawText(extent, KTextMiddle | KTextCentre, text.PtrZ(), inner, font);
            ResetTextStyle();
            if (iIncidentHook) iIncidentHook(iIncidentContext, text.PtrZ());
            DescribeFirstIncident(first.iNumber, "incident_delay_on_route", text.PtrZ());
        }
    }
    // The focus mark over the bar.
    const bool focusable =
        online || IsFeatureEnabled(KFeatureTmc) || IsFeatureEnabled(KFeatureTrafficOther);
    if (focusable && PressedHotspot() == KTrafficTouch) {
        TRect mark = GetHotspot(KTrafficBar).Rect();
        // The same widening as in DrawTrafficBar, so that the mark covers the column as it is
        // painted.
        mark.left -= IsLarge(w, h) ? 16 : 9;
        iCanvas->FillRectStippled(mark, KStipple);
    }
    return drawn;
}

// ---- the traffic column as the overlays paint it -----------------------------------------------------

void CMovingMapGadget::DrawTrafficOverlay() {
    MDrivingViewTraffic* traffic = DrivingViewServices().iTraffic;
    if (!iCanvas || !traffic || !traffic->IsActive() || !iTrafficBarShown) return;
    // These pictures cover the map, as FeedStatusBar also reports to the status bar, so the column
    // is not painted over them.
    if (IsComplexJunctionShown() || IsPictureLaneShown()) return;
    const bool statusBar = IsFeatureEnabled(KFeatureStatusBar) != 0;
    const bool online = IsFeatureEnabled(KFeatureOnlineTraffic) != 0;
    const bool night = SettingsWord(KWordNight) != 0;
    const int32_t line = ThemeColour(night ? 111 : 110);
    int32_t t = iBarTextColour;
    if (IsHotspotPresent(KTrafficBar)) {
        // Values other than 1 and 2 keep the bar's text colour, except that 0 takes the status
        // bar's background when that bar is in use without online traffic.
        switch (traffic->StrategyQuery4()) {
            case 1: t = night ? MakeColour(102, 102, 102) : MakeColour(204, 204, 204); break;
            case 2: t = MakeColour(153, 153, 204); break;
            case 0:
                if (statusBar && !online)
                    if (CStatusBar* bar = StatusBar()) t = bar->GetBackgroundColour();
                break;
            default: break;
        }
    }
    // With online traffic, a header hotspot but no delay label to show, none of the three branches
    // applies and the header area is left as it is.
    if (online && IsDelayLabelShown()) {
        DrawDelayLabel(GetHotspot(KTrafficHeader).Rect(), t, line);
    } else if (!online && IsHotspotPresent(KTrafficHeader)) {
        // The tab over the column: two layers, the line colour under the
        // tab's colour, with the traffic icon in the middle.
        const int32_t w = iCanvas->Width(), h = iCanvas->Height();
        const bool side = SettingsWord(KWordSidePanel) != 0;
        TRect tab = GetHotspot(KTrafficHeader).Rect();
        CStatusBar* bar = statusBar ? StatusBar() : nullptr;
        TRect item;
        // The item is filled only when the status bar exists and reports its second panel. The
        // indicator is then centred there and no tab is painted under it.
        const bool iconOnly = bar && bar->GetItemRect(CStatusBar::KSecondPanel, item);
        if (iconOnly) {
            tab = item;
        } else {
            // The same 21 and 12 by which FillStatusBarSettings widens the second panel.
            tab.left -= IsLarge(w, h) ? 21 : 12;
            auto layer = [&](const TRect& aTab, int32_t aColour) {
                iCanvas->FillRect(aTab, aColour, 4);
                TRect inner = aTab;
                if (CPDDevice::Instance().ModelId() == 4001) inner.left += 4;
                else inner.Move(4, 0);
                if (side) inner.right -= 4;
                iCanvas->FillRect(inner, aColour, 0);
            };
            layer(tab, line);
            tab.left += 1;
            tab.bottom -= 1;
            layer(tab, t);
        }
        DrawLevelIndicator(TPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2), t);
    } else if (!IsHotspotPresent(KTrafficHeader)) {
        if (CHorizonShader* sky = SkyPainter()) sky->iViewFlag = 0;
    }
    if (!IsHotspotPresent(KTrafficBar)) return;
    TRect r = GetHotspot(KTrafficBar).Rect();
    if (!statusBar) {
        iCanvas->FillRect(r, t, KFlatFill);
        // The dividing line goes on the side towards the map: on the left for a bar that starts
        // away from the left edge, on the right for one that starts at 0. The rectangle then
        // leaves the line out.
        if (r.left != 0) {
            iCanvas->DrawVLine(r.left, r.top, RectHeight(r), line);
            r.left += 1;
        } else {
            iCanvas->DrawVLine(r.right - 1, r.top, RectHeight(r), line);
            r.right -= 1;
        }
    }
    r.Shrink(2, 2);
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    const int32_t valid = route && route->IsValid() ? 1 : 0;
    // With online traffic the column is drawn even without a valid route, and DrawTrafficBar then
    // leaves out the end icons and the route line. Otherwise it takes a valid route and either an
    // attached receiver or the feature.
    if (online || ((iEnvironment->IsTmcReceiverAttached() || IsFeatureEnabled(KFeatureTmc)) && valid)) {
        TRect frame, routeLine, label;
        // The bar comes first because it may fill its whole background, which would wipe out
        // incident icons drawn before it.
        DrawTrafficBar(r, frame, routeLine, t, line, valid);
        DrawTrafficIncidents(r, t, label);
    }
    (void)KFeatureTrafficFocus;
}
