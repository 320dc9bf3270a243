// Text messages as a phone hands them over in PDU mode: the input is read
// as the hex text of a received and of a stored message, and given to the
// text-message set as the lines of a listing and as a pushed message, as a
// phone in PDU mode would send them.
#include <cstdint>
#include <cstring>
#include <string>

#include "phone/at/GSM0705Handler.h"
#include "phone/at/SmsPdu.h"

namespace {

class CQuietMessages : public bluetooth_interface::CGSM0705Delegate {
public:
    void OnMessageListed(int32_t, int32_t, const Tdes& aName, const Tdes& aNumber, const Tdes& aText,
                         const Tdes& aStamp) override {
        iChars += aName.Length() + aNumber.Length() + aText.Length() + aStamp.Length();
    }
    void OnMessageRead(int32_t, int32_t, const Tdes& aName, const Tdes&, const Tdes& aText, const Tdes&) override {
        iChars += aName.Length() + aText.Length();
    }
    int64_t iChars = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::string text(reinterpret_cast<const char*>(aData), aSize < 600 ? aSize : 600);
    for (char& c : text) {
        if (c == 0 || c == '\r' || c == '\n') c = ' ';
    }
    bluetooth_interface::TSmsMessage message;
    (void)bluetooth_interface::DecodeSmsPdu(text.c_str(), int32_t(text.size()), 0, message);
    (void)bluetooth_interface::DecodeSmsPdu(text.c_str(), int32_t(text.size()), 1, message);

    // The set in PDU mode (as a phone met before sets it up), listing all.
    bluetooth_interface::CGSM0705Handler set;
    CQuietMessages delegate;
    set.SetDelegate(&delegate);
    set.SetCapabilities(bluetooth_interface::CGSM0705Handler::KCapPduMode);
    set.ListMessages(bluetooth_interface::CGSM0705Handler::KListAll);
    set.SendHead();
    const char* const stats[] = {"+CMGL: 1,0,,40", "+CMGL: 2,1,,40", "+CMGL: 3,2,,40", "+CMGL: 4,3,,40"};
    const std::string line = text.substr(0, 510);
    for (const char* header : stats) {
        set.OnLine(header, int32_t(std::strlen(header)));
        set.OnLine(line.c_str(), int32_t(line.size()));
    }
    set.OnLine("OK", 2);
    // Pushed whole.
    set.OnLine("+CMT: ,40", 9);
    set.OnLine(line.c_str(), int32_t(line.size()));
    return 0;
}
