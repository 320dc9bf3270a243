// CPositioningLog: the positioning pipeline's link to files. It records
// positioning logs ("PosData-N.log": a header that describes the device and
// its sensors, then one line per raw sensor record), keeps the driver table
// that names the sensors, opens up to 16 diagnostic text logs, looks up
// numbers in the sensor configuration file, keeps the register of persistent
// values the algorithms want recorded, and reads the accelerometer factory
// calibration. Its reading side replays a record source (a positioning log,
// an NMEA file or a live receiver; RecordSources.h) to the drivers.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/files/GameFile.h"

class CLogReplay;

constexpr int32_t KDriverTypeCount = 13;
constexpr int32_t KLogTextSize = 64;
constexpr int32_t KLogPathSize = 256;
constexpr int32_t KLogLineSize = 512;
constexpr int32_t KExtraLogCount = 16;
constexpr int32_t KPersistentCount = 32;

struct TDriverRow {
    int32_t iDataId;           // the number in front of each record of the type; -1 when absent
    int32_t iDriverId;         // the type; -1 when absent
    char iName[KLogTextSize];
    int32_t iDataPeriod;       // ms between records; 0 when not set
    int32_t* iExtraValues;     // owned; for the accelerometers the six factory values
    int32_t iExtraCount;
};

struct TDriverTable {
    char iHeader[8][KLogTextSize];
    int32_t iRowCount;
    TDriverRow iRows[KDriverTypeCount];
};

// The eight device description names, in header order.
extern const char* const KDeviceHeaderNames[8];

class CPositioningLog : public CBase {
public:
    enum EState { EClosed = 0, EReplaying = 1, ERecording = 2 };
    enum EPersistentKind { EText = 1, EInt32 = 2, EInt64 = 3, EDouble = 4 };

    explicit CPositioningLog(int32_t aRowCount);
    ~CPositioningLog() override;

    // Paths (directories end with their separator, or are used as given).
    void SetLogDirectory(const char* aPath);
    void SetPositioningLogDirectory(const char* aPath);
    void SetThirdDirectory(const char* aPath);
    void SetDeviceDescriptionFile(const char* aPath);
    void SetSensorConfigurationFile(const char* aPath);
    void SetFactoryCalibrationFile(const char* aPath);

    // "Name=text" lines of the device description into the header.
    void ReadDeviceDescription();
    void ClearDriverRow(int32_t aType);
    void SetDriverRow(int32_t aType, const char* aName, int32_t aDataId, int32_t aDataPeriod);
    TDriverTable& Table() { return iTable; }
    // Six (or aCount) extra values of a row, allocated once; false when out of memory.
    bool SetExtraValues(int32_t aType, const int32_t* aValues, int32_t aCount);
    void DeleteExtraValues(int32_t aType);

    // ---- recording
    void Open();
    int32_t OpenWithHeader();
    void WriteClosingLine();
    void Close();
    int32_t State() const { return iState; }
    const char* FileName() const { return iFileName; }
    void WriteRecord(double aTime, int32_t aType, const char* aText);
    void WriteTimeRecord(double aTime, const char* aText);

