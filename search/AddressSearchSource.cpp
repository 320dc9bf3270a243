/*
 * Feeds one list of rows to the address levels from two sources: the name finder's results, or the
 * recent addresses that fit the level. StartSearch keeps the typed text, collects the recent rows
 * and starts the finder for iState; SearchStep then advances it in time slices. The row methods
 * ask RecentRows first and otherwise map the row through FinderRow, which makes room for the
 * city-centre row. Bind must come before a search, SelectCity before a street search, and
 * SelectStreet before a crossing or house-number search.
 */
#include "search/AddressSearchSource.h"

#include <chrono>

#include "DataCore/Database/Data.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Collation.h"
#include "search/LocationLists.h"
#include "search/NameKey.h"

// The finder is created in StartSearch and owned here.
CAddressSearchSource::~CAddressSearchSource() { delete iFinder; }

void CAddressSearchSource::Bind(CData* aMap, CRecentAddresses* aRecent) {
    // The finder was built on the old map pointer, so it is dropped before iMap changes. Binding
    // the same map again keeps the finder and its results.
    if (aMap != iMap) Reset(1);
    iMap = aMap;
    iRecent = aRecent;
}

void CAddressSearchSource::Reset(int32_t aReleaseFinder) {
    if (iFinder) iFinder->CancelSearch();
    if (aReleaseFinder) {
        delete iFinder;
        iFinder = nullptr;
    }
    for (int32_t& count : iCounts) count = 0;
    iRecentCount = 0;
}

// An out-of-range state is ignored. The recent rows still belong to the previous level until
// StartSearch collects them again.
void CAddressSearchSource::SetState(int32_t aState) {
    if (aState < 0 || aState >= EAddressStateCount) return;
    if (iFinder) iFinder->CancelSearch();
    iState = aState;
}

int32_t CAddressSearchSource::SelectCity(const TLocation& aLocation) {
    // A location without a city, such as one with iCityId -1, selects city 0.
    iCity = aLocation.iCityId >= 0 ? aLocation.iCityId : 0;
    iCityLocation = aLocation;
    if (!iMap || !iMap->IsOpen()) return 0;
    int32_t record[ECityWords];
    // The record is read just to learn whether the city exists; its words are not used. Code -1
    // falls back to city 0, another nonzero code is reported as a map error.
    const int32_t read = iMap->CityTable().ReadCity(iCity, record);
    if (read == -1) iCity = 0;
    else if (read != 0) return KErrMapRead;
    return 0;
}

void CAddressSearchSource::SelectStreet(const TLocation& aStreet) { iStreet = aStreet; }

void CAddressSearchSource::SetCityCentreRow(int32_t aOn, const TLocation& aCity) {
    iCityCentreRow = aOn != 0;
    iCityCentre = aCity;
}

int32_t CAddressSearchSource::StartSearch(const Tdes& aText) {
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    // Made on first use, since Reset may have released it.
    if (!iFinder) iFinder = new CNameFinder(iMap);
    iTexts[iState] = aText;
    // A longer text is cut to 255, so KeptText returns what was really searched for.
    if (iTexts[iState].Length() > 255) iTexts[iState].SetLength(255);
    // The level counts zero results until SearchStep sees the search finish.
    iCounts[iState] = 0;
    // Collected before the finder starts, so the recent rows are there even when the start below
    // returns an error.
    CollectRecent();
    switch (iState) {
        case EAddressCities: return iFinder->StartCitySearch(iTexts[iState], 0);
        case EAddressCityCentres: return iFinder->StartCitySearch(iTexts[iState], KFindCitiesOnly);
        case EAddressStreets: return iFinder->StartStreetSearch(iTexts[iState], iCity);
        case EAddressCrossings: return iFinder->StartCrossingSearch(iStreet, iTexts[iState]);
        case EAddressHouseNumbers: return iFinder->StartHouseNumberSearch(iStreet, iTexts[iState]);
        default: return KErrNotFound;
    }
}

