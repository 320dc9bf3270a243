// CTravelTimeCalculator: what a line costs the route search. The speed the
// search assumes on a line, the cost of driving it (hundredths of a second,
// or metres when the shortest route is asked for) and the weight of the
// distance estimate. The search and every check of its results share it, so
// that both price a road list alike.
#pragma once
#include <cstdint>

#include "foundation/stream/MapRecords.h"
#include "routing/search/RouteSearchSettings.h"

class MRoadGraph;
class MLineAvoidance;
class MRouteSpeedSettings;

// Flag-word bits the search reads.
constexpr uint32_t KSearchLineReducedSpeed = 0x01;
constexpr uint32_t KSearchLineAccessOnly = 0x02;
constexpr uint32_t KSearchLineUnpaved = 0x04;
constexpr uint32_t KSearchLineNoBackward = 0x08;  // not drivable against the line
constexpr uint32_t KSearchLineNoForward = 0x10;   // not drivable from its from-node
constexpr uint32_t KSearchLineToll = 0x80;
constexpr uint32_t KSearchLineJunctionLink = 0x200;
constexpr uint32_t KSearchLineCarPool = 0x400;
constexpr int32_t KFirstFerryClass = 9;
constexpr int32_t KMinSpeed = 5;

// The run's mode as the costs see it.
struct TSearchMode {
    int32_t iForward = 0;
    int32_t iTimeDependent = 0;
    int32_t iShortest = 0;
    int32_t iTruckEnergy = 0;
    int32_t iSlowVehicle = 0;
    int32_t iOneWayDoubling = 1;
    int32_t iExtraPerMetre = 3750;  // 1/10,000 of a hundredth of a second per metre
    int32_t iCityVia = 0;           // the city-via pass slows the small roads
};

// The weight of the distance estimate at a percent of 81 to 100.
struct THeuristic {
    int32_t iPercent = 100;
    int32_t iShift = 4;
    int32_t iBase = 16;
    uint32_t iMultiplier = 0;
    int32_t iPruning = 100;

    // aMaxSpeed: the estimate's speed (km/h) in the fastest modes.
    void Update(int32_t aPercent, bool aShortest, int32_t aMaxSpeed);
    uint32_t Key(uint32_t aCost, uint32_t aDistance, bool aPlainCost) const {
        if (aPlainCost) return aCost;
        return aCost + static_cast<uint32_t>((static_cast<uint64_t>(aDistance) * iMultiplier) >> iShift);
    }
};

class CTravelTimeCalculator {
public:
    CTravelTimeCalculator(MRoadGraph& aMap, const TRouteSearchSettings& aSettings);
    virtual ~CTravelTimeCalculator() = default;

    void SetMode(const TSearchMode& aMode) { iMode = aMode; }
    const TSearchMode& Mode() const { return iMode; }
    // Seconds since 1970 of the departure, 0x7FFFFFFF when none is set.
    void SetDepartureTime(int32_t aSeconds) { iDeparture = aSeconds; }
    // The avoid list's slow-road speeds, used when the slow-road switch is on.
    void SetSlowRoads(MLineAvoidance* aAvoid, const MRouteSpeedSettings* aSource) {
        iAvoid = aAvoid;
        iSlowSource = aSource;
    }
    void SetAverageReducedSpeed(int32_t aSpeed) { iAverageReduced = aSpeed; }
    int32_t AverageReducedSpeed() const { return iAverageReduced; }

    // Seconds since 1970 at aElapsed hundredths of a second after departure,
    // -1 when no departure time is set.
    int32_t TimeOfDay(int32_t aElapsed) const;
    // km/h the search assumes on the line in the search direction.
    int32_t LineSpeed(TLineRec& aLine, int32_t aElapsed);
    // The cost of driving the whole line; aNearGoal prices it at the average
    // reduced speed.
    uint32_t LineCost(TLineRec& aLine, int32_t aElapsed, bool aNearGoal = false);
    // The truck-energy extra time per metre at the speed.
    static int32_t ExtraBySpeed(int32_t aSpeed);
    // 1 when the line is closed in the search direction.
    bool ClosedInSearchDirection(uint32_t aFlags) const {
        return (aFlags & (iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward)) != 0;
    }

private:
    MRoadGraph& iMap;
    const TRouteSearchSettings& iSettings;
    TSearchMode iMode;
    int32_t iDeparture = 0x7FFFFFFF;
    int32_t iAverageReduced = 30;
    MLineAvoidance* iAvoid = nullptr;
    const MRouteSpeedSettings* iSlowSource = nullptr;
};
