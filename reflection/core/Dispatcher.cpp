/*
 * Pairs local interface ends with the ends a peer publishes and routes received messages to them.
 * A publication goes out through PublishInterfaces, the CiDiscoveryProxy and its connection proxy;
 * one coming in passes through DispatchMessage to that same proxy and on to
 * CDispatcher::InterfacePublication, which creates and removes entries of iProxies. The registry
 * hears of an end once its proxy is stored and again before that proxy is deleted. The
 * publication's own proxy sits in iProxies as well, so code that counts or sweeps them has to
 * allow for it.
 */
#include "reflection/core/Dispatcher.h"

#include <algorithm>

#include "reflection/core/Diagnostics.h"

namespace reflection {

namespace {

// Exempt from the authentication filters below, so that the ends which carry out the
// authentication can be paired before it has happened.
constexpr uint16_t KAuthenticationInterface = 67;

// Becomes the instance in the peer keys of a dispatcher, which is how the registry tells the same
// interface on two connections apart.
uint16_t gNextDispatcherNumber = 0;

bool Lists(const TInterfaceNumberList& aNumbers, uint16_t aNumber) {
    for (uint32_t i = 0; i < aNumbers.iCount; ++i)
        if (aNumbers.iNumbers[i] == aNumber) return true;
    return false;
}

// Ends pair only across roles: a male end of the peer is matched with local female ends, and the
// other way round.
int32_t Opposite(int32_t aRole) { return aRole == EFemale ? EMale : EFemale; }

} // namespace

// ---- connection proxies -------------------------------------------------------------

int32_t CConnectionProxy::SetCallback(IConnectionCallback* aCallback) {
    iCallback = aCallback;
    return KReflectionOk;
}

// The argument is ignored: whichever callback is set gets cleared.
int32_t CConnectionProxy::ClearCallback(IConnectionCallback*) {
    iCallback = nullptr;
    return KReflectionOk;
}

// A refusal here is an ordinary answer to DispatchMessage, which goes on to the next proxy of the
// same interface when there are several.
int32_t CConnectionProxy::OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) {
    if (!iCallback) {
        Report("NO Callback set for OnUnmarshall with key: %s", iKey->KeyText());
        return KReflectionRefused;
    }
    return iCallback->OnUnmarshall(aBytes, aLength);
}

// ---- interface lists ------------------------------------------------------------------

CInterfaceList::~CInterfaceList() {
    for (CInterfaceKey* key : iKeys) delete key;
}

// Equal keys are refused before anything is stored, so the list holds no duplicates and Delete can
// stop at its first match. On any answer but KAppended the key has not changed hands.
int32_t CInterfaceList::Append(CInterfaceKey* aKey) {
    if (!aKey) {
        Report("iRegisteredConnectionList::Append unable to append NULL\n");
        return KNullKey;
    }
    Report("CInterfaceList::Append(key: %s)\n", aKey->KeyText());
    if (Contains(*aKey)) {
        Report("iRegisteredConnectionList::Append FAILED\n");
        Report("FAILED with key: %s\n", aKey->KeyText());
        return KAlreadyPresent;
    }
    iKeys.push_back(aKey);
    return KAppended;
}

int32_t CInterfaceList::Delete(const CInterfaceKey& aKey) {
    for (size_t i = 0; i < iKeys.size(); ++i) {
        if (iKeys[i]->Equals(aKey)) {
            delete iKeys[i];
            // Later keys move down one index but keep their order, so an index obtained before a
            // Delete may afterwards name another key.
            iKeys.erase(iKeys.begin() + std::ptrdiff_t(i));
            return 0;
        }
    }
    Report("iRegisteredConnectionList.Delete FAILED\n");
    return KNotFound;
}

bool CInterfaceList::Contains(const CInterfaceKey& aKey) const {
    return std::any_of(iKeys.begin(), iKeys.end(), [&](const CInterfaceKey* aOne) { return aOne->Equals(aKey); });
}

