// The favourites' file read from damaged copies of a file the list wrote,
// then used as the favourite screens use it: each entry's shown name, the
// search by title (ignoring case and accents), a rename through replacing
// add, a removal, and the list written and read back.
// fuzz-runs: 1000
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "search/LocationLists.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& aPath) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(aPath.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

std::vector<uint8_t> FavouritesFile(const std::string& aPath) {
    static const char* const KTitles[] = {"Home", "Port Hercule", "\xC3\x89glise Sainte-D\xC3\xA9vote", "casino", "Stade"};
    CFavourites list;
    for (int32_t i = 0; i < 5; ++i) {
        TLocation place;
        place.SetPosition(TPoint(742000 + 40 * i, 4373000 - 30 * i), i, nullptr);
        place.iTitle.CopyZ(KTitles[i]);
        place.iOrigin = i;
        fuzz::ExpectBase(list.Add(place, 0) == i, "a favourite of the base list");
    }
    fuzz::ExpectBase(list.Save(Tbuf<256>(aPath.c_str())) == 0, "the favourites written");
    CFavourites back;
    fuzz::ExpectBase(back.Read(Tbuf<256>(aPath.c_str())) == 0 && back.Count() == 5, "the favourites read back");
    return ReadBytes(aPath);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = fuzz::ScratchPath("favourites.dat");
    static const std::vector<uint8_t> good = FavouritesFile(path);
    if (!fuzz::WriteFile(path, fuzz::Damaged(good, aData, aSize))) return 0;
    CFavourites list;
    if (list.Read(Tbuf<256>(path.c_str())) != 0) return 0;
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i) {
        TLocation* entry = list.Get(i);
        if (!entry) continue;
        entry->GetFormattedName(false, false);
        list.Find(*entry);
    }
    if (count > 0) {
        TLocation renamed = *list.Get(0);
        renamed.iTitle.CopyZ("Renamed");
        list.Remove(0);
        list.Add(renamed, 1);
    }
    if (list.Count() > 1) list.Remove(list.Count() - 1);
    if (list.Save(Tbuf<256>(path.c_str())) == 0) {
        CFavourites back;
        back.Read(Tbuf<256>(path.c_str()));
        back.Count();
    }
    std::remove(path.c_str());
    return 0;
}
