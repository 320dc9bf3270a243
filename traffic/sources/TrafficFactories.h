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

// The factories of every source kind this system builds, registered with
// the manager (source type 5: the RDS-TMC receiver; 3 and 4 the online
// service; the back end's types 1 and 2 have none yet).
void RegisterTrafficFactories(CTrafficManager& aManager);
