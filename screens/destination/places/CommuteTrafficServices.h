// What the home and work traffic screen (gadget 316) reads of traffic,
// apart from the screen, so that the traffic screens can answer it and
// contribute the screen without seeing it. The traffic screens name their
// adapter with SetCommuteTraffic and add the screen with
// AddHomeWorkTrafficScreen when traffic exists.
#pragma once
#include <cstdint>

#include "app/environment/GadgetRecord.h"
#include "foundation/geometry/Geometry.h"

class MCommuteTraffic {
public:
    virtual ~MCommuteTraffic() = default;
    // Traffic would run over a Bluetooth phone's connection.
    virtual int32_t IsConnectionType6() = 0;
    virtual int32_t IsStarted() = 0;
    virtual void Start() = 0;
    virtual int32_t IsReceiving() = 0;
    // Asks the source for traffic around a point (reason 2: the start of a
    // commute): 1 when an update is under way.
    virtual int32_t RequestArea(const TPoint& aPoint, int32_t aReason) = 0;
    // The record of the traffic waiting screen (gadget 232), set up with
    // aMessage (a language text number), flags 8 and no active object to
    // wait for; owned by the traffic side, which knows the record's type.
    virtual TGadgetRecord WaitingRecord(int32_t aMessage) = 0;
};
void SetCommuteTraffic(MCommuteTraffic* aTraffic);
MCommuteTraffic* CommuteTraffic();
// Contributes the home and work traffic screen's class to the factory.
void AddHomeWorkTrafficScreen();
