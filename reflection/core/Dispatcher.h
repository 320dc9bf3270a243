// One connection to one peer process: which local interface ends are paired
// with which ends of the peer, one connection proxy per paired peer end, the
// routing of every received message to them, the interface publication in
// both directions and the connection's authentication state. The socket and
// the framing are the packet dispatcher's (PacketDispatcher.h).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "reflection/core/Configuration.h"
#include "reflection/core/Interfaces.h"
#include "reflection/core/WireFormat.h"

namespace reflection {

class CDispatcher;
class CDispatchersList;

// One peer end as the local end's proxy sees it; everything but the
// callback is the dispatcher's.
class CConnectionProxy : public CBase, public IConnection {
public:
    CConnectionProxy(CInterfaceKey* aKey, IConnection* aConnection) : iKey(aKey), iConnection(aConnection) {}
    ~CConnectionProxy() override { delete iKey; }

    const CInterfaceKey& Key() const { return *iKey; }
    IConnectionCallback* Callback() const { return iCallback; }

    int32_t SetCallback(IConnectionCallback* aCallback) override;
    int32_t ClearCallback(IConnectionCallback* aCallback) override;
    int32_t PeerAttached() override { return iConnection->PeerAttached(); }
    int32_t PeerDetached() override { return iConnection->PeerDetached(); }
    int32_t IsAuthenticated() override { return iConnection->IsAuthenticated(); }
    void SetAuthenticated(int32_t aState) override { iConnection->SetAuthenticated(aState); }
    int32_t Send(const uint8_t* aBytes, uint32_t aLength) override { return iConnection->Send(aBytes, aLength); }

    // The callback's answer, or KReflectionRefused without one.
    int32_t OnUnmarshall(const uint8_t* aBytes, uint32_t aLength);

private:
    CInterfaceKey* iKey;
    IConnection* iConnection;
    IConnectionCallback* iCallback = nullptr;
};

// The registered local ends of one connection (owned keys, in order).
class CInterfaceList : public CBase {
public:
    static constexpr int32_t KAppended = 0;
    static constexpr int32_t KNullKey = 1;
    static constexpr int32_t KAlreadyPresent = 2;
    static constexpr int32_t KNotFound = 1;

    ~CInterfaceList() override;
    // KAppended (the list owns the key), KNullKey or KAlreadyPresent (the
    // caller keeps it), each with its diagnostics.
    int32_t Append(CInterfaceKey* aKey);
    // Removes and deletes the first equal key: 0, or KNotFound.
    int32_t Delete(const CInterfaceKey& aKey);
    bool Contains(const CInterfaceKey& aKey) const;
    // The index of the first key at or after aFrom with that interface and
    // role, or -1.
    int32_t FindNext(int32_t aFrom, uint16_t aInterface, int32_t aRole) const;
    int32_t Count() const { return int32_t(iKeys.size()); }
    const CInterfaceKey& At(int32_t aIndex) const { return *iKeys[size_t(aIndex)]; }

private:
    std::vector<CInterfaceKey*> iKeys;
};

// The end of interface 1 on one connection: sends this side's publication
// and hands a received one to the dispatcher.
class CiDiscoveryProxy : public CBase, public IProxy, public IConnectionCallback, public IDiscovery {
public:
    void Attach(IConnection* aConnection) override;
    IConnection* Detach() override;
    void RegisterPeer(IDiscovery* aPeer) override;
    void UnregisterPeer(IDiscovery* aPeer) override;
    // Codes and sends a publication: 0, KReflectionNoConnection unattached,
    // KReflectionCoding, or KReflectionNotSent.
    int32_t InterfacePublication(IDiscovery* aSender, const TInterfaceNumberList& aMales,
                                 const TInterfaceNumberList& aFemales) override;
    int32_t OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) override;

private:
    IConnection* iConnection = nullptr;
    IDiscovery* iLocal = nullptr;
};

class CDispatcher : public CBase, public IReflectionActiveObject, public IConnection, public IDiscovery {
public:
    // The dispatcher's numbers: a process-wide count from 0, one for every
    // dispatcher made, wrapping at 65536.
    CDispatcher(CDispatchersList* aDispatchers, CInterfaceList* aInterfaces, const TReflectionConnectionEntry* aEntry,
                IReflectionCallback* aCallback, IReflectionConfig* aConfig);
    ~CDispatcher() override;

