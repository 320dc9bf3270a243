#include "tasks/FrequentDestinationsTask.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "screens/destination/places/FrequentDestinations.h"
#include "search/LocationLists.h"

namespace frequent {

const TCategory KCategoryTable[KCategories] = {
    {4576, 10}, {4577, 23}, {4578, 9},  {4579, 16}, {4580, 6},  {4581, 17}, {4582, 11},
    {4583, 1},  {4584, 22}, {4585, 0},  {4586, 8},  {4587, 2},  {4588, 13}, {4589, 12},
    {4590, 14}, {4591, 4},  {4592, 5},  {4593, 21}, {4594, 20}, {4595, 19},
};

int32_t FindFrequentDestinationFavourite(CGameSettings& aSettings, const Tdes& aName, const TPoint& aPoint,
                                         const Tdes& aHomeText) {
    CFavourites& favourites = aSettings.iFavourites;
    for (int32_t i = 0; i < favourites.Count(); ++i)
        if (favourites.Get(i) && CompareCaseless(favourites.Get(i)->iTitle, aName) == 0) return i;
    if (aPoint.x != 0 || aPoint.y != 0)
        for (int32_t i = 0; i < favourites.Count(); ++i)
            if (favourites.Get(i) && favourites.Get(i)->iPoint == aPoint) return i;
    if (aSettings[933] && CompareCaseless(aName, aHomeText) == 0) return KHomeFavourite;
    return -1;
}

namespace {
// The set slots in slot order.
std::vector<int32_t> SetSlots(CGameSettings& aSettings) {
    TFrequentDestinations slots(aSettings);
    std::vector<int32_t> set;
    for (int32_t i = 0; i < KSlots; ++i)
        if (slots.Name(i).Length() > 0 && slots.Id(i) != -1) set.push_back(i);
    return set;
}
}  // namespace

int32_t NextPickerPage(int32_t aPage, int32_t aCount) { return (aPage + 1) % (aCount / 6 + 1); }

std::vector<int32_t> PickerCommands(CGameSettings& aSettings, int32_t aPage, int32_t aEditMode) {
    const std::vector<int32_t> set = SetSlots(aSettings);
    const int32_t count = int32_t(set.size());
    const int32_t pages = count / 6 + 1;
    std::vector<int32_t> commands;
    // Editing offers the slots only: six of them fill the one page.
    const int32_t perPage = aEditMode && count <= 6 ? 6 : 5;
    for (int32_t k = perPage * aPage; k < std::min(count, perPage * aPage + perPage); ++k)
        commands.push_back(CFrequentDestinationsGadget::KCommandSlot + set[size_t(k)]);
    if (aPage == pages - 1 && !aEditMode) {
        commands.push_back(CFrequentDestinationsGadget::KCommandOtherDestination);
        // Other favourites, unless every favourite is a slot.
        TFrequentDestinations slots(aSettings);
        CFavourites& favourites = aSettings.iFavourites;
        bool otherFavourite = false;
        for (int32_t i = 0; i < favourites.Count() && !otherFavourite; ++i)
            if (favourites.Get(i) && slots.Find(favourites.Get(i)->iTitle) < 0) otherFavourite = true;
        if (otherFavourite) commands.push_back(CFrequentDestinationsGadget::KCommandOtherFavourites);
    }
    if (count > 6 || (count == 6 && !aEditMode)) commands.push_back(CFrequentDestinationsGadget::KCommandNextPage);
    return commands;
}

}  // namespace frequent

using namespace frequent;

