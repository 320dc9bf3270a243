#include "tools/mapwriter/OsmTags.h"
#include "tools/mapwriter/Lanes.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace mapwriter {

namespace {

struct TRoadKind {
    const char* iHighway;
    int32_t iClass;
    int32_t iForm;
    int32_t iSpeed;      // km/h when the way gives none
    bool iOneWay;        // one way along the node order unless oneway says otherwise
};

// The roads cars use; every other highway value (footways, cycleways, paths,
// steps, tracks under construction ...) is left out of the map. The forms
// are those the map's readers expect (docs/formats/osm-mapping.md): 0 a
// motorway, 2 every other carriageway (1 when it turns out to be one half
// of a divided road), 4 a ramp, 6 a link at a junction.
constexpr int32_t KFormMotorway = 0, KFormCarriageway = 1, KFormSingle = 2, KFormRoundabout = 3;
constexpr TRoadKind KRoads[] = {
    {"motorway", 0, KFormMotorway, 110, true}, {"motorway_link", 0, 4, 60, true},
    {"trunk", 1, KFormSingle, 90, false},      {"trunk_link", 1, 4, 50, false},
    {"primary", 2, KFormSingle, 70, false},    {"primary_link", 2, 6, 40, false},
    {"secondary", 3, KFormSingle, 60, false},  {"secondary_link", 3, 6, 40, false},
    {"tertiary", 4, KFormSingle, 50, false},   {"tertiary_link", 4, 6, 40, false},
    {"unclassified", 5, KFormSingle, 50, false}, {"residential", 6, KFormSingle, 30, false},
    {"road", 6, KFormSingle, 30, false},       {"living_street", 7, KFormSingle, 10, false},
    {"service", 7, KFormSingle, 20, false},    {"track", 8, KFormSingle, 15, false},
};

// Ferries and car-carrying trains: the class, the speed when the way gives no
// duration (the system's own speeds of these classes), the detail level
// (shown with the secondary roads: a crossing matters at overview scales too).
struct TFerryKind {
    int32_t iClass;
    int32_t iSpeed;
};
constexpr TFerryKind KFerry = {9, 30};
constexpr TFerryKind KCarTrain = {10, 80};
constexpr int32_t KFerryLevel = 1;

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

// Whether cars may use the way by its access tags, the most specific key
// deciding; true when none is given.
bool CarsAllowed(const TTagLookup& aTags) {
    for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
        const char* access = aTags(key);
        if (!access) continue;
        return !Is(access, "no") && !Is(access, "private");
    }
    return true;
}

// A surface for which cars slow down and that the driver may avoid; without
// a surface, a track's grade below the first (gravel or worse). A surface
// given decides: "asphalt" on a grade3 track is paved.
bool IsUnpaved(const TTagLookup& aTags) {
    static const char* const KUnpaved[] = {"unpaved", "gravel", "fine_gravel", "compacted", "dirt",
                                           "earth",   "ground", "grass",       "sand",      "mud"};
    if (const char* surface = aTags("surface")) {
        for (const char* u : KUnpaved)
            if (Is(surface, u)) return true;
        return false;
    }
    const char* grade = aTags("tracktype");
    if (!Is(aTags("highway"), "track") || !grade) return false;
    return Is(grade, "grade2") || Is(grade, "grade3") || Is(grade, "grade4") || Is(grade, "grade5");
}

bool FerryFromTags(const TTagLookup& aTags, const std::string& aLanguage, int32_t aClass, TWayDesc& aOut) {
    if (!CarsAllowed(aTags)) return false;  // passenger-only crossings are no part of a car's network
    const TFerryKind& kind = aClass == KFerry.iClass ? KFerry : KCarTrain;
    aOut.iClass = kind.iClass;
    // An ordinary carriageway to the search: leaving it costs no motorway
    // exit, and walkers may board.
    aOut.iForm = KFormSingle;
    aOut.iSpeed = kind.iSpeed;
    aOut.iDuration = ParseDuration(aTags("duration"));
    aOut.iProfileSpeed = 0;  // from the duration, when the builder knows the way's length
    aOut.iLevel = KFerryLevel;
    aOut.iFlags = IsYes(aTags("toll")) ? 0x04 : 0;
    const char* oneway = aTags("oneway");
    aOut.iOneWay = IsYes(oneway) ? EOneWay::EForward
                   : (Is(oneway, "-1") || Is(oneway, "reverse")) ? EOneWay::EBackward
                                                                  : EOneWay::EBoth;
    aOut.iNames.clear();
    AddNames(aTags, aLanguage, aOut.iNames);
    aOut.iRoadNumber = FirstValue(aTags("ref"));
    return true;
}

// Reads an unsigned number at aText; false when there is none.
bool ReadNumber(const char*& aText, int64_t& aOut) {
    if (!std::isdigit(static_cast<unsigned char>(*aText))) return false;
    aOut = 0;
    while (std::isdigit(static_cast<unsigned char>(*aText)) && aOut < 1000000) aOut = aOut * 10 + (*aText++ - '0');
    return true;
}

