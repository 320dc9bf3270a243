#include "foundation/text/HeapStringBuffer.h"

#include <cstring>

#include "foundation/active/Memory.h"

CBufferStringBase::CBufferStringBase(int32_t aFirstSize) {
    iBuffer = static_cast<char*>(SysAlloc(size_t(aFirstSize)));
    if (iBuffer) {
        iBuffer[0] = 0;
        iCapacity = aFirstSize;
    }
}

CBufferStringBase::~CBufferStringBase() { SysFree(iBuffer); }

void CBufferStringBase::Reset() { Set(nullptr); }

char* CBufferStringBase::Reserve(int32_t aBytes) {
    if (iCapacity < aBytes) {
        SysFree(iBuffer);
        iBuffer = static_cast<char*>(SysAlloc(size_t(aBytes)));
        iCapacity = iBuffer ? aBytes : 0;
    }
    if (iBuffer && iCapacity > 0) iBuffer[0] = 0;
    return iBuffer;
}

void CBufferStringBase::Adopt(char* aBuffer, int32_t aCapacity) {
    if (aBuffer == iBuffer) {
        iCapacity = aCapacity;
        return;
    }
    SysFree(iBuffer);
    iBuffer = aBuffer;
    iCapacity = aBuffer ? aCapacity : 0;
}

void CBufferStringBase::Free() {
    SysFree(iBuffer);
    iBuffer = nullptr;
    iCapacity = 0;
}

char* CBufferStringBase::Set(const char* aText) {
    return Set(aText, aText ? int32_t(std::strlen(aText)) : 0);
}

char* CBufferStringBase::Set(const char* aText, int32_t aCount) {
    if (aCount == INT32_MAX) return iBuffer;
    return Set(aText, aCount, aCount + 1);
}

// A size below the capacity reuses the buffer; otherwise the text is emptied
// and a buffer of aSize + 1 bytes (aCount + 1 for a negative size) is taken.
// A count below 1 then means the whole text. The copy never runs past the
// buffer, whatever count the caller gave.
char* CBufferStringBase::Set(const char* aText, int32_t aCount, int32_t aSize) {
    // A text inside our own buffer would be emptied or freed below: copy it.
    char* own = nullptr;
    if (aText && iBuffer && aText >= iBuffer && aText < iBuffer + iCapacity) {
        const size_t length = strnlen(aText, size_t(iBuffer + iCapacity - aText));
        own = static_cast<char*>(SysAlloc(length + 1));
        if (!own) return iBuffer;
        std::memcpy(own, aText, length);
        own[length] = 0;
        aText = own;
    }
    if (aSize >= iCapacity || !iBuffer) {
        Reserve(1);
        if (!aText) {
            SysFree(own);
            return iBuffer;
        }
        if (aCount < 1) aCount = int32_t(std::strlen(aText));
        const int32_t bytes = aSize < 0 ? aCount + 1 : aSize + 1;
        if (bytes <= 0) {  // the sizes overflowed
            SysFree(own);
            return iBuffer;
        }
        Reserve(bytes);
    }
    if (iBuffer && iCapacity > 0) {
        int32_t count = 0;
        if (aText && aCount > 0) {
            count = int32_t(strnlen(aText, size_t(aCount)));
            if (count > iCapacity - 1) count = iCapacity - 1;
            std::memmove(iBuffer, aText, size_t(count));
        }
        iBuffer[count] = 0;
    }
    SysFree(own);
    return iBuffer;
}

int32_t CBufferStringBase::Length() const { return iBuffer ? int32_t(std::strlen(iBuffer)) : 0; }
