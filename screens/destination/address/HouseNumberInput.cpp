/*
 * Asks for a house number on the street or address point in the record and writes the chosen house
 * back into its location. An address point's houses are read once, at Start, into iEntries; for
 * other streets the map is asked again at each change of the text. FillList turns either source
 * into iMatches, the rows of the list view. A picked row, a typed number and the no-number key all
 * end in Confirm, which decides from iChosenRow and the input text. An accepted number closes the
 * screen, while a miss puts a proposal into the input and leaves the screen open.
 */
#include "screens/destination/address/HouseNumberInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/PointAddress.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/text/Collation.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressKeyboards.h"
#include "search/LocationLists.h"
#include "search/NameFinder.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/PurposeKeyboards.h"

using namespace destination;

namespace {

constexpr uint32_t KFlagsEntry = KBrowseUpperCase | KBrowseInput | KBrowseKeyboard;
constexpr uint32_t KFlagsAddressPoint = KBrowseNotSelected | KBrowseInput;

// The digits of a text from aPos on as a number; aPos moves past them.
int32_t ReadNumber(const Tdes& aText, int32_t& aPos) {
    int32_t value = 0;
    while (aPos < aText.Length()) {
        const uint32_t c = DecodeWideChar(aText.CharAt(aPos));
        if (c < '0' || c > '9') break;
        // Digits stop counting once the value has nine of them, which keeps it within 32 bits, but
        // aPos still moves past the rest: "12345678901" reads as 123456789. Without any digit the
        // result is 0 and aPos stays put.
        if (value < 100000000) value = value * 10 + int32_t(c - '0');
        ++aPos;
    }
    return value;
}

// Case is ignored, so "4B" begins "4bis". An empty prefix fits every text, which lets FillList
// offer all houses before anything is typed.
bool StartsWithFolded(const Tdes& aText, const Tdes& aPrefix) {
    if (aPrefix.Length() > aText.Length()) return false;
    Tbuf<64> head;
    aText.CopyMid(head, 0, aPrefix.Length());
    return EqualsFolded(head, aPrefix) != 0;
}

}  // namespace

// "12-14" gives 12 and 14, "4bis" gives 4 and 0, and "4a-6" gives 4 and 6, because the second
// number is read from the dash on, whatever stands before it. Text without a leading digit gives 0
// as the first number.
void ParseHouseNumberText(const Tdes& aText, int32_t& aNumber, int32_t& aSecond) {
    aNumber = aSecond = 0;
    int32_t pos = 0;
    const int32_t dash = aText.Locate('-');
    aNumber = ReadNumber(aText, pos);
    if (dash >= 0) {
        pos = dash + 1;
        aSecond = ReadNumber(aText, pos);
    }
}

// The number as the map writes it wins over the parsed numbers. Without it, 12 and 14 become
// "12-14", and a second number of 0 means there is none, so 12 and 0 become "12".
void FormatHouseEntry(const THouseEntry& aEntry, Tdes& aOut) {
    aOut.SetLength(0);
    if (aEntry.iText.Length() > 0) aOut.Copy(aEntry.iText);
    else if (aEntry.iSecond != 0) aOut.Format("%d-%d", int(aEntry.iNumber), int(aEntry.iSecond));
    else aOut.Format("%d", int(aEntry.iNumber));
}

// Compares the texts as shown, ignoring case, and returns the first match or -1. ReadAddressPoint
// uses it to keep the texts in iEntries unique, which is why Confirm can find a row's house by its
// text alone.
int32_t FindHouseEntry(const std::vector<THouseEntry>& aEntries, const Tdes& aText) {
    for (size_t i = 0; i < aEntries.size(); ++i) {
        Tbuf<32> text;
        FormatHouseEntry(aEntries[i], text);
        if (EqualsFolded(text, aText)) return int32_t(i);
    }
    return -1;
}

