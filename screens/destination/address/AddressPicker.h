// The record that the address picker and the address screens (the city,
// street, crossing and house-number lists, gadgets 36 to 39) share: what the
// opener asked for, the chosen location and the flags each screen leaves,
// the address search with one kept text per level, and the predictive
// keyboard the record owns. Beside it, the two links through which the
// screens hand the record's search to the list browser's background finder
// and the map's smart name index to the predictive keyboard.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "search/AddressSearchSource.h"
#include "ui/generic/ListSearch.h"
#include "ui/keyboards/HandwriteKeyboards.h"

class CSmartIndex;
class CSmartKeyboard;

// What the opener wants of the address screens.
enum EAddressKind : int32_t {
    EAddressStreetAndNumber = 0,
    EAddressCityCentre = 1,
    EAddressCrossing = 2,
    EAddressKind3 = 3,  // passed through for the selector's own use
    EAddressPostcode = 4,
    EAddressPoiCity = 5,
    EAddressStreetOnly = 6,
};

// The house numbers of a chosen street: none; one number (a single house,
// or houses all written alike), asked for as a number; or several (a range
// whose ends differ, or one value written apart as "4" and "4bis"), for
// which the house-number input with its list is used.
constexpr int32_t KHouseNumbersNone = 0;
constexpr int32_t KHouseNumbersOne = 1;
constexpr int32_t KHouseNumbersRange = 2;

// The search source as the list browser's background finder drives it.
class TAddressFinderLink final : public MListSearchSource {
public:
    explicit TAddressFinderLink(CAddressSearchSource& aSource) : iSource(aSource) {}
    void BeginSearch(const Tdes& aText) override { iSource.StartSearch(aText); }
    int32_t SearchStep() override { return iSource.SearchStep(); }
    int32_t ResultCount() override { return iSource.ResultCount(); }
    int32_t FirstResultIndex() override { return iSource.FirstResultIndex(); }
    void CancelSearch() override { iSource.CancelSearch(); }
    int32_t Level() override { return iSource.State(); }
    int32_t LevelResultCount(int32_t aLevel) override { return iSource.ResultCountAt(aLevel); }

private:
    CAddressSearchSource& iSource;
};

// The map's smart name index as the predictive keyboard types against it:
// layer 0 the cities, layer 1 the streets of the city it was told.
class TSmartIndexLink : public MSmartNameIndex {
public:
    explicit TSmartIndexLink(CSmartIndex& aIndex) : iIndex(aIndex) {}
    void SetLayer(int32_t aLayer) { iLayer = aLayer; }
    int32_t Layer() const { return iLayer; }
    // The city whose streets the street layer offers (-1 every city).
    void SetCity(int32_t aCity);

    int32_t Reset() override;
    void SetWholeCharacters(int32_t aOn) override;
    int32_t HasMatchState() override;
    void SetMatched(int32_t aOn) override;
    int32_t IsMatched() override;
    int32_t CanContinue(uint32_t aCodePoint) override;
    int32_t Match(const std::vector<uint16_t>& aTyped, int32_t aWhole) override;
    void NextCharacters(uint32_t aCodePoint, std::vector<uint32_t>& aOut) override;

private:
    CSmartIndex& iIndex;
    int32_t iLayer = 0;
};

class TParamsAddressPicker {
public:
    TParamsAddressPicker();
    ~TParamsAddressPicker();
    TParamsAddressPicker(const TParamsAddressPicker&) = delete;
    TParamsAddressPicker& operator=(const TParamsAddressPicker&) = delete;

    // The caption, the code-resolved and crossing-offer flags and the
    // search: with aKeep the search keeps its name finder and the texts
    // typed at its levels, else both go; the predictive keyboard goes. The
    // outcome of a run (the flags, the location) stays for the opener.
    void Reset(int32_t aKeep);
    // The outcome emptied: every out flag, the house numbers, the locations.
    void ClearOutcome();

    // ---- the predictive keyboard the record owns
    // Made on the smart index on first use (never without one); null when
    // it cannot be made.
    CSmartKeyboard* EnsureSmartKeyboard(CSmartIndex& aIndex);
    void DeleteSmartKeyboard();
    CSmartKeyboard* SmartKeyboard() const { return iSmartKeyboard; }
    TSmartIndexLink* SmartLink() const { return iSmartLink; }
    // Tells the keyboard the chosen city (its street layer then offers
    // that city's streets).
    void TellSmartKeyboardCity(int32_t aCity);

    int32_t iTitle = -1;                 // the caption kind of every address screen
    int32_t iKind = EAddressStreetAndNumber;
    int32_t iCountryChanged = 0;         // out: the map or country changed in the chooser
    int32_t iResult = 0;                 // the picker's result: 1 a location was picked
    int32_t iDone = 0;                   // out: a city (or a postcode) was chosen
    int32_t iStreetChosen = 0;
    int32_t iCrossingChosen = 0;
    int32_t iHouseNumberChosen = 0;
    int32_t iCodeResolved = 0;           // an Irish location code was resolved
    int32_t iHouseNumberCount = KHouseNumbersNone;
    int32_t iLowest = 0;
    int32_t iHighest = 0;
    TLocation iLocation;                 // the city, street, crossing, house or postcode point
    int32_t iCrossingOffer = 1;          // the house-number input offers a crossing
    CAddressSearchSource iSource;
    // What was typed at each level of the search, shown again when the
    // level's screen comes back.
    Tbuf<256> iKeptTexts[EAddressStateCount];
    TLocation iSecondLocation;
    // Beside the shared fields, what the picker itself keeps.
    int32_t iCityChosen = 0;
    int32_t iNumberGiven = 0;            // a house number was typed in the number entry
    int32_t iPositionAllowed = 0;        // a plain map position may be the result

private:
    CSmartKeyboard* iSmartKeyboard = nullptr;  // owned
    TSmartIndexLink* iSmartLink = nullptr;     // owned, the keyboard's index
};
