// The stored places' list files read from damaged copies of a file a list
// wrote: refused whole, or read into a list that still holds.
// fuzz-runs: 1000
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "search/LocationLists.h"

namespace {

std::vector<uint8_t> ListFile(const std::string& aPath) {
    CRecentDestinations list;
    for (int32_t i = 0; i < 5; ++i) {
        TLocation place;
        place.SetPosition(TPoint(742000 + i, 4373000 - i), i, nullptr);
        place.iTitle.CopyZ(("stop " + std::to_string(i)).c_str());
        list.Add(place);
    }
    list.Save(Tbuf<256>(aPath.c_str()));
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(aPath.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = fuzz::ScratchPath("list.dat");
    static const std::vector<uint8_t> good = ListFile(path);
    if (!fuzz::WriteFile(path, fuzz::Damaged(good, aData, aSize))) return 0;
    CRecentDestinations list;
    if (list.Read(Tbuf<256>(path.c_str())) == 0)
        for (int32_t i = 0; i < list.Count(); ++i) list.Get(i)->GetFormattedName(false, false);
    std::remove(path.c_str());
    return 0;
}
