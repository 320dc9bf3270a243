#include "foundation/text/StringPool.h"

#include <cstring>

#include "foundation/active/Memory.h"

namespace {

constexpr int32_t KFirstPointerCapacity = 5;
constexpr int32_t KFirstStorageCapacity = 32;

constexpr int32_t KFirstIndexCapacity = 16;

char AsciiUpper(char aC) { return aC >= 'a' && aC <= 'z' ? char(aC - 32) : aC; }

uint32_t FoldedHash(const char* aText, int32_t aLength) {
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < aLength; ++i) h = (h ^ uint8_t(AsciiUpper(aText[i]))) * 16777619u;
    return h;
}

bool EqualFolded(const char* aStored, const char* aText, int32_t aLength) {
    if (int32_t(std::strlen(aStored)) != aLength) return false;
    for (int32_t k = 0; k < aLength; ++k) {
        if (AsciiUpper(aStored[k]) != AsciiUpper(aText[k])) return false;
    }
    return true;
}

} // namespace

CStringPool::CStringPool(int32_t aBase) : iBase(aBase == 0 ? KDefaultBase : aBase) {}

CStringPool::~CStringPool() { Clear(); }

void CStringPool::Clear() {
    SysFree(iStorage);
    SysFree(iPointers);
    SysFree(iIndex);
    iStorage = nullptr;
    iPointers = nullptr;
    iIndex = nullptr;
    iCount = iPointerCapacity = iUsed = iStorageCapacity = iIndexCapacity = 0;
}

// The slot of the index that holds a string equal to the text, or the free
// slot where it would go.
int32_t CStringPool::Slot(const char* aText, int32_t aLength) const {
    const int32_t mask = iIndexCapacity - 1;
    for (int32_t slot = int32_t(FoldedHash(aText, aLength) & uint32_t(mask));; slot = (slot + 1) & mask) {
        const int32_t i = iIndex[slot];
        if (i < 0 || EqualFolded(iPointers[i], aText, aLength)) return slot;
    }
}

// Makes room in the index for one more string; false when memory runs out
// (the index is then as it was).
bool CStringPool::GrowIndex() {
    if (2 * (int64_t(iCount) + 1) <= iIndexCapacity) return true;
    const int64_t capacity = iIndexCapacity ? 2 * int64_t(iIndexCapacity) : KFirstIndexCapacity;
    if (capacity > 0x40000000) return false;
    auto* index = static_cast<int32_t*>(SysAlloc(size_t(capacity) * sizeof(int32_t)));
    if (!index) return false;
    std::memset(index, 0xFF, size_t(capacity) * sizeof(int32_t));
    SysFree(iIndex);
    iIndex = index;
    iIndexCapacity = int32_t(capacity);
    for (int32_t i = 0; i < iCount; ++i) {
        const int32_t slot = Slot(iPointers[i], int32_t(std::strlen(iPointers[i])));
        if (iIndex[slot] < 0) iIndex[slot] = i;  // the first of equal strings
    }
    return true;
}

int32_t CStringPool::Find(const char* aText, int32_t aLength) const {
    // A stored string ends at its first NUL: a text with one inside is none of them.
    if (!iIndex || aLength < 0 || (aLength > 0 && std::memchr(aText, 0, size_t(aLength)))) return -1;
    const int32_t i = iIndex[Slot(aText, aLength)];
    return i < 0 ? -1 : iBase + i;
}

int32_t CStringPool::Add(const char* aText, int32_t aLength, int32_t aReuse) {
    if (aLength < 0) aLength = 0;
    if (aReuse) {
        int32_t id = Find(aText, aLength);
        if (id >= 0) return id;
    }
    if (!GrowIndex()) return KErrNoMemory;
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
    const int32_t slot = Slot(s, int32_t(std::strlen(s)));
    if (iIndex[slot] < 0) iIndex[slot] = iCount;
    return iBase + iCount++;
}

int32_t CStringPool::AddZ(const char* aText, int32_t aReuse) {
    return Add(aText, aText ? int32_t(std::strlen(aText)) : 0, aReuse);
}

const char* CStringPool::At(int32_t aId) const {
    int32_t i = aId - iBase;
    return i >= 0 && i < iCount ? iPointers[i] : nullptr;
}
