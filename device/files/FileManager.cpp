/*
 * Turns file numbers and folder kinds from a catalogue into paths, searches the data roots for
 * files, takes path texts apart and trims logs. Most lookups pass through ResolveFile, which
 * searches the folders of a kind first and otherwise composes the default path. Functions called
 * without an output write into one shared static buffer, so a returned path lasts only until the
 * next such call. Kind 1 is special: its folder is the current map folder, held in a second static
 * buffer that SetMapFolder fills.
 */
#include "device/files/FileManager.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "device/HostValues.h"
#include "foundation/active/Memory.h"
#include "foundation/text/CharClass.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/OsPath.h"

namespace {

struct TFileRow {
    int32_t iNumber;
    int32_t iKind;
    const char* iName;
};
struct TFolderRow {
    int32_t iKind;
    const char* iFolder;  // components, each followed by "\"
};
struct TTypeRow {
    int32_t iType;
    const char* iExtension;
    int32_t iKind;
};

// The catalogue is included three times. In each pass one macro yields a table row and the other
// two yield nothing, so one list feeds all three tables.
#define NAV_FILE(number, kind, name) {number, kind, name},
#define NAV_FOLDER(kind, folder)
#define NAV_TYPE(type, extension, kind)
const TFileRow KFiles[] = {
#include "device/files/FileCatalogue.inc"
};
#undef NAV_FILE
#undef NAV_FOLDER
#undef NAV_TYPE

#define NAV_FILE(number, kind, name)
#define NAV_FOLDER(kind, folder) {kind, folder},
#define NAV_TYPE(type, extension, kind)
const TFolderRow KFolders[] = {
#include "device/files/FileCatalogue.inc"
};
#undef NAV_FILE
#undef NAV_FOLDER
#undef NAV_TYPE

#define NAV_FILE(number, kind, name)
#define NAV_FOLDER(kind, folder)
#define NAV_TYPE(type, extension, kind) {type, extension, kind},
const TTypeRow KTypes[] = {
#include "device/files/FileCatalogue.inc"
};
#undef NAV_FILE
#undef NAV_FOLDER
#undef NAV_TYPE

// The tables are indexed by number, so a missing row would shift the ones behind it. The count is
// checked here but not the order: the rows must stand in ascending number order.
static_assert(sizeof(KFiles) / sizeof(KFiles[0]) == CFileManager::KFileCount, "files 1 to 133");
// Types start at 2, so type 2 is row 0 and type 35 is row 33.
static_assert(sizeof(KTypes) / sizeof(KTypes[0]) == CFileManager::KTypeCount - 1, "types 2 to 35");

const char KSdCardRoot[] = "/mnt/sdcard/";
const char KMovinandRoot[] = "/mnt/movinand/";

bool IsSeparator(uint8_t aByte) { return aByte == '/' || aByte == '\\'; }

bool SameByteCaseless(uint8_t aA, uint8_t aB) {
    if (IsSeparator(aA) && IsSeparator(aB)) return true;  // one separator to the file system
    return UpperByte(aA) == UpperByte(aB);
}

// aText starts with the first aCount bytes of aPrefix, without regard to
// case and to the kind of separator.
bool StartsWithBytes(const Tdes& aText, const uint8_t* aPrefix, int32_t aCount) {
    // Also guards the loop against reading past the text. An empty prefix matches every text.
    if (aCount > aText.ByteLength()) return false;
    const uint8_t* text = aText.Ptr();
    for (int32_t i = 0; i < aCount; ++i)
        if (!SameByteCaseless(text[i], aPrefix[i])) return false;
    return true;
}
bool StartsWith(const Tdes& aText, const Tdes& aPrefix) {
    return StartsWithBytes(aText, aPrefix.Ptr(), aPrefix.ByteLength());
}
bool StartsWithZ(const Tdes& aText, const char* aPrefix) {
    return StartsWithBytes(aText, reinterpret_cast<const uint8_t*>(aPrefix), int32_t(std::strlen(aPrefix)));
}

void ReplaceBytes(Tdes& aText, uint8_t aFrom, uint8_t aTo) {
    uint8_t* p = aText.Ptr();
    for (int32_t i = 0; i < aText.ByteLength(); ++i)
        if (p[i] == aFrom) p[i] = aTo;
}

int32_t LastIndexOf(const Tdes& aText, uint8_t aByte) {
    const uint8_t* p = aText.Ptr();
    for (int32_t i = aText.ByteLength() - 1; i >= 0; --i)
        if (p[i] == aByte) return i;
    return -1;
}

void AppendZ(Tdes& aText, const char* aTail) { aText.Append(Tptr(aTail)); }

const TFolderRow* FindFolder(int32_t aKind) {
    for (const TFolderRow& row : KFolders)
        if (row.iKind == aKind) return &row;
    return nullptr;
}

// Matches a name against a pattern of "*" and "?", ignoring case.
bool WildcardMatch(const uint8_t* aPattern, int32_t aPatternLength, const uint8_t* aName, int32_t aNameLength) {
    // On a mismatch the match goes back to the last "*" and lets it swallow one byte more. For
    // "a*c" and "abcc" the star first takes nothing, then "b"; the pattern is then used up with
    // one "c" left, so the star takes "bc" and the last "c" fits.
    int32_t p = 0, n = 0, star = -1, resume = 0;
    while (n < aNameLength) {
        if (p < aPatternLength && aPattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < aPatternLength && (aPattern[p] == '?' || SameByteCaseless(aPattern[p], aName[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < aPatternLength && aPattern[p] == '*') ++p;
    // Trailing stars may stand for nothing, so "ab**" matches "ab"; any other rest of the pattern
    // means no match.
    return p == aPatternLength;
}

int32_t LastSeparator(const Tdes& aPath) {
    const uint8_t* p = aPath.Ptr();
    for (int32_t i = aPath.ByteLength() - 1; i >= 0; --i)
        if (IsSeparator(p[i])) return i;
    return -1;
}

// Visits the files in the pattern's folder whose names the pattern matches;
// stops when aVisit answers true. The pattern "*.*" matches every name.
template <class F> void ScanPattern(const Tdes& aPattern, F&& aVisit) {
    // -1 without a separator: the folder is then empty and the whole text is the pattern.
    const int32_t split = LastSeparator(aPattern);
    Tbuf<512> folder;
    folder.CopyBytes(aPattern.Ptr(), split + 1);
    // Points into aPattern during the whole scan, so a visitor that changes that buffer must also
    // stop the scan.
    const uint8_t* pattern = aPattern.Ptr() + split + 1;
    const int32_t patternLength = aPattern.ByteLength() - split - 1;
    // Taken literally by WildcardMatch, "*.*" would demand a dot and miss names without an
    // extension.
    const bool everything = patternLength == 3 && std::memcmp(pattern, "*.*", 3) == 0;
    CFileScanner scanner(folder, CFileScanner::KFilesOnly);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        const Tdes& path = *entry->iPath;
        const uint8_t* name = path.Ptr() + entry->iNameStart;
        const int32_t nameLength = path.ByteLength() - entry->iNameStart;
        if (!everything && !WildcardMatch(pattern, patternLength, name, nameLength)) continue;
        if (aVisit(path, entry->iNameStart)) return;
    }
}

} // namespace

// ---- buffers and the catalogue -------------------------------------------------------

Tdes& CFileManager::PathBuffer() {
    // A single buffer for all callers: whoever needs a path beyond the next call has to copy it.
    static Tbuf<512> buffer;
    return buffer;
}

Tdes& CFileManager::MapFolder() {
    static Tbuf<512> folder;
    return folder;
}

int32_t CFileManager::DirectoryKindOfFile(int32_t aNumber) {
    if (aNumber < 1 || aNumber > KFileCount) return 0;
    return KFiles[aNumber - 1].iKind;
}

void CFileManager::FileName(int32_t aNumber, Tdes& aOut) {
    if (aNumber == 88) {
        // Number 88 replaces the content of aOut with a complete path, while the other numbers
        // append a bare name. Callers therefore pass an empty buffer.
        aOut.Copy(HostValues().UserDataPath());
        AppendZ(aOut, "eptsensors.cfg");
        return;
    }
    if (aNumber < 1 || aNumber > KFileCount) return;
    AppendZ(aOut, KFiles[aNumber - 1].iName);
}

Tdes& CFileManager::GetDirectory(int32_t aKind, Tdes* aOut) {
    Tdes& out = aOut ? *aOut : PathBuffer();
    out.SetLength(0);
    // A kind without a row leaves the output empty, so paths of that kind lie directly in their
    // storage root.
    if (const TFolderRow* row = FindFolder(aKind)) {
        const char* folder = row->iFolder;
        // A folder the unit keeps at a fixed place of its own system ("/var")
        // stays below the data roots here.
        while (*folder == '/') ++folder;
        AppendZ(out, folder);
    }
    return out;
}

// The part of a path in front of the catalogue folder. Kind 1 has none, as the map folder is
// already a complete path; with kind 31 it is the base path followed by "SDKFileCalls\".
void CFileManager::StorageRoot(int32_t aKind, Tdes& aOut) {
    aOut.SetLength(0);
    switch (aKind) {
    case 1:
        return;
    case 2: case 44:
        aOut.Copy(HostValues().UserDataPath());
        return;
    default:
        aOut.Copy(HostValues().BasePath());
        if (aKind == 31) AppendZ(aOut, "SDKFileCalls\\");
        if (aKind == 32) AppendZ(aOut, "SDKRegistry\\");
        if (aKind == 37) AppendZ(aOut, "movinand\\");
        return;
    }
}

Tdes& CFileManager::GetDirectoryPath(int32_t aKind, Tdes* aOut) {
    if (aKind == 1) {
        // This is the live map folder and not a copy: writing to the returned reference changes
        // the map folder.
        if (!aOut) return MapFolder();
        aOut->Copy(MapFolder());
        return *aOut;
    }
    Tdes& out = aOut ? *aOut : PathBuffer();
    Tbuf<512> root;
    StorageRoot(aKind, root);
    // GetDirectory clears its output before filling it, so the root is kept in its own buffer and
    // put in front afterwards.
    GetDirectory(aKind, &out);
    out.Insert(0, root);
    return out;
}

void CFileManager::CDirectoryAdder::AddDirectories(CFileScanner& aScanner) {
    switch (iKind) {
    case 1:
        AddDirectory(aScanner, MapFolder());
        return;
    case 2:
        AddDirectory(aScanner, HostValues().UserDataPath());
        return;
    default: {
        Tbuf<512> folder;
        Tbuf<512> below;
        // The relative folder is handed to the caller through iOut if one was given; otherwise a
        // local buffer serves.
        GetDirectory(iKind, iOut ? iOut : &below);
        const Tdes& name = iOut ? *iOut : below;
        folder.Copy(HostValues().BasePath());
        folder.Append(name);
        AddDirectory(aScanner, folder);
        // The second data root is optional. It is added after the base path, with the same
        // relative folder below it.
        if (HostValues().SecondPath().ByteLength() > 0) {
            folder.Copy(HostValues().SecondPath());
            folder.Append(name);
            AddDirectory(aScanner, folder);
        }
        return;
    }
    }
}

Tdes& CFileManager::ResolveFile(int32_t aKind, const Tdes& aName, Tdes* aOut) {
    // Built in a local buffer and copied out at the end, so aOut and the shared buffer are not
    // written while aName is still needed.
    Tbuf<512> result;
    if (aName.ByteLength() > 0) {
        CDirectoryAdder adder(aKind);
        FindFileInDirectories(result, adder, aName, 0);
    }
    // Nothing found: the answer is where the file would lie by default. A non-empty result is
    // therefore no proof that the file exists, and callers that care ask FileExistsCached. The
    // name is joined without adding a separator, so the folder text has to end in one.
    if (result.ByteLength() == 0) {
        GetDirectoryPath(aKind, &result);
        result.Append(aName);
    }
    Tdes& out = aOut ? *aOut : PathBuffer();
    out.Copy(result);
    return out;
}

Tdes& CFileManager::GetFilePath(int32_t aNumber) {
    Tdes& out = PathBuffer();
    // A number outside the catalogue names no file: an empty path, never the
    // data folder itself.
    if (aNumber < 1 || aNumber > KFileCount) {
        out.SetLength(0);
        return out;
    }
    const int32_t kind = DirectoryKindOfFile(aNumber);
    if (aNumber == 50) return GetDirectory(33, &out);  // no folder: an empty path
    if (aNumber == 88) {
        out.SetLength(0);
        FileName(88, out);
        return out;
    }
    Tbuf<512> name;
    FileName(aNumber, name);
    // Number 4 skips the search: its path is fixed below the storage root, even if a file of that
    // name lies in the second data root.
    if (aNumber == 4) {
        Tbuf<512> path;
        GetDirectoryPath(kind, &path);
        path.Append(name);
        out.Copy(path);
        return out;
    }
    if (aNumber >= 36 && aNumber <= 38 && HasMapFolder()) {
        // Postcode files are looked for first in the "zip" folder of the data
        // root that the base path lies in.
        MHostValues& host = HostValues();
        const Tdes* entries[2] = {nullptr, nullptr};
        int32_t count = 0;
        if (host.SecondPath().ByteLength() > 0 && DirectoryExists(host.SecondPath())) entries[count++] = &host.SecondPath();
        if (host.BasePath().ByteLength() > 0 && DirectoryExists(host.BasePath())) entries[count++] = &host.BasePath();
        for (int32_t i = 0; i < count; ++i) {
            if (!StartsWith(host.BasePath(), *entries[i])) continue;
            Tbuf<512> candidate;
            candidate.Copy(*entries[i]);
            Tbuf<16> zip;
            candidate.Append(GetDirectory(22, &zip));
            candidate.Append(name);
            if (FileExistsCached(candidate)) {
                out.Copy(candidate);
                return out;
            }
            // Only the first root that fits is tried; if the file is not there, the ordinary
            // search below takes over.
            break;
        }
    }
    return ResolveFile(kind, name, &out);
}

int32_t CFileManager::CreateDirectoryOfKind(int32_t aKind, Tdes& aOut) {
    // aOut receives the path in any case, also when the folder exists already or cannot be made.
    GetDirectoryPath(aKind, &aOut);
    if (DirectoryExists(aOut)) return 0;
    return MakeDirectory(aOut);
}

void CFileManager::CreateStandardDirectories() {
    Tbuf<512> folder;
    for (int32_t kind : {8, 11, 33, 35, 59, 60, 61}) CreateDirectoryOfKind(kind, folder);
}

// ---- speech files and voice packs ----------------------------------------------------

int32_t CFileManager::LanguageSpeechFileName(Tdes& aOut, const Tdes& aLanguage) {
    aOut.SetLength(0);
    const int32_t length = aLanguage.ByteLength() < 16 ? aLanguage.ByteLength() : 16;
    // Two bytes or fewer give no name, which also makes sure that the third byte read below
    // exists.
    if (length <= 2) return 0;
    AppendZ(aOut, "cspeech_");
    // A space as third byte means a two-letter code with something behind it: "en UK" gives
    // "cspeech_en.dat", while "ger" gives "cspeech_ger.dat".
    aOut.AppendBytes(aLanguage.Ptr(), aLanguage.Ptr()[2] == ' ' ? 2 : length);
    AppendZ(aOut, ".dat");
    return 1;
}

Tdes& CFileManager::GetSpeechFilePath(int32_t aNumber, const Tdes& aLanguage) {
    Tdes& out = PathBuffer();
    // At most 16 bytes of the language are used, plus the terminating zero that snprintf needs;
    // aLanguage itself carries only a length here.
    char language[17];
    const int32_t length = aLanguage.ByteLength() < 16 ? aLanguage.ByteLength() : 16;
    std::memcpy(language, aLanguage.Ptr(), size_t(length));
    language[length] = 0;

    // The file name: a prefix, the language, a suffix.
    const char* prefix = nullptr;
    const char* suffix = nullptr;
    switch (aNumber) {
    case 77:
        return ResolveFile(56, Tptr("recording.ctx"), &out);
    case 69: {
        Tbuf<64> name;
        // The file of the language in the map folder wins if it exists; otherwise the general
        // "cphonemectx.dat" of the same folder is named, whether it exists or not.
        if (LanguageSpeechFileName(name, aLanguage)) {
            ResolveFile(1, name, &out);
            if (FileExistsCached(out)) return out;
        }
        return ResolveFile(1, Tptr("cphonemectx.dat"), &out);
    }
    case 70: prefix = "digits", suffix = ".ctx"; break;
    case 71: prefix = "6", suffix = ".ctx"; break;
    case 72: prefix = "yes_no_", suffix = ".ctx"; break;
    case 73: prefix = "commands", suffix = ".ctx"; break;
    case 74: prefix = "postcodes", suffix = ".ctx"; break;
    case 76: prefix = "acmod3200_car_", suffix = "_f16_compact_lew2.dat"; break;
    case 78: prefix = "ddg2p_", suffix = "_vadvde_large_lew2.dat"; break;
    default:
        return GetFilePath(aNumber);
    }
    char name[128];
    // Number 70 with the language "eng" gives "digitseng.ctx".
    std::snprintf(name, sizeof(name), "%s%s%s", prefix, language, suffix);
    return ResolveFile(56, Tptr(name), &out);
}

// Unlike ResolveFile this has no default path: an empty result means the pack was not found.
// Number 7 looks for "data07.chk", number 123 for "data123.chk".
Tdes& CFileManager::FindVoicePack(int32_t aNumber) {
    char name[32];
    std::snprintf(name, sizeof(name), aNumber < 100 ? "data%02d.chk" : "data%d.chk", int(aNumber));
    CDirectoryAdder adder(39);
    Tdes& out = PathBuffer();
    Tbuf<512> found;
    FindFileInDirectories(found, adder, Tptr(name), 0);
    out.Copy(found);
    return out;
}

int32_t CFileManager::FindFileWithSuffix(Tdes& aOut, const Tdes& aPattern, const Tdes& aSuffix) {
    int32_t found = 0;
    ScanPattern(aPattern, [&](const Tdes& aPath, int32_t aNameStart) {
        if (!EndsWithCaseless(aPath, aSuffix)) return false;
        // Hands back the name without its folder. aOut stays as it was when no file fits.
        aOut.CopyBytes(aPath.Ptr() + aNameStart, aPath.ByteLength() - aNameStart);
        found = 1;
        return true;
    });
    return found;
}

int32_t CFileManager::DeleteMatchingFiles(const Tdes& aPattern) {
    ScanPattern(aPattern, [](const Tdes& aPath, int32_t) {
        DeleteFileUncached(aPath);
        // Answering false keeps the scan going through all matches. Single deletions that fail are
        // not reported, and the function returns 0 either way.
        return false;
    });
    return 0;
}

// ---- the map folder ------------------------------------------------------------------

int32_t CFileManager::SetMapFolder(const Tdes& aFolder) {
    // Must be set before the check, since ResolveFile looks up kind 1 through MapFolder. If
    // "mapinfo.dat" is missing, the folder ends up empty; the one set earlier does not come back.
    MapFolder().Copy(aFolder);
    Tbuf<512> info;
    ResolveFile(1, Tptr("mapinfo.dat"), &info);
    if (FileExistsCached(info)) return 0;
    MapFolder().SetLength(0);
    return -1;
}

void CFileManager::ClearMapFolder() { MapFolder().SetLength(0); }
int32_t CFileManager::HasMapFolder() { return MapFolder().ByteLength() > 0 ? 1 : 0; }

int32_t CFileManager::ReadCurrentMapPath(Tdes& aOut) {
    char* folder = HostValues().ReadCurrentMapFile();
    if (!folder) return 0;
    aOut.CopyZ(folder);
    // The text belongs to this function once it is returned, and is released after the copy.
    SysFree(folder);
    return 1;
}

int32_t CFileManager::WriteCurrentMapPath() { return HostValues().WriteCurrentMapFile(MapFolder()); }

// ---- device paths and path parts ---------------------------------------------------------

void CFileManager::ConvertDevicePath(Tdes& aPath) {
    MHostValues& host = HostValues();
    Tbuf<512> result;
    // The direction follows from the path itself. With the base path "C:\data\", the device path
    // "/mnt/sdcard/maps/a.dat" becomes "C:\data\maps\a.dat", and that one turns back into the
    // first.
    if (StartsWithZ(aPath, KSdCardRoot) || StartsWithZ(aPath, KMovinandRoot)) {
        const bool card = StartsWithZ(aPath, KSdCardRoot);
        const int32_t cut = int32_t(std::strlen(card ? KSdCardRoot : KMovinandRoot));
        // Without a second data root both device roots lead to the base path.
        result.Copy(card || host.SecondPath().ByteLength() == 0 ? host.BasePath() : host.SecondPath());
        Tbuf<512> rest;
        rest.CopyBytes(aPath.Ptr() + cut, aPath.ByteLength() - cut);
        ReplaceBytes(rest, '/', '\\');
        result.Append(rest);
    } else {
        const bool belowBase = StartsWith(aPath, host.BasePath());
        int32_t cut = belowBase ? host.BasePath().ByteLength() : host.SecondPath().ByteLength();
        if (cut > aPath.ByteLength()) cut = aPath.ByteLength();
        AppendZ(result, host.SecondPath().ByteLength() == 0 || belowBase ? KSdCardRoot : KMovinandRoot);
        Tbuf<512> rest;
        rest.CopyBytes(aPath.Ptr() + cut, aPath.ByteLength() - cut);
        ReplaceBytes(rest, '\\', '/');
        result.Append(rest);
    }
    aPath.Copy(result);
}

Tptr& CFileManager::PathPart(Tptr& aOut, const Tdes& aPath, int32_t aPart) {
    const uint8_t* p = aPath.Ptr();
    const int32_t length = aPath.ByteLength();
    const int32_t slash = LastIndexOf(aPath, '\\');
    const int32_t dot = LastIndexOf(aPath, '.');
    // aOut is set on the bytes of aPath, so it holds only while that buffer lives unchanged. This
    // empty view is also the answer for an empty path, an unknown part and a missing extension.
    aOut.SetRaw(p, 0, 0);
    if (length == 0) return aOut;
    switch (aPart) {
    case EPartFolder:
        aOut.SetRaw(p, slash + 1, slash + 1);
        break;
    case EPartBaseName: {
        const int32_t start = slash + 1;
        // A dot in front of the last backslash belongs to a folder: in "v1.2\readme" the base name
        // is "readme".
        const int32_t end = dot >= start ? dot : length;
        aOut.SetRaw(p + start, end - start, end - start);
        break;
    }
    case EPartExtension:
        if (dot >= 0) aOut.SetRaw(p + dot, length - dot, length - dot);
        break;
    case EPartName:
        aOut.SetRaw(p + slash + 1, length - slash - 1, length - slash - 1);
        break;
    default:
        break;
    }
    return aOut;
}

// ---- file types ------------------------------------------------------------------------

Tptr CFileManager::ExtensionForType(int32_t aType) {
    if (aType < 2 || aType > KTypeCount) return Tptr();
    return Tptr(KTypes[aType - 2].iExtension);
}

int32_t CFileManager::DirectoryKindOfType(int32_t aType) {
    if (aType < 2 || aType > KTypeCount) return 0;
    return KTypes[aType - 2].iKind;
}

int32_t CFileManager::HasFileType(const Tdes& aPath, int32_t aType) {
    const Tptr extension = ExtensionForType(aType);
    // The length test matters because EndsWithCaseless accepts an empty suffix, so an unknown type
    // would otherwise fit every path.
    return extension.ByteLength() > 0 && EndsWithCaseless(aPath, extension) ? 1 : 0;
}

void CFileManager::SetExtension(Tdes& aPath, const Tdes& aExtension) {
    const int32_t dot = LastIndexOf(aPath, '.');
    // The old dot goes as well, so aExtension has to bring its own: "a.dat" with ".chk" becomes
    // "a.chk". A path without a dot just gets the extension appended.
    if (dot >= 0) aPath.SetLength(dot);
    aPath.Append(aExtension);
}

void CFileManager::ReplaceExtension(Tdes& aPath, int32_t aType) { SetExtension(aPath, ExtensionForType(aType)); }

int32_t CFileManager::TypeOfPath(const Tdes& aPath) {
    const int32_t dot = LastIndexOf(aPath, '.');
    if (dot < 0) return 0;
    // The dot is counted, as the extensions in the table include it.
    const int32_t length = aPath.ByteLength() - dot;
    for (int32_t type = 2; type <= KTypeCount; ++type) {
        const char* extension = KTypes[type - 2].iExtension;
        if (int32_t(std::strlen(extension)) != length) continue;
        bool same = true;
        for (int32_t i = 0; i < length && same; ++i) {
            uint8_t c = aPath.Ptr()[dot + i];
            // Only the path's letters are lowered, so an extension in the catalogue has to be in
            // lower case to be found. If two types share one, the lower type number is returned.
            if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
            same = c == uint8_t(extension[i]);
        }
        if (same) return type;
    }
    return 0;
}

void CFileManager::InsertNameSuffix(Tdes& aPath, const Tdes& aName) {
    const int32_t dot = LastIndexOf(aPath, '.');
    // Without an extension there is no place for the suffix, and the path stays as it is, upper
    // case included.
    if (dot < 0) return;
    Tbuf<257> suffix;
    suffix.AppendBytes("_", 1);
    const int32_t count = aName.ByteLength() < 255 ? aName.ByteLength() : 255;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t c = aName.Ptr()[i];
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                          c == '_';
        // Works byte by byte, so a character of two bytes gives two underscores. "Log.txt" with
        // the name "My Phone" ends as "log_my_phone.txt".
        const uint8_t out = keep ? c : uint8_t('_');
        suffix.AppendBytes(&out, 1);
    }
    aPath.Insert(dot, suffix);
    // Lowers the whole path, folders included, and not just the inserted part.
    uint8_t* p = aPath.Ptr();
    for (int32_t i = 0; i < aPath.ByteLength(); ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = uint8_t(p[i] + 32);
}

// ---- trimming a log ---------------------------------------------------------------------

int32_t CFileManager::TrimFileToTail(const Tdes& aPath, int32_t aMaxBytes) {
    RGameFile source;
    if (source.Open(aPath) != 0) return 0;
    const int32_t size = source.Size();
    // An empty log has nothing to keep: it is left alone.
    if (size < 0 || size == 0 || size <= aMaxBytes) {
        source.Close();
        // A log that is short enough is not touched, and its present size is the result.
        return size < 0 ? 0 : size;
    }

    // The shortened log is built in one temporary file, and the other takes a copy of the old log,
    // so the original is not written to before both are complete.
    Tbuf<512> trimmed;
    Tbuf<512> backup;
    if (!CreateTempFile(trimmed)) return 0;
    if (!CreateTempFile(backup)) {
        DeleteFileUncached(trimmed);
        return 0;
    }
    auto dropTemps = [&] {
        DeleteFileUncached(trimmed);
        DeleteFileUncached(backup);
    };
    RGameFile target;
    if (target.OpenWrite(trimmed) != 0) {
        dropTemps();
        return 0;
    }

    constexpr int32_t KBlock = 65536;
    uint8_t* block = static_cast<uint8_t*>(SysAlloc(KBlock));
    // The mark comes on top of the aMaxBytes of kept text. A failed allocation is carried in
    // result, which skips the seek and the loop and ends in the common cleanup.
    int32_t result = block ? target.WriteLine("<FILETRIMMED>\n\n>") : KErrNoMemory;
    // Keeps the end of the log: with 100,000 bytes and a limit of 70,000 it starts at 30,000 and
    // copies blocks of 65,536 and 4,464 bytes. The cut falls on a byte, not on a line start.
    if (result == 0 && source.Seek(size - aMaxBytes) != 0) result = KErrGeneral;
    for (int32_t left = aMaxBytes; result == 0 && left > 0;) {
        const int32_t read = source.Read(block, left < KBlock ? left : KBlock);
        if (read <= 0) break;
        result = target.Write(block, read);
        left -= read;
    }
    SysFree(block);
    // Both files are closed before the copies below open them again by path.
    source.Close();
    target.Close();
    if (result != 0) {
        dropTemps();
        // Only an incomplete write is passed on as a code; the other failures give 0, and the log
        // has not been changed at this point.
        return result == KErrIncompleteWrite ? KErrIncompleteWrite : 0;
    }

    // Without a backup the log is not overwritten, since the step after this one could then not be
    // undone.
    if (CopyFileUncached(aPath, backup) != 0) {
        dropTemps();
        return 0;
    }
    if (CopyFileUncached(trimmed, aPath) != 0) {
        CopyFileUncached(backup, aPath);  // put the old log back
        dropTemps();
        return 0;
    }
    const bool removed = DeleteFileUncached(trimmed) == 0 && DeleteFileUncached(backup) == 0;
    if (!removed) return 0;
    std::printf("Removed temp files %s and %s successfully.\n", TOsPath(trimmed).Get(), TOsPath(backup).Get());
    // Measured anew, because the mark and a read that ended early make the size differ from
    // aMaxBytes.
    const int32_t newSize = FileSize(aPath);
    return newSize < 0 ? 0 : newSize;
}

// ---- file operations that keep the existence cache right ---------------------------------

int32_t FileExistsCached(const Tdes& aPath) { return CFileExistsCache::Instance().FileExists(aPath); }

int32_t ResolvedFileExists(int32_t aKind, const Tdes& aName) {
    Tbuf<512> path;
    CFileManager::ResolveFile(aKind, aName, &path);
    return FileExistsCached(path);
}

int32_t WellKnownFileExists(int32_t aNumber) {
    const Tdes& path = CFileManager::GetFilePath(aNumber);
    // An empty path, as for a number outside the catalogue, counts as missing without asking the
    // cache.
    return path.ByteLength() > 0 ? FileExistsCached(path) : 0;
}

int32_t DeleteFileUncached(const Tdes& aPath) {
    return FileDelete(aPath);
}

int32_t DeleteWellKnownFile(int32_t aNumber) {
    Tbuf<512> path;
    // Copied out of the shared buffer, so that the deletion works on a path no other call can
    // change.
    path.Copy(CFileManager::GetFilePath(aNumber));
    return DeleteFileUncached(path);
}

int32_t MoveFileUncached(const Tdes& aFrom, const Tdes& aTo) {
    return FileMove(aFrom, aTo);
}

int32_t CopyFileUncached(const Tdes& aFrom, const Tdes& aTo) {
    return FileCopy(aFrom, aTo);
}

int32_t ReplaceFileUncached(const Tdes& aFrom, const Tdes& aTo) {
    // The result is ignored because aTo need not exist; what counts is whether the move succeeds.
    FileDelete(aTo);
    return FileMove(aFrom, aTo);
}

int32_t EndsWithCaseless(const Tdes& aText, const Tdes& aSuffix) {
    // Negative when the suffix is longer than the text, which then cannot fit. An empty suffix
    // fits every text.
    const int32_t offset = aText.ByteLength() - aSuffix.ByteLength();
    if (offset < 0) return 0;
    for (int32_t i = 0; i < aSuffix.ByteLength(); ++i)
        if (UpperByte(aText.Ptr()[offset + i]) != UpperByte(aSuffix.Ptr()[i])) return 0;
    return 1;
}

// Works in place and keeps the length: "a-b 1" becomes "a.b.1". Bytes outside ASCII turn into one
// dot each.
void DotNonAlphanumerics(char* aText) {
    for (; *aText; ++aText) {
        const uint8_t c = uint8_t(*aText);
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!keep) *aText = '.';
    }
}
