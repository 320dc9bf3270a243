/*
 * Keeps four configurable path strings and builds the desktop file paths from them. The setters
 * store a folder with its separator already in place, so the path functions simply join folder and
 * name. An unset APN or transfer folder is worked out at each call from CFileManager's path for
 * kind 5.
 */
#include "device/desktop/DesktopFolders.h"

#include <string>

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"

namespace desktop {

namespace {
constexpr int32_t KBaseKind = 5;
std::string gApn, gPhoneBook, gTransfer, gSerial;

std::string WithSeparator(const char* aFolder) {
    std::string folder(aFolder ? aFolder : "");
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

void FolderOrDefault(Tdes& aOut, const std::string& aSet, const char* aBelowBase) {
    if (!aSet.empty()) {
        aOut.CopyZ(aSet.c_str());
        return;
    }
    // GetDirectoryPath without an output fills CFileManager's shared path buffer, so a path still
    // held there is overwritten.
    aOut.Copy(CFileManager::GetDirectoryPath(KBaseKind));
    Tptr below(aBelowBase);
    aOut.Append(below);
}

void AppendName(Tdes& aOut, const char* aName) {
    Tptr name(aName);
    aOut.Append(name);
}
} // namespace

void SetApnFolder(const char* aFolder) { gApn = WithSeparator(aFolder); }
void SetPhoneBookFolder(const char* aFolder) { gPhoneBook = WithSeparator(aFolder); }
void SetTransferFolder(const char* aFolder) { gTransfer = WithSeparator(aFolder); }
void SetSerialDevicePath(const char* aPath) { gSerial = aPath ? aPath : ""; }

void ApnFilePath(Tdes& aOut, const char* aName) {
    FolderOrDefault(aOut, gApn, "PelmarProjects\\Grevik\\");
    AppendName(aOut, aName);
}

void PhoneBookFilePath(Tdes& aOut) {
    // No default is looked up here: while gPhoneBook is empty, the result is the bare
    // "phonebook.dat".
    aOut.CopyZ(gPhoneBook.c_str());
    AppendName(aOut, "phonebook.dat");
}

void TransferFolder(Tdes& aOut) { FolderOrDefault(aOut, gTransfer, "BTFileTransfer\\"); }

void TransferFilePath(Tdes& aOut, const char* aName) {
    TransferFolder(aOut);
    AppendName(aOut, aName);
}

// The pointer into gSerial holds until the next SetSerialDevicePath.
const char* SerialDevicePath() { return gSerial.empty() ? "/dev/ttyS0" : gSerial.c_str(); }

int32_t DeleteUncached(const Tdes& aPath) {
    return FileDelete(aPath);
}

} // namespace desktop
