// CBufferString<N>: a minimal owned NUL-terminated text that starts with an
// N-byte buffer and takes a bigger one of the exact size when a text needs
// it. The work is done once, in CBufferStringBase; the template only picks
// the first size.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CBufferStringInterface : public CBase {
public:
    virtual void Reset() = 0;  // empty text
    virtual char* Buffer() = 0;
    virtual int32_t Capacity() const = 0;
    virtual const char* Buffer() const = 0;
    // A buffer of at least aBytes (a new one of exactly aBytes when smaller);
    // the text becomes empty. Null when memory runs out.
    virtual char* Reserve(int32_t aBytes) = 0;
    // Frees the old buffer and owns aBuffer (a SysAlloc block).
    virtual void Adopt(char* aBuffer, int32_t aCapacity) = 0;
    virtual void Free() = 0;
    virtual char* Set(const char* aText) = 0;  // null counts as empty
    virtual char* Set(const char* aText, int32_t aCount) = 0;
    // The first aCount bytes of aText (all of it when shorter) and a NUL; see
    // HeapStringBuffer.cpp for when a new buffer of aSize + 1 bytes is taken.
    virtual char* Set(const char* aText, int32_t aCount, int32_t aSize) = 0;
    virtual int32_t Length() const = 0;
};

class CBufferStringBase : public CBufferStringInterface {
public:
    ~CBufferStringBase() override;
    void Reset() override;
    char* Buffer() override { return iBuffer; }
    int32_t Capacity() const override { return iCapacity; }
    const char* Buffer() const override { return iBuffer; }
    char* Reserve(int32_t aBytes) override;
    void Adopt(char* aBuffer, int32_t aCapacity) override;
    void Free() override;
    char* Set(const char* aText) override;
    char* Set(const char* aText, int32_t aCount) override;
    char* Set(const char* aText, int32_t aCount, int32_t aSize) override;
    int32_t Length() const override;

protected:
    explicit CBufferStringBase(int32_t aFirstSize);

private:
    char* iBuffer = nullptr;  // owned; null after Free or a failed allocation
    int32_t iCapacity = 0;
};

template <int N> class CBufferString : public CBufferStringBase {
    static_assert(N >= 1, "a buffer string needs room for its terminator");
public:
    CBufferString() : CBufferStringBase(N) {}
};
