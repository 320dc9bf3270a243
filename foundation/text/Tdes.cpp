// Descriptors: layout, character model, form conversion, copies, views and
// termination.
#include "foundation/text/Tdes.h"

#include <cstring>
#include <new>

#include "foundation/active/Memory.h"
#include "foundation/text/TextInternal.h"

using namespace text_internal;

static_assert(sizeof(Tdes) == 8, "the data of a descriptor starts at offset 8");

namespace {

const char KEmptyText[1] = {0};

// Base-213 digits are stored as bytes 35 to 249 without "%" (37) and "\" (92).
uint32_t DigitByte(uint32_t aDigit) {
    return aDigit <= 1 ? aDigit + 35 : aDigit <= 55 ? aDigit + 36 : aDigit + 37;
}

int32_t DigitValue(uint32_t aByte) {
    return aByte <= 37 ? int32_t(aByte) - 35 : aByte <= 92 ? int32_t(aByte) - 36 : int32_t(aByte) - 37;
}

constexpr uint16_t KQuestionCode = 0x2100 + '?';

int32_t Clamp(int64_t aValue, int32_t aLow, int32_t aHigh) {
    return aValue < aLow ? aLow : aValue > aHigh ? aHigh : int32_t(aValue);
}

// A byte count cut from two-byte text must end between characters; the
// marker alone (2 bytes) is the shortest two-byte text.
int32_t WholeCharacterBytes(int32_t aBytes) { return aBytes < 2 ? 0 : (aBytes & ~1); }

} // namespace

// ---- character codes --------------------------------------------------------

uint16_t EncodeWideChar(uint32_t aCodePoint) {
    if (aCodePoint < 256) {
        // These bytes stand for U+20AC, U+0131, U+0141 and U+0142 here.
        if (aCodePoint == 0x80 || aCodePoint == 0xA7 || aCodePoint == 0xBD || aCodePoint == 0xBE)
            return KQuestionCode;
        return uint16_t(0x2100 + aCodePoint);
    }
    uint32_t value;
    if (aCodePoint <= 0x9FFF)
        value = aCodePoint;
    else if (aCodePoint >= 0xF000 && aCodePoint <= 0xFFFF)
        value = aCodePoint - 0x5000;
    else
        return KQuestionCode;
    return uint16_t(DigitByte(value / 213) << 8 | DigitByte(value % 213));
}

uint32_t DecodeWideChar(uint32_t aCode) {
    const uint32_t high = (aCode >> 8) & 0xFF;
    const uint32_t low = aCode & 0xFF;
    if (high > KNarrowHigh && low != 0) {
        const int32_t value = DigitValue(high) * 213 + DigitValue(low);
        if (value < 0) return '?';  // bytes no pair ever holds
        return value < 0xA000 ? uint32_t(value) : uint32_t(value) + 0x5000;
    }
    switch (low) {
    case 0x80: return 0x20AC;
    case 0xA7: return 0x0131;
    case 0xBD: return 0x0141;
    case 0xBE: return 0x0142;
    default: return low;
    }
}

int32_t WidenInPlace(uint8_t* aBytes, int32_t aLength, int32_t aCapacity) {
    if (aBytes && aLength >= 0 && StartsWithMarker(aBytes, aLength)) return aLength;
    return WidenNarrowInPlace(aBytes, aLength, aCapacity);
}

int32_t WidenNarrowInPlace(uint8_t* aBytes, int32_t aLength, int32_t aCapacity) {
    if (!aBytes || aLength < 0) return aLength < 0 ? 0 : aLength;
    if (aCapacity < 2) return aLength;  // no room for the marker
    int32_t count = aLength;
    if (count > (aCapacity - 2) / 2) count = (aCapacity - 2) / 2;
    // From the end: character i moves to 2i + 2, which is beyond every byte
    // still to be read.
    for (int32_t i = count - 1; i >= 0; --i) {
        const uint8_t byte = aBytes[i];
        aBytes[2 + 2 * i] = byte;
        aBytes[3 + 2 * i] = KNarrowHigh;
    }
    aBytes[0] = aBytes[1] = KMarker;
    return 2 * count + 2;
}

// ---- access -------------------------------------------------------------------

uint8_t* Tdes::Ptr() {
    if (iCapacityAndFlags & KByPointer) return static_cast<Tptr*>(this)->iPtr;
    return reinterpret_cast<uint8_t*>(this) + sizeof(Tdes);
}

const uint8_t* Tdes::Ptr() const { return const_cast<Tdes*>(this)->Ptr(); }

