#include "positioning/PositioningEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "device/PDDevice.h"
#include "foundation/active/Active.h"
#include "positioning/DataIntervalChecker.h"
#include "positioning/PositioningLog.h"
#include "positioning/Geodesy.h"
#include "positioning/SensorDrivers.h"
#include "positioning/fusion/Algorithm.h"

namespace {
double NowSeconds() { return double(TickCountMs()) / 1000.0; }
} // namespace

TPositioningData::TPositioningData() { iInputFix.Clear(); iOutputFix.Clear(); }

void TPositioningData::Reset() {
    iMode = EModeIdle;
    iDocked = 1;
    iInputFix.Clear();
    iOutputFix.Clear();
    iInputCounter = 0;
    iOutputCounter = 0;
    ResetChannels();
}

void TPositioningData::ResetChannels() {
    // The algorithms' own output channels are reset by their owners.
    if (iPpsStandardBuffer) iPpsStandardBuffer->Reset();
    iPulseFlag = 0;
    if (iGpsStandardBuffer) iGpsStandardBuffer->Reset();
    if (iSpareGyroBuffer) iSpareGyroBuffer->Reset();
    if (iAccStandardBuffer) iAccStandardBuffer->Reset();
    if (iGyroStandardBuffer) iGyroStandardBuffer->Reset();
    if (iXYGyroBuffer) iXYGyroBuffer->Reset();
    if (iYGyroBuffer) iYGyroBuffer->Reset();
    if (iAltimeterBuffer) iAltimeterBuffer->Reset();
    if (iDistanceStandardBuffer) iDistanceStandardBuffer->Reset();
}

uint32_t SensorMaskForModel(int32_t aModel, bool aSensorsPresent) {
    switch (aModel) {
    case 22:
    case 30: return aSensorsPresent ? 0x27 : 0x3;
    case 29: return aSensorsPresent ? 0xCB : 0x3;
    case 42: return aSensorsPresent ? 0x10C3 : 0x3;
    default: return 0x2;
    }
}

CPositioningEngine* CPositioningEngine::NewL() {
    auto* engine = new CPositioningEngine;
    if (!engine) LeaveNoMemory();
    engine->iData.iLog = new CPositioningLog(13);
    if (!engine->iData.iLog) {
        delete engine;
        LeaveNoMemory();
    }
    engine->iData.Reset();
    return engine;
}

CPositioningEngine::~CPositioningEngine() {
    for (SensorDriver*& d : iDrivers) {
        delete d;
        d = nullptr;
    }
    DeleteAlgorithms();
    delete iData.iLog;
    iData.iLog = nullptr;
}

void CPositioningEngine::SetLogDirectory(const char* aPath) { iData.iLog->SetLogDirectory(aPath); }
void CPositioningEngine::SetPositioningLogDirectory(const char* aPath) {
    iData.iLog->SetPositioningLogDirectory(aPath);
}
void CPositioningEngine::SetThirdDirectory(const char* aPath) { iData.iLog->SetThirdDirectory(aPath); }
void CPositioningEngine::SetDeviceDescriptionFile(const char* aPath) {
    iData.iLog->SetDeviceDescriptionFile(aPath);
    iData.iLog->ReadIntSetting(1, "SystemGeneral_EnableLogOnStartup", iData.iLogOnStartup);
}
void CPositioningEngine::SetSensorConfigurationFile(const char* aPath) {
    iData.iLog->SetSensorConfigurationFile(aPath);
}
void CPositioningEngine::SetFactoryCalibrationFile(const char* aPath) {
    iData.iLog->SetFactoryCalibrationFile(aPath);
}
void CPositioningEngine::SetReplaySource(const char* aAddress) { iData.iLog->SetReplaySource(aAddress); }

int32_t CPositioningEngine::HasNewFix(int32_t aConsume) {
    const int32_t changed = iData.iOutputCounter != iLastOutput ? 1 : 0;
    if (aConsume) iLastOutput = iData.iOutputCounter;
    return changed;
}

