// The two sides of an inter-process interface as local objects see them, and
// the proxies that stand for a remote side: every method of the side a proxy
// stands for codes one message from the catalogue and sends it; every
// received message of the other side's methods is decoded and delivered to
// the local object registered with the proxy.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "reflection/core/Interfaces.h"
#include "reflection/interfaces/Marshal.h"

namespace reflection {

// One end of an interface: a Female (implements the Female methods) or a
// Male (the Male methods). A call names the method by its catalogue row and
// passes the calling end of the other side; 0 accepted, else a failure that
// stays local.
class IInterfaceEnd {
public:
    virtual ~IInterfaceEnd() = default;
    virtual int32_t RegisterPeer(IInterfaceEnd* aPeer) = 0;
    virtual int32_t UnregisterPeer(IInterfaceEnd* aPeer) = 0;
    virtual int32_t Invoke(IInterfaceEnd* aCaller, const TMethodRow& aMethod, const TArguments& aArguments) = 0;
};

// The proxy of a remote end of interface aInterface in role aRole: a Female
// proxy (aRole EFemale) sends Female methods and delivers Male methods to
// its peer, a local Male; a Male proxy the other way round.
class CMethodProxy : public CBase, public IProxy, public IConnectionCallback, public IInterfaceEnd {
public:
    CMethodProxy(uint16_t aInterface, int32_t aRole) : iInterface(aInterface), iRole(aRole) {}
    // Reports the peer gone and clears the callback when attached; the
    // pairing is the registry's to undo first.
    ~CMethodProxy() override;

    uint16_t Interface() const { return iInterface; }
    int32_t Role() const { return iRole; }
    IConnection* Connection() const { return iConnection; }
    IInterfaceEnd* Peer() const { return iPeer; }

    void Attach(IConnection* aConnection) override;
    IConnection* Detach() override;

    // Female proxy: stores the local Male. Male proxy: stores the local
    // Female and registers itself with it in turn.
    int32_t RegisterPeer(IInterfaceEnd* aPeer) override;
    int32_t UnregisterPeer(IInterfaceEnd* aPeer) override;

    // Sends one method of the side this proxy stands for: KReflectionOk,
    // KReflectionNoConnection unattached, KReflectionCoding, or
    // KReflectionNotSent when the connection did not take it (or the
    // method is not one of this side's).
    int32_t Invoke(IInterfaceEnd* aCaller, const TMethodRow& aMethod, const TArguments& aArguments) override;
    int32_t Send(const char* aMethod, const TArguments& aArguments);

    // KReflectionOk delivered and accepted; KReflectionNotSent no peer,
    // another interface, a method this proxy does not deliver, undecodable,
    // or the peer refused; KReflectionRefused a length over its maximum.
    int32_t OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) override;

private:
    uint16_t iInterface;
    int32_t iRole;
    IConnection* iConnection = nullptr;
    IInterfaceEnd* iPeer = nullptr;
};

namespace generated {

template <uint16_t KInterface, int32_t KRole> class CiProxy : public CMethodProxy {
public:
    CiProxy() : CMethodProxy(KInterface, KRole) {}
};

using CiPositioningSensorFemaleProxy = CiProxy<34, EFemale>;
using CiPositioningSensorMaleProxy = CiProxy<34, EMale>;
using CiSettingsFemaleProxy = CiProxy<40, EFemale>;
using CiSettingsMaleProxy = CiProxy<40, EMale>;
using CiAuthenticationFemaleProxy = CiProxy<67, EFemale>;
using CiAuthenticationMaleProxy = CiProxy<67, EMale>;
using CiFeatureFemaleProxy = CiProxy<68, EFemale>;
using CiFeatureMaleProxy = CiProxy<68, EMale>;
using CiCallControlFemaleProxy = CiProxy<69, EFemale>;
using CiCallControlMaleProxy = CiProxy<69, EMale>;
using CiFocusFemaleProxy = CiProxy<70, EFemale>;
using CiFocusMaleProxy = CiProxy<70, EMale>;
using CiLocationFemaleProxy = CiProxy<71, EFemale>;
using CiLocationMaleProxy = CiProxy<71, EMale>;
using CiLocationCategoryFemaleProxy = CiProxy<72, EFemale>;
using CiLocationCategoryMaleProxy = CiProxy<72, EMale>;
using CiLocationStorageFemaleProxy = CiProxy<73, EFemale>;
using CiLocationStorageMaleProxy = CiProxy<73, EMale>;
using CiRouteFemaleProxy = CiProxy<74, EFemale>;
using CiRouteMaleProxy = CiProxy<74, EMale>;
using CiRouteInstructionFemaleProxy = CiProxy<75, EFemale>;
using CiRouteInstructionMaleProxy = CiProxy<75, EMale>;
using CiHidReportFemaleProxy = CiProxy<77, EFemale>;
using CiHidReportMaleProxy = CiProxy<77, EMale>;
using CiRouteConstructorFemaleProxy = CiProxy<78, EFemale>;
using CiRouteConstructorMaleProxy = CiProxy<78, EMale>;
using CiSettingFemaleProxy = CiProxy<80, EFemale>;
using CiSettingMaleProxy = CiProxy<80, EMale>;

} // namespace generated

// The proxy of the catalogue's interface in that role, or null for an
// interface outside it.
CMethodProxy* NewProxy(uint16_t aInterface, int32_t aRole);

} // namespace reflection
