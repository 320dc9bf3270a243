#include "tracking/RouteDemoTrack.h"

#include <algorithm>

namespace {

int8_t Clamped(int64_t aDifference) {
    return int8_t(std::clamp<int64_t>(aDifference, -CRouteDemoTrack::KMaxDifference, CRouteDemoTrack::KMaxDifference));
}

}  // namespace

void CRouteDemoTrack::Append(int32_t aX, int32_t aY, int32_t aStep, int32_t aHeading) {
    if (iCount >= KCapacity) return;
    if (iCount == 0) {
        iRunning = TPointValues{aX, aY, aStep, aHeading};
        iBase = iRunning;
    }
    TRecord& record = iRecords[iCount];
    record.iDx = Clamped(int64_t(aX) - iRunning.iX);
    record.iDy = Clamped(int64_t(aY) - iRunning.iY);
    record.iDStep = Clamped(int64_t(aStep) - iRunning.iStep);
    record.iHeading = aHeading;
    iRunning.iX += record.iDx;
    iRunning.iY += record.iDy;
    iRunning.iStep += record.iDStep;
    iRunning.iHeading = aHeading;
    ++iCount;
}

int32_t CRouteDemoTrack::Next(int32_t& aX, int32_t& aY, int32_t& aStep, int32_t& aHeading, int32_t& aIndex) {
    if (iReadIndex < 0) RestartReading();
    aX = iRunning.iX;
    aY = iRunning.iY;
    aStep = iRunning.iStep;
    aHeading = iRunning.iHeading;
    aIndex = iReadIndex;
    if (iReadIndex >= iCount) return -1;
    const TRecord& record = iRecords[iReadIndex];
    iRunning.iX += record.iDx;
    iRunning.iY += record.iDy;
    iRunning.iStep += record.iDStep;
    iRunning.iHeading = record.iHeading;
    ++iReadIndex;
    return 0;
}
