// Where the route status screen puts its parts and how it draws them: the
// bottom buttons by the state of the route, the map box, the information
// band with the route's kind and figures, the GPS box with the battery and
// the position, the version box, and, while planning, the progress bar and
// texts.
#include <algorithm>
#include <cstdio>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "positioning/GpsFix.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "tracking/GpsTracker.h"
#include "foundation/geometry/GeoData.h"
#include "device/units/UnitConversion.h"
#include "ui/framework/GadgetTheme.h"
#include "foundation/text/TextUtil.h"

namespace {

// The three groups of numbers below go to different calls: KFeature values to IsFeatureEnabled,
// KWord values to SettingsWord, KText values to GetText. They are separate number spaces, so a
// value from one group means nothing to the other calls.
constexpr int32_t KFeatureBackgroundInstructions = 223;
constexpr int32_t KFeatureNoMapDuringPlanning = 227;
constexpr int32_t KFeatureClearRoute = 148;
constexpr int32_t KFeatureChangeRoute = 149;
constexpr int32_t KFeaturePanelLayoutScreen = 212;
constexpr int32_t KFeatureHistoricalDelays = 162;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KWordCoordinateFormat = 810;
constexpr int32_t KWordAvoidUnpaved = 783;
constexpr int32_t KWordAvoidFerries = 779;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextDetail = 24;
constexpr int32_t KTextClearRoute = 266;
constexpr int32_t KTextPlanAlternative = 254;
constexpr int32_t KTextChangeRoute = 277;
constexpr int32_t KTextVersion = 581;
constexpr int32_t KTextSatellites = 396;
constexpr int32_t KTextDemo = 1356;
constexpr int32_t KTextFlightMode = 2132;
constexpr int32_t KTextCharging = 140;
constexpr int32_t KTextNoRoute = 105;
constexpr int32_t KTextSearchClosest = 758;
constexpr int32_t KTextBusyPlanning = 121;
constexpr int32_t KTextOriginalRoute = 184;
constexpr int32_t KTextCurrentRoute = 841;
constexpr int32_t KTextTruckRoute = 1274;
constexpr int32_t KTextWritingRoute = 129;
constexpr int32_t KTextWritingInstructions = 131;
constexpr int32_t KTextSearchingFaster = 135;
constexpr int32_t KTextRoadsKm = 133;
constexpr int32_t KTextRoadsMiles = 132;
constexpr int32_t KTextRoads = 134;
constexpr int32_t KTextWaitingForGps = 87;
constexpr int32_t KTextNoLocation = 100;
constexpr int32_t KStyleWrapMiddleCentre = 42;

// Right and bottom count as one past the last pixel, as in the full-canvas rectangle (0, 0, w, h).
// A rectangle with its edges crossed gives a negative result, so callers that could meet one clamp
// at 0 themselves.
constexpr int32_t Width(const TRect& aRect) { return aRect.right - aRect.left; }
constexpr int32_t Height(const TRect& aRect) { return aRect.bottom - aRect.top; }

// The route-type texts: best, quickest (blinking), shortest, walking and
// bicycle (blinking).
struct TRouteTypeText {
    // Text number for GetText.
    int32_t iText;
    // With 1, DrawRouteLabel leaves the label out while BlinkPhase() is 0.
    int32_t iBlinks;
};
// The route type is the index, 0 to 4. Type 5, the truck route, is handled apart in DrawInfoBand,
// so the order and length here must match the range test there.
constexpr TRouteTypeText KRouteTypeTexts[5] = {{1268, 0}, {1270, 1}, {1271, 0}, {1272, 1}, {1273, 1}};

}  // namespace

// ---- layout -------------------------------------------------------------------------------------------

void CStatusGadget::LayoutHotspots() {
    // The layout starts with one body rectangle and cuts parts off it: the right column, then the
    // status area at the bottom. What is left becomes the map. The order matters, since later
    // parts take their edges from what earlier cuts left behind.
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // Big means both sides at least 480, or exactly 640 by 320: 800 by 480 is big, 480 by 272 is
    // not. ChooseFonts and DrawGpsBox repeat this test and have to agree with it, or fonts and
    // boxes no longer match.
    const bool big = (w >= 480 && h >= 480) || (w == 640 && h == 320);
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    TRect column;
    // Above 216 pixels of width a column at the right is kept for the GPS and version boxes. With
    // a body ending at x = 320 and the 56 pixel column, the column runs from 264 to 320 and the
    // rest of the body ends at 264.
    if (w > 216) {
        const int32_t width = big ? 80 : (w == 480 && h == 272) ? 64 : 56;
        column = TRect(body.right - width, body.top, body.right, body.bottom);
        body.right = column.left;
    }
    if (h > 120) {
        body.top += 2;
        body.bottom -= 2;
    }
    // Font for the status text. It is also the starting size from which DrawProgressArea and
    // DrawWritingRow look for one that fits, while the fonts set by ChooseFonts serve the other
    // parts.
    iFontClass = (w <= 176 || (w == 240 && h == 320)) ? 0 : big ? 4 : 1;
    const CSpriteFont* font = GetFont(iFontClass);
    const int32_t line = font ? font->Height() : 12;
    // The band at the foot of the status area holds the progress bar, with the status text above
    // it. For a title band of 20, a text line of 12 and a screen 320 by 240, the band is 24 and
    // the status area 12 + 4 + 24 = 40 high. The bar loses 2 pixels at top and bottom and is 20
    // high.
    int32_t band = TitleBandHeight() + (w <= 176 ? 2 : 4);
    if (h <= 120) band += 8;
    TRect status(body.left, body.bottom - (line + (w <= 176 ? 2 : 4) + band), body.right, body.bottom);
    // The map's lower edge is taken before the status area moves down a pixel on narrow screens,
    // so that shift opens a gap instead of moving the map.
    body.bottom = status.top;
    if (w <= 176) {
        status.top += 1;
        status.bottom += 1;
    }
    AddHotspot(KStatusArea, status, 0);
    TRect bar(status.left + 4, status.bottom - band + 2, status.right - 4, status.bottom - 2);
    AddHotspot(KProgressBar, bar, 0);
    AddHotspot(KStatusText, TRect(status.left, status.top, status.right, status.bottom - band), 0);
    if (h > 120) {
        body.left += 4;
        body.right -= 4;
        body.top += w <= 176 ? -1 : 1;
    }
    // The map height is rounded down to a multiple of 8, so 163 becomes 160. The clamp turns a
    // negative height on a very low screen into an empty map box.
    body.bottom = body.top + std::max(0, Height(body)) / 8 * 8;
    AddHotspot(KMap, body, KHotspotTouchable, "MAP", 14);
    // This is the exact complement of the column test above: up to 216 pixels the column was not
    // set and must not be used. The information band then takes the whole status area. No version
    // or GPS hotspot is added, and Draw leaves those boxes out by their missing flags.
    if (w < 217) {
        AddHotspot(KInfoBand, status, KHotspotTouchable);
        return;
    }
    // The column is split at the map's rounded lower edge, so the GPS box lines up with the map
    // and the version box takes the rest.
    column.top = body.top;
    TRect version(column.left, body.bottom, column.right, column.bottom);
    TRect gps(column.left, column.top, column.right, body.bottom);
    // Shrinking by one and then moving both sides left by one leaves the left edge where it was
    // and takes 2 pixels off the right. Between the two boxes 2 free pixels remain.
    for (TRect* part : {&version, &gps}) {
        part->Shrink(1, 1);
        part->left -= 1;
        part->right -= 1;
    }
    AddHotspot(KVersionBox, version, KHotspotTouchable);
    AddHotspot(KGpsBox, gps, KHotspotTouchable, "SAT", 14);
    // The band takes its top and bottom from the version box after shrinking, so the two stand
    // level side by side.
    AddHotspot(KInfoBand, TRect(status.left, version.top, status.right, version.bottom), KHotspotTouchable);
}