// Finds the entry nearest to a number in one pass, so aEntries must be sorted by number and then
// by second number. It returns -1 only for an empty list; aExact is set only when both numbers
// agree, letters not being looked at.
int32_t WalkHouseEntries(const std::vector<THouseEntry>& aEntries, int32_t aNumber, int32_t aSecond, bool& aExact) {
    aExact = false;
    if (aEntries.empty()) return -1;
    const int32_t count = int32_t(aEntries.size());
    for (int32_t i = 0; i < count; ++i) {
        const THouseEntry& entry = aEntries[size_t(i)];
        if (entry.iNumber > aNumber) {
            if (i == 0) return 0;
            const THouseEntry& before = aEntries[size_t(i - 1)];
            // With 6 and 12 in the list, 10 gives 12 (2 away against 4), while 9 is as far from
            // both and gives the lower, 6. If the number exists but its second numbers are all
            // smaller, the entry before is 0 away and wins: 12-30 among 12-14, 12-20 and 15 gives
            // 12-20.
            return std::abs(entry.iNumber - aNumber) < std::abs(before.iNumber - aNumber) ? i : i - 1;
        }
        if (entry.iNumber == aNumber) {
            if (entry.iSecond == aSecond) {
                aExact = true;
                return i;
            }
            if (entry.iSecond > aSecond) {
                // The entry before competes only if it has the same first number: 12-18 between
                // 12-14 and 12-20 gives 12-20, being 2 away against 4.
                if (i > 0 && aEntries[size_t(i - 1)].iNumber == aNumber) {
                    const THouseEntry& before = aEntries[size_t(i - 1)];
                    return std::abs(entry.iSecond - aSecond) < std::abs(before.iSecond - aSecond) ? i : i - 1;
                }
                return i;
            }
        }
    }
    // No entry lies beyond the number asked for, so the last one is the nearest.
    return count - 1;
}

// ---- the screen ------------------------------------------------------------------------------------

CAddressHouseNumberInput::CAddressHouseNumberInput(CGameEnvironment* aEnvironment)
    : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CAddressHouseNumberInput";
}

CAddressHouseNumberInput::~CAddressHouseNumberInput() { delete iKeyboard; }

bool CAddressHouseNumberInput::IsAddressPoint() const {
    return iRecord && iRecord->iLocation.iKind == ELocationAddressPoint;
}

void CAddressHouseNumberInput::Start(void* aParameters) {
    iRecord = static_cast<TParamsAddressPicker*>(aParameters);
    if (!iRecord) {
        CGenericBrowserGadget::Close();
        return;
    }
    // Both results are cleared first, so a screen left by Back reports neither a number nor a
    // crossing.
    iRecord->iHouseNumberChosen = 0;
    iRecord->iCrossingChosen = 0;
    iEntry.Reset(1);
    iEntry.iMessageText = Text("StrAskHousenr");
    Tbuf<64> current(iRecord->iLocation.iHouseNumber.iText);
    iEntry.SetTextInput(0, current.PtrZ(), KMaxNumberLength + 1);
    iEntry.iBrowserFlags = int32_t(KFlagsEntry | (IsAddressPoint() ? KFlagsAddressPoint : 0));
    iChosenRow = -1;
    iListView = 0;
    iNotFound[0] = iNotFound[1] = 0;
    iEntries.clear();
    // FillList filters iEntries, so the houses are read before the screen is prepared.
    if (IsAddressPoint()) ReadAddressPoint();
    SetFlags(uint32_t(iEntry.iBrowserFlags));
    SetFlags2(0);
    iMaxTextLength = KMaxNumberLength;
    iInputText.Copy(iEntry.iText);
    Prepare();
}

void CAddressHouseNumberInput::ReadAddressPoint() {
    // The houses of the address point with their numbers as written: the
    // name search of the open map has them.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map) return;
    // The finder is kept as a member after the search, because AcceptAddressPointHouse later asks
    // it for the full location of the chosen result.
    iHouses = std::make_unique<CNameFinder>(map);
    if (iHouses->StartHouseNumberSearch(iRecord->iLocation, Tptr("")) != 0) return;
    iHouses->Finish();
    for (int32_t i = 0; i < iHouses->ResultCount(); ++i) {
        Tbuf<64> text;
        iHouses->ResultName(i, text);
        THouseEntry entry;
        ParseHouseNumberText(text, entry.iNumber, entry.iSecond);
        // Texts that do not begin with a number above 0 are dropped, as the order and the
        // nearest-house search rest on it.
        if (entry.iNumber <= 0) continue;
        entry.iPoint = iHouses->ResultPoint(i);
        // The finder's own index is stored, since dropped duplicates and the sort below move the
        // entries away from it.
        entry.iResult = i;
        entry.iText = text;
        // Several houses of one number as written (the shops of a block):
        // the first stands for them.
        if (FindHouseEntry(iEntries, text) < 0) iEntries.push_back(entry);
    }
    // Among houses of one number the plain one first, then the shorter
    // texts ("4a" before "4bis").
    std::stable_sort(iEntries.begin(), iEntries.end(), [](const THouseEntry& a, const THouseEntry& b) {
        if (a.iNumber != b.iNumber) return a.iNumber < b.iNumber;
        if (a.iSecond != b.iSecond) return a.iSecond < b.iSecond;
        if (a.iText.Length() != b.iText.Length()) return a.iText.Length() < b.iText.Length();
        return CompareFolded(a.iText, b.iText) < 0;
    });
}