int32_t Tdes::IsWide() const {
    if (iLength < 2) return 0;
    if (iCapacityAndFlags & KWideView) return 1;
    const uint8_t* p = Ptr();
    return p[0] == KMarker && p[1] == KMarker;
}

int32_t Tdes::Length() const { return IsWide() ? (iLength - 2) / 2 : iLength; }

int32_t Tdes::MaxLength() const { return IsWide() ? (Capacity() - 2) / 2 : Capacity(); }

void Tdes::SetLength(int32_t aChars) {
    if (aChars <= 0) {
        iLength = 0;
        iCapacityAndFlags &= ~(KWideView | KUnicode);
        return;
    }
    const bool wide = IsWide();
    int64_t bytes = wide ? 2 * int64_t(aChars) + 2 : aChars;
    if (bytes > Capacity()) bytes = wide ? (Capacity() & ~1) : Capacity();
    iLength = int32_t(bytes);
}

int32_t Tdes::IsLatin1Only() const {
    if (!IsWide()) return 1;
    const uint8_t* p = Ptr();
    const int32_t count = Length();
    for (int32_t i = 0; i < count; ++i)
        if (p[3 + 2 * i] != KNarrowHigh) return 0;
    return 1;
}

uint32_t Tdes::CharAt(int32_t aPos) const {
    if (aPos < 0 || aPos >= Length()) return 0;
    const uint8_t* p = Ptr();
    if (!IsWide()) return p[aPos];
    const uint32_t low = p[2 + 2 * aPos];
    const uint32_t high = p[3 + 2 * aPos];
    if (high == KNarrowHigh || low == 0) return low;
    return high << 8 | low;
}

void Tdes::SetCharAt(int32_t aPos, uint32_t aCode) {
    if (aPos < 0 || aPos >= Length()) return;  // only existing positions
    aCode = NormalizeCode(aCode);
    uint8_t* p = Ptr();
    if (!IsWide()) {
        p[aPos] = uint8_t(aCode);
        return;
    }
    p[2 + 2 * aPos] = uint8_t(aCode);
    p[3 + 2 * aPos] = aCode < 256 ? KNarrowHigh : uint8_t(aCode >> 8);
}

void Tdes::FillZ() {
    if (iLength > 0) std::memset(Ptr(), 0, size_t(iLength));
}

// ---- form ---------------------------------------------------------------------

void Tdes::ToWide() {
    if (!IsWide()) iLength = WidenInPlace(Ptr(), iLength, Capacity());
    iCapacityAndFlags |= KUnicode;
}

void Tdes::ToNarrow() {
    if (!IsWide()) return;
    uint8_t* p = Ptr();
    const int32_t count = Length();
    for (int32_t i = 0; i < count; ++i) p[i] = p[2 + 2 * i];
    iLength = count;
    iCapacityAndFlags &= ~KWideView;
}

// ---- copying into this text ---------------------------------------------------

void Tdes::CopyBytes(const void* aBytes, int32_t aCount) {
    const uint8_t* src = static_cast<const uint8_t*>(aBytes);
    int32_t count = (src && aCount > 0) ? aCount : 0;
    if (count > Capacity()) {
        count = Capacity();
        if (StartsWithMarker(src, aCount)) count = WholeCharacterBytes(count);
    }
    if (count > 0) std::memmove(Ptr(), src, size_t(count));
    iLength = count;
    iCapacityAndFlags &= ~(KWideView | KUnicode);
}

void Tdes::CopyZ(const char* aText) { CopyBytes(aText, aText ? int32_t(std::strlen(aText)) : 0); }

void Tdes::Copy(const Tdes& aSrc, int32_t aBytes) {
    const uint32_t srcFlags = aSrc.iCapacityAndFlags;
    const bool srcWide = aSrc.IsWide();
    const bool srcView = (srcFlags & KWideView) != 0;
    int32_t count = Clamp(aBytes, 0, aSrc.iLength);
    if (count > Capacity()) {
        count = Capacity();
        if (srcWide) count = WholeCharacterBytes(count);
    }
    if (srcView && count < 2) count = 0;  // part of another character's pair
    uint8_t* dst = Ptr();
    if (count > 0) std::memmove(dst, aSrc.Ptr(), size_t(count));
    if (srcView && count >= 2) dst[0] = dst[1] = KMarker;
    iLength = count;
    iCapacityAndFlags = (iCapacityAndFlags & ~(KWideView | KUnicode)) | (srcFlags & KUnicode);
}

void Tdes::Copy(const Tdes& aSrc) { Copy(aSrc, aSrc.iLength); }

Tdes& Tdes::operator=(const Tdes& aSrc) {
    Copy(aSrc);
    return *this;
}

void Tdes::CopyPtrZ(const Tdes& aSrc) {
    Copy(aSrc);
    PtrZ();
}

