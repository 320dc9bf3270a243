/*
 * Lists the route's instructions, or in avoid mode its stretches and places, with a value column,
 * an icon and the road texts on each row. The list and route are fetched anew by each method,
 * because a new route can replace them while the screen is open; CheckRouteChanged compares route
 * generations and refills the list when they differ. Drawing a row brings together WidthTemplate,
 * ValueText and RowTexts. Choosing a row opens the stepper in the normal mode, while in avoid mode
 * it writes the row to the caller's record and closes.
 */
#include "screens/destination/places/InstructionBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "guidance/Instruction.h"
#include "guidance/InstructionIcon.h"
#include "guidance/InstructionList.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "tracking/GpsTracker.h"

using destination::Text;

namespace {

constexpr int32_t KPassedText = 220;
constexpr int32_t KPoiIcons = 186;
constexpr int32_t KPlaceIcon = 5;
constexpr int32_t KStretchIconSet = 182;
constexpr int32_t KStretchIcon = 10;
// 54930 seconds, or 15:15:30, the time of day the arrival values use when the display is fixed.
constexpr int32_t KFixedClock = 15 * 3600 + 15 * 60 + 30;
constexpr uint32_t KBrowserFlags = KBrowseList;

// A text of the instruction list (UTF-8) as the screens draw it.
void MapText(const std::string& aText, Tdes& aOut) {
    Tptr view;
    aOut.CopyFromUtf8(view, aText.c_str());
}

// Rounds a value from zero up to the nearest multiple of 5: 7 gives (7 + 2) / 5 * 5 = 5, and 8
// gives 10.
int32_t Round5(int32_t aValue) { return (aValue + 2) / 5 * 5; }

}  // namespace

CInstructionBrowser::CInstructionBrowser(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CInstructionBrowser";
}

// Null when no route with instructions exists, so the callers test it before use.
CInstructionBase* CInstructionBrowser::Instructions() {
    if (!iEnvironment || !iEnvironment->HasRouteWithInstructions()) return nullptr;
    return iEnvironment->GetInstructions();
}

const CRoute* CInstructionBrowser::Route() {
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    // An invalid route is treated as no route, which spares the callers a second check.
    return route && route->IsValid() ? route : nullptr;
}

int32_t CInstructionBrowser::ItemTotal() {
    CInstructionBase* list = Instructions();
    if (!list || !Route()) return 0;
    return IsAvoidMode() ? list->RoadInfoCount() : list->Count();
}

int32_t CInstructionBrowser::StoredTravelSeconds() {
    const CRoute* route = Route();
    // Node times count from the departure, so the last node holds the time of the whole route.
    return route ? RoundTimeToSeconds(route->Node(route->NodeCount() - 1).iTime) : 0;
}

void CInstructionBrowser::Start(void* aParameters) {
    // Opened without a record, the screen uses its own, so a chosen or cancelled row has somewhere
    // to be written.
    iParams = aParameters ? static_cast<TParamsInstructionBrowser*>(aParameters) : &iOwnRecord;
    Prepare();
}

int32_t CInstructionBrowser::RouteProgress(int32_t& aMetres, int32_t& aSeconds) {
    aMetres = aSeconds = 0;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const CRoute* route = Route();
    if (!tracker || !route || !tracker->IsFollowingRoute()) return 0;
    const int32_t node = tracker->GetRouteNode();
    if (node < 0 || node >= route->NodeCount()) return 0;
    const TRouteNodeInfo& last = route->Node(route->NodeCount() - 1);
    // Lengths and times add up along the route, so the rest of the way is a difference: with 12000
    // m at the last node and 4500 m at the vehicle's node, 7500 m remain.
    aMetres = last.iLength - route->Node(node).iLength;
    // Both times are rounded before subtracting. ValueText later takes the whole travel time off
    // again, which leaves exactly the rounded time at the vehicle's node.
    aSeconds = RoundTimeToSeconds(last.iTime) - RoundTimeToSeconds(route->Node(node).iTime);
    return 1;
}

// The row the vehicle has reached. Outside avoid mode -1 means that no route is being followed, so
// callers that need a row raise it to 0.
int32_t CInstructionBrowser::CurrentPosition() {
    if (IsAvoidMode()) return NextAvoidElement();
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (!tracker || !tracker->IsFollowingRoute()) return -1;
    return tracker->GetCurrentInstructionIndex();
}

