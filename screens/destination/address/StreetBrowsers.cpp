/*
 * Two list screens work on one shared TParamsAddressPicker record and search through its iSource,
 * each at its own level. Start() takes the record, InitList() sets the level, captions and kept
 * text, and a text change chooses between remembered entries and the typed search before starting
 * it. Rows are read from the source by index. SelectItem() writes the chosen location and a chosen
 * flag into the record and closes; for a street it also leaves the lowest and highest house
 * number. OnCancel() clears the flag but leaves the location as it was, so the flag tells whether
 * the location is a new choice.
 */
#include "screens/destination/address/StreetBrowsers.h"

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "foundation/text/Collation.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressKeyboards.h"
#include "search/NameFinder.h"
#include "ui/keyboards/Keyboard.h"

using namespace destination;

namespace {

// The street flags and the plain crossing flags are equal; the set for the smart keyboard differs
// in bit 0x8 alone, which it leaves out (0xE is binary 1110, 0x6 is 0110).
constexpr uint32_t KFlagsStreets = 0xE;
constexpr uint32_t KFlagsCrossingsWithSmartKeyboard = 0x6;
constexpr uint32_t KFlagsCrossings = 0xE;
// Without the predictive keyboard the recent streets stand in for a search
// of fewer than this many characters; with it only for an empty text.
constexpr int32_t KRecentStreetsBelow = 3;
constexpr int32_t KRecentStreetsBelowSmart = 1;
// The icon column of the rows.
constexpr int32_t KIconColumn = 24;
constexpr int32_t KNarrowIconColumn = 20;
// The background of the crossing list's first row.
constexpr int32_t KColourFirstCrossing = 166;

// Packs an image set and a frame into one number: Icon(186, 18) is 186 * 65536 + 18 = 12189714.
// DrawItem() takes it apart with >> 16 and & 0xFFFF, so a frame must stay below 65536.
constexpr int32_t Icon(int32_t aSet, int32_t aFrame) { return aSet << 16 | aFrame; }
constexpr int32_t KIconWholeArea = Icon(186, 18);
constexpr int32_t KIconNoHouseNumbers = Icon(496, 12);
constexpr int32_t KIconCity = Icon(186, 12);
constexpr int32_t KIconCrossing = Icon(186, 5);
constexpr int32_t KIconCityCentre = Icon(186, 20);
constexpr int32_t KIconRecent = Icon(186, 25);
constexpr int32_t KIconPlace = Icon(186, 7);

// A location whose house numbers the map is asked for: not a city centre,
// and not on a line that is no road.
bool AsksForHouseNumbers(const TLocation& aLocation) {
    if (aLocation.iKind == ELocationNode) return false;
    // A location off any line passes at once. On a line the low four bits of iClass decide: 0x18
    // gives 8 and is asked for, 0x19 gives 9 and is not.
    return !aLocation.IsOnLine() || (aLocation.iLine.iClass & 0xF) < 9;
}

// Whether the houses of a street are written differently though their
// numbers read as one value ("4" and "4bis"): the driver then chooses among
// them as among a range, since a number alone cannot tell them apart.
bool HousesWrittenApart(CData* aMap, const TLocation& aStreet) {
    if (!aMap) return false;
    CNameFinder finder(aMap);
    // A result other than 0 means there is nothing to compare, so the street counts as having a
    // single number.
    if (finder.StartHouseNumberSearch(aStreet, Tptr("")) != 0) return false;
    finder.Finish();
    Tbuf<64> first, text;
    for (int32_t i = 0; i < finder.ResultCount(); ++i) {
        // The first result keeps its own buffer and later ones overwrite the other. Comparing with
        // the first is enough to find any difference: "4", "4", "4bis" returns true at the third.
        finder.ResultName(i, i == 0 ? first : text);
        if (i > 0 && !EqualsFolded(first, text)) return true;
    }
    return false;
}

// The house-number count of a street whose numbers run from aLowest to
// aHighest.
int32_t HouseNumberCount(CGameEnvironment* aEnvironment, const TLocation& aStreet, int32_t aLowest, int32_t aHighest) {
    // Different ends settle it without a search: 1 to 99 is a range. Equal ends, such as 4 to 4,
    // need the written forms compared; without map data they count as one number.
    if (aLowest != aHighest) return KHouseNumbersRange;
    CData* map = aEnvironment ? aEnvironment->GetMapData() : nullptr;
    return HousesWrittenApart(map, aStreet) ? KHouseNumbersRange : KHouseNumbersOne;
}

}  // namespace

// ---- the streets --------------------------------------------------------------------------------------

