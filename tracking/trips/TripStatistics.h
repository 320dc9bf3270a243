// The trip statistics: what the trip-computer screen shows of the current
// drive and of everything driven since the system started. The trip
// computer hands one step every 2 seconds (position, speed, heading, fix
// quality); the figures here are all integers, -99999 where a value is not
// known. The totals restart at every start of the system.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "tracking/trips/TripComputer.h"

constexpr int32_t KNoStatistic = -99999;

// The running totals (a trip reset clears the trip's part only).
struct TTripTotals {
    int32_t iTripDistance = 0;      // m
    int32_t iTotalDistance = 0;     // m
    int32_t iTotalMovingTime = 0;   // s
    int32_t iTripMovingTime = 0;    // s
    int32_t iTripElapsedTime = 0;   // s
    int32_t iTripClimb = 0;         // m
    int32_t iTripDescent = 0;       // m
    int32_t iHighestElevation = KNoStatistic;
    int32_t iLowestElevation = KNoStatistic;
    int32_t iHighestSpeed = 0;      // km/h
    int32_t iPaused = 0;
    int32_t iStartElevation = KNoStatistic;
    TPoint iStartPosition;
};

class TTripStatistics : public MTripStatistics {
public:
    enum TTarget : int32_t { EDestination = 0, EHome = 1, EMarker = 2, ETargets = 3 };

    explicit TTripStatistics(TTripTotals& aTotals);

    void ResetAll();
    void ResetTrip();
    void SetHome(const TPoint& aPoint) { iTargets[EHome] = aPoint; }
    void SetMarker(const TPoint& aPoint) { iTargets[EMarker] = aPoint; }

    // (a * 1000 + b / 2) / b for small a, a per thousandth of b otherwise; 0 for b <= 0.
    static int32_t Rate(int32_t aA, int32_t aB);
    static int32_t TimeToGo(int32_t aPrevious, int32_t aDistance, int32_t aSpeed);

    // ---- MTripStatistics
    void SetReferencePositions(const TPoint& aHome, const TPoint& aMarker) override {
        SetHome(aHome);
        SetMarker(aMarker);
    }
    void Update(const TPoint& aPosition, int32_t aSpeedKmh, int32_t aElevation, int32_t aHeading, int32_t aValid,
                int32_t aHdop, int32_t aElevationAccuracy) override;
    void SetPaused(int32_t aPaused) override { iTotals->iPaused = aPaused ? 1 : 0; }
    int32_t IsPaused() override { return iTotals->iPaused; }

    TTripTotals& Totals() { return *iTotals; }
    const TTripTotals& Totals() const { return *iTotals; }

    // The figures, in the order the screens read them.
    TTripTotals* iTotals;
    TPoint iTargets[ETargets];
    int32_t iHdop = KNoStatistic;
    int32_t iElevationAccuracy = KNoStatistic;
    int32_t iMoveCounter = 0;           // consecutive steps of more than 50 m
    int32_t iMovingShare = KNoStatistic;  // percent
    int32_t iAverageSpeed = 0;          // mm/s
    int32_t iAverageMovingSpeed = 0;    // mm/s
    int32_t iFilteredSpeed = 0;         // km/h
    int32_t iClimbRate = KNoStatistic;
    int32_t iAverageClimbRate = KNoStatistic;
    int32_t iAverageDescentRate = KNoStatistic;
    int32_t iVerticalRate = KNoStatistic;
    int32_t iSmoothedSpeed = 0;         // km/h
    int32_t iSmoothedElevation = KNoStatistic;  // m
    int32_t iLastUpdateTime = 0;        // s
    int32_t iLastMovingTime = 0;        // s
    TPoint iLastMovingPosition;
    int64_t iMovingStampMs = 0;
    int32_t iPositionSpeed = KNoStatistic;          // mm/s
    int32_t iPreviousPositionSpeed = 0;
    int32_t iPositionSpeedChange = KNoStatistic;    // per second
    int32_t iBadGps = 0;
    int32_t iTargetDistance[ETargets] = {};  // m
    int32_t iTargetBearing[ETargets] = {};   // degrees
    int32_t iTargetTimeToGo[ETargets] = {};  // s
    TPoint iLastPosition;
    int32_t iValid = 0;
    int32_t iHeading = KNoStatistic;
    int32_t iFirstUpdate = 1;
};
