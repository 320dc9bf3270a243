#include "foundation/containers/TextFold.h"

#include <cstring>

#include "foundation/text/Tdes.h"

namespace textfold {

namespace {

struct TTables {
    uint8_t iFold[256];
    uint8_t iUpper[256];

    TTables() {
        for (int32_t i = 0; i < 256; ++i) iFold[i] = iUpper[i] = uint8_t(i);
        for (int32_t c = 'a'; c <= 'z'; ++c) iFold[c] = iUpper[c] = uint8_t(c - 32);
        auto fold = [this](int32_t aFrom, int32_t aTo, int32_t aValue) {
            for (int32_t c = aFrom; c <= aTo; ++c) iFold[c] = uint8_t(aValue);
        };
        fold('-', '-', ' ');
        fold(0x82, 0x82, ',');
        fold(0x8A, 0x8A, 'S');
        fold(0x9A, 0x9A, 'S');
        fold(0x9C, 0x9C, 0x8C);
        fold(0x9F, 0x9F, 'Y');
        fold(0xA7, 0xA7, 'I');
        fold(0xBD, 0xBE, 'L');
        fold(0xC0, 0xC6, 'A');
        fold(0xE0, 0xE6, 'A');
        fold(0xC7, 0xC7, 'C');
        fold(0xE7, 0xE7, 'C');
        fold(0xC8, 0xCB, 'E');
        fold(0xE8, 0xEB, 'E');
        fold(0xCC, 0xCF, 'I');
        fold(0xEC, 0xEF, 'I');
        fold(0xD1, 0xD1, 'N');
        fold(0xF1, 0xF1, 'N');
        fold(0xD2, 0xD6, 'O');
        fold(0xD8, 0xD8, 'O');
        fold(0xF2, 0xF6, 'O');
        fold(0xF8, 0xF8, 'O');
        fold(0xD9, 0xDC, 'U');
        fold(0xF9, 0xFC, 'U');
        fold(0xDD, 0xDD, 'Y');
        fold(0xFD, 0xFD, 'Y');
        fold(0xFF, 0xFF, 'Y');
        fold(0xDF, 0xDF, 'S');
        fold(0xF0, 0xF0, 0xD0);
        fold(0xFE, 0xFE, 0xDE);

        iUpper[0xA7] = 'I';
        iUpper[0xBE] = 0xBD;
        for (int32_t c = 0xE0; c <= 0xFE; ++c) iUpper[c] = uint8_t(c - 0x20);
    }
};

const TTables& Tables() {
    static const TTables tables;
    return tables;
}

bool IsPlain8Bit(const Tdes& aText) { return !aText.IsWide() && !aText.IsUnicode(); }

uint32_t Rot(uint32_t aX, int aK) { return (aX << aK) | (aX >> (32 - aK)); }

uint32_t HashBytes32(const uint8_t* aKey, int32_t aLength, uint32_t aSeed) {
    uint32_t a, b, c;
    a = b = c = 0xDEADBEEFu + uint32_t(aLength) + aSeed;
    while (aLength > 12) {
        a += aKey[0] | uint32_t(aKey[1]) << 8 | uint32_t(aKey[2]) << 16 | uint32_t(aKey[3]) << 24;
        b += aKey[4] | uint32_t(aKey[5]) << 8 | uint32_t(aKey[6]) << 16 | uint32_t(aKey[7]) << 24;
        c += aKey[8] | uint32_t(aKey[9]) << 8 | uint32_t(aKey[10]) << 16 | uint32_t(aKey[11]) << 24;
        a -= c; a ^= Rot(c, 4);  c += b;
        b -= a; b ^= Rot(a, 6);  a += c;
        c -= b; c ^= Rot(b, 8);  b += a;
        a -= c; a ^= Rot(c, 16); c += b;
        b -= a; b ^= Rot(a, 19); a += c;
        c -= b; c ^= Rot(b, 4);  b += a;
        aLength -= 12;
        aKey += 12;
    }
    switch (aLength) {
    case 12: c += uint32_t(aKey[11]) << 24; [[fallthrough]];
    case 11: c += uint32_t(aKey[10]) << 16; [[fallthrough]];
    case 10: c += uint32_t(aKey[9]) << 8; [[fallthrough]];
    case 9: c += aKey[8]; [[fallthrough]];
    case 8: b += uint32_t(aKey[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(aKey[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(aKey[5]) << 8; [[fallthrough]];
    case 5: b += aKey[4]; [[fallthrough]];
    case 4: a += uint32_t(aKey[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(aKey[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(aKey[1]) << 8; [[fallthrough]];
    case 1: a += aKey[0]; break;
    case 0: return c;
    }
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
    return c;
}

void Mix64(uint64_t& a, uint64_t& b, uint64_t& c) {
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

uint64_t Word64(const uint8_t* aKey, int32_t aCount) {
    uint64_t w = 0;
    for (int32_t i = 0; i < aCount; ++i) w |= uint64_t(aKey[i]) << (8 * i);
    return w;
}

uint64_t HashBytes64(const uint8_t* aKey, int32_t aLength, uint64_t aSeed) {
    uint64_t a = aSeed, b = aSeed, c = 0x9E3779B97F4A7C13ull;
    int32_t length = aLength;
    while (length >= 24) {
        a += Word64(aKey, 8);
        b += Word64(aKey + 8, 8);
        c += Word64(aKey + 16, 8);
        Mix64(a, b, c);
        aKey += 24;
        length -= 24;
    }
    c += uint64_t(aLength);
    // The tail: bytes 0-7 into a, 8-15 into b, 16-22 into c above its low byte.
    a += Word64(aKey, length < 8 ? length : 8);
    if (length > 8) b += Word64(aKey + 8, length < 16 ? length - 8 : 8);
    if (length > 16) c += Word64(aKey + 16, length - 16) << 8;
    Mix64(a, b, c);
    return c;
}

} // namespace

uint8_t FoldByte(uint8_t aByte) { return Tables().iFold[aByte]; }
uint8_t UpperByte(uint8_t aByte) { return Tables().iUpper[aByte]; }

uint32_t FoldChar(uint32_t aCode) {
    if (aCode >= 256) return aCode;
    switch (aCode) {
    case '-': case 0x82: case 0x8A: case 0x9A: case 0x9C: case 0x9F: case 0xA7:
    case 0xBD: case 0xBE: case 0xC6: case 0xD8: case 0xDF:
        return aCode;
    case 0xB5: return EncodeWideChar(0x039C);  // micro sign: Greek capital mu
    case 0xE6: return 0xC6;
    case 0xF8: return 0xD8;
    default: return FoldByte(uint8_t(aCode));
    }
}

uint64_t Hash64(const Tdes& aText) {
    return HashBytes64(aText.Ptr(), aText.ByteLength(), 0x734AD26B93F2DE01ull);
}

uint32_t Hash32(const Tdes& aText) {
    return HashBytes32(aText.Ptr(), aText.ByteLength(), 0x734AD26Bu);
}

void UpperCase(Tdes& aText) {
    if (!aText.IsWide()) {
        uint8_t* p = aText.Ptr();
        for (int32_t i = 0; i < aText.ByteLength(); ++i) p[i] = UpperByte(p[i]);
        return;
    }
    for (int32_t i = 0; i < aText.Length(); ++i) {
        uint32_t code = aText.CharAt(i);
        if (code < 256) aText.SetCharAt(i, UpperByte(uint8_t(code)));
    }
}

void Fold(Tdes& aText) {
    if (IsPlain8Bit(aText)) {
        uint8_t* p = aText.Ptr();
        for (int32_t i = 0; i < aText.ByteLength(); ++i) p[i] = FoldByte(p[i]);
        return;
    }
    for (int32_t i = 0; i < aText.Length(); ++i) aText.SetCharAt(i, FoldChar(aText.CharAt(i)));
}

int32_t CompareFolded(const Tdes& aA, const Tdes& aB) {
    bool plain = IsPlain8Bit(aA) && IsPlain8Bit(aB);
    int32_t na = aA.Length(), nb = aB.Length();
    int32_t n = na < nb ? na : nb;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t fa = plain ? FoldByte(aA.Ptr()[i]) : FoldChar(aA.CharAt(i));
        uint32_t fb = plain ? FoldByte(aB.Ptr()[i]) : FoldChar(aB.CharAt(i));
        if (fa != fb) return int32_t(fa) - int32_t(fb);
    }
    return na - nb;
}

int32_t EqualsFolded(const Tdes& aA, const Tdes& aB) {
    if (aA.Length() != aB.Length()) return 0;
    return CompareFolded(aA, aB) == 0 ? 1 : 0;
}

int32_t CompareCaselessZ(const char* aA, const char* aB) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(aA);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(aB);
    for (;; ++a, ++b) {
        int32_t d = int32_t(UpperByte(*a)) - int32_t(UpperByte(*b));
        if (d != 0 || *a == 0) return d;
    }
}

} // namespace textfold
