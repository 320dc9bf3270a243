// The house-number file read from damaged copies of a file the map writer
// wrote: the header, texts and tables, the block index and every record.
// fuzz-runs: 1000
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/HouseNumbers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "tools/mapwriter/HouseNumberWriter.h"

namespace {

// Nine nodes get n % 3 lines each: nodes 0, 3 and 6 have none, nodes 1, 4 and 7 one, nodes 2, 5
// and 8 two. A first line carries the counted range and the list, a second only the range for both
// sides.
std::vector<uint8_t> HouseFile() {
    using mapwriter::THouseRangeDesc;
    THouseRangeDesc counted;
    // First above last: this range runs downwards, from 9 to 1.
    counted.iFirst = 9;
    counted.iLast = 1;
    counted.iParity = 1;
    counted.iSide = 1;
    THouseRangeDesc both;
    both.iFirst = 1;
    both.iLast = 20;
    both.iBothSides = true;
    both.iPatterns = {"%a"};
    THouseRangeDesc list;
    list.iParity = 3;
    // Out of order and with 8 twice; the four patterns below pair up with these four numbers by
    // count.
    list.iNumbers = {4, 2, 8, 8};
    list.iPatterns = {"%a", "%", "Nr. %", "%a"};
    std::vector<std::vector<mapwriter::TLineHouseRanges>> nodes(9);
    for (size_t n = 0; n < nodes.size(); ++n)
        for (size_t k = 0; k < n % 3; ++k) nodes[n].push_back(k == 0 ? mapwriter::TLineHouseRanges{counted, list}
                                                                     : mapwriter::TLineHouseRanges{both});
    return mapwriter::WriteHouseNumberData(nodes, false, 2);
}

// Reads the file every way: the number of records read whole.
int32_t Read(const std::vector<uint8_t>& aBytes, bool aSmallCache, bool aTwoByte) {
    // One path for the whole run: each call overwrites the file before opening it.
    static const std::string path = fuzz::ScratchPath("houses.dat");
    if (!fuzz::WriteFile(path, aBytes)) return 0;
    RGameFile file;
    if (file.Open(Tbuf<256>(path.c_str())) != 0) return 0;
    CGameFileCache cache(100, 100, nullptr);
    cache.Attach(file, 10, aSmallCache ? 1 : 0, true, false);
    CHouseNumberFile houses;
    if (houses.Open(&cache, aTwoByte) != 0) return 0;
    const THouseRangeCodes codes = houses.Codes(true, aTwoByte);
    int32_t whole = 0;
    for (int32_t block = 0; block < 3; ++block) {
        int64_t bit = houses.BlockStart(block);
        // Six records a block at most, so an end position that points backwards in a damaged file
        // cannot loop for ever; a negative start skips the block.
        for (int32_t record = 0; record < 6 && bit >= 0; ++record) {
            TLineHouseNumbers line;
            // Stays negative unless the reader sets it, which then ends the loop.
            int64_t end = -1;
            if (houses.ReadRecord(bit, codes, &line, &end) != 0) break;
            ++whole;
            CSimpleArray<THouseNumber> found;
            int32_t state = 0;
            MatchLineHouseNumbers(found, line, Tbuf<8>("8a"), state);
            for (int32_t r = 0; r < line.RangeCount(); ++r) {
                THouseNumber h;
                line.Range(r).GetNumberText(1, h);
            }
            bit = end;
        }
    }
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> written = HouseFile();
    // Runs once, after the file above is built: at least one record must read whole before damaged
    // copies are tried.
    static const bool based = (fuzz::ExpectBase(Read(written, false, false) > 0, "house-number file"), true);
    (void)based;
    // The low bits of bytes 1 and 2 choose the small cache and two-byte text; an input too short
    // for them leaves both off.
    Read(fuzz::Damaged(written, aData, aSize), aSize > 1 && (aData[1] & 1), aSize > 2 && (aData[2] & 1));
    return 0;
}
