#include "foundation/text/Utf8String.h"

#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/UnicodeTables.h"

namespace {

bool IsContinuation(uint8_t aByte) { return (aByte & 0xC0) == 0x80; }

int32_t TextLength(const char* aText) { return aText ? int32_t(std::strlen(aText)) : 0; }

// The bytes of the first aCount characters of aUtf8 (all for -1).
int32_t BytesOfChars(const char* aUtf8, int32_t aCount) {
    int32_t total = TextLength(aUtf8);
    if (aCount < 0) return total;
    int32_t off = 0;
    for (int32_t i = 0; i < aCount && off < total; ++i) {
        int32_t n = Utf8SequenceLength(uint8_t(aUtf8[off]));
        if (n == 0) n = 1;  // a stray byte counts as one character
        off = off + n > total ? total : off + n;
    }
    return off;
}

} // namespace

// ---------------------------------------------------------------- free functions

int32_t EncodeUtf8(int32_t aCodePoint, char* aOut) {
    uint32_t c = uint32_t(aCodePoint);
    if (aCodePoint < 0) return 0;
    if (c < 0x80) {
        aOut[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        aOut[0] = char(0xC0 | (c >> 6));
        aOut[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) return 0;
        aOut[0] = char(0xE0 | (c >> 12));
        aOut[1] = char(0x80 | ((c >> 6) & 0x3F));
        aOut[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x200000) {
        aOut[0] = char(0xF0 | (c >> 18));
        aOut[1] = char(0x80 | ((c >> 12) & 0x3F));
        aOut[2] = char(0x80 | ((c >> 6) & 0x3F));
        aOut[3] = char(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

int32_t Utf8SequenceLength(uint8_t aByte) {
    if (aByte < 0x80) return 1;
    if ((aByte & 0xE0) == 0xC0) return 2;
    if ((aByte & 0xF0) == 0xE0) return 3;
    if ((aByte & 0xF8) == 0xF0) return 4;
    if ((aByte & 0xFC) == 0xF8) return 5;
    if ((aByte & 0xFE) == 0xFC) return 6;
    return 0;
}

int32_t DecodeUtf8At(const char* aData, int32_t& aOffset) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(aData) + aOffset;
    int32_t n = Utf8SequenceLength(p[0]);
    if (n == 0) {
        ++aOffset;
        return -1;
    }
    if (n == 1) {
        ++aOffset;
        return p[0];
    }
    uint32_t c = p[0] & (0x7Fu >> n);
    for (int32_t i = 1; i < n; ++i) {
        // The terminator is no continuation byte, so nothing behind it is read.
        if (!IsContinuation(p[i])) {
            aOffset += i;
            return -1;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    aOffset += n;
    return int32_t(c & 0x7FFFFFFF);
}

int32_t ToLowerCodePoint(int32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0x410 && c <= 0x42F)) return c + 32;
    if (c < 128 || c > 399) return c;
    if (c == 138 || c == 140 || c == 142) return c + 16;  // Windows-1252 S, OE, Z with caron
    if (c == 159 || c == 376) return 255;
    if (c >= 192 && c <= 222 && c != 215) return c + 32;
    if (c >= 256 && c <= 311) return c % 2 == 0 ? c + 1 : c;
    if (c >= 313 && c <= 328) return c % 2 == 1 ? c + 1 : c;
    if (c >= 330 && c <= 375) return c % 2 == 0 ? c + 1 : c;
    if (c == 377 || c == 379 || c == 381 || c == 391) return c + 1;
    return c;
}

int32_t ToUpperCodePoint(int32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0x430 && c <= 0x44F)) return c - 32;
    if (c < 128 || c > 399) return c;
    if (c == 154 || c == 156 || c == 158) return c - 16;
    if (c == 255) return 159;
    if (c >= 224 && c <= 254 && c != 247) return c - 32;
    if (c >= 256 && c <= 311) return c % 2 == 1 ? c - 1 : c;
    if (c >= 313 && c <= 328) return c % 2 == 0 ? c - 1 : c;
    if (c >= 330 && c <= 375) return c % 2 == 1 ? c - 1 : c;
    if (c == 378 || c == 380 || c == 382 || c == 392) return c - 1;
    return c;
}

// ---------------------------------------------------------------- positions

int32_t CUtf8String::CharCount() const {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(Ptr(0));
    int32_t count = 0;
    for (int32_t i = 0; i < iLength; ++i)
        if (!IsContinuation(p[i])) ++count;
    return count;
}

void CUtf8String::ResetCache() const {
    iCacheChar = 0;
    iCacheOffset = 0;
    iCacheLength = iLength;
}

void CUtf8String::KeepCacheBefore(int32_t aOffset) {
    if (iCacheOffset > aOffset) {
        ResetCache();
    } else {
        iCacheLength = iLength;
    }
}

int32_t CUtf8String::ByteOffsetOf(int32_t aChar) const {
    if (aChar < 0) return -1;
    if (aChar == 0) return 0;
    // An edit through CString's byte operations leaves a stale cache behind.
    if (iCacheLength != iLength || iCacheOffset > iLength) ResetCache();
    if (aChar == iCacheChar) return iCacheOffset;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(Ptr(0));
    int32_t ch, off;
    if (aChar > iCacheChar || aChar < iCacheChar / 2) {
        ch = aChar > iCacheChar ? iCacheChar : 0;
        off = aChar > iCacheChar ? iCacheOffset : 0;
        while (ch < aChar) {
            if (off >= iLength) return -1;
            int32_t n = Utf8SequenceLength(p[off]);
            if (n == 0) return -1;
            off += n;
            if (off > iLength) return -1;
            ++ch;
        }
    } else {
        ch = iCacheChar;
        off = iCacheOffset;
        while (ch > aChar) {
            if (off == 0) return -1;
            --off;
            while (off > 0 && IsContinuation(p[off])) --off;
            --ch;
        }
    }
    iCacheChar = aChar;
    iCacheOffset = off;
    iCacheLength = iLength;
    return off;
}

// ---------------------------------------------------------------- editing

bool CUtf8String::ReplaceBytes(int32_t aOffset, int32_t aOldLength, const char* aNew, int32_t aNewLength) {
    if (aNewLength > aOldLength) {
        // Insert the surplus first: when that fails the old character stays.
        int32_t before = iLength;
        CString::InsertBytes(aOffset + aOldLength, aNew + aOldLength, aNewLength - aOldLength);
        if (iLength == before) return false;
        std::memcpy(iData + aOffset, aNew, size_t(aOldLength));
    } else {
        if (aNewLength > 0) std::memcpy(iData + aOffset, aNew, size_t(aNewLength));
        CString::Delete(aOffset + aNewLength, aOldLength - aNewLength);
    }
    return true;
}

int32_t CUtf8String::Truncate(int32_t aChars) {
    int32_t off = ByteOffsetOf(aChars);
    if (off < 0) return -1;
    CString::Truncate(off);
    KeepCacheBefore(off);
    return aChars;
}

void CUtf8String::Delete(int32_t aPos, int32_t aCount) {
    if (aCount <= 0) return;
    int32_t end = ByteOffsetOf(aPos + aCount);
    if (end < 0) return;
    int32_t start = ByteOffsetOf(aPos);
    if (start < 0) return;
    CString::Delete(start, end - start);
    if (aPos == 0) ResetCache();
    else KeepCacheBefore(start);
}

void CUtf8String::SetAt(int32_t aPos, int32_t aCodePoint) {
    int32_t off = ByteOffsetOf(aPos);
    if (off < 0 || off >= iLength) return;
    if (aCodePoint == 0) {
        CString::Truncate(off);
        KeepCacheBefore(off);
        return;
    }
    char bytes[4];
    int32_t n = EncodeUtf8(aCodePoint, bytes);
    if (n == 0) return;  // not encodable: the character stays
    int32_t old = Utf8SequenceLength(uint8_t(iData[off]));
    if (old == 0) old = 1;
    if (old > iLength - off) old = iLength - off;
    if (ReplaceBytes(off, old, bytes, n)) KeepCacheBefore(off);
}

int32_t CUtf8String::CharAt(int32_t aPos) const {
    int32_t off = ByteOffsetOf(aPos);
    if (off < 0 || off >= iLength) return -1;
    return DecodeUtf8At(Ptr(0), off);
}

void CUtf8String::AppendChar(int32_t aCodePoint) {
    char bytes[4];
    int32_t n = EncodeUtf8(aCodePoint, bytes);
    if (n > 0) CString::Append(bytes, n);
}

CString* CUtf8String::Mid(int32_t aPos, int32_t aCount) const {
    CString* part = new CString;
    if (!part) return nullptr;
    int32_t start = ByteOffsetOf(aPos);
    if (start < 0) return part;
    int32_t end = iLength;
    if (aCount >= 0) {
        end = ByteOffsetOf(aPos + aCount);
        if (end < 0) return part;
    }
    part->SetText(Ptr(0) + start, end - start);
    return part;
}

void CUtf8String::Insert(int32_t aPos, const char* aUtf8, int32_t aCount) {
    int32_t off = ByteOffsetOf(aPos);
    if (off < 0 || !aUtf8) return;
    int32_t bytes = BytesOfChars(aUtf8, aCount);
    CString::InsertBytes(off, aUtf8, bytes);  // copes with text from our own buffer
    KeepCacheBefore(off);
}

void CUtf8String::InsertString(int32_t aPos, const CString& aText, int32_t aCount) {
    Insert(aPos, aText.Ptr(0), aCount);
}

void CUtf8String::ChangeCase(int32_t aPos, int32_t aCount, bool aUpper) {
    int32_t off = ByteOffsetOf(aPos);
    if (off < 0) return;
    for (int32_t left = aCount; off < iLength && left != 0; --left) {
        uint8_t b = uint8_t(iData[off]);
        if (b < 0x80) {
            if (aUpper && b >= 'a' && b <= 'z') iData[off] = char(b - 32);
            if (!aUpper && b >= 'A' && b <= 'Z') iData[off] = char(b + 32);
            ++off;
            continue;
        }
        int32_t next = off;
        int32_t c = DecodeUtf8At(iData, next);
        int32_t m = c < 0 ? c : (aUpper ? ToUpperCodePoint(c) : ToLowerCodePoint(c));
        if (m == c) {
            off = next;
            continue;
        }
        char bytes[4];
        int32_t n = EncodeUtf8(m, bytes);
        if (n == 0 || !ReplaceBytes(off, next - off, bytes, n)) {
            off = next;
            continue;
        }
        KeepCacheBefore(off);
        off += n;
    }
}

void CUtf8String::ToUpper(int32_t aPos, int32_t aCount) { ChangeCase(aPos, aCount, true); }
void CUtf8String::ToLower(int32_t aPos, int32_t aCount) { ChangeCase(aPos, aCount, false); }

int32_t CUtf8String::Replace(const char* aFind, const char* aWith, int32_t aFrom) {
    int32_t findLength = TextLength(aFind);
    int32_t withLength = TextLength(aWith);
    int32_t from = ByteOffsetOf(aFrom < 0 ? 0 : aFrom);
    if (findLength == 0 || from < 0) return 0;
    // Private copies of texts from our own buffer, which the edits move.
    char* findCopy = nullptr;
    char* withCopy = nullptr;
    if (Owns(aFind)) {
        if (!(findCopy = static_cast<char*>(SysAlloc(size_t(findLength) + 1)))) return 0;
        std::memcpy(findCopy, aFind, size_t(findLength) + 1);
        aFind = findCopy;
    }
    if (Owns(aWith)) {
        if (!(withCopy = static_cast<char*>(SysAlloc(size_t(withLength) + 1)))) {
            SysFree(findCopy);
            return 0;
        }
        std::memcpy(withCopy, aWith, size_t(withLength) + 1);
        aWith = withCopy;
    }
    int32_t count = 0;
    for (int32_t p = from; p + findLength <= iLength;) {
        const char* hit = std::strstr(iData + p, aFind);
        if (!hit) break;
        p = int32_t(hit - iData);
        if (!ReplaceBytes(p, findLength, aWith, withLength)) break;
        ResetCache();
        ++count;
        p += withLength;
    }
    SysFree(findCopy);
    SysFree(withCopy);
    return count;
}

int32_t CUtf8String::ReplaceString(const CString& aFind, const CString& aWith, int32_t aFrom) {
    return Replace(aFind.Ptr(0), aWith.Ptr(0), aFrom);
}

// ---------------------------------------------------------------- searching

int32_t CUtf8String::FindChar(int32_t aCodePoint, int32_t aFrom) const {
    int32_t off = ByteOffsetOf(aFrom < 0 ? 0 : aFrom);
    if (off < 0) return -1;
    const char* p = Ptr(0);
    for (int32_t index = aFrom < 0 ? 0 : aFrom; off < iLength; ++index)
        if (DecodeUtf8At(p, off) == aCodePoint) return index;
    return -1;
}

int32_t CUtf8String::FindFirstNot(int32_t aCodePoint, int32_t aFrom) const {
    int32_t off = ByteOffsetOf(aFrom < 0 ? 0 : aFrom);
    if (off < 0) return -1;
    const char* p = Ptr(0);
    for (int32_t index = aFrom < 0 ? 0 : aFrom; off < iLength; ++index)
        if (DecodeUtf8At(p, off) != aCodePoint) return index;
    return -1;
}

int32_t CUtf8String::Find(const char* aNeedle, int32_t aFrom) const {
    if (!aNeedle || !iData) return -1;
    int32_t off = ByteOffsetOf(aFrom < 0 ? 0 : aFrom);
    if (off < 0) return -1;
    const char* hit = std::strstr(iData + off, aNeedle);
    if (!hit) return -1;
    // The characters in front of the hit.
    int32_t index = 0;
    for (const char* q = iData; q < hit; ++q)
        if (!IsContinuation(uint8_t(*q))) ++index;
    return index;
}

int32_t CUtf8String::FindString(const CString& aNeedle, int32_t aFrom) const { return Find(aNeedle.Ptr(0), aFrom); }

namespace {

// Steps back from the character at aOffset (index aIndex) until aMatch holds.
template <class F>
int32_t FindBackwards(const char* aData, int32_t aOffset, int32_t aIndex, F aMatch) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(aData);
    for (;;) {
        int32_t next = aOffset;
        if (aMatch(DecodeUtf8At(aData, next))) return aIndex;
        if (aIndex == 0 || aOffset == 0) return -1;
        --aOffset;
        while (aOffset > 0 && IsContinuation(p[aOffset])) --aOffset;
        --aIndex;
    }
}

} // namespace

int32_t CUtf8String::FindLastChar(int32_t aCodePoint, int32_t aFrom) const {
    int32_t count = CharCount();
    if (count == 0) return -1;
    if (aFrom < 0 || aFrom >= count) aFrom = count - 1;
    int32_t off = ByteOffsetOf(aFrom);
    if (off < 0 || off >= iLength) return -1;
    return FindBackwards(Ptr(0), off, aFrom, [aCodePoint](int32_t c) { return c == aCodePoint; });
}

int32_t CUtf8String::FindLastNot(int32_t aCodePoint, int32_t aFrom) const {
    int32_t count = CharCount();
    if (count == 0) return -1;
    if (aFrom < 0 || aFrom >= count) aFrom = count - 1;
    int32_t off = ByteOffsetOf(aFrom);
    if (off < 0 || off >= iLength) return -1;
    return FindBackwards(Ptr(0), off, aFrom, [aCodePoint](int32_t c) { return c != aCodePoint; });
}

// ---------------------------------------------------------------- composing conversion

namespace {

constexpr int32_t KNoChar = -1;

int32_t Composed(int32_t aFirst, int32_t aSecond) {
    using unicode_tables::KCompositions;
    int32_t lo = 0, hi = unicode_tables::KCompositionCount;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        const auto& e = KCompositions[mid];
        if (e.iFirst < aFirst || (e.iFirst == aFirst && e.iSecond < aSecond)) lo = mid + 1;
        else hi = mid;
    }
    if (lo < unicode_tables::KCompositionCount && KCompositions[lo].iFirst == aFirst &&
        KCompositions[lo].iSecond == aSecond)
        return KCompositions[lo].iComposed;
    return KNoChar;
}

// The fonts' codes and arrows as the characters services expect.
int32_t Adjusted(int32_t aChar) {
    switch (aChar) {
    case 0x2192: case 0x21A0: case 0x21AA: case 0x21C9: case 0x21D2: return 187;  // arrows: »
    case 190: return 0x142;
    case 128: return 0x20AC;
    case 167: return 0x131;
    case 183: return 0x13F;
    case 184: return 0x140;
    case 189: return 0x141;
    default: return aChar;
    }
}

bool IsMarkCode(int32_t aChar) { return aChar >= 171 && aChar <= 175; }

} // namespace

void AppendComposedUtf8(CUtf8String& aOut, const Tdes& aText) {
    bool wide = aText.IsWide();
    int32_t n = aText.Length();
    auto at = [&](int32_t i) {
        uint32_t code = aText.CharAt(i);
        return int32_t(wide ? DecodeWideChar(code) : code);
    };
    int32_t pending = KNoChar;
    for (int32_t i = 0; i < n; ++i) {
        int32_t c = at(i);
        // The fonts' marks follow a space when they stand alone.
        if (c == ' ' && i + 1 < n && IsMarkCode(at(i + 1))) continue;
        c = Adjusted(c);
        if (pending != KNoChar) {
            int32_t composed = Composed(pending, c);
            if (composed != KNoChar) {
                aOut.AppendChar(composed);
                pending = KNoChar;
                continue;
            }
            aOut.AppendChar(pending);
        }
        pending = c;
    }
    if (pending != KNoChar) aOut.AppendChar(pending);
}