// Made for resuming: a caller passes the last hit plus one to get the next. With female keys of
// interface 20 at indexes 1 and 4, a search from 0 gives 1, from 2 gives 4 and from 5 gives -1. A
// negative start counts as 0.
int32_t CInterfaceList::FindNext(int32_t aFrom, uint16_t aInterface, int32_t aRole) const {
    for (int32_t i = std::max(aFrom, 0); i < Count(); ++i)
        if (iKeys[size_t(i)]->Interface() == aInterface && iKeys[size_t(i)]->Role() == aRole) return i;
    return -1;
}

// ---- the publication end ----------------------------------------------------------------

void CiDiscoveryProxy::Attach(IConnection* aConnection) {
    // Attach and RegisterPeer may come in either order. Whichever completes the pair of connection
    // and local peer signals PeerAttached, so one attachment is signalled once.
    iConnection = aConnection;
    if (!iConnection) return;
    iConnection->SetCallback(this);
    if (iLocal) iConnection->PeerAttached();
}

IConnection* CiDiscoveryProxy::Detach() {
    IConnection* connection = iConnection;
    if (connection) {
        // Signalled while the connection is still held. As iConnection is null afterwards, a later
        // UnregisterPeer does not signal the detachment a second time.
        if (iLocal) connection->PeerDetached();
        connection->ClearCallback(this);
    }
    iConnection = nullptr;
    return connection;
}

void CiDiscoveryProxy::RegisterPeer(IDiscovery* aPeer) {
    // The test against iLocal ends the mutual registration: if the peer registers back and is
    // answered with another RegisterPeer, that call returns here.
    if (!aPeer || aPeer == iLocal) return;
    iLocal = aPeer;
    if (iConnection) iConnection->PeerAttached();
    aPeer->RegisterPeer(this);
}

void CiDiscoveryProxy::UnregisterPeer(IDiscovery* aPeer) {
    // Only the peer currently registered can unregister; a call for any other leaves the pairing
    // as it is.
    if (!aPeer || aPeer != iLocal) return;
    iLocal = nullptr;
    if (iConnection) iConnection->PeerDetached();
    aPeer->UnregisterPeer(this);
}

// The sending direction: the lists are this side's own ends, coded into one message. Failure of
// the connection's Send is reported as KReflectionNotSent whatever its own code was.
int32_t CiDiscoveryProxy::InterfacePublication(IDiscovery*, const TInterfaceNumberList& aMales,
                                               const TInterfaceNumberList& aFemales) {
    if (!iConnection) return KReflectionNoConnection;
    TMessageBuffer message(KPublicationLimit);
    if (WritePublication(message, aMales, aFemales) != KBufferOk) return KReflectionCoding;
    return iConnection->Send(message.Data(), message.Position()) == KReflectionOk ? KReflectionOk : KReflectionNotSent;
}

// The receiving direction: checks interface number and method before it reads the lists, then
// hands them to the local peer. Nothing reaches the dispatcher unless both lists were read
// completely.
int32_t CiDiscoveryProxy::OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) {
    if (!iLocal) return KReflectionNotSent;
    TMessageBuffer message(aBytes, aLength);
    uint16_t number = 0;
    uint8_t method = 0;
    if ((message.ReadUint16(number) | message.ReadUint8(method)) != KBufferOk) return KReflectionNotSent;
    if (number != KPublicationInterface) return KReflectionNotSent;
    if (method != KPublicationMethod) {
        Report("Unknowm function for Discovery Proxy\n");
        return KReflectionNotSent;
    }
    TInterfaceNumberList males, females;
    if (ReadPublicationLists(message, males, females) != KBufferOk) return KReflectionNotSent;
    return iLocal->InterfacePublication(this, males, females) == KReflectionOk ? KReflectionOk : KReflectionNotSent;
}

// ---- the dispatcher -------------------------------------------------------------------------

