// Lists the entries of one folder, of a tree of folders, or of the folders a
// directory adder supplies. Every entry is listed (no name patterns) and
// nothing is sorted: callers match names and sort (SortItems) themselves.
//
// Subfolders are walked depth first, the ones found last first. With a type
// filter only files or only folders are returned (subfolders are still
// walked); names or root-relative paths returned before can be suppressed
// (compared upper-cased through a 32-bit hash, so equal hashes count as
// repeats). Folder entries end with "\".
//
// Use: construct, First once, then Next until null. A new walk needs a new
// scanner.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class CFileScanner : public CBase {
public:
    static constexpr int32_t KWalkSubfolders = 0x1;
    static constexpr int32_t KSkipRepeatedNames = 0x2;
    static constexpr int32_t KSkipRepeatedPaths = 0x4;   // relative to the root
    static constexpr int32_t KListing = 0x100;           // set while a listing runs
    static constexpr int32_t KFromAdder = 0x200;         // set by the adder constructor
    static constexpr int32_t KFilesOnly = 0x10000;
    static constexpr int32_t KFoldersOnly = 0x20000;
    static constexpr int32_t KFilesAndFolders = 0x30000;
    static constexpr int32_t KAddedFoldersFirst = 0x40000;  // with an adder

    struct TEntry {
        int32_t iIsFolder;
        Tdes* iPath;          // the entry's full path (the scanner's own text)
        int32_t iRootLength;  // characters of iPath that form the root
        int32_t iNameStart;   // where the entry's name starts in iPath
    };

    class MDirectoryAdder {
    public:
        virtual ~MDirectoryAdder();
        virtual void AddDirectories(CFileScanner& aScanner) = 0;
        // Adds aFolder when it is a folder: 1, else 0.
        static int32_t AddDirectory(CFileScanner& aScanner, const Tdes& aFolder);
    };

    CFileScanner(MDirectoryAdder& aAdder, int32_t aFlags);
    CFileScanner(const Tdes& aFolder, int32_t aFlags);
    ~CFileScanner() override;

    TEntry* First();  // null when there is no entry (or no memory for the walk)
    TEntry* Next();   // valid until the next call or destruction

private:
    struct TPendingList;
    struct TSeenSet;
    struct TSearchState;
    enum class EPop { ENothing, EMarker, EName };

    void Construct(int32_t aFlags);
    bool Push(const Tdes& aName);
    bool PushMarker();
    EPop Pop(Tdes& aName);
    bool PopFolder();
    bool MakeEntry(const Tdes& aName, bool aIsFolder);
    void StartListing();
    bool ReadListing(Tdes& aName, bool& aIsFolder);
    void CloseListing();
    bool Passes(bool aIsFolder);
    bool InsertSeen(uint32_t aHash);

    Tbuf<512> iPath;
    int32_t iRootLength = 0;
    int32_t iFolderLength = 0;
    TPendingList* iPending = nullptr;
    TSeenSet* iSeen = nullptr;
    TEntry iEntry = {0, nullptr, 0, 0};
    int32_t iFlags = 0;
    TSearchState* iSearch = nullptr;
    int32_t iAddedCursor = 0;  // walk over the added folders: end of the next one
};

// The first added folder (the last added first) that holds the file aName:
// aOut becomes that folder followed by aName, or empty. With flag 0x1 the
// folders below the added ones are tried too, depth first.
Tdes& FindFileInDirectories(Tdes& aOut, CFileScanner::MDirectoryAdder& aAdder, const Tdes& aName, int32_t aFlags);
// The same for a folder named aName.
Tdes& FindDirInDirectories(Tdes& aOut, CFileScanner::MDirectoryAdder& aAdder, const Tdes& aName, int32_t aFlags);