void CAddressHouseNumberInput::SetTexts() {
    const int32_t offers = iRecord && iRecord->iCrossingOffer;
    SetDoneButtonText(iListView ? Text("StrBack") : Text(offers ? "StrCrossing" : "ANYWHEREONROAD"));
    SetListCaption(iListView ? -1 : iEntry.iMessageText, iListView ? -1 : iEntry.iMessageText, -1);
    SetExtraButtons(-1, -1);
}

void CAddressHouseNumberInput::InitList() {
    SetTexts();
    FillList();
}

int32_t CAddressHouseNumberInput::OnTextChanged() {
    if (iInputText.Length() > iMaxTextLength) iInputText.SetLength(iMaxTextLength);
    FillList();
    return 1;
}

// Rebuilds iMatches from the typed text in both views. Its indexes are not those of iEntries,
// because houses that do not begin with the text are left out.
void CAddressHouseNumberInput::FillList() {
    iMatches.Reset();
    if (!iRecord) return;
    if (IsAddressPoint()) {
        for (const THouseEntry& entry : iEntries) {
            THouseNumber number;
            FormatHouseEntry(entry, number.iText);
            if (!StartsWithFolded(number.iText, iInputText)) continue;
            number.iPosition = entry.iPoint;
            iMatches.Append(number);
        }
    } else if (CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr) {
        Tbuf<64> typed(iInputText);
        map->FindStreetHouseNumbers(iRecord->iLocation, typed, iMatches, 0);
    }
    // The rows are shown in the list view only (without it the keyboard
    // takes the screen).
    SetItemCount(iListView ? iMatches.Count() : 0, -1);
}

const char* CAddressHouseNumberInput::GetItemText(int32_t aIndex) {
    iRowText.SetLength(0);
    if (aIndex >= 0 && aIndex < iMatches.Count()) iRowText.Copy(iMatches[aIndex].iText);
    return iRowText.PtrZ();
}

CKeyboard* CAddressHouseNumberInput::GetScreenKeyboard() { return HouseNumberKeyboard(iListView, iKeyboard); }

void CAddressHouseNumberInput::ToggleView(int32_t aKey) {
    // Asking for the view already shown changes nothing.
    if ((aKey == KKeyListView) == (iListView != 0)) return;
    // The typed text is saved here and put back after Prepare, so it survives the change of view.
    Tbuf<64> typed(iInputText);
    iListView = aKey == KKeyListView ? 1 : 0;
    uint32_t flags = Flags();
    // The list flag and the keyboard flags replace each other: the screen starts without the list
    // flag, the first change sets it, and the next one brings the keyboard back.
    if (flags & KBrowseList) {
        flags &= ~KBrowseList;
        flags |= KBrowseVariantA;
        flags |= KBrowseKeyboard;
    } else {
        flags |= KBrowseList;
        flags &= ~(KBrowseVariantA | KBrowseKeyboard);
    }
    SetFlags(flags);
    Prepare();
    SetSearchText(typed.PtrZ());
    // With nothing typed the list view opens empty instead of showing every house that FillList
    // may have gathered.
    if (iListView && typed.Length() == 0) {
        iMatches.Reset();
        SetItemCount(0, 0);
    }
    Layout();
}

