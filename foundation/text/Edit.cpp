// Editing, searching and numbers on both forms of text. Two-byte text only
// ever grows or shrinks by whole character pairs.
#include <algorithm>
#include <cstring>

#include "foundation/text/Tdes.h"
#include "foundation/text/TextInternal.h"

using namespace text_internal;

namespace {

// Line ends are no blanks, so trimming and ParseInt stop at them.
bool IsBlank(uint32_t aCode) { return aCode == ' ' || aCode == '\t'; }

} // namespace

// ---- appending ----------------------------------------------------------------

void Tdes::AppendBytes(const void* aBytes, int32_t aCount) {
    const uint8_t* src = static_cast<const uint8_t*>(aBytes);
    if (!src || aCount <= 0) return;
    const bool srcWide = StartsWithMarker(src, aCount);
    if (srcWide) {
        ToWide();
        if (!IsWide()) return;  // no room for the marker
    }
    uint8_t* dst = Ptr();
    const int32_t capacity = Capacity();
    // Plain bytes become pairs in two-byte text, so "ab" needs four bytes; with three left only
    // "a" is added.
    if (IsWide() && !srcWide) {
        for (int32_t i = 0; i < aCount && iLength + 2 <= capacity; ++i) {
            dst[iLength] = src[i];
            dst[iLength + 1] = KNarrowHigh;
            iLength += 2;
        }
        return;
    }
    // The source's marker is left out because this text already has its own.
    const uint8_t* from = srcWide ? src + 2 : src;
    int32_t count = srcWide ? aCount - 2 : aCount;
    if (count > capacity - iLength) {
        count = capacity - iLength;
        if (srcWide) count &= ~1;  // whole characters only, also at odd capacities
    }
    if (count <= 0) return;
    std::memmove(dst + iLength, from, size_t(count));
    iLength += count;
}

void Tdes::Append(const Tdes& aSrc) {
    // Read before anything is changed, and carried over even when no character fits.
    const uint32_t unicode = aSrc.iCapacityAndFlags & KUnicode;
    if (aSrc.IsWide()) {
        const uint8_t* pairs = aSrc.Ptr() + 2;
        const int32_t chars = aSrc.Length();
        ToWide();
        if (IsWide()) {
            // The division rounds down to whole pairs: five free bytes take two characters.
            int32_t count = (Capacity() - iLength) / 2;
            if (count > chars) count = chars;
            if (count > 0) std::memmove(Ptr() + iLength, pairs, size_t(2 * count));
            if (count > 0) iLength += 2 * count;
        }
    } else {
        AppendBytes(aSrc.Ptr(), aSrc.iLength);
    }
    iCapacityAndFlags |= unicode;
}

const char* Tdes::AppendZ(const Tdes& aSrc) {
    Append(aSrc);
    return PtrZ();
}

void Tdes::AppendChar(uint32_t aCode) {
    aCode = NormalizeCode(aCode);
    const int32_t capacity = Capacity();
    if (aCode < 256) {
        if (!IsWide()) {
            if (iLength < capacity) Ptr()[iLength++] = uint8_t(aCode);
        } else if (iLength + 2 <= capacity) {
            uint8_t* dst = Ptr() + iLength;
            dst[0] = uint8_t(aCode);
            dst[1] = KNarrowHigh;
            iLength += 2;
        }
        return;
    }
    ToWide();
    // The text may have become two-byte without room for the character; it then stays two-byte.
    if (!IsWide() || iLength + 2 > capacity) return;
    uint8_t* dst = Ptr() + iLength;
    dst[0] = uint8_t(aCode);
    dst[1] = uint8_t(aCode >> 8);
    iLength += 2;
}

void Tdes::AppendRepeated(uint32_t aCode, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        const int32_t before = iLength;
        AppendChar(aCode);
        if (iLength == before) break;  // full: the rest would be dropped too
    }
}

