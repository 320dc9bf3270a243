/*
 * Builds one diagnostic record in a single pass: it saves the screen as a bitmap named after the
 * current time, then appends an HTML section to the running report. The section points to that
 * picture and lists device, software, open screens, memory, map, language and enabled features,
 * gathered from the device object and the environment. The two outputs fail independently: a
 * report that cannot be opened still leaves the dump on disk.
 */
#include "app/environment/SystemSnapshot.h"

#include <cstdio>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/time/WallClock.h"
#include "graphics/images/ImageFiles.h"
#include "platform/FileSystem.h"

namespace {

constexpr int32_t KFileReport = 92;       // "testlog.html"
constexpr int32_t KFileDeviceInfo = 4;
constexpr int32_t KKindDumps = 63;
constexpr int32_t KAppVersionMajor = 9;
constexpr int32_t KAppVersionMinor = 510;
constexpr int32_t KAppBuild = 1234792;

void WriteSectionHeading(std::FILE* aFile, const char* aText) { std::fprintf(aFile, "<h3>%s</h3>", aText); }

} // namespace

void CSystemSnapshot::Write() {
    if (!iEnabled || !iEnvironment) return;
    CGameEnvironment& environment = *iEnvironment;
    CPDDevice& device = CPDDevice::Instance();

    // One reading of the clock serves the file name, the heading and the link, so all three agree.
    // Days and months count from 0, hence the added 1: iDay 0 and iMonth 0 print as 01-01.
    TDateTime now;
    GetClockDateTimeOrEpoch(now, 1);
    const int32_t day = now.iDay + 1, month = now.iMonth + 1, year = now.iYear;
    Tbuf<64> name;
    name.Format("%02d-%02d-%04d %02d.%02d.%02d.bmp", day, month, year, now.iHour, now.iMinute, now.iSecond);
    Tbuf<512> dump;
    CFileManager::GetDirectoryPath(KKindDumps, &dump);
    dump.Append(name);
    // A dump that cannot be written does not stop the report.
    if (CCanvas* screen = environment.Screen(); screen && screen->Pixels()) {
        SaveBmpFile(dump, screen->Pixels(), screen->Width(), screen->Height(), screen->BitsPerPixel());
    }

    Tbuf<512> reportPath;
    reportPath.Copy(CFileManager::GetFilePath(KFileReport));
    // Append mode creates the report when it is missing and otherwise keeps the earlier sections.
    std::FILE* file = platform::OpenFileStream(TOsPath(reportPath).Get(), "a+");
    if (!file) return;

    std::fprintf(file, "<link rel=\"stylesheet\" type=\"text/css\" href=\"dumpstyle.css\">");
    std::fprintf(file, "<h2>System Snapshot (%02d:%02d:%02d %02d/%02d/%4d)</h2>", now.iHour, now.iMinute, now.iSecond,
                 day, month, year);
    const char* dumpZ = dump.PtrZ();
    WriteSectionHeading(file, "Screen Dump");
    std::fprintf(file, "<img src=\"../%s\" alt=\"../%s\"/>", dumpZ, dumpZ);

    WriteSectionHeading(file, "Device characteristics");
    Tbuf<64> deviceName;
    deviceName.Copy(device.DeviceName());
    std::fprintf(file, "Device Model Type: %d (%s)<br>", device.ModelId(), deviceName.PtrZ());
    Tbuf<132> identity;
    identity.Copy(environment.GetGameUtils()->IdentityText(0));
    if (identity.ByteLength() > 128) identity.SetLength(128);
    std::fprintf(file, "Device code: %s<br>", identity.PtrZ());
    std::fprintf(file, "GPS version: %d.%d<br>", 1, 21);
    std::fprintf(file, "Manufacture date: %d<br>", device.RamDiskVersion());

    WriteSectionHeading(file, "Software info");
    std::fprintf(file, "App version: %d.%d<br>", KAppVersionMajor, KAppVersionMinor);
    std::fprintf(file, "App build: %d<br>", KAppBuild);
    std::fprintf(file, "OS version: %d<br>", device.LinuxVersion());
    const int32_t boot = device.BootLoaderVersion();
    // The last four decimal digits are the minor part, zero-padded: 50123 prints as 5.0123.
    std::fprintf(file, "Boot loader version: %d.%04d", boot / 10000, boot % 10000);

    WriteSectionHeading(file, "Debug info");
    std::fprintf(file, "Gadget stack:<ul>");
    if (CGadgetControllerInterface* controller = environment.GetGadgetController()) {
        Tbuf<128> gadget;
        // Depth 0 is the top screen, so the list runs downwards and ends at the first 0 returned.
        for (int32_t depth = 0; controller->GadgetStackName(depth, gadget); ++depth)
            std::fprintf(file, "<li>%s</li>", gadget.PtrZ());
    }
    std::fprintf(file, "</ul>");
    // 104448 is 102 * 1024 bytes, close to a tenth of a megabyte, so free memory is counted in
    // tenths and split without floating point: 10444800 bytes give 100, printed as 10.0.
    const int32_t freeTenths = int32_t(device.FreeMemory() / 104448);
    std::fprintf(file, "Memory available: %d MB (free %d.%d MB)", int32_t(device.TotalMemory() >> 20), freeTenths / 10,
                 freeTenths % 10);

    WriteSectionHeading(file, "User selected options");
    Tbuf<132> mapName;
    mapName.Copy(environment.CurrentMapName());
    CData* map = environment.GetMapData();
    const int32_t mapMajor = map ? map->MapVersion() : 0;
    const int32_t mapMinor = map ? environment.MapValue() : 0;
    std::fprintf(file, "Map data: '%s' ver %d.%04d<br>", mapName.PtrZ(), mapMajor, mapMinor);
    // Language names follow one another from text 2041, so language 3 uses text 2044. A null text
    // is replaced below because %s needs a valid string.
    const char* language = environment.GetLanguageHandler()->String(2041 + environment.SettingsWord(2));
    std::fprintf(file, "Language: %s<br>", language ? language : "");

    WriteSectionHeading(file, "Supported features");
    Tbuf<512> deviceInfo;
    deviceInfo.Copy(CFileManager::GetFilePath(KFileDeviceInfo));
    // Opened only to learn whether the file is there; its contents are not read, and without it
    // the table is left out.
    if (std::FILE* info = platform::OpenFileStream(TOsPath(deviceInfo).Get(), "rb")) {
        std::fclose(info);
        std::fprintf(file, "<table border=\"1\">");
        int32_t cells = 0;
        for (int32_t feature = 0; feature < KFeatureCount; ++feature) {
            if (!environment.Features().IsEnabled(feature)) continue;
            // Only enabled features count as cells, three to a row: with four enabled, rows open
            // at counts 0 and 3, and the unfinished last row gets no end tag, which HTML permits.
            if (cells % 3 == 0) std::fprintf(file, "<tr>");
            Tbuf<128> featureName;
            featureName.Copy(CPNDFeatures::FeatureName(feature));
            std::fprintf(file, "<td>%s</td>", featureName.PtrZ());
            if (++cells % 3 == 0) std::fprintf(file, "</tr>");
        }
        std::fprintf(file, "</table>");
    }

    std::fprintf(file,
                 "<p><a href=\"report?date=%02d-%02d-%4d&time=%02d:%02d:%02d&device=%d&map=%s&mapversionmajor=%d"
                 "&mapversionminor=%d&appversionmajor=%d&appversionminor=%d&build=%d\">Report this issue to Jira</a>",
                 day, month, year, now.iHour, now.iMinute, now.iSecond, device.ModelId(), mapName.PtrZ(), mapMajor,
                 mapMinor, KAppVersionMajor, KAppVersionMinor, KAppBuild);
    std::fprintf(file, "<hr>");
    std::fclose(file);
}
