// What a peer sends to the navigator's proxies: each message goes to the
// proxy of every interface end of the catalogue (both roles), which delivers
// it as a typed call to a local end; that end is the proxy of the other
// side, which codes what it was handed again, and that must decode to the
// values of the message (texts up to a NUL, where the typed calls end them);
// and the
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
#include "reflection/interfaces/Generated.h"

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

// Keeps the one message a local end sent.
class TCheck : public TSink {
public:
    int32_t Send(const uint8_t* aBytes, uint32_t aLength) override {
        iSent.emplace_back(aBytes, aBytes + aLength);
        return 0;
    }
    std::vector<std::vector<uint8_t>> iSent;
};

// A text handed over as a NUL-terminated string ends at its first NUL (the
// Settings interface hands its short texts over with their length).
constexpr uint16_t KSettings = 40;

void CutTexts(const TType& aType, TValue& aValue, uint16_t aInterface) {
    switch (aType.iKind) {
    case EShortText:
        if (aInterface == KSettings) return;
        [[fallthrough]];
    case EText: case ELongText: {
        const size_t nul = aValue.iBytes.find('\0');
        if (nul != std::string::npos) aValue.iBytes.resize(nul);
        return;
    }
    case EList: case EOptional:
        for (TValue& item : aValue.iItems) CutTexts(aType.iItems[0], item, aInterface);
        return;
    case ERecord:
        for (size_t i = 0; i < aValue.iItems.size() && i < aType.iItems.size(); ++i) CutTexts(aType.iItems[i], aValue.iItems[i], aInterface);
        return;
    case EVariant:
        for (const auto& [kind, fields] : aType.iCases)
            if (kind == aValue.iInt)
                for (size_t i = 0; i < aValue.iItems.size() && i < fields.size(); ++i) CutTexts(fields[i], aValue.iItems[i], aInterface);
        return;
    default: return;
    }
}

TArguments Decoded(const TMethodRow& aRow, const std::vector<uint8_t>& aMessage) {
    TMessageBuffer reader(aMessage.data(), uint32_t(aMessage.size()));
    uint16_t interface = 0;
    uint8_t method = 0;
    reader.ReadUint16(interface);
    reader.ReadUint8(method);
    TArguments arguments;
    if (DecodeArguments(aRow, reader, arguments) != KReflectionOk) std::abort();
    return arguments;
}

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
    struct TPair {
        CInterfaceProxy* iProxy;
        CInterfaceProxy* iLocal;
        TCheck* iCheck;
    };
    std::vector<TPair> pairs;
    for (int32_t i = 0; i < InterfaceCount(); ++i)
        for (int32_t role : {EFemale, EMale}) {
            TPair pair{NewProxy(InterfaceAt(i).iNumber, role), NewProxy(InterfaceAt(i).iNumber, role == EFemale ? EMale : EFemale),
                       new TCheck()};
            pair.iProxy->Attach(&sink);
            pair.iLocal->Attach(pair.iCheck);
            pair.iProxy->PairWithLocal(pair.iLocal->AsSide());
            pairs.push_back(pair);
        }
    for (const auto& message : messages)
        for (TPair& pair : pairs) {
            pair.iCheck->iSent.clear();
            const int32_t answer = pair.iProxy->OnUnmarshall(message.data(), uint32_t(message.size()));
            if (answer != KReflectionOk && answer != KReflectionNotSent && answer != KReflectionRefused) std::abort();
            if (answer != KReflectionOk) continue;
            if (pair.iCheck->iSent.size() != 1) std::abort();
            const TMethodRow* row = FindMethod(uint16_t(message[0] | message[1] << 8), message[2], pair.iLocal->Role());
            if (!row) std::abort();
            TArguments expected = Decoded(*row, message);
            const std::vector<TType>& types = ArgumentTypes(*row);
            for (size_t a = 0; a < expected.size(); ++a) CutTexts(types[a], expected[a], row->iInterface);
            if (!(Decoded(*row, pair.iCheck->iSent[0]) == expected)) std::abort();
        }
    for (TPair& pair : pairs) {
        pair.iProxy->UnpairFromLocal(pair.iLocal->AsSide());
        delete pair.iProxy;
        delete pair.iLocal;
        delete pair.iCheck;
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
    peers.AddMale(peerMale.AsSide(), &connection);
    peers.AddFemale(peerFemale.AsSide(), &connection);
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
