// CLocationTracker: the active object that owns trip recording. It holds the
// trip recorder with its daily file strategy and the two encryption
// strategies (files under the device's RSA key, reports under the export
// key) and, on devices with trip reporting (feature 29), the reporting
// recorder. It starts and stops recording by the user's choice (the marker
// files "allowtrip.dat" and "disallowtrip.dat" in "statdata"), drives the
// recorders on every pass, writes the trip events other parts signal, and
// every 20 minutes looks at the space: the data volume must keep more than
// 3,072 KB free and the trip logs of "statdata" stay below 1,536 KB. When
// the logs pass their limit the oldest days' logs are deleted first; when
// that is not enough, or the volume is short of space, today's log is
// deleted and recording stops until the environment starts it again.
//
// The environment creates it, feeds it its life-cycle events (start-up,
// map loaded, suspend) and hands out trip reports through it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/active/Active.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/Tdes.h"
#include "tracking/trips/TripEncryption.h"
#include "tracking/trips/TripFileStrategy.h"
#include "tracking/trips/TripRecorder.h"

class CGpsTracker;

constexpr int32_t KFeatureRuzevuTripReporting = 29;
constexpr int32_t KTripHousekeepingMs = 1200000;
constexpr int64_t KTripMinFreeKb = 3072;
constexpr int64_t KTripFolderLimitKb = 1536;

// What the location tracker asks of the environment.
class MTripEnvironment {
public:
    virtual ~MTripEnvironment() = default;
    virtual CGpsTracker* GpsTracker() = 0;  // null: nothing to record
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    // The user's trip type (1 commuting ... 3; other values: none).
    virtual int32_t TripTypeSetting() = 0;
    // The open map's name: 1, or 0 without a map.
    virtual int32_t MapName(Tdes& aOut) = 0;
    virtual MDeviceKeyService* DeviceKeyService() = 0;
    // The provisioned export key: 1 with its 4 bytes, 0 when none.
    virtual int32_t ProvisionedExportKey(uint8_t* aOut) = 0;
    // Recording was allowed with the refresh flag: the environment looks
    // again whether to record.
    virtual void ReevaluateRecording() {}
};

class CLocationTracker : public COSALActive {
public:
    // Without an environment nothing is recorded (a stand-in that others
    // derive from).
    explicit CLocationTracker(MTripEnvironment* aEnvironment = nullptr);
    ~CLocationTracker() override;

    // ---- COSALActive
    Tptr Name() const override { return Tptr("CLocationTracker"); }
    void DoCancel() override { Deactivate(); }
    void RunL() override;

    // ---- what the environment calls
    // Recording starts and stops (the environment has looked at the markers).
    virtual void StartLogging() { StartRecording(); }
    virtual void StopLogging() { StopRecording(); }
    virtual void StartReporting();
    virtual void StopReporting();
    virtual int32_t IsReporting() { return IsReportingActive(); }
    // A map was loaded: a time record with its map number.
    virtual void OnMapLoaded() { WriteTimeRecord(); }
    virtual void OnSuspend();
    virtual void OnStartUp();
    virtual void OnRoutePlanned();
    virtual void OnFixLost();
    virtual void OnTripTypeChanged();
    void WriteTimeRecord();
    int32_t TakeReport(uint8_t* aOut, int32_t aCapacity, int32_t aAcknowledged);

    void StartRecording();
    void StopRecording();
    int32_t IsReportingActive() const;
    int32_t IsRecording() const { return iRecorder && iRecorder->IsActive(); }

    // ---- the markers
    static int32_t IsRecordingAllowed();
    static void AllowRecording(MTripEnvironment* aEnvironment, int32_t aRefresh);
    static void DisallowRecording();
    static void NormaliseMarkers();

    // ---- what the strategies and recorders ask
    int32_t KeyMatches();
    int32_t MayRecord();
    // A new file was begun with the current key.
    void RememberKey();
    int32_t CheckSpace(int32_t& aFinished);
    void Activate();
    void Deactivate();
    void AddFolderKilobytes(int64_t aKb) { iFolderTotal += aKb; }

    MTripEnvironment* Environment() const { return iEnvironment; }
    CTripRecorder* Recorder() { return iRecorder.get(); }
    CTripReporting* Reporting() { return iReporting.get(); }
    CDailyTripFileStrategy* FileStrategy() { return iFileStrategy.get(); }
    CTripEncryptionStrategy* FileCipher() { return iFileCipher.get(); }
    CTripEncryptionStrategy* ReportCipher() { return iReportCipher.get(); }
    int64_t FolderTotal() const { return iFolderTotal; }
    int32_t ActivationCount() const { return iActivations; }
    int64_t LastHousekeeping() const { return iLastHousekeeping; }

private:
    class TLocalFileEventHandler : public TFileEventHandler {
    public:
        explicit TLocalFileEventHandler(CLocationTracker& aTracker) : iTracker(aTracker) {}
        void OnFileClosed(int64_t aKilobytes) override { iTracker.AddFolderKilobytes(aKilobytes); }

    private:
        CLocationTracker& iTracker;
    };
    struct TFoundLog {
        std::string iPath;
        int64_t iKb;
    };
    void StartScan();
    // Deletes the oldest other trip logs until the total is below the
    // limit: whether it now is.
    int32_t TrimOldestLogs(int64_t& aTotal);

    MTripEnvironment* iEnvironment;
    std::unique_ptr<CTripRecorder> iRecorder;
    std::unique_ptr<CDailyTripFileStrategy> iFileStrategy;
    std::unique_ptr<CTripEncryptionBlowFishRSA> iFileCipher;
    std::unique_ptr<CTripEncryptionBlowFish> iReportCipher;
    std::unique_ptr<CFileScanner> iScanner;
    CFileScanner::TEntry* iEntry = nullptr;  // the scan's current entry
    int64_t iLastHousekeeping = 0;
    int64_t iFolderTotal = 0;
    uint8_t iActivations = 0;
    uint8_t iRememberedKey[KExportedBlockLength] = {};
    int32_t iKeyRemembered = 0;
    std::unique_ptr<CTripReporting> iReporting;
    std::unique_ptr<TLocalFileEventHandler> iFileEvents;
    std::vector<TFoundLog> iFoundLogs;
};
