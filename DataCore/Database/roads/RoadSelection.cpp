// Road selections: a tap on a selected line removes it with any short
// fragment left dangling; a tap on another line adds its street segment when
// it lies near the selection, and a short best-first search over the road
// graph closes the small gaps between the new and the old part.
#include "DataCore/Database/roads/RoadSelection.h"

#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/LineShape.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Collation.h"

namespace {

constexpr int32_t KStubLength = 30;          // metres: a dangling fragment shorter than this goes
constexpr int32_t KNearInEurope = 500;       // metres a new segment may lie from the selection
constexpr int32_t KNearElsewhere = 5000;
constexpr int32_t KGapBudget = 100;          // metres of road the gap search may bridge, plus connectors
constexpr int32_t KMaxGapRuns = 3;

int32_t NodeOf(TRoadID aRef) { return int32_t(aRef & 0x0FFFFFFFu); }

// Sorts a node list ascending and drops repeated numbers.
void SortUnique(CSimpleArray<int32_t>& aNodes) {
    if (aNodes.Count() > 1) std::qsort(aNodes.Items(), size_t(aNodes.Count()), sizeof(int32_t), CompareNodeIds);
    int32_t kept = 0;
    for (int32_t i = 0; i < aNodes.Count(); ++i)
        if (kept == 0 || aNodes[kept - 1] != aNodes[i]) aNodes[kept++] = aNodes[i];
    aNodes.DeleteRange(kept, aNodes.Count() - kept);
}

void RemoveEntry(CRoadNodes& aLines, CSimpleArray<int32_t>& aEnds, int32_t aIndex) {
    aLines.DeleteRange(aIndex, 1);
    if (aIndex < aEnds.Count()) aEnds.DeleteRange(aIndex, 1);
}

bool Touches(const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds, int32_t aIndex, int32_t aNode) {
    return NodeOf(aLines[aIndex]) == aNode || (aIndex < aEnds.Count() && aEnds[aIndex] == aNode);
}

} // namespace

int CompareNodeIds(const void* aA, const void* aB) {
    const uint32_t a = *static_cast<const uint32_t*>(aA), b = *static_cast<const uint32_t*>(aB);
    return a < b ? -1 : a > b ? 1 : 0;
}

int32_t FindRoadInList(const TRoadID* aRef, CData& aData, const CRoadNodes& aLines) {
    if (!aRef) return -1;
    const TRoadID reverse = aData.ReverseLineRef(aRef);
    for (int32_t i = 0; i < aLines.Count(); ++i)
        if (aLines[i] == *aRef || (reverse != KNoRoad && aLines[i] == reverse)) return i;
    return -1;
}

int32_t FindLineInList(int32_t aA, CData& aData, int32_t aB, const CRoadNodes& aLines) {
    const TRoadID ab = aData.MakeLineRef(aA, aB), ba = aData.MakeLineRef(aB, aA);
    for (int32_t i = 0; i < aLines.Count(); ++i)
        if ((ab != KNoRoad && aLines[i] == ab) || (ba != KNoRoad && aLines[i] == ba)) return i;
    return -1;
}

int32_t FindRoadTouchingNodes(const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds, int32_t aA, int32_t aB) {
    for (int32_t i = 0; i < aLines.Count(); ++i)
        if (Touches(aLines, aEnds, i, aA) || Touches(aLines, aEnds, i, aB)) return i;
    return -1;
}

int32_t CData::GetRoadListEndNodes(const CRoadNodes& aLines, CSimpleArray<int32_t>& aOut) {
    for (const TRoadID ref : aLines) {
        const int32_t far = GetRoadEndNode(&ref);
        if (far < 0) return 0;
        aOut.Append(far);
    }
    return 1;
}

int32_t CData::GetRoadListNodes(CSimpleArray<int32_t>& aOut, const CRoadNodes& aLines) {
    for (const TRoadID ref : aLines) {
        if (ref == KNoRoad) continue;
        aOut.Append(NodeOf(ref));
        if ((ref >> 28) == 15) continue;
        const int32_t far = GetRoadEndNode(&ref);
        if (far < 0) return 0;
        aOut.Append(far);
    }
    SortUnique(aOut);
    return 1;
}

