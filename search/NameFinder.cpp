/*
 * Finds cities, streets, crossings and house numbers from typed text, and turns a map point back
 * into an address. A Start call sets the prefix in key form and the range or list to work through;
 * Step then does one slice per call and sorts the rows once the range is used up. GetResult turns
 * a row into a location. Street locations carry their index street in iPacked, which is how a
 * crossing or house search picks up from an earlier street result. Searches share iResults,
 * iPrefix and iFound, so a finder runs one search at a time.
 */
#include "search/NameFinder.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <cmath>
#include <utility>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/NameMatching.h"
#include "DataCore/Database/names/Names.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/streets/Streets.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"
#include "DataCore/Database/streets/PointAddress.h"
#include "search/AddressIndex.h"
#include "search/SmartIndex.h"
#include "search/NameKey.h"

namespace {

// Each text is cut to its own significant length, worked out with the same mode, language and
// section, and the two heads are compared with folding. Two names that differ after their
// significant part therefore count as the same.
bool SameName(const Tdes& aA, const Tdes& aB, int32_t aMode, int32_t aLanguage, const CData* aMap,
              const TCountrySection* aSection) {
    Tptr a, b;
    aA.Left(a, SignificantNameLength(aMode, aA, aLanguage, aMap, aSection));
    aB.Left(b, SignificantNameLength(aMode, aB, aLanguage, aMap, aSection));
    return EqualsFolded(a, b) != 0;
}

// Metres between two map points (1/100,000 degree).
double Metres(const TPoint& aA, const TPoint& aB) {
    // A degree of longitude shrinks with the cosine of the latitude, taken here from aA alone. At
    // 60 degrees north (y = 6000000), 100 units of x are about 55.7 m while 100 units of y are
    // 111.3 m.
    const double scale = std::cos(double(aA.y) / 100000.0 * M_PI / 180.0);
    return std::hypot((aB.x - aA.x) * 1.11319 * scale, (aB.y - aA.y) * 1.11319);
}

// Works on a flat plane scaled at the latitude of aP, which holds for the short distances between
// a point and a road line. The point is projected on the segment and the distance to that foot is
// returned.
double MetresToSegment(const TPoint& aP, const TPoint& aA, const TPoint& aB) {
    const double scale = std::cos(double(aP.y) / 100000.0 * M_PI / 180.0) * 1.11319;
    const double ax = aA.x * scale, ay = aA.y * 1.11319, bx = aB.x * scale, by = aB.y * 1.11319;
    const double px = aP.x * scale, py = aP.y * 1.11319;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // t is the foot's place along the segment, clamped so that a foot beyond an end falls back to
    // that end: on a segment from x = 0 to 100, a point at x = 150 gives 1.5, clamped to 1, so 50
    // units remain. A segment of zero length would divide by zero, so it takes t = 0 and measures
    // to aA.
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The house-number text's leading run of digits as typed: a prefix of
// "12a" is "1", "12" and "12a".
bool HousePrefixMatches(std::string_view aNumber, const std::string& aPrefix) {
    // The number is brought into key form here but the prefix is not, so the caller must pass one
    // already in that form, as iPrefix is.
    return namekey::StartsWith(namekey::FromUtf8(std::string(aNumber)), aPrefix);
}

// Limits the lines read per street where nodes are gathered or the nearest line is sought; further
// lines of a longer street are ignored there. StreetOfLine and the touch test in
// AddConnectedStreets read the whole street.
constexpr int32_t KMaxStreetLinesLooked = 4096;

}  // namespace

// The map is borrowed: TNameFinderPlaces passes the address of its caller's object. It must
// outlive the finder. A null map is accepted here, and the searches then answer with an error or
// nothing found.
CNameFinder::CNameFinder(CData* aMap) : iMap(aMap) {}

// Defined in the source file because destroying the owned CSmartIndex needs its complete type,
// which the includes above provide.
CNameFinder::~CNameFinder() = default;

// Built on first use and kept for the life of the finder, which owns it. Without a map the object
// is still returned, but no folder is set on it.
CSmartIndex& CNameFinder::SmartIndex() {
    if (!iSmartIndex) {
        iSmartIndex = std::make_unique<CSmartIndex>();
        if (iMap) iSmartIndex->SetFolder(iMap->MapFolder());
    }
    return *iSmartIndex;
}

// Collects the houses of the location's streets into one CPointAddress record and gives it to
// aOut. Returns 1 when made, 0 when the street or its houses are not found, and KErrNoMemory when
// an entry cannot be added. aOut is written only on success.
int32_t CNameFinder::AddressPointLocation(const TLocation& aStreet, TLocation& aOut) {
    std::vector<int32_t> streets;
    if (StreetsOfLocation(aStreet, streets) != 0) return 0;
    // Not null here: StreetsOfLocation has already failed if there is no index.
    const CAddressIndex* index = Index();
    std::vector<TPointAddressEntry> entries;
    for (int32_t s : streets) {
        const TIndexStreet street = index->Street(s);
        for (int32_t h = 0; h < street.iHouseCount; ++h) {
            const TIndexHouse house = index->House(street.iFirstHouse + h);
            TPointAddressEntry entry;
            entry.iPoint = TPoint(house.iX, house.iY);
            entry.iValue = house.iValue;
            entries.push_back(entry);
        }
    }
    if (entries.empty()) return 0;
    // The stable sort keeps houses of equal value in the order in which the index lists them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TPointAddressEntry& a, const TPointAddressEntry& b) { return a.iValue < b.iValue; });
    auto* record = new CPointAddress;
    if (!record) return KErrNoMemory;
    record->iText1 = aStreet.iName;
    record->iText2 = aStreet.iCity;
    record->iValue = int32_t(entries.size());
    record->iPoint = aStreet.iEntered;
    record->ResetList();
    for (const TPointAddressEntry& entry : entries)
        if (record->AddEntry(entry) != 0) {
            delete record;
            return KErrNoMemory;
        }
    // The whole copy has to come first, since it would otherwise overwrite the kind and the record
    // set below.
    aOut = aStreet;
    aOut.iKind = ELocationAddressPoint;
    aOut.SetAddressPoint(record);
    return 1;
}

// The load is tried once. A failed load leaves iIndex null and is not repeated, so callers must
// check for null. While the map is not open nothing is marked as asked, and a call after it opens
// still loads the index.
const CAddressIndex* CNameFinder::Index() {
    if (!iIndexAsked && iMap && iMap->IsOpen()) {
        iIndexAsked = true;
        iIndex = AddressIndexOf(iMap->MapFolder(), iMap->CityTable().CityCount());
    }
    return iIndex.get();
}

// ---- searches

void CNameFinder::CancelSearch() {
    // Rows found so far stay in iResults, unsorted, until the next Start call clears them. A later
    // Step returns 1 at once.
    iSearching = false;
    iSearch = ENone;
}

int32_t CNameFinder::StartCitySearch(const Tdes& aText, int32_t aFlags) {
    CancelSearch();
    // iRowOf and iStreetRows hold positions in iResults, so the three are emptied together.
    iResults.clear();
    iRowOf.clear();
    iStreetRows.clear();
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    iPrefix = namekey::FromText(aText);
    iFlags = aFlags;
    iSearching = true;
    if (const CAddressIndex* index = Index()) {
        iSearch = ECities;
        // The city keys are in sorted order, so the matches form one run that starts at this
        // position. StepCities finds its end by the first key without the prefix.
        iKeyPos = index->LowerCityKey(iPrefix);
        iKeyEnd = index->CityKeyCount();
    } else {
        iSearch = ECityTable;
        // In this mode iKeyPos counts city numbers of the table, not key positions, and each city
        // has to be looked at because the table is not ordered by name.
        iKeyPos = 0;
        iKeyEnd = iMap->CityTable().CityCount();
    }
    return 0;
}

// Streets are found through the address index alone, so without one the search is refused. A
// negative aCity searches the streets of every city; otherwise the city and the places below it in
// the parent chain are taken.
int32_t CNameFinder::StartStreetSearch(const Tdes& aText, int32_t aCity, int32_t aFlags, int32_t) {
    CancelSearch();
    iResults.clear();
    iRowOf.clear();
    iStreetRows.clear();
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    const CAddressIndex* index = Index();
    if (!index) return KErrNotFound;
    if (aCity >= index->CityCount()) return KErrNotFound;
    iPrefix = namekey::FromText(aText);
    iFlags = aFlags;
    // Must be set before the loop below, because CityInScope compares against it.
    iCityScope = aCity;
    iScopeCities.clear();
    for (int32_t c = 0; c < index->CityCount(); ++c)
        if (aCity < 0 || CityInScope(c)) iScopeCities.push_back(c);
    iScopePos = 0;
    // An empty range makes the first StepStreets call fetch the keys of the first city in scope.
    iKeyPos = iKeyEnd = 0;
    iSearch = EStreets;
    iSearching = true;
    return 0;
}

// Reads the parent of each city into memory once, so that walking up the chain needs no further
// table reads. A vector of the table's size counts as already read. A city that cannot be read
// keeps -1 and so stands as a top place.
void CNameFinder::ReadParents() {
    CCityTable& table = iMap->CityTable();
    const int32_t count = table.CityCount();
    if (int32_t(iParents.size()) == count) return;
    iParents.assign(size_t(count), -1);
    for (int32_t c = 0; c < count; ++c) {
        int32_t record[ECityWords];
        if (table.ReadCity(c, record) == 0) iParents[size_t(c)] = record[ECityParent];
    }
}

// Follows the parents up to the topmost place and remembers the answer per city. With 7 under 3
// and 3 under nothing, RootOf(7) is 3 and RootOf(3) is 3. A number outside the table is returned
// unchanged.
int32_t CNameFinder::RootOf(int32_t aCity) {
    ReadParents();
    const int32_t count = int32_t(iParents.size());
    if (aCity < 0 || aCity >= count) return aCity;
    // -2 stands for "not worked out yet"; a stored root is a valid city number, so the two cannot
    // be confused.
    if (iRoots.size() != iParents.size()) iRoots.assign(iParents.size(), -2);
    int32_t& known = iRoots[size_t(aCity)];
    if (known != -2) return known;
    int32_t root = aCity;
    // The step limit ends the walk even if parents form a ring; the root is then whichever member
    // the walk stopped at.
    for (int32_t c = aCity, steps = 0; c >= 0 && c < count && steps <= count; c = iParents[size_t(c)], ++steps)
        root = c;
    return known = root;
}

// True when the scope city is the city itself or lies above it in the parent chain. A negative
// scope takes in everything.
bool CNameFinder::CityInScope(int32_t aCity) {
    if (iCityScope < 0) return true;
    ReadParents();
    const int32_t count = int32_t(iParents.size());
    // A parent chain ends within as many steps as there are cities.
    for (int32_t c = aCity, steps = 0; c >= 0 && c < count && steps <= count; c = iParents[size_t(c)], ++steps)
        if (c == iCityScope) return true;
    return false;
}

// Ranks a key that the caller has already found to start with iPrefix; that is why equal sizes are
// enough to mean equal text. A higher code is a better match, and SortResults puts it first.
int32_t CNameFinder::MatchCode(std::string_view aKey, uint32_t aFlags) const {
    const bool whole = (aFlags & KIndexKeyWholeName) != 0;
    if (aKey.size() == iPrefix.size()) return whole ? KMatchExact : KMatchExactWord;
    // The share of the key that was typed, scaled to 15 bits: the prefix "ber" against "berlin"
    // gives 3 * 32767 / 6 = 16383. Shorter names thus rank above longer ones for the same prefix.
    // An empty key would divide by zero and counts as 0.
    const int32_t cover = aKey.empty() ? 0 : int32_t(int64_t(iPrefix.size()) * 0x7FFF / int64_t(aKey.size()));
    return (whole ? KMatchFromStart : 0) | std::min(cover, 0x7FFF);
}

// Once the list is full, further matches are dropped without an error and the search runs on.
// StepStreets does not use this, as it has its own rule for a full list.
void CNameFinder::AddMatch(TResult&& aResult) {
    if (int32_t(iResults.size()) >= KMaxNameResults) return;
    iResults.push_back(std::move(aResult));
}

// Gives the name as UTF-8. On failure aOut is left empty.
int32_t CNameFinder::CityName(int32_t aCity, std::string& aOut) {
    aOut.clear();
    int32_t record[ECityWords];
    if (iMap->CityTable().ReadCity(aCity, record) != 0) return KErrMapRead;
    Tbuf<256> name;
    if (iMap->GetCityNameInLanguage(record, aCity, name) < 0) return KErrMapRead;
    aOut = namekey::Utf8Of(name);
    return 0;
}

// A city for which the table finds no marked city stands for itself, so the result can be used as
// a city number without a check.
int32_t CNameFinder::TownOf(int32_t aCity) {
    const int32_t town = iMap->CityTable().FindMarkedCity(aCity);
    return town >= 0 ? town : aCity;
}

// Handles up to KNameSearchSlice keys and returns 1 once the range is used up, else 0. The
// position lives in iKeyPos, so the next call goes on where this one stopped.
int32_t CNameFinder::StepCities() {
    const CAddressIndex* index = Index();
    for (int32_t n = 0; n < KNameSearchSlice && iKeyPos < iKeyEnd; ++n, ++iKeyPos) {
        const TIndexCityKey key = index->CityKey(iKeyPos);
        // Keys are sorted, so the first one without the prefix proves that no later one has it.
        // Moving to the end makes this call report that it is done.
        if (!namekey::StartsWith(std::string(key.iKey), iPrefix)) {
            iKeyPos = iKeyEnd;
            break;
        }
        int32_t record[ECityWords];
        // A city that cannot be read is passed over; it does not end the search.
        if (iMap->CityTable().ReadCity(key.iCity, record) != 0) continue;
        if ((iFlags & KFindCitiesOnly) && !(record[ECityFlags] & KCityIsCity)) continue;
        const std::string keyText(key.iKey);
        // A key that equals the display name's own key is the whole name. One that starts at a
        // later word differs from it and is ranked as a word match.
        const int32_t match =
            MatchCode(keyText, keyText == namekey::FromUtf8(std::string(key.iDisplay)) ? KIndexKeyWholeName : 0);
        // A city's names and their words may all match: its best match counts.
        const std::string row = std::to_string(key.iCity);
        const auto seen = iRowOf.find(row);
        if (seen != iRowOf.end()) {
            TResult& kept = iResults[size_t(seen->second)];
            if (match > kept.iMatch) {
                kept.iMatch = match;
                kept.iName = std::string(key.iDisplay);
            }
            continue;
        }
        TResult result;
        result.iKind = ENameResultCity;
        result.iCity = key.iCity;
        result.iMatch = match;
        result.iPoint = TPoint(record[ECityX], record[ECityY]);
        result.iName = std::string(key.iDisplay);
        result.iKey = std::string(key.iKey);
        iRowOf.emplace(row, int32_t(iResults.size()));
        AddMatch(std::move(result));
    }
    return iKeyPos >= iKeyEnd ? 1 : 0;
}

// Used when there is no address index. A city costs a table read plus the read of each of its
// names, so the slice is a sixteenth of the usual one. The best of a city's names makes its row,
// which means each city adds at most one.
int32_t CNameFinder::StepCityTable() {
    CCityTable& table = iMap->CityTable();
    for (int32_t n = 0; n < KNameSearchSlice / 16 && iKeyPos < iKeyEnd; ++n, ++iKeyPos) {
        int32_t record[ECityWords];
        if (table.ReadCity(iKeyPos, record) != 0) continue;
        if ((iFlags & KFindCitiesOnly) && !(record[ECityFlags] & KCityIsCity)) continue;
        TNameID members[KMaxGroupMembers];
        int32_t count = 1;
        members[0].iName = record[ECityName];
        if (iMap->IsNameGroup(record[ECityName])) {
            // The minimum caps a long group at the size of the array yet lets a negative error
            // code through to the test below.
            count = std::min(iMap->ListNameGroup(record[ECityName], members, KMaxGroupMembers), KMaxGroupMembers);
            if (count < 0) return KErrMapRead;
        }
        int32_t best = -1;
        std::string bestName, bestKey;
        for (int32_t i = 0; i < count; ++i) {
            Tbuf<512> text;
            int32_t language = -1;
            if (iMap->GetStreetName(members[i].iName, text, ENameStyleStreet, &language) != 0) continue;
            const std::string key = namekey::FromText(text);
            // Each word of the name is tried as a starting point. With the key "new york" and the
            // prefix "york", the part from 4 equals the prefix and gives KMatchExactWord. The
            // start is limited to the key's size because substr throws beyond it, which matters
            // when the key is empty and a blank was split in its place.
            for (int32_t start : namekey::WordStarts(key.empty() ? std::string(" ") : key)) {
                const std::string part = key.substr(size_t(std::min<size_t>(size_t(start), key.size())));
                if (!namekey::StartsWith(part, iPrefix)) continue;
                const int32_t match = MatchCode(part, start == 0 ? KIndexKeyWholeName : 0);
                // The strict comparison keeps the earlier name of the group when two match equally
                // well.
                if (match > best) {
                    best = match;
                    bestName = namekey::Utf8Of(text);
                    bestKey = part;
                }
            }
        }
        if (best < 0) continue;
        TResult result;
        result.iKind = ENameResultCity;
        result.iCity = iKeyPos;
        result.iMatch = best;
        result.iPoint = TPoint(record[ECityX], record[ECityY]);
        result.iName = bestName;
        result.iKey = bestKey;
        AddMatch(std::move(result));
    }
    return iKeyPos >= iKeyEnd ? 1 : 0;
}

// Walks the cities in iScopeCities one after another, and within each the run of street keys that
// begin with the prefix. Returns 1 when the last city's run is over, 0 when the budget ran out
// first.
int32_t CNameFinder::StepStreets() {
    const CAddressIndex* index = Index();
    int32_t budget = KNameSearchSlice;
    while (budget > 0) {
        if (iKeyPos >= iKeyEnd) {
            if (iScopePos >= int32_t(iScopeCities.size())) return 1;
            int32_t first = 0, count = 0;
            index->CityStreetKeys(iScopeCities[size_t(iScopePos++)], first, count);
            iKeyPos = index->LowerStreetKey(first, count, iPrefix);
            iKeyEnd = first + count;
            // Moving to the next city is charged too; otherwise a scope with many cities and no
            // matching street would run through in a single call.
            --budget;
            continue;
        }
        const TIndexStreetKey key = index->StreetKey(iKeyPos++);
        --budget;
        // Ends this city's run, not the search: the next turn of the loop goes on to the next
        // city. An empty prefix passes this test, so it lists all streets in scope.
        if (key.iKey.size() < iPrefix.size() || key.iKey.compare(0, iPrefix.size(), iPrefix) != 0) {
            iKeyPos = iKeyEnd;
            continue;
        }
        const TIndexStreet street = index->Street(key.iStreet);
        const int32_t match = MatchCode(key.iKey, key.iFlags);
        // Streets of one name are one row within a city and its districts
        // (the same street, or a street and the houses of its name in another
        // district); a search over every city keeps the towns apart.
        const int32_t root = RootOf(street.iCity);
        // Hashes the root and the bytes of the display name, which spares a text key per street.
        // Different rows may share a hash, so a hit is checked by name and root below.
        uint64_t hash = 1469598103934665603ull ^ uint64_t(uint32_t(root));
        for (char c : street.iDisplay) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
        int32_t found = -1;
        // A hash taken by another row is stepped up by one until the right row or a free value is
        // reached. When nothing is found, hash is left at the free value, and the new row must be
        // entered under exactly that.
        for (auto it = iStreetRows.find(hash); it != iStreetRows.end(); it = iStreetRows.find(++hash)) {
            const TResult& row = iResults[size_t(it->second)];
            if (row.iName == street.iDisplay && RootOf(row.iCity) == root) {
                found = it->second;
                break;
            }
        }
        if (found >= 0) {
            TResult& result = iResults[size_t(found)];
            result.iMatch = std::max(result.iMatch, match);
            // A street has several keys when its name has several words, and could turn up more
            // than once, so its number is added just once. The first street in the list represents
            // the row: StreetLocation builds the location from it.
            if (std::find(result.iStreets.begin(), result.iStreets.end(), key.iStreet) == result.iStreets.end())
                result.iStreets.push_back(key.iStreet);
            continue;
        }
        // A full list still takes the names typed whole.
        if (int32_t(iResults.size()) >= KMaxNameResults && match < KMatchExactWord) continue;
        // Rows are sorted by the key of the whole name even when the match was on a later word.
        const std::string mainKey = namekey::FromUtf8(std::string(street.iDisplay));
        TResult result;
        result.iKind = ENameResultStreet;
        result.iCity = street.iCity;
        result.iMatch = match;
        result.iStreets.push_back(key.iStreet);
        result.iPoint = TPoint(street.iX, street.iY);
        result.iName = std::string(street.iDisplay);
        result.iKey = mainKey;
        iStreetRows.emplace(hash, int32_t(iResults.size()));
        // Pushed directly because AddMatch would refuse the row once the list is full, including
        // the whole names let through above.
        iResults.push_back(std::move(result));
    }
    return 0;
}

// Best match first, then houses by number, then by key. Comparing the numbers puts 2 before 10,
// which a comparison of the texts would reverse. Full ties stay in the order in which they were
// found.
void CNameFinder::SortResults() {
    std::stable_sort(iResults.begin(), iResults.end(), [](const TResult& aA, const TResult& aB) {
        if (aA.iMatch != aB.iMatch) return aA.iMatch > aB.iMatch;
        if (aA.iKind == ENameResultHouse && aB.iKind == ENameResultHouse) {
            const int32_t va = aA.iNumber.ParseNumber(), vb = aB.iNumber.ParseNumber();
            if (va != vb) return va < vb;
        }
        return aA.iKey < aB.iKey;
    });
}

// Runs one slice of the current search. Returns 1 when there is nothing left to do, 0 when it
// should be called again, and a negative code on failure. Crossings and houses are filtered in one
// call, since their lists were built at the start.
int32_t CNameFinder::Step() {
    if (!iSearching) return 1;
    int32_t done = 1;
    switch (iSearch) {
        case ECities: done = StepCities(); break;
        case ECityTable: done = StepCityTable(); break;
        case EStreets: done = StepStreets(); break;
        case ECrossings:
        case EHouses: {
            // The street's list was gathered at the start; the prefix filters it.
            for (TResult& r : iFound) {
                const std::string key = namekey::FromUtf8(r.iName);
                if (r.iKind == ENameResultHouse ? HousePrefixMatches(r.iName, iPrefix)
                                                : namekey::StartsWith(key, iPrefix)) {
                    // The test above has shown that the key starts with the prefix, so equal sizes
                    // mean that the whole text was typed.
                    r.iMatch = key.size() == iPrefix.size() ? KMatchExact : KMatchFromStart;
                    r.iKey = key;
                    AddMatch(std::move(r));
                }
            }
            // The matching rows were moved out, so what remains in the list is no longer usable.
            iFound.clear();
            break;
        }
        case ENone: break;
    }
    if (done < 0) {
        // After a failure the rows found so far stay, unsorted, and the code is returned by this
        // one call: the next Step sees no search and returns 1.
        iSearching = false;
        return done;
    }
    if (done) {
        SortResults();
        iSearching = false;
        iSearch = ENone;
        // Sorting has changed the positions that these maps hold, so they must not be used again.
        iRowOf.clear();
        iStreetRows.clear();
    }
    return done ? 1 : 0;
}

// Also ends on an error, because Step then clears iSearching. The error code is not passed on; a
// caller that needs it has to call Step itself.
void CNameFinder::Finish() {
    while (iSearching && Step() == 0) {
    }
}

// ---- streets of a location, crossings and houses

int32_t CNameFinder::StreetsOfLocation(const TLocation& aStreet, std::vector<int32_t>& aOut) {
    // Fills aOut with the index streets that make up the location's street and returns 0, or
    // KErrNotFound. Callers treat the first entry as the street that stands for the rest, so the
    // order matters.
    aOut.clear();
    const CAddressIndex* index = Index();
    if (!index) return KErrNotFound;
    // A location that a street result gave carries the index's street in its
    // packed value; any other street location is found by its line's name.
    if (aStreet.iPacked >= 0 && aStreet.iPacked < index->StreetCount()) {
        const TIndexStreet first = index->Street(aStreet.iPacked);
        const std::string key = namekey::FromUtf8(std::string(first.iDisplay));
        // Every street of that name in the city the location names (with
        // its districts), as the street search made one row of them.
        const int32_t saved = iCityScope;
        // CityInScope reads the scope from the member, so it is borrowed for the loop and put back
        // after it. Any return added in between would have to restore it as well.
        iCityScope = RootOf(first.iCity);
        // Put in first, so that the location's own street leads the list; the searches below skip
        // streets already present.
        aOut.push_back(aStreet.iPacked);
        for (int32_t c = 0; c < index->CityCount(); ++c) {
            // The street's own city is looked through even if the scope test would not accept it.
            if (c != first.iCity && !CityInScope(c)) continue;
            int32_t from = 0, count = 0;
            index->CityStreetKeys(c, from, count);
            for (int32_t k = index->LowerStreetKey(from, count, key); k < from + count; ++k) {
                const TIndexStreetKey entry = index->StreetKey(k);
                if (entry.iKey != key) break;
                // Keys of single words are passed over: a street merely containing the name as one
                // of its words is a different street.
                if (!(entry.iFlags & KIndexKeyWholeName) ||
                    std::find(aOut.begin(), aOut.end(), entry.iStreet) != aOut.end())
                    continue;
                // The street must also be shown under this name, not just be listed under it as a
                // key.
                if (namekey::FromUtf8(std::string(index->Street(entry.iStreet).iDisplay)) == key)
                    aOut.push_back(entry.iStreet);
            }
        }
        iCityScope = saved;
        AddConnectedStreets(key, aOut);
        return 0;
    }
    if (!aStreet.HasNode() || aStreet.iLine.iFrom < 0) return KErrNotFound;
    TLineRec line = aStreet.iLine;
    const int32_t nameId = iMap->GetLineNameId(line);
    if (nameId < 0) return KErrNotFound;
    const int32_t s = StreetOfLine(aStreet.iLine, aStreet.iPoint);
    if (s >= 0) aOut.push_back(s);
    return aOut.empty() ? KErrNotFound : 0;
}

// Works by spreading out: first the other streets with this whole name are listed, then those that
// share a node with the group are added, and their nodes join the group's. A street that touches
// just an added one is therefore taken in as well.
void CNameFinder::AddConnectedStreets(const std::string& aKey, std::vector<int32_t>& aStreets) {
    // A street that runs on into the next city is one street: the streets
    // of its name elsewhere that share a node with it join it.
    const CAddressIndex* index = Index();
    std::vector<int32_t> others;
    for (int32_t c = 0; c < index->CityCount(); ++c) {
        int32_t from = 0, count = 0;
        index->CityStreetKeys(c, from, count);
        for (int32_t k = index->LowerStreetKey(from, count, aKey); k < from + count; ++k) {
            const TIndexStreetKey entry = index->StreetKey(k);
            if (entry.iKey != aKey) break;
            if ((entry.iFlags & KIndexKeyWholeName) &&
                std::find(aStreets.begin(), aStreets.end(), entry.iStreet) == aStreets.end())
                others.push_back(entry.iStreet);
        }
    }
    if (others.empty()) return;
    std::vector<int32_t> nodes;
    // The list is sorted again after each street because the binary search below depends on it.
    // Repeated nodes do no harm to that search.
    auto addNodes = [&](int32_t aStreet) {
        const TIndexStreet street = index->Street(aStreet);
        for (int32_t l = 0; l < street.iLineCount && l < KMaxStreetLinesLooked; ++l) {
            const TIndexLineRef ref = index->Line(street.iFirstLine + l);
            nodes.push_back(ref.iNode);
            nodes.push_back(ref.iOther);
        }
        std::sort(nodes.begin(), nodes.end());
    };
    for (int32_t s : aStreets) addNodes(s);
    // Each added street brings new nodes that may reach streets already passed over, and the erase
    // shifts the positions, so the scan starts afresh after every addition. It ends with the first
    // pass that adds nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < others.size(); ++i) {
            const TIndexStreet street = index->Street(others[i]);
            bool touches = false;
            for (int32_t l = 0; l < street.iLineCount && !touches; ++l) {
                const TIndexLineRef ref = index->Line(street.iFirstLine + l);
                touches = std::binary_search(nodes.begin(), nodes.end(), ref.iNode) ||
                          std::binary_search(nodes.begin(), nodes.end(), ref.iOther);
            }
            if (!touches) continue;
            aStreets.push_back(others[i]);
            addNodes(others[i]);
            others.erase(others.begin() + std::ptrdiff_t(i));
            grew = true;
            break;
        }
    }
}

