#include "tracking/trips/LocationTracker.h"

#include <algorithm>
#include <new>
#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/GameFile.h"

namespace {

constexpr int32_t KFileAllowTrip = 63;
constexpr int32_t KFileDisallowTrip = 64;
constexpr int32_t KDataVolumeKind = 36;

void WriteMarker(int32_t aNumber) {
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(aNumber));
    RGameFile file;
    if (file.OpenWrite(path) == 0) {
        file.Write("1", 1);
        file.Close();
    }
}

bool IsTripLogName(const Tdes& aPath, int32_t aNameStart) {
    static const char KPrefix[] = "triplog-";
    const int32_t length = aPath.ByteLength() - aNameStart;
    if (length < 8) return false;
    const uint8_t* name = aPath.Ptr() + aNameStart;
    for (int32_t i = 0; i < 8; ++i) {
        uint8_t c = name[i];
        if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
        if (c != uint8_t(KPrefix[i])) return false;
    }
    return true;
}

} // namespace

CLocationTracker::CLocationTracker(MTripEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    if (!iEnvironment) return;
    iRecorder = std::make_unique<CTripRecorder>(*this);
    iFileEvents = std::make_unique<TLocalFileEventHandler>(*this);
    iFileStrategy = std::make_unique<CDailyTripFileStrategy>(*this, iFileEvents.get());
    iFileStrategy->InitCurrentSize();
    uint8_t exportKey[KExportKeyLength] = {};
    const uint8_t* provisioned = iEnvironment->ProvisionedExportKey(exportKey) ? exportKey : nullptr;
    iFileCipher = std::make_unique<CTripEncryptionBlowFishRSA>(provisioned, iEnvironment->DeviceKeyService());
    iReportCipher = std::make_unique<CTripEncryptionBlowFish>(provisioned);
    if (iEnvironment->IsFeatureEnabled(KFeatureRuzevuTripReporting)) iReporting = std::make_unique<CTripReporting>(*this);
}

CLocationTracker::~CLocationTracker() {
    if (iActivations && iScheduler) iScheduler->Remove(this);
    // The recorders flush into the file strategy: they go first.
    iReporting.reset();
    iRecorder.reset();
    iScanner.reset();
    iFileStrategy.reset();
}

// ---- markers

int32_t CLocationTracker::IsRecordingAllowed() { return WellKnownFileExists(KFileAllowTrip); }

void CLocationTracker::AllowRecording(MTripEnvironment* aEnvironment, int32_t aRefresh) {
    Tbuf<512> folder;
    CFileManager::CreateDirectoryOfKind(KTripDataFolderKind, folder);
    if (WellKnownFileExists(KFileDisallowTrip)) DeleteWellKnownFile(KFileDisallowTrip);
    WriteMarker(KFileAllowTrip);
    if (aRefresh && aEnvironment) aEnvironment->ReevaluateRecording();
}

void CLocationTracker::DisallowRecording() {
    Tbuf<512> folder;
    CFileManager::CreateDirectoryOfKind(KTripDataFolderKind, folder);
    if (WellKnownFileExists(KFileAllowTrip)) DeleteWellKnownFile(KFileAllowTrip);
    WriteMarker(KFileDisallowTrip);
}

void CLocationTracker::NormaliseMarkers() {
    const int32_t allowed = WellKnownFileExists(KFileAllowTrip);
    const int32_t refused = WellKnownFileExists(KFileDisallowTrip);
    if (allowed && refused) DeleteWellKnownFile(KFileDisallowTrip);
    else if (!allowed && !refused) AllowRecording(nullptr, 0);
}

// ---- recording

void CLocationTracker::Activate() {
    if (iActivations == 0) {
        if (!iScheduler) {
            if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Add(this);
        }
        After(0);
    }
    ++iActivations;
}

void CLocationTracker::Deactivate() {
    if (iActivations == 0) return;
    if (--iActivations == 0 && iScheduler) iScheduler->Remove(this);
}

