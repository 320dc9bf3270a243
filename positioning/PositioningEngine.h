// CPositioningEngine: the pipeline behind the GPS idle object. Its shared
// block holds the sensor mask, which follows from the operating mode and the
// device model and decides which drivers and algorithms exist. Tick runs the
// drivers, then the algorithm list in passes until none asks for another;
// the algorithm that owns the output raises the output counter for each fix.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "positioning/PositioningData.h"

class SensorDriver;
class Algorithm;
class CPositioningLog;

class CDataIntervalChecker;

class CPositioningEngine : public CBase {
public:
    static constexpr int32_t KAlgorithmSlots = 15;

    // The engine with its block and log; leaves with -4 when memory runs out.
    static CPositioningEngine* NewL();
    ~CPositioningEngine() override;

    // Where the log's files are (called once by the GPS idle object).
    void SetLogDirectory(const char* aPath);
    void SetPositioningLogDirectory(const char* aPath);
    void SetThirdDirectory(const char* aPath);
    void SetDeviceDescriptionFile(const char* aPath);
    void SetSensorConfigurationFile(const char* aPath);
    void SetFactoryCalibrationFile(const char* aPath);
    // What mode 1 replays (see CPositioningLog::SetReplaySource); taken when
    // mode 1 is entered.
    void SetReplaySource(const char* aAddress);

    void Tick();
    // The first clock reading at which a tick may act on time alone, with
    // nothing new from any source (a receiver or an odometer fallen silent
    // too long); the reading now while a checker watches the channels,
    // which acts on every tick; KNoTimeRule when nothing would.
    int64_t NextTimeRuleMs() const;
    int32_t HasNewFix(int32_t aConsume);
    int32_t HasNewInput(int32_t aConsume);
    const TGpsFix& GetFix() const { return iData.iOutputFix; }
    const TGpsFix& GetInputFix() const { return iData.iInputFix; }

    // No effect in the current mode; otherwise the pipeline is rebuilt.
    void SetMode(int32_t aMode);
    void SetMode(int32_t aMode, int32_t aParameter1, int32_t aParameter2, int32_t aParameter3);
    void Suspend();
    void Resume();
    void SetDocked(int32_t aDocked);
    void SetLogging(int32_t aOn);
    void SetReplaySpeed(int32_t aSpeed);
    void SetCoordinateOffset(int32_t aOn);
    void SetMapMatchHint(double aTime, double aHeading, int32_t aLongitude, int32_t aLatitude, int32_t aQuality,
                         const TMatchHintSegment& aSegment);
    void SetRoadSpeedHint(double aSpeed);
    void GetDiagnostics(TPositioningDiagnostics* aOut) const;
    void ResetAll();
    // The slot for a data-interval checker (not owned; null empties it): reset
    // on every pipeline rebuild and mode change, run at the end of every tick.
    void SetDataIntervalChecker(CDataIntervalChecker* aChecker);

    TPositioningData& Data() { return iData; }
    CPositioningLog& Log() { return *iData.iLog; }
    int32_t Mode() const { return iData.iMode; }
    uint32_t BuiltMask() const { return iBuiltMask; }
    int32_t ActiveDriverCount() const { return iActiveCount; }
    int32_t AlgorithmCount() const { return iRunCount; }
    SensorDriver* Driver(int32_t aType) const { return (aType >= 0 && aType < 13) ? iDrivers[aType] : nullptr; }

private:
    CPositioningEngine() = default;
    void ApplyMode(int32_t aMode, const int32_t aParameters[3]);
    void ConfigureSensorsForDevice();
    void CreateDrivers();
    void CreateDriver(int32_t aType, int32_t& aDataId);
    void BuildAlgorithms();
    void DeleteAlgorithms();
    void LogSensorMask();

    TPositioningData iData;
    SensorDriver* iDrivers[13] = {};
    Algorithm* iAlgorithms[KAlgorithmSlots] = {};
    int32_t iLastOutput = 0;
    int32_t iLastInput = 0;
    int32_t iSavedMode = EModeIdle;
    SensorDriver* iActive[13] = {};
    int32_t iActiveCount = 0;
    Algorithm* iRunList[KAlgorithmSlots] = {};
    int32_t iRunCount = 0;
    uint32_t iBuiltMask = 0;
    CDataIntervalChecker* iChecker = nullptr;
    int32_t iReplaySpeed = 1000;
};

// Ticks an engine in mode 1 until its replay source is spent and no fix is
// left to pass on, calling aOnFix for every output fix and aAfterTick (may
// be null) after every tick; while a live source has nothing, it waits for
// it (up to 100 ms a time) instead of ticking on. Returns the number of fixes.
using TFixCallback = void (*)(const TGpsFix& aFix, void* aContext);
int32_t RunReplay(CPositioningEngine& aEngine, TFixCallback aOnFix, void* aContext, void (*aAfterTick)(void*));

// The sensor mask of mode 3 for a device model, with or without sensors.
uint32_t SensorMaskForModel(int32_t aModel, bool aSensorsPresent);