// Finds the index street that contains this map line, among the streets with the line's name id.
// Returns -1 without an index, a name or such a street.
int32_t CNameFinder::StreetOfLine(const TLineRec& aLine, const TPoint&) {
    const CAddressIndex* index = Index();
    if (!index) return -1;
    TLineRec line = aLine;
    const int32_t nameId = iMap->GetLineNameId(line);
    if (nameId < 0) return -1;
    std::vector<int32_t> streets;
    index->StreetsOfName(nameId, streets);
    // Put in the order used for the comparison with the index's line references, larger node
    // first. A line from 12 to 40 and one from 40 to 12 both become 40 and 12, so its direction
    // does not matter.
    const int32_t a = std::max(aLine.iFrom, aLine.iTo), b = std::min(aLine.iFrom, aLine.iTo);
    for (int32_t s : streets) {
        const TIndexStreet street = index->Street(s);
        for (int32_t l = 0; l < street.iLineCount; ++l) {
            const TIndexLineRef ref = index->Line(street.iFirstLine + l);
            if (ref.iNode == a && ref.iOther == b) return s;
        }
    }
    // No street lists this very line, so the first street with the name is taken, which may lie in
    // another city.
    return streets.empty() ? -1 : streets[0];
}

// Shared by the crossing and house searches. The complete list is gathered into iFound here, so
// this call bears the cost of the map reads, and Step afterwards just applies the prefix.
int32_t CNameFinder::StartStreetListSearch(ESearch aSearch, const TLocation& aStreet, const Tdes& aText) {
    CancelSearch();
    iResults.clear();
    // The collecting methods append to this list, so leftovers of an earlier search or of a failed
    // one must go first.
    iFound.clear();
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    std::vector<int32_t> streets;
    if (StreetsOfLocation(aStreet, streets) != 0) return KErrNotFound;
    iPrefix = namekey::FromText(aText);
    const int32_t error = aSearch == ECrossings ? CollectCrossings(streets) : CollectHouses(aStreet, streets);
    if (error < 0) return error;
    iSearch = aSearch;
    iSearching = true;
    return 0;
}

