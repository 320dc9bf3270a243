/*
 * Copies the end of the current route into a holder, so that a newly planned beginning can be
 * joined to it. KeepRouteTail empties the holder, walks both node lists back from their common end
 * to find the join, then copies the instructions, the nodes and the road records beyond it. Two
 * indexes run through all these steps, k in the old route and j in the new one; they move
 * together, so j - k is the shift for the kept node indexes. Free releases the copies for the
 * destructor and after a failed copy, so it must cope with a half-filled tail.
 */
#include "guidance/RouteTail.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

namespace {

// Nodes this far past the join stay with the new search: its end may still
// settle there.
constexpr int32_t KJoinMargin = 16;
// An instruction this close past the join is announced from the new
// route's nodes.
constexpr int32_t KNearJoin = 2500;

// A road heading to write into a kept node.
struct THeadingFix {
    int32_t iNode;   // old route node
    bool iStart;     // the start heading (else the end heading)
    int16_t iValue;
};

} // namespace

void TKeptRouteTail::Free() {
    if (iNodes) {
        std::vector<char*> texts;
        for (int32_t k = 0; k < iNodeCount; ++k) {
            texts.push_back(iNodes[k].iStreetName);
            texts.push_back(iNodes[k].iRoadNumber);
            SysFree(iNodes[k].iSignpost);
        }
        // Consecutive nodes may point to one shared copy of a name or number, so the pointers are
        // made unique first; freeing them node by node would release a shared text twice.
        // Signposts are copied for each node and are freed in the loop above.
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        for (char* t : texts) SysFree(t);
        SysFree(iNodes);
    }
    iNodes = nullptr;
    iNodeCount = 0;
    iOffset = 0;
    iInstructions.Reset();
    iRoadInfos.FreeAll();
}

