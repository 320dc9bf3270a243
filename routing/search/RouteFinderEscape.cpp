// The escape pass, which widens the target side's level radii until a road
// the leg may end on is met, and the goals reached on the origin's own line
// without expansion.
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinderCommon.h"

namespace {

// The limit counts labels over the whole pass, the slice those between two returns to the caller:
// twelve full slices make 3072, and the last 112 labels end the pass.
constexpr int32_t KEscapeLimit = 3184;
constexpr int32_t KEscapeSlice = 256;

// The standard heap functions keep the greatest element on top, so the comparison is reversed to
// pop the smallest key first, and the smaller cost on a tie.
bool EscapeAfter(const auto& aA, const auto& aB) {
    return aA.iKey != aB.iKey ? aA.iKey > aB.iKey : aA.iCost > aB.iCost;
}

}  // namespace

void CRouteFinder::EndEscape() {
    iEscape.clear();
    iEscapeActive = false;
    // The pass marks lines in the same iClosed sets that ExpandSlice tests, so marks left behind
    // would block the real search.
    ClearClosed(true);
}

// Returns 1 when a slice is used up and the call must be repeated, 0 when the pass is over, and a
// negative error otherwise. Between calls the state stays in the iEscape members.
int32_t CRouteFinder::PrepareEscape() {
    // The pass runs against the search direction: it follows a line from a
    // node when the line can be driven towards that node.
    const uint32_t towards = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
    // Walks down from aFrom to aTo and only ever widens: unlimited radii stay unlimited, and a
    // larger radius is kept.
    auto raise = [this](int32_t aFrom, int32_t aTo, uint32_t aValue) {
        for (int32_t l = aFrom; l >= aTo && l >= 0; --l)
            if (l < 6 && iTargetRadii.iRadius[l] != KUnlimited)
                iTargetRadii.iRadius[l] = std::max(iTargetRadii.iRadius[l], aValue);
    };
    if (!iEscapeActive) {
        // Nothing to widen when no level below the top is limited.
        iEscapeGoalLevel = -1;
        // The pass aims for the lowest limited level, counted from iMinLevel; reaching a road of
        // that level or lower ends it.
        for (int32_t l = std::max(iMinLevel, 0); l <= 4 && iEscapeGoalLevel < 0; ++l)
            if (iTargetRadii.iRadius[l] != KUnlimited) iEscapeGoalLevel = l;
        if (!iSwitches.iHierarchy || iEscapeGoalLevel < 0) return 0;
        ClearClosed(true);
        iEscape.clear();
        iEscapeLevel = 5;
        const TSearchPoint& t = TargetPoint();
        const uint32_t start = iLegDistance;
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        if (t.iKind == TSearchPoint::KOnLine) {
            const int32_t count = ReadLines(t.iFirst, rec, lines);
            if (count < 0) return KErrMapRead;
            int32_t k = -1;
            for (int32_t j = 0; j < count && k < 0; ++j)
                if (lines[j].iTo == t.iSecond) k = j;
            if (k < 0) return KErrMapRead;
            const uint32_t f = SearchLineFlags(*iMap, lines[k]);
            // A target on a line closed both ways starts from both ends, marked restricted. Such
            // labels may follow closed lines until they meet a node with a line open towards it.
            const bool closed = (f & 0x18) == 0x18;
            iEscapeLevel = lines[k].iLevel;
            // Forward: the ends the line leads from to the point; backward:
            // the ends reached from it.
            const bool fromSecond = closed || !(f & (iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward));
            const bool fromFirst = closed || !(f & (iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward));
            const bool access = (f & KSearchLineAccessOnly) != 0;
            if (fromSecond) iEscape.push_back({start, 0, t.iSecond, t.iFirst, closed, access});
            if (fromFirst) iEscape.push_back({start, 0, t.iFirst, t.iSecond, closed, access});
        } else {
            std::vector<int32_t> nodes = t.iNodes;
            if (nodes.empty()) nodes.push_back(t.iNode);
            for (int32_t node : nodes) {
                const int32_t count = ReadLines(node, rec, lines);
                if (count < 0) return KErrMapRead;
                // Both marks hold until a line disproves them: one open line clears restricted,
                // and one that is also free of the access limit clears access. The starting level
                // is the lowest among the open lines, at most 5.
                bool restricted = true, access = true;
                for (int32_t k = 0; k < count; ++k) {
                    const uint32_t f = SearchLineFlags(*iMap, lines[k]);
                    if (f & towards) continue;
                    restricted = false;
                    if (!(f & KSearchLineAccessOnly)) access = false;
                    iEscapeLevel = std::min<int32_t>(iEscapeLevel, lines[k].iLevel);
                }
                iEscape.push_back({start, 0, node, -1, restricted, access});
            }
        }
        if (iEscapeLevel == 0) {
            EndEscape();
            return 0;
        }
        std::make_heap(iEscape.begin(), iEscape.end(), EscapeAfter<TEscapeLabel, TEscapeLabel>);
        iEscapeActive = true;
        iEscapeCount = 0;
    }
    const TPoint& far = iOriginPoint;
    while (iEscapeCount < KEscapeLimit && !iEscape.empty()) {
        std::pop_heap(iEscape.begin(), iEscape.end(), EscapeAfter<TEscapeLabel, TEscapeLabel>);
        TEscapeLabel label = iEscape.back();
        iEscape.pop_back();
        ++iEscapeCount;
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(label.iNode, rec, lines);
        if (count < 0) return KErrMapRead;
        iStats.iLinesRead += count;
        uint32_t flags[KMaxNodeLines];
        // All lines are looked at before any is followed, because one open line changes what the
        // label may use at this node. The cleared marks pass on to its successors.
        for (int32_t k = 0; k < count; ++k) {
            flags[k] = SearchLineFlags(*iMap, lines[k]);
            if (!(flags[k] & towards)) {
                label.iRestricted = false;
                if (!(flags[k] & KSearchLineAccessOnly)) label.iAccessOnly = false;
            }
        }
        const uint32_t nodeDistance = static_cast<uint32_t>(MapDistance(NodePoint(rec), iTargetPoint));
        for (int32_t k = 0; k < count; ++k) {
            const TLineRec& line = lines[k];
            // A level number above the one reached is a lesser road, so the pass does not step
            // back down to it.
            if (RoadClass(line) > KMaxClassFollowed || line.iLevel > iEscapeLevel) continue;
            if ((flags[k] & towards) && !label.iRestricted) continue;
            if ((flags[k] & KSearchLineAccessOnly) && !label.iAccessOnly) continue;
            if (line.iTo == label.iPredecessor && count > 1) continue;
            // Marks exist for the first six lines of a node. Later ones can be followed again, and
            // KEscapeLimit bounds that.
            if (k < 6) {
                if (iClosed[k].IsSet(static_cast<uint32_t>(label.iNode))) continue;
                iClosed[k].Set(static_cast<uint32_t>(label.iNode));
            }
            if (line.iLevel < iEscapeLevel) {
                // The levels passed over are widened so that the search can get from the better
                // road to the target. Going from level 4 to a level 2 line, 3000 from the target
                // at cost 8000, sets levels 4 and 3 to at least max(3000, 4000) + 1500 = 5500.
                raise(iEscapeLevel, line.iLevel + 1, std::max(nodeDistance, label.iCost / 2) + 1500);
                iEscapeLevel = line.iLevel;
                if (iEscapeLevel <= iEscapeGoalLevel) {
                    EndEscape();
                    return 0;
                }
            }
            TNodeRec to;
            if (!iMap->ReadNode(line.iTo, &to)) return KErrMapRead;
            // The cost is plain length; adding the straight distance to the origin draws the pass
            // that way.
            const uint32_t cost = label.iCost + line.iLength;
            const uint32_t d = static_cast<uint32_t>(MapDistance(NodePoint(to), far));
            iEscape.push_back({cost + d, cost, line.iTo, label.iNode, label.iRestricted, label.iAccessOnly});
            std::push_heap(iEscape.begin(), iEscape.end(), EscapeAfter<TEscapeLabel, TEscapeLabel>);
        }
        // If the heap runs empty exactly here, this still returns 1; the next call skips the loop
        // and finishes with 0.
        if (iEscapeCount % KEscapeSlice == 0) return 1;
    }
    if (!iEscape.empty()) {
        // The limit reached short of the level: every level below widens to
        // the farthest label's reach.
        const TEscapeLabel* farthest = &iEscape[0];
        for (const TEscapeLabel& l : iEscape)
            if (l.iCost > farthest->iCost) farthest = &l;
        TNodeRec pred;
        uint32_t d = 0;
        // A starting label may have no predecessor. Then, or when the node cannot be read, half
        // the cost alone decides the reach.
        if (farthest->iPredecessor >= 0 && iMap->ReadNode(farthest->iPredecessor, &pred))
            d = static_cast<uint32_t>(MapDistance(NodePoint(pred), iTargetPoint));
        raise(iEscapeLevel, 1, std::max(d, farthest->iCost / 2) + 1500);
    }
    EndEscape();
    return 0;
}

