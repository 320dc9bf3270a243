/*
 * Stores slow sections in a growing array, answers look-ups by node pair, and decides which areas
 * are of interest. A set is filled with Add, then sorted once, and only then searched, since the
 * look-ups are binary searches. The flag variant also answers node queries from a bit set, which
 * needs no sorting. SlowLength works apart from the sets and turns a section's offsets into driven
 * metres.
 */
#include "routing/route/SlowRoads.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/geometry/MapDistance.h"

CSlowRoadsData::~CSlowRoadsData() { delete[] iRecords; }

// The array is kept for the next filling; only the count drops.
void CSlowRoadsData::Clear() { iCount = 0; }

// The record must not be an element of this same set, because growing frees the old array before
// the record is copied.
void CSlowRoadsData::Add(const TSlowRoadRecord& aRecord) {
    if (iCount == iCapacity) {
        TSlowRoadRecord* grown = new (std::nothrow) TSlowRoadRecord[iCapacity + KStep];
        if (!grown) return;  // nothing is added when memory runs out
        std::copy(iRecords, iRecords + iCount, grown);
        delete[] iRecords;
        iRecords = grown;
        iCapacity += KStep;
    }
    iRecords[iCount++] = aRecord;
}

int32_t CSlowRoadsData::Compare(const TSlowRoadRecord& aA, const TSlowRoadRecord& aB) {
    if (aA.iFrom != aB.iFrom) return aA.iFrom < aB.iFrom ? -1 : 1;
    if (aA.iTo != aB.iTo) return aA.iTo < aB.iTo ? -1 : 1;
    return 0;
}

void CSlowRoadsData::Sort() {
    // A stable sort keeps records of the same pair in the order they were added, which decides
    // ties in FindSlowest and the order in CopyRecords.
    std::stable_sort(iRecords, iRecords + iCount,
                     [](const TSlowRoadRecord& a, const TSlowRoadRecord& b) { return Compare(a, b) < 0; });
}

int32_t CSlowRoadsData::ContainsNode(uint32_t aNode) const {
    const TSlowRoadRecord* begin = iRecords;
    const TSlowRoadRecord* end = iRecords + iCount;
    const TSlowRoadRecord* it =
        std::lower_bound(begin, end, aNode, [](const TSlowRoadRecord& r, uint32_t n) { return r.iFrom < n; });
    return it != end && it->iFrom == aNode ? 1 : 0;
}

int32_t CSlowRoadsData::FindRange(uint32_t aFrom, uint32_t aTo, int32_t& aFirst, int32_t& aLast) const {
    TSlowRoadRecord key;
    key.iFrom = aFrom, key.iTo = aTo;
    const auto less = [](const TSlowRoadRecord& a, const TSlowRoadRecord& b) { return Compare(a, b) < 0; };
    const TSlowRoadRecord* lo = std::lower_bound(iRecords, iRecords + iCount, key, less);
    const TSlowRoadRecord* hi = std::upper_bound(iRecords, iRecords + iCount, key, less);
    if (lo == hi) return 0;
    aFirst = int32_t(lo - iRecords);
    // upper_bound points past the last match, so one is taken off: bounds 4 and 7 give records 4
    // to 6. The outputs stay untouched when nothing matches.
    aLast = int32_t(hi - iRecords) - 1;
    return 1;
}

int32_t CSlowRoadsData::CopyRecords(uint32_t aTo, uint32_t aFrom, TSlowRoadRecord* aOut, int32_t aMaximum) const {
    int32_t first = 0, last = -1, n = 0;
    if (!FindRange(aFrom, aTo, first, last)) return 0;
    for (int32_t k = first; k <= last && n < aMaximum; ++k) aOut[n++] = iRecords[k];
    return n;
}

int32_t CSlowRoadsData::FindSlowest(uint32_t aTo, uint32_t aFrom, TSlowRoadRecord& aOut, int32_t aStartLimit,
                                    int32_t aEndLimit) const {
    int32_t first = 0, last = -1;
    if (!FindRange(aFrom, aTo, first, last)) return 0;
    int32_t best = -1, bestSpeed = 0;
    for (int32_t k = first; k <= last; ++k) {
        const TSlowRoadRecord& r = iRecords[k];
        // Skips sections that begin at or beyond the start limit or finish at or before the end
        // limit. With an end limit of 200 metres, a section ending 250 before the line's end is
        // skipped and one ending at 150 stays. An open end counts as 0.
        if (aStartLimit >= 0 || aEndLimit >= 0) {
            const int32_t start = r.iStart == 0xFFFF ? 0 : r.iStart;
            const int32_t end = r.iEnd == 0xFFFF ? 0 : r.iEnd;
            if (aStartLimit >= 0 && start >= aStartLimit) continue;
            if (aEndLimit >= 0 && end >= aEndLimit) continue;
        }
        // An unknown speed ranks as 254, so a known lower speed wins; the record copied out still
        // holds 0.
        const int32_t speed = r.iSpeed == 0 ? 254 : r.iSpeed;
        if (best < 0 || speed < bestSpeed) best = k, bestSpeed = speed;
    }
    if (best < 0) return 0;
    aOut = iRecords[best];
    return 1;
}

