// Road lists of map corrections in canonical shape: lines ordered into
// connected chains, the chain started at a sensible line, the list split into
// street segments, its shape joined into one polyline, and, for a speed
// limit, the nearby parallel link roads that the limit also concerns.
#include "DataCore/Database/roads/RoadLists.h"

#include <algorithm>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/LineShape.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// Works on lists of road references, each a start node with a line index, in which KNoRoad
// separates runs and index 15 stands for a node alone. Ordering and splitting turn references into
// records of two end nodes, sort these by position, and write references back, so the result does
// not hang on the direction in which a line was listed. The two searches, for ways between nodes
// and for parallel link roads, walk the node graph from a stack or a sorted list of open nodes.
// Functions that rewrite their list do so after their map reads, so a read failure leaves it as it
// was.
constexpr int32_t KMaxWayNodes = 16;
// Limits on the search for ways between two nodes; what goes beyond them is dropped without an
// error.
constexpr int32_t KMaxPendingWays = 16;
constexpr int32_t KMaxWaysFound = 8;
constexpr int32_t KParallelDistance = 100;  // metres from the road's polyline
constexpr int32_t KLinkForm = 5;

int32_t NodeOf(TRoadID aRef) { return int32_t(aRef & 0x0FFFFFFFu); }
bool IsNodeOnly(TRoadID aRef) { return (aRef >> 28) == 15; }
bool IsSingleNode(const TNodeLineRec& aRec) { return aRec.iSecond.iId == -1; }

template <class T> int32_t Order(T aA, T aB) { return aA < aB ? -1 : aA > aB ? 1 : 0; }

// The line between two nodes, the one at the smaller position first.
TNodeLineRec LineRec(const TNodeRec& aA, const TNodeRec& aB) {
    // Gives a line the same record from either end: with A at x 300 and B at x 100, both
    // directions become B, A. Dropping duplicates relies on this.
    const bool swap = aB.iX < aA.iX || (aB.iX == aA.iX && aB.iY < aA.iY);
    return swap ? TNodeLineRec{aB, aA} : TNodeLineRec{aA, aB};
}

// The missing second node gets id -1 and a fixed position, so that comparing such records never
// depends on unset values.
TNodeLineRec NodeOnlyRec(const TNodeRec& aNode) {
    TNodeLineRec rec{aNode, TNodeRec()};
    rec.iSecond.iId = -1;
    rec.iSecond.iX = rec.iSecond.iY = 0;
    return rec;
}

bool Less(const TNodeLineRec& aA, const TNodeLineRec& aB) { return CompareNodeLineRecs(aA, aB) < 0; }

} // namespace

// Position decides first and ids settle ties between nodes at the same place. The ids are compared
// unsigned, so the -1 of a missing node sorts last among them.
int32_t CompareNodeLineRecs(const TNodeLineRec& aA, const TNodeLineRec& aB) {
    if (int32_t c = Order(aA.iFirst.iX, aB.iFirst.iX)) return c;
    if (int32_t c = Order(aA.iFirst.iY, aB.iFirst.iY)) return c;
    if (int32_t c = Order(aA.iSecond.iX, aB.iSecond.iX)) return c;
    if (int32_t c = Order(aA.iSecond.iY, aB.iSecond.iY)) return c;
    if (int32_t c = Order(uint32_t(aA.iFirst.iId), uint32_t(aB.iFirst.iId))) return c;
    return Order(uint32_t(aA.iSecond.iId), uint32_t(aB.iSecond.iId));
}

