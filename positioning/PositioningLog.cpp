#include "positioning/PositioningLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/WallClock.h"
#include "positioning/RecordSources.h"

const char* const KDeviceHeaderNames[8] = {"DeviceName",     "DeviceVersionHW",   "DeviceSerialNumber",
                                           "DeviceUniqueID", "RamDiskVersion",    "BootLoaderVersion",
                                           "LinuxVersion",   "ApplicationVersionVersionNumber"};

namespace {

void CopyText(char* aOut, int32_t aSize, const char* aText) {
    std::snprintf(aOut, size_t(aSize), "%s", aText ? aText : "");
}

// aDirectory + aName, with a separator between them when the directory
// does not end in one.
void JoinPath(char* aOut, int32_t aSize, const char* aDirectory, const char* aName) {
    const size_t n = std::strlen(aDirectory);
    const bool separator = n == 0 || aDirectory[n - 1] == '/' || aDirectory[n - 1] == '\\';
    std::snprintf(aOut, size_t(aSize), "%s%s%s", aDirectory, separator ? "" : "/", aName);
}

char Lower(char aChar) { return (aChar >= 'A' && aChar <= 'Z') ? char(aChar + 32) : aChar; }

bool EqualFolded(const char* aA, const char* aB) {
    for (; *aA && *aB; ++aA, ++aB) {
        if (Lower(*aA) != Lower(*aB)) return false;
    }
    return *aA == *aB;
}

bool StartsFolded(const char* aText, const char* aPrefix, size_t aLength) {
    for (size_t i = 0; i < aLength; ++i) {
        if (!aText[i] || Lower(aText[i]) != Lower(aPrefix[i])) return false;
    }
    return true;
}

// The value part of a setting line for aKey, or null. The value ends at a
// space, "#", a line end or the end of the line.
const char* SettingValue(const char* aLine, const char* aKey, char* aValue, int32_t aMaxLength, bool aDouble) {
    const char* p = aLine;
    while (*p == ' ') ++p;
    if (*p == '#') return nullptr;
    const size_t keyLength = std::strlen(aKey);
    if (std::strncmp(p, aKey, keyLength) != 0) return nullptr;
    p += keyLength;
    if (*p != ' ' && *p != '=') return nullptr;
    while (*p == ' ') ++p;
    if (*p != '=') return nullptr;
    ++p;
    while (*p == ' ') ++p;
    int32_t n = 0;
    for (; *p && *p != ' ' && *p != '#' && *p != '\r' && *p != '\n'; ++p) {
        const char c = *p;
        const bool digit = c >= '0' && c <= '9';
        const bool ok = aDouble ? (digit || c == '+' || c == '-' || c == '.' || c == 'e') : (digit || (c == '-' && n == 0));
        if (!ok || n >= aMaxLength) return nullptr;
        aValue[n++] = c;
    }
    if (n == 0) return nullptr;
    aValue[n] = 0;
    return aValue;
}

} // namespace

int32_t MatchIntSettingLine(const char* aLine, const char* aKey, int32_t& aOut) {
    char value[32];
    if (!SettingValue(aLine, aKey, value, 31, false)) return 0;
    const bool negative = value[0] == '-';
    const char* digits = value + (negative ? 1 : 0);
    if (!*digits) return 0;
    int64_t v = 0;
    for (const char* p = digits; *p; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;  // 31 digits cannot overflow past here
    }
    aOut = int32_t(uint32_t(negative ? -v : v));
    return 1;
}

int32_t MatchDoubleSettingLine(const char* aLine, const char* aKey, double& aOut) {
    char value[64];
    if (!SettingValue(aLine, aKey, value, 63, true)) return 0;
    aOut = std::strtod(value, nullptr);
    return 1;
}

CPositioningLog::CPositioningLog(int32_t aRowCount) {
    std::memset(&iTable, 0, sizeof iTable);
    iTable.iRowCount = aRowCount < KDriverTypeCount ? aRowCount : KDriverTypeCount;
    for (int32_t i = 0; i < KDriverTypeCount; ++i) {
        iTable.iRows[i].iDataId = -1;
        iTable.iRows[i].iDriverId = -1;
    }
}

