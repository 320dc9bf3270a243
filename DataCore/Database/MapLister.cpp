/*
 * Builds the list of installed maps by looking through the folders for .pna companion files.
 * ScanAll chooses the folders and passes each companion file to AddMap, which has ScanMapFolder
 * check the map's data files and ParseMapInfoText read the texts to show. The two read the same
 * companion file independently and rely on the same order of lines. The lister owns the finished
 * entries and frees them in its destructor.
 */
#include "DataCore/Database/MapLister.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "DataCore/Database/records/MapInfo.h"
#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/GameFile.h"

namespace {

// ReadTrimmedLine passes this size to ReadLine whatever buffer it is given, so its callers'
// buffers must be at least this long.
constexpr int32_t KLineBytes = 129;

// Kinds whose storage folders hold no maps.
constexpr int32_t KSkippedKinds[] = {3, 7, 8, 40, 42, 11, 41, 59, 13, 19, 20, 22, 23, 25, 26, 45, 39};

// Needs zero-ended texts. A text shorter than the prefix fails at its ending zero. The casts
// matter because tolower is undefined for negative char values.
bool StartsCaseless(const char* aText, const char* aPrefix) {
    for (; *aPrefix; ++aText, ++aPrefix)
        if (std::tolower(uint8_t(*aText)) != std::tolower(uint8_t(*aPrefix))) return false;
    return true;
}

// A line without its line end.
int32_t ReadTrimmedLine(RGameFile& aFile, char* aLine) {
    int32_t n = aFile.ReadLine(aLine, KLineBytes);
    // End of file or failure gives -1, while an empty line gives 0; callers rely on the
    // difference.
    if (n < 0) return -1;
    while (n > 0 && (aLine[n - 1] == '\n' || aLine[n - 1] == '\r')) aLine[--n] = 0;
    return n;
}

// Text that does not start with a number gives 0.
int32_t ParseNumber(const char* aText) { return int32_t(std::strtol(aText, nullptr, 10)); }

// The folder part of a path, with its separator.
void FolderOf(const Tdes& aPath, Tdes& aOut) {
    // A path without a separator gives an empty folder.
    const uint8_t* p = aPath.Ptr();
    int32_t end = aPath.ByteLength();
    while (end > 0 && p[end - 1] != '\\' && p[end - 1] != '/') --end;
    aOut.CopyBytes(p, end);
}

// Adds no separator, so aFolder must already end with one, as the results of FolderOf do.
void FileIn(const Tdes& aFolder, const char* aName, Tdes& aOut) {
    aOut.Copy(aFolder);
    aOut.Append(Tptr(aName));
}

int32_t FindMeta(const Tdes& aFolder, Tdes& aName) {
    Tbuf<MaxPathLength + 8> pattern;
    FileIn(aFolder, "*", pattern);
    return CFileManager::FindFileWithSuffix(aName, pattern, Tptr(".meta"));
}

// Compares bytes, taking "/" and "\" as equal. A trailing separator on one side only makes the
// paths differ.
bool SameCaseless(const Tdes& aA, const Tdes& aB) {
    if (aA.ByteLength() != aB.ByteLength()) return false;
    for (int32_t i = 0; i < aA.ByteLength(); ++i) {
        uint8_t a = aA.Ptr()[i], b = aB.Ptr()[i];
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// The lowest byte comes first: 8A 02 00 00 gives 0x28A, or 650.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The caller owns the copy and must test it for null.
Tdes* NewCopy(const Tdes& aText) {
    Tdes* copy = NewHeapDes(aText.ByteLength() + 4);
    if (copy) copy->Copy(aText);
    return copy;
}

} // namespace

// AddMap also deletes entries whose allocations only partly succeeded, so some of these pointers
// can be null.
CListedMap::~CListedMap() {
    DeleteHeapDes(iFolder);
    DeleteHeapDes(iName);
    SysFree(iInfo);
    DeleteHeapDes(iProductName);
    DeleteHeapDes(iItdc);
}

int32_t ParseMapInfoText(Tdes& aName, const Tdes& aCompanionPath, int32_t* aLineThree, int32_t* aBuild,
                         int32_t /*aMode*/, Tdes* aItdc) {
    Tbuf<MaxPathLength> base;
    Tptr part;
    CFileManager::PathPart(part, aCompanionPath, CFileManager::EPartBaseName);
    base.Copy(part);
    if (base.Length() > 127) base.SetLength(127);
    aName.Copy(base);
    if (aLineThree) *aLineThree = 0;
    if (aBuild) *aBuild = 0;
    if (aItdc) aItdc->SetLength(0);
    RGameFile file;
    if (file.Open(aCompanionPath) != 0) return 1;
    char line[KLineBytes];
    int32_t n = ReadTrimmedLine(file, line);
    if (n < 3) return 1;
    if (StartsCaseless(line, "ID=")) {
        // "ID=Europe.pna" has 13 characters: 10 remain after the prefix and 6 without the
        // extension, giving "Europe".
        int32_t length = n - 3;
        if (length >= 4 && StartsCaseless(line + 3 + length - 4, ".pna")) length -= 4;
        if (length > 127) length = 127;
        aName.CopyBytes(line + 3, length);
    }
    if (ReadTrimmedLine(file, line) < 0) return 1;
    if (ReadTrimmedLine(file, line) < 0) {
        if (aLineThree) *aLineThree = 300;
        return 1;
    }
    if (aLineThree) *aLineThree = ParseNumber(line);
    if (ReadTrimmedLine(file, line) < 0) return 1;
    if (StartsCaseless(line, "build=") && aBuild) *aBuild = ParseNumber(line + 6);
    if (aItdc)
        while ((n = ReadTrimmedLine(file, line)) >= 0) {
            if (n >= 3 && StartsCaseless(line, "ITDC=")) {
                aItdc->CopyBytes(line + 5, n - 5);
                break;
            }
        }
    return 1;
}

// On a result of 0 aInfo has not been written, so the caller must not use it then.
int32_t ScanMapFolder(const Tdes& aFolder, const Tdes& aCompanionPath, int32_t aInfo[8], int32_t /*aMode*/) {
    Tbuf<MaxPathLength + 32> path;
    // "mapinfo.dat" must stay last: path still holds it after the loop and is opened next.
    for (const char* name : {"cline.dat", "cname.dat", "cnode.dat", "mapinfo.dat"}) {
        FileIn(aFolder, name, path);
        if (!FileExistsCached(path)) return 0;
    }
    RGameFile info;
    if (info.Open(path) != 0) return 0;
    uint8_t header[62] = {};
    if (info.Read(header, 30) != 30) return 0;
    // These bytes are optional. Their count is checked only if the feature bits announce the extra
    // word.
    const int32_t more = info.Read(header + 30, 32);
    info.Close();
    const int32_t version = int32_t(Le32(header + 6));
    if (std::memcmp(header, "STREET", 6) != 0 || version < KMinMapVersion || version > KMaxMapVersion) return 0;
    Tbuf<MaxPathLength> meta;
    if (version >= 700 && !FindMeta(aFolder, meta)) return 0;
    if (version >= 500) {
        // The kind is the lowest byte of the feature word read below, so the two overlap on
        // purpose at byte 10.
        const int32_t kind = header[10];
        if (kind < 1 || (kind > 7 && kind != 10)) return 0;
        const uint32_t features = Le32(header + 10);
        if (features & KFeatureExtraBlock) {
            // The header ends with the extra word at bytes 30 to 33: only those
            // 4 further bytes need to be there.
            if (more < 4) return 0;
            // Unlike the other header words, this one has its highest byte first.
            const uint32_t extra = uint32_t(header[30]) << 24 | uint32_t(header[31]) << 16 |
                                   uint32_t(header[32]) << 8 | header[33];
            if (extra & KForbiddenExtraFlags) return 0;
        }
    }
    RGameFile companion;
    if (companion.Open(aCompanionPath) != 0) return 0;
    char line[KLineBytes];
    if (ReadTrimmedLine(companion, line) < 0) return 0;
    int32_t mapNumber = 0;
    // A missing second line leaves the map number at 0 and does not reject the map.
    if (ReadTrimmedLine(companion, line) >= 0) mapNumber = ParseNumber(line);
    FileIn(aFolder, "cline.dat", path);
    RGameFile lines;
    // Nothing is read from this file; the map is refused if it exists but cannot be opened.
    if (lines.Open(path) != 0) return 0;
    // Maps before version 700 keep their information block in an enciphered
    // file this system does not read; they are listed with an empty rectangle.
    std::memset(aInfo, 0, 32);
    // The rectangle comes from header bytes 14 to 29 and fills words 1 to 4.
    if (version >= 700)
        for (int32_t i = 0; i < 4; ++i) aInfo[1 + i] = int32_t(Le32(header + 14 + 4 * i));
    // Words 0 and 5 are the build and map numbers that the compatibility rule takes from this
    // block. Words 6 and 7 stay 0.
    aInfo[5] = mapNumber;
    if (ReadTrimmedLine(companion, line) >= 0 && ReadTrimmedLine(companion, line) >= 0 &&
        StartsCaseless(line, "build="))
        aInfo[0] = ParseNumber(line + 6);
    return 1;
}

CMapLister::CMapLister(int32_t aMode, const Tdes& aCurrentFolder) : iMode(aMode) { ScanAll(aCurrentFolder); }

CMapLister::~CMapLister() {
    for (int32_t i = 0; i < iCount; ++i) delete iMaps[i];
    SysFree(iMaps);
}

void CMapLister::ScanAll(const Tdes& aCurrentFolder) {
    CFileManager::CDirectoryAdder adder(26);
    CFileScanner folders(adder, CFileScanner::KFoldersOnly);
    for (CFileScanner::TEntry* entry = folders.First(); entry; entry = folders.Next()) {
        Tbuf<MaxPathLength> folder;
        folder.Copy(*entry->iPath);
        // n is also the end of the folder's own name below, so the separators must be gone before
        // the name is cut out.
        int32_t n = folder.ByteLength();
        while (n > 0 && (folder.Ptr()[n - 1] == '\\' || folder.Ptr()[n - 1] == '/')) folder.SetLength(--n);
        Tbuf<MaxPathLength> name;
        name.CopyBytes(entry->iPath->Ptr() + entry->iNameStart, n - entry->iNameStart);
        char nameZ[MaxPathLength + 1];
        name.CopyToBuffer(nameZ, sizeof nameZ);
        if (StartsCaseless(nameZ, "Test_")) {
            std::printf("Skipping directory %s with test data during scan for maps.\n", nameZ);
            continue;
        }
        bool skip = false;
        for (int32_t kind : KSkippedKinds) {
            Tbuf<MaxPathLength> storage;
            CFileManager::GetDirectory(kind, &storage);
            int32_t m = storage.ByteLength();
            while (m > 0 && (storage.Ptr()[m - 1] == '\\' || storage.Ptr()[m - 1] == '/')) storage.SetLength(--m);
            // Compares the storage directory with the folder's name alone, not its full path. An
            // empty storage name is ignored.
            if (m > 0 && SameCaseless(storage, name)) {
                skip = true;
                break;
            }
        }
        if (skip) continue;
        folder.AppendChar('\\');
        CFileScanner files(folder, CFileScanner::KFilesOnly);
        // Works per companion file, not per folder, so a folder with two .pna files can give two
        // entries.
        for (CFileScanner::TEntry* file = files.First(); file; file = files.Next())
            if (EndsWithCaseless(*file->iPath, Tptr(".pna"))) AddMap(aCurrentFolder, *file->iPath);
    }
}

void CMapLister::AddMap(const Tdes& aCurrentFolder, const Tdes& aCompanionPath) {
    Tbuf<MaxPathLength> folder;
    FolderOf(aCompanionPath, folder);
    int32_t info[8];
    bool take = ScanMapFolder(folder, aCompanionPath, info, iMode) != 0;
    // The map in use is listed even if the scan refuses it, with a zeroed information block.
    // aCurrentFolder needs its trailing separator to match here.
    if (!take && aCurrentFolder.ByteLength() > 0 && SameCaseless(aCurrentFolder, folder)) {
        take = true;
        std::memset(info, 0, sizeof info);
    }
    if (!take) return;
    Tbuf<MaxPathLength> name;
    Tbuf<MaxPathLength> itdc;
    int32_t lineThree = 300, build = 0;
    ParseMapInfoText(name, aCompanionPath, &lineThree, &build, iMode, &itdc);
    Tbuf<MaxPathLength> meta;
    Tbuf<MaxPathLength> product;
    // The product name is the base name of the .meta file, or the map's own name when there is
    // none.
    if (FindMeta(folder, meta)) {
        Tptr base;
        CFileManager::PathPart(base, meta, CFileManager::EPartBaseName);
        product.Copy(base);
    } else {
        product.Copy(name);
    }

    if (iCount == iCapacity) {
        // The result goes into a separate pointer so that iMaps still holds the old array if
        // growing fails.
        auto* grown = static_cast<CListedMap**>(SysRealloc(iMaps, sizeof(CListedMap*) * size_t(iCapacity + 4)));
        if (!grown) Leave(KErrNoMemory);
        iMaps = grown;
        iCapacity += 4;
    }
    CListedMap* map = new CListedMap;
    if (!map) Leave(KErrNoMemory);
    map->iFolder = NewCopy(folder);
    map->iName = NewCopy(name);
    map->iProductName = NewCopy(product);
    map->iItdc = NewCopy(itdc);
    map->iInfo = static_cast<int32_t*>(SysAlloc(32));
    // One test covers all five allocations; deleting the entry frees those that succeeded.
    if (!map->iFolder || !map->iName || !map->iProductName || !map->iItdc || !map->iInfo) {
        delete map;
        Leave(KErrNoMemory);
    }
    std::memcpy(map->iInfo, info, 32);
    map->iLineThree = lineThree;
    map->iBuild = build;
    // The count rises only once the entry is complete, so the destructor never meets a half-built
    // one.
    iMaps[iCount++] = map;
}