int32_t CData::AddNeighbourNodes(CSimpleArray<int32_t>& aNodes) {
    const int32_t count = aNodes.Count();
    for (int32_t k = 0; k < count; ++k) {
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, aNodes[k], node, lines);
        if (n < 0) return 0;
        for (int32_t i = 0; i < n; ++i)
            if (!IsClosedLine(lines[i])) aNodes.Append(lines[i].iTo);
    }
    SortUnique(aNodes);
    return 1;
}

int32_t CData::RoadListHasOtherName(const Tdes& aText, const CRoadNodes& aLines) {
    for (const TRoadID ref : aLines) {
        if (ref == KNoRoad || (ref >> 28) == 15) continue;
        TLineRec line;
        if (ReadLineByRef(&ref, &line, ELineReadPlain) < 0) return 1;
        const int32_t id = GetLineNameId(line);
        if (id < 0) return 1;
        Tbuf<256> name;
        if (GetStreetName(id, name, ENameStyleStreet, nullptr) != 0 || CompareCodePoints(name, aText) != 0) return 1;
    }
    return 0;
}

int32_t CData::DistanceToSelection(const TLineRec& aLine, const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds) {
    if (aLines.Count() == 0) return -1;
    TNodeRec a, b;
    if (!ReadNode(aLine.iFrom, &a) || !ReadNode(aLine.iTo, &b)) return KErrMapRead;
    int32_t best = INT32_MAX, second = INT32_MAX, bestAt = -1, secondAt = -1;
    for (int32_t i = 0; i < aLines.Count() && i < aEnds.Count(); ++i) {
        TNodeRec c, d;
        if (!ReadNode(NodeOf(aLines[i]), &c) || !ReadNode(aEnds[i], &d)) continue;
        const int32_t dist = std::min({MapDistance(a.iX, a.iY, c.iX, c.iY), MapDistance(a.iX, a.iY, d.iX, d.iY),
                                       MapDistance(b.iX, b.iY, c.iX, c.iY), MapDistance(b.iX, b.iY, d.iX, d.iY)});
        if (dist < best) {
            second = best;
            secondAt = bestAt;
            best = dist;
            bestAt = i;
        } else if (dist < second) {
            second = dist;
            secondAt = i;
        }
    }
    if (bestAt < 0) return -1;
    int32_t result = best;
    TLineShape candidate(*this);
    if (!candidate.Read(a, b)) return result;
    for (const int32_t at : {bestAt, secondAt}) {
        if (at < 0) continue;
        TNodeRec c, d;
        if (!ReadNode(NodeOf(aLines[at]), &c) || !ReadNode(aEnds[at], &d)) continue;
        TLineShape selected(*this);
        if (!selected.Read(c, d)) continue;
        for (int32_t p = 0; p < selected.iCount; ++p)
            result = std::min(result, DistanceToPolyline(candidate.iPoints, candidate.iCount, selected.iPoints[p], nullptr));
    }
    return result;
}

int32_t CData::ContinuesSelectedStreet(TLineRec& aLine, const CRoadNodes& aLines, const CSimpleArray<int32_t>& aEnds,
                                       CRoadNodes* aContinued) {
    TNodeRec from;
    if (!ReadNode(aLine.iFrom, &from)) return 0;
    const int32_t index = FindLineIndexAtNode(aLine.iFrom, aLine.iTo);
    TLineHouseNumbers mine;
    if (index < 0 || ReadLineHouseNumbers(from, index, mine) <= 0) return 0;
    const int32_t name = GetLineNameId(aLine);
    int32_t result = 0;
    for (int32_t i = 0; i < aLines.Count() && i < aEnds.Count(); ++i) {
        TLineRec selected;
        if (ReadLineByRef(&aLines[i], &selected, ELineReadPlain) < 0 || GetLineNameId(selected) == name) continue;
        TNodeRec node;
        TLineHouseNumbers theirs;
        if (!ReadNode(NodeOf(aLines[i]), &node) || ReadLineHouseNumbers(node, int32_t(aLines[i] >> 28), theirs) <= 0)
            continue;
        if (!LinesShareHouseNumber(mine, theirs)) continue;
        result = 1;
        if (!aContinued) return 1;
        aContinued->Append(aLines[i]);
    }
    return result;
}

