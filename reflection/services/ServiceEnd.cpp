/*
 * Keeps a service's registered peers and moves calls both ways between them and the service. An
 * incoming call is looked up by name among the interface's Female methods and passed to the
 * derived class's Handle, which can answer through Send or SendToAll using the Male methods. The
 * free functions below convert texts and handle lists between the wire's values and the
 * navigator's own forms.
 */
#include "reflection/services/ServiceEnd.h"

#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "foundation/text/Tdes.h"
#include "reflection/services/LocationHandlePool.h"

namespace reflection {

int32_t CServiceFemale::AddPeer(IInterfaceSide* aPeer) {
    // A null or repeated peer also answers 0 but does not run OnPeerRegistered again, so each peer
    // stands in the list once and RemovePeer need erase only one entry.
    if (!aPeer || IsPeer(aPeer)) return 0;
    iPeers.push_back(aPeer);
    OnPeerRegistered(aPeer);
    return 0;
}

int32_t CServiceFemale::RemovePeer(IInterfaceSide* aPeer) {
    const auto found = std::find(iPeers.begin(), iPeers.end(), aPeer);
    if (found == iPeers.end()) return 0;
    // Erased before the hook runs, so OnPeerUnregistered already sees the list and PeerCount
    // without this peer.
    iPeers.erase(found);
    OnPeerUnregistered(aPeer);
    return 0;
}

bool CServiceFemale::IsPeer(IInterfaceSide* aPeer) const {
    return std::find(iPeers.begin(), iPeers.end(), aPeer) != iPeers.end();
}

int32_t CServiceFemale::Receive(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) {
    const TMethodRow* row = FindMethodByName(iInterface, aMethod, EFemale);
    // An unknown name or a wrong argument count is dropped silently; the caller gets 0 either way.
    if (row && aArguments.size() == ArgumentTypes(*row).size()) Handle(aCaller, aMethod, aArguments);
    return 0;
}

int32_t CServiceFemale::Send(IInterfaceSide* aTo, const char* aMethod, const TArguments& aArguments) {
    const TMethodRow* row = FindMethodByName(iInterface, aMethod, EMale);
    CInterfaceProxy* proxy = dynamic_cast<CInterfaceProxy*>(aTo);
    return row && proxy ? proxy->Send(*row, aArguments) : KReflectionNotSent;
}

void CServiceFemale::SendToAll(IInterfaceSide* aAsker, const char* aMethod, TArguments aArguments) {
    const uint64_t request = aArguments.empty() ? 0 : aArguments[0].iInt;
    // A copy: an answer may make a peer go.
    const std::vector<IInterfaceSide*> peers = iPeers;
    for (IInterfaceSide* peer : peers) {
        // With request 7, the asker gets 7 and the others 0. A null asker matches no peer, so all
        // get 0.
        if (!aArguments.empty()) aArguments[0].iInt = peer == aAsker ? request : 0;
        Send(peer, aMethod, aArguments);
    }
}

CLocationHandlePool* CServiceFemale::Pool() const { return iEnvironment.GetLocationHandlePool(); }

// The map's names are 8-bit Latin-1 text: a character beyond it has no
// byte there and reads '?'.
std::string FromWire(const std::string& aUtf8, int32_t aLimit) {
    std::string out;
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(aUtf8.c_str());
    const uint8_t* end = cursor + aUtf8.size();
    // The limit counts output bytes, one per character: the UTF-8 bytes C3 A9 become the single
    // byte E9, while E2 82 AC becomes one '?'.
    while (cursor < end && int32_t(out.size()) < aLimit) {
        uint32_t code = 0;
        const int32_t length = DecodeUtf8Char(code, cursor, int32_t(end - cursor));
        if (length <= 0) {  // not UTF-8: the byte stands for itself
            code = *cursor;
            cursor += 1;
        } else {
            cursor += length;
        }
        if (code == 0) break;
        out.push_back(code < 0x100 ? char(code) : '?');
    }
    return out;
}

std::string ToWire(const Tdes& aText) {
    // UTF-8 needs at most four bytes a character, plus one for the terminator: 3 characters
    // reserve 13 bytes, and the resize below cuts the unused rest.
    std::string out(size_t(aText.Length()) * 4 + 1, '\0');
    aText.ToUtf8(out.data(), int32_t(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Either form of the navigator's text: 8-bit, every byte a Latin-1
// character, or two-byte behind its marker.
std::string ToWire(const char* aText) {
    Tptr text(aText ? aText : "");
    return ToWire(text);
}

std::string ToWire(const std::string& aText) { return ToWire(aText.c_str()); }

std::vector<uint32_t> HandlesOf(const TValue& aList) {
    std::vector<uint32_t> out;
    for (const TValue& item : aList.iItems) out.push_back(uint32_t(item.iInt));
    return out;
}

TValue ListOfHandles(const std::vector<uint32_t>& aHandles) {
    std::vector<TValue> items;
    for (const uint32_t handle : aHandles) items.push_back(TValue::Int(handle));
    return TValue::Of(std::move(items));
}

TValue Given(TValue aValue) { return TValue::Optional(std::move(aValue)); }

TValue HandleList(TList<uint32_t> aList) {
    return ListValue(aList, [](uint32_t aHandle) { return TValue::Int(aHandle); });
}

} // namespace reflection
