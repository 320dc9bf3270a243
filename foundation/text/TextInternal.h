// Helpers shared by the text sources; not part of the text interface.
#pragma once
#include <cstdint>

namespace text_internal {

constexpr uint8_t KMarker = '>';   // ">>" opens two-byte text
constexpr uint8_t KNarrowHigh = '!';  // high byte of an 8-bit character in two-byte text

// Codes 0x2100 to 0x21FF name the 8-bit character of their low byte.
inline uint32_t NormalizeCode(uint32_t aCode) {
    return (aCode >= 0x2100 && aCode <= 0x21FF) ? aCode - 0x2100 : aCode;
}

inline bool StartsWithMarker(const uint8_t* aBytes, int32_t aLength) {
    return aLength >= 2 && aBytes[0] == KMarker && aBytes[1] == KMarker;
}

// Whether a two-byte character code can stand in text: the bytes of a
// two-digit pair are never 0 and its high byte is above "!".
inline bool IsStorableCode(uint32_t aCode) {
    if (aCode < 256) return aCode != 0;
    if (aCode > 0xFFFF) return false;
    return (aCode & 0xFF) != 0 && (aCode >> 8) > KNarrowHigh;
}

} // namespace text_internal
