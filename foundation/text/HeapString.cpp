/*
 * Implements a byte string whose buffer, length and allocated size come from its base class.
 * Growing edits first reserve room for the text and its terminator, then move bytes, and give up
 * with the text unchanged when the room is not there. Source bytes may lie in the string's own
 * buffer; they are found again by offset or copied before the buffer moves. Searches return byte
 * positions that trimming and replacing feed back into the edits. Some operations take a length
 * from the stored count and others from the first NUL, which matters for texts with embedded NULs.
 */
#include "foundation/text/HeapString.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/Memory.h"

namespace {

// Setting bit 0x20 folds A-Z onto a-z. The neighbours stay outside: '@' becomes 0x60, just below
// 'a', and '[' becomes 0x7B, just above 'z'.
bool IsAsciiLetter(uint8_t aByte) { return (aByte | 0x20) >= 'a' && (aByte | 0x20) <= 'z'; }
uint8_t AsciiUpper(uint8_t aByte) { return aByte >= 'a' && aByte <= 'z' ? uint8_t(aByte - 32) : aByte; }
uint8_t AsciiLower(uint8_t aByte) { return aByte >= 'A' && aByte <= 'Z' ? uint8_t(aByte + 32) : aByte; }

// Returns -1 for a byte that is no digit in aBase, which ends the number in ToInt: 'a' is 10 in
// base 16 but -1 in base 10.
int32_t DigitValue(uint8_t aByte, int32_t aBase) {
    int32_t v = -1;
    if (aByte >= '0' && aByte <= '9') v = aByte - '0';
    else if (aByte >= 'a' && aByte <= 'f') v = aByte - 'a' + 10;
    else if (aByte >= 'A' && aByte <= 'F') v = aByte - 'A' + 10;
    return v < aBase ? v : -1;
}

int32_t TextLength(const char* aText) { return aText ? int32_t(std::strlen(aText)) : 0; }

// A private copy of aCount bytes, for sources that lie inside the buffer an
// edit is about to move.
char* CopyOf(const char* aData, int32_t aCount) {
    // The extra byte holds a NUL, so a copy of zero bytes is still a valid allocation. The caller
    // releases the copy with SysFree.
    char* copy = static_cast<char*>(SysAlloc(size_t(aCount) + 1));
    if (copy) {
        std::memcpy(copy, aData, size_t(aCount));
        copy[aCount] = 0;
    }
    return copy;
}

} // namespace

void CString::Terminate() {
    if (iData) iData[iLength] = 0;
}

// ---- the buffer operations ----------------------------------------------------

void CString::Append(const void* aData, int32_t aCount) {
    // Keeps iLength + aCount + 1 within int32_t for the sum passed to Reserve.
    if (aCount <= 0 || !aData || aCount > INT32_MAX - 1 - iLength) return;
    const bool own = Owns(aData);
    // Reserve may move the buffer and leave aData dangling, so a source inside it is remembered as
    // an offset and turned back into a pointer afterwards.
    const ptrdiff_t offset = own ? static_cast<const char*>(aData) - iData : 0;
    Reserve(iLength + aCount + 1);
    // Checks the outcome of Reserve by the size: the text and its terminator must both fit,
    // otherwise nothing is changed.
    if (iLength + aCount >= iAllocated) return;
    const void* source = own ? iData + offset : aData;
    std::memmove(iData + iLength, source, size_t(aCount));
    iLength += aCount;
    Terminate();
}

// Only shortens. A negative or longer aLength leaves the text alone, and the return value is the
// length asked for, not the one reached.
int32_t CString::Truncate(int32_t aLength) {
    if (aLength >= 0 && aLength < iLength) {
        iLength = aLength;
        Terminate();
    }
    return aLength;
}

void CString::Delete(int32_t aPos, int32_t aCount) {
    if (aCount <= 0 || aPos < 0 || aPos >= iLength) return;
    // Clips by subtraction, so a huge aCount cannot overflow aPos + aCount.
    if (aCount > iLength - aPos) aCount = iLength - aPos;
    // The terminator moves with the rest.
    std::memmove(iData + aPos, iData + aPos + aCount, size_t(iLength - aPos - aCount + 1));
    iLength -= aCount;
}