namespace {
constexpr int32_t KTickMarks = 206;
constexpr int32_t KWordNightColours = 386;
enum : int32_t {
    KTextMenuNavigateTo = 225, KTextNoRoute = 105, KTextPleaseNote = 981, KTextStartupPrefs = 2181,
    KTextInNavigate = 2183, KTextAskSmallSet = 4562, KTextAskStartUp = 4563, KTextAskStartUpEdit = 4564,
    KTextPickDestinations = 4565, KTextAskEditDestinations = 4566, KTextPickIconToEdit = 4567,
    KTextAskEditSelectedFmt = 4568, KTextRenameIconTo = 4569, KTextNameAlreadyUsed = 4570,
    KTextAskNoAddress = 4571, KTextSelectedFmt = 4572, KTextSelected1 = 4573, KTextCurrentFmt = 4574,
    KTextCurrent1 = 4575, KTextMaxIconsFmt = 4596, KTextSelectLocationFmt = 4597, KTextSelectLocation = 4598,
    KTextConfigure = 4601, KTextInfoFmt = 4602, KTextOtherFavourites = 4603, KTextSelectFav = 513,
    KTextOtherDestination = 9
};
enum : int32_t { KGadgetFavourites = 25, KGadgetQuery = 24, KGadgetNameEntry = 35, KGadgetBrowser = 301,
                 KGadgetPicker = 302, KGadgetSelector = 303 };
constexpr int32_t KSaveMinutes = 5;
constexpr int32_t KIconSet = 491, KSmallIconSet = 205;
}  // namespace

int32_t TParamsDestinationIconBrowser::TickCount() const {
    int32_t n = 0;
    for (int32_t t : iTicked) n += t ? 1 : 0;
    return n;
}

// ---- the picker -------------------------------------------------------------------------------------------

CFrequentDestinationsGadget::CFrequentDestinationsGadget(CGameEnvironment* aEnvironment)
    : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CFrequentDestinationsGadget";
}

void CFrequentDestinationsGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsFrequentPicker*>(aParameters);
    iMenu.Reset();
    iMenuState = &iMenu;
    if (iRecord) {
        TParamsFrequentPicker& r = *iRecord;
        if (r.iEditMode) r.iStart = 0;
        if (r.iStart) r.iEditMode = 0;
        const int32_t count = GetSettings() ? CountFrequentDestinations(*GetSettings()) : 0;
        if (r.iPage > 0 && count < (r.iEditMode ? 7 : 6)) r.iPage = 0;
        r.iChosen = -1;
        r.iConfigure = 0;
    }
    Prepare();
}

void CFrequentDestinationsGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    CGameSettings* settings = GetSettings();
    if (!iRecord || !settings) return;
    const TParamsFrequentPicker& r = *iRecord;
    SetTitle(-1, 10, 0);
    SetExtraButtons(r.iEditMode || IsSafetyLocked() ? -1 : KTextConfigure, -1);
    SetTitleText(GetText(r.iEditMode ? KTextPickIconToEdit : r.iTitleText >= 0 ? r.iTitleText : KTextMenuNavigateTo));
    iCommands = PickerCommands(*settings, r.iPage, r.iEditMode);
    TFrequentDestinations slots(*settings);
    const int32_t set = iCanvas && iCanvas->Width() == 480 && iCanvas->Height() == 272 ? KSmallIconSet : KIconSet;
    int32_t index = 0;
    for (int32_t command : iCommands) {
        const int32_t texts[5] = {-1, -1, -1, -1, -1};
        if (command >= KCommandSlot && command < KCommandSlot + KSlots) {
            const int32_t slot = command - KCommandSlot;
            const int32_t category = std::clamp(slots.Id(slot), 0, KCategories - 1);
            AddItem(command, MakeImageId(set, KCategoryTable[category].iIcon), texts);
            Tbuf<256> name(slots.Name(slot));
            std::string shown = name.PtrZ();
            if (name.Length() > 32) {
                name.SetLength(32);
                shown = std::string(name.PtrZ()) + "...";
            }
            iNames[index] = shown;
            SetItemData(iNames[index].c_str());
        } else {
            const int32_t own[5] = {command == KCommandOtherFavourites ? KTextOtherFavourites
                                    : command == KCommandOtherDestination ? KTextMenuNavigateTo
                                                                          : 11,
                                    -1, -1, -1, -1};
            AddItem(command, -1, own);
        }
        ++index;
    }
    Invalidate();
}