// Returns 1 when the goal is settled and the open list emptied, 0 when the normal search has to
// run, and a negative error otherwise. The two points may name the line's ends in opposite order.
int32_t CRouteFinder::DirectGoalOnLine(const TSearchPoint& aOrigin, const TSearchPoint& aTarget) {
    const bool shared = (aTarget.iFirst == aOrigin.iFirst && aTarget.iSecond == aOrigin.iSecond) ||
                        (aTarget.iFirst == aOrigin.iSecond && aTarget.iSecond == aOrigin.iFirst);
    if (!shared || !IsLastLeg() || (iMode.iForward && iAlternatives.size() >= 2)) return 0;
    // Metres from a point to one end of its line.
    const auto toward = [](const TSearchPoint& aPoint, int32_t aNode) {
        return aNode == aPoint.iSecond ? aPoint.iPart[1] : aPoint.iPart[0];
    };
    TRouteLabel found{};
    uint32_t best = KUnlimited;
    for (int32_t i = 0; i < iOpen->Count(); ++i) {
        const TRouteLabel* l = iOpen->At(i);
        const int32_t node = static_cast<int32_t>(l->NodeId());
        if (node != aOrigin.iFirst && node != aOrigin.iSecond) continue;
        // The destination must lie between the start and the label's node
        // (or where the start is: arrived).
        if (toward(aTarget, node) > toward(aOrigin, node)) continue;
        const int32_t behind = node == aOrigin.iFirst ? aOrigin.iSecond : aOrigin.iFirst;
        TLineRec line;
        if (LineBetween(behind, node, line) != 0) return KErrMapRead;
        // Priced as the search prices arriving along the target line: the
        // part beyond the destination is given back.
        iPopped = *l;
        int32_t adjust = 0;
        // The subtraction below is unsigned: giving back 600 from a cost of 500 would wrap to a
        // huge number, so such a label is passed over.
        if (!IsGoal(line, behind, &adjust) || adjust < 0 || static_cast<uint32_t>(adjust) > l->iCost) continue;
        const uint32_t net = l->iCost - static_cast<uint32_t>(adjust);
        if (net < best) {
            best = net;
            found = *l;
        }
    }
    if (best == KUnlimited) return 0;
    // The goal is kept as a copy because the open labels are freed below. Its claim on the tree
    // entry is taken before they are dropped, so the entry has a holder throughout.
    iBestGoal = found;
    iBestGoalCost = best;
    iGoalNode = static_cast<int32_t>(found.NodeId());
    iGoalLink = static_cast<int32_t>(found.TreeEntry());
    iTree->AddChildren(found.TreeEntry(), 1);
    while (TRouteLabel* l = iOpen->RemoveLast()) {
        DropLabel(*l, this);
        iOpen->Free(l);
    }
    return 1;
}