// Drops separators and duplicates, then joins lines into chains by their common nodes. A line may
// come out listed from its other end, because every line in a chain has to start where the one
// before it ended.
int32_t CData::OrderRoadList(CRoadNodes& aList, int32_t aSkipNodeEntries) {
    std::vector<TNodeLineRec> work;
    for (const TRoadID ref : aList) {
        if (ref == KNoRoad) continue;
        TNodeRec a;
        if (!ReadNode(NodeOf(ref), &a)) return KErrMapRead;
        if (IsNodeOnly(ref)) {
            if (!aSkipNodeEntries) work.push_back(NodeOnlyRec(a));
            continue;
        }
        TNodeRec b;
        if (!ReadRoadEndNode(&b, &ref)) return KErrMapRead;
        work.push_back(LineRec(a, b));
    }
    // Sorting brings the records of a line listed twice, or once from each end, next to each
    // other, which std::unique needs to drop one.
    std::stable_sort(work.begin(), work.end(), Less);
    work.erase(std::unique(work.begin(), work.end(),
                           [](const TNodeLineRec& aA, const TNodeLineRec& aB) {
                               return aA.iFirst.iId == aB.iFirst.iId && aA.iSecond.iId == aB.iSecond.iId;
                           }),
               work.end());

    std::vector<TNodeLineRec> out;
    while (!work.empty()) {
        const TNodeLineRec seed = work.front();
        std::vector<TNodeLineRec> chain{seed};
        if (!IsSingleNode(seed)) {
            // The chain grows at its front first, then at its back, until no remaining line
            // touches that end.
            for (int32_t direction = 0; direction < 2; ++direction) {
                const bool backwards = direction == 0;
                for (;;) {
                    const int32_t end = backwards ? chain.front().iFirst.iId : chain.back().iSecond.iId;
                    int32_t best = -1;
                    // Entry 0 is the seed, already in the chain but left in the work list until
                    // the chain is complete, so the search starts at 1.
                    for (size_t i = 1; i < work.size(); ++i) {
                        const TNodeLineRec& r = work[i];
                        if (IsSingleNode(r) || (r.iFirst.iId != end && r.iSecond.iId != end)) continue;
                        // Where several lines meet the end, the one with the lowest node ids is
                        // taken, so a fork is resolved the same way whatever the order of the
                        // input.
                        if (best < 0 || uint32_t(r.iFirst.iId) < uint32_t(work[size_t(best)].iFirst.iId) ||
                            (r.iFirst.iId == work[size_t(best)].iFirst.iId &&
                             uint32_t(r.iSecond.iId) < uint32_t(work[size_t(best)].iSecond.iId)))
                            best = int32_t(i);
                    }
                    if (best < 0) break;
                    TNodeLineRec next = work[size_t(best)];
                    work.erase(work.begin() + best);
                    // Turned so that it joins the chain at the end reached.
                    if (backwards ? next.iSecond.iId != end : next.iFirst.iId != end) std::swap(next.iFirst, next.iSecond);
                    if (backwards) chain.insert(chain.begin(), next);
                    else chain.push_back(next);
                }
            }
        }
        work.erase(work.begin());
        out.insert(out.end(), chain.begin(), chain.end());
    }

    CRoadNodes rewritten;
    for (const TNodeLineRec& r : out) {
        if (IsSingleNode(r)) {
            if (rewritten.Append(MakeRoadID(r.iFirst.iId, 15)) != 0) return KErrNoMemory;
            continue;
        }
        // A line index counts among the lines of its start node, so a turned line needs a new one,
        // and the original reference cannot be reused.
        const int32_t index = FindLineIndexAtNode(r.iFirst.iId, r.iSecond.iId);
        if (index == KErrMapRead) return KErrMapRead;
        if (rewritten.Append(index >= 0 ? MakeRoadID(r.iFirst.iId, index) : KNoRoad) != 0) return KErrNoMemory;
    }
    aList.Reset();
    return aList.AppendArray(rewritten.Items(), rewritten.Count()) == 0 ? 0 : KErrNoMemory;
}

