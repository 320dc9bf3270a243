// The catalogue through which the system finds its data files. A well-known
// file number (1..133) names a file and its storage kind; a storage kind
// (1..77) names a root (base path, second path, user data path or the open
// map's folder) and a folder below it. Also: the open map's folder, file
// types by extension, device paths ("/mnt/sdcard/...") to desktop paths and
// back, and file operations that keep the file-existence cache right.
//
// Paths use "\" between the system's own components. Most operations answer
// in one shared 512-byte buffer, valid until the next such call. Paths that
// do not fit a buffer are cut at its capacity. Nothing here leaves.
#pragma once
#include <cstdint>

#include "foundation/files/FileScanner.h"
#include "foundation/text/Tdes.h"

class CFileManager {
public:
    static constexpr int32_t KFileCount = 133;
    static constexpr int32_t KKindCount = 77;
    static constexpr int32_t KTypeCount = 35;

    static Tdes& PathBuffer();
    static Tdes& MapFolder();  // empty until a map is opened; the folder of kind 1

    // The full path of a well-known file (in the shared buffer).
    static Tdes& GetFilePath(int32_t aNumber);
    // Appends the file's name (number 88 writes its whole path over aOut);
    // numbers without a name leave aOut as it was.
    static void FileName(int32_t aNumber, Tdes& aOut);
    static int32_t DirectoryKindOfFile(int32_t aNumber);  // 0 outside 1..133
    // The kind's folder below its root, ending in "\" (empty for kinds without one).
    static Tdes& GetDirectory(int32_t aKind, Tdes* aOut = nullptr);
    static void StorageRoot(int32_t aKind, Tdes& aOut);
    // Root + folder; kind 1 is the map folder.
    static Tdes& GetDirectoryPath(int32_t aKind, Tdes* aOut = nullptr);
    // aName in the first search folder of the kind that holds it, else in the
    // kind's default folder (where a caller may create it).
    static Tdes& ResolveFile(int32_t aKind, const Tdes& aName, Tdes* aOut = nullptr);
    // 0 when the folder existed, else the result of creating it.
    static int32_t CreateDirectoryOfKind(int32_t aKind, Tdes& aOut);
    static void CreateStandardDirectories();  // kinds 8, 11, 33, 35, 59, 60, 61

    // Speech-recognition files 69..78 named by the language code (at most 16 bytes).
    static Tdes& GetSpeechFilePath(int32_t aNumber, const Tdes& aLanguage);
    // File 69's name for the language ("cspeech_" + code + ".dat"): 1, or 0
    // for a code of at most two characters.
    static int32_t LanguageSpeechFileName(Tdes& aOut, const Tdes& aLanguage);
    // "data%02d.chk" (or "data%d.chk" from 100) in the voices folders; empty when none.
    static Tdes& FindVoicePack(int32_t aNumber);
    // 1 and the name (no folder) of the first file that the pattern (a
    // folder and a name with "*" and "?") matches and that ends in aSuffix.
    static int32_t FindFileWithSuffix(Tdes& aOut, const Tdes& aPattern, const Tdes& aSuffix);
    static int32_t DeleteMatchingFiles(const Tdes& aPattern);  // 0

    // 0 when the folder holds "mapinfo.dat"; else the map folder is emptied and -1.
    static int32_t SetMapFolder(const Tdes& aFolder);
    static void ClearMapFolder();
    static int32_t HasMapFolder();
    // The folder the marker file recorded: 1 and the folder, or 0.
    static int32_t ReadCurrentMapPath(Tdes& aOut);
    static int32_t WriteCurrentMapPath();  // records the map folder; 0 on success

    // "/mnt/sdcard/..." and "/mnt/movinand/..." become desktop paths below
    // the base and second path; any other path is taken as a desktop path
    // and becomes a device path.
    static void ConvertDevicePath(Tdes& aPath);
    enum { EPartFolder = 1, EPartBaseName = 2, EPartExtension = 3, EPartName = 4 };
    static Tptr& PathPart(Tptr& aOut, const Tdes& aPath, int32_t aPart);

    static Tptr ExtensionForType(int32_t aType);  // ".bif" ...; empty for none
    static int32_t HasFileType(const Tdes& aPath, int32_t aType);
    static void ReplaceExtension(Tdes& aPath, int32_t aType);
    static void SetExtension(Tdes& aPath, const Tdes& aExtension);
    static int32_t TypeOfPath(const Tdes& aPath);  // 0 when unknown
    static int32_t DirectoryKindOfType(int32_t aType);  // where downloads of the type go
    // "_" + aName (made of letters, digits, "-" and "_") before the last "."; the
    // whole path in lower case. Nothing for a path without a ".".
    static void InsertNameSuffix(Tdes& aPath, const Tdes& aName);
    // Keeps the last aMaxBytes of a growing log behind a "<FILETRIMMED>"
    // line: the new size, the size when it was small enough, 0 when it could
    // not be done, -23 when writing failed (the file then stays as it was).
    static int32_t TrimFileToTail(const Tdes& aPath, int32_t aMaxBytes);

    class CDirectoryAdder : public CFileScanner::MDirectoryAdder {
    public:
        explicit CDirectoryAdder(int32_t aKind, Tdes* aOut = nullptr) : iKind(aKind), iOut(aOut) {}
        void AddDirectories(CFileScanner& aScanner) override;
    private:
        int32_t iKind;
        Tdes* iOut;
    };
};

int32_t FileExistsCached(const Tdes& aPath);
int32_t ResolvedFileExists(int32_t aKind, const Tdes& aName);
int32_t WellKnownFileExists(int32_t aNumber);
int32_t DeleteFileUncached(const Tdes& aPath);
int32_t DeleteWellKnownFile(int32_t aNumber);
int32_t MoveFileUncached(const Tdes& aFrom, const Tdes& aTo);
int32_t CopyFileUncached(const Tdes& aFrom, const Tdes& aTo);
int32_t ReplaceFileUncached(const Tdes& aFrom, const Tdes& aTo);
int32_t EndsWithCaseless(const Tdes& aText, const Tdes& aSuffix);
void DotNonAlphanumerics(char* aText);
