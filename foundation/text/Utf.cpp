// Conversions between the system's text and UTF-8, UTF-16, arrays of
// character codes and the escaped 8-bit form of two-byte text.
#include <cstdio>
#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextInternal.h"

using namespace text_internal;

namespace {

constexpr uint32_t KQuestion = '?';

// The escape buffers: two of them, used in turn, so that two results can be
// used together.
constexpr int32_t KEscapeBufferSize = 256;
uint8_t gEscapeBuffers[2][KEscapeBufferSize];
int32_t gNextEscapeBuffer = 0;

uint8_t* NextEscapeBuffer() {
    uint8_t* buffer = gEscapeBuffers[gNextEscapeBuffer];
    gNextEscapeBuffer ^= 1;
    return buffer;
}

const char KBase41Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ{-+=}";
constexpr uint32_t KEscape = '}';

// Bytes of input up to aBytes (0: unlimited) and never past a NUL.
int32_t InputLength(const char* aText, int32_t aBytes) {
    if (!aText) return 0;
    if (aBytes <= 0) return int32_t(std::strlen(aText));
    const void* nul = std::memchr(aText, 0, size_t(aBytes));
    return nul ? int32_t(static_cast<const char*>(nul) - aText) : aBytes;
}

// The tolerant decoder. Continuation bytes are not checked, but a sequence
// never reaches past aEnd (when given) or a NUL: cut short, it yields "?"
// and leaves the cursor at the byte that cut it.
uint32_t NextChar(const uint8_t*& aCursor, const uint8_t* aEnd) {
    const uint8_t lead = *aCursor;
    int32_t count;
    uint32_t value;
    if (lead < 0x80) {
        ++aCursor;
        return lead;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        count = 4;
        value = lead & 0x07;
    } else {
        std::printf("Invalid UTF-8 value 0x%X\n", lead);
        ++aCursor;
        return KQuestion;
    }
    for (int32_t i = 1; i < count; ++i) {
        if ((aEnd && aCursor + i >= aEnd) || aCursor[i] == 0) {
            aCursor += i;
            return KQuestion;
        }
        value = value << 6 | (aCursor[i] & 0x3F);
    }
    aCursor += count;
    return value ? value : KQuestion;  // an overlong zero is no character
}

} // namespace

// ---- single characters ----------------------------------------------------------

int32_t IsValidUtf8Sequence(const uint8_t* aBytes, int32_t aCount) {
    if (!aBytes || aCount < 1 || aCount > 4) return 0;
    const uint8_t lead = aBytes[0];
    int32_t needed;
    if (lead < 0x80)
        needed = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        needed = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        needed = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        needed = 4;
    else
        return 0;
    if (aCount == 1) return 1;  // a lead byte alone
    if (aCount != needed) return 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (aBytes[1] < low || aBytes[1] > high) return 0;
    for (int32_t i = 2; i < aCount; ++i)
        if (aBytes[i] < 0x80 || aBytes[i] > 0xBF) return 0;
    return 1;
}

int32_t DecodeUtf8Char(uint32_t& aCode, const uint8_t* aBytes, int32_t aMaxLength) {
    if (!aBytes || aMaxLength <= 0) return 0;
    int32_t count = aMaxLength < 4 ? aMaxLength : 4;
    while (count > 0 && !IsValidUtf8Sequence(aBytes, count)) --count;
    switch (count) {
    case 1: aCode = aBytes[0]; return 1;
    case 2: aCode = uint32_t(aBytes[0] & 0x1F) << 6 | (aBytes[1] & 0x3F); return 2;
    case 3:
        aCode = uint32_t(aBytes[0] & 0x0F) << 12 | uint32_t(aBytes[1] & 0x3F) << 6 | (aBytes[2] & 0x3F);
        return 3;
    default: return 0;  // no lead byte, or a four-byte sequence
    }
}

uint32_t Utf8NextChar(const uint8_t*& aCursor) { return NextChar(aCursor, nullptr); }

int32_t EncodeUtf8Char(uint8_t* aBuffer, uint32_t aCodePoint) {
    if (aCodePoint < 0x80) {
        aBuffer[0] = uint8_t(aCodePoint);
        return 1;
    }
    int32_t continuation;
    uint8_t leadMark;
    if (aCodePoint <= 0x7FF) {
        continuation = 1;
        leadMark = 0xC0;
    } else if (aCodePoint <= 0xFFFF) {
        continuation = 2;
        leadMark = 0xE0;
    } else if (aCodePoint <= 0x10FFFF) {
        continuation = 3;
        leadMark = 0xF0;
    } else {
        aBuffer[0] = '?';
        return 1;
    }
    aBuffer[0] = uint8_t(leadMark | (aCodePoint >> (6 * continuation)));
    for (int32_t i = 1; i <= continuation; ++i)
        aBuffer[i] = uint8_t(0x80 | ((aCodePoint >> (6 * (continuation - i))) & 0x3F));
    return continuation + 1;
}

// ---- into the system's text -----------------------------------------------------