CPositioningLog::~CPositioningLog() {
    CloseReplay();
    Close();
    CloseAllExtraLogs();
    for (int32_t i = 0; i < KDriverTypeCount; ++i) DeleteExtraValues(i);
}

void CPositioningLog::SetLogDirectory(const char* aPath) { CopyText(iLogDirectory, KLogPathSize, aPath); }
void CPositioningLog::SetPositioningLogDirectory(const char* aPath) {
    CopyText(iPositioningLogDirectory, KLogPathSize, aPath);
}
void CPositioningLog::SetThirdDirectory(const char* aPath) { CopyText(iThirdDirectory, KLogPathSize, aPath); }
void CPositioningLog::SetDeviceDescriptionFile(const char* aPath) {
    CopyText(iDeviceDescriptionFile, KLogPathSize, aPath);
}
void CPositioningLog::SetSensorConfigurationFile(const char* aPath) {
    CopyText(iSensorConfigurationFile, KLogPathSize, aPath);
}
void CPositioningLog::SetFactoryCalibrationFile(const char* aPath) {
    CopyText(iFactoryCalibrationFile, KLogPathSize, aPath);
}

void CPositioningLog::ReadDeviceDescription() {
    RGameFile file;
    if (file.Open(Tptr(iDeviceDescriptionFile)) != 0) return;
    char line[KLogLineSize];
    while (file.ReadLine(line, KLogLineSize) >= 0) {
        for (int32_t h = 0; h < 8; ++h) {
            const size_t n = std::strlen(KDeviceHeaderNames[h]);
            if (!StartsFolded(line, KDeviceHeaderNames[h], n) || line[n] != '=') continue;
            const char* value = line + n + 1;
            size_t length = std::strcspn(value, "\r\n");
            if (length > size_t(KLogTextSize - 1)) length = KLogTextSize - 1;
            std::memcpy(iTable.iHeader[h], value, length);
            iTable.iHeader[h][length] = 0;
            break;
        }
    }
}

void CPositioningLog::ClearDriverRow(int32_t aType) {
    if (aType < 0 || aType >= KDriverTypeCount) return;
    TDriverRow& row = iTable.iRows[aType];
    row.iDataId = -1;
    row.iDriverId = -1;
    row.iName[0] = 0;
    row.iDataPeriod = 0;
}

void CPositioningLog::SetDriverRow(int32_t aType, const char* aName, int32_t aDataId, int32_t aDataPeriod) {
    if (aType < 0 || aType >= KDriverTypeCount) return;
    ClearDriverRow(aType);
    TDriverRow& row = iTable.iRows[aType];
    row.iDriverId = aType;
    CopyText(row.iName, KLogTextSize, aName);
    row.iDataId = aDataId;
    row.iDataPeriod = aDataPeriod;
}

bool CPositioningLog::SetExtraValues(int32_t aType, const int32_t* aValues, int32_t aCount) {
    if (aType < 0 || aType >= KDriverTypeCount || aCount <= 0) return false;
    TDriverRow& row = iTable.iRows[aType];
    if (!row.iExtraValues || row.iExtraCount != aCount) {
        DeleteExtraValues(aType);
        row.iExtraValues = static_cast<int32_t*>(SysAllocZ(sizeof(int32_t) * size_t(aCount)));
        if (!row.iExtraValues) return false;
        row.iExtraCount = aCount;
    }
    std::memcpy(row.iExtraValues, aValues, sizeof(int32_t) * size_t(aCount));
    return true;
}

void CPositioningLog::DeleteExtraValues(int32_t aType) {
    if (aType < 0 || aType >= KDriverTypeCount) return;
    SysFree(iTable.iRows[aType].iExtraValues);
    iTable.iRows[aType].iExtraValues = nullptr;
    iTable.iRows[aType].iExtraCount = 0;
}