void CFrequentDestinationsGadget::OnBack() {
    if (iRecord) iRecord->iChosen = -1;
    Close();
}

void CFrequentDestinationsGadget::OnItemActivated(int32_t aCommand) {
    if (!iRecord) return Close();
    if (aCommand == KCommandNextPage) {
        iRecord->iPage = NextPickerPage(iRecord->iPage, GetSettings() ? CountFrequentDestinations(*GetSettings()) : 0);
        Prepare();
        return;
    }
    if (aCommand == 14 || aCommand == KTextConfigure) {
        iRecord->iConfigure = 1;
        iRecord->iChosen = -1;
        return Close();
    }
    if (aCommand == KCommandOtherDestination) iRecord->iChosen = KOtherDestination;
    else if (aCommand == KCommandOtherFavourites) iRecord->iChosen = KOtherFavourites;
    else iRecord->iChosen = aCommand - KCommandSlot;
    Close();
}

int32_t CFrequentDestinationsGadget::ItemState(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    if (!settings || aCommand < KCommandSlot || aCommand >= KCommandSlot + KSlots) return 0;
    // Greyed while no place bears the slot's name.
    TFrequentDestinations slots(*settings);
    Tbuf<256> home(Tptr(GetText(KCategoryTable[0].iText)));
    return FindFrequentDestinationFavourite(*settings, slots.Name(aCommand - KCommandSlot), TPoint(), home) < 0
               ? KStateAlternative
               : 0;
}

// ---- the icon browser ---------------------------------------------------------------------------------------

CDestinationIconBrowser::CDestinationIconBrowser(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CDestinationIconBrowser";
}

void CDestinationIconBrowser::Start(void* aParameters) {
    iRecord = static_cast<TParamsDestinationIconBrowser*>(aParameters);
    if (iRecord) iRecord->iBack = 0;
    Prepare();
}

void CDestinationIconBrowser::InitList() {
    SetFlags(KBrowseList);
    SetItemCount(iRecord ? KCategories : 0, 0);
    UpdateTitle();
}

void CDestinationIconBrowser::UpdateTitle() {
    if (!iRecord) return;
    const int32_t n = iRecord->TickCount();
    if (n > 1) FillText(Tptr(GetText(KTextSelectedFmt)), {n}, iTitle);
    else if (n == 1) iTitle = Tptr(GetText(KTextSelected1));
    else FillText(Tptr(GetText(KTextPickDestinations)), {iRecord->iMinimum, iRecord->iMaximum}, iTitle);
    SetTitleText(iTitle.PtrZ());
}

int32_t CDestinationIconBrowser::Toggle(int32_t aIndex) {
    if (!iRecord || aIndex < 0 || aIndex >= KCategories) return 0;
    int32_t& tick = iRecord->iTicked[aIndex];
    if (!tick && iRecord->TickCount() >= iRecord->iMaximum) {
        ShowFlashMessageById(KTextMaxIconsFmt, iRecord->iMaximum, 1500);
        return 0;
    }
    tick = tick ? 0 : 1;
    UpdateTitle();
    Invalidate();
    return 1;
}

void CDestinationIconBrowser::SelectItem(int32_t aIndex) { Toggle(aIndex); }

void CDestinationIconBrowser::OnCancel() {
    if (iRecord) iRecord->iBack = 1;
    Close();
}

void CDestinationIconBrowser::OnDone() {
    if (!iRecord) return Close();
    const int32_t n = iRecord->TickCount();
    if (n < iRecord->iMinimum || n > iRecord->iMaximum) {
        Tbuf<256> text;
        FillText(Tptr(GetText(KTextPickDestinations)), {iRecord->iMinimum, iRecord->iMaximum}, text);
        if (text.Length() > 0 && text.PtrZ()[text.Length() - 1] == ':') text.SetLength(text.Length() - 1);
        ShowFlashMessage(text.PtrZ(), 1500);
        return;  // the browser stays
    }
    Close();
}

