/*
 * Offers a menu of shortcut icons, the choice screen that decides which of them it holds, and a
 * separate question for the re-planner setting. One item table feeds both menu and choice screen,
 * so an item's number ties together its texts, icons, settings list entry and state. The choice
 * task fills a record from the settings, lets the choice screen change the ticks, and writes the
 * list and some related settings back when it closes. The menu reads that list and hands the
 * picked number to its opener through the opener's record. Both tasks set up their record before
 * opening the screen, because the screen's result can arrive before the opening call returns.
 */
#include "tasks/QuickMenuTask.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"

namespace {

constexpr int32_t KChoiceIcons = 492;
constexpr int32_t KTextQuickMenuTitle = 3852;  // StrQuickMenuPrefsTitle
constexpr int32_t KTextMaxItems = 3853;        // StrMaxQuickItemsAllowed
constexpr int32_t KTextWrongCountry = 1224;    // StrCommWrongCountryService
// Item 180 depends on this word throughout: it is offered and enabled while the word is non-zero,
// and its tick is written back to it.
constexpr int32_t KWordBreakReminder = 38153;
constexpr int32_t KWordReplanner = 32378;

// In the order the menu and the choice screen show them.
const TQuickMenuItem KItems[] = {
    {10, "StrJukebox", 456, 0, nullptr, -1, 0, nullptr, 0, 31},
    {260, "StrPlimseySearchProviderQuickMenu", 456, 1, nullptr, -1, 0, nullptr, 0, -1},
    {20, "StrCamAdd", 474, 6, "StrCamAdd", -1, 0, nullptr, 0, 16},
    {30, "StrPrefReportMarkTitle", 461, 2, nullptr, -1, 0, nullptr, 0, 15},
    {60, "StrNavToPostal", 454, 7, nullptr, -1, 0, nullptr, 1, 39},
    {170, "StrAddPosToFavourites", 449, 2, nullptr, -1, 0, nullptr, 0, 0},
    {50, "StrFMTransmitter", 477, 0, nullptr, -1, 0, nullptr, 0, 7},
    {80, "StrHelpMe", 500, 3, nullptr, -1, 0, nullptr, 0, 8},
    {90, "Str2D3DView", 448, 8, "StrTitle2D3DPreferences", -1, 0, nullptr, 0, 35},
    {100, "StrDayNightView", 448, 9, "StrUseNightColors", 446, 15, "StrUseDayColors", 0, 37},
    {110, "StrShowWheather", 459, 16, nullptr, -1, 0, nullptr, 1, 32},
    {120, "StrSoundOnOff", 447, 16, "StrTurnOffSound", 446, 14, "StrTurnOnSound", 0, 33},
    {140, "StrViewTrafficRegRoute", 481, 2, nullptr, -1, 0, nullptr, 0, 26},
    {130, "StrBuddyTrack", 465, 6, nullptr, -1, 0, nullptr, 1, 25},
    {150, "StrFuelPriceMenu", 471, 2, nullptr, -1, 0, nullptr, 0, 30},
    {180, "StrSafetyPreferenceDrivingBreak", 471, 3, "StrDrivingBreakSuggestion", -1, 0, nullptr, 1, -1},
    {250, "StrTripReporting", 471, 5, "StrStartTrip", 471, 6, "StrStopTrip", 0, -1},
    {270, "StrGoAddress", 454, 8, nullptr, -1, 0, nullptr, 1, -1},
    {280, "StrGoPOIinCity", 485, 5, nullptr, -1, 0, nullptr, 1, -1},
    {290, "StrGetPoiNearYou", 484, 8, nullptr, -1, 0, nullptr, 1, -1},
    {300, "StrGetPoiNearDest", 484, 6, nullptr, -1, 0, nullptr, 1, -1},
    // Shown by the menu when another part adds them, never offered.
    {70, "StrPhone", 455, 4, nullptr, -1, 0, nullptr, 1, 10},
    {75, "StrPhonePOI", 455, 8, nullptr, -1, 0, nullptr, 1, 12},
    {160, "StrNavToSpokenAddressDialog", 487, 0, nullptr, -1, 0, nullptr, 0, 29},
};

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The items that belong to maps of China and Taiwan. The map layer names no
// such map, so they are never offered here.
int32_t IsChinaOrTaiwanItem(int32_t aItem) { return aItem == 270 || aItem == 280 || aItem == 290 || aItem == 300; }

}  // namespace

