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

class CServiceFemale : public CBase, public IInterfaceEnd {
public:
    CServiceFemale(uint16_t aInterface, CGameEnvironment& aEnvironment)
        : iInterface(aInterface), iEnvironment(aEnvironment) {}

    int32_t RegisterPeer(IInterfaceEnd* aPeer) override;
    int32_t UnregisterPeer(IInterfaceEnd* aPeer) override;
    // A Female method of this interface goes to Handle; anything else is
    // not for this end. Every handled method answers 0.
    int32_t Invoke(IInterfaceEnd* aCaller, const TMethodRow& aMethod, const TArguments& aArguments) override;

    int32_t PeerCount() const { return int32_t(iPeers.size()); }
    bool IsPeer(IInterfaceEnd* aPeer) const;

protected:
    virtual void Handle(IInterfaceEnd* aCaller, const char* aMethod, const TArguments& aArguments) = 0;
    virtual void OnPeerRegistered(IInterfaceEnd*) {}
    virtual void OnPeerUnregistered(IInterfaceEnd*) {}
    // Sends a Male method of this interface to the peer.
    int32_t Send(IInterfaceEnd* aTo, const char* aMethod, const TArguments& aArguments);
    // The asker with its request number, every other peer with 0 (the
    // request is the first argument).
    void SendToAll(IInterfaceEnd* aAsker, const char* aMethod, TArguments aArguments);
    // The pool of the running services, null while there is none.
    CLocationHandlePool* Pool() const;

    uint16_t iInterface;
    CGameEnvironment& iEnvironment;
    std::vector<IInterfaceEnd*> iPeers;
};

// A received UTF-8 text in the navigator's 8-bit form, cut to aLimit bytes.
std::string FromWire(const std::string& aUtf8, int32_t aLimit);
// The navigator's text for the wire: its 8-bit form with every byte a
// Latin-1 character, or its two-byte form.
std::string ToWire(const Tdes& aText);
std::string ToWire(const char* aText);
std::string ToWire(const std::string& aText);

// Argument helpers.
inline uint64_t IntOf(const TArguments& aArguments, size_t aIndex) {
    return aIndex < aArguments.size() ? aArguments[aIndex].iInt : 0;
}
std::vector<uint32_t> HandlesOf(const TValue& aList);
TValue ListOfHandles(const std::vector<uint32_t>& aHandles);
// An optional value: present with the value, or absent.
TValue Present(TValue aValue);
inline TValue Absent() { return TValue::Absent(); }

} // namespace reflection