const char* CDestinationIconBrowser::GetItemText(int32_t aIndex) {
    if (!iRecord || aIndex < 0 || aIndex >= KCategories) return "";
    if (iRecord->iTicked[aIndex] && iRecord->iNames[aIndex].Length() > 0) iItemText = iRecord->iNames[aIndex];
    else iItemText = Tptr(GetText(KCategoryTable[aIndex].iText));
    return iItemText.PtrZ();
}

void CDestinationIconBrowser::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (!iRecord || aIndex < 0 || aIndex >= KCategories) return;
    // The tick mark: image 206, ticked or not, by day or by night.
    const int32_t ticked = iRecord->iTicked[aIndex] ? 1 : 0;
    const CSprite* mark = GetImage(KTickMarks, ticked + (SettingsWord(KWordNightColours) ? 2 : 0));
    if (mark && mark != PlaceholderSprite()) {
        const TPoint size = mark->Size();
        const int32_t top = (aRect.top + aRect.bottom - size.y) / 2;
        iCanvas->DrawSprite(TPoint(aRect.left + 2, top), mark, 1);
    } else {
        DrawCheckBox(aRect, aRect.left + 2, ticked);
    }
    TRect text = aRect;
    text.left += 24;
    TTextExtent extent;
    Tbuf<256> name(Tptr(GetItemText(aIndex)));
    DrawTextLine(extent, KTextMiddle, name, text, GetFont(aFontSize));
}

// ---- the task ---------------------------------------------------------------------------------------------

CTask_FrequentDestinations::CTask_FrequentDestinations(CGameEnvironment* aEnvironment)
    : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_FrequentDestinations";
}

Tbuf<256> CTask_FrequentDestinations::HomeText() const { return Tbuf<256>(Tptr(GetText(KCategoryTable[0].iText))); }

void CTask_FrequentDestinations::Save() {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(KSaveMinutes);
}

void CTask_FrequentDestinations::ResetRun() {
    const int32_t page = iPicker.iPage;
    iPicker = TParamsFrequentPicker();
    iPicker.iPage = page;
    iConfigure = 0;
    iFromPicking = 0;
    iSlot = -1;
}

void CTask_FrequentDestinations::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsFrequentDestinations*>(aParameters);
    ResetRun();
    switch (iRecord ? iRecord->iKind : -1) {
        case KFrequentChooseCategories: Step(KStepCategories); return;
        case KFrequentPick: Step(KStepPick); return;
        case KFrequentOffer:
        case KFrequentOfferOnce: Step(KStepOffer); return;
        case KFrequentAskStart: Step(KStepAskStart); return;
        case KFrequentPickForEditing: Step(KStepPickForEditing); return;
        default: Close(); return;
    }
}

void CTask_FrequentDestinations::EnsureHomeSlot() {
    CGameSettings* settings = GetSettings();
    if (!settings || !SettingsWord(KWordOn) || CountFrequentDestinations(*settings) > 0) return;
    (*settings)[KWordStartup] = 2;
    TFrequentDestinations(*settings).SetEntry(0, HomeText(), 0);
    CountFrequentDestinations(*settings);
    Save();
}

