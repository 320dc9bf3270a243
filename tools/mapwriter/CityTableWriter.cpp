/*
 * Sorts a map's places into country sections, picks a parent city for districts, and packs the
 * result into the byte blocks of the city table. CountrySections produces the entries that
 * WriteCityTable takes. The two share no state but agree on one order: a city's number is its
 * position counting section by section, then by input order, and parents are stored as such
 * numbers. Reordering sections or cities between the two calls would therefore leave parents
 * pointing at the wrong rows. The even-odd area test serves both the place sorting here and
 * TAreaIndex.
 */
#include "tools/mapwriter/CityTableWriter.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <climits>
#include <map>
#include <stdexcept>

#include "foundation/geometry/MapDistance.h"

#include "tools/mapwriter/HuffmanWriter.h"

namespace mapwriter {

namespace {

// Nine 32-bit words, the list of words WriteCityTable puts out for a city; the two must change
// together.
constexpr uint32_t KCityRecordBytes = 36;
constexpr size_t KMaxSections = 4096;

// Past the end of a code the character is 0, so "NY" counts and encodes as N, Y, 0 and a code
// takes three symbols whatever its length.
uint32_t CodeChar(const std::string& aCode, size_t aIndex) {
    return aIndex < aCode.size() ? uint8_t(aCode[aIndex]) : 0;
}

} // namespace

// Works in two passes: the first checks the codes and finds the field widths and character counts,
// the second writes records with them. A value written in the second pass must have been measured
// in the first, or it may not fit its field.
TCityTableBlobs WriteCityTable(const std::vector<TCountryEntry>& aCountries) {
    if (aCountries.size() > KMaxSections) throw std::invalid_argument("too many country sections");
    TCityTableBlobs out;
    uint32_t cityCount = 0, maxCount = 0, maxLanguage = 0, maxName = 0;
    std::map<uint32_t, uint64_t> codeCounts;
    for (const TCountryEntry& country : aCountries) {
        if (country.iCode.size() < 2 || country.iCode.size() > 3) throw std::invalid_argument("country code length");
        // Compared as uint8_t because plain char may be signed: a byte such as 0xC3 would then be
        // negative and pass the test.
        for (char c : country.iCode)
            if (uint8_t(c) > 127) throw std::invalid_argument("country code not ASCII");
        for (size_t i = 0; i < 3; ++i) ++codeCounts[CodeChar(country.iCode, i)];
        maxCount = std::max(maxCount, uint32_t(country.iCities.size()));
        // Stored plus one so that -1 (none) becomes 0 and needs no sign: language 4 is written as
        // 5, which takes 3 bits.
        maxLanguage = std::max(maxLanguage, uint32_t(country.iLanguage + 1));
        maxName = std::max(maxName, uint32_t(country.iName + 1));
        cityCount += uint32_t(country.iCities.size());
    }
    // Sized for the total, not the last city's number: a country without cities at the end of the
    // list has the total itself as its first number. 300 cities give 9 bits.
    out.iBitsA = uint32_t(BitsFor(cityCount));
    out.iBitsB = uint32_t(BitsFor(maxCount));
    out.iBitsC = uint32_t(BitsFor(maxLanguage));
    out.iBitsD = uint32_t(BitsFor(maxName));
    if (codeCounts.empty()) codeCounts = {{0, 1}, {'A', 1}};
    const THuffmanCode codeTable = THuffmanCode::FromCounts(codeCounts);
    out.iCountryCodeTable = codeTable.TableBytes();

    TBitBuffer records;
    uint32_t first = 0;
    for (const TCountryEntry& country : aCountries) {
        for (size_t i = 0; i < 3; ++i) codeTable.Encode(CodeChar(country.iCode, i), records);
        records.Write(first, int(out.iBitsA));
        records.Write(uint32_t(country.iCities.size()), int(out.iBitsB));
        records.Write(uint32_t(country.iLanguage + 1), int(out.iBitsC));
        records.Write(uint32_t(country.iName + 1), int(out.iBitsD));
        first += uint32_t(country.iCities.size());
    }
    // The length word in front covers the section count as well as the records: 10 bytes of
    // records give a length of 14.
    TBytes sections;
    PutLe32(sections, uint32_t(aCountries.size()));
    sections.insert(sections.end(), records.Bytes().begin(), records.Bytes().end());
    PutLe32(out.iSections, uint32_t(sections.size()));
    out.iSections.insert(out.iSections.end(), sections.begin(), sections.end());

    TBytes table;
    // Without countries the table is empty and its length word is 0; countries without cities
    // still give the count and record size, a length of 8.
    if (cityCount > 0 || !aCountries.empty()) {
        PutLe32(table, cityCount);
        PutLe32(table, KCityRecordBytes);
        for (size_t section = 0; section < aCountries.size(); ++section) {
            for (const TCityEntry& city : aCountries[section].iCities) {
                for (int32_t word : {city.iName, city.iX, city.iY, city.iSize, int32_t(section), city.iParent,
                                     city.iFlags, city.iNode, city.iType & 15})
                    PutLe32(table, uint32_t(word));
            }
        }
    }
    PutLe32(out.iCities, uint32_t(table.size()));
    out.iCities.insert(out.iCities.end(), table.begin(), table.end());
    return out;
}

bool RingHolds(const std::vector<std::pair<int32_t, int32_t>>& aRing, double aX, double aY) {
    // A ray towards growing x: each edge that crosses the point's line of
    // latitude to the right of the point toggles the result.
    bool inside = false;
    // j trails i by one and starts at the last point, which brings in the closing edge. For an
    // empty ring j wraps around, but the loop body never runs.
    for (size_t i = 0, j = aRing.size() - 1; i < aRing.size(); j = i++) {
        const double xi = aRing[i].first, yi = aRing[i].second, xj = aRing[j].first, yj = aRing[j].second;
        // A vertex exactly at aY counts as not above, so a ring passing through it there is
        // counted once, not twice. Level edges fail the first test, which keeps the division from
        // meeting zero. For the edge (0,0) to (10,10) and the point (2,5) the crossing is at x =
        // 5, so the result toggles.
        if ((yi > aY) != (yj > aY) && aX < (xj - xi) * (aY - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

bool AreaHolds(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& aArea, double aX, double aY) {
    bool inside = false;
    // A ring within another cuts a hole: a point in both gives true, then false.
    for (const auto& ring : aArea) inside ^= RingHolds(ring, aX, aY);
    return inside;
}

void TAreaIndex::Add(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& aArea) {
    // The box starts inverted, so an area without points matches nothing in Find yet still takes
    // up a number.
    TArea area{aArea, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}};
    for (const auto& ring : aArea)
        for (const auto& xy : ring) {
            area.iBox[0] = std::min(area.iBox[0], xy.first);
            area.iBox[1] = std::min(area.iBox[1], xy.second);
            area.iBox[2] = std::max(area.iBox[2], xy.first);
            area.iBox[3] = std::max(area.iBox[3], xy.second);
        }
    iAreas.push_back(std::move(area));
}

int32_t TAreaIndex::Find(double aX, double aY) const {
    for (size_t a = 0; a < iAreas.size(); ++a) {
        const int32_t* box = iAreas[a].iBox;
        if (aX < box[0] || aX > box[2] || aY < box[1] || aY > box[3]) continue;
        if (AreaHolds(iAreas[a].iRings, aX, aY)) return int32_t(a);
    }
    return -1;
}

std::vector<TCountryEntry> CountrySections(const TCountryDesc& aDefault, const std::vector<TCountryDesc>& aCountries,
                                           const std::vector<TPlaceDesc>& aPlaces,
                                           const std::vector<int32_t>& aNodeOfPlace,
                                           const std::function<int32_t(const TNameText&)>& aNameNumber,
                                           const std::vector<int32_t>* aPlaceMunicipality) {
    const auto municipality = [aPlaceMunicipality](size_t aPlace) {
        return aPlaceMunicipality && aPlace < aPlaceMunicipality->size() ? (*aPlaceMunicipality)[aPlace] : -1;
    };
    // Sections by code, the default country's first.
    std::vector<const TCountryDesc*> heads = {&aDefault};
    std::vector<size_t> sectionOf(aCountries.size());
    for (size_t c = 0; c < aCountries.size(); ++c) {
        // Section 0 is the default's, and a country with its code joins it. With default "FRA",
        // the countries "MCO", "FRA", "MCO" get sections 1, 0, 1.
        size_t s = 0;
        while (s < heads.size() && heads[s]->iCode != aCountries[c].iCode) ++s;
        if (s == heads.size()) heads.push_back(&aCountries[c]);
        sectionOf[c] = s;
    }
    // Bounding boxes spare the ring walk for places far from a country.
    std::vector<std::array<int32_t, 4>> boxes;
    for (const TCountryDesc& country : aCountries) {
        std::array<int32_t, 4> box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const auto& ring : country.iArea)
            for (const auto& xy : ring) {
                box[0] = std::min(box[0], xy.first);
                box[1] = std::min(box[1], xy.second);
                box[2] = std::max(box[2], xy.first);
                box[3] = std::max(box[3], xy.second);
            }
        boxes.push_back(box);
    }
    std::vector<size_t> placeSection(aPlaces.size(), 0);
    std::vector<size_t> cityCount(heads.size(), 0);
    for (size_t p = 0; p < aPlaces.size(); ++p) {
        const TPlaceDesc& place = aPlaces[p];
        for (size_t c = 0; c < aCountries.size(); ++c) {
            const auto& box = boxes[c];
            if (place.iX < box[0] || place.iX > box[2] || place.iY < box[1] || place.iY > box[3]) continue;
            if (AreaHolds(aCountries[c].iArea, place.iX, place.iY)) {
                placeSection[p] = sectionOf[c];
                // Where areas overlap, the earlier country keeps the place.
                break;
            }
        }
        ++cityCount[placeSection[p]];
    }
    // Leaving out the default section shifts the section indexes down by one but not the city
    // numbers, which are counted from the first section kept.
    const size_t firstSection = heads.size() > 1 && cityCount[0] == 0 ? 1 : 0;

    // City numbers: section by section, input order within a section.
    std::vector<int32_t> cityOf(aPlaces.size(), -1);
    // Numbered in full before the entries are built, since a district's parent may come later in
    // the input. Three places in sections 1, 0, 1 get the numbers 1, 0, 2.
    int32_t next = 0;
    for (size_t s = firstSection; s < heads.size(); ++s) {
        for (size_t p = 0; p < aPlaces.size(); ++p)
            if (placeSection[p] == s) cityOf[p] = next++;
    }

    std::vector<TCountryEntry> sections;
    for (size_t s = firstSection; s < heads.size(); ++s) {
        const TCountryDesc& head = *heads[s];
        TCountryEntry entry{head.iCode, head.iLanguageIndex, aNameNumber(head.iName), {}};
        // When the section head's name has no number, the first country of the section whose name
        // has one supplies it; the language stays the head's.
        for (size_t c = 0; c < aCountries.size() && entry.iName < 0; ++c)
            if (sectionOf[c] == s) entry.iName = aNameNumber(aCountries[c].iName);
        for (size_t p = 0; p < aPlaces.size(); ++p) {
            if (placeSection[p] != s) continue;
            const TPlaceDesc& place = aPlaces[p];
            // The centre node lets the name search reach the place's node.
            TCityEntry city{aNameNumber(place.iName), place.iX, place.iY, place.iSize, -1, place.iDistrict ? 0 : 1,
                            p < aNodeOfPlace.size() ? aNodeOfPlace[p] : -1,
                            // The places the map draws from its city list; the
                            // secondary ones (12) stay node symbols.
                            place.iClass >= 4 && place.iClass <= 11 ? place.iClass : 0};
            if (place.iDistrict) {
                // Nearest in the places' own sizes: a district of a large city
                // lies nearer to a small town's centre than to its city's
                // (Monte-Carlo and Beausoleil beside Monaco). Within its
                // municipality when a place other than a district lies there:
                // Saint-Laurent d'Éze belongs to Èze, however large Monaco is.
                const int32_t own = municipality(p);
                // Stays false when the district's municipality is unknown or holds no eligible
                // place; the whole section then competes.
                bool local = false;
                for (size_t c = 0; c < aPlaces.size() && own >= 0 && !local; ++c)
                    local = !aPlaces[c].iDistrict && placeSection[c] == s && municipality(c) == own;
                double best = 0;
                for (size_t c = 0; c < aPlaces.size(); ++c) {
                    if (aPlaces[c].iDistrict || placeSection[c] != s) continue;
                    if (local && municipality(c) != own) continue;
                    // Sizes below 1 count as 1, which avoids a negative root and a zero divisor.
                    // Size 10000 gives radius 100 and size 100 gives 10, so a city 5000 away (50
                    // radii) beats a town 1000 away (100 radii).
                    const double radius = std::max(1.0, std::floor(std::sqrt(double(std::max(aPlaces[c].iSize, 1)))));
                    const double d = double(MapDistance(place.iX, place.iY, aPlaces[c].iX, aPlaces[c].iY)) / radius;
                    // The first candidate is taken whatever its distance, as best starts at 0; on
                    // a tie the earlier place stays.
                    if (city.iParent < 0 || d < best) {
                        best = d;
                        city.iParent = cityOf[c];
                    }
                }
            }
            entry.iCities.push_back(city);
        }
        sections.push_back(std::move(entry));
    }
    return sections;
}

} // namespace mapwriter
