// A peer process's side of the location and route services in a test: the
// proxies of its Males on one connection that keeps every answer, and a
// request coded and received as from the wire.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reflection/interfaces/Generated.h"
#include "reflection/interfaces/Marshal.h"
#include "reflection/registry/ProxyFactory.h"

namespace servicestest {

using namespace reflection;

// A peer process's Males as the services meet them: the proxies of its
// ends of the six interfaces on one connection, which keeps every answer
// the services send, decoded again from the bytes (so each one codes
// within its method's limit).
class TMale : public IConnection {
public:
    struct TAnswer {
        std::string iName;
        TArguments iArguments;
    };
    TMale() {
        for (const uint16_t interface : {71, 72, 73, 74, 75, 78}) {
            CInterfaceProxy* proxy = NewProxy(interface, EMale);
            proxy->Attach(this);
            iProxies.push_back(proxy);
        }
    }
    ~TMale() override {
        for (CInterfaceProxy* proxy : iProxies) delete proxy;
    }
    CInterfaceProxy* Proxy(uint16_t aInterface) const {
        for (CInterfaceProxy* proxy : iProxies)
            if (proxy->Interface() == aInterface) return proxy;
        return nullptr;
    }
    // The peer's end paired with a service, as the registry pairs them.
    template <class TSide> void Pair(TSide& aService) {
        Proxy(TSide::KInterface)->PairWithLocal(static_cast<IInterfaceSide*>(&aService));
    }
    template <class TSide> void Unpair(TSide& aService) {
        Proxy(TSide::KInterface)->UnpairFromLocal(static_cast<IInterfaceSide*>(&aService));
    }
    IInterfaceSide* Side(uint16_t aInterface) const { return Proxy(aInterface)->AsSide(); }

    int32_t SetCallback(IConnectionCallback*) override { return 0; }
    int32_t ClearCallback(IConnectionCallback*) override { return 0; }
    int32_t PeerAttached() override { return 0; }
    int32_t PeerDetached() override { return 0; }
    int32_t IsAuthenticated() override { return 1; }
    void SetAuthenticated(int32_t) override {}
    int32_t Send(const uint8_t* aBytes, uint32_t aLength) override {
        TMessageBuffer reader(aBytes, aLength);
        uint16_t interface = 0;
        uint8_t method = 0;
        reader.ReadUint16(interface);
        reader.ReadUint8(method);
        const TMethodRow* row = FindMethod(interface, method, EMale);
        EXPECT_NE(row, nullptr);
        TAnswer answer;
        if (row) {
            EXPECT_LE(aLength, row->iLimit);
            EXPECT_EQ(DecodeArguments(*row, reader, answer.iArguments), KReflectionOk);
            answer.iName = row->iName;
        }
        iAnswers.push_back(answer);
        return 0;
    }
    const TAnswer& Last() const { return iAnswers.back(); }
    std::vector<TAnswer> iAnswers;
    std::vector<CInterfaceProxy*> iProxies;
};

// A request of the peer, coded and received by its proxy as from the wire.
inline void Call(TMale& aFrom, uint16_t aInterface, const char* aMethod, TArguments aArguments) {
    const TMethodRow* row = FindMethodByName(aInterface, aMethod, EFemale);
    ASSERT_NE(row, nullptr) << aMethod;
    TMessageBuffer writer(row->iLimit);
    ASSERT_EQ(EncodeMessage(*row, aArguments, writer), KReflectionOk) << aMethod;
    EXPECT_EQ(aFrom.Proxy(aInterface)->OnUnmarshall(writer.Data(), writer.Position()), KReflectionOk) << aMethod;
}

} // namespace servicestest