// ---- the items -----------------------------------------------------------------------------------------

int32_t CQuickMenuItems::Count() { return int32_t(sizeof KItems / sizeof KItems[0]); }
// The index is not checked; callers stay within 0 to Count() - 1.
const TQuickMenuItem& CQuickMenuItems::At(int32_t aIndex) { return KItems[aIndex]; }

// Returns a pointer into the static table, which stays valid for the whole program, or null for a
// number the table lacks.
const TQuickMenuItem* CQuickMenuItems::Find(int32_t aItem) {
    for (const TQuickMenuItem& item : KItems) {
        if (item.iItem == aItem) return &item;
    }
    return nullptr;
}

// Two items change their name with the device's features; the others use the table's text. Item 10
// is offered with feature 42 or 43, and takes the iPod title when 42 is absent.
int32_t CQuickMenuItems::ChoiceText(CAnyGadget& aScreen, const TQuickMenuItem& aItem) {
    if (aItem.iItem == 10) return Text(aScreen.IsFeatureEnabled(42) ? "StrJukebox" : "StriPodIconTitle");
    if (aItem.iItem == 20 && aScreen.IsFeatureEnabled(263)) return Text("StrRenCamAdd");
    return Text(aItem.iChoiceText);
}

// Decides what the choice screen lists, not what the menu shows: BuildPage goes by the stored list
// and makes its own checks. Items that need a setting are not offered when there are no settings.
int32_t CQuickMenuItems::IsOffered(CAnyGadget& aScreen, int32_t aItem) {
    auto f = [&](int32_t aFeature) { return aScreen.IsFeatureEnabled(aFeature) != 0; };
    CGameSettings* settings = aScreen.GetSettings();
    switch (aItem) {
        case 10: return f(42) || f(43);
        case 260: return f(24);
        case 20: return f(18) && !f(179);
        case 30: return f(54) && !f(179);
        case 60: return 1;
        case 170:
        case 80:
        case 100:
        case 120:
        case 140: return 1;
        case 50: return settings && settings->Host().RadioTransmitterAvailable();
        case 90: return !f(163);
        case 110: return f(13);
        // No friends service is attached: nobody to follow.
        case 130: return 0;
        // No fuel-price service: only an item already chosen stays.
        case 150: return settings && settings->HasQuickMenuItem(150);
        // Confirming the choice screen with this item unticked clears the word, so the item is no
        // longer offered until the word is set again.
        case 180: return settings && (*settings)[KWordBreakReminder] != 0;
        case 250: return f(143);
        // 270 to 300 (China and Taiwan maps) and any other number.
        default: return 0;
    }
}

// ---- 227 the menu --------------------------------------------------------------------------------------

CQuickMenuGadget::CQuickMenuGadget(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CQuickMenuGadget";
}

// The opener's record is optional; without one the menu keeps its state in its own member. The
// result is reset to -1 first, so a number from an earlier opening cannot pass for a new choice.
void CQuickMenuGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsMenuGadget*>(aParameters);
    iMenuState = iRecord ? iRecord : &iOwnState;
    if (iRecord) iRecord->iLastActivated = -1;
    Prepare();
}

void CQuickMenuGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    SetTitleColourScheme(9);
    SetMessageTextId(IsSafetyLocked() ? KTextSafetyEnabled : -1);
    const int32_t model = CPDDevice::Instance().ModelId();
    if (model >= 3000 && model <= 3999) SetTitle(-1, 34, 0);
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    for (int32_t i = 0; i < CQuickMenuItems::Count(); ++i) {
        const TQuickMenuItem& item = CQuickMenuItems::At(i);
        // The settings list is tested for membership, so icons appear in table order, whatever the
        // order in the list.
        if (!settings->HasQuickMenuItem(item.iItem)) continue;
        if (item.iItem == 250 && !IsFeatureEnabled(143)) continue;
        if (item.iItem == 20 && !settings->IsQuickMenuItem20Usable()) continue;
        // An item without an icon text of its own borrows the choice screen's name, including its
        // feature-dependent form. Item 10 does so; item 20 has its own text and keeps it.
        const int32_t text = item.iIconText ? Text(item.iIconText) : CQuickMenuItems::ChoiceText(*this, item);
        const int32_t texts[5] = {text, -1, -1, -1, -1};
        const int32_t image = MakeImageId(item.iIconSet, item.iIconFrame);
        // A second picture and text are handed over together with the first. For item 100 these
        // are set 448 frame 9 and set 446 frame 15, and ItemState picks the second while word 386
        // is non-zero.
        if (item.iAltIconSet >= 0) {
            const int32_t alt[5] = {Text(item.iAltIconText), -1, -1, -1, -1};
            AddItemEx(item.iItem, image, texts, MakeImageId(item.iAltIconSet, item.iAltIconFrame), alt);
        } else {
            AddItem(item.iItem, image, texts);
        }
    }
}

// Without settings every word reads as 0, which leaves item 120 in its alternative state and item
// 180 disabled.
int32_t CQuickMenuGadget::ItemState(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    auto word = [&](int32_t aWord) { return settings ? (*settings)[aWord] : 0; };
    switch (aCommand) {
        case 20: return settings && settings->IsQuickMenuItem20Usable() ? 0 : KItemDisabled;
        case 90: return word(657) ? KItemDisabled : 0;
        case 100: return word(386) ? KStateAlternative : 0;
        // The sense is the reverse of item 100: here a word of 0 selects the alternative,
        // "StrTurnOnSound".
        case 120: return word(371) == 0 ? KStateAlternative : 0;
        case 130: return KItemDisabled;
        case 180: return word(KWordBreakReminder) == 0 ? KItemDisabled : 0;
        case 10:
        case 50:
        case 160: return KItemDisabled;
        default: return IsChinaOrTaiwanItem(aCommand) ? KItemDisabled : 0;
    }
}

// Returns 0 and leaves the menu open when the safety lock refuses the item, 1 when the menu
// closes. A number missing from the table has no lock flag and is passed on.
int32_t CQuickMenuGadget::Choose(int32_t aItem) {
    const TQuickMenuItem* item = CQuickMenuItems::Find(aItem);
    if (item && item->iLockRefused && IsSafetyLocked()) {
        FlashTextById(KTextSafetyEnabled, 1500);
        return 0;
    }
    // Must come before Close, since closing runs the opener's result handling, which reads the
    // record.
    if (iRecord) iRecord->iLastActivated = aItem;
    Close();
    return 1;
}

void CQuickMenuGadget::OnItemActivated(int32_t aCommand) { Choose(aCommand); }

// Leaves with -1, which tells the opener that nothing was picked.
void CQuickMenuGadget::OnBack() {
    if (iRecord) iRecord->iLastActivated = -1;
    Close();
}

// ---- 226 the items chosen ---------------------------------------------------------------------------------

CTask_QuickMenu::CTask_QuickMenu(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_QuickMenu";
}

void CTask_QuickMenu::Start(void* aParameters) {
    BeginRun(aParameters);
    // Reset here and not in Step, because Step runs again when the screen is reopened and the
    // driving-break swap may happen once per run.
    iBreakSwapped = 0;
    Step(KStepChoose);
}

// Gives the item's position in the current choice record, or -1 when it was not offered this time.
int32_t CTask_QuickMenu::EntryOf(int32_t aItem) const {
    for (int32_t i = 0; i < iChoice.iCount; ++i) {
        if (iChoice.iEntries[i].iValue == aItem) return i;
    }
    return -1;
}

// Counts the ticked entries except the one at index aExcept; -1 matches no index, so it counts
// them all.
int32_t CTask_QuickMenu::TickedCount(int32_t aExcept) const {
    int32_t n = 0;
    for (int32_t i = 0; i < iChoice.iCount; ++i) n += i != aExcept && iChoice.iEntries[i].iSelected ? 1 : 0;
    return n;
}

