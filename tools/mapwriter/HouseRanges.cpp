/*
 * Matches each address to the nearest line that carries its street's key, and turns the matches
 * into ranges. A house's text yields a value and, when it is more than the bare number, a pattern;
 * its projection yields a line, a side and a distance along that line. Entries are grouped by line
 * and side, and each group is sorted along the line and stored as a counted range, an explicit
 * list or whatever plain numbers a counted range can hold. AssignHouses and HouseAnchors use the
 * same line search, so a house lands at the same spot in both. Nothing is kept between calls.
 */
#include "tools/mapwriter/HouseRanges.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace mapwriter {

namespace {

bool IsDigit(char aChar) { return aChar >= '0' && aChar <= '9'; }

// A text the house-number data and their readers can hold: valid UTF-8 of
// at most KMaxHouseNumberChars characters from U+0020 to U+FFFF (no
// surrogates), and no "%", which stands for the number in a pattern.
constexpr size_t KMaxHouseNumberChars = 16;

bool IsStorable(const std::string& aText) {
    size_t chars = 0;
    for (size_t i = 0; i < aText.size(); ++chars) {
        const auto c = static_cast<uint8_t>(aText[i]);
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those from 0xF0 up start
        // characters beyond U+FFFF, so both get -1, as does a stray continuation byte.
        const int more = c < 0x80 ? 0 : c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : -1;
        if (more < 0 || i + size_t(more) >= aText.size()) return false;
        uint32_t code = more == 0 ? c : more == 1 ? c & 0x1Fu : c & 0x0Fu;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<uint8_t>(aText[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        // The 0x800 test catches overlong three-byte forms: E0 80 A0 would decode to 0x20 and
        // otherwise pass as a space.
        if (code < 0x20 || code == '%' || (more == 2 && code < 0x800) || (code >= 0xD800 && code < 0xE000)) return false;
        i += size_t(more) + 1;
    }
    return chars <= KMaxHouseNumberChars;
}

// Local plane in metres around a latitude: a unit of latitude is 10/9 m, a
// unit of longitude that times the cosine.
struct TPlane {
    double iScaleX = 1.0;
    double iScaleY = 10.0 / 9.0;
    // The latitude comes in 1/100000 degree. At 6000000 (60 degrees) the cosine is 0.5, so a unit
    // of longitude is about 0.56 m.
    explicit TPlane(int32_t aLatitude) : iScaleX(10.0 / 9.0 * std::cos(aLatitude / 100000.0 * M_PI / 180.0)) {}
};

// Where a point projects onto a line: distance from the line (metres),
// distance along it from its start, and the side (1 left, 0 right).
struct TProjection {
    // Larger than any real distance, so the first segment replaces it. A line with fewer than two
    // points keeps it and therefore counts as too far.
    double iDistance = 1e300;
    double iAlong = 0;
    int32_t iSide = 0;
};

// Measures every segment in a plane scaled for the house's own latitude. Near the equator, a line
// from (0, 0) to (0, 90) and a house at (-9, 45) give t = 0.5, a distance of 10 m, 50 m along, and
// a cross product of 1000, hence side 1.
TProjection Project(const THouseLine& aLine, int32_t aX, int32_t aY) {
    const TPlane plane(aY);
    TProjection best;
    double run = 0;
    for (size_t i = 1; i < aLine.iPoints.size(); ++i) {
        const auto& a = aLine.iPoints[i - 1];
        const auto& b = aLine.iPoints[i];
        const double dx = (b.first - a.first) * plane.iScaleX, dy = (b.second - a.second) * plane.iScaleY;
        const double px = (aX - a.first) * plane.iScaleX, py = (aY - a.second) * plane.iScaleY;
        const double length2 = dx * dx + dy * dy, length = std::sqrt(length2);
        // The clamp keeps the foot of the perpendicular on the segment, so a house beyond an end
        // is measured to that end. A segment of zero length would divide by zero and takes its
        // start point instead.
        const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
        const double ex = px - t * dx, ey = py - t * dy;
        const double distance = std::sqrt(ex * ex + ey * ey);
        // Strictly less, so at a shared corner the earlier segment decides the side. A house
        // exactly on the line has a cross product of 0 and goes to the right.
        if (distance < best.iDistance) {
            best.iDistance = distance;
            best.iAlong = run + t * length;
            // Counter-clockwise from the direction of travel is the left.
            best.iSide = dx * py - dy * px > 0 ? 1 : 0;
        }
        run += length;
    }
    return best;
}

struct THouseEntry {
    double iAlong = 0;
    int32_t iValue = 0;
    std::string iText;
    std::string iPattern;  // empty for a plain number
    int32_t iHouses = 1;   // houses with this text on the line's side
};

// Counts houses rather than entries, since one entry stands for every house with the same text.
int32_t HouseCount(const std::vector<THouseEntry>& aEntries) {
    int32_t n = 0;
    for (const THouseEntry& e : aEntries) n += e.iHouses;
    return n;
}

// Sorts the entries along the line and tells whether their values run in
// one direction (houses at the same place are put in that direction).
bool SortInOrder(std::vector<THouseEntry>& aEntries) {
    // Tries rising values first, then falling ones. With 2 at 10 m and both 6 and 4 at 20 m, the
    // rising pass orders the tie as 4, 6 and succeeds. A single entry passes at once.
    for (const int32_t sign : {1, -1}) {
        std::stable_sort(aEntries.begin(), aEntries.end(), [sign](const THouseEntry& x, const THouseEntry& y) {
            return x.iAlong != y.iAlong ? x.iAlong < y.iAlong : sign * x.iValue < sign * y.iValue;
        });
        bool ordered = true;
        for (size_t i = 1; i < aEntries.size() && ordered; ++i)
            ordered = sign * aEntries[i - 1].iValue < sign * aEntries[i].iValue;
        if (ordered) return true;
    }
    // The entries are now sorted along the line with ties falling, not in their former order.
    return false;
}

// Needs a non-empty list that SortInOrder has accepted, because only the two ends are stored and
// the numbers between them are implied.
THouseRangeDesc CountedRange(const std::vector<THouseEntry>& aEntries, int32_t aSide) {
    THouseRangeDesc range;
    range.iFirst = aEntries.front().iValue;
    range.iLast = aEntries.back().iValue;
    bool even = true, odd = true;
    // Each value rules out the opposite parity: 2, 4, 8 leaves even (0), while 2, 3 rules out both
    // and gives 2.
    for (const THouseEntry& e : aEntries) (e.iValue % 2 ? even : odd) = false;
    range.iParity = even ? 0 : odd ? 1 : 2;
    range.iSide = aSide;
    return range;
}

THouseRangeDesc ListRange(const std::vector<THouseEntry>& aEntries, int32_t aSide) {
    THouseRangeDesc range;
    range.iFirst = aEntries.front().iValue;
    range.iLast = aEntries.back().iValue;
    range.iParity = 3;
    range.iSide = aSide;
    bool patterns = false;
    for (const THouseEntry& e : aEntries) {
        range.iNumbers.push_back(e.iValue);
        range.iPatterns.push_back(e.iPattern);
        patterns |= !e.iPattern.empty();
    }
    // An empty pattern list means that all numbers are plain; otherwise there must be one pattern
    // per number, including the empty ones.
    if (!patterns) range.iPatterns.clear();
    return range;
}

} // namespace

// Leaves the outputs untouched when there is no digit. A text that starts with a digit uses its
// first run, so "12-14" is 12.
bool HouseNumberValue(const std::string& aText, int32_t& aValue, size_t& aDigitsStart, size_t& aDigitsEnd) {
    const size_t n = aText.size();
    size_t i = 0;
    while (i < n && !IsDigit(aText[i])) ++i;
    if (i == n) return false;
    size_t start = i;
    while (i < n && IsDigit(aText[i])) ++i;
    size_t end = i;
    // A text that starts with letters names its number last ("Nr. 7 / 9" is 9).
    if (start > 0 && end < n) {
        while (i < n && !IsDigit(aText[i])) ++i;
        // Without a second run of digits the first one stands, so "Nr. 7 a" is 7.
        if (i < n) {
            start = i;
            while (i < n && IsDigit(aText[i])) ++i;
            end = i;
        }
    }
    int64_t value = 0;
    // Saturates instead of overflowing, so a very long digit run still ends up above the limit
    // that AssignHouses checks.
    for (size_t k = start; k < end; ++k) value = std::min<int64_t>(value * 10 + (aText[k] - '0'), INT32_MAX);
    aValue = int32_t(value);
    aDigitsStart = start;
    aDigitsEnd = end;
    return true;
}

namespace {

// The lines of each street name.
std::map<std::string, std::vector<int32_t>> LinesOfNames(const std::vector<THouseLine>& aLines) {
    std::map<std::string, std::vector<int32_t>> linesOfName;
    for (size_t l = 0; l < aLines.size(); ++l) {
        // Duplicates are removed from a copy, so a line naming a street twice is listed and
        // measured once for it.
        std::vector<std::string> names = aLines[l].iNames;
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string& name : names)
            if (!name.empty()) linesOfName[name].push_back(int32_t(l));
    }
    return linesOfName;
}

enum class EStreetLine { EFound, ENoStreet, ETooFar };

// The line of the house's street nearest to it, and where the house projects
// onto it.
EStreetLine NearestStreetLine(const std::map<std::string, std::vector<int32_t>>& aLinesOfName,
                              const std::vector<THouseLine>& aLines, const THouseNumberDesc& aHouse, int32_t& aLine,
                              TProjection& aWhere) {
    // LinesOfNames leaves out empty names, so a house without a street looks up a key that is not
    // there and gets ENoStreet.
    auto street = aLinesOfName.find(aHouse.iStreet.empty() ? std::string() : MapNameKey(aHouse.iStreet));
    if (street == aLinesOfName.end()) return EStreetLine::ENoStreet;
    aLine = -1;
    aWhere = TProjection();
    for (int32_t l : street->second) {
        const TProjection p = Project(aLines[size_t(l)], aHouse.iX, aHouse.iY);
        // Of equally near lines the one with the lowest index wins, as the lists are filled in
        // index order.
        if (p.iDistance < aWhere.iDistance) {
            aWhere = p;
            aLine = l;
        }
    }
    // A house at exactly KHouseMaxDistance is still accepted. The line stays -1 when no line of
    // the street has a segment.
    return aLine < 0 || aWhere.iDistance > KHouseMaxDistance ? EStreetLine::ETooFar : EStreetLine::EFound;
}

} // namespace

std::vector<std::vector<double>> HouseAnchors(const std::vector<THouseLine>& aLines,
                                              const std::vector<THouseNumberDesc>& aHouses) {
    std::vector<std::vector<double>> out(aLines.size());
    const auto linesOfName = LinesOfNames(aLines);
    for (const THouseNumberDesc& house : aHouses) {
        int32_t line = -1;
        TProjection where;
        if (NearestStreetLine(linesOfName, aLines, house, line, where) == EStreetLine::EFound)
            out[size_t(line)].push_back(where.iAlong);
    }
    for (std::vector<double>& along : out) std::sort(along.begin(), along.end());
    return out;
}

std::vector<TLineHouseRanges> AssignHouses(const std::vector<THouseLine>& aLines,
                                           const std::vector<THouseNumberDesc>& aHouses, bool aLists,
                                           THouseStats& aStats) {
    aStats = THouseStats();
    aStats.iHouses = int32_t(aHouses.size());
    const auto linesOfName = LinesOfNames(aLines);

    // The houses of each line and side, each text once.
    std::map<std::pair<int32_t, int32_t>, std::vector<THouseEntry>> sides;
    for (const THouseNumberDesc& house : aHouses) {
        THouseEntry entry;
        size_t start = 0, end = 0;
        // The number is tested before the street, so a house that fails both is counted only here.
        // An empty text is storable but fails for want of a digit.
        if (!IsStorable(house.iNumber) || !HouseNumberValue(house.iNumber, entry.iValue, start, end) ||
            entry.iValue > 999999) {
            ++aStats.iNoNumber;
            continue;
        }
        entry.iText = house.iNumber;
        // Leading zeros are text: "04" is 4 written with the pattern "0%".
        while (end - start > 1 && house.iNumber[start] == '0') ++start;
        // The digits without leading zeros become "%": "12a" gives "%a", "04a" gives "0%a", and a
        // bare "12" needs no pattern.
        if (start > 0 || end < house.iNumber.size())
            entry.iPattern = house.iNumber.substr(0, start) + "%" + house.iNumber.substr(end);
        int32_t bestLine = -1;
        TProjection best;
        const EStreetLine found = NearestStreetLine(linesOfName, aLines, house, bestLine, best);
        if (found != EStreetLine::EFound) {
            ++(found == EStreetLine::ENoStreet ? aStats.iNoStreet : aStats.iTooFar);
            continue;
        }
        entry.iAlong = best.iAlong;
        std::vector<THouseEntry>& list = sides[{bestLine, best.iSide}];
        // A repeated text keeps the position of its first house and only raises the count: "12" at
        // 10 m and again at 40 m is one entry at 10 m for two houses.
        auto same = std::find_if(list.begin(), list.end(), [&](const THouseEntry& e) { return e.iText == entry.iText; });
        if (same != list.end()) ++same->iHouses;
        else list.push_back(std::move(entry));
    }

    std::vector<TLineHouseRanges> out(aLines.size());
    // The map runs by line and then side, so a line receives its right range before its left and
    // never more than two.
    for (auto& [key, entries] : sides) {
        // Taken before entries are removed below, so that the houses lost can be worked out from
        // the difference.
        const int32_t count = HouseCount(entries);
        const bool plain = std::all_of(entries.begin(), entries.end(), [](const THouseEntry& e) { return e.iPattern.empty(); });
        // SortInOrder also leaves the entries in the order that CountedRange reads its ends from.
        if (plain && SortInOrder(entries)) {
            out[size_t(key.first)].push_back(CountedRange(entries, key.second));
        } else if (aLists) {
            std::stable_sort(entries.begin(), entries.end(),
                             [](const THouseEntry& x, const THouseEntry& y) { return x.iAlong < y.iAlong; });
            out[size_t(key.first)].push_back(ListRange(entries, key.second));
        } else {
            // Only counted ranges: the plain numbers, when they are in order.
            entries.erase(std::remove_if(entries.begin(), entries.end(), [](const THouseEntry& e) { return !e.iPattern.empty(); }),
                          entries.end());
            if (!entries.empty() && SortInOrder(entries)) {
                out[size_t(key.first)].push_back(CountedRange(entries, key.second));
            } else {
                // Emptying the list makes both sums below treat the whole side as dropped.
                entries.clear();
            }
            // With one house each at 2 and 4 and two at "4a", count is 4 and two remain, so two
            // are not carried and two are placed.
            aStats.iNotCarried += count - HouseCount(entries);
        }
        aStats.iPlaced += HouseCount(entries);
    }
    for (const TLineHouseRanges& ranges : out) aStats.iRanges += int32_t(ranges.size());
    return out;
}

} // namespace mapwriter