char* Utf8ToTwoByteZ(char* aBuffer, int32_t aCapacity, const char* aUtf8, int32_t aBytes) {
    if (!aBuffer || aCapacity <= 0) return aBuffer;
    if (aCapacity < 3) {  // the marker and the NUL do not fit
        aBuffer[0] = 0;
        return aBuffer;
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(aBuffer);
    out[0] = out[1] = KMarker;
    int32_t pos = 2;
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(aUtf8);
    const uint8_t* end = cursor ? cursor + InputLength(aUtf8, aBytes) : cursor;
    while (pos < aCapacity - 2 && cursor < end) {
        const uint16_t code = EncodeWideChar(NextChar(cursor, end));
        out[pos] = uint8_t(code);
        out[pos + 1] = uint8_t(code >> 8);
        pos += 2;
    }
    out[pos] = 0;
    return aBuffer;
}

Tptr& Tdes::CopyFromUtf8(Tptr& aOut, const char* aUtf8, int32_t aBytes) {
    iLength = 0;
    iCapacityAndFlags &= ~(KWideView | KUnicode);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(aUtf8);
    const int32_t total = InputLength(aUtf8, aBytes);
    const int32_t capacity = Capacity();
    for (int32_t pos = 0; pos < total;) {
        uint32_t codePoint;
        const int32_t count = DecodeUtf8Char(codePoint, in + pos, total - pos);
        if (count == 0) {
            // Not UTF-8: keep the bytes as they are, as 8-bit text.
            CopyBytes(in, total);
            break;
        }
        if (count + iLength >= capacity - 1) break;
        AppendChar(EncodeWideChar(codePoint));
        pos += count;
    }
    ZeroTerminate();  // cuts between characters when full
    aOut.Set(*this);
    return aOut;
}

Tptr& Utf8ToTdes(Tptr& aOut, const char* aUtf8, int32_t aBytes) {
    static Tbuf<256> buffer;
    return buffer.CopyFromUtf8(aOut, aUtf8, aBytes);
}

int32_t Utf8ToCodeArray(const char* aUtf8, uint16_t* aArray, int32_t aCapacity, int32_t aByteLimit) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(aUtf8);
    const int32_t total = InputLength(aUtf8, aByteLimit);
    // The whole input decides whether it is UTF-8 worth converting.
    bool multiByte = false;
    for (int32_t pos = 0; pos < total;) {
        const uint8_t lead = in[pos];
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        const int32_t count = (lead >= 0xC2 && lead <= 0xDF) ? 2 : (lead >= 0xE0 && lead <= 0xEF) ? 3 : 0;
        if (count == 0 || pos + count > total || !IsValidUtf8Sequence(in + pos, count)) return -1;
        multiByte = true;
        pos += count;
    }
    if (!multiByte || !aArray || aCapacity < 2) return KErrBadInput;
    int32_t used = 0;
    aArray[used++] = 0x3E3E;  // ">>" read as one 16-bit value
    for (int32_t pos = 0; pos < total && used < aCapacity - 1;) {
        uint32_t codePoint = 0;
        pos += DecodeUtf8Char(codePoint, in + pos, total - pos);
        aArray[used++] = EncodeWideChar(codePoint);
    }
    aArray[used] = 0;
    return used;
}

Tptr& Tdes::CopyFromUtf16(Tptr& aOut, const uint16_t* aUtf16, int32_t aUnits) {
    iLength = 0;
    iCapacityAndFlags &= ~(KWideView | KUnicode);
    const int32_t maxUnits = Capacity() / 2 - 1;
    for (int32_t i = 0; aUtf16 && i < maxUnits && (aUnits <= 0 || i < aUnits) && aUtf16[i] != 0; ++i)
        AppendChar(EncodeWideChar(aUtf16[i]));
    aOut.Set(*this);
    return aOut;
}

void Tdes::FromCodeArray(const uint16_t* aCodePoints, int32_t aCount) {
    SetLength(0);
    for (int32_t i = 0; aCodePoints && i < aCount; ++i) AppendChar(EncodeWideChar(aCodePoints[i]));
}

int32_t Tdes::ToCodeArray(uint16_t* aOut, int32_t aCapacity) const {
    if (!aOut) return 0;
    const int32_t count = Length() < aCapacity ? Length() : aCapacity;
    for (int32_t i = 0; i < count; ++i) aOut[i] = uint16_t(CharAt(i));
    return count < 0 ? 0 : count;
}

// ---- out of the system's text ---------------------------------------------------

int32_t Tdes::ToUtf8(char* aBuffer, int32_t aSize) const {
    if (aSize == 0) aSize = 3 * Length();
    if (!aBuffer || aSize <= 0) return 0;
    uint8_t* out = reinterpret_cast<uint8_t*>(aBuffer);
    int32_t pos = 0;
    const int32_t chars = Length();
    for (int32_t i = 0; i < chars; ++i) {
        const uint32_t codePoint = DecodeWideChar(CharAt(i));
        uint8_t bytes[4];
        int32_t count;
        if (codePoint == 0xAB) {
            // 0xAB is the fonts' mark code for the combining breve
            bytes[0] = 0xCC;
            bytes[1] = 0x86;
            count = 2;
        } else {
            count = EncodeUtf8Char(bytes, codePoint);
        }
        if (pos + count > aSize - 1) {
            out[pos] = 0;
            return 0;
        }
        std::memcpy(out + pos, bytes, size_t(count));
        pos += count;
    }
    out[pos] = 0;
    return 1;
}

