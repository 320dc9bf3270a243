// A pool of strings added at run time, each identified by a number: base +
// its index. The language handler's pool has base 14815, the first number
// after the fixed language strings.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CStringPool : public CBase {
public:
    static constexpr int32_t KDefaultBase = 14815;

    explicit CStringPool(int32_t aBase);  // 0 gives KDefaultBase
    ~CStringPool() override;

    // The identifier of the first string of exactly aLength bytes equal to
    // aText ignoring ASCII letter case, else -1. Found through a hash index,
    // so a pool of many strings is searched in constant time.
    int32_t Find(const char* aText, int32_t aLength) const;
    // With aReuse, an equal string's identifier; otherwise the string is
    // appended. -4 when memory for the pool runs out (the pool is unchanged).
    int32_t Add(const char* aText, int32_t aLength, int32_t aReuse);
    int32_t AddZ(const char* aText, int32_t aReuse);
    // The NUL-terminated string of an identifier, or null.
    const char* At(int32_t aId) const;
    int32_t Count() const { return iCount; }
    int32_t Base() const { return iBase; }
    void Clear();

private:
    int32_t iBase;
    char* iStorage = nullptr;
    int32_t iCount = 0;
    int32_t iPointerCapacity = 0;
    int32_t iUsed = 0;
    char** iPointers = nullptr;
    int32_t iStorageCapacity = 0;
    // Open-addressed hash index over the strings (their case-folded text):
    // string indexes, -1 for a free slot; a power of two, at least twice the
    // number of strings. Only the first of equal strings is in it.
    int32_t* iIndex = nullptr;
    int32_t iIndexCapacity = 0;

    int32_t Slot(const char* aText, int32_t aLength) const;
    bool GrowIndex();
};