void CLocationTracker::StartScan() {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KTripDataFolderKind, &folder);
    iScanner.reset(new CFileScanner(folder, CFileScanner::KFilesOnly));
    iFoundLogs.clear();
    iEntry = iScanner ? iScanner->First() : nullptr;
    if (!iEntry) iScanner.reset();
}

void CLocationTracker::StartRecording() {
    if (!iRecorder || iRecorder->IsActive()) return;
    iLastHousekeeping = TickCountMs() - KTripHousekeepingMs;
    Tbuf<512> folder;
    CFileManager::CreateDirectoryOfKind(KTripDataFolderKind, folder);
    iRecorder->Start();
    Activate();
    if (!iScanner) StartScan();
}

void CLocationTracker::StopRecording() {
    if (!iRecorder || !iFileStrategy || !iRecorder->IsActive()) return;
    iRecorder->Stop();
    iFileStrategy->Close();
    Deactivate();
    iScanner.reset();
    iEntry = nullptr;
}

void CLocationTracker::StartReporting() {
    if (!iEnvironment || !iEnvironment->IsFeatureEnabled(KFeatureRuzevuTripReporting)) return;
    if (!iReporting || iReporting->IsActive()) return;
    iReporting->Start();
    Activate();
}

void CLocationTracker::StopReporting() {
    if (!iReporting || !iReporting->IsActive()) return;
    iReporting->Stop();
    Deactivate();
}

int32_t CLocationTracker::IsReportingActive() const { return iReporting && iReporting->IsActive(); }

int32_t CLocationTracker::TakeReport(uint8_t* aOut, int32_t aCapacity, int32_t aAcknowledged) {
    return IsReportingActive() ? iReporting->TakeReport(aOut, aCapacity, aAcknowledged) : 0;
}

void CLocationTracker::WriteTimeRecord() {
    if (!IsRecording()) return;
    iFileStrategy->OpenOrRoll();
    iRecorder->WriteTimeRecord();
}

void CLocationTracker::OnSuspend() {
    if (IsRecording()) {
        iRecorder->WriteEvent(ETripEventSuspend);
        iLastHousekeeping = TickCountMs() - KTripHousekeepingMs;
        iFileStrategy->Close();
    }
    if (iFileCipher) RememberKey();
}

void CLocationTracker::OnStartUp() {
    if (!IsRecording()) return;
    iRecorder->WriteEvent(ETripEventStartUp);
    iLastHousekeeping = TickCountMs() - KTripHousekeepingMs;
}

void CLocationTracker::OnRoutePlanned() {
    if (IsRecording()) iRecorder->WriteEvent(ETripEventRoutePlanned);
}

void CLocationTracker::OnFixLost() {
    if (IsRecording()) iRecorder->WriteEvent(ETripEventFixLost);
}

void CLocationTracker::OnTripTypeChanged() {
    if (!IsRecording() || !MayRecord()) return;
    iRecorder->Flush();
    const int32_t type = iEnvironment->TripTypeSetting();
    if (type < 1 || type > 3) return;
    const uint8_t byte = uint8_t(type);
    iFileStrategy->WriteShortRecord(ETripType, &byte, 1);
}

void CLocationTracker::RememberKey() {
    if (!iFileCipher) return;
    iFileCipher->ExportKey(iRememberedKey, KExportedBlockLength);
    iKeyRemembered = 1;
}

int32_t CLocationTracker::KeyMatches() {
    if (!iFileCipher || !iFileCipher->HasKey() || !iKeyRemembered) return 0;
    uint8_t scratch[KExportedBlockLength];
    iFileCipher->ExportKey(scratch, KExportedBlockLength);
    return scratch[8] == iRememberedKey[8];
}

int32_t CLocationTracker::MayRecord() {
    int32_t finished = 1;
    return CheckSpace(finished) == 1;
}

