#include "foundation/files/FileScanner.h"

#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Hash.h"
#include "platform/FileSystem.h"

// Pending folders: names back to back, each followed by its byte count in
// two bytes, so that the last one can be taken off the end. A record of
// length 0 is a level marker.
struct CFileScanner::TPendingList {
    int32_t iCapacity;
    int32_t iUsed;
    uint8_t* iBlock;
};

// Hashes of what was returned, in ascending order.
struct CFileScanner::TSeenSet {
    int32_t iCapacity;
    int32_t iCount;
    uint32_t* iBlock;
};

struct CFileScanner::TSearchState {
    bool iStartNew;  // the next read starts a new listing
    platform::TFolderListing* iListing;
};

namespace {

constexpr int32_t KPendingBytes = 16384;
constexpr int32_t KSeenEntries = 1024;

bool IsSeparator(uint32_t aCode) { return aCode == '\\' || aCode == '/'; }

bool EndsWithSeparator(const Tdes& aText) {
    int32_t n = aText.Length();
    return n > 0 && IsSeparator(aText.CharAt(n - 1));
}

void AppendSeparator(Tdes& aText) { aText.AppendChar(uint32_t(PathSeparator)); }

} // namespace

CFileScanner::MDirectoryAdder::~MDirectoryAdder() = default;

CFileScanner::CFileScanner(MDirectoryAdder& aAdder, int32_t aFlags) {
    Construct(aFlags | KFromAdder);
    aAdder.AddDirectories(*this);
}

CFileScanner::CFileScanner(const Tdes& aFolder, int32_t aFlags) {
    Construct(aFlags);
    iPath.Copy(aFolder);
    iRootLength = iPath.Length();
    if (!EndsWithSeparator(iPath)) AppendSeparator(iPath);
    iFolderLength = iPath.Length();
}

void CFileScanner::Construct(int32_t aFlags) {
    iFlags = aFlags;
    iSearch = static_cast<TSearchState*>(SysAllocZ(sizeof(TSearchState)));
    if (iSearch) {
        iSearch->iStartNew = true;
        iSearch->iListing = nullptr;
    }
    if (iFlags & (KWalkSubfolders | KFromAdder)) {
        iPending = static_cast<TPendingList*>(SysAllocZ(sizeof(TPendingList)));
        if (iPending) {
            iPending->iBlock = static_cast<uint8_t*>(SysAlloc(KPendingBytes));
            iPending->iCapacity = iPending->iBlock ? KPendingBytes : 0;
        }
    }
    if (iFlags & (KSkipRepeatedNames | KSkipRepeatedPaths)) {
        iSeen = static_cast<TSeenSet*>(SysAllocZ(sizeof(TSeenSet)));
        if (iSeen) {
            iSeen->iBlock = static_cast<uint32_t*>(SysAlloc(KSeenEntries * sizeof(uint32_t)));
            iSeen->iCapacity = iSeen->iBlock ? KSeenEntries : 0;
        }
    }
}

CFileScanner::~CFileScanner() {
    CloseListing();
    SysFree(iSearch);
    if (iPending) SysFree(iPending->iBlock);
    SysFree(iPending);
    if (iSeen) SysFree(iSeen->iBlock);
    SysFree(iSeen);
}

// ---- the pending list -----------------------------------------------------

bool CFileScanner::Push(const Tdes& aName) {
    if (!iPending || !iPending->iBlock) return false;
    int32_t bytes = aName.ByteLength();
    int32_t needed = bytes + 2;
    if (bytes > 0xFFFF) return false;
    if (iPending->iUsed + needed > iPending->iCapacity) {
        int32_t capacity = iPending->iCapacity * 2;  // one doubling per push
        if (iPending->iUsed + needed > capacity) return false;
        uint8_t* block = static_cast<uint8_t*>(SysRealloc(iPending->iBlock, size_t(capacity)));
        if (!block) return false;
        iPending->iBlock = block;
        iPending->iCapacity = capacity;
    }
    uint8_t* at = iPending->iBlock + iPending->iUsed;
    if (bytes > 0) std::memcpy(at, aName.Ptr(), size_t(bytes));
    at[bytes] = uint8_t(bytes & 0xFF);
    at[bytes + 1] = uint8_t(bytes >> 8);
    iPending->iUsed += needed;
    return true;
}

bool CFileScanner::PushMarker() {
    Tbuf<4> none;
    return Push(none);
}