int32_t CAddressSearchSource::SearchStep() {
    // Without a finder there is nothing to wait for, so the answer is "finished" and a caller's
    // loop ends.
    if (!iFinder) return 1;
    const auto start = std::chrono::steady_clock::now();
    int32_t done = 0;
    while (!done) {
        done = iFinder->Step();
        // The clock is read after the step, so every slice makes progress, and it may overrun by
        // the length of its last step.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(KAddressSearchSliceMs)) break;
    }
    // Stored on completion alone, and taken from ResultCount, so it includes the city-centre row
    // or is the recent count when those rows show.
    if (done) iCounts[iState] = ResultCount();
    return done;
}

void CAddressSearchSource::CancelSearch() {
    if (iFinder) iFinder->CancelSearch();
}

bool CAddressSearchSource::IsSearching() const { return iFinder && iFinder->IsSearching(); }

const Tdes& CAddressSearchSource::KeptText(int32_t aState) const {
    // Static, because a reference to it is returned for an out-of-range state.
    static const Tbuf<256> empty;
    return aState >= 0 && aState < EAddressStateCount ? iTexts[aState] : empty;
}

// ---- recent entries

void CAddressSearchSource::SetShowRecent(int32_t aState, int32_t aOn) {
    if (aState >= 0 && aState < EAddressStateCount) iShowRecent[aState] = aOn != 0;
}

int32_t CAddressSearchSource::ShowRecent(int32_t aState) const {
    return aState >= 0 && aState < EAddressStateCount ? iShowRecent[aState] : 0;
}

// Reads iState, so the answer is for the current level. House numbers have no recent rows.
bool CAddressSearchSource::RecentFits(const TLocation& aLocation) const {
    switch (iState) {
        case EAddressCities:
        case EAddressCityCentres: return aLocation.iCityId >= 0;
        // The streets and crossings stored for the chosen city.
        case EAddressStreets:
            // A name containing " - " is a crossing: "Mill Lane - High Street" is left out here
            // and accepted at the crossing level.
            return aLocation.iKind == ELocationStreet && aLocation.iCityId == iCity &&
                   aLocation.iName.FindCodePoints(Tptr(" - ")) < 0;
        case EAddressCrossings:
            return aLocation.iKind == ELocationStreet && aLocation.iCityId == iCity &&
                   aLocation.iName.FindCodePoints(Tptr(" - ")) >= 0;
        default: return false;
    }
}

void CAddressSearchSource::CollectRecent() {
    iRecentCount = 0;
    if (!iRecent) return;
    const int32_t count = iRecent->Count();
    // 48 is the size of iRecentRows; further entries are ignored.
    for (int32_t i = 0; i < count && iRecentCount < 48; ++i) {
        const TLocation* entry = iRecent->Get(i);
        if (!entry || !RecentFits(*entry)) continue;
        // One row per city among the recent cities.
        bool seen = false;
        // At the city levels the first entry of a city wins: entries of cities 7, 3 and 7 give
        // rows for the first two.
        for (int32_t j = 0; j < iRecentCount && (iState == EAddressCities || iState == EAddressCityCentres); ++j)
            seen = seen || iRecent->Get(iRecentRows[j])->iCityId == entry->iCityId;
        // A row is a position in the recent list, not a copy, so it holds as long as that list
        // stays as it was.
        if (!seen) iRecentRows[iRecentCount++] = i;
    }
}

// RecentFits looks at iState, so the asked state is put in place for one collection. The second
// collection, after iState is restored, brings back the rows of the current level.
int32_t CAddressSearchSource::RecentEntriesExist(int32_t aState) {
    const int32_t state = iState;
    iState = aState;
    CollectRecent();
    iState = state;
    const int32_t exist = iRecentCount > 0;
    CollectRecent();
    return exist;
}

// With the switch on but no fitting entry, the rows fall back to the finder's.
bool CAddressSearchSource::RecentRows() const { return iShowRecent[iState] && iRecentCount > 0; }

// ---- rows

int32_t CAddressSearchSource::FinderRow(int32_t aRow) const {
    // The city-centre row stands before the unfiltered streets.
    const bool centre = iState == EAddressStreets && iCityCentreRow && iTexts[iState].Length() == 0;
    // With the centre row on, row 0 becomes -1, meaning the centre row itself, and row 1 becomes
    // finder row 0. Typing any text removes the shift.
    return centre ? aRow - 1 : aRow;
}

