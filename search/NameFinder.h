// Finding a named place of the open map: cities, the streets of a city, the
// crossings of a street and the houses of a street by the beginning of their
// names (ignoring case, accents and separators, in every language of the
// map), run in slices so that a keystroke never blocks the screen; and the
// reverse: the street, house number and city of a point.
//
// The searches read the map's address index (docs/formats/address-index.md,
// AddressIndex.h); cities are also found through the city table alone, so a
// map without the index still offers its cities.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/names/StreetNames.h"
#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

class CData;
class CAddressIndex;
class CSmartIndex;
struct TIndexLineRef;
class Tdes;
template <class T> class CSimpleArray;

// FindPlace flags.
constexpr int32_t KFindCitiesOnly = 0x1;  // districts are not places of their own

// Match codes of a result: the typed text is the whole name, or a whole
// word of it to its end ("GRIMALDI" of "Rue Grimaldi"); other matches score
// below by how much of the name the text covers, a match from the name's
// start above one from a later word.
constexpr int32_t KMatchExact = 0xFFFF;
constexpr int32_t KMatchExactWord = 0xFFFE;
constexpr int32_t KMatchFromStart = 0x8000;

// What a result is.
enum ENameResultKind : int32_t { ENameResultCity, ENameResultStreet, ENameResultCrossing, ENameResultHouse };

// Results kept at most by one search: more than a list shows in many pages.
constexpr int32_t KMaxNameResults = 5000;
// Key entries looked at in one slice of a search.
constexpr int32_t KNameSearchSlice = 4000;

// The reverse look-up of a location, run step by step: what it found so far
// and where it stands.
struct TReverseLookupJob {
    TLocation iLocation;          // in: the point (iEntered, else iPoint); out: placed and named (its city
                                  // text the town: the city, or the one a district belongs to)
    int32_t iCity = -1;           // out: the city number, -1 none
    int32_t iCityRecord[7] = {};  // out: the city's record (CCityTable::ReadCity)
    Tbuf<256> iStreet;            // out: the street's name, empty none
    Tbuf<32> iHouseNumber;        // out: the house number, empty none
    Tbuf<256> iCityName;          // out: the city (or district) name
    Tbuf<256> iAreaName;          // out: the city a district belongs to, empty none
    int32_t iState = 0;           // 0 to start; the steps' own
    int32_t iStreetIndex = -1;    // the address index's street of the line found
};

// Told when a reverse look-up has finished.
class MReverseGeocodeObserver {
public:
    virtual ~MReverseGeocodeObserver() = default;
    virtual void ReverseGeocodeDone(const TLocation& aLocation) = 0;
};

// How far a reverse look-up looks for a named street, and for a house of it.
constexpr int32_t KReverseStreetRadius = 250;  // metres
constexpr int32_t KReverseHouseRadius = 60;    // metres
// A point with no street near is named after the nearest city only when
// that city's centre lies within this; farther out it has no address (a
// point in the open sea, on another continent, 0 degrees by 0 degrees).
constexpr int32_t KReverseCityReach = 25000;  // metres
// The result of a reverse look-up whose time budget ran out first.
constexpr int32_t KReverseBudgetSpent = -3;

class CNameFinder : public CBase {
public:
    explicit CNameFinder(CData* aMap);
    ~CNameFinder() override;

    // ---- searches, each started by its Start call and run by Step
    // A city by the beginning of its name; aFlags: KFindCitiesOnly. 0, or
    // -9000 when the map cannot be read.
    int32_t StartCitySearch(const Tdes& aText, int32_t aFlags);
    // The streets of city aCity (with its districts; -1 every city) by the
    // beginning of their names. 0, -1 when the map has no address index,
    // -9000.
    int32_t StartStreetSearch(const Tdes& aText, int32_t aCity, int32_t aFlags = 0, int32_t aFlags2 = 0);
    // The streets that cross aStreet (a street result's location) by the
    // beginning of their names. 0, -1 not a street, -9000.
    int32_t StartCrossingSearch(const TLocation& aStreet, const Tdes& aText);
    // The houses of aStreet whose number starts with aText (an empty text:
    // every house). 0, -1 not a street, -9000.
    int32_t StartHouseNumberSearch(const TLocation& aStreet, const Tdes& aText);
    // One slice of the running search: nonzero when it has finished (or
    // cannot run), 0 while more slices are needed.
    int32_t Step();
    // Runs the search to its end.
    void Finish();
    bool IsSearching() const { return iSearching; }
    void CancelSearch();

