// CPositionHistory: the ring of the last position samples (one per engine
// output), newest written last; the trip recorder finds the sample that
// follows a given moment.
#pragma once
#include <cstdint>
#include <vector>

#include "positioning/GpsTrackerLink.h"

class CPositionHistory {
public:
    explicit CPositionHistory(int32_t aCapacity);
    void Clear();
    void Add(const TPositionSample& aSample);
    // The first sample newer than aTick whose predecessor is not newer (the
    // oldest when every sample is newer): 1 with it, 0 when none is newer.
    int32_t FindFirstAfter(int64_t aTick, TPositionSample& aOut) const;
    int32_t IsEmpty() const { return iEmpty; }

    static int32_t HasClockTime(const TPositionSample& aSample) { return aSample.iSeconds != 0; }
    static int32_t HasPosition(const TPositionSample& aSample) {
        return !(aSample.iPosition.x == -1 && aSample.iPosition.y == -1);
    }
    static void ClearPosition(TPositionSample& aSample) { aSample.iPosition = TPoint(-1, -1); }

private:
    std::vector<TPositionSample> iItems;
    int32_t iNewest = 0;
    int32_t iOldest = 0;
    int32_t iEmpty = 1;
};