int32_t CNameFinder::StartCrossingSearch(const TLocation& aStreet, const Tdes& aText) {
    return StartStreetListSearch(ECrossings, aStreet, aText);
}

// Gathers the nodes of all the given streets, then reads the lines that meet at each node and
// notes the names that are not the street's own. Crossings are told apart by name id, not by text.
// A node that cannot be read ends the whole collection with KErrMapRead.
int32_t CNameFinder::CollectCrossings(const std::vector<int32_t>& aStreets) {
    const CAddressIndex* index = Index();
    std::vector<int32_t> ownNames;
    std::vector<int32_t> nodes;
    for (int32_t s : aStreets) {
        const TIndexStreet street = index->Street(s);
        if (street.iNameId >= 0) ownNames.push_back(street.iNameId);
        for (int32_t l = 0; l < street.iLineCount && l < KMaxStreetLinesLooked; ++l) {
            const TIndexLineRef ref = index->Line(street.iFirstLine + l);
            nodes.push_back(ref.iNode);
            nodes.push_back(ref.iOther);
        }
    }
    std::sort(nodes.begin(), nodes.end());
    // Neighbouring lines share nodes, so without this most nodes would be read from the map twice.
    // unique needs the sorted order made just above.
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    // Each other name met at a node of the street is one crossing; a name
    // met at several nodes keeps the node nearest the street's middle.
    const TIndexStreet first = index->Street(aStreets.empty() ? -1 : aStreets[0]);
    const TPoint middle(first.iX, first.iY);
    std::vector<std::pair<int32_t, size_t>> byName;
    for (int32_t id : nodes) {
        TNodeRec node;
        if (!iMap->ReadNode(id, &node)) return KErrMapRead;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = iMap->ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrMapRead;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t name = iMap->GetLineNameId(lines[i]);
            // Lines without a name, and the street's own continuing lines, are no crossings. All
            // name ids of the joined streets are excluded, so one part does not cross another.
            if (name < 0 || std::find(ownNames.begin(), ownNames.end(), name) != ownNames.end()) continue;
            const TPoint at(node.iX, node.iY);
            auto it = std::find_if(byName.begin(), byName.end(), [&](const auto& aPair) { return aPair.first == name; });
            if (it != byName.end()) {
                TResult& kept = iFound[it->second];
                if (Metres(at, middle) < Metres(kept.iPoint, middle)) {
                    kept.iNode = id;
                    kept.iPoint = at;
                }
                continue;
            }
            // The crossing street's name as the index writes it, else the map's.
            std::string crossingName;
            std::vector<int32_t> named;
            index->StreetsOfName(name, named);
            if (!named.empty()) crossingName = std::string(index->Street(named[0]).iDisplay);
            if (crossingName.empty()) {
                Tbuf<256> text;
                TLineRec line = lines[i];
                if (iMap->GetLineStreetName(line, text, KLineNameNoRoadNumber, nullptr, 0) < 0) continue;
                crossingName = namekey::Utf8Of(text);
            }
            if (crossingName.empty()) continue;
            TResult result;
            result.iKind = ENameResultCrossing;
            result.iCity = first.iCity;
            result.iStreets = aStreets;
            result.iNode = id;
            result.iPoint = at;
            result.iName = crossingName;
            // Records the position the row is about to get, so it has to come before the
            // push_back.
            byName.emplace_back(name, iFound.size());
            iFound.push_back(std::move(result));
        }
    }
    return 0;
}

