// A growable byte buffer. Growth is exact (a new block of exactly the size
// asked for), so builders that append much reserve first. Never leaves: when
// memory runs out an append does nothing and the old contents stay.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "foundation/active/Base.h"

class CString;

class CBlob : public CBase {
public:
    CBlob() = default;
    // A buffer of exactly aFixedCapacity bytes, allocated on first need and
    // never grown.
    explicit CBlob(int32_t aFixedCapacity) : iFixedCapacity(aFixedCapacity) {}
    ~CBlob() override;

    // The length of the contents; a derived text may count characters here.
    virtual int32_t Length() const { return iLength; }
    int32_t ByteLength() const { return iLength; }
    // Copies aCount bytes behind the used ones, when room can be had.
    virtual void Append(const void* aData, int32_t aCount);
    // Append of aOther's bytes (aCount -1: all of them).
    virtual void AppendFrom(const CBlob& aOther, int32_t aCount = -1);
    virtual int32_t Truncate(int32_t aLength);  // shortens only; returns aLength
    virtual void Delete(int32_t aPos, int32_t aCount);
    virtual void SetAt(int32_t aPos, int32_t aValue);  // stores the low byte
    // The byte at aOffset, or an empty text when there is no buffer.
    virtual const char* Ptr(int32_t aOffset = 0) const;
    virtual int32_t At(int32_t aPos) const;  // 0 to 255

    // 1 when at least aBytes are allocated afterwards.
    int32_t Reserve(int32_t aBytes);
    // The first aCount bytes of aText (all of it for -1) and a NUL behind.
    void SetText(const char* aText, int32_t aCount = -1);
    void SetText(const CString& aText);

    int32_t Allocated() const { return iAllocated; }
    int32_t FixedCapacity() const { return iFixedCapacity; }

protected:
    // True when aPtr points into this object's own buffer.
    bool Owns(const void* aPtr) const;

    int32_t iFixedCapacity = 0;  // 0: grows on demand
    int32_t iAllocated = 0;
    int32_t iLength = 0;
    char* iData = nullptr;
};

// printf-style formatting into aOut (CBlob::SetText); aOut is untouched when
// memory runs out.
void FormatInto(CBlob& aOut, const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
void FormatIntoList(CBlob& aOut, const char* aFormat, va_list aArgs) __attribute__((format(printf, 2, 0)));
