#include "device/HardwareParts.h"

#include <cstdio>

#include "device/PDDevice.h"

int32_t MOptional::CachedIsBuiltIn() {
    if (iBuiltInCache < 0) iBuiltInCache = IsBuiltIn() ? 1 : 0;
    return iBuiltInCache;
}

int32_t MBacklight::Level() {
    if (iLevel == -1) iLevel = ReadLevel();
    return iLevel;
}

void MBacklight::SetLevel(int32_t aLevel) {
    if (iLevel != -1 && iLevel == aLevel && !iReapply) return;
    iLevel = aLevel < iMaxLevel ? aLevel : iMaxLevel;
    iReapply = 0;
    WriteLevel(aLevel);
}

void MBacklight::Reapply() {
    iMaxLevel = 100;
    iReapply = 1;
    SetLevel(Level());
}

CSensor::~CSensor() {
    if (iWorker) {
        iWorker->Stop();
        delete iWorker;
        iWorker = nullptr;
    }
}

int32_t MDock::HasDock() {
    switch (CPDDevice::Instance().ModelId()) {
    case 2: case 3: case 5: case 7: case 9: case 12: case 13: case 20: case 29: case 42:
        return 1;
    default:
        return 0;
    }
}

void MDock::SetType(int32_t aType) {
    if (aType == iType) return;
    iType = aType;
    std::printf("MDock::SetType: %d\n", aType);
    Notify(Event());
}

void MDock::Suspend() {
    if (iType != ETypeUnknown) SetType(ETypeUnknown);
}

void MUSBMgr::Start() {
    iState = ReadState();
    Notify(Event());
}

void MUSBMgr::Suspend() {
    if (iState == 1) return;
    iState = 1;
    Notify(Event());
}

void MUSBMgr::Resume() {
    const int32_t state = ReadState();
    if (state == iState) return;
    iState = state;
    Notify(Event());
}