// A view key is handled only when it leads to the other view; otherwise it goes on to the base
// class, like other unknown codes.
int32_t CAddressHouseNumberInput::HandleCommand(int32_t aCode) {
    if (aCode == KKeyListView && !iListView) {
        ToggleView(KKeyListView);
        return 1;
    }
    if (aCode == KKeyKeyboardView && iListView) {
        ToggleView(KKeyKeyboardView);
        return 1;
    }
    if (aCode == KKeyNoNumber) {
        // Confirm takes an empty text with no chosen row as "no number", so both are cleared
        // before the call.
        iInputText.SetLength(0);
        iChosenRow = -1;
        Confirm();
        return 1;
    }
    if (aCode == '<' && !iListView) {
        Confirm();
        return 1;
    }
    return CGenericBrowserGadget::HandleCommand(aCode);
}

int32_t CAddressHouseNumberInput::PointerUp(const TPoint& aPoint) {
    // The first button: no number (the street, or a crossing next) in the
    // keyboard view, back to the keyboard in the list view.
    if (FindHotspotAt(aPoint, KHotspotTouchable) == KButton1) {
        ReleasePressedHotspot();
        HandleCommand(iListView ? KKeyKeyboardView : KKeyNoNumber);
        // The button has been dealt with, so CGenericBrowserGadget's own PointerUp is passed over.
        return CTitledGadget::PointerUp(aPoint);
    }
    return CGenericBrowserGadget::PointerUp(aPoint);
}

void CAddressHouseNumberInput::SelectItem(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iMatches.Count()) return;
    iChosenRow = aIndex;
    Confirm();
}

void CAddressHouseNumberInput::OnCancel() {
    // Back leaves without a number and without a crossing.
    if (iListView) {
        ToggleView(KKeyKeyboardView);
        return;
    }
    iEntry.iCancelled = 1;
    Finish();
}

void CAddressHouseNumberInput::Finish() { CGenericBrowserGadget::Close(); }

// Decides what the input means, in a fixed order: nothing entered, a picked row, a text that
// matches a house, and last a proposal. Only the accepting branches and the empty one close the
// screen.
void CAddressHouseNumberInput::Confirm() {
    if (!iRecord) {
        Finish();
        return;
    }
    iEntry.iCancelled = 0;
    if (iChosenRow < 0 && iInputText.Length() == 0) {
        // No number: the street itself, or a crossing next.
        iRecord->iHouseNumberChosen = 1;
        // Both fields at 1 mark the choice without a number; an accepted house sets
        // iHouseNumberChosen alone.
        iRecord->iCrossingChosen = 1;
        Finish();
        return;
    }
    if (IsAddressPoint()) {
        if (iChosenRow >= 0) {
            const THouseNumber row = iMatches[iChosenRow];
            // The row is forgotten before the house is accepted. If accepting fails the screen
            // stays open, and an old row would otherwise win over what is typed next.
            iChosenRow = -1;
            AcceptAddressPointHouse(FindHouseEntry(iEntries, row.iText));
            return;
        }
        // A house written as typed; else the nearest by number, offered.
        Tbuf<64> typed(iInputText);
        const int32_t same = FindHouseEntry(iEntries, typed);
        if (same >= 0) {
            AcceptAddressPointHouse(same);
            return;
        }
        int32_t n = 0, m = 0;
        ParseHouseNumberText(typed, n, m);
        bool exact = false;
        int32_t taken = WalkHouseEntries(iEntries, n, m, exact);
        if (taken < 0) {
            OfferProposal(Tptr(""));
            return;
        }
        // The number is right but not its letters ("4b" where the street
        // has "4" and "4bis"): the house of that number that begins so.
        for (size_t i = 0; exact && i < iEntries.size(); ++i) {
            const THouseEntry& entry = iEntries[i];
            Tbuf<32> text;
            FormatHouseEntry(entry, text);
            if (entry.iNumber == n && entry.iSecond == m && StartsWithFolded(text, typed)) {
                taken = int32_t(i);
                break;
            }
        }
        Tbuf<64> proposal;
        FormatHouseEntry(iEntries[size_t(taken)], proposal);
        // The proposal is only put into the input. Confirming it unchanged finds the house by its
        // text and accepts it.
        OfferProposal(proposal);
        return;
    }
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map) return;
    if (iChosenRow >= 0) {
        const THouseNumber row = iMatches[iChosenRow];
        iChosenRow = -1;
        AcceptStreetNumber(row);
        return;
    }
    CSimpleArray<THouseNumber> found(16);
    Tbuf<64> typed(iInputText);
    // Asks the map afresh into a list of its own, so iMatches and the rows on screen are left
    // alone. Only a first result equal to the typed text, case aside, is accepted; a different one
    // is merely proposed.
    map->FindStreetHouseNumbers(iRecord->iLocation, typed, found, 0);
    if (found.Count() > 0 && EqualsFolded(found[0].iText, typed)) {
        AcceptStreetNumber(found[0]);
        return;
    }
    OfferProposal(found.Count() > 0 ? static_cast<const Tdes&>(found[0].iText) : static_cast<const Tdes&>(Tptr("")));
}

