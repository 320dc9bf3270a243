// The online services' XMsg replies come from their servers. The input is
// parsed as a reply and offered to every reader of this layer's replies:
// the logon's key buffer (which must leave either a key or none), the
// push id's, the weather's (its five days) and the message fetch's (rows
// into the message box, which never holds more than its capacity).
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzServicesHost.h"
#include "services/clients/WeatherManager.h"
#include "services/messages/MessageNotifications.h"
#include "services/push/PushChannel.h"
#include "services/xmsg/XMsgArgument.h"
#include "services/xmsg/XMsgReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 16)) return 0;
    static fuzz::TServicesHost host;
    CXMsgReply reply;
    if (reply.ParseBuffer(aData, int32_t(aSize)) != 0) return 0;

    // The logon: argument 0 the enciphered key.
    if (reply.GetArgumentCount() > 0) {
        TXMsgArgument& key = *reply.GetArgument(0);
        if (key.GetType() == TXMsgArgument::EBuffer) {
            CSessionKey& session = host.iIdentity.SessionKey();
            session.Clear();
            session.StoreKey(key.Content(), key.ContentLength(), 15);
            if (session.Get(15).ByteLength() > session.Get(15).Capacity()) std::abort();
        }
    }

    CPIDReplyFormatVerifier().Verify(reply);

    TWeatherLocation place;
    place.iPoint = TPoint(742000, 4373500);
    place.iTitle.CopyZ("Casino");
    if (CWeatherReplyFormatVerifier().Verify(reply)) {
        TWeatherResult result;
        if (CWeatherManager::ParseReply(host, place, reply, result) &&
            (result.iDayCount < 0 || result.iDayCount > TWeatherResult::KDays))
            std::abort();
    }

    if (CFetchMessagesReplyFormatVerifier().Verify(reply)) {
        CSMSMessageNotificationManager messages(nullptr, host, nullptr);
        messages.OnFetchReply(reply);
        if (host.iMessageBox.Count() > CMessageBox::KCapacity) std::abort();
        while (host.iMessageBox.Count() > 0) host.iMessageBox.Remove(0);
    }
    return 0;
}