void CStatusGadget::Layout() {
    // The buttons are chosen first, then the hotspots are placed, and the map canvases follow the
    // map's hotspot. The lock handling comes after these, as it presses a button that must already
    // have its place.
    CTitledGadget::Layout();
    iFocus = 0;
    if (IsFeatureEnabled(KFeaturePanelLayoutScreen)) iAlwaysRefit = 1;
    CPlanningHandler* planner = Planner();
    // A search for a faster route goes on while a route is ready, yet it can be cancelled, so it
    // gets the buttons of the planning state.
    const bool searchingFaster = planner && planner->RunningKind() == EPlanBetterRoute;
    // Layout runs again when the state changes, so a swap from an earlier cancel state is taken
    // back before the branch below may set it anew.
    SetSingleButtonSwap(0);
    if (!IsRouteReady() || searchingFaster) {
        SetTitle(-1, KTextCancel, 0);
        SetExtraButtons(-1, -1);
        // iButtonLayout tells which extra slots are in use: 1 for none, 2 for the second alone, 3
        // when the first is filled. The focus in lock mode depends on it, so it must be set along
        // with SetExtraButtons.
        iButtonLayout = 1;
        if (IsFeatureEnabled(KFeatureBackgroundInstructions)) SetSingleButtonSwap(1);
    } else {
        SetSideButtons(105, 120, 27, 1);
        SetTitle(-1, KTextFinished, 0);
        const int32_t model = CPDDevice::Instance().ModelId();
        if (!HasRoute()) {
            SetExtraButtons(-1, -1);
            iButtonLayout = 1;
        } else if (IsSafetyLocked()) {
            // While the safety lock holds, the first slot stays empty and the detail button is not
            // offered. The second slot clears the route if that feature is on, and otherwise plans
            // an alternative.
            SetExtraButtons(-1, IsFeatureEnabled(KFeatureClearRoute) ? KTextClearRoute : KTextPlanAlternative);
            iButtonLayout = 2;
        } else if (IsFeatureEnabled(KFeatureClearRoute)) {
            SetExtraButtons(KTextDetail, KTextClearRoute);
            iButtonLayout = 3;
        } else if (IsFeatureEnabled(KFeatureChangeRoute)) {
            // These six models get the detail button first and the change button second. Others
            // have the change button alone in the first slot, which is still layout 3.
            const bool withDetail = model == 45 || model == 49 || model == 69 || model == 70 || model == 50 || model == 51;
            SetExtraButtons(withDetail ? KTextDetail : KTextChangeRoute, withDetail ? KTextChangeRoute : -1);
            iButtonLayout = 3;
        } else {
            SetExtraButtons(KTextDetail, KTextPlanAlternative);
            iButtonLayout = 3;
        }
    }
    LayoutHotspots();
    LayoutMapCanvases();
    if (LockMode() == 1) {
        // The focus starts on the first slot when it is filled, otherwise at position 2.
        iFocus = iButtonLayout == 3 ? 0 : 2;
        PressHotspot(KButton1);
    }
    Invalidate();
    AskQuestionChain();
}

// ---- drawing ------------------------------------------------------------------------------------------

int32_t CStatusGadget::Colour(int32_t aTheme, int32_t aFallback) const {
    // Looks a colour up by its theme number, and gives the caller's fallback if the theme does not
    // define it.
    return HasThemeColour(aTheme) ? GetThemeColour(aTheme) : aFallback;
}

int32_t CStatusGadget::BlinkPhase() {
    // A running script holds the phase at 1, as does a missing environment, so labels and gauge
    // parts that need phase 1 stay visible instead of blinking.
    if (!iEnvironment) return 1;
    return iEnvironment->IsScriptRunning() || iEnvironment->FlashMessage().iBlinkPhase ? 1 : 0;
}

void CStatusGadget::ChooseFonts() {
    // Needs a canvas, which Draw has checked. The first matching test wins, so the order counts:
    // 128 before 176, and the special models 2001 to 2003 before the general big set. A 320 by 240
    // screen normally keeps the default {5, 5, 1, 2, 0}, while 176 by 220 gets {4, 2, 0, 0, 0}.
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t model = CPDDevice::Instance().ModelId();
    const bool big = (w >= 480 && h >= 480) || (w == 640 && h == 320);
    struct TSet {
        int32_t iBig, iMedium, iSmall, iFallback, iBox;
    } set{5, 5, 1, 2, 0};
    if (w <= 128) set = {3, 1, 0, 0, 0};
    else if (w <= 176 || (model >= 4003 && model <= 4005) || w == 216) set = {4, 2, 0, 0, 0};
    else if (big && model >= 2001 && model <= 2003) set = {9, 9, 6, 6, 5};
    else if (big) set = {8, 8, 4, 4, 1};
    iFontBig = set.iBig;
    iFontMedium = set.iMedium;
    iFontSmall = set.iSmall;
    iFontFallback = set.iFallback;
    iFontBox = set.iBox;
}