// "P1DT2H30M15S" and its shorter forms ("PT45M").
int64_t IsoDuration(const char* aText) {
    if (*aText++ != 'P') return 0;
    int64_t total = 0;
    bool time = false, any = false;
    while (*aText) {
        if (*aText == 'T' && !time) {
            time = true;
            ++aText;
            continue;
        }
        int64_t value = 0;
        if (!ReadNumber(aText, value) || !*aText) return 0;
        const char unit = *aText++;
        if (unit == 'D' && !time) total += value * 86400;
        else if (unit == 'H' && time) total += value * 3600;
        else if (unit == 'M' && time) total += value * 60;
        else if (unit == 'S' && time) total += value;
        else return 0;
        any = true;
    }
    return any ? total : 0;
}

// 9 for a ferry, 10 for a car-carrying train, -1 for anything else; says
// nothing about whether cars may board.
int32_t FerryClassFromTags(const TTagLookup& aTags) {
    const char* route = aTags("route");
    if (Is(route, "ferry")) return KFerry.iClass;
    if (Is(route, "shuttle_train")) return KCarTrain.iClass;
    // A railway line that carries cars (a motorail shuttle), unless it is a
    // road with rails in it.
    if (aTags("railway") && !aTags("highway") && (IsYes(aTags("motorcar")) || IsYes(aTags("motor_vehicle"))))
        return KCarTrain.iClass;
    return -1;
}

} // namespace

int32_t ParseDuration(const char* aValue) {
    if (!aValue) return 0;
    while (*aValue == ' ') ++aValue;
    int64_t seconds = 0;
    if (*aValue == 'P') {
        seconds = IsoDuration(aValue);
    } else {
        // Minutes, hours:minutes or hours:minutes:seconds.
        int64_t parts[3] = {};
        int32_t count = 0;
        const char* p = aValue;
        while (count < 3 && ReadNumber(p, parts[count])) {
            ++count;
            if (*p != ':') break;
            ++p;
        }
        while (*p == ' ') ++p;
        if (count == 0 || *p) return 0;
        if (count == 1) seconds = parts[0] * 60;
        else if (parts[1] >= 60 || (count == 3 && parts[2] >= 60)) return 0;
        else seconds = parts[0] * 3600 + parts[1] * 60 + (count == 3 ? parts[2] : 0);
    }
    return seconds > 0 && seconds <= 30 * 86400 ? int32_t(seconds) : 0;
}

bool CountryFromTags(const TTagLookup& aTags, const std::string& aLanguage, const std::string& aDefaultCode,
                     TCountryDesc& aOut) {
    if (!Is(aTags("boundary"), "administrative") || !Is(aTags("admin_level"), "2")) return false;
    const std::string code = FirstValue(aTags("ISO3166-1:alpha3"));
    bool letters = code.size() == 3;
    for (char c : code) letters = letters && c >= 'A' && c <= 'Z';
    aOut.iCode = letters ? code : aDefaultCode;
    aOut.iName = TNameText();
    aOut.iArea.clear();
    std::string name = FirstValue(aTags("name"));
    std::string language = aLanguage;
    for (const TLanguage& l : KLanguages) {
        if (!name.empty()) break;
        if (l.iCode != aLanguage) continue;
        name = FirstValue(aTags((std::string("name:") + l.iIso).c_str()));
    }
    if (name.empty()) {
        name = FirstValue(aTags("name:en"));
        language = "ENG";
    }
    if (!name.empty()) aOut.iName = TNameText{name, language};
    return true;
}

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

// The level of a bridge (layer, 1 when it gives none or one not above the
// ground) or a tunnel (-1 whatever its layer; the map has one level below
// the ground); 0 for every other way, whatever its layer says.
int32_t VerticalLevel(const TTagLookup& aTags) {
    const char* bridge = aTags("bridge");
    const char* tunnel = aTags("tunnel");
    if (bridge && !Is(bridge, "no")) {
        const char* layer = aTags("layer");
        const long value = layer ? std::strtol(layer, nullptr, 10) : 0;
        return value < 1 ? 1 : value > 16 ? 16 : int32_t(value);
    }
    if (tunnel && !Is(tunnel, "no")) return -1;
    return 0;
}

