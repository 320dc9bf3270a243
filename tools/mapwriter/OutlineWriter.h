// Outline tables in the layout the map database reads: three times a word n
// and n bytes of 12-byte records (levels 0, 1, 2), three words with the base
// offset of each level's data counted from the data start, then the data
// (each level's outlines one after the other, in record order). A record's
// last 16-bit word is written from the outline: its data length (bits 0-11)
// and kind (bits 12-15); its first 10 bytes belong to the renderer.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

struct TOutlineDesc {
    std::array<uint8_t, 10> iFields = {};
    uint8_t iKind = 0;  // 0 to 15
    TBytes iData;       // at most 4095 bytes
};

struct TOutlineTablesDesc {
    std::vector<TOutlineDesc> iLevels[3];
};

// Throws std::invalid_argument for a kind or a data length the record cannot hold.
TBytes WriteOutlineTables(const TOutlineTablesDesc& aDesc);

} // namespace mapwriter
