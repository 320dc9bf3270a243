#include "foundation/text/StringPool.h"

#include <cstring>

#include "foundation/active/Memory.h"

namespace {

constexpr int32_t KFirstPointerCapacity = 5;
constexpr int32_t KFirstStorageCapacity = 32;

char AsciiUpper(char aC) { return aC >= 'a' && aC <= 'z' ? char(aC - 32) : aC; }

} // namespace

CStringPool::CStringPool(int32_t aBase) : iBase(aBase == 0 ? KDefaultBase : aBase) {}

CStringPool::~CStringPool() { Clear(); }

void CStringPool::Clear() {
    SysFree(iStorage);
    SysFree(iPointers);
    iStorage = nullptr;
    iPointers = nullptr;
    iCount = iPointerCapacity = iUsed = iStorageCapacity = 0;
}

int32_t CStringPool::Find(const char* aText, int32_t aLength) const {
    for (int32_t i = 0; i < iCount; ++i) {
        const char* s = iPointers[i];
        if (int32_t(std::strlen(s)) != aLength) continue;
        int32_t k = 0;
        while (k < aLength && AsciiUpper(s[k]) == AsciiUpper(aText[k])) ++k;
        if (k == aLength) return iBase + i;
    }
    return -1;
}

int32_t CStringPool::Add(const char* aText, int32_t aLength, int32_t aReuse) {
    if (aLength < 0) aLength = 0;
    if (aReuse) {
        int32_t id = Find(aText, aLength);
        if (id >= 0) return id;
    }
    if (iCount == iPointerCapacity) {
        int32_t capacity = iPointerCapacity ? iPointerCapacity * 2 : KFirstPointerCapacity;
        void* p = SysRealloc(iPointers, size_t(capacity) * sizeof(char*));
        if (!p) return KErrNoMemory;
        iPointers = static_cast<char**>(p);
        iPointerCapacity = capacity;
    }
    int64_t need = int64_t(iUsed) + aLength + 1;
    if (need > iStorageCapacity) {
        int64_t capacity = iStorageCapacity;
        if (capacity == 0) capacity = KFirstStorageCapacity;
        if (need > capacity) {
            capacity = 2 * capacity >= need ? 2 * capacity : 4 * capacity + 2 * int64_t(aLength);
        }
        if (capacity > 0x7FFFFFFF) return KErrNoMemory;
        char* block = static_cast<char*>(SysAllocZ(size_t(capacity)));
        if (!block) return KErrNoMemory;
        if (iStorage) {
            std::memcpy(block, iStorage, size_t(iUsed));
            // The strings moved with the block.
            for (int32_t i = 0; i < iCount; ++i) iPointers[i] = block + (iPointers[i] - iStorage);
            SysFree(iStorage);
        }
        iStorage = block;
        iStorageCapacity = int32_t(capacity);
    }
    char* s = iStorage + iUsed;
    if (aLength > 0) std::memcpy(s, aText, size_t(aLength));
    s[aLength] = 0;
    iUsed += aLength + 1;
    iPointers[iCount] = s;
    return iBase + iCount++;
}

int32_t CStringPool::AddZ(const char* aText, int32_t aReuse) {
    return Add(aText, aText ? int32_t(std::strlen(aText)) : 0, aReuse);
}

const char* CStringPool::At(int32_t aId) const {
    int32_t i = aId - iBase;
    return i >= 0 && i < iCount ? iPointers[i] : nullptr;
}
