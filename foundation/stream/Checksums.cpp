/*
 * Computes a one-byte sum and an MD5 digest over bytes supplied by the caller. The digest is
 * incremental: MD5Init sets the start state, MD5Update takes the message in pieces of arbitrary
 * size, and MD5Final pads, writes the result and zeroes the context. Between calls the context
 * holds the running state, the bit count and up to 63 bytes waiting for a full 64-byte block,
 * which Transform folds into the state.
 */
#include "foundation/stream/Checksums.h"

#include <cstring>

uint32_t ByteChecksum(const uint8_t* aBytes, int32_t aLength) {
    uint32_t s = 0;
    for (int32_t i = 0; i < aLength; ++i) {
        s += aBytes[i];
        // The sum before folding is at most 255 + 255 = 510, so one fold brings it back to 255 or
        // less: 200 + 100 = 300 becomes 44 + 1 = 45.
        if (s >= 256) s = (s & 255) + 1;
    }
    return s;
}

namespace {

// aBits must lie in 1 to 31, because a shift by 32 is undefined; KShift holds 4 to 23.
inline uint32_t Rotl(uint32_t aValue, int aBits) { return (aValue << aBits) | (aValue >> (32 - aBits)); }

// Assembling byte by byte needs no alignment and gives the same result on hosts of either byte
// order.
inline uint32_t Load32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

inline void Store32(uint8_t* aBytes, uint32_t aValue) {
    aBytes[0] = uint8_t(aValue);
    aBytes[1] = uint8_t(aValue >> 8);
    aBytes[2] = uint8_t(aValue >> 16);
    aBytes[3] = uint8_t(aValue >> 24);
}

// Per-step shift amounts and the sine-derived constants of RFC 1321.
constexpr int KShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr uint32_t KSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

void Transform(uint32_t aState[4], const uint8_t aBlock[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32(aBlock + 4 * i);
    uint32_t a = aState[0], b = aState[1], c = aState[2], d = aState[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // Only one word is new in each step; the other three move along one place, so after four
        // steps all have been replaced.
        const uint32_t next = b + Rotl(a + f + KSine[i] + x[g], KShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    aState[0] += a;
    aState[1] += b;
    aState[2] += c;
    aState[3] += d;
}

} // namespace

void MD5Init(TMd5Context& aContext) {
    aContext.iState[0] = 0x67452301;
    aContext.iState[1] = 0xefcdab89;
    aContext.iState[2] = 0x98badcfe;
    aContext.iState[3] = 0x10325476;
    aContext.iBitCount[0] = aContext.iBitCount[1] = 0;
    std::memset(aContext.iBuffer, 0, sizeof aContext.iBuffer);
}

void MD5Update(TMd5Context& aContext, const uint8_t* aBytes, uint32_t aLength) {
    // The bit count doubles as the fill level: bits / 8 modulo 64 is the number of bytes waiting
    // in iBuffer.
    uint32_t used = (aContext.iBitCount[0] >> 3) & 63;
    const uint32_t low = aContext.iBitCount[0] + (aLength << 3);
    // A sum smaller than its operand means the low word wrapped. The three bits that aLength << 3
    // drops are added to the high word separately.
    if (low < aContext.iBitCount[0]) ++aContext.iBitCount[1];
    aContext.iBitCount[0] = low;
    aContext.iBitCount[1] += aLength >> 29;

    uint32_t i = 0;
    const uint32_t room = 64 - used;
    // With 60 bytes waiting and 100 new ones, 4 complete the buffer, 64 are hashed straight from
    // aBytes and the last 32 are kept.
    if (aLength >= room) {
        std::memcpy(aContext.iBuffer + used, aBytes, room);
        Transform(aContext.iState, aContext.iBuffer);
        for (i = room; i + 63 < aLength; i += 64) Transform(aContext.iState, aBytes + i);
        used = 0;
    }
    if (aLength > i) std::memcpy(aContext.iBuffer + used, aBytes + i, aLength - i);
}

void MD5Final(TMd5Context& aContext, uint8_t aDigest[16]) {
    uint8_t length[8];
    // The length is saved first because the padding goes through MD5Update, which advances the bit
    // count.
    Store32(length, aContext.iBitCount[0]);
    Store32(length + 4, aContext.iBitCount[1]);
    const uint32_t used = (aContext.iBitCount[0] >> 3) & 63;
    // Padding is 1 to 64 bytes and leaves exactly 8 free in the last block: 55 waiting bytes get
    // 1, 56 get 64 and spill into another block.
    const uint32_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t KPadding[64] = {0x80};
    MD5Update(aContext, KPadding, padding);
    MD5Update(aContext, length, 8);
    for (int i = 0; i < 4; ++i) Store32(aDigest + 4 * i, aContext.iState[i]);
    std::memset(&aContext, 0, sizeof aContext);
}