int32_t CInstructionBrowser::NextAvoidElement() {
    // The first stretch or place the vehicle has not passed yet.
    CInstructionBase* list = Instructions();
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    // With no route being followed the result is 0, so no row counts as passed and SelectItem
    // turns none away for that reason.
    if (!list || !tracker || !tracker->IsFollowingRoute()) return 0;
    const int32_t node = tracker->GetRouteNode();
    for (int32_t i = 0; i < list->RoadInfoCount(); ++i) {
        const TRoadInfo& info = list->GetRoadInfo(i);
        if (info.iKind == TRoadInfo::EStretch && info.iWord3 > node) return i;
    }
    return 0;
}

void CInstructionBrowser::InitList() {
    SetFlags(KBrowserFlags);
    iInputText.SetLength(0);
    SetTitleColourScheme(IsAvoidMode() ? 3 : 4);
    if (IsAvoidMode()) {
        SetListCaption(Text("StrAvoidRoute"), -1, -1);
        SetDoneButtonText(8);
        SetExtraButtons(-1, -1);
    } else {
        SetListCaption(Text("StrRouteInstructions"), -1, -1);
        SetDoneButtonText(9);
        SetExtraButtons(Text("StrOptions"), -1);
    }
    // The list opens at the row the vehicle is at, with the position -1 raised to the first row.
    const int32_t first = IsAvoidMode() ? NextAvoidElement() : std::max(CurrentPosition(), 0);
    SetItemCount(ItemTotal(), std::max(first, 0));
    ShowItemPage(std::max(first, 0));
    const CRoute* route = Route();
    // The generation is remembered with the list it was filled from, and CheckRouteChanged
    // compares against it.
    iGeneration = route ? route->GetGeneration() : -1;
}

// Returns 1 when the route was replaced since the last check. The row numbers then belong to
// another list, so it goes back to the top, and SelectItem drops the tap that found the change.
int32_t CInstructionBrowser::CheckRouteChanged() {
    const CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    const int32_t generation = route ? route->GetGeneration() : -1;
    if (generation == iGeneration) return 0;
    iGeneration = generation;
    SetItemCount(ItemTotal(), 0);
    FlashTextById(Text("StrMsgRouteHasJustChanged"), destination::KFlashShort);
    return 1;
}

void CInstructionBrowser::Update() {
    CGenericBrowserGadget::Update();
    // The time values follow the clock.
    const TFlashMessage& blink = iEnvironment->FlashMessage();
    // Redraws on a change of the blink phase, and only in phase 1 unless the display is fixed,
    // which spares half of the redraws.
    if (blink.iBlinkChanged && (blink.iBlinkPhase == 1 || UiState().iFixedDisplay)) Invalidate();
}

void CInstructionBrowser::Draw() {
    CheckRouteChanged();
    CGenericBrowserGadget::Draw();
}

int32_t CInstructionBrowser::HandleCommand(int32_t aCode) {
    // The key is adjusted in a copy for the comparison below, while the base class receives the
    // code as it came.
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    if (code == 14 || code == 18 || code == KKeyInsert || code == 'o' || code == 'p') {
        OnButton2();
        return 1;
    }
    return CGenericBrowserGadget::HandleCommand(aCode);
}

void CInstructionBrowser::OnButton2() {
    if (places::IsPhoneBuild(places::DeviceModel()) && IsAvoidMode()) {
        // Takes the pressed row, or the first one shown if no row is pressed. With the list
        // scrolled to row 10 and the third row pressed, this is row 12.
        const int32_t row = iPressedHotspot >= KFirstRow ? iFirstShown + iPressedHotspot - KFirstRow : iFirstShown;
        SelectItem(row);
        return;
    }
    if (IsAvoidMode()) return;
    OpenGadget(places::KGadgetInstructionDetail, nullptr, KDetailResult);
}

