// The home and work traffic screen's way to traffic: the installed traffic
// manager answers it (started, receiving, the area around the commute's
// start asked of the source), and the waiting screen's record is kept here.
#pragma once

#include "screens/destination/places/CommuteTrafficServices.h"
#include "screens/traffic/TrafficWaiting.h"

class CCommuteTrafficBridge : public MCommuteTraffic {
public:
    int32_t IsConnectionType6() override;
    int32_t IsStarted() override;
    void Start() override;
    int32_t IsReceiving() override;
    int32_t RequestArea(const TPoint& aPoint, int32_t aReason) override;
    TGadgetRecord WaitingRecord(int32_t aMessage) override;
    const TParamsOSALActiveViewer& Waiting() const { return iWaiting; }

private:
    TParamsOSALActiveViewer iWaiting;
};

// The bridge, named to the home and work traffic screen by
// AddTrafficScreenClasses.
CCommuteTrafficBridge& CommuteTrafficBridge();
