// The values the host hands the navigator through the bridge, held for the
// whole process (until the bridge resets them): the data folders, the
// device-type text and model number, the start position, the host callback,
// and the folder searched first for libraries loaded at run time.
//
// Folders end in a separator ("\" or "/") when not empty; the texts are 264
// bytes (the device-type text 32). A joined or rebased path that would not
// fit is refused rather than cut, so that it never names another file.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

// The host's callback: code 0 a new start position ({x, y}, two 32-bit
// words), 1 fill the 264-byte user data path, 2 fill the 32-byte
// device-type text (each NUL-terminated).
using THostCallback = void (*)(int32_t aCode, void* aData);

constexpr int32_t KHostPathSize = 264;
constexpr int32_t KDeviceTypeSize = 32;

// Every value back to "nothing given": paths and the device-type text
// empty (its length 8), model -1, no start position, no callback. Also
// connects these values to the device layer.
void ResetHostValues();
// Lets the device layer and the file catalogue read these values.
void ConnectHostValues();

void SetHostCallback(THostCallback aCallback);
THostCallback HostCallback();

// Appends "\" unless the text ends in "/" or "\"; an empty text becomes "\".
void EnsureTrailingSeparator(Tdes& aText);
// aFolder becomes the folder with "\" for every "/", a trailing separator
// and aName: 1, or 0 (aFolder emptied) when the result does not fit.
int32_t JoinPath(Tdes& aFolder, const Tdes& aName);
// Whether the aCount bytes at aA and aB name the same folder text: ASCII
// letters without regard to case, "/" and "\" the same separator.
bool SameFolderBytes(const uint8_t* aA, const uint8_t* aB, int32_t aCount);

void SetBasePath(const Tdes& aPath);
void SetSecondPath(const Tdes& aPath);
const Tdes& GetBasePath();
const Tdes& GetSecondPath();
// The global settings file to read ("newsettings.dat" while it exists in
// the base path, else "settings.dat") and to write ("newsettings.dat").
const Tdes& GetSettingsReadPath();
const Tdes& GetSettingsWritePath();
// Asked of the host on first use; when the host's folder is missing, moved
// into this user's application-data folder where the two share a component.
const Tdes& GetUserDataPath();

// Copies the 32-byte device-type text (asked of the host while empty) to
// aOut (32 bytes) and its stored length to *aLength.
void GetDeviceTypeString(char* aOut, int32_t* aLength);
// Model 45 is stored as 49 when the device-type text starts with "GP".
void SetDeviceModelNumber(int32_t aModel);
int32_t GetDeviceModelNumber();

int32_t HasStartPosition();
void GetStartPosition(int32_t& aX, int32_t& aY);
// Stores the position the host gave (the host is not told).
void StoreStartPosition(int32_t aX, int32_t aY);
// Stores the position and tells the host (callback code 0).
void ReportStartPosition(int32_t aX, int32_t aY);
// The bridge's screen size, for the device layer's layout rules.
void SetHostScreenSize(int32_t aWidth, int32_t aHeight);

// The folder searched first for libraries loaded at run time. On this
// platform it is a folder the loading code puts in front of bare library
// names; nothing is bound lazily, so LoadAllImports has nothing to do.
class TWinExternalLibraryUtil : public CBase {
public:
    static constexpr int32_t KFolderSize = 260;
    static TWinExternalLibraryUtil* Instance();  // null when memory runs out
    // Frees the instance (the library folder is forgotten); the bridge's
    // shutdown does so, so that nothing of the navigator outlives it.
    static void ReleaseInstance();

    virtual bool SetLibraryFolder(const char* aPath);
    virtual int32_t GetLibraryFolder(char* aBuffer);  // 260 bytes; the length, 0 when none
    virtual bool UseModuleFolder();
    // The folder of the navigator's own library file, with its separator:
    // the length, or 0 (aBuffer untouched) when it cannot be had.
    virtual int32_t GetModuleFolder(char* aBuffer);
    virtual bool LoadAllImports(const char* aLibraryName);

private:
    char iFolder[KFolderSize] = {};
};
