// What another application sends as an address, a postcode or a point made
// into a place of the map, and places reported back: the address and the
// postcode look-ups the navigate, show and geocode commands share, the
// choice of the map's country, and the geocode and location-information
// commands. The searches run to their end inside the command.
#include <cstring>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/CityTable.h"
#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/text/Tdes.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"
#include "search/PostcodeFile.h"

namespace {

// The settings word in which SelectMapCountry keeps the region index of the chosen country.
constexpr int32_t KWordCountry = 931;
constexpr int32_t KTextBytes = 128;
constexpr int32_t KPostcodeBytes = 32;
constexpr int32_t KPostcodeCharacters = 31;
constexpr int32_t KReplyTextBytes = 127;

// The postcode countries the look-up takes: a point that must lie on the
// loaded map and the postcode file of the country.
struct TPostcodeCountry {
    const char* iCode;
    TPoint iReference;
    int32_t iFile;
};
constexpr TPostcodeCountry KPostcodeCountries[] = {
    {"UK", TPoint(-8739, 5153941), 36},
    {"NL", TPoint(489059, 5237467), 37},
    {"SGP", TPoint(10384998, 128944), 38},
};

// Folds ASCII letters only; other bytes of a UTF-8 name must agree exactly. Both texts must end
// together, so "nl" equals "NL" but not "NLD". Neither pointer may be null.
bool SameIgnoringCase(const char* aA, const char* aB) {
    for (;; ++aA, ++aB) {
        const char a = (*aA >= 'a' && *aA <= 'z') ? char(*aA - 32) : *aA;
        const char b = (*aB >= 'a' && *aB <= 'z') ? char(*aB - 32) : *aB;
        if (a != b) return false;
        if (!a) return true;
    }
}

// A text of the request copied into a buffer of aBytes, without spaces and
// tabs at either end.
void TrimmedCopy(Tdes& aOut, const char* aText, int32_t aBytes) {
    std::string text(aText ? aText : "");
    // The cut comes before the trimming, so blanks at the front use up room: with a buffer of 32
    // bytes only the first 31 bytes of the request are looked at.
    if (int32_t(text.size()) > aBytes - 1) text.resize(size_t(aBytes - 1));
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    aOut.Copy(Tptr(text.c_str()));
}

// Runs a search of the finder to its end: false when it could not start.
bool RunSearch(CNameFinder& aFinder, int32_t aStarted) {
    // aStarted is the result of the finder's start call, which has already run as the caller's
    // argument; 0 means the search is under way.
    if (aStarted != 0) return false;
    aFinder.Finish();
    return true;
}

// The house number as its decimal text; empty for none.
void HouseNumberText(Tdes& aOut, int32_t aNumber) {
    // Emptied first, because callers take a length of zero to mean that there is no number to look
    // for.
    aOut.SetLength(0);
    if (aNumber <= 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(aNumber));
    aOut.Copy(Tptr(text));
}

// The first of the street's house numbers that matches aNumber placed on
// the location.
void ApplyFirstHouseNumber(CData& aMap, TLocation& aLocation, int32_t aNumber) {
    // Without a positive number, or when the street has no match, the location stays unchanged.
    // Only the first match is used.
    Tbuf<16> text;
    HouseNumberText(text, aNumber);
    if (text.Length() == 0) return;
    CSimpleArray<THouseNumber> numbers(8);
    if (aMap.FindStreetHouseNumbers(aLocation, text, numbers, 0) > 0 && numbers.Count() > 0)
        aMap.ApplyHouseNumber(aLocation, numbers[0], 1);
}

// The street's house with the number, where the map has the house itself
// (the address search's houses): the location on the street beside it,
// carrying the house's own point in its house number. False when the map
// has no such house; the location is then left as it was.
bool PlaceAtHouse(CData& aMap, TLocation& aStreet, int32_t aNumber) {
    Tbuf<16> text;
    HouseNumberText(text, aNumber);
    if (text.Length() == 0) return false;
    // A finder of its own, so that the results of the caller's finder stay as they are.
    CNameFinder houses(&aMap);
    if (!RunSearch(houses, houses.StartHouseNumberSearch(aStreet, text))) return false;
    const std::string wanted = namekey::Utf8Of(text);
    for (int32_t i = 0; i < houses.ResultCount(); ++i) {
        TLocation found;
        // A result that can't be read is passed over; the remaining ones may still hold the
        // number.
        if (houses.GetResult(i, found, 1) != 0) continue;
        // The search takes numbers that begin with the text: 10 finds 100.
        if (namekey::Utf8Of(found.GetHouseNumber().iText) != wanted) continue;
        aStreet = found;
        return true;
    }
    return false;
}

}  // namespace