void CStatusGadget::SampleBackground(const TRect& aRect) {
    if (!iCanvas) return;
    // The centre pixel stands for the whole background. Call this after the background is painted
    // and before text goes on it, since DrawText hands iSampled on as the colour behind the
    // letters and an old sample would give the wrong edges.
    iSampled = iCanvas->ReadPixelColour(aRect.Center());
    iLastBackgroundColour = iSampled;
}

void CStatusGadget::DrawText(const char* aText, const TRect& aRect, int32_t aFontSize, int32_t aStyle,
                             int32_t aColour) {
    // A null or empty text draws nothing and leaves the text style as it was, so callers need not
    // check a text beforehand.
    if (!iCanvas || !aText || !*aText) return;
    SetTextColours(aColour, iSampled);
    TTextExtent extent;
    const Tptr text(aText);
    if (aStyle & KTextWrap) {
        // Wrapped lines stand in the middle of the rectangle as a block.
        TRect rect = aRect;
        // The block is measured at the rectangle's width with ample height, then the top moves
        // down by half the spare room: 40 pixels of text in a height of 100 start 30 down. Text
        // taller than the rectangle starts at its top.
        if (aStyle & KTextMiddle) {
            TTextExtent measured;
            iCanvas->MeasureTextInBox(measured, aText, aRect.right - aRect.left, 10000, GetFont(aFontSize));
            rect.top += std::max(0, (aRect.bottom - aRect.top - measured.iHeight) / 2);
        }
        // The middle flag is taken out because the rectangle has already been moved; leaving it in
        // would ask for the same centring twice.
        DrawTextBox(extent, aStyle & ~KTextMiddle, text, rect, GetFont(aFontSize));
    } else {
        DrawTextLine(extent, aStyle, text, aRect, GetFont(aFontSize));
    }
    // Puts the style back so that the colours set above do not carry over into what is drawn next.
    ResetTextStyle();
}

void CStatusGadget::Draw() {
    if (!iCanvas || !iEnvironment) return;
    // Fonts come first because the part methods below read them. They are chosen anew at each
    // drawing, so a changed canvas size takes effect without a layout.
    ChooseFonts();
    if (HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) {
        const TRect body = GetHotspot(KBody).Rect();
        iCanvas->SetClip(body);
        DrawThemedBox(body, 5);
        iCanvas->ResetClip();
        iTitleBackgroundStyle = iBottomBackgroundStyle = 1;
        // Painting the body covers the parts standing on it. The hotspots inside are therefore
        // marked here, before the tests below read their flags to decide what to draw again.
        HighlightHotspotsInRect(body);
    }
    const CRoute* route = Route();
    // No route counts as generation -1, so losing the route is a change too. The number drawn last
    // is stored at once, which makes RouteChangeSample run once for a change and not at each
    // drawing.
    const int32_t generation = route ? route->GetGeneration() : -1;
    const bool newRoute = generation != iRouteGenerationDrawn;
    if (newRoute) {
        iRouteGenerationDrawn = generation;
        RouteChangeSample();
    }
    SampleBackground(GetHotspot(KBody).Rect());
    // A ready route's band is repainted on request or for a new route. The progress area is
    // entered at each drawing instead, and decides for itself which pieces need painting.
    if (IsRouteReady()) {
        if (HotspotHasFlags(KInfoBand, KHotspotPresent | KHotspotRedraw) || newRoute) DrawInfoBand();
    } else {
        DrawProgressArea();
    }
    if (HotspotHasFlags(KVersionBox, KHotspotPresent | KHotspotRedraw)) DrawVersionBox();
    if (HotspotHasFlags(KGpsBox, KHotspotPresent | KHotspotRedraw)) DrawGpsBox();
    if (HotspotHasFlags(KMap, KHotspotPresent | KHotspotRedraw)) DrawMapBox();
    CTitledGadget::Draw();
    // The marks are cleared last, since the tests above and the base class's drawing come before
    // it.
    ClearHotspotHighlights();
}

void CStatusGadget::DrawVersionBox() {
    const TRect box = GetHotspot(KVersionBox).Rect();
    // The box goes first because the sample below has to read its finished background.
    DrawStatusBox(box, PressedHotspot() == KVersionBox);
    Tbuf<64> text;
    const char* format = GetText(KTextVersion);
    FillText(Tptr(format ? format : ""), {9, 510}, text);
    const CSpriteFont* font = GetFont(iFontBox);
    const int32_t line = font ? font->Height() : 10;
    TRect rect = box;
    // The text starts one line and 2 pixels above the middle of the box: at height 60 with lines
    // of 10 that is 30 - 10 - 2 = 18 pixels down. In a very low box it starts at the top edge.
    rect.top += std::max(0, Height(box) / 2 - line - 2);
    SampleBackground(rect);
    DrawText(text.PtrZ(), rect, iFontBox, 34, Colour(137, KIndexBlack));
}

void CStatusGadget::DrawStatusBox(const TRect& aRect, int32_t aPressed) {
    // The sample is taken before the box is painted, as the corners of a pressed box are redrawn
    // in the colour that lay there. It is out of date once the box is done, so callers sample
    // again before they write on it.
    SampleBackground(aRect);
    if (MGadgetTheme* theme = Theme()) {
        if (const CSprite* image = theme->GetImage(47, aRect.Size(), aPressed ? 1 : 0)) {
            // A theme picture within one pixel of the box in both directions is drawn as it is,
            // which spares a visible rescale for a tiny difference. A larger difference stretches
            // it to the box.
            if (std::abs(image->Width() - Width(aRect)) <= 1 && std::abs(image->Height() - Height(aRect)) <= 1)
                iCanvas->DrawSprite(TPoint(aRect.left, aRect.top), image, 0);
            else
                iCanvas->DrawSpriteStretched(aRect, image, 0, 0);
            return;
        }
    }
    // Reached without a theme or without its picture: plain fills take over, stippled green when
    // pressed and white otherwise.
    if (aPressed) {
        iCanvas->FillRectStippled(aRect, MakeColour(0, 128, 0));
        DrawBodyCorners(aRect, iSampled);
    } else {
        iCanvas->FillRect(aRect, KIndexWhite, 4);
    }
}

