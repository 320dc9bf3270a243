// The request-encoding routines of the online layer: URL encoding of
// argument texts, Base64, Blowfish over whole blocks, and the request
// signature.
//
// URL encoding keeps ASCII letters and digits, writes every other character
// below 256 as "%" and two lower-case hex digits, and writes "%" itself and
// every character from 256 up as "%26%23%78" and four hex digits of its
// code point (an escaped "&#x" entity): at most 13 bytes per character.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/common/ByteBuffer.h"

constexpr int32_t KUrlBytesPerCharacter = 13;

// Appends the encoding of a text (8-bit or two-byte system text): 1, or 0
// when memory ran out.
int32_t UrlEncodeText(const Tdes& aText, TByteBuffer& aOut);
// The same over raw bytes (each byte a character below 256).
int32_t UrlEncodeBytes(const uint8_t* aBytes, int32_t aLength, TByteBuffer& aOut);
// Decodes "%" and two hex digits to a byte and "&#x" with four hex digits
// (also in its escaped form) to a character; anything else is copied.
void UrlDecodeText(const uint8_t* aText, int32_t aLength, Tdes& aOut);

// RFC 4648 Base64 with "=" padding.
int32_t Base64Encode(const uint8_t* aBytes, int32_t aLength, TByteBuffer& aOut);
// 1 and the bytes, or 0 for text that is not Base64 (aOut then as it was).
int32_t Base64Decode(const uint8_t* aText, int32_t aLength, TByteBuffer& aOut);

// Pads with zero bytes to a multiple of 8 and enciphers with Blowfish under
// the key (big-endian words): the cipher bytes appended (or, with aHex,
// their lower-case hex text). 1, or 0 without a key or memory.
int32_t EncipherWithKey(TByteBuffer& aOut, const uint8_t* aData, int32_t aLength, const uint8_t* aKey,
                        int32_t aKeyLength, bool aHex);
// Deciphers whole blocks in place: 1, or 0 for a length that is not a
// multiple of 8 or without a key.
int32_t DecipherWithKey(uint8_t* aData, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength);

// The signature of a query: its MD5 digest as 32 lower-case hex digits (with
// aAltered, the last digit replaced by the one agreed with the servers: its
// complement, 15 - d), enciphered under the key and written in Base64.
int32_t SignQuery(const uint8_t* aQuery, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength, bool aAltered,
                  TByteBuffer& aOut);
// The MD5 digest of aBytes as 32 lower-case hex digits (33 with the NUL).
void Md5Hex(const uint8_t* aBytes, int32_t aLength, char aOut[33]);