int32_t CNameFinder::StartHouseNumberSearch(const TLocation& aStreet, const Tdes& aText) {
    return StartStreetListSearch(EHouses, aStreet, aText);
}

// Two passes: the houses of the index first, then numbers derived from the ranges on the map's
// lines. GetResult tells the two apart by iHouse, which is set in the first pass alone. Equal
// texts within the first pass are all kept.
int32_t CNameFinder::CollectHouses(const TLocation& aStreet, const std::vector<int32_t>& aStreets) {
    const CAddressIndex* index = Index();
    std::vector<std::string> texts;
    for (int32_t s : aStreets) {
        const TIndexStreet street = index->Street(s);
        for (int32_t h = 0; h < street.iHouseCount; ++h) {
            const TIndexHouse house = index->House(street.iFirstHouse + h);
            TResult result;
            result.iKind = ENameResultHouse;
            result.iCity = street.iCity;
            result.iStreets = {s};
            result.iHouse = street.iFirstHouse + h;
            result.iPoint = TPoint(house.iX, house.iY);
            result.iName = std::string(house.iText);
            namekey::SetFromUtf8(result.iNumber.iText, house.iText);
            texts.push_back(namekey::FromUtf8(result.iName));
            iFound.push_back(std::move(result));
        }
    }
    // The numbers of the lines' ranges that no house of the street gives.
    for (int32_t s : aStreets) {
        const TIndexStreet street = index->Street(s);
        // A street without ranges has nothing to add, and one without lines gives no line location
        // to ask the map about.
        if (!(street.iFlags & KIndexStreetHasRanges) || street.iLineCount == 0) continue;
        TLocation location;
        // A street that cannot be placed is left out, whereas a failed read of the numbers below
        // ends the collection.
        if (StreetLocation({s}, location) != 0) continue;
        CSimpleArray<THouseNumber> numbers(16);
        const int32_t count = iMap->FindStreetHouseNumbers(location, Tptr(""), numbers, 0);
        if (count < 0) return KErrMapRead;
        for (int32_t i = 0; i < numbers.Count(); ++i) {
            const std::string text = namekey::Utf8Of(numbers[i].iText);
            const std::string key = namekey::FromUtf8(text);
            // A number already given by a house, or by an earlier street's ranges, is not listed
            // again. Adding the key to texts makes this hold for the rest of the loop too.
            if (key.empty() || std::find(texts.begin(), texts.end(), key) != texts.end()) continue;
            texts.push_back(key);
            TResult result;
            result.iKind = ENameResultHouse;
            result.iCity = street.iCity;
            result.iStreets = {s};
            result.iPoint = numbers[i].iPosition;
            result.iName = text;
            result.iNumber = numbers[i];
            iFound.push_back(std::move(result));
        }
    }
    (void)aStreet;
    return 0;
}