void CSlowRoadsDataFlags::Clear() {
    CSlowRoadsData::Clear();
    std::fill(iFlags.begin(), iFlags.end(), 0);
}

void CSlowRoadsDataFlags::Add(const TSlowRoadRecord& aRecord) {
    const int32_t before = iCount;
    CSlowRoadsData::Add(aRecord);
    // When the base class could not store the record, its node must not be flagged either.
    if (iCount == before) return;
    if (iFlags.empty() && iMap) {
        try {
            // The bit set is created at the first Add, one bit per node rounded up to whole bytes:
            // 1000 nodes need 125. If memory runs out it stays empty and ContainsNode searches the
            // sorted records instead.
            iFlags.assign((iMap->NodeCount() + 7) / 8, 0);
        } catch (const std::bad_alloc&) {
            iFlags.clear();
        }
    }
    // Node 19 sets bit 3 of byte 2; nodes beyond the bit set are not flagged.
    if (aRecord.iFrom / 8 < iFlags.size()) iFlags[aRecord.iFrom / 8] |= uint8_t(1u << (aRecord.iFrom % 8));
}

int32_t CSlowRoadsDataFlags::ContainsNode(uint32_t aNode) const {
    if (iFlags.empty()) return CSlowRoadsData::ContainsNode(aNode);
    return aNode / 8 < iFlags.size() && (iFlags[aNode / 8] >> (aNode % 8) & 1) ? 1 : 0;
}

int32_t CSlowRoadFilterRoute::AcceptsArea(const TRect& aArea) const {
    return iRect.IsEmpty() || RectDistance(iRect, aArea) <= 0 ? 1 : 0;
}

int32_t CSlowRoadFilterETA::AcceptsAreaFrom(int32_t aFirst, const TRect& aArea) const {
    for (int32_t k = std::max(aFirst, 0); k < iCount; ++k)
        if (RectDistance(iRects[k], aArea) <= 0) return 1;
    return 0;
}

int32_t CSlowRoadFilterETA::AcceptsArea(const TRect& aArea) const {
    // Without areas everything is accepted here, whereas AcceptsAreaFrom then accepts nothing.
    if (iCount == 0) return 1;
    // The joint bounds rule out distant areas before each rectangle is tried.
    if (RectDistance(iBounds, aArea) > 0) return 0;
    return AcceptsAreaFrom(0, aArea);
}

void CSlowRoadFilterETA::SetAreas(int32_t aCount, const TRect* aRects) {
    if (aCount > iCapacity) {
        TRect* grown = new (std::nothrow) TRect[aCount];
        if (grown) {
            delete[] iRects;
            iRects = grown;
            iCapacity = aCount;
        }
    }
    // If the larger array could not be allocated, only as many rectangles as the old one holds are
    // kept.
    iCount = std::min(aCount, iCapacity);
    iBounds = TRect();
    for (int32_t k = 0; k < iCount; ++k) {
        iRects[k] = aRects[k];
        // The first rectangle is copied rather than united, so the default rectangle does not
        // influence the bounds.
        if (k == 0) iBounds = aRects[k];
        else iBounds.Union(aRects[k]);
    }
}

int32_t SlowLength(int32_t aLength, int32_t aStart, int32_t aEnd, int32_t aStartLimit, int32_t aEndLimit) {
    const auto larger = [](int32_t a, int32_t b) {
        // 0xFFFF means no offset and would win a plain maximum, so it gives way to the other
        // value, or to 0 when both are missing.
        if (a == 0xFFFF) return b == 0xFFFF ? 0 : b;
        if (b == 0xFFFF) return a;
        return std::max(a, b);
    };
    const int32_t s = std::min(larger(aStart, aStartLimit), aLength);
    const int32_t e = larger(aEnd, aEndLimit);
    // Capping the end offset at the length keeps the result from going negative. For 1000 metres
    // with start 200, end 300 and a start limit of 400, the section runs from 400 to 700 and 300
    // metres count.
    const int32_t remaining = aLength - std::min(aLength, e);
    return s < remaining ? std::min(remaining - s, aLength) : 0;
}
