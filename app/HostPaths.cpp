/*
 * Keeps what the host supplies in one process-wide record and answers path, device and
 * start-position queries from it. The user data path and the device-type text are fetched through
 * the host callback on first need and then cached, so the callback has to be set before them. The
 * settings paths are instead rebuilt from the base path on each call. Path getters return
 * references into the record, and a stateless link object passes the same answers to the device
 * layer. The library folder lives apart, in its own lazily made instance.
 */
#include "app/HostPaths.h"

#include <cstdlib>
#include <cstring>

#include "app/CurrentMapFile.h"
#include "device/HostValues.h"
#include "foundation/files/FileHelpers.h"
#include "platform/HostSystem.h"

namespace {

struct THostState {
    Tbuf<KHostPathSize> iBasePath;
    Tbuf<KHostPathSize> iSecondPath;
    Tbuf<KHostPathSize> iUserDataPath;
    Tbuf<KHostPathSize> iSettingsReadPath;
    Tbuf<KHostPathSize> iSettingsWritePath;
    char iDeviceType[KDeviceTypeSize] = {};
    int32_t iDeviceTypeLength = 8;
    int32_t iModel = -1;
    int32_t iHasStart = 0;
    int32_t iStartX = 0;
    int32_t iStartY = 0;
    int32_t iScreenWidth = 0;
    int32_t iScreenHeight = 0;
    THostCallback iCallback = nullptr;
};

// The record is constructed on the first call, so code that runs during static initialisation can
// already use it.
THostState& State() {
    static THostState state;
    return state;
}

bool EndsWithSeparator(const Tdes& aText) {
    const int32_t n = aText.ByteLength();
    return n > 0 && (aText.Ptr()[n - 1] == '/' || aText.Ptr()[n - 1] == '\\');
}

// Copies aSource into a folder text with a trailing separator; refused
// (emptied) when it does not fit.
void SetFolder(Tdes& aFolder, const Tdes& aSource) {
    // Emptying comes first so that a refusal leaves no old folder behind. It also means aSource
    // must not be aFolder itself, or its text would be gone before the copy.
    aFolder.SetLength(0);
    const int32_t needed = aSource.ByteLength() + (EndsWithSeparator(aSource) ? 0 : 1);
    // One byte stays free: with a capacity of 264, a 262-byte source without a separator needs 263
    // and fits, while one of 263 bytes needs 264 and is refused.
    if (needed >= aFolder.Capacity()) return;
    aFolder.Copy(aSource);
    EnsureTrailingSeparator(aFolder);
}

// This user's folder for application data ($XDG_DATA_HOME, else
// $HOME/.local/share): false when there is none.
bool ApplicationDataFolder(Tdes& aOut) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over in favour of HOME.
    if (xdg && *xdg == '/') {
        aOut.CopyZ(xdg);
        // A length shorter than the source means the copy was cut, and a cut folder name counts as
        // no folder.
        return aOut.ByteLength() == int32_t(std::strlen(xdg));
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) return false;
    aOut.CopyZ(home);
    aOut.Append(Tptr("/.local/share"));
    // 13 is the length of "/.local/share"; a smaller total shows that the copy or the append was
    // cut.
    return aOut.ByteLength() == int32_t(std::strlen(home)) + 13;
}

// Returns the offset of the first exact, case-sensitive match, or -1. A needle longer than the
// text never enters the loop.
int32_t FindBytes(const Tdes& aText, const uint8_t* aNeedle, int32_t aCount) {
    for (int32_t i = 0; i + aCount <= aText.ByteLength(); ++i)
        if (std::memcmp(aText.Ptr() + i, aNeedle, size_t(aCount)) == 0) return i;
    return -1;
}

// When the host's folder is missing, its part from the application-data
// folder's last component on is moved below this user's application-data
// folder (a folder handed over from another account or machine).
void RebaseUserDataPath(Tdes& aPath) {
    // With application data in "/home/ann/.local/share", the component is "share". A host path
    // "/home/bob/.local/share/nav/" has it at 17, as has the local folder, so the first 17 local
    // bytes are joined to "share/nav/", giving "/home/ann/.local/share/nav/".
    Tbuf<1024> appData;
    if (!ApplicationDataFolder(appData)) return;
    const uint8_t* a = appData.Ptr();
    int32_t separator = -1;
    // Starting at the last byte but one skips a trailing separator, and stopping at 1 ignores the
    // leading one. A folder such as "/data" therefore yields no component, and the path stays as
    // it was.
    for (int32_t i = appData.ByteLength() - 2; i >= 1; --i) {
        if (a[i] == '\\' || a[i] == '/') {
            separator = i;
            break;
        }
    }
    if (separator < 0) return;
    const uint8_t* component = a + separator + 1;
    const int32_t componentLength = appData.ByteLength() - separator - 1;
    const int32_t p = FindBytes(aPath, component, componentLength);
    const int32_t q = FindBytes(appData, component, componentLength);
    if (p < 0 || q < 0) return;
    if (q + aPath.ByteLength() - p >= aPath.Capacity()) return;  // would not fit: keep the host's
    // The tail is still read from aPath while the new text is built, so the result needs a buffer
    // of its own. That tail brings along the trailing separator SetFolder added.
    Tbuf<KHostPathSize> rebased;
    rebased.CopyBytes(a, q);
    rebased.AppendBytes(aPath.Ptr() + p, aPath.ByteLength() - p);
    aPath.Copy(rebased);
}