// ---- the information band -------------------------------------------------------------------------

void CStatusGadget::FormatSpan(Tdes& aOut, int32_t aSeconds) {
    // As the driving view's time to go: seconds, then minutes and seconds,
    // from ten minutes on hours and minutes, with the unit.
    CTimeConversionSettings settings;
    settings.iMode = 2;
    // Negative seconds count as 0. Without the clamp the unsigned cast would turn -5 into a span
    // of more than a century.
    FormatDuration(aOut, uint32_t(std::max(0, aSeconds)), settings);
}

void CStatusGadget::RouteFigures(int32_t& aTime, int32_t& aDistance, int32_t& aDelay) {
    // Zeroes are set first, so an early return leaves valid figures, and a delay of 0 tells
    // DrawInfoBand to leave the delay picture out.
    aTime = aDistance = aDelay = 0;
    CGpsTracker* tracker = Tracker();
    CRoute* route = Route();
    if (!HasRoute() || !tracker || !route) return;
    // The tracker's remaining delays, as the coordinator reads them.
    CEnvironmentPlanning* planning = iEnvironment->Planning();
    MPlanningTracker* figures = planning ? planning->Tracker() : nullptr;
    const int32_t a = figures ? figures->RemainingTrafficDelay() : 0;
    const int32_t b = figures ? figures->RemainingSecondDelay() : 0;
    // The two delays are summed and rounded to the nearest minute: 80 + 20 = 100 seconds gives
    // (100 + 30) / 60 = 2, so 120 seconds. A sum below 30 seconds becomes 0 and is not shown.
    if (ShowsDelay(a, b)) aDelay = ((a + b + 30) / 60) * 60;
    // Before the vehicle is on the route the route's own figures count.
    const bool waiting = tracker->ReplanHoldOffRunning() && !tracker->IsReplayActive();
    if (waiting || !figures || !tracker->IsOnRoute()) {
        // The route's time is divided by 100 to get the seconds FormatSpan expects: 360000 becomes
        // 3600, one hour.
        aTime = route->CurrentTime() / 100;
        aDistance = route->GetTotalLength();
    } else {
        aTime = std::max(0, figures->TimeToDestination());
        aDistance = std::max(0, figures->DistanceToDestination());
    }
}

void CStatusGadget::DrawRouteLabel(int32_t aStyle, const char* aText, const TRect& aRect, int32_t aFontSize,
                                   int32_t aBlinkOnly) {
    SampleBackground(aRect);
    // No map of this build carries historical speeds: the plain label.
    if (aBlinkOnly && !BlinkPhase()) return;
    DrawText(aText, aRect, aFontSize, aStyle, Colour(138, KIndexWhite));
}

int32_t CStatusGadget::ShowsDelay(int32_t aFirst, int32_t aSecond) {
    // The receiving traffic manager tells; else the historical delays of
    // the second figure count from two minutes on.
    (void)aFirst;
    // While traffic is being received its answer settles the matter, whatever the two figures say.
    // Otherwise the second figure is rounded to minutes and must exceed 1: 89 seconds gives 1 and
    // is not shown, 90 seconds gives 2 and is.
    MRouteStatusTraffic* traffic = RouteStatusTraffic();
    if (traffic && traffic->IsReceiving()) return traffic->IsRouteDelayed() ? 1 : 0;
    return IsFeatureEnabled(KFeatureHistoricalDelays) && (aSecond + 30) / 60 > 1 ? 1 : 0;
}

void CStatusGadget::DrawDelayGroup(const char* aText, int32_t aFrame, const char* aDelay, const TRect& aLine,
                                   const TRect& aBand, int32_t aFont, int32_t aGap) {
    // The text, the delay picture aGap pixels to its right and the delay
    // right after it, the group centred in the band less 5 pixels at its
    // right, the picture's bottom 2 pixels above the band's.
    const CSprite* picture = GetImage(194, aFrame);
    const int32_t pictureWidth = picture ? picture->Width() : 0;
    const CSpriteFont* font = GetFont(aFont);
    const int32_t a = font ? font->TextWidth(aText) : 0;
    const int32_t b = font ? font->TextWidth(aDelay) : 0;
    // For a band of 220 with a text of 100, a gap of 15, a picture of 20 and a delay of 30, the
    // group is 165 wide and starts (220 - 5 - 165) / 2 = 25 pixels in. A missing picture counts as
    // width 0, but its gap stays. A group wider than the band starts left of it, so the font
    // should be chosen to fit beforehand.
    const int32_t left = aBand.left + (Width(aBand) - 5 - (a + aGap + pictureWidth + b)) / 2;
    const TRect text(left, aLine.top, left + a, aLine.bottom);
    DrawText(aText, text, aFont, KTextAlignRight | KTextAlignBottom, Colour(137, KIndexWhite));
    if (picture) iCanvas->DrawSprite(TPoint(text.right + aGap, aBand.bottom - 2 - picture->Height()), picture, 1);
    DrawText(aDelay, TRect(text.right + aGap + pictureWidth, aLine.top, aBand.right, aLine.bottom), aFont,
             KTextAlignBottom, Colour(137, KIndexWhite));
}

