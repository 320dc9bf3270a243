// Hashes of byte strings and texts (keys of caches such as the file-existence
// cache): Bob Jenkins' lookup3 (hashlittle) and lookup8 hashes.
#pragma once
#include <cstdint>

class Tdes;

uint32_t HashBytes32(const void* aData, int32_t aLength, uint32_t aSeed);
uint64_t HashBytes64(const void* aData, int32_t aLength, uint64_t aSeed);

// The text's bytes as they are stored: the 8-bit and the two-byte form of the
// same text hash differently.
constexpr uint32_t KTextHashSeed32 = 0x734AD26Bu;
constexpr uint64_t KTextHashSeed64 = 0x734AD26B93F2DE01ull;
uint32_t Hash32(const Tdes& aText);
uint64_t Hash64(const Tdes& aText);
