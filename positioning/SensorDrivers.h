// The entry of the positioning pipeline: one driver per sensor type. A
// driver owns its channel in the shared block, pulls raw records of its own
// kind from the log's record source (mode 1 only), turns them into samples,
// pushes them and, while a positioning log is recorded, writes each record
// back in its text form. The GPS driver owns the NMEA parser and keeps the
// input fix; the direct-location driver fills the input fix from the host's
// start position every tick.
#pragma once
#include <cstdint>

#include "positioning/NmeaParser.h"
#include "positioning/PositioningData.h"
#include "positioning/PositioningLog.h"

// Driver types: the bit of the sensor mask and the data type of their records.
enum EDriverType : int32_t {
    EDriverPps = 0,
    EDriverGps = 1,
    EDriverKxp74 = 2,
    EDriverKxp94 = 3,
    EDriverOptionalGyro = 4,
    EDriverIdgPX101 = 5,
    EDriverSCP1000 = 6,
    EDriverEWTS98PA21 = 7,
    EDriverRemoteGyro = 8,
    EDriverRemoteDistance = 9,
    EDriverReceiver = 10,  // no driver is ever built
    EDriverDirectLocation = 11,
    EDriverKxp94nonHDI = 12,
};

// The name written into the log's driver table.
const char* DriverName(int32_t aType);

class SensorDriver {
public:
    explicit SensorDriver(TPositioningData* aData) : iData(aData) {}
    virtual ~SensorDriver() = default;
    virtual void Restart() = 0;
    virtual void EmptyChannel() {}
    virtual void Read() = 0;
    virtual void SetCoordinateOffset(int32_t /*aOn*/) {}
    // True when the driver stopped reading before the records due this pass
    // ran out (it hands on one GPS epoch a pass): they stay due.
    virtual bool HasPendingInput() const { return false; }
    // The first clock reading at which the driver acts on time alone, with
    // nothing new from its source; KNoTimeRule when it acts only on what
    // arrives.
    virtual int64_t NextTimeRuleMs() const { return KNoTimeRule; }

protected:
    bool Replaying() const;  // mode 1 with a log
    bool Recording() const;  // a positioning log is being written
    TPositioningData* iData;
};

// The coordinate offset applied where the map asks for one (a map of China):
// coordinates go to 1/3,686,400 degree, the model shifts them for the GPS
// week and time of week, and they come back NMEA-encoded.
using TCoordinateOffsetModel = bool (*)(int32_t& aLongitude, int32_t& aLatitude, int32_t aWeek,
                                        int32_t aTimeOfWeekMs);
// The model in force: by default none (no shift, because the maps are in
// the receiver's own datum); null puts that back.
void SetCoordinateOffsetModel(TCoordinateOffsetModel aModel);
// A constant shift of 100 arc-seconds on both axes.
bool ConstantCoordinateOffsetModel(int32_t& aLongitude, int32_t& aLatitude, int32_t aWeek, int32_t aTimeOfWeekMs);

struct TCoordinateOffset {
    int32_t iEnabled = 0;
    int32_t iLastInLongitude = 0;
    int32_t iLastInLatitude = 0;
    int32_t iLastOutLongitude = 0;
    int32_t iLastOutLatitude = 0;
    TDateTime iLastDateTime;
    bool iHasLast = false;
    bool iLastOk = false;
    // Shifts aLongitude and aLatitude (NMEA-encoded) in place: false leaves them.
    bool Apply(int32_t& aLongitude, int32_t& aLatitude, const TDateTime& aDateTime);
};

