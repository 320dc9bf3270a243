// The search behind the address screens: one object that the city, street,
// crossing and house-number lists share, kept in the address picker's
// record. It holds the level the user is at (its state), the city and
// street chosen so far, what was typed at each level, and runs the name
// finder in slices of the scheduler; its rows are the finder's results, or
// the recent addresses of the level while little has been typed.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"
#include "search/NameFinder.h"

class CData;
class CRecentAddresses;

enum EAddressSearchState : int32_t {
    EAddressCities = 0,
    EAddressCityCentres = 1,  // cities in their own right, for a city centre
    EAddressStreets = 2,
    EAddressCrossings = 3,
    EAddressHouseNumbers = 4,
    EAddressStateCount = 5,
};

// What a row shows, for its icon.
enum EAddressRowKind : int32_t {
    EAddressRowNone = 0,
    // 4 to 12: a city of that place type (4 the largest)
    EAddressRowStreet = 13,
    EAddressRowCrossing = 14,
    EAddressRowHouse = 15,
    EAddressRowCityCentre = 16,
    EAddressRowRecent = 17,
};

// A slice of a search: the scheduler runs one step per pass.
constexpr int32_t KAddressSearchSliceMs = 100;

class CAddressSearchSource {
public:
    CAddressSearchSource() = default;
    ~CAddressSearchSource();
    CAddressSearchSource(const CAddressSearchSource&) = delete;
    CAddressSearchSource& operator=(const CAddressSearchSource&) = delete;

    // The open map and the recent addresses the rows offer and choices go to.
    void Bind(CData* aMap, CRecentAddresses* aRecent);
    // Clears the results; with aReleaseFinder the name finder goes too.
    void Reset(int32_t aReleaseFinder);

    void SetState(int32_t aState);
    int32_t State() const { return iState; }
    // Selects the city of the location (city 0 when it names none): 0, or
    // -9000 when the map cannot be read.
    int32_t SelectCity(const TLocation& aLocation);
    int32_t City() const { return iCity; }
    // The street (or crossing) the crossing and house-number levels work on.
    void SelectStreet(const TLocation& aStreet);
    // The chosen city's own row at the top of the unfiltered street list.
    void SetCityCentreRow(int32_t aOn, const TLocation& aCity);

    // ---- searching
    // Starts the search of the state with the typed text (kept for the
    // state): 0, or a negative code when it cannot run.
    int32_t StartSearch(const Tdes& aText);
    // One slice: nonzero when the search has finished.
    int32_t SearchStep();
    void CancelSearch();
    bool IsSearching() const;
    const Tdes& KeptText(int32_t aState) const;

    // ---- rows
    int32_t ResultCount() const;
    // The row to show first: the default city, or the street guess.
    int32_t FirstResultIndex() const;
    int32_t ItemText(int32_t aRow, Tdes& aOut);
    EAddressRowKind ItemKind(int32_t aRow) const;
    TPoint RowPoint(int32_t aRow) const;
    int32_t RowNodeKind(int32_t aRow) const { return int32_t(ItemKind(aRow)); }
    int32_t RowHasHouseNumbers(int32_t aRow);
    bool IsWholeAreaRow(int32_t aRow) const;
    // The row of the street the user most likely wants, the first whose
    // name is not before aGuess in the unfiltered list; -1 when none.
    int32_t ProposedFirstStreetRow(const Tdes& aGuess);
    // The row as a location: 1 on success, 0 when it cannot be had. With
    // aCheck the location must lie on the map; with aRecord it goes into the
    // recent addresses. In the house-number state aRow is the house number
    // itself, placed on the chosen street.
    int32_t GetLocation(int32_t aRow, TLocation& aOut, int32_t aCheck, int32_t aRecord);
    // The lowest and highest house numbers of a street row and its location:
    // 1 when resolved.
    int32_t AddressPointRange(int32_t aRow, const Tdes& aText, TLocation& aOut, int32_t& aLowest, int32_t& aHighest);

    // ---- recent entries per state
    // Whether the rows are the recent entries (the screens set it while the
    // text is short), and whether there are any.
    void SetShowRecent(int32_t aState, int32_t aOn);
    int32_t ShowRecent(int32_t aState) const;
    int32_t RecentEntriesExist(int32_t aState);
    int32_t ResultCountAt(int32_t aState) const { return aState >= 0 && aState < EAddressStateCount ? iCounts[aState] : 0; }

    CNameFinder* Finder() { return iFinder; }

private:
    bool RecentRows() const;
    int32_t FinderRow(int32_t aRow) const;
    void CollectRecent();
    bool RecentFits(const TLocation& aLocation) const;

    CData* iMap = nullptr;
    CRecentAddresses* iRecent = nullptr;
    CNameFinder* iFinder = nullptr;
    int32_t iState = EAddressCities;
    int32_t iCity = -1;
    TLocation iCityLocation;
    TLocation iStreet;
    bool iCityCentreRow = false;
    TLocation iCityCentre;
    Tbuf<256> iTexts[EAddressStateCount];
    int32_t iShowRecent[EAddressStateCount] = {};
    int32_t iCounts[EAddressStateCount] = {};
    int32_t iRecentRows[48] = {};
    int32_t iRecentCount = 0;
};
