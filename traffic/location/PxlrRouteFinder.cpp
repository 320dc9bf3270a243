/*
 * Finds the route from a start line to an end line by a best-first search over lines, run in time
 * slices. Setup stores the pair and Search drives the states: Begin queues the start line, Expand
 * takes the element of lowest estimate and queues the lines leaving its far node, and BuildRoute
 * follows the parent pointers back once the target is taken. The heap, the open list and the
 * closed list share raw pointers to elements owned by the block pool, so they are emptied whenever
 * the pool is rewound. A used finder needs Clear before the next Setup, which leaves those lists
 * alone.
 */
#include "traffic/location/PxlrRouteFinder.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/time/StopWatch.h"

namespace {
constexpr int32_t KClassAlwaysTaken = 10;
constexpr int32_t KElementBytes = 16;  // what an element counts against the budget
}  // namespace

CPXLRRouteFinder::CPXLRRouteFinder(MTrafficMap& aMap, TPXLRDecoderParams& aParams) : iMap(aMap), iParams(aParams) {}

CPXLRRouteFinder::~CPXLRRouteFinder() {
    for (TPQElem* block : iBlocks) delete[] block;
}

// Equal estimates are settled by the lower cost.
bool CPXLRRouteFinder::Less(const TPQElem* aA, const TPQElem* aB) {
    if (aA->iEstimate != aB->iEstimate) return aA->iEstimate < aB->iEstimate;
    return aA->iCost < aB->iCost;
}

// Elements are handed out in sequence and never given back singly. A block stays where it is when
// iBlocks grows, so the pointers in iParent, the heap and the lists remain valid until
// ReleaseLists.
CPXLRRouteFinder::TPQElem* CPXLRRouteFinder::NewElement() {
    const int32_t perBlock = std::max(iParams.iPoolBlockElements, 1);
    const size_t blockIndex = size_t(iUsed / perBlock);
    if (blockIndex >= iBlocks.size()) {
        // The block about to be added is counted in advance: with 100 elements a block and a limit
        // of 4000, two blocks (3200) fit and a third (4800) is refused.
        if (int64_t(iBlocks.size() + 1) * perBlock * KElementBytes > iParams.iElementMemoryLimit) return nullptr;
        TPQElem* block = new (std::nothrow) TPQElem[size_t(perBlock)];
        if (!block) return nullptr;
        iBlocks.push_back(block);
    }
    // The slot may hold an element of an earlier search, since iUsed restarts at 0 in the block
    // that is kept; hence the reset.
    TPQElem* element = &iBlocks[blockIndex][iUsed % perBlock];
    *element = TPQElem();
    ++iUsed;
    return element;
}

void CPXLRRouteFinder::MoveDown(size_t aPosition) {
    const size_t n = iQueue.size();
    for (;;) {
        const size_t left = aPosition * 2 + 1, right = left + 1;
        size_t smallest = aPosition;
        if (left < n && Less(iQueue[left], iQueue[smallest])) smallest = left;
        if (right < n && Less(iQueue[right], iQueue[smallest])) smallest = right;
        if (smallest == aPosition) return;
        std::swap(iQueue[aPosition], iQueue[smallest]);
        aPosition = smallest;
    }
}

