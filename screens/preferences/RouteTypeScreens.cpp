/*
 * Lets the driver pick a route type for the next trip, as an icon menu or an option list, or set a
 * standing preference with a way to switch historical speeds. The first two screens share
 * TRouteTypeChoice, which stores the value and may open a warning or the truck speed entry; the
 * preference screen runs the same steps itself with its own follow-up questions. The results live
 * in words of the game settings, reached through WordOf. A screen that opens a child stays open,
 * and its ChildResult later decides by code whether to close, ask again or lay itself out anew.
 */
#include "screens/preferences/RouteTypeScreens.h"

#include <algorithm>
#include <cmath>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextNext = 11;
constexpr int32_t KRouteIcons = 482;
constexpr int32_t KZephLogo = 210;
constexpr int32_t KChoiceGadget = 225;
constexpr int32_t KInputGadget = 35;
// Limit for the counter in KWordShortestWarnings. The counter sits in the settings, so gadgets 70
// and 71 use it up together: the first three picks of the shortest route warn, the fourth does
// not.
constexpr int32_t KMaxShortestWarnings = 3;
constexpr int32_t KMinTruckSpeed = 40;

enum : int32_t {
    KFeaturePlanningPrefsUseNext = 174,
    KFeatureZephRoutes = 221,
    KFeatureEcoRoutes = 234,
};

// One route type: its value, the option text of gadgets 70 and 71, the
// preference text of gadget 72 and its icon on gadget 70.
struct TRouteType {
    int32_t iValue;
    const char* iOption;
    const char* iPreference;
    int32_t iIcon;
};
// The order here is also the row order of gadgets 71 and 72, and it differs from the numeric order
// of the values. A row index therefore has to be turned into a value before it is stored: with the
// green route listed, row 1 of gadget 71 holds value 6, and without it value 1.
constexpr TRouteType KRouteTypes[] = {
    {0, "StrBestRoute", "StrAlwaysBestRoute", 3},         {6, "StrGreenRoute", "StrAlwaysGreenRoute", 2},
    {1, "StrQuickestRoute", "StrAlwaysQuickestRoute", 4}, {2, "StrSkarrowRoute", "StrAlwaysSkarrowRoute", 0},
    {3, "StrWalkingRoute", "StrAlwaysWalkingRoute", 6},   {4, "StrBicycleRoute", "StrAlwaysBicycleRoute", 1},
    {5, "StrTruckRoute", "StrAlwaysTruckRoute", 5},
};
constexpr int32_t KGreenRoute = 6;
constexpr int32_t KShortestRoute = 1;
constexpr int32_t KTruckRoute = 5;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

CGameSettings* SettingsOf(CAnyGadget& aScreen) { return aScreen.GetSettings(); }

// Gives a writable reference in every case. Without settings it refers to one shared static that
// is zeroed on each call, so reads yield 0 and writes are lost. Two references taken in that state
// name the same variable, so don't rely on a value written through the first after asking for the
// second.
int32_t& WordOf(CAnyGadget& aScreen, int32_t aWord) {
    static int32_t scratch;
    CGameSettings* settings = SettingsOf(aScreen);
    if (!settings) {
        scratch = 0;
        return scratch;
    }
    return (*settings)[aWord];
}

// Metric is the answer when there are no settings. Opening the truck speed entry and reading its
// result both ask here, so the number is shown and parsed in the same unit as long as the setting
// stays put meanwhile.
int32_t IsMetricUser(CAnyGadget& aScreen) {
    CGameSettings* settings = SettingsOf(aScreen);
    return !settings || settings->GetMetricUnits() ? 1 : 0;
}

const TRouteType* FindType(int32_t aValue) {
    for (const TRouteType& type : KRouteTypes) {
        if (type.iValue == aValue) return &type;
    }
    return nullptr;
}

void SetWarning(TParamsQueryGadget& aQuestion, int32_t aFlags, const char* aMessage) {
    aQuestion.Set(aFlags, Text(aMessage), Text("StrPLEASENOTE"), nullptr, nullptr);
}

}  // namespace

// Needs both the feature and a loaded map that has time speeds; a missing environment or map gives
// 0. The screens ask again at each layout and title draw instead of keeping the answer, so a
// change of map shows at the next one.
int32_t IsZephRoutesAvailable(CGameEnvironment* aEnvironment) {
    if (!aEnvironment || !aEnvironment->Features().IsEnabled(KFeatureZephRoutes)) return 0;
    const CData* map = aEnvironment->GetMapData();
    return map && map->HasTimeSpeeds() ? 1 : 0;
}

