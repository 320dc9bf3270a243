// Text descriptors: the one text type of the system.
//
// A Tdes holds 8-bit text (Latin-1, except 0x80 = U+20AC, 0xA7 = U+0131,
// 0xBD = U+0141, 0xBE = U+0142) or the system's two-byte text: ">>" followed
// by two bytes per character (an 8-bit character is its byte and "!", any other
// a pair of base-213 digits, low digit first). Two-byte text is still a byte
// string, so it passes unchanged through C strings, files and the formatter.
//
// Lengths handed to and from the operations are in characters unless a name
// says bytes. No operation writes beyond the capacity or reports an error:
// what does not fit is cut at a character boundary.
//
// Layout: the length and the capacity word, then at offset 8 either the inline
// storage (Tbuf<N>) or a pointer to the storage (Tptr, heap descriptors).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

class Tptr;

constexpr int32_t MaxPathLength = 260;
constexpr char PathSeparator = '\\';

// Unicode code point -> 16-bit character code (0x2100 + U below 256).
// Code points that cannot be stored (U+A000 to U+EFFF, above U+FFFF, and
// U+0080, U+00A7, U+00BD, U+00BE, whose bytes mean other characters here)
// give the code of "?" (0x213F).
uint16_t EncodeWideChar(uint32_t aCodePoint);
// 16-bit character code -> Unicode code point.
uint32_t DecodeWideChar(uint32_t aCode);
// Rewrites 8-bit bytes in place as two-byte text; returns the new byte length.
// Bytes that already start with the two-byte marker ">>" are left as they are.
int32_t WidenInPlace(uint8_t* aBytes, int32_t aLength, int32_t aCapacity);
// The same for bytes known to be 8-bit text, even when they start with ">>"
// (a decoder's own 8-bit output can).
int32_t WidenNarrowInPlace(uint8_t* aBytes, int32_t aLength, int32_t aCapacity);

class Tdes {
public:
    static constexpr uint32_t KByPointer = 0x80000000u;
    static constexpr uint32_t KWideView = 0x40000000u;
    static constexpr uint32_t KUnicode = 0x20000000u;
    static constexpr uint32_t KCapacityMask = 0x1FFFFFFFu;

    Tdes(const Tdes&) = delete;
    Tdes& operator=(const Tdes& aSrc);  // Copy

    // ---- access
    uint8_t* Ptr();
    const uint8_t* Ptr() const;
    int32_t ByteLength() const { return iLength; }
    int32_t Capacity() const { return int32_t(iCapacityAndFlags & KCapacityMask); }
    bool IsUnicode() const { return iCapacityAndFlags & KUnicode; }
    bool HasWideViewFlag() const { return iCapacityAndFlags & KWideView; }
    int32_t Length() const;     // characters
    int32_t MaxLength() const;  // capacity in characters
    void SetLength(int32_t aChars);
    int32_t IsWide() const;
    int32_t IsLatin1Only() const;
    uint32_t CharAt(int32_t aPos) const;
    void SetCharAt(int32_t aPos, uint32_t aCode);
    void FillZ();

    // ---- form
    void ToWide();
    void ToNarrow();

    // ---- copying into this text
    void CopyBytes(const void* aBytes, int32_t aCount);
    void CopyZ(const char* aText);
    void Copy(const Tdes& aSrc, int32_t aBytes);
    void Copy(const Tdes& aSrc);
    void CopyPtrZ(const Tdes& aSrc);  // Copy, then PtrZ
    // ---- copying out of this text
    Tdes& CopyMid(Tdes& aDst, int32_t aPos, int32_t aCount) const;
    Tdes& CopyFrom(Tdes& aDst, int32_t aPos) const;
    Tdes& CopyTail(Tdes& aDst, int32_t aCount) const;
    char* CopyToBuffer(char* aOut, int32_t aSize) const;
    Tdes* Alloc() const;  // heap copy with a NUL; null when out of memory

    // ---- views (the source is not changed)
    Tptr& Left(Tptr& aOut, int32_t aCount) const;
    Tptr& Right(Tptr& aOut, int32_t aCount) const;
    Tptr& Mid(Tptr& aOut, int32_t aPos) const;
    Tptr& MidLen(Tptr& aOut, int32_t aPos, int32_t aCount) const;

    // ---- termination
    const char* PtrZ();
    void ZeroTerminate();
    const char* TerminatedPtr();
    const char* CStr();

    // ---- editing
    void AppendBytes(const void* aBytes, int32_t aCount);
    void Append(const Tdes& aSrc);
    const char* AppendZ(const Tdes& aSrc);
    void AppendChar(uint32_t aCode);
    void AppendRepeated(uint32_t aCode, int32_t aCount);
    void AppendUnsigned(uint32_t aValue, uint32_t aBase);
    void AppendNum(int32_t aValue);
    void Num(int32_t aValue);
    void Insert(int32_t aPos, const Tdes& aSrc);
    void Prepend(const Tdes& aSrc);
    void InsertChar(int32_t aPos, uint32_t aCode);
    void Delete(int32_t aPos, int32_t aCount);
    void ReplaceChar(uint32_t aFrom, uint32_t aTo);
    void TrimLeft();
    void TrimRight();
    void Trim();

    // ---- searching (character positions, -1 when not found)
    int32_t Locate(uint32_t aCode) const;
    int32_t LocateReverse(uint32_t aCode) const;
    int32_t Find(const Tdes& aNeedle) const;
    int32_t FindBytes(const void* aBytes, int32_t aCount) const;
    int32_t FindCodePoints(const Tdes& aNeedle) const;

