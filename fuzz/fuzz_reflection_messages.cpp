// The messages a peer process sends, as the navigator reads them: each goes
// to a dispatcher holding the navigator's fifteen ends (its publications pair
// and withdraw peer ends, everything else is routed or refused), and to the
// message buffer's reads in the order the input chooses. The first byte
// chooses the authentication state; each message is a length byte and that
// many bytes.
// fuzz-runs: 20000
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "reflection/core/Dispatcher.h"
#include "reflection/core/Scheduler.h"

namespace {

using namespace reflection;

const TReflectionConnectionEntry KEntry{3000, 1, 1, KCommunicationPacket, 1, 3};

// A dispatcher whose sends go nowhere; what it would send is still coded.
class TFuzzDispatcher : public CDispatcher {
public:
    explicit TFuzzDispatcher(CInterfaceList* aList) : CDispatcher(nullptr, aList, &KEntry, nullptr, nullptr) {
        iConnected = true;
    }
    int32_t Run() override { return 1; }
    int32_t CheckChannel() override { return 0; }
    int32_t Send(const uint8_t* aBytes, uint32_t aLength) override { return aBytes && aLength ? 0 : 2; }
};

void ReadAsDirected(const uint8_t* aMessage, uint32_t aLength, uint8_t aPlan) {
    TMessageBuffer reader(aMessage, aLength);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    bool flag = false;
    uint8_t bytes[16];
    for (int i = 0; i < 64 && reader.Position() < reader.Limit(); ++i) {
        const uint32_t before = reader.Position();
        int32_t answer = 0;
        switch ((aPlan + i) % 6) {
        case 0: answer = reader.ReadUint8(u8); break;
        case 1: answer = reader.ReadUint16(u16); break;
        case 2: answer = reader.ReadUint32(u32); break;
        case 3: answer = reader.ReadUint64(u64); break;
        case 4: answer = reader.ReadBool(flag); break;
        default: answer = reader.ReadBytes(bytes, aPlan % 17); break;
        }
        if (answer != KBufferOk && answer != KBufferFailed) std::abort();
        if (reader.Position() > reader.Limit() || (answer == KBufferFailed && reader.Position() != before &&
                                                   (aPlan + i) % 6 != 4))
            std::abort();
        if (answer == KBufferFailed) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (aSize < 1 || aSize > (1u << 16)) return 0;
    CInterfaceList* list = new CInterfaceList();
    const uint16_t ends[15][2] = {{67, 1}, {67, 0}, {70, 1}, {70, 0}, {80, 1}, {40, 1}, {77, 1}, {68, 1},
                                  {69, 1}, {71, 1}, {73, 1}, {72, 1}, {74, 1}, {78, 1}, {75, 1}};
    for (const auto& end : ends) list->Append(new CInterfaceKey(end[0], end[1], 0));
    {
        TFuzzDispatcher dispatcher(list);
        dispatcher.SetAuthenticated(aData[0] & 1);
        for (size_t at = 1; at < aSize;) {
            const size_t length = aData[at++];
            const size_t n = aSize - at < length ? aSize - at : length;
            dispatcher.DispatchMessage(aData + at, uint32_t(n));
            ReadAsDirected(aData + at, uint32_t(n), aData[0]);
            at += n;
            // Never more peer ends than local ends, besides the publication's.
            if (dispatcher.ConnectionProxyCount() > list->Count() + 1) std::abort();
            if ((aData[0] & 2) && at % 7 == 0) dispatcher.SetAuthenticated(!dispatcher.IsAuthenticated());
        }
        dispatcher.DisconnectAll();
        if (dispatcher.HasPeerEnds()) std::abort();
    }
    delete list;
    return 0;
}
