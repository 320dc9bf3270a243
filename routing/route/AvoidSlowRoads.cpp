// The avoid list's answers from its slow-road data.
#include <algorithm>

#include "DataCore/Database/records/Lines.h"
#include "routing/Avoid.h"

// The four results are written just on a return of 1. A record whose kind is not 1 counts as none.
int32_t CAvoid::FindSlowSection(const CSlowRoadsData& aSlowRoads, int32_t aTo, int32_t aFrom, int32_t aStartLimit,
                                int32_t aEndLimit, uint16_t& aValue, uint8_t& aSpeed, uint16_t& aStart,
                                uint16_t& aEnd) {
    if (aTo == -1) return 0;
    TSlowRoadRecord record;
    bool found = false;
    // Without an end limit, a record covering the node applies first.
    if (aEndLimit < 0 || (aEndLimit & 0x8000)) {
        found = aSlowRoads.FindSlowest(uint32_t(aFrom), uint32_t(aFrom), record, -1, -1) && record.iKind == 1;
    }
    // Also taken when the first search gave a record of another kind; record is then overwritten.
    if (!found)
        found = aSlowRoads.FindSlowest(uint32_t(aTo), uint32_t(aFrom), record, aStartLimit, aEndLimit) &&
                record.iKind == 1;
    if (!found) return 0;
    aValue = record.iValue;
    aSpeed = record.iSpeed;
    aStart = record.iStart;
    aEnd = record.iEnd;
    return 1;
}

// 255 means no slow-road answer. Where the line cannot be found, the record's own speed is
// returned.
int32_t CAvoid::SlowRoadSpeed(int32_t aNodeA, int32_t aNodeB) const {
    if (aNodeA < 0 || aNodeB < 0) return 255;
    TSlowRoadRecord record;
    if (!iRouteSlowRoads.FindSlowest(uint32_t(aNodeB), uint32_t(aNodeA), record, -1, -1)) return 255;
    const int32_t v = record.iSpeed;
    // 0xFFFF at both ends means the whole line is slow, so nothing needs mixing. A speed of 0
    // leaves here too, before it could become a divisor.
    if ((record.iStart == 0xFFFF && record.iEnd == 0xFFFF) || v == 0) return v;
    MRoadGraph* graph = Graph();
    TNodeRec node;
    if (!graph || !graph->ReadNode(aNodeA, &node)) return v;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = graph->ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
    int32_t k = 0;
    while (k < count && lines[k].iTo != aNodeB) ++k;
    if (k >= count) return v;
    // The line's time: its normal part at the normal speed, the section at its own.
    const int32_t n = graph->GetLineSpeed(lines[k], nullptr, 1, -1);
    const int32_t length = lines[k].iLength;
    // iStart and iEnd are cut from the two ends, each capped so the rest cannot go negative: 1000
    // long with 200 and 300 leaves 500.
    int32_t slow = length;
    if (record.iStart != 0xFFFF) slow -= std::min<int32_t>(record.iStart, length);
    if (record.iEnd != 0xFFFF) slow -= std::min<int32_t>(record.iEnd, slow);
    if (length != 0 && slow != 0 && slow < length && n != 0 && n != v) {
        // With 500 of 1000 slow, normal speed 100 and slow speed 50, t is 5000 + 10000, and the
        // result is 1000000 / 15000 = 66. The factor 1000 keeps precision and cancels out.
        const int32_t t = (length - slow) * 1000 / n + slow * 1000 / v;
        if (t > 0) return length * 1000 / t;
    }
    return v;
}
