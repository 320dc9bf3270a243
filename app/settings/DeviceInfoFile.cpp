// The device-information file written for the desktop companion
// application, the distributor's settings INI files, and the companion
// file through which that application hands choices back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/settings/GameSettings.h"
#include "foundation/active/Memory.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/IniFileReader.h"
#include "foundation/files/OsPath.h"
#include "foundation/geometry/CoordinateText.h"
#include "foundation/stream/SerialStream.h"
#include "platform/FileSystem.h"

namespace {

constexpr int32_t KMaxDeviceInfo = 64 * 1024;
constexpr int32_t KMaxErrorLines = 10;

// A growing 8-bit text of at most KMaxDeviceInfo bytes.
class TInfoText {
public:
    explicit TInfoText(uint8_t* aBuffer) : iBuffer(aBuffer) {}
    void Add(const char* aText) { AddBytes(aText, int32_t(std::strlen(aText))); }
    void AddBytes(const void* aBytes, int32_t aCount) {
        const int32_t n = std::min(aCount, KMaxDeviceInfo - iLength);
        if (n > 0) std::memcpy(iBuffer + iLength, aBytes, size_t(n));
        iLength += std::max(n, 0);
    }
    void AddUtf8(const Tdes& aText) {
        if (aText.Length() == 0) return;
        const int32_t size = aText.Length() * 3 + 1;
        char* utf8 = static_cast<char*>(SysAlloc(size_t(size)));
        if (!utf8) return;
        const int32_t n = aText.ToUtf8(utf8, size);
        if (n > 0) AddBytes(utf8, int32_t(std::strlen(utf8)));
        SysFree(utf8);
    }
    void Line(const char* aKey, const Tdes& aValue) {
        Add(aKey);
        AddUtf8(aValue);
        Add("\r\n");
    }
    void LineF(const char* aFormat, ...) __attribute__((format(printf, 2, 3))) {
        char line[600];
        va_list args;
        va_start(args, aFormat);
        std::vsnprintf(line, sizeof(line), aFormat, args);
        va_end(args);
        Add(line);
        Add("\r\n");
    }
    int32_t Length() const { return iLength; }

private:
    uint8_t* iBuffer;
    int32_t iLength = 0;
};

void FormatDegrees(char* aOut, size_t aSize, int32_t aValue) {
    const char* sign = aValue < 0 ? "-" : "";
    const int64_t v = aValue < 0 ? -int64_t(aValue) : aValue;
    std::snprintf(aOut, aSize, "%s%d.%05d", sign, int32_t(v / 100000), int32_t(v % 100000));
}

bool StartsWithCaseless(const Tdes& aText, const char* aPrefix) {
    const int32_t n = int32_t(std::strlen(aPrefix));
    if (aText.ByteLength() < n) return false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t a = aText.Ptr()[i], b = uint8_t(aPrefix[i]);
        if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

// ---- device-information file

int32_t CGameSettings::LanguageOfDeviceInfo(const uint8_t* aBytes, int32_t aCount, const char* const* aNames) {
    if (!aBytes || aCount <= 0 || !aNames) return -1;
    static constexpr char KKey[] = "UserLanguage=";
    constexpr int32_t KKeyLength = int32_t(sizeof(KKey)) - 1;
    for (int32_t start = 0; start < aCount;) {
        int32_t end = start;
        while (end < aCount && aBytes[end] != '\n') ++end;
        int32_t stop = end;
        while (stop > start && (aBytes[stop - 1] == '\r' || aBytes[stop - 1] == ' ')) --stop;
        if (stop - start > KKeyLength && std::memcmp(aBytes + start, KKey, KKeyLength) == 0) {
            const uint8_t* value = aBytes + start + KKeyLength;
            const size_t length = size_t(stop - start - KKeyLength);
            for (int32_t i = 0; i < KLanguageCount; ++i)
                if (aNames[i] && std::strlen(aNames[i]) == length && std::memcmp(aNames[i], value, length) == 0) return i;
            return -1;
        }
        start = end + 1;
    }
    return -1;
}

int32_t CGameSettings::DeviceInfoLanguage() {
    MSettingsHost& host = *iHost;
    Tbuf<512> path;
    host.FilePath(4, path);
    const TOsPath osPath(path);
    if (osPath.IsEmpty()) return -1;
    uint8_t* bytes = static_cast<uint8_t*>(SysAlloc(KMaxDeviceInfo));
    if (!bytes) return -1;
    const int32_t count = platform::ReadFileBytes(osPath.Get(), bytes, KMaxDeviceInfo);
    // The names as the file writes them: each language's name text in UTF-8.
    char names[KLanguageCount][200] = {};
    const char* table[KLanguageCount] = {};
    for (int32_t i = 0; i < KLanguageCount; ++i) {
        const char* name = host.LanguageString(2041 + i);
        if (!name || !*name) continue;
        Tbuf<128> text;
        text.CopyZ(name);
        if (text.ToUtf8(names[i], int32_t(sizeof names[i])) > 0) table[i] = names[i];
    }
    const int32_t language = LanguageOfDeviceInfo(bytes, count, table);
    SysFree(bytes);
    return language;
}

int32_t CGameSettings::WriteDeviceInfo() {
    MSettingsHost& host = *iHost;
    std::printf("Copying global settings to SD card...\n");
    {
        // The unit's flash and card folders, kept under the settings folder
        // here so that a desktop never touches the real system folders.
        Tbuf<512> from, to;
        host.SettingsFolder(from);
        to.Copy(from);
        from.Append(Tptr("mnt/flash/settings.dat"));
        to.Append(Tptr("mnt/sdcard/settings.dat"));
        if (PathExists(from)) {
            FileDelete(to);
            FileMove(from, to);
        }
    }

    Tbuf<512> path;
    host.FilePath(4, path);
    const TOsPath osPath(path);
    if (osPath.IsEmpty()) return -1;
    uint8_t* next = static_cast<uint8_t*>(SysAlloc(KMaxDeviceInfo));
    uint8_t* old = static_cast<uint8_t*>(SysAlloc(KMaxDeviceInfo + 1));
    if (!next || !old) {
        SysFree(next);
        SysFree(old);
        return -1;
    }
    int32_t oldLength = platform::ReadFileBytes(osPath.Get(), old, KMaxDeviceInfo + 1);
    if (oldLength < 0) oldLength = 0;

    TInfoText text(next);
    Tbuf<512> value;
    text.Add("[PelmarVanta]\r\n");
    host.DeviceText(MSettingsHost::EDeviceName, value);
    text.Line("DeviceName=Pelmar ", value);
    host.DeviceText(MSettingsHost::EHardwareVersion, value);
    text.Line("DeviceVersionHW=", value);
    host.DeviceText(MSettingsHost::ESerialNumber, value);
    if (value.ByteLength() > 12) value.SetLength(12);
    text.Line("DeviceSerialNumber=", value);
    text.LineF("RamDiskVersion=%d", host.DeviceNumber(MSettingsHost::ERamDiskVersion));
    text.LineF("BootLoaderVersion=%d", host.DeviceNumber(MSettingsHost::EBootLoaderVersion));
    text.LineF("LinuxVersion=%d", host.DeviceNumber(MSettingsHost::ELinuxVersion));
    text.LineF("ApplicationVersionVersionNumber=%d", CSerialStream::KWriterVersion);
    text.LineF("ApplicationVersion=%d.103", CSerialStream::KWriterBuild);
    const char* language = host.LanguageString(2041 + iWords[2]);
    value.CopyZ(language && *language ? language : "???");
    text.Line("UserLanguage=", value);
    if (iEnvironment) text.Line("UserName=", iServices.iIdentity);
    text.Add("LastConnectionTime=Never\r\n");
    host.DeviceText(MSettingsHost::EGpsFirmware, value);
    text.Line("GPSFirmwareVersion=", value);
    for (int32_t i = 0; i < 14; ++i) {
        const char* name = host.LanguageString(165 + i);
        char key[40];
        std::snprintf(key, sizeof(key), "BuiltInColorScheme%d=", i);
        value.CopyZ(name ? name : "???");
        text.Line(key, value);
    }
    if (iWords[395] > 13) {
        char key[48];
        std::snprintf(key, sizeof(key), "CurrentColorSchemeCustom=%d,", iWords[395]);
        text.Line(key, iDayCustomScheme);
    } else {
        text.LineF("CurrentColorSchemeBuiltIn=%d", iWords[395]);
    }
    if (iWords[674] >= 0 && iWords[674] < host.VoiceCount()) {
        const char* info = host.VoiceInfoText(iWords[674]);
        if (info) {
            value.CopyZ(info);
            text.Line("CurrentVoiceInfo=", value);
        }
    }
    const int32_t hasMap = host.HasMap();
    value.SetLength(0);
    if (hasMap) host.OpenMapName(value);
    text.Line("CurrentMap=", value);
    int32_t major = 0, minor = 0;
    if (hasMap) host.OpenMapVersion(major, minor);
    text.LineF("CurrentMapVersion=%d.%d", major, minor);
    if (iWords[933] && hasMap && !host.MapCentreInChina()) {
        char lat[24], lon[24];
        FormatDegrees(lat, sizeof(lat), iHome.iPoint.y);
        FormatDegrees(lon, sizeof(lon), iHome.iPoint.x);
        char key[80];
        std::snprintf(key, sizeof(key), "CurrentHomeLocation=%s,%s,", lat, lon);
        host.LocationTitle(iHome, value);
        text.Line(key, value);
    }
    text.LineF("Traffic=%s", iWords[72] ? "Y" : "N");
    text.Add("CurrentFuelpricesType=\r\nCurrentFuelpricesTypeString=\r\nCurrentFuelpricesLastFullUpdate=\r\n");
    Tbuf<8192> features;
    host.ListFeatures(features, 1);
    text.Line("Features=", features);
    host.ListFeatures(features, 0);
    text.Line("UnsupportedFeatures=", features);
    if (iCompanionErrors.ByteLength()) text.Line("ErrorPXTarvish=", iCompanionErrors);
    text.LineF("SupportedPatchTypes=%x", 63);
    text.LineF("NrSupportedErrorTypes=%d", 138);
    text.LineF("UserPatchDatVersion=%d", 102);
    text.LineF("CompressedPatchVersion=%d", 200);
    text.LineF("MapServerPatchDatVersion=%d", 105);
    text.LineF("DeletedPoiDatVersion=%d", 200);
    text.LineF("ServerLineIndexDatVersion=%d", 102);
    text.LineF("ServerNameIndexDatVersion=%d", 102);
    text.LineF("QuillnoteSupportedProviders=%x", 0x243);
    text.Add("CharacterSet=PXU\r\n");
    text.Line("VehicleBrand=", iVehicleTexts[0]);
    text.Line("VehicleModel=", iVehicleTexts[1]);
    text.Line("VehicleOptions=", iVehicleTexts[2]);

    int32_t result = 0;
    const bool same = oldLength == text.Length() && std::memcmp(old, next, size_t(oldLength)) == 0;
    if (!same) {
        if (platform::WriteFileBytes(osPath.Get(), next, text.Length()) != 0) result = 0;  // the old file stays
    }
    SysFree(next);
    SysFree(old);
    return result;
}

// ---- settings INI files

void CGameSettings::ApplySettingsIni(const Tdes& aPath, int32_t& aVoiceChanged) {
    MSettingsHost& host = *iHost;
    const TOsPath osPath(aPath);
    if (osPath.IsEmpty()) return;
    CIniFileReader reader;
    if (reader.Open(osPath.Get()) != CIniFileReader::KOk) return;
    auto find = [&](const char* aKey, char* aValue, int32_t aSize) {
        // Keys before the first header, then those of each section.
        for (;;) {
            if (reader.FindKey(aKey, aValue, aSize) == CIniFileReader::KOk) return true;
            char section[128];
            if (reader.NextSection(section, sizeof(section)) != CIniFileReader::KOk) break;
        }
        return false;
    };
    auto findFromStart = [&](const char* aKey, char* aValue, int32_t aSize) {
        reader.Close();
        if (reader.Open(osPath.Get()) != CIniFileReader::KOk) return false;
        return find(aKey, aValue, aSize);
    };
    char value[68];
    bool skins = false;
    auto existingIn = [&](int32_t aKind, const char* aName, Tdes& aOut) {
        const Tptr name(aName);
        ResolveInFolder(name, aKind, aOut);
        return aOut.ByteLength() > 0 && host.FileExists(aOut);
    };
    Tbuf<600> path;
    if (findFromStart("CarSymbolFilename", value, 64) && existingIn(4, value, path)) host.SetCarSymbol(path);
    auto scheme = [&](const char* aKey, int32_t aWord, Tdes& aCustom) {
        if (!findFromStart(aKey, value, 64)) return;
        const int32_t found = FindColourSchemeByName(Tptr(value));
        if (found > 13) {
            if (existingIn(7, value, path)) {
                iWords[aWord] = 14;
                aCustom.Copy(path);
            }
        } else if (found >= 0) {
            iWords[aWord] = found;
        }
        host.MarkDayNightSchemeStale();
    };
    scheme("DayMapColourScheme", 395, iDayCustomScheme);
    scheme("NightMapColourScheme", 396, iNightCustomScheme);
    if (findFromStart("Voice", value, 64) && host.SelectVoiceByName(value)) aVoiceChanged = 1;
    if (findFromStart("StartupScreen", value, 64) && existingIn(20, value, path)) host.SetStartupImage(path);
    if (findFromStart("ShutdownScreen", value, 64) && existingIn(20, value, path)) host.SetShutdownImage(path);
    if (findFromStart("DaySkinFilename", value, 64) && existingIn(34, value, path)) {
        iSkinTexts[0].CopyZ(value);
        skins = true;
    }
    if (findFromStart("NightSkinFilename", value, 64) && existingIn(34, value, path)) {
        iSkinTexts[1].CopyZ(value);
        skins = true;
    }
    if (findFromStart("IconSetFilename", value, 64) && existingIn(host.IconSetDirectoryKind(), value, path)) {
        iSkinTexts[2].CopyZ(value);
        host.ReloadIconSet();
    }
    if (findFromStart("CustomizedModel", value, 64)) {
        const int32_t model = ParseLeadingNumber(Tptr(value));
        iWords[73] = model > 7 ? 0 : model;
    }
    if (findFromStart("ReadAloudRoadNumbers", value, 4) && value[0] == '0') iWords[34] = 0;
    if (findFromStart("DisplayPOIinMovingMap", value, 4) && value[0] == '1') iWords[665] = 1;
    reader.Close();
    if (skins) host.ReloadSkins();
}

// ---- companion file

int32_t CGameSettings::ApplyCompanionKey(const Tdes& aLine, int32_t aFirstPass) {
    MSettingsHost& host = *iHost;
    const int32_t eq = aLine.Locate('=');
    if (eq < 0) return 3;
    Tptr key, value;
    aLine.Left(key, eq);
    aLine.Mid(value, eq + 1);
    auto is = [&](const char* aName) {
        return key.ByteLength() == int32_t(std::strlen(aName)) && StartsWithCaseless(key, aName);
    };
    if (aFirstPass) {
        if (is("CurrentVoiceName")) {
            iCompanionVoice.Copy(value);
        } else if (is("CurrentMap")) {
            Tbuf<512> map(value);
            map.ReplaceChar('\\', '/');
            // The companion application may only point into the maps folder.
            if (map.Find(Tptr("..")) >= 0) return 4;
            Tbuf<512> maps;
            host.DirectoryPath(36, maps);
            while (maps.ByteLength() && (maps.CharAt(maps.Length() - 1) == '/' || maps.CharAt(maps.Length() - 1) == '.'))
                maps.SetLength(maps.Length() - 1);
            if (map.ByteLength() && map.CharAt(0) == '/') {
                if (map.ByteLength() <= maps.ByteLength() ||
                    std::memcmp(map.Ptr(), maps.Ptr(), size_t(maps.ByteLength())) != 0 ||
                    map.CharAt(maps.Length()) != '/') {
                    return 4;
                }
                iCompanionMapPath.Copy(map);
            } else {
                if (map.ByteLength() >= 2 && map.CharAt(0) == '.' && map.CharAt(1) == '/') map.Delete(0, 2);
                iCompanionMapPath.Copy(maps);
                iCompanionMapPath.AppendChar('/');
                iCompanionMapPath.Append(map);
                iCompanionMapPath.AppendChar('/');
            }
        } else if (is("CurrentColorScheme")) {
            char fields[3][256];
            const int32_t count = SplitFields(value, ',', 3, 255, fields);
            if (count < 2) return 4;
            const char letter = fields[0][0];
            if (letter != 'D' && letter != 'N') return 5;
            const int32_t number = ParseLeadingNumber(Tptr(fields[1]));
            const bool day = letter == 'D';
            iWords[day ? 44619 : 44750] = number;
            Tdes& file = day ? static_cast<Tdes&>(iCompanionDayFile) : static_cast<Tdes&>(iCompanionNightFile);
            if (count > 2) file.CopyZ(fields[2]);
            else file.SetLength(0);
        }
        return 0;
    }
    if (is("CurrentHomeLocation")) {
        char fields[4][256];
        if (SplitFields(value, ',', 4, 255, fields) != 3) return 4;
        if (!host.HasMap()) return 4;
        const char* cursor = fields[0];
        const int32_t y = ParseCoordinate(cursor);
        cursor = fields[1];
        const int32_t x = ParseCoordinate(cursor);
        TLocation found;
        if (!host.ResolveLocation(x, y, Tptr(fields[2]), found)) return 7;
        SetHome(found);
        host.ScheduleSettingsSave(3);
        Tbuf<300> title;
        host.LocationTitle(iHome, title);
        host.ShowFlashMessage("StrFmtHomeChangedTo", title, 2500, 496, 25);
    } else if (is("UserName")) {
        Tbuf<84> name;
        name.Copy(value, std::min(value.ByteLength(), 81));
        iCompanionUserName.Copy(name);
        if (name.ByteLength() && !StartsWithCaseless(name, "IMEI_")) iServices.AdoptIdentity(name);
    }
    return 0;
}

int32_t CGameSettings::ReadCompanionFile(int32_t aFirstPass) {
    MSettingsHost& host = *iHost;
    iCompanionErrors.SetLength(0);
    iCompanionUserName.SetLength(0);
    iWords[44619] = iWords[44750] = -1;
    iCompanionDayFile.SetLength(0);
    iCompanionNightFile.SetLength(0);
    iCompanionVoice.SetLength(0);

    Tbuf<512> path;
    host.FilePath(5, path);
    const TOsPath osPath(path);
    const int64_t size = osPath.IsEmpty() ? -1 : platform::FileSizeAt(osPath.Get());
    if (size < 0 || size > 16 * 1024 * 1024) return 3;
    uint8_t* data = static_cast<uint8_t*>(SysAlloc(size_t(size) + 1));
    if (!data) return 3;
    const int32_t read = platform::ReadFileBytes(osPath.Get(), data, int32_t(size));
    int32_t result = 0;
    if (read < 0) {
        SysFree(data);
        return 3;
    }
    bool inSection = false, done = false;
    int32_t errorLines = 0;
    int32_t lineNumber = 0;
    for (int32_t pos = 0; pos < read && !done;) {
        int32_t end = pos;
        while (end < read && data[end] != '\n') ++end;
        int32_t length = 0;
        while (pos + length < end && data[pos + length] != '\r') ++length;  // a carriage return ends the line
        length = std::min(length, 255);
        Tptr line(data + pos, length);
        ++lineNumber;
        pos = end + 1;
        if (!inSection) {
            inSection = length == 15 && StartsWithCaseless(line, "[PelmarTarvish]");
            continue;
        }
        if (length == 0) {
            done = true;
            continue;
        }
        if (line.CharAt(0) == '#') continue;
        const int32_t error = ApplyCompanionKey(line, aFirstPass);
        if (!error) continue;
        result = 4;
        if (errorLines < KMaxErrorLines) {
            Tbuf<300> shown(line);
            char text[340];
            std::snprintf(text, sizeof(text), "Error %d in Line#%d: '%s'\r\n", error, lineNumber, shown.PtrZ());
            iCompanionErrors.AppendBytes(text, int32_t(std::strlen(text)));
            ++errorLines;
        }
    }
    SysFree(data);
    if (!aFirstPass) {
        FileDelete(path);
    }
    return result;
}