// Keeps the cyclic order and changes only which entry comes first. A node-only entry is refused,
// and a list of nothing but separators is left unchanged.
int32_t CData::RotateRoadListStart(CRoadNodes& aList) {
    TRect rect = EmptyExtent();
    for (const TRoadID ref : aList) {
        if (ref == KNoRoad) continue;
        if (IsNodeOnly(ref)) return KErrMapRead;
        TNodeRec node;
        if (!ReadNode(NodeOf(ref), &node)) return KErrMapRead;
        ExtendRect(rect, node.iX, node.iY);
    }
    if (rect.left > rect.right) return 0;
    // The sums are made in 64 bits, because two large coordinates can exceed 32 bits before they
    // are halved.
    const TPoint centre(int32_t((int64_t(rect.left) + rect.right) / 2), int32_t((int64_t(rect.top) + rect.bottom) / 2));
    int32_t best = -1, bestRank = -1, bestDistance = INT32_MAX;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        const TRoadID ref = aList[i];
        if (ref == KNoRoad) continue;
        TLineRec line;
        if (ReadLineByRef(&ref, &line, ELineReadPlain) < 0) return KErrMapRead;
        TNodeRec a, b;
        if (!ReadNode(line.iFrom, &a) || !ReadNode(line.iTo, &b)) return KErrMapRead;
        const int32_t connector = IsConnectorLine(line, 1);
        if (connector < 0) return KErrMapRead;
        const bool open = !IsClosedLine(line);
        // Open roads rank 4, closed ones 3 or 2, open connectors 1 and closed connectors 0, so a
        // connector starts the list only when it holds nothing else.
        int32_t rank;
        if (connector) {
            rank = open ? 1 : 0;
        } else if (open) {
            rank = 4;
        } else {
            // A closed road that an open line meets ranks above one that none does.
            rank = 2;
            for (const int32_t end : {line.iFrom, line.iTo}) {
                TNodeRec node;
                TLineRec lines[KMaxNodeLines];
                const int32_t n = ReadNodeAndLines(*this, end, node, lines);
                if (n < 0) return KErrMapRead;
                for (int32_t k = 0; k < n; ++k)
                    if (!IsClosedLine(lines[k])) rank = 3;
            }
        }
        const TPoint middle(int32_t((int64_t(a.iX) + b.iX) / 2), int32_t((int64_t(a.iY) + b.iY) / 2));
        const int32_t distance = MapDistance(centre, middle);
        // Distance from the centre counts only between equal ranks; on a full tie the earlier
        // entry stays.
        if (rank > bestRank || (rank == bestRank && distance < bestDistance)) {
            best = i;
            bestRank = rank;
            bestDistance = distance;
        }
    }
    // With the third of a, b, c, d as best, the list becomes c, d, a, b. Separators move along
    // with the rest.
    if (best > 0) std::rotate(aList.begin(), aList.begin() + best, aList.end());
    return 0;
}

// Replaces each listed line by the whole street segment it lies on, which can reach beyond the
// lines given.
int32_t CData::SplitRoadListIntoSegments(CRoadNodes& aList) {
    CRoadNodes work;
    std::vector<TCrossingLineRec> segments;
    for (const TRoadID ref : aList) {
        if (ref == KNoRoad || IsNodeOnly(ref)) continue;
        const int32_t far = GetRoadEndNode(&ref);
        if (far < 0) return KErrMapRead;
        // All segments share one list that grows during the loop, so each is remembered by index
        // and count, not by a pointer into it.
        const int32_t first = work.Count();
        if (WalkStreetSegment(NodeOf(ref), far, work, nullptr, 1) != 0) return KErrMapRead;
        TNodeRec a, b;
        const TRoadID last = work[work.Count() - 1];
        if (!ReadNode(NodeOf(work[first]), &a) || !ReadRoadEndNode(&b, &last)) return KErrMapRead;
        TCrossingLineRec segment;
        // The ends are put in order of position, so the sorting below does not depend on the
        // direction in which a segment was walked.
        segment.iEnds = LineRec(a, b);
        segment.iFirstIndex = first;
        segment.iCount = work.Count() - first;
        segments.push_back(segment);
    }
    std::stable_sort(segments.begin(), segments.end(), [](const TCrossingLineRec& aA, const TCrossingLineRec& aB) {
        return CompareNodeLineRecs(aA.iEnds, aB.iEnds) < 0;
    });
    aList.Reset();
    for (const TCrossingLineRec& segment : segments) {
        aList.AppendArray(work.Items() + segment.iFirstIndex, segment.iCount);
        // A separator follows every segment, the last included: segments of two and three lines
        // give seven entries.
        aList.Append(KNoRoad);
    }
    return 0;
}