void CInstructionBrowser::SelectItem(int32_t aIndex) {
    if (CheckRouteChanged() || !iParams) return;
    if (!IsAvoidMode()) {
        // The stepper gets the address of this member and not a copy, and ChildResult reads it
        // afterwards to scroll to the row it holds.
        iStepperIndex = aIndex;
        OpenGadget(places::KGadgetRouteStepper, &iStepperIndex, KStepperResult);
        return;
    }
    CInstructionBase* list = Instructions();
    if (!list || aIndex < 0 || aIndex >= list->RoadInfoCount()) return;
    // A row behind the vehicle can no longer be avoided.
    if (aIndex < NextAvoidElement()) {
        FlashTextById(Text("StrPositionPassed"), destination::KFlashShort);
        return;
    }
    if (list->GetRoadInfo(aIndex).iKind != TRoadInfo::EStretch) {
        // A place can be avoided only when another place follows it.
        bool later = false;
        // With the order stretch, place, stretch, place, row 1 can be chosen because row 3 is a
        // later place, while row 3 is refused as the destination.
        for (int32_t i = aIndex + 1; i < list->RoadInfoCount() && !later; ++i)
            later = list->GetRoadInfo(i).iKind != TRoadInfo::EStretch;
        if (!later) {
            FlashTextById(Text("StrCantAvoidDestination"), destination::KFlashShort);
            return;
        }
    }
    // The chosen row goes back through the caller's record, where OnCancel writes -1 instead.
    iParams->iChosen = aIndex;
    Close();
}

void CInstructionBrowser::OnCancel() {
    if (iParams) iParams->iChosen = -1;
    Close();
}

void CInstructionBrowser::ChildResult(int32_t aCode) {
    Layout();
    CheckRouteChanged();
    if (aCode != KStepperResult) return;
    // The page size is at least 1, as it divides the index below, and a negative index counts as
    // row 0.
    const int32_t page = std::max(PageSize(), 1);
    const int32_t index = std::max(iStepperIndex, 0);
    // Scrolls to the start of the page that holds the row: with 5 rows to a page, row 7 gives 5,
    // and on a phone build the third row is then pressed.
    SetItemCount(ItemTotal(), page * (index / page));
    if (places::IsPhoneBuild(places::DeviceModel()) && ItemTotal() > 0)
        PressHotspot(KFirstRow + index - FirstShown());
}

void CInstructionBrowser::DrawEmptyList(const TRect& aRect) {
    CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
    int32_t text = Text("StrNoRoute");
    // Planning in progress is reported ahead of the other reasons, since the list is then empty
    // only for the moment.
    if (planner && planner->IsPlanning()) {
        text = Text("StrMsgBusyPlanning");
    } else if (IsAvoidMode() && Route()) {
        CGpsTracker* tracker = iEnvironment->GetGpsTracker();
        if (tracker && tracker->GetRouteState() != 2) text = Text("StrErrOffRouteRoadblock");
    }
    DrawEmptyText(aRect, Tptr(GetText(text)));
}

// ---- the value column ------------------------------------------------------------------------------

void CInstructionBrowser::WidthTemplate(Tdes& aOut) {
    const int32_t mode = SettingsWord(places::KWordInstructionValue);
    const CRoute* route = Route();
    if (IsAvoidMode()) {
        aOut.CopyZ("9999 km");
        return;
    }
    switch (mode) {
        case EDistancePrevious:
        case EDistanceDeparture:
        case EDistanceHere:
            // From 900 km on the template makes room for four digits.
            aOut.CopyZ(route && route->GetTotalLength() > 899999 ? "9999 km" : "99.9 km");
            return;
        case ETimePrevious: {
            const int32_t t = StoredTravelSeconds();
            // The limits are 50 minutes and 9 hours: a route of 7200 seconds takes the middle
            // template here, and ":99:99" in the two modes below.
            aOut.CopyZ(t <= 2999 ? ":99:99" : t <= 32399 ? ":9:99:99" : ":99:99:99");
            return;
        }
        case ETimeDeparture:
        case ETimeHere: {
            const int32_t t = StoredTravelSeconds();
            aOut.CopyZ(t < 3000 ? ":9:99" : t > 32399 ? ":99:99:99" : ":99:99");
            return;
        }
        default: FormatClockTime(aOut, 23 * 3600, SettingsWord(places::KWordClockFormat), nullptr); return;
    }
}

