/*
 * Takes apart and builds texts of the form "name>detail>phone", and holds two small rules for
 * searches over points. The text functions edit their argument in place or fill an output one, and
 * a text without '>' passes through the cutting ones unchanged. A name ends at the first '>' while
 * a phone starts after the last, so the direction of each search matters. AppendPoiPhone writes
 * the '+' convention that FormatPoiPhoneNumber turns back.
 */
#include "poi/PoiText.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t KSeparator = '>';

int32_t DigitCount(const Tdes& aText, bool& aOnlyDigits) {
    int32_t digits = 0;
    aOnlyDigits = true;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        if (c >= '0' && c <= '9') ++digits;
        else aOnlyDigits = false;
    }
    return digits;
}

} // namespace

void CutPoiTextAtSeparator(Tdes& aText) {
    const int32_t at = aText.Locate(KSeparator);
    if (at >= 0) aText.SetLength(at);
}

void StripPoiPhone(Tdes& aName) {
    const int32_t at = aName.LocateReverse(KSeparator);
    if (at >= 0) aName.SetLength(at);
}

void FormatPoiPhoneNumber(Tdes& aOut, const Tdes& aText) {
    aOut.SetLength(0);
    const int32_t at = aText.LocateReverse(KSeparator);
    if (at < 0) return;
    Tbuf<64> phone;
    for (int32_t i = at + 1; i < aText.Length(); ++i) {
        uint32_t c = aText.CharAt(i);
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        phone.AppendChar(c);
    }
    phone.Trim();
    // The length is tested while a leading '+' still counts, so "Cafe>+1234" gives "1234" but
    // "Cafe>1234" gives an empty result.
    if (phone.Length() < 5) return;
    if (phone.CharAt(0) == '+') {
        phone.Delete(0, 1);
    } else {
        phone.InsertChar(0, '+');
    }
    aOut.Copy(phone);
}

void StripPhonePrefixMark(Tdes& aText) {
    const int32_t at = aText.Locate('+');
    if (at >= 0) aText.Delete(at, 1);
}

void AddNorthAmericanPrefix(Tdes& aText) {
    bool only = false;
    if (DigitCount(aText, only) == 10 && only) aText.InsertChar(0, '1');
}

void FormatPoiNameDetail(Tdes& aText) {
    const int32_t at = aText.Locate(KSeparator);
    if (at < 0) return;
    Tbuf<256> detail;
    // Only the part up to a second '>' is taken: "Cafe>bar>+020" becomes "Cafe (bar)".
    for (int32_t i = at + 1; i < aText.Length() && aText.CharAt(i) != KSeparator; ++i) detail.AppendChar(aText.CharAt(i));
    aText.SetLength(at);
    detail.Trim();
    if (detail.Length() == 0) return;
    aText.AppendChar(' ');
    aText.AppendChar('(');
    aText.Append(detail);
    aText.AppendChar(')');
}

void AppendPoiPhone(Tdes& aName, const Tdes& aPhone) {
    if (aPhone.Length() == 0) return;
    Tbuf<64> tail;
    tail.AppendChar(KSeparator);
    int32_t from = 0;
    if (aPhone.CharAt(0) == '+') from = 1;
    else tail.AppendChar('+');
    for (int32_t i = from; i < aPhone.Length(); ++i) tail.AppendChar(aPhone.CharAt(i));
    // The name gives way to the phone: with a buffer of 20 and a tail of 12 it is cut to 8. A tail
    // longer than the whole buffer leaves the name as it was.
    const int32_t room = aName.MaxLength() - tail.Length();
    if (room < 0) return;
    if (aName.Length() > room) aName.SetLength(room);
    aName.Append(tail);
}

TDetourAllowance DetourAllowanceByRoadClass(uint8_t aClass) {
    const int32_t low = aClass & 0xF, high = aClass >> 4;
    if (low >= 6) return {25, 25};
    if (low == 5) return high ? TDetourAllowance{50, 50} : TDetourAllowance{250, 500};
    // Here the low nibble is 0 to 4: 0x13 gives 100 and 100, 0x12 gives 100 and 250, and 0x03
    // falls through to 500 and 1000.
    if (high && (low == 3 || low == 4)) return {100, 100};
    if (high && low != 0) return {100, 250};
    return {500, 1000};
}

int32_t CPoiScanDistanceToRect(const TRect& aArea, int32_t aLatitudeScale, const TPoint& aPoint) {
    int64_t dx = 0, dy = 0;
    if (aPoint.x < aArea.left) dx = int64_t(aArea.left) - aPoint.x;
    else if (aPoint.x > aArea.right) dx = int64_t(aPoint.x) - aArea.right;
    if (aPoint.y < aArea.top) dy = int64_t(aArea.top) - aPoint.y;
    else if (aPoint.y > aArea.bottom) dy = int64_t(aPoint.y) - aArea.bottom;
    const double x = double(dx) * aLatitudeScale / 4096.0;
    // One unit counts as 10/9 metre: 900 units in y are 1000 m, and 900 in x at scale 2048 are 500
    // m.
    const double metres = std::sqrt(x * x + double(dy) * double(dy)) * 10.0 / 9.0;
    // Clamped before the cast, because converting a double beyond the int32_t range is undefined.
    return metres > 2147483647.0 ? 2147483647 : int32_t(metres + 0.5);
}

std::string PoiUtf8(const Tdes& aText) {
    std::string out(size_t(aText.Length()) * 4 + 4, '\0');
    aText.ToUtf8(out.data(), int32_t(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

void PoiFromUtf8(const std::string& aUtf8, Tdes& aOut) {
    Tptr view;
    aOut.CopyFromUtf8(view, aUtf8.c_str(), int32_t(aUtf8.size()));
}
