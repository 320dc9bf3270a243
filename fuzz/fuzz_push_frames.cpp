// The push channel's bytes come from the push server over TCP. The input is
// fed to the frame reader as the socket would hand it over (in pieces of
// the input's own choosing: each piece at most what the reader wants), and
// every complete message goes to the message notifications, which take its
// text after the push code as the trigger of a fetch.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzServicesHost.h"
#include "services/messages/MessageNotifications.h"
#include "services/push/PushChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 16)) return 0;
    static fuzz::TServicesHost host;
    CSMSMessageNotificationManager messages(nullptr, host, nullptr);
    TPushFrameReader reader;
    size_t at = 0;
    // The first byte chooses the piece size (1 to 256).
    const int32_t piece = aSize > 0 ? int32_t(aData[0]) + 1 : 1;
    if (aSize > 0) at = 1;
    while (at < aSize) {
        const int32_t wanted = reader.Wanted();
        if (wanted < 1 || wanted > TPushFrameReader::KMaxFrame) std::abort();
        int32_t count = wanted < piece ? wanted : piece;
        if (size_t(count) > aSize - at) count = int32_t(aSize - at);
        const bool lengthByte = !reader.InFrame();
        const int32_t taken = reader.Take(aData + at, count);
        at += size_t(count);
        if (lengthByte && taken == TPushFrameReader::EComplete) std::abort();
        if (taken == TPushFrameReader::EComplete) {
            if (reader.FrameLength() < 4 || reader.FrameLength() > TPushFrameReader::KMaxFrame) std::abort();
            messages.OnPushMessage(reader.Frame(), reader.FrameLength());
        }
    }
    return 0;
}