// Returns 1 with the lowest and highest number, 0 with both at -1 when there are none, or
// KErrMapRead. The numbers 5, 12 and 7 give 5 and 12.
int32_t CNameFinder::HouseNumberRange(const TLocation& aStreet, int32_t& aLowest, int32_t& aHighest) {
    aLowest = aHighest = -1;
    std::vector<int32_t> streets;
    if (StreetsOfLocation(aStreet, streets) != 0) return 0;
    // iFound serves as working space here and is emptied afterwards. Calling this between the
    // start of a crossing or house search and its Step would lose the list that Step is to filter.
    iFound.clear();
    if (CollectHouses(aStreet, streets) < 0) return KErrMapRead;
    for (const TResult& r : iFound) {
        const int32_t value = r.iNumber.ParseNumber();
        // A text without a usable number gives a negative value; letting it in would clash with -1
        // as the mark for "none yet".
        if (value < 0) continue;
        if (aLowest < 0 || value < aLowest) aLowest = value;
        if (value > aHighest) aHighest = value;
    }
    iFound.clear();
    return aLowest >= 0 ? 1 : 0;
}

// ---- results

int32_t CNameFinder::ResultMatchCode(int32_t aIndex) const {
    // Row numbers settle once the search is done: the sort at the end of Step can give a row a
    // different index than it had while the search ran.
    return aIndex >= 0 && aIndex < ResultCount() ? iResults[size_t(aIndex)].iMatch : 0;
}

// An index out of range also answers ENameResultCity, so compare it with ResultCount first when
// the difference matters.
ENameResultKind CNameFinder::ResultKind(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < ResultCount() ? iResults[size_t(aIndex)].iKind : ENameResultCity;
}

// Style 1 gives the name in capitals, but for the letters a to z alone; accented and non-Latin
// letters keep their case. The length does not change, so the text is altered in place.
int32_t CNameFinder::ResultName(int32_t aIndex, Tdes& aOut, int32_t aStyle) const {
    aOut.SetLength(0);
    if (aIndex < 0 || aIndex >= ResultCount()) return KErrNotFound;
    namekey::SetFromUtf8(aOut, iResults[size_t(aIndex)].iName);
    if (aStyle == 1) {
        for (int32_t i = 0; i < aOut.Length(); ++i) {
            const uint32_t c = DecodeWideChar(aOut.CharAt(i));
            if (c >= 'a' && c <= 'z') aOut.SetCharAt(i, EncodeWideChar(c - 32));
        }
    }
    return 0;
}

int32_t CNameFinder::ResultCity(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < ResultCount() ? iResults[size_t(aIndex)].iCity : -1;
}

TPoint CNameFinder::ResultPoint(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < ResultCount() ? iResults[size_t(aIndex)].iPoint : TPoint();
}

// One street of the row with ranges or houses is enough. City rows hold no streets and answer 0.
int32_t CNameFinder::ResultHasHouseNumbers(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= ResultCount() || !Index()) return 0;
    for (int32_t s : iResults[size_t(aIndex)].iStreets)
        if (Index()->Street(s).iFlags & (KIndexStreetHasRanges | KIndexStreetHasHouses)) return 1;
    return 0;
}