// Returns what is left of the rectangle for the title, so callers pass the result straight to the
// normal title drawing. Without a canvas or logo the full rectangle comes back and the title is
// drawn as usual.
TRect DrawZephLogo(CTitledGadget& aScreen, const TRect& aRect) {
    CCanvas* canvas = aScreen.Canvas();
    if (!canvas) return aRect;
    // A canvas exactly 320 wide still counts as narrow and gets image 6 with a gap of 3.
    const bool wide = canvas->Width() > 320;
    const CSprite* logo = aScreen.GetImage(KZephLogo, wide ? 7 : 6);
    if (!logo) return aRect;
    // Centres the logo vertically: a bar 40 high and a logo 24 high give an offset of 8. The max
    // keeps a logo taller than the bar at the top edge instead of starting above it.
    const int32_t top = aRect.top + std::max(0, (aRect.bottom - aRect.top - logo->Height()) / 2);
    canvas->DrawSprite(TPoint(aRect.left, top), logo, 1);
    TRect rest = aRect;
    // Capped at the right edge so that a logo wider than the bar leaves an empty rectangle, not
    // one with a negative width.
    rest.left = std::min(aRect.right, aRect.left + logo->Width() + (wide ? 4 : 3));
    return rest;
}

// ---- the truck speed ---------------------------------------------------------------------------------------

int32_t TTruckSpeedEntry::KmhOfUserSpeed(int32_t aSpeed, int32_t aMetric) {
    if (aMetric) return aSpeed;
    return int32_t(std::lround(double(aSpeed) * 1.609344));
}

// The speed is stored in km/h whatever the user's unit, so it is converted for display only. An
// entry of 55 mph is stored as 89 km/h, which shows as 55 again. iEntry is handed over by address
// and read back in Result, so this object must live until the child has finished.
void TTruckSpeedEntry::Open(CAnyGadget& aScreen, int32_t aCode) {
    const int32_t metric = IsMetricUser(aScreen);
    iEntry.Reset(1);
    iEntry.iMessageText = Text("StrAskMaxSpeed");
    iEntry.iInputLabel = Text(metric ? "StrPostfixKMH" : "StrPostfixMPH");
    const int32_t kmh = WordOf(aScreen, KWordTruckSpeed);
    const int32_t shown = metric ? kmh : int32_t(std::lround(double(kmh) / 1.609344));
    if (metric) iEntry.SetNumberInput(40, 200, shown);
    else iEntry.SetNumberInput(25, 125, shown);
    // Holds the input to KMaxText, the same limit from which Result sizes its buffer.
    iEntry.iMaxLength = std::min(iEntry.iMaxLength, TParamsGenericInputGadget::KMaxText);
    iEntry.iCancelled = 0;
    aScreen.OpenGadget(KInputGadget, &iEntry, aCode);
}

// Returns 0 on cancel and leaves the stored speed alone; otherwise stores the speed and returns 1.
int32_t TTruckSpeedEntry::Result(CAnyGadget& aScreen) {
    if (iEntry.iCancelled) return 0;
    Tbuf<2 * TParamsGenericInputGadget::KMaxText + 4> text(iEntry.iText);
    const int32_t kmh = KmhOfUserSpeed(ParseIntZ(text.PtrZ()), IsMetricUser(aScreen));
    // The floor applies after conversion to km/h. The lowest mph entry, 25, becomes 40.2 and
    // rounds to 40, so it just meets the floor; text that parses to a lower number is raised to
    // 40.
    WordOf(aScreen, KWordTruckSpeed) = std::max(KMinTruckSpeed, kmh);
    return 1;
}

// ---- applying a route type (gadgets 70 and 71) ------------------------------------------------------------

int32_t TRouteTypeChoice::Apply(CAnyGadget& aScreen, int32_t aValue) {
    WordOf(aScreen, KWordNextRouteType) = aValue;
    // A reference, so the increment below goes straight into the settings.
    int32_t& warnings = WordOf(aScreen, KWordShortestWarnings);
    if (aValue == KShortestRoute && warnings < KMaxShortestWarnings) {
        ++warnings;
        SetWarning(iWarning, TParamsQueryGadget::KSingleContinue, "StrShortestRouteWarning");
        aScreen.OpenGadget(CGenericQueryGadget::KGadgetNumber, &iWarning, KWarningCode);
        return 1;
    }
    if (aValue == KTruckRoute) {
        iTruck.Open(aScreen, KTruckCode);
        return 1;
    }
    return 0;
}