// ---- copying out of this text -------------------------------------------------

Tdes& Tdes::CopyMid(Tdes& aDst, int32_t aPos, int32_t aCount) const {
    if (!IsWide()) {
        Tptr view;
        MidLen(view, aPos, aCount);
        aDst.Copy(view);
        return aDst;
    }
    const int32_t chars = Length();
    const int32_t pos = Clamp(aPos, 0, chars);
    const uint32_t unicode = iCapacityAndFlags & KUnicode;
    int32_t count = Clamp(aCount, 0, chars - pos);
    const int32_t dstCapacity = aDst.Capacity();
    if (dstCapacity < 2) {
        aDst.iLength = 0;
        aDst.iCapacityAndFlags = (aDst.iCapacityAndFlags & ~(KWideView | KUnicode)) | unicode;
        return aDst;
    }
    if (count > (dstCapacity - 2) / 2) count = (dstCapacity - 2) / 2;
    uint8_t* dst = aDst.Ptr();
    // Pairs first, marker last: the destination may overlap this text.
    if (count > 0) std::memmove(dst + 2, Ptr() + 2 + 2 * pos, size_t(2 * count));
    dst[0] = dst[1] = KMarker;
    aDst.iLength = 2 + 2 * count;
    aDst.iCapacityAndFlags = (aDst.iCapacityAndFlags & ~(KWideView | KUnicode)) | unicode;
    return aDst;
}

Tdes& Tdes::CopyFrom(Tdes& aDst, int32_t aPos) const {
    const int32_t pos = Clamp(aPos, 0, Length());
    return CopyMid(aDst, pos, Length() - pos);
}

Tdes& Tdes::CopyTail(Tdes& aDst, int32_t aCount) const {
    const int32_t count = aCount < 0 ? 0 : aCount;
    const int32_t pos = Length() - count > 0 ? Length() - count : 0;
    return CopyMid(aDst, pos, count);
}

char* Tdes::CopyToBuffer(char* aOut, int32_t aSize) const {
    if (!aOut || aSize <= 0) return aOut;
    const bool view = (iCapacityAndFlags & KWideView) != 0;
    int32_t count = iLength < aSize - 1 ? iLength : aSize - 1;
    if (count < iLength && IsWide()) count = WholeCharacterBytes(count);
    if (view && count < 2) count = 0;
    if (count > 0) std::memmove(aOut, Ptr(), size_t(count));
    if (view && count >= 2) aOut[0] = aOut[1] = char(KMarker);
    aOut[count] = 0;
    return aOut;
}

Tdes* Tdes::Alloc() const {
    Tdes* copy = NewHeapDes(iLength + 1);
    if (!copy) return nullptr;
    copy->Copy(*this);
    copy->Ptr()[copy->iLength] = 0;
    return copy;
}

Tdes* NewHeapDes(int32_t aCapacity) {
    if (aCapacity < 0) aCapacity = 0;
    if (uint32_t(aCapacity) > Tdes::KCapacityMask) return nullptr;
    void* block = SysAlloc(sizeof(Tptr) + size_t(aCapacity));
    if (!block) return nullptr;
    uint8_t* storage = static_cast<uint8_t*>(block) + sizeof(Tptr);
    return new (block) Tptr(storage, 0, aCapacity);
}

void DeleteHeapDes(Tdes* aDes) { SysFree(aDes); }

// ---- views --------------------------------------------------------------------

Tptr& Tdes::Left(Tptr& aOut, int32_t aCount) const {
    const uint8_t* p = Ptr();
    if (IsWide() && aCount > 0) {
        const int32_t bytes = Clamp(2 * int64_t(aCount) + 2, 0, iLength);
        aOut.SetRaw(p, bytes, bytes, iCapacityAndFlags & (KWideView | KUnicode));
    } else {
        const int32_t bytes = Clamp(aCount, 0, iLength);
        aOut.SetRaw(p, bytes, bytes, iCapacityAndFlags & KUnicode);
    }
    return aOut;
}

Tptr& Tdes::Right(Tptr& aOut, int32_t aCount) const {
    const uint8_t* p = Ptr();
    const uint32_t unicode = iCapacityAndFlags & KUnicode;
    if (IsWide() && aCount > 0) {
        if (aCount >= Length()) {
            aOut.SetRaw(p, iLength, iLength, iCapacityAndFlags & (KWideView | KUnicode));
        } else {
            const int32_t bytes = 2 * aCount + 2;
            aOut.SetRaw(p + iLength - bytes, bytes, bytes, KWideView | unicode);
        }
    } else {
        const int32_t bytes = Clamp(aCount, 0, iLength);
        aOut.SetRaw(p ? p + iLength - bytes : p, bytes, bytes, unicode);
    }
    return aOut;
}

