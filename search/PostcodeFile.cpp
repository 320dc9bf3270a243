#include "search/PostcodeFile.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "search/NameKey.h"

namespace {

constexpr char KMark[8] = {'N', 'A', 'V', 'P', 'O', 'S', 'T', '1'};
constexpr int32_t KHeaderBytes = 32;
constexpr int32_t KEntryBytes = 12;

uint32_t Word(const uint8_t* aAt) {
    return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16 | uint32_t(aAt[3]) << 24;
}

}  // namespace

std::string PostcodeKey(const std::string& aCode) {
    std::string key;
    for (char c : aCode) {
        if (c == ' ') continue;
        key.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
    }
    return key;
}

int32_t CPostcodeFile::Open(const Tdes& aPath, CMemBlockPool*, CGameFileCache*) {
    Close();
    if (iFile.Open(aPath) != 0) return KErrNotFound;
    uint8_t header[KHeaderBytes];
    const int32_t size = iFile.Size();
    if (size < KHeaderBytes || iFile.Read(header, KHeaderBytes) != KHeaderBytes ||
        std::memcmp(header, KMark, 8) != 0) {
        iFile.Close();
        return KErrGeneral;
    }
    const uint32_t flags = Word(header + 8), all = Word(header + 12), cut = Word(header + 16),
                   texts = Word(header + 20);
    // Every count and size is checked against the file before any entry is read.
    const int64_t needed = int64_t(KHeaderBytes) + int64_t(all) * KEntryBytes + int64_t(texts);
    if (all > uint32_t(INT32_MAX / KEntryBytes) || cut > all || texts > uint32_t(INT32_MAX) || needed != size ||
        (flags & ~KPostcodeFileCut) != 0) {
        iFile.Close();
        return KErrGeneral;
    }
    iCount = int32_t((flags & KPostcodeFileCut) ? cut : all);
    iEntriesAt = KHeaderBytes;
    iTextsAt = KHeaderBytes + int32_t(all) * KEntryBytes;
    iTextBytes = int32_t(texts);
    iPartFirst = 0;
    iPartCount = iCount;
    iOpen = true;
    const std::string path = namekey::Utf8Of(aPath);
    iKeyboard[0] = path.find("ederland") != std::string::npos ? 4 : 0;
    iKeyboard[1] = path.find("ritain") != std::string::npos ? 1 : 0;
    return 0;
}

void CPostcodeFile::Close() {
    if (iOpen) iFile.Close();
    iOpen = false;
    iCount = iPartFirst = iPartCount = 0;
    iKeyboard[0] = iKeyboard[1] = 0;
    iPrefix.SetLength(0);
}

bool CPostcodeFile::CodeKey(int32_t aEntry, std::string& aOut, TPoint* aPoint) {
    aOut.clear();
    if (!iOpen || aEntry < 0 || aEntry >= iCount) return false;
    uint8_t entry[KEntryBytes];
    if (iFile.Seek(iEntriesAt + aEntry * KEntryBytes) != 0 || iFile.Read(entry, KEntryBytes) != KEntryBytes) return false;
    const uint32_t text = Word(entry);
    if (aPoint) *aPoint = TPoint(int32_t(Word(entry + 4)), int32_t(Word(entry + 8)));
    uint8_t length = 0;
    if (text >= uint32_t(iTextBytes) || iFile.Seek(iTextsAt + int32_t(text)) != 0 || iFile.Read(&length, 1) != 1)
        return false;
    if (length > KPostcodeMaxLength || int32_t(text) + 1 + length > iTextBytes) return false;
    char bytes[KPostcodeMaxLength];
    if (length > 0 && iFile.Read(bytes, length) != length) return false;
    aOut.assign(bytes, length);
    return true;
}

const Tdes& CPostcodeFile::ReadEntry(int32_t aIndex, TPoint* aPoint) {
    iEntry.SetLength(0);
    if (aPoint) *aPoint = TPoint();
    if (aIndex < 0 || aIndex >= iPartCount) return iEntry;
    std::string code;
    if (!CodeKey(iPartFirst + aIndex, code, aPoint)) {
        if (aPoint) *aPoint = TPoint();
        return iEntry;
    }
    // The code as written ("SW1A 1AA"): printable ASCII only.
    for (char c : code)
        if (c < 32 || c > 126) return iEntry;
    iEntry.CopyBytes(code.data(), int32_t(code.size()));
    return iEntry;
}

void CPostcodeFile::SetSearchPrefix(const Tdes& aText) {
    iPrefix = aText;
    if (iPrefix.Length() > 63) iPrefix.SetLength(63);
}

int32_t CPostcodeFile::FindFirst(const Tdes& aText) {
    const std::string wanted = PostcodeKey(namekey::Utf8Of(aText));
    int32_t low = 0, high = iPartCount;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        std::string key;
        if (!CodeKey(iPartFirst + mid, key)) return iPartCount;
        key = PostcodeKey(key);
        if (key < wanted) low = mid + 1;
        else high = mid;
    }
    return low;
}

int32_t CPostcodeFile::SelectPart(const Tdes& aPostcode) {
    iPartFirst = 0;
    iPartCount = iCount;
    const std::string wanted = PostcodeKey(namekey::Utf8Of(aPostcode));
    if (wanted.empty()) return iPartCount;
    const int32_t first = FindFirst(aPostcode);
    int32_t end = first;
    for (std::string key; end < iCount && CodeKey(end, key) && namekey::StartsWith(PostcodeKey(key), wanted);) ++end;
    iPartFirst = first;
    iPartCount = end - first;
    return iPartCount;
}
