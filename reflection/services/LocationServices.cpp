/*
 * Answers the location requests of other processes: it finds places by position, address or
 * category, and reads or changes the stored recents, favourites, home, points of interest and last
 * stop. Each service's Handle picks the work by method name, and places are given out as pool
 * handles owned by the calling peer. Address searches and reverse geocoding run in workers step by
 * step, and their callbacks check that the peer is still registered before they send. When a peer
 * leaves, its handles are released; when the map closes, the location service reduces its peers'
 * handles to their entered points.
 */
#include "reflection/services/LocationServices.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "routing/route/Route.h"
#include "search/LocationLists.h"
#include "search/NameFinder.h"
#include "tracking/GpsTracker.h"

namespace reflection {

namespace {

constexpr int32_t KSnapAtPoint = 0;      // attach a position as it is
constexpr int32_t KSnapPosition = 1;     // the vehicle's or a peer's position
constexpr int32_t KStoredName = 255;     // bytes of a name the navigator keeps
constexpr int32_t KRecentTitle = 510;
constexpr int32_t KReverseBudgetMs = 200;  // of one pass's reverse geocoding
constexpr uint16_t KStoredTag = 65535;
constexpr int32_t KRecentKind = 6;  // a place stored as a recent destination
constexpr int32_t KSnapPoi = 6;     // a point of interest's position, by its name
constexpr int32_t KDeleteRadius = 10;  // metres around a stored point that find it again
constexpr size_t KDescriptionBytes = 2048;
// The settings words of the last stop's position ((0, 0): none).
constexpr int32_t KWordLastStopX = 361;
constexpr int32_t KWordLastStopY = 362;

std::string TextOf(const Tdes& aText) {
    // The length comes from the descriptor, so the text needs no terminating zero.
    return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength()));
}

void SetTitle(TLocation& aLocation, const std::string& aTitle) {
    Tbuf<512> title;
    // The limit counts bytes and stays below the buffer's 512, so a longer title is cut and cannot
    // overrun it.
    title.CopyBytes(aTitle.data(), int32_t(std::min<size_t>(aTitle.size(), 510)));
    aLocation.SetTitle(title);
}

TValue LocationsAnswer(uint16_t aRequest, const std::vector<std::pair<uint32_t, uint16_t>>& aFound) {
    std::vector<TValue> items;
    // The order of the found places is kept. The second number of each pair depends on the query:
    // a distance for a position, a rank or score for an address.
    for (const auto& found : aFound)
        items.push_back(TValue::Record({TValue::Int(found.first), TValue::Int(found.second)}));
    return TValue::Of(std::move(items));
}

// The map point in millionths of a degree, latitude first.
TValue PositionOf(const TPoint& aPoint) {
    // A map unit is ten millionths of a degree, so y = 5237000 is sent as 52370000. A negative
    // coordinate travels as its 32-bit pattern: -1 becomes -10 and is sent as 4294967286, which
    // ToMapUnits reads back as signed.
    return TValue::Record({TValue::Int(uint64_t(uint32_t(aPoint.y * 10))), TValue::Int(uint64_t(uint32_t(aPoint.x * 10)))});
}

// Millionths of a degree to map units, rounded to the nearest and toward
// zero at a half.
int32_t ToMapUnits(uint64_t aWire) { return int32_t((int64_t(int32_t(uint32_t(aWire))) + 5) / 10); }

// The part of a point-of-interest title before its telephone number.
std::string StripPhone(const std::string& aTitle) {
    // Only the last '>' counts, so a name may hold one itself: "A>B>3120123" gives "A>B".
    const size_t mark = aTitle.rfind('>');
    return mark == std::string::npos ? aTitle : aTitle.substr(0, mark);
}

// The telephone number after a title's last '>', with its '+' marker
// inverted, upper-cased; empty when shorter than 5 characters.
std::string PhoneOf(const std::string& aTitle) {
    const size_t mark = aTitle.rfind('>');
    if (mark == std::string::npos) return std::string();
    std::string number = aTitle.substr(mark + 1);
    // Undoes the form that AppendPoiPhone writes: "3120123" becomes "+3120123", and "+0201234"
    // becomes "0201234".
    number = !number.empty() && number[0] == '+' ? number.substr(1) : "+" + number;
    for (char& c : number) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // The length is taken after the marker has been inverted: a stored "1234" becomes "+1234" and
    // passes with 5 characters, while a stored "+1234" becomes "1234" and gives the empty text.
    return number.size() >= 5 ? number : std::string();
}

} // namespace

bool LocateOnMap(CGameEnvironment& aEnvironment, const TPoint& aPoint, int32_t aCode, TLocation& aOut,
                 uint16_t& aDistance) {
    // Filled in before the map is asked, so that a failure still leaves a usable location with the
    // entered point and a far distance. QueryPosition relies on this and gives out a handle even
    // when nothing was found.
    aOut = TLocation();
    aOut.iEntered = aPoint;
    aDistance = KFarDistance;
    CData* map = aEnvironment.GetMapData();
    if (!map) return false;
    // The map works on a separate location, so a failed attempt cannot disturb what aOut already
    // holds.
    TLocation snapped;
    if (map->SnapLocationToRoad(snapped, aPoint, aCode, nullptr, 0, 0) != 1) return false;
    aOut = snapped;
    // The assignment above replaced the whole location, so the caller's own point has to be put
    // back.
    aOut.iEntered = aPoint;
    aOut.GetFormattedName(false, true);
    const int32_t distance = MapDistance(aOut.iPoint, aPoint);
    // A distance that is negative or does not fit in 16 bits leaves KFarDistance in place; 65535
    // is the largest that can be passed on.
    if (distance >= 0 && distance < 65536) aDistance = uint16_t(distance);
    return true;
}

bool GiveHandle(CLocationHandlePool* aPool, CLocationHandlePool::TOwner aOwner, const TLocation& aLocation,
                int32_t aSource, uint32_t& aHandle, uint16_t aTag) {
    if (!aPool) return false;
    ILocationObject* object = new ILocationObject(aLocation, aSource);
    if (!object) return false;
    if (aPool->Allocate(aOwner, object, aHandle, aTag)) return true;
    // A refused object still belongs to this function. After false the caller has nothing to free,
    // and aHandle was not written by the pool.
    delete object;
    return false;
}

std::string AppendPoiPhone(const std::string& aName, const std::string& aNumber) {
    if (aNumber.empty()) return aName;
    // The separator form keeps the '+' inverted, which PhoneOf turns back: "Cafe" with "+3120123"
    // gives "Cafe>3120123", with "0201234" it gives "Cafe>+0201234".
    return aNumber[0] == '+' ? aName + ">" + aNumber.substr(1) : aName + ">+" + aNumber;
}

