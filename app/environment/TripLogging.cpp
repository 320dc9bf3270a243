#include "app/environment/TripLogging.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/GameFile.h"

namespace {

TLocationTrackerFactory gTrackerFactory = nullptr;

constexpr int32_t KFileAllowTrip = 63;
constexpr int32_t KKindStatData = 45;
// The safety-camera state files (catalogue numbers 21-25 and the privacy
// log 130) and the trip permission file, in the order they are deleted.
constexpr int32_t KTripFiles[] = {25, 21, 130, 22, 23, 24, KFileAllowTrip};

constexpr int32_t KFeatureChinaMap = 176;
constexpr int32_t KFeatureInternalModem = 181;
constexpr int32_t KFeatureTripReporting = 29;
constexpr int32_t KWordDataConnection = 41917;

bool StartsWithTriplog(const uint8_t* aName, int32_t aLength) {
    static const char KPrefix[] = "triplog";
    if (aLength < 7) return false;
    for (int32_t i = 0; i < 7; ++i) {
        uint8_t c = aName[i];
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        if (c != uint8_t(KPrefix[i])) return false;
    }
    return true;
}

} // namespace

void SetLocationTrackerFactory(TLocationTrackerFactory aFactory) { gTrackerFactory = aFactory; }
TLocationTrackerFactory LocationTrackerFactory() { return gTrackerFactory; }

void SyncTripPermissionFiles() { CLocationTracker::NormaliseMarkers(); }

int32_t IsTripLoggingAllowed() { return CLocationTracker::IsRecordingAllowed(); }

void DeleteTripLogFiles(int32_t aMode) {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KKindStatData, &folder);
    if (aMode == 1) {
        Tbuf<520> pattern;
        pattern.Copy(folder);
        pattern.Append(Tptr("*.*"));
        CFileManager::DeleteMatchingFiles(pattern);
        return;
    }
    for (int32_t number : KTripFiles) {
        if (aMode == KKeepPrivacyCopy && number == 130) continue;
        DeleteWellKnownFile(number);
    }
    CFileScanner scanner(folder, CFileScanner::KFilesOnly);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        const Tdes& path = *entry->iPath;
        if (StartsWithTriplog(path.Ptr() + entry->iNameStart, path.ByteLength() - entry->iNameStart))
            DeleteFileUncached(path);
    }
}

// ---- the environment's part -----------------------------------------------------------

int32_t CGameEnvironment::IsTripRecorderRecording() { return iLocationTracker && iLocationTracker->IsRecording(); }

void CGameEnvironment::StartTripServices() {
    if (iFeatures.IsEnabled(KFeatureChinaMap)) return;  // no tracking while a map of China is open
    StartLocationTracking();
    if (iFeatures.IsEnabled(KFeatureInternalModem) && SettingsWord(KWordDataConnection) != 0) StartTripReporting();
}

void CGameEnvironment::StartLocationTracking() {
    if (iLocationTracker) return;
    SyncTripPermissionFiles();
    if (!IsTripLoggingAllowed()) return;
    TLocationTrackerFactory factory = LocationTrackerFactory();
    iLocationTracker = factory ? factory(*this) : NewEnvironmentLocationTracker(*this);
    if (iLocationTracker) iLocationTracker->StartLogging();
}

void CGameEnvironment::StartTripReporting() {
    if (!iFeatures.IsEnabled(KFeatureTripReporting)) return;
    if (!iLocationTracker) {
        TLocationTrackerFactory factory = LocationTrackerFactory();
        iLocationTracker = factory ? factory(*this) : NewEnvironmentLocationTracker(*this);
    }
    if (iLocationTracker && !iLocationTracker->IsReporting()) iLocationTracker->StartReporting();
}

void CGameEnvironment::StopLocationTracking() {
    if (!iLocationTracker) return;
    iLocationTracker->StopLogging();
    iLocationTracker->StopReporting();
    delete iLocationTracker;
    iLocationTracker = nullptr;
}

void CGameEnvironment::DeleteTripLogs(int32_t aMode) {
    StopLocationTracking();
    DeleteTripLogFiles(aMode);
}
