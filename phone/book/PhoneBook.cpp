#include "phone/book/PhoneBook.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Collation.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "platform/FileSystem.h"

namespace bluetooth_interface {

namespace {

void CopyCut(char* aOut, int32_t aSize, const Tdes& aText) { aText.CopyToBuffer(aOut, aSize); }

int32_t Length(const char* aText) { return int32_t(std::strlen(aText)); }

const uint8_t* Bytes(const char* aText) { return reinterpret_cast<const uint8_t*>(aText); }

// The position of the folded needle in the text, or -1.
int32_t FindFolded(const char* aText, const Tdes& aNeedle) {
    if (aNeedle.ByteLength() == 0) return 0;
    return FindFoldedBytes(Bytes(aText), Length(aText), aNeedle.Ptr(), aNeedle.ByteLength());
}

bool EqualsIgnoringCase(const char* aA, const Tdes& aB) {
    Tbuf<64> b(aB);
    return strcasecmp(aA, b.PtrZ()) == 0;
}

// The digits of a number text, at most aSize - 1 of them.
int32_t DigitsOf(const char* aNumber, char* aOut, int32_t aSize) {
    int32_t n = 0;
    for (const char* p = aNumber; *p && n < aSize - 1; ++p) {
        if (*p >= '0' && *p <= '9') aOut[n++] = *p;
    }
    aOut[n] = 0;
    return n;
}

bool CanStartNumber(char aChar) {
    return (aChar >= '0' && aChar <= '9') || aChar == '#' || aChar == '(' || aChar == '*' || aChar == '+';
}

bool IsNumberChar(char aChar) {
    return (aChar >= '0' && aChar <= '9') || aChar == ' ' || aChar == '#' || aChar == '(' || aChar == ')' ||
           aChar == '*' || aChar == '+' || aChar == '-';
}

// A field: a quoted text (to the next quote, or the line's end when the
// quote is never closed) or the text up to a comma or a tab. aClosed tells
// whether a closing quote ended it.
const char* ReadField(const char* aLine, char* aOut, int32_t aSize, bool& aClosed) {
    int32_t n = 0;
    aClosed = false;
    if (*aLine == '"') {
        ++aLine;
        while (*aLine && *aLine != '"') {
            if (n < aSize - 1) aOut[n++] = *aLine;
            ++aLine;
        }
        if (*aLine == '"') {
            aClosed = true;
            ++aLine;
        }
    } else {
        while (*aLine && *aLine != ',' && *aLine != '\t') {
            if (n < aSize - 1) aOut[n++] = *aLine;
            ++aLine;
        }
    }
    aOut[n] = 0;
    return aLine;
}

} // namespace

CPhoneBook::~CPhoneBook() { delete[] iEntries; }

int32_t CPhoneBook::Init(int32_t aCapacity, int32_t aGrowable, int32_t aSorted) {
    delete[] iEntries;
    iEntries = nullptr;
    iCapacity = iCount = iFilteredCount = iRingPosition = 0;
    iGrowable = aGrowable;
    iSorted = aSorted;
    iReIndex = 1;
    if (aCapacity <= 0) return KErrNone;
    iEntries = new (std::nothrow) TEntry[size_t(aCapacity)];
    if (!iEntries) return KErrNoMemory;
    std::memset(iEntries, 0, sizeof(TEntry) * size_t(aCapacity));
    iCapacity = aCapacity;
    return KErrNone;
}

int32_t CPhoneBook::Grow() {
    const int32_t capacity = iCapacity + KGrowBy;
    TEntry* entries = new (std::nothrow) TEntry[size_t(capacity)];
    if (!entries) return KErrNoMemory;
    std::memset(entries, 0, sizeof(TEntry) * size_t(capacity));
    if (iCount) std::memcpy(entries, iEntries, sizeof(TEntry) * size_t(iCount));
    delete[] iEntries;
    iEntries = entries;
    iCapacity = capacity;
    return KErrNone;
}

int32_t CPhoneBook::AddEntry(int32_t aKey, int32_t aListKind, const Tdes& aName, const Tdes& aNumber, int32_t aType,
                             int32_t aSecondKey, int32_t aAllowDuplicate) {
    if (aNumber.ByteLength() == 0) return KErrArgument;
    if (!aAllowDuplicate && Contains(aName, aNumber)) return KErrArgument;
    // A call list takes the same call twice in a row once.
    if (aListKind >= KDialled && aListKind <= KMissed && iCount > 0 && !iReader) {
        Tbuf<4> none;
        ApplyFilter(none);
        const TEntry& newest = EntryAt(0);
        const bool same = newest.iListKind == aListKind && EqualsIgnoringCase(newest.iNumber, aNumber) &&
                          EqualsIgnoringCase(newest.iName, aName);
        EndRead();
        if (same) return KErrNone;
    }
    int32_t slot = -1;
    bool counted = true;
    if (aKey != 0) {
        for (int32_t i = 0; i < iCount; ++i) {
            if (iEntries[i].iKey == aKey && iEntries[i].iSecondKey == aSecondKey) {
                slot = i;
                counted = false;
                break;
            }
        }
    }
    if (slot < 0) {
        if (iCount >= iCapacity) {
            if (iGrowable || iCapacity == 0) {
                if (const int32_t error = Grow()) return error;
                slot = iCount;
            } else {
                slot = iRingPosition;
                iRingPosition = (iRingPosition + 1) % iCapacity;
                counted = false;
            }
        } else {
            slot = iCount;
        }
    }
    TEntry& entry = iEntries[slot];
    entry.iKey = aKey;
    entry.iSecondKey = aSecondKey;
    entry.iListKind = aListKind;
    entry.iType = aType;
    CopyCut(entry.iName, KNameSize, aName);
    CopyCut(entry.iNumber, KNumberSize, aNumber);
    if (counted) ++iCount;
    iModified = 1;
    if (!iPhoneManagement) iReIndex = 1;
    return KErrNone;
}

void CPhoneBook::Sort() {
    std::qsort(iEntries, size_t(iCount), sizeof(TEntry), [](const void* aA, const void* aB) {
        const TEntry& a = *static_cast<const TEntry*>(aA);
        const TEntry& b = *static_cast<const TEntry*>(aB);
        return int(CompareFoldedBytes(Bytes(a.iName), Length(a.iName), Bytes(b.iName), Length(b.iName)));
    });
}

int32_t CPhoneBook::ApplyFilter(const Tdes& aFilter) {
    iReader = this;
    iFilteredCount = iCount;
    if (iCount == 0) return 0;
    const bool filtered = aFilter.ByteLength() > 0;
    int32_t found = 0;
    if (iSorted) {
        if (!filtered && iReIndex) {
            Sort();
            for (int32_t i = 0; i < iCount; ++i) iEntries[i].iOrder = i;
            iReIndex = 0;
            return iFilteredCount = iCount;
        }
        // The order slots are written as the entries are found; which
        // entries pass 1 took is kept apart so that the slots can be reused.
        bool* taken = new (std::nothrow) bool[size_t(iCount)]();
        if (!taken) return iFilteredCount = 0;
        for (int32_t i = 0; i < iCount; ++i) {
            const TEntry& e = iEntries[i];
            if (FindFolded(e.iName, aFilter) == 0 || FindFolded(e.iNumber, aFilter) == 0) {
                taken[i] = true;
                iEntries[found++].iOrder = i;
            }
        }
        for (int32_t i = 0; i < iCount && filtered; ++i) {
            if (taken[i]) continue;
            const TEntry& e = iEntries[i];
            if (FindFolded(e.iName, aFilter) > 0 || FindFolded(e.iNumber, aFilter) > 0) iEntries[found++].iOrder = i;
        }
        delete[] taken;
        return iFilteredCount = found;
    }
    if (filtered && !iReIndex) {
        for (int32_t j = 0; j < iCount; ++j) {
            const int32_t index = (iRingPosition + iCount - 1 - j) % iCount;
            const TEntry& e = iEntries[index];
            if (FindFolded(e.iName, aFilter) >= 0 || FindFolded(e.iNumber, aFilter) >= 0) {
                iEntries[found++].iOrder = index;
            }
        }
        return iFilteredCount = found;
    }
    for (int32_t i = 0; i < iCount; ++i) iEntries[i].iOrder = (iRingPosition + iCount - i - 1) % iCount;
    iReIndex = 0;
    return iFilteredCount = iCount;
}

const CPhoneBook::TEntry& CPhoneBook::EntryAt(int32_t aPosition) const {
    return iEntries[iEntries[aPosition].iOrder];
}

void CPhoneBook::EndRead() {
    iReader = nullptr;
    iFilteredCount = 0;
}

void CPhoneBook::Reset() {
    iCount = iFilteredCount = iRingPosition = 0;
    iReIndex = 1;
}

int32_t CPhoneBook::Contains(const Tdes& aName, const Tdes& aNumber) const {
    for (int32_t i = 0; i < iCount; ++i) {
        if (EqualsIgnoringCase(iEntries[i].iName, aName) && EqualsIgnoringCase(iEntries[i].iNumber, aNumber)) {
            return 1;
        }
    }
    return 0;
}

int32_t CPhoneBook::FindNumber(const char* aNumber) const {
    if (!aNumber) return -1;
    char given[KNumberSize + 1];
    const int32_t digits = DigitsOf(aNumber, given, sizeof(given));
    const int32_t length = Length(aNumber);
    int32_t significant = length < 12 ? 7 : length - 5;
    if (significant > 9) significant = 9;
    if (digits < significant) return -1;
    const char* tail = given + digits - significant;
    for (int32_t i = 0; i < iCount; ++i) {
        char stored[KNumberSize + 1];
        const int32_t n = DigitsOf(iEntries[i].iNumber, stored, sizeof(stored));
        if (n >= significant && std::memcmp(stored + n - significant, tail, size_t(significant)) == 0) return i;
    }
    return -1;
}

const char* CPhoneBook::NameForNumber(const char* aNumber, Tdes* aStoredNumber) const {
    const int32_t index = FindNumber(aNumber);
    if (index < 0) return "";
    if (aStoredNumber) aStoredNumber->CopyZ(iEntries[index].iNumber);
    return iEntries[index].iName;
}

int32_t CPhoneBook::NumberTypeOf(const char* aNumber, Tdes* aStoredNumber) const {
    const int32_t index = FindNumber(aNumber);
    if (index < 0) return KTypeDefault;
    if (aStoredNumber) aStoredNumber->CopyZ(iEntries[index].iNumber);
    return iEntries[index].iType;
}

const char* CPhoneBook::PreferPlusForm(const char* aStored, const char* aNumber) {
    if (aStored && aNumber && aStored[0] == '+' && strcasecmp(aStored + 1, aNumber) == 0) return aStored;
    return aNumber;
}

int32_t CPhoneBook::TypeOfText(const char* aText) {
    if (!aText) return KTypeDefault;
    if (strcasecmp(aText, "CELL") == 0) return KTypeCell;
    if (strcasecmp(aText, "WORK") == 0) return KTypeWork;
    if (strcasecmp(aText, "HOME") == 0) return KTypeHome;
    return KTypeDefault;
}

const char* CPhoneBook::TextOfType(int32_t aType) {
    switch (aType) {
        case KTypeHome: return "HOME";
        case KTypeWork: return "WORK";
        case KTypeCell: return "CELL";
        default: return "DEFAULT";
    }
}

int32_t CPhoneBook::Load(const Tdes& aPath, int32_t aListKind) {
    iLoaded = 0;
    TOsPath path(aPath);
    std::FILE* file = path.IsEmpty() ? nullptr : platform::OpenFileStream(path.Get(), "rb");
    if (!file) return KErrNotFound;
    int32_t result = KErrNone;
    char chunk[KLineChunk + 1];
    bool skippingRest = false;
    while (result == KErrNone && std::fgets(chunk, sizeof(chunk), file)) {
        const int32_t read = Length(chunk);
        const bool whole = read > 0 && chunk[read - 1] == '\n';
        // The rest of an over-long line is dropped, not read as a line of
        // its own.
        const bool wasSkipping = skippingRest;
        skippingRest = !whole && !std::feof(file);
        if (wasSkipping) continue;
        // Clean: trailing blanks and line ends off, control characters out,
        // leading blanks skipped.
        char line[KLineChunk + 1];
        int32_t n = 0;
        for (int32_t i = 0; i < read; ++i) {
            const unsigned char c = static_cast<unsigned char>(chunk[i]);
            if (c >= 32) line[n++] = char(c);
        }
        while (n > 0 && line[n - 1] == ' ') --n;
        line[n] = 0;
        const char* p = line;
        while (*p == ' ') ++p;
        if (!*p) continue;

        char name[KLineChunk + 1], number[KLineChunk + 1], type[KLineChunk + 1];
        bool closed = false;
        p = ReadField(p, name, sizeof(name), closed);
        while (*p && !CanStartNumber(*p)) ++p;
        int32_t digits = 0;
        while (*p && IsNumberChar(*p)) number[digits++] = *p++;
        while (digits > 0 && number[digits - 1] == ' ') --digits;
        number[digits] = 0;
        int32_t kind = aListKind;
        if (*p == '"') ++p;
        if (p[0] == ',' && (p[1] == 'm' || p[1] == 'M')) {
            if (aListKind == KReceived) kind = KMissed;
            p += 2;
        }
        while (*p == ',' || *p == ' ') ++p;
        (void)ReadField(p, type, sizeof(type), closed);
        int32_t numberType = KTypeDefault;
        if (std::strncmp(type, "HO", 2) == 0) numberType = KTypeHome;
        else if (std::strncmp(type, "WO", 2) == 0) numberType = KTypeWork;
        else if (std::strncmp(type, "CE", 2) == 0) numberType = KTypeCell;
        if (!number[0]) continue;
        Tptr nameText(name), numberText(number);
        result = AddEntry(0, kind, nameText, numberText, numberType, 0, 1);
    }
    std::fclose(file);
    if (result == KErrNone) iLoaded = 1;
    iModified = 0;
    return result;
}

int32_t CPhoneBook::Save(const Tdes& aPath) {
    if (!iModified) return KErrNone;
    iModified = 0;
    if (iCount == 0) return KErrNone;
    size_t size = 0;
    for (int32_t i = 0; i < iCount; ++i) size += std::strlen(iEntries[i].iName) + std::strlen(iEntries[i].iNumber) + 19;
    char* text = new (std::nothrow) char[size + 1];
    if (!text) return KErrNoMemory;
    size_t used = 0;
    for (int32_t j = 0; j < iCount; ++j) {
        const TEntry& e = iEntries[(iRingPosition + j) % iCount];
        text[used++] = '"';
        for (const char* c = e.iName; *c; ++c) {
            if (static_cast<unsigned char>(*c) < 32) continue;
            text[used++] = *c == '"' ? '\'' : *c;
        }
        text[used++] = '"';
        text[used++] = ',';
        text[used++] = '"';
        for (const char* c = e.iNumber; *c; ++c) {
            if (static_cast<unsigned char>(*c) >= 32 && *c != '"') text[used++] = *c;
        }
        text[used++] = '"';
        if (e.iListKind == KMissed) {
            text[used++] = ',';
            text[used++] = 'M';
        }
        const char* type = TextOfType(e.iType);
        used += size_t(std::snprintf(text + used, size + 1 - used, ",\"%s\"\r\n", type));
    }
    TOsPath path(aPath);
    const int32_t written = path.IsEmpty() ? platform::KFileCannotOpen
                                           : platform::WriteFileBytes(path.Get(), text, int32_t(used));
    delete[] text;
    return written == 0 ? KErrNone : KErrNotFound;
}

Tdes& CPhoneBook::FilePath(Tdes& aOut, int32_t aList, const IDeviceInfo& aPhone) {
    CFileManager::GetDirectoryPath(KPhoneFolderKind, &aOut);
    (void)aPhone.AppendAddressAsName(aOut);
    static const char* const KNames[] = {"Contacts", "Callers", "Callees"};
    if (aList >= 0 && aList <= 2) {
        aOut.AppendChar('\\');
        aOut.AppendBytes(KNames[aList], Length(KNames[aList]));
    }
    return aOut;
}

int32_t CPhoneBook::MakePhoneFolder(const IDeviceInfo& aPhone) {
    Tbuf<512> folder;
    (void)CFileManager::CreateDirectoryOfKind(KPhoneFolderKind, folder);
    CFileManager::GetDirectoryPath(KPhoneFolderKind, &folder);
    const int32_t base = folder.ByteLength();
    (void)aPhone.AppendAddressAsName(folder);
    // Only an address of hex digits names a phone's folder (a damaged record
    // must not name another folder).
    if (folder.ByteLength() == base) return KErrNotFound;
    for (int32_t i = base; i < folder.ByteLength(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(folder.Ptr()[i]))) return KErrNotFound;
    }
    if (DirectoryExists(folder)) return KErrNone;
    return MakeDirectory(folder) == 0 ? KErrNone : KErrNotFound;
}

} // namespace bluetooth_interface