// The device layer's view of these values.
class THostValuesLink : public MHostValues {
public:
    const Tdes& BasePath() override { return GetBasePath(); }
    const Tdes& SecondPath() override { return GetSecondPath(); }
    const Tdes& UserDataPath() override { return GetUserDataPath(); }
    int32_t DeviceModelNumber() override { return GetDeviceModelNumber(); }
    int32_t DeviceTypeString(char* aOut, int32_t aSize) override {
        // Must be the full KDeviceTypeSize, because GetDeviceTypeString copies that many bytes
        // whatever the text's length.
        char text[KDeviceTypeSize];
        int32_t length = 0;
        GetDeviceTypeString(text, &length);
        if (aSize <= 0) return 0;
        // One byte is kept for the terminator: a length of 8 with aSize 8 gives 7 bytes and a NUL.
        if (length > aSize - 1) length = aSize - 1;
        if (length < 0) length = 0;
        std::memcpy(aOut, text, size_t(length));
        aOut[length] = 0;
        return length;
    }
    void ScreenSize(int32_t& aWidth, int32_t& aHeight) override {
        aWidth = State().iScreenWidth;
        aHeight = State().iScreenHeight;
    }
    // The leading :: picks the free function; without it the member would call itself.
    char* ReadCurrentMapFile() override { return ::ReadCurrentMapFile(); }
    int32_t WriteCurrentMapFile(const Tdes& aFolder) override { return ::WriteCurrentMapFile(aFolder); }
};

THostValuesLink gLink;

} // namespace

void ConnectHostValues() { SetHostValues(&gLink); }

void ResetHostValues() {
    // The record is overwritten in place, so references from the path getters stay valid but now
    // read empty texts. The callback goes too and must be set again before the host can be asked
    // for anything.
    State() = THostState();
    ConnectHostValues();
}

void SetHostCallback(THostCallback aCallback) { State().iCallback = aCallback; }
THostCallback HostCallback() { return State().iCallback; }

// ---- paths ---------------------------------------------------------------------------

void EnsureTrailingSeparator(Tdes& aText) {
    // Capacity is not tested here; SetFolder and JoinPath make sure of the room before they call.
    if (EndsWithSeparator(aText)) return;
    aText.AppendBytes("\\", 1);
}

bool SameFolderBytes(const uint8_t* aA, const uint8_t* aB, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        uint8_t a = aA[i], b = aB[i];
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        // Adding 32 turns 'A' (65) into 'a' (97). Bytes outside A to Z are compared as they are,
        // so accented letters in different case do not match.
        if (a >= 'A' && a <= 'Z') a = uint8_t(a + 32);
        if (b >= 'A' && b <= 'Z') b = uint8_t(b + 32);
        if (a != b) return false;
    }
    return true;
}

int32_t JoinPath(Tdes& aFolder, const Tdes& aName) {
    uint8_t* p = aFolder.Ptr();
    for (int32_t i = 0; i < aFolder.ByteLength(); ++i)
        if (p[i] == '/') p[i] = '\\';
    // A 9-byte folder without a separator and "settings.dat" need 9 + 1 + 12 = 22 bytes, so the
    // capacity must be at least 23.
    const int32_t needed = aFolder.ByteLength() + (EndsWithSeparator(aFolder) ? 0 : 1) + aName.ByteLength();
    if (needed >= aFolder.Capacity()) {
        aFolder.SetLength(0);
        return 0;
    }
    EnsureTrailingSeparator(aFolder);
    aFolder.Append(aName);
    return 1;
}

void SetBasePath(const Tdes& aPath) {
    SetFolder(State().iBasePath, aPath);
    ConnectHostValues();
}

void SetSecondPath(const Tdes& aPath) {
    // An empty path has to be caught here, since SetFolder would turn it into a lone separator and
    // the second path would no longer read as unset.
    if (aPath.ByteLength() == 0) {
        State().iSecondPath.SetLength(0);
        return;
    }
    SetFolder(State().iSecondPath, aPath);
}

const Tdes& GetBasePath() { return State().iBasePath; }
const Tdes& GetSecondPath() { return State().iSecondPath; }

const Tdes& GetSettingsReadPath() {
    Tdes& path = State().iSettingsReadPath;
    path.Copy(State().iBasePath);
    if (JoinPath(path, Tptr("newsettings.dat")) && PathExists(path)) return path;
    // JoinPath has already changed or emptied the buffer, so the second attempt starts again from
    // the base path.
    path.Copy(State().iBasePath);
    JoinPath(path, Tptr("settings.dat"));
    return path;
}

const Tdes& GetSettingsWritePath() {
    Tdes& path = State().iSettingsWritePath;
    path.Copy(State().iBasePath);
    JoinPath(path, Tptr("newsettings.dat"));
    return path;
}