int32_t TRouteTypeChoice::ChildResult(CAnyGadget& aScreen, int32_t aCode) {
    // Result is reached for the truck code alone, since the warning has no answer to read and
    // simply lets the screen close.
    if (aCode == KTruckCode && !iTruck.Result(aScreen)) {
        // Cancelled: the choice is shown again.
        aScreen.Layout();
        return 0;
    }
    return 1;
}

// ---- 70 the icon menu --------------------------------------------------------------------------------------

CSetCurrentPlanning::CSetCurrentPlanning(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CSetCurrentPlanning";
}

void CSetCurrentPlanning::Start(void*) {
    iMenu.Reset();
    iMenu.iPage = KFirstPage;
    // The menu state is a part of this screen, reset on every start, so the menu opens on the
    // first page each time.
    iMenuState = &iMenu;
    SetTitleColourScheme(0);
    SetMessageTextId(Text("StrWhatRoute"));
    SetTitle(-1, -1, 0);
    SetExtraButtons(-1, -1);
    Prepare();
}

void CSetCurrentPlanning::Layout() {
    SetTitleText(IsZephRoutesAvailable(iEnvironment) ? GetText(Text("StrZephRoutesDisabled")) : "");
    CGenericIconMenuGadget::Layout();
}

void CSetCurrentPlanning::ColourHook(int32_t, int32_t& aColour) {
    if (IsZephRoutesAvailable(iEnvironment)) aColour = 215;
}

void CSetCurrentPlanning::DrawTitleBar(const TRect& aRect) {
    CTitledGadget::DrawTitleBar(IsZephRoutesAvailable(iEnvironment) ? DrawZephLogo(*this, aRect) : aRect);
}

// Fills iItemValues alongside the menu items, so that a position leads back to a route type.
// Entries start at -1, and the themed item that leads to the other page keeps that value, which
// OnItemActivated ignores.
void CSetCurrentPlanning::BuildPage() {
    BeginItems(-1, -2, -2);
    std::fill(iItemValues, iItemValues + KMaxItems, -1);
    auto add = [this](int32_t aValue) {
        const TRouteType* type = FindType(aValue);
        if (!type) return;
        int32_t icon = type->iIcon;
        if (aValue == KTruckRoute) {
            MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
            // Replaces the table's icon for trucks on a North American map; with no map the icon
            // stays 5.
            icon = map && map->IsNorthAmericanMap() ? 7 : 5;
        }
        const int32_t texts[5] = {Text(type->iOption), -1, -1, -1, -1};
        const int32_t position = ItemCount();
        // The position is read before the item is added and serves as both command offset and
        // array index. A value is noted only if AddItem succeeds.
        if (AddItem(KItemCommand + position, MakeImageId(KRouteIcons, icon), texts)) iItemValues[position] = aValue;
    };
    if (iCurrentPage == KSecondPage) {
        add(4);
        add(KTruckRoute);
        AddThemedItem(KFirstPage, 0);
        return;
    }
    const int32_t model = CPDDevice::Instance().ModelId();
    add(0);
    // Here the green route depends on the device model, while gadgets 71 and 72 ask the feature
    // KFeatureEcoRoutes.
    if (model != 14 && model != 10 && !IsModelGroupB()) add(KGreenRoute);
    add(KShortestRoute);
    add(2);
    add(3);
    AddThemedItem(KSecondPage, 0);
}

int32_t CSetCurrentPlanning::ItemValue(int32_t aPosition) const {
    return aPosition >= 0 && aPosition < KMaxItems ? iItemValues[aPosition] : -1;
}

// Undoes the numbering of BuildPage: KItemCommand + 2 gives position 2. Commands outside the item
// range come back from ItemValue as -1 and do nothing.
void CSetCurrentPlanning::OnItemActivated(int32_t aCommand) {
    const int32_t value = ItemValue(aCommand - KItemCommand);
    if (value < 0) return;
    if (!iChoice.Apply(*this, value)) Close();
}

