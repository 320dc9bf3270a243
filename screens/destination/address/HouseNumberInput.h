// CAddressHouseNumberInput (gadget 38): asks for the house number of the
// street (or of the address point) chosen before, on the house-number
// keyboard, and lists the street's house numbers that begin with what was
// typed (the list view, without the keyboard). A number the street does
// not have is answered with the nearest one it has, offered in the entry.
// An empty entry means no house number: the street itself, or a crossing
// next (the first bottom button).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "foundation/containers/Array.h"
#include "screens/destination/address/AddressPicker.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/ListBrowser.h"

class CHouseNumberKeyboard;
class CNameFinder;

// One house of an address point: its number, the upper end of a range
// written n-m (0 for a single number) and its point, as the address
// point's sorted house list holds them, with the number as the map writes
// it: "4" and "4bis" are both number 4, told apart by their texts alone.
struct THouseEntry {
    int32_t iNumber = 0;
    int32_t iSecond = 0;
    TPoint iPoint;
    int32_t iResult = -1;  // the name search's house of it, -1 none
    Tbuf<32> iText;        // empty: the numbers say it all
};

// The typed text as n or n-m (each part read as a decimal number, m 0
// without "-").
void ParseHouseNumberText(const Tdes& aText, int32_t& aNumber, int32_t& aSecond);
// The entry's own text, else "%d" or "%d-%d".
void FormatHouseEntry(const THouseEntry& aEntry, Tdes& aOut);
// The house whose text is aText (ignoring case and accents), -1 none.
int32_t FindHouseEntry(const std::vector<THouseEntry>& aEntries, const Tdes& aText);
// The walk of an address point's sorted houses for n-m: the index of the
// exact match (aExact set), else of the house proposed in its place (the
// nearer by number of the first house above n and the one before it, the
// one before on equal distance; among houses of number n the nearer by
// upper end; the last house past the end). -1 for an empty list.
int32_t WalkHouseEntries(const std::vector<THouseEntry>& aEntries, int32_t aNumber, int32_t aSecond, bool& aExact);

class CAddressHouseNumberInput : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 38;
    static constexpr int32_t KMaxNumberLength = 11;
    // Keys: to the list view, back to the keyboard view, empty and confirm.
    static constexpr int32_t KKeyListView = 9;
    static constexpr int32_t KKeyKeyboardView = 93;
    static constexpr int32_t KKeyNoNumber = 3;

    explicit CAddressHouseNumberInput(CGameEnvironment* aEnvironment);
    ~CAddressHouseNumberInput() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsAddressPicker); }
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void OnDone() override { Confirm(); }
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    CKeyboard* GetScreenKeyboard() override;

    // ---- what the tests read
    int32_t IsListView() const { return iListView; }
    const std::vector<THouseEntry>& Entries() const { return iEntries; }
    int32_t MatchCount() const { return iMatches.Count(); }
    const THouseNumber& Match(int32_t aIndex) const { return iMatches[aIndex]; }
    TParamsAddressPicker* Record() const { return iRecord; }
    const int32_t* NotFoundWords() const { return iNotFound; }

private:
    bool IsAddressPoint() const;
    void FillList();
    void ReadAddressPoint();
    void SetTexts();
    void ToggleView(int32_t aKey);
    // The typed number (or the chosen row) accepted, or the nearest offered.
    void Confirm();
    void AcceptAddressPointHouse(int32_t aEntry);
    void AcceptStreetNumber(const THouseNumber& aNumber);
    void OfferProposal(const Tdes& aProposal);
    void Finish();

    TParamsAddressPicker* iRecord = nullptr;  // the opener's
    TParamsGenericInputGadget iEntry;
    CSimpleArray<THouseNumber> iMatches{16};
    std::vector<THouseEntry> iEntries;        // the address point's houses
    std::unique_ptr<CNameFinder> iHouses;     // the search that found them
    int32_t iChosenRow = -1;
    int32_t iListView = 0;
    int32_t iNotFound[2] = {0, 0};
    CHouseNumberKeyboard* iKeyboard = nullptr;  // owned
    Tbuf<64> iRowText;
};
