/*
 * Keeps two lists, the local ends by key and the proxies of peer ends by key, and joins an entry
 * of one to an entry of the other as connections come and go. Register and Unregister change the
 * first list and then tell the communicator. The callbacks OnInterfaceAvailable and
 * OnInterfaceUnavailable change the second, and find the local end by flipping the peer's role.
 * The keys and the proxies are owned here. The local objects are not, and must stay alive while
 * registered, even through the destructor, which still unpairs proxies from them.
 */
#include "reflection/registry/ProxyFactory.h"

#include "reflection/auth/Authentication.h"
#include "reflection/core/Dispatcher.h"

namespace reflection {

namespace {

constexpr uint16_t KAuthentication = 67;

// A value that is neither role also gives EFemale.
int32_t Flipped(int32_t aRole) { return aRole == EFemale ? EMale : EFemale; }

} // namespace

// The registry is made first because the communicator takes it as its callback. When the
// communicator cannot be made, the delete runs the destructor with empty lists and a null
// iCommunicator, which it copes with.
ProxyFactory* ProxyFactory::New(COSALActiveScheduler* aScheduler, IReflectionConfig* aConfig) {
    ProxyFactory* registry = new ProxyFactory();
    if (!registry) return nullptr;
    registry->iCommunicator = new CReflectionCommunicator(registry, aScheduler, aConfig);
    if (!registry->iCommunicator) {
        delete registry;
        return nullptr;
    }
    return registry;
}

ProxyFactory::~ProxyFactory() {
    // The proxies go before the connections they are attached to.
    while (!iProxies.empty()) {
        // A copy of the two pointers, because the call below erases the list entry and deletes its
        // key. Going through OnInterfaceUnavailable also unpairs the local end and clears the
        // authentication tables, so the object behind iAuthenticationPeers must still exist here
        // if it was set.
        const TProxyEntry entry = iProxies.back();
        CConnectionProxy* connection = static_cast<CConnectionProxy*>(entry.iProxy->Connection());
        OnInterfaceUnavailable(entry.iKey->Interface(), entry.iKey->Role(), entry.iKey->Instance(), connection);
    }
    // From here on a callback made while the communicator is being deleted finds the proxy list
    // empty. That is expected, so the flag keeps it from being reported.
    iClosing = true;
    delete iCommunicator;
    for (TRegistration& registration : iRegistrations) delete registration.iKey;
}

// Folds the communicator's answers into 0 or 1: an answer of 2 is reported as a failed call but
// returned as 1, as is a value with no case of its own.
int32_t ProxyFactory::CheckResult(int32_t aAnswer) {
    switch (aAnswer) {
    case 0: return 0;
    case 1: Report("ReflectionRegistry: Invalid parameter provided!\n"); return 1;
    case 2: Report("ReflectionRegistry: Call failed!\n"); return 1;
    default: Report("ReflectionRegistry: Unknown reflection error!\n"); return 1;
    }
}

int32_t ProxyFactory::SetPacketConfig(IReflectionPacketConfig* aConfig) {
    return CheckResult(iCommunicator->SetPacketConfig(aConfig));
}

int32_t ProxyFactory::ReleasePacketConfig() { return CheckResult(iCommunicator->ReleasePacketConfig()); }

int32_t ProxyFactory::Register(uint16_t aInterface, int32_t aRole, IInterfaceSide* aObject, uint8_t aInstance) {
    CInterfaceKey* key = new CInterfaceKey(aInterface, aRole, aInstance);
    if (!key) {
        Report("ReflectionRegistry: Could not add interface!");
        return 1;
    }
    // Kept before the communicator is told, so that a peer announced during RegisterInterface
    // already finds its local end. Equal keys are not looked for: a second registration goes
    // behind the first, and FindRegistration goes on returning the first.
    iRegistrations.push_back({key, aObject});
    return CheckResult(iCommunicator->RegisterInterface(aInterface, aRole, aInstance));
}

// Goes by the key alone; the object passed is not compared. The entry is dropped before the
// communicator is told, so it stays dropped even when the communicator fails.
int32_t ProxyFactory::Unregister(uint16_t aInterface, int32_t aRole, IInterfaceSide*, uint8_t aInstance) {
    const int32_t index = FindRegistration(CInterfaceKey(aInterface, aRole, aInstance));
    if (index < 0) {
        Report("ReflectionRegistry: Unknown interface! Interface not registered!!\n");
        return 1;
    }
    delete iRegistrations[size_t(index)].iKey;
    iRegistrations.erase(iRegistrations.begin() + index);
    return CheckResult(iCommunicator->UnregisterInterface(aInterface, aRole, aInstance));
}

// The position holds only until the list next changes, since an erase moves the later entries
// down.
int32_t ProxyFactory::FindRegistration(const CInterfaceKey& aKey) const {
    for (size_t i = 0; i < iRegistrations.size(); ++i)
        if (iRegistrations[i].iKey->Equals(aKey)) return int32_t(i);
    return -1;
}

// The key carries the peer's own role, not the flipped one, and says nothing of the connection.
int32_t ProxyFactory::FindProxy(const CInterfaceKey& aKey) const {
    for (size_t i = 0; i < iProxies.size(); ++i)
        if (iProxies[i].iKey->Equals(aKey)) return int32_t(i);
    return -1;
}

void ProxyFactory::OnInterfaceAvailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                                        CConnectionProxy* aConnection) {
    CInterfaceProxy* proxy = NewProxy(aInterface, aPeerRole);
    if (!proxy) {
        Report("OnInterfaceAvailable for an interface that is not supported\n");
        Report("Not supported interface is: aIid: %d\n", int(aInterface));
        return;
    }
    // Nothing but authentication is paired on a connection that has not
    // authenticated in both directions.
    if (aInterface != KAuthentication && !aConnection->IsAuthenticated()) {
        // Neither attached nor listed yet, so deleting it is all the cleanup it needs.
        delete proxy;
        Report("ReflectionRegistry: Connection not authenticated, interface connection not allowed!\n");
        return;
    }
    CInterfaceKey* peerKey = new CInterfaceKey(aInterface, aPeerRole, aInstance);
    // The local end is looked up under instance 0 whatever instance the peer has. A peer (67,
    // EFemale, 2) is listed under that key, while its local end is sought as (67, EMale, 0).
    CInterfaceKey local(aInterface, Flipped(aPeerRole), 0);
    proxy->Attach(aConnection);
    if (!peerKey) {
        Report("ReflectionRegistry: Could not append proxy to proxy list!");
        proxy->Detach();
        delete proxy;
        return;
    }
    iProxies.push_back({peerKey, proxy});

    const int32_t index = FindRegistration(local);
    // The proxy stays listed and attached but unpaired, and OnInterfaceUnavailable removes it
    // later like the others.
    if (index < 0) {
        Report(aPeerRole == EFemale ? "[ProxyFactory::OnInterfaceAvailable] The EFemale peer: %s has not yet registered\n"
                                    : "[ProxyFactory::OnInterfaceAvailable] The EMale peer: %s has not yet registered\n",
               local.KeyText());
        return;
    }
    IInterfaceSide* object = iRegistrations[size_t(index)].iObject;
    // Filled before the pairing, so that a local end which consults the tables while it is being
    // paired finds this peer there.
    if (aInterface == KAuthentication && iAuthenticationPeers) {
        if (aPeerRole == EFemale) iAuthenticationPeers->AddFemale(proxy->AsSide(), aConnection);
        else iAuthenticationPeers->AddMale(proxy->AsSide(), aConnection);
    }
    // A Female is registered at a Male: the local Male takes the peer's
    // Female proxy, or the peer's Male proxy takes the local Female.
    if (!object) Report("ReflectionRegistry: Could not register female at male! No male!!");
    else proxy->PairWithLocal(object);
    if (aInterface != KAuthentication)
        Report(aPeerRole == EFemale ? "[ProxyFactory::OnInterfaceAvailable] The EFemale peer: %s has been sucessfully registered\n"
                                    : "[ProxyFactory::OnInterfaceAvailable] The EMale peer: %s has been sucessfully registered\n",
               local.KeyText());
}

