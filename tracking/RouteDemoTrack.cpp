/*
 * Packs the demonstration's points into clamped differences and plays them back by summing these
 * from the base point. Writing and reading share iRunning, so appending has to be finished before
 * reading starts, and reading begins by setting iRunning back to the base. CDemoTrack sits on top
 * and hands each point out once.
 */
#include "tracking/RouteDemoTrack.h"

#include "tracking/DemoTrack.h"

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
    // The difference is taken from the decoded position, not from the last point asked for, so
    // what clamping cuts off is made up later. From x 0, three points at 300 store 126, 126 and
    // 48.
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
    // The outputs were filled before record iReadIndex is applied, so the point of record k comes
    // out with index k + 1. The last point therefore arrives together with -1.
    if (iReadIndex >= iCount) return -1;
    const TRecord& record = iRecords[iReadIndex];
    iRunning.iX += record.iDx;
    iRunning.iY += record.iDy;
    iRunning.iStep += record.iDStep;
    iRunning.iHeading = record.iHeading;
    ++iReadIndex;
    return 0;
}

int32_t CRouteDemoTrack::PointAt(int32_t aIndex, TPointValues& aOut) const {
    if (aIndex < 0 || aIndex >= iCount) return 0;
    aOut = iBase;
    // Each lookup sums from the base, so it costs more the further along the point lies.
    for (int32_t i = 0; i <= aIndex; ++i) {
        const TRecord& record = iRecords[i];
        aOut.iX += record.iDx;
        aOut.iY += record.iDy;
        aOut.iStep += record.iDStep;
        aOut.iHeading = record.iHeading;
    }
    return 1;
}

// ---- the demonstration's reading of it


TDemoSample CDemoTrack::At(int32_t aIndex) const {
    CRouteDemoTrack::TPointValues point;
    TDemoSample sample;
    if (iTrack.PointAt(aIndex, point)) sample = TDemoSample{point.iX, point.iY, point.iStep, point.iHeading};
    return sample;
}

int32_t CDemoTrack::SpeedAt(int32_t aIndex) const {
    // The point handed out last is kept in iLast, which spares the summing.
    if (aIndex == iEmitted - 1) return iLast.iSpeed;
    return At(aIndex).iSpeed;
}

int32_t CDemoTrack::NextPoint(TTrackPoint& aOut) {
    if (iEmitted >= iTrack.Count()) return 0;
    int32_t x = 0, y = 0, step = 0, heading = 0, index = 0;
    int32_t result = iTrack.Next(x, y, step, heading, index);
    // The reading hands the first point out twice (at indexes 0 and 1) and
    // the last one with the end: each is taken once.
    if (result == 0 && index == 1) result = iTrack.Next(x, y, step, heading, index);
    (void)result;
    // The end is judged by iEmitted against the count, because the last point is valid although it
    // comes with -1.
    iLast = TDemoSample{x, y, step, heading};
    aOut = TTrackPoint{x, y, step, heading, iEmitted};
    ++iEmitted;
    return 1;
}
