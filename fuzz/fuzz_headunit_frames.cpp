// The head unit's framed protocol: after the handshake the input is read
// as the unit's frames, in pieces, with discards and failed reads among
// them, by a protocol object whose table holds all its services (so that
// both phases run) and through the car-stereo manager's link.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzHeadUnit.h"
#include "phone/headunit/HarvenikAPI.h"
#include "phone/headunit/PelmarWirelessStereoManager.h"
#include "platform/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // Every input starts at the same time: the clock kept from the input
    // before would have each input meet its timers at another moment, and
    // an input that failed would not fail again alone.
    static platform::TVirtualClock clock;
    clock.Set(1000);
    platform::SetClock(&clock);
    using namespace bluetooth_interface;
    {
        std::vector<TWirelessService> table(9);
        for (int32_t i = 0; i < 9; ++i) {
            table[size_t(i)].iId = 7 + i;
            table[size_t(i)].iSupported = i != 1;
        }
        CHarvenikAPI* protocol = CHarvenikAPI::New(table.data(), int32_t(table.size()));
        if (!protocol) return 0;
        fuzz::TPiecesChannel channel(aData, aSize);
        channel.iPrefix = "$CNIMPR,V1.0";
        fuzz::TSink sink;
        protocol->iCallback = &sink;
        protocol->iChannel = &channel;
        protocol->Start();
        const std::vector<uint8_t> value(300, 7);
        for (int32_t pass = 0; pass < 4096 && !channel.Done(); ++pass) {
            clock.Advance(1200);
            if (!protocol->IsActive()) protocol->Start();
            protocol->Poll();
            protocol->Send(11 + pass % 5, value.data(), pass % 2 ? 300 : 200);
        }
        delete protocol;
    }
    MHeadUnitHost host;
    CPelmarWirelessStereoManager manager(host);
    fuzz::TPiecesChannel* channel = new fuzz::TPiecesChannel(aData, aSize);
    channel->iPrefix = "$CNIMPR,V1.0";
    if (manager.Construct(channel) != KErrNone) return 0;
    manager.Start();
    for (int32_t pass = 0; pass < 4096 && !channel->Done(); ++pass) {
        clock.Advance(700);
        manager.RunL();
    }
    manager.Stop();
    return 0;
}