CDispatcher::CDispatcher(CDispatchersList* aDispatchers, CInterfaceList* aInterfaces,
                         const TReflectionConnectionEntry* aEntry, IReflectionCallback* aCallback,
                         IReflectionConfig* aConfig)
    : iEntry(aEntry), iPublicationKey(KPublicationInterface, EFemale, 0), iNumber(gNextDispatcherNumber++),
      iCallback(aCallback), iConfig(aConfig), iInterfaces(aInterfaces), iDispatchers(aDispatchers) {
    // A dispatcher without a shared list makes its own. iOwnInterfaces stays null for a shared
    // list, and that is how the destructor knows what it may delete.
    if (!iInterfaces) {
        iOwnInterfaces = new CInterfaceList();
        if (!iOwnInterfaces) LeaveNoMemory();
        iInterfaces = iOwnInterfaces;
    }
    if (iEntry->iPublication) {
        iPublicationProxy = new CiDiscoveryProxy();
        CInterfaceKey* key = new CInterfaceKey(iPublicationKey);
        // The publication's proxy is filed under the unflipped local key with instance 0, unlike
        // peer ends, whose keys are flipped and carry iNumber. FindPeerProxy for the publication
        // key therefore does not lead to it.
        CConnectionProxy* connection = key ? CreateConnectionProxy(key) : nullptr;
        // Either object may be missing alone. The connection proxy is already in iProxies when it
        // was made, so the sweep over that vector is what frees it.
        if (!iPublicationProxy || !connection) {
            // The destructor does not run for a constructor that leaves.
            delete iPublicationProxy;
            iPublicationProxy = nullptr;
            for (CConnectionProxy* proxy : iProxies) delete proxy;
            iProxies.clear();
            delete iOwnInterfaces;
            iOwnInterfaces = nullptr;
            LeaveNoMemory();
        }
        iPublicationConnection = connection;
        // Attached before the peer registers, so that RegisterPeer finds a connection and signals
        // PeerAttached on it.
        iPublicationProxy->Attach(connection);
        iPublicationProxy->RegisterPeer(this);
        // With a shared list the key is usually there already: the refused
        // copy is deleted.
        CInterfaceKey* listed = new CInterfaceKey(iPublicationKey);
        if (listed && iInterfaces->Append(listed) != CInterfaceList::KAppended) delete listed;
    }
}

CDispatcher::~CDispatcher() {
    if (iPublicationProxy) {
        // Detach comes before the connection proxy is deleted, because it still calls that proxy
        // to clear the callback.
        IConnection* connection = iPublicationProxy->Detach();
        for (CConnectionProxy* proxy : iProxies) {
            if (proxy == connection) {
                RemoveConnectionProxy(proxy);
                iPublicationConnection = nullptr;
                // The removal has changed the vector under this loop, so the walk must end here.
                break;
            }
        }
        iPublicationProxy->UnregisterPeer(this);
        RemoveInterface(iPublicationKey);
        delete iPublicationProxy;
        iPublicationProxy = nullptr;
    }
    // Freed only after RemoveInterface above, which still works on the list.
    delete iOwnInterfaces;
    for (CConnectionProxy* proxy : iProxies) delete proxy;
}

// Callbacks belong to the connection proxies, one for each end; the dispatcher has none of its own
// to set.
int32_t CDispatcher::SetCallback(IConnectionCallback*) { return KReflectionRefused; }
int32_t CDispatcher::ClearCallback(IConnectionCallback*) { return KReflectionRefused; }

// Reaching state 1 lifts the filter in PublishInterfaces, so the peer is now told of all local
// ends. Any other state is only stored: nothing is published and no paired end is withdrawn here.
void CDispatcher::SetAuthenticated(int32_t aState) {
    iAuthenticated = aState;
    if (aState == 1) PublishInterfaces();
}