    // ---- numbers
    int32_t ParseInt(int32_t* aEnd) const;
    int32_t ToInt() const;

    // ---- formatting: %d %u %x %X %c %s %% with "+", "0", width; see Format.cpp
    // The format is one the code writes: the build refuses any other (a
    // language text is filled by FillText, TextUtil.h, never formatted).
    void Format(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatList(const char* aFormat, va_list aArgs);

    // ---- UTF-8, UTF-16, code arrays, escapes
    Tptr& CopyFromUtf8(Tptr& aOut, const char* aUtf8, int32_t aBytes = 0);
    Tptr& CopyFromUtf16(Tptr& aOut, const uint16_t* aUtf16, int32_t aUnits = 0);
    // aCodePoints holds Unicode code points; aCount entries.
    void FromCodeArray(const uint16_t* aCodePoints, int32_t aCount);
    // Writes the character codes of the text (at most aCapacity); returns the count.
    int32_t ToCodeArray(uint16_t* aOut, int32_t aCapacity) const;
    int32_t ToUtf8(char* aBuffer, int32_t aSize) const;  // aSize 0 = 3 x length
    void ConvertToUtf8();
    const char* EscapedPtrZ();

protected:
    Tdes(int32_t aLength, uint32_t aCapacityAndFlags)
        : iLength(aLength), iCapacityAndFlags(aCapacityAndFlags) {}
    ~Tdes() = default;

    int32_t iLength;             // bytes, the two-byte marker included
    uint32_t iCapacityAndFlags;  // capacity in bits 0-28, flags above

    friend class Tptr;
    friend Tdes* NewHeapDes(int32_t aCapacity);
};

// Refers to text stored elsewhere; never owns it.
class Tptr : public Tdes {
public:
    Tptr() : Tdes(0, KByPointer), iPtr(nullptr) {}
    explicit Tptr(const char* aText);
    Tptr(const void* aPtr, int32_t aLength);
    Tptr(const void* aPtr, int32_t aLength, int32_t aCapacity);
    explicit Tptr(const Tdes& aDes) : Tdes(0, KByPointer), iPtr(nullptr) { Set(aDes); }
    Tptr(const Tptr& aOther) : Tdes(aOther.iLength, aOther.iCapacityAndFlags), iPtr(aOther.iPtr) {}
    Tptr& operator=(const Tptr& aOther) {
        iLength = aOther.iLength;
        iCapacityAndFlags = aOther.iCapacityAndFlags;
        iPtr = aOther.iPtr;
        return *this;
    }
    void Set(const Tdes& aDes);
    // Designates aLength bytes at aPtr with capacity aCapacity and the given
    // flags (capacity bits are ignored in aFlags).
    void SetRaw(const void* aPtr, int32_t aLength, int32_t aCapacity, uint32_t aFlags = 0);

private:
    uint8_t* iPtr;
    friend class Tdes;
};

template <int N> class Tbuf : public Tdes {
    static_assert(N >= 4, "a Tbuf needs room for at least a marker and one character");
public:
    Tbuf() : Tdes(0, uint32_t(N)) { iBuf[0] = iBuf[1] = iBuf[2] = iBuf[3] = 0; }
    Tbuf(const Tdes& aSrc) : Tbuf() { Copy(aSrc); }
    Tbuf(const Tbuf& aSrc) : Tbuf() { Copy(aSrc); }
    explicit Tbuf(const char* aText) : Tbuf() { CopyZ(aText); }
    Tbuf& operator=(const Tdes& aSrc) { Copy(aSrc); return *this; }
    Tbuf& operator=(const Tbuf& aSrc) { Copy(aSrc); return *this; }

private:
    uint8_t iBuf[N];
};

// A heap descriptor: the descriptor and aCapacity bytes in one allocation.
// Null when out of memory; released with DeleteHeapDes.
Tdes* NewHeapDes(int32_t aCapacity);
void DeleteHeapDes(Tdes* aDes);

// ---- UTF-8, UTF-16 and escaped text
int32_t IsValidUtf8Sequence(const uint8_t* aBytes, int32_t aCount);
// Returns the sequence length (1 to 3) and sets aCode, or 0.
int32_t DecodeUtf8Char(uint32_t& aCode, const uint8_t* aBytes, int32_t aMaxLength);
// Tolerant decoder: reads one character and advances the cursor. A sequence
// cut short by a NUL yields "?" and leaves the cursor on the NUL.
uint32_t Utf8NextChar(const uint8_t*& aCursor);
int32_t EncodeUtf8Char(uint8_t* aBuffer, uint32_t aCodePoint);
char* Utf8ToTwoByteZ(char* aBuffer, int32_t aCapacity, const char* aUtf8, int32_t aBytes = 0);
// Into a static buffer shared by all callers: valid until the next call.
Tptr& Utf8ToTdes(Tptr& aOut, const char* aUtf8, int32_t aBytes = 0);
int32_t Utf8ToCodeArray(const char* aUtf8, uint16_t* aArray, int32_t aCapacity, int32_t aByteLimit = 0);
// aOut must hold 2 x strlen(aIn) + 1 bytes.
char* Latin1ToUtf8Z(char* aOut, const char* aIn);
Tptr& UnescapeTdes(Tptr& aOut, const Tdes& aIn);
const char* UnescapeZ(const char* aText);
int32_t Base41DigitValue(uint8_t aByte);

// ---- formatting
int32_t FormatToBuffer(char* aBuffer, int32_t aCapacity, const char* aFormat, va_list aArgs);
int32_t ParseIntZ(const char* aText);