int32_t CLocationTracker::TrimOldestLogs(int64_t& aTotal) {
    // Trip log names sort by their date: the oldest first.
    std::sort(iFoundLogs.begin(), iFoundLogs.end(),
              [](const TFoundLog& aA, const TFoundLog& aB) { return aA.iPath < aB.iPath; });
    size_t next = 0;
    while (aTotal >= KTripFolderLimitKb && next < iFoundLogs.size()) {
        const TFoundLog& log = iFoundLogs[next++];
        Tbuf<512> path;
        path.CopyZ(log.iPath.c_str());
        if (DeleteFileUncached(path) != 0) continue;
        aTotal -= log.iKb;
        iFolderTotal -= log.iKb;
    }
    iFoundLogs.erase(iFoundLogs.begin(), iFoundLogs.begin() + int64_t(next));
    return aTotal < KTripFolderLimitKb;
}

int32_t CLocationTracker::CheckSpace(int32_t& aFinished) {
    if (!iFileStrategy) return 0;
    Tbuf<512> volume;
    CFileManager::GetDirectoryPath(KDataVolumeKind, &volume);
    const uint32_t rawFree = DiskFreeKb(volume);  // all ones: unknown, or 4 TiB and more
    const int64_t freeKb = rawFree == 0xFFFFFFFFu ? INT64_MAX : int64_t(rawFree);
    if (freeKb > KTripMinFreeKb) {
        if (iEntry && iScanner) {
            {
                CFileScanner::TEntry* entry = iEntry;
                const Tdes& path = *entry->iPath;
                Tbuf<64> today;
                iFileStrategy->MakeName(today);
                const bool isToday = path.ByteLength() - entry->iNameStart == today.ByteLength() &&
                                     std::memcmp(path.Ptr() + entry->iNameStart, today.Ptr(),
                                                 size_t(today.ByteLength())) == 0;
                const bool isCurrent =
                    path.ByteLength() == iFileStrategy->CurrentPath().ByteLength() &&
                    std::memcmp(path.Ptr(), iFileStrategy->CurrentPath().Ptr(), size_t(path.ByteLength())) == 0;
                // Today's file is counted by its size at the start.
                if (!isCurrent && !isToday) {
                    RGameFile file;
                    if (file.Open(path) == 0) {
                        const int32_t size = file.Size();
                        const int64_t kb = size > 0 ? (int64_t(size) + 1023) / 1024 : 0;
                        iFolderTotal += kb;
                        if (IsTripLogName(path, entry->iNameStart)) {
                            Tbuf<520> copy;
                            copy.Copy(path);
                            iFoundLogs.push_back({std::string(copy.PtrZ()), kb});
                        }
                    }
                }
            }
            iEntry = iScanner->Next();
            if (!iEntry) iScanner.reset();
        } else if (iScanner) {
            iScanner.reset();
            iEntry = nullptr;
        }
        aFinished = iEntry == nullptr;
        if (iEntry) return 1;
        int64_t total = iFolderTotal + (iFileStrategy->SizeAtCreation() + 1023) / 1024;
        if (total < KTripFolderLimitKb) return 1;
        if (TrimOldestLogs(total)) return 1;
    }
    aFinished = 1;
    return 0;
}

void CLocationTracker::RunL() {
    if (IsRecording() && TickCountMs() - iLastHousekeeping >= KTripHousekeepingMs) {
        int32_t finished = 1;
        if (!CheckSpace(finished)) {
            // Stopped first: the recorder's closing records would otherwise
            // open the deleted file again.
            StopRecording();
            iFileStrategy->DeleteCurrent();
        }
        if (finished) iLastHousekeeping = TickCountMs();
    }
    if (IsRecording()) {
        iRecorder->Tick();
        After(0);
    }
    if (IsReportingActive()) {
        iReporting->Tick();
        After(0);
    }
}