// Runs a complete search of one category within the call and gives each usable result a handle
// under the owner. The answer is 1 only when at least one handle was given; 0 covers an unknown
// category, a missing part of the environment and an empty result alike.
int32_t QueryPois(CGameEnvironment& aEnvironment, CLocationHandlePool* aPool, CLocationHandlePool::TOwner aOwner,
                  const TPoiQuery& aQuery, std::vector<std::pair<uint32_t, uint16_t>>& aResults) {
    if (aQuery.iMaxCount == 0) return 0;
    CPoiCategories* categories = aEnvironment.GetPoiCategories();
    CPoiSets* sets = aEnvironment.GetPoiSets();
    if (!categories || !sets) return 0;
    const int32_t index = categories->FindById(aQuery.iCategoryId);
    if (index < 0) return 0;
    CPOIDataSource* source = CreatePOIDataSource(0, index, *categories, *sets, nullptr);
    if (!source) return 0;
    // A radius of 0 sets none and leaves the source at its own. The limit keeps a large unsigned
    // value from turning negative: 0xFFFFFFFF becomes 0x7FFFFFFF.
    if (aQuery.iRadius != 0) source->SetRadius(int32_t(std::min<uint32_t>(aQuery.iRadius, 0x7FFFFFFF)), 0);
    if (!aQuery.iName.empty()) {
        Tbuf<256> name;
        name.CopyBytes(aQuery.iName.data(), int32_t(std::min<size_t>(aQuery.iName.size(), KStoredName)));
        source->SetNameFilter(name);
    }
    // At most 255 results are asked for, however many the caller wants.
    source->SetMaxResults(int32_t(std::min<uint32_t>(aQuery.iMaxCount, 255)));
    TPoint centre = aQuery.iCentre;
    if (aQuery.iCentreMode == 1) {
        CGpsTracker* tracker = aEnvironment.GetGpsTracker();
        CRoute* route = aEnvironment.GetRoute();
        centre = TPoint(0, 0);
        if (tracker) {
            TLocation here;
            // The entered point is preferred; the road point stands in when no entered point is
            // set.
            if (tracker->IsCurrentLocationNear() && tracker->GetCurrentLocation(here))
                centre = here.iEntered == TPoint() ? here.iPoint : here.iEntered;
        } else if (aEnvironment.HasRoute() && route) {
            centre = route->Departure().iEntered == TPoint() ? route->Departure().iPoint : route->Departure().iEntered;
        }
    }
    source->SetCentre(centre.x, centre.y);
    // Each call does a part of the search and returns 1 while more remains, so this loop blocks
    // until the search has ended.
    while (source->Search(0) == 1) {
    }
    const int32_t found = std::min<int32_t>(source->ResultCount(), int32_t(aQuery.iMaxCount));
    // Cleared only here, so the early returns above leave the caller's list as it was.
    aResults.clear();
    CData* map = aEnvironment.GetMapData();
    for (int32_t i = 0; map && i < found; ++i) {
        const CPOIDataSource::TPOIData& record = *source->GetResult(i);
        const TPoint position(record.iX, record.iY);
        Tbuf<256> name;
        name.Copy(record.iText);
        // The name used for attaching ends at the separator, while the title set below keeps the
        // full text. PhoneOf needs that part of the title later.
        CutPoiTextAtSeparator(name);
        TLocation location;
        // A point that cannot be attached to a road is left out, so fewer results than found may
        // come back.
        if (map->SnapLocationToRoad(location, position, KSnapPoi, &name, 0, 0) != 1) continue;
        // The entered point is the position from the record and iPoint the one the map attached it
        // to. The distance below is measured to the record's position.
        location.iEntered = position;
        location.SetTitle(record.iText);
        const int32_t distance = MapDistance(centre, position);
        const uint16_t value = distance >= 0 && distance < 65535 ? uint16_t(distance) : KFarDistance;
        ILocationObject* object = aPool ? new CLocationObjectPOI(location, record) : nullptr;
        uint32_t handle = 0;
        // When the pool is full, the remaining points are dropped one by one. Deleting the null
        // object of a missing pool does nothing.
        if (object && aPool->Allocate(aOwner, object, handle, value)) aResults.emplace_back(handle, value);
        else delete object;
    }
    // The objects in the pool hold their own copies of the records, so the source and its results
    // can go.
    delete source;
    return aResults.empty() ? 0 : 1;
}

// ---- the reverse address worker

void CReverseAddressWorker::Finished(uint32_t aId, TReverseRequest& aRequest) {
    // The callback comes on failure as well, with a null address, so the peer still gets an answer
    // for its handle.
    iCallback.OnAddressFound(iFound ? &iAddress : nullptr, aId, aRequest.iPeer, aRequest.iHandle);
}

// Does one step of a request and returns 1 while there is more to do, else 0. It resolves a bare
// position first, geocodes only when no usable city is known, and then builds the address. Both
// success and failure end with 0; iFound tells them apart.
int32_t CReverseAddressWorker::Step(TReverseRequest& aRequest) {
    CLocationHandlePool* pool = iEnvironment.GetLocationHandlePool();
    CData* map = iEnvironment.GetMapData();
    CNameFinder* finder = iEnvironment.GetNameFinder();
    ILocationObject* object = nullptr;
    // The handle is looked up again at every step, because the peer may release it in between and
    // the object would be gone. A pointer kept from an earlier step could not be used.
    if (!pool || !map || !finder || !pool->Lookup(aRequest.iHandle, object)) return 0;
    TLocation& location = object->iLocation;
    switch (iStep) {
    case EStart: {
        // A location that is only a position is resolved here. The result is written into the
        // pooled object, so a later request for the same handle does not start from nothing.
        if (location.iKind == ELocationEmpty) {
            TLocation resolved;
            if (!iEnvironment.ResolveLocation(resolved, location.iEntered, 5, 3, nullptr, 0, 0)) return 0;
            // Saved because the resolved location replaces the whole object, its entered point
            // included.
            const TPoint entered = location.iEntered;
            location = resolved;
            location.iEntered = entered;
        }
        bool cityHasLetters = false;
        for (int32_t i = 0; i < location.iCity.ByteLength(); ++i) {
            const uint8_t c = location.iCity.Ptr()[i];
            // One byte outside '0' to '9' is enough to count as a name. A city text such as
            // "1012", or an empty one, does not count.
            if (c < '0' || c > '9') cityHasLetters = true;
        }
        // A known city with a real name needs no geocoding: "Delft" goes straight to the address,
        // "1012" goes through the geocoder first.
        iStep = location.iCityId >= 0 && cityHasLetters ? EBuild : EGeocoding;
        return 1;
    }
    case EGeocoding: {
        const int32_t r = finder->ReverseGeocode(location, KReverseBudgetMs);
        // The budget ran out before the search was done. The step stays the same, so the next call
        // goes on with the same location, and other work gets its turn in between.
        if (r == KReverseBudgetSpent) return 1;
        if (r < 0) return 0;
        iStep = EBuild;
        return 1;
    }
    case EBuild:
        iAddress = TFoundAddress();
        BuildAddress(location, iAddress);
        iFound = true;
        return 0;
    default: return 0;
    }
}

void CReverseAddressWorker::BuildAddress(TLocation& aLocation, TFoundAddress& aOut) {
    // The country of the map that holds the location's point.
    if (CData* map = iEnvironment.GetMapData()) {
        // The road point is used unless it is (0, 0), which counts as not set; the entered point
        // then decides the region.
        const int32_t region = map->GetRegionOfPoint(aLocation.iPoint.x || aLocation.iPoint.y ? aLocation.iPoint
                                                                                               : aLocation.iEntered);
        // A map with a single country takes that one without comparing regions. Otherwise the
        // first entry of the region gives the name, and without a match the country stays unset.
        for (int32_t i = 0; i < iEnvironment.CountryCount(); ++i)
            if (iEnvironment.Country(i).iRegionIndex == region || iEnvironment.CountryCount() == 1) {
                aOut.iCountry = ToWire(iEnvironment.Country(i).iName);
                break;
            }
    }
    aOut.iCity = ToWire(aLocation.iCity);
    Tbuf<256> street;
    aLocation.GetShortName(street);
    aOut.iStreet = ToWire(street);
    // A street gets kind 1 even when its name has no separator, and its detail is then left as it
    // was. A house number gives kind 2. OnAddressFound sends a detail for just these two kinds.
    if (aLocation.iKind == ELocationStreet) {
        aOut.iKind = 1;
        if (aLocation.FindNameSeparator() >= 0) {
            Tbuf<256> suffix;
            aLocation.GetNameSuffix(suffix);
            aOut.iDetail = ToWire(suffix);
        }
    } else if (aLocation.HasHouseNumber()) {
        aOut.iKind = 2;
        aOut.iDetail = ToWire(aLocation.iHouseNumber.iText);
    }
}

// ---- the address search worker

namespace {

// Texts of the navigator's 8-bit form compared ignoring case and accents.
bool SameFolded(const std::string& aA, const std::string& aB) {
    return CompareFoldedBytes(reinterpret_cast<const uint8_t*>(aA.data()), int32_t(aA.size()),
                              reinterpret_cast<const uint8_t*>(aB.data()), int32_t(aB.size())) == 0;
}

// A result's name in the navigator's 8-bit form.
std::string ResultText(const CNameFinder& aFinder, int32_t aIndex) {
    Tbuf<512> name;
    aFinder.ResultName(aIndex, name);
    // The name goes to the wire form and back so that it has been through the same conversion as
    // the peer's text. Comparing it without that could miss equal names.
    return FromWire(ToWire(name), KStoredName);
}

// A result whose name is the query's text: a trailing parenthesised part
// of the result's name does not count unless the text has one too.
bool ExactName(std::string aName, const std::string& aText) {
    if (aText.find('(') == std::string::npos) {
        // "Halle (Saale)" thus matches the query "Halle", while the query "Halle (Saale)" is
        // compared with the whole name. The part is cut only when the name really ends in ')'.
        const size_t open = aName.rfind(" (");
        if (open != std::string::npos && !aName.empty() && aName.back() == ')') aName.resize(open);
    }
    return SameFolded(aName, aText);
}

uint16_t Score(const CNameFinder& aFinder, int32_t aIndex) {
    // Counted from result 0, which gets 1: match codes of 90 and 85 give 1 and 6, so a lower value
    // is a closer match.
    return uint16_t(aFinder.ResultMatchCode(0) - aFinder.ResultMatchCode(aIndex) + 1);
}

Tptr TextOfQuery(const std::string& aText) { return Tptr(aText.c_str()); }

} // namespace