void Tdes::AppendUnsigned(uint32_t aValue, uint32_t aBase) {
    const uint32_t base = aBase & 0xFF;
    if (base < 2) return;  // no digits in base 0 or 1
    // Finds the place value of the first digit. Dividing the value, rather than multiplying power
    // ahead, keeps power from overflowing. 205 in base 10 starts at 100 and gives 2, 0 and 5; 0
    // starts at 1 and gives one "0".
    uint32_t power = 1;
    while (aValue / power >= base) power *= base;
    for (; power > 0; power /= base) {
        const uint32_t digit = aValue / power;
        aValue %= power;
        AppendChar(digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
}

void Tdes::AppendNum(int32_t aValue) {
    uint32_t magnitude = uint32_t(aValue);
    if (aValue < 0) {
        AppendChar('-');
        // Negating as unsigned also works for the smallest value, whose magnitude 2147483648 does
        // not fit in int32_t.
        magnitude = 0u - magnitude;
    }
    AppendUnsigned(magnitude, 10);
}

void Tdes::Num(int32_t aValue) {
    iLength = 0;
    // The form of the old text goes with its content, so the digits are written as plain 8-bit
    // text.
    iCapacityAndFlags &= ~(KWideView | KUnicode);
    AppendNum(aValue);
}

// ---- inserting and deleting ---------------------------------------------------

void Tdes::Insert(int32_t aPos, const Tdes& aSrc) {
    // Widening has to come first: the byte offset and the old length taken below would no longer
    // hold if Append changed the form of the text.
    if (aSrc.IsWide()) {
        ToWide();
        if (!IsWide()) return;
    }
    const int32_t pos = std::clamp(aPos, 0, Length());
    const int32_t at = IsWide() ? 2 + 2 * pos : pos;
    const int32_t before = iLength;
    // Appending counts what fits exactly as an insert does and reads the
    // source before anything moves (the source may be a view of this text);
    // the appended part is then rotated into place.
    Append(aSrc);
    // Inserting "bc" at 1 into "ad" gives "adbc" and, rotated, "abcd". With room for one byte it
    // is "abd": the source is cut, not the text behind it.
    if (iLength > before) std::rotate(Ptr() + at, Ptr() + before, Ptr() + iLength);
}

void Tdes::Prepend(const Tdes& aSrc) { Insert(0, aSrc); }

void Tdes::InsertChar(int32_t aPos, uint32_t aCode) {
    aCode = NormalizeCode(aCode);
    if (aCode >= 256) {
        ToWide();
        if (!IsWide()) return;
    }
    const int32_t pos = std::clamp(aPos, 0, Length());
    uint8_t* p = Ptr();
    if (IsWide()) {
        // A character that does not fit is dropped whole, and the text behind the position is not
        // cut to make room.
        if (iLength + 2 > Capacity()) return;
        const int32_t at = 2 + 2 * pos;
        std::memmove(p + at + 2, p + at, size_t(iLength - at));
        p[at] = uint8_t(aCode);
        p[at + 1] = aCode < 256 ? KNarrowHigh : uint8_t(aCode >> 8);
        iLength += 2;
    } else {
        if (iLength + 1 > Capacity()) return;
        std::memmove(p + pos + 1, p + pos, size_t(iLength - pos));
        p[pos] = uint8_t(aCode);
        iLength += 1;
    }
}

void Tdes::Delete(int32_t aPos, int32_t aCount) {
    const int32_t chars = Length();
    // Unlike Insert, which clamps, a position outside the text deletes nothing. TrimRight relies
    // on this when there is no blank at the end, as it then passes the length as position.
    if (aPos < 0 || aPos >= chars) return;
    const int32_t count = std::min(aCount, chars - aPos);
    if (count <= 0) return;
    const bool wide = IsWide();
    // The offset skips the marker, so two-byte text that loses all its characters keeps its marker
    // and stays two-byte.
    const int32_t at = wide ? 2 + 2 * aPos : aPos;
    const int32_t bytes = wide ? 2 * count : count;
    uint8_t* p = Ptr();
    std::memmove(p + at, p + at + bytes, size_t(iLength - at - bytes));
    iLength -= bytes;
}

void Tdes::ReplaceChar(uint32_t aFrom, uint32_t aTo) {
    aFrom = NormalizeCode(aFrom);
    aTo = NormalizeCode(aTo);
    const int32_t chars = Length();
    for (int32_t i = 0; i < chars; ++i)
        if (CharAt(i) == aFrom) SetCharAt(i, aTo);
}

// ---- trimming -----------------------------------------------------------------
// In two-byte text only 8-bit characters (high byte "!") are blanks; CharAt
// also reports a pair with a zero low byte as its low byte, which is no blank.

void Tdes::TrimLeft() {
    const int32_t chars = Length();
    int32_t count = 0;
    while (count < chars && IsBlank(CharAt(count))) ++count;
    Delete(0, count);
}

void Tdes::TrimRight() {
    const int32_t chars = Length();
    int32_t keep = chars;
    while (keep > 0 && IsBlank(CharAt(keep - 1))) --keep;
    Delete(keep, chars - keep);
}

void Tdes::Trim() {
    TrimLeft();
    TrimRight();
}

// ---- searching ----------------------------------------------------------------

int32_t Tdes::Locate(uint32_t aCode) const {
    aCode = NormalizeCode(aCode);
    const int32_t chars = Length();
    for (int32_t i = 0; i < chars; ++i)
        if (CharAt(i) == aCode) return i;
    return -1;
}

int32_t Tdes::LocateReverse(uint32_t aCode) const {
    aCode = NormalizeCode(aCode);
    for (int32_t i = Length() - 1; i >= 0; --i)
        if (CharAt(i) == aCode) return i;
    return -1;
}

// An empty needle is not found and gives -1, whereas FindFoldedInBuffer returns 0 for one.
int32_t Tdes::Find(const Tdes& aNeedle) const {
    if (IsWide() || aNeedle.IsWide()) return FindCodePoints(aNeedle);
    return FindBytes(aNeedle.Ptr(), aNeedle.iLength);
}

// The bytes are compared as they are, with no change of form, which is why Find sends two-byte
// text or needles to FindCodePoints. The marker is not searched, and the result is a character
// position.
int32_t Tdes::FindBytes(const void* aBytes, int32_t aCount) const {
    if (!aBytes || aCount <= 0) return -1;
    const bool wide = IsWide();
    const uint8_t* text = Ptr() + (wide ? 2 : 0);
    const int32_t length = iLength - (wide ? 2 : 0);
    for (int32_t i = 0; i + aCount <= length; ++i)
        if (std::memcmp(text + i, aBytes, size_t(aCount)) == 0) return wide ? i / 2 : i;
    return -1;
}

int32_t Tdes::FindCodePoints(const Tdes& aNeedle) const {
    const int32_t needle = aNeedle.Length();
    if (needle <= 0) return -1;
    // Negative when the needle is longer than the text, so the loop does not run.
    const int32_t last = Length() - needle;
    for (int32_t i = 0; i <= last; ++i) {
        // Both sides are decoded, so a character matches whether it is held as one byte or as a
        // pair.
        int32_t j = 0;
        while (j < needle && DecodeWideChar(CharAt(i + j)) == DecodeWideChar(aNeedle.CharAt(j))) ++j;
        if (j == needle) return i;
    }
    return -1;
}

// ---- numbers ------------------------------------------------------------------

int32_t Tdes::ParseInt(int32_t* aEnd) const {
    // Reads blanks, one optional sign, then digits. Without digits the value is 0 and aEnd lies
    // behind the blanks and sign: "  -x" gives 0 and 3, so aEnd alone does not show that a number
    // was read.
    const int32_t chars = Length();
    int32_t i = 0;
    while (i < chars && IsBlank(CharAt(i))) ++i;
    bool negative = false;
    if (i < chars && (CharAt(i) == '-' || CharAt(i) == '+')) {
        negative = CharAt(i) == '-';
        ++i;
    }
    uint32_t value = 0;  // 32 bits: a long run of digits wraps around
    for (uint32_t c; i < chars && (c = CharAt(i)) >= '0' && c <= '9'; ++i) value = value * 10 + (c - '0');
    if (aEnd) *aEnd = i;
    // The sign is applied in unsigned arithmetic, so "-2147483648" comes out exactly, while
    // "4294967297" has wrapped to 1.
    return int32_t(negative ? 0u - value : value);
}

int32_t Tdes::ToInt() const { return ParseInt(nullptr); }

int32_t ParseIntZ(const char* aText) { return Tptr(aText).ToInt(); }