bool CPXLRRouteFinder::Push(TPQElem* aElement) {
    try {
        iQueue.push_back(aElement);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Replace(iQueue.size() - 1);
    return true;
}

CPXLRRouteFinder::TPQElem* CPXLRRouteFinder::Pop() {
    if (iQueue.empty()) return nullptr;
    TPQElem* root = iQueue.front();
    iQueue.front() = iQueue.back();
    iQueue.pop_back();
    if (!iQueue.empty()) MoveDown(0);
    return root;
}

// Restores the heap around one changed position. Push uses it for a new last element, Expand for
// an element whose cost has dropped.
void CPXLRRouteFinder::Replace(size_t aPosition) {
    // Up, then down from where it stopped.
    while (aPosition > 0) {
        const size_t parent = (aPosition - 1) / 2;
        if (!Less(iQueue[aPosition], iQueue[parent])) break;
        std::swap(iQueue[aPosition], iQueue[parent]);
        aPosition = parent;
    }
    MoveDown(aPosition);
}

// Binary search, so aList must be sorted by road id; Insert keeps it that way.
bool CPXLRRouteFinder::Contains(const std::vector<TPQElem*>& aList, TRoadID aRoad) {
    const auto it = std::lower_bound(aList.begin(), aList.end(), aRoad,
                                     [](const TPQElem* e, TRoadID r) { return e->iRoad < r; });
    return it != aList.end() && (*it)->iRoad == aRoad;
}

bool CPXLRRouteFinder::Insert(std::vector<TPQElem*>& aList, TPQElem* aElement) {
    const auto it = std::lower_bound(aList.begin(), aList.end(), aElement->iRoad,
                                     [](const TPQElem* e, TRoadID r) { return e->iRoad < r; });
    try {
        aList.insert(it, aElement);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CPXLRRouteFinder::Remove(std::vector<TPQElem*>& aList, TRoadID aRoad) {
    const auto it = std::lower_bound(aList.begin(), aList.end(), aRoad,
                                     [](const TPQElem* e, TRoadID r) { return e->iRoad < r; });
    if (it != aList.end() && (*it)->iRoad == aRoad) aList.erase(it);
}

// Splits the road id into its node and, from bit 28 up, the index of the line among that node's
// lines. An unreadable node or an index past the lines read gives -1 and leaves aOut as it was.
int32_t CPXLRRouteFinder::ReadLine(TRoadID aRoad, TLineRec& aOut) {
    TNodeRec node;
    if (!iMap.Graph().ReadNode(RoadIdNode(aRoad), &node)) return -1;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = iMap.Graph().ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
    const int32_t index = int32_t(aRoad >> 28);
    if (index >= count) return -1;
    aOut = lines[index];
    aOut.iData = nullptr;
    aOut.iPointAttrs = nullptr;
    return 0;
}

// With a window of 0 to 4, classes 3 and 10 pass and class 7 does not.
bool CPXLRRouteFinder::InWindow(int32_t aClass) const {
    return aClass == KClassAlwaysTaken || (aClass >= iParams.iLowestClass && aClass <= iParams.iHighestClass);
}

void CPXLRRouteFinder::Setup(std::vector<TRoadID>* aRoute, const TLineRec& aStart, const TLineRec& aEnd,
                             int32_t aLimit, int32_t aLastPair) {
    iRoute = aRoute;
    iStart = aStart;
    iEnd = aEnd;
    iLimit = aLimit;
    iLastPair = aLastPair;
    const int32_t index = iMap.Graph().FindLineIndexAtNode(aEnd.iFrom, aEnd.iTo);
    iTarget = index >= 0 ? MakeRoadID(aEnd.iFrom, index) : KNoRoad;
    // Distances are measured to the far end of the end line for the last pair, otherwise to its
    // start. Expand's length test relies on this choice.
    iTargetNode = aLastPair ? aEnd.iTo : aEnd.iFrom;
    TNodeRec node;
    iTargetPoint = iMap.Graph().ReadNode(iTargetNode, &node) ? TPoint(node.iX, node.iY) : TPoint();
    iFound = nullptr;
    iState = ESetUp;
}

int32_t CPXLRRouteFinder::Begin() {
    TPQElem* element = NewElement();
    if (!element) {
        ReleaseLists(1);
        return KErrNoMemory;
    }
    const int32_t index = iMap.Graph().FindLineIndexAtNode(iStart.iFrom, iStart.iTo);
    element->iRoad = index >= 0 ? MakeRoadID(iStart.iFrom, index) : KNoRoad;
    // A cost includes the whole of its own line, so the start line is already paid for in full.
    element->iCost = iStart.iLength;
    // The start is alone in the queue, so its estimate decides nothing.
    element->iEstimate = 0;
    if (!Push(element) || !Insert(iOpen, element)) {
        ReleaseLists(1);
        return KErrNoMemory;
    }
    return 0;
}

// One slice of the search. An element goes from open to closed as it is popped, and a closed road
// is never queued again.
int32_t CPXLRRouteFinder::Expand() {
    MRoadGraph& graph = iMap.Graph();
    const auto outOfMemory = [&]() {
        ReleaseLists(1);
        iParams.iError = EPxlrNoMemory;
        return 1;
    };
    // The bound is inclusive: a setting of 50 takes up to 51 elements, and 0 still takes one.
    for (int32_t step = 0; step <= iParams.iRouteElementsPerStep; ++step) {
        TPQElem* e = Pop();
        if (!e) {
            iParams.iError = EPxlrNoRoute;
            return 1;
        }
        Remove(iOpen, e->iRoad);
        if (!Insert(iClosed, e)) return outOfMemory();
        // The target ends the search when it is popped, not when it is first queued, so a cheaper
        // way to it can still replace its parent in between.
        if (e->iRoad == iTarget) {
            iFound = e;
            return 0;
        }
        TLineRec line;
        if (ReadLine(e->iRoad, line) != 0) continue;
        TNodeRec to;
        if (!graph.ReadNode(line.iTo, &to)) continue;
        TLineRec leaving[KMaxNodeLines];
        const int32_t count = graph.ReadNodeLines(to, ELineReadPlain, leaving, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& next = leaving[k];
            const TRoadID road = MakeRoadID(to.iId, k);
            // Compares end nodes, so a second line joining the same two nodes also counts as going
            // back.
            if (next.iTo == line.iFrom && next.iFrom == line.iTo) continue;  // straight back
            if (graph.GetLineFlags(next) & KLineNoAwayFrom) continue;
            const bool target = road == iTarget;
            // The target may lie outside the class window, but the flag test above applies to it
            // as well.
            if (!target && !InWindow(next.iClass & 0xF)) continue;
            const int32_t v = e->iCost + next.iLength;
            TNodeRec far;
            const int32_t w = graph.ReadNode(next.iTo, &far) ? MapDistance(TPoint(far.iX, far.iY), iTargetPoint) : 0;
            const int32_t h = w > 1 ? w - 1 : 0;
            // With a limit of 500 and v at 420, w = 81 gives 500 and is kept, while w = 82 gives
            // 501 and is dropped. Before the last pair the target is exempt: v then holds its full
            // length although distances run to its start.
            if (v + h > iLimit && !(target && !iLastPair)) continue;
            if (Contains(iClosed, road)) continue;
            if (Contains(iOpen, road)) {
                // The open list tells whether the road is queued but not where, so its heap
                // position is found by a scan.
                for (size_t q = 0; q < iQueue.size(); ++q) {
                    TPQElem* held = iQueue[q];
                    if (held->iRoad != road) continue;
                    if (v < held->iCost) {
                        held->iParent = e;
                        // The distance part is carried over, which needs the old cost, so iCost
                        // changes afterwards: cost 300 and estimate 450 become 260 and 410.
                        held->iEstimate = v + (held->iEstimate - held->iCost);
                        held->iCost = v;
                        Replace(q);
                    }
                    break;
                }
                continue;
            }
            TPQElem* element = NewElement();
            if (!element) return outOfMemory();
            element->iRoad = road;
            element->iParent = e;
            element->iCost = v;
            element->iEstimate = v + w;
            if (!Push(element) || !Insert(iOpen, element)) return outOfMemory();
        }
    }
    if (iQueue.empty()) {
        iParams.iError = EPxlrNoRoute;
        return 1;
    }
    return 2;
}

// Appends to aRoute without clearing it. The length is the cost of the last element, with both the
// start and the target line counted whole.
int32_t CPXLRRouteFinder::BuildRoute(std::vector<TRoadID>& aRoute, int32_t& aLength, const TPQElem* aElement) {
    aLength = aElement ? aElement->iCost : 0;
    try {
        for (const TPQElem* e = aElement; e; e = e->iParent) aRoute.push_back(e->iRoad);
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    return 0;
}

// The state persists between calls, so another call resumes where the last slice stopped. Time is
// checked after each pass: at least one pass runs, and a single Expand can overrun the budget.
void CPXLRRouteFinder::Search() {
    TStopWatch watch;
    watch.Start();
    do {
        switch (iState) {
        case EIdle: return;
        case ESetUp: iState = Begin() == 0 ? ESearching : EFailed; break;
        case ESearching: {
            const int32_t result = Expand();
            if (result == 0) iState = EFound;
            else if (result == 1) iState = EFailed;
            else if (result != 2) PxlrLog(1, "CPXLRRouteFinder::Search: Unhandled return value of function CalculateRoute()!");
            break;
        }
        case EFound: {
            int32_t length = 0;
            iState = iRoute && BuildRoute(*iRoute, length, iFound) == 0 ? EDone : EFailed;
            iRouteLength = length;
            break;
        }
        default: PxlrLog(1, "CPXLRRouteFinder::Search: Unhandled state!"); return;
        }
    } while (int32_t(watch.ElapsedMs()) < iBudget && iState != EFailed && iState != EDone);
    // An error that is already set is not overwritten by the end of a slice.
    if (iState != EFailed && iState != EDone && iParams.iError == EPxlrNone) iParams.iError = EPxlrSliceEnded;
}

// Invalidates every element pointer, iFound included. Without aFull a list keeps its storage up to
// twice the granularity: at 64, a capacity of 128 stays and 129 is freed.
void CPXLRRouteFinder::ReleaseLists(int32_t aFull) {
    const auto release = [aFull](std::vector<TPQElem*>& aList, size_t aStep) {
        aList.clear();
        if (aFull || aList.capacity() > 2 * aStep) std::vector<TPQElem*>().swap(aList);
    };
    const size_t step = size_t(std::max(iParams.iQueueGranularity, 1));
    release(iQueue, step);
    release(iOpen, step);
    release(iClosed, step);
    // Every block but the first goes back to the budget.
    while (iBlocks.size() > 1) {
        delete[] iBlocks.back();
        iBlocks.pop_back();
    }
    iUsed = 0;
}

void CPXLRRouteFinder::Clear() {
    iState = EIdle;
    iFound = nullptr;
    iRouteLength = 0;
    ReleaseLists(1);
}
