#include "tests/routing/search/ReferenceSearch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/active/UncheckedCopy.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"
#include "tests/routing/search/OpenHeap.h"

namespace test {

struct TReferenceRoads::TNode {
    int32_t iCount = 0;
    std::vector<TLineRec> iLines;
    std::vector<uint32_t> iFlags;
    // The lines' restriction codes, which the reader hands out in a buffer
    // of its own that the next read fills again.
    std::vector<std::vector<uint32_t>> iCodes;
    int32_t iLeftHand = 0;
};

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

bool ReadStep(CRouteFinder& aFinder, TReferenceRoads& aMap, int32_t aNode, int32_t aPrevious,
              const std::vector<int32_t>& aPending, TStepContext& aOut) {
    // Read from the map itself, not through the finder's cache of its run.
    const TReferenceRoads::TNode* node = aMap.Node(aNode, aFinder.LineReadMode());
    if (!node) return false;
    aOut.iCount = node->iCount;
    // Copied outside the address checks (foundation/active/UncheckedCopy.h):
    // a node's records at every state the reference takes.
    CopyForward(aOut.iLines, node->iLines.data(), std::ptrdiff_t(node->iLines.size()));
    CopyForward(aOut.iFlags, node->iFlags.data(), std::ptrdiff_t(node->iFlags.size()));
    aFinder.DescribeJunction(aOut.iJunction, aOut.iLines, aOut.iFlags, aOut.iCount, aPrevious);
    aOut.iLeftHand = node->iLeftHand;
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

// The reference's open list, (cost, state) smallest first.
using TOpenStates = test::TOpenHeap<std::pair<uint32_t, size_t>, std::less<std::pair<uint32_t, size_t>>>;

}  // namespace

struct TReferenceRoads::TKept {
    // Read mode -> the nodes as read, by number (nullptr: not read yet, or
    // not readable). Looked up by index, not hashed: the reference asks at
    // every state it takes, in unoptimised code.
    std::map<uint32_t, std::vector<std::unique_ptr<TNode>>> iByMode;
    uint32_t iLastMode = 0;
    std::vector<std::unique_ptr<TNode>>* iLast = nullptr;
    // A number past the map's count, should one be asked for.
    std::unordered_map<uint64_t, std::unique_ptr<TNode>> iOthers;
    // A search's first state at each node; empty again between searches.
    std::vector<size_t> iFirstStates;
};

TReferenceRoads::TReferenceRoads(CData& aMap) : iMap(aMap), iKept(std::make_unique<TKept>()) {}
TReferenceRoads::~TReferenceRoads() = default;

std::vector<size_t>& TReferenceRoads::FirstStates() {
    if (iKept->iFirstStates.empty()) iKept->iFirstStates.assign(iMap.NodeCount(), ~size_t(0));
    return iKept->iFirstStates;
}

const TReferenceRoads::TNode* TReferenceRoads::Node(int32_t aNode, uint32_t aReadType) {
    TKept& kept = *iKept;
    if (!kept.iLast || kept.iLastMode != aReadType) {
        kept.iLast = &kept.iByMode[aReadType];
        kept.iLastMode = aReadType;
        if (kept.iLast->empty()) kept.iLast->resize(iMap.NodeCount());
    }
    std::unique_ptr<TNode>& slot =
        aNode >= 0 && size_t(aNode) < kept.iLast->size()
            ? (*kept.iLast)[size_t(aNode)]
            : kept.iOthers[(uint64_t(aReadType) << 32) | uint32_t(aNode)];
    return slot ? slot.get() : Read(aNode, aReadType, slot);
}

const TReferenceRoads::TNode* TReferenceRoads::Read(int32_t aNode, uint32_t aReadType, std::unique_ptr<TNode>& aKept) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!iMap.ReadNode(aNode, &rec)) return nullptr;
    const int32_t count = iMap.ReadNodeLines(rec, aReadType, lines, KMaxNodeLines);
    if (count < 0) return nullptr;
    auto node = std::make_unique<TNode>();
    node->iCount = count;
    node->iLines.assign(lines, lines + count);
    node->iCodes.resize(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        node->iFlags.push_back(SearchLineFlags(iMap, lines[k]));
        TLineRec& line = node->iLines[size_t(k)];
        if (line.iData && (line.iFlags & KLineHasTurnCodes)) {
            const uint32_t* codes = static_cast<const uint32_t*>(line.iData);
            node->iCodes[size_t(k)].assign(codes, codes + line.iCount);
            line.iData = node->iCodes[size_t(k)].data();
        }
    }
    node->iLeftHand = iMap.IsLeftHandTraffic(TPoint(rec.iX, rec.iY));
    aKept = std::move(node);
    return aKept.get();
}