int32_t CTask_FrequentDestinations::TakeChoice(int32_t aEntry) {
    CGameSettings* settings = GetSettings();
    if (!iRecord || !settings) return -1;
    iRecord->iNoResult = 1;
    if (aEntry == KOtherDestination || aEntry == KOtherFavourites) {
        iRecord->iIds[1] = aEntry;
        return aEntry == KOtherDestination ? 2 : 3;
    }
    TFrequentDestinations slots(*settings);
    if (aEntry < 0 || aEntry >= KSlots || slots.Name(aEntry).Length() == 0 || slots.Id(aEntry) == -1) return -1;
    const int32_t place = FindFrequentDestinationFavourite(*settings, slots.Name(aEntry), TPoint(), HomeText());
    if (place < 0) return 0;
    iRecord->iLocation = place == KHomeFavourite ? settings->iHome : *settings->iFavourites.Get(place);
    iRecord->iIds[0] = place;
    iRecord->iIds[1] = aEntry;
    iRecord->iNoResult = 0;
    return 1;
}

void CTask_FrequentDestinations::OpenPicker(int32_t aEditMode, int32_t aCode) {
    iPicker.iEditMode = aEditMode;
    iPicker.iTitleText = iRecord ? iRecord->iTitle : -1;
    OpenStep(KGadgetPicker, &iPicker, aCode);
}

void CTask_FrequentDestinations::AddHomeAsFavourite() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    TFrequentDestinations slots(*settings);
    const int32_t homeSlot = slots.Find(HomeText());
    if (homeSlot < 0 || !SettingsWord(933) || settings->iFavourites.Count() >= 48) return;
    for (int32_t i = 0; i < settings->iFavourites.Count(); ++i)
        if (settings->iFavourites.Get(i) && settings->iFavourites.Get(i)->iPoint == settings->iHome.iPoint) return;
    TLocation home = settings->iHome;
    home.SetTitle(slots.Name(homeSlot));
    settings->iFavourites.Add(home, 0);
}

void CTask_FrequentDestinations::RebuildSlots() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    TFrequentDestinations slots(*settings);
    // The old slots' names by category, before the table is rewritten.
    Tbuf<256> oldNames[KCategories];
    for (int32_t i = 0; i < KSlots; ++i) {
        const int32_t c = slots.Id(i);
        if (c >= 0 && c < KCategories && slots.Name(i).Length() > 0) oldNames[c] = slots.Name(i);
    }
    for (int32_t i = 0; i < KSlots; ++i) slots.SetEntry(i, Tbuf<8>(), -1);
    int32_t slot = 0;
    for (int32_t c = 0; c < KCategories && slot < KSlots; ++c) {
        if (!iBrowser.iTicked[c]) continue;
        Tbuf<256> name(oldNames[c].Length() > 0 ? Tbuf<256>(oldNames[c]) : Tbuf<256>(Tptr(GetText(KCategoryTable[c].iText))));
        if (slots.SetEntry(slot, name, c)) ++slot;
    }
    if (CountFrequentDestinations(*settings) > 0) {
        (*settings)[KWordOn] = 1;
        (*settings)[KWordStartup] = 2;
    }
    Save();
}

void CTask_FrequentDestinations::StorePlace(const TLocation& aPlace) {
    CGameSettings* settings = GetSettings();
    if (!settings || iSlot < 0) return;
    TFrequentDestinations slots(*settings);
    const Tbuf<256> name(slots.Name(iSlot));
    if (CompareCaseless(name, HomeText()) == 0 && !SettingsWord(933)) {
        settings->SetHome(aPlace);
        (*settings)[933] = 1;
        Save();
        return;
    }
    CFavourites& favourites = settings->iFavourites;
    if (favourites.Count() >= 48) {
        // Room is made by the first favourite that is no slot.
        for (int32_t i = 0; i < favourites.Count(); ++i)
            if (favourites.Get(i) && slots.Find(favourites.Get(i)->iTitle) < 0) {
                favourites.Remove(i);
                break;
            }
    }
    TLocation place = aPlace;
    place.SetTitle(name);
    favourites.Add(place, 1);
    Save();
}