// Returns how many ways were found. A way may set out along any drivable line at the start but
// must not pass a crossing before it reaches the target; the separators in aOut stand only between
// ways.
int32_t CData::FindSegmentsBetweenNodes(int32_t aStart, int32_t aTarget, CRoadNodes& aOut) {
    struct TWay {
        int32_t iNodes[KMaxWayNodes];
        TRoadID iLines[KMaxWayNodes];
        int32_t iCount = 0;  // nodes
        int32_t iLength = 0;
    };
    aOut.Reset();
    std::vector<TWay> pending(1), found;
    pending[0].iNodes[0] = aStart;
    pending[0].iCount = 1;
    while (!pending.empty()) {
        // Copied before the pop, since the entry is gone afterwards and the pushes below may move
        // the storage.
        const TWay way = pending.back();
        pending.pop_back();
        const int32_t at = way.iNodes[way.iCount - 1];
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, at, node, lines);
        if (n < 0) return KErrMapRead;
        const int32_t previous = way.iCount > 1 ? way.iNodes[way.iCount - 2] : -1;
        int32_t onward = 0;
        for (int32_t i = 0; i < n; ++i)
            if (IsDrivableLine(lines[i]) && lines[i].iTo != previous) ++onward;
        // More than one line onward makes this node a crossing, which ends the way. The start is
        // exempt, and so is the target, because a way is accepted on reaching it, before its own
        // lines are looked at.
        if (way.iCount > 1 && onward > 1) continue;
        for (int32_t i = 0; i < n; ++i) {
            if (!IsDrivableLine(lines[i]) || (way.iCount > 1 && lines[i].iTo == previous)) continue;
            TWay copy = way;
            // Line k leaves node k, so a way of n nodes has n - 1 lines.
            copy.iLines[copy.iCount - 1] = MakeRoadID(at, i);
            copy.iNodes[copy.iCount++] = lines[i].iTo;
            copy.iLength += lines[i].iLength;
            if (lines[i].iTo == aTarget) {
                // A way waits with at most 15 nodes, so the node added next is the 16th at most
                // and fits the array. The same limit ends a walk round a ring.
                if (int32_t(found.size()) < KMaxWaysFound) found.push_back(copy);
            } else if (int32_t(pending.size()) < KMaxPendingWays && copy.iCount < KMaxWayNodes) {
                pending.push_back(copy);
            }
        }
    }
    for (size_t w = 0; w < found.size(); ++w) {
        if (w > 0) aOut.Append(KNoRoad);
        aOut.AppendArray(found[w].iLines, found[w].iCount - 1);
    }
    return int32_t(found.size());
}

// Appends to aPoints without clearing it. On a read failure the points of the lines before it stay
// in.
int32_t CData::GetRoadListShape(const CRoadNodes& aList, CSimpleArray<TPoint>& aPoints) {
    for (const TRoadID ref : aList) {
        if (ref == KNoRoad || IsNodeOnly(ref)) continue;
        TNodeRec a, b;
        if (!ReadNode(NodeOf(ref), &a) || !ReadRoadEndNode(&b, &ref)) return KErrMapRead;
        TLineShape shape(*this);
        if (!shape.Read(a, b)) return KErrMapRead;
        int32_t first = 0;
        // Lines that meet share a point, which is entered once: p0, p1, p2 followed by p2, p3
        // gives p0, p1, p2, p3.
        if (aPoints.Count() > 0 && aPoints[aPoints.Count() - 1] == shape.iPoints[0]) first = 1;
        for (int32_t i = first; i < shape.iCount; ++i) aPoints.Append(shape.iPoints[i]);
    }
    return 0;
}