int32_t CData::SumConnectedSelectedLength(const TLineRec& aLine, const CRoadNodes& aLines,
                                          const CSimpleArray<int32_t>& aEnds, CSimpleArray<int32_t>& aChosen,
                                          int32_t aBudget) {
    // Depth first over shared end nodes; the stack holds nodes to look from.
    CSimpleArray<int32_t> stack(16);
    stack.Append(aLine.iFrom);
    stack.Append(aLine.iTo);
    int32_t sum = 0;
    while (stack.Count() > 0 && sum < aBudget) {
        const int32_t node = stack[stack.Count() - 1];
        stack.DeleteRange(stack.Count() - 1, 1);
        for (int32_t i = 0; i < aLines.Count() && i < aEnds.Count() && sum < aBudget; ++i) {
            if (!Touches(aLines, aEnds, i, node)) continue;
            int32_t at = 0;
            while (at < aChosen.Count() && aChosen[at] < i) ++at;
            if (at < aChosen.Count() && aChosen[at] == i) continue;
            aChosen.InsertAt(at, i);
            TLineRec line;
            if (ReadLineByRef(&aLines[i], &line, ELineReadPlain) >= 0) sum += line.iLength;
            stack.Append(NodeOf(aLines[i]) == node ? aEnds[i] : NodeOf(aLines[i]));
        }
    }
    return sum;
}

int32_t CData::PruneShortSelectionStubs(CRoadNodes& aLines, CSimpleArray<int32_t>& aEnds, int32_t aNode) {
    int32_t removed = 0;
    for (int32_t i = 0; i < aLines.Count() && i < aEnds.Count(); ++i) {
        if (!Touches(aLines, aEnds, i, aNode)) continue;
        TLineRec line;
        if (ReadLineByRef(&aLines[i], &line, ELineReadPlain) < 0 || line.iLength >= KStubLength) continue;
        CSimpleArray<int32_t> chosen(16);
        chosen.Append(i);
        const int32_t sum = SumConnectedSelectedLength(line, aLines, aEnds, chosen, KStubLength - line.iLength);
        if (line.iLength + sum >= KStubLength) continue;
        for (int32_t k = chosen.Count() - 1; k >= 0; --k) RemoveEntry(aLines, aEnds, chosen[k]);
        removed += chosen.Count();
        i = -1;  // the list changed: look again from its start
    }
    return removed;
}

int32_t CData::FillSelectionGaps(CRoadNodes& aLines, CSimpleArray<int32_t>& aEnds, int32_t aNewCount) {
    const int32_t count = std::min(aLines.Count(), aEnds.Count());
    if (aNewCount <= 0 || aNewCount > count) return 0;
    const int32_t older = count - aNewCount;
    CSimpleArray<TSearchNode> open(64), closed(64);
    bool namedOnlyUnnamed = false;
    for (int32_t k = older; k < count; ++k) {
        TLineRec line;
        if (ReadLineByRef(&aLines[k], &line, ELineReadPlain) < 0) return 0;
        const int32_t ref = NodeOf(aLines[k]);
        TSearchNode atFar{aEnds[k], ref, 0, KGapBudget, -1, line.iSector};
        TSearchNode atRef{ref, aEnds[k], 0, KGapBudget, -1, (line.iSector + 4) & 7};
        open.Append(atFar);
        open.Append(atRef);
        namedOnlyUnnamed = GetLineNameId(line) < 0;
    }
    auto isOlderEnd = [&](int32_t aNode) {
        for (int32_t i = 0; i < older; ++i)
            if (Touches(aLines, aEnds, i, aNode)) return true;
        return false;
    };
    int32_t added = 0;
    while (open.Count() > 0) {
        const TSearchNode entry = open[open.Count() - 1];
        open.DeleteRange(open.Count() - 1, 1);
        if (entry.iParent >= 0 && isOlderEnd(entry.iNode)) {
            // The gap is closed: the lines back to the start.
            for (TSearchNode e = entry; e.iParent >= 0; e = closed[e.iParent]) {
                if (FindLineInList(e.iNode, *this, e.iPrevious, aLines) >= 0) continue;
                const TRoadID ref = MakeLineRef(e.iNode, e.iPrevious);
                if (ref == KNoRoad || aLines.Append(ref) != 0) continue;
                if (aEnds.Append(e.iPrevious) != 0) {
                    aLines.DeleteRange(aLines.Count() - 1, 1);
                    continue;
                }
                ++added;
            }
            continue;
        }
        if (closed.Append(entry) != 0) continue;
        const int32_t parent = closed.Count() - 1;
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, entry.iNode, node, lines);
        if (n < 0) continue;
        int32_t arrival = -1;
        for (int32_t i = 0; i < n; ++i)
            if (lines[i].iTo == entry.iPrevious) arrival = (lines[i].iSector + 4) & 7;
        for (int32_t i = 0; i < n; ++i) {
            TLineRec& line = lines[i];
            if (!IsDrivableLine(line) || line.iTo == entry.iPrevious) continue;
            const int32_t turn = (int32_t(line.iSector) - arrival + 8) & 7;
            if (arrival >= 0 && turn != 0 && turn != 1 && turn != 7) continue;
            const int32_t connector = IsConnectorLine(line, 1);
            const int32_t budget = entry.iBudget + (connector > 0 ? line.iLength : 0);
            const uint32_t length = entry.iLength + line.iLength;
            if (int64_t(length) > budget) continue;
            bool known = false;
            for (const TSearchNode& c : closed) known |= c.iNode == line.iTo;
            if (known) continue;
            if (namedOnlyUnnamed && GetLineNameId(line) >= 0) continue;
            if (FindLineInList(entry.iNode, *this, line.iTo, aLines) >= 0) continue;
            const TSearchNode next{line.iTo, entry.iNode, length, budget, parent, line.iSector};
            // Sorted by descending length; a new entry goes before those of equal length.
            int32_t lo = 0, hi = open.Count();
            while (lo < hi) {
                const int32_t mid = (lo + hi) / 2;
                if (open[mid].iLength > length) lo = mid + 1;
                else hi = mid;
            }
            open.InsertAt(lo, next);
        }
    }
    return added;
}