// ---- recording ------------------------------------------------------------------

void CPositioningLog::ClockFields(int32_t aFields[6]) {
    TDateTime now;
    if (GetClockDateTime(now, 0) == 2) SecondsToDateTime(0, now);
    aFields[0] = now.iDay + 1;
    aFields[1] = now.iMonth + 1;
    aFields[2] = now.iYear;
    aFields[3] = now.iHour;
    aFields[4] = now.iMinute;
    aFields[5] = now.iSecond;
}

void CPositioningLog::Open() {
    Close();
    ++iOpenCounter;
    std::snprintf(iFileName, sizeof iFileName, "%s-%d.log", "PosData", int(iOpenCounter));
    char path[KLogPathSize * 2];
    JoinPath(path, sizeof path, iPositioningLogDirectory, iFileName);
    if (iFile.OpenWrite(Tptr(path)) == 0) iState = ERecording;
}

bool CPositioningLog::WriteLine(const char* aText) {
    return iFile.IsOpen() && iFile.WriteLine(aText) == 0;
}

int32_t CPositioningLog::OpenWithHeader() {
    Open();
    if (iState != ERecording) return 0;
    const char* const* h = KDeviceHeaderNames;
    const auto& t = iTable.iHeader;
    std::snprintf(iLine, sizeof iLine, "%s:%s=%s,%s=%s,%s=%s,%s=%s,%s=%s,%s=%s,%s=%s,%s=%s", "HEADER", h[0], t[0],
                  h[1], t[1], h[2], t[2], h[3], t[3], h[4], t[4], h[5], t[5], h[6], t[6], h[7], t[7]);
    if (!WriteLine(iLine)) return 0;
    for (int32_t i = 0; i < iTable.iRowCount; ++i) {
        const TDriverRow& row = iTable.iRows[i];
        if (row.iDataId == -1) continue;
        int n = std::snprintf(iLine, sizeof iLine, "%s:%s=%03d,%s=%s,%s=%03d,%s=%d", "SENSOR", "Driver Id",
                              int(row.iDriverId), "Driver Name", row.iName, "Data Id", int(row.iDataId),
                              "Data Period", int(row.iDataPeriod));
        if (row.iExtraValues && row.iExtraCount > 0) {
            n += std::snprintf(iLine + n, sizeof iLine - size_t(n), ",%s=", "ADD");
            for (int32_t k = 0; k < row.iExtraCount && n < int(sizeof iLine); ++k) {
                n += std::snprintf(iLine + n, sizeof iLine - size_t(n), k ? ",%d" : "%d", int(row.iExtraValues[k]));
            }
        }
        if (!WriteLine(iLine)) return 0;
    }
    int n = std::snprintf(iLine, sizeof iLine, "%s:", "SETTING");
    for (const TPersistentValue& p : iPersistent) {
        if (!p.iInUse || n >= int(sizeof iLine)) continue;
        char* out = iLine + n;
        const size_t room = sizeof iLine - size_t(n);
        switch (p.iKind) {
        case EText: n += std::snprintf(out, room, "@%s,%d,%s#", p.iName, 1, p.iText ? p.iText : ""); break;
        case EInt32: n += std::snprintf(out, room, "@%s,%d,%d#", p.iName, 2, p.iInt ? int(*p.iInt) : 0); break;
        case EInt64:
            n += std::snprintf(out, room, "@%s,%d,%lld#", p.iName, 3, p.iInt64 ? (long long)*p.iInt64 : 0LL);
            break;
        default: n += std::snprintf(out, room, "@%s,%d,%e#", p.iName, 4, p.iDouble ? *p.iDouble : 0.0); break;
        }
    }
    if (!WriteLine(iLine)) return 0;
    int32_t c[6];
    ClockFields(c);
    std::snprintf(iLine, sizeof iLine, "%s:Start time %02d/%02d/%04d %02d:%02d:%02d", "END", c[0], c[1], c[2], c[3],
                  c[4], c[5]);
    return WriteLine(iLine) ? 1 : 0;
}

