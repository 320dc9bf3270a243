/*
 * Parses INI text straight from the file, with the file position as the only parse state: Get
 * moves it forward one byte and PutBack moves it back. FindSection rewinds and walks the headers
 * with NextSection; FindKey then reads pairs through NextKeyValue up to the next "[" and restores
 * the position. A caller therefore opens a file, finds a section and can look up several of its
 * keys in any order. No parsed text is kept, so each lookup reads again.
 */
#include "foundation/files/IniFileReader.h"

#include "foundation/active/Memory.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {

// Two 8-bit C strings compared ignoring letter case.
int32_t CompareCaselessZ(const char* aA, const char* aB) { return CompareCaseless(Tptr(aA), Tptr(aB)); }

bool IsSpace(int32_t aByte) { return aByte == ' ' || aByte == '\t' || aByte == '\r' || aByte == '\n'; }

bool IsTokenChar(int32_t aByte) {
    return (aByte >= 'a' && aByte <= 'z') || (aByte >= 'A' && aByte <= 'Z') || (aByte >= '0' && aByte <= '9') ||
           aByte == '_' || aByte == '-';
}

constexpr uint32_t KSearchNameSize = 257;  // names of up to 256 characters

} // namespace

CIniFileReader::~CIniFileReader() { iFile.Close(); }

int32_t CIniFileReader::Open(const char* aPath, COpenFileRegistry* aRegistry) {
    if (!aPath) return KNullPath;
    // Drops a file still open, so one reader can serve several files in turn. A null path returns
    // earlier and leaves the open file alone.
    iFile.Close();
    Tptr path(aPath);
    return iFile.Open(path, aRegistry) == 0 ? KOk : KCannotOpen;
}

int32_t CIniFileReader::Close() {
    iFile.Close();
    return KOk;
}

int32_t CIniFileReader::Get() {
    uint8_t byte;
    // Going through uint8_t keeps byte 0xFF as 255, distinct from -1. A failed read counts as the
    // end too.
    return iFile.Read(&byte, 1) == 1 ? int32_t(byte) : -1;
}

// Valid only right after a Get that returned a byte: at the end nothing was consumed, and stepping
// back would repeat an older byte.
void CIniFileReader::PutBack() { iFile.Seek(iFile.Tell() - 1); }

int32_t CIniFileReader::NextSection(char* aName, uint32_t aSize, int32_t* aPosition) {
    if (!iFile.IsOpen()) return KNotOpen;
    if (aSize < 2) return KBufferTooSmall;
    for (;;) {
        int32_t c = Get();
        if (c < 0) return KNoHeader;
        if (c == '"') {
            for (;;) {
                c = Get();
                if (c < 0) return KEndInQuotes;
                if (c != '"') continue;
                int32_t after = Get();  // consumed unseen unless it doubles the quote
                if (after != '"') break;
            }
            continue;
        }
        if (c != '[') continue;
        uint32_t n = 0;
        for (;;) {
            // Tested before the read, which keeps one place for the terminator: with aSize 4,
            // "[abcd]" gives "abc" and the next read starts at "d".
            if (n == aSize - 1) break;  // full: the rest is left as ordinary text
            c = Get();
            if (c < 0) return KNoHeader;
            if (c == ']') break;
            aName[n++] = char(c);
        }
        aName[n] = 0;
        if (aPosition) *aPosition = iFile.Tell();
        return KOk;
    }
}

// Needs aSize >= 1, because aSize - 1 is unsigned; NextKeyValue refuses sizes under 2. A token too
// long is cut in aOut but still consumed whole, so the position ends up behind it.
int32_t CIniFileReader::ReadToken(char* aOut, uint32_t aSize) {
    uint32_t n = 0;
    auto keep = [&](int32_t aByte) {
        if (n < aSize - 1) aOut[n++] = char(aByte);  // further bytes are dropped
    };
    int32_t c = Get();
    if (c < 0) {
        aOut[0] = 0;
        return KEndBeforeToken;
    }
    if (c == '"') {
        for (;;) {
            c = Get();
            if (c < 0) {
                aOut[n] = 0;
                return KEndInQuotes;
            }
            if (c == '"') {
                int32_t after = Get();
                // A second quote falls through to keep(c) and is stored once: "a""b" yields a"b.
                if (after != '"') {
                    if (after >= 0) PutBack();
                    break;
                }
            }
            keep(c);
        }
    } else {
        while (c >= 0 && IsTokenChar(c)) {
            keep(c);
            c = Get();
        }
        if (c >= 0) PutBack();
    }
    aOut[n] = 0;
    return KOk;
}

int32_t CIniFileReader::NextKeyValue(char* aKey, uint32_t aKeySize, char* aValue, uint32_t aValueSize) {
    if (!iFile.IsOpen()) return KNotOpen;
    if (aKeySize < 2 || aValueSize < 2) return KBufferTooSmall;
    int32_t c;
    do c = Get(); while (IsSpace(c));
    // A single last byte cannot hold a key and its value, so it also counts as no pair.
    if (c < 0 || iFile.Tell() == iFile.Size()) return KNoPair;
    PutBack();
    if (c == '[') return KNoPair;  // the section ends
    if (ReadToken(aKey, aKeySize) != KOk) return KNoPair;
    for (;;) {
        c = Get();
        if (c < 0) return KKeyWithoutValue;
        if (c == '[') {
            PutBack();  // so that the next header is found
            return KKeyWithoutValue;
        }
        if (c == '=') break;
    }
    return ReadToken(aValue, aValueSize);
}

int32_t CIniFileReader::FindSection(const char* aName) {
    if (!iFile.IsOpen()) return KNotOpen;
    iFile.Seek(0);
    char name[KSearchNameSize];
    while (NextSection(name, KSearchNameSize) == KOk)
        if (CompareCaselessZ(name, aName) == 0) return KOk;
    return KNoHeader;
}

int32_t CIniFileReader::FindKey(const char* aName, char* aValue, int32_t aValueSize) {
    if (!iFile.IsOpen()) return KNotOpen;
    if (aValueSize < 2) return KKeyNotFound;
    int32_t start = iFile.Tell();
    // The scratch buffer means aValue is written only on a match. If the allocation fails, the
    // loop is skipped and the key counts as not found.
    char* value = static_cast<char*>(SysAlloc(size_t(aValueSize)));
    int32_t result = KKeyNotFound;
    char key[KSearchNameSize];
    while (value && NextKeyValue(key, KSearchNameSize, value, uint32_t(aValueSize)) == KOk) {
        if (CompareCaselessZ(key, aName) == 0) {
            for (int32_t i = 0; i < aValueSize && (aValue[i] = value[i]) != 0; ++i) {}
            result = KOk;
            break;
        }
    }
    SysFree(value);
    iFile.Seek(start);
    return result;
}
