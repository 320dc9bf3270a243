/*
 * Turns cities, named lines and houses into the bytes of two search indexes. WriteAddressIndex
 * groups lines into streets by city and name number, hangs houses on them, derives sorted search
 * keys, then writes fixed-size records followed by a pool of shared texts. CCityFinder supplies
 * the city for lines and for houses without a street near by, and TMetric the distances behind
 * both choices. Records refer to each other by position, so streets are numbered before their keys
 * are made, and the header comes after the body because building the body still adds texts.
 * WriteSmartIndex needs only name keys with city numbers.
 */
#include "tools/mapwriter/AddressIndexWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "search/NameKey.h"
#include "tools/mapwriter/HouseRanges.h"

namespace mapwriter {

namespace {

using TXY = std::pair<int32_t, int32_t>;

constexpr char KMark[8] = {'N', 'A', 'V', 'A', 'D', 'R', 'X', '1'};
// 16,777,216; a table that reaches this count makes WriteAddressIndex throw instead of writing.
constexpr size_t KMaxEntries = size_t(1) << 24;
constexpr double KMetresPerUnit = 1.11319;  // of latitude; longitude shrinks with its cosine
constexpr size_t KMaxHouseText = 16;

// Flat-earth distances around one latitude, given in units of 1/100000 degree. One cosine serves
// the whole calculation, so it suits short distances: at aY = 6000000 (60 degrees) a unit of x is
// about 0.557 m, a unit of y 1.113 m.
struct TMetric {
    double iXScale = KMetresPerUnit;
    explicit TMetric(int32_t aY) : iXScale(KMetresPerUnit * std::cos(double(aY) / 100000.0 * M_PI / 180.0)) {}
    double Distance(double aX1, double aY1, double aX2, double aY2) const {
        return std::hypot((aX2 - aX1) * iXScale, (aY2 - aY1) * KMetresPerUnit);
    }
    // Metres from a point to the segment a-b.
    double ToSegment(const TXY& aP, const TXY& aA, const TXY& aB) const {
        const double ax = aA.first * iXScale, ay = aA.second * KMetresPerUnit;
        const double bx = aB.first * iXScale, by = aB.second * KMetresPerUnit;
        const double px = aP.first * iXScale, py = aP.second * KMetresPerUnit;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // t is where the perpendicular from the point meets the line, 0 at a and 1 at b; the clamp
        // moves it to the nearer end when it falls outside. A segment of no length keeps t = 0,
        // which gives the plain distance to a.
        double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
    }
};

// The city a point belongs to: least distance over search radius, found
// through a grid of the cities so that a large map needs no scan per line.
class CCityFinder {
public:
    // Keeps a reference to aCities, which must outlive the finder; aMunicipalities may be null.
    CCityFinder(const std::vector<TIndexCity>& aCities, const TAreaIndex* aMunicipalities)
        : iCities(aCities), iMunicipalities(aMunicipalities) {
        for (const TIndexCity& c : aCities) iMaxRadius = std::max(iMaxRadius, Radius(c));
        for (size_t i = 0; i < aCities.size(); ++i) {
            iCells[Cell(aCities[i].iX, aCities[i].iY)].push_back(int32_t(i));
            // Cities without a municipality are left out here, so a negative search result can
            // never match an entry.
            if (aCities[i].iMunicipality >= 0) iOfMunicipality[aCities[i].iMunicipality].push_back(int32_t(i));
        }
    }
    // Returns -1 only when there are no cities. Cities of the point's own municipality are
    // compared alone; when it holds none, the search goes on over the whole grid.
    int32_t Find(int32_t aX, int32_t aY) const {
        if (iCities.empty()) return -1;
        const TMetric metric(aY);
        if (iMunicipalities && !iOfMunicipality.empty()) {
            const auto own = iOfMunicipality.find(iMunicipalities->Find(aX, aY));
            if (own != iOfMunicipality.end()) {
                int32_t best = -1;
                double bestScore = 0;
                for (int32_t c : own->second) Consider(c, aX, aY, metric, best, bestScore);
                return best;
            }
        }
        const auto [cx, cy] = Cell(aX, aY);
        int32_t best = -1;
        double bestScore = 0;
        const double cellMetres = KCellUnits * metric.iXScale;
        // Searches square rings of cells outwards from the point's cell. A near city need not win,
        // as a larger one farther off can score less: 600 m over a radius of 500 gives 1.2, 2000 m
        // over 2000 gives 1.0. So the loop goes on until even the largest radius could not beat
        // the best score.
        for (int32_t ring = 0; ring < 64; ++ring) {
            // Every city farther than the ring's inner edge scores at least this.
            if (best >= 0 && (ring - 1) * cellMetres / iMaxRadius > bestScore) break;
            for (int32_t gx = cx - ring; gx <= cx + ring; ++gx)
                for (int32_t gy = cy - ring; gy <= cy + ring; ++gy) {
                    // Only the border of the square is new; its inner cells were visited by the
                    // smaller rings.
                    if (std::max(std::abs(gx - cx), std::abs(gy - cy)) != ring) continue;
                    const auto it = iCells.find({gx, gy});
                    if (it == iCells.end()) continue;
                    for (int32_t c : it->second) Consider(c, aX, aY, metric, best, bestScore);
                }
        }
        // No city within 63 cells in either direction: compare them all, so that a remote point
        // still gets one.
        if (best < 0)
            for (size_t c = 0; c < iCities.size(); ++c) Consider(int32_t(c), aX, aY, metric, best, bestScore);
        return best;
    }

private:
    static constexpr int32_t KCellUnits = 5000;  // about 5 km
    // 125 m for each whole step of the square root of the size: size 20 gives 4 steps, 500 m.
    // Sizes below 1 count as 1, so the radius is at least 125 and can be divided by.
    static double Radius(const TIndexCity& aCity) {
        const double root = std::floor(std::sqrt(double(std::max(aCity.iSize, 1))));
        return root * 125.0;
    }
    static std::pair<int32_t, int32_t> Cell(int32_t aX, int32_t aY) {
        // Rounds down rather than towards zero, so that x = -1 falls in cell -1 and the cells on
        // both sides of zero keep the same width.
        return {int32_t(std::floor(double(aX) / KCellUnits)), int32_t(std::floor(double(aY) / KCellUnits))};
    }
    void Consider(int32_t aCity, int32_t aX, int32_t aY, const TMetric& aMetric, int32_t& aBest, double& aScore) const {
        const TIndexCity& c = iCities[size_t(aCity)];
        const double score = aMetric.Distance(aX, aY, c.iX, c.iY) / Radius(c);
        // On equal scores the lower city number wins, which keeps the result independent of the
        // order in which cells are visited.
        if (aBest < 0 || score < aScore || (score == aScore && aCity < aBest)) {
            aBest = aCity;
            aScore = score;
        }
    }
    const std::vector<TIndexCity>& iCities;
    const TAreaIndex* iMunicipalities;
    std::map<int32_t, std::vector<int32_t>> iOfMunicipality;  // the cities of each municipality
    double iMaxRadius = 125.0;
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> iCells;
};

// The point halfway along a shape.
TXY Middle(const std::vector<TXY>& aPoints) {
    if (aPoints.empty()) return {0, 0};
    const TMetric metric(aPoints[0].second);
    double total = 0;
    for (size_t i = 1; i < aPoints.size(); ++i)
        total += metric.Distance(aPoints[i - 1].first, aPoints[i - 1].second, aPoints[i].first, aPoints[i].second);
    double run = 0;
    for (size_t i = 1; i < aPoints.size(); ++i) {
        const double step =
            metric.Distance(aPoints[i - 1].first, aPoints[i - 1].second, aPoints[i].first, aPoints[i].second);
        // The step that reaches half the length holds the middle. With steps of 100 and 200 m,
        // half is 150: the second step is entered at t = (150 - 100) / 200 = 0.25. Steps of no
        // length are passed over, since t divides by the length.
        if (run + step >= total / 2 && step > 0) {
            const double t = (total / 2 - run) / step;
            return {int32_t(std::lround(aPoints[i - 1].first + t * (aPoints[i].first - aPoints[i - 1].first))),
                    int32_t(std::lround(aPoints[i - 1].second + t * (aPoints[i].second - aPoints[i - 1].second)))};
        }
        run += step;
    }
    // Reached when the shape has no length, as with a single point.
    return aPoints[0];
}

// Length in metres, scaled at the first point's latitude as in Middle; 0 for fewer than two
// points.
double Length(const std::vector<TXY>& aPoints) {
    if (aPoints.empty()) return 0;
    const TMetric metric(aPoints[0].second);
    double total = 0;
    for (size_t i = 1; i < aPoints.size(); ++i)
        total += metric.Distance(aPoints[i - 1].first, aPoints[i - 1].second, aPoints[i].first, aPoints[i].second);
    return total;
}

// A street while it is being gathered. Its index in the streets vector is temporary; the number
// written to the file comes from the later sort. iNames is never empty in a stored street, and
// iNameId stays -1 for one known from its houses alone.
struct TStreet {
    int32_t iCity = -1;
    int32_t iNameId = -1;
    std::vector<TNameText> iNames;
    TXY iPoint{0, 0};
    // Length of the line that gave iPoint. Starting below zero lets the first line set the point
    // even if its length is 0.
    double iPointLineLength = -1;
    std::vector<int32_t> iLines;  // indexes into the input lines
    struct THouse {
        std::string iText;
        TXY iXY;
        int32_t iValue;
    };
    std::vector<THouse> iHouses;
    bool iHouseNumbers = false;
};

// Texts stored once each and referred to by byte offset. An entry is a two-byte length, low byte
// first, then the bytes: "ab" becomes 2, 0, 'a', 'b'. Offsets stay valid as the pool grows,
// because entries are only appended.
class CTextPool {
public:
    uint32_t Add(const std::string& aText) {
        const std::string text = aText.size() > 0xFFFF ? aText.substr(0, 0xFFFF) : aText;
        const auto it = iOffsets.find(text);
        if (it != iOffsets.end()) return it->second;
        const uint32_t offset = uint32_t(iBytes.size());
        iBytes.push_back(uint8_t(text.size() & 0xFF));
        iBytes.push_back(uint8_t(text.size() >> 8));
        iBytes.insert(iBytes.end(), text.begin(), text.end());
        iOffsets.emplace(text, offset);
        // Keeps the offsets of all entries within a signed 32-bit number.
        if (iBytes.size() > size_t(INT32_MAX)) throw std::length_error("address index: too many texts");
        return offset;
    }
    const TBytes& Bytes() const { return iBytes; }

private:
    std::map<std::string, uint32_t> iOffsets;
    TBytes iBytes;
};

// Appends four bytes, lowest first. Negative numbers cast to uint32_t keep their two's complement
// form, so -1 is written as four bytes of 255.
void Word(TBytes& aOut, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aOut.push_back(uint8_t(aValue >> (8 * i)));
}

// Accepts 1 to 16 bytes without control characters from which HouseNumberValue can read a number.
// The number itself is discarded here and read again when the house is stored.
bool UsableHouseText(const std::string& aText) {
    if (aText.empty() || aText.size() > KMaxHouseText) return false;
    for (unsigned char c : aText)
        if (c < 32) return false;
    int32_t value = 0;
    size_t from = 0, to = 0;
    return HouseNumberValue(aText, value, from, to);
}

}  // namespace

TBytes WriteSmartIndex(const std::vector<std::pair<std::string, int32_t>>& aCities,
                       const std::vector<std::pair<std::string, int32_t>>& aStreets) {
    // Copies, because the keys are shortened and sorted in place.
    std::vector<std::pair<std::string, int32_t>> layers[2] = {aCities, aStreets};
    TBytes entries, texts;
    std::map<std::string, uint32_t> offsets;
    for (auto& layer : layers) {
        for (auto& [key, city] : layer) {
            // A key of at most 255 bytes, cut between characters.
            if (key.size() > 255) {
                // key[n] is the first byte to be dropped. While it continues a UTF-8 character,
                // the cut moves back to that character's start: with a two-byte character at 254
                // and 255, n goes from 255 to 254 and the whole character is left out.
                size_t n = 255;
                while (n > 0 && (static_cast<uint8_t>(key[n]) & 0xC0) == 0x80) --n;
                key.resize(n);
            }
        }
        // Sorting and removing duplicates must follow the shortening, since two long keys may have
        // become equal. The same key in two cities stays as two entries.
        std::sort(layer.begin(), layer.end());
        layer.erase(std::unique(layer.begin(), layer.end()), layer.end());
        for (const auto& [key, city] : layer) {
            // Both layers share one text block: a key seen before reuses its offset, and its
            // length always fits the single byte in front of it.
            auto [it, added] = offsets.emplace(key, uint32_t(texts.size()));
            if (added) {
                texts.push_back(uint8_t(key.size()));
                texts.insert(texts.end(), key.begin(), key.end());
            }
            Word(entries, it->second);
            Word(entries, uint32_t(city));
        }
    }
    // The header is 24 bytes, the mark and four words. Entries of 8 bytes follow, cities first,
    // then the texts, to whose start the offsets relate.
    TBytes out = {'N', 'A', 'V', 'S', 'M', 'R', 'T', '1'};
    Word(out, uint32_t(layers[0].size()));
    Word(out, uint32_t(layers[1].size()));
    Word(out, uint32_t(texts.size()));
    Word(out, 0);
    out.insert(out.end(), entries.begin(), entries.end());
    out.insert(out.end(), texts.begin(), texts.end());
    return out;
}

TBytes WriteAddressIndex(const std::vector<TIndexCity>& aCities, const std::vector<TIndexLine>& aLines,
                         const std::vector<THouseNumberDesc>& aHouses, TAddressIndexStats* aStats,
                         TBytes* aSmartIndex, const TAreaIndex* aMunicipalities) {
    TAddressIndexStats stats;
    const CCityFinder cities(aCities, aMunicipalities);

    // ---- streets: the named lines of each city, by name number.
    std::vector<TStreet> streets;
    std::map<std::pair<int32_t, int32_t>, int32_t> streetOf;  // (city, name number)
    for (size_t l = 0; l < aLines.size(); ++l) {
        const TIndexLine& line = aLines[l];
        // Later steps read iNames[0] and the first point, so lines lacking either are skipped
        // along with unnamed ones.
        if (line.iNameId < 0 || line.iNames.empty() || line.iPoints.empty()) continue;
        const TXY middle = Middle(line.iPoints);
        const int32_t city = cities.Find(middle.first, middle.second);
        if (city < 0) continue;
        // streets.size() is the index the new street is about to get. If the pair is already
        // known, emplace leaves the map alone and returns the existing index.
        auto [it, added] = streetOf.emplace(std::make_pair(city, line.iNameId), int32_t(streets.size()));
        if (added) {
            TStreet street;
            street.iCity = city;
            street.iNameId = line.iNameId;
            street.iNames = line.iNames;
            streets.push_back(street);
        }
        TStreet& street = streets[size_t(it->second)];
        street.iLines.push_back(int32_t(l));
        street.iHouseNumbers = street.iHouseNumbers || line.iHouseNumbers;
        const double length = Length(line.iPoints);
        // The street's point is the middle of its longest line; of equally long lines the first is
        // kept.
        if (length > street.iPointLineLength) {
            street.iPointLineLength = length;
            street.iPoint = middle;
        }
    }

    // ---- houses: to the nearest street of their name within reach, else
    // to a street of their own in their city.
    std::map<std::string, std::vector<int32_t>> streetsByKey;
    for (size_t s = 0; s < streets.size(); ++s)
        for (const TNameText& n : streets[s].iNames) {
            std::vector<int32_t>& list = streetsByKey[namekey::FromUtf8(n.iText)];
            // Streets are visited in rising order, so comparing with the last entry is enough to
            // list a street once when several of its names give the same key. Streets made later
            // from houses do not enter this table; houseStreetOf finds those.
            if (list.empty() || list.back() != int32_t(s)) list.push_back(int32_t(s));
        }
    std::map<std::pair<int32_t, std::string>, int32_t> houseStreetOf;  // (city, key)
    for (const THouseNumberDesc& house : aHouses) {
        const std::string key = namekey::FromUtf8(house.iStreet);
        if (key.empty() || !UsableHouseText(house.iNumber)) {
            ++stats.iHousesDropped;
            continue;
        }
        const TXY at{house.iX, house.iY};
        const TMetric metric(house.iY);
        int32_t best = -1;
        // Starting from the limit makes it part of the search: only a line within it can set best,
        // and one at exactly 1000 m still counts. The city plays no part in this match, so a house
        // can join a street of a neighbouring city.
        double bestDistance = KIndexHouseStreetDistance;
        const auto candidates = streetsByKey.find(key);
        if (candidates != streetsByKey.end())
            for (int32_t s : candidates->second)
                for (int32_t l : streets[size_t(s)].iLines) {
                    const std::vector<TXY>& pts = aLines[size_t(l)].iPoints;
                    for (size_t i = 0; i < pts.size(); ++i) {
                        // A single point is measured as a segment of no length. Otherwise each
                        // point starts a segment to the next, and the last point, which starts
                        // none, gets a distance that can't win.
                        const double d = pts.size() == 1 ? metric.ToSegment(at, pts[i], pts[i])
                                         : i + 1 < pts.size() ? metric.ToSegment(at, pts[i], pts[i + 1])
                                                              : bestDistance + 1;
                        if (d <= bestDistance) {
                            bestDistance = d;
                            best = s;
                        }
                    }
                }
        if (best < 0) {
            const int32_t city = cities.Find(house.iX, house.iY);
            if (city < 0) {
                ++stats.iHousesDropped;
                continue;
            }
            // Houses with the same key and city share one such street, placed at the first of them
            // and named as that house spells it.
            auto [it, added] = houseStreetOf.emplace(std::make_pair(city, key), int32_t(streets.size()));
            if (added) {
                TStreet street;
                street.iCity = city;
                street.iNames.push_back(TNameText{house.iStreet, "ENG"});
                street.iPoint = at;
                streets.push_back(street);
                ++stats.iHouseOnlyStreets;
            }
            best = it->second;
        }
        int32_t value = -1;
        size_t from = 0, to = 0;
        if (!HouseNumberValue(house.iNumber, value, from, to)) value = -1;
        streets[size_t(best)].iHouses.push_back(TStreet::THouse{house.iNumber, at, value});
        ++stats.iHouses;
    }
    if (streets.size() >= KMaxEntries || aLines.size() >= KMaxEntries || aHouses.size() >= KMaxEntries ||
        aCities.size() >= KMaxEntries)
        throw std::length_error("address index: too many entries");

    // ---- keys.
    CTextPool texts;
    // One searchable key. The sort order puts a group's keys together and in byte order within it;
    // target and flags settle ties, so the output does not depend on the sort's handling of equal
    // keys.
    struct TKey {
        int32_t iGroup;  // city number for street keys; 0 for city keys
        std::string iKey;
        int32_t iTarget;
        uint32_t iFlags;
        uint32_t iDisplay;
        bool operator<(const TKey& aOther) const {
            return std::tie(iGroup, iKey, iTarget, iFlags) < std::tie(aOther.iGroup, aOther.iKey, aOther.iTarget, aOther.iFlags);
        }
    };
    // Adds a key for the rest of the name from each word start, so that a search can begin at any
    // word. If a key "main street" has starts 0 and 5, it gives "main street" and "street".
    auto addKeys = [&](std::vector<TKey>& aOut, int32_t aGroup, int32_t aTarget, const std::vector<TNameText>& aNames) {
        std::vector<std::string> seen;
        for (const TNameText& n : aNames) {
            const std::string key = namekey::FromUtf8(n.iText);
            if (key.empty()) continue;
            const uint32_t display = texts.Add(n.iText);
            const std::vector<int32_t> starts = namekey::WordStarts(key);
            for (size_t w = 0; w < starts.size(); ++w) {
                const std::string part = key.substr(size_t(starts[w]));
                // A part is added once per target, even if several of its names end alike; the
                // first name to give it supplies the display text.
                if (std::find(seen.begin(), seen.end(), part) != seen.end()) continue;
                seen.push_back(part);
                // Bit 0 marks the whole name, and the word's position sits from bit 8 up, capped
                // at 255: word 0 gives 1, word 2 gives 512.
                const uint32_t flags = (w == 0 ? 1u : 0u) | uint32_t(std::min<size_t>(w, 255)) << 8;
                aOut.push_back(TKey{aGroup, part, aTarget, flags, display});
            }
        }
    };
    std::vector<TKey> cityKeys;
    for (size_t c = 0; c < aCities.size(); ++c) addKeys(cityKeys, 0, int32_t(c), aCities[c].iNames);
    std::sort(cityKeys.begin(), cityKeys.end());
    // Streets numbered by city, then by main key, so that a city's run is one block.
    std::vector<int32_t> order(streets.size());
    for (size_t s = 0; s < order.size(); ++s) order[s] = int32_t(s);
    std::vector<std::string> mainKey(streets.size());
    for (size_t s = 0; s < streets.size(); ++s) mainKey[s] = namekey::FromUtf8(streets[s].iNames[0].iText);
    // order[n] is the index in streets of the street with file number n. The original index as
    // last criterion makes the numbering repeatable for equal names in one city.
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return std::tie(streets[size_t(a)].iCity, mainKey[size_t(a)], a) <
               std::tie(streets[size_t(b)].iCity, mainKey[size_t(b)], b);
    });
    std::vector<TKey> streetKeys;
    // The target is the file number n, not the index in streets, so this has to wait for the sort
    // above.
    for (size_t n = 0; n < order.size(); ++n) addKeys(streetKeys, streets[size_t(order[n])].iCity, int32_t(n), streets[size_t(order[n])].iNames);
    std::sort(streetKeys.begin(), streetKeys.end());
    if (streetKeys.size() >= KMaxEntries || cityKeys.size() >= KMaxEntries)
        throw std::length_error("address index: too many keys");

    // ---- the file.
    TBytes out(KMark, KMark + 8);
    size_t lineCount = 0, houseCount = 0;
    for (const TStreet& s : streets) {
        lineCount += s.iLines.size();
        houseCount += s.iHouses.size();
    }
    TBytes body;
    for (const TKey& k : cityKeys) {
        Word(body, texts.Add(k.iKey));
        Word(body, k.iDisplay);
        Word(body, uint32_t(k.iTarget));
    }
    size_t at = 0;
    for (size_t c = 0; c < aCities.size(); ++c) {
        // Each city gets the start and length of its run of street keys. One forward pass will do
        // because the keys are sorted by city: groups 0, 0, 2 give (0, 2), (2, 0) and (2, 1).
        const size_t first = at;
        while (at < streetKeys.size() && streetKeys[at].iGroup == int32_t(c)) ++at;
        Word(body, uint32_t(first));
        Word(body, uint32_t(at - first));
    }
    for (const TKey& k : streetKeys) {
        Word(body, texts.Add(k.iKey));
        Word(body, uint32_t(k.iTarget));
        Word(body, k.iFlags);
    }
    uint32_t firstLine = 0, firstHouse = 0;
    for (int32_t s : order) {
        TStreet& street = streets[size_t(s)];
        // The house block below writes this sorted order, by value and then by text.
        std::sort(street.iHouses.begin(), street.iHouses.end(), [](const TStreet::THouse& a, const TStreet::THouse& b) {
            return std::tie(a.iValue, a.iText) < std::tie(b.iValue, b.iText);
        });
        Word(body, uint32_t(street.iCity));
        Word(body, uint32_t(street.iNameId));
        Word(body, texts.Add(street.iNames[0].iText));
        Word(body, uint32_t(street.iPoint.first));
        Word(body, uint32_t(street.iPoint.second));
        // Lines and houses are given as a start and a count in blocks written later. The loops
        // that write those blocks must follow the same order, or the starts would point at another
        // street's records.
        Word(body, firstLine);
        Word(body, uint32_t(street.iLines.size()));
        Word(body, firstHouse);
        Word(body, uint32_t(street.iHouses.size()));
        // Bit 0: a line of the street carries number ranges; bit 1: the street has houses of its
        // own.
        Word(body, (street.iHouseNumbers ? 1u : 0u) | (street.iHouses.empty() ? 0u : 2u));
        firstLine += uint32_t(street.iLines.size());
        firstHouse += uint32_t(street.iHouses.size());
    }
    for (int32_t s : order) {
        std::vector<std::pair<int32_t, int32_t>> refs;
        for (int32_t l : streets[size_t(s)].iLines) refs.emplace_back(aLines[size_t(l)].iNode, aLines[size_t(l)].iOther);
        std::sort(refs.begin(), refs.end());
        for (const auto& [node, other] : refs) {
            Word(body, uint32_t(node));
            Word(body, uint32_t(other));
        }
    }
    for (int32_t s : order)
        for (const TStreet::THouse& h : streets[size_t(s)].iHouses) {
            Word(body, texts.Add(h.iText));
            Word(body, uint32_t(h.iXY.first));
            Word(body, uint32_t(h.iXY.second));
            Word(body, uint32_t(h.iValue));
        }
    // With the mark, these eight words make a header of 40 bytes. The text size is final only now,
    // as the loops above kept adding texts.
    Word(out, uint32_t(aCities.size()));
    Word(out, uint32_t(cityKeys.size()));
    Word(out, uint32_t(streets.size()));
    Word(out, uint32_t(streetKeys.size()));
    Word(out, uint32_t(lineCount));
    Word(out, uint32_t(houseCount));
    Word(out, uint32_t(texts.Bytes().size()));
    Word(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), texts.Bytes().begin(), texts.Bytes().end());

    stats.iStreets = int32_t(streets.size());
    // Set only at the end, so the caller's figures stay untouched when an exception is thrown.
    if (aStats) *aStats = stats;
    if (aSmartIndex) {
        std::vector<std::pair<std::string, int32_t>> cityNames, streetNames;
        for (size_t c = 0; c < aCities.size(); ++c)
            for (const TNameText& n : aCities[c].iNames) cityNames.emplace_back(namekey::FromUtf8(n.iText), int32_t(c));
        // Includes the streets made from houses. Each name carries its city's number, not a street
        // number; WriteSmartIndex sorts them and removes duplicates.
        for (const TStreet& s : streets)
            for (const TNameText& n : s.iNames) streetNames.emplace_back(namekey::FromUtf8(n.iText), s.iCity);
        *aSmartIndex = WriteSmartIndex(cityNames, streetNames);
    }
    return out;
}

} // namespace mapwriter
