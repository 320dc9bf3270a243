// TPlanRequest: the one value that describes a planning run (where from,
// where to, through which vias, of which plan kind, the slice budgets of the
// route builder and the tracker's figures for re-planning while driving).
// The coordinator keeps one pending request and the builder copies it at
// every start. Places are the route's own (TRoutePlace; kind 15 empty).
#pragma once
#include <cstdint>

#include "routing/route/Route.h"

enum EPlanKind : int32_t {
    EPlanFromTo = 0,
    EPlanToDestination = 1,
    EPlanRejoinRoute = 2,
    EPlanOffRoute = 3,
    EPlanRecalculate = 4,
    EPlanAlternative = 5,
    EPlanVia = 6,
    EPlanAvoid = 7,
    EPlanTrimRoute = 8,
    EPlanTraffic = 9,
    EPlanPeriodic = 10,
    EPlanRebuild = 11,
    EPlanNearestPoi = 12,
    EPlanBetterRoute = 13,
};

// Kinds 9, 10 and 13 run in the background: smaller budgets, cancelled by
// any foreground plan, no progress shown.
inline bool IsBackgroundPlanKind(int32_t aKind) { return aKind == 9 || aKind == 10 || aKind == 13; }
// The kinds a driver asks for.
inline bool IsUserPlanKind(int32_t aKind) {
    return aKind == 0 || aKind == 1 || aKind == 5 || aKind == 6 || aKind == 7 || aKind == 12;
}

class TPlanRequest {
public:
    // The largest via count SetViaCount accepts (exclusive).
    static constexpr int32_t KMaxVias = 4194304;

    TPlanRequest() = default;
    TPlanRequest(const TPlanRequest&) = delete;
    ~TPlanRequest();
    // Copies every scalar, both places, the itinerary link and the kind-13
    // words; the vias as a deep copy that an empty via stops (leaving none);
    // the old road list as a pointer (the one reference travels with it).
    TPlanRequest& operator=(const TPlanRequest& aOther);

    // Frees the vias and makes aCount empty ones: 1, or 0 (no vias) when
    // the count is out of range or memory runs out.
    int32_t SetViaCount(int32_t aCount);
    void ClearVias();
    // Drops the reference to the old road list (if any).
    void ReleaseOldRoads();

    TRoutePlace iDeparture;
    TRoutePlace iDestination;
    int32_t iKind = EPlanToDestination;
    int32_t iPoiType = -1;
    int32_t iAcceptNearGoal = 0;
    int32_t iFirstViaIndex = -1;
    int32_t iUnitMode = 0;
    int32_t iSearchSliceMs = 50;
    int32_t iTimesSliceMs = 750;
    int32_t iGuidanceSliceMs = 750;
    int32_t iRouteNode = -1;
    CRouteRoads* iOldRoads = nullptr;
    int32_t iDrivenSinceLeft = -1;
    int32_t iPassedNode = -1;
    int32_t iEndNode = -1;
    int32_t iOldRemainingSeconds = -1;
    int32_t iDistanceToDestination = -1;
    int32_t iLeavesRoute = 0;
    int32_t iIncidentsAhead = 0;
    TRoutePlace* iVias = nullptr;
    int32_t iViaCount = 0;
    // First stop in the low 16 bits, number of stops in the high 16; -1 none.
    int32_t iItineraryLink = -1;
    int32_t iAheadNode = -1;
    int32_t iAheadTime = 0;
    int32_t iLookAheadSeconds = 0;
};

// The itinerary link of aCount stops from aFirst.
inline int32_t ItineraryLink(int32_t aFirst, int32_t aCount) { return aFirst | (aCount << 16); }
