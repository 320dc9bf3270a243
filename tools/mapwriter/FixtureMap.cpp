#include "tools/mapwriter/FixtureMap.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "DataCore/Database/names/MapLanguages.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "tools/mapwriter/OsmTags.h"

namespace mapwriter {

namespace {

bool IsNodeLetter(char aChar) { return std::isalnum(static_cast<unsigned char>(aChar)) != 0; }

std::vector<std::string> Words(const std::string& aLine) {
    std::istringstream in(aLine);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The tags of a way or place line after its letters: bare words are the
// highway value or a flag word, key=value pairs are tags whose value runs
// over the following words up to the next one with "=".
bool LineTags(const std::vector<std::string>& aWords, std::map<std::string, std::string>& aTags, std::string& aError) {
    for (size_t i = 1; i < aWords.size(); ++i) {
        const std::string& w = aWords[i];
        const size_t eq = w.find('=');
        if (eq == std::string::npos) {
            if (w == "oneway") aTags["oneway"] = "yes";
            else if (w == "water") aTags["natural"] = "water";
            else if (w == "park") aTags["leisure"] = "park";
            else if (w == "forest") aTags["landuse"] = "forest";
            else if (w == "roundabout") aTags["junction"] = "roundabout";
            else if (w == "toll") aTags["toll"] = "yes";
            else if (w == "closed") aTags["access"] = "no";
            else if (w == "ferry") aTags["route"] = "ferry";
            else if (w == "connector") aTags["connector"] = "yes";
            else if (w == "bridge") aTags["bridge"] = "yes";
            else if (w == "tunnel") aTags["tunnel"] = "yes";
            else if (w == "country") {
                aTags["boundary"] = "administrative";
                aTags["admin_level"] = "2";
            }
            else if (!aTags.count("highway")) aTags["highway"] = w;
            else {
                aError = "unknown word \"" + w + "\"";
                return false;
            }
            continue;
        }
        std::string value = w.substr(eq + 1);
        while (i + 1 < aWords.size() && aWords[i + 1].find('=') == std::string::npos) value += " " + aWords[++i];
        aTags[w.substr(0, eq)] = value;
    }
    return true;
}

// A house line: "h housenumber=12a street=High Street" puts one house at h;
// "hij housenumber=2;4;6 street=..." one number at each letter in turn;
// "h housenumber=1;3" both at h. The short keys stand for addr:housenumber
// and addr:street (addr:place serves as well).
bool AddHouses(const std::string& aLetters, std::map<std::string, std::string>& aTags,
               const std::map<char, std::pair<int32_t, int32_t>>& aPoints, CMapBuilder& aBuilder, std::string& aError) {
    for (const char* key : {"housenumber", "street"}) {
        auto it = aTags.find(key);
        if (it == aTags.end()) continue;
        aTags["addr:" + std::string(key)] = it->second;
        aTags.erase(it);
    }
    std::vector<std::string> numbers;
    THouseNumberDesc house;
    const bool ok = AddressFromTags(
        [&](const char* aKey) -> const char* {
            auto it = aTags.find(aKey);
            return it == aTags.end() ? nullptr : it->second.c_str();
        },
        numbers, house.iStreet);
    if (!ok) {
        aError = "a house without a number";
        return false;
    }
    if (aLetters.size() != 1 && aLetters.size() != numbers.size()) {
        aError = "a house line gives one number per letter, or its numbers at one letter";
        return false;
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
        const auto& xy = aPoints.at(aLetters[aLetters.size() == 1 ? 0 : i]);
        house.iX = xy.first;
        house.iY = xy.second;
        house.iNumber = numbers[i];
        aBuilder.AddHouseNumber(house);
    }
    return true;
}

// A restriction line waits until every way is known: "abc
// restriction=no_left_turn" bars a -> b -> c, the first two letters on the
// from-way, the last two on the to-way, the letters between them on via
// ways (one way per pair of neighbouring letters); with three letters the
// middle one is the via node.
struct TPendingRestriction {
    std::string iLetters;
    bool iOnly = false;
    int32_t iLine = 0;
};

// A signpost line waits too: "abc sign exit=56 ref=A8 to=Nice" puts a
// signpost on the line a -> b at the junction b pointing to c (more letters
// follow the way further); exit= is an exit number, ref= a road number,
// to= a destination (values run over the following words).
struct TPendingSign {
    std::string iLetters;
    std::vector<std::pair<int32_t, std::string>> iEntries;
    int32_t iLine = 0;
};

// The way drawn through two letters that follow each other in its letter
// string (either order); -1 when none, -2 when several.
int32_t WayThrough(const std::vector<std::pair<std::string, int32_t>>& aWays, char aA, char aB) {
    int32_t found = -1;
    for (const auto& [letters, way] : aWays)
        for (size_t i = 0; i + 1 < letters.size(); ++i)
            if ((letters[i] == aA && letters[i + 1] == aB) || (letters[i] == aB && letters[i + 1] == aA)) {
                if (found >= 0 && found != way) return -2;
                found = way;
            }
    return found;
}

} // namespace

bool CompileFixtureMap(const std::string& aGrid, const std::string& aWays, const std::string& aFolder,
                       TFixtureMap& aOut, std::string& aError, const TFixtureOptions& aOptions) {
    aOut = TFixtureMap();
    const int32_t dx = MetresToLongitude(aOptions.iGridMetres, aOptions.iOriginY);
    const int32_t dy = aOptions.iGridMetres * 9 / 10;  // a unit of latitude is 10/9 m
    {
        std::istringstream in(aGrid);
        int32_t row = 0;
        for (std::string line; std::getline(in, line); ++row)
            for (size_t col = 0; col < line.size(); ++col) {
                const char c = line[col];
                if (!IsNodeLetter(c)) continue;
                if (aOut.iPoints.count(c)) {
                    aError = std::string("letter ") + c + " drawn twice";
                    return false;
                }
                aOut.iPoints[c] = {aOptions.iOriginX + int32_t(col) * dx, aOptions.iOriginY - row * dy};
            }
    }

    CMapBuilder builder(aOptions.iBuild);
    TCountryDesc country;
    country.iCode = aOptions.iCountry;
    country.iLanguageIndex = MapLanguageIndexOfCode(Tbuf<8>(aOptions.iLanguage.c_str()));
    builder.SetCountry(country);
    std::map<char, int32_t> pointOf, placeOf;
    std::vector<std::pair<std::string, int32_t>> drawnWays;  // letters, way number
    std::vector<TPendingRestriction> restrictions;
    std::vector<TPendingSign> signs;
    std::istringstream in(aWays);
    int32_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        auto fail = [&](const std::string& aWhat) {
            aError = "line " + std::to_string(number) + " \"" + line + "\": " + aWhat;
            return false;
        };
        if (words.size() >= 2 && words[1] == "sign") {
            TPendingSign sign;
            sign.iLetters = words[0];
            sign.iLine = number;
            for (char c : words[0])
                if (!aOut.iPoints.count(c)) return fail(std::string("letter ") + c + " is not in the grid");
            if (words[0].size() < 3) return fail("a signpost needs three letters");
            for (size_t i = 2; i < words.size(); ++i) {
                const size_t eq = words[i].find('=');
                const std::string key = eq == std::string::npos ? words[i] : words[i].substr(0, eq);
                const int32_t kind = key == "ref" ? 1 : key == "exit" ? 2 : key == "to" ? 3 : 0;
                if (!kind || eq == std::string::npos) return fail("a signpost entry is exit=, ref= or to=");
                std::string value = words[i].substr(eq + 1);
                while (i + 1 < words.size() && words[i + 1].find('=') == std::string::npos) value += " " + words[++i];
                if (value.empty()) return fail("an empty signpost entry");
                sign.iEntries.emplace_back(kind, value);
            }
            if (sign.iEntries.empty()) return fail("a signpost without entries");
            signs.push_back(sign);
            continue;
        }
        std::map<std::string, std::string> tags;
        std::string error;
        if (!LineTags(words, tags, error)) return fail(error);
        const TTagLookup lookup = [&](const char* aKey) -> const char* {
            auto it = tags.find(aKey);
            return it == tags.end() ? nullptr : it->second.c_str();
        };
        for (char c : words[0])
            if (!aOut.iPoints.count(c)) return fail(std::string("letter ") + c + " is not in the grid");
        if (tags.count("restriction")) {
            const int32_t kind = RestrictionFromTags(lookup);
            if (kind == ENoRestriction) return fail("a restriction is no_* or only_*");
            if (words[0].size() < 3) return fail("a restriction needs three letters");
            restrictions.push_back(TPendingRestriction{words[0], kind == ERestrictionOnly, number});
            continue;
        }
        if (tags.count("housenumber") || tags.count("addr:housenumber")) {
            if (!AddHouses(words[0], tags, aOut.iPoints, builder, error)) return fail(error);
            continue;
        }
        if (tags.count("place")) {
            TPlaceDesc place;
            if (words[0].size() != 1) return fail("a place stands at one letter");
            if (!PlaceFromTags(lookup, aOptions.iLanguage, place)) return fail("not a place with a name");
            place.iX = aOut.iPoints[words[0][0]].first;
            place.iY = aOut.iPoints[words[0][0]].second;
            if (placeOf.count(words[0][0])) return fail("a second place at the same letter");
            const int32_t index = int32_t(placeOf.size());
            placeOf[words[0][0]] = index;
            builder.AddPlace(place);
            continue;
        }
        TCountryDesc other;
        if (CountryFromTags(lookup, aOptions.iLanguage, aOptions.iCountry, other)) {
            // A country: its letters are the outline of its area.
            if (words[0].size() < 3) return fail("a country needs three letters");
            other.iArea.emplace_back();
            for (char c : words[0]) other.iArea[0].push_back(aOut.iPoints[c]);
            builder.AddCountry(other);
            continue;
        }
        TWayDesc way;
        const bool road = WayFromTags(lookup, aOptions.iLanguage, way);
        // A form of way that no OpenStreetMap tag gives (a motorway's parallel
        // road, form 5) is drawn as "form=5".
        if (road && tags.count("form")) way.iForm = std::atoi(tags["form"].c_str());
        // Lane tags the compiler would leave out are a fault of the drawing.
        if (road && way.iLaneTags < 0) return fail("lane tags that cannot be used");
        // The junction views of a pictured junction, which no OpenStreetMap
        // tag gives: "junction_view=0" or, with the view that follows on,
        // "junction_view=0,5".
        if (road && tags.count("junction_view")) {
            const std::string& views = tags["junction_view"];
            const size_t comma = views.find(',');
            way.iJunctionViews[0] = std::atoi(views.substr(0, comma).c_str());
            if (comma != std::string::npos) way.iJunctionViews[1] = std::atoi(views.substr(comma + 1).c_str());
        }
        const int32_t areaKind = FaceKindFromTags(lookup);
        if (!road && areaKind >= 0) {
            // An area: its letters are the outline.
            if (words[0].size() < 3) return fail("an area needs three letters");
            TAreaDesc area;
            area.iKind = areaKind;
            area.iRings.emplace_back();
            for (char c : words[0]) area.iRings[0].push_back(aOut.iPoints[c]);
            builder.AddFace(area);
            continue;
        }
        if (!road) return fail("not a road");
        // A line the map marks as a connector itself (maps with connector flags).
        if (tags.count("connector")) way.iFlags |= 0x200;
        if (words[0].size() < 2) return fail("a way needs two letters");
        for (char c : words[0]) {
            auto it = pointOf.find(c);
            if (it == pointOf.end())
                it = pointOf.emplace(c, builder.AddPoint(aOut.iPoints[c].first, aOut.iPoints[c].second)).first;
            way.iPoints.push_back(it->second);
        }
        way.iSourceId = number;
        drawnWays.emplace_back(words[0], builder.AddWay(way));
    }
    for (const TPendingRestriction& pending : restrictions) {
        const std::string& l = pending.iLetters;
        std::vector<int32_t> ways;
        for (size_t i = 0; i + 1 < l.size(); ++i) {
            const int32_t way = WayThrough(drawnWays, l[i], l[i + 1]);
            if (way < 0) {
                aError = "line " + std::to_string(pending.iLine) + ": " + (way == -1 ? "no way" : "more than one way") +
                         " drawn through " + l[i] + " and " + l[i + 1];
                return false;
            }
            ways.push_back(way);
        }
        TTurnRestrictionDesc restriction;
        restriction.iFromWay = ways.front();
        restriction.iToWays = {ways.back()};
        if (l.size() == 3) restriction.iViaPoint = pointOf.at(l[1]);
        for (size_t i = 1; i + 1 < ways.size(); ++i)
            if (restriction.iViaWays.empty() || restriction.iViaWays.back() != ways[i]) restriction.iViaWays.push_back(ways[i]);
        restriction.iOnly = pending.iOnly;
        restriction.iSourceId = pending.iLine;
        builder.AddTurnRestriction(restriction);
    }
    for (const TPendingSign& pending : signs) {
        TSignDesc sign;
        for (char c : pending.iLetters) {
            auto it = pointOf.find(c);
            if (it == pointOf.end()) {
                aError = "line " + std::to_string(pending.iLine) + ": letter " + c + " lies on no way";
                return false;
            }
            sign.iPoints.push_back(it->second);
        }
        sign.iEntries = pending.iEntries;
        builder.AddSign(sign);
    }
    if (!builder.Write(aFolder, "Fixture", aError)) return false;
    for (const auto& [c, place] : placeOf) aOut.iNodes[c] = builder.NodeOfPlace(place);
    for (const auto& [c, point] : pointOf) aOut.iNodes[c] = builder.NodeOfPoint(point);
    aOut.iStats = builder.Stats();
    return true;
}

} // namespace mapwriter