// Each level needs the texts its search depends on: level 1 lists countries and needs none, 2 and
// 3 need a country, 4 also a place, and 5 also a street. Other levels are refused.
bool TAddressQuery::IsComplete() const {
    const bool place = !iCity.empty() || !iThird.empty();
    switch (iLevel) {
    case 1: return true;
    case 2:
    case 3: return !iCountry.empty();
    case 4: return !iCountry.empty() && place;
    case 5: return !iCountry.empty() && place && !iStreet.empty();
    default: return false;
    }
}

// A search that is still running when the worker is destroyed leaves its finder behind, so it is
// freed here as well as in Finished.
CAddressQueryWorker::~CAddressQueryWorker() { delete iFinder; }

void CAddressQueryWorker::Finished(uint32_t aId, TAddressQuery& aQuery) {
    // The finder belongs to one query and has to be null before the next one creates its own. The
    // results hold only handles, so the callback does not need it.
    delete iFinder;
    iFinder = nullptr;
    iCallback.OnAddressResults(iResults, aId, aQuery);
}

bool CAddressQueryWorker::Add(const TAddressQuery& aQuery, TLocation& aLocation, uint16_t aValue, int32_t aSource) {
    uint32_t handle = 0;
    // False means that there is no owner or that no handle could be given. The listing loops stop
    // at it, since a full pool would refuse the next result too.
    if (!aQuery.iOwner ||
        !GiveHandle(iEnvironment.GetLocationHandlePool(), OwnerOf(aQuery.iOwner), aLocation, aSource, handle, aValue))
        return false;
    iResults.emplace_back(handle, aValue);
    return true;
}

// Takes a query from the country check to a city search and from there to the city list, or to the
// streets of one city and the details of one street. It returns 1 to be called again and 0 when
// the results are complete, empty ones included.
int32_t CAddressQueryWorker::Step(TAddressQuery& aQuery) {
    switch (iStep) {
    case EStart: {
        iResults.clear();
        // Countries are listed within this one step through the environment's own finder, so
        // iFinder is not created for this level.
        if (aQuery.iLevel == 1) return Countries(aQuery);
        bool known = false;
        // The whole country name has to match here, apart from case and accents; a beginning is
        // not enough.
        for (int32_t i = 0; i < iEnvironment.CountryCount(); ++i)
            if (SameFolded(FromWire(ToWire(iEnvironment.Country(i).iName), KStoredName), aQuery.iCountry)) known = true;
        CData* map = iEnvironment.GetMapData();
        if (!known || !map) return 0;
        iFinder = new CNameFinder(map);
        // When the search cannot start, the finder is left to Finished, which frees it.
        if (!iFinder || iFinder->StartCitySearch(TextOfQuery(aQuery.iCity), 0) != 0) return 0;
        iStep = ECitySearch;
        return 1;
    }
    case ECitySearch: return PollCity(aQuery);
    case ECityResults: {
        const int32_t count = iFinder->ResultCount();
        for (int32_t i = int32_t(aQuery.iFirst); i < count && i < int32_t(aQuery.iFirst) + aQuery.iMaxCount; ++i) {
            if (iFinder->GetResult(i, iScratch, 1) != 0) continue;
            // The result is fetched as a match and then turned into the location of the city
            // itself, which is what the handle stands for.
            iFinder->MakeCityLocation(iScratch);
            if (!Add(aQuery, iScratch, Score(*iFinder, i), ELocationSourceArea)) break;
        }
        return 0;
    }
    case EStreetSearch: return PollStreet(aQuery);
    default: return 0;
    }
}

// Every country entry whose name begins with the text (fewer of its
// characters while none does), each as its default city.
int32_t CAddressQueryWorker::Countries(TAddressQuery& aQuery) {
    // Bounds what one query can take: at most 128 of the 4096 handles that may be live in the
    // pool.
    constexpr size_t KMostCountries = 128;
    CNameFinder* finder = iEnvironment.GetNameFinder();
    const std::string& text = aQuery.iCountry;
    for (int32_t length = int32_t(text.size()); length >= 0 && iResults.empty(); --length) {
        for (int32_t i = 0; i < iEnvironment.CountryCount() && iResults.size() < KMostCountries; ++i) {
            const std::string name = FromWire(ToWire(iEnvironment.Country(i).iName), KStoredName);
            if (length > 0 && (int32_t(name.size()) < length || !SameFolded(name.substr(0, size_t(length)), text)))
                continue;
            if (!finder || finder->StartCitySearch(Tptr(""), 0) != 0) continue;
            finder->Finish();
            const int32_t best = finder->DefaultResultIndex();
            if (best < 0 || finder->GetResult(best, iScratch, 1) != 0) continue;
            finder->MakeCityLocation(iScratch);
            if (!Add(aQuery, iScratch, 0, ELocationSourceArea)) break;
        }
    }
    return 0;
}

int32_t CAddressQueryWorker::PollCity(TAddressQuery& aQuery) {
    // The finder has more to do; 1 brings the worker back here without blocking the caller.
    if (!iFinder->Step()) return 1;
    // Level 2 wants the list of cities, which the next step gives out. The higher levels need one
    // particular city and go on below.
    if (aQuery.iLevel == 2) {
        iStep = ECityResults;
        return 1;
    }
    int32_t city = -1;
    // The loop ends at the first city whose name is the whole query text. A name that merely
    // begins with the text is not accepted, since the street search needs one definite city.
    for (int32_t i = 0; i < iFinder->ResultCount() && city < 0; ++i)
        if (ExactName(ResultText(*iFinder, i), aQuery.iCity)) city = i;
    if (city < 0 || iFinder->GetResult(city, iScratch, 1) != 0) return 0;
    // Read before the street search starts, because that search runs on the same finder and
    // replaces its city results.
    const int32_t cityNumber = iFinder->ResultCity(city);
    if (!aQuery.iStreet.empty() && iFinder->StartStreetSearch(TextOfQuery(aQuery.iStreet), cityNumber) == 0) {
        iStep = EStreetSearch;
        return 1;
    }
    // Reached without a street text, or when the street search could not start. The city itself is
    // then the single result, and only for a first of 0, so that a peer asking for later results
    // does not get it again. Level 5 wants an exact street and gets nothing.
    if (aQuery.iLevel != 5 && aQuery.iFirst == 0) {
        iFinder->MakeCityLocation(iScratch);
        Add(aQuery, iScratch, 100, ELocationSourcePlace);
    }
    return 0;
}

int32_t CAddressQueryWorker::PollStreet(TAddressQuery& aQuery) {
    if (!iFinder->Step()) return 1;
    const int32_t count = iFinder->ResultCount();
    // Level 4 lists the streets found; level 5 has to settle on one before it can look for a house
    // number or a crossing.
    if (aQuery.iLevel != 5) {
        for (int32_t i = int32_t(aQuery.iFirst); i < count && i < int32_t(aQuery.iFirst) + aQuery.iMaxCount; ++i) {
            if (iFinder->GetResult(i, iScratch, 1) != 0) continue;
            if (!Add(aQuery, iScratch, Score(*iFinder, i), ELocationSourcePlace)) break;
        }
        return 0;
    }
    int32_t street = -1;
    for (int32_t i = 0; i < count; ++i)
        if (ExactName(ResultText(*iFinder, i), aQuery.iStreet)) street = i;  // the last exact match
    // Without an exact street there is nothing to search in, and the query ends with an empty
    // result.
    if (street < 0 || iFinder->GetResult(street, iScratch, 1) != 0) return 0;
    return Details(aQuery);
}