bool CSDKRequestHandler::HasMapLoaded() { return iEnvironment && iEnvironment->HasMap(); }

int32_t CSDKRequestHandler::HouseNumberArgumentValid(int32_t aIndex) {
    // The house number is optional: an empty argument passes, and only a text that is there but is
    // not a number is refused.
    return *Argument(aIndex) == 0 || IsNumberArgument(aIndex);
}

int32_t CSDKRequestHandler::SelectMapCountry(const char* aName) {
    if (!aName || !*aName) return -1;
    // A map without a country list accepts every name that is not empty, and nothing is switched.
    if (iEnvironment->CountryCount() == 0) return 0;
    for (int32_t i = 0; i < iEnvironment->CountryCount(); ++i) {
        const TMapCountry& country = iEnvironment->Country(i);
        const std::string name = namekey::Utf8Of(country.iName);
        if (!SameIgnoringCase(name.c_str(), aName) && !SameIgnoringCase(country.iCode, aName)) continue;
        // The choice is kept in two places: the settings word and the current section of the city
        // table. GeocodeInCountry later puts back only the section.
        SetWord(KWordCountry, country.iRegionIndex);
        if (CData* map = iEnvironment->GetMapData()) map->CityTable().SetCurrentSection(country.iRegionIndex);
        return 0;
    }
    return -1;
}

// Answers 1 only when the country is in the table, its reference point lies on the loaded map and
// its postcode file exists. It also leaves the file's path in iPostcodePath, which ResolvePostcode
// reads, so this check has to run before that look-up.
int32_t CSDKRequestHandler::CheckPostcodeCountry(const char* aCode) {
    CData* map = iEnvironment->GetMapData();
    if (!map || !aCode) return 0;
    for (const TPostcodeCountry& country : KPostcodeCountries) {
        if (!SameIgnoringCase(country.iCode, aCode)) continue;
        if (!map->MapBounds().Contains(country.iReference)) return 0;
        const Tdes& path = CFileManager::GetFilePath(country.iFile);
        if (!FileExistsCached(path)) return 0;
        iPostcodePath = namekey::Utf8Of(path);
        return 1;
    }
    return 0;
}