Tptr& Tdes::Mid(Tptr& aOut, int32_t aPos) const {
    const uint8_t* p = Ptr();
    const uint32_t unicode = iCapacityAndFlags & KUnicode;
    if (IsWide() && aPos > 0) {
        if (aPos >= Length()) {
            aOut.SetRaw(p + iLength, 0, 0, unicode);
        } else {
            const int32_t bytes = iLength - 2 * aPos;
            aOut.SetRaw(p + 2 * aPos, bytes, bytes, KWideView | unicode);
        }
    } else {
        const int32_t start = Clamp(aPos, 0, iLength);
        aOut.SetRaw(p ? p + start : p, iLength - start, iLength - start, unicode);
    }
    return aOut;
}

Tptr& Tdes::MidLen(Tptr& aOut, int32_t aPos, int32_t aCount) const {
    const uint8_t* p = Ptr();
    const uint32_t unicode = iCapacityAndFlags & KUnicode;
    if (IsWide()) {
        if (aPos <= 0) return Left(aOut, aCount);
        if (aPos >= Length()) {
            aOut.SetRaw(p + iLength, 0, 0, unicode);
            return aOut;
        }
        const int32_t remaining = iLength - 2 - 2 * aPos;
        const int32_t bytes = Clamp(2 * int64_t(aCount), 0, remaining) + 2;
        aOut.SetRaw(p + 2 * aPos, bytes, bytes, KWideView | unicode);
        return aOut;
    }
    const int32_t start = Clamp(aPos, 0, iLength);
    const int32_t bytes = Clamp(aCount, 0, iLength - start);
    aOut.SetRaw(p ? p + start : p, bytes, bytes, unicode);
    return aOut;
}

// ---- termination --------------------------------------------------------------

void Tdes::ZeroTerminate() {
    const int32_t capacity = Capacity();
    if (capacity <= 0) return;
    if (iLength >= capacity) {
        const bool wide = IsWide();
        iLength = capacity - 1;
        if (wide) iLength = WholeCharacterBytes(iLength);
        if (iLength < 2) iCapacityAndFlags &= ~KWideView;
    }
    Ptr()[iLength] = 0;
}

const char* Tdes::PtrZ() {
    if (iLength == 0) return KEmptyText;
    uint8_t* p = Ptr();
    if (iLength < Capacity() && p[iLength] == 0) return reinterpret_cast<const char*>(p);
    ZeroTerminate();
    return reinterpret_cast<const char*>(p);
}

const char* Tdes::TerminatedPtr() {
    const int32_t capacity = Capacity();
    uint8_t* p = Ptr();
    if (capacity <= 0 || !p) return KEmptyText;  // no byte to hold the NUL
    if (iLength < capacity) {
        if (p[iLength] != 0) p[iLength] = 0;
    } else {
        p[capacity - 1] = 0;
    }
    return reinterpret_cast<const char*>(p);
}

const char* Tdes::CStr() {
    if (iLength == 0) return KEmptyText;
    return TerminatedPtr();
}

// ---- Tptr ---------------------------------------------------------------------

Tptr::Tptr(const char* aText) : Tdes(0, KByPointer), iPtr(nullptr) {
    if (!aText) return;
    const int32_t length = int32_t(std::strlen(aText));
    SetRaw(aText, length, length + 1);
}

Tptr::Tptr(const void* aPtr, int32_t aLength) : Tdes(0, KByPointer), iPtr(nullptr) {
    SetRaw(aPtr, aLength, aLength);
}

Tptr::Tptr(const void* aPtr, int32_t aLength, int32_t aCapacity) : Tdes(0, KByPointer), iPtr(nullptr) {
    SetRaw(aPtr, aLength, aCapacity);
}

void Tptr::Set(const Tdes& aDes) {
    iPtr = const_cast<uint8_t*>(aDes.Ptr());
    iLength = aDes.iLength;
    iCapacityAndFlags = uint32_t(aDes.Capacity()) | (aDes.iCapacityAndFlags & KWideView) | KByPointer;
}

void Tptr::SetRaw(const void* aPtr, int32_t aLength, int32_t aCapacity, uint32_t aFlags) {
    if (aCapacity < 0) aCapacity = 0;
    iPtr = static_cast<uint8_t*>(const_cast<void*>(aPtr));
    iLength = Clamp(aLength, 0, aCapacity);
    iCapacityAndFlags = (uint32_t(aCapacity) & KCapacityMask) | (aFlags & ~KCapacityMask) | KByPointer;
}
