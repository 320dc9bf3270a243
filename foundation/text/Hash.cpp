/*
 * Turns a run of bytes into a 32-bit or 64-bit hash. Both functions work on three state words:
 * whole blocks are added and stirred in, the tail is added byte by byte, and the last word is
 * returned after a closing mix. Input is assembled from single bytes, so the result depends on
 * neither the machine's byte order nor the alignment of the data. Nothing is kept between calls.
 * The text versions pass a text's stored bytes to the same functions with fixed seeds.
 */
#include "foundation/text/Hash.h"

#include "foundation/text/Tdes.h"

namespace {

// aK must stay within 1 to 31, since 0 would shift by the full 32 bits, which is undefined.
// Rot(0x80000001, 4) gives 0x18.
constexpr uint32_t Rot(uint32_t aX, int aK) { return (aX << aK) | (aX >> (32 - aK)); }

// Each line uses words the line before has just changed, so neither the lines nor the statements
// in them can be reordered without changing every hash of more than 12 bytes.
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= c; a ^= Rot(c, 4);  c += b;
    b -= a; b ^= Rot(a, 6);  a += c;
    c -= b; c ^= Rot(b, 8);  b += a;
    a -= c; a ^= Rot(c, 16); c += b;
    b -= a; b ^= Rot(a, 19); a += c;
    c -= b; c ^= Rot(b, 4);  b += a;
}

inline void Final(uint32_t& a, uint32_t& b, uint32_t& c) {
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
}

inline uint32_t Le32(const uint8_t* p) {
    // The casts come before the shifts because a byte promotes to signed int, where a high byte
    // shifted by 24 could overflow. Bytes 01 02 03 04 give 0x04030201.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }

inline void Mix64(uint64_t& a, uint64_t& b, uint64_t& c) {
    a -= b; a -= c; a ^= (c >> 43);
    b -= c; b -= a; b ^= (a << 9);
    c -= a; c -= b; c ^= (b >> 8);
    a -= b; a -= c; a ^= (c >> 38);
    b -= c; b -= a; b ^= (a << 23);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 35);
    b -= c; b -= a; b ^= (a << 49);
    c -= a; c -= b; c ^= (b >> 11);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 18);
    c -= a; c -= b; c ^= (b >> 22);
}

} // namespace

uint32_t HashBytes32(const void* aData, int32_t aLength, uint32_t aSeed) {
    const uint8_t* k = static_cast<const uint8_t*>(aData);
    uint32_t length = aLength > 0 ? uint32_t(aLength) : 0;
    uint32_t a, b, c;
    a = b = c = 0xDEADBEEFu + length + aSeed;
    // Strictly greater, so a full last block is left for the switch and Final: 24 bytes take one
    // round here and leave 12. Only empty input therefore reaches case 0.
    while (length > 12) {
        a += Le32(k);
        b += Le32(k + 4);
        c += Le32(k + 8);
        Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // The last 1 to 12 bytes; zero bytes return the start value unmixed.
    switch (length) {
    case 12: c += uint32_t(k[11]) << 24; [[fallthrough]];
    case 11: c += uint32_t(k[10]) << 16; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    case 0: return c;
    }
    Final(a, b, c);
    return c;
}

uint64_t HashBytes64(const void* aData, int32_t aLength, uint64_t aSeed) {
    const uint8_t* k = static_cast<const uint8_t*>(aData);
    uint32_t length = aLength > 0 ? uint32_t(aLength) : 0;
    uint32_t len = length;
    uint64_t a = aSeed, b = aSeed, c = 0x9E3779B97F4A7C13ull;
    // Here a full last block is consumed, so 24 bytes leave a tail of 0. The closing Mix64 runs
    // all the same, even for empty input.
    while (len >= 24) {
        a += Le64(k);
        b += Le64(k + 8);
        c += Le64(k + 16);
        Mix64(a, b, c);
        k += 24;
        len -= 24;
    }
    // Adds the whole length, not the rest left in len, so inputs that differ only in trailing zero
    // bytes still get different states. Byte 16 accordingly starts at bit 8 of c.
    c += length;
    switch (len) {  // the first byte of c is reserved for the length
    case 23: c += uint64_t(k[22]) << 56; [[fallthrough]];
    case 22: c += uint64_t(k[21]) << 48; [[fallthrough]];
    case 21: c += uint64_t(k[20]) << 40; [[fallthrough]];
    case 20: c += uint64_t(k[19]) << 32; [[fallthrough]];
    case 19: c += uint64_t(k[18]) << 24; [[fallthrough]];
    case 18: c += uint64_t(k[17]) << 16; [[fallthrough]];
    case 17: c += uint64_t(k[16]) << 8; [[fallthrough]];
    case 16: b += uint64_t(k[15]) << 56; [[fallthrough]];
    case 15: b += uint64_t(k[14]) << 48; [[fallthrough]];
    case 14: b += uint64_t(k[13]) << 40; [[fallthrough]];
    case 13: b += uint64_t(k[12]) << 32; [[fallthrough]];
    case 12: b += uint64_t(k[11]) << 24; [[fallthrough]];
    case 11: b += uint64_t(k[10]) << 16; [[fallthrough]];
    case 10: b += uint64_t(k[9]) << 8; [[fallthrough]];
    case 9: b += k[8]; [[fallthrough]];
    case 8: a += uint64_t(k[7]) << 56; [[fallthrough]];
    case 7: a += uint64_t(k[6]) << 48; [[fallthrough]];
    case 6: a += uint64_t(k[5]) << 40; [[fallthrough]];
    case 5: a += uint64_t(k[4]) << 32; [[fallthrough]];
    case 4: a += uint64_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint64_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint64_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
    }
    Mix64(a, b, c);
    return c;
}

uint32_t Hash32(const Tdes& aText) { return HashBytes32(aText.Ptr(), aText.ByteLength(), KTextHashSeed32); }
uint64_t Hash64(const Tdes& aText) { return HashBytes64(aText.Ptr(), aText.ByteLength(), KTextHashSeed64); }
