#include "device/DesktopEmulator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "device/EmulatedManagers.h"
#include "device/HostValues.h"
#include "foundation/files/FileHelpers.h"
#include "platform/HostSystem.h"

namespace {

bool IsOneOf(int32_t aValue, std::initializer_list<int32_t> aSet) {
    for (int32_t v : aSet)
        if (v == aValue) return true;
    return false;
}

bool FileExistsAt(const char* aPath) {
    Tptr path(aPath);
    return PathExists(path) != 0;
}

// Hardware families by the first two letters of the device-type text,
// compared in this order.
struct TClassCode {
    char iCode[3];
    int32_t iClass;
};
const TClassCode KClassCodes[] = {
    {"KA", 3},  {"KB", 3},  {"KC", 4},  {"KD", 4},  {"LA", 5},  {"LB", 5},  {"LC", 5},  {"LD", 6},
    {"MA", 0},  {"MB", 0},  {"MC", 1},  {"MD", 1},  {"ME", 1},  {"MF", 2},  {"NA", 16}, {"NB", 17},
    {"NC", 9},  {"ND", 8},  {"NE", 8},  {"NF", 7},  {"PA", 18}, {"PB", 18}, {"PC", 15}, {"PD", 11},
    {"PE", 13}, {"PF", 14}, {"RA", 12}, {"RB", 12}, {"RC", 12}, {"RD", 19},
};

// The connected editions of a model are the families with a data modem.
bool IsConnectedFamily(int32_t aClass) { return aClass == 11 || aClass == 13 || aClass == 15; }

// Short and full product names by model id.
struct TProductName {
    int32_t iModel;
    const char* iShort;
    const char* iFull;
};
const TProductName KProductNames[] = {
    {2, "N20", "Pelmar N20"},          {3, "N30", "Pelmar N30"},          {5, "N50", "Pelmar N50"},
    {7, "N70", "Pelmar N70"},          {9, "Trek 9", "Pelmar Trek 9"},    {10, "N100", "Pelmar N100"},
    {12, "N120", "Pelmar N120"},       {13, "N130", "Pelmar N130"},       {14, "N140", "Pelmar N140"},
    {15, "N150", "Pelmar N150"},       {16, "N160", "Pelmar N160"},       {17, "N170", "Pelmar N170"},
    {18, "N180", "Pelmar N180"},       {19, "N190", "Pelmar N190"},       {20, "Trek 20", "Pelmar Trek 20"},
    {21, "N210", "Pelmar N210"},       {22, "N220", "Pelmar N220"},       {23, "N230", "Pelmar N230"},
    {25, "N250", "Pelmar N250"},       {26, "N260", "Pelmar N260"},       {27, "N270", "Pelmar N270"},
    {29, "N290", "Pelmar N290"},       {30, "N300", "Pelmar N300"},       {37, "N370", "Pelmar N370"},
    {38, "N380", "Pelmar N380"},       {39, "N390", "Pelmar N390"},       {40, "N400", "Pelmar N400"},
    {41, "N410", "Pelmar N410"},       {42, "N420", "Pelmar N420"},       {43, "N430", "Pelmar N430"},
    {44, "N440", "Pelmar N440"},       {45, "N450", "Pelmar N450"},       {49, "N490", "Pelmar N490"},
    {50, "N500", "Pelmar N500"},       {51, "N510", "Pelmar N510"},       {68, "N680", "Pelmar N680"},
    {69, "N690", "Pelmar N690"},       {70, "N700", "Pelmar N700"},       {2001, "Pocket 1", "Pelmar Pocket 1"},
    {2002, "Pocket 2", "Pelmar Pocket 2"}, {2003, "Pocket 3", "Pelmar Pocket 3"},
};

const TProductName* FindProduct(int32_t aModel) {
    for (const TProductName& row : KProductNames)
        if (row.iModel == aModel) return &row;
    return nullptr;
}

TTerminateHandler gTerminateHandler = nullptr;

} // namespace

