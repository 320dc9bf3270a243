#include "services/request/RequestEncoding.h"

#include <cstdio>
#include <cstring>

#include "foundation/stream/Blowfish.h"
#include "foundation/stream/Checksums.h"

namespace {

constexpr char KHexDigits[] = "0123456789abcdef";
constexpr char KBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsKept(uint32_t aCode) {
    return (aCode >= 'A' && aCode <= 'Z') || (aCode >= 'a' && aCode <= 'z') || (aCode >= '0' && aCode <= '9');
}

int32_t AppendCode(uint32_t aCode, TByteBuffer& aOut) {
    if (IsKept(aCode)) return aOut.AppendByte(uint8_t(aCode));
    char text[16];
    const int32_t n = aCode < 256 && aCode != '%' ? std::snprintf(text, sizeof text, "%%%02x", aCode)
                                                  : std::snprintf(text, sizeof text, "%%26%%23%%78%04x", aCode & 0xFFFF);
    return aOut.Append(text, n);
}

int32_t HexValue(uint8_t aByte) {
    if (aByte >= '0' && aByte <= '9') return aByte - '0';
    if (aByte >= 'a' && aByte <= 'f') return aByte - 'a' + 10;
    if (aByte >= 'A' && aByte <= 'F') return aByte - 'A' + 10;
    return -1;
}

// The value of aCount hex digits at aText, or -1.
int32_t HexNumber(const uint8_t* aText, int32_t aCount) {
    int32_t value = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        const int32_t digit = HexValue(aText[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

int32_t Base64Value(uint8_t aByte) {
    const char* hit = aByte ? std::strchr(KBase64, aByte) : nullptr;
    return hit ? int32_t(hit - KBase64) : -1;
}

} // namespace

int32_t UrlEncodeText(const Tdes& aText, TByteBuffer& aOut) {
    const int32_t characters = aText.Length();
    if (!aOut.Reserve(aOut.Length() + characters * KUrlBytesPerCharacter)) return 0;
    for (int32_t i = 0; i < characters; ++i) {
        const uint32_t code = aText.CharAt(i);
        AppendCode(code < 256 ? code : DecodeWideChar(code), aOut);
    }
    return 1;
}

int32_t UrlEncodeBytes(const uint8_t* aBytes, int32_t aLength, TByteBuffer& aOut) {
    if (!aOut.Reserve(aOut.Length() + aLength * KUrlBytesPerCharacter)) return 0;
    for (int32_t i = 0; i < aLength; ++i) AppendCode(aBytes[i], aOut);
    return 1;
}

void UrlDecodeText(const uint8_t* aText, int32_t aLength, Tdes& aOut) {
    aOut.SetLength(0);
    for (int32_t i = 0; i < aLength;) {
        // "%26%23%78" and four digits, or a plain "&#x" and four digits.
        if (i + 13 <= aLength && std::memcmp(aText + i, "%26%23%78", 9) == 0 && HexNumber(aText + i + 9, 4) >= 0) {
            aOut.AppendChar(EncodeWideChar(uint32_t(HexNumber(aText + i + 9, 4))));
            i += 13;
        } else if (i + 7 <= aLength && std::memcmp(aText + i, "&#x", 3) == 0 && HexNumber(aText + i + 3, 4) >= 0) {
            aOut.AppendChar(EncodeWideChar(uint32_t(HexNumber(aText + i + 3, 4))));
            i += 7;
        } else if (aText[i] == '%' && i + 3 <= aLength && HexNumber(aText + i + 1, 2) >= 0) {
            aOut.AppendChar(uint32_t(HexNumber(aText + i + 1, 2)));
            i += 3;
        } else {
            aOut.AppendChar(aText[i++]);
        }
    }
}

int32_t Base64Encode(const uint8_t* aBytes, int32_t aLength, TByteBuffer& aOut) {
    if (!aOut.Reserve(aOut.Length() + (aLength + 2) / 3 * 4)) return 0;
    for (int32_t i = 0; i < aLength; i += 3) {
        const uint32_t b0 = aBytes[i];
        const uint32_t b1 = i + 1 < aLength ? aBytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < aLength ? aBytes[i + 2] : 0;
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        const uint8_t out[4] = {uint8_t(KBase64[group >> 18]), uint8_t(KBase64[(group >> 12) & 63]),
                                uint8_t(i + 1 < aLength ? KBase64[(group >> 6) & 63] : '='),
                                uint8_t(i + 2 < aLength ? KBase64[group & 63] : '=')};
        aOut.Append(out, 4);
    }
    return 1;
}

int32_t Base64Decode(const uint8_t* aText, int32_t aLength, TByteBuffer& aOut) {
    if (aLength % 4 != 0) return 0;
    const int32_t start = aOut.Length();
    if (!aOut.Reserve(start + aLength / 4 * 3)) return 0;
    for (int32_t i = 0; i < aLength; i += 4) {
        int32_t v[4];
        int32_t pads = 0;
        for (int32_t k = 0; k < 4; ++k) {
            if (aText[i + k] == '=' && i + 4 == aLength && k >= 2) {
                v[k] = 0;
                ++pads;
            } else {
                v[k] = pads ? -1 : Base64Value(aText[i + k]);
            }
            if (v[k] < 0) {
                aOut.Truncate(start);
                return 0;
            }
        }
        const uint32_t group = uint32_t(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        const uint8_t out[3] = {uint8_t(group >> 16), uint8_t(group >> 8), uint8_t(group)};
        aOut.Append(out, 3 - pads);
    }
    return 1;
}

int32_t EncipherWithKey(TByteBuffer& aOut, const uint8_t* aData, int32_t aLength, const uint8_t* aKey,
                        int32_t aKeyLength, bool aHex) {
    if (!aKey || aKeyLength <= 0 || aLength < 0) return 0;
    const int32_t padded = (aLength + 7) / 8 * 8;
    TByteBuffer block;
    if (!block.Append(aData, aLength) || !block.AppendFill(0, padded - aLength)) return 0;
    if (padded && BlowfishEncryptSwapped(block.Data(), padded, aKey, aKeyLength) != padded) return 0;
    if (!aHex) return aOut.Append(block.Data(), padded);
    if (!aOut.Reserve(aOut.Length() + 2 * padded)) return 0;
    for (int32_t i = 0; i < padded; ++i) {
        aOut.AppendByte(uint8_t(KHexDigits[block[i] >> 4]));
        aOut.AppendByte(uint8_t(KHexDigits[block[i] & 15]));
    }
    return 1;
}

int32_t DecipherWithKey(uint8_t* aData, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength) {
    if (!aKey || aKeyLength <= 0 || aLength < 0 || aLength % 8 != 0) return 0;
    return aLength == 0 || BlowfishDecryptSwapped(aData, aLength, aKey, aKeyLength) == aLength;
}

void Md5Hex(const uint8_t* aBytes, int32_t aLength, char aOut[33]) {
    TMd5Context context;
    MD5Init(context);
    MD5Update(context, aBytes, uint32_t(aLength));
    uint8_t digest[16];
    MD5Final(context, digest);
    for (int32_t i = 0; i < 16; ++i) {
        aOut[2 * i] = KHexDigits[digest[i] >> 4];
        aOut[2 * i + 1] = KHexDigits[digest[i] & 15];
    }
    aOut[32] = 0;
}

int32_t SignQuery(const uint8_t* aQuery, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength, bool aAltered,
                  TByteBuffer& aOut) {
    char digest[33];
    Md5Hex(aQuery, aLength, digest);
    if (aAltered) digest[31] = KHexDigits[15 - HexValue(uint8_t(digest[31]))];
    TByteBuffer cipher;
    if (!EncipherWithKey(cipher, reinterpret_cast<const uint8_t*>(digest), 32, aKey, aKeyLength, false)) return 0;
    return Base64Encode(cipher.Data(), cipher.Length(), aOut);
}
