// The interfaces between the traffic manager and the objects of a traffic
// source: the manager as the store, the provider and the status strategy
// call it, and the text generator that writes an incident's texts.
#pragma once
#include <cstdint>

class CTrafficIncident;
class MDataLink;
struct TTrafficIncidentDetails;

class ITrafficManagerCallback {
public:
    virtual ~ITrafficManagerCallback() = default;
    // A store update has finished.
    virtual void OnIncidentsUpdated() = 0;
    virtual int32_t UpdateIntervalSeconds() = 0;
    // The short (1) and long (2) ages after which incidents expire.
    virtual int32_t StrategyTimeLimit(int32_t aKind) = 0;
    // Traffic on the route changed (0), or a traffic re-plan finished (1).
    virtual void NotifyRouteTraffic(int32_t aAfterReplan) = 0;
    virtual int32_t IsStarted() = 0;
    virtual MDataLink* ActiveConnection() = 0;
    virtual void ResetFailureCount() = 0;
};

// Writes an incident's texts from a provider's record of it.
class ITrafficIncidentGenerator {
public:
    virtual ~ITrafficIncidentGenerator() = default;
    virtual void GenerateText(CTrafficIncident& aIncident, const TTrafficIncidentDetails& aDetails) = 0;
};