// For cities this is the one with the largest size, which need not be the best text match at the
// top. For other kinds it is the first row, and -1 when there are no rows.
int32_t CNameFinder::DefaultResultIndex() const {
    if (iResults.empty()) return -1;
    int32_t best = 0, bestSize = -1;
    for (size_t i = 0; i < iResults.size(); ++i) {
        if (iResults[i].iKind != ENameResultCity) return 0;
        int32_t record[ECityWords];
        if (iMap->CityTable().ReadCity(iResults[i].iCity, record) != 0) continue;
        // Equal sizes keep the earlier and so better ranked row. Starting from -1 lets a city of
        // size 0 count; if no city can be read the answer stays 0.
        if (record[ECitySize] > bestSize) {
            bestSize = record[ECitySize];
            best = int32_t(i);
        }
    }
    return best;
}

// Clears aOut, then fills it from the city table. When the city has a readable node the location
// is placed there, while iEntered keeps the city's own point; otherwise it is a bare position.
int32_t CNameFinder::CityLocation(int32_t aCity, TLocation& aOut) {
    aOut.Reset();
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    CCityTable& table = iMap->CityTable();
    int32_t record[ECityWords];
    const int32_t read = table.ReadCity(aCity, record);
    // ReadCity uses -1 for a city that does not exist and other values for a failed read, and the
    // two are reported differently.
    if (read == -1) return KErrNotFound;
    if (read != 0) return KErrMapRead;
    Tbuf<256> name;
    if (iMap->GetCityNameInLanguage(record, aCity, name) < 0) return KErrMapRead;
    const TPoint point(record[ECityX], record[ECityY]);
    const int32_t nodeId = table.ReadCityNode(aCity);
    TNodeRec node;
    if (nodeId >= 0 && iMap->ReadNode(nodeId, &node)) {
        aOut.iKind = ELocationNode;
        aOut.iNode = node;
        aOut.iPoint = TPoint(node.iX, node.iY);
        aOut.iEntered = point;
    } else {
        aOut.SetPosition(point, 0, nullptr);
    }
    aOut.iName = name;
    aOut.iCity = name;
    aOut.iCityId = aCity;
    aOut.iTitle = name;
    return 0;
}

// Turns a location that has a city number, or at least a name, into a full city location. Returns
// 1 when done and 0 otherwise. The new location is built aside, so on failure aLocation keeps what
// it had.
int32_t CNameFinder::MakeCityLocation(TLocation& aLocation) {
    if (!iMap || !iMap->IsOpen()) return 0;
    int32_t city = aLocation.iCityId;
    if (city < 0 && aLocation.iName.Length() > 0) {
        TPoint point;
        int32_t node = -1;
        // FindPlace leaves the number of the city in iFoundCity, which is valid after a return of
        // 1. The point and node it writes are not used here.
        if (FindPlace(aLocation.iName, -1, -1, 0, 0, &point, &node) == 1) city = iFoundCity;
    }
    if (city < 0 || city >= iMap->CityTable().CityCount()) return 0;
    TLocation made;
    if (CityLocation(city, made) != 0) return 0;
    made.iOrigin = aLocation.iOrigin;
    aLocation = made;
    return 1;
}

// Builds the location from the first street of the list; the others are not looked at. With lines
// it becomes a point on the nearest one, without lines a position on the nearest road of whatever
// name.
int32_t CNameFinder::StreetLocation(const std::vector<int32_t>& aStreets, TLocation& aOut) {
    aOut.Reset();
    const CAddressIndex* index = Index();
    if (!index || aStreets.empty()) return KErrNotFound;
    const TIndexStreet street = index->Street(aStreets[0]);
    const TPoint point(street.iX, street.iY);
    // A street of a district lies in the district's town, as an address
    // names it.
    std::string city;
    if (CityName(TownOf(street.iCity), city) != 0) return KErrMapRead;
    if (street.iLineCount > 0) {
        // The line of the street nearest its point.
        TIndexLineRef ref;
        if (NearestStreetLine({aStreets[0]}, point, ref) != 0) return KErrMapRead;
        if (iMap->SetLocationOnLineBetween(point, ref.iNode, ref.iOther, aOut) < 0) return KErrMapRead;
        TLineRec named = aOut.iLine;
        if (iMap->GetLineStreetName(named, aOut.iName, KLineNameNoRoadNumber, nullptr, 0) < 0) return KErrMapRead;
        // Set in this branch alone. GetResult tests for this kind before it applies a number from
        // the ranges, since that needs a street with lines.
        aOut.iKind = ELocationStreet;
    } else {
        // A street known from its houses alone: its first house, on the
        // nearest road.
        if (iMap->SetLocationToNearestLine(aOut, point, 0, nullptr, 0, 0, 0) != 1) aOut.SetPosition(point, 0, nullptr);
        namekey::SetFromUtf8(aOut.iName, street.iDisplay);
    }
    aOut.iEntered = point;
    namekey::SetFromUtf8(aOut.iCity, city);
    // The number is that of the street's own city, possibly a district, while the text in iCity
    // names the town above it.
    aOut.iCityId = street.iCity;
    // Lets StreetsOfLocation recognise the street later without going by its line's name.
    aOut.iPacked = aStreets[0];
    aOut.iTitle = aOut.iName;
    return 0;
}

// Measures each line's segment against the point and keeps the closest. Returns 0 even when the
// streets have no lines; aOut.iNode is then negative, and the caller has to check for that.
int32_t CNameFinder::NearestStreetLine(const std::vector<int32_t>& aStreets, const TPoint& aPoint, TIndexLineRef& aOut) {
    const CAddressIndex* index = Index();
    aOut = TIndexLineRef();
    double best = 0;
    for (int32_t s : aStreets) {
        const TIndexStreet street = index->Street(s);
        for (int32_t l = 0; l < street.iLineCount && l < KMaxStreetLinesLooked; ++l) {
            const TIndexLineRef ref = index->Line(street.iFirstLine + l);
            TNodeRec a, b;
            if (!iMap->ReadNode(ref.iNode, &a) || !iMap->ReadNode(ref.iOther, &b)) return KErrMapRead;
            const double d = MetresToSegment(aPoint, TPoint(a.iX, a.iY), TPoint(b.iX, b.iY));
            // A negative iNode means that no line has been taken yet, so the first is accepted
            // whatever its distance.
            if (aOut.iNode < 0 || d < best) {
                aOut = ref;
                best = d;
            }
        }
    }
    return 0;
}

int32_t CNameFinder::PlaceOnStreet(const std::vector<int32_t>& aStreets, const TPoint& aPoint, TLocation& aOut) {
    // On the street's line nearest the point; a street without lines: the
    // nearest road.
    TIndexLineRef nearest;
    if (NearestStreetLine(aStreets, aPoint, nearest) != 0) return KErrMapRead;
    // Kept aside because the calls below write to aOut, and put back afterwards, so the street's
    // name survives the placing.
    Tbuf<256> name(aOut.iName);
    if (nearest.iNode >= 0) {
        if (iMap->SetLocationOnLineBetween(aPoint, nearest.iNode, nearest.iOther, aOut) < 0) return KErrMapRead;
    } else if (iMap->SetLocationToNearestLine(aOut, aPoint, 0, nullptr, 0, 0, 0) != 1) {
        aOut.SetPosition(aPoint, 0, nullptr);
    }
    aOut.iName = name;
    aOut.iEntered = aPoint;
    return 0;
}

