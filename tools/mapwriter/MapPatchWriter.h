// Writes the map-correction index file as docs/formats/map-corrections.md
// describes it.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/mapwriter/BitBuffer.h"

namespace mapwriter {

// An index of aPageCount pages of 2048 numbers each, with the bits of the
// marked numbers set; pages without a marked number are written empty.
// Throws std::invalid_argument for a number beyond the pages.
TBytes WriteMapPatchIndex(uint32_t aPageCount, const std::vector<uint32_t>& aMarked);

} // namespace mapwriter
