// The system's formatter: %d %u %x %X %c %s %% with "+", "0" and a width.
// It reads and writes two-byte text, switches its output to two-byte form
// when a two-byte string argument arrives, and never writes beyond the
// capacity it is given.
#include <cstdarg>

#include "foundation/text/Tdes.h"
#include "foundation/text/TextInternal.h"

using namespace text_internal;

namespace {

class TOutput {
public:
    TOutput(uint8_t* aBuffer, int32_t aLimit, bool aWide) : iBuffer(aBuffer), iLimit(aLimit), iWide(aWide) {}

    // Each returns false once the limit is reached; formatting then ends.
    bool Byte(uint8_t aByte) {
        if (iLength >= iLimit) {
            iFull = true;
            return false;
        }
        iBuffer[iLength++] = aByte;
        return true;
    }
    bool Char8(uint8_t aChar) { return Byte(aChar) && (!iWide || Byte(KNarrowHigh)); }
    bool Pair(uint8_t aLow, uint8_t aHigh) { return Byte(aLow) && Byte(aHigh); }

    // Rewrites what was written so far as two-byte text.
    bool SwitchToWide() {
        const int32_t evenLimit = iLimit & ~1;
        if (evenLimit < 2) {  // not even the marker fits
            iFull = true;
            return false;
        }
        iLength = WidenInPlace(iBuffer, iLength, evenLimit);
        iWide = true;
        return true;
    }

    int32_t Finish() {
        if (iWide && (iLength & 1)) --iLength;  // no half character at the end
        iBuffer[iLength] = 0;
        return iLength;
    }

private:
    uint8_t* iBuffer;
    int32_t iLimit;

public:
    bool iWide;  // writing two-byte text
    bool iFull = false;

private:
    int32_t iLength = 0;
};

// Reads the format a character at a time: pairs while it is two-byte text,
// single bytes after a pair with a zero high byte (and in 8-bit formats).
class TFormatReader {
public:
    explicit TFormatReader(const uint8_t* aFormat)
        : iCursor(aFormat), iPairs(aFormat[0] == KMarker && aFormat[1] == KMarker) {}

    struct TChar {
        uint8_t iLow = 0;
        uint8_t iHigh = 0;
        bool iPair = false;
    };

    bool Next(TChar& aChar) {
        if (iCursor[0] == 0) return false;
        if (iPairs && iCursor[1] == 0) iPairs = false;
        if (iPairs) {
            aChar = {iCursor[0], iCursor[1], true};
            iCursor += 2;
        } else {
            aChar = {iCursor[0], 0, false};
            iCursor += 1;
        }
        return true;
    }

    bool IsTwoByte() const { return iPairs; }

private:
    const uint8_t* iCursor;
    bool iPairs;
};

bool Ordinary(TOutput& aOut, const TFormatReader::TChar& aChar) {
    return aChar.iPair ? aOut.Pair(aChar.iLow, aChar.iHigh) : aOut.Char8(aChar.iLow);
}

bool IsDigit(uint8_t aChar) { return aChar >= '0' && aChar <= '9'; }

// The width counts digits only; the sign stands before the fill.
void Number(TOutput& aOut, uint32_t aMagnitude, uint32_t aBase, uint8_t aSign, int32_t aWidth, uint8_t aFill) {
    static const char KDigits[] = "0123456789ABCDEF";
    char digits[32];
    int32_t count = 0;
    do {
        digits[count++] = KDigits[aMagnitude % aBase];
        aMagnitude /= aBase;
    } while (aMagnitude);
    if (aSign && !aOut.Char8(aSign)) return;
    for (int32_t i = count; i < aWidth; ++i)
        if (!aOut.Char8(aFill)) return;
    while (count > 0)
        if (!aOut.Char8(uint8_t(digits[--count]))) return;
}

void String(TOutput& aOut, const char* aText) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(aText ? aText : "");
    const bool twoByte = s[0] == KMarker && s[1] == KMarker;
    if (twoByte && !aOut.iWide && !aOut.SwitchToWide()) return;
    if (twoByte) {
        for (const uint8_t* p = s + 2; p[0] != 0 && p[1] != 0; p += 2)
            if (!aOut.Pair(p[0], p[1])) return;
    } else {
        for (const uint8_t* p = s; *p; ++p)
            if (!aOut.Char8(*p)) return;
    }
}

} // namespace

int32_t FormatToBuffer(char* aBuffer, int32_t aCapacity, const char* aFormat, va_list aArgs) {
    if (!aBuffer || aCapacity <= 0) return 0;
    const uint8_t* format = reinterpret_cast<const uint8_t*>(aFormat ? aFormat : "");
    TFormatReader reader(format);
    int32_t limit = aCapacity - 1;
    if (reader.IsTwoByte()) limit &= ~1;
    TOutput out(reinterpret_cast<uint8_t*>(aBuffer), limit, reader.IsTwoByte());

    va_list args;
    va_copy(args, aArgs);
    TFormatReader::TChar c;
    while (!out.iFull && reader.Next(c)) {
        if (c.iLow != '%') {
            Ordinary(out, c);
            continue;
        }
        bool plus = false;
        bool widthGiven = false;
        int32_t width = 0;
        uint8_t fill = ' ';
        bool ended = false;  // the format ended inside the conversion
        for (;;) {
            if (!reader.Next(c)) {
                ended = true;
                break;
            }
            const uint8_t ch = c.iLow;
            if (ch == '+') {
                plus = true;
            } else if (ch == 'h' || ch == 'l') {
                // size prefixes mean nothing here
            } else if (IsDigit(ch) && widthGiven) {
                Ordinary(out, c);  // a second width ends the conversion
                break;
            } else if (ch == '0') {
                // "0" takes the one character after it as the width
                widthGiven = true;
                fill = '0';
                if (!reader.Next(c)) {
                    ended = true;
                    break;
                }
                width = IsDigit(c.iLow) ? c.iLow - '0' : 0;
            } else if (IsDigit(ch)) {
                widthGiven = true;
                fill = ' ';
                width = ch - '0';
                TFormatReader peek = reader;
                TFormatReader::TChar next;
                if (peek.Next(next) && IsDigit(next.iLow)) {
                    width = width * 10 + (next.iLow - '0');
                    reader = peek;
                }
            } else {
                switch (ch) {
                case '%': out.Char8('%'); break;
                case 'c': out.Char8(uint8_t(va_arg(args, int))); break;  // a width does not apply
                case 'd': {
                    const int32_t value = va_arg(args, int);
                    const uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
                    const uint8_t sign = value < 0 ? '-' : plus ? '+' : 0;
                    Number(out, magnitude, 10, sign, width, fill);
                    break;
                }
                case 'u': Number(out, uint32_t(va_arg(args, int)), 10, 0, width, fill); break;
                case 'x':
                case 'X': Number(out, uint32_t(va_arg(args, int)), 16, 0, width, fill); break;
                case 's': String(out, va_arg(args, const char*)); break;
                default: Ordinary(out, c); break;  // not a conversion: no argument used
                }
                break;
            }
        }
        if (ended) break;
    }
    va_end(args);
    return out.Finish();
}

void Tdes::Format(const char* aFormat, ...) {
    va_list args;
    va_start(args, aFormat);
    FormatList(aFormat, args);
    va_end(args);
}

void Tdes::FormatList(const char* aFormat, va_list aArgs) {
    iLength = FormatToBuffer(reinterpret_cast<char*>(Ptr()), Capacity(), aFormat, aArgs);
}