int32_t CAddressSearchSource::ResultCount() const {
    if (RecentRows()) return iRecentCount;
    const int32_t found = iFinder ? iFinder->ResultCount() : 0;
    // Five streets found with the centre row on give six rows. The centre row counts even before a
    // finder exists.
    return found + (FinderRow(0) < 0 ? 1 : 0);
}

int32_t CAddressSearchSource::FirstResultIndex() const {
    if (RecentRows() || !iFinder) return 0;
    // A negative default index becomes row 0. The other levels start at row 0 too; a street guess
    // comes from ProposedFirstStreetRow.
    if (iState == EAddressCities || iState == EAddressCityCentres) return std::max(0, iFinder->DefaultResultIndex());
    return 0;
}

EAddressRowKind CAddressSearchSource::ItemKind(int32_t aRow) const {
    if (aRow < 0 || aRow >= ResultCount()) return EAddressRowNone;
    if (RecentRows()) return EAddressRowRecent;
    const int32_t row = FinderRow(aRow);
    if (row < 0) return EAddressRowCityCentre;
    switch (iFinder->ResultKind(row)) {
        case ENameResultCity: {
            const int32_t type = iMap->CityTable().ReadCityType(iFinder->ResultCity(row));
            // The place types 4 to 12 are the row kinds themselves. Anything else, such as 3 or a
            // negative code, is shown as 12.
            return EAddressRowKind(type >= 4 && type <= 12 ? type : 12);
        }
        case ENameResultStreet: return EAddressRowStreet;
        case ENameResultCrossing: return EAddressRowCrossing;
        case ENameResultHouse: return EAddressRowHouse;
    }
    return EAddressRowNone;
}

int32_t CAddressSearchSource::ItemText(int32_t aRow, Tdes& aOut) {
    aOut.SetLength(0);
    if (aRow < 0 || aRow >= ResultCount()) return KErrNotFound;
    if (RecentRows()) {
        const TLocation* entry = iRecent->Get(iRecentRows[aRow]);
        if (!entry) return KErrNotFound;
        // City levels show the city of the entry, which may itself be a street; the others show
        // its own name.
        aOut = (iState == EAddressCities || iState == EAddressCityCentres) ? entry->iCity : entry->iName;
        return 0;
    }
    const int32_t row = FinderRow(aRow);
    if (row < 0) {
        aOut = iCityCentre.iName;
        return 0;
    }
    return iFinder->ResultName(row, aOut);
}

TPoint CAddressSearchSource::RowPoint(int32_t aRow) const {
    if (aRow < 0 || aRow >= ResultCount()) return TPoint();
    if (RecentRows()) {
        const TLocation* entry = iRecent->Get(iRecentRows[aRow]);
        return entry ? entry->iPoint : TPoint();
    }
    const int32_t row = FinderRow(aRow);
    return row < 0 ? iCityCentre.iPoint : iFinder->ResultPoint(row);
}

int32_t CAddressSearchSource::RowHasHouseNumbers(int32_t aRow) {
    if (aRow < 0 || aRow >= ResultCount() || RecentRows()) return 0;
    const int32_t row = FinderRow(aRow);
    // The centre row has no finder row behind it and so answers 0, as recent rows do above.
    return row >= 0 ? iFinder->ResultHasHouseNumbers(row) : 0;
}

bool CAddressSearchSource::IsWholeAreaRow(int32_t aRow) const {
    return aRow >= 0 && aRow < ResultCount() && !RecentRows() && FinderRow(aRow) < 0;
}