// Leaves the text empty when there is nothing to show, and DrawItem then draws no value.
void CInstructionBrowser::ValueText(int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    CInstructionBase* list = Instructions();
    if (!list) return;
    if (IsAvoidMode()) {
        if (aIndex < 0 || aIndex >= list->RoadInfoCount() || list->GetRoadInfo(aIndex).iKind != TRoadInfo::EStretch)
            return;
        // Only stretches have a length to show, rounded to 5 metres; places returned above with an
        // empty text.
        FormatDistance(aOut, Round5(list->GetRoadInfoLength(aIndex)), 2, nullptr);
        return;
    }
    const int32_t mode = SettingsWord(places::KWordInstructionValue);
    const CRoute* route = Route();
    int32_t metresToGo = 0, secondsToGo = 0;
    const int32_t progress = RouteProgress(metresToGo, secondsToGo);
    if (mode == EDistancePrevious || mode == EDistanceDeparture || mode == EDistanceHere) {
        int32_t d = list->GetInstructionDistance(aIndex, 0);
        // Turns the distance from the departure into one from the vehicle. With 10000 m in all and
        // 4000 m to go, an instruction at 7000 m gives 7000 + 4000 - 10000 = 1000 m.
        if (mode == EDistanceHere && progress && route) d += metresToGo - route->GetTotalLength();
        // The first row has no predecessor and keeps its distance from the departure.
        if (mode == EDistancePrevious && aIndex > 0) d -= list->GetInstructionDistance(aIndex - 1, 0);
        if (const int32_t shown = ShownDistance(d)) FormatDistance(aOut, shown, 2, nullptr);
        return;
    }
    int32_t t = list->GetInstructionTime(aIndex, 0);
    // Without progress on the route the time still counts from the departure, so the arrival clock
    // assumes leaving now.
    if ((mode == EArrivalClock || mode == ETimeHere) && progress) t += secondsToGo - StoredTravelSeconds();
    if (mode == EArrivalClock) {
        if (t < 1) return;
        int32_t now = KFixedClock;
        if (!UiState().iFixedDisplay) GetTimeOfDay(now);
        // The travel time is rounded to 5 seconds and then cut to whole minutes. At 23:55, or
        // 86100, a time of 598 seconds becomes 600 and gives 86700, which the remainder by 86400
        // turns into 300, or 0:05.
        const int32_t at = now + Round5(t) / 60 * 60;
        FormatClockTime(aOut, at % 86400, SettingsWord(places::KWordClockFormat), nullptr);
        return;
    }
    if (mode == ETimePrevious && aIndex > 0) t -= list->GetInstructionTime(aIndex - 1, 0);
    // Instructions already behind the vehicle give zero or less and show no time.
    if (t < 1) return;
    FormatClockTime(aOut, Round5(t), mode == ETimePrevious ? 14 : 13, nullptr);
    // Leading blanks are not shown.
    int32_t blanks = 0;
    while (blanks < aOut.Length() && aOut.CharAt(blanks) == ' ') ++blanks;
    if (blanks) aOut.Delete(0, blanks);
}

// ---- the row's texts -------------------------------------------------------------------------------

int32_t CInstructionBrowser::RowTexts(int32_t aIndex, std::string& aMain, std::string& aNumber) {
    aMain.clear();
    aNumber.clear();
    CInstructionBase* list = Instructions();
    if (!list) return ETextRoad;
    if (IsAvoidMode()) {
        if (aIndex < 0 || aIndex >= list->RoadInfoCount()) return ETextRoad;
        // This return skips the adjustment at the end of the method, so the number can be empty
        // for a numbered kind; DrawItem tests the number's length for itself.
        if (list->GetRoadInfo(aIndex).iKind == TRoadInfo::EStretch) return list->GetRoadInfoNumber(aIndex, aMain, aNumber);
        list->GetRoadInfoPlaceName(aIndex, aMain);
        return ETextRoad;
    }
    int32_t kind = list->GetTextKind(aIndex);
    std::string signpost;
    if (kind == ETextMotorwayExit || kind == ETextMotorwayExitNumber) {
        list->GetSignpostText(aIndex, aNumber, 4);
        list->GetSignpostText(aIndex, aMain, 2);
        if (aNumber.empty() && !aMain.empty()) list->GetExitText(aIndex, aNumber, nullptr);
    }
    // Reached by the other kinds, and by exits whose signpost gave neither text. A kind that finds
    // no number here is turned into a plain road.
    if (aMain.empty() && aNumber.empty()) {
        list->GetRoadName(aIndex, aMain);
        list->GetSignpostText(aIndex, aNumber, 32);
        if (kind == ETextMajorRoad || kind == ETextMotorwayExitNumber) {
            std::string exit;
            if (aNumber.empty() && !list->GetExitText(aIndex, exit, nullptr)) kind = ETextRoad;
            else if (aNumber.empty()) aNumber = exit;
        } else if (kind == ETextMotorwayExit) {
            std::string text, number;
            if (!list->GetSpecialText(aIndex, text, number)) kind = ETextRoad;
            else if (aNumber.empty()) aNumber = number;
        }
        list->GetSignpostText(aIndex, signpost, 2);
        CData* map = iEnvironment->GetMapData();
        const int32_t roadClass = list->GetRoadClass(aIndex);
        // Both halves of the byte must be set: 0x15 passes, 0x05 does not.
        const bool bothNibbles = (roadClass & 0xF) != 0 && (roadClass >> 4) != 0;
        const bool dropMain = (list->GetRoadFlag(aIndex) & 8) || ((!map || !map->IsAustraliaMap()) && !bothNibbles);
        // The road name gives way only when a signpost or number can stand for it, so the row does
        // not lose its last text. Off Australian maps, class 0x05 with name "Main St" and signpost
        // "Centre" shows "Centre", and class 0x15 shows "Main St Centre".
        if (dropMain && (!signpost.empty() || !aNumber.empty())) aMain.clear();
    }
    if (!signpost.empty()) {
        if (!aMain.empty()) aMain += ' ';
        aMain += signpost;
    }
    // Kinds from ETextMajorRoad on promise a number. Without one the row is drawn as a plain road,
    // so that no empty box appears; this relies on the order of the kinds in their enum.
    if (kind >= ETextMajorRoad && aNumber.empty()) kind = ETextRoad;
    return kind;
}

