/*
 * Turns coordinate text into integers in 1/100,000 degree by two separate routes. ParseCoordinate
 * is lenient: it reads through TCoordinateReader, which hides whether characters take one byte or
 * two, and stops quietly at the first character it cannot use. ParseMapPoint is strict: it works
 * on 8-bit text and accepts the whole string or nothing.
 */
#include "foundation/geometry/CoordinateText.h"

#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t KOtherChar = 0x10000;  // a two-byte character outside the 8-bit set

class TCoordinateReader {
public:
    explicit TCoordinateReader(const char* aText) : iPos(reinterpret_cast<const uint8_t*>(aText)) {
        // The width is fixed once, from the first character. Testing the first byte beforehand
        // avoids reading past the terminator of an empty text.
        iStep = (iPos[0] != 0 && iPos[1] == '!') ? 2 : 1;
    }

    // The character at the cursor: 0 at the end of the text.
    uint32_t Peek() const {
        if (iPos[0] == 0) return 0;
        if (iStep == 1) return iPos[0];
        // KOtherChar lies above every 8-bit value, so it matches no digit, filler or mark and
        // parsing stops there.
        return iPos[1] == '!' ? iPos[0] : KOtherChar;
    }
    void Advance() { iPos += iStep; }
    const char* Cursor() const { return reinterpret_cast<const char*>(iPos); }

    void SkipSpaces() {
        while (Peek() == ' ') Advance();
    }

    // Digits, then optionally "." or "," and fraction digits.
    long double ReadNumber() {
        long double value = 0;
        while (IsDigit(Peek())) {
            value = value * 10 + (Peek() - '0');
            Advance();
        }
        const uint32_t c = Peek();
        if (c == '.' || c == ',') {
            Advance();
            long double scale = 0.1L;
            while (IsDigit(Peek())) {
                value += (Peek() - '0') * scale;
                scale /= 10;
                Advance();
            }
        }
        return value;
    }

    static bool IsDigit(uint32_t aChar) { return aChar >= '0' && aChar <= '9'; }

private:
    const uint8_t* iPos;
    int32_t iStep;
};

bool IsLeadingFiller(uint32_t aChar) {
    return (aChar >= 1 && aChar <= 32) || aChar == '+' || aChar == '-' || aChar == 'E' || aChar == 'N' ||
           aChar == 'S' || aChar == 'W';
}

bool IsDegreeMark(uint32_t aChar) { return aChar == 'O' || aChar == 'o' || aChar == 0xB0 || aChar == 0xBA; }

} // namespace

int32_t ParseCoordinate(const char*& aCursor) {
    TCoordinateReader text(aCursor);
    while (text.Peek() != 0 && text.Peek() < '!') text.Advance();
    const uint32_t first = text.Peek();
    // The sign comes from the first visible character alone; the filler loop below then skips it
    // along with any further signs, letters and blanks.
    const int32_t sign = (first == '-' || first == 'S' || first == 'W') ? -1 : 1;
    while (IsLeadingFiller(text.Peek())) text.Advance();

    const long double degrees = text.ReadNumber();
    long double minutes = 0, seconds = 0;
    if (IsDegreeMark(text.Peek())) {
        text.Advance();
        text.SkipSpaces();
        minutes = text.ReadNumber();
    }
    // Tested whether or not a degree mark came before, so seconds may follow the degrees directly.
    if (text.Peek() == '\'') {
        text.Advance();
        text.SkipSpaces();
        seconds = text.ReadNumber();
    }
    aCursor = text.Cursor();

    // Rounding works on the magnitude and the sign is applied afterwards, so both hemispheres
    // round alike. "S 48o30'" gives 48 + 30/60 = 48.5, then 4850000.5, truncated and negated to
    // -4850000.
    const long double value = (degrees + minutes / 60 + seconds / 3600) * 100000 + 0.5L;
    // A run of digits too long for any coordinate must not make the conversion undefined.
    if (!(value < 2147483647.0L)) return sign * 2147483647;
    return sign * int32_t(value);
}

int32_t ParseMapPoint(const char* aText, TPoint& aOut) {
    if (!aText) return 0;
    const char* at = aText;
    const auto blanks = [&at]() {
        while (*at == ' ' || *at == '\t') ++at;
    };
    const auto number = [&at](int32_t& aValue) {
        // strtod would take "inf", "nan" and hexadecimal forms: only a sign,
        // digits and one decimal point are a number here.
        const char* from = at;
        if (*at == '+' || *at == '-') ++at;
        int32_t digits = 0, points = 0;
        for (; (*at >= '0' && *at <= '9') || *at == '.'; ++at) (*at == '.' ? points : digits) += 1;
        if (digits == 0 || points > 1 || at - from > 40) return false;
        // The copy ends where the scan ended; on the original text strtod would go on into an
        // exponent such as the "e3" of "12e3".
        const double v = std::strtod(std::string(from, at).c_str(), nullptr);
        if (points ? !(v <= 360.0 && v >= -360.0) : !(v <= 1e9 && v >= -1e9)) return false;
        // A decimal point selects degrees: "13.5" becomes 1350000, while "1350000" is taken as it
        // stands. Half a unit away from zero makes the truncation round to nearest.
        aValue = int32_t(points ? v * 100000.0 + (v < 0 ? -0.5 : 0.5) : v);
        return true;
    };
    TPoint point;
    blanks();
    if (!number(point.x)) return 0;
    const char* afterFirst = at;
    blanks();
    if (*at == ',' || *at == ';') ++at;
    blanks();
    // Some blank or separator has to stand between the numbers, so "1-2" is refused rather than
    // read as 1 and -2.
    if (at == afterFirst || !number(point.y)) return 0;
    blanks();
    if (*at) return 0;
    aOut = point;
    return 1;
}
