// TParamsStatusGadget: the record with which a screen opens the route
// status screen (gadget 1). The opener owns it and keeps it while the
// screen is open; every planner resets it, sets the kind to 1 and opens the
// screen just before it hands its plan request to the planning coordinator.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"

struct TParamsStatusGadget {
    TParamsStatusGadget() { Reset(); }
    // The reset values; the previous route's nodes are freed (the array
    // keeps its granularity), the previous-blocked word is left.
    void Reset() {
        iKind = 0;
        iCancelRunningPlanning = 1;
        iTollEndpoints = iHovEndpoints = iFerryEndpoints = 0;
        iQuiet = 0;
        iComparing = 0;
        iNotifyTrafficOfDeparture = 0;
        iPreviousTime = iPreviousDistance = 0;
        iComparisonId = -1;
        iPreviousRouteNodes.Reset();
        iAlternativePlanned = 0;
        iComparisonStage = 0;
        iChosenRouteKind = 0;
        iShowSafetyReminder = 0;
        iAutoClose = 1;
        iDialogStyle = 0;
        iOfferDepartureAdvisor = 0;
        iReserved = 0;
    }

    int32_t iKind;                     // 0 route summary, 1 planning in progress, 2 searching the destination first
    int32_t iCancelRunningPlanning;    // a run still in progress is cancelled when the screen starts planning
    int32_t iTollEndpoints;            // route ends on a toll road: bit 0 departure, bit 1 destination; -1 warned
    int32_t iHovEndpoints;
    int32_t iFerryEndpoints;
    int32_t iQuiet;                    // no flash message of the screen's own
    int32_t iComparing;                // a route comparison runs
    int32_t iNotifyTrafficOfDeparture;
    int32_t iPreviousTime;             // seconds of the route before a traffic re-plan; not 0: compare
    int32_t iPreviousDistance;         // metres
    int32_t iPreviousBlocked = 0;      // the previous route runs over a closed road
    int32_t iComparisonId;             // -1 none pending
    CSimpleArray<int32_t> iPreviousRouteNodes{8};
    int32_t iUnused = 0;
    int32_t iAlternativePlanned;
    int32_t iComparisonStage;
    int32_t iChosenRouteKind;
    int32_t iShowSafetyReminder;
    int32_t iAutoClose;
    int32_t iDialogStyle;
    int32_t iOfferDepartureAdvisor;
    int32_t iReserved;
};