int32_t CPositioningEngine::HasNewInput(int32_t aConsume) {
    const int32_t changed = iData.iInputCounter != iLastInput ? 1 : 0;
    if (aConsume) iLastInput = iData.iInputCounter;
    return changed;
}

void CPositioningEngine::SetMode(int32_t aMode) { SetMode(aMode, 0, 4800, 0); }

void CPositioningEngine::SetMode(int32_t aMode, int32_t aParameter1, int32_t aParameter2, int32_t aParameter3) {
    if (aMode == iData.iMode) return;
    const int32_t parameters[3] = {aParameter1, aParameter2, aParameter3};
    ApplyMode(aMode, parameters);
}

void CPositioningEngine::SetDataIntervalChecker(CDataIntervalChecker* aChecker) {
    iChecker = aChecker;
    if (iChecker) {
        iChecker->Reset();
        iChecker->OpenLog();
    }
}

void CPositioningEngine::ApplyMode(int32_t aMode, const int32_t aParameters[3]) {
    if (iChecker) iChecker->Reset();
    std::memcpy(iData.iModeParameters, aParameters, sizeof iData.iModeParameters);
    iData.iMode = aMode;
    iData.iSensorMask = 0;
    iData.iLog->Close();
    // Leaving replay closes its source; entering it opens the source anew.
    iData.iLog->CloseReplay();
    if (aMode == EModeReplay) iData.iLog->OpenReplay(iData.iModeParameters[1]);
    if (aMode == EModeDirect || aMode == 9) iData.iSensorMask = 0x800;
    else if (aMode == EModeSensors) ConfigureSensorsForDevice();
    CreateDrivers();
    BuildAlgorithms();
    iBuiltMask = iData.iSensorMask;
}

void CPositioningEngine::ConfigureSensorsForDevice() {
    iData.iLog->ReadDeviceDescription();
    CPDDevice& device = CPDDevice::Instance();
    iData.iSensorMask = SensorMaskForModel(device.ModelId(), device.SensorsMgr().CachedIsBuiltIn() != 0);
}

void CPositioningEngine::Suspend() {
    iData.iLogOnStartup = 0;
    if (iData.iLogging) {
        iData.iLog->WriteClosingLine();
        iData.iLog->Close();
        iData.iLogging = 0;
    }
    iSavedMode = iData.iMode;
    if (iData.iMode != EModeOff) {
        const int32_t parameters[3] = {0, 4800, 0};
        ApplyMode(EModeOff, parameters);
    }
}

void CPositioningEngine::Resume() {
    iData.iLog->ReadIntSetting(1, "SystemGeneral_EnableLogOnStartup", iData.iLogOnStartup);
    SetMode(iSavedMode);
}

void CPositioningEngine::SetDocked(int32_t aDocked) {
    if (aDocked == iData.iDocked) return;
    ResetAll();
    iData.iDocked = aDocked;
}

void CPositioningEngine::SetLogging(int32_t aOn) {
    if (aOn && (iData.iMode == EModeOff || iData.iMode == EModeIdle)) return;
    if ((aOn != 0) == (iData.iLogging != 0)) return;
    if (!aOn) {
        iData.iLog->WriteClosingLine();
        iData.iLog->Close();
    } else {
        iData.iLog->Close();
        iData.iLog->OpenWithHeader();
    }
    iData.iLogging = aOn ? 1 : 0;
}

void CPositioningEngine::SetReplaySpeed(int32_t aSpeed) {
    if (aSpeed == iReplaySpeed) return;
    iReplaySpeed = aSpeed;
    iData.iLog->SetReplaySpeed(aSpeed);
}

void CPositioningEngine::SetCoordinateOffset(int32_t aOn) {
    SensorDriver* driver = (iData.iSensorMask & 0x2) ? iDrivers[EDriverGps] : iDrivers[EDriverDirectLocation];
    if (driver) driver->SetCoordinateOffset(aOn);
}

