// Whole files of the search's own formats: read at once within a size
// limit, and written so that an old file survives a failed write.
#pragma once
#include <cstdint>
#include <vector>

class Tdes;

namespace searchfiles {

// 0 with the bytes, -1 when there is no file, -9000 when it cannot be read
// or is larger than aMaxBytes.
int32_t Read(const Tdes& aPath, int32_t aMaxBytes, std::vector<uint8_t>& aOut);
// 0, or -23 when the file cannot be written whole (the old one is then kept).
int32_t Write(const Tdes& aPath, const void* aBytes, int32_t aLength);

}  // namespace searchfiles
