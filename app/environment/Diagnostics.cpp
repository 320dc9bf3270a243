// The environment's diagnostics: the trace files trimmed at start-up, the
// frame-rate box and its log, the randomised-zone country, the point-of-
// interest scan and the state that test scripts read.
#include <cstdio>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/CacheBuilder.h"
#include "app/environment/InfoForScript.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "music/MusicServer.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "platform/FileSystem.h"
#include "routing/route/Route.h"
#include "routing/search/RouteFinder.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KTraceTrigger = 250000;
constexpr int32_t KTraceKeep = 125000;
constexpr int32_t KFileFrameRateMarker = 101;  // "framerate.txt"
constexpr int32_t KSampleMs = 1000;
constexpr int32_t KLogMs = 60000;
constexpr int32_t KAppVersion = 9510;
constexpr int32_t KAppBuild = 1234792;
constexpr int32_t KFeatureMusic = 42;

struct TTraceFile {
    int32_t iNumber;
    const char* iName;
};
constexpr TTraceFile KTraceFiles[] = {{112, "restart.dat"}, {113, "watchdogtrace.dat"}};

} // namespace

void CGameEnvironment::TrimTraceFiles() {
    for (const TTraceFile& trace : KTraceFiles) {
        std::printf("Checking %s...", trace.iName);
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(trace.iNumber));
        if (!CFileExistsCache::Instance().FileExists(path)) continue;
        const int32_t size = FileSize(path);
        std::printf("exists!, file size  %d (Trigger size: %d)...", size, KTraceTrigger);
        if (size <= KTraceTrigger) {
            std::printf("NOT TRIMMING!.\n");
            continue;
        }
        std::printf("TRIMMING!\n");
        CFileManager::TrimFileToTail(path, KTraceKeep);  // a file that cannot be trimmed stays as it was
    }
    std::fflush(stdout);
}

bool CGameEnvironment::UpdateFrameRate() {
    if (!iDashboardLookedFor) {
        iDashboardLookedFor = 1;
        if (WellKnownFileExists(KFileFrameRateMarker)) {
            iDashboard = new CDebugDashboardParams;
            if (iDashboard) {
                const int32_t width = iScreen ? iScreen->Width() : 0;
                TRect box(width - 80, 0, width, 0);
                if (box.left < 0) box.left = 0;
                box.top += 24;
                box.bottom = box.top + 16;
                iDashboard->iBox = box;
                iDashboard->iTextPosition = TPoint(box.left, box.top);
                iDashboard->iText.CopyZ("...");
            }
        }
    }
    CDebugDashboardParams* d = iDashboard;
    if (!d) return false;
    const int64_t now = TickCountMs();
    if (d->iLastSample == -1) {
        d->iText.CopyZ("...");
        d->iState = 0;
        d->iLastSample = now;
        d->iFrames = 0;
        return false;
    }
    ++d->iFrames;
    const int64_t elapsed = now - d->iLastSample;
    if (elapsed <= KSampleMs) return false;
    // Frames per second in thousandths.
    const int64_t milliFps = int64_t(d->iFrames) * 1000 * 1000 / elapsed;
    d->iText.Format("fps:%d.%03d", int32_t(milliFps / 1000), int32_t(milliFps % 1000));
    d->iLastSample = now;
    d->iFrames = 0;
    if (milliFps > 1200) {
        d->iState = 1;
        ++d->iGoodCount;
    } else {
        d->iState = 2;
        ++d->iBadCount;
    }
    if (d->iLastLog == -1) {
        d->iLastLog = now;
    } else if (now - d->iLastLog > KLogMs) {
        d->iLastLog = now;
        if (std::FILE* log = platform::OpenFileStream("framerate.log", "w")) {
            std::fprintf(log, "Framerate: %d times below (bad), %d times above (good) 1.2 fps.\n", d->iBadCount,
                         d->iGoodCount);
            std::fclose(log);
        }
    }
    return true;
}

void CGameEnvironment::DrawFrameRate() {
    if (!iDashboard || !iScreen || !iScreen->Pixels()) return;
    const int32_t fill = iDashboard->iState == 1 ? 210 : (iDashboard->iState == 2 ? 125 : 0);
    iScreen->FillRect(iDashboard->iBox, fill, 0);
    iScreen->DrawRect(iDashboard->iBox, 215, 0);
    // The text goes on with the environment's fonts once the drawing
    // subsystem provides them.
}

const Tdes& CGameEnvironment::GetZoneCountry() {
    if (!iZoneCountryRead) {
        iZoneCountryRead = 1;
        char code[5] = {};
        const int32_t read = platform::ReadFileBytes("randomized_zone_country.dat", code, 4);
        // Exactly three characters (a fourth byte may only be the end).
        const bool three = read >= 3 && code[0] && code[1] && code[2] && (read == 3 || code[3] == 0);
        iZoneCountry.CopyZ(three ? code : "FRA");
        if (three) iZoneCountry.SetLength(3);
    }
    return iZoneCountry;
}