const Tdes& GetUserDataPath() {
    THostState& state = State();
    Tdes& path = state.iUserDataPath;
    // A non-empty path is final until the reset, so neither the host callback nor the folder test
    // below runs again.
    if (path.ByteLength() > 0) return path;
    if (state.iCallback) {
        char buffer[KHostPathSize] = {};
        state.iCallback(1, buffer);
        buffer[KHostPathSize - 1] = 0;  // whatever the host wrote, the text ends here
        Tptr given(buffer);
        SetFolder(path, given);
    }
    if (path.ByteLength() == 0 || PathExists(path)) return path;
    // The moved path is returned without a test that it exists; creating the folder is not done
    // here.
    RebaseUserDataPath(path);
    return path;
}

// ---- device identity and start position -------------------------------------------------

void GetDeviceTypeString(char* aOut, int32_t* aLength) {
    THostState& state = State();
    // The first byte alone marks the text as missing, so a host that answers with an empty text is
    // asked again on the next call.
    if (state.iDeviceType[0] == 0 && state.iCallback) {
        char buffer[KDeviceTypeSize] = {};
        state.iCallback(2, buffer);
        buffer[KDeviceTypeSize - 1] = 0;
        std::memcpy(state.iDeviceType, buffer, sizeof(buffer));
        state.iDeviceTypeLength = int32_t(std::strlen(buffer));
    }
    std::memcpy(aOut, state.iDeviceType, KDeviceTypeSize);
    *aLength = state.iDeviceTypeLength;
}

void SetDeviceModelNumber(int32_t aModel) {
    if (aModel == 45) {
        char text[KDeviceTypeSize];
        int32_t length = 0;
        // This may call the host, so the callback must be in place before model 45 is set. The
        // choice is made once; a device type learned later does not change the stored model.
        GetDeviceTypeString(text, &length);
        if (text[0] == 'G' && text[1] == 'P') aModel = 49;
    }
    State().iModel = aModel;
}

int32_t GetDeviceModelNumber() { return State().iModel; }

int32_t HasStartPosition() { return State().iHasStart; }

void GetStartPosition(int32_t& aX, int32_t& aY) {
    aX = State().iStartX;
    aY = State().iStartY;
}

void StoreStartPosition(int32_t aX, int32_t aY) {
    THostState& state = State();
    state.iHasStart = 1;
    state.iStartX = aX;
    state.iStartY = aY;
}

void ReportStartPosition(int32_t aX, int32_t aY) {
    THostState& state = State();
    // Stored before the host is told, so a callback that asks for the start position already gets
    // the new one.
    StoreStartPosition(aX, aY);
    if (state.iCallback) {
        // The array lives only for this call; a host that wants the position later must copy it.
        int32_t position[2] = {aX, aY};
        state.iCallback(0, position);
    }
}

void SetHostScreenSize(int32_t aWidth, int32_t aHeight) {
    State().iScreenWidth = aWidth;
    State().iScreenHeight = aHeight;
}

// ---- library folder --------------------------------------------------------------------------

namespace {
TWinExternalLibraryUtil* gLibraryUtil = nullptr;
}

TWinExternalLibraryUtil* TWinExternalLibraryUtil::Instance() {
    if (!gLibraryUtil) gLibraryUtil = new TWinExternalLibraryUtil;
    return gLibraryUtil;
}

void TWinExternalLibraryUtil::ReleaseInstance() {
    delete gLibraryUtil;
    gLibraryUtil = nullptr;
}

bool TWinExternalLibraryUtil::SetLibraryFolder(const char* aPath) {
    if (!aPath) {
        iFolder[0] = 0;
        return true;
    }
    const size_t length = std::strlen(aPath);
    // At most 259 characters fit beside the terminator. A longer path is refused and the folder
    // set earlier stays.
    if (length >= sizeof(iFolder)) return false;
    std::memcpy(iFolder, aPath, length + 1);
    return true;
}

int32_t TWinExternalLibraryUtil::GetLibraryFolder(char* aBuffer) {
    const int32_t length = int32_t(std::strlen(iFolder));
    std::memcpy(aBuffer, iFolder, size_t(length) + 1);
    return length;
}

bool TWinExternalLibraryUtil::UseModuleFolder() {
    char folder[KFolderSize];
    if (GetModuleFolder(folder) == 0) return false;
    return SetLibraryFolder(folder);
}

int32_t TWinExternalLibraryUtil::GetModuleFolder(char* aBuffer) {
    char path[KFolderSize];
    const int32_t length = platform::OwnModulePath(path, KFolderSize);
    if (length <= 0) return 0;
    int32_t keep = 0;
    // Finds the end of the last separator: "/opt/nav/lib.so" gives 9, which keeps "/opt/nav/".
    // Only the first length bytes are read, so the path needs no terminator.
    for (int32_t i = 0; i < length; ++i)
        if (path[i] == '/' || path[i] == '\\') keep = i + 1;
    if (keep == 0) return 0;
    std::memcpy(aBuffer, path, size_t(keep));
    aBuffer[keep] = 0;
    return keep;
}

bool TWinExternalLibraryUtil::LoadAllImports(const char*) { return true; }