void CTask_FrequentDestinations::Step(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    const int32_t count = settings ? CountFrequentDestinations(*settings) : 0;
    switch (aCode) {
        case KStepOffer:
            iQuery.Set(0, KTextAskSmallSet, iConfigure ? KTextConfigure : -1, nullptr, nullptr);
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepAskStart:
            iQuery.Set(0, count ? KTextAskStartUpEdit : KTextAskStartUp, -1, nullptr, nullptr);
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepCategories: {
            TFrequentDestinations slots(*settings);
            iBrowser = TParamsDestinationIconBrowser();
            for (int32_t i = 0; i < KSlots; ++i) {
                const int32_t c = slots.Id(i);
                if (slots.Name(i).Length() == 0) continue;
                if (c < 0 || c >= KCategories) {
                    slots.SetEntry(i, Tbuf<8>(), -1);  // an invalid category empties the slot
                    continue;
                }
                iBrowser.iTicked[c] = 1;
                iBrowser.iNames[c] = slots.Name(i);
            }
            if (iBrowser.TickCount() == 0) iBrowser.iTicked[0] = 1;
            OpenStep(KGadgetBrowser, &iBrowser, aCode);
            return;
        }
        case KStepEdit: OpenPicker(1, aCode); return;
        case KStepAskEdit:
            iQuery.Set(0, KTextAskEditDestinations, -1, nullptr, nullptr);
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        case KStepAskPlace: {
            TFrequentDestinations slots(*settings);
            const int32_t place = FindFrequentDestinationFavourite(*settings, slots.Name(iSlot), TPoint(), HomeText());
            if (place < 0) {
                Step(KStepChoosePlace);
                return;
            }
            const TLocation& location = place == KHomeFavourite ? settings->iHome : *settings->iFavourites.Get(place);
            iQuery.SetWithText(0, KTextAskEditSelectedFmt, -1, location.iTitle);
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        }
        case KStepChoosePlace:
            iSelector.Reset();
            iSelector.iTitleTextId = KTextSelectLocation;
            iSelector.Word(2) = 3;
            iSelector.Word(3) = 8;
            iSelector.Word(12) = 1;
            OpenStep(KGadgetSelector, &iSelector, aCode);
            return;
        case KStepRename: {
            TFrequentDestinations slots(*settings);
            iNameEntry.Reset(1);
            iNameEntry.iMessageText = KTextRenameIconTo;
            iNameEntry.iBrowserFlags = 0x5000;
            iNameEntry.SetInput(1, slots.Name(iSlot));
            iNameEntry.SetLengths(1, slots.Name(iSlot).Length() > 32 ? 256 : 32);
            OpenStep(KGadgetNameEntry, &iNameEntry, aCode);
            return;
        }
        case KStepPick: OpenPicker(0, aCode); return;
        case KStepPickForEditing:
            iPicker.iStart = 1;
            OpenPicker(0, aCode);
            return;
        case KStepNoPlace: {
            TFrequentDestinations slots(*settings);
            iQuery.SetWithText(0, KTextAskNoAddress, -1, slots.Name(iSlot));
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        }
        case KStepNotice: {
            if (iRecord && iRecord->iKind == KFrequentOfferOnce) return Close();
            iQuery.InitWithTexts(0, TParamsQueryGadget::KSingleContinue, KTextInfoFmt, KTextPleaseNote,
                                 Tbuf<64>(Tptr(GetText(KTextInNavigate))), Tbuf<64>(Tptr(GetText(KTextStartupPrefs))));
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        }
        case KStepFavourites:
            iFavourites.Reset();
            iFavourites.iTitle = KTextSelectFav;
            iFavourites.iBrowseMode = 10;
            OpenStep(KGadgetFavourites, &iFavourites, aCode);
            return;
        default: Close(); return;
    }
}