void CStatusGadget::DrawInfoBand() {
    // The background is painted even if no route can be shown, which wipes the old figures. It
    // reaches one row below the status area.
    const TRect area(GetHotspot(KStatusArea).iLeft, GetHotspot(KStatusArea).iTop, GetHotspot(KStatusArea).iRight,
                     GetHotspot(KStatusArea).iBottom + 1);
    DrawThemedBox(area, 5);
    SampleBackground(area);
    HighlightHotspotsInRect(GetHotspot(KInfoBand).Rect());
    if (!HasRoute() || iFailed) return;
    TRect band = GetHotspot(KInfoBand).Rect();
    band.bottom -= 2;
    // The lines from the band's bottom up: the figures in the medium font,
    // the label above them in the small one.
    const CSpriteFont* small = GetFont(iFontSmall);
    const CSpriteFont* medium = GetFont(iFontMedium);
    const int32_t step = (small ? small->Height() : 10) + 1;
    // The lower line is at least as high as the label's. With fonts of 12 and 18 the steps are 13
    // and 19, so for a band ending at 200 the figures run from 181 to 200 and the label from 168
    // to 181.
    const int32_t figuresStep = std::max(step, (medium ? medium->Height() : 10) + 1);
    const TRect figuresLine(band.left, band.bottom - figuresStep, band.right, band.bottom);
    const TRect labelLine(band.left, figuresLine.top - step, band.right, figuresLine.top);
    // The label: the route before a re-plan, or the route's kind.
    CEnvironmentPlanning* planning = iEnvironment->Planning();
    const TLastPlanSummary* previous = planning ? &planning->LastPlanSummary() : nullptr;
    // The summary holds distance, time and the two delays, in that order, and -1 marks a missing
    // value. One missing value is enough to pass over the whole summary.
    const bool previousValid = previous && previous->iShown[0] != -1 && previous->iShown[1] != -1 &&
                               previous->iShown[2] != -1 && previous->iShown[3] != -1;
    Tbuf<256> label;
    int32_t blinks = 0;
    // Three cases: while the change sample is current the label shows the figures of the route
    // before the re-plan; after that it names the current route; with no earlier plan it names the
    // route's kind.
    if (previousValid && IsRouteChangeSampleCurrent()) {
        Tbuf<32> time, distance;
        FormatSpan(time, previous->iShown[1]);
        FormatDistance(distance, previous->iShown[0], 2, nullptr);
        char text[256];
        std::snprintf(text, sizeof text, "%s %s - %s", GetText(KTextOriginalRoute), time.PtrZ(), distance.PtrZ());
        if (ShowsDelay(previous->iShown[2], previous->iShown[3])) {
            Tbuf<32> delay;
            FormatSpan(delay, ((previous->iShown[2] + previous->iShown[3] + 30) / 60) * 60);
            SampleBackground(labelLine);
            // The old route's line is drawn here with its delay, and the label stays empty so that
            // the common drawing further down skips it.
            DrawDelayGroup(text, 37, delay.PtrZ(), labelLine, band, iFontSmall, 15);
        } else {
            label.CopyZ(text);
        }
    } else if (previousValid) {
        label.CopyZ(GetText(KTextCurrentRoute));
    } else {
        // (No truck limit is kept with this build's route settings: a truck
        // route shows its kind alone.)
        const int32_t type = iEnvironment->RouteSettings().RouteType();
        // A type outside 0 to 5 leaves the label empty, and the figures are then drawn without
        // one.
        if (type == 5) {
            label.CopyZ(GetText(KTextTruckRoute));
        } else if (type >= 0 && type < 5) {
            label.CopyZ(GetText(KRouteTypeTexts[type].iText));
            blinks = KRouteTypeTexts[type].iBlinks;
        }
    }
    if (label.Length() > 0) DrawRouteLabel(KTextCentre | KTextAlignBottom, label.PtrZ(), labelLine, iFontSmall, blinks);
    // The figures: time and distance to go, and the delay.
    int32_t time = 0, distance = 0, delay = 0;
    RouteFigures(time, distance, delay);
    Tbuf<32> timeText, distanceText;
    FormatSpan(timeText, time);
    FormatDistance(distanceText, distance, 2, nullptr);
    char figures[96];
    std::snprintf(figures, sizeof figures, "%s - %s", timeText.PtrZ(), distanceText.PtrZ());
    // This is the same rectangle as figuresLine, reached through the label's lower edge.
    const TRect figuresRect(band.left, labelLine.bottom, band.right, band.bottom);
    SampleBackground(figuresRect);
    if (delay <= 0) {
        DrawText(figures, figuresRect, iFontMedium, KTextCentre | KTextAlignBottom, Colour(137, KIndexWhite));
        return;
    }
    Tbuf<32> delayText;
    FormatSpan(delayText, delay);
    const CSprite* picture = GetImage(194, 36);
    const CSpriteFont* measure = GetFont(iFontMedium);
    // The sum has to use the same gap of 20 that is passed to DrawDelayGroup, and the test below
    // the same 5 pixels that it keeps free. With 120 + 40 + 20 + 20 = 200 in a band of 200, only
    // 195 are available and the fallback font is taken.
    const int32_t wide = (measure ? measure->TextWidth(figures) + measure->TextWidth(delayText.PtrZ()) : 0) +
                         (picture ? picture->Width() : 0) + 20;
    const int32_t font = Width(band) - 5 < wide ? iFontFallback : iFontMedium;
    DrawDelayGroup(figures, 36, delayText.PtrZ(), figuresRect, band, font, 20);
}

// ---- the GPS box --------------------------------------------------------------------------------------

void CStatusGadget::FormatCoordinate(int32_t aLatitude, Tdes& aValue, Tdes& aLetter) {
    CGpsTracker* tracker = Tracker();
    TPoint position;
    if (tracker) tracker->GetPosition(position);
    // The position is in hundred-thousandths of a degree, y for latitude and x for longitude. Its
    // sign picks the letter, with 0 counting as N or E.
    const int32_t e5 = aLatitude ? position.y : position.x;
    CGeoData geo(SettingsWord(KWordCoordinateFormat), CGeoData::ESigned);
    geo.SetValue(DegE5ToNmea(e5));
    Tbuf<32> text(geo.FormatDefault());
    // Leading blanks and the minus sign are dropped, since the letter already tells the side: y =
    // -3386000 is shown as a plain value with S.
    const char* chars = text.PtrZ();
    while (*chars == ' ' || *chars == '-') ++chars;
    aValue.CopyZ(chars);
    aLetter.CopyZ(aLatitude ? (e5 < 0 ? "S" : "N") : (e5 < 0 ? "W" : "E"));
}

