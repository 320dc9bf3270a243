// TPositioningData: the positioning engine's shared block, handed by pointer
// to every driver and algorithm: the sensor mask and mode, the input and
// output fixes with their counters, reset requests, the map-match and road
// speed hints, the sample channels, the diagnostics record and the log.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "positioning/GpsFix.h"
#include "positioning/SensorBuffer.h"
#include "positioning/fusion/FusionRecords.h"

class CPositioningLog;
class MRoadMatcher;

// A driver's or an algorithm's next time rule when it has none: it acts
// only on what arrives.
constexpr int64_t KNoTimeRule = INT64_MAX;
class MGpsTrackerLink;
class CRoute;

// The output record of the tick-distance algorithm, which owns its channel.
struct TDistanceOutput;

// The matcher's road segment behind a hint: its two ends.
struct TMatchHintSegment {
    TPoint iStart;
    TPoint iEnd;
};

struct TMapMatchHint {
    int32_t iNew;
    double iTime;          // s
    double iHeading;       // radians
    int32_t iLongitude;    // NMEA-encoded
    int32_t iLatitude;
    int32_t iQuality;
    TMatchHintSegment iSegment;
    double iVector[3];     // earth-centred
    int32_t iConsistency;  // written by the algorithms
};

struct TChannelHealth {
    int32_t iState;    // 0 never missed, 1 missing now or within 2 s, 2 missed earlier
    int32_t iMissed;
    int64_t iLastMiss;
};

// What the diagnostics lines over the map show, block by block.
struct TPositioningDiagnostics {
    struct { int32_t iShown; double iSpeed; int32_t iHeading, iValid, iCalibrate; } iGps;
    struct {
        int32_t iShown;
        double iSpeed, iPitchDegrees, iPitchPercent, iAltitude, iQuality, iPitchAcceleration, iAltitudeNoise,
            iTotalAltitudeNoise;
    } iDeadReckoning;
    struct { int32_t iShown; double iYaw, iPitch, iRoll; } iMisalignment;
    struct { int32_t iShown; int32_t iSeconds; double iDistance; int32_t iJump; double iHeadingChange; } iRun;
    struct { int32_t iShown; double iYaw, iPitch, iRoll; } iDeviations;
    struct { int32_t iShown; double iX, iY, iZ; } iAccelerometer;
    struct { int32_t iShown; double iMagnitude, iBias[3], iScale[3]; } iCalibration;
    struct { int32_t iShown; double iX, iY; } iGyroscope;
    struct { int32_t iShown; double iPressure, iTemperature, iAltitude; } iBarometer;
    struct { int32_t iShown; int32_t iUpdates, iGpsCount; double iPairs[3][2]; } iZupt;
    struct { int32_t iShown; int32_t iDetected, iKind, iVertical, iHorizontal; } iMovement;
    struct { int32_t iShown; int32_t iUsed; double iTemperature, iValues[2]; } iVerticalGyro;
    // Channels: GPS, PPS, gyroscope, ticks, heading output, distance output.
    struct { int32_t iShown; TChannelHealth iChannels[6]; int32_t iRealTime, iBuffers; } iMissing;
    struct { int32_t iSwitch, iTimeout; } iPositionAlgorithm;
};

// Where the direct-location driver finds the host's start position.
class MStartPositionSource {
public:
    virtual ~MStartPositionSource() = default;
    virtual int32_t HasStartPosition() = 0;
    // Latitude first, then longitude, in 1/100,000 degree.
    virtual void GetStartPosition(int32_t& aFirst, int32_t& aSecond) = 0;
};

enum EPositioningMode : int32_t {
    EModeOff = 0,
    EModeReplay = 1,   // records from the replay source (a log, a file or a live receiver)
    EModeDirect = 2,   // 2 and 9: the host's start position
    EModeSensors = 3,  // the device's own sensors
    EModeIdle = 10,    // the start state: nothing runs
};

class TPositioningData {
public:
    TPositioningData();
    // Mode 10, docked, both fixes cleared, counters 0, every channel emptied.
    void Reset();
    void ResetChannels();

    uint32_t iSensorMask = 0;
    int32_t iRebuild = 0;
    CPositioningLog* iLog = nullptr;  // owned by the engine
    int32_t iLogging = 0;
    int32_t iLogOnStartup = 0;
    int32_t iDocked = 1;
    int32_t iSpare = 1;
    int32_t iMode = EModeIdle;
    TGpsFix iInputFix;
    int32_t iInputCounter = 0;
    TGpsFix iOutputFix;
    int32_t iOutputCounter = 0;
    int32_t iForceInvalid = 0;
    int32_t iResetRequest = 0;
    int32_t iResetArgument = 0;
    int32_t iSpareInts[3] = {-1, 0, 0};
    // Exchanged between the heading, speed/pitch and position algorithms.
    double iExchangeDoubles[8] = {-1.0};
    int32_t iExchangeInts[8] = {};
    TMapMatchHint iHint = {};
    MGpsTrackerLink* iTracker = nullptr;
    CRoute* iRoute = nullptr;
    MRoadMatcher* iMap = nullptr;
    int32_t iRoadSpeedNew = 0;
    double iRoadSpeed = 0;
    int32_t iModeParameters[3] = {0, 4800, 0};  // the second is the receiver's baud rate
    int32_t iPulseFlag = 0;
    // The odometer's metres per tick (published by the tick-distance algorithm).
    double iTachoFactor = 0;
    CSensorBuffer<TPulseSample>* iPpsStandardBuffer = nullptr;
    CSensorBuffer<TGpsChannelSample>* iGpsStandardBuffer = nullptr;
    CSensorBuffer<TGyroSample>* iSpareGyroBuffer = nullptr;  // never created
    CSensorBuffer<TSensorTriple>* iAccStandardBuffer = nullptr;
    CSensorBuffer<TGyroSample>* iGyroStandardBuffer = nullptr;
    CSensorBuffer<TSensorTriple>* iXYGyroBuffer = nullptr;
    CSensorBuffer<TGyroSample>* iYGyroBuffer = nullptr;
    CSensorBuffer<TSensorTriple>* iAltimeterBuffer = nullptr;
    CSensorBuffer<TDistanceSample>* iDistanceStandardBuffer = nullptr;
    CSensorBuffer<THeadingOutput>* iHeadingOutputBuffer = nullptr;
    CSensorBuffer<TDistanceOutput>* iDistanceOutputBuffer = nullptr;
    CSensorBuffer<TSpeedPitchOutput>* iSpeedPitchOutputBuffer = nullptr;
    CSensorBuffer<TPositionOutput>* iPositionOutputBuffer = nullptr;
    THeadingCalibration iHeadingCalibration;
    TSpeedPitchStatus iSpeedPitchStatus;
    TPositioningDiagnostics iDiagnostics = {};
    int32_t iResetBookkeeping = 0;
    int32_t iBookkeptRequest = 0;
    int32_t iBookkeptArgument = 0;
    // The drivers' debug-output switches (requested, never read: 0).
    int32_t iDebugAccelerometer = 0;
    int32_t iDebugFactoryAccelerometer = 0;
    int32_t iDebugGyroscope = 0;
    int32_t iDebugAltitude = 0;
    MStartPositionSource* iStartPosition = nullptr;
};
