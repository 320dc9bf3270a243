// The route between the candidate lines of two consecutive LR-points: a
// best-first search over lines (a line is one element; its cost runs from
// the start of the start line to the end of this line, its estimate adds
// the straight distance to the target node), pruned by the length the
// reference allows, run in slices.
#pragma once
#include <cstdint>
#include <vector>

#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/views/TrafficMap.h"
#include "traffic/location/PxlrFormats.h"

class CPXLRRouteFinder {
public:
    enum TState : int32_t { EIdle = 0, ESetUp = 1, ESearching = 2, EFound = 4, EFailed = 5, EDone = 6 };
    struct TPQElem {
        TRoadID iRoad = KNoRoad;
        TPQElem* iParent = nullptr;
        int32_t iCost = 0;      // metres from the start of the start line to the end of this line
        int32_t iEstimate = 0;  // cost + the straight distance on to the target node
    };

    CPXLRRouteFinder(MTrafficMap& aMap, TPXLRDecoderParams& aParams);
    ~CPXLRRouteFinder();
    CPXLRRouteFinder(const CPXLRRouteFinder&) = delete;
    CPXLRRouteFinder& operator=(const CPXLRRouteFinder&) = delete;

    void Setup(std::vector<TRoadID>* aRoute, const TLineRec& aStart, const TLineRec& aEnd, int32_t aLimit,
               int32_t aLastPair);
    void Search();
    void SetBudget(int32_t aMs) { iBudget = aMs; }
    int32_t Begin();
    // 0 found, 1 failed, 2 more to do.
    int32_t Expand();
    // The road ids of the route, the target line first: 0, or KErrNoMemory.
    int32_t BuildRoute(std::vector<TRoadID>& aRoute, int32_t& aLength, const TPQElem* aElement);
    void Clear();
    void ReleaseLists(int32_t aFull);

    int32_t State() const { return iState; }
    int32_t RouteLength() const { return iRouteLength; }
    int32_t ElementsInUse() const { return iUsed; }

private:
    TPQElem* NewElement();
    bool Push(TPQElem* aElement);
    TPQElem* Pop();
    void Replace(size_t aPosition);
    void MoveDown(size_t aPosition);
    static bool Less(const TPQElem* aA, const TPQElem* aB);
    static bool Contains(const std::vector<TPQElem*>& aList, TRoadID aRoad);
    static bool Insert(std::vector<TPQElem*>& aList, TPQElem* aElement);
    static void Remove(std::vector<TPQElem*>& aList, TRoadID aRoad);
    int32_t ReadLine(TRoadID aRoad, TLineRec& aOut);
    bool InWindow(int32_t aClass) const;

    MTrafficMap& iMap;
    TPXLRDecoderParams& iParams;
    int32_t iState = EIdle;
    int32_t iBudget = 100;
    int32_t iLimit = 0;
    int32_t iLastPair = 0;
    TLineRec iStart, iEnd;
    TRoadID iTarget = KNoRoad;
    int32_t iTargetNode = -1;
    TPoint iTargetPoint;
    TPQElem* iFound = nullptr;
    std::vector<TRoadID>* iRoute = nullptr;
    int32_t iRouteLength = 0;
    // The element pool: blocks of elements, within the memory budget.
    std::vector<TPQElem*> iBlocks;
    int32_t iUsed = 0;
    std::vector<TPQElem*> iQueue;  // a binary heap, the root at index 0
    std::vector<TPQElem*> iOpen;   // sorted by road id
    std::vector<TPQElem*> iClosed;
};