void Tdes::ConvertToUtf8() {
    const int32_t size = iLength + (iLength + 1) / 2 + 1;
    char* temp = static_cast<char*>(SysAlloc(size_t(size)));
    if (!temp) return;  // out of memory: the text stays as it was
    // Cutting at the capacity here keeps the cut between UTF-8 sequences.
    const int32_t usable = size < Capacity() + 1 ? size : Capacity() + 1;
    ToUtf8(temp, usable);
    CopyZ(temp);
    SysFree(temp);
}

char* Latin1ToUtf8Z(char* aOut, const char* aIn) {
    if (!aOut) return aOut;
    uint8_t* out = reinterpret_cast<uint8_t*>(aOut);
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(aIn ? aIn : ""); *p; ++p) {
        uint8_t byte = *p;
        if (byte < 0x80) {
            *out++ = byte;
            continue;
        }
        if (byte == 0xBA)
            byte = 0xB0;  // the fonts draw the masculine ordinal as the degree sign
        else if (byte <= 0x9F)
            std::printf("Invalid UTF-character 0x%X (%s)\n", byte, aIn);
        *out++ = uint8_t(0xC0 | (byte >> 6));
        *out++ = uint8_t(0x80 | (byte & 0x3F));
    }
    *out = 0;
    return aOut;
}

// ---- escaped text ---------------------------------------------------------------

int32_t Base41DigitValue(uint8_t aByte) {
    if (aByte >= '0' && aByte <= '9') return aByte - '0';
    if (aByte >= 'A' && aByte <= 'Z') return aByte - 'A' + 10;
    if (aByte >= 'a' && aByte <= 'z') return aByte - 'a' + 10;
    switch (aByte) {
    case '{': return 36;
    case '-': return 37;
    case '+': return 38;
    case '=': return 39;
    case '}': return 40;
    default: return -1;
    }
}

const char* Tdes::EscapedPtrZ() {
    if (!IsWide()) return TerminatedPtr();
    uint8_t* buffer = NextEscapeBuffer();
    int32_t pos = 0;
    const int32_t chars = Length();
    for (int32_t i = 0; i < chars && pos < 250; ++i) {
        const uint32_t code = CharAt(i);
        if (code < 256 && code != KEscape) {
            buffer[pos++] = uint8_t(code);
        } else {
            buffer[pos++] = KEscape;
            buffer[pos++] = KBase41Digits[(code / 1681) % 41];
            buffer[pos++] = KBase41Digits[(code / 41) % 41];
            buffer[pos++] = KBase41Digits[code % 41];
        }
    }
    buffer[pos] = 0;
    return reinterpret_cast<const char*>(buffer);
}

namespace {

// An escape at aPos: "}" and three digits giving a character code that text
// can hold (an escape of anything else is kept as it stands). Codes 0x2100 to
// 0x21FF name 8-bit characters, so they count as what they name.
bool EscapeAt(const Tdes& aIn, int32_t aPos, uint32_t& aCode) {
    if (aIn.CharAt(aPos) != KEscape || aPos + 3 >= aIn.Length()) return false;
    uint32_t code = 0;
    for (int32_t k = 1; k <= 3; ++k) {
        const uint32_t c = aIn.CharAt(aPos + k);
        const int32_t digit = c < 256 ? Base41DigitValue(uint8_t(c)) : -1;
        if (digit < 0) return false;
        code = code * 41 + uint32_t(digit);
    }
    code = NormalizeCode(code);
    if (!IsStorableCode(code)) return false;
    aCode = code;
    return true;
}

} // namespace

Tptr& UnescapeTdes(Tptr& aOut, const Tdes& aIn) {
    aOut.SetRaw(NextEscapeBuffer(), 0, KEscapeBufferSize);
    const int32_t chars = aIn.Length();
    uint32_t code;
    bool anyEscape = false;
    for (int32_t i = 0; i < chars && !anyEscape; ++i) anyEscape = EscapeAt(aIn, i, code);
    if (!anyEscape) {
        aOut.Copy(aIn);
    } else {
        for (int32_t i = 0; i < chars;) {
            if (EscapeAt(aIn, i, code)) {
                aOut.AppendChar(code);
                i += 4;
            } else {
                aOut.AppendChar(aIn.CharAt(i));
                i += 1;
            }
        }
    }
    aOut.ZeroTerminate();
    return aOut;
}

const char* UnescapeZ(const char* aText) {
    Tptr out;
    UnescapeTdes(out, Tptr(aText));
    return reinterpret_cast<const char*>(out.Ptr());
}
