/*
 * Manages one heap block for a byte buffer and formats printf-style text into it. Append and
 * SetText both go through Reserve, which may replace the block, so a source inside the block is
 * held as an offset across that call. iLength counts the used bytes and iAllocated the whole
 * block; Ptr, At and SetAt are bounded by iAllocated and so reach beyond the contents.
 */
#include "foundation/text/Blob.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/text/HeapString.h"

namespace {
char gEmptyText[1] = {0};
constexpr int32_t KFirstFormatSize = 300;
constexpr int32_t KLargestFormatSize = 0x40000000;
} // namespace

CBlob::~CBlob() { SysFree(iData); }

bool CBlob::Owns(const void* aPtr) const {
    const char* p = static_cast<const char*>(aPtr);
    return iData && p >= iData && p < iData + iAllocated;
}

// A fixed buffer is allocated at its full capacity whatever aBytes asks for. Growth copies
// iAllocated bytes, not iLength, so bytes that SetAt stored behind the contents survive the move.
int32_t CBlob::Reserve(int32_t aBytes) {
    if (iFixedCapacity > 0) {
        if (iFixedCapacity < aBytes) return 0;
        if (!iData) {
            iData = static_cast<char*>(SysAllocZ(size_t(iFixedCapacity)));
            if (!iData) return 0;
            iAllocated = iFixedCapacity;
        }
        return 1;
    }
    if (iAllocated < aBytes) {
        char* block = static_cast<char*>(SysAllocZ(size_t(aBytes)));
        if (!block) return 0;
        if (iData) std::memcpy(block, iData, size_t(iAllocated));
        SysFree(iData);
        iData = block;
        iAllocated = aBytes;
    }
    return 1;
}

void CBlob::Append(const void* aData, int32_t aCount) {
    // Written as a subtraction so that iLength + aCount below cannot overflow.
    if (aCount <= 0 || !aData || aCount > INT32_MAX - iLength) return;
    // The source may lie in our own buffer, which Reserve can move.
    const bool own = Owns(aData);
    const ptrdiff_t offset = own ? static_cast<const char*>(aData) - iData : 0;
    Reserve(iLength + aCount);
    // With a fixed capacity of 8 and 6 bytes used, appending 4 ends here: nothing is copied, not
    // even the 2 bytes that would fit.
    if (iAllocated < iLength + aCount) return;
    const void* source = own ? iData + offset : aData;
    std::memmove(iData + iLength, source, size_t(aCount));
    iLength += aCount;
}

void CBlob::AppendFrom(const CBlob& aOther, int32_t aCount) {
    if (aCount == -1 || aCount > aOther.iLength) aCount = aOther.iLength;
    Append(aOther.Ptr(0), aCount);
}

int32_t CBlob::Truncate(int32_t aLength) {
    if (aLength >= 0 && aLength < iLength) iLength = aLength;
    return aLength;
}

void CBlob::Delete(int32_t aPos, int32_t aCount) {
    if (aCount <= 0 || aPos < 0 || aPos >= iLength) return;
    // With 10 bytes used, deleting 5 at position 7 is cut to 3; nothing is left to move and the
    // length becomes 7.
    if (aCount > iLength - aPos) aCount = iLength - aPos;
    std::memmove(iData + aPos, iData + aPos + aCount, size_t(iLength - aPos - aCount));
    iLength -= aCount;
}

void CBlob::SetAt(int32_t aPos, int32_t aValue) {
    if (aPos >= 0 && aPos < iAllocated) iData[aPos] = char(uint8_t(aValue));
}

const char* CBlob::Ptr(int32_t aOffset) const {
    if (!iData || aOffset < 0 || aOffset >= iAllocated) return gEmptyText;
    return iData + aOffset;
}

int32_t CBlob::At(int32_t aPos) const {
    if (aPos < 0 || aPos >= iAllocated) return 0;
    // Without the cast a byte such as 0xE9 could come back negative instead of as 233.
    return uint8_t(iData[aPos]);
}

void CBlob::SetText(const char* aText, int32_t aCount) {
    if (!aText) aText = gEmptyText;
    if (aCount < 0) aCount = int32_t(std::strlen(aText));
    if (aCount == INT32_MAX) return;
    const bool own = Owns(aText);
    const ptrdiff_t offset = own ? aText - iData : 0;
    if (!Reserve(aCount + 1)) return;
    if (own) aText = iData + offset;
    std::memmove(iData, aText, size_t(aCount));
    // The NUL is not counted in iLength, so a later Append overwrites it and adds none of its own.
    iData[aCount] = 0;
    iLength = aCount;
}

void CBlob::SetText(const CString& aText) { SetText(aText.Ptr(0), aText.ByteLength()); }

// ---- FormatInto -------------------------------------------------------------

void FormatIntoList(CBlob& aOut, const char* aFormat, va_list aArgs) {
    int32_t size = KFirstFormatSize;
    for (;;) {
        char* buffer = static_cast<char*>(SysAlloc(size_t(size)));
        if (!buffer) return;
        va_list args;
        // vsnprintf uses up its list, and a second pass needs the arguments from the start.
        va_copy(args, aArgs);
        const int written = std::vsnprintf(buffer, size_t(size), aFormat, args);
        va_end(args);
        // The count excludes the NUL: a 300-character text does not fit the first 300 bytes and is
        // formatted again with 301.
        if (written >= 0 && written < size) {
            aOut.SetText(buffer, written);
            SysFree(buffer);
            return;
        }
        SysFree(buffer);
        // An error doubles the buffer; a text that did not fit gets exactly
        // its size. A format that keeps failing gives up rather than grow
        // without end.
        if (written < 0) {
            if (size >= KLargestFormatSize) return;
            size *= 2;
        } else {
            if (written >= KLargestFormatSize) return;
            size = written + 1;
        }
    }
}

void FormatInto(CBlob& aOut, const char* aFormat, ...) {
    va_list args;
    va_start(args, aFormat);
    FormatIntoList(aOut, aFormat, args);
    va_end(args);
}