void CString::SetAt(int32_t aPos, int32_t aValue) {
    if (aPos < 0 || aPos >= iLength) return;
    iData[aPos] = char(uint8_t(aValue));
    // The zero just stored is the new terminator, so shortening the length is enough.
    if (uint8_t(aValue) == 0) iLength = aPos;
}

// ---- appending and inserting ----------------------------------------------------

void CString::AppendString(const CString& aOther) { AppendText(aOther.Ptr(0)); }

// Measures up to the first NUL, so AppendString, which comes through here, drops whatever follows
// a NUL inside the other text.
void CString::AppendText(const char* aText) {
    if (aText) Append(aText, TextLength(aText));
}

void CString::AppendChar(int32_t aValue) {
    if (iAllocated > INT32_MAX - 2) return;
    Reserve(iAllocated + 2);
    if (iLength + 1 >= iAllocated) return;
    // A zero value is stored and counted in iLength, unlike in SetAt, where it cuts the text.
    iData[iLength++] = char(uint8_t(aValue));
    Terminate();
}

void CString::InsertChar(int32_t aPos, uint8_t aValue) {
    const char byte = char(aValue);
    InsertBytes(aPos, &byte, 1);
}

void CString::InsertText(int32_t aPos, const char* aText) { InsertBytes(aPos, aText, TextLength(aText)); }

// Uses the stored length, so embedded NULs are inserted too. Inserting a string into itself works
// through the copy made in InsertBytes.
void CString::InsertString(int32_t aPos, const CString& aOther) {
    InsertBytes(aPos, aOther.Ptr(0), aOther.iLength);
}

void CString::InsertBytes(int32_t aPos, const void* aData, int32_t aCount) {
    if (aPos < 0 || aPos > iLength || aCount <= 0 || !aData) return;
    // Both sums computed below must fit in int32_t, the one from the allocated size as well as the
    // one from the length.
    if (aCount > INT32_MAX - 1 - iAllocated || aCount > INT32_MAX - 1 - iLength) return;
    // Grow by the inserted bytes; an empty string without a buffer needs the
    // terminator's byte as well.
    const int32_t needed = iLength + aCount + 1;
    const int32_t grown = iAllocated + aCount;
    if (Owns(aData)) {
        char* copy = CopyOf(static_cast<const char*>(aData), aCount);
        if (!copy) return;
        // The copy lies outside the buffer, so this call goes one level deep and takes the direct
        // path below.
        InsertBytes(aPos, copy, aCount);
        SysFree(copy);
        return;
    }
    if (!Reserve(grown > needed ? grown : needed)) return;
    // Opens the gap from the back. The + 1 takes along the byte behind the text, which is why no
    // Terminate follows.
    std::memmove(iData + aPos + aCount, iData + aPos, size_t(iLength - aPos + 1));
    std::memcpy(iData + aPos, aData, size_t(aCount));
    iLength += aCount;
}

void CString::Format(const char* aFormat, ...) {
    // The result is built in a separate string, so arguments may point into this string's own
    // text; it is not touched until formatting is done.
    CString formatted;
    va_list args;
    va_start(args, aFormat);
    FormatIntoList(formatted, aFormat, args);
    va_end(args);
    AppendString(formatted);
}

// Out-of-range values are clipped, not refused: on "abcdef", position 4 with count 10 gives "ef",
// and a position behind the end gives an empty string.
CString* CString::Mid(int32_t aPos, int32_t aCount) const {
    if (aPos < 0) aPos = 0;
    if (aPos > iLength) aPos = iLength;
    if (aCount < 0 || aCount > iLength - aPos) aCount = iLength - aPos;
    CString* part = new CString;
    if (part) part->SetText(Ptr(0) + (iData ? aPos : 0), aCount);
    return part;
}

// ---- editing ------------------------------------------------------------------

void CString::Trim(int32_t aValue) {
    if (!iData) return;
    const int32_t first = FindFirstNot(aValue, 0);
    if (first == -1) return;  // all aValue (or empty): unchanged
    // The leading run goes first, so the search after it sees the shortened text. Trimming blanks
    // from "  ab " gives first = 2, then "ab ", whose last other byte is at 1, so it is cut to
    // length 2.
    Delete(0, first);
    Truncate(FindLastNot(aValue, -1) + 1);
}

