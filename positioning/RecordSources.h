// Where replayed and live records come from in mode 1. A record source
// yields raw records (a driver type, a time in seconds, the record text);
// CLogReplay paces them and hands each pass's due records to the drivers.
//
// Sources: a positioning log ("PosData-N.log", read as it was written), an
// NMEA file (one record per line, timed by the sentences' own times of
// day), a serial receiver ("/dev/..." or any path of a character device,
// optionally "@baud") and a local GPS daemon's raw NMEA ("gpsd" or
// "gpsd:PORT", on 127.0.0.1). Live sources stamp each line with the
// monotonic clock when it arrived. A serial receiver that goes away (it was
// unplugged) is reported once and opened again when its path comes back.
#pragma once
#include <cstdint>
#include <cstdio>

#include "positioning/PositioningLog.h"

struct TRawRecord {
    double iTime = 0;
    int32_t iType = 0;  // driver type; -1 for the log's own lines (time only, sensor mask)
    int32_t iLine = 0;  // where the record starts in the source (1 the first line)
    char iText[KLogLineSize] = {};
};

class MRecordSource {
public:
    enum { EEnd = -1, ENothingNow = 0, ERecord = 1 };
    virtual ~MRecordSource() = default;
    virtual int32_t Next(TRawRecord& aOut) = 0;
    // Live sources are never paced: what has arrived is due.
    virtual bool IsLive() const = 0;
    // Why the source ended early (damage, a lost device); empty at a plain end.
    virtual const char* Problem() const { return ""; }
    // Blocks up to aMs until a live source may have something (at once
    // when it already has, or is not live).
    virtual void Wait(int32_t /*aMs*/) {}
    // True while a live source's device is gone.
    virtual bool Lost() const { return false; }
};

// Raw bytes of a file, a serial port or a socket.
class MByteStream {
public:
    virtual ~MByteStream() = default;
    // Bytes read (0 when none have arrived), or -1 at the end or on failure.
    virtual int32_t Read(char* aBuffer, int32_t aSize) = 0;
    virtual bool IsLive() const = 0;
    virtual const char* Problem() const { return ""; }
    virtual void Wait(int32_t /*aMs*/) {}
    virtual bool Lost() const { return false; }
};

// What a source's opening found: the recorded driver rows, device header,
// sensor mask and force-invalid value (-1 none).
struct TReplayRow {
    int32_t iPresent;
    int32_t iDataId;
    char iName[KLogTextSize];
    int32_t iDataPeriod;
    int32_t iExtra[16];
    int32_t iExtraCount;
};
struct TReplayHeader {
    char iHeader[8][KLogTextSize] = {};
    TReplayRow iRows[KDriverTypeCount] = {};
    uint32_t iMask = 0;
    int32_t iForceInvalid = -1;
};

// Opens the source named by aAddress (see above); null, with a message on the
// standard error stream, when it cannot be opened.
MRecordSource* OpenRecordSource(const char* aAddress, int32_t aBaud, TReplayHeader& aHeader);

// NMEA lines of a byte stream as GPS records; owns the stream.
MRecordSource* NewNmeaLineSource(MByteStream* aStream);
// A positioning log's records; owns the file (open for reading).
MRecordSource* NewPositioningLogSource(std::FILE* aFile, const char* aName, TReplayHeader& aHeader);
MByteStream* NewFileByteStream(std::FILE* aFile);
MByteStream* NewSerialByteStream(const char* aPath, int32_t aBaud);
MByteStream* NewGpsdByteStream(int32_t aPort);

// Parses one body line of a positioning log: its time, data id and text
// (null when there is none). False for a damaged line.
bool ParseLogRecordLine(char* aLine, double& aTime, int32_t& aDataId, const char*& aText);
// The rows a "MASK:" text adds and its "Setting=" mask: false when none.
bool ParseMaskText(const char* aText, TReplayHeader& aHeader, uint32_t& aMask);

class CLogReplay {
public:
    static constexpr int32_t KDueCapacity = 64;

    CLogReplay(MRecordSource* aSource, const char* aName);  // takes the source
    ~CLogReplay();
    CLogReplay(const CLogReplay&) = delete;
    CLogReplay& operator=(const CLogReplay&) = delete;

    // Drops what the last pass left, except the records of aKeepTypes (bits
    // of driver types whose driver stopped early), which stay due first;
    // then takes the records due now: all that arrived from a live source;
    // with speed 1 or less the next group of records of one time, once no
    // kept record is left; otherwise those the replay clock reached (aSpeed
    // ms of real time per recorded second). The log's own lines go to aLog
    // at once (sensor masks). Returns the records due.
    int32_t Advance(int32_t aSpeed, CPositioningLog& aLog, uint32_t aKeepTypes = 0);
    // The next due record of a driver type (its line in the source too when
    // aLine is given): 0 when none is left.
    int32_t Take(int32_t aType, double& aTime, const char*& aText, int32_t* aLine = nullptr);
    // For a file replayed at its recorded pace (aSpeed above 1): the clock
    // reading at which the next record not yet due becomes due, or the
    // reading now when one is due already (the replay not yet started, a
    // log line next, more due than a pass holds). False for a live source
    // and at the source's end.
    bool NextDueClock(int32_t aSpeed, int64_t& aClockMs);
    // Before the replay starts: the time of the first record, the log's own
    // lines before it taken on the way (as the first pass would take them).
    // False when the replay has started, the source is live or has none.
    bool FirstRecordTime(CPositioningLog& aLog, double& aTime);
    bool Finished() const { return iEnded && !iHasPending && iUntaken == 0; }
    int32_t RecordCount() const { return iRecords; }
    const char* Problem() const { return iEnded ? iSource->Problem() : ""; }
    bool IsLive() const { return iSource->IsLive(); }
    bool SourceLost() const { return iSource->Lost(); }
    // Blocks up to aMs until a live source may bring records.
    void Wait(int32_t aMs) { if (!iHasPending && !iEnded) iSource->Wait(aMs); }

private:
    bool Fetch();  // fills iPending when it can
    // The log's own line in iPending acts where it stands, and is gone.
    void TakeLogLine(CPositioningLog& aLog);

    MRecordSource* iSource;
    char iName[KLogPathSize];
    TRawRecord iPending;
    bool iHasPending = false;
    bool iEnded = false;
    TRawRecord* iDue = nullptr;
    bool iTaken[KDueCapacity] = {};
    int32_t iDueCount = 0;
    int32_t iUntaken = 0;
    bool iStarted = false;
    double iStartTime = 0;
    int64_t iStartClock = 0;
    int32_t iRecords = 0;
};