// Rebuilds the whole record from the settings on each call. A reopened screen therefore shows what
// ChildResult has just stored, not the ticks of the closed one.
void CTask_QuickMenu::Step(int32_t aCode) {
    if (aCode != KStepChoose) return;
    // Cleared before the screen opens; a value left set would reopen the screen after every
    // confirmation.
    iReopen = 0;
    iChoice.Reset();
    CGameSettings* settings = GetSettings();
    for (int32_t i = 0; i < CQuickMenuItems::Count(); ++i) {
        const TQuickMenuItem& item = CQuickMenuItems::At(i);
        if (!CQuickMenuItems::IsOffered(*this, item.iItem)) continue;
        if (!AddChoiceItem(iChoice, CQuickMenuItems::ChoiceText(*this, item), item.iItem)) break;
        TChoiceEntry& entry = iChoice.iEntries[iChoice.iCount - 1];
        if (item.iChoiceIcon >= 0) {
            entry.iImageSet = KChoiceIcons;
            entry.iImageFrame = item.iChoiceIcon;
            // The icon follows the current setting: frame 38 replaces the table's 37 here, and
            // frame 36 replaces 33 for item 120 below.
            if (item.iItem == 100 && settings && (*settings)[386]) entry.iImageFrame = 38;
            if (item.iItem == 120 && settings && (*settings)[371] == 0) entry.iImageFrame = 36;
        }
        const int32_t inList = settings && settings->HasQuickMenuItem(item.iItem);
        // The settings pointer is safe to use on the right, because inList is non-zero only when
        // settings exist.
        entry.iSelected = inList && (item.iItem != 20 || settings->IsQuickMenuItem20Usable()) ? 1 : 0;
    }
    iChoice.iMessageText = KTextQuickMenuTitle;
    iChoice.iFilter = this;
    // Nothing may follow this call that relies on the record: ChildResult may already have run,
    // reopened the screen or closed the task. If the screen is refused, ChildResult runs with the
    // ticks as prepared here.
    OpenStep(224, &iChoice, KStepChoose);
}

// Answers whether the entry may change its tick, 1 for yes. It is judged on the state before the
// change, so an unselected entry means the user is ticking it. Unticking is always allowed for a
// valid index.
int32_t CTask_QuickMenu::CanToggle(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iChoice.iCount) return 0;
    CGameSettings* settings = GetSettings();
    const int32_t item = iChoice.iEntries[aIndex].iValue;
    const int32_t ticking = !iChoice.iEntries[aIndex].iSelected;
    // The fallback of 6 matches the number of item places in the stored list.
    const int32_t capacity = settings ? settings->GetQuickMenuCapacity() : 6;
    if (ticking) {
        if (item == 20 && !(settings && settings->IsQuickMenuItem20Usable())) {
            FlashTextById(KTextWrongCountry, 5000);
            return 0;
        }
        // With a capacity of 6 and six other entries ticked, 6 >= 6 refuses the seventh; with five
        // ticked it is accepted.
        if (TickedCount(aIndex) >= capacity) {
            ShowFlashMessageById(KTextMaxItems, capacity, 1500);
            return 0;
        }
        return 1;
    }
    // A full list without the driving-break item while its reminder is on:
    // the place that comes free goes to the driving break, once.
    const int32_t breakEntry = EntryOf(180);
    // Example with capacity 6: six items are ticked, 180 is not, and the user unticks item 60. The
    // count is still 6 because 60 has not been cleared yet, so 180 is ticked here and six remain
    // once 60 goes. Unticking from a list that is not full changes nothing else.
    if (!iBreakSwapped && breakEntry >= 0 && breakEntry != aIndex && !iChoice.iEntries[breakEntry].iSelected &&
        settings && (*settings)[KWordBreakReminder] && TickedCount(-1) >= capacity) {
        iBreakSwapped = 1;
        iChoice.iEntries[breakEntry].iSelected = 1;
        // Makes ChildResult show the screen again after storing, now with the driving break
        // ticked.
        iReopen = 1;
    }
    return 1;
}

// This three-argument overload does nothing; the choice screen's result is handled in the
// one-argument ChildResult.
bool CTask_QuickMenu::ChildResult(int32_t, int32_t&, int32_t&) { return false; }