CFileScanner::EPop CFileScanner::Pop(Tdes& aName) {
    if (!iPending || iPending->iUsed < 2) return EPop::ENothing;
    const uint8_t* end = iPending->iBlock + iPending->iUsed;
    int32_t bytes = end[-2] | end[-1] << 8;
    if (bytes == 0) {
        iPending->iUsed -= 2;
        // A lone marker is the end of the walk: nothing is popped.
        return iPending->iUsed == 0 ? EPop::ENothing : EPop::EMarker;
    }
    aName.CopyBytes(end - 2 - bytes, bytes);
    iPending->iUsed -= bytes + 2;
    // One marker per level the name descends, so that the walk comes back to
    // the name's parent after its subtree.
    int32_t levels = 0;
    for (int32_t i = 0; i < aName.Length(); ++i) levels += IsSeparator(aName.CharAt(i)) ? 1 : 0;
    if (!EndsWithSeparator(aName)) ++levels;  // its entry gets the separator
    for (int32_t i = 0; i < levels; ++i) PushMarker();
    return EPop::EName;
}

bool CFileScanner::PopFolder() {
    Tbuf<512> name;
    for (;;) {
        EPop popped = Pop(name);
        if (popped == EPop::ENothing) return false;
        if (popped == EPop::EMarker) {
            // Up one level: back to the current folder, then its last component off.
            int32_t pos = iFolderLength - 1;
            while (pos > 0 && !IsSeparator(iPath.CharAt(pos - 1))) --pos;
            iFolderLength = pos > 0 ? pos : 0;
            iPath.SetLength(iFolderLength);
            continue;
        }
        if (!MakeEntry(name, true)) continue;  // a path too long to hold: not walked
        iFolderLength = iPath.Length();
        StartListing();
        return true;
    }
}

// ---- entries and listings ---------------------------------------------------

bool CFileScanner::MakeEntry(const Tdes& aName, bool aIsFolder) {
    bool wasEmpty = iFolderLength == 0;
    iPath.SetLength(iFolderLength);
    iPath.Append(aName);
    bool whole = iPath.Length() == iFolderLength + aName.Length();
    if (whole && aIsFolder && !EndsWithSeparator(iPath)) {
        AppendSeparator(iPath);
        whole = EndsWithSeparator(iPath) && iPath.Length() == iFolderLength + aName.Length() + 1;
    }
    if (!whole) {
        iPath.SetLength(iFolderLength);
        return false;
    }
    if (wasEmpty) iRootLength = aName.Length();
    iEntry.iIsFolder = aIsFolder ? 1 : 0;
    iEntry.iPath = &iPath;
    iEntry.iRootLength = iRootLength;
    iEntry.iNameStart = iFolderLength;
    return true;
}

void CFileScanner::StartListing() {
    CloseListing();
    if (iSearch) iSearch->iStartNew = true;
    iFlags |= KListing;
}

void CFileScanner::CloseListing() {
    if (iSearch && iSearch->iListing) {
        platform::CloseFolderListing(iSearch->iListing);
        iSearch->iListing = nullptr;
    }
}

bool CFileScanner::ReadListing(Tdes& aName, bool& aIsFolder) {
    if (!iSearch) return false;
    if (iSearch->iStartNew) {
        iSearch->iStartNew = false;
        Tptr folder;
        iPath.Left(folder, iFolderLength);
        TOsPath path(folder);
        iSearch->iListing = platform::OpenFolderListing(path.IsEmpty() ? "." : path.Get());
    }
    if (!iSearch->iListing) return false;
    char name[1024];
    for (;;) {
        if (!platform::NextFolderEntry(iSearch->iListing, name, int32_t(sizeof(name)), &aIsFolder)) return false;
        Tptr view;
        aName.CopyFromUtf8(view, name, int32_t(std::strlen(name)));
        if (aName.Length() > 0) return true;
    }
}

bool CFileScanner::InsertSeen(uint32_t aHash) {
    if (!iSeen || !iSeen->iBlock) return false;
    int32_t lo = 0, hi = iSeen->iCount;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (iSeen->iBlock[mid] < aHash) lo = mid + 1; else hi = mid;
    }
    if (lo < iSeen->iCount && iSeen->iBlock[lo] == aHash) return false;
    if (iSeen->iCount == iSeen->iCapacity) {
        int32_t capacity = iSeen->iCapacity * 2;
        uint32_t* block = static_cast<uint32_t*>(SysRealloc(iSeen->iBlock, size_t(capacity) * sizeof(uint32_t)));
        if (!block) return false;  // the entry is skipped
        iSeen->iBlock = block;
        iSeen->iCapacity = capacity;
    }
    std::memmove(iSeen->iBlock + lo + 1, iSeen->iBlock + lo, size_t(iSeen->iCount - lo) * sizeof(uint32_t));
    iSeen->iBlock[lo] = aHash;
    ++iSeen->iCount;
    return true;
}