    // ---- replay (the reading side)
    // The source replayed in mode 1: a path (a positioning log or an NMEA
    // file), a serial device ("/dev/...", optionally "@baud") or "gpsd"
    // ("gpsd:PORT"); empty for none. Opened by OpenReplay.
    void SetReplaySource(const char* aAddress);
    const char* ReplaySource() const { return iReplayAddress; }
    // Opens the replay source: 1 when it is open (its driver rows, pending
    // mask and settings taken over), 0 when there is none or it failed
    // (with a message on the standard error stream).
    int32_t OpenReplay(int32_t aBaud);
    void CloseReplay();
    // Moves the replay on for one pass: the records due now become readable
    // (the rest of the previous pass's are dropped). Returns how many.
    int32_t AdvanceReplay(uint32_t aKeepTypes = 0);
    // The next due record of a driver type: 1 with its time (s) and text.
    int32_t ReadRecord(int32_t aType, double& aTime, const char*& aText, int32_t* aLine = nullptr);
    int32_t IsReplaying() const;
    // 1 once a replay source ran out (its end, or damage that stopped it).
    int32_t ReplayEnded() const;
    // Why the replay stopped early (a damaged line, a lost source); empty otherwise.
    const char* ReplayProblem() const;
    // A live source (a receiver, a GPS daemon) is replayed.
    int32_t ReplayIsLive() const;
    // 1 while a live source's device is gone.
    int32_t ReplaySourceLost() const;
    // Blocks up to aMs until a live source may bring records; at once when
    // there is no live source.
    void WaitReplay(int32_t aMs);
    // A file replayed at its recorded pace: the clock reading at which its
    // next record becomes due (the reading now when one is due already);
    // false for a live source, at the end, or without a replay.
    bool ReplayNextDueMs(int64_t& aMs);
    // Before the replay's first pass: the time (s) of its first record.
    bool ReplayFirstRecordTime(double& aTime);
    void TakePendingForceInvalid(int32_t& aOut);
    void TakePendingMask(uint32_t& aOut);
    // A sensor mask read from the source and not yet taken by the engine.
    bool HasPendingMask() const { return iPendingMask != -1; }
    void SetPendingMask(uint32_t aMask) { iPendingMask = int32_t(aMask); }
    void SetPendingForceInvalid(int32_t aValue) { iPendingForceInvalid = aValue; }
    void SetReplaySpeed(int32_t aSpeed) { iReplaySpeed = aSpeed; }
    int32_t ReplaySpeed() const { return iReplaySpeed; }

    // ---- extra logs
    int32_t OpenExtraLog(const char* aName, int32_t& aIndex);
    int32_t WriteExtraLog(int32_t aIndex, const char* aFormat, ...) __attribute__((format(printf, 3, 4)));
    int32_t CloseExtraLog(int32_t aIndex);
    void CloseAllExtraLogs();

    // ---- settings and persistent values
    int32_t ReadIntSetting(int32_t aDoNotRead, const char* aKey, int32_t& aOut);
    int32_t ReadDoubleSetting(int32_t aDoNotRead, const char* aKey, double& aOut);
    void RegisterPersistentInt(const char* aName, int32_t* aValue);
    void RegisterPersistentDouble(const char* aName, double* aValue);
    void RegisterPersistentInt64(const char* aName, int64_t* aValue);
    void RegisterPersistentText(const char* aName, char* aValue);
    void LoadPersistentInt(const char* aName, int32_t* aValue);
    void LoadPersistentDouble(const char* aName, double* aValue);
    void UnregisterPersistent(const char* aName);
    int32_t PersistentCount() const;

    // Kind 2, the accelerometer calibration: see the .cpp.
    int32_t ReadFactoryData(int32_t aKind, int32_t* aOut, int32_t aCount);

private:
    struct TPersistentValue {
        char iName[KLogTextSize];
        char* iText;
        double* iDouble;
        int32_t* iInt;
        int64_t* iInt64;
        int32_t iInUse;
        int32_t iKind;
    };
    void Register(const char* aName, int32_t aKind, void* aValue);
    bool WriteLine(const char* aText);
    void ClockFields(int32_t aFields[6]);  // day, month (1-based), year, hour, minute, second

    TDriverTable iTable;
    RGameFile iFile;
    int32_t iState = EClosed;
    char iLogDirectory[KLogPathSize] = {};
    char iPositioningLogDirectory[KLogPathSize] = {};
    char iThirdDirectory[KLogPathSize] = {};
    char iDeviceDescriptionFile[KLogPathSize] = {};
    char iSensorConfigurationFile[KLogPathSize] = {};
    char iFactoryCalibrationFile[KLogPathSize] = {};
    char iFileName[KLogPathSize] = {};
    int32_t iOpenCounter = 0;
    char iLine[KLogLineSize] = {};
    int32_t iReplaySpeed = 1000;
    int32_t iPendingForceInvalid = -1;
    int32_t iPendingMask = -1;
    RGameFile iExtraFiles[KExtraLogCount];
    int32_t iExtraOpen[KExtraLogCount] = {};
    TPersistentValue iPersistent[KPersistentCount] = {};
    char iReplayAddress[KLogPathSize] = {};
    CLogReplay* iReplay = nullptr;
};

// The setting-line grammar: "key = value # comment". 1 and the value when
// aLine sets aKey; aDouble selects the floating-point value form.
int32_t MatchIntSettingLine(const char* aLine, const char* aKey, int32_t& aOut);
int32_t MatchDoubleSettingLine(const char* aLine, const char* aKey, double& aOut);