void CPositioningLog::WriteClosingLine() {
    if (iState != ERecording) return;
    int32_t c[6];
    ClockFields(c);
    std::snprintf(iLine, sizeof iLine,
                  "Close log file. Date[%02d/%02d/%04d] Time[%02d:%02d:%02d]. Thanks for using me ^_^", c[0], c[1],
                  c[2], c[3], c[4], c[5]);
    WriteLine(iLine);
}

void CPositioningLog::Close() {
    if (iState == EClosed) return;
    iFile.Close();
    iState = EClosed;
}

void CPositioningLog::WriteRecord(double aTime, int32_t aType, const char* aText) {
    if (iState != ERecording || !iFile.IsOpen()) return;
    const int32_t dataId = (aType >= 0 && aType < KDriverTypeCount) ? iTable.iRows[aType].iDataId : 0;
    if (aText) std::snprintf(iLine, sizeof iLine, "%3.3lf,%d,%s", aTime, int(dataId), aText);
    else std::snprintf(iLine, sizeof iLine, "%3.3lf,%d", aTime, int(dataId));
    WriteLine(iLine);
}

void CPositioningLog::WriteTimeRecord(double aTime, const char* aText) {
    if (iState != ERecording || !iFile.IsOpen()) return;
    if (aText) std::snprintf(iLine, sizeof iLine, "%3.3lf,%d,%s", aTime, 0, aText);
    else std::snprintf(iLine, sizeof iLine, "%3.3lf,%d", aTime, 0);
    WriteLine(iLine);
}

// ---- replay -------------------------------------------------------------------------

void CPositioningLog::SetReplaySource(const char* aAddress) { CopyText(iReplayAddress, KLogPathSize, aAddress); }

int32_t CPositioningLog::OpenReplay(int32_t aBaud) {
    CloseReplay();
    if (!iReplayAddress[0]) return 0;
    TReplayHeader header;
    MRecordSource* source = OpenRecordSource(iReplayAddress, aBaud, header);
    if (!source) return 0;
    iReplay = new CLogReplay(source, iReplayAddress);
    if (!iReplay) {
        delete source;
        return 0;
    }
    for (int32_t h = 0; h < 8; ++h) {
        if (header.iHeader[h][0]) CopyText(iTable.iHeader[h], KLogTextSize, header.iHeader[h]);
    }
    for (int32_t type = 0; type < KDriverTypeCount; ++type) {
        const TReplayRow& row = header.iRows[type];
        if (!row.iPresent) continue;
        SetDriverRow(type, row.iName, row.iDataId, row.iDataPeriod);
        if (row.iExtraCount > 0) SetExtraValues(type, row.iExtra, row.iExtraCount);
    }
    iPendingMask = int32_t(header.iMask);
    if (header.iForceInvalid >= 0) iPendingForceInvalid = header.iForceInvalid;
    return 1;
}

void CPositioningLog::CloseReplay() {
    delete iReplay;
    iReplay = nullptr;
}

int32_t CPositioningLog::AdvanceReplay(uint32_t aKeepTypes) {
    if (!iReplay) return 0;
    return iReplay->Advance(iReplaySpeed, *this, aKeepTypes);
}

int32_t CPositioningLog::ReadRecord(int32_t aType, double& aTime, const char*& aText, int32_t* aLine) {
    return iReplay ? iReplay->Take(aType, aTime, aText, aLine) : 0;
}

int32_t CPositioningLog::IsReplaying() const { return iReplay && !iReplay->Finished() ? 1 : 0; }
int32_t CPositioningLog::ReplayEnded() const { return iReplay && iReplay->Finished() ? 1 : 0; }
const char* CPositioningLog::ReplayProblem() const { return iReplay ? iReplay->Problem() : ""; }
int32_t CPositioningLog::ReplayIsLive() const { return iReplay && iReplay->IsLive() ? 1 : 0; }
int32_t CPositioningLog::ReplaySourceLost() const { return iReplay && iReplay->SourceLost() ? 1 : 0; }