// Called for each offered entry, ticked or not, so unticking also switches the linked setting off.
// Words of items that were not offered stay untouched.
void CTask_QuickMenu::ApplyItemSetting(int32_t aItem, int32_t aTicked) {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    CGameSettings& s = *settings;
    switch (aItem) {
        case 10:
            s[683] = aTicked;
            s[685] = aTicked;
            break;
        case 20: s[333] = aTicked; break;
        case 30:
            // Word 38938 is set only when 38937 goes from off to on, so this test has to read
            // 38937 before the next line overwrites it.
            if (aTicked && !s[38937]) s[38938] = 1;
            s[38937] = aTicked;
            break;
        case 180: s[KWordBreakReminder] = aTicked; break;
        default: break;
    }
}

void CTask_QuickMenu::ChildResult(int32_t aCode) {
    if (aCode != KStepChoose) return;
    // Cancel keeps the list as it was.
    if (iChoice.iClosedWithSecond) {
        Close();
        return;
    }
    if (CGameSettings* settings = GetSettings()) {
        int32_t* list = settings->GetQuickMenuList();
        const int32_t capacity = settings->GetQuickMenuCapacity();
        // Place 0 holds the count and places 1 to 6 the item numbers, -1 when empty. The list is
        // rebuilt from the offered entries alone, so an item that is not offered drops out; item
        // 150 survives because IsOffered keeps offering it while it is listed.
        list[0] = 0;
        for (int32_t i = 1; i <= 6; ++i) list[i] = -1;
        for (int32_t i = 0; i < iChoice.iCount; ++i) {
            const TChoiceEntry& entry = iChoice.iEntries[i];
            // The old count picks the place and is then raised. Ticking 100 and then 60 gives 2,
            // 60, 100, followed by -1s, since entries come in table order.
            if (entry.iSelected && list[0] < capacity) list[1 + list[0]++] = entry.iValue;
            ApplyItemSetting(entry.iValue, entry.iSelected);
        }
    }
    // Comes after the list is stored, as Step reads it back. The swap flag stays set for the run,
    // so the swap cannot ask for another reopening.
    if (iReopen) Step(KStepChoose);
    else Close();
}

// ---- 318 the re-planner ---------------------------------------------------------------------------------------

CTask_RouteReplannerSettings::CTask_RouteReplannerSettings(CGameEnvironment* aEnvironment)
    : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_RouteReplannerSettings";
}

// Without feature 145 the run ends inside Start, and the opener gets control back without a
// question shown.
void CTask_RouteReplannerSettings::Start(void* aParameters) {
    BeginRun(aParameters);
    if (IsFeatureEnabled(145)) Step(KStepAsk);
    else Close();
}

void CTask_RouteReplannerSettings::Step(int32_t aCode) {
    if (aCode != KStepAsk) return;
    iChoice.Reset();
    iChoice.iMessageText = Text("StrReplannerPreferencesTitle");
    iChoice.iSecondText = Text("StrReplannerPreferencesMsg");
    // The entries must stay in this order: ChildResult stores the entry's index, and the
    // preselection below uses the stored word as an index.
    AddChoiceItem(iChoice, Text("StrReplannerPreferencesOpt1"), 0);
    AddChoiceItem(iChoice, Text("StrReplannerPreferencesOpt2"), 1);
    AddChoiceItem(iChoice, Text("StrReplannerPreferencesOpt3"), 2);
    const int32_t current = SettingsWord(KWordReplanner);
    // A stored word outside 0 to 2 leaves all three entries unselected instead of indexing past
    // them.
    if (current >= 0 && current < 3) iChoice.iEntries[current].iSelected = 1;
    if (IsFeatureEnabled(174)) iChoice.iButton1Text = 11;  // StrNext
    OpenStep(225, &iChoice, KStepAsk);
}

// Stores the index of the first selected entry and schedules a save. If none is selected, the word
// stays as it was and no save is scheduled; the task closes either way.
void CTask_RouteReplannerSettings::ChildResult(int32_t aCode) {
    if (aCode != KStepAsk) return;
    for (int32_t i = 0; i < iChoice.iCount; ++i) {
        if (!iChoice.iEntries[i].iSelected) continue;
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordReplanner] = i;
        if (iEnvironment) iEnvironment->ScheduleSettingsSave(45);
        break;
    }
    Close();
}
