// Small text helpers of the MP3 engine: stored texts compared byte by byte
// ignoring ASCII case, and paths compared with either separator.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

inline uint32_t ToUpperAscii(uint32_t aCode) { return aCode >= 'a' && aCode <= 'z' ? aCode - 32 : aCode; }
inline bool IsPathSeparator(uint32_t aCode) { return aCode == '\\' || aCode == '/'; }

// Two NUL-terminated stored texts, byte by byte, ASCII letters of either case equal.
inline int32_t CompareStoredCaseless(const char* aA, const char* aB) {
    const auto* a = reinterpret_cast<const uint8_t*>(aA ? aA : "");
    const auto* b = reinterpret_cast<const uint8_t*>(aB ? aB : "");
    for (;; ++a, ++b) {
        const uint32_t x = ToUpperAscii(*a), y = ToUpperAscii(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// Characters equal, a "/" matching a "\".
inline bool SameChar(uint32_t aA, uint32_t aB) { return aA == aB || (IsPathSeparator(aA) && IsPathSeparator(aB)); }

inline bool StartsWithPath(const Tdes& aPath, const Tdes& aPrefix) {
    const int32_t n = aPrefix.Length();
    if (aPath.Length() < n) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!SameChar(aPath.CharAt(i), aPrefix.CharAt(i))) return false;
    return true;
}

inline bool SamePath(const Tdes& aA, const Tdes& aB) { return aA.Length() == aB.Length() && StartsWithPath(aA, aB); }

// Character for character, letter case and separators as they stand.
inline bool SameText(const Tdes& aA, const Tdes& aB) {
    const int32_t n = aA.Length();
    if (aB.Length() != n) return false;
    for (int32_t i = 0; i < n; ++i)
        if (aA.CharAt(i) != aB.CharAt(i)) return false;
    return true;
}