int32_t CString::Replace(const char* aFind, const char* aWith, int32_t aFrom) {
    const int32_t findLength = TextLength(aFind);
    const int32_t withLength = TextLength(aWith);
    if (findLength == 0) return 0;  // an empty text would match everywhere, for ever
    // Private copies of texts that lie in our own buffer, which the edits move.
    char* findCopy = nullptr;
    char* withCopy = nullptr;
    // aFind is redirected to the copy within the condition, so from here on the loop reads only
    // memory that its edits leave alone.
    if (Owns(aFind) && !(aFind = findCopy = CopyOf(aFind, findLength))) return 0;
    if (Owns(aWith) && !(aWith = withCopy = CopyOf(aWith, withLength))) {
        SysFree(findCopy);
        return 0;
    }
    int32_t count = 0;
    for (int32_t p = FindBytes(aFind, findLength, aFrom); p != -1;
         p = FindBytes(aFind, findLength, p + withLength)) {
        if (withLength > findLength) {
            // Insert the surplus first: when that cannot be done the text
            // keeps the occurrence instead of losing it.
            const int32_t before = iLength;
            // Replacing "X" by "YZ" in "aXbX" inserts "Z" at 2, giving "aXZbX"; the copy below
            // then writes "Y" over the "X", giving "aYZbX".
            InsertBytes(p + findLength, aWith + findLength, withLength - findLength);
            // An unchanged length means the insert failed. Replacements already made stay and are
            // counted.
            if (iLength == before) break;
        } else if (withLength < findLength) {
            // Named with its class to bypass overrides: p is a byte position, while a derived text
            // may count in characters.
            CString::Delete(p, findLength - withLength);
        }
        // Writes the shorter of the two lengths, as the surplus is already inserted or removed.
        // For "BCD" to "x" in "aBCDe", Delete leaves "aDe" and this makes it "axe".
        std::memcpy(iData + p, aWith, size_t(withLength < findLength ? withLength : findLength));
        ++count;
    }
    SysFree(findCopy);
    SysFree(withCopy);
    return count;
}

int32_t CString::ReplaceString(const CString& aFind, const CString& aWith, int32_t aFrom) {
    return Replace(aFind.Ptr(0), aWith.Ptr(0), aFrom);
}

// ---- searching ----------------------------------------------------------------

int32_t CString::FindBytes(const char* aNeedle, int32_t aCount, int32_t aFrom) const {
    if (!iData || !aNeedle) return -1;
    if (aFrom < 0) aFrom = 0;
    for (int32_t i = aFrom; i + aCount <= iLength; ++i)
        if (std::memcmp(iData + i, aNeedle, size_t(aCount)) == 0) return i;
    return -1;
}

int32_t CString::FindChar(int32_t aValue, int32_t aFrom) const {
    if (!iData) return -1;
    for (int32_t i = aFrom < 0 ? 0 : aFrom; i < iLength; ++i)
        if (uint8_t(iData[i]) == uint8_t(aValue)) return i;
    return -1;
}

// Compares the needle's full stored length, whereas Find stops at the needle's first NUL.
int32_t CString::FindString(const CString& aNeedle, int32_t aFrom) const {
    return FindBytes(aNeedle.Ptr(0), aNeedle.iLength, aFrom);
}

int32_t CString::Find(const char* aNeedle, int32_t aFrom) const {
    return FindBytes(aNeedle, TextLength(aNeedle), aFrom);
}

int32_t CString::FindLastChar(int32_t aValue, int32_t aFrom) const {
    if (!iData || iLength == 0) return -1;
    // Only -1 stands for the last byte; any other negative start skips the loop and finds nothing.
    if (aFrom == -1 || aFrom >= iLength) aFrom = iLength - 1;
    for (int32_t i = aFrom; i >= 0; --i)
        if (uint8_t(iData[i]) == uint8_t(aValue)) return i;
    return -1;
}

int32_t CString::FindFirstNot(int32_t aValue, int32_t aFrom) const {
    if (!iData) return -1;
    for (int32_t i = aFrom < 0 ? 0 : aFrom; i < iLength; ++i)
        if (uint8_t(iData[i]) != uint8_t(aValue)) return i;
    return -1;
}

int32_t CString::FindLastNot(int32_t aValue, int32_t aFrom) const {
    if (!iData || iLength == 0) return -1;
    if (aFrom == -1 || aFrom >= iLength) aFrom = iLength - 1;
    for (int32_t i = aFrom; i >= 0; --i)
        if (uint8_t(iData[i]) != uint8_t(aValue)) return i;
    return -1;
}