// A house number of the matched street, or its crossings.
int32_t CAddressQueryWorker::Details(TAddressQuery& aQuery) {
    // Kept apart because iScratch is used again for each result below.
    const TLocation street = iScratch;
    // The peer's first and count, in a width where neither wraps: a first
    // past the results lists nothing.
    const int64_t first = aQuery.iFirst;
    // A negative count means no limit. Otherwise the end is exclusive: first 5 with a count of 10
    // covers results 5 to 14.
    const int64_t end = aQuery.iMaxCount < 0 ? INT64_MAX : first + aQuery.iMaxCount;
    if (!aQuery.iHouseNumber.empty()) {
        if (iFinder->StartHouseNumberSearch(street, TextOfQuery(aQuery.iHouseNumber)) != 0) return 0;
        // Runs the house number search to its end at once; only the city and street searches are
        // spread over several steps.
        iFinder->Finish();
        for (int64_t i = first; i < iFinder->ResultCount() && i < end; ++i) {
            if (iFinder->GetResult(int32_t(i), iScratch, 1) != 0) continue;
            // The value is the place in the full result list, counted from 1: the first result
            // listed for a first of 10 gets 11.
            if (!Add(aQuery, iScratch, uint16_t(i + 1), ELocationSourcePlace)) break;
        }
        return 0;
    }
    if (iFinder->StartCrossingSearch(street, Tptr("")) != 0) return 0;
    iFinder->Finish();
    std::vector<std::pair<int32_t, int32_t>> order;  // (result, score)
    if (aQuery.iCrossing.empty()) {
        // A score of -1 marks crossings that were not matched against a text. They keep the
        // finder's order and go out with KFarDistance as their value.
        for (int32_t i = 0; i < iFinder->ResultCount(); ++i) order.emplace_back(i, -1);
    } else {
        Tptr wanted = TextOfQuery(aQuery.iCrossing);
        std::vector<std::pair<int32_t, int32_t>> left;
        for (int32_t i = 0; i < iFinder->ResultCount(); ++i) {
            Tbuf<512> name;
            iFinder->ResultName(i, name);
            const int32_t score = MatchScore(name.Length(), name, wanted.Length(), wanted);
            // A crossing that does not match the text at all is left out, so first and count apply
            // to the matches only.
            if (score > 0) left.emplace_back(i, score);
        }
        // Best first, the earliest of equal scores first.
        std::stable_sort(left.begin(), left.end(), [](const auto& aA, const auto& aB) { return aA.second > aB.second; });
        order = left;
    }
    const int32_t best = order.empty() ? 0 : order[0].second;
    for (int64_t k = first; k < int64_t(order.size()) && k < end; ++k) {
        if (iFinder->GetResult(order[size_t(k)].first, iScratch, 1) != 0) continue;
        // The best match gets 1 and the others their distance from it: scores of 80 and 65 give 1
        // and 16. The best is taken from the whole list, so the values stay comparable between a
        // first page and a later one.
        const uint16_t value = order[size_t(k)].second < 0 ? KFarDistance : uint16_t(best - order[size_t(k)].second + 1);
        if (!Add(aQuery, iScratch, value, ELocationSourcePlace)) break;
    }
    return 0;
}

// ---- the Location service

CLocationFemale::CLocationFemale(CGameEnvironment& aEnvironment) : CServiceFemale(KLocationInterface, aEnvironment) {
    // Brings OnMapClosed, which the handles of this service depend on. The destructor has to end
    // it.
    iEnvironment.AddDatabaseObserver(this);
}

CLocationFemale::~CLocationFemale() {
    // Ended first, so that a closing map cannot reach an object that is being destroyed. The
    // workers go next, because they look up handles that are released last.
    iEnvironment.RemoveDatabaseObserver(this);
    delete iReverse;
    delete iAddresses;
    if (CLocationHandlePool* pool = Pool())
        for (IInterfaceSide* peer : iPeers) pool->ReleaseAll(OwnerOf(peer));
}

void CLocationFemale::OnPeerUnregistered(IInterfaceSide* aPeer) {
    // The workers drop the peer before its handles go, so that no search goes on for an owner that
    // has left.
    if (iReverse) iReverse->ForgetPeer(aPeer);
    if (iAddresses) iAddresses->ForgetPeer(aPeer);
    if (CLocationHandlePool* pool = Pool()) pool->ReleaseAll(OwnerOf(aPeer));
}

// The handles stay live across the change of map, but their locations lose everything except the
// entered point. GetAddress and GetPosition work the rest out again from that point when asked.
void CLocationFemale::OnMapClosed(int32_t) {
    CLocationHandlePool* pool = Pool();
    if (!pool) return;
    for (IInterfaceSide* peer : iPeers) {
        std::vector<uint32_t> handles;
        if (pool->GetOwnerHandles(OwnerOf(peer), handles)) pool->ResetToPositions(handles);
    }
}

// Picks the work by the method's name; a name it does not know has no effect. The request number
// is taken from the first argument up front, but used only by methods that have it there.
void CLocationFemale::Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) {
    const uint16_t request = uint16_t(ArgumentOf(aArguments, 0));
    if (std::strcmp(aMethod, "QueryCurrentLocation") == 0) {
        CGpsTracker* tracker = iEnvironment.GetGpsTracker();
        if (tracker && tracker->HasValidFix()) {
            const TPoint position = tracker->GetDisplayPosition();
            QueryPosition(aCaller, request, &position, 1, ELocationSourceCurrent);
        } else {
            // Without a valid fix the query still runs, with no point, so that the peer gets an
            // empty list instead of silence.
            QueryPosition(aCaller, request, nullptr, 1, ELocationSourceCurrent);
        }
    } else if (std::strcmp(aMethod, "QueryPosition") == 0) {
        const TValue& position = aArguments[1];
        // The wire has the latitude first and a point has x first, so the two are swapped:
        // (52370000, 4900000) becomes x = 490000, y = 5237000.
        const TPoint point(ToMapUnits(position.iItems[1].iInt), ToMapUnits(position.iItems[0].iInt));
        QueryPosition(aCaller, request, &point, uint8_t(ArgumentOf(aArguments, 3)), ELocationSourcePlace);
    } else if (std::strcmp(aMethod, "QueryAddress") == 0) {
        QueryAddress(aCaller, aArguments);
    } else if (std::strcmp(aMethod, "ReleaseLocations") == 0) {
        if (CLocationHandlePool* pool = Pool())
            for (const uint32_t handle : HandlesOf(aArguments[0])) pool->Release(handle);
    } else if (std::strcmp(aMethod, "CopyLocation") == 0) {
        CopyLocation(aCaller, request, uint32_t(ArgumentOf(aArguments, 1)));
    } else if (std::strcmp(aMethod, "GetAddress") == 0) {
        GetAddress(aCaller, uint32_t(ArgumentOf(aArguments, 0)));
    } else if (std::strcmp(aMethod, "GetPosition") == 0) {
        GetPosition(aCaller, uint32_t(ArgumentOf(aArguments, 0)), uint8_t(ArgumentOf(aArguments, 1)));
    }
}

// Answers with one location or none: the maximum count matters only as zero or not zero. The
// caller chooses the source, which later decides what the storage service does with the handle.
void CLocationFemale::QueryPosition(IInterfaceSide* aCaller, uint16_t aRequest, const TPoint* aPoint, uint8_t aMaxCount,
                                    int32_t aSource) {
    std::vector<std::pair<uint32_t, uint16_t>> found;
    if (aPoint && aMaxCount > 0) {
        TLocation location;
        uint16_t distance = KFarDistance;
        // The result is ignored on purpose: a position that no road could be found for still gets
        // a handle, with its entered point and KFarDistance.
        LocateOnMap(iEnvironment, *aPoint, KSnapPosition, location, distance);
        uint32_t handle = 0;
        if (GiveHandle(Pool(), OwnerOf(aCaller), location, aSource, handle, distance))
            found.emplace_back(handle, distance);
    }
    Send(aCaller, "Locations", {TValue::Int(aRequest), LocationsAnswer(aRequest, found)});
}

// Gives the caller a second, independent handle on a copy, so that releasing one of them does not
// end the other. An unknown handle or a full pool is answered with an absent value.
void CLocationFemale::CopyLocation(IInterfaceSide* aCaller, uint16_t aRequest, uint32_t aHandle) {
    CLocationHandlePool* pool = Pool();
    ILocationObject* object = nullptr;
    TValue answer = Absent();
    if (pool && pool->Lookup(aHandle, object)) {
        ILocationObject* copy = object->Clone();
        uint32_t handle = 0;
        if (copy && pool->Allocate(OwnerOf(aCaller), copy, handle, 0)) answer = Given(TValue::Int(handle));
        else delete copy;
    }
    Send(aCaller, "LocationCopied", {TValue::Int(aRequest), answer});
}