// ---- drawing a row --------------------------------------------------------------------------------

void CInstructionBrowser::DrawItem(const TRect& aRect, int32_t aIndex, int32_t, int32_t aFocused) {
    CInstructionBase* list = Instructions();
    if (!iCanvas || !list) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool big = w >= 480 && h >= 480;
    const int32_t current = CurrentPosition();
    // The focused row is not shown as passed, so it keeps its highlight colours.
    const bool passed = !aFocused && current >= 0 && aIndex < current;
    // A theme's colour is preferred, with the list's own colour as the fallback.
    auto colour = [this](int32_t aTheme, int32_t aList) { return HasThemeColour(aTheme) ? GetThemeColour(aTheme) : ListColour(aList); };
    const int32_t background = aFocused ? colour(105, 36) : colour(80, 34);
    int32_t text = aFocused ? colour(106, 37) : colour(104, 35);
    if (passed) text = KPassedText;
    iCanvas->FillRect(aRect, background, KFlatFill);
    SetTextColours(text, background);
    // Fonts by the screen's width.
    int32_t valueFont = 6, textFont = 9;
    if (w <= 176) valueFont = 0, textFont = 0;
    else if (w <= 208) valueFont = 1, textFont = 1;
    else if (w <= 240) valueFont = 1, textFont = 4;
    else if (!big) valueFont = 3, textFont = 5;
    const int32_t iconSize = big ? 48 : 24;
    // The value column at the left.
    Tbuf<32> widest;
    WidthTemplate(widest);
    const CSpriteFont* vfont = GetFont(valueFont);
    const int32_t inset = w > 208 ? 4 : 3;
    // Without a font a width of 40 is assumed. The inset stays free between the value, aligned to
    // the right, and the icon.
    const int32_t columnWidth = (vfont ? vfont->TextWidth(widest.PtrZ()) : 40) + inset;
    TRect value(aRect.left, aRect.top, aRect.left + columnWidth, aRect.bottom);
    value.right -= inset;
    Tbuf<64> shown;
    ValueText(aIndex, shown);
    TTextExtent extent;
    if (shown.Length() > 0) DrawTextLine(extent, KTextAlignRight | KTextMiddle, shown, value, vfont);
    // The icon square after it.
    int32_t set = 0, frame = 0, hasIcon = 0;
    CData* map = iEnvironment->GetMapData();
    if (IsAvoidMode()) {
        const bool stretch = aIndex < list->RoadInfoCount() && list->GetRoadInfo(aIndex).iKind == TRoadInfo::EStretch;
        set = stretch ? KStretchIconSet : KPoiIcons;
        frame = stretch ? KStretchIcon : KPlaceIcon;
        hasIcon = 1;
    } else {
        const TPoint at = list->GetInstructionPosition(aIndex, 0);
        const int32_t chinaOrTaiwan = map && (map->IsTaiwanMap() || map->IsChinaMap()) ? 1 : 0;
        hasIcon = InstructionIcon(list->GetInstruction(aIndex), map ? map->IsLeftHandTraffic(at) : 0, chinaOrTaiwan,
                                  set, frame);
    }
    const int32_t iconLeft = aRect.left + columnWidth;
    const TRect square(iconLeft, aRect.top + (RectHeight(aRect) - iconSize) / 2, iconLeft + iconSize,
                       aRect.top + (RectHeight(aRect) + iconSize) / 2);
    if (hasIcon) {
        if (const CSprite* icon = GetImage(set, frame)) {
            // The pixel in the middle of the square still has the row's background at this point,
            // so the icon blends with focused and normal rows alike.
            const int32_t key = iCanvas->ReadPixelColour(square.Center());
            if (icon->IsRunLength()) SetTextColours(text, text);
            iCanvas->DrawSpriteInRect(square, icon, key, 0);
            // A run-length icon was drawn with the text colour on both sides, so the row's colours
            // are restored for the texts.
            SetTextColours(text, background);
        }
    }
    // The texts.
    std::string main, number;
    const int32_t kind = RowTexts(aIndex, main, number);
    // Outside avoid mode the square's width is kept even without an icon, so the texts of all rows
    // start at the same place.
    int32_t textLeft = (hasIcon || !IsAvoidMode() ? square.right : iconLeft) + (w <= 208 ? 2 : 4);
    if (kind >= ETextMajorRoad && w > 208) textLeft += 2;
    TRect area(textLeft, aRect.top, aRect.right - 2, aRect.bottom);
    Tbuf<512> mainText, numberText;
    MapText(main, mainText);
    MapText(number, numberText);
    const TPoint reference = IsAvoidMode() ? TPoint() : list->GetInstructionPosition(aIndex, 0);
    const int32_t region = IsAvoidMode() ? 0 : places::ShieldRegion(iEnvironment, reference);
    if (kind >= ETextMajorRoad && numberText.Length() > 0) {
        // In a region with road shields the number and name go out as one text, and the shield
        // drawing places both.
        if (region > 0) {
            Tbuf<1024> both(numberText);
            both.AppendChar(' ');
            both.Append(mainText);
            DrawTextWithRoadShields(both.PtrZ(), area, area.left, textFont, 1, region, passed ? 0x40000 : 0);
        } else {
            // The number in its box, the name after it.
            static const int32_t KNumberFonts[4][7] = {
                {1, 1, 0, 0, 0, 0, 0}, {4, 4, 3, 3, 2, 2, 1}, {7, 6, 5, 4, 3, 2, 1}, {8, 7, 7, 6, 6, 5, 4}};
            const int32_t row = w <= 208 ? 0 : w <= 240 ? 1 : !big ? 2 : 3;
            const CSpriteFont* nfont = nullptr;
            int32_t numberWidth = 0;
            for (int32_t f : KNumberFonts[row]) {
                nfont = GetFont(f);
                numberWidth = nfont ? nfont->TextWidth(numberText.PtrZ()) : 0;
                // Takes the first font of the row whose number, with 6 pixels of margin, needs
                // less than half of the area. In an area of 200, a width of 94 makes 100 and moves
                // on, while 93 makes 99 and stays. If none fits, the last font is used.
                if (numberWidth + 6 < RectWidth(area) / 2) break;
            }
            TRect box(area.left, aRect.top + 4, area.left + numberWidth + 6, aRect.bottom - 4);
            const uint32_t rgb = passed ? 0xC8C8C8 : kind == ETextMajorRoad ? 0x000080 : 0x008000;
            iCanvas->FillRectRgb(box, rgb, 2);
            SetTextColours(passed ? text : KIndexWhite, MakeColourRgb(rgb));
            DrawTextLine(extent, KTextCentre | KTextMiddle, numberText, box, nfont);
            SetTextColours(text, background);
            const int32_t after = box.right + 8;
            // The name starts 8 pixels after the box and is left out if no room remains.
            if (after < area.right && mainText.Length() > 0)
                DrawTextLine(extent, KTextMiddle, mainText, TRect(after, aRect.top, area.right, aRect.bottom), GetFont(textFont));
        }
    } else if (region > 0) {
        DrawTextWithRoadShields(mainText.PtrZ(), area, area.left, textFont, 1, region, passed ? 0x40000 : 0);
    } else {
        DrawTextLine(extent, KTextMiddle, mainText, area, GetFont(textFont));
    }
    // Ends the row's colours here, so that they do not carry over to whatever is drawn next.
    ResetTextStyle();
}
