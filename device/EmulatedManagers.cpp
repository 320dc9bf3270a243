#include "device/EmulatedManagers.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "device/PDDevice.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"

namespace {

int32_t Model() { return CPDDevice::Instance().ModelId(); }

int32_t ModelIn(std::initializer_list<int32_t> aSet) {
    const int32_t model = Model();
    for (int32_t v : aSet)
        if (v == model) return 1;
    return 0;
}

bool ModelBetween(int32_t aLow, int32_t aHigh) {
    const int32_t model = Model();
    return model >= aLow && model <= aHigh;
}

TBatteryEmulation gBattery = {1, 0, 1};

} // namespace

// ---- radio transmitter, dock, GPS, touch screen, GPRS, Bluetooth ----------------

int32_t CEmulatedRadioTransmitter::CanAttach() { return ModelIn({12, 13, 16, 17}); }
int32_t CEmulatedRadioTransmitter::IsBuiltIn() { return ModelIn({22, 29, 30}); }

CEmulatedDock::CEmulatedDock() {
    SetType(ENotDocked);
    const char* type = std::getenv("NAV_DOCK_TYPE");
    if (type && type[0] >= '0' && type[0] <= '3' && type[1] == 0) SetType(type[0] - '0');
}

Tptr CEmulatedDock::TypeName() {
    switch (iType) {
    case ENotDocked: return Tptr("WinEmuNotDocked");
    case ECarDock: return Tptr("WinEmuCarDock");
    case EStationDock: return Tptr("WinEmuStaDock");
    case ETrafficDock: return Tptr("WinEmuTMCDock");
    default: return Tptr("ERRUnknownDock");
    }
}

int32_t CEmulatedGPSReceiver::ChipKind() {
    return ModelIn({16, 17, 19, 21, 23, 25, 26, 27, 29, 37, 38, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70})
               ? 2
               : 1;
}

int32_t CEmulatedGPSReceiver::SupportsAssistData() {
    return ModelIn({12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 29, 30, 37, 38, 42, 43, 45, 49, 50, 51, 69});
}

int32_t CEmulatedTouchScreen::IsBuiltIn() { return ModelBetween(3000, 3999) ? 0 : 1; }

int32_t CEmulatedGPRSMgr::IsBuiltIn() {
    if (ModelIn({16, 17, 25, 29, 41})) return 1;
    if (Model() != 42) return 0;
    const int32_t family = CPDDevice::Instance().DeviceClass();
    return family == 11 || family == 13 || family == 15 ? 1 : 0;
}

Tptr CEmulatedBluetoothMgr::DeviceName() { return CPDDevice::Instance().ProductName(); }

int32_t CEmulatedBluetoothMgr::IsBuiltIn() {
    return ModelIn({7, 23, 25, 26, 27, 37, 39, 40, 41, 43, 44, 45, 49, 50, 51, 68, 69, 70}) ? 0 : 1;
}

// ---- audio and disk ------------------------------------------------------------

int32_t CEmulatedAudioMgr::SupportsSpeech() {
    return ModelIn({13, 21, 22, 23, 26, 29, 30, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70});
}

int32_t CEmulatedAudioMgr::SupportsHandsfree() {
    return ModelIn({2, 3, 9, 12, 13, 16, 17, 20, 22, 29, 30, 42}) || ModelBetween(2000, 2999) ? 1 : 0;
}

int32_t CEmulatedAudioMgr::HasMicrophone() { return ModelIn({12, 13, 22, 29, 30, 42}); }

int32_t CEmulatedAudioMgr::RecordingHintVariant() { return ModelIn({2, 3, 12, 13, 16, 17}); }

// A fixed, well-formed card identification register of an imaginary card.
const uint8_t CEmulatedDiskMgr::KCardId[16] = {0x1D, 0x41, 0x44, 0x53, 0x44, 0x31, 0x47, 0x42,
                                               0x10, 0x00, 0x00, 0x2A, 0x51, 0x00, 0xD5, 0x01};

int32_t CEmulatedDiskMgr::StorageQuery(int32_t aNumber) {
    switch (aNumber) {
    case 2: return ModelIn({2, 13});
    case 3: return ModelIn({2, 13}) ? 0 : 1;
    case 4: return ModelIn({22, 29, 30, 42});
    case 5: return ModelIn({19, 21, 22, 23, 26, 27, 29, 30, 37, 38, 39, 40, 41, 42, 44, 68});
    default: return 0;
    }
}

int32_t CEmulatedDiskMgr::GetCardId(int32_t, uint8_t* aBuffer, int32_t* aLength) {
    std::memcpy(aBuffer, KCardId, sizeof(KCardId));
    *aLength = int32_t(sizeof(KCardId));
    return 0;
}

// ---- battery -------------------------------------------------------------------

TBatteryEmulation& ReadPowerDebugSettings() {
    if (gBattery.iPowerSettingsUnread) {
        gBattery.iPowerSettingsUnread = 0;
        int32_t value = 0;
        if (CDebugSettings::GetBool("Power", "Charging", &value)) gBattery.iCharging = value;
        if (CDebugSettings::GetBool("Power", "ChargingAlternates", &value)) gBattery.iChargingAlternates = value;
    }
    return gBattery;
}

void ResetBatteryEmulation() { gBattery = {1, 0, 1}; }

int32_t CEmulatedPowerMgr::IsCharging() { return ReadPowerDebugSettings().iCharging; }

int32_t CEmulatedPowerMgr::BatteryLevel() {
    const int64_t now = TickCountMs();
    if (now - iLastChange <= 1000) return iLevel;
    iLastChange = now;
    TBatteryEmulation& battery = ReadPowerDebugSettings();
    iLevel += IsCharging() ? 2 : -2;
    if (iLevel > 100) {
        iLevel = 100;
        if (battery.iChargingAlternates && battery.iCharging) battery.iCharging = 0;
    } else if (iLevel < 0) {
        iLevel = 0;
        if (battery.iChargingAlternates && !battery.iCharging) battery.iCharging = 1;
    }
    return iLevel;
}

int32_t CEmulatedPowerMgr::IsOnExternalPower() { return CPDDevice::Instance().Dock().Type() != MDock::ENotDocked; }
