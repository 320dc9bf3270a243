// What a phone sends on a link, cut into chunks by the input's own bytes:
// the poller's line assembly (the prompt poll between chunks), the engines
// that take the lines (a plain one and the dial-up set with its delegate),
// and the parsing helpers run over every line that comes out.
#include <cstdint>
#include <cstring>
#include <string>

#include "phone/at/ATHandler.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/at/DUNHandler.h"

namespace {

class CParsingHandler : public bluetooth_interface::CATHandler {
public:
    int32_t HandleUnsolicited(const char* aLine) override {
        // The helpers the command sets run over answer lines.
        Tbuf<64> field;
        for (int32_t i = 0; i < 4; ++i) (void)ParseFields(aLine, i, field, i & 1);
        (void)IsInRangeList(aLine, 2, 1);
        Tbuf<256> text;
        text.CopyBytes(aLine, int32_t(std::strlen(aLine)));
        Ucs2HexToText(text);
        text.CopyBytes(aLine, int32_t(std::strlen(aLine)));
        GsmTextToLatin(text);
        char number[64];
        std::snprintf(number, sizeof(number), "%s", aLine);
        (void)DecodeUcs2Number(number);
        return 0;
    }
    int32_t HandleResponse(const char* aLine) override { return HandleFinalResult(aLine); }
};

class CQuietDelegate : public bluetooth_interface::CDUNDelegate {
public:
    void OnDialUpLine(const char* aLine) override { iLength += std::strlen(aLine); }
    size_t iLength = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    bluetooth_interface::CBTPhoneComms poller(nullptr, nullptr);
    CParsingHandler first;
    bluetooth_interface::CDUNHandler dialUp;
    CQuietDelegate delegate;
    dialUp.SetDelegate(&delegate);
    const int32_t key = poller.AddHandler(&first, "00:11:22:33:44:55", 3, 0x111F, 0, 1, "");
    poller.AddHandler(&dialUp, "00:11:22:33:44:55", 3, 0x111F, 0, 1, "");
    first.AttachLink(&poller, key);
    dialUp.AttachLink(&poller, key);
    first.QueueCommand(1, "AT+CIND=?", 0, 0, 30);
    first.SendHead();
    dialUp.SendCommand("ATD*99#");
    // The first byte sets the chunk length, so that lines are cut everywhere.
    const size_t chunk = aSize ? size_t(aData[0]) * 7 + 1 : 1;
    uint8_t none = 0;
    for (size_t at = 0; at < aSize; at += chunk) {
        const size_t n = aSize - at < chunk ? aSize - at : chunk;
        (void)poller.ReceiveBytes(0, aData + at, int32_t(n));
        (void)poller.ReceiveBytes(0, &none, 0);
    }
    return 0;
}
