/*
 * Manages what a planning request owns: the via array, which it allocates and frees, and one
 * reference to a list of old roads, which is released on demand and not by the destructor.
 */
#include "routing/PlanRequest.h"

#include <new>

TPlanRequest::~TPlanRequest() { ClearVias(); }

void TPlanRequest::ClearVias() {
    delete[] iVias;
    iVias = nullptr;
    iViaCount = 0;
}

void TPlanRequest::ReleaseOldRoads() {
    if (iOldRoads) iOldRoads->Release();
    iOldRoads = nullptr;
}

int32_t TPlanRequest::SetViaCount(int32_t aCount) {
    // The old vias go before the count is checked, so a refused count leaves none. Zero succeeds
    // with no array; a negative count or 4194304 fails, 4194303 is the largest accepted.
    ClearVias();
    if (aCount <= 0 || aCount >= KMaxVias) return aCount == 0 ? 1 : 0;
    iVias = new (std::nothrow) TRoutePlace[aCount];
    if (!iVias) return 0;
    iViaCount = aCount;
    return 1;
}

TPlanRequest& TPlanRequest::operator=(const TPlanRequest& aOther) {
    if (this == &aOther) return *this;
    iKind = aOther.iKind;
    iPoiType = aOther.iPoiType;
    iAcceptNearGoal = aOther.iAcceptNearGoal;
    iFirstViaIndex = aOther.iFirstViaIndex;
    iUnitMode = aOther.iUnitMode;
    iSearchSliceMs = aOther.iSearchSliceMs;
    iTimesSliceMs = aOther.iTimesSliceMs;
    iGuidanceSliceMs = aOther.iGuidanceSliceMs;
    iRouteNode = aOther.iRouteNode;
    // No Retain here: both requests now share one reference, so the source has to clear its
    // pointer afterwards, as StartPlanning does.
    iOldRoads = aOther.iOldRoads;
    iDrivenSinceLeft = aOther.iDrivenSinceLeft;
    iPassedNode = aOther.iPassedNode;
    iEndNode = aOther.iEndNode;
    iOldRemainingSeconds = aOther.iOldRemainingSeconds;
    iDistanceToDestination = aOther.iDistanceToDestination;
    iLeavesRoute = aOther.iLeavesRoute;
    iIncidentsAhead = aOther.iIncidentsAhead;
    iAheadNode = aOther.iAheadNode;
    iAheadTime = aOther.iAheadTime;
    iLookAheadSeconds = aOther.iLookAheadSeconds;
    iDeparture = aOther.iDeparture;
    iDestination = aOther.iDestination;
    iItineraryLink = aOther.iItineraryLink;
    ClearVias();
    // Vias are copied all or none.
    bool complete = true;
    for (int32_t i = 0; i < aOther.iViaCount; ++i)
        if (aOther.iVias[i].iKind == TRoutePlace::EEmpty) complete = false;
    if (complete && aOther.iViaCount > 0 && SetViaCount(aOther.iViaCount))
        for (int32_t i = 0; i < iViaCount; ++i) iVias[i] = aOther.iVias[i];
    return *this;
}
