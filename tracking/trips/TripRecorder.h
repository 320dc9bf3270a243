// CTripRecorder turns the position tracker's history of position samples
// into the trip log's position records: once a second it takes every sample
// newer than the last one taken and packs runs of them into records (a gap,
// a sample without clock time, a difference out of range, a full buffer or
// ten samples without position close a record); it also writes the time and
// event records. CTripReporting keeps coarser records (every fifth sample,
// at most every 5 s, positions in steps of 5 without altitude) in memory and
// hands them out as a trip report, repeated with newer records behind it
// until the caller acknowledges it. The location tracker owns and drives
// both.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/BitStream.h"
#include "foundation/text/Tdes.h"
#include "positioning/GpsTrackerLink.h"
#include "tracking/trips/TripCodec.h"

class CLocationTracker;

constexpr int32_t KTripBufferLength = 1027;

// The trip events of event records.
enum ETripEvent : uint8_t {
    ETripEventSuspend = 0,
    ETripEventRestart = 1,
    ETripEventStartUp = 2,
    ETripEventRoutePlanned = 3,
    ETripEventFixLost = 4,
};

class CTripRecorder {
public:
    explicit CTripRecorder(CLocationTracker& aTracker);
    virtual ~CTripRecorder();
    CTripRecorder(const CTripRecorder&) = delete;
    CTripRecorder& operator=(const CTripRecorder&) = delete;

    virtual void Start();
    virtual void Stop();
    virtual void WriteTimeRecord();
    virtual void Restart();
    virtual void WriteEvent(int32_t aCode);
    virtual void BeginRecord(const TPositionSample& aSample);
    virtual void Flush();
    virtual void MakeRoom();
    virtual int32_t Interval() const { return 1000; }
    virtual int32_t Decimation() const { return 1; }

    // One wake-up's work (every pass while active; the recorder's own wake
    // time limits it to once per interval).
    void Tick();
    int32_t IsActive() const { return iActive; }
    int32_t OpenBits() const { return iBits; }
    int32_t State() const { return iState; }

protected:
    void WritePoint(const TPositionSample& aSample);
    void ResetRecordState();

    TBitWriter iWriter;
    CLocationTracker& iTracker;
    int64_t iNextWake = 0;
    int64_t iLastSampleTick = 0;
    int32_t iDecimation = 0;
    int32_t iActive = 0;
    int32_t iState = 1;  // 1 keyframe next, 2 first differences next, 3 second differences next
    int32_t iMissing = 0;
    int32_t iBits = 0;
    int32_t iCapacity = 0;
    uint8_t* iBuffer = nullptr;
    TTripCodec iCodec;
    int32_t iRecordStart = 0;  // where the open record starts in the buffer
};

class CTripReporting : public CTripRecorder {
public:
    explicit CTripReporting(CLocationTracker& aTracker);
    void WriteTimeRecord() override {}
    void Restart() override;
    void WriteEvent(int32_t) override {}
    void BeginRecord(const TPositionSample& aSample) override;
    void Flush() override;
    void MakeRoom() override;
    int32_t Interval() const override { return 5000; }
    int32_t Decimation() const override { return 5; }

    // The report: the 19-byte header with the exported key, then the closed
    // records. The bytes written to aOut, 0 when there is nothing, aOut
    // cannot hold it all (everything collected is then dropped) or no export
    // key is provisioned. With aAcknowledged the report handed out last is
    // taken off first.
    int32_t TakeReport(uint8_t* aOut, int32_t aCapacity, int32_t aAcknowledged);
    int32_t Used() const { return iUsed; }
    int32_t Taken() const { return iTaken; }

private:
    void DropFront(int32_t aBytes);
    void Discard();

    int32_t iTaken = 0;
    int32_t iUsed = 0;
};

// The map number of the time record: the integer on the second line of
// "<map name>.pna" in the base folder; 0 when the file or the line is missing.
int32_t ReadTripMapNumber(const Tdes& aMapName);