class GpsStandardDriver : public SensorDriver {
public:
    explicit GpsStandardDriver(TPositioningData* aData);
    ~GpsStandardDriver() override;
    void Restart() override;
    void EmptyChannel() override;
    void Read() override;
    void SetCoordinateOffset(int32_t aOn) override;
    bool HasPendingInput() const override { return iStoppedEarly; }
    // The silence watch's next fix (see KStreamSilenceMs).
    int64_t NextTimeRuleMs() const override;
    CNmeaParser& Parser() { return iParser; }
    // Sentences the parser refused, and the first lines of the source that
    // held them (KRefusedLinesKept at most).
    static constexpr int32_t KRefusedLinesKept = 8;
    // A stream that has delivered fixes and then falls silent this long
    // (ms) is a receiver without a fix: the driver hands on a fix that says
    // so, and another every KSilentFixIntervalMs while the silence lasts,
    // as a receiver that lost its fix keeps saying.
    static constexpr int32_t KStreamSilenceMs = 3000;
    static constexpr int32_t KSilentFixIntervalMs = 1000;
    int32_t RefusedSentences() const { return iParser.RefusedCount(); }
    int32_t RefusedLineCount() const { return iRefusedLineCount; }
    int32_t RefusedLine(int32_t aIndex) const { return iRefusedLines[aIndex]; }
    // The line of the source's last sentence when the end of the input cut
    // it short (the parser refused it once nothing more could come); 0 when
    // the input ended whole.
    int32_t CutShortLine() const { return iCutShortLine; }

private:
    void Record(double aTime, const char* aText);
    void RecordSentence(double aTime);
    void Deliver(const TGpsFix& aFix, double aTime);
    // The watchdog's step at the end of a pass that delivered nothing.
    void WatchSilence();
    // Keeps the line of the record being parsed when the parser refused a
    // sentence since it had aRefusedBefore.
    void NoteRefused(int32_t aRefusedBefore);
    // The parser told that the input ended; true when that closed an epoch.
    bool FinishInput(TGpsFix& aClosed);

    // The parser publishes the epoch being filled here; the engine's input
    // fix takes each epoch once it is closed, whole.
    TGpsFix iLive;
    CNmeaParser iParser;
    TCoordinateOffset* iOffset = nullptr;
    // The record being parsed: what is left of it waits for the next pass
    // once an epoch was handed on.
    char iRecord[KLogLineSize] = {};
    int32_t iRecordLength = 0;
    int32_t iRecordAt = 0;
    double iRecordTime = 0;
    double iLastSampleTime = 0;
    bool iStoppedEarly = false;
    bool iInputFinished = false;
    bool iReceiverLost = false;
    // The monotonic clock (ms) at the last epoch the stream delivered (-1
    // none yet), whether it had a valid position, and the clock at the last
    // fix the watchdog handed on.
    int64_t iLastEpochMs = -1;
    bool iLastEpochValid = false;
    int64_t iLastSilentFixMs = -1;
    int32_t iRecordLine = 0;
    // The sentence being recorded, from its "$" (as long as a log line takes).
    char iSentence[KLogLineSize - 32] = {};
    int32_t iSentenceLength = 0;
    int32_t iRefusedLineCount = 0;  // lines with a refused sentence
    int32_t iLastRefusedLine = -1;
    int32_t iRefusedLines[KRefusedLinesKept] = {};
    int32_t iCutShortLine = 0;
};

class TarvishLocationReader;

class DirectLocationDriver : public SensorDriver {
public:
    explicit DirectLocationDriver(TPositioningData* aData);
    ~DirectLocationDriver() override;
    void Restart() override;
    void EmptyChannel() override;
    void Read() override;
    void SetCoordinateOffset(int32_t aOn) override;

private:
    TarvishLocationReader* iReader;
    TCoordinateOffset* iOffset = nullptr;
};

// The interface of a reader of direct locations, and the host's one.
class DirectLocationDriverInterface {
public:
    virtual ~DirectLocationDriverInterface() = default;
    virtual void Start() {}
    virtual void Stop() {}
    virtual void Reserved() {}
    virtual int32_t HasLocation() { return 0; }
    virtual void GetLocation(TGpsFix& /*aFix*/) {}
};

class TarvishLocationReader : public DirectLocationDriverInterface {
public:
    explicit TarvishLocationReader(MStartPositionSource* aSource) : iSource(aSource) {}
    int32_t HasLocation() override;
    void GetLocation(TGpsFix& aFix) override;

private:
    MStartPositionSource* iSource;
};

// Builds the driver of a type (null for type 10, an unknown type or no memory).
SensorDriver* CreateSensorDriver(int32_t aType, TPositioningData* aData);
