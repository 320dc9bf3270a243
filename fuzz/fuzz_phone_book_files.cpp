// A phone book's file as the unit's disk or a phone's folder hands it
// over: loaded into each of the three books (the growing, sorted contacts
// and the two rings of calls), filtered and looked up, saved and loaded
// again. A book never holds more than it can, and what it saved loads back
// without more entries than it held.
// fuzz-runs: 2000
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "phone/book/PhoneBook.h"

using bluetooth_interface::CPhoneBook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = fuzz::ScratchPath("Contacts");
    static const std::string saved = fuzz::ScratchPath("Saved");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(aData, 1, aSize, f);
    std::fclose(f);
    std::remove(saved.c_str());
    struct TShape {
        int32_t iCapacity, iGrowable, iSorted, iKind;
    } shapes[] = {{200, 1, 1, CPhoneBook::KContact}, {10, 0, 0, CPhoneBook::KReceived}, {10, 0, 0, CPhoneBook::KDialled}};
    Tbuf<512> in, out;
    in.CopyZ(path.c_str());
    out.CopyZ(saved.c_str());
    for (const TShape& shape : shapes) {
        CPhoneBook book;
        if (book.Init(shape.iCapacity, shape.iGrowable, shape.iSorted) != 0) return 0;
        (void)book.Load(in, shape.iKind);
        if (book.Count() > book.Capacity()) std::abort();
        for (int32_t i = 0; i < book.Count(); ++i) {
            const CPhoneBook::TEntry& e = book.StoredAt(i);
            if (!std::memchr(e.iName, 0, sizeof(e.iName)) || !std::memchr(e.iNumber, 0, sizeof(e.iNumber))) std::abort();
            if (!e.iNumber[0]) std::abort();  // a line without a number is never an entry
        }
        // A filter from the input's first bytes, then a look-up of each number.
        Tbuf<8> filter;
        filter.CopyBytes(aData, aSize < 2 ? int32_t(aSize) : 2);
        const int32_t found = book.ApplyFilter(filter);
        if (found < 0 || found > book.Count()) std::abort();
        for (int32_t k = 0; k < found; ++k) (void)book.EntryAt(k);
        book.EndRead();
        for (int32_t i = 0; i < book.Count() && i < 20; ++i) (void)book.NameForNumber(book.StoredAt(i).iNumber, nullptr);
        // Saved once it changed, and loaded back.
        Tptr name("Fuzz"), number("0612345678");
        (void)book.AddEntry(0, shape.iKind, name, number, 1, 0, 1);
        if (book.Save(out) != 0) continue;
        CPhoneBook again;
        if (again.Init(shape.iCapacity, shape.iGrowable, shape.iSorted) != 0) return 0;
        (void)again.Load(out, shape.iKind);
        if (again.Count() > book.Count()) std::abort();
        std::remove(saved.c_str());
    }
    return 0;
}