// Kind 2 asks for the point on the road, any other kind for the point as it was entered. A missing
// one is worked out from the other and kept in the pooled object, so later calls find it there.
// The point (0, 0) counts as not set and is answered as absent.
void CLocationFemale::GetPosition(IInterfaceSide* aCaller, uint32_t aHandle, uint8_t aKind) {
    CLocationHandlePool* pool = Pool();
    ILocationObject* object = nullptr;
    TValue answer = Absent();
    if (pool && pool->Lookup(aHandle, object)) {
        TLocation& location = object->iLocation;
        const TPoint none(0, 0);
        TPoint point;
        if (aKind == 2) {
            if (location.iPoint == none && !(location.iEntered == none)) {
                TLocation attached;
                CData* map = iEnvironment.GetMapData();
                if (map && map->SnapLocationToRoad(attached, location.iEntered, KSnapAtPoint, nullptr, 0, 0) == 1)
                    location.iPoint = attached.iPoint;
            }
            point = location.iPoint;
        } else {
            // A place that came from the map alone has no entered point, so its road point is
            // taken for it.
            if (location.iEntered == none && !(location.iPoint == none)) location.iEntered = location.iPoint;
            point = location.iEntered;
        }
        if (!(point == none)) answer = Given(PositionOf(point));
    }
    Send(aCaller, "Position", {TValue::Int(aHandle), TValue::Int(aKind), answer});
}

// The texts the level uses go to the search; a query that cannot start
// (incomplete for its level, no scheduler) is not answered.
void CLocationFemale::QueryAddress(IInterfaceSide* aCaller, const TArguments& aArguments) {
    // Made at the first address query and kept for the later ones.
    if (!iAddresses) iAddresses = new CAddressQueryWorker(iEnvironment, *this);
    if (!iAddresses) return;
    TAddressQuery query;
    query.iRequest = uint16_t(ArgumentOf(aArguments, 0));
    query.iLevel = uint32_t(ArgumentOf(aArguments, 1));
    query.iOwner = aCaller;
    const TValue& address = aArguments[2];
    // Only the texts up to the asked level are read, as the conditions below show. A street sent
    // along with level 2 is ignored, and the search steps rely on such fields being empty.
    const auto text = [&](size_t aField) { return FromWire(address.iItems[aField].iBytes, TAddressQuery::KTextLimit); };
    const uint32_t level = query.iLevel;
    if (level >= 1 && level <= 5) query.iCountry = text(0);
    if (level >= 2 && level <= 5) query.iCity = text(1);
    if (level >= 3 && level <= 5) query.iThird = text(2);
    if (level >= 4 && level <= 5) query.iStreet = text(3);
    const TValue& detail = address.iItems[4];
    // The detail holds one text and a number that tells its meaning: 1 is a crossing and 2 a house
    // number, so at most one of the two fields is filled.
    if (level == 5 && !detail.iItems.empty()) {
        const std::string extra = FromWire(detail.iItems[0].iBytes, TAddressQuery::KTextLimit);
        if (detail.iInt == 1) query.iCrossing = extra;
        if (detail.iInt == 2) query.iHouseNumber = extra;
    }
    query.iFirst = uint32_t(ArgumentOf(aArguments, 3));
    query.iMaxCount = int32_t(ArgumentOf(aArguments, 4));
    // The number moves on only when the worker took the query, so a refused one uses up no id.
    if (iAddresses->Start(iNextQueryId, query)) ++iNextQueryId;
}

void CLocationFemale::OnAddressResults(const std::vector<std::pair<uint32_t, uint16_t>>& aResults, uint32_t,
                                       const TAddressQuery& aQuery) {
    // The peer may have been unregistered while the search ran, so it is checked against the list
    // before the answer goes to it.
    if (!aQuery.iOwner || !IsPeer(aQuery.iOwner)) return;
    std::vector<std::pair<uint32_t, uint16_t>> sent = aResults;
    if (sent.size() > 255) sent.resize(255);
    Send(aQuery.iOwner, "Locations", {TValue::Int(aQuery.iRequest), LocationsAnswer(aQuery.iRequest, sent)});
}

void CLocationFemale::GetAddress(IInterfaceSide* aCaller, uint32_t aHandle) {
    if (!iReverse) iReverse = new CReverseAddressWorker(iEnvironment, *this);
    if (!iReverse) return;
    // The reverse worker takes its ids from the same counter as the address queries, so an id
    // belongs to one request of either kind.
    if (iReverse->Start(iNextQueryId, aHandle, aCaller)) ++iNextQueryId;
}

void CLocationFemale::OnAddressFound(const TFoundAddress* aAddress, uint32_t, IInterfaceSide* aPeer, uint32_t aHandle) {
    // The geocoding may have outlived the peer's registration; then there is nobody to answer.
    if (!aPeer || !IsPeer(aPeer)) return;
    TValue address = Absent();
    if (aAddress) {
        std::vector<TValue> detail;
        // Kinds 1 and 2 carry one text, which may be empty. Another kind is sent without an item,
        // so the receiver has to look at the kind first.
        if (aAddress->iKind == 1 || aAddress->iKind == 2) detail.push_back(TValue::Text(aAddress->iDetail));
        address = Given(TValue::Record({TValue::Text(aAddress->iCountry), TValue::Text(aAddress->iCity),
                                          TValue::Text(aAddress->iThird), TValue::Text(aAddress->iStreet),
                                          TValue::Variant(aAddress->iKind, std::move(detail))}));
    }
    Send(aPeer, "Address", {TValue::Int(aHandle), address});
}

// ---- the storage service

CLocationStorageFemale::~CLocationStorageFemale() {
    if (CLocationHandlePool* pool = Pool())
        for (IInterfaceSide* peer : iPeers) pool->ReleaseAll(OwnerOf(peer));
}

void CLocationStorageFemale::OnPeerUnregistered(IInterfaceSide* aPeer) {
    if (CLocationHandlePool* pool = Pool()) pool->ReleaseAll(OwnerOf(aPeer));
}

void CLocationStorageFemale::Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) {
    CLocationHandlePool* pool = Pool();
    if (std::strcmp(aMethod, "QueryLocations") == 0) {
        QueryLocations(aCaller, aArguments);
    } else if (std::strcmp(aMethod, "StoreLocation") == 0) {
        StoreLocation(aCaller, aArguments);
    } else if (std::strcmp(aMethod, "GetLocationDetails") == 0) {
        const uint32_t handle = uint32_t(ArgumentOf(aArguments, 0));
        ILocationObject* object = nullptr;
        const bool live = pool && pool->Lookup(handle, object);
        // A handle that is not live is answered too, with absent details, so the peer need not
        // wait for a reply that does not come.
        Send(aCaller, "LocationDetails", {TValue::Int(handle), live ? Given(Details(*object)) : Absent()});
    } else if (std::strcmp(aMethod, "GetLocationDescription") == 0) {
        const uint32_t handle = uint32_t(ArgumentOf(aArguments, 0));
        Send(aCaller, "LocationDescription", {TValue::Int(handle), TValue::Text(Description(handle))});
    } else if (std::strcmp(aMethod, "DeleteLocations") == 0) {
        for (const uint32_t handle : HandlesOf(aArguments[0])) {
            ILocationObject* object = nullptr;
            // Removes the stored entry that the handle stands for. The handle itself stays live
            // until it is released.
            if (pool && pool->Lookup(handle, object)) DeleteLocation(*object);
        }
    } else if (std::strcmp(aMethod, "ReleaseLocations") == 0) {
        if (pool)
            for (const uint32_t handle : HandlesOf(aArguments[0])) pool->Release(handle);
    }
}

