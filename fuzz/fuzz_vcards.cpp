// The vCards a phone hands over as its phone book: read into entries,
// which then go into the contacts book. Every entry has a number, and the
// book takes what fits.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "phone/book/PhoneBook.h"
#include "phone/book/PhoneBookDownloadManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<bluetooth_interface::TImportedEntry> entries;
    const int32_t count = bluetooth_interface::ReadVCards(reinterpret_cast<const char*>(aData), int32_t(aSize), entries);
    if (count != int32_t(entries.size())) std::abort();
    bluetooth_interface::CPhoneBook contacts;
    if (contacts.Init(200, 1, 1) != 0) return 0;
    for (const auto& entry : entries) {
        if (entry.iNumber.empty()) std::abort();
        Tptr name(entry.iName.c_str()), number(entry.iNumber.c_str());
        (void)contacts.AddEntry(0, 0, name, number, bluetooth_interface::CPhoneBook::TypeOfText(entry.iType.c_str()), 0, 0);
    }
    if (contacts.Count() > int32_t(entries.size())) std::abort();
    return 0;
}
