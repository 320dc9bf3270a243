// The head unit's text protocol: the car-stereo manager and its link read
// the input as a unit would send it after its call, in pieces, with
// discards and failed reads among them; the navigator sends its values in
// between.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzHeadUnit.h"
#include "phone/headunit/PelmarWirelessStereoManager.h"
#include "platform/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // Every input starts at the same time: the clock kept from the input
    // before would have each input meet its timers at another moment, and
    // an input that failed would not fail again alone.
    static platform::TVirtualClock clock;
    clock.Set(1000);
    platform::SetClock(&clock);
    bluetooth_interface::MHeadUnitHost host;
    bluetooth_interface::CPelmarWirelessStereoManager manager(host);
    fuzz::TPiecesChannel* channel = new fuzz::TPiecesChannel(aData, aSize);
    channel->iPrefix = "ATD*PELMAR,100\rAT+CSERVICE=0003\rAT+CSERVICE=0002\r";
    if (manager.Construct(channel) != KErrNone) return 0;
    manager.Start();
    for (int32_t pass = 0; pass < 4096 && !channel->Done(); ++pass) {
        clock.Advance(700);
        manager.RunL();
        manager.SetVolume(pass % 101);
        manager.SendRequest();
        if (bluetooth_interface::CInterfaceProtocolAPI* protocol = manager.Link()->Protocol()) {
            const uint8_t value[] = {uint8_t(pass)};
            protocol->Send(pass % 8, value, pass % 3 ? 1 : 0);
        }
    }
    manager.RunL();
    manager.Stop();
    return 0;
}