void ProxyFactory::OnInterfaceUnavailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                                          CConnectionProxy* aConnection) {
    if (!FindInterface(aInterface)) {
        Report("OnInterfaceUnavailable for an interface that is not supported\n");
        Report("Not supported interface is: aIid: %d\n", int(aInterface));
        return;
    }
    const int32_t at = FindProxy(CInterfaceKey(aInterface, aPeerRole, aInstance));
    if (at < 0) {
        if (!iClosing) Report("ReflectionRegistry: No proxy found for the given key!\n");
        return;
    }
    CInterfaceProxy* proxy = iProxies[size_t(at)].iProxy;
    CInterfaceKey local(aInterface, Flipped(aPeerRole), 0);
    const int32_t index = FindRegistration(local);
    // With no local end there is nothing to unpair, but the proxy must still leave the tables and
    // the list.
    if (index < 0) {
        Report("ProxyFactory::OnInterfaceUnavailable, Failed for peer: %s\n", local.KeyText());
    } else {
        IInterfaceSide* object = iRegistrations[size_t(index)].iObject;
        if (!object) Report("ReflectionRegistry: Could not unregister female from male! No male!!");
        else proxy->UnpairFromLocal(object);
    }
    if (aInterface == KAuthentication && iAuthenticationPeers) {
        if (aPeerRole == EFemale) iAuthenticationPeers->RemoveFemale(proxy->AsSide());
        else iAuthenticationPeers->RemoveMale(proxy->AsSide());
    }
    delete iProxies[size_t(at)].iKey;
    iProxies.erase(iProxies.begin() + at);
    // Detached only after the unpairing above, so the proxy still has its connection during that
    // step. A connection other than the one passed is reported afterwards and does not keep the
    // proxy alive.
    IConnection* used = proxy->Detach();
    delete proxy;
    if (used != aConnection) {
        Report("ReflectionRegistry: Passed connection does not match connection in use!");
        Report("Error destroying proxy\n");
    }
}

} // namespace reflection