// Finds the city first and then the street inside it. The result is a set of flags: KLookUpNothing
// marks the exits without a usable place, while the other flags can accompany a filled aOut and
// tell the caller how doubtful the choice is. Callers judge the outcome with LookUpFailed and not
// by comparing with zero.
int32_t CSDKRequestHandler::ResolveAddress(const char* aCity, const char* aStreet, const char* aHouseNumber,
                                           const char* aPostcode, TLocation& aOut) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!map) return KLookUpNothing;
    Tbuf<KTextBytes> city, street;
    Tbuf<KPostcodeBytes> postcode;
    TrimmedCopy(city, aCity, KTextBytes);
    TrimmedCopy(street, aStreet, KTextBytes);
    TrimmedCopy(postcode, aPostcode, KPostcodeBytes);
    // A street is required, and either a city or a postcode to search it in.
    if (street.Length() == 0 || (city.Length() == 0 && postcode.Length() == 0)) return KLookUpNothing;

    CNameFinder finder(map);
    // Without a city the postcode itself is the text of the city search.
    if (!RunSearch(finder, finder.StartCitySearch(city.Length() > 0 ? static_cast<const Tdes&>(city) : static_cast<const Tdes&>(postcode), 0))) return KLookUpNothing;
    const int32_t cities = finder.ResultCount();
    if (cities == 0) return KLookUpNothing;
    int32_t flags = 0;
    int32_t chosen = 0;
    if (cities > 1) {
        int32_t candidates = cities;
        // When the first result matches at least as an exact word, only the leading run of such
        // results competes. Of five cities with two of that quality in front, candidates becomes
        // 2; without an exact first result all five compete.
        const bool exact = finder.ResultMatchCode(0) >= KMatchExactWord;
        if (exact) {
            candidates = 0;
            while (candidates < cities && finder.ResultMatchCode(candidates) >= KMatchExactWord) ++candidates;
            if (candidates > cities - 1) candidates = cities - 1;
            if (candidates < 1) candidates = 1;
        }
        if (candidates > 1 && city.Length() > 0 && postcode.Length() > 0) {
            // The city that the postcode also names, the earliest pair first.
            CNameFinder byPostcode(map);
            // The postcode must name at least one city here. Otherwise the look-up fails instead
            // of falling back on the first candidate.
            if (!RunSearch(byPostcode, byPostcode.StartCitySearch(postcode, 0)) || byPostcode.ResultCount() == 0)
                return KLookUpNothing;
            CCityTable& table = map->CityTable();
            int32_t best = -1, bestSum = 0;
            for (int32_t i = 0; i < candidates; ++i) {
                const int32_t marked = table.FindMarkedCity(finder.ResultCity(i));
                for (int32_t j = 0; j < byPostcode.ResultCount(); ++j) {
                    if (table.FindRootCity(byPostcode.ResultCity(j)) != marked) continue;
                    // The lowest sum of both positions wins, and a tie keeps the earlier city. If
                    // city 0 pairs with postcode result 3 and city 1 with result 0, the sums are 3
                    // and 1 and city 1 is chosen.
                    if (best < 0 || i + j < bestSum) {
                        best = i;
                        bestSum = i + j;
                    }
                    // A later postcode result for the same city could only give a larger sum.
                    break;
                }
                // Among exact matches the first city that pairs at all is taken, whatever its sum;
                // in the example above that is city 0.
                if (exact && best >= 0) break;
            }
            if (best < 0) return KLookUpNothing;
            chosen = best;
        } else if (candidates > 1) {
            // The city and postcode can't be weighed against each other when one is empty, so the
            // first result is used and the flag reports the doubt.
            flags |= KLookUpSeveralCities;
        }
    }
    // Read before the street search below, which uses the same finder again and replaces its city
    // results.
    const int32_t cityNumber = finder.ResultCity(chosen);

    if (!RunSearch(finder, finder.StartStreetSearch(street, cityNumber))) return flags | KLookUpNothing;
    const int32_t streets = finder.ResultCount();
    if (streets == 0) return flags | KLookUpNothing;
    if (streets > 1) {
        // Counts the streets that compete: all of them, unless the first is exact. Then it is the
        // leading run of exact ones, or just one when a single exact word is followed by a weaker
        // match.
        int32_t count = streets;
        const int32_t first = finder.ResultMatchCode(0);
        if (first == KMatchExact) {
            count = 0;
            while (count < streets && finder.ResultMatchCode(count) == KMatchExact) ++count;
        } else if (first == KMatchExactWord && finder.ResultMatchCode(1) < KMatchExactWord) {
            count = 1;
        }
        if (count > 1) {
            // The second street agrees with the request as far as the first.
            Tbuf<256> firstName, secondName;
            finder.ResultName(0, firstName);
            finder.ResultName(1, secondName);
            // The names are compared as search keys, the form in which k counts the leading bytes
            // that the request shares with the first street. For a wanted key "main" and street
            // keys "mainroad" and "mainhill", k is 4 and the second agrees too, so the result is
            // ambiguous; with "market" as the second key it is not.
            const std::string wanted = namekey::FromText(street);
            const std::string a = namekey::FromText(firstName);
            const std::string b = namekey::FromText(secondName);
            size_t k = 0;
            while (k < wanted.size() && k < a.size() && wanted[k] == a[k]) ++k;
            if (b.size() >= k && b.compare(0, k, wanted, 0, k) == 0) flags |= KLookUpAmbiguous;
        }
    }
    // The first street is taken even when it was found ambiguous; the flag is the only sign of it.
    if (finder.GetResult(0, aOut, 1) != 0) return flags | KLookUpNothing;
    if (!aOut.IsOnLine() || aOut.iNode.iId < 0 || aOut.iSecondNode.iId < 0) {
        // A street result is the whole street; its lines carry the numbers.
        if (aOut.iKind != 2) flags |= KLookUpNotOnStreet;
    }
    // The house itself is tried first, since it brings its own point. Only when the map lacks it
    // does the street's numbering serve. Without a positive number both calls leave the location
    // alone.
    if (!(flags & KLookUpNotOnStreet) && !PlaceAtHouse(*map, aOut, LeadingDecimal(aHouseNumber)))
        ApplyFirstHouseNumber(*map, aOut, LeadingDecimal(aHouseNumber));
    return flags;
}