void CStatusGadget::DrawGpsBox() {
    const TRect box = GetHotspot(KGpsBox).Rect();
    // The box is filled from the top down: the gauge, the red band, the satellite count, then the
    // position if room is left.
    DrawStatusBox(box, PressedHotspot() == KGpsBox);
    const int32_t model = CPDDevice::Instance().ModelId();
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool big = (w >= 480 && h >= 480) || (w == 640 && h == 320);
    // The battery gauge.
    if (model < 4003 || model > 4005) {
        // The gauge is 9 pixels high and leaves 21 of the box's width free: in a box of 78 it is
        // 57 wide. The battery's knob, 4 pixels wide, sits at its left end.
        TRect gauge(box.left + 11, box.top + 7, box.left + 11 + std::max(0, Width(box) - 21), box.top + 16);
        const TRect knob(gauge.left - 4, gauge.top + 1, gauge.left, gauge.bottom - 1);
        iCanvas->FillRect(knob, KIndexBlack, 0);
        TRect outline = gauge;
        outline.Grow(1, 1);
        iCanvas->DrawRect(outline, KIndexBlack, 0);
        iCanvas->FillRect(gauge, MakeColour(221, 221, 221), KFlatFill);
        const int32_t level = std::clamp(iBattery, 0, 100);
        const bool charging = CPDDevice::Instance().PowerMgr().IsCharging() != 0;
        // The charge is filled from the right, away from the knob, so the left edge moves as the
        // battery empties. At 40 percent of a 57 pixel gauge it starts 57 * 60 / 100 = 34 pixels
        // in and fills 23.
        const TRect filled(gauge.left + Width(gauge) * (100 - level) / 100, gauge.top, gauge.right, gauge.bottom);
        int32_t colour = MakeColour(0, 136, 0);
        bool shown = true;
        // On battery power up to 25 percent blinks in a warning colour, 26 to 49 is orange, and
        // from 50 on it is green. While charging it is steady green at whatever level.
        if (!charging && level <= 25) {
            colour = 125;
            shown = BlinkPhase() != 0;
        } else if (!charging && level < 50) {
            colour = MakeColour(255, 153, 0);
        }
        if (shown) iCanvas->FillRect(filled, colour, KFlatFill);
        // The unclamped level is tested here: a value above 100 fills the gauge but brings no
        // charging text.
        if (charging && iBattery <= 100) {
            SampleBackground(box);
            DrawText(GetText(KTextCharging), TRect(box.left, box.top + 19, box.right, box.bottom), iFontBox, 2,
                     Colour(137, KIndexBlack));
        }
    }
    CGpsTracker* tracker = Tracker();
    // In flight mode the text takes the box, and the return keeps the satellites and the position
    // from being drawn over it.
    if (tracker && tracker->IsFlightMode()) {
        SampleBackground(box);
        DrawText(GetText(KTextFlightMode), box, iFontFallback, KStyleWrapMiddleCentre, Colour(137, KIndexBlack));
        return;
    }
    const int32_t bandHeight = big ? 40 : 20;
    // The red band is 17 pixels high, or 37 on a big screen. The next line starts one pixel below
    // it, at 50 or 70 from the top of the box.
    const TRect demo(box.left + 2, box.top + 32, box.right - 2, box.top + 29 + bandHeight);
    iCanvas->FillRect(demo, MakeColour(153, 0, 0), KFlatFill);
    // The band's colour is known, so it is set directly instead of being read from the canvas.
    iSampled = MakeColour(153, 0, 0);
    DrawText(GetText(KTextDemo), demo, 1, KTextCentre | KTextMiddle,
             BlinkPhase() ? MakeColour(255, 102, 51) : 120);
    int32_t y = box.top + 30 + bandHeight;
    const CSpriteFont* font = GetFont(iFontBox);
    const int32_t line = font ? font->Height() : 10;
    // Without a valid fix the count is 0, whatever the tracker counts, and a count of 0 also keeps
    // the position from being shown.
    const int32_t used = tracker && tracker->HasValidFix() ? std::max(0, tracker->CountUsedSatellites()) : 0;
    Tbuf<32> satellites;
    const char* format = GetText(KTextSatellites);
    FillText(Tptr(format ? format : ""), {used}, satellites);
    SampleBackground(box);
    DrawText(satellites.PtrZ(), TRect(box.left, y, box.right, y + line), iFontBox, KTextCentre, Colour(137, KIndexBlack));
    y += line;
    const int32_t left = box.bottom - y;
    // With 15 pixels or fewer left under the satellite line the position is left out.
    if (left <= 15) return;
    if (!tracker || used == 0) return;
    // Latitude first, then longitude.
    for (int32_t latitude : {1, 0}) {
        Tbuf<32> value, letter;
        FormatCoordinate(latitude, value, letter);
        const CSpriteFont* valueFont = GetFont(iFontBox);
        const int32_t valueWidth = valueFont ? valueFont->TextWidth(Tbuf<32>(value).PtrZ()) : 0;
        const int32_t letterWidth = valueFont ? valueFont->TextWidth(Tbuf<32>(letter).PtrZ()) : 0;
        const TRect inner(box.left + 3, y, box.right - 3, y + line);
        // Letter and value share a line if they fit with 2 pixels between them inside margins of
        // 3. In a box of 78 there are 72 pixels: a value of 60 and a letter of 10 just fit, while
        // a value of 61 moves to a line of its own.
        if (Width(box) - 6 < valueWidth + letterWidth + 2) {
            DrawText(Tbuf<32>(letter).PtrZ(), inner, iFontBox, 0, Colour(137, KIndexBlack));
            y += line;
            DrawText(Tbuf<32>(value).PtrZ(), TRect(inner.left, y, inner.right, y + line), iFontBox, KTextAlignRight,
                     Colour(137, KIndexBlack));
        } else {
            DrawText(Tbuf<32>(letter).PtrZ(), inner, iFontBox, 0, Colour(137, KIndexBlack));
            DrawText(Tbuf<32>(value).PtrZ(), inner, iFontBox, KTextAlignRight, Colour(137, KIndexBlack));
        }
        y += line;
    }
    (void)KFeaturePhone;
}

// ---- the map box --------------------------------------------------------------------------------------