int32_t CData::ToggleSelectedRoad(CRoadNodes& aLines, CSimpleArray<int32_t>& aEnds, TLineRec& aTapped, int32_t* aChange,
                                  CRoadNodes* aContinued, int32_t aSameNameOnly) {
    int32_t change = 0;
    const int32_t found = FindLineInList(aTapped.iFrom, *this, aTapped.iTo, aLines);
    if (found >= 0) {
        RemoveEntry(aLines, aEnds, found);
        change = -1;
        change -= PruneShortSelectionStubs(aLines, aEnds, aTapped.iFrom);
        change -= PruneShortSelectionStubs(aLines, aEnds, aTapped.iTo);
        if (aChange) *aChange = change;
        return 0;
    }
    if (aChange) *aChange = 0;
    CRoadNodes segment;
    // The flag goes to the walk as it is: 0 keeps to the street's name.
    if (WalkStreetSegment(aTapped.iFrom, aTapped.iTo, segment, nullptr, aSameNameOnly) != 0) return KErrMapRead;
    int32_t result = 0;
    bool near = false;
    const int32_t limit = IsEuropeMap() ? KNearInEurope : KNearElsewhere;
    CSimpleArray<TLineRec> kept(16);
    for (const TRoadID ref : segment) {
        if (ref == KNoRoad || FindRoadInList(&ref, *this, aLines) >= 0) continue;
        TLineRec line;
        if (ReadLineByRef(&ref, &line, ELineReadPlain) < 0) continue;
        if (ContinuesSelectedStreet(line, aLines, aEnds, aContinued)) result = -1;
        if (!near) {
            // Signed: an empty selection's -1 is near.
            const int32_t distance = DistanceToSelection(line, aLines, aEnds);
            near = distance != KErrMapRead && distance <= limit;
        }
        kept.Append(line);
    }
    if (!near) return -2;
    int32_t added = 0;
    for (const TLineRec& line : kept) {
        const int32_t high = std::max(line.iFrom, line.iTo), low = std::min(line.iFrom, line.iTo);
        const TRoadID ref = MakeLineRef(high, low);
        if (ref == KNoRoad || aLines.Append(ref) != 0) continue;
        if (aEnds.Append(low) != 0) {
            aLines.DeleteRange(aLines.Count() - 1, 1);
            continue;
        }
        ++added;
    }
    change = added;
    for (int32_t run = 0, fresh = added; run < KMaxGapRuns && fresh > 0; ++run) {
        fresh = FillSelectionGaps(aLines, aEnds, fresh);
        change += fresh;
    }
    if (aChange) *aChange = change;
    return result;
}