uint32_t ReferenceCost(CRouteFinder& aFinder, CData& aMap, int32_t aFrom, int32_t aTo, int64_t* aSettled) {
    TReferenceRoads roads(aMap);
    return ReferenceCost(aFinder, roads, aFrom, aTo, aSettled);
}

uint32_t Recost(CRouteFinder& aFinder, CData& aMap, const std::vector<TRoadID>& aRoads) {
    TReferenceRoads roads(aMap);
    return Recost(aFinder, roads, aRoads);
}

// Dijkstra over (node, node came from, pending words). The pending words
// of a state are kept once each and named by number (nearly every state has
// none), and the states of one node are chained from the node's first, in
// a table by node that the map's nodes share across searches (emptied
// again at the end of each).
uint32_t ReferenceCost(CRouteFinder& aFinder, TReferenceRoads& aMap, int32_t aFrom, int32_t aTo, int64_t* aSettled) {
    constexpr size_t KNoState = ~size_t(0);
    const int32_t start = aFinder.Forward() ? aFrom : aTo;
    const int32_t goal = aFinder.Forward() ? aTo : aFrom;
    struct TState {
        int32_t iNode, iPrevious;
        size_t iPending;
        uint32_t iCost;
        size_t iNextSame;  // the next state of the same node, KNoState for none
    };
    std::vector<TState> states;
    std::vector<std::vector<int32_t>> pendings{{}};
    std::map<std::vector<int32_t>, size_t> pendingIds{{{}, 0}};
    // Node -> the first of its states: the shared table for the map's
    // nodes, a map of this search's own for any number past them.
    std::vector<size_t>& firstOf = aMap.FirstStates();
    std::vector<int32_t> touched;
    std::unordered_map<int32_t, size_t> others;
    struct TEmptied {
        std::vector<size_t>& iFirst;
        std::vector<int32_t>& iTouched;
        ~TEmptied() {
            for (int32_t n : iTouched) iFirst[size_t(n)] = ~size_t(0);
        }
    } emptied{firstOf, touched};
    auto firstAt = [&](int32_t aNode) -> size_t& {
        if (aNode >= 0 && size_t(aNode) < firstOf.size()) {
            size_t& first = firstOf[size_t(aNode)];
            if (first == KNoState) touched.push_back(aNode);
            return first;
        }
        return others.emplace(aNode, KNoState).first->second;
    };
    TOpenStates open;
    states.push_back({start, -1, 0, 0, KNoState});
    firstAt(start) = 0;
    open.Push({0, 0});
    TStepContext step;
    std::vector<int32_t> next;
    while (!open.Empty()) {
        const auto [cost, id] = open.Pop();
        if (states[id].iCost < cost) continue;
        if (aSettled) ++*aSettled;
        const int32_t node = states[id].iNode, previous = states[id].iPrevious;
        const size_t pendingId = states[id].iPending;
        if (node == goal) return cost;
        if (!ReadStep(aFinder, aMap, node, previous, pendings[pendingId], step)) return KNone;
        for (int32_t p = 0; p < step.iCount; ++p) {
            const uint32_t c = StepCost(aFinder, step, previous, pendings[pendingId], p, next);
            if (c == KNone) continue;
            size_t nextId = 0;
            if (!next.empty()) {
                const auto [at, added] = pendingIds.emplace(next, pendings.size());
                if (added) pendings.push_back(next);
                nextId = at->second;
            }
            const int32_t to = step.iLines[p].iTo;
            size_t& first = firstAt(to);
            size_t found = KNoState, last = KNoState;
            for (size_t s = first; s != KNoState; s = states[s].iNextSame) {
                if (states[s].iPrevious == node && states[s].iPending == nextId) found = s;
                last = s;
            }
            if (found != KNoState && states[found].iCost <= cost + c) continue;
            if (found == KNoState) {
                found = states.size();
                states.push_back({to, node, nextId, cost + c, KNoState});
                if (last == KNoState) first = found;
                else states[last].iNextSame = found;
            }
            states[found].iCost = cost + c;
            open.Push({cost + c, found});
        }
    }
    return KNone;
}

// The road list priced again step by step (the cheapest line where two join
// the same nodes).
uint32_t Recost(CRouteFinder& aFinder, TReferenceRoads& aMap, const std::vector<TRoadID>& aRoads) {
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