void CStatusGadget::DrawFailureText(const TRect& aRect) {
    TRect text = aRect;
    text.Shrink(8, 0);
    SampleBackground(aRect);
    // A negative number means that no special reason was recorded, and the general text for no
    // route is used.
    const int32_t id = iFailureTextId >= 0 ? iFailureTextId : KTextNoRoute;
    const char* failure = GetText(id);
    // The route ends on the road kinds the failed plan avoided, each line
    // as high as its text needs.
    int32_t warnings[8];
    int32_t count = 0;
    CPlanningHandler* planner = Planner();
    if (planner && SettingsWord(KWordAvoidUnpaved) == 1) {
        if (PlaceLiesOn(planner->GetDeparture(), KRoadUnpaved, 0)) warnings[count++] = 1296;
        if (ViaLiesOn(KRoadUnpaved)) warnings[count++] = 1295;
        if (PlaceLiesOn(planner->GetDestination(), KRoadUnpaved, 1)) warnings[count++] = 1294;
    }
    if (planner && SettingsWord(KWordAvoidFerries) == 1) {
        if (RouteHasFerryAhead()) warnings[count++] = 1317;
        if (PlaceLiesOn(planner->GetDeparture(), KRoadFerry, 0)) warnings[count++] = 1320;
        if (PlaceLiesOn(planner->GetDestination(), KRoadFerry, 1)) warnings[count++] = 1318;
        if (ViaLiesOn(KRoadFerry)) warnings[count++] = 1319;
    }
    const CSpriteFont* small = GetFont(iFontSmall);
    const int32_t line = small ? small->Height() : 10;
    int32_t below = 0;
    int32_t heights[8];
    for (int32_t k = 0; k < count; ++k) {
        const char* chars = GetText(warnings[k]);
        const int32_t width = small && chars ? small->TextWidth(chars) : 0;
        // The lines are estimated from the text's width: 250 pixels in a width of 100 give 250 /
        // 100 + 1 = 3 lines. An exact multiple gets one line more than it fills. The lower limit
        // of 1 prevents a division by zero once the margins have used up a narrow box.
        heights[k] = (width / std::max(1, Width(text)) + 1) * line;
        below += heights[k] + 4;
    }
    TRect upper = text;
    // The reason gets what the warnings leave over, but at least one line, so it keeps its place
    // even if they need the whole box.
    upper.bottom = std::max(upper.top + line, upper.bottom - below);
    DrawText(failure, upper, iFontBig, KStyleWrapMiddleCentre, Colour(138, KIndexWhite));
    int32_t y = upper.bottom;
    for (int32_t k = 0; k < count; ++k) {
        const TRect rect(text.left, y, text.right, y + heights[k]);
        DrawText(GetText(warnings[k]), rect, iFontSmall, KStyleWrapMiddleCentre, Colour(138, KIndexWhite));
        // The 4 pixels must match those added to below, or the warnings no longer end at the foot
        // of the box.
        y = rect.bottom + 4;
    }
}

void CStatusGadget::DrawMapBox() {
    const TRect box = GetHotspot(KMap).Rect();
    // Tested first, so that searching for the closest place shows its text even if a route or a
    // map drawing exists.
    if (iPlanningMode == 2) {
        TRect text = box;
        text.Shrink(8, 0);
        const TRoutePlace* destination = Destination();
        Tbuf<256> message;
        const char* format = GetText(KTextSearchClosest);
        const Tbuf<128> title(destination ? destination->iTitle.c_str() : "");
        FillText(Tptr(format ? format : ""), title, message);
        SampleBackground(box);
        DrawText(message.PtrZ(), text, iFontBig, KStyleWrapMiddleCentre, MakeColour(153, 204, 102));
        return;
    }
    // The map needs something to show and no failure. With no route, no planning and no map
    // drawing the failure text appears even though iFailed is not set.
    if ((iMapDrawing || iPlanningMode != 0 || HasRoute()) && !iFailed) {
        if (iPlanningMode != 0 && IsFeatureEnabled(KFeatureNoMapDuringPlanning)) {
            DrawThemedBox(box, 5);
            SampleBackground(box);
            DrawText(GetText(KTextBusyPlanning), box, iFontBig, KTextCentre | KTextMiddle, Colour(138, KIndexWhite));
            return;
        }
        DrawMap(box);
        return;
    }
    DrawThemedBox(box, 5);
    DrawFailureText(box);
}

// ---- progress -----------------------------------------------------------------------------------------

void CStatusGadget::DrawProgressBar(const TRect& aRect, int32_t aValue) {
    iCanvas->FillRect(aRect, Colour(139, MakeColour(102, 102, 102)), KFlatFill);
    TRect inner = aRect;
    inner.Shrink(1, 1);
    const int32_t value = std::clamp(aValue, 0, 100);
    // Counting from 1 to 101 keeps a sliver visible at 0 and still ends exactly at the edge: for
    // an inner width of 202 the fill is 2 pixels at 0, 102 at 50 and 202 at 100.
    const TRect filled(inner.left, inner.top, inner.left + Width(inner) * (value + 1) / 101, inner.bottom);
    iCanvas->FillRect(filled, Colour(140, MakeColour(153, 204, 102)), KFlatFill);
}

void CStatusGadget::ProgressText(Tdes& aOut, int32_t& aKind) {
    // The kind is 0 for no text, 1 for searching and 2 for writing. The tests run in order of
    // rank: writing, then a faster route, then the ordinary search. If none applies, the text
    // stays empty.
    aOut.SetLength(0);
    aKind = 0;
    const bool background = IsFeatureEnabled(KFeatureBackgroundInstructions) != 0;
    CPlanningHandler* planner = Planner();
    if (iProgress.IsWritingRoute() || iProgress.IsWritingInstructions()) {
        aKind = 2;
        if (background) {
            aOut.CopyZ(GetText(KTextWritingRoute));
        } else {
            // Writing the route fills the first third of the shown percentage and writing the
            // instructions the last: 50 percent gives 50 / 3 = 16 in the first case and 250 / 3 =
            // 83 in the second.
            const int32_t value = ((iProgress.IsWritingRoute() ? iProgress.iPercent : iProgress.iPercent + 200)) / 3;
            const char* format = GetText(KTextWritingInstructions);
            FillText(Tptr(format ? format : ""), {value}, aOut);
        }
        return;
    }
    if (planner && planner->RunningKind() == EPlanBetterRoute) {
        aKind = 1;
        aOut.CopyZ(GetText(KTextSearchingFaster));
        return;
    }
    if (!iProgress.IsSearching()) return;
    aKind = 1;
    if (IsFeatureEnabled(KFeaturePanelLayoutScreen)) {
        const char* format = GetText(KTextRoads);
        FillText(Tptr(format ? format : ""), {iProgress.iCount}, aOut);
        return;
    }
    const bool metric = iEnvironment && iEnvironment->GetSettings() ? iEnvironment->GetSettings()->GetMetricUnits() != 0 : true;
    // Metres become whole kilometres or miles: 50000 gives 50 or 31. The product is formed in 64
    // bits, as metres times 1000 passes the 32-bit range a little above 2147 km. Without settings,
    // metric units are assumed.
    const int64_t scaled = int64_t(iProgress.iMetres) * 1000 / (metric ? 1000000 : 1609344);
    const char* format = GetText(metric ? KTextRoadsKm : KTextRoadsMiles);
    FillText(Tptr(format ? format : ""), {iProgress.iCount, int32_t(scaled)}, aOut);
}

