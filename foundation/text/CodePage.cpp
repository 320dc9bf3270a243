/*
 * Converts between code page bytes and Unicode, and compares characters by their code page bytes.
 * Two slots each hold one code page; SetActive and Get look for the kind in both and on a miss
 * load it into the slot that is not active. Loading always checks the file's header, but the table
 * itself may be read only when a conversion first needs it. TableUsable is the gate for that and
 * has to come before any access to iTable. Without a table, conversion falls back to single bytes
 * and comparison to numeric order.
 */
#include "foundation/text/CodePage.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/Memory.h"

namespace {

constexpr int32_t KHeaderSize = 11;
constexpr uint16_t KUnmapped = 0xFFFF;
constexpr int32_t KFailedKind = -1;  // a slot whose table file could not be read

struct THeader {
    int32_t iWidth;
    uint16_t iFirst, iFirstReverse, iLast, iLastReverse;
    int32_t iTableBytes;
};

// These bounds and the ten names in CodePageFileName belong together: kind 2 is the first name and
// kind 11 the last.
bool HasTableFile(int32_t aKind) { return aKind >= 2 && aKind <= 11; }

// Also true for KFailedKind and for kinds without a file; for these the empty path makes LoadTable
// fail, so they end in the fallbacks.
bool IsTableKind(int32_t aKind) { return aKind != ECodePage8Bit && aKind != ECodePageUtf8 && aKind != ECodePageUtf16; }

// The file is little-endian whatever the host: bytes 0x34 0x12 give 0x1234.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool HasReverseRange(const THeader& aH) {
    return aH.iWidth == 2 && (aH.iFirstReverse != 0 || aH.iLastReverse != 0);
}

// Reads and checks the header; the file is left positioned at the table.
bool ReadHeader(FILE* aFile, THeader& aHeader) {
    if (std::fseek(aFile, 0, SEEK_END) != 0) return false;
    long size = std::ftell(aFile);
    // The upper limit lets the size be narrowed to int32_t below.
    if (size < KHeaderSize + 1 || size > 0x7FFFFFF0 || std::fseek(aFile, 0, SEEK_SET) != 0) return false;
    uint8_t h[KHeaderSize];
    if (std::fread(h, 1, KHeaderSize, aFile) != size_t(KHeaderSize)) return false;
    if (h[0] != 1 || (h[2] != 1 && h[2] != 2)) return false;
    aHeader.iWidth = h[2];
    // The low half of each 32-bit value is the forward bound. The high halves are stored in the
    // reverse fields, but HasReverseRange ignores them for width 1.
    if (aHeader.iWidth == 1) {
        uint32_t first = Le32(h + 3), last = Le32(h + 7);
        aHeader.iFirst = uint16_t(first);
        aHeader.iLast = uint16_t(last);
        aHeader.iFirstReverse = uint16_t(first >> 16);
        aHeader.iLastReverse = uint16_t(last >> 16);
    } else {
        aHeader.iFirst = Le16(h + 3);
        aHeader.iFirstReverse = Le16(h + 5);
        aHeader.iLast = Le16(h + 7);
        aHeader.iLastReverse = Le16(h + 9);
    }
    aHeader.iTableBytes = int32_t(size - KHeaderSize);
    // The ranges the header announces must lie inside the table, so that no
    // lookup reads past it.
    int32_t entries = aHeader.iTableBytes / 2;
    // Codes 0x80 to 0xFF need 128 entries: the difference is 127 and must stay below the count.
    if (aHeader.iLast < aHeader.iFirst || aHeader.iLast - aHeader.iFirst >= entries) return false;
    if (HasReverseRange(aHeader)) {
        if (aHeader.iLastReverse < aHeader.iFirstReverse) return false;
        // The highest index FromUnicode uses is the sum of both spans, so the sum has to stay
        // below the entry count.
        if ((aHeader.iLast - aHeader.iFirst) + (aHeader.iLastReverse - aHeader.iFirstReverse) >= entries)
            return false;
    }
    return true;
}