bool CGameEnvironment::IsBusyForSuspend() {
    // The renderer's phase test joins the cache builder's steps 8 and 9 once
    // the renderer exists; without it only the rest of IsBusy counts.
    return IsBusy();
}

void CGameEnvironment::ScanPoiSets(const TRect& aArea, int32_t aUseArea, const TRect& aCentre, int32_t aUseRadius) {
    if (iPoiScanCategories) ScanPoiCategories(*iPoiScanCategories, aArea, aUseArea, aCentre, aUseRadius);
}

void CGameEnvironment::ReportPlannerStatistics(MTestScriptEngine* aEngine, int32_t aFlag) {
    if (!aEngine || aFlag != 0) return;
    // The planner's and the caches' counters that this system keeps; the
    // ones it does not keep (disk and patch reads) are reported as 0, so a
    // script finds every name defined.
    static constexpr const char* KUnkept[] = {
        "PlanTime", "NrLineTotalReads", "NrNodeTotalReads", "NrLineDiskReads", "NrNodeDiskReads",
        "PlannerMemoryUsed", "CacheMemoryUsed", "NrRoadsStored", "NrLinePatchesApplied", "NrPatchedLineChecks",
        "NrPatchedNodeChecks", "NrNodeRangesInitialised", "NrPatchedNodesFound", "NrPatchIndexDiskReads",
        "NrPatchIndexCacheReads", "NrPatchDiskReads", "NrPatchCacheReads"};
    for (const char* name : KUnkept) aEngine->DefineNumber(name, 0);
    CRouteFinder* finder = GetRouteFinder();
    aEngine->DefineNumber("NrRoadsExplored", finder ? finder->SettledLabels() : 0);
    CRoute* route = HasRoute() ? GetRoute() : nullptr;
    // Hundredths of a second become seconds, rounded; under half a second still counts as one.
    const int32_t time = route ? route->CurrentTime() : 0;
    aEngine->DefineNumber("RouteTime", time >= 1 && time < 50 ? 1 : (time + 50) / 100);
    aEngine->DefineNumber("RouteLength", route ? route->CurrentLength() : 0);
    aEngine->DefineNumber("TickCount", int32_t(TickCountMs() & 0x7FFFFFFF));
}

void CGameEnvironment::DescribeForScript(CInfoForScript* aWriter, int32_t aSection) {
    if (aWriter) DescribeForScriptSection(*aWriter, aSection);
}

void CGameEnvironment::DescribeForScriptSection(CInfoForScript& aWriter, int32_t aSection) {
    CPDDevice& device = CPDDevice::Instance();
    switch (aSection) {
    case 0: {
        aWriter.WriteMarker("DEVICE_PROPERTIES");
        Tbuf<64> text;
        text.Copy(device.DeviceName());
        aWriter.WriteString("name", text.PtrZ());
        text.Copy(device.HardwareVersion());
        aWriter.WriteString("version_hw", text.PtrZ());
        uint8_t serial[13] = {};
        int32_t length = 12;
        device.GetSerialNumber(serial, &length);
        if (length < 0 || length > 12) length = 12;
        serial[length] = 0;
        aWriter.WriteString("serial_number", reinterpret_cast<const char*>(serial));
        aWriter.NewLine();
        aWriter.WriteMarker("APPLICATION_PROPERTIES");
        aWriter.WriteInt("version", KAppVersion);
        aWriter.WriteInt("build", KAppBuild);
        aWriter.NewLine();
        break;
    }
    case 4:
        if (CGpsTracker* tracker = GetGpsTracker()) tracker->WriteScriptState(aWriter);
        break;
    case 6:
        aWriter.WriteBool("is_tips_on", SettingsWord(354));
        aWriter.WriteBool("is_sound_on", SettingsWord(371));
        aWriter.WriteMarker("VOLUME");
        aWriter.WriteInt("sound_volume", SettingsWord(800));
        aWriter.WriteBool("is_linked_to_speed", SettingsWord(375));
        aWriter.WriteBool("is_linked_to_noise", SettingsWord(376));
        aWriter.NewLine();
        if (iFeatures.IsEnabled(KFeatureMusic)) {
            CMusicServer* music = MusicServer();
            aWriter.WriteMarker("MUSIC");
            aWriter.WriteBool("is_playing", music ? music->IsActive() : 0);
            aWriter.WriteBool("is_paused", music ? music->IsPaused() : 0);
            aWriter.WriteBool("is_paused_by_user", music ? music->IsPausedByUser() : 0);
            aWriter.NewLine();
        }
        break;
    default:
        // Sections 1 to 3, 5 and 7 describe the route, the traffic manager,
        // the planner and the point-of-interest categories:
        // nothing while those do not exist.
        break;
    }
}
