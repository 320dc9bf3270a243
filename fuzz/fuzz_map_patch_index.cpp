// The map-correction index file comes with the map. The input becomes that
// file: on its own, or XORed over a valid file written by the map writer so
// that mutations land in the header, the page table and the pages. Numbers
// asked about are spread over the pages and beyond.
// fuzz-runs: 1500
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "foundation/text/Tdes.h"
#include "tools/mapwriter/MapPatchWriter.h"

namespace {

const std::string& Path() {
    static const std::string path = fuzz::ScratchPath("patches.idx");
    return path;
}

const std::vector<uint8_t>& Valid() {
    static const std::vector<uint8_t> valid = [] {
        std::vector<uint8_t> file = mapwriter::WriteMapPatchIndex(4, {0, 77, 2048 * 2 + 5, 2048 * 4 - 1});
        // The undamaged index opens and knows its numbers.
        fuzz::ExpectBase(fuzz::WriteFile(Path(), file), "scratch file");
        CMemBlockPool pool;
        pool.Init();
        CMapPatchIndex index(&pool, 1);
        fuzz::ExpectBase(index.Open(Tptr(Path().c_str())) == 0 && index.IsMarked(77) && !index.IsMarked(78),
                         "map-correction index");
        return file;
    }();
    return valid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    Valid();
    std::vector<uint8_t> file;
    if (aSize > 0 && (aData[0] & 1)) {
        file = Valid();
        for (size_t i = 1; i < aSize && i - 1 < file.size(); ++i) file[i - 1] ^= aData[i];
    } else {
        file.assign(aData, aData + aSize);
    }
    if (!fuzz::WriteFile(Path(), file)) return 0;

    CMemBlockPool pool;
    pool.Init();
    {
        CMapPatchIndex index(&pool, 1 + (aSize > 1 ? aData[1] % 8 : 0));
        if (index.Open(Tptr(Path().c_str())) == 0) {
            for (uint32_t id = 0; id < 6 * 2048; id += 97) {
                index.IsMarked(id);
                if (id % 5 == 0) index.TrimCache();
            }
            index.IsPatched(0xFFFFFFFFu);
        }
    }
    return 0;
}