int32_t CSDKRequestHandler::ResolvePostcode(const char* aPostcode, const char* aHouseNumber, TLocation& aOut) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // The path comes from CheckPostcodeCountry; without it there is no file to search.
    if (!map || iPostcodePath.empty()) return KLookUpNothing;
    CPostcodeFile file;
    Tbuf<512> path;
    path.Copy(Tptr(iPostcodePath.c_str()));
    if (file.Open(path) != 0) return KLookUpNothing;
    // Capitals and digits only: "sw1a 1aa" is "SW1A1AA".
    std::string code;
    // The limit counts characters of the request, not those kept, so spaces and dashes use it up
    // as well.
    for (const char* c = aPostcode ? aPostcode : ""; *c && int32_t(c - aPostcode) < KPostcodeCharacters; ++c) {
        char ch = *c;
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) code += ch;
    }
    const Tbuf<KPostcodeBytes> wanted(Tptr(code.c_str()));
    // The part is selected before the entries are counted, and the index below runs within that
    // count.
    file.SelectPart(wanted);
    const int32_t entries = file.EntryCount();
    if (entries == 0) return KLookUpNothing;
    int32_t index = 0;
    // A code shorter than the file's minimum is not searched for; entry 0 of the selected part is
    // used instead.
    if (int32_t(code.size()) >= file.MinSearchLength()) {
        index = file.FindFirst(wanted);
        // Past the last entry: the last one is the nearest.
        if (index >= entries) index = entries - 1;
    }
    TPoint point;
    const Tdes& name = file.ReadEntry(index, &point);
    // The entry's name is reduced just as the request was, so that spacing and case don't count as
    // a difference. Any other difference keeps the entry found but flags it as ambiguous.
    std::string found;
    for (char c : namekey::Utf8Of(name)) {
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) found += c;
    }
    int32_t flags = found == code ? 0 : KLookUpAmbiguous;
    // name is a reference obtained from the open file, so the title is copied before Close and
    // outlives it.
    Tbuf<64> title(name);
    file.Close();
    if (!iEnvironment->ResolveLocation(aOut, point, 1, 3, &title, 0, -1)) return flags | KLookUpNothing;
    // The place is known but not tied to a line of a street, so no house number is put on it.
    if (aOut.iNode.iId < 0 || !aOut.IsOnLine()) return flags | KLookUpNotOnStreet;
    ApplyFirstHouseNumber(*map, aOut, LeadingDecimal(aHouseNumber));
    return flags;
}