// The slot's path as a file-system path ("\" becomes "/").
FILE* OpenPath(const Tdes& aPath) {
    char path[520];
    int32_t n = aPath.ByteLength();
    // A path of 520 bytes or more is refused, not cut, which leaves room for the NUL.
    if (n <= 0 || n >= int32_t(sizeof(path))) return nullptr;
    std::memcpy(path, aPath.Ptr(), size_t(n));
    path[n] = 0;
    for (int32_t i = 0; i < n; ++i)
        if (path[i] == '\\') path[i] = '/';
    return std::fopen(path, "rb");
}

// A null iTable means "not read yet" to TableUsable, and a capacity of 0 makes ReadTable allocate
// again.
void ReleaseTable(TCodePageSlot& aSlot) {
    SysFree(aSlot.iTable);
    aSlot.iTable = nullptr;
    aSlot.iTableCapacity = 0;
}

void StoreHeader(TCodePageSlot& aSlot, const THeader& aH) {
    aSlot.iWidth = aH.iWidth;
    aSlot.iFirstCode = aH.iFirst;
    aSlot.iFirstReverse = aH.iFirstReverse;
    aSlot.iLastCode = aH.iLast;
    aSlot.iLastReverse = aH.iLastReverse;
    aSlot.iTableBytes = aH.iTableBytes;
}

// Reads the table behind the header into the slot's buffer (grown when
// needed); false when memory or the read fails.
bool ReadTable(TCodePageSlot& aSlot, FILE* aFile) {
    // Drops an odd last byte so that only whole entries are read: 513 bytes become 512, or 256
    // entries. The capacity is counted in bytes as well.
    int32_t bytes = aSlot.iTableBytes & ~1;
    if (aSlot.iTableCapacity < bytes) {
        ReleaseTable(aSlot);
        aSlot.iTable = static_cast<uint16_t*>(SysAlloc(size_t(bytes)));
        if (!aSlot.iTable) return false;
        aSlot.iTableCapacity = bytes;
    }
    uint8_t* raw = reinterpret_cast<uint8_t*>(aSlot.iTable);
    if (std::fread(raw, 1, size_t(bytes), aFile) != size_t(bytes)) {
        ReleaseTable(aSlot);
        // A short read leaves a mixture of old and new entries, so the table is dropped. Clearing
        // the kind keeps the slot from matching a later request for this code page, which then
        // loads it again.
        aSlot.iKind = 0;
        aSlot.iWidth = 0;
        return false;
    }
    // raw and iTable are the same memory. Each entry is computed from its two bytes before it is
    // written over them, so no second buffer is needed.
    for (int32_t i = 0; i < bytes / 2; ++i) aSlot.iTable[i] = Le16(raw + 2 * i);
    return true;
}

void EmptyPath(TCodePageSlot& aSlot) { aSlot.iPath.SetLength(0); }

} // namespace

const char* CodePageFileName(int32_t aKind) {
    static const char* const KNames[] = {
        "cp/cp950.bin", "cp/cp936.bin", "cp/cp1253.bin", "cp/cp737.bin", "cp/cp869.bin",
        "cp/cp28597.bin", "cp/cp1251.bin", "cp/cp21866.bin", "cp/cp20866.bin", "cp/cp28595.bin"};
    return HasTableFile(aKind) ? KNames[aKind - 2] : nullptr;
}

CCodePage::CCodePage() = default;

CCodePage::~CCodePage() {
    for (TCodePageSlot& s : iSlots) {
        SysFree(s.iTable);
        SysFree(s.iBuffer);
    }
    SysFree(iExtra);
}

TCodePageSlot* CCodePage::Active() { return iActive < 0 ? nullptr : &iSlots[iActive]; }