// Makes a location from a row, by its kind. A crossing starts as the location of its street and is
// then moved to the crossing's node; a house starts the same way and is moved to its number. aFull
// also has the formatted name worked out.
int32_t CNameFinder::GetResult(int32_t aIndex, TLocation& aOut, int32_t aFull) {
    if (aIndex < 0 || aIndex >= ResultCount()) return KErrNotFound;
    const TResult& result = iResults[size_t(aIndex)];
    int32_t error = 0;
    switch (result.iKind) {
        case ENameResultCity: error = CityLocation(result.iCity, aOut); break;
        case ENameResultStreet: error = StreetLocation(result.iStreets, aOut); break;
        case ENameResultCrossing: {
            error = StreetLocation(result.iStreets, aOut);
            if (error) break;
            Tbuf<256> crossing;
            namekey::SetFromUtf8(crossing, result.iName);
            error = iMap->SetLocationToCrossing(aOut, result.iNode, &crossing) == 0 ? 0 : KErrMapRead;
            break;
        }
        case ENameResultHouse: {
            TLocation street;
            error = StreetLocation(result.iStreets, street);
            if (error) break;
            aOut = street;
            // Houses of the index have a point of their own and go to the other branch. A number
            // known from ranges has no entry in the index, so the map is asked to place it along
            // the street.
            if (result.iHouse < 0 && aOut.iKind == ELocationStreet) {
                // A number of the ranges: where the map puts it.
                error = iMap->ApplyHouseNumber(aOut, result.iNumber, 0) == 0 ? 0 : KErrMapRead;
                if (error) break;
                aOut.iName = street.iName;
            } else {
                error = PlaceOnStreet(result.iStreets, result.iPoint, aOut);
                if (error) break;
                THouseNumber number = result.iNumber;
                // The number carries the house's own point, not the spot on the road, and is tied
                // to no line.
                number.iLine = KNoRoad;
                number.iPosition = result.iPoint;
                number.iMatch = 3;
                aOut.SetHouseNumber(number);
            }
            // Copied again from the street, since placing the number has written to aOut. iPacked
            // has to survive so that a further search can start from this location.
            aOut.iCity = street.iCity;
            aOut.iCityId = street.iCityId;
            aOut.iPacked = street.iPacked;
            break;
        }
    }
    if (error) return error;
    if (aFull) aOut.GetFormattedName(false, true);
    return 0;
}

// ---- reverse look-up

int32_t CNameFinder::StepReverseLookup(TReverseLookupJob& aJob, int32_t aBudget) {
    // A small state machine: state 0 finds the street, 1 the house number, 2 the city. Returns 1
    // while steps remain, 0 when finished and a negative code otherwise. The state moves on at the
    // end of a step, so one that failed to read is repeated by the next call.
    if (!iMap || !iMap->IsOpen()) return KErrMapRead;
    (void)aBudget;  // each step below is one bounded map search
    TLocation& location = aJob.iLocation;
    // An entered point of 0, 0 counts as not given, and the placed point is used in its stead.
    const TPoint point = location.iEntered.x != 0 || location.iEntered.y != 0 ? location.iEntered : location.iPoint;
    switch (aJob.iState) {
        case 0: {
            aJob.iStreet.SetLength(0);
            aJob.iHouseNumber.SetLength(0);
            aJob.iCityName.SetLength(0);
            aJob.iAreaName.SetLength(0);
            aJob.iCity = -1;
            aJob.iStreetIndex = -1;
            TLineRec line;
            TLocation placed;
            if (iMap->FindNearestLineAt(point, &line, nullptr, nullptr, KReverseStreetRadius, 1)) {
                if (iMap->SetLocationOnLineBetween(point, line.iFrom, line.iTo, placed) < 0) return KErrMapRead;
                TLineRec named = placed.iLine;
                if (iMap->GetLineStreetName(named, aJob.iStreet, KLineNameNoRoadNumber, nullptr, 0) < 0)
                    return KErrMapRead;
                aJob.iStreetIndex = StreetOfLine(placed.iLine, point);
                // The street's name as the index writes it (the source's own case).
                if (aJob.iStreetIndex >= 0)
                    namekey::SetFromUtf8(aJob.iStreet, Index()->Street(aJob.iStreetIndex).iDisplay);
                placed.iName = aJob.iStreet;
            } else {
                placed.SetPosition(point, location.iOrigin, nullptr);
            }
            // The later steps take their point from iEntered again. It must stay the point asked
            // for, not the spot on the road.
            placed.iEntered = point;
            placed.iOrigin = location.iOrigin;
            location = placed;
            aJob.iState = 1;
            return 1;
        }
        case 1: {
            // The house of the street nearest the point, else the numbers of
            // its lines around it.
            const CAddressIndex* index = Index();
            if (index && aJob.iStreetIndex >= 0) {
                const TIndexStreet first = index->Street(aJob.iStreetIndex);
                const std::string key = namekey::FromUtf8(std::string(first.iDisplay));
                // The limit is also the starting value, so a house at that distance or beyond is
                // not taken.
                double best = KReverseHouseRadius;
                std::vector<int32_t> named;
                // All streets with this name id are searched, not just the one found, because the
                // nearest house may be listed under another part of the street.
                index->StreetsOfName(first.iNameId, named);
                for (int32_t s : named) {
                    const TIndexStreet street = index->Street(s);
                    for (int32_t h = 0; h < street.iHouseCount; ++h) {
                        const TIndexHouse house = index->House(street.iFirstHouse + h);
                        const double d = Metres(point, TPoint(house.iX, house.iY));
                        if (d < best) {
                            best = d;
                            namekey::SetFromUtf8(aJob.iHouseNumber, house.iText);
                        }
                    }
                }
            }
            if (aJob.iHouseNumber.Length() == 0 && location.IsOnLine()) {
                THouseNumber below, above;
                const int32_t found = iMap->FindHouseNumberOnStreet(location, below, above, 0);
                if (found == KErrMapRead) return KErrMapRead;
                if (found == 2 || found == 1) {
                    // A result of 2 takes the lower neighbour outright. With 1 the nearer of the
                    // two is chosen, and the lower one on a tie.
                    const THouseNumber& pick =
                        found == 2 || Metres(point, below.iPosition) <= Metres(point, above.iPosition) ? below : above;
                    if (Metres(point, pick.iPosition) <= KReverseHouseRadius) aJob.iHouseNumber = pick.iText;
                }
            }
            if (aJob.iHouseNumber.Length() > 0) {
                THouseNumber number;
                number.iText = aJob.iHouseNumber;
                // The number is placed at the point asked about, not at the house it was read
                // from.
                number.iPosition = point;
                location.SetHouseNumber(number);
            }
            aJob.iState = 2;
            return 1;
        }
        case 2: {
            // The city: the street's own in the address index, else the
            // nearest city of the table within reach.
            const CAddressIndex* index = Index();
            int32_t city = index && aJob.iStreetIndex >= 0 ? index->Street(aJob.iStreetIndex).iCity : -1;
            if (city < 0) {
                CCityTable& table = iMap->CityTable();
                double best = 0;
                for (int32_t c = 0; c < table.CityCount(); ++c) {
                    int32_t record[ECityWords];
                    if (table.ReadCity(c, record) != 0) continue;
                    const double metres = Metres(point, TPoint(record[ECityX], record[ECityY]));
                    if (metres > KReverseCityReach) continue;
                    // Distance is weighed against a radius that grows with the root of the size,
                    // so a large city reaches further. Size 400 gives 20 * 125 = 2500 m, and at
                    // 5000 m it scores 2; size 4 gives 250 m, and at 1000 m it scores 4, so the
                    // larger, more distant city wins. Sizes below 1 count as 1.
                    const double radius = std::max(1.0, std::floor(std::sqrt(double(std::max(record[ECitySize], 1))))) * 125.0;
                    const double score = metres / radius;
                    if (city < 0 || score < best) {
                        city = c;
                        best = score;
                    }
                }
            }
            Tbuf<256> town;
            if (city >= 0) {
                if (iMap->CityTable().ReadCity(city, aJob.iCityRecord) != 0) return KErrMapRead;
                if (iMap->GetCityNameInLanguage(aJob.iCityRecord, city, aJob.iCityName) < 0) return KErrMapRead;
                const int32_t parent = aJob.iCityRecord[ECityParent];
                int32_t parentRecord[ECityWords];
                // The area name is an extra: if the parent cannot be read it stays empty and the
                // look-up goes on.
                if (parent >= 0 && iMap->CityTable().ReadCity(parent, parentRecord) == 0)
                    iMap->GetCityNameInLanguage(parentRecord, parent, aJob.iAreaName);
                town = aJob.iCityName;
                const int32_t townCity = TownOf(city);
                int32_t townRecord[ECityWords];
                if (townCity != city && iMap->CityTable().ReadCity(townCity, townRecord) == 0)
                    iMap->GetCityNameInLanguage(townRecord, townCity, town);
            }
            aJob.iCity = city;
            // A place of a district is named by its town, as a street found
            // in the address search is.
            location.iCity = town;
            location.iCityId = city;
            if (aJob.iStreet.Length() == 0) location.iName = aJob.iCityName;
            location.GetFormattedName(false, true);
            aJob.iState = 3;
            // Either a street or a city is enough for success. The state is already 3, so a
            // further call would return 0 and the caller must keep this first answer.
            return aJob.iStreet.Length() == 0 && city < 0 ? KErrNotFound : 0;
        }
        default: return 0;
    }
}

