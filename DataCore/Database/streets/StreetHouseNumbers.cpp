// House numbers over a whole street: the numbers of a street that match a
// typed text, in order of text, value and distance from the city centre; and
// the numbers of a street just below and just above a location's number.
#include <algorithm>
#include <climits>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "foundation/active/Errors.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Collation.h"

namespace {

constexpr int32_t KByOwnPoint = 4;  // FindStreetHouseNumbers: order by distance from the location's point

bool SortRoads(TRoadID aA, TRoadID aB) {
    const uint32_t nodeA = aA & 0x0FFFFFFFu, nodeB = aB & 0x0FFFFFFFu;
    return nodeA != nodeB ? nodeA < nodeB : (aA >> 28) < (aB >> 28);
}

// A number of the street with the key it is ordered by: its value, then its text.
struct TKeyed {
    bool iHave = false;
    int32_t iValue = 0;
    THouseNumber iNumber;
};

// -1, 0, 1: (aValue, aText) against the kept number.
int32_t CompareKey(int32_t aValue, const Tdes& aText, const TKeyed& aKept) {
    if (aValue != aKept.iValue) return aValue < aKept.iValue ? -1 : 1;
    const int32_t c = CompareFolded(aText, aKept.iNumber.iText);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Offers the number at aIndex of a range as the one below or above (v, text).
void Offer(const THouseNumberRange& aRange, const TLineHouseNumbers& aLine, int32_t aIndex, int32_t aValue,
           const Tdes& aText, TKeyed& aBelow, TKeyed& aAbove) {
    int32_t value = 0;
    const Tdes* pattern = nullptr;
    if (!aRange.NumberAt(aIndex, value, pattern)) return;
    THouseNumber number;
    if (!aRange.GetNumberText(aIndex, number)) return;
    const int32_t c = value != aValue ? (value < aValue ? -1 : 1) : CompareFolded(number.iText, aText);
    if (c == 0) return;
    TKeyed& kept = c < 0 ? aBelow : aAbove;
    // Below: the largest under the number; above: the smallest over it.
    if (kept.iHave) {
        const int32_t order = CompareKey(value, number.iText, kept);
        if ((c < 0 && order <= 0) || (c > 0 && order >= 0)) return;
    }
    aRange.PlaceNumber(aLine, number, aIndex);
    number.iMatch = 3;
    kept.iHave = true;
    kept.iValue = value;
    kept.iNumber = number;
}

// The numbers of one range next to (v, text): for a counted range by
// arithmetic, else each of its numbers.
void OfferNeighbours(const THouseNumberRange& aRange, const TLineHouseNumbers& aLine, int32_t aValue,
                     const Tdes& aText, TKeyed& aBelow, TKeyed& aAbove) {
    const int32_t count = aRange.Count();
    if (count <= 0) return;
    if (aRange.iKind != 0) {
        for (int32_t i = 0; i < count; ++i) Offer(aRange, aLine, i, aValue, aText, aBelow, aAbove);
        return;
    }
    const int64_t step = aRange.iParity == 0 || aRange.iParity == 1 ? 2 : 1;
    const int64_t first = aRange.iFirst;
    const int64_t low = std::min<int64_t>(aRange.iFirst, aRange.iLast);
    const int64_t high = std::max<int64_t>(aRange.iFirst, aRange.iLast);
    auto indexOf = [&](int64_t aNumber) { return int32_t((aNumber > first ? aNumber - first : first - aNumber) / step); };
    auto aligned = [&](int64_t aNumber) { return ((aNumber - first) % step + step) % step == 0; };
    // The numbers just under, at and just over the value.
    int64_t under = std::min<int64_t>(int64_t(aValue) - 1, high);
    if (!aligned(under)) --under;
    if (under >= low) Offer(aRange, aLine, indexOf(under), aValue, aText, aBelow, aAbove);
    if (aValue >= low && aValue <= high && aligned(aValue))
        Offer(aRange, aLine, indexOf(aValue), aValue, aText, aBelow, aAbove);
    int64_t over = std::max<int64_t>(int64_t(aValue) + 1, low);
    if (!aligned(over)) ++over;
    if (over <= high) Offer(aRange, aLine, indexOf(over), aValue, aText, aBelow, aAbove);
}

// Collects the street of aStreet's line with aFlags and hands the ranges of
// each of its lines, in order of node and index, to aVisit, which answers 0
// to go on or an error, which ends the walk. 0, -4 or -9000.
template <class TVisit>
int32_t VisitStreetRanges(CData& aData, const TLocation& aStreet, int32_t aFlags, TVisit&& aVisit) {
    CRoadNodes roads;
    TLineRec line = aStreet.iLine;
    const int32_t collected = aData.CollectStreet(line, &aStreet.iName, &roads, nullptr, aFlags);
    if (collected == KErrNoMemory) return KErrNoMemory;
    if (collected < 0) return KErrGeneral;
    std::sort(roads.begin(), roads.end(), SortRoads);
    for (int32_t r = 0; r < roads.Count(); ++r) {
        const int32_t index = int32_t(roads[r] >> 28);
        if (index >= 15) continue;
        TNodeRec node;
        if (!aData.ReadNode(int32_t(roads[r] & 0x0FFFFFFFu), &node)) return KErrGeneral;
        TLineHouseNumbers ranges;
        const int32_t count = aData.ReadLineHouseNumbers(node, index, ranges);
        if (count == KErrNoMemory) return KErrNoMemory;
        if (count < 0) return KErrGeneral;
        if (count == 0) continue;
        const int32_t next = aVisit(ranges);
        if (next != 0) return next;
    }
    return 0;
}

} // namespace

int32_t CData::FindStreetHouseNumbers(const TLocation& aStreet, const Tdes& aNumber, CSimpleArray<THouseNumber>& aOut,
                                      int32_t aFlags) {
    aOut.Reset();
    if (aNumber.Length() == 0) return 0;
    if (aStreet.iKind != ELocationStreet) IsDebugSettingSet("IgnoreAsserts", "Location");
    int32_t state = 0;
    const int32_t walked = VisitStreetRanges(*this, aStreet, KWalkLineMode, [&](const TLineHouseNumbers& aRanges) {
        return MatchLineHouseNumbers(aOut, aRanges, aNumber, state) < 0 ? KErrNoMemory : 0;
    });
    if (walked < 0) return walked;
    if (aOut.Count() > 1) {
        // The reference point: the centre of the location's city, else its own point.
        TPoint reference = aStreet.iPoint;
        int32_t record[ECityWords];
        if (!(aFlags & KByOwnPoint) && aStreet.iCityId >= 0 && iPlaceFinder &&
            iCityTable.ReadCity(aStreet.iCityId, record) == 0) {
            Tbuf<256> city;
            int32_t node = -1;
            TNodeRec centre;
            if (GetStreetName(record[ECityName], city, ENameStyleUpper, nullptr) == 0 &&
                iPlaceFinder->FindPlace(*this, city, -1, record[ECitySection], aStreet.iCityId, &node) == 1 &&
                ReadNode(node, &centre))
                reference = TPoint(centre.iX, centre.iY);
        }
        std::stable_sort(aOut.begin(), aOut.end(), [&](const THouseNumber& aA, const THouseNumber& aB) {
            const int32_t text = CompareFolded(aA.iText, aB.iText);
            if (text != 0) return text < 0;
            const int32_t a = aA.ParseNumber(), b = aB.ParseNumber();
            if (a != b) return a < b;
            return MapDistance(aA.iPosition, reference) < MapDistance(aB.iPosition, reference);
        });
    }
    return aOut.Count();
}

int32_t CData::FindHouseNumberOnStreet(const TLocation& aLocation, THouseNumber& aBelow, THouseNumber& aAbove,
                                       int32_t aAllConnected) {
    const int32_t kind = aLocation.iKind;
    if (kind < ELocationStreet || kind > ELocationOnLineByAddress) return 0;
    const Tdes& text = aLocation.iHouseNumber.iText;
    const int32_t value = aLocation.iHouseNumber.ParseNumber();
    if (value < 0) return 0;
    TKeyed below, above, exact;
    int32_t exactDistance = 0;
    const int32_t walked = VisitStreetRanges(
        *this, aLocation, aAllConnected ? KWalkLineMode | KWalkMatchNames : KWalkLineMode,
        [&](const TLineHouseNumbers& aRanges) {
            for (int32_t k = 0; k < aRanges.RangeCount(); ++k) {
                const THouseNumberRange& range = aRanges.Range(k);
                int32_t at = -1;
                if (range.Match(value, text, &at) == 3) {
                    // A number the street holds more than once: the one
                    // nearest the location.
                    THouseNumber number;
                    range.GetNumberText(at, number);
                    range.PlaceNumber(aRanges, number, at);
                    number.iMatch = 3;
                    const int32_t distance = MapDistance(number.iPosition, aLocation.iPoint);
                    if (!exact.iHave || distance < exactDistance) {
                        exact.iHave = true;
                        exact.iNumber = number;
                        exactDistance = distance;
                    }
                } else if (!exact.iHave) {
                    OfferNeighbours(range, aRanges, value, text, below, above);
                }
            }
            return 0;
        });
    if (walked < 0) return walked;
    if (exact.iHave) {
        aBelow = aAbove = exact.iNumber;
        return 2;
    }
    if (!below.iHave || !above.iHave) return 0;
    aBelow = below.iNumber;
    aAbove = above.iNumber;
    return 1;
}