// Both names are compared as search keys, and the first hit is the right one because the list is
// taken to be in key order. With the centre row, Abbey, Main and Oak as rows 0 to 3, the guess
// "Main" gives row 2.
int32_t CAddressSearchSource::ProposedFirstStreetRow(const Tdes& aGuess) {
    if (iState != EAddressStreets || RecentRows() || !iFinder) return -1;
    const std::string guess = namekey::FromText(aGuess);
    if (guess.empty()) return -1;
    const int32_t count = ResultCount();
    for (int32_t row = 0; row < count; ++row) {
        if (FinderRow(row) < 0) continue;
        Tbuf<256> name;
        iFinder->ResultName(FinderRow(row), name);
        if (namekey::FromText(name) >= guess) return row;
    }
    return -1;
}

// On 0 aOut may already have been written, so it counts only after a return of 1.
int32_t CAddressSearchSource::GetLocation(int32_t aRow, TLocation& aOut, int32_t aCheck, int32_t aRecord) {
    if (!iMap || !iMap->IsOpen()) return 0;
    if (iState == EAddressHouseNumbers) {
        // The house number itself, on the chosen street.
        CNameFinder finder(iMap);
        Tbuf<16> number;
        number.Num(aRow);
        // Needs the street set by SelectStreet.
        if (finder.StartHouseNumberSearch(iStreet, number) != 0) return 0;
        finder.Finish();
        // The exact number first, else a lettered one of that value ("12a").
        for (int32_t i = 0; i < finder.ResultCount(); ++i) {
            TLocation house;
            if (finder.GetResult(i, house, 1) != 0) continue;
            // Compares by numeric value and skips results of another number; the first match in
            // the finder's order is taken.
            if (house.iHouseNumber.ParseNumber() != aRow) continue;
            aOut = house;
            if (aRecord && iRecent) iRecent->Add(aOut);
            return 1;
        }
        return 0;
    }
    if (aRow < 0 || aRow >= ResultCount()) return 0;
    if (RecentRows()) {
        const TLocation* entry = iRecent->Get(iRecentRows[aRow]);
        if (!entry) return 0;
        aOut = *entry;
        if (iState == EAddressCities || iState == EAddressCityCentres) {
            // The recent entry may be a street or house in the city, so its location is replaced
            // by that of the city itself.
            CNameFinder finder(iMap);
            if (finder.CityLocation(entry->iCityId, aOut) != 0) return 0;
        }
    } else if (FinderRow(aRow) < 0) {
        aOut = iCityCentre;
    } else if (iFinder->GetResult(FinderRow(aRow), aOut, 1) != 0) {
        return 0;
    }
    if (aCheck && aOut.IsValidOnMap(*iMap) != 1) return 0;
    // Recorded last, so a row that failed to resolve or the map check never enters the recent
    // addresses.
    if (aRecord && iRecent) iRecent->Add(aOut);
    return 1;
}

int32_t CAddressSearchSource::AddressPointRange(int32_t aRow, const Tdes& aText, TLocation& aOut, int32_t& aLowest,
                                                int32_t& aHighest) {
    // Both stay -1 when the row is refused before a range is read.
    aLowest = aHighest = -1;
    const int32_t state = iState;
    if (state != EAddressStreets && state != EAddressCrossings) return 0;
    // Neither checked nor recorded: asking for a range must not add to the recent addresses.
    if (!GetLocation(aRow, aOut, 0, 0)) return 0;
    CNameFinder finder(iMap);
    if (finder.HouseNumberRange(aOut, aLowest, aHighest) != 1) return 0;
    // A street with houses of its own carries them as its address points.
    TLocation points;
    if (finder.AddressPointLocation(aOut, points) == 1) aOut = points;
    // A typed number within the range: the location goes to that house.
    const int32_t wanted = aText.Length() > 0 ? aText.ToInt() : -1;
    // With a range of 1 to 40, "12" goes on to look for house 12, while "55" keeps the street.
    // Failing to find the house still returns 1 with the street in aOut.
    if (wanted >= aLowest && wanted <= aHighest && finder.StartHouseNumberSearch(aOut, aText) == 0) {
        finder.Finish();
        for (int32_t i = 0; i < finder.ResultCount(); ++i)
            if (finder.ResultMatchCode(i) == KMatchExact) {
                TLocation house;
                if (finder.GetResult(i, house, 1) == 0) aOut = house;
                break;
            }
    }
    return 1;
}