// Sends the result code, x, y, the look-up flags, the city and the name, in that order, with the
// country code last when asked for. The receiver tells the fields apart by position.
int32_t CSDKRequestHandler::GeocodeReply(const TLocation& aLocation, int32_t aFlags, bool aWithCountry) {
    Tbuf<KTextBytes> city, name;
    city.Copy(aLocation.iCity);
    aLocation.GetShortName(name);
    // A house number placed on the location answers where the map has the
    // house (its own point, or its place along the street's numbers), not
    // the point of the street's line beside it.
    const THouseNumber house = aLocation.GetHouseNumber();
    // A house point of (0, 0) counts as missing, and the location's own point is sent instead. One
    // coordinate other than zero is enough for the house's point to be used.
    const TPoint point = aLocation.HasHouseNumber() && (house.iPosition.x != 0 || house.iPosition.y != 0)
                             ? house.iPosition
                             : aLocation.iPoint;
    SendResult(KSdkDone);
    AppendNumber(point.x);
    AppendNumber(point.y);
    AppendNumber(aFlags);
    AppendText(city.PtrZ());
    AppendText(name.PtrZ());
    if (aWithCountry) {
        Tbuf<8> code;
        iEnvironment->CurrentCountryCode(code);
        AppendText(code.PtrZ());
    }
    return Send();
}

int32_t CSDKRequestHandler::Geocode() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!HouseNumberArgumentValid(2)) return ReplyResult(KSdkBadArguments);
    TLocation location;
    // No postcode is passed, so ResolveAddress finds nothing unless the city is given.
    const int32_t flags = ResolveAddress(Argument(0), Argument(1), Argument(2), "", location);
    if (LookUpFailed(flags)) return ReplyResult(KSdkFailed);
    return GeocodeReply(location, flags, false);
}

int32_t CSDKRequestHandler::GeocodeExtended() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!HouseNumberArgumentValid(2)) return ReplyResult(KSdkBadArguments);
    TLocation location;
    // The fourth argument is the postcode: it replaces an empty city or decides between several
    // cities that match.
    const int32_t flags = ResolveAddress(Argument(0), Argument(1), Argument(2), Argument(3), location);
    if (LookUpFailed(flags)) return ReplyResult(KSdkFailed);
    return GeocodeReply(location, flags, false);
}

int32_t CSDKRequestHandler::GeocodeInCountry(const char* aPostcode, const char* aCountry) {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!HouseNumberArgumentValid(2)) return ReplyResult(KSdkBadArguments);
    CData* map = iEnvironment->GetMapData();
    // Read before SelectMapCountry changes the section. A country that is not found changes
    // nothing, so the early return below has nothing to put back.
    const int32_t previous = map->CityTable().CurrentSectionIndex();
    if (SelectMapCountry(aCountry) != 0) return ReplyResult(KSdkFailed);
    TLocation location;
    const int32_t flags = ResolveAddress(Argument(0), Argument(1), Argument(2), aPostcode, location);
    int32_t replied;
    if (LookUpFailed(flags)) replied = ReplyResult(KSdkFailed);
    else replied = GeocodeReply(location, flags, true);
    // The map's country goes back; the settings keep the one chosen.
    map->CityTable().SetCurrentSection(previous);
    return replied;
}

// The country is the fourth argument here and the fifth in GeocodeExtendedEx, where the postcode
// takes the fourth place.
int32_t CSDKRequestHandler::GeocodeEx() { return GeocodeInCountry("", Argument(3)); }

int32_t CSDKRequestHandler::GeocodeExtendedEx() { return GeocodeInCountry(Argument(3), Argument(4)); }

// Sends no reply itself but returns the result code, so that the calling command decides what to
// answer. aFlags is written only once the look-up has been reached.
int32_t CSDKRequestHandler::PostcodeRequest(TLocation& aOut, int32_t& aFlags) {
    if (!HasMapLoaded()) return KSdkNoMap;
    if (!HouseNumberArgumentValid(2)) return KSdkBadArguments;
    if (!CheckPostcodeCountry(Argument(0))) return KSdkPostcodeCountry;
    aFlags = ResolvePostcode(Argument(1), Argument(2), aOut);
    return LookUpFailed(aFlags) ? KSdkFailed : KSdkDone;
}

