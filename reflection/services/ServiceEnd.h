// What the navigator's Female services share: the list of registered Males
// (the proxies of the peers' ends), the dispatch of a received method by its
// name, sending a Male method to one peer, and the texts of the wire (UTF-8)
// against the navigator's 8-bit text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "reflection/interfaces/Proxy.h"

class CGameEnvironment;
class Tdes;

namespace reflection {

class CLocationHandlePool;

// The part of a service's Female that its typed methods hand their
// arguments to: they arrive as the catalogue's values, by method name, and
// answers go back the same way to the peer's Male, which is the proxy of a
// peer process's end.
class CServiceFemale {
public:
    CServiceFemale(uint16_t aInterface, CGameEnvironment& aEnvironment)
        : iInterface(aInterface), iEnvironment(aEnvironment) {}
    virtual ~CServiceFemale() = default;

    int32_t PeerCount() const { return int32_t(iPeers.size()); }
    bool IsPeer(IInterfaceSide* aPeer) const;

protected:
    // For the typed methods: every one answers 0.
    int32_t AddPeer(IInterfaceSide* aPeer);
    int32_t RemovePeer(IInterfaceSide* aPeer);
    int32_t Receive(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments);

    virtual void Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) = 0;
    virtual void OnPeerRegistered(IInterfaceSide*) {}
    virtual void OnPeerUnregistered(IInterfaceSide*) {}
    // Sends a Male method of this interface to the peer (a proxy; any other
    // Male gets nothing).
    int32_t Send(IInterfaceSide* aTo, const char* aMethod, const TArguments& aArguments);
    // The asker with its request number, every other peer with 0 (the
    // request is the first argument).
    void SendToAll(IInterfaceSide* aAsker, const char* aMethod, TArguments aArguments);
    // The pool of the running services, null while there is none.
    CLocationHandlePool* Pool() const;

    uint16_t iInterface;
    CGameEnvironment& iEnvironment;
    std::vector<IInterfaceSide*> iPeers;
};

// A received UTF-8 text in the navigator's 8-bit form, cut to aLimit bytes.
std::string FromWire(const std::string& aUtf8, int32_t aLimit);
// The navigator's text for the wire: its 8-bit form with every byte a
// Latin-1 character, or its two-byte form.
std::string ToWire(const Tdes& aText);
std::string ToWire(const char* aText);
std::string ToWire(const std::string& aText);

// Argument helpers.
inline uint64_t ArgumentOf(const TArguments& aArguments, size_t aIndex) {
    return aIndex < aArguments.size() ? aArguments[aIndex].iInt : 0;
}
std::vector<uint32_t> HandlesOf(const TValue& aList);
TValue ListOfHandles(const std::vector<uint32_t>& aHandles);
// An optional value: present with the value, or absent.
TValue Given(TValue aValue);
inline TValue Absent() { return TValue::Absent(); }
// A typed list argument as the catalogue's value.
TValue HandleList(TList<uint32_t> aList);

} // namespace reflection