// First collects the road's polyline and marks its nodes, then searches outward from them over
// link roads whose far nodes stay near that polyline. Results are appended to aOut, whose existing
// entries also count as already found.
int32_t CData::AddParallelRoads(int32_t aSpeedLimit, const CRoadNodes& aRoad, CRoadNodes& aOut) {
    CFastFlags marked;
    if (marked.Init(std::max<uint32_t>(NodeCount(), 1), BlockPool(), nullptr, 1) != 0) return KErrNoMemory;
    CSimpleArray<TPoint> polyline(64);
    CSimpleArray<TParallelRoadNode> search(64);
    // Sorted by descending distance: the nearest is taken from the end.
    auto push = [&](int32_t aNode, int32_t aDistance) {
        // Scans from the near end and stops at an equal distance, so of equally distant nodes the
        // one added last is taken first.
        int32_t at = search.Count();
        while (at > 0 && search[at - 1].iDistance < aDistance) --at;
        search.InsertAt(at, TParallelRoadNode{aNode, aDistance});
    };
    int32_t lastEnd = -1;
    for (const TRoadID ref : aRoad) {
        if (ref == KNoRoad || IsNodeOnly(ref)) continue;
        TLineRec line;
        if (ReadLineByRef(&ref, &line, ELineReadPlain) < 0) return KErrMapRead;
        if (FormOfWayOf(line) != 0) continue;
        TNodeRec a, b;
        if (!ReadNode(line.iFrom, &a) || !ReadNode(line.iTo, &b)) return KErrMapRead;
        TLineShape shape(*this);
        if (!shape.Read(a, b)) return KErrMapRead;
        const bool continues = lastEnd == line.iFrom;
        // A gap in the road, or a line skipped above, must not be bridged by a straight piece,
        // since distances are measured to this polyline.
        if (lastEnd >= 0 && !continues) polyline.Append(KPolylineSeparator);
        for (int32_t i = 0; i < shape.iCount; ++i) polyline.Append(shape.iPoints[i]);
        marked.Set(uint32_t(line.iFrom));
        marked.Set(uint32_t(line.iTo));
        // Where the road continues, this node was already added as the end of the line before.
        if (!continues) push(line.iFrom, 0);
        push(line.iTo, 0);
        lastEnd = line.iTo;
    }
    while (search.Count() > 0) {
        const TParallelRoadNode entry = search[search.Count() - 1];
        search.DeleteRange(search.Count() - 1, 1);
        // A node off the road is looked at once.
        if (entry.iDistance > 0 && marked.IsSet(uint32_t(entry.iNode))) continue;
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, entry.iNode, node, lines);
        if (n < 0) return KErrMapRead;
        for (int32_t i = 0; i < n; ++i) {
            TLineRec& line = lines[i];
            if (IsClosedLine(line) || RoadClassOf(line) >= 9 || FormOfWayOf(line) != KLinkForm) continue;
            // Leaves out links that join two nodes of the road directly. A node off the road is
            // not marked until its lines are done, so a link leading from it back to the road
            // still counts.
            if (marked.IsSet(uint32_t(entry.iNode)) && marked.IsSet(uint32_t(line.iTo))) continue;
            const TRoadID ref = MakeRoadID(entry.iNode, i);
            const TRoadID back = MakeLineRef(line.iTo, entry.iNode);
            // The same line can be met from both ends, so it is looked up under both references.
            if (std::find(aOut.begin(), aOut.end(), ref) != aOut.end() ||
                (back != KNoRoad && std::find(aOut.begin(), aOut.end(), back) != aOut.end()))
                continue;
            TNodeRec far;
            if (!ReadNode(line.iTo, &far)) return KErrMapRead;
            const int32_t distance =
                polyline.Count() > 0 ? DistanceToPolyline(polyline.Items(), polyline.Count(), TPoint(far.iX, far.iY), nullptr)
                                     : INT32_MAX;
            if (distance >= KParallelDistance) continue;
            // Only a link shown with a higher speed than the limit is listed, but the search goes
            // on past it either way: at a limit of 50, a link at 80 is added, and one at 50 is
            // merely followed.
            if (GetLineSpeedForDisplay(line) > aSpeedLimit) aOut.Append(ref);
            push(line.iTo, entry.iDistance + line.iLength);
        }
        // Marked after its lines have been gone through, because the test for two marked nodes
        // above needs it unmarked until then. It also stops later entries for this node, so the
        // search comes to an end.
        marked.Set(uint32_t(entry.iNode));
    }
    return 0;
}