void CSetCurrentPlanning::ChildResult(int32_t aCode) {
    if (iChoice.ChildResult(*this, aCode)) Close();
}

// ---- 71 the option list --------------------------------------------------------------------------------------

CClassicSetCurrentPlanning::CClassicSetCurrentPlanning(CGameEnvironment* aEnvironment)
    : COptionScreen(aEnvironment, "CClassicSetCurrentPlanning") {}

void CClassicSetCurrentPlanning::Start(void*) {
    BeginOptions("StrWhatRoute", nullptr, KTextFinished);
    const int32_t green = IsFeatureEnabled(KFeatureEcoRoutes);
    for (const TRouteType& type : KRouteTypes) {
        if (type.iValue == KGreenRoute && !green) continue;
        AddValueOption(type.iOption, type.iValue);
    }
    MarkPlain(0);
    // The stored type may be absent from the list, for example green when its feature is off; the
    // first row is marked then.
    const int32_t current = IndexOfValue(Word(KWordNextRouteType));
    EndOptions(current >= 0 ? current : 0);
}

void CClassicSetCurrentPlanning::Layout() {
    SetTitleText(IsZephRoutesAvailable(iEnvironment) ? GetText(Text("StrZephRoutesDisabled")) : "");
    COptionScreen::Layout();
    // The two fixed title areas apply to the 480x272 and 320x240 canvases; other sizes keep what
    // the base layout set.
    if (!iCanvas || !IsZephRoutesAvailable(iEnvironment)) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    if (w == 480 && h == 272) SetHotspotRect(KBottomTitle, TRect(166, 238, 314, 266));
    else if (w == 320 && h == 240) SetHotspotRect(KBottomTitle, TRect(112, 208, 208, 234));
}

void CClassicSetCurrentPlanning::DrawTitleBar(const TRect& aRect) {
    CTitledGadget::DrawTitleBar(IsZephRoutesAvailable(iEnvironment) ? DrawZephLogo(*this, aRect) : aRect);
}

void CClassicSetCurrentPlanning::ApplyOption(int32_t aIndex) {
    // The range test comes first, so an invalid index closes the screen without storing anything.
    if (aIndex < 0 || aIndex >= RowCount() || !iChoice.Apply(*this, OptionValue(aIndex))) Close();
}

void CClassicSetCurrentPlanning::ChildResult(int32_t aCode) {
    if (iChoice.ChildResult(*this, aCode)) Close();
}

// ---- 72 the planning preference --------------------------------------------------------------------------------

CSetPlanningPreference::CSetPlanningPreference(CGameEnvironment* aEnvironment)
    : COptionScreen(aEnvironment, "CSetPlanningPreference") {}

void CSetPlanningPreference::Start(void* aParameters) {
    // A caller may pass a place for a result; otherwise iOut points to a member, so the write that
    // follows needs no null test.
    iOut = aParameters ? static_cast<int32_t*>(aParameters) : &iScratchOut;
    *iOut = 0;
    BeginOptions("StrPlanningPreferences", nullptr,
                 IsFeatureEnabled(KFeaturePlanningPrefsUseNext) ? KTextNext : KTextFinished);
    SetExtraButtons(IsZephRoutesAvailable(iEnvironment) ? Text("StrZephRoutes") : -1, -1);
    AddValueOption("StrAskRouteType", 0);
    const int32_t green = IsFeatureEnabled(KFeatureEcoRoutes);
    for (const TRouteType& type : KRouteTypes) {
        if (type.iValue == KGreenRoute && !green) continue;
        AddValueOption(type.iPreference, type.iValue);
    }
    if (Word(KWordAskRouteType)) {
        EndOptions(0);
        return;
    }
    // The fixed preference: option 0 asks, so the values start at option 1.
    int32_t mark = KNoMark;
    // Row 0 must be skipped because its value is 0, the same as the best route's; a search from 0
    // would mark the asking row for a fixed best route. With green hidden, stored value 2 is found
    // at row 3. A stored type that is not listed leaves KNoMark.
    for (int32_t i = 1; i < RowCount(); ++i) {
        if (OptionValue(i) == Word(KWordPreferredRouteType)) {
            mark = i;
            break;
        }
    }
    EndOptions(mark);
}

void CSetPlanningPreference::Layout() {
    COptionScreen::Layout();
}