void CLocationStorageFemale::QueryLocations(IInterfaceSide* aCaller, const TArguments& aArguments) {
    const uint16_t request = uint16_t(ArgumentOf(aArguments, 0));
    const uint8_t store = uint8_t(ArgumentOf(aArguments, 1));
    // A store number outside the known range gets no answer. Within the range a list is sent in
    // every case, if need be an empty one.
    if (store < ERecents || store > ELastStop) return;
    const uint32_t first = uint32_t(ArgumentOf(aArguments, 5));
    const uint32_t maxCount = uint32_t(ArgumentOf(aArguments, 6));
    std::vector<uint32_t> handles;
    CGameSettings* settings = iEnvironment.GetSettings();
    CLocationHandlePool* pool = Pool();
    // Gives one stored location a handle and adds it to the answer. False means that no handle
    // could be had, and the loops below stop at it.
    const auto give = [&](const TLocation& aLocation, int32_t aSource) {
        uint32_t handle = 0;
        if (!GiveHandle(pool, OwnerOf(aCaller), aLocation, aSource, handle)) return false;
        handles.push_back(handle);
        return true;
    };
    if (maxCount > 0 && settings && pool) {
        if (store == ERecents) {
            CRecentDestinations& recents = settings->iRecentDestinations;
            const uint32_t count = uint32_t(recents.Count());
            // Counted in 64 bits so that the sum cannot wrap: a first of 4294967290 with a count
            // of 10 would end at 4 in 32 bits.
            for (uint64_t i = first; i < count && i < uint64_t(first) + maxCount; ++i)
                if (!give(*recents.Get(int32_t(i)), ELocationSourceRecent)) break;
        } else if (store == EFavourites) {
            const std::string filter = FromWire(aArguments[3].iBytes, KStoredName);
            CFavourites& favourites = settings->iFavourites;
            uint32_t counted = 0;
            for (int32_t i = 0; i < favourites.Count() && handles.size() < maxCount; ++i) {
                TLocation& favourite = *favourites.Get(i);
                // The filter may stand anywhere in the title, and case and accents do not matter.
                if (!filter.empty() && FindFoldedBytes(favourite.iTitle.Ptr(), favourite.iTitle.ByteLength(),
                                                        reinterpret_cast<const uint8_t*>(filter.data()),
                                                        int32_t(filter.size())) < 0) continue;
                // The first counts the favourites that pass the filter, not their places in the
                // store. With matches at 2, 5 and 9 and a first of 1, those at 5 and 9 are given.
                if (counted++ < first) continue;
                if (!give(favourite, ELocationSourceFavourite)) break;
            }
        } else if (store == EHome) {
            // An empty home is not an error; the answer is then an empty list.
            if (settings->iHome.iKind != ELocationEmpty) give(settings->iHome, ELocationSourceHome);
        } else if (store == EPois) {
            QueryPoiStore(aCaller, aArguments, handles);
        } else if (store == ELastStop) {
            const TPoint last(iEnvironment.SettingsWord(KWordLastStopX), iEnvironment.SettingsWord(KWordLastStopY));
            CData* map = iEnvironment.GetMapData();
            TLocation location;
            if (last.x != 0 && last.y != 0 && map && map->SnapLocationToRoad(location, last, KSnapAtPoint, nullptr, 0, 0) == 1) {
                // Set back to the stored words, because attaching may have moved the map point.
                // DeleteLocation compares the entered point with those words to recognise this
                // stop.
                location.iEntered = last;
                give(location, ELocationSourceLastStop);
            }
        }
    }
    Send(aCaller, "Locations", {TValue::Int(request), ListOfHandles(handles)});
}

// The category, the name and the area narrow the search; an area around
// a handle that is not live finds nothing.
void CLocationStorageFemale::QueryPoiStore(IInterfaceSide* aCaller, const TArguments& aArguments,
                                           std::vector<uint32_t>& aHandles) {
    TPoiQuery query;
    query.iMaxCount = uint32_t(ArgumentOf(aArguments, 6));
    const TValue& category = aArguments[2];
    // Without a category the query keeps the one it was created with.
    if (category.iPresent && !category.iItems.empty()) query.iCategoryId = int32_t(uint32_t(category.iItems[0].iInt));
    query.iName = FromWire(aArguments[3].iBytes, KStoredName);
    const TValue& area = aArguments[4];
    if (area.iPresent && !area.iItems.empty()) {
        const TValue& given = area.iItems[0];
        query.iRadius = uint32_t(given.iItems[0].iInt);
        // An area is centred on the vehicle unless it names a handle. With one, the centre is that
        // location's road point and the mode goes back to 0.
        query.iCentreMode = 1;
        const TValue& centre = given.iItems[1];
        if (centre.iInt == 1) {
            CLocationHandlePool* pool = Pool();
            ILocationObject* around = nullptr;
            // The list stays empty, and the caller still sends it as the answer.
            if (centre.iItems.empty() || !pool || !pool->Lookup(uint32_t(centre.iItems[0].iInt), around)) return;
            query.iCentre = around->iLocation.iPoint;
            query.iCentreMode = 0;
        }
    }
    std::vector<std::pair<uint32_t, uint16_t>> found;
    QueryPois(iEnvironment, Pool(), OwnerOf(aCaller), query, found);
    for (size_t i = 0; i < found.size() && aHandles.size() < 255; ++i) aHandles.push_back(found[i].first);
}

// A point of interest's description as a small page; the empty text for
// anything else or a point without a description record.
std::string CLocationStorageFemale::Description(uint32_t aHandle) const {
    CLocationHandlePool* pool = Pool();
    ILocationObject* object = nullptr;
    CPoiSets* sets = iEnvironment.GetPoiSets();
    // Unknown handles and other kinds of places give the empty text, the same as a point without a
    // description.
    if (!pool || !sets || !pool->Lookup(aHandle, object) || object->iSource != ELocationSourcePoi) return std::string();
    // The source number alone does not prove the type, since GiveHandle can make a plain location
    // object with any source. Only the derived class has a record to read.
    const CLocationObjectPOI* poi = dynamic_cast<const CLocationObjectPOI*>(object);
    if (!poi) return std::string();
    return PoiDescriptionPage(*sets, poi->iRecord);
}

std::string PoiDescriptionPage(const CPoiSets& aSets, const CPOIDataSource::TPOIData& aRecord) {
    if (aRecord.iDescription < 0 || uint32_t(aRecord.iDescription) == KPoiInfoNoRecord) return std::string();
    Tbuf<2048> text;
    if (aSets.GetDescriptionHtml(aRecord.iPlace, text, aRecord.iCategory, 0) != 0 || text.Length() == 0)
        return std::string();
    std::string page = "<html><body>" + ToWire(text) + "</body></html>";
    // The limit counts the tags as well as the text, and allows at most 2047 bytes.
    if (page.size() > KDescriptionBytes - 1) {
        // Cut at a character's start: the peer reads UTF-8.
        size_t cut = KDescriptionBytes - 1;
        while (cut > 0 && (uint8_t(page[cut]) & 0xC0) == 0x80) --cut;
        // A character whose bytes are 2045 to 2047 would lose its last one at 2047. The loop steps
        // back over its continuation bytes to 2045, so the whole character is dropped.
        page.resize(cut);
    }
    return page;
}

TValue CLocationStorageFemale::Details(const ILocationObject& aObject) const {
    const TLocation& location = aObject.iLocation;
    TValue number = Absent();
    // The home and the favourites are told by fixed numbers. For the others it is the number kept
    // in iPacked, which StoreLocation fills for a recent destination; -1 there means none.
    if (aObject.iSource == ELocationSourceHome) number = Given(TValue::Int(KHomeNumber));
    else if (aObject.iSource == ELocationSourceFavourite) number = Given(TValue::Int(KFavouriteNumber));
    else if (location.iPacked != -1) number = Given(TValue::Int(uint32_t(location.iPacked)));
    const std::string title = TextOf(location.iTitle);
    std::string second;
    if (aObject.iSource == ELocationSourceHome) {
        // The home's telephone number is kept in the settings and not in its title. For every
        // other source it is the part of the title after the last '>'.
        if (CGameSettings* settings = iEnvironment.GetSettings()) second = TextOf(settings->iHomePhone);
    } else {
        second = PhoneOf(title);
    }
    return TValue::Record({number, TValue::Text(ToWire(StripPhone(title))), TValue::Text(ToWire(second))});
}

