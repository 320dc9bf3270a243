// The registry through which the navigator takes part in the inter-process
// services. Local ends register here by interface and role; the registry
// registers them with the communicator it owns. When a connection finds a
// matching peer end, the registry makes the proxy of that end, attaches it
// to the connection and pairs it with the local end: a Female is always
// registered at a Male. Before a connection has authenticated, only the
// authentication interface is paired.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Active.h"
#include "reflection/core/Communicator.h"
#include "reflection/interfaces/Generated.h"

namespace reflection {

class CAuthenticationPeers;

class IReflectionRegistry {
public:
    virtual ~IReflectionRegistry() = default;
    virtual int32_t SetPacketConfig(IReflectionPacketConfig* aConfig) = 0;
    virtual int32_t ReleasePacketConfig() = 0;
    // 0, or 1 (with a diagnostic) when the registration could not be kept
    // or the communicator failed; the registration stays in the latter case.
    virtual int32_t Register(uint16_t aInterface, int32_t aRole, IInterfaceSide* aObject, uint8_t aInstance = 0) = 0;
    // 0, or 1 when no such end was registered or the communicator failed.
    virtual int32_t Unregister(uint16_t aInterface, int32_t aRole, IInterfaceSide* aObject, uint8_t aInstance = 0) = 0;

    // A local object by its interface class: Register(&settingsFemale).
    template <class T> int32_t Register(T* aObject, uint8_t aInstance = 0) {
        return Register(T::KInterface, T::KRole, static_cast<IInterfaceSide*>(aObject), aInstance);
    }
    template <class T> int32_t Unregister(T* aObject, uint8_t aInstance = 0) {
        return Unregister(T::KInterface, T::KRole, static_cast<IInterfaceSide*>(aObject), aInstance);
    }
};

class ProxyFactory : public CBase, public IReflectionCallback, public IReflectionRegistry {
public:
    // Null when making the communicator failed.
    static ProxyFactory* New(COSALActiveScheduler* aScheduler, IReflectionConfig* aConfig);
    ~ProxyFactory() override;

    int32_t SetPacketConfig(IReflectionPacketConfig* aConfig) override;
    int32_t ReleasePacketConfig() override;
    int32_t Register(uint16_t aInterface, int32_t aRole, IInterfaceSide* aObject, uint8_t aInstance = 0) override;
    int32_t Unregister(uint16_t aInterface, int32_t aRole, IInterfaceSide* aObject, uint8_t aInstance = 0) override;
    using IReflectionRegistry::Register;
    using IReflectionRegistry::Unregister;

    void OnInterfaceAvailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                              CConnectionProxy* aConnection) override;
    void OnInterfaceUnavailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                                CConnectionProxy* aConnection) override;

    // The tables of the authentication ends, which the registry fills with
    // the peers' authentication ends as it makes their proxies.
    void SetAuthenticationPeers(CAuthenticationPeers* aPeers) { iAuthenticationPeers = aPeers; }

    static int32_t CheckResult(int32_t aAnswer);

    CReflectionCommunicator& Communicator() { return *iCommunicator; }
    int32_t ProxyCount() const { return int32_t(iProxies.size()); }
    CInterfaceProxy* ProxyAt(int32_t aIndex) const { return iProxies[size_t(aIndex)].iProxy; }
    const CInterfaceKey& ProxyKeyAt(int32_t aIndex) const { return *iProxies[size_t(aIndex)].iKey; }
    int32_t RegistrationCount() const { return int32_t(iRegistrations.size()); }

private:
    struct TProxyEntry {
        CInterfaceKey* iKey;
        CInterfaceProxy* iProxy;
    };
    struct TRegistration {
        CInterfaceKey* iKey;
        IInterfaceSide* iObject;
    };

    ProxyFactory() = default;
    int32_t FindRegistration(const CInterfaceKey& aKey) const;
    int32_t FindProxy(const CInterfaceKey& aKey) const;

    CReflectionCommunicator* iCommunicator = nullptr;
    std::vector<TProxyEntry> iProxies;
    std::vector<TRegistration> iRegistrations;
    CAuthenticationPeers* iAuthenticationPeers = nullptr;
    bool iClosing = false;
};

} // namespace reflection