void CSetPlanningPreference::DrawTitleBar(const TRect& aRect) {
    CTitledGadget::DrawTitleBar(IsZephRoutesAvailable(iEnvironment) ? DrawZephLogo(*this, aRect) : aRect);
}

void CSetPlanningPreference::ApplyOption(int32_t aIndex) {
    // Must precede the index handling, or pressing the second button would also store the marked
    // row as the preference. The flag is cleared so that the next confirmation counts as a normal
    // one.
    if (iConfirmedWithSecond && ButtonText(2) != -1) {
        // The second button: historical-speed routes on or off.
        iConfirmedWithSecond = 0;
        OpenZephChoice();
        return;
    }
    if (aIndex < 0 || aIndex >= RowCount()) {
        Close();
        return;
    }
    // Read before the word is overwritten, so the warning appears on a change to the shortest
    // route and not when it is confirmed again. The counter used by gadgets 70 and 71 plays no
    // part here.
    const int32_t old = Word(KWordPreferredRouteType);
    Word(KWordAskRouteType) = aIndex == 0 ? 1 : 0;
    // Row 0 stores ask = 1 and preference 0; another row stores ask = 0 and its own value. The
    // next route type then follows the preference.
    Word(KWordPreferredRouteType) = aIndex == 0 ? 0 : OptionValue(aIndex);
    Word(KWordNextRouteType) = Word(KWordPreferredRouteType);
    if (Word(KWordPreferredRouteType) == KShortestRoute && old != KShortestRoute) {
        SetWarning(iQuestion, TParamsQueryGadget::KSingleContinue, "StrShortestRouteWarning");
        OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KWarningCode);
        return;
    }
    if (Word(KWordPreferredRouteType) == KTruckRoute) {
        iTruck.Open(*this, KTruckCode);
        return;
    }
    Close();
}

void CSetPlanningPreference::OpenZephChoice() {
    iZephChoice.Reset();
    iZephChoice.iMessageText = Text("StrZephRoutes");
    iZephChoice.iSecondText = Text("StrZephRoutesPrompt");
    // Enable must stay the first entry, because ChildResult reads iEntries[0] as the wish to
    // switch on. Exactly one of the two entries starts selected.
    AddChoiceItem(iZephChoice, Text("StrZephRoutesEnable"), 1);
    AddChoiceItem(iZephChoice, Text("StrZephRoutesDisable"), 0);
    const int32_t on = Word(KWordHistoricalSpeeds) ? 1 : 0;
    iZephChoice.iEntries[0].iSelected = on;
    iZephChoice.iEntries[1].iSelected = 1 - on;
    OpenGadget(KChoiceGadget, &iZephChoice, KZephChoiceCode);
}

void CSetPlanningPreference::RefreshMapProfiles() {
    if (CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr) map->RefreshTimeDependentSpeeds();
}

// Works as a chain of questions, with the code telling which child has just ended. iQuestion is
// reused from step to step, which works because each question is set up after the previous one has
// returned.
void CSetPlanningPreference::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KTruckCode:
            if (iTruck.Result(*this)) Close();
            else Layout();
            return;
        case KWarningCode:
            // With historical speeds on, a second warning follows the first. Its code,
            // KZephWarningCode, has no case of its own and reaches the default, which closes the
            // screen.
            if (Word(KWordHistoricalSpeeds) == 0) {
                Close();
                return;
            }
            SetWarning(iQuestion, TParamsQueryGadget::KSingleContinue, "StrZephRoutesShortestRouteWarning");
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KZephWarningCode);
            return;
        case KZephChoiceCode:
            if (iZephChoice.iEntries[0].iSelected) {
                Word(KWordHistoricalSpeeds) = 1;
                RefreshMapProfiles();
                Layout();
                return;
            }
            // Switching them off is asked once more.
            SetWarning(iQuestion, TParamsQueryGadget::KError, "StrZephRoutesWarning");
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KZephQuestionCode);
            return;
        case KZephQuestionCode:
            // Only answer 0 switches the speeds off; any other answer index leaves them at 1. The
            // map is refreshed after the word is written, and the preference screen stays open.
            Word(KWordHistoricalSpeeds) = iQuestion.iAnswerIndex == 0 ? 0 : 1;
            RefreshMapProfiles();
            Layout();
            return;
        default: Close(); return;
    }
}