// A hit only switches the index. A miss replaces the other slot, so the code page active until now
// stays loaded and switching back costs nothing. When loading fails the new slot is active all the
// same, and 0 is returned.
int32_t CCodePage::SetActive(const Tdes& aFolder, int32_t aKind) {
    // Negative kinds are refused because KFailedKind would otherwise match a slot that failed to
    // load.
    if (aKind < 0) return 0;
    for (int32_t i = 0; i < 2; ++i) {
        if (iSlots[i].iKind == aKind) {
            iActive = i;
            return 1;
        }
    }
    iActive = (iActive + 1) % 2;
    return Load(iSlots[iActive], aFolder, aKind);
}

// Leaves the active slot alone. The returned slot is overwritten by the next miss, so the pointer
// should not be kept across calls for other kinds. It is also returned when Load failed; its iKind
// is then KFailedKind.
TCodePageSlot* CCodePage::Get(const Tdes& aFolder, int32_t aKind) {
    if (aKind < 0) return nullptr;
    for (TCodePageSlot& s : iSlots)
        if (s.iKind == aKind) return &s;
    TCodePageSlot& slot = iSlots[(iActive + 1) % 2];
    Load(slot, aFolder, aKind);
    return &slot;
}

// Gives the slot a new code page. A kind without a table file succeeds at once with width 0.
int32_t CCodePage::Load(TCodePageSlot& aSlot, const Tdes& aFolder, int32_t aKind) {
    const char* name = CodePageFileName(aKind);
    if (!name) {
        EmptyPath(aSlot);
        ReleaseTable(aSlot);  // the old table belongs to another code page
        aSlot.iKind = aKind;
        aSlot.iWidth = 0;
        return 1;
    }
    aSlot.iPath.Copy(aFolder);
    aSlot.iPath.AppendBytes(name, int32_t(std::strlen(name)));
    FILE* f = OpenPath(aSlot.iPath);
    THeader h;
    if (!f || !ReadHeader(f, h)) {
        if (f) std::fclose(f);
        EmptyPath(aSlot);
        // The slot's old table belongs to another code page: converting with
        // it would give wrong characters, so the slot passes bytes through
        // until it is loaded again.
        ReleaseTable(aSlot);
        aSlot.iWidth = 0;
        aSlot.iKind = KFailedKind;
        return 0;
    }
    aSlot.iKind = aKind;
    StoreHeader(aSlot, h);
    // The table is read now only if the old buffer can hold it; otherwise the path is kept and
    // LoadTable opens the file again later.
    if (aSlot.iTable && aSlot.iTableCapacity >= (h.iTableBytes & ~1)) {
        ReadTable(aSlot, f);
    } else {
        ReleaseTable(aSlot);  // read on first use
    }
    std::fclose(f);
    return 1;
}

int32_t CCodePage::LoadTable(TCodePageSlot& aSlot) {
    if (!IsTableKind(aSlot.iKind)) return 1;
    // An empty path records that there is no file or that opening it failed before, so the disk is
    // not tried again for every character.
    if (aSlot.iPath.ByteLength() == 0) return 0;
    FILE* f = OpenPath(aSlot.iPath);
    if (!f) {
        EmptyPath(aSlot);
        return 0;
    }
    THeader h;
    // Reading the header again moves the file to the table and keeps the stored ranges in step
    // with the entries read next.
    if (!ReadHeader(f, h)) {
        std::fclose(f);
        EmptyPath(aSlot);
        return 0;
    }
    StoreHeader(aSlot, h);
    bool ok = ReadTable(aSlot, f);
    std::fclose(f);
    return ok ? 1 : 0;
}

bool CCodePage::TableUsable(TCodePageSlot& aSlot) {
    if (!aSlot.iTable && !LoadTable(aSlot)) return false;
    // LoadTable also reports success for kinds that need no table, so the pointer has to be
    // checked as well.
    return aSlot.iTable != nullptr;
}

