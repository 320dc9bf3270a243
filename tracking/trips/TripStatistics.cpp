#include "tracking/trips/TripStatistics.h"

#include <algorithm>

#include "foundation/active/Active.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"

namespace {

constexpr int32_t KMovingStep = 50;       // m: a step this long counts as a move
constexpr int32_t KMaxMoveCount = 10;
constexpr int32_t KMinDistanceStep = 10;  // m: shorter steps add no distance
constexpr int32_t KMaxPositionSpeed = 60000;  // mm/s
constexpr int32_t KMaxSpeedChange = 1000;
constexpr int32_t KMaxHdop = 250;
constexpr int32_t KMaxElevationAccuracy = 375;
constexpr int32_t KElevationHysteresis = 10;

int32_t NowSeconds() { return int32_t(TickCountMs() / 1000); }

bool IsOrigin(const TPoint& aPoint) { return aPoint.x == 0 && aPoint.y == 0; }

}  // namespace

TTripStatistics::TTripStatistics(TTripTotals& aTotals) : iTotals(&aTotals) {
    for (TPoint& target : iTargets) target = TPoint(0, 0);
    iLastPosition = TPoint(0, 0);
    iLastMovingPosition = TPoint(0, 0);
    ResetTrip();
}

void TTripStatistics::ResetAll() {
    ResetTrip();
    iTotals->iTotalDistance = 0;
    iTotals->iTotalMovingTime = 0;
}

void TTripStatistics::ResetTrip() {
    TTripTotals& t = *iTotals;
    t.iTripDistance = 0;
    t.iTripMovingTime = 0;
    t.iTripElapsedTime = 0;
    t.iTripClimb = 0;
    t.iTripDescent = 0;
    t.iHighestElevation = KNoStatistic;
    t.iLowestElevation = KNoStatistic;
    t.iHighestSpeed = 0;
    t.iPaused = 0;
    t.iStartElevation = KNoStatistic;
    iHdop = iElevationAccuracy = KNoStatistic;
    iMoveCounter = 0;
    iMovingShare = KNoStatistic;
    iAverageSpeed = iAverageMovingSpeed = 0;
    iFilteredSpeed = 0;
    iClimbRate = iAverageClimbRate = iAverageDescentRate = iVerticalRate = KNoStatistic;
    iSmoothedSpeed = 0;
    iSmoothedElevation = KNoStatistic;
    iPositionSpeed = KNoStatistic;
    iPreviousPositionSpeed = 0;
    iPositionSpeedChange = KNoStatistic;
    iBadGps = 0;
    for (int32_t i = 0; i < ETargets; ++i)
        iTargetDistance[i] = iTargetBearing[i] = iTargetTimeToGo[i] = KNoStatistic;
    iLastPosition = TPoint(0, 0);
    iLastMovingPosition = TPoint(0, 0);
    iValid = 0;
    iHeading = KNoStatistic;
    iLastUpdateTime = iLastMovingTime = NowSeconds();
    iMovingStampMs = TickCountMs();
    iFirstUpdate = 1;
}

int32_t TTripStatistics::Rate(int32_t aA, int32_t aB) {
    if (aB <= 0) return 0;
    if (aA < 100001) return int32_t((int64_t(aA) * 1000 + aB / 2) / aB);
    return aB >= 500 ? aA / ((aB + 500) / 1000) : 0;
}

int32_t TTripStatistics::TimeToGo(int32_t aPrevious, int32_t aDistance, int32_t aSpeed) {
    if (aSpeed == KNoStatistic || aDistance == KNoStatistic || aSpeed == 0) return KNoStatistic;
    const int32_t k = (aSpeed + 5) / 10;
    if (k == 0) return KNoStatistic;
    const int32_t value = int32_t((int64_t(aDistance) * 100 + (aSpeed + 5) / 20) / k);
    return aPrevious == KNoStatistic ? value : (value + aPrevious + 1) / 2;
}