void CPositioningEngine::SetMapMatchHint(double aTime, double aHeading, int32_t aLongitude, int32_t aLatitude,
                                         int32_t aQuality, const TMatchHintSegment& aSegment) {
    TMapMatchHint& h = iData.iHint;
    h.iTime = aTime;
    h.iHeading = aHeading;
    h.iLongitude = aLongitude;
    h.iLatitude = aLatitude;
    h.iQuality = aQuality;
    h.iSegment = aSegment;
    LatLonToVector(NmeaToRadians(aLatitude), NmeaToRadians(aLongitude), h.iVector);
    // Consistent until the odometer set's checks find otherwise.
    h.iConsistency = 1;
    h.iNew = 1;
}

void CPositioningEngine::SetRoadSpeedHint(double aSpeed) {
    iData.iRoadSpeed = aSpeed;
    iData.iRoadSpeedNew = 1;
}

void CPositioningEngine::GetDiagnostics(TPositioningDiagnostics* aOut) const {
    if (aOut) *aOut = iData.iDiagnostics;
}

void CPositioningEngine::ResetAll() {
    for (SensorDriver* d : iDrivers) {
        if (d) d->EmptyChannel();
    }
    for (Algorithm* a : iAlgorithms) {
        if (a) a->Reset();
    }
}

void CPositioningEngine::CreateDrivers() {
    iActiveCount = 0;
    int32_t dataId = 1;
    for (int32_t type = 0; type < 13; ++type) CreateDriver(type, dataId);
}

void CPositioningEngine::CreateDriver(int32_t aType, int32_t& aDataId) {
    CPositioningLog& log = *iData.iLog;
    const int32_t keptPeriod = log.Table().iRows[aType].iDataPeriod;
    const bool replay = iData.iMode == EModeReplay;
    if (!replay) log.ClearDriverRow(aType);
    delete iDrivers[aType];
    iDrivers[aType] = nullptr;
    if (!(iData.iSensorMask & (1u << aType))) return;
    SensorDriver* driver = CreateSensorDriver(aType, &iData);
    if (!driver) return;
    iDrivers[aType] = driver;
    if (iActiveCount < 13) iActive[iActiveCount++] = driver;
    if (replay) return;
    log.SetDriverRow(aType, DriverName(aType), aDataId, log.Table().iRows[aType].iDataPeriod);
    if (aType == EDriverRemoteDistance) log.Table().iRows[aType].iDataPeriod = keptPeriod;
    ++aDataId;
}

void CPositioningEngine::DeleteAlgorithms() {
    for (Algorithm*& a : iAlgorithms) {
        delete a;
        a = nullptr;
    }
    iRunCount = 0;
}

void CPositioningEngine::BuildAlgorithms() {
    DeleteAlgorithms();
    EAlgorithm set[3];
    const int32_t count = AlgorithmSetForMask(iData.iSensorMask, set);
    for (int32_t i = 0; i < count; ++i) {
        Algorithm* a = CreateAlgorithm(set[i], &iData);
        if (!a) continue;
        iAlgorithms[int32_t(set[i])] = a;
        if (iRunCount < KAlgorithmSlots) iRunList[iRunCount++] = a;
    }
}

void CPositioningEngine::LogSensorMask() {
    if (!iData.iLogging) return;
    char text[KLogLineSize];
    int n = 0;
    const uint32_t added = iData.iSensorMask & ~iBuiltMask;
    const TDriverTable& table = iData.iLog->Table();
    for (int32_t type = 0; type < 13 && n < int(sizeof text); ++type) {
        if (!(added & (1u << type))) continue;
        const TDriverRow& row = table.iRows[type];
        n += std::snprintf(text + n, sizeof text - size_t(n), "%s%s:%s=%d,%s=%s,%s=%d,%s=%d", n ? "," : "", "MASK",
                           "Driver Id", int(row.iDriverId), "Driver Name", row.iName, "Data Id", int(row.iDataId),
                           "Data Period", int(row.iDataPeriod));
    }
    if (n >= int(sizeof text)) n = int(sizeof text) - 1;
    std::snprintf(text + n, sizeof text - size_t(n), ",%s=%d", "Setting", int(iData.iSensorMask));
    iData.iLog->WriteTimeRecord(NowSeconds(), text);
}

