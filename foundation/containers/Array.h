// Growable arrays: every list an object owns is one of these.
//
// CSimpleArray<T>   items, count, capacity, granularity; grows by granularity
// CArrayFix<T>      the same with a virtual Reset
// PXCPtrArray<T>    a CArrayFix<T*> that owns (deletes) what it points to
//
// Items are copied bit by bit; the arrays never run constructors or
// destructors of their items. No operation leaves: growth that runs out of
// memory returns -4 and leaves the array exactly as it was. Indexes handed to
// At, InsertAt and DeleteRange are trusted (the caller keeps them in range).
//
// The templates are thin typed views over one untyped core (Array.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/active/Base.h"

class CArrayCore : public CBase {
public:
    int32_t Count() const { return iCount; }
    int32_t Capacity() const { return iCapacity; }
    int32_t Granularity() const { return iGranularity; }

protected:
    explicit CArrayCore(int32_t aGranularity);
    ~CArrayCore() override;

    int32_t DoAppend(const void* aItem, size_t aItemSize);
    int32_t DoInsertAt(int32_t aPos, const void* aItem, size_t aItemSize);
    // Largest key first; a new item goes before every item with an equal key.
    int32_t DoInsertInOrder(const void* aItem, size_t aItemSize, size_t aKeyOffset);
    int32_t DoReserve(int32_t aCount, size_t aItemSize);
    void DoDeleteRange(int32_t aPos, int32_t aCount, size_t aItemSize);
    void DoReset();

    void* iItems;  // a block of iCapacity items; null while nothing is allocated
    int32_t iCount;
    int32_t iCapacity;
    int32_t iGranularity;

private:
    int32_t GrowIfFull(size_t aItemSize);
};

// The typed operations both arrays share.
template <class T> class CTypedArray : public CArrayCore {
public:
    int32_t Append(const T& aItem) { return DoAppend(&aItem, sizeof(T)); }
    int32_t InsertAt(int32_t aPos, const T& aItem) { return DoInsertAt(aPos, &aItem, sizeof(T)); }
    // Keeps the array ordered by the signed 32-bit key at aKeyOffset bytes
    // into T (by default the second 32-bit word), largest key first.
    int32_t InsertInOrder(const T& aItem, size_t aKeyOffset = sizeof(int32_t)) {
        return DoInsertInOrder(&aItem, sizeof(T), aKeyOffset);
    }
    int32_t Reserve(int32_t aCount) { return DoReserve(aCount, sizeof(T)); }
    void DeleteRange(int32_t aPos, int32_t aCount) { DoDeleteRange(aPos, aCount, sizeof(T)); }

    T& At(int32_t aIndex) { return Items()[aIndex]; }
    const T& At(int32_t aIndex) const { return Items()[aIndex]; }
    T& operator[](int32_t aIndex) { return Items()[aIndex]; }
    const T& operator[](int32_t aIndex) const { return Items()[aIndex]; }
    T* Items() { return static_cast<T*>(iItems); }
    const T* Items() const { return static_cast<const T*>(iItems); }
    T* begin() { return Items(); }
    T* end() { return Items() + iCount; }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + iCount; }

protected:
    explicit CTypedArray(int32_t aGranularity) : CArrayCore(aGranularity) {}
};

template <class T> class CSimpleArray : public CTypedArray<T> {
public:
    explicit CSimpleArray(int32_t aGranularity = 16) : CTypedArray<T>(aGranularity) {}
    void Reset() { this->DoReset(); }
};

template <class T> class CArrayFix : public CTypedArray<T> {
public:
    explicit CArrayFix(int32_t aGranularity = 16) : CTypedArray<T>(aGranularity) {}
    ~CArrayFix() override { CArrayFix::Reset(); }

    // Frees the block; the array stays usable. Returns 0.
    virtual int32_t Reset() { this->DoReset(); return 0; }
};

// Owns the objects its items point to (CBase-derived, deleted through their
// virtual destructor). DeleteRange only drops pointers; it deletes nothing.
template <class T> class PXCPtrArray : public CArrayFix<T*> {
public:
    explicit PXCPtrArray(int32_t aGranularity = 16) : CArrayFix<T*>(aGranularity) {}
    // The base destructor would only call its own Reset.
    ~PXCPtrArray() override { PXCPtrArray::Reset(); }

    int32_t Reset() override {
        for (int32_t i = 0; i < this->iCount; ++i) delete this->Items()[i];
        return CArrayFix<T*>::Reset();
    }
};
