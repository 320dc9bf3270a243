// The commands that tell another application about the navigator itself:
// interface and program versions, the loaded map, the unit's identity, the
// position and the country; the command that ends the program; and the
// ones this navigator names but does not offer.
#include <cstdio>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Tdes.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr const char* KInterfaceVersion = "7.0";
constexpr int32_t KInterfaceBuild = 208;
constexpr int32_t KProgramMajor = 9;
constexpr int32_t KProgramMinor = 510;
constexpr int32_t KProgramBuild = 1234792;
constexpr int32_t KWordAddressOrder = 872;
constexpr int32_t KFlagAddressOrder = 1;
constexpr int32_t KFlagLeftHandTraffic = 2;
constexpr int32_t KMapNameBytes = 127;
constexpr int32_t KUniqueIdBytes = 32;

}  // namespace

// Needs neither a map nor the environment, so it answers at any time. The fields go out in the
// order they are appended: result code, "7.0", 208.
int32_t CSDKRequestHandler::GetSdkVersionInfo() {
    SendResult(KSdkDone);
    AppendText(KInterfaceVersion);
    AppendNumber(KInterfaceBuild);
    return Send();
}

int32_t CSDKRequestHandler::GetNavigatorVersionInfo() {
    char version[16];
    // The minor number is padded to three digits: 9 and 510 give "9.510", and a minor of 5 would
    // give "9.005".
    std::snprintf(version, sizeof version, "%d.%03d", int(KProgramMajor), int(KProgramMinor));
    SendResult(KSdkDone);
    AppendText(version);
    AppendNumber(KProgramBuild);
    return Send();
}

int32_t CSDKRequestHandler::GetVersion() { return GetNavigatorVersionInfo(); }

int32_t CSDKRequestHandler::GetDataSetInfo() {
    if (!iEnvironment || !iEnvironment->HasMap()) return ReplyResult(KSdkNoMap);
    Tbuf<KMapNameBytes + 1> name;
    name.Copy(iEnvironment->CurrentMapName());
    Tbuf<512> folder;
    folder.Copy(CFileManager::MapFolder());
    // With either text empty the method returns 0 before SendResult, so it sends no reply of its
    // own.
    if (name.ByteLength() == 0 || folder.ByteLength() == 0) return 0;
    // The flags add up: 1 for the address order, 2 for left-hand traffic, 3 for both.
    int32_t flags = iEnvironment->SettingsWord(KWordAddressOrder) ? KFlagAddressOrder : 0;
    int32_t fix = 0;
    // Only the position matters here; the fix value is filled because the call asks for it. A
    // position of (0, 0) counts as none, and the traffic side is then not looked up.
    const TPoint position = CurrentPosition(fix);
    CData* map = iEnvironment->GetMapData();
    if ((position.x != 0 || position.y != 0) && map && map->IsLeftHandTraffic(position)) flags += KFlagLeftHandTraffic;
    SendResult(KSdkDone);
    AppendText(name.PtrZ());
    // The folder as the other application names it on this system.
    const TOsPath path(folder);
    AppendText(path.Get());
    AppendNumber(flags);
    AppendNumber(iEnvironment->MapValue());
    return Send();
}

int32_t CSDKRequestHandler::GetUniqueDeviceId() {
    // One byte longer than the longest id, so that the terminator still fits behind 32 bytes.
    uint8_t id[KUniqueIdBytes + 1] = {};
    int32_t length = KUniqueIdBytes;
    if (!CPDDevice::Instance().GetSerialNumber(id, &length) || length <= 0) return ReplyResult(KSdkFailed);
    // Must come before the terminator is written: a reported length of 40 becomes 32, and id[32]
    // is the last element.
    if (length > KUniqueIdBytes) length = KUniqueIdBytes;
    id[length] = 0;
    SendResult(KSdkDone);
    AppendText(reinterpret_cast<const char*>(id));
    AppendNumber(length);
    return Send();
}

int32_t CSDKRequestHandler::GetCurrentPosition() {
    if (!iEnvironment || !iEnvironment->HasMap()) return ReplyResult(KSdkNoMap);
    int32_t fix = 0;
    const TPoint position = CurrentPosition(fix);
    // (0, 0) stands for "no position known", as in GetDataSetInfo.
    if (position.x == 0 && position.y == 0) return ReplyResult(KSdkFailed);
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    SendResult(KSdkDone);
    AppendNumber(fix);
    AppendNumber(position.x);
    AppendNumber(position.y);
    // Without a tracker, speed and heading are sent as 0, so the reply keeps its five values after
    // the result code. The heading loses its last two digits: 12345 is sent as 123.
    AppendNumber(tracker ? tracker->GetSpeed() : 0);
    AppendNumber(tracker ? tracker->GetHeading() / 100 : 0);
    return Send();
}

int32_t CSDKRequestHandler::GetCurrentCountry() {
    if (!iEnvironment || !iEnvironment->HasMap()) return ReplyResult(KSdkNoMap);
    Tbuf<8> code;
    iEnvironment->CurrentCountryCode(code);
    Tbuf<128> name;
    for (int32_t i = 0; i < iEnvironment->CountryCount(); ++i) {
        const TMapCountry& country = iEnvironment->Country(i);
        // An empty code matches nothing. The name then stays empty, and the reply is still
        // KSdkDone with an empty field.
        if (code.ByteLength() > 0 && std::strcmp(country.iCode, code.PtrZ()) == 0) name.Copy(country.iName);
    }
    SendResult(KSdkDone);
    AppendText(name.PtrZ());
    return Send();
}

// The reply goes out before the exit is requested. CSDKIdler::ScanFolder tests for that request
// before each marker, so markers later in the same pass stay unanswered.
int32_t CSDKRequestHandler::StopApplication() {
    ReplyResult(KSdkDone);
    // The program ends through the host's orderly shut-down (settings, trip
    // logs and map corrections saved), which the next frame asks for; no
    // request is taken after this one.
    if (iEnvironment) iEnvironment->RequestExit();
    return 1;
}

int32_t CSDKRequestHandler::DumpNavigatorState() { return ReplyResult(KSdkFailed); }

int32_t CSDKRequestHandler::ExternalGps() { return ReplyResult(KSdkFailed); }

// Returns 0 without sending a reply, unlike the two commands above, which answer KSdkFailed.
int32_t CSDKRequestHandler::InternetConnection() { return 0; }