// ---- case -----------------------------------------------------------------------

namespace {
// Clips a (position, count) range to the text; false when nothing is left.
bool ClipRange(int32_t aLength, int32_t& aPos, int32_t& aCount) {
    if (aPos < 0) aPos = 0;
    if (aPos >= aLength) return false;
    // A negative count means the rest of the text. With length 5, position 3 and count 10, the
    // count becomes 2.
    if (aCount < 0 || aCount > aLength - aPos) aCount = aLength - aPos;
    return aCount > 0;
}
} // namespace

void CString::Capitalize(int32_t aPos, int32_t aCount) {
    if (!iData || !ClipRange(iLength, aPos, aCount)) return;
    // The start of the range counts as a word start even in the middle of a word.
    bool wordStart = true;
    for (int32_t i = aPos; i < aPos + aCount; ++i) {
        const uint8_t byte = uint8_t(iData[i]);
        if (wordStart) {
            if (IsAsciiLetter(byte)) {
                iData[i] = char(AsciiUpper(byte));
                wordStart = false;
            }
        } else if (IsAsciiLetter(byte)) {
            iData[i] = char(AsciiLower(byte));
        } else {
            // Any byte that is no ASCII letter ends a word, so "don't" becomes "Don'T" and "3rd"
            // becomes "3Rd".
            wordStart = true;
        }
    }
}

void CString::ToUpper(int32_t aPos, int32_t aCount) {
    if (!iData || !ClipRange(iLength, aPos, aCount)) return;
    for (int32_t i = aPos; i < aPos + aCount; ++i) iData[i] = char(AsciiUpper(uint8_t(iData[i])));
}

void CString::ToLower(int32_t aPos, int32_t aCount) {
    if (!iData || !ClipRange(iLength, aPos, aCount)) return;
    for (int32_t i = aPos; i < aPos + aCount; ++i) iData[i] = char(AsciiLower(uint8_t(iData[i])));
}

// ---- comparisons and numbers ------------------------------------------------------

int32_t CString::Compare(const char* aOther) const {
    return std::strcmp(Ptr(0), aOther ? aOther : "");  // strcmp compares unsigned bytes
}

int32_t CString::ToInt() const {
    int32_t value = 0;
    ToInt(&value);
    return value;
}

int32_t CString::ToInt(int32_t* aOut) const {
    int32_t dummy = 0;
    if (!aOut) aOut = &dummy;
    *aOut = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(Ptr(0));
    // The end comes from the stored length, so parsing never relies on the terminator.
    const uint8_t* end = p + (iData ? iLength : 0);
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    if (p == end || !(*p == '+' || *p == '-' || (*p >= '0' && *p <= '9'))) return 0;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (p == end) return 0;
    int32_t base = 10;
    // The prefix is looked for after the sign, so "-0x1F" gives -31. A bare "0x" is no number.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
        if (p == end) return 0;
    }
    int32_t value = 0;
    bool digits = false;
    for (; p < end; ++p) {
        const int32_t digit = DigitValue(*p, base);
        // Text behind the digits is ignored: "12abc" gives 12.
        if (digit < 0) break;
        // Wrapping arithmetic: a value that comes out smaller has overflowed.
        const int32_t next = int32_t(uint32_t(value) * uint32_t(base) + uint32_t(digit));
        if (next < value) return 0;
        value = next;
        digits = true;
    }
    // Catches a sign or a "0x" that is followed by something other than a digit.
    if (!digits) return 0;
    *aOut = negative ? int32_t(0u - uint32_t(value)) : value;
    return 1;
}

// ---- number text ---------------------------------------------------------------------

char* UnsignedToText(uint32_t aValue, char* aOut, uint32_t aBase) {
    if (aBase < 2 || aBase > 36) {
        aOut[0] = 0;
        return aOut;
    }
    char digits[33];
    int32_t count = 0;
    // Runs at least once, so zero gives "0". Digits come out lowest first: 10 in base 2 yields 0,
    // 1, 0, 1, which the copy below reverses to "1010".
    do {
        const uint32_t digit = aValue % aBase;
        digits[count++] = char(digit < 10 ? '0' + digit : 'A' + digit - 10);
        aValue /= aBase;
    } while (aValue);
    for (int32_t i = 0; i < count; ++i) aOut[i] = digits[count - 1 - i];
    aOut[count] = 0;
    return aOut;
}
