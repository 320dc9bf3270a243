/*
 * Each call fetches the traffic manager afresh and forwards to it, so without a manager the
 * questions answer 0 and Start does nothing.
 */
#include "screens/traffic/TrafficCommute.h"

#include "screens/traffic/TrafficScreensBridge.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficManager.h"

int32_t CCommuteTrafficBridge::IsConnectionType6() {
    CTrafficManager* manager = GetTrafficManager();
    return manager ? manager->IsConnectionType6() : 0;
}

int32_t CCommuteTrafficBridge::IsStarted() {
    CTrafficManager* manager = GetTrafficManager();
    return manager ? manager->IsStarted() : 0;
}

void CCommuteTrafficBridge::Start() {
    if (CTrafficManager* manager = GetTrafficManager()) manager->Start();
}

int32_t CCommuteTrafficBridge::IsReceiving() {
    CTrafficManager* manager = GetTrafficManager();
    return manager ? manager->IsReceiving() : 0;
}

// The started test comes before the provider is fetched, so a stopped manager is not asked for an
// area. The answer is 1 only when UpdateArea itself returns nonzero.
int32_t CCommuteTrafficBridge::RequestArea(const TPoint& aPoint, int32_t aReason) {
    CTrafficManager* manager = GetTrafficManager();
    CTrafficProvider* provider = manager && manager->IsStarted() ? manager->Provider() : nullptr;
    return provider && provider->UpdateArea(aPoint.x, aPoint.y, aReason) ? 1 : 0;
}

// The record handed back is built from the address of iWaiting, so a second call rewrites the one
// given out before.
TGadgetRecord CCommuteTrafficBridge::WaitingRecord(int32_t aMessage) {
    iWaiting = TParamsOSALActiveViewer();
    iWaiting.Init(0, TParamsQueryGadget::KBusy, aMessage, -1, nullptr, nullptr, nullptr);
    iWaiting.iActive = nullptr;
    return &iWaiting;
}

CCommuteTrafficBridge& CommuteTrafficBridge() {
    static CCommuteTrafficBridge bridge;
    return bridge;
}