void CTask_FrequentDestinations::ChildResult(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    const bool yes = iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled;
    switch (aCode) {
        case KStepOffer:
            if (!yes) {
                if (settings) (*settings)[KWordOn] = 0;
                if (iRecord && iRecord->iKind == KFrequentOffer) return Close();
                if (iConfigure && settings) (*settings)[KWordStartup] = 0;
                Step(KStepNotice);
                return;
            }
            if (settings) {
                (*settings)[KWordStartup] = 2;
                (*settings)[KWordOn] = 1;
            }
            Step(iConfigure ? KStepCategories : KStepAskStart);
            return;
        case KStepAskStart:
            if (yes) {
                Step(KStepCategories);
                return;
            }
            EnsureHomeSlot();
            Step(iConfigure ? KStepPick : KStepNotice);
            return;
        case KStepCategories:
            if (iBrowser.iBack) {
                EnsureHomeSlot();
                if (iConfigure) Step(KStepPick);
                else Close();
                return;
            }
            RebuildSlots();
            Step(KStepAskEdit);
            return;
        case KStepEdit:
            if (iPicker.iChosen < 0 || iPicker.iChosen >= KSlots) {
                AddHomeAsFavourite();
                Save();
                return Close();
            }
            iSlot = iPicker.iChosen;
            Step(KStepRename);
            return;
        case KStepAskEdit:
            if (yes) {
                Step(KStepEdit);
                return;
            }
            if (settings && TFrequentDestinations(*settings).Find(HomeText()) >= 0 && SettingsWord(933)) AddHomeAsFavourite();
            else EnsureHomeSlot();
            Save();
            Close();
            return;
        case KStepAskPlace:
            Step(yes ? KStepEdit : KStepChoosePlace);
            return;
        case KStepChoosePlace:
            if (!iSelector.iCancelled && iSelector.iLocation.iKind != ELocationEmpty) StorePlace(iSelector.iLocation);
            Step(iFromPicking ? KStepPick : KStepEdit);
            return;
        case KStepRename: {
            if (iNameEntry.iCancelled || !settings) {
                Step(KStepAskPlace);
                return;
            }
            TFrequentDestinations slots(*settings);
            const Tbuf<256> old(slots.Name(iSlot)), name(iNameEntry.iText);
            const int32_t other = slots.Find(name);
            if (other >= 0 && other != iSlot) {
                FlashTextById(KTextNameAlreadyUsed, 1500);
                Step(KStepRename);
                return;
            }
            slots.SetEntry(iSlot, name, slots.Id(iSlot));
            // The slot's favourite takes the new name too.
            const int32_t place = FindFrequentDestinationFavourite(*settings, old, TPoint(), HomeText());
            if (place >= 0 && place != KHomeFavourite) settings->iFavourites.Get(place)->SetTitle(name);
            Save();
            Step(KStepAskPlace);
            return;
        }
        case KStepPick:
        case KStepPickForEditing:
            if (iPicker.iConfigure) {
                iConfigure = 1;
                Step(KStepOffer);
                return;
            }
            if (iPicker.iChosen < 0) return Close();
            iSlot = iPicker.iChosen;
            switch (TakeChoice(iPicker.iChosen)) {
                case 1:
                case 2: Close(); return;
                case 0: Step(KStepNoPlace); return;
                case 3: Step(KStepFavourites); return;
                default:
                    // The entry is no longer a set slot: said, and the picker shows again.
                    FlashTextById(KTextNoRoute, 1500);
                    Step(KStepPick);
                    return;
            }
        case KStepNoPlace:
            if (!yes) {
                Step(KStepPick);
                return;
            }
            iFromPicking = 1;
            Step(KStepChoosePlace);
            return;
        case KStepNotice:
            Save();
            Close();
            return;
        case KStepFavourites:
            if (iFavourites.iChosenIndex >= 0 && iRecord) {
                iRecord->iLocation = iFavourites.iLocation;
                iRecord->iIds[0] = iFavourites.iChosenIndex;
                iRecord->iNoResult = 0;
                Close();
                return;
            }
            Step(KStepPick);
            return;
        default: Close(); return;
    }
}
