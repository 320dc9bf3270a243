#include "tests/routing/search/ReferenceSearch.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"

namespace test {
namespace {

// What leaving a node over each of its lines costs, as the finder prices it.
struct TStepContext {
    int32_t iCount = 0;
    TLineRec iLines[KMaxNodeLines];
    uint32_t iFlags[KMaxNodeLines];
    TJunctionInfo iJunction;
    int32_t iLeftHand = 0;
    int32_t iOtherExits = 0;
};

bool ReadStep(CRouteFinder& aFinder, CData& aMap, int32_t aNode, int32_t aPrevious, const std::vector<int32_t>& aPending,
              TStepContext& aOut) {
    // Read from the map itself, not through the finder's cache of its run.
    TNodeRec rec;
    if (!aMap.ReadNode(aNode, &rec)) return false;
    aOut.iCount = aMap.ReadNodeLines(rec, aFinder.LineReadMode(), aOut.iLines, KMaxNodeLines);
    if (aOut.iCount < 0) return false;
    for (int32_t k = 0; k < aOut.iCount; ++k) aOut.iFlags[k] = SearchLineFlags(aMap, aOut.iLines[k]);
    aFinder.DescribeJunction(aOut.iJunction, aOut.iLines, aOut.iFlags, aOut.iCount, aPrevious);
    aOut.iLeftHand = aMap.IsLeftHandTraffic(TPoint(rec.iX, rec.iY));
    aOut.iOtherExits = 0;
    for (int32_t k = 0; k < aOut.iCount; ++k)
        if (aOut.iLines[k].iTo != aPrevious && aFinder.IsLineUsable(aOut.iLines[k], aOut.iFlags[k]) &&
            (aOut.iLines[k].iClass & 0xF) <= 10 &&
            !IsFinallyProhibited(aPending.data(), int32_t(aPending.size()), k))
            ++aOut.iOtherExits;
    return true;
}

// The cost of leaving over line aIndex (KNone when it may not be taken) and
// the restriction words the next node inherits.
uint32_t StepCost(CRouteFinder& aFinder, TStepContext& aStep, int32_t aPrevious, const std::vector<int32_t>& aPending,
                  int32_t aIndex, std::vector<int32_t>& aNextPending) {
    TLineRec& line = aStep.iLines[aIndex];
    if ((line.iClass & 0xF) > 10 || !aFinder.IsLineUsable(line, aStep.iFlags[aIndex])) return KNone;
    // Access-only roads serve only a target inside them, which the plain
    // reference does not model: its points lie outside such estates.
    if (aFinder.AccessOnlyRule() && (aStep.iFlags[aIndex] & KSearchLineAccessOnly)) return KNone;
    if (line.iTo == aPrevious && aStep.iCount > 1 && aStep.iOtherExits > 0) return KNone;
    TRestrictionOutcome out;
    ApplyPendingRestrictions(aPending.data(), int32_t(aPending.size()), aIndex, aFinder.RestrictionContext(), out);
    if (out.iSkip) return KNone;
    aNextPending.assign(out.iAttach, out.iAttach + out.iAttached);
    if (line.iData && (line.iFlags & KLineHasTurnCodes))
        for (int32_t i = 0; i < line.iCount; ++i)
            aNextPending.push_back(int32_t(static_cast<const uint32_t*>(line.iData)[i]));
    std::sort(aNextPending.begin(), aNextPending.end());
    return aFinder.Calculator().LineCost(line, 0) + uint32_t(out.iCost) +
           uint32_t(aFinder.TurnCharge(aStep.iJunction, aIndex, aStep.iLeftHand, out.iCost, nullptr));
}

}  // namespace

// Dijkstra over (node, node came from, pending words).
uint32_t ReferenceCost(CRouteFinder& aFinder, CData& aMap, int32_t aFrom, int32_t aTo, int64_t* aSettled) {
    const int32_t start = aFinder.Forward() ? aFrom : aTo;
    const int32_t goal = aFinder.Forward() ? aTo : aFrom;
    struct TState {
        int32_t iNode, iPrevious;
        std::vector<int32_t> iPending;
        uint32_t iCost;
    };
    std::vector<TState> states;
    // (node, previous) -> the states with their pending words.
    std::unordered_map<uint64_t, std::vector<size_t>> index;
    auto keyOf = [](int32_t aNode, int32_t aPrevious) { return (uint64_t(uint32_t(aNode)) << 32) | uint32_t(aPrevious); };
    using TEntry = std::pair<uint32_t, size_t>;
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> open;
    states.push_back({start, -1, {}, 0});
    index[keyOf(start, -1)].push_back(0);
    open.emplace(0, 0);
    TStepContext step;
    std::vector<int32_t> next;
    while (!open.empty()) {
        const auto [cost, id] = open.top();
        open.pop();
        if (states[id].iCost < cost) continue;
        if (aSettled) ++*aSettled;
        const int32_t node = states[id].iNode, previous = states[id].iPrevious;
        const std::vector<int32_t> pending = states[id].iPending;
        if (node == goal) return cost;
        if (!ReadStep(aFinder, aMap, node, previous, pending, step)) return KNone;
        for (int32_t p = 0; p < step.iCount; ++p) {
            const uint32_t c = StepCost(aFinder, step, previous, pending, p, next);
            if (c == KNone) continue;
            std::vector<size_t>& same = index[keyOf(step.iLines[p].iTo, node)];
            size_t found = KNone;
            for (size_t s : same)
                if (states[s].iPending == next) found = s;
            if (found != KNone && states[found].iCost <= cost + c) continue;
            if (found == KNone) {
                found = states.size();
                states.push_back({step.iLines[p].iTo, node, next, cost + c});
                same.push_back(found);
            }
            states[found].iCost = cost + c;
            open.emplace(cost + c, found);
        }
    }
    return KNone;
}

// The road list priced again step by step (the cheapest line where two join
// the same nodes).
uint32_t Recost(CRouteFinder& aFinder, CData& aMap, const std::vector<TRoadID>& aRoads) {
    std::vector<int32_t> nodes;
    for (TRoadID r : aRoads) nodes.push_back(int32_t(r & 0x0FFFFFFF));
    if (!aFinder.Forward()) std::reverse(nodes.begin(), nodes.end());
    uint32_t total = 0;
    int32_t previous = -1;
    std::vector<int32_t> pending, next, chosen;
    TStepContext step;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!ReadStep(aFinder, aMap, nodes[i], previous, pending, step)) return KNone;
        uint32_t cheapest = KNone;
        for (int32_t p = 0; p < step.iCount; ++p) {
            if (step.iLines[p].iTo != nodes[i + 1]) continue;
            const uint32_t c = StepCost(aFinder, step, previous, pending, p, next);
            if (c < cheapest) {
                cheapest = c;
                chosen = next;
            }
        }
        if (cheapest == KNone) return KNone;
        total += cheapest;
        pending = chosen;
        previous = nodes[i];
    }
    return total;
}

TSearchPoint NodePoint(CData& aData, int32_t aNode) {
    TSearchPoint p;
    TNodeRec rec;
    aData.ReadNode(aNode, &rec);
    p.iKind = TSearchPoint::KNode;
    p.iNode = aNode;
    p.iPoint = TPoint(rec.iX, rec.iY);
    return p;
}

int32_t RunSearch(CRouteFinder& aFinder, const TSearchPoint& aFrom, const TSearchPoint& aTo,
                  const std::vector<TSearchPoint>& aVias) {
    int32_t r = aFinder.Begin(aFrom, aTo, aVias.data(), int32_t(aVias.size()));
    if (r != 0) return r;
    int32_t work, remaining, percent;
    while ((r = aFinder.Step(&work, &remaining, &percent)) == CRouteFinder::KRunning) {
    }
    return r;
}

}  // namespace test