// On dispatcher 3 the local key (interface 20, female, instance 0) gives (20, male, 3). The caller
// owns the result and normally passes it on to CreateConnectionProxy.
CInterfaceKey* CDispatcher::PeerKeyOf(const CInterfaceKey& aLocal) const {
    CInterfaceKey* key = new CInterfaceKey(aLocal);
    if (!key) return nullptr;
    key->SetInstance(iNumber);
    key->FlipRole();
    return key;
}

// Called once the proxy is in iProxies, so a registry that sends or looks it up from within the
// callback finds it in place.
void CDispatcher::Available(CConnectionProxy* aProxy) {
    if (iCallback)
        iCallback->OnInterfaceAvailable(aProxy->Key().Interface(), aProxy->Key().Role(), aProxy->Key().Instance(),
                                        aProxy);
}

// Has to run before RemoveConnectionProxy, since the registry is handed a pointer to the proxy and
// its key is read here.
void CDispatcher::Unavailable(CConnectionProxy* aProxy) {
    if (iCallback)
        iCallback->OnInterfaceUnavailable(aProxy->Key().Interface(), aProxy->Key().Role(), aProxy->Key().Instance(),
                                          aProxy);
}

// Takes the key in both outcomes: the proxy deletes it later, or it is deleted here when no proxy
// could be made. The caller must not delete it after a null answer.
CConnectionProxy* CDispatcher::CreateConnectionProxy(CInterfaceKey* aPeerKey) {
    CConnectionProxy* proxy = new CConnectionProxy(aPeerKey, this);
    if (!proxy) {
        delete aPeerKey;
        return nullptr;
    }
    iProxies.push_back(proxy);
    return proxy;
}

// Overwrites the instance of the local key, so local keys that differ only in instance lead to the
// same peer end.
CConnectionProxy* CDispatcher::FindPeerProxy(const CInterfaceKey& aLocal) const {
    // On the stack: withdrawing an end must not depend on memory.
    CInterfaceKey peer(aLocal);
    peer.SetInstance(iNumber);
    peer.FlipRole();
    return FindConnectionProxy(peer);
}

CConnectionProxy* CDispatcher::FindConnectionProxy(const CInterfaceKey& aKey) const {
    for (CConnectionProxy* proxy : iProxies)
        if (proxy->Key().Equals(aKey)) return proxy;
    return nullptr;
}

// Looks the proxy up by address and deletes it only when this dispatcher holds it. The proxy's key
// goes with it, so references obtained from Key() end here.
int32_t CDispatcher::RemoveConnectionProxy(CConnectionProxy* aProxy) {
    const auto found = std::find(iProxies.begin(), iProxies.end(), aProxy);
    if (found == iProxies.end()) return KReflectionNoConnection;
    iProxies.erase(found);
    delete aProxy;
    return KReflectionOk;
}

// The publication's proxy is not a peer end: with publication in use, a count of 1 means that
// nothing is paired.
bool CDispatcher::HasPeerEnds() const { return iProxies.size() != (iPublicationProxy ? 1u : 0u); }

