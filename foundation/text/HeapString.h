// CString: a NUL-terminated 8-bit string on the heap, with searching,
// editing, case changes, comparisons, printf-style formatting and number
// parsing. Positions and lengths are bytes; the position-based operations
// are virtual so that a text of multi-byte characters (CUtf8String) answers
// in characters also to a caller that holds it as a CString. Once a buffer
// exists the byte
// behind the text is always NUL; a string without a buffer is the empty text.
// Never leaves: when memory runs out, appends and inserts do nothing.
#pragma once
#include <cstdint>

#include "foundation/text/Blob.h"

class CString : public CBlob {
public:
    CString() = default;
    explicit CString(const char* aText, int32_t aCount = -1) { SetText(aText, aCount); }
    CString(const CString& aOther, int32_t aCount = -1) : CBlob() {
        SetText(aOther.Ptr(0), aCount < 0 || aCount > aOther.iLength ? aOther.iLength : aCount);
    }
    CString& operator=(const CString& aOther) {
        if (this != &aOther) SetText(aOther);
        return *this;
    }

    // ---- the buffer operations, keeping the terminator
    void Append(const void* aData, int32_t aCount) override;
    int32_t Truncate(int32_t aLength) override;
    void Delete(int32_t aPos, int32_t aCount) override;
    void SetAt(int32_t aPos, int32_t aValue) override;  // the low byte; 0 cuts the text there

    // ---- appending and inserting
    void AppendString(const CString& aOther);  // up to its first NUL
    void AppendText(const char* aText);
    virtual void AppendChar(int32_t aValue);  // the low byte
    void InsertChar(int32_t aPos, uint8_t aValue);
    void InsertText(int32_t aPos, const char* aText);
    void InsertString(int32_t aPos, const CString& aOther);
    void InsertBytes(int32_t aPos, const void* aData, int32_t aCount);
    // printf-style; appends the result.
    void Format(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    // A new string of aCount bytes from aPos (the rest for -1); null when
    // memory runs out. The caller deletes it.
    virtual CString* Mid(int32_t aPos, int32_t aCount = -1) const;

    // ---- editing
    // Removes the leading and trailing runs of aValue; a text made only of
    // aValue stays as it is. Works through the virtual searches, Delete and
    // Truncate, so in the positions of the text's own kind.
    void Trim(int32_t aValue);
    // Replaces every aFind at or behind aFrom; returns the count.
    virtual int32_t Replace(const char* aFind, const char* aWith, int32_t aFrom = 0);
    virtual int32_t ReplaceString(const CString& aFind, const CString& aWith, int32_t aFrom = 0);

    // ---- searching: byte positions, -1 when none
    // (the values compared are the low bytes of aValue)
    virtual int32_t FindChar(int32_t aValue, int32_t aFrom = 0) const;
    virtual int32_t FindString(const CString& aNeedle, int32_t aFrom = 0) const;
    virtual int32_t Find(const char* aNeedle, int32_t aFrom = 0) const;
    virtual int32_t FindLastChar(int32_t aValue, int32_t aFrom = -1) const;  // -1: from the last byte
    virtual int32_t FindFirstNot(int32_t aValue, int32_t aFrom = 0) const;
    virtual int32_t FindLastNot(int32_t aValue, int32_t aFrom = -1) const;

    // ---- ASCII case over aCount bytes from aPos (-1: to the end)
    void Capitalize(int32_t aPos = 0, int32_t aCount = -1);  // title case
    virtual void ToUpper(int32_t aPos = 0, int32_t aCount = -1);
    virtual void ToLower(int32_t aPos = 0, int32_t aCount = -1);

    // ---- comparisons: unsigned bytes, as strcmp
    bool operator>(const CString& aOther) const { return Compare(aOther.Ptr()) > 0; }
    bool operator>(const char* aOther) const { return Compare(aOther) > 0; }
    bool operator<(const CString& aOther) const { return Compare(aOther.Ptr()) < 0; }
    bool operator<(const char* aOther) const { return Compare(aOther) < 0; }
    bool operator<=(const CString& aOther) const { return Compare(aOther.Ptr()) <= 0; }
    bool operator<=(const char* aOther) const { return Compare(aOther) <= 0; }
    bool operator>=(const CString& aOther) const { return Compare(aOther.Ptr()) >= 0; }
    bool operator>=(const char* aOther) const { return Compare(aOther) >= 0; }
    bool operator==(const CString& aOther) const { return Compare(aOther.Ptr()) == 0; }
    bool operator==(const char* aOther) const { return Compare(aOther) == 0; }
    bool operator!=(const CString& aOther) const { return Compare(aOther.Ptr()) != 0; }
    bool operator!=(const char* aOther) const { return Compare(aOther) != 0; }

    // ---- numbers: optional blanks, sign, "0x" for hexadecimal
    int32_t ToInt() const;               // 0 when the text holds no number
    int32_t ToInt(int32_t* aOut) const;  // 1 and the value, or 0 with *aOut = 0

private:
    int32_t Compare(const char* aOther) const;
    int32_t FindBytes(const char* aNeedle, int32_t aCount, int32_t aFrom) const;
    void Terminate();
};

// The digits of aValue in aBase (2 to 36; 0-9 then A-Z), most significant
// first, and a NUL; returns aOut. 33 bytes cover base 2.
char* UnsignedToText(uint32_t aValue, char* aOut, uint32_t aBase);