// Runs the steps to the end in one call. On failure or when the time is spent aLocation is left as
// it was, and neither aIds nor the observer is touched.
int32_t CNameFinder::ReverseGeocode(TLocation& aLocation, int32_t aBudgetMs, CSimpleArray<int32_t>* aIds,
                                    MReverseGeocodeObserver* aObserver) {
    const auto start = std::chrono::steady_clock::now();
    TReverseLookupJob job;
    job.iLocation = aLocation;
    int32_t result = 1;
    while (result == 1) {
        result = StepReverseLookup(job, 50);
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Checked between steps, so a step under way is never cut short and the time can be
        // exceeded by one step. A look-up that has just finished is still delivered. A budget of 0
        // or less means no limit.
        if (result == 1 && aBudgetMs > 0 && spent > aBudgetMs) return KReverseBudgetSpent;
    }
    if (result < 0 && result != KErrNotFound) return result;
    if (result == KErrNotFound) return KErrNotFound;
    const int32_t origin = aLocation.iOrigin;
    // The title and origin are the caller's and are saved before the assignment below replaces the
    // whole location.
    const Tbuf<256> title(aLocation.iTitle);
    aLocation = job.iLocation;
    aLocation.iOrigin = origin;
    if (title.Length() > 0) aLocation.iTitle = title;
    else aLocation.GetFormattedName(false, true);
    if (aIds && job.iStreetIndex >= 0) aIds->Append(job.iStreetIndex);
    if (aObserver) aObserver->ReverseGeocodeDone(aLocation);
    return 0;
}

// ---- one place by its whole name

int32_t CNameFinder::CityHasName(int32_t aCity, const Tdes& aName, int32_t aLanguage, int32_t aMode, int32_t aFlags,
                                 int32_t aSection) {
    // Returns 1 when one of the city's names matches, 0 when none does or the city is filtered
    // out, and KErrMapRead on failure.
    CCityTable& table = iMap->CityTable();
    int32_t record[ECityWords];
    const int32_t read = table.ReadCity(aCity, record);
    if (read == -1) return 0;
    if (read != 0) return KErrMapRead;
    if ((aFlags & KFindCitiesOnly) && !(record[ECityFlags] & KCityIsCity)) return 0;
    // The section is compared only on a map with more than one; with a single section the argument
    // has no effect.
    if (aSection >= 0 && table.SectionCount() > 1 && record[ECitySection] != aSection) return 0;
    const TCountrySection* section = table.Section(record[ECitySection]);

    TNameID members[KMaxGroupMembers];
    int32_t count = 1;
    members[0].iName = record[ECityName];
    members[0].iLanguage = aLanguage;
    if (iMap->IsNameGroup(record[ECityName])) {
        count = iMap->ListNameGroup(record[ECityName], members, KMaxGroupMembers);
        if (count < 0) return KErrMapRead;
        if (count > KMaxGroupMembers) count = KMaxGroupMembers;
        // The asked language first: its text decides when names differ only there.
        for (int32_t i = 1; i < count; ++i)
            if (members[i].iLanguage == aLanguage) std::swap(members[0], members[i]);
    }
    Tbuf<512> text;
    for (int32_t i = 0; i < count; ++i) {
        int32_t language = -1;
        // An unreadable name is an error here, unlike in StepCityTable, which passes over it.
        // Treating it as no match could make the caller settle on a different city.
        if (iMap->GetStreetName(members[i].iName, text, ENameStyleStreet, &language) != 0) return KErrMapRead;
        if (SameName(text, aName, aMode, language, iMap, section)) return 1;
    }
    return 0;
}

int32_t CNameFinder::FindPlace(const Tdes& aName, int32_t aLanguage, int32_t aCity, int32_t aMode, int32_t aFlags,
                               TPoint* aOutPoint, int32_t* aOutNode, int32_t aSection) {
    // Looks for one city by name: aCity is tried first, then the table in its own order, and the
    // first match wins. Passing a likely city therefore decides between places of the same name.
    // Returns 1, 0 or a negative error; aOutPoint is written on success alone.
    iFoundCity = -1;
    if (aOutNode) *aOutNode = -1;
    if (!iMap || !iMap->IsOpen()) return 0;
    CCityTable& table = iMap->CityTable();
    int32_t found = -1;
    if (aCity >= 0) {
        const int32_t r = CityHasName(aCity, aName, aLanguage, aMode, aFlags, aSection);
        if (r < 0) return r;
        if (r == 1) found = aCity;
    }
    int32_t first = 0, end = table.CityCount();
    // The cities of a section lie next to each other in the table, so the scan can be narrowed to
    // that stretch.
    if (aSection >= 0 && table.SectionCount() > 1) {
        const TCountrySection* section = table.Section(aSection);
        if (!section) return 0;
        first = section->iFirstCity;
        end = section->iFirstCity + section->iCityCount;
    }
    for (int32_t city = first; found < 0 && city < end; ++city) {
        if (city == aCity) continue;
        const int32_t r = CityHasName(city, aName, aLanguage, aMode, aFlags, aSection);
        if (r < 0) return r;
        if (r == 1) found = city;
    }
    if (found < 0) return 0;
    int32_t record[ECityWords];
    if (table.ReadCity(found, record) != 0) return KErrMapRead;
    iFoundCity = found;
    if (aOutPoint) *aOutPoint = TPoint(record[ECityX], record[ECityY]);
    if (aOutNode) *aOutNode = table.ReadCityNode(found);
    return 1;
}

int32_t TNameFinderPlaces::FindPlace(CData& aMap, const Tdes& aName, int32_t aLanguage, int32_t aSection,
                                     int32_t aCity, int32_t* aOutNode) {
    // A finder made for the one call is cheap: FindPlace reads the city table and does not load
    // the address index.
    CNameFinder finder(&aMap);
    int32_t node = -1;
    const int32_t found = finder.FindPlace(aName, aLanguage, aCity, 0, 0, nullptr, &node, aSection);
    if (aOutNode) *aOutNode = node;
    // Errors are reported as not found, and so is a city that has no node.
    return found == 1 && node >= 0 ? 1 : 0;
}

void InstallNameSearchPlaces() {
    // Static, because the pointer handed over must stay valid after this function returns.
    // Repeated calls pass the same object.
    static TNameFinderPlaces places;
    SetDefaultPlaceFinder(&places);
}

// Scores two texts from 0 to 255 by the characters their keys share at the start and at the end,
// relative to the longer key. Keys "abcd" and "abxd" share 2 and 1, giving 3 * 255 / 4 = 191.
// Lengths are clamped to the texts, and two empty keys score 0.
int32_t MatchScore(int32_t aLengthA, const Tdes& aTextA, int32_t aLengthB, const Tdes& aTextB) {
    Tptr a, b;
    aTextA.Left(a, std::clamp(aLengthA, 0, aTextA.Length()));
    aTextB.Left(b, std::clamp(aLengthB, 0, aTextB.Length()));
    const std::string ka = namekey::FromText(a), kb = namekey::FromText(b);
    const size_t longer = std::max(ka.size(), kb.size());
    if (longer == 0) return 0;
    size_t head = 0;
    while (head < ka.size() && head < kb.size() && ka[head] == kb[head]) ++head;
    size_t tail = 0;
    // The tail may use only what the head has left, so no character counts twice. For "aa" and
    // "aaa" the head is 2 and the tail 0, giving 170; without the limit the tail would be 2 and
    // the score 340.
    while (tail < ka.size() - head && tail < kb.size() - head && ka[ka.size() - 1 - tail] == kb[kb.size() - 1 - tail])
        ++tail;
    return int32_t((head + tail) * 255 / longer);
}