bool WayFromTags(const TTagLookup& aTags, const std::string& aLanguage, TWayDesc& aOut) {
    aOut.iDuration = 0;
    aOut.iVerticalLevel = 0;
    aOut.iLanes[0].clear();
    aOut.iLanes[1].clear();
    aOut.iLaneTags = 0;
    const int32_t ferry = FerryClassFromTags(aTags);
    if (ferry >= 0) return FerryFromTags(aTags, aLanguage, ferry, aOut);
    const char* highway = aTags("highway");
    const TRoadKind* kind = nullptr;
    for (const TRoadKind& k : KRoads)
        if (Is(highway, k.iHighway)) kind = &k;
    if (!kind || Is(aTags("area"), "yes")) return false;
    aOut.iClass = kind->iClass;
    aOut.iForm = kind->iForm;
    // A signed limit is the line's profile speed, which the route search
    // reads; without one the search takes the speed of the class and form.
    aOut.iProfileSpeed = ParseSpeed(aTags("maxspeed"));
    aOut.iSpeed = aOut.iProfileSpeed ? aOut.iProfileSpeed : kind->iSpeed;
    aOut.iLevel = -1;
    aOut.iFlags = IsYes(aTags("toll")) ? 0x04 : 0;

    const char* junction = aTags("junction");
    const bool roundabout = Is(junction, "roundabout") || Is(junction, "circular");
    if (roundabout) aOut.iForm = KFormRoundabout;
    // A trunk road closed to walkers and cyclists and entered over ramps is
    // a motorway to the map's readers.
    else if (aOut.iClass == 1 && aOut.iForm == KFormSingle && IsYes(aTags("motorroad"))) aOut.iForm = KFormMotorway;
    const char* oneway = aTags("oneway");
    aOut.iOneWay = EOneWay::EBoth;
    if (IsYes(oneway)) aOut.iOneWay = EOneWay::EForward;
    else if (Is(oneway, "-1") || Is(oneway, "reverse")) aOut.iOneWay = EOneWay::EBackward;
    else if (!Is(oneway, "no") && (roundabout || kind->iOneWay)) aOut.iOneWay = EOneWay::EForward;
    // A way that says it is one half of a dual carriageway is one; others
    // are found by their partner (DividedRoads.h).
    if (aOut.iForm == KFormSingle && aOut.iOneWay != EOneWay::EBoth && IsYes(aTags("dual_carriageway")))
        aOut.iForm = KFormCarriageway;

    // From the general key to the particular: "no" closes the way; "private"
    // and "destination" keep it open to those who have business on it
    // (the owner's and visitors' cars, deliveries), so the route search
    // drives it only to reach a point inside; "yes" and "permissive" open it
    // to all. A "yes", "permissive" or "destination" decides and the later
    // keys are not read ("access=no motor_vehicle=yes": open to cars).
    const EOneWay open = aOut.iOneWay;
    bool accessOnly = false;
    for (const char* key : {"access", "motor_vehicle", "motorcar", "vehicle"}) {
        const char* access = aTags(key);
        if (Is(access, "no")) {
            aOut.iOneWay = EOneWay::EClosed;
            accessOnly = false;
        } else if (Is(access, "private")) {
            aOut.iOneWay = open;
            accessOnly = true;
        }
        if (Is(access, "yes") || Is(access, "destination") || Is(access, "permissive")) {
            aOut.iOneWay = open;
            accessOnly = Is(access, "destination");
            break;
        }
    }
    if (accessOnly) aOut.iFlags |= KWayAccessOnly;
    if (IsUnpaved(aTags)) aOut.iFlags |= KWayUnpaved;
    aOut.iNames.clear();
    AddNames(aTags, aLanguage, aOut.iNames);
    aOut.iRoadNumber = FirstValue(aTags("ref"));
    aOut.iVerticalLevel = VerticalLevel(aTags);
    aOut.iLaneTags = LanesFromTags(aTags, aOut);
    return true;
}

bool MunicipalityFromTags(const TTagLookup& aTags, const std::string& aLanguage, TMunicipalityDesc& aOut) {
    if (!Is(aTags("boundary"), "administrative") || !Is(aTags("admin_level"), "8")) return false;
    aOut = TMunicipalityDesc();
    const std::string name = FirstValue(aTags("name"));
    if (!name.empty()) aOut.iName = TNameText{name, aLanguage};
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
            std::vector<TNameText> names;
            AddNames(aTags, aLanguage, names);
            aOut.iName = names.front();
            aOut.iTranslations.assign(names.begin() + 1, names.end());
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

int32_t RestrictionFromTags(const TTagLookup& aTags) {
    const char* value = aTags("restriction:motorcar");
    if (!value) value = aTags("restriction");
    if (!value) return ENoRestriction;
    // except=* lists the vehicles the restriction does not bind.
    if (const char* except = aTags("except")) {
        const std::string list = std::string(";") + except + ";";
        for (const char* vehicle : {";motorcar;", ";motor_vehicle;", ";vehicle;"})
            if (list.find(vehicle) != std::string::npos) return ENoRestriction;
    }
    const std::string text(value);
    if (text.rfind("no_", 0) == 0) return ERestrictionNo;
    if (text.rfind("only_", 0) == 0) return ERestrictionOnly;
    return ENoRestriction;
}

} // namespace mapwriter