// Copies the location behind a handle into one of the stores and answers with a new handle for the
// stored place. The list in the answer is empty when the source is not live, a needed detail is
// missing or the store refuses. Only an unknown store number gets no answer.
void CLocationStorageFemale::StoreLocation(IInterfaceSide* aCaller, const TArguments& aArguments) {
    const uint16_t request = uint16_t(ArgumentOf(aArguments, 0));
    const uint32_t source = uint32_t(ArgumentOf(aArguments, 1));
    const uint8_t store = uint8_t(ArgumentOf(aArguments, 2));
    if (store < ERecents || store > ELastStop) return;
    const TValue& details = aArguments[3];
    const bool hasNumber = details.iItems[0].iPresent && !details.iItems[0].iItems.empty();
    const std::string& name = details.iItems[1].iBytes;
    std::vector<uint32_t> handles;
    CLocationHandlePool* pool = Pool();
    CGameSettings* settings = iEnvironment.GetSettings();
    ILocationObject* object = nullptr;
    const bool live = pool && pool->Lookup(source, object);
    uint32_t handle = 0;
    if (live && settings) {
        // A copy, so that the new title and number do not change the object that the peer's source
        // handle stands for.
        TLocation location = object->iLocation;
        if (store == ERecents && hasNumber) {
            SetTitle(location, name.substr(0, KRecentTitle));
            location.iKind = KRecentKind;
            // Details gives this number back when the peer asks about the recent destination
            // later.
            location.iPacked = int32_t(uint32_t(details.iItems[0].iItems[0].iInt));
            settings->iRecentDestinations.Add(location);
            // The handle comes before the saving: when the pool is full, the entry is taken out
            // again and nothing is saved. Taking out entry 0 relies on Add putting a new
            // destination first.
            if (GiveHandle(pool, OwnerOf(aCaller), location, ELocationSourceRecent, handle, KStoredTag)) {
                handles.push_back(handle);
                iEnvironment.SaveMapSettingsNow(0);
            } else {
                settings->iRecentDestinations.Remove(0);
            }
        } else if (store == EFavourites && !name.empty()) {
            SetTitle(location, FromWire(name, KStoredName));
            CFavourites& favourites = settings->iFavourites;
            if (favourites.Add(location, 1) >= 0) {
                // A new favourite is expected at the end of the list. Both the handle and the
                // removal on failure use this index.
                const int32_t last = favourites.Count() - 1;
                if (GiveHandle(pool, OwnerOf(aCaller), *favourites.Get(last), ELocationSourceFavourite, handle,
                               KStoredTag)) {
                    handles.push_back(handle);
                    iEnvironment.SaveMapSettingsNow(0);
                } else {
                    favourites.Remove(last);
                }
            }
        } else if (store == EHome) {
            if (GiveHandle(pool, OwnerOf(aCaller), location, ELocationSourceHome, handle, KStoredTag)) {
                handles.push_back(handle);
                // The pointer is still good after the pool has grown, since its table holds
                // pointers and the objects do not move. Unlike the other stores, the home is
                // worked out in the source object itself, so its handle shows the new title as
                // well.
                TLocation& place = object->iLocation;
                // One attempt with a limited time, and its result is not checked: the home is
                // stored with whatever name is known by then.
                if (CNameFinder* finder = iEnvironment.GetNameFinder()) finder->ReverseGeocode(place, KReverseBudgetMs);
                Tbuf<256> shortName;
                place.GetShortName(shortName);
                place.SetTitle(shortName);
                settings->SetHome(place);
                iEnvironment.SaveMapSettingsNow(0);
            }
        } else if (store == EPois) {
            if (StorePoi(aCaller, location, details, handle)) handles.push_back(handle);
        } else if (store == ELastStop) {
            // Only the road point of the last stop is kept, as two settings words. QueryLocations
            // finds the rest again from the map.
            if (GiveHandle(pool, OwnerOf(aCaller), location, ELocationSourceLastStop, handle, KStoredTag)) {
                handles.push_back(handle);
                (*settings)[KWordLastStopX] = location.iPoint.x;
                (*settings)[KWordLastStopY] = location.iPoint.y;
                iEnvironment.SaveMapSettingsNow(0);
            }
        }
    }
    Send(aCaller, "Locations", {TValue::Int(request), ListOfHandles(handles)});
}

// Into the user file of the category the number names, the name (and the
// second line as its telephone number) as the point's text.
bool CLocationStorageFemale::StorePoi(IInterfaceSide* aCaller, const TLocation& aLocation, const TValue& aDetails,
                                      uint32_t& aHandle) {
    CPoiSets* sets = iEnvironment.GetPoiSets();
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    CLocationHandlePool* pool = Pool();
    const TValue& number = aDetails.iItems[0];
    // The number names the category here, so a point cannot be stored without one.
    if (!sets || !categories || !pool || !number.iPresent || number.iItems.empty()) return false;
    const int32_t id = int32_t(uint32_t(number.iItems[0].iInt));
    const int32_t index = categories->FindById(id);
    const std::string name = FromWire(aDetails.iItems[1].iBytes, KStoredName);
    if (index < 0 || name.empty()) return false;
    const std::string second = FromWire(aDetails.iItems[2].iBytes, KStoredName);
    // Only a category that has a user set can take a new point.
    if (sets->UserSetOfId(id) < 0) return false;
    TLocation location = aLocation;
    const std::string title = AppendPoiPhone(name, second);
    // The title of the handle holds the name and the number together, as a point found by a search
    // has them, so Details can take them apart in the same way.
    SetTitle(location, title);
    // The file takes the name and the number apart and keeps the number's
    // '+' inverted as the title does.
    Tbuf<256> fileName, filePhone;
    fileName.CopyBytes(name.data(), int32_t(name.size()));
    filePhone.CopyBytes(second.data(), int32_t(second.size()));
    // The file is written before the object is made, so a refusal here leaves no handle behind.
    if (sets->AddUserPoi(id, location.iPoint, fileName, filePhone) != 0) return false;
    CPOIDataSource::TPOIData record;
    record.iX = location.iEntered.x;
    record.iY = location.iEntered.y;
    record.iCategory = index;
    record.iText.CopyBytes(title.data(), int32_t(std::min<size_t>(title.size(), 255)));
    // Marks the record as one without a description, for which PoiDescriptionPage returns the
    // empty text.
    record.iDescription = -1;
    CLocationObjectPOI* object = new CLocationObjectPOI(location, record);
    if (object && pool->Allocate(OwnerOf(aCaller), object, aHandle, KStoredTag)) return true;
    // Either null or refused by the pool; in both cases it is still owned here.
    delete object;
    return false;
}

// The stored point is found again by a search of its category around its
// map point for its name, and removed from its user file.
void CLocationStorageFemale::DeletePoi(const CLocationObjectPOI& aObject) {
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    CPoiSets* sets = iEnvironment.GetPoiSets();
    CLocationHandlePool* pool = Pool();
    const CPOIDataSource::TPOIData& record = aObject.iRecord;
    // The index comes from a record that may be older than the present category list, so it is
    // checked before it is used to get an id.
    if (!categories || !sets || !pool || record.iCategory < 0 || record.iCategory >= categories->Count()) return;
    TPoiQuery query;
    query.iCategoryId = categories->GetId(record.iCategory);
    query.iCentreMode = 0;
    query.iCentre = aObject.iLocation.iPoint;
    query.iRadius = KDeleteRadius;
    Tbuf<256> name;
    name.Copy(record.iText);
    CutPoiTextAtSeparator(name);
    query.iName = TextOf(name);
    query.iMaxCount = 1;
    std::vector<std::pair<uint32_t, uint16_t>> found;
    // Owner 0 stands for no peer. These handles serve this search only, and the loop below
    // releases each of them.
    QueryPois(iEnvironment, pool, CLocationHandlePool::TOwner(0), query, found);
    // The place in the set is taken from the point just found and not from aObject, because a
    // record made by StorePoi has no place filled in.
    for (const auto& result : found) {
        ILocationObject* object = nullptr;
        if (pool->Lookup(result.first, object))
            if (const CLocationObjectPOI* poi = dynamic_cast<const CLocationObjectPOI*>(object))
                sets->DeleteUserPoi(query.iCategoryId, poi->iRecord.iPlace);
        pool->Release(result.first);
    }
}

// The source of the object decides which store is searched. Sources that belong to no store, such
// as a searched place or the current position, fall through without any effect.
void CLocationStorageFemale::DeleteLocation(ILocationObject& aObject) {
    CGameSettings* settings = iEnvironment.GetSettings();
    if (!settings) return;
    const TLocation& location = aObject.iLocation;
    const auto matches = [&](TLocation& aStored) {
        // The title has to agree as well as the place, so that two favourites at one address with
        // different names are told apart.
        return aStored.IsSamePlace(location) && EqualsFolded(aStored.iTitle, location.iTitle);
    };
    if (aObject.iSource == ELocationSourceFavourite) {
        CFavourites& favourites = settings->iFavourites;
        // Removes the first match only. The loop has to end there, since the removal shifts the
        // entries behind it.
        for (int32_t i = 0; i < favourites.Count(); ++i)
            if (matches(*favourites.Get(i))) {
                favourites.Remove(i);
                iEnvironment.SaveMapSettingsNow(0);
                break;
            }
    } else if (aObject.iSource == ELocationSourceRecent) {
        CRecentDestinations& recents = settings->iRecentDestinations;
        for (int32_t i = 0; i < recents.Count(); ++i)
            if (matches(*recents.Get(i))) {
                recents.Remove(i);
                break;
            }
    } else if (aObject.iSource == ELocationSourceHome) {
        // Only the place is compared, because storing a home gives it a new title and a handle may
        // still have the old one.
        if (settings->iHome.iKind != ELocationEmpty && settings->iHome.IsSamePlace(location)) {
            settings->iHome.Reset();
            settings->iHomePhone.SetLength(0);
        }
    } else if (aObject.iSource == ELocationSourcePoi) {
        if (const CLocationObjectPOI* poi = dynamic_cast<const CLocationObjectPOI*>(&aObject)) DeletePoi(*poi);
    } else if (aObject.iSource == ELocationSourceLastStop) {
        const TPoint last(iEnvironment.SettingsWord(KWordLastStopX), iEnvironment.SettingsWord(KWordLastStopY));
        // A listed last stop is attached to the road again; its entered
        // point is the stored one.
        if (last != TPoint() && (last == location.iPoint || last == location.iEntered)) {
            (*settings)[KWordLastStopX] = 0;
            (*settings)[KWordLastStopY] = 0;
            iEnvironment.SaveMapSettingsNow(0);
        }
    }
}

