// Stand-ins around the proxies: a connection that keeps what is sent, and a
// local end that keeps what is delivered to it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reflection/core/Interfaces.h"
#include "reflection/interfaces/Proxy.h"

namespace reflection_test {

class TCapture : public reflection::IConnection {
public:
    int32_t SetCallback(reflection::IConnectionCallback* aCallback) override { iCallback = aCallback; ++iSetCallbacks; return 0; }
    int32_t ClearCallback(reflection::IConnectionCallback* aCallback) override {
        if (iCallback == aCallback) iCallback = nullptr;
        ++iClearCallbacks;
        return 0;
    }
    int32_t PeerAttached() override { ++iAttached; return 0; }
    int32_t PeerDetached() override { ++iDetached; return 0; }
    int32_t IsAuthenticated() override { return iAuthenticated; }
    void SetAuthenticated(int32_t aState) override { iAuthenticated = aState; iAuthenticationChanges.push_back(aState); }
    int32_t Send(const uint8_t* aBytes, uint32_t aLength) override {
        iSent.emplace_back(aBytes, aBytes + aLength);
        return iSendAnswer;
    }

    reflection::IConnectionCallback* iCallback = nullptr;
    std::vector<std::vector<uint8_t>> iSent;
    std::vector<int32_t> iAuthenticationChanges;
    int32_t iSendAnswer = 0;
    int32_t iAuthenticated = 0;
    int32_t iAttached = 0;
    int32_t iDetached = 0;
    int32_t iSetCallbacks = 0;
    int32_t iClearCallbacks = 0;
};

struct TDelivery {
    reflection::IInterfaceEnd* iCaller;
    const reflection::TMethodRow* iMethod;
    reflection::TArguments iArguments;
};

class TRecordingEnd : public reflection::IInterfaceEnd {
public:
    int32_t RegisterPeer(reflection::IInterfaceEnd* aPeer) override { iRegistered.push_back(aPeer); return 0; }
    int32_t UnregisterPeer(reflection::IInterfaceEnd* aPeer) override { iUnregistered.push_back(aPeer); return 0; }
    int32_t Invoke(reflection::IInterfaceEnd* aCaller, const reflection::TMethodRow& aMethod,
                   const reflection::TArguments& aArguments) override {
        iDeliveries.push_back({aCaller, &aMethod, aArguments});
        return iAnswer;
    }
    std::vector<reflection::IInterfaceEnd*> iRegistered;
    std::vector<reflection::IInterfaceEnd*> iUnregistered;
    std::vector<TDelivery> iDeliveries;
    int32_t iAnswer = 0;
};

} // namespace reflection_test