bool CFileScanner::Passes(bool aIsFolder) {
    int32_t type = (iFlags >> 16) & 7;
    if (type == 1 && aIsFolder) return false;
    if (type == 2 && !aIsFolder) return false;
    if (iFlags & (KSkipRepeatedNames | KSkipRepeatedPaths)) {
        Tptr part;
        iPath.Mid(part, (iFlags & KSkipRepeatedNames) ? iEntry.iNameStart : iRootLength);
        Tbuf<512> key(part);
        UpperCase(key);
        if (!InsertSeen(Hash32(key))) return false;
    }
    return true;
}

// ---- the walk ---------------------------------------------------------------

CFileScanner::TEntry* CFileScanner::First() {
    bool needsPending = iFlags & (KWalkSubfolders | KFromAdder);
    bool needsSeen = iFlags & (KSkipRepeatedNames | KSkipRepeatedPaths);
    if (!iSearch || (needsPending && (!iPending || !iPending->iBlock)) ||
        (needsSeen && (!iSeen || !iSeen->iBlock)))
        return nullptr;
    if (iFlags & KFromAdder) {
        if (iPending->iUsed == 0) return nullptr;
        if (iFlags & KAddedFoldersFirst) {
            iAddedCursor = iPending->iUsed;
        } else if (!PopFolder()) {
            return nullptr;
        }
    } else if (iFlags & KWalkSubfolders) {
        PushMarker();  // the end of the walk
    }
    if (!(iFlags & KAddedFoldersFirst) && !(iFlags & KFromAdder)) {
        iFolderLength = iPath.Length();
        StartListing();
    }
    return Next();
}

CFileScanner::TEntry* CFileScanner::Next() {
    if (iFlags & KAddedFoldersFirst) {
        if (iAddedCursor >= 2) {
            const uint8_t* end = iPending->iBlock + iAddedCursor;
            int32_t bytes = end[-2] | end[-1] << 8;
            iAddedCursor -= bytes + 2;
            iPath.CopyBytes(end - 2 - bytes, bytes);
            iRootLength = iPath.Length();
            if (!EndsWithSeparator(iPath)) AppendSeparator(iPath);
            iFolderLength = 0;
            iEntry.iIsFolder = 1;
            iEntry.iPath = &iPath;
            iEntry.iRootLength = iRootLength;
            iEntry.iNameStart = 0;
            return &iEntry;
        }
        iFlags &= ~KAddedFoldersFirst;
        iPath.SetLength(0);
        iFolderLength = 0;
        if (!(iFlags & KFilesAndFolders) || !PopFolder()) return nullptr;
    }
    if (!(iFlags & KListing)) return nullptr;

    Tbuf<512> name;
    for (;;) {
        bool isFolder = false;
        if (ReadListing(name, isFolder)) {
            if (!MakeEntry(name, isFolder)) continue;
            if ((iFlags & KWalkSubfolders) && isFolder) {
                Tptr below;
                iPath.Mid(below, iEntry.iNameStart);
                Tbuf<512> pushed(below);
                Push(pushed);  // a full list drops the subfolder
            }
            if (Passes(isFolder)) return &iEntry;
            continue;
        }
        CloseListing();
        iFlags &= ~KListing;
        if ((iFlags & (KWalkSubfolders | KFromAdder)) && PopFolder()) continue;
        iPath.SetLength(iFolderLength);
        return nullptr;
    }
}

int32_t CFileScanner::MDirectoryAdder::AddDirectory(CFileScanner& aScanner, const Tdes& aFolder) {
    if (!DirectoryExists(aFolder)) return 0;
    return aScanner.Push(aFolder) ? 1 : 0;
}

namespace {

Tdes& FindInDirectories(Tdes& aOut, CFileScanner::MDirectoryAdder& aAdder, const Tdes& aName, int32_t aFlags,
                        bool aFolder) {
    int32_t flags = aFlags | CFileScanner::KAddedFoldersFirst;
    if (aFlags & CFileScanner::KWalkSubfolders) flags |= CFileScanner::KFoldersOnly;
    CFileScanner scanner(aAdder, flags);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        aOut.Copy(*entry->iPath);
        aOut.Append(aName);
        if (aOut.Length() != entry->iPath->Length() + aName.Length()) continue;  // did not fit
        bool found = aFolder ? DirectoryExists(aOut) != 0 : CFileExistsCache::Instance().FileExists(aOut) != 0;
        if (found) return aOut;
    }
    aOut.SetLength(0);
    return aOut;
}

} // namespace

Tdes& FindFileInDirectories(Tdes& aOut, CFileScanner::MDirectoryAdder& aAdder, const Tdes& aName, int32_t aFlags) {
    return FindInDirectories(aOut, aAdder, aName, aFlags, false);
}

Tdes& FindDirInDirectories(Tdes& aOut, CFileScanner::MDirectoryAdder& aAdder, const Tdes& aName, int32_t aFlags) {
    return FindInDirectories(aOut, aAdder, aName, aFlags, true);
}