void SetTerminateHandler(TTerminateHandler aHandler) { gTerminateHandler = aHandler; }

CPDDevice& PlatformDevice() {
    static CWindowsTarvishEmulator device;
    return device;
}

int64_t CWindowsTarvishEmulator::TotalMemory() {
    return IsOneOf(ModelId(), {2, 12, 13, 22, 29, 30, 42}) ? 67108864 : 33554432;
}

int64_t CWindowsTarvishEmulator::FreeMemory() {
    const int64_t bytes = platform::AvailablePhysicalMemory();
    return bytes < 0 ? 0 : bytes;
}

void CWindowsTarvishEmulator::Terminate() {
    // The process is the host's: never end it without a word.
    std::fprintf(stderr, "CWindowsTarvishEmulator::Terminate: the navigator ends the process (exit code 1)\n");
    std::fflush(nullptr);
    if (gTerminateHandler) {
        gTerminateHandler();
        return;
    }
    std::exit(1);
}

Tptr CWindowsTarvishEmulator::DeviceName() {
    const int32_t model = ModelId();
    if (model == 12) return Tptr(FileExistsAt("./vanta510.dat") ? "N125" : "N120");
    if (IsOneOf(model, {22, 29, 30}) && IsConnectedFamily(DeviceClass())) {
        switch (model) {
        case 22: return Tptr("N220C");
        case 29: return Tptr("N290C");
        default: return Tptr("N300C");
        }
    }
    if (const TProductName* row = FindProduct(model)) return Tptr(row->iShort);
    return Tptr(model >= 2000 && model <= 2999 ? "PocketPC" : "PELMAR");
}

Tptr CWindowsTarvishEmulator::ProductName() {
    const int32_t model = ModelId();
    if (model == 12) return Tptr(FileExistsAt("DUMMY") ? "Pelmar N120 Demo" : "Pelmar N120");
    if (IsOneOf(model, {22, 29, 30, 41, 42, 43}) && IsConnectedFamily(DeviceClass())) {
        switch (model) {
        case 22: return Tptr("Pelmar N220 Connect");
        case 29: return Tptr("Pelmar N290 Connect");
        case 30: return Tptr("Pelmar N300 Connect");
        case 41: return Tptr("Pelmar N410 Connect");
        case 42: return Tptr("Pelmar N420 Connect");
        default: return Tptr("Pelmar N430 Connect");
        }
    }
    if (const TProductName* row = FindProduct(model)) return Tptr(row->iFull);
    return Tptr(model >= 2000 && model <= 2999 ? "PocketPC" : "Pelmar");
}

Tptr CWindowsTarvishEmulator::HardwareVersion() {
    switch (ModelId()) {
    case 23: return Tptr("N230 v2");
    case 26: return Tptr("N260 v2");
    case 37: return Tptr("N370 v2");
    case 42: return Tptr(IsConnectedFamily(DeviceClass()) ? "N420C v2" : "N420 v2");
    default: return DeviceName();
    }
}

int32_t CWindowsTarvishEmulator::DeviceType(char (&aText)[33]) {
    const int32_t length = HostValues().DeviceTypeString(aText, int32_t(sizeof(aText)));
    aText[sizeof(aText) - 1] = 0;
    // The host's length counts a text it has not filled yet as 8 bytes of
    // zeros: the serial text ends at its first NUL.
    const int32_t text = int32_t(std::strlen(aText));
    return length < text ? length : text;
}

int32_t CWindowsTarvishEmulator::GetSerialNumber(uint8_t* aBuffer, int32_t* aLength) {
    char text[33];
    int32_t length = DeviceType(text);
    if (length > *aLength) length = *aLength;
    if (length < 0) length = 0;
    std::memcpy(aBuffer, text, size_t(length));
    *aLength = length;
    return 1;
}

