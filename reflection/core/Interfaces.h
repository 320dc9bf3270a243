// The framework's abstract interfaces: a connection as an interface end sees
// it, the decoder of one end's messages, a proxy, the interface publication,
// a step of the reflection scheduler, and the callback through which the
// framework tells the proxy registry that a peer end came or went.
#pragma once
#include <cstdint>

#include "reflection/core/WireFormat.h"

namespace reflection {

class IConnectionCallback {
public:
    virtual ~IConnectionCallback() = default;
    // KReflectionOk handled, KReflectionNotSent not for this end,
    // KReflectionRefused refused.
    virtual int32_t OnUnmarshall(const uint8_t* aBytes, uint32_t aLength) = 0;
};

class IConnection {
public:
    virtual ~IConnection() = default;
    virtual int32_t SetCallback(IConnectionCallback* aCallback) = 0;
    virtual int32_t ClearCallback(IConnectionCallback* aCallback) = 0;
    virtual int32_t PeerAttached() = 0;
    virtual int32_t PeerDetached() = 0;
    virtual int32_t IsAuthenticated() = 0;  // 0 or 1
    virtual void SetAuthenticated(int32_t aState) = 0;
    virtual int32_t Send(const uint8_t* aBytes, uint32_t aLength) = 0;
};

class IProxy {
public:
    virtual ~IProxy() = default;
    virtual void Attach(IConnection* aConnection) = 0;
    virtual IConnection* Detach() = 0;  // the connection it was attached to
};

class IDiscovery {
public:
    virtual ~IDiscovery() = default;
    virtual void RegisterPeer(IDiscovery* aPeer) = 0;
    virtual void UnregisterPeer(IDiscovery* aPeer) = 0;
    virtual int32_t InterfacePublication(IDiscovery* aSender, const TInterfaceNumberList& aMales,
                                         const TInterfaceNumberList& aFemales) = 0;
};

class IReflectionActiveObject {
public:
    virtual ~IReflectionActiveObject() = default;
    virtual int32_t Run() = 0;  // 1 stay scheduled, 0 be removed
    virtual uint16_t ConnectionNumber() const = 0;
};

class CConnectionProxy;

// What the framework tells the proxy registry: a peer end (interface, its
// role, its instance = the dispatcher's number) has become available on a
// connection proxy, or has gone away.
class IReflectionCallback {
public:
    virtual ~IReflectionCallback() = default;
    virtual void OnInterfaceAvailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                                      CConnectionProxy* aConnection) = 0;
    virtual void OnInterfaceUnavailable(uint16_t aInterface, int32_t aPeerRole, uint16_t aInstance,
                                        CConnectionProxy* aConnection) = 0;
};

} // namespace reflection
