// The route demonstration's track: one simulated position a second along
// the planned route (position in 1/100,000 degree, speed in m/s, heading in
// hundredths of a degree), as CGpsTracker::BuildDemoTrack makes it. The
// environment's track player walks it (MRecordedTrack) and turns each
// sample into a fix.
#pragma once
#include <cstdint>

#include "device/services/TrackReplay.h"
#include "foundation/containers/Array.h"

struct TDemoSample {
    int32_t iX = 0;
    int32_t iY = 0;
    int32_t iSpeed = 0;    // m/s
    int32_t iHeading = 0;  // 0.01 degree
};

class CDemoTrack : public MRecordedTrack {
public:
    CDemoTrack() = default;
    CDemoTrack(const CDemoTrack&) = delete;
    CDemoTrack& operator=(const CDemoTrack&) = delete;

    void Clear() {
        iSamples.Reset();
        iNext = 0;
    }
    int32_t Append(const TDemoSample& aSample) { return iSamples.Append(aSample); }
    int32_t Count() const { return iSamples.Count(); }
    const TDemoSample& At(int32_t aIndex) const { return iSamples[aIndex]; }

    // ---- MRecordedTrack
    void Rewind() override { iNext = 0; }
    int32_t NextPoint(TTrackPoint& aOut) override {
        if (iNext >= iSamples.Count()) return 0;
        const TDemoSample& s = iSamples[iNext];
        aOut = TTrackPoint{s.iX, s.iY, s.iSpeed, s.iHeading, iNext};
        ++iNext;
        return 1;
    }
    void MarkNotStarted() override { iNext = 0; }

private:
    CSimpleArray<TDemoSample> iSamples{256};
    int32_t iNext = 0;
};
