// Looking back along the search tree from a label: a U-turn made through
// link roads, and the sector of an earlier line that a turn is matched with.
#include "routing/search/RouteFinder.h"

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"

// Walks from the popped label towards the root of the search tree, one node a call, to judge turns
// spread over several short link roads. TLookBack carries the state: a successful step moves the
// near node, tree entry and line in hand back by one and records the signed turn between the two
// lines. A step without a parent, or one that cannot match both lines, leaves the walk unchanged,
// and both callers then answer -1.
bool CRouteFinder::StepBack(TLookBack& aWalk, int32_t aLeftHand) {
    if (aWalk.iEntry == KNoTreeEntry) return false;
    const TRouteNode& entry = iTree->At(aWalk.iEntry);
    const uint32_t parent = entry.Parent();
    if (parent == KNoTreeEntry || entry.iNode == KNoTreeEntry || iTree->At(parent).iNode == KNoTreeEntry) return false;
    const int32_t m = static_cast<int32_t>(entry.iNode);
    const int32_t previous = static_cast<int32_t>(iTree->At(parent).iNode);
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!iMap->ReadNode(m, &rec)) return false;
    const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    int32_t before = -1, toNear = -1;
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo == previous && before < 0) before = k;
        if (lines[k].iTo == aWalk.iNear && toNear < 0) toNear = k;
    }
    if (before < 0 || toNear < 0) return false;
    // Sectors are eighths of a circle seen from the node, so 4 turns the line back into a heading:
    // back in 0 and on in 4 gives 0, straight on; back in 0 and on in 6 gives 6, stored as -2
    // unless mirrored below.
    int32_t n = (lines[before].iSector - 4 - lines[toNear].iSector) & 7;
    const int32_t leftHand = aLeftHand >= 0 ? aLeftHand : iMap->IsLeftHandTraffic(NodePoint(rec));
    if (iMode.iForward == leftHand) n = (-n) & 7;
    aWalk.iTurn = n > 4 ? n - 8 : n;
    aWalk.iBefore = lines[before];
    aWalk.iBeforeFlags = SearchLineFlags(*iMap, lines[before]) & 0x18;
    aWalk.iToNearFlags = SearchLineFlags(*iMap, lines[toNear]) & 0x18;
    aWalk.iNear = m;
    aWalk.iEntry = parent;
    aWalk.iInHand = lines[before];
    return true;
}

// Returns -1 for no such turn, otherwise the charge; 0 is a valid charge, not a failure.
int32_t CRouteFinder::UTurnThroughLinks(const TLineRec& aIncoming, int32_t aSector) {
    if (aIncoming.iLength >= 70 || RoadForm(aIncoming) <= 3 || iPopped.TreeEntry() == KNoTreeEntry) return -1;
    const int32_t s = aSector > 4 ? aSector - 8 : aSector;
    const int32_t unit = iTurnParams.iTurnUnit;
    int32_t total = aIncoming.iLength;
    int32_t turned = s < 0 ? -s : s;
    int32_t charge = 0;
    TLookBack walk{static_cast<int32_t>(iPopped.NodeId()), iPopped.TreeEntry(), aIncoming, aIncoming, 0, 0, 0};
    while (RoadForm(walk.iInHand) > 3) {
        if (!StepBack(walk, -1)) return -1;
        const int32_t n = walk.iTurn;
        const int32_t size = n < 0 ? -n : n;
        if (size > 2) return charge;
        // Both lines must be one-way as driven. Flags are read from the node between them, so the
        // line driven towards it bars leaving; a backward search swaps the roles.
        const bool pair = iMode.iForward ? walk.iBeforeFlags == KSearchLineNoForward && walk.iToNearFlags == KSearchLineNoBackward
                                         : walk.iBeforeFlags == KSearchLineNoBackward && walk.iToNearFlags == KSearchLineNoForward;
        if (pair && n != 0) {
            // With a unit of 100, one sector costs 150 and two cost 300.
            charge += size == 1 ? 2 * unit - unit / 2 : 3 * unit;
            if ((iMode.iForward && n < 0) || (!iMode.iForward && n > 0)) charge += 2 * unit;
        }
        if (n != 0) {
            TNodeRec rec;
            const int32_t leftHand =
                iMap->ReadNode(walk.iNear, &rec) ? iMap->IsLeftHandTraffic(NodePoint(rec)) : 0;
            const bool other = iMode.iForward == leftHand ? (n < 0) != (s < 0) : (n > 0) != (s > 0);
            if (other) return charge;
        }
        turned += size;
        // The starting sector counts too: 6 becomes -2, and a further -2 makes 4, half a circle.
        if (turned > 3) return charge;
        total += walk.iInHand.iLength;
        if (total >= 70) return -1;
    }
    return -1;
}

int32_t CRouteFinder::MatchPreviousSector(const TLineRec& aIncoming, int32_t aLeftHand, int32_t* aStopSector) {
    TLookBack walk{static_cast<int32_t>(iPopped.NodeId()), iPopped.TreeEntry(), aIncoming, aIncoming, 0, 0, 0};
    while (SearchLineFlags(*iMap, walk.iInHand) & KSearchLineJunctionLink) {
        if (!StepBack(walk, aLeftHand)) return -1;
        // Masking turns -1 into 7, so 1 to 3 is one side and 4 to 7 no match; aStopSector is
        // written only when 0 is returned.
        const int32_t n = walk.iTurn & 7;
        if (n == 0) continue;
        if (n >= 1 && n <= 3) {
            *aStopSector = walk.iBefore.iSector;
            return 0;
        }
        return -1;
    }
    return -1;
}