    // ---- results, best first (falling match code, then name)
    int32_t ResultCount() const { return int32_t(iResults.size()); }
    int32_t ResultMatchCode(int32_t aIndex) const;
    ENameResultKind ResultKind(int32_t aIndex) const;
    // The result's text (the name as the map writes it; a crossing's is the
    // crossing street's, a house's its number); aStyle: 0 as stored, 1
    // upper case. 0, or -1 out of range.
    int32_t ResultName(int32_t aIndex, Tdes& aOut, int32_t aStyle = 0) const;
    // The city number of a result (its street's city), -1 none.
    int32_t ResultCity(int32_t aIndex) const;
    TPoint ResultPoint(int32_t aIndex) const;
    // Whether a street result has house numbers (on its lines or as houses).
    int32_t ResultHasHouseNumbers(int32_t aIndex);
    // The result as a location: a city, a street (with its city), a crossing
    // ("street - crossing" at the shared node) or a house (on the street's
    // line beside it, the house itself as the entered point). aFull also
    // formats the title. 0, -1 out of range, -9000.
    int32_t GetResult(int32_t aIndex, TLocation& aOut, int32_t aFull);
    // The result most likely meant when nothing is chosen: the largest
    // city among the results, else 0; -1 without results.
    int32_t DefaultResultIndex() const;
    // The lowest and highest house numbers of a street location's houses
    // (points and ranges): 1, 0 when it has none, -9000.
    int32_t HouseNumberRange(const TLocation& aStreet, int32_t& aLowest, int32_t& aHighest);
    // The street as an address-point location (kind 8): its record lists
    // the street's houses (value and point, by value), its first text the
    // street's name and its second the city's. 1, 0 when the street has no
    // houses of its own, -9000.
    int32_t AddressPointLocation(const TLocation& aStreet, TLocation& aOut);

    // ---- cities as locations
    // A city location (kind 1 at its centre node, else a position) for city
    // number aCity: 0, -1 out of range, -9000.
    int32_t CityLocation(int32_t aCity, TLocation& aOut);
    // Turns a location that names a city (a city result, a stored city, a
    // location with a city number) into the city's location: 1 when done,
    // 0 when it names no city.
    int32_t MakeCityLocation(TLocation& aLocation);

    // ---- reverse look-up
    // One step of turning the job's point into an address, bounded by
    // aBudget map reads: 1 continue, 0 done (the job holds the result),
    // -1 when no street or city lies near, -9000 when the map cannot be read.
    int32_t StepReverseLookup(TReverseLookupJob& aJob, int32_t aBudget);
    int32_t StepReverseGeocode(TReverseLookupJob& aJob, int32_t aBudget) { return StepReverseLookup(aJob, aBudget); }
    // The whole look-up within aBudgetMs milliseconds: fills the location's
    // name (street), house number and city (and appends the address index's
    // street numbers of the street to aIds). 0 done, -1 nothing near, -3
    // when the budget ran out first (a later call with the same location
    // starts over), -9000.
    int32_t ReverseGeocode(TLocation& aLocation, int32_t aBudgetMs, CSimpleArray<int32_t>* aIds = nullptr,
                           MReverseGeocodeObserver* aObserver = nullptr);

    // ---- one place by its whole name (the map's place lookup)
    // Looks for the place called aName: first the city aCity (when 0 or
    // above), then every city of the table in order (only those of country
    // section aSection when that is 0 or above). Names are compared ignoring
    // case and accents, each cut to its significant length by aMode (the
    // mode flags of SignificantNameLength); every language of a name group
    // counts, aLanguage's first. 1 with the centre point and the centre node
    // (-1 when the table records none), 0 when no city has the name, -9000
    // when the map cannot be read.
    int32_t FindPlace(const Tdes& aName, int32_t aLanguage, int32_t aCity, int32_t aMode, int32_t aFlags,
                      TPoint* aOutPoint, int32_t* aOutNode, int32_t aSection = -1);
    // The city number of the last place found, -1 none.
    int32_t FoundCity() const { return iFoundCity; }