void CStatusGadget::DrawWaitingText() {
    const TRect text = GetHotspot(KStatusText).Rect();
    DrawThemedBox(text, 5);
    SampleBackground(text);
    CGpsTracker* tracker = Tracker();
    CData* map = iEnvironment->GetMapData();
    // A road counts as near unless a valid fix off the road finds no line in the map. A missing
    // tracker, fix or map therefore means waiting for the GPS, not a failure.
    bool roadNear = true;
    if (tracker && tracker->HasValidFix() && !tracker->IsOnRoad() && map) {
        TPoint position;
        tracker->GetPosition(position);
        TLineRec line;
        roadNear = map->FindNearestLineAt(position, &line, nullptr, nullptr, 0, 0) == 1;
    }
    int32_t id = KTextWaitingForGps;
    if (roadNear) {
        // One drawing with a road near resets the wait, so the 2 seconds below must pass without
        // such a break.
        iGpsWaitRunning = 0;
    } else {
        id = KTextNoLocation;
        if (!iGpsWaitRunning) {
            iGpsWaitRunning = 1;
            // The first miss starts the clock, and later drawings compare against it. The time is
            // looked at only when this method runs, so the failure comes with the first drawing
            // after more than 2000 ms.
            iGpsWait.Start();
        } else if (iGpsWait.ElapsedMs() > 2000) {
            iFailureTextId = KTextNoLocation;
            FlashIfLoud(KTextNoLocation);
            SetPlanningMode(0);
            iFailed = 1;
            Close();
            // The screen has just been closed, so no text is drawn any more.
            return;
        }
    }
    // The text blinks: empty in the blink phase.
    if (!BlinkPhase()) DrawText(GetText(id), text, iFontClass, KTextCentre | KTextMiddle, Colour(141, KIndexWhite));
}

void CStatusGadget::DrawWritingRow() {
    const TRect row = GetHotspot(KStatusArea).Rect();
    DrawThemedBox(row, 5);
    SampleBackground(row);
    Tbuf<128> text;
    int32_t kind = 0;
    ProgressText(text, kind);
    // Picture, gap and text are centred as one group. FitFont gets the width left beside the
    // picture and returns the text's width: with 20 + 10 + 100 = 130 in a row of 200 the group
    // starts 35 pixels in.
    const CSprite* picture = GetImage(197, iFrame);
    const int32_t pictureWidth = picture ? picture->Width() : 0;
    const CSpriteFont* zero = GetFont(0);
    const int32_t gap = zero ? zero->TextWidth("W") : 8;
    int32_t width = 0;
    CSpriteFont* font = FitFont(iFontClass, 0, Width(row) - pictureWidth - gap, text.PtrZ(), width);
    const int32_t total = pictureWidth + gap + width;
    const int32_t left = row.left + (Width(row) - total) / 2;
    if (picture) iCanvas->DrawSprite(TPoint(left, row.top + (Height(row) - picture->Height()) / 2), picture, 1);
    // FitFont gives a font and not a number, so DrawText cannot be used, and setting and resetting
    // the colours has to be done here.
    SetTextColours(Colour(141, KIndexWhite), iSampled);
    TTextExtent extent;
    DrawTextLine(extent, KTextMiddle | KTextAlignRight, text, TRect(left + pictureWidth + gap, row.top, left + total, row.bottom),
                 font);
    ResetTextStyle();
}

void CStatusGadget::DrawProgressArea() {
    // Before planning starts the whole area is painted at each drawing. The box comes before the
    // bar because it covers the bar's place, and the waiting text comes last because it may close
    // the screen.
    if (!iProgress.iStarted) {
        const TRect bar = GetHotspot(KProgressBar).Rect();
        DrawThemedBox(GetHotspot(KStatusArea).Rect(), 5);
        DrawProgressBar(bar, iProgress.IsSearchFinished() ? 100 : iProgress.iPercent);
        DrawWaitingText();
        return;
    }
    // While the route or instructions are written and no route is shown yet, one row with a
    // picture takes the place of both bar and text.
    if ((iProgress.IsWritingRoute() || iProgress.IsWritingInstructions()) && !IsRouteShown()) {
        DrawWritingRow();
        return;
    }
    if (HotspotHasFlags(KProgressBar, KHotspotPresent | KHotspotRedraw))
        DrawProgressBar(GetHotspot(KProgressBar).Rect(), iProgress.IsSearchFinished() ? 100 : iProgress.iPercent);
    if (HotspotHasFlags(KStatusText, KHotspotPresent | KHotspotRedraw)) {
        const TRect rect = GetHotspot(KStatusText).Rect();
        DrawThemedBox(rect, 5);
        SampleBackground(rect);
        Tbuf<128> text;
        int32_t kind = 0;
        ProgressText(text, kind);
        // The background has been painted by now, so an empty text wipes the one before it.
        if (text.Length() == 0) return;
        const char* chars = text.PtrZ();
        int32_t size = iFontClass;
        // Goes down from the layout's font until the text fits the width. A missing font is
        // skipped, and font 0 is taken without measuring, so a very long text may still be too
        // wide.
        for (; size > 0; --size) {
            const CSpriteFont* f = GetFont(size);
            if (f && f->TextWidth(chars) <= Width(rect)) break;
        }
        DrawText(chars, rect, size, KTextCentre | KTextMiddle, Colour(141, KIndexWhite));
    }
}