// Returns the number of bytes used, or 0 when they form no character. For non-empty input aCode
// then holds the first byte, and ToTdes takes over that byte unchanged.
int32_t CCodePage::ToUnicode(TCodePageSlot& aSlot, uint32_t& aCode, const uint8_t* aBytes, int32_t aAvailable) {
    if (aAvailable <= 0) {
        aCode = 0;
        return 0;
    }
    aCode = aBytes[0];
    switch (aSlot.iKind) {
    case ECodePage8Bit:
        return 1;
    case ECodePageUtf16:
        if (aAvailable < 2) return 0;
        aCode = Le16(aBytes);
        return 2;
    case ECodePageUtf8: {
        uint32_t code = 0;
        int32_t n = DecodeUtf8Char(code, aBytes, aAvailable < 4 ? aAvailable : 4);
        if (n > 0) aCode = code;
        return n;
    }
    default:
        break;
    }
    if (!TableUsable(aSlot)) return 0;
    uint32_t code;
    if (aSlot.iWidth == 1) {
        code = aBytes[0];
    } else if (aSlot.iWidth == 2) {
        if (aAvailable < 2) return 0;
        code = uint32_t(aBytes[0]) << 8 | aBytes[1];
    } else {
        return 0;
    }
    // Checked before the subtraction, which would otherwise give an index outside the table. With
    // a first code of 0xA140, bytes 0xA4 0x40 give entry 0x300, while the ASCII pair 0x41 0x42
    // gives 0x4142 and is rejected, so its first byte passes through alone.
    if (code < aSlot.iFirstCode || code > aSlot.iLastCode) return 0;
    uint16_t entry = aSlot.iTable[code - aSlot.iFirstCode];
    if (entry == KUnmapped) return 0;
    aCode = entry;
    return aSlot.iWidth;
}

// Returns the number of bytes written to aOut. The code point is cut to 16 bits for UTF-8, so
// three bytes are the most any kind needs.
int32_t CCodePage::FromUnicode(TCodePageSlot& aSlot, uint8_t* aOut, uint32_t aCodePoint) {
    if (aSlot.iKind == ECodePageUtf16) {
        aOut[0] = uint8_t(aCodePoint);
        aOut[1] = uint8_t(aCodePoint >> 8);
        return 2;
    }
    if (aSlot.iKind == ECodePageUtf8) return EncodeUtf8Char(aOut, aCodePoint & 0xFFFF);
    if (IsTableKind(aSlot.iKind) && TableUsable(aSlot)) {
        if (aSlot.iFirstCode == 0 || aSlot.iLastCode == 0 || aSlot.iWidth == 0) return 0;
        const uint16_t* t = aSlot.iTable;
        int32_t span = aSlot.iLastCode - aSlot.iFirstCode;
        if (aSlot.iWidth == 2 && (aSlot.iFirstReverse != 0 || aSlot.iLastReverse != 0)) {
            if (aCodePoint >= aSlot.iFirstReverse && aCodePoint <= aSlot.iLastReverse) {
                uint16_t code = t[span + int32_t(aCodePoint - aSlot.iFirstReverse)];
                if (code != KUnmapped) {
                    if (code < 256) {
                        aOut[0] = uint8_t(code);
                        return 1;
                    }
                    aOut[0] = uint8_t(code >> 8);
                    aOut[1] = uint8_t(code);
                    return 2;
                }
            }
        } else {
            // Without a reverse range the forward table is searched from the start, so the cost
            // grows with its size and the lowest matching code wins. With a first code of 0x80, a
            // match at index 0x10 gives byte 0x90.
            for (int32_t i = 0; i <= span; ++i) {
                if (t[i] != aCodePoint) continue;
                uint32_t code = aSlot.iFirstCode + uint32_t(i);
                if (code < 256) {
                    aOut[0] = uint8_t(code);
                    return 1;
                }
                aOut[0] = uint8_t(code >> 8);  // a double-byte code: lead, trail
                aOut[1] = uint8_t(code);
                return 2;
            }
        }
    }
    // Reached by 8-bit slots, unusable tables and unmapped characters: values below 256 keep their
    // byte, others become a question mark.
    aOut[0] = aCodePoint < 256 ? uint8_t(aCodePoint) : uint8_t('?');
    return 1;
}

