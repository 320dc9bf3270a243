// Byte-level integrity checks: an 8-bit end-around-carry checksum and the MD5
// digest (RFC 1321). Both work on caller buffers and keep no state of their own.
#pragma once
#include <cstdint>

// Sum of the bytes with end-around carry: 0 .. 255 (empty input gives 0).
uint32_t ByteChecksum(const uint8_t* aBytes, int32_t aLength);

struct TMd5Context {
    uint32_t iState[4];
    uint32_t iBitCount[2];  // message length in bits: low word, high word
    uint8_t iBuffer[64];
};

void MD5Init(TMd5Context& aContext);
void MD5Update(TMd5Context& aContext, const uint8_t* aBytes, uint32_t aLength);
// Writes the 16 digest bytes and clears the context.
void MD5Final(TMd5Context& aContext, uint8_t aDigest[16]);
