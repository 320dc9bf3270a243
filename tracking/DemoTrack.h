// The route demonstration's track: one simulated position a second along
// the planned route (position in 1/100,000 degree, speed in m/s, which is
// the metres the demonstration advances per step, heading in hundredths of
// a degree), as CGpsTracker::BuildDemoTrack makes it. The points are kept
// in the compact route demonstration track (up to 4096 points, each a small
// difference from the one before); the environment's track player walks it
// (MRecordedTrack) and turns each point into a fix.
#pragma once
#include <cstdint>

#include "device/services/TrackReplay.h"
#include "tracking/RouteDemoTrack.h"

struct TDemoSample {
    int32_t iX = 0;
    int32_t iY = 0;
    int32_t iSpeed = 0;    // m/s
    int32_t iHeading = 0;  // 0.01 degree
};

class CDemoTrack : public MRecordedTrack {
public:
    static constexpr int32_t KCapacity = CRouteDemoTrack::KCapacity;

    CDemoTrack() = default;
    CDemoTrack(const CDemoTrack&) = delete;
    CDemoTrack& operator=(const CDemoTrack&) = delete;

    void Clear() {
        iTrack.Reset();
        iEmitted = 0;
    }
    // KErrNone (0), or -1 once the track is full.
    int32_t Append(const TDemoSample& aSample) {
        if (iTrack.Count() >= KCapacity) return -1;
        iTrack.Append(aSample.iX, aSample.iY, aSample.iSpeed, aSample.iHeading);
        return 0;
    }
    int32_t Count() const { return iTrack.Count(); }
    // Point aIndex as the track holds it.
    TDemoSample At(int32_t aIndex) const;
    // The speed of point aIndex; the point emitted last is known without
    // walking the track.
    int32_t SpeedAt(int32_t aIndex) const;
    const CRouteDemoTrack& Points() const { return iTrack; }

    // ---- MRecordedTrack: the points in order, each once.
    void Rewind() override {
        iTrack.Rewind();
        iEmitted = 0;
    }
    int32_t NextPoint(TTrackPoint& aOut) override;
    void MarkNotStarted() override { Rewind(); }

private:
    CRouteDemoTrack iTrack;
    int32_t iEmitted = 0;  // points handed out since the rewind
    TDemoSample iLast;     // the point handed out last
};