int32_t CWindowsTarvishEmulator::ModelId() { return HostValues().DeviceModelNumber(); }

int32_t CWindowsTarvishEmulator::DeviceClass() {
    char text[33];
    if (DeviceType(text) < 2) return 20;
    for (const TClassCode& code : KClassCodes)
        if (text[0] == code.iCode[0] && text[1] == code.iCode[1]) return code.iClass;
    return 20;
}

int32_t CWindowsTarvishEmulator::IsPocketPc() { return IsOneOf(ModelId(), {2001, 2002, 2003}) ? 1 : 0; }

int32_t CWindowsTarvishEmulator::IsAdvancedVariant() {
    const int32_t model = ModelId();
    if (IsOneOf(model, {13, 22, 29, 30, 39, 40, 41, 43, 45, 49, 50, 51, 69})) return 1;
    if (IsOneOf(model, {44, 68, 70})) {
        char text[33];
        const int32_t length = DeviceType(text);
        const bool ry = length >= 2 && (text[0] == 'R' || text[0] == 'r') && (text[1] == 'Y' || text[1] == 'y');
        return ry ? 0 : 1;
    }
    return 0;
}

int32_t CWindowsTarvishEmulator::SupportsRdsTmc() {
    return IsOneOf(ModelId(), {12, 13, 18, 21, 22, 23, 26, 27, 29, 30, 37, 38, 39, 40, 41, 43, 45, 49, 50, 51, 69, 70})
               ? 1
               : 0;
}

// Each factory answers null when the allocation fails; the accessor then
// falls back to the shared null part.
MPowerMgr* CWindowsTarvishEmulator::CreatePowerMgr() { return new CEmulatedPowerMgr; }
MCPUPowerManagement* CWindowsTarvishEmulator::CreateCpuPowerMgr() { return new CNullCPUPowerManagement; }
MScreen* CWindowsTarvishEmulator::CreateScreen() { return new CNullScreen; }
MBacklight* CWindowsTarvishEmulator::CreateBacklight() { return new CEmulatedBacklight; }
MRadioTransmitter* CWindowsTarvishEmulator::CreateRadioTransmitter() { return new CEmulatedRadioTransmitter; }
MDock* CWindowsTarvishEmulator::CreateDock() { return new CEmulatedDock; }
MGPSReceiver* CWindowsTarvishEmulator::CreateGpsReceiver() { return new CEmulatedGPSReceiver; }
MTouchscreenMgr* CWindowsTarvishEmulator::CreateTouchScreen() { return new CEmulatedTouchScreen; }
MGPRSMgr* CWindowsTarvishEmulator::CreateGprsMgr() { return new CEmulatedGPRSMgr; }
MBluetoothMgr* CWindowsTarvishEmulator::CreateBluetoothMgr() { return new CEmulatedBluetoothMgr; }
MLightSensorMgr* CWindowsTarvishEmulator::CreateLightSensorMgr() { return new CEmulatedLightSensorMgr; }
MUSBMgr* CWindowsTarvishEmulator::CreateUsbMgr() { return new CNullUSBMgr; }
MSensorsMgr* CWindowsTarvishEmulator::CreateSensorsMgr() { return new CEmulatedSensorsMgr; }
MUARTMgr* CWindowsTarvishEmulator::CreateUartMgr() { return new CNullUARTMgr; }
MWatchdogMgr* CWindowsTarvishEmulator::CreateWatchdogMgr() { return new CNullWatchdogMgr; }
MAudioMgr* CWindowsTarvishEmulator::CreateAudioMgr() { return new CEmulatedAudioMgr; }
MDiskMgr* CWindowsTarvishEmulator::CreateDiskMgr() { return new CEmulatedDiskMgr; }
MKeyboardMgr* CWindowsTarvishEmulator::CreateKeyboardMgr() { return new CNullKeyboardMgr; }
MSysInfo* CWindowsTarvishEmulator::CreateSysInfo() { return new MSysInfo; }
