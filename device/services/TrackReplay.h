// Plays a recorded track back as a stream of position fixes, paced by the
// points' recorded times at a chosen replay speed.
#pragma once
#include <cstdint>

#include "foundation/time/DateTime.h"

// One recorded point: absolute coordinates (1/100,000 degree), speed in m/s,
// heading in hundredths of a degree, and its number (seconds of the track).
struct TTrackPoint {
    int32_t iLongitude;
    int32_t iLatitude;
    int32_t iSpeed;
    int32_t iHeading;
    int32_t iNumber;
};

// The recorder's point buffer as the replay walks it.
class MRecordedTrack {
public:
    virtual ~MRecordedTrack() = default;
    virtual void Rewind() = 0;                        // to the first point
    virtual int32_t NextPoint(TTrackPoint& aOut) = 0;  // 0 at the end
    virtual void MarkNotStarted() = 0;
};

// The fields of a position fix the replay writes; the GPS idle object copies
// them into its fix record. Coordinates are in NMEA form (ddmm.mmmm x 10,000,
// negative for west and south).
struct TReplayFix {
    int32_t iLongitude = 0;
    int32_t iLatitude = 0;
    int32_t iSpeedKmh = 0;
    int32_t iHeading = 0;     // hundredths of a degree
    TDateTime iDateTime;
    int64_t iReceiveTime = 0;  // ms of TickCountMs
    int32_t iPositionValid = 0;
    int32_t iFixState = 0;     // 2: good fix
};

class CTrackReplay {
public:
    CTrackReplay() = default;

    void SetTrack(MRecordedTrack* aTrack) { iTrack = aTrack; }
    // Milliseconds of real time per 1,000 ms of recorded time (1,000 = real
    // time, smaller is faster); set before each step.
    void SetSpeed(int32_t aSpeed) { iSpeed = aSpeed; }

    void Step();
    int32_t Stop();  // 1 when it was active
    // 1 when the fix with aDateTime is due at aNow (ms).
    int32_t IsDue(const TDateTime& aDateTime, int64_t aNow);
    void BuildFix();

    int32_t IsActive() const { return iActive; }
    int32_t IsReady() const { return iReady; }
    void ClearReady() { iReady = 0; }
    const TReplayFix& Fix() const { return iFix; }
    int32_t PointsEmitted() const { return iCount; }

    MRecordedTrack* iTrack = nullptr;  // not owned
    int32_t iActive = 0;
    int32_t iCount = 0;
    int32_t iSpeed = 1000;
    // Pacing base: the fix and the clock at which pacing (re)started.
    int32_t iHasBase = 0;
    TDateTime iBaseDateTime;
    int64_t iBaseClock = 0;
    int64_t iLastCheck = 0;
    int32_t iBaseSpeed = 0;
    int32_t iReady = 0;
    int32_t iWaiting = 0;
    TReplayFix iFix;
    TTrackPoint iPoint = {};
};
