// The preprocessor pipeline of the devices with the other accelerometer
// and the integer gyroscope (sensor mask 0x27): raw records of the
// engine's channels go through five preprocessors (GPS, accelerometer,
// gyroscope, pulses, map match), each of which takes its records in time
// order, keeps a short history, calibrates itself against GPS where it
// can and writes its measurement into the shared fusion state. This
// header holds their common base, the time-stamped sample ring they share,
// and the two that carry the time base: the GPS preprocessor (fixes
// stamped with pulse times) and the pulse preprocessor.
#pragma once
#include <cstdint>

#include "positioning/PositioningData.h"

class CFilter;
class GpsPreprocessor;
class HintsProcessor;

// Time-stamped samples, the newest at the write position - 1.
class TSampleRing {
public:
    explicit TSampleRing(int32_t aCapacity);
    ~TSampleRing();
    TSampleRing(const TSampleRing&) = delete;
    TSampleRing& operator=(const TSampleRing&) = delete;

    struct TEntry {
        double iTime;
        void* iSample;  // owned by the preprocessor; may be null
    };
    int32_t Wrap(int32_t aIndex) const;
    void Push(double aTime, void* aSample);
    bool IsEmpty() const { return iWrite == 0 && !iWrapped; }
    void Clear();
    int32_t Count() const { return iWrapped ? iCapacity : iWrite; }
    // The entry k places back from the newest; null beyond the count.
    TEntry* Back(int32_t aK) const;

    int32_t iCapacity;
    int32_t iWrite = 0;
    int32_t iWrapped = 0;
    TEntry* iEntries;
};

class Preprocessor {
public:
    explicit Preprocessor(TPositioningData* aEngine) : iEngine(aEngine) {}
    virtual ~Preprocessor();
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    virtual void Reset() = 0;
    // Takes every record that is due; aClock is the owner's processing
    // time, moved on by the merged streams; aPulseTime the latest pulse
    // (positive), 0 for none this call, negative without pulses.
    virtual void Process(double* aClock, double aPulseTime) = 0;
    // The newest ring entry's time (the filter's update order).
    virtual double LatestTime() const;
    virtual int32_t Calibrate(GpsPreprocessor* /*aGps*/) { return 0; }
    virtual void UpdateFilter(CFilter& aFilter) = 0;
    virtual void FlushPending(double /*aTime*/) {}
    virtual void AfterCalibration() {}
    virtual void SetHints(HintsProcessor* aHints) { iHints = aHints; }

    int32_t iProgress = 0;
    int32_t iPending = 0;
    TSampleRing* iRing = nullptr;   // owned
    HintsProcessor* iHints = nullptr;
    TPositioningData* iEngine;      // null for the map-match preprocessor
};

// The merge rule of the record streams: true while another merged channel
// (pulses, accelerometer, gyroscope; aOwn names the consumer's own: 0, 1
// or 2) holds a record after aClock older than aTime.
bool OlderRecordElsewhere(const TPositioningData& aEngine, double aClock, double aTime, int32_t aOwn);

struct TGpsSample {
    int32_t iLongitude;  // NMEA encoding
    int32_t iLatitude;
    double iReserved;
    double iSpeed;    // m/s
    double iHeading;  // degrees
    int32_t iStrong;  // more than 3 satellites used above 20 dB
    int32_t iFair;    // more than 3 above 16 dB
    double iReserved2[2];
    double iHdop;
    void Init();
};

struct TPositionMeasurement {
    double iTime;
    double iLatitude;   // radians
    double iLongitude;
    double iReserved;
    double iCovariance[3];
    int32_t iValid;
    int32_t iNewPosition;
};

class GpsPreprocessor : public Preprocessor {
public:
    explicit GpsPreprocessor(TPositioningData* aEngine);
    void Reset() override;
    void Process(double* aClock, double aPulseTime) override;
    void UpdateFilter(CFilter& aFilter) override;

    void MarkPulse(double aTime);
    void StoreFix();
    int32_t TakeNewRecord(double& aTime);
    void BuildMeasurement(TPositionMeasurement& aOut) const;
    const TGpsFix& Fix() const { return iFix; }
    int32_t NewestStrong() const { return iStrong; }

private:
    TGpsSample iSamples[30];
    double iPendingPulse = -1;
    double iLastRecordTime = 0;
    TGpsFix iFix;
    int64_t iLastStoredGpsTime = -1;
    int32_t iStrong = 0;
    int32_t iPulseMode = 0;
};

class PpsPreprocessor : public Preprocessor {
public:
    explicit PpsPreprocessor(TPositioningData* aEngine) : Preprocessor(aEngine) { Reset(); }
    void Reset() override { iLatestPulse = -1; }
    void Process(double* aClock, double aPulseTime) override;
    double LatestTime() const override { return -1; }
    void UpdateFilter(CFilter&) override {}
    int32_t NextPulse(double* aClock, int32_t aPulseMode);
    double PulseTime() const { return iLatestPulse; }
    int32_t Waiting() const { return iWaiting; }

private:
    double iLatestPulse = -1;
    int32_t iWaiting = 0;
};
