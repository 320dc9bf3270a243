// Phone-book entry lines as a phone sends them while its contacts are read:
// the phone-book set is taken through a reading (storage, range, entries in
// use) to its first batch, with the character set the first byte chooses
// (UTF-8, UCS2, GSM or 8859-1), and every line of the input is then an
// answer to that batch.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "phone/at/GSM0707Handler.h"

namespace {

using bluetooth_interface::CGSM0707Handler;

class CQuietBook : public bluetooth_interface::CGSM0707Delegate {
public:
    void OnPhoneBookEntry(int32_t aIndex, int32_t, const Tdes& aName, const Tdes& aNumber, const char*,
                          int32_t) override {
        iChars += aName.Length() + aNumber.Length() + aIndex;
    }
    int64_t iChars = 0;
};

// The phone's answer to the command in flight, a line at a time.
void Answer(CGSM0707Handler& aSet, std::initializer_list<const char*> aLines) {
    aSet.SendHead();
    for (const char* line : aLines) aSet.OnLine(line, int32_t(std::strlen(line)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize == 0) return 0;
    CGSM0707Handler set;
    CQuietBook delegate;
    set.SetDelegate(&delegate);
    set.StartSetup(0);
    Answer(set, {"+CBC: 0,80", "OK"});
    Answer(set, {"+CSQ: 20,99", "OK"});
    const int32_t choice = aData[0] % 4;
    Answer(set, {choice == 3 ? "+CSCS: (\"8859-1\")" : "+CSCS: (\"GSM\",\"UCS2\",\"UTF-8\")"});
    Answer(set, {choice == 3 ? "ERROR" : "OK"});  // "GSM"
    set.SetCapabilities(CGSM0707Handler::KCapSM | CGSM0707Handler::KCapPhoneBook);
    set.RequestPhoneBook(CGSM0707Handler::KListContacts);
    // UTF-8 taken, or refused down to the set chosen.
    if (choice != 3) {
        for (int32_t refused = 0; refused < choice; ++refused) Answer(set, {"ERROR"});
        Answer(set, {"OK"});
    }
    Answer(set, {"OK"});                             // the storage
    Answer(set, {"+CPBR: (1-250),40,18", "OK"});     // the range
    Answer(set, {"+CPBS: \"SM\",200,250", "OK"});    // in use
    set.SendHead();                                  // the first batch
    const char* p = reinterpret_cast<const char*>(aData + 1);
    const char* end = reinterpret_cast<const char*>(aData + aSize);
    while (p < end) {
        const char* stop = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!stop) stop = end;
        std::string line(p, size_t(stop - p) < 510 ? size_t(stop - p) : 510);
        line = line.c_str();  // a line ends at a NUL, as the poller hands it over
        if (!line.empty()) set.OnLine(line.c_str(), int32_t(line.size()));
        bluetooth_interface::TPhoneBookEntry entry;
        (void)set.ParseEntry(line.c_str(), entry);
        p = stop + 1;
    }
    return 0;
}