    uint16_t ConnectionNumber() const override { return iEntry->iNumber; }
    // A new local end (the copy with this dispatcher's instance): published
    // on a shared connection, connected at once on a dedicated one. 1 when
    // the copy was kept.
    virtual int32_t ConnectInterface(CInterfaceKey* aCopy);
    virtual int32_t ConnectInterfaceDirect(CInterfaceKey* aCopy);
    // 0 when the channel is usable.
    virtual int32_t CheckChannel() = 0;

    // IConnection: callbacks are the connection proxies' business.
    int32_t SetCallback(IConnectionCallback*) override;
    int32_t ClearCallback(IConnectionCallback*) override;
    int32_t PeerAttached() override { return 0; }
    int32_t PeerDetached() override { return 0; }
    int32_t IsAuthenticated() override { return iAuthenticated; }
    // Publishes again when the state becomes 1.
    void SetAuthenticated(int32_t aState) override;

    // IDiscovery: the peer's publication pairs new ends and withdraws gone ones.
    void RegisterPeer(IDiscovery*) override {}
    void UnregisterPeer(IDiscovery*) override {}
    int32_t InterfacePublication(IDiscovery* aSender, const TInterfaceNumberList& aMales,
                                 const TInterfaceNumberList& aFemales) override;

    // One decoded frame: the last answer of a connection proxy, or 0.
    int32_t DispatchMessage(const uint8_t* aBytes, uint32_t aLength);
    void PublishInterfaces();
    // The list takes the key (it is kept even when the list refuses it: the
    // same key object given to several dispatchers of one shared list).
    int32_t AddInterface(CInterfaceKey* aKey);
    // 0, or 1 when the key was not in the list.
    int32_t RemoveInterface(const CInterfaceKey& aKey);
    bool HasPeerEnds() const;
    void DisconnectAll();

    CConnectionProxy* CreateConnectionProxy(CInterfaceKey* aPeerKey);
    CConnectionProxy* FindConnectionProxy(const CInterfaceKey& aKey) const;
    int32_t RemoveConnectionProxy(CConnectionProxy* aProxy);

    uint16_t Number() const { return iNumber; }
    bool IsConnected() const { return iConnected; }
    const TReflectionConnectionEntry& Entry() const { return *iEntry; }
    CInterfaceList& InterfaceList() { return *iInterfaces; }
    int32_t ConnectionProxyCount() const { return int32_t(iProxies.size()); }
    CConnectionProxy* ConnectionProxyAt(int32_t aIndex) const { return iProxies[size_t(aIndex)]; }

protected:
    // The peer end's key of a local key: its copy, flipped, with this
    // dispatcher's instance; null when out of memory.
    CInterfaceKey* PeerKeyOf(const CInterfaceKey& aLocal) const;
    // The connection proxy of a local key's peer end, or null.
    CConnectionProxy* FindPeerProxy(const CInterfaceKey& aLocal) const;
    void Available(CConnectionProxy* aProxy);
    void Unavailable(CConnectionProxy* aProxy);
    void HandleNewPeers(const TInterfaceNumberList& aNumbers, int32_t aPeerRole);
    void HandleRemovedPeers(const TInterfaceNumberList& aNumbers, int32_t aPeerRole);

    const TReflectionConnectionEntry* iEntry;
    CInterfaceKey iPublicationKey;
    uint16_t iNumber;
    bool iConnected = false;
    IReflectionCallback* iCallback;
    IReflectionConfig* iConfig;
    CInterfaceList* iInterfaces;
    CInterfaceList* iOwnInterfaces = nullptr;
    CDispatchersList* iDispatchers;
    int32_t iAuthenticated = 0;
    std::vector<CConnectionProxy*> iProxies;
    CiDiscoveryProxy* iPublicationProxy = nullptr;
    CConnectionProxy* iPublicationConnection = nullptr;  // the publication's, never a peer end
};

} // namespace reflection
