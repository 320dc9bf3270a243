/*
 * Turns the map's flag word into the search's by copying the bits both share and testing the
 * others one by one. The overload for a line record fetches that word from the map first. The two
 * readers below work on line records: one finds the name between two nodes, the other copies out
 * the turn words.
 */
#include "routing/search/LineFlags.h"

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "routing/search/TravelTime.h"

namespace {
constexpr uint32_t KMapToll = 0x04;
constexpr uint32_t KMapCarPool = 0x400;
constexpr uint32_t KMapJunctionLink = 0x200;
// Bits that mean the same in both words.
constexpr uint32_t KSameBits = KLineSecondColumn | KLineNoTowardsFrom | KLineNoAwayFrom | KMapJunctionLink |
                               KMapCarPool | KLinePatchChecked;
// The mask copies these bits unchanged, so the build has to stop if either word moves one of them.
static_assert(KLineNoTowardsFrom == KSearchLineNoBackward && KLineNoAwayFrom == KSearchLineNoForward);
static_assert(KMapJunctionLink == KSearchLineJunctionLink && KMapCarPool == KSearchLineCarPool);
}  // namespace

uint32_t SearchLineFlags(uint32_t aMapFlags) {
    uint32_t flags = aMapFlags & KSameBits;
    // Tests read aMapFlags and never the word being built, so a bit just set for the search can't
    // be mistaken for a map bit.
    if (aMapFlags & KMapToll) flags |= KSearchLineToll;
    if (aMapFlags & KLineUnpaved) flags |= KSearchLineUnpaved;
    if (aMapFlags & KLineAccessOnly) flags |= KSearchLineAccessOnly;
    // Setting both bits overrides whatever one-way state was copied above.
    if (aMapFlags & KLineClosedOld) flags |= KSearchLineNoBackward | KSearchLineNoForward;
    return flags;
}

uint32_t SearchLineFlags(MRoadGraph& aMap, TLineRec& aLine) { return SearchLineFlags(aMap.GetLineFlags(aLine)); }

uint32_t LineNameBetween(MRoadGraph& aMap, int32_t aA, int32_t aB) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!aMap.ReadNode(aA > aB ? aA : aB, &rec)) return 0xFFFFFFFFu;
    const int32_t count = aMap.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    const int32_t other = aA > aB ? aB : aA;
    // A negative count from a failed read skips the loop and ends in the same "none" answer.
    for (int32_t k = 0; k < count; ++k)
        if (lines[k].iTo == other) return lines[k].iNameId;
    return 0xFFFFFFFFu;
}

int32_t LineRestrictionWords(const TLineRec& aLine, int32_t* aOut, int32_t aCapacity) {
    if (!aLine.iData || !(aLine.iFlags & KLineHasTurnCodes)) return 0;
    // Words beyond aCapacity are left out, and the returned number is that of the words copied.
    const int32_t count = aLine.iCount < aCapacity ? aLine.iCount : aCapacity;
    for (int32_t w = 0; w < count; ++w) aOut[w] = static_cast<int32_t>(static_cast<const uint32_t*>(aLine.iData)[w]);
    return count;
}
