/*
 * Prices lines for the route search, in hundredths of a second or, for shortest routes, in
 * weighted metres. LineCost takes its speed from LineSpeed, which starts from the map's speed and
 * applies caps and reductions in a fixed order. THeuristic derives its multiplier on the same two
 * scales, so that estimates and costs can be compared.
 */
#include "routing/search/TravelTime.h"

#include <algorithm>

#include "DataCore/Database/views/LineAvoidance.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "routing/search/LineFlags.h"

namespace {
constexpr int32_t KPerMetreScale = 256;
}

void THeuristic::Update(int32_t aPercent, bool aShortest, int32_t aMaxSpeed) {
    // Also keeps the divisor 101 - aPercent above zero; the previous values stay in force.
    if (aPercent > 100) return;
    iPercent = aPercent;
    iShift = aShortest ? 7 : 4;
    iBase = (1 << iShift) - aPercent + 100;
    if (aShortest) {
        iMultiplier = static_cast<uint32_t>(iBase);
        iPruning = 5;
    } else {
        // At 100 percent iBase is 16, so 120 km/h gives 48, which is 3 hundredths of a second per
        // metre times 16.
        iMultiplier = static_cast<uint32_t>(iBase * 360 / std::max(aMaxSpeed, 1));
        iPruning = 100 / (101 - aPercent);
    }
}

CTravelTimeCalculator::CTravelTimeCalculator(MRoadGraph& aMap, const TRouteSearchSettings& aSettings)
    : iMap(aMap), iSettings(aSettings) {}

int32_t CTravelTimeCalculator::TimeOfDay(int32_t aElapsed) const {
    if (iDeparture == 0x7FFFFFFF) return -1;
    // Elapsed time is in hundredths, the departure in seconds: 28800 and 12050 give 28920.
    return iDeparture + aElapsed / 100;
}

int32_t CTravelTimeCalculator::ExtraBySpeed(int32_t aSpeed) {
    int32_t extra = 3750;
    // Slower bands cost more, and 50 and 70 belong to the faster band. LineCost divides by 10000,
    // so 15000 adds 1.5 hundredths per metre.
    if (aSpeed <= 24)
        extra = 15000;
    else if (aSpeed < 50)
        extra = 11250;
    else if (aSpeed < 70)
        extra = 7500;
    return extra * KPerMetreScale / 256;
}

int32_t CTravelTimeCalculator::LineSpeed(TLineRec& aLine, int32_t aElapsed) {
    const uint32_t flags = SearchLineFlags(iMap, aLine);
    const int32_t roadClass = aLine.iClass & 0xF;
    // Avoided lines stay passable at a prohibitive speed: 1000 m at 1 km/h costs an hour.
    if (iSettings.iAvoidToll && (flags & KSearchLineToll)) return 1;
    if (iSettings.iCarPool == 2 && (flags & KSearchLineCarPool)) return 3;
    if (ClosedInSearchDirection(flags) && roadClass < KFirstFerryClass) return KMinSpeed;

    // The map's speed of the line: its time profile (only when the run has a
    // departure time), its own speeds, its speed profile or the table of its
    // class and form. A truck drives the line's own speeds slower.
    const int32_t time = iMode.iTimeDependent ? TimeOfDay(aElapsed) : -1;
    int32_t d = iMap.GetLineBaseSpeed(aLine, time);
    if (aLine.iSpeedFromProfile && iSettings.iTruckMode) d = d * iSettings.iTruckSpeedFactor / 100;
    const int32_t cap = iSettings.MaxSpeed();
    if (cap > 0) d = std::min(d, cap);
    d = std::max(d, KMinSpeed);

    // Takes 5 percent off per class, down to half: class 4 keeps 80 percent.
    if (iMode.iCityVia) d = std::max(d * std::max(50, 100 - 5 * roadClass) / 100, KMinSpeed);
    if (iSettings.iSlowRoadsOn && iAvoid && iSlowSource && iSlowSource->MarksSlowRoadNode(aLine.iFrom)) {
        // The search runs against the travel direction when not forward, so the two nodes are
        // swapped. The values 0 and 255 leave the speed unchanged; another value replaces it, city
        // reduction included.
        const int32_t s = iMode.iForward ? iAvoid->GetLineSpeed(aLine.iFrom, iSlowSource, aLine.iTo)
                                         : iAvoid->GetLineSpeed(aLine.iTo, iSlowSource, aLine.iFrom);
        if (s != 0 && s != 255) d = cap > 0 ? std::min(s, cap) : s;
        d = std::max(d, KMinSpeed);
    }
    if (iSettings.iAvoidUnpaved && (flags & KSearchLineUnpaved)) d = std::max(d / 4, KMinSpeed);
    if (iMode.iSlowVehicle && roadClass == 0) d = std::max(d / 2, KMinSpeed);
    // Adds a tenth, rounded: 50 becomes 55.
    if (iSettings.iCarPool == 3 && (flags & KSearchLineCarPool)) d = (11 * d + 5) / 10;
    return d;
}

uint32_t CTravelTimeCalculator::LineCost(TLineRec& aLine, int32_t aElapsed, bool aNearGoal) {
    const uint32_t length = aLine.iLength;
    if (iMode.iShortest) {
        const uint32_t flags = SearchLineFlags(iMap, aLine);
        // The first matching rule decides, so the factors never multiply each other.
        if (iSettings.iAvoidToll && (flags & KSearchLineToll)) return length * 10;
        if (iSettings.iCarPool == 2 && (flags & KSearchLineCarPool)) return length * 5;
        if (iMode.iOneWayDoubling && ClosedInSearchDirection(flags)) return length * 2;
        if (iSettings.iCarPool == 3 && (flags & KSearchLineCarPool)) return length * 19 / 20;
        return length;
    }
    const int32_t v = aNearGoal ? iAverageReduced : LineSpeed(aLine, aElapsed);
    // Must come before the extra is computed below, which reads this field.
    if (iMode.iTruckEnergy) iMode.iExtraPerMetre = ExtraBySpeed(v);
    // Metres times 360 over km/h gives hundredths of a second: 1000 m at 50 km/h cost 7200, or 72
    // s.
    const uint32_t drive = length * 360u / static_cast<uint32_t>(std::max(v, 1));
    const int32_t extra = static_cast<int32_t>(static_cast<int64_t>(length) * iMode.iExtraPerMetre / 10000);
    return drive + static_cast<uint32_t>(extra);
}