// aCountry is the index of the country argument, or negative when the command has none. Unlike in
// GeocodeInCountry, the country selected here stays the map's current one.
int32_t CSDKRequestHandler::AddressRequest(int32_t aCountry, TLocation& aOut, int32_t& aFlags) {
    if (!HasMapLoaded()) return KSdkNoMap;
    if (!HouseNumberArgumentValid(2)) return KSdkBadArguments;
    if (aCountry >= 0 && SelectMapCountry(Argument(aCountry)) != 0) return KSdkFailed;
    aFlags = ResolveAddress(Argument(0), Argument(1), Argument(2), Argument(3), aOut);
    return LookUpFailed(aFlags) ? KSdkFailed : KSdkDone;
}

int32_t CSDKRequestHandler::GeocodeByPostalCode() {
    TLocation location;
    int32_t flags = 0;
    const int32_t code = PostcodeRequest(location, flags);
    return code != KSdkDone ? ReplyResult(code) : GeocodeReply(location, flags, false);
}

// Fails for a point outside the map or a kind that can't be reported. aOut may already be filled
// by then, so it counts only when the result is true.
bool CSDKRequestHandler::DescribePoint(const TPoint& aPoint, int32_t aFlags, TLocation& aOut, int32_t& aKind,
                                       int32_t aNumbers[2]) {
    CData* map = iEnvironment->GetMapData();
    if (!map || !map->MapBounds().Contains(aPoint)) return false;
    if (!iEnvironment->ResolveLocation(aOut, aPoint, 0, aFlags, nullptr, 0, -1)) return false;
    switch (aOut.iKind) {
        // Kinds 0 to 4 are reported unchanged and 7 becomes 5; other kinds make the call fail.
        case 0: case 1: case 2: case 3: case 4: aKind = aOut.iKind; break;
        case 7: aKind = 5; break;
        default: return false;
    }
    // Zero stands for a missing number, so a line with a single number gives that number and 0.
    aNumbers[0] = aNumbers[1] = 0;
    CSimpleArray<THouseNumber> numbers(8);
    if (map->GetLineHouseNumbers(aOut, numbers) > 0) {
        if (numbers.Count() > 0) aNumbers[0] = numbers[0].ParseNumber();
        if (numbers.Count() > 1) aNumbers[1] = numbers[1].ParseNumber();
    }
    return true;
}

int32_t CSDKRequestHandler::LocationInfo(int32_t aFlags, bool aWithCity) {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0) || !IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    TLocation location;
    int32_t kind = 0;
    int32_t numbers[2] = {};
    if (!DescribePoint(TPoint(NumberArgument(0), NumberArgument(1)), aFlags, location, kind, numbers))
        return ReplyResult(KSdkFailed);
    Tbuf<KReplyTextBytes + 1> name, city;
    name.Copy(location.iName);
    city.Copy(location.iCity);
    if (name.ByteLength() > KReplyTextBytes) name.SetLength(KReplyTextBytes);
    if (city.ByteLength() > KReplyTextBytes) city.SetLength(KReplyTextBytes);
    SendResult(KSdkDone);
    // The point sent is that of the place found, which can differ from the point asked about.
    AppendNumber(location.iPoint.x);
    AppendNumber(location.iPoint.y);
    AppendNumber(kind);
    AppendText(name.PtrZ());
    AppendNumber(numbers[0]);
    AppendNumber(numbers[1]);
    // The city comes last, so the fields before it keep their positions in both forms of the
    // command.
    if (aWithCity) AppendText(city.PtrZ());
    return Send();
}

int32_t CSDKRequestHandler::GetLocationInfo() { return LocationInfo(0, false); }

int32_t CSDKRequestHandler::GetLocationInfoEx() { return LocationInfo(2, true); }
