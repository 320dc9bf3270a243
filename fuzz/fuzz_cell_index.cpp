// The walk of a spatial cell index over outside bytes: the first 100 bytes
// are the index header, the rest the cell data. Every walk must end, stay
// within the data and report corrupt trees with a code.
// fuzz-runs: 3000
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstring>
#include <string>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/spatial/QuadTree.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize < 4 * KIndexHeaderWords + 1) return 0;
    int32_t header[KIndexHeaderWords];
    std::memcpy(header, aData, sizeof(header));
    const uint8_t* cells = aData + sizeof(header);
    const size_t cellBytes = aSize - sizeof(header);
    // Small depths and sizes now and then, so that walks get past Open.
    const uint8_t shape = aData[aSize - 1];
    if (shape & 1) {
        for (int32_t w = 20; w <= 23; ++w) header[w] &= 15;
        header[24] = 2 + (header[20] & 15) + (header[21] & 15) + (header[22] & 15) + (header[23] & 15);
        for (int32_t level = 0; level < 6; ++level) header[7 + level] = (header[7 + level] & 63) - 1;
        header[0] = int32_t(cellBytes);
    }
    static const std::string path = fuzz::ScratchPath("cells.dat");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fputs("pad", f);
    std::fwrite(cells, 1, cellBytes, f);
    std::fclose(f);
    RGameFile file;
    Tbuf<256> name(path.c_str());
    if (file.Open(name) != 0) return 0;
    CGameFileCache cache(100, 100, nullptr);
    cache.Attach(file, 10, (shape & 2) ? 4 : 0, true, false);
    cache.iFileSize = file.Size();
    for (int32_t level = 0; level < 6; ++level) {
        CQuadTree tree;
        if (tree.Open(header, (shape >> 2) & 7, level, &cache, 3) != 0) continue;
        tree.SetLimits(100, uint32_t(aData[0]) * 64);
        const TRect all(header[14], header[15], header[16], header[17]);
        // The header words are outside input and may lie near the 32-bit
        // limits: the corners of the part are summed in 64 bits and clamped.
        const auto at = [&](int32_t aBase, int64_t aStep) {
            const int64_t v = int64_t(aBase) + aStep;
            return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
        };
        const TRect part(at(header[14], aData[1]), at(header[15], aData[2]), at(header[14], aData[3] * 256),
                         at(header[15], aData[4] * 256));
        for (const TRect& query : {all, part}) {
            tree.SetQuery(query);
            tree.PushRoot();
            TIndexCell cell;
            int64_t leaves = 0;
            while (tree.NextLeaf(cell, 1)) {
                ++leaves;
                if (cell.iCount < 0 || cell.iCount > 100) __builtin_trap();
            }
            if (leaves > int64_t(cellBytes) * 8 + 1) __builtin_trap();
        }
    }
    return 0;
}
