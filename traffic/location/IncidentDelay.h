// What a decoded incident's node path gives besides its place: its speed,
// affected length and delay (the delay manager, run when a path manager
// finishes), its approach lines (the lines that lead into the jam from
// behind, each with the reduced speed it is driven at) and the slow-road
// records through which route planning takes the incident into account.
#pragma once
#include <cstdint>

#include "DataCore/Database/views/TrafficMap.h"
#include "traffic/store/TrafficIncident.h"

class CSlowRoadsData;
class CTrafficIncidentLinesCacheBase;
class ISlowRoadFilterBase;
class ITrafficMemoryPage;

class ITrafficDelayManager {
public:
    virtual ~ITrafficDelayManager() = default;
    virtual void UpdateIncident(CTrafficIncident& aIncident, MTrafficMap& aMap,
                                const CTrafficIncidentLinesCacheBase& aCache) = 0;
};

class CTrafficDelayManager : public ITrafficDelayManager {
public:
    // Speed, affected length and delay of the incident from its path.
    void UpdateIncident(CTrafficIncident& aIncident, MTrafficMap& aMap,
                        const CTrafficIncidentLinesCacheBase& aCache) override;
    // Turns a reported delay and length into an absolute speed over the
    // decoded path (1/100 km/h, at least 1 km/h).
    static void NormaliseSpeed(const CTrafficIncidentLinesCacheBase& aCache, CTrafficIncident& aIncident,
                               MTrafficMap& aMap);
    // The average speed over aDecoded metres when aReported of them run at
    // aSpeed and the rest at aFreeFlow (speeds in 1/100 km/h).
    static int32_t BlendSpeedOverLength(int32_t aSpeed, int32_t aDecoded, int32_t aReported, int32_t aFreeFlow);
    // The delay (1/100 s) the incident causes on one of its lines; the part
    // of the line it covers is added to aLengthSum.
    static int32_t LineDelay(TLineRec& aLine, const CTrafficIncident& aIncident, MTrafficMap& aMap,
                             int32_t& aLengthSum);
};

// The line of the path from aFrom to aTo: from the cache (searched from its
// end, aSkip entries left out) or else from the map. 0, or negative.
int32_t PathLine(MTrafficMap& aMap, const CTrafficIncidentLinesCacheBase* aCache, int32_t aFrom, int32_t aTo,
                 int32_t aSkip, TLineRec& aOut);

constexpr int32_t KMaxApproachLines = 2730;
// Collects the approach lines of a decoded path into aPage and stores them
// with the incident: 1 (an incident without them keeps none).
int32_t CollectApproachLines(CTrafficIncident& aIncident, MTrafficMap& aMap, int32_t aSpeed,
                             ITrafficMemoryPage& aPage);
int32_t AddApproachLine(int32_t& aCount, int32_t aSpeed, TApproachLine* aBuffer, int32_t aFar, int32_t aNear);
// One record per line of the path (per node of a point incident) and, when
// the filter wants them, one per approach line, each as the filter accepts.
void AddSlowRoadRecords(int32_t aSpeed, const ISlowRoadFilterBase& aFilter, const TApproachLine* aApproach,
                        int32_t aApproachCount, CSlowRoadsData& aTable, const int32_t* aNodes, int32_t aCount,
                        int32_t aStartOffset, int32_t aEndOffset, int32_t aNumber);
// A distance that fits 16 bits beside the "none" value 0xFFFF.
inline int32_t ClampToU16Distance(int32_t aValue) { return aValue < 0xFFFF ? aValue : 0xFFFE; }