CAddressStreetBrowser::CAddressStreetBrowser(CGameEnvironment* aEnvironment) : CAddressList(aEnvironment) {
    iClassName = "CAddressStreetBrowser";
}

void CAddressStreetBrowser::Start(void* aParameters) {
    // The cast checks nothing: the caller must pass null or the type that RecordType() names.
    iRecord = static_cast<TParamsAddressPicker*>(aParameters);
    iFirstShown = 0;
    // -1 marks that no search has ended since the screen opened; TakeFinderResults() then looks
    // once for a street to propose.
    iInitialRow = -1;
    if (!iRecord) {
        // The qualified call goes straight to the browser gadget's Close(), past any override in a
        // class between, since there is no record to work on.
        CGenericBrowserGadget::Close();
        return;
    }
    SetSnapToPage(1);
    Prepare();
    OfferTip(*this, KTipStreets);
}

void CAddressStreetBrowser::InitList() {
    if (!iRecord) return;
    BindSearch();
    CAddressSearchSource& source = iRecord->iSource;
    // The crossing list puts the same source on its own level, so the streets level has to be set
    // again whenever this list is set up.
    source.SetState(EAddressStreets);
    source.SetCityCentreRow(IsFeatureEnabled(KFeatureStreetsWithCityCentre), iRecord->iLocation);
    SetFlags(KFlagsStreets);
    SetFlags2(0);
    SetListCaption(iRecord->iTitle, Text("StrPromptStreet"), -1);
    SetExtraButtons(-1, -1);
    SetDoneButtonText(Text("StrBack"));
    if (TakesKeyboardObject(iEnvironment, Flags()))
        AttachAddressKeyboard(iEnvironment, *iRecord, KeyboardLink(), 1, iRecord->iLocation.iCityId);
    // The kept text comes back last, when the level, the captions and the keyboard are in place.
    RestoreText(EAddressStreets);
}

int32_t CAddressStreetBrowser::OnTextChanged() {
    if (!iRecord) return 1;
    KeepText(EAddressStreets);
    CAddressSearchSource& source = iRecord->iSource;
    // With two characters typed, 2 < 3 shows the recent streets on the plain keyboard, while 2 < 1
    // fails on the smart one and the text is searched. Without remembered streets the text is
    // searched in either case.
    const int32_t below = iRecord->SmartKeyboard() ? KRecentStreetsBelowSmart : KRecentStreetsBelow;
    const int32_t recent = iInputText.Length() < below && source.RecentEntriesExist(EAddressStreets);
    source.SetShowRecent(EAddressStreets, recent ? 1 : 0);
    StartSearch();
    return 1;
}

int32_t CAddressStreetBrowser::TakeFinderResults() {
    if (!iRecord) return 0;
    DescribeRows();
    CAddressSearchSource& source = iRecord->iSource;
    // Done for the first ended search only, until Start() sets -1 again. Later searches therefore
    // keep the row already proposed.
    if (iInitialRow == -1) {
        iInitialRow = 0;
        CNameFinder* finder = iEnvironment ? iEnvironment->GetNameFinder() : nullptr;
        if (finder && finder->Index() && !source.ShowRecent(EAddressStreets)) {
            // The street the vehicle is on, when it lies in the chosen city.
            TLocation here;
            if (iEnvironment->GetCurrentLocation(here) && here.iCityId == iRecord->iLocation.iCityId &&
                here.iName.Length() > 0) {
                // Row 0 is the default already, so only a later row replaces it; zero or a
                // negative answer leaves the list at its top.
                const int32_t row = source.ProposedFirstStreetRow(here.iName);
                if (row > 0) iInitialRow = row;
            }
        }
    }
    // With a kept text the method ends here and reports 0; the count and starting row below are
    // set for an untyped list alone.
    if (source.KeptText(EAddressStreets).Length() > 0) return 0;
    // Start() turned page snapping on. It goes off before the list is placed at a proposed row,
    // which need not be the first of a page.
    if (iInitialRow > 0) SetSnapToPage(0);
    SetItemCount(source.ResultCount(), iInitialRow);
    return 1;
}

int32_t CAddressStreetBrowser::IsCityCentreRow(int32_t aIndex) {
    // Row 0 stands for the city centre only in the untyped list with the feature on and no recent
    // streets shown. Once a character is typed, row 0 is an ordinary result.
    return aIndex == 0 && IsFeatureEnabled(KFeatureStreetsWithCityCentre) && iInputText.Length() == 0 && iRecord &&
                   !iRecord->iSource.ShowRecent(EAddressStreets)
               ? 1
               : 0;
}

