// The factories of the traffic sources: each builds the four objects of its
// source kind (generator, incident store, provider, status strategy) for the
// traffic manager, or nothing at all. Every factory refuses a manager
// without an RDS-TMC tuner (the open map has no TMC tables).
#pragma once
#include <cstdint>

#include "traffic/sources/TrafficSource.h"

class CTrafficManager;
class MTrafficEnvironment;

class CRDSTrafficFactory : public CTrafficFactory {
public:
    int32_t Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager, TTrafficSourceObjects& aOut) override;
};

// The online traffic service, high detail (source type 3) or low (4).
class CKeswithTrafficFactory : public CTrafficFactory {
public:
    explicit CKeswithTrafficFactory(int32_t aHighDetail) : iHighDetail(aHighDetail) {}
    int32_t Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager, TTrafficSourceObjects& aOut) override;

private:
    int32_t iHighDetail;
};

// The back end's incidents (source type 1, locations as TMC codes or
// points; type 2, also as PXLR references whose road names the texts
// give). Refused without the environment's back end.
class CAmbroskTrafficFactory : public CTrafficFactory {
public:
    explicit CAmbroskTrafficFactory(int32_t aPxlr) : iPxlr(aPxlr) {}
    int32_t Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager, TTrafficSourceObjects& aOut) override;

private:
    int32_t iPxlr;
};

// The factories of every source kind this system builds, registered with
// the manager (source type 5: the RDS-TMC receiver; 3 and 4 the online
// service; 1 and 2 the back end).
void RegisterTrafficFactories(CTrafficManager& aManager);