int64_t CPositioningEngine::NextTimeRuleMs() const {
    if (iChecker) return TickCountMs();
    int64_t next = KNoTimeRule;
    for (int32_t i = 0; i < iActiveCount; ++i) next = std::min(next, iActive[i]->NextTimeRuleMs());
    for (int32_t i = 0; i < iRunCount; ++i) next = std::min(next, iRunList[i]->NextTimeRuleMs());
    return next;
}

void CPositioningEngine::Tick() {
    for (;;) {
        if (iData.iSensorMask != iBuiltMask || iData.iRebuild) {
            iData.iRebuild = 0;
            CreateDrivers();
            BuildAlgorithms();
            LogSensorMask();
            iBuiltMask = iData.iSensorMask;
            if (iChecker) iChecker->Reset();
        }
        int32_t delivered = 0;
        if (iData.iMode == EModeReplay) {
            iData.iLog->TakePendingForceInvalid(iData.iForceInvalid);
            iData.iLog->TakePendingMask(iData.iSensorMask);
            // Records are taken only once the mask's drivers exist to read them;
            // a log recorded with no sensor at all still runs to its end (else
            // the replay would never finish).
            if (iData.iSensorMask == iBuiltMask && (iActiveCount > 0 || iData.iSensorMask == 0)) {
                uint32_t keep = 0;
                for (int32_t i = 0; i < 13; ++i) {
                    if (iDrivers[i] && iDrivers[i]->HasPendingInput()) keep |= 1u << i;
                }
                delivered = iData.iLog->AdvanceReplay(keep);
            }
        }
        for (int32_t i = 0; i < iActiveCount; ++i) iActive[i]->Read();
        if (iData.iLogging) iData.iLog->WriteTimeRecord(NowSeconds(), nullptr);
        for (bool again = true; again;) {
            again = false;
            for (int32_t i = 0; i < iRunCount; ++i) again |= iRunList[i]->Process() != 0;
        }
        // As fast as it goes, one output fix per tick; a pass that took no
        // record ends the tick (the source is at its end, or a live one has
        // nothing yet).
        if (iData.iLog->IsReplaying() && iReplaySpeed == 1 && iData.iOutputCounter == iLastOutput &&
            (delivered > 0 || iData.iSensorMask != iBuiltMask)) {
            continue;
        }
        break;
    }
    if (iChecker) iChecker->CheckAll();
    if (iData.iResetBookkeeping) {
        iData.iBookkeptRequest = iData.iResetRequest;
        iData.iBookkeptArgument = iData.iResetArgument;
    }
    if (iData.iResetRequest) {
        ResetAll();
        iData.iResetRequest = 0;
        iData.iResetArgument = 0;
    }
    if (iData.iHint.iNew) iData.iHint = TMapMatchHint{};
    if (iData.iRoadSpeedNew) {
        iData.iRoadSpeedNew = 0;
        iData.iRoadSpeed = 0;
    }
}

int32_t RunReplay(CPositioningEngine& aEngine, TFixCallback aOnFix, void* aContext, void (*aAfterTick)(void*)) {
    int32_t fixes = 0;
    for (;;) {
        aEngine.Tick();
        if (aAfterTick) aAfterTick(aContext);
        if (aEngine.HasNewFix(1)) {
            if (aOnFix) aOnFix(aEngine.GetFix(), aContext);
            ++fixes;
        } else if (!aEngine.Log().IsReplaying()) {
            return fixes;
        } else {
            // A live source with nothing yet: wait for it rather than spin.
            aEngine.Log().WaitReplay(100);
        }
    }
}