bool CPositioningLog::ReplayNextDueMs(int64_t& aMs) { return iReplay && iReplay->NextDueClock(iReplaySpeed, aMs); }

bool CPositioningLog::ReplayFirstRecordTime(double& aTime) { return iReplay && iReplay->FirstRecordTime(*this, aTime); }

void CPositioningLog::WaitReplay(int32_t aMs) {
    if (iReplay && iReplay->IsLive()) iReplay->Wait(aMs);
}

void CPositioningLog::TakePendingForceInvalid(int32_t& aOut) {
    if (iPendingForceInvalid == -1) return;
    aOut = iPendingForceInvalid;
    iPendingForceInvalid = -1;
}

void CPositioningLog::TakePendingMask(uint32_t& aOut) {
    if (iPendingMask == -1) return;
    aOut = uint32_t(iPendingMask);
    iPendingMask = -1;
}

// ---- extra logs -----------------------------------------------------------------------

int32_t CPositioningLog::OpenExtraLog(const char* aName, int32_t& aIndex) {
    if (!aName) return 0;
    for (int32_t i = 0; i < KExtraLogCount; ++i) {
        if (iExtraOpen[i]) continue;
        char path[KLogPathSize * 2];
        JoinPath(path, sizeof path, iLogDirectory, aName);
        if (iExtraFiles[i].OpenWrite(Tptr(path)) != 0) return 0;
        iExtraOpen[i] = 1;
        aIndex = i;
        return 1;
    }
    return 0;
}

int32_t CPositioningLog::WriteExtraLog(int32_t aIndex, const char* aFormat, ...) {
    if (aIndex < 0 || aIndex >= KExtraLogCount || !iExtraOpen[aIndex] || !iExtraFiles[aIndex].IsOpen() || !aFormat) {
        return 0;
    }
    va_list args;
    va_start(args, aFormat);
    std::vsnprintf(iLine, sizeof iLine, aFormat, args);
    va_end(args);
    if (iExtraFiles[aIndex].WriteLine(iLine) != 0) return 0;
    iExtraFiles[aIndex].Flush();
    return 1;
}

int32_t CPositioningLog::CloseExtraLog(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= KExtraLogCount || !iExtraOpen[aIndex] || !iExtraFiles[aIndex].IsOpen()) return 0;
    iExtraFiles[aIndex].Close();
    iExtraOpen[aIndex] = 0;
    return 1;
}

void CPositioningLog::CloseAllExtraLogs() {
    for (int32_t i = 0; i < KExtraLogCount; ++i) {
        if (iExtraOpen[i] || iExtraFiles[i].IsOpen()) {
            iExtraFiles[i].Close();
            iExtraOpen[i] = 0;
        }
    }
}

// ---- settings and persistent values ----------------------------------------------------

int32_t CPositioningLog::ReadIntSetting(int32_t aDoNotRead, const char* aKey, int32_t& aOut) {
    if (aDoNotRead || !aKey) return 0;
    RGameFile file;
    if (file.Open(Tptr(iSensorConfigurationFile)) != 0) return 0;
    char line[KLogLineSize];
    while (file.ReadLine(line, KLogLineSize) >= 0) {
        if (MatchIntSettingLine(line, aKey, aOut)) return 1;
    }
    return 0;
}

int32_t CPositioningLog::ReadDoubleSetting(int32_t aDoNotRead, const char* aKey, double& aOut) {
    if (aDoNotRead || !aKey) return 0;
    RGameFile file;
    if (file.Open(Tptr(iSensorConfigurationFile)) != 0) return 0;
    char line[KLogLineSize];
    while (file.ReadLine(line, KLogLineSize) >= 0) {
        if (MatchDoubleSettingLine(line, aKey, aOut)) return 1;
    }
    return 0;
}