void TTripStatistics::Update(const TPoint& aPosition, int32_t aSpeedKmh, int32_t aElevation, int32_t aHeading,
                             int32_t aValid, int32_t aHdop, int32_t aElevationAccuracy) {
    TTripTotals& t = *iTotals;
    const int32_t now = NowSeconds();
    iHdop = aValid ? aHdop : KNoStatistic;
    iElevationAccuracy = aValid ? aElevationAccuracy : KNoStatistic;
    if (t.iPaused) {
        // Resuming starts the steps over, as after a reset, keeping the values.
        iFirstUpdate = 1;
        iLastUpdateTime = iLastMovingTime = now;
        return;
    }
    iValid = aValid;
    iHeading = aValid ? aHeading : KNoStatistic;
    const int32_t first = iFirstUpdate && aValid;
    if (first) {
        iFirstUpdate = 0;
        if (t.iStartElevation == KNoStatistic) t.iStartElevation = aElevation;
        iSmoothedElevation = aElevation;
        iLastMovingPosition = aPosition;
        if (IsOrigin(t.iStartPosition)) t.iStartPosition = aPosition;
        iLastUpdateTime = iLastMovingTime = now;
    }
    iLastPosition = aPosition;

    // The smoothed speed rises quickly and falls to 0 without a fix.
    const int32_t v = aSpeedKmh;
    if (v > iSmoothedSpeed) iSmoothedSpeed = iSmoothedSpeed == 0 ? v : (iSmoothedSpeed + 3 * v + 2) / 4;
    else iSmoothedSpeed = aValid ? (iSmoothedSpeed + 3 * v) / 4 : 0;
    if (aValid && v != 0) {
        iFilteredSpeed = (v + 9 * iFilteredSpeed + 5) / 10;
        t.iHighestSpeed = std::max(t.iHighestSpeed, iFilteredSpeed);
    }

    const int32_t dt = now - iLastUpdateTime;
    iLastUpdateTime = now;
    if (!first) t.iTripElapsedTime += dt;

    int32_t d = 0;
    if (aValid) {
        d = MapDistance(aPosition, iLastMovingPosition);
        if (d > KMovingStep) {
            if (++iMoveCounter > KMaxMoveCount) iMoveCounter = 0;
        } else {
            iMoveCounter = 0;
        }
    } else {
        iMoveCounter = 0;
    }

    if (iSmoothedSpeed == 0) {
        iVerticalRate = KNoStatistic;
        iHeading = KNoStatistic;
        iLastMovingTime = now;
    } else {
        const int64_t nowMs = TickCountMs();
        const int64_t elapsedMs = nowMs - iMovingStampMs;
        if (elapsedMs != 0) {
            const int32_t p = int32_t(int64_t(d) * 1000000 / elapsedMs);
            iPositionSpeed = p;
            if (elapsedMs / 1000 != 0) iPositionSpeedChange = int32_t((p - iPreviousPositionSpeed) / (elapsedMs / 1000));
            iPreviousPositionSpeed = p;
            iBadGps = p > KMaxPositionSpeed ||
                      (iPositionSpeedChange != KNoStatistic &&
                       (iPositionSpeedChange > KMaxSpeedChange || iPositionSpeedChange < -KMaxSpeedChange)) ||
                      iHdop > KMaxHdop;
            if (!iBadGps && d > KMinDistanceStep) {
                t.iTripDistance += d;
                t.iTotalDistance += d;
                iLastMovingPosition = aPosition;
                iMovingStampMs = nowMs;
            }
        }
        const int32_t m = now - iLastMovingTime;
        iLastMovingTime = now;
        t.iTripMovingTime += m;
        t.iTotalMovingTime += m;
        if (aElevationAccuracy <= KMaxElevationAccuracy) {
            const int32_t smoothed = (15 * aElevation + iSmoothedElevation + 8) >> 4;  // rounding down
            const int32_t c = smoothed - iSmoothedElevation;
            if (c > KElevationHysteresis) {
                t.iTripClimb += c;
                iSmoothedElevation = smoothed;
            } else if (c < -KElevationHysteresis) {
                t.iTripDescent -= c;
                iSmoothedElevation = smoothed;
            }
            if (iSmoothedElevation > t.iHighestElevation || t.iHighestElevation == KNoStatistic)
                t.iHighestElevation = iSmoothedElevation;
            else if (iSmoothedElevation < t.iLowestElevation || t.iLowestElevation == KNoStatistic)
                t.iLowestElevation = iSmoothedElevation;
            iClimbRate = Rate(iSmoothedElevation - t.iStartElevation, t.iTripElapsedTime);
            iVerticalRate = Rate(c, m);
            if (iVerticalRate > 0) {
                iAverageClimbRate = Rate(t.iTripClimb, t.iTripMovingTime);
                iAverageDescentRate = KNoStatistic;
            } else if (iVerticalRate < 0) {
                iAverageDescentRate = Rate(t.iTripDescent, t.iTripMovingTime);
                iAverageClimbRate = KNoStatistic;
            }
        }
    }

    iAverageSpeed = Rate(t.iTripDistance, t.iTripElapsedTime);
    iAverageMovingSpeed = Rate(t.iTripDistance, t.iTripMovingTime);
    const int32_t elapsed = t.iTripElapsedTime;
    if (elapsed == 0) iMovingShare = KNoStatistic;
    else if (elapsed > 100000) iMovingShare = t.iTripMovingTime / ((elapsed + 50) / 100);
    else iMovingShare = int32_t((int64_t(t.iTripMovingTime) * 100 + elapsed / 2) / elapsed);

    for (int32_t i = 0; i < ETargets; ++i)
        iTargetDistance[i] = iTargetBearing[i] = iTargetTimeToGo[i] = KNoStatistic;
    if (first) return;
    for (int32_t i = 0; i < ETargets; ++i) {
        if (IsOrigin(iTargets[i])) continue;
        iTargetDistance[i] = MapDistance(aPosition, iTargets[i]);
        iTargetBearing[i] = MapBearing(aPosition, iTargets[i]);
        if (iAverageSpeed != 0) iTargetTimeToGo[i] = TimeToGo(KNoStatistic, iTargetDistance[i], iAverageSpeed);
    }
}
