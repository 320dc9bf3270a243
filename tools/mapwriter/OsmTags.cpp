#include "tools/mapwriter/OsmTags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace mapwriter {

namespace {

struct TRoadKind {
    const char* iHighway;
    int32_t iClass;
    int32_t iForm;
    int32_t iSpeed;  // km/h when the way gives none
};

// The roads cars use; every other highway value (footways, cycleways, paths,
// steps, tracks under construction ...) is left out of the map.
constexpr TRoadKind KRoads[] = {
    {"motorway", 0, 1, 110},      {"motorway_link", 0, 4, 60}, {"trunk", 1, 0, 90},
    {"trunk_link", 1, 5, 50},     {"primary", 2, 0, 70},       {"primary_link", 2, 5, 40},
    {"secondary", 3, 0, 60},      {"secondary_link", 3, 6, 40}, {"tertiary", 4, 0, 50},
    {"tertiary_link", 4, 6, 40},  {"unclassified", 5, 0, 50},  {"residential", 6, 0, 30},
    {"road", 6, 0, 30},           {"living_street", 7, 2, 10}, {"service", 7, 7, 20},
    {"track", 8, 0, 15},
};

struct TPlaceKind {
    const char* iPlace;
    int32_t iClass;
    int32_t iSize;
    bool iDistrict;
};

constexpr TPlaceKind KPlaces[] = {
    {"city", 5, 400, false},     {"town", 7, 100, false},          {"village", 9, 16, false},
    {"hamlet", 11, 4, false},    {"suburb", 10, 9, true},          {"quarter", 11, 4, true},
    {"neighbourhood", 12, 1, true},
};

struct TLanguage {
    const char* iIso;
    const char* iCode;
};

constexpr TLanguage KLanguages[] = {
    {"en", "ENG"}, {"fr", "FRE"}, {"it", "ITA"}, {"de", "GER"}, {"es", "SPA"}, {"nl", "DUT"}, {"pt", "POR"},
    {"ca", "CAT"}, {"da", "DAN"}, {"sv", "SWE"}, {"no", "NOR"}, {"fi", "FIN"}, {"pl", "POL"}, {"cs", "CZE"},
    {"sk", "SLO"}, {"sl", "SLV"}, {"hu", "HUN"}, {"ro", "RUM"}, {"tr", "TUR"}, {"el", "GRE"}, {"ru", "RUS"},
};

bool Is(const char* aValue, const char* aWanted) { return aValue && std::strcmp(aValue, aWanted) == 0; }

bool IsYes(const char* aValue) { return Is(aValue, "yes") || Is(aValue, "true") || Is(aValue, "1"); }

// The first of several values ("A8;E80" -> "A8").
std::string FirstValue(const char* aValue) {
    std::string s = aValue ? aValue : "";
    const size_t semicolon = s.find(';');
    if (semicolon != std::string::npos) s.resize(semicolon);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void AddNames(const TTagLookup& aTags, const std::string& aLanguage, std::vector<TNameText>& aOut) {
    const std::string name = FirstValue(aTags("name"));
    if (name.empty()) return;
    aOut.push_back(TNameText{name, aLanguage});
    // Translations that differ from the name make the name a group.
    for (const TLanguage& l : KLanguages) {
        const std::string key = std::string("name:") + l.iIso;
        const std::string other = FirstValue(aTags(key.c_str()));
        if (!other.empty() && other != name && l.iCode != aLanguage) aOut.push_back(TNameText{other, l.iCode});
    }
}

} // namespace

int32_t ParseSpeed(const char* aValue) {
    if (!aValue) return 0;
    char* end = nullptr;
    const double value = std::strtod(aValue, &end);
    if (end == aValue || value <= 0 || value > 250) return 0;
    while (*end == ' ') ++end;
    if (std::strcmp(end, "mph") == 0) return int32_t(std::lround(value * 1.609344));
    if (*end && std::strcmp(end, "km/h") != 0 && std::strcmp(end, "kmh") != 0) return 0;
    return int32_t(std::lround(value));
}

std::string MapLanguageOfIso(const std::string& aIso) {
    for (const TLanguage& l : KLanguages)
        if (aIso == l.iIso) return l.iCode;
    return std::string();
}

bool WayFromTags(const TTagLookup& aTags, const std::string& aLanguage, TWayDesc& aOut) {
    const char* highway = aTags("highway");
    const TRoadKind* kind = nullptr;
    for (const TRoadKind& k : KRoads)
        if (Is(highway, k.iHighway)) kind = &k;
    if (!kind || Is(aTags("area"), "yes")) return false;
    aOut.iClass = kind->iClass;
    aOut.iForm = kind->iForm;
    aOut.iSpeed = ParseSpeed(aTags("maxspeed"));
    if (aOut.iSpeed == 0) aOut.iSpeed = kind->iSpeed;
    aOut.iLevel = -1;
    aOut.iFlags = IsYes(aTags("toll")) ? 0x04 : 0;

    const char* junction = aTags("junction");
    const bool roundabout = Is(junction, "roundabout") || Is(junction, "circular");
    if (roundabout) aOut.iForm = 3;
    const char* oneway = aTags("oneway");
    aOut.iOneWay = EOneWay::EBoth;
    if (IsYes(oneway)) aOut.iOneWay = EOneWay::EForward;
    else if (Is(oneway, "-1") || Is(oneway, "reverse")) aOut.iOneWay = EOneWay::EBackward;
    else if (!Is(oneway, "no") && (roundabout || kind->iForm == 1 || kind->iForm == 4)) aOut.iOneWay = EOneWay::EForward;
    // A one-way trunk or primary is one half of a dual carriageway.
    if (aOut.iForm == 0 && aOut.iClass <= 2 && aOut.iOneWay != EOneWay::EBoth) aOut.iForm = 1;

    for (const char* key : {"access", "motor_vehicle", "motorcar", "vehicle"}) {
        const char* access = aTags(key);
        if (Is(access, "no") || Is(access, "private")) aOut.iOneWay = EOneWay::EClosed;
        if (Is(access, "yes") || Is(access, "destination") || Is(access, "permissive")) break;
    }
    aOut.iNames.clear();
    AddNames(aTags, aLanguage, aOut.iNames);
    aOut.iRoadNumber = FirstValue(aTags("ref"));
    return true;
}

bool PlaceFromTags(const TTagLookup& aTags, const std::string& aLanguage, TPlaceDesc& aOut) {
    const char* place = aTags("place");
    const std::string name = FirstValue(aTags("name"));
    if (!place || name.empty()) return false;
    for (const TPlaceKind& k : KPlaces)
        if (Is(place, k.iPlace)) {
            aOut.iClass = k.iClass;
            aOut.iSize = k.iSize;
            aOut.iDistrict = k.iDistrict;
            if (Is(aTags("capital"), "yes") && !k.iDistrict) aOut.iClass = 4;
            aOut.iName = TNameText{name, aLanguage};
            return true;
        }
    return false;
}

int32_t FaceKindFromTags(const TTagLookup& aTags) {
    const char* natural = aTags("natural");
    const char* landuse = aTags("landuse");
    const char* leisure = aTags("leisure");
    if (Is(natural, "water") || Is(landuse, "reservoir") || Is(landuse, "basin") || Is(aTags("waterway"), "riverbank"))
        return 1;
    if (Is(natural, "wood") || Is(landuse, "forest")) return 20;
    if (Is(leisure, "park") || Is(leisure, "garden") || Is(landuse, "grass") || Is(landuse, "recreation_ground"))
        return 12;
    if (Is(natural, "beach") || Is(natural, "sand")) return 40;
    if (Is(natural, "heath") || Is(natural, "scrub")) return 70;
    if (Is(natural, "wetland")) return 71;
    if (Is(landuse, "commercial") || Is(landuse, "retail") || Is(landuse, "industrial")) return 60;
    if (Is(landuse, "residential")) return 0;
    return -1;
}

} // namespace mapwriter

namespace mapwriter {

bool AddressFromTags(const TTagLookup& aTags, std::vector<std::string>& aNumbers, std::string& aStreet) {
    aNumbers.clear();
    aStreet.clear();
    const char* numbers = aTags("addr:housenumber");
    if (!numbers) return false;
    // "1;3;5" and "1,3" are several houses at one place.
    std::string number;
    for (const char* p = numbers;; ++p) {
        if (*p == ';' || *p == ',' || *p == 0) {
            const size_t first = number.find_first_not_of(" \t");
            if (first != std::string::npos) aNumbers.push_back(number.substr(first, number.find_last_not_of(" \t") + 1 - first));
            number.clear();
            if (*p == 0) break;
        } else {
            number.push_back(*p);
        }
    }
    // A hamlet or square without streets numbers its houses by the place.
    const char* street = aTags("addr:street");
    if (!street || !*street) street = aTags("addr:place");
    if (street) aStreet = street;
    return !aNumbers.empty();
}

} // namespace mapwriter