    // The address index of the map, null when it has none.
    const CAddressIndex* Index();
    // The map's smart name index, on which a predictive keyboard is built
    // (Restart reads it).
    CSmartIndex& SmartIndex();

private:
    struct TResult {
        ENameResultKind iKind = ENameResultCity;
        int32_t iMatch = 0;
        int32_t iCity = -1;
        std::vector<int32_t> iStreets;  // the index's streets of one name (several districts)
        int32_t iHouse = -1;            // index house, or -1 for a number of the ranges
        int32_t iNode = -1;             // a crossing's node
        TPoint iPoint;
        std::string iName;              // UTF-8
        std::string iKey;               // for the order of equal scores
        THouseNumber iNumber;           // a number of the ranges
    };
    enum ESearch { ENone, ECities, ECityTable, EStreets, ECrossings, EHouses };

    int32_t CityHasName(int32_t aCity, const Tdes& aName, int32_t aLanguage, int32_t aMode, int32_t aFlags,
                        int32_t aSection);
    int32_t StepCities();
    int32_t StepCityTable();
    int32_t StepStreets();
    void AddMatch(TResult&& aResult);
    void SortResults();
    int32_t MatchCode(std::string_view aKey, uint32_t aFlags) const;
    int32_t CityName(int32_t aCity, std::string& aOut);
    // The town a place of a city or district lies in: the first city up its
    // parent chain that is a city in its own right (the city itself when
    // none is), whose name is the city text of the place's location.
    int32_t TownOf(int32_t aCity);
    bool CityInScope(int32_t aCity);
    void ReadParents();
    int32_t RootOf(int32_t aCity);
    int32_t StreetLocation(const std::vector<int32_t>& aStreets, TLocation& aOut);
    int32_t StreetsOfLocation(const TLocation& aStreet, std::vector<int32_t>& aOut);
    void AddConnectedStreets(const std::string& aKey, std::vector<int32_t>& aStreets);
    int32_t CollectCrossings(const std::vector<int32_t>& aStreets);
    int32_t CollectHouses(const TLocation& aStreet, const std::vector<int32_t>& aStreets);
    int32_t PlaceOnStreet(const std::vector<int32_t>& aStreets, const TPoint& aPoint, TLocation& aOut);
    // The line of the streets nearest a point (iNode -1 none): 0, -9000.
    int32_t NearestStreetLine(const std::vector<int32_t>& aStreets, const TPoint& aPoint, TIndexLineRef& aOut);
    int32_t StartStreetListSearch(ESearch aSearch, const TLocation& aStreet, const Tdes& aText);
    int32_t StreetOfLine(const TLineRec& aLine, const TPoint& aPoint);

    CData* iMap;
    std::shared_ptr<const CAddressIndex> iIndex;
    std::unique_ptr<CSmartIndex> iSmartIndex;
    bool iIndexAsked = false;
    int32_t iFoundCity = -1;

    ESearch iSearch = ENone;
    bool iSearching = false;
    std::string iPrefix;
    int32_t iFlags = 0;
    int32_t iCityScope = -1;
    std::vector<int32_t> iScopeCities;  // the cities a street search walks
    int32_t iScopePos = 0;
    int32_t iKeyPos = 0, iKeyEnd = 0;
    std::vector<int32_t> iParents;      // per city, read on first use
    std::vector<TResult> iResults;
    // The row of a city (its number) or of a street name in a root city.
    std::unordered_map<std::string, int32_t> iRowOf;
    // A street row by the hash of its name and root city (probing on).
    std::unordered_map<uint64_t, int32_t> iStreetRows;
    std::vector<int32_t> iRoots;        // per city, -2 not known yet
    std::vector<TResult> iFound;        // a crossing or house search's list before the prefix
};

// The open map's place lookup (CData::SetPlaceFinder) done by a name finder:
// the city's centre node, 1 when the place is found and has one.
class TNameFinderPlaces : public MPlaceFinder {
public:
    int32_t FindPlace(CData& aMap, const Tdes& aName, int32_t aLanguage, int32_t aSection, int32_t aCity,
                      int32_t* aOutNode) override;
};

// Makes the name search the place lookup of the maps made from now on and of
// their statistics step (SetDefaultPlaceFinder): the application, the tools
// and the tests call it before they open a map.
void InstallNameSearchPlaces();

// Makes the road-number parser the road-number services of the map display
// and the screens (SetRoadNumberServices): called where InstallNameSearchPlaces
// is.
void InstallRoadNumberParser();

// How alike two texts are, 0 (nothing in common) to 255 (the same, ignoring
// case and accents): the share of the longer text that its longest common
// prefix and, after it, the longest common tail cover.
int32_t MatchScore(int32_t aLengthA, const Tdes& aTextA, int32_t aLengthB, const Tdes& aTextB);
