// UTF-8 text on the heap, addressed by character position.
//
// CUtf8String overrides the position-based operations of CString so that
// positions and counts are characters, whether it is called as itself or
// through a CString, and remembers the last character-to-byte lookup so that
// walks through the text stay cheap. Length counts characters too
// (ByteLength gives the bytes). The operations it does not replace (Append,
// InsertChar/InsertText of CString, Format, Capitalize, the comparisons,
// number parsing) count bytes; CString's Trim works through the overridden
// searches, Delete and Truncate, so in characters.
#pragma once
#include <cstdint>

#include "foundation/text/HeapString.h"

class Tdes;

class CUtf8String : public CString {
public:
    CUtf8String() = default;
    explicit CUtf8String(const char* aUtf8) : CString(aUtf8) {}

    int32_t Length() const override { return CharCount(); }
    int32_t CharCount() const;
    // The byte offset of character aChar (the end of the text is valid), or
    // -1 when the text has fewer characters or is not valid UTF-8 up to it.
    int32_t ByteOffsetOf(int32_t aChar) const;

    int32_t Truncate(int32_t aChars) override;           // -1 when too short
    void Delete(int32_t aPos, int32_t aCount) override;  // when both ends lie in the text
    void SetAt(int32_t aPos, int32_t aCodePoint) override;  // code point 0 cuts the text
    int32_t At(int32_t aPos) const override { return CharAt(aPos); }
    int32_t CharAt(int32_t aPos) const;                  // -1: none or invalid
    void AppendChar(int32_t aCodePoint) override;        // refused values are dropped
    // A new string with aCount characters from aPos (the rest for -1), empty
    // when either end lies behind the text; null when memory runs out.
    CString* Mid(int32_t aPos, int32_t aCount = -1) const override;

    int32_t FindChar(int32_t aCodePoint, int32_t aFrom = 0) const override;
    int32_t FindString(const CString& aNeedle, int32_t aFrom = 0) const override;
    int32_t Find(const char* aNeedle, int32_t aFrom = 0) const override;
    int32_t FindLastChar(int32_t aCodePoint, int32_t aFrom = -1) const override;
    int32_t FindFirstNot(int32_t aCodePoint, int32_t aFrom = 0) const override;
    int32_t FindLastNot(int32_t aCodePoint, int32_t aFrom = -1) const override;

    void ToUpper(int32_t aPos = 0, int32_t aCount = -1) override;
    void ToLower(int32_t aPos = 0, int32_t aCount = -1) override;

    // Inserts the first aCount characters of aUtf8 (all for -1) before
    // character aPos; nothing when aPos lies behind the text.
    void Insert(int32_t aPos, const char* aUtf8, int32_t aCount = -1);
    void InsertString(int32_t aPos, const CString& aText, int32_t aCount = -1);

    // Replaces every occurrence at or behind character aFrom; the count.
    int32_t Replace(const char* aFind, const char* aWith, int32_t aFrom = 0) override;
    int32_t ReplaceString(const CString& aFind, const CString& aWith, int32_t aFrom = 0) override;

private:
    void ResetCache() const;
    // Keeps the cache only when it lies at or before a change at aOffset.
    void KeepCacheBefore(int32_t aOffset);
    // Replaces aOldLength bytes at aOffset by aNew; false when memory ran out.
    bool ReplaceBytes(int32_t aOffset, int32_t aOldLength, const char* aNew, int32_t aNewLength);
    void ChangeCase(int32_t aPos, int32_t aCount, bool aUpper);

    mutable int32_t iCacheChar = 0;
    mutable int32_t iCacheOffset = 0;
    mutable int32_t iCacheLength = 0;  // the byte length the cache was made for
};

// The UTF-8 form of a code point (1 to 4 bytes); 0 for surrogates, U+FFFE,
// U+FFFF, negative values and values from 0x200000.
int32_t EncodeUtf8(int32_t aCodePoint, char* aOut);
// Reads one sequence (1 to 6 bytes) of NUL-terminated text at aOffset and
// moves aOffset behind it; -1 for a byte that starts no sequence (aOffset
// then moves by one) or a missing continuation byte.
int32_t DecodeUtf8At(const char* aData, int32_t& aOffset);
int32_t Utf8SequenceLength(uint8_t aByte);  // 0 for continuation and invalid bytes
int32_t ToUpperCodePoint(int32_t aCodePoint);
int32_t ToLowerCodePoint(int32_t aCodePoint);
// Appends text of the system's own form as UTF-8, composing a base letter
// and a following accent mark (Unicode's or the fonts' mark codes) into one
// precomposed character.
void AppendComposedUtf8(CUtf8String& aOut, const Tdes& aText);