int32_t KeepRouteTail(int32_t aRouteType, const TRoadID* aLines, int32_t aLineCount, CInstructions& aCurrent,
                      TKeptRouteTail& aOut) {
    aOut.Free();
    CRouteBase* route = aCurrent.Route();
    MGuidanceMap* map = aCurrent.Map();
    if (!route || !map) return KErrNone;
    const int32_t n = route->NodeCount();
    const int32_t routeType = route->Settings() ? route->Settings()->RouteType() : 0;
    // Leaving here reports KErrNone with an empty tail, so a caller tells from iNodeCount whether
    // anything was kept. At least two lines are needed for the two reads from the end below.
    if (n <= 1 || aCurrent.Count() <= 1 || routeType != aRouteType || aLineCount < 2) return KErrNone;
    const auto nodeId = [&](int32_t aIndex) { return int32_t(route->Node(aIndex).iNodeId); };

    // The common part, compared from the ends.
    if (RoadIdNode(aLines[aLineCount - 1]) != nodeId(n - 1) || RoadIdNode(aLines[aLineCount - 2]) != nodeId(n - 2))
        return KErrNone;
    // Example: 100 old nodes and 80 new ones give j - k = -20. If they agree back to old node 40
    // and new node 20, the margin moves the cut to 56 and 36, and 44 old nodes follow 36 new ones.
    int32_t k = n - 2, j = aLineCount - 2;
    while (k > 1 && j > 1 && RoadIdNode(aLines[j - 1]) == nodeId(k - 1)) --k, --j;
    k += KJoinMargin;
    j += KJoinMargin;
    // Never inside a junction.
    while (k < n - 2 && ((route->Node(k - 1).iFlags & KRouteNodeLink) || (route->Node(k).iFlags & KRouteNodeLink)))
        ++k, ++j;
    if (k >= n - 2) return KErrNone;

    // The instructions from the first one well past the join, never
    // splitting two that are announced as one.
    const int32_t count = aCurrent.Count();
    const CInstructionArray& instructions = aCurrent.Instructions();
    int32_t i = 1;
    while (i < count && instructions[i].iNodeIndex <= k) ++i;
    if (i < count && route->Node(instructions[i].iNodeIndex).iLength - route->Node(k).iLength < KNearJoin) ++i;
    while (i < count && (instructions[i - 1].iFlags & KInstructionJoined)) ++i;

    std::vector<THeadingFix> fixes;
    // At least two instructions must remain. With fewer, none is carried over, but the nodes and
    // road records still are.
    if (i <= count - 2) {
        // The carriageway pairing may have bent the roads' headings at a
        // roundabout in the current route: the map's own are read again.
        for (int32_t x = i; x < count; ++x) {
            const TInstruction& instruction = instructions[x];
            if (!IsRoundaboutExit(instruction)) continue;
            TNodeRec a, b;
            int16_t start = KGuidanceNoHeading, end = KGuidanceNoHeading;
            const int32_t arrive = instruction.iNodeIndex - 1;
            if (instruction.iNodeIndex > k) {
                if (!map->ReadNode(nodeId(arrive), &a) || !map->ReadNode(nodeId(arrive + 1), &b) ||
                    map->GetLineEndAngles(a, b, nullptr, &end) == KNoRoad)
                    return KErrMapRead;
                // The node copies do not exist yet, so the heading waits here under its old route
                // index; k is subtracted when it is written.
                fixes.push_back({arrive, false, end});
            }
            const int32_t leave = instruction.iEndNodeIndex;
            if (leave >= k && leave + 1 < n) {
                if (!map->ReadNode(nodeId(leave), &a) || !map->ReadNode(nodeId(leave + 1), &b) ||
                    map->GetLineEndAngles(a, b, &start, nullptr) == KNoRoad)
                    return KErrMapRead;
                fixes.push_back({leave, true, start});
            }
        }
        if (aOut.iInstructions.AppendFrom(instructions, i) != KErrNone) return KErrNoMemory;
        for (TInstruction& x : aOut.iInstructions) {
            x.iNodeIndex += j - k;
            x.iEndNodeIndex += j - k;
            x.iRoadNodeIndex += j - k;
        }
    }

    // The nodes from k on, each with its own texts.
    const int32_t kept = n - k;
    aOut.iNodes = static_cast<TRouteNodeInfo*>(SysAlloc(sizeof(TRouteNodeInfo) * size_t(kept)));
    if (!aOut.iNodes) {
        aOut.Free();
        return KErrNoMemory;
    }
    for (int32_t c = 0; c < kept; ++c) {
        TRouteNodeInfo& copy = aOut.iNodes[c];
        const TRouteNodeInfo& original = route->Node(k + c);
        new (&copy) TRouteNodeInfo(original);
        copy.iStreetName = copy.iRoadNumber = copy.iSignpost = nullptr;
        // Counted before its texts are copied, so that Free also releases this node when a copy
        // fails. Its pointers were cleared above, which keeps Free away from the route's own
        // texts.
        aOut.iNodeCount = c + 1;
        const TRouteNodeInfo* previous = c > 0 ? &route->Node(k + c - 1) : nullptr;
        bool ok = true;
        // Equal pointers, not equal letters, mark a shared text. The copy repeats that sharing,
        // which is what Free relies on.
        if (previous && original.iStreetName && original.iStreetName == previous->iStreetName)
            copy.iStreetName = aOut.iNodes[c - 1].iStreetName;
        else if (original.iStreetName)
            ok = (copy.iStreetName = CopyText(original.iStreetName)) != nullptr;
        if (previous && original.iRoadNumber && original.iRoadNumber == previous->iRoadNumber)
            copy.iRoadNumber = aOut.iNodes[c - 1].iRoadNumber;
        else if (original.iRoadNumber && ok)
            ok = (copy.iRoadNumber = CopyText(original.iRoadNumber)) != nullptr;
        if (original.iSignpost && ok) ok = (copy.iSignpost = CopyText(original.iSignpost)) != nullptr;
        if (!ok) {
            aOut.Free();
            return KErrNoMemory;
        }
    }
    for (const THeadingFix& fix : fixes) {
        TRouteNodeInfo& node = aOut.iNodes[fix.iNode - k];
        (fix.iStart ? node.iHeadingIn : node.iHeadingOut) = fix.iValue;
    }
    // The route holds running totals, the copies hold steps: 1000, 1400, 1900 become 400, 500, and
    // the last node, having no next one, keeps its 1900.
    for (int32_t c = 0; c + 1 < kept; ++c) {
        const TRouteNodeInfo& a = route->Node(k + c);
        const TRouteNodeInfo& b = route->Node(k + c + 1);
        TRouteNodeInfo& copy = aOut.iNodes[c];
        copy.iLength = b.iLength - a.iLength;
        copy.iTime = b.iTime - a.iTime;
        copy.iSlowDelay = b.iSlowDelay - a.iSlowDelay;
        copy.iProfileDelay = b.iProfileDelay - a.iProfileDelay;
    }

    // The road information from the first stretch past the join.
    const CRoadInfoArray& infos = aCurrent.RoadInfos();
    // Records before the first such stretch are dropped whatever their kind, and the later ones
    // are all kept. Only stretches have their two node indexes shifted.
    int32_t first = 0;
    while (first < infos.Count() && !(infos[first].iKind == TRoadInfo::EStretch && infos[first].FirstNode() > k))
        ++first;
    for (int32_t r = first; r < infos.Count(); ++r) {
        if (AppendRoadInfo(infos[r], infos[r].iText, aOut.iRoadInfos) != KErrNone) {
            aOut.Free();
            return KErrNoMemory;
        }
        TRoadInfo& copy = aOut.iRoadInfos[aOut.iRoadInfos.Count() - 1];
        if (copy.iKind == TRoadInfo::EStretch) {
            copy.iWord2 += j - k;
            copy.iWord3 += j - k;
        }
    }
    aOut.iOffset = j;
    return KErrNone;
}