int32_t CCodePage::CompareCodes(TCodePageSlot& aSlot, uint32_t aA, uint32_t aB) {
    // Without its table FromUnicode would turn every code from 256 up into '?', and different
    // characters would compare equal; the 16-bit values keep them apart.
    if (IsTableKind(aSlot.iKind) && !TableUsable(aSlot)) {
        uint16_t a = uint16_t(aA), b = uint16_t(aB);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    uint8_t x[4], y[4];
    int32_t nx = FromUnicode(aSlot, x, aA), ny = FromUnicode(aSlot, y, aB);
    for (int32_t i = 0; i < nx && i < ny; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return nx < ny ? -1 : (nx > ny ? 1 : 0);
}

int32_t CCodePage::CompareTexts(TCodePageSlot& aSlot, const Tdes& aA, const Tdes& aB) {
    int32_t la = aA.Length(), lb = aB.Length();
    for (int32_t i = 0; i < la && i < lb; ++i) {
        int32_t r = CompareCodes(aSlot, DecodeWideChar(aA.CharAt(i)), DecodeWideChar(aB.CharAt(i)));
        if (r != 0) return r;
    }
    // All shared positions are equal here, so the shorter text sorts first.
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

int32_t CCodePage::ToTdes(TCodePageSlot& aSlot, Tdes& aOut, const uint8_t* aBytes, int32_t aLength) {
    // A length of 0 or less means the input ends at its NUL.
    if (aLength <= 0) aLength = aBytes ? int32_t(std::strlen(reinterpret_cast<const char*>(aBytes))) : 0;
    if (aLength <= 0) {
        aOut.SetLength(0);
        return 0;
    }
    const uint8_t* own = aOut.Ptr();
    // True when the input and the output buffer share at least one byte. Two-byte output can be
    // longer than its input and would overwrite bytes not yet read, so the result is then built in
    // the slot's buffer.
    bool inPlace = aBytes < own + aOut.Capacity() && own < aBytes + aLength;
    Tptr scratch;
    Tdes* out = &aOut;
    if (inPlace) {
        int32_t need = 2 * aLength + 3;
        if (aSlot.iBufferCapacity < need) {
            uint8_t* b = static_cast<uint8_t*>(SysRealloc(aSlot.iBuffer, size_t(need)));
            if (!b) return 0;
            aSlot.iBuffer = b;
            aSlot.iBufferCapacity = need;
        }
        // The input stays in place until the result is copied back.
        int32_t cap = aOut.Capacity() < need ? aOut.Capacity() : need;
        scratch.SetRaw(aSlot.iBuffer, 0, cap);
        out = &scratch;
    } else {
        aOut.SetLength(0);
    }
    int32_t capacity = out->Capacity();
    for (int32_t i = 0; i < aLength;) {
        uint32_t code;
        int32_t n = ToUnicode(aSlot, code, aBytes + i, aLength - i);
        if (n > 0) {
            if (n + out->ByteLength() >= capacity) break;
            // Code points from U+A000 to U+EFFF are replaced by '?', but their input bytes still
            // count as used.
            out->AppendChar(code >= 0xA000 && code < 0xF000 ? uint32_t('?') : EncodeWideChar(code));
            i += n;
        } else {
            if (out->ByteLength() + 1 >= capacity) break;
            out->AppendChar(aBytes[i]);
            // Moving on by one byte after a failure guarantees progress and lets decoding resume
            // at the next byte.
            i += 1;
        }
    }
    if (inPlace) {
        aOut.SetLength(0);
        aOut.Copy(*out);
    }
    // The room checks above count input bytes, so two-byte output can reach
    // the capacity: drop the last character rather than let the terminator
    // cut it in half.
    if (aOut.ByteLength() >= aOut.Capacity() && aOut.Length() > 0) aOut.SetLength(aOut.Length() - 1);
    aOut.ZeroTerminate();
    return 1;
}