// Builds the complete location of the house in a local variable and copies it into the record only
// once it has been placed, so a failure leaves the record as it was and the screen open.
void CAddressHouseNumberInput::AcceptAddressPointHouse(int32_t aEntry) {
    if (aEntry < 0 || aEntry >= int32_t(iEntries.size())) return;
    TLocation& location = iRecord->iLocation;
    const THouseEntry& entry = iEntries[size_t(aEntry)];
    // The number as the map writes it, whatever case it was typed in.
    Tbuf<32> text;
    FormatHouseEntry(entry, text);
    // A copy, because the record's location is overwritten further down while the old street and
    // city are still needed.
    const TLocation point = location;
    const CPointAddress* address = point.AddressPoint();
    Tbuf<256> street(address ? static_cast<const Tdes&>(address->iText1) : static_cast<const Tdes&>(point.iName));
    // Street, number and city make a title such as "Main Street 4bis, Town"; the comma and city
    // are left out when the city is unknown.
    Tbuf<512> title(street);
    title.AppendChar(' ');
    title.Append(text);
    if (point.iCity.Length() > 0) {
        title.Append(Tptr(", "));
        title.Append(point.iCity);
    }
    // The house goes on its own street's line beside it; without the name
    // search's house, on the road nearest it.
    TLocation house;
    bool placed = iHouses && entry.iResult >= 0 && iHouses->GetResult(entry.iResult, house, 1) == 0;
    if (!placed) {
        // Reached when there is no finder, the entry has no result index, or the finder cannot
        // give the location.
        CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
        placed = map && map->SnapLocationToRoad(house, entry.iPoint, 1, &title, 0, 0) >= 0;
    }
    if (!placed) return;
    // Keeps the point of the house itself, apart from the place found for it on the road.
    house.iEntered = entry.iPoint;
    house.iTitle = title;
    // The city of the address point only fills gaps; what the house's own location holds is kept.
    if (house.iCity.Length() == 0) house.iCity = point.iCity;
    if (house.iCityId < 0) house.iCityId = point.iCityId;
    // The number is read, given the map's text and set again, so its other fields keep their
    // values.
    THouseNumber number = house.GetHouseNumber();
    number.iText = text;
    house.SetHouseNumber(number);
    location = house;
    if (CGameSettings* settings = GetSettings()) settings->iRecentAddresses.Add(location);
    iRecord->iHouseNumberChosen = 1;
    Finish();
}

void CAddressHouseNumberInput::AcceptStreetNumber(const THouseNumber& aNumber) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map) return;
    TLocation& location = iRecord->iLocation;
    // A result other than 0 means the number was not applied: the screen stays open and nothing
    // joins the recent addresses.
    if (map->ApplyHouseNumber(location, aNumber, 1) != 0) return;
    location.GetFormattedName(SettingsWord(KWordAddressOrder) != 0, true);
    if (CGameSettings* settings = GetSettings()) settings->iRecentAddresses.Add(location);
    iRecord->iHouseNumberChosen = 1;
    Finish();
}

void CAddressHouseNumberInput::OfferProposal(const Tdes& aProposal) {
    Tbuf<64> text(aProposal);
    if (text.Length() > KMaxNumberLength) text.SetLength(KMaxNumberLength);
    FlashTextById(Text("StrNoMatchesFound"), KFlashShort);
    iNotFound[0] = 0;
    iNotFound[1] = 1;
    // An empty proposal leaves iEntry.iText alone, so the input falls back to the text the screen
    // started with or to the last proposal.
    if (text.Length() > 0) iEntry.iText = text;
    iChosenRow = -1;
    Prepare();
    // Set after Prepare, in the same order as in ToggleView, so that the proposal is what stands
    // in the input.
    SetSearchText(text.Length() > 0 ? text.PtrZ() : iEntry.iText.PtrZ());
}