// Covers two cases, both with the origin on a line: a target on that same line, and a target node
// at one of its ends. Other cases return 0 and are left to the expansion.
int32_t CRouteFinder::DirectGoal() {
    const TSearchPoint& o = OriginPoint();
    const TSearchPoint& t = TargetPoint();
    if (t.iKind == TSearchPoint::KOnLine && o.iKind == TSearchPoint::KOnLine) return DirectGoalOnLine(o, t);
    if (t.iKind != TSearchPoint::KNode || o.iKind != TSearchPoint::KOnLine) return 0;
    const auto touches = [&t](const TSearchPoint& aOn) { return t.iNode == aOn.iFirst || t.iNode == aOn.iSecond; };
    if (!touches(o) && (!iMode.iForward || std::none_of(iAlternatives.begin(), iAlternatives.end(), touches)))
        return 0;
    // The seeded labels stand at the ends the line may be driven to (in the
    // search's sense); one on the target node is the goal.
    TRouteLabel found{};
    bool have = false;
    for (int32_t i = 0; i < iOpen->Count(); ++i) {
        const TRouteLabel* l = iOpen->At(i);
        // More than one seeded label can stand on the target node; the cheapest wins, and the
        // first one on a tie.
        if (static_cast<int32_t>(l->NodeId()) == t.iNode && (!have || l->iCost < found.iCost)) {
            found = *l;
            have = true;
        }
    }
    if (!have) return 0;
    if (IsLastLeg()) {
        iBestGoal = found;
        // The label ends exactly on the target node, so no part of the line is given back and its
        // cost counts in full.
        iBestGoalCost = found.iCost;
        iGoalNode = t.iNode;
        iGoalLink = static_cast<int32_t>(found.TreeEntry());
        iTree->AddChildren(found.TreeEntry(), 1);
    } else {
        // On an intermediate leg the label goes on into the next one, so its restriction words are
        // read out and handed over before the open labels are dropped.
        int32_t words[CRestrictionPool::KMaxWords];
        const int32_t count = iRestrictions.Read(found.RestrictionChain(), words);
        if (!KeepGoalLabel(found, nullptr, 0, words, count)) return KErrNoMemory;
    }
    while (TRouteLabel* l = iOpen->RemoveLast()) {
        DropLabel(*l, this);
        iOpen->Free(l);
    }
    return 1;
}