void CPositioningLog::Register(const char* aName, int32_t aKind, void* aValue) {
    if (!aName) return;
    TPersistentValue* slot = nullptr;
    for (TPersistentValue& p : iPersistent) {
        if (p.iInUse && EqualFolded(p.iName, aName)) {
            slot = &p;
            break;
        }
    }
    if (!slot) {
        for (TPersistentValue& p : iPersistent) {
            if (!p.iInUse) {
                slot = &p;
                CopyText(p.iName, KLogTextSize, aName);
                break;
            }
        }
    }
    if (!slot) return;
    slot->iText = aKind == EText ? static_cast<char*>(aValue) : nullptr;
    slot->iInt = aKind == EInt32 ? static_cast<int32_t*>(aValue) : nullptr;
    slot->iInt64 = aKind == EInt64 ? static_cast<int64_t*>(aValue) : nullptr;
    slot->iDouble = aKind == EDouble ? static_cast<double*>(aValue) : nullptr;
    slot->iKind = aKind;
    slot->iInUse = 1;
}

void CPositioningLog::RegisterPersistentInt(const char* aName, int32_t* aValue) { Register(aName, EInt32, aValue); }
void CPositioningLog::RegisterPersistentDouble(const char* aName, double* aValue) {
    Register(aName, EDouble, aValue);
}
void CPositioningLog::RegisterPersistentInt64(const char* aName, int64_t* aValue) { Register(aName, EInt64, aValue); }
void CPositioningLog::RegisterPersistentText(const char* aName, char* aValue) { Register(aName, EText, aValue); }

void CPositioningLog::LoadPersistentInt(const char* aName, int32_t* aValue) {
    if (aValue) ReadIntSetting(0, aName, *aValue);
    RegisterPersistentInt(aName, aValue);
}

void CPositioningLog::LoadPersistentDouble(const char* aName, double* aValue) {
    if (aValue) ReadDoubleSetting(0, aName, *aValue);
    RegisterPersistentDouble(aName, aValue);
}

void CPositioningLog::UnregisterPersistent(const char* aName) {
    if (!aName) return;
    for (TPersistentValue& p : iPersistent) {
        if (p.iInUse && EqualFolded(p.iName, aName)) p = TPersistentValue{};
    }
}

int32_t CPositioningLog::PersistentCount() const {
    int32_t n = 0;
    for (const TPersistentValue& p : iPersistent) n += p.iInUse ? 1 : 0;
    return n;
}

// The accelerometer factory calibration: up to 512 bytes of little-endian
// int32 values; bytes 6 and 7 holding 0xFF read as 0. More values than
// asked: the first aCount as read; exactly aCount: the first six reordered
// (4th, 6th, 5th, 1st, 3rd, 2nd); fewer: 0 (what was copied stays).
int32_t CPositioningLog::ReadFactoryData(int32_t aKind, int32_t* aOut, int32_t aCount) {
    if (aKind != 2 || !aOut || aCount <= 0) return 0;
    RGameFile file;
    if (file.Open(Tptr(iFactoryCalibrationFile)) != 0) return 0;
    uint8_t data[512];
    const int32_t bytes = file.Read(data, sizeof data);
    if (bytes <= 0) return 0;
    for (int32_t i = 6; i <= 7 && i < bytes; ++i) {
        if (data[i] == 0xFF) data[i] = 0;
    }
    const int32_t values = bytes / 4;
    const int32_t copied = values < aCount ? values : aCount;
    for (int32_t i = 0; i < copied; ++i) {
        aOut[i] = int32_t(uint32_t(data[4 * i]) | uint32_t(data[4 * i + 1]) << 8 | uint32_t(data[4 * i + 2]) << 16 |
                          uint32_t(data[4 * i + 3]) << 24);
    }
    if (values > aCount) return aCount;
    if (values < aCount) return 0;
    if (aCount >= 6) {
        const int32_t v[6] = {aOut[0], aOut[1], aOut[2], aOut[3], aOut[4], aOut[5]};
        aOut[0] = v[3];
        aOut[1] = v[5];
        aOut[2] = v[4];
        aOut[3] = v[0];
        aOut[4] = v[2];
        aOut[5] = v[1];
    }
    return aCount;
}