const char* CAddressStreetBrowser::GetItemText(int32_t aIndex) {
    // The returned text lives in iRowText and is overwritten by the next call, so a caller that
    // needs two rows must copy the first.
    iRowText.SetLength(0);
    if (!iRecord) return iRowText.PtrZ();
    if (IsCityCentreRow(aIndex)) iRowText.CopyZ(GetText(Text("StrGoCenter")));
    else iRecord->iSource.ItemText(aIndex, iRowText);
    return iRowText.PtrZ();
}

int32_t CAddressStreetBrowser::RowIcon(int32_t aIndex) {
    if (!iRecord) return 0;
    CAddressSearchSource& source = iRecord->iSource;
    const int32_t kind = source.RowNodeKind(aIndex);
    switch (kind) {
        case EAddressRowStreet:
            if (source.IsWholeAreaRow(aIndex)) return KIconWholeArea;
            // A street that has house numbers carries no icon; the icon marks those without. The
            // whole-area row is tested first, so it never gets that mark.
            return source.RowHasHouseNumbers(aIndex) ? 0 : KIconNoHouseNumbers;
        case EAddressRowCrossing:
        case EAddressRowHouse: return KIconCrossing;
        case EAddressRowCityCentre: return KIconCityCentre;
        case EAddressRowRecent: return KIconRecent;
        default: return kind >= 4 && kind <= 12 ? KIconCity : kind == EAddressRowNone ? 0 : KIconPlace;
    }
}

void CAddressStreetBrowser::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (!iRecord || !iCanvas) return;
    const int32_t icon = RowIcon(aIndex);
    const CSprite* sprite = icon ? GetImage(icon >> 16, icon & 0xFFFF) : nullptr;
    int32_t left = aRect.left + 2;
    if (sprite) {
        // The narrow column needs both a small canvas and a low sprite: at width 176 a sprite 16
        // high gets 20, one 17 high gets 24.
        const int32_t column = iCanvas->Width() <= 176 && sprite->Height() <= 16 ? KNarrowIconColumn : KIconColumn;
        DrawSpriteCentred(TRect(aRect.left, aRect.top, aRect.left + column, aRect.bottom), sprite);
        left = aRect.left + column;
    }
    // Called for its effect: it fills iRowText, which the next line draws.
    GetItemText(aIndex);
    DrawRowText(aRect, left, iRowText, iRecord->iSource.RowPoint(aIndex), aFontSize);
}

void CAddressStreetBrowser::SelectItem(int32_t aIndex) {
    if (!iRecord) return;
    KeepText(EAddressStreets);
    CAddressSearchSource& source = iRecord->iSource;
    TLocation location;
    int32_t lowest = 0, highest = 0;
    // The source's own address points are asked first, with the typed text. If they give no range,
    // the street is resolved from its row and the map is asked through the finder below.
    if (source.AddressPointRange(aIndex, iInputText, location, lowest, highest) == 1) {
        iRecord->iHouseNumberCount = HouseNumberCount(iEnvironment, location, lowest, highest);
        // The street itself is remembered, so that its list offers it again
        // before anything is typed.
        TLocation street;
        source.GetLocation(aIndex, street, 0, 1);
    } else {
        // A row that cannot be resolved leaves the record untouched and the list open.
        if (!source.GetLocation(aIndex, location, 0, 1)) return;
        iRecord->iHouseNumberCount = KHouseNumbersNone;
        lowest = highest = 0;
        CNameFinder* finder = iEnvironment ? iEnvironment->GetNameFinder() : nullptr;
        // The finder is asked last, after the null test and the kind and class test. If it gives
        // no range, both ends go back to 0, because the call may have written to them.
        if (finder && AsksForHouseNumbers(location) && finder->HouseNumberRange(location, lowest, highest) == 1)
            iRecord->iHouseNumberCount = HouseNumberCount(iEnvironment, location, lowest, highest);
        else
            lowest = highest = 0;
    }
    // The record is filled only after every lookup is done, so a failed selection cannot leave a
    // new location beside old numbers. For houses 1 to 99 it leaves a range with iLowest 1 and
    // iHighest 99.
    iRecord->iLocation = location;
    iRecord->iLowest = lowest;
    iRecord->iHighest = highest;
    iRecord->iStreetChosen = 1;
    Close();
}

void CAddressStreetBrowser::OnCancel() {
    StopSearch();
    KeepText(EAddressStreets);
    if (iRecord) {
        // Cancelling drops the typed street, unlike the crossing list, which keeps its text. The
        // emptying must follow KeepText(), or the text would be stored again.
        iRecord->iKeptTexts[EAddressStreets].SetLength(0);
        iRecord->iStreetChosen = 0;
    }
    Close();
}

