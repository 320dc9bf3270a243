// What a peer sends to the navigator's proxies: each message goes to the
// proxy of every interface end of the catalogue (both roles), whose decoded
// arguments must code again and decode to the same values; and the
// messages of interface 67 drive the navigator's two authentication ends
// through their proxies, in any order and state. The input is a sequence of
// messages, each a 16-bit length (little-endian) and that many bytes.
// fuzz-runs: 20000
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "reflection/auth/Authentication.h"
#include "reflection/core/Dispatcher.h"
#include "reflection/interfaces/Proxy.h"

namespace {

using namespace reflection;

class TSink : public IConnection {
public:
    int32_t SetCallback(IConnectionCallback*) override { return 0; }
    int32_t ClearCallback(IConnectionCallback*) override { return 0; }
    int32_t PeerAttached() override { return 0; }
    int32_t PeerDetached() override { return 0; }
    int32_t IsAuthenticated() override { return iAuthenticated; }
    void SetAuthenticated(int32_t aState) override { iAuthenticated = aState; }
    int32_t Send(const uint8_t*, uint32_t aLength) override { return aLength >= 3 ? 0 : 2; }
    int32_t iAuthenticated = 0;
};

// Checks every delivery: the arguments code again within the method's
// limit and read back as they were.
class TCheckingEnd : public IInterfaceEnd {
public:
    int32_t RegisterPeer(IInterfaceEnd*) override { return 0; }
    int32_t UnregisterPeer(IInterfaceEnd*) override { return 0; }
    int32_t Invoke(IInterfaceEnd*, const TMethodRow& aMethod, const TArguments& aArguments) override {
        TMessageBuffer writer(aMethod.iLimit);
        if (EncodeMessage(aMethod, aArguments, writer) != KReflectionOk) std::abort();
        TMessageBuffer reader(writer.Data(), writer.Position());
        uint16_t interface = 0;
        uint8_t method = 0;
        reader.ReadUint16(interface);
        reader.ReadUint8(method);
        TArguments again;
        if (DecodeArguments(aMethod, reader, again) != KReflectionOk || !(again == aArguments)) std::abort();
        return 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (aSize > (1u << 20)) return 0;
    std::vector<std::vector<uint8_t>> messages;
    for (size_t at = 0; at + 2 <= aSize;) {
        const size_t length = size_t(aData[at]) | size_t(aData[at + 1]) << 8;
        at += 2;
        const size_t n = aSize - at < length ? aSize - at : length;
        messages.emplace_back(aData + at, aData + at + n);
        at += n;
    }

    TSink sink;
    TCheckingEnd end;
    std::vector<CMethodProxy*> proxies;
    for (int32_t i = 0; i < InterfaceCount(); ++i)
        for (int32_t role : {EFemale, EMale}) {
            CMethodProxy* proxy = NewProxy(InterfaceAt(i).iNumber, role);
            proxy->Attach(&sink);
            proxy->RegisterPeer(&end);
            proxies.push_back(proxy);
        }
    for (const auto& message : messages)
        for (CMethodProxy* proxy : proxies) {
            const int32_t answer = proxy->OnUnmarshall(message.data(), uint32_t(message.size()));
            if (answer != KReflectionOk && answer != KReflectionNotSent && answer != KReflectionRefused) std::abort();
        }
    for (CMethodProxy* proxy : proxies) {
        proxy->UnregisterPeer(&end);
        delete proxy;
    }

    // The authentication ends on one peer connection, without an identity
    // store: every request is refused, and nothing is ever authenticated.
    CAuthenticationPeers peers;
    CAuthenticationMale male(&peers);
    CAuthenticationFemale female(&peers, &male);
    CConnectionProxy connection(new CInterfaceKey(67, EMale, 3), &sink);
    generated::CiAuthenticationMaleProxy peerMale;
    generated::CiAuthenticationFemaleProxy peerFemale;
    peerMale.Attach(&connection);
    peerFemale.Attach(&connection);
    peers.AddMale(&peerMale, &connection);
    peers.AddFemale(&peerFemale, &connection);
    peerMale.RegisterPeer(&female);
    male.RegisterPeer(&peerFemale);
    for (const auto& message : messages) {
        peerMale.OnUnmarshall(message.data(), uint32_t(message.size()));
        peerFemale.OnUnmarshall(message.data(), uint32_t(message.size()));
        if (sink.iAuthenticated) std::abort();
    }
    peerMale.UnregisterPeer(&female);
    male.UnregisterPeer(&peerFemale);
    if (peers.PeerCount() != 0) std::abort();
    peerMale.Detach();
    peerFemale.Detach();
    return 0;
}
