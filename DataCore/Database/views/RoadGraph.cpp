// CData as the road graph of the route search and the avoid list: the view's
// other operations are CData's own readers.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"

// Answers distance questions on the road graph and reports or enlarges the caches a search runs
// on. The distance search grows outward from a position through ReadNode, ReadNodeLines and
// GetLineFlags, so map corrections decide which directions are open. The projection here is the
// fallback for a graph without shapes: it treats a line as one straight piece between its two
// nodes. Both cache methods resolve their cache number through one lookup, so they agree on which
// cache is meant.
int32_t MRoadGraph::ProjectOnLine(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aNearest,
                                  int32_t* aPieceIndex, int32_t* aFromA, int32_t* aToB) {
    TNodeRec a, b;
    if (!ReadNode(aNodeA, &a) || !ReadNode(aNodeB, &b)) return KErrMapRead;
    const TPoint ends[2] = {TPoint(a.iX, a.iY), TPoint(b.iX, b.iY)};
    return NearestPointOnPolylineWithOffsets(aPoint, ends, 2, aNearest, aPieceIndex, aFromA, aToB);
}

CAreaResolver* CData::NewAreaResolver() { return new CAreaResolver(this, 0); }

// Dijkstra's search over nodes, ending at whichever of aNodeA and aNodeB is reached first. Even
// when the nearest road is the line asked for, the result is the distance to an end node, not 0.
int32_t CData::AlongLineDistance(const TPoint& aPosition, int32_t aNodeA, int32_t aNodeB, int32_t aLimit) {
    TLineRec road;
    if (!FindNearestLineAt(aPosition, &road, nullptr, nullptr, 500, 0)) return -1;
    struct TOpen {
        int32_t iDriven, iNode;
    };
    std::vector<TOpen> open;
    // The standard heap functions keep the largest element in front, so the reversed comparison
    // brings the shortest distance there.
    const auto later = [](const TOpen& aA, const TOpen& aB) { return aA.iDriven > aB.iDriven; };
    const auto push = [&](int32_t aDriven, int32_t aNode) {
        open.push_back({aDriven, aNode});
        std::push_heap(open.begin(), open.end(), later);
    };
    // From the position to the ends of its road the way the road may be
    // driven (the road as read at its from-node).
    const uint32_t flags = GetLineFlags(road);
    TNodeRec rec;
    for (const auto& [node, closed] : {std::pair{road.iTo, (flags & KLineNoAwayFrom) != 0},
                                       std::pair{road.iFrom, (flags & KLineNoTowardsFrom) != 0}}) {
        if (closed) continue;
        if (!ReadNode(node, &rec)) return KErrMapRead;
        // The first leg is measured straight from the position to the node, not along the road's
        // shape. With ends 120 m and 300 m away and both directions open, the node at 120 is
        // expanded first.
        push(MapDistance(aPosition, TPoint(rec.iX, rec.iY)), node);
    }
    std::unordered_set<int32_t> settled;
    TLineRec lines[KMaxNodeLines];
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const TOpen at = open.back();
        open.pop_back();
        // Entries leave the heap in rising order, so the first one beyond the limit rules out the
        // rest. A distance equal to aLimit still counts.
        if (at.iDriven > aLimit) return -1;
        if (at.iNode == aNodeA || at.iNode == aNodeB) return at.iDriven;
        // A node may be queued several times, once for each line leading to it; the first removal
        // carries its shortest distance and later ones are dropped here.
        if (!settled.insert(at.iNode).second) continue;
        if (!ReadNode(at.iNode, &rec)) return KErrMapRead;
        const int32_t count = ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        if (count < 0) return KErrMapRead;
        for (int32_t k = 0; k < count; ++k)
            if ((lines[k].iClass & 0xF) <= 10 && !(GetLineFlags(lines[k]) & KLineNoAwayFrom))
                push(at.iDriven + int32_t(lines[k].iLength), lines[k].iTo);
    }
    return -1;
}

namespace {

// The cache behind a road-graph cache number, null when the map has none.
CGameFileCache* SearchSizedCache(CGameFileCache& aNodes, CGameFileCache& aLines, CMapPatchIndex* aIndex,
                                 int32_t aCache) {
    switch (aCache) {
        case MRoadGraph::ECacheNodes:
            return &aNodes;
        case MRoadGraph::ECacheLines:
            return &aLines;
        case MRoadGraph::ECacheCorrections:
            // The correction index is optional, so its cache is offered only while the index is
            // open.
            return aIndex && aIndex->IsOpen() ? &aIndex->Cache() : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

int32_t CData::CacheUnits(int32_t aCache) const {
    const CGameFileCache* cache = SearchSizedCache(const_cast<CGameFileCache&>(iNodeCache),
                                                   const_cast<CGameFileCache&>(iLineCache), iPatchIndex, aCache);
    return cache && cache->IsAttached() ? cache->Capacity() : -1;
}

void CData::GrowCache(int32_t aCache, int32_t aUnits) {
    CGameFileCache* cache = SearchSizedCache(iNodeCache, iLineCache, iPatchIndex, aCache);
    // Grows only: with a capacity of 512, a request for 256 changes nothing. The reserve is passed
    // back as it was.
    if (cache && cache->IsAttached() && aUnits > cache->Capacity()) cache->Resize(cache->Reserve(), aUnits);
}
