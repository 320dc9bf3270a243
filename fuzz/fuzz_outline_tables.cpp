// The outline tables of a map (borders, coasts and the overview) and their
// point data: tables written by the map writer with polylines in the form
// the renderer reads, damaged by the input, read back at every level and
// each record's polylines decoded at one of the renderer's shifts.
// fuzz-runs: 2000
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/records/Outlines.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "render/renderer/BorderLines.h"
#include "tools/mapwriter/OutlineWriter.h"

namespace {

void Put32(std::vector<uint8_t>& aOut, int32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aOut.push_back(uint8_t(uint32_t(aValue) >> (8 * i)));
}

// Point data: polylines of a start point and byte deltas (a 16-bit delta
// behind 255), each ended by the pair (0, 127).
std::vector<uint8_t> Polylines(int32_t aLines, int32_t aSeed) {
    std::vector<uint8_t> data;
    for (int32_t l = 0; l < aLines; ++l) {
        Put32(data, 74000 + 13 * aSeed + l);
        Put32(data, 437000 - 7 * aSeed);
        for (int32_t k = 0; k < 3 + l; ++k) {
            data.push_back(uint8_t(127 + (k % 2 ? 5 : -3)));
            if (k == 2) {
                data.push_back(255);
                data.push_back(0x30);
                data.push_back(0xFF);  // -208
            } else {
                data.push_back(uint8_t(127 + k));
            }
        }
        data.push_back(0);
        data.push_back(127);
    }
    return data;
}

std::vector<uint8_t> BaseFile() {
    mapwriter::TOutlineTablesDesc desc;
    for (int32_t level = 0; level < 3; ++level)
        for (int32_t i = 0; i < 2 + level; ++i) {
            mapwriter::TOutlineDesc outline;
            for (int32_t f = 0; f < 10; ++f) outline.iFields[size_t(f)] = uint8_t(17 * level + 5 * i + f);
            outline.iKind = uint8_t((level + i) % 5);
            outline.iData = Polylines(1 + i % 2, level * 10 + i);
            desc.iLevels[level].push_back(outline);
        }
    // A few bytes before the tables, as inside a map file.
    std::vector<uint8_t> file{'o', 'u', 't', 'l'};
    const std::vector<uint8_t> tables = mapwriter::WriteOutlineTables(desc);
    file.insert(file.end(), tables.begin(), tables.end());
    return file;
}

void CountLine(void* aContext, const TPoint*, int32_t aCount) { *static_cast<int32_t*>(aContext) += aCount; }

// Reads the tables and every record's polylines: the number of records
// whose data decoded whole.
int32_t Read(const std::vector<uint8_t>& aFile, bool aCut, int32_t aUnits, int32_t aShift) {
    static const std::string path = fuzz::ScratchPath("outlines.dat");
    if (!fuzz::WriteFile(path, aFile)) return 0;
    RGameFile file;
    if (file.Open(Tbuf<256>(path.c_str())) != 0) return 0;
    CGameFileCache cache(100, 100, nullptr);
    cache.Attach(file, 6, aUnits, true, false);
    cache.iFileSize = file.Size();
    cache.iPosition = 4;
    TOutlineTables tables;
    int32_t whole = 0;
    if (ReadOutlineTables(cache, tables, aCut) == 0) {
        for (int32_t level = -1; level <= KOutlineLevels; ++level) {
            int32_t offset = 0;
            const int32_t count = level >= 0 && level < KOutlineLevels ? tables.iLevel[level].iCount : 1;
            for (int32_t i = 0; i < count; ++i) {
                const uint16_t word = tables.LengthKindWord(level, i);
                const int32_t length = OutlineLength(word);
                if (level >= 0 && level < KOutlineLevels) DecodeBorderRecord(tables.iLevel[level].iRecords + 12 * i, aShift);
                std::vector<uint8_t> data(size_t(length) + 1);
                if (ReadOutlineSection(cache, tables, level, offset, data.data(), length) == 0) {
                    int32_t points = 0;
                    if (DecodeBorderPolylines(data.data(), length, aShift, CountLine, &points) && points > 0) ++whole;
                }
                offset += length;
            }
        }
        uint8_t byte;
        ReadOutlineSection(cache, tables, 0, -5, &byte, 1);
        ReadOutlineSection(cache, tables, 2, 1 << 30, &byte, 1);
    }
    tables.Free();
    cache.Release();
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> base = BaseFile();
    static const bool based = (fuzz::ExpectBase(Read(base, false, 0, 0) == 2 + 3 + 4, "outline tables"), true);
    (void)based;
    const uint8_t choice = aSize > 0 ? aData[aSize - 1] : 0;
    // The renderer's shifts: 2 at level 0, 7 at level 1, 10 at level 2.
    const int32_t shifts[] = {2, 7, 10, 0};
    Read(fuzz::Damaged(base, aData, aSize), choice & 1, (choice >> 1) & 3, shifts[(choice >> 3) & 3]);
    return 0;
}
