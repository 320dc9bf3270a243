// TParamsPlanRoute: the record with which a menu opens the route-planning
// task (gadget 315): what kind of plan, the opener's context word, and the
// few values a kind needs. The opener owns it and keeps it until the task
// has closed; the task keeps only the pointer and reads it at its start.
#pragma once
#include <cstdint>

class TLocation;

struct TParamsPlanRoute {
    enum : int32_t {
        KMinimiseDelays = 1, KAroundTraffic = 2, KAlternative = 3, KRecalculate = 4, KAvoidPart = 5,
        KToLocation = 6,  // travel via the place (the task plans it as a via)
        KRoadBlock = 7, KFromSelector = 8, KHome = 9, KLastDestination = 10, KNextStop = 11
    };
    int32_t iKind = 0;
    int32_t iContext = 0;  // handed on to the task's questions and its route summary
    int32_t iValue = 0;    // kind 8: show the departure advisor first
    int32_t iValue2 = 0;   // kind 7: the length of the road block ahead, metres
    const TLocation* iLocation = nullptr;  // kind 6 the via, kind 8 the destination; not owned
    int32_t iExtra = 0;    // kind 8: let the user choose a departure time

    void PlanTo(int32_t aContext, const TLocation* aLocation) { Fill(KToLocation, aContext, 0, 0, aLocation, 0); }
    void PlannedFromSelector(int32_t aContext, int32_t aValue, const TLocation* aLocation, int32_t aExtra) {
        Fill(KFromSelector, aContext, aValue, 0, aLocation, aExtra);
    }
    void RoadBlock(int32_t aContext, int32_t aLength) { Fill(KRoadBlock, aContext, 0, aLength, nullptr, 0); }
    // Traffic, alternative, recalculate, avoid part, home, last destination, next stop.
    void Plain(int32_t aKind, int32_t aContext) { Fill(aKind, aContext, 0, 0, nullptr, 0); }

private:
    void Fill(int32_t aKind, int32_t aContext, int32_t aValue, int32_t aValue2, const TLocation* aLocation,
              int32_t aExtra) {
        iKind = aKind;
        iContext = aContext;
        iValue = aValue;
        iValue2 = aValue2;
        iLocation = aLocation;
        iExtra = aExtra;
    }
};
