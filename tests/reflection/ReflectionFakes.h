// Stand-ins around the proxies: a connection that keeps what is sent, a
// local end of any interface that keeps what is delivered to it, and typed
// local ends of two interfaces that also keep who called.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reflection/core/Interfaces.h"
#include "reflection/interfaces/Generated.h"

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
    const reflection::TMethodRow* iMethod;
    reflection::TArguments iArguments;
};

// A local end of interface aInterface on side aSide: the proxy of that
// side, which implements its interface class, over a capture. What the
// typed methods receive it codes again; Deliveries() decodes that back, so
// a delivery that lost or changed a value shows.
class TRecordingEnd {
public:
    TRecordingEnd(uint16_t aInterface, int32_t aSide)
        : iProxy(reflection::NewProxy(aInterface, aSide)), iInterface(aInterface), iSide(aSide) {
        iProxy->Attach(&iConnection);
    }
    ~TRecordingEnd() { iProxy->Detach(); }
    reflection::IInterfaceSide* Side() { return iProxy->AsSide(); }
    // Makes the typed methods answer other than 0.
    void Refuse(bool aRefuse) { iConnection.iSendAnswer = aRefuse ? 1 : 0; }
    int32_t PeerRegistrations() const { return iConnection.iAttached; }
    int32_t PeerUnregistrations() const { return iConnection.iDetached; }

    std::vector<TDelivery> Deliveries() const {
        std::vector<TDelivery> out;
        for (const std::vector<uint8_t>& message : iConnection.iSent) {
            reflection::TMessageBuffer reader(message.data(), uint32_t(message.size()));
            uint16_t interface = 0;
            uint8_t number = 0;
            reader.ReadUint16(interface);
            reader.ReadUint8(number);
            TDelivery delivery{reflection::FindMethod(interface, number, iSide), {}};
            if (interface != iInterface || !delivery.iMethod) continue;
            reflection::DecodeArguments(*delivery.iMethod, reader, delivery.iArguments);
            out.push_back(std::move(delivery));
        }
        return out;
    }

private:
    TCapture iConnection;
    std::unique_ptr<reflection::CInterfaceProxy> iProxy;
    uint16_t iInterface;
    int32_t iSide;
};

// A local Route Male and a local Settings Female that keep their callers.
class TRouteMale : public reflection::IRouteMale {
public:
    int32_t RegisterPeer(reflection::IRouteFemale* aPeer) override { iRegistered.push_back(aPeer); return 0; }
    int32_t UnregisterPeer(reflection::IRouteFemale* aPeer) override { iUnregistered.push_back(aPeer); return 0; }
    int32_t ActiveRoute(reflection::IRouteFemale* aCaller, uint16_t aRequest, const uint16_t* aRoute) override {
        iCallers.push_back(aCaller);
        iActive.push_back({aRequest, aRoute ? int32_t(*aRoute) : -1});
        return iAnswer;
    }
    int32_t RouteInfo(reflection::IRouteFemale*, uint16_t, const reflection::TRouteSummary*, const reflection::TRouteExtra*,
                      const reflection::TRouteLocations*) override { return iAnswer; }
    int32_t RouteProgress(reflection::IRouteFemale*, uint16_t, uint32_t, uint32_t, bool) override { return iAnswer; }
    int32_t RouteItems(reflection::IRouteFemale*, uint16_t, reflection::TList<reflection::TRouteItem>) override { return iAnswer; }
    int32_t RouteValue(reflection::IRouteFemale*, uint16_t, const uint32_t*) override { return iAnswer; }
    int32_t RouteValuePair(reflection::IRouteFemale*, uint16_t, const uint32_t*, const uint32_t*) override { return iAnswer; }

    std::vector<reflection::IRouteFemale*> iRegistered;
    std::vector<reflection::IRouteFemale*> iUnregistered;
    std::vector<reflection::IRouteFemale*> iCallers;
    std::vector<std::pair<uint16_t, int32_t>> iActive;  // request, route or -1 absent
    int32_t iAnswer = 0;
};

class TSettingsFemale : public reflection::ISettingsFemale {
public:
    int32_t RegisterPeer(reflection::ISettingsMale* aPeer) override { iRegistered.push_back(aPeer); return 0; }
    int32_t UnregisterPeer(reflection::ISettingsMale* aPeer) override { iUnregistered.push_back(aPeer); return 0; }
    int32_t SetSetting(reflection::ISettingsMale* aCaller, uint8_t, uint32_t, const reflection::TSettingsValue*) override {
        iCallers.push_back(aCaller);
        return 0;
    }
    int32_t GetSetting(reflection::ISettingsMale* aCaller, uint8_t aRequest, uint32_t aSetting) override {
        iCallers.push_back(aCaller);
        iAsked.push_back({aRequest, aSetting});
        return 0;
    }

    std::vector<reflection::ISettingsMale*> iRegistered;
    std::vector<reflection::ISettingsMale*> iUnregistered;
    std::vector<reflection::ISettingsMale*> iCallers;
    std::vector<std::pair<uint8_t, uint32_t>> iAsked;
};

class THidReportMale : public reflection::IHidReportMale {
public:
    int32_t RegisterPeer(reflection::IHidReportFemale*) override { return 0; }
    int32_t UnregisterPeer(reflection::IHidReportFemale*) override { return 0; }
};

} // namespace reflection_test