void CAddressStreetBrowser::DrawEmptyList(const TRect& aRect) {
    // A running search is tested first, so that "nothing found" is not shown before the search has
    // ended.
    if (IsSearching()) {
        Tptr text(GetText(Text("StrOneMomentPlease")));
        DrawEmptyText(aRect, text);
        return;
    }
    // Nothing typed and nothing remembered: no notice at all.
    if (iFinder && iFinder->IsIdleAndEmpty() && iRecord && !iRecord->iSource.ShowRecent(EAddressStreets)) return;
    Tptr text(GetText(Text("StrNoStreetsFound")));
    DrawEmptyText(aRect, text);
}

CKeyboard* CAddressStreetBrowser::GetScreenKeyboard() {
    return CityOrStreetKeyboard(iEnvironment, Flags(), iRecord, iLatin);
}

// ---- the crossings ------------------------------------------------------------------------------------

CAddressCrossingBrowser::CAddressCrossingBrowser(CGameEnvironment* aEnvironment) : CAddressList(aEnvironment) {
    iClassName = "CAddressCrossingBrowser";
}

void CAddressCrossingBrowser::Start(void* aParameters) {
    iRecord = static_cast<TParamsAddressPicker*>(aParameters);
    iFirstShown = 0;
    if (!iRecord) {
        CGenericBrowserGadget::Close();
        return;
    }
    Prepare();
}

void CAddressCrossingBrowser::InitList() {
    if (!iRecord) return;
    BindSearch();
    iRecord->iSource.SetState(EAddressCrossings);
    // The record decides the flags, so it must be known before the list is set up.
    SetFlags(iRecord->SmartKeyboard() ? KFlagsCrossingsWithSmartKeyboard : KFlagsCrossings);
    SetFlags2(0);
    SetListCaption(iRecord->iTitle, Text("StrPromptCrossing"), -1);
    SetExtraButtons(-1, -1);
    SetDoneButtonText(Text("StrBack"));
    RestoreText(EAddressCrossings);
}

int32_t CAddressCrossingBrowser::OnTextChanged() {
    if (!iRecord) return 1;
    KeepText(EAddressCrossings);
    CAddressSearchSource& source = iRecord->iSource;
    // Unlike the street list, recent crossings need an empty text with either keyboard: one typed
    // character already starts a real search.
    const int32_t recent = iInputText.Length() == 0 && source.RecentEntriesExist(EAddressCrossings);
    source.SetShowRecent(EAddressCrossings, recent ? 1 : 0);
    StartSearch();
    return 1;
}

const char* CAddressCrossingBrowser::GetItemText(int32_t aIndex) {
    iRowText.SetLength(0);
    if (iRecord) iRecord->iSource.ItemText(aIndex, iRowText);
    return iRowText.PtrZ();
}

void CAddressCrossingBrowser::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (!iRecord || !iCanvas) return;
    CAddressSearchSource& source = iRecord->iSource;
    // The first row stands out while the whole list is shown.
    if (aIndex == 0 && !aFocused && (source.State() != EAddressCrossings || iInputText.Length() == 0)) {
        // Filled before the text is drawn, or it would cover the row. A focused first row is left
        // alone, as is one that heads the results of a typed search.
        iCanvas->FillRect(aRect, GetThemeColour(KColourFirstCrossing), KFlatFill);
    }
    GetItemText(aIndex);
    // The rows have no icons, yet the text starts after the icon column of 24.
    DrawRowText(aRect, aRect.left + KIconColumn, iRowText, source.RowPoint(aIndex), aFontSize);
}

void CAddressCrossingBrowser::SelectItem(int32_t aIndex) {
    if (!iRecord) return;
    KeepText(EAddressCrossings);
    TLocation crossing;
    if (!iRecord->iSource.GetLocation(aIndex, crossing, 0, 1)) return;
    // The crossing replaces the street that iLocation held. A row that cannot be resolved returns
    // earlier, with the street still in place.
    iRecord->iLocation = crossing;
    iRecord->iCrossingChosen = 1;
    Close();
}

void CAddressCrossingBrowser::OnCancel() {
    StopSearch();
    KeepText(EAddressCrossings);
    // The chosen street stays in iLocation; only the flag says that no crossing was taken.
    if (iRecord) iRecord->iCrossingChosen = 0;
    Close();
}

void CAddressCrossingBrowser::DrawEmptyList(const TRect& aRect) {
    Tptr text(GetText(Text(IsSearching() ? "StrOneMomentPlease" : "StrNoCrossingsFound")));
    DrawEmptyText(aRect, text);
}

CKeyboard* CAddressCrossingBrowser::GetScreenKeyboard() {
    return CrossingKeyboard(iEnvironment, iLatin);
}