// ---- the location category service

CLocationCategoryFemale::CLocationCategoryFemale(CGameEnvironment& aEnvironment)
    : CServiceFemale(KLocationCategoryInterface, aEnvironment) {
    // Taken before the observer is added, so the first change is compared with the list as it was
    // at the start and does not report every category as new.
    iKnownIds = Ids();
    iEnvironment.AddPoiTypeListObserver(this);
}

CLocationCategoryFemale::~CLocationCategoryFemale() { iEnvironment.RemovePoiTypeListObserver(this); }

std::vector<int32_t> CLocationCategoryFemale::Ids() const {
    std::vector<int32_t> ids;
    if (CPoiCategories* categories = iEnvironment.GetPoiCategories())
        for (int32_t i = 0; i < categories->Count(); ++i) ids.push_back(categories->GetId(i));
    return ids;
}

std::string CLocationCategoryFemale::NameAt(int32_t aIndex) const {
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    if (!categories || !categories->Valid(aIndex)) return std::string();
    // A category either has a name of its own or refers to a text of the current language. If that
    // text cannot be had, the name is empty.
    if (categories->GetNameTextId(aIndex) == KPoiOwnName) return TextOf(categories->GetName(aIndex));
    TLanguageHandler* language = iEnvironment.LanguageHandler();
    const char* text = language ? language->String(categories->GetNameTextId(aIndex)) : nullptr;
    return text ? std::string(text) : std::string();
}

// Works out the difference from the last known list: with 3 and 7 known and now 7 and 9, it
// announces 9 as added and 3 as deleted. A change that leaves the ids alone, such as a new name,
// sends nothing.
void CLocationCategoryFemale::OnPoiTypeListChanged() {
    const std::vector<int32_t> now = Ids();
    std::vector<uint32_t> added, removed;
    for (const int32_t id : now)
        if (std::find(iKnownIds.begin(), iKnownIds.end(), id) == iKnownIds.end()) added.push_back(uint32_t(id));
    for (const int32_t id : iKnownIds)
        if (std::find(now.begin(), now.end(), id) == now.end()) removed.push_back(uint32_t(id));
    // Updated before anything is sent, so that a change arriving meanwhile is compared with the
    // present list and not announced twice.
    iKnownIds = now;
    if (added.size() > 255) added.resize(255);
    if (removed.size() > 255) removed.resize(255);
    // A copy, because the list of peers might change while messages go out, which would upset a
    // loop over the list itself.
    const std::vector<IInterfaceSide*> peers = iPeers;
    for (IInterfaceSide* peer : peers) {
        // These messages have the form of the answers to GetCategoryId and DeleteCategory. The
        // request number is 0 because no request led to them.
        if (!added.empty()) Send(peer, "CategoryId", {TValue::Int(0), ListOfHandles(added)});
        if (!removed.empty()) Send(peer, "CategoryDeleted", {TValue::Int(0), ListOfHandles(removed)});
    }
}

void CLocationCategoryFemale::Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) {
    const uint16_t request = uint16_t(ArgumentOf(aArguments, 0));
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    CPoiSets* sets = iEnvironment.GetPoiSets();
    if (std::strcmp(aMethod, "GetCategoryId") == 0) {
        std::vector<uint32_t> ids;
        const std::string name = FromWire(aArguments[1].iBytes, KStoredName);
        if (sets && categories && !name.empty()) {
            Tbuf<512> file;
            file.CopyBytes(name.data(), int32_t(name.size()));
            int32_t id = -1;
            // A category of that name exists already: nothing is made.
            if (sets->CreateUserCategory(file, *categories, 0) == 0 && sets->FindUserCategoryForFile(file, id) == 1)
                ids.push_back(uint32_t(id));
        }
        Send(aCaller, "CategoryId", {TValue::Int(request), ListOfHandles(ids)});
    } else if (std::strcmp(aMethod, "DeleteCategory") == 0) {
        const int32_t id = int32_t(uint32_t(ArgumentOf(aArguments, 1)));
        std::vector<uint32_t> ids;
        // Stays -1 when there are no categories, so the test of the index below also guards the
        // use of the pointer.
        const int32_t index = categories ? categories->FindById(id) : -1;
        // Only categories made by a user can be deleted. For others the answer is an empty list.
        if (sets && index >= 0 && categories->IsUserCategory(index)) {
            iEnvironment.LoadMapSettings(0);
            if (sets->DeleteUserCategory(id, *categories, 0) == 0) ids.push_back(uint32_t(id));
        }
        Send(aCaller, "CategoryDeleted", {TValue::Int(request), ListOfHandles(ids)});
    } else if (std::strcmp(aMethod, "GetCategoryName") == 0) {
        const int32_t id = int32_t(uint32_t(ArgumentOf(aArguments, 0)));
        const int32_t index = categories ? categories->FindById(id) : -1;
        // The id comes back as the peer sent it, with an empty name when no category has it.
        Send(aCaller, "CategoryName", {TValue::Int(uint32_t(id)), TValue::Text(index >= 0 ? ToWire(NameAt(index)) : "")});
    } else if (std::strcmp(aMethod, "FindCategories") == 0) {
        const std::string text = FromWire(aArguments[1].iBytes, KStoredName);
        const uint32_t first = uint32_t(ArgumentOf(aArguments, 2));
        const size_t most = size_t(ArgumentOf(aArguments, 3));
        std::vector<uint32_t> ids;
        const int32_t count = categories ? categories->Count() : 0;
        // Without a text all categories are listed in their own order. Only here does first skip
        // entries; a search by text starts with the best matches and is limited by the count
        // alone.
        if (text.empty()) {
            // The first is the peer's: any value past the end lists nothing.
            for (int64_t i = first; i < count && ids.size() < most; ++i) ids.push_back(uint32_t(categories->GetId(int32_t(i))));
        } else {
            const auto* needle = reinterpret_cast<const uint8_t*>(text.data());
            // Those that begin with the text, then those that hold it further on.
            for (int32_t i = 0; i < count && ids.size() < most; ++i) {
                const std::string name = FromWire(ToWire(NameAt(i)), KStoredName);
                // The length is tested first, because the comparison reads as many bytes of the
                // name as the text has.
                if (name.size() >= text.size() &&
                    CompareFoldedBytes(reinterpret_cast<const uint8_t*>(name.data()), int32_t(text.size()), needle,
                                       int32_t(text.size())) == 0)
                    ids.push_back(uint32_t(categories->GetId(i)));
            }
            for (int32_t i = 0; i < count && ids.size() < most; ++i) {
                const std::string name = FromWire(ToWire(NameAt(i)), KStoredName);
                // The search starts at the second byte, since a match at the first was found by
                // the loop above. For "park", "Parking" comes from the first loop and "Car park"
                // from this one. "Park by the park" fits both, and the lookup in ids keeps it from
                // being listed twice.
                if (name.size() > 1 && FindFoldedBytes(reinterpret_cast<const uint8_t*>(name.data()) + 1,
                                                       int32_t(name.size()) - 1, needle, int32_t(text.size())) >= 0 &&
                    std::find(ids.begin(), ids.end(), uint32_t(categories->GetId(i))) == ids.end())
                    ids.push_back(uint32_t(categories->GetId(i)));
            }
        }
        // The peer may ask for more, but an answer holds at most 255 ids, like the other lists of
        // this service.
        if (ids.size() > 255) ids.resize(255);
        Send(aCaller, "Categories", {TValue::Int(request), ListOfHandles(ids)});
    }
}

} // namespace reflection
