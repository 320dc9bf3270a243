// Helpers shared by the image loaders; internal to the graphics layer.
#pragma once
#include <cstdint>

#include "foundation/active/Errors.h"

class CSprite;
class Tdes;

namespace image {

// Stores aCode in *aError when asked for; returns null for the loaders' tail
// calls.
inline CSprite* Refuse(int32_t* aError, int32_t aCode) {
    if (aError) *aError = aCode;
    return nullptr;
}

// Reads the file, or its first aLimit bytes when aLimit >= 0, into a block
// from SysAlloc: 0 with the block and its length, -1 (cannot be read) or -4.
int32_t ReadFileBytes(const Tdes& aPath, int32_t aLimit, uint8_t*& aBytes, int32_t& aLength);

// A 16-bit sprite as an 8-bit one of nearest palette indexes (0xF800 becomes
// the key 125); the 16-bit sprite is freed either way. Null when memory is
// short.
CSprite* ConvertTo8Bit(CSprite* aSprite);

} // namespace image
