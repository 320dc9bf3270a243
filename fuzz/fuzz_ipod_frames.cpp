// The accessory link's frame reader and reply parser: bytes as the player
// would send them, in pieces, with requests of every kind in flight.
#include <cstddef>
#include <cstdint>

#include "music/ipod/IPODManager.h"
#include "platform/Clock.h"

namespace {

class CFuzzManager : public CIPODManager {
public:
    void WriteBytes(const uint8_t*, int32_t) override {}
};

class CSink : public MIPODManagerObserver {
public:
    void OnTick() override {}
    void OnEvent(const TIPODEvent& aEvent) override {
        // Touch what an event points to, as the engine does.
        if (aEvent.iData && (aEvent.iKind == 1 || (aEvent.iKind >= 11 && aEvent.iKind <= 17) || aEvent.iKind == 27)) {
            const char* text = static_cast<const char*>(aEvent.iData);
            while (*text) iSum += uint8_t(*text++);
        }
    }
    uint32_t iSum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // The sync before a packet waits 30 ms: on the virtual clock it costs nothing.
    // Every input starts at the same time: the clock kept from the input
    // before would have each input meet its timers at another moment, and
    // an input that failed would not fail again alone.
    static platform::TVirtualClock clock;
    clock.Set(1000);
    platform::SetClock(&clock);
    CFuzzManager manager;
    CSink sink;
    manager.SetObserver(&sink);
    manager.RequestDisplayLimits();
    manager.RequestLibraryInfo(0);
    manager.RequestRecords(2, 0, 5);
    manager.FindByName("Ab", 3, -1, 1, -1, -1, -1);
    const uint8_t pixels[16] = {0, 70, 130, 200};
    manager.UploadImage(pixels, 4, 4);
    // The first byte chooses how the rest is cut into reads.
    const size_t piece = aSize ? size_t(aData[0] % 64) + 1 : 1;
    for (size_t at = aSize ? 1 : 0; at < aSize; at += piece) {
        const size_t n = at + piece <= aSize ? piece : aSize - at;
        manager.Receive(aData + at, int32_t(n));
        if (manager.QueueCount() < 4) manager.LoadPlaylistNames();
    }
    manager.RequestRecords(1, 0, 40);
    manager.RunStep();
    return 0;
}
