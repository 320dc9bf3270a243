// OpenStreetMap tags to map records: road class, form of way, speed,
// direction, access, names with their languages, road numbers, places and
// area kinds. The table is docs/formats/osm-mapping.md; the map compiler and
// the drawn fixture maps both go through it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mapwriter/MapBuilder.h"

namespace mapwriter {

// The value of a tag, or null when the object does not have it.
using TTagLookup = std::function<const char*(const char* aKey)>;

// Fills the way's class, form, direction, speed, flags, names and road number
// (not its points); false when the tags describe no road that cars use.
// Ferries (class 9) and car-carrying trains (class 10) are ways too; those
// closed to cars give false. aLanguage: the map language code of
// untranslated names ("FRE").
bool WayFromTags(const TTagLookup& aTags, const std::string& aLanguage, TWayDesc& aOut);

// A travel time ("45", "1:30", "01:30:00", "PT1H30M") in seconds; 0 when
// the value gives none.
int32_t ParseDuration(const char* aValue);

// A country (boundary=administrative, admin_level=2): its code from
// ISO3166-1:alpha3 (else aDefaultCode) and its own name (name, else the
// name in aLanguage, else in English); false for anything else. Neither the
// language index nor the area is filled.
bool CountryFromTags(const TTagLookup& aTags, const std::string& aLanguage, const std::string& aDefaultCode,
                     TCountryDesc& aOut);

// A municipality (boundary=administrative, admin_level=8, a commune or
// town with its land): its name in aLanguage; false for anything else. The
// area is not filled.
bool MunicipalityFromTags(const TTagLookup& aTags, const std::string& aLanguage, TMunicipalityDesc& aOut);

// A place node (city, town, village, suburb ...); false for anything else.
bool PlaceFromTags(const TTagLookup& aTags, const std::string& aLanguage, TPlaceDesc& aOut);

// The face kind of an area (water, forest, park, built-up ...), -1 none.
int32_t FaceKindFromTags(const TTagLookup& aTags);

// A speed tag in km/h ("50", "30 mph"); 0 when it gives none.
int32_t ParseSpeed(const char* aValue);

// The three-letter map language code of a two-letter one ("fr" -> "FRE"),
// empty when the map has no such language.
std::string MapLanguageOfIso(const std::string& aIso);

// An address: the numbers of addr:housenumber ("1;3;5" and "1,3" give
// several) and the street, addr:street or, without one, addr:place (empty
// when neither is given). false when the object has no house number.
bool AddressFromTags(const TTagLookup& aTags, std::vector<std::string>& aNumbers, std::string& aStreet);

// A turn restriction for cars (type=restriction): its restriction:motorcar
// value, else its restriction value; "no_*" gives 1, "only_*" 2, anything
// else (a restriction for other vehicles, one that excepts cars) 0.
enum TRestrictionKind : int32_t { ENoRestriction = 0, ERestrictionNo = 1, ERestrictionOnly = 2 };
int32_t RestrictionFromTags(const TTagLookup& aTags);

} // namespace mapwriter