int32_t CDispatcher::DispatchMessage(const uint8_t* aBytes, uint32_t aLength) {
    uint16_t number = 0;
    ReadInterfaceNumber(aBytes, aLength, number);
    // With a single proxy there is nothing to choose between: a message for another interface is
    // dropped without a report and answered with KReflectionOk.
    if (iProxies.size() == 1) {
        CConnectionProxy* proxy = iProxies[0];
        if (!proxy) {
            Report("No connection found!\n");
            return KReflectionOk;
        }
        if (proxy->Key().Interface() != number) return KReflectionOk;
        const int32_t answer = proxy->OnUnmarshall(aBytes, aLength);
        if (answer != KReflectionOk)
            Report("Cannot handle received data, illegal activation!\n Connection with key: %s\n", proxy->Key().KeyText());
        return answer;
    }
    if (aLength < 2) {
        Report("Illegal message received!\n");
        return KReflectionOk;
    }
    int32_t answer = KReflectionOk;
    const CConnectionProxy* last = nullptr;
    // A handler may pair or withdraw ends while it runs: walk by index over
    // a copy of the proxies that were there when the message came.
    const std::vector<CConnectionProxy*> proxies = iProxies;
    for (CConnectionProxy* proxy : proxies) {
        // Compares the address only, without touching the object, because an earlier handler may
        // have deleted this proxy.
        if (std::find(iProxies.begin(), iProxies.end(), proxy) == iProxies.end()) continue;
        if (proxy->Key().Interface() != number) continue;
        last = proxy;
        answer = proxy->OnUnmarshall(aBytes, aLength);
        // The first end that accepts the message ends the search. If ends A and B share the
        // interface and A refuses, B is tried, and B's answer is the one returned.
        if (answer == KReflectionOk) return answer;
        // The report below reads the key of the last proxy, so a proxy that was removed during its
        // own call must be forgotten.
        if (std::find(iProxies.begin(), iProxies.end(), proxy) == iProxies.end()) last = nullptr;
    }
    if (!last && answer == KReflectionOk) {
        Report("Message received for a non-existing interface! number: %d\n", int(number));
    } else if (last) {
        Report("Cannot handle received data, illegal activation!\n Connection with key: %s\n", last->Key().KeyText());
    }
    return answer;
}

void CDispatcher::PublishInterfaces() {
    // Needs a publication proxy, an entry that publishes and a live connection. Without one of
    // them the call does nothing, so callers need not check first.
    if (!iPublicationProxy || !iEntry->iPublication || !iConnected) return;
    TInterfaceNumberList males, females;
    for (int32_t i = 0; i < iInterfaces->Count(); ++i) {
        const CInterfaceKey& key = iInterfaces->At(i);
        const uint16_t number = key.Interface();
        // At state 0, local ends 1, 20 and 67 are published as 1 and 67 only; 20 follows with the
        // publication that SetAuthenticated(1) sends.
        if (iAuthenticated == 0 && number != KAuthenticationInterface && number != KPublicationInterface) continue;
        if (key.Role() == EFemale) females.Add(number);
        else males.Add(number);
    }
    iPublicationProxy->InterfacePublication(this, males, females);
}

// The lists are the peer's complete present state, not a change to the last one: a number that is
// absent counts as gone. New ends are paired before missing ones are withdrawn.
int32_t CDispatcher::InterfacePublication(IDiscovery*, const TInterfaceNumberList& aMales,
                                          const TInterfaceNumberList& aFemales) {
    HandleNewPeers(aMales, EMale);
    HandleNewPeers(aFemales, EFemale);
    HandleRemovedPeers(aMales, EMale);
    HandleRemovedPeers(aFemales, EFemale);
    return KReflectionOk;
}

void CDispatcher::HandleNewPeers(const TInterfaceNumberList& aNumbers, int32_t aPeerRole) {
    for (uint32_t n = 0; n < aNumbers.iCount; ++n) {
        const uint16_t number = aNumbers.iNumbers[n];
        if (number == KPublicationInterface) continue;
        // Holds back pairing until the state is 1, whatever the peer has published. Such ends are
        // paired when a later publication lists them again.
        if (iAuthenticated != 1 && number != KAuthenticationInterface) continue;
        // If the peer lists male 20, every local female key of 20 is visited. Keys that lead to an
        // existing peer end are skipped, so repeating a publication creates nothing twice.
        for (int32_t at = iInterfaces->FindNext(0, number, Opposite(aPeerRole)); at >= 0;
             at = iInterfaces->FindNext(at + 1, number, Opposite(aPeerRole))) {
            if (FindPeerProxy(iInterfaces->At(at))) continue;
            CInterfaceKey* peer = PeerKeyOf(iInterfaces->At(at));
            // Out of memory: the remaining ends stay unpaired until another publication from the
            // peer is handled.
            if (!peer) return;
            if (CConnectionProxy* proxy = CreateConnectionProxy(peer)) Available(proxy);
        }
    }
}

// Walks the local list, not the peer's numbers, because it looks for what is missing. With local
// female 20 paired and the peer's males now only 67, the proxy for 20 is reported unavailable and
// deleted. The local key stays, so the end can be paired again.
void CDispatcher::HandleRemovedPeers(const TInterfaceNumberList& aNumbers, int32_t aPeerRole) {
    for (int32_t i = 0; i < iInterfaces->Count(); ++i) {
        const CInterfaceKey& local = iInterfaces->At(i);
        if (local.Role() != Opposite(aPeerRole)) continue;
        const uint16_t number = local.Interface();
        if (number == KPublicationInterface || Lists(aNumbers, number)) continue;
        if (CConnectionProxy* proxy = FindPeerProxy(local)) {
            Unavailable(proxy);
            RemoveConnectionProxy(proxy);
        }
    }
}

int32_t CDispatcher::AddInterface(CInterfaceKey* aKey) {
    iInterfaces->Append(aKey);
    // The list and a proxy each delete their key, so the proxy gets a copy of its own. The copy is
    // not yet flipped; ConnectInterfaceDirect does that.
    CInterfaceKey* copy = new CInterfaceKey(*aKey);
    if (!copy) return KReflectionOk;
    copy->SetInstance(iNumber);
    const int32_t kept = iEntry->iShared ? ConnectInterface(copy) : ConnectInterfaceDirect(copy);
    if (!kept) delete copy;
    return KReflectionOk;
}

// With publication in use no proxy is made here: the new end is only announced, and pairing waits
// for HandleNewPeers. The answer 0 tells AddInterface to delete the copy.
int32_t CDispatcher::ConnectInterface(CInterfaceKey* aCopy) {
    if (!iConnected) return 0;
    if (iPublicationProxy) {
        PublishInterfaces();
        return 0;
    }
    return ConnectInterfaceDirect(aCopy);
}

// The answer is about ownership, not success: 0 leaves the copy with the caller, 1 means that it
// has been taken.
int32_t CDispatcher::ConnectInterfaceDirect(CInterfaceKey* aCopy) {
    if (!iConnected) return 0;
    aCopy->FlipRole();
    CConnectionProxy* proxy = CreateConnectionProxy(aCopy);
    // A proxy that could not be made has deleted the copy already.
    if (proxy) Available(proxy);
    return 1;
}

// Withdraws the peer end first, then deletes the local key, and publishes last so that the new
// lists no longer contain it. Without a connection the proxy is removed but the registry is not
// told.
int32_t CDispatcher::RemoveInterface(const CInterfaceKey& aKey) {
    if (CConnectionProxy* proxy = FindPeerProxy(aKey)) {
        if (iConnected) Unavailable(proxy);
        RemoveConnectionProxy(proxy);
    }
    const int32_t answer = iInterfaces->Delete(aKey);
    if (iPublicationProxy && iConnected) PublishInterfaces();
    return answer;
}

void CDispatcher::DisconnectAll() {
    for (int32_t i = 0; i < iInterfaces->Count(); ++i) {
        if (CConnectionProxy* proxy = FindPeerProxy(iInterfaces->At(i))) {
            Unavailable(proxy);
            RemoveConnectionProxy(proxy);
        }
    }
    // A peer end whose local key has left the list meanwhile goes too: none
    // may outlive the connection unreported.
    for (size_t i = iProxies.size(); i-- > 0;) {
        // The registry's callback may remove further proxies, so the index is checked against the
        // present size on each step. The publication's proxy is spared, which lets a client
        // publish again on its next connection.
        if (i >= iProxies.size() || iProxies[i] == iPublicationConnection) continue;
        CConnectionProxy* proxy = iProxies[i];
        Unavailable(proxy);
        RemoveConnectionProxy(proxy);
    }
}

} // namespace reflection
