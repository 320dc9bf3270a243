// The odometer set's judge: it writes no fix, but marks the GPS samples
// and the map-match hints that disagree with their predecessors (a jump,
// a turn too sharp, a distance that does not fit the speed) or with the
// odometer's distance, so that the odometer's calibration and the
// placement on the route rely on consistent data only. A failed check
// keeps later data doubtful for 3 s, or for the next 200 m of driving.
#pragma once
#include <cstdint>

#include "positioning/fusion/Algorithm.h"

class CConsistencyAlgo : public Algorithm {
public:
    explicit CConsistencyAlgo(TPositioningData* aData) : Algorithm(aData) { Reset(); }
    void Reset() override;
    int32_t Process() override;

    double GpsHoldOff() const { return iGpsHoldOff; }
    double HintHoldOff() const { return iHintHoldOff; }
    double OdometerHoldOff() const { return iOdometerHoldOff; }

private:
    void CheckGps();
    void CheckHints();
    void CheckHintsAgainstOdometer();

    double iGpsHoldOff = 0;
    TGpsChannelSample iCurrent = {};
    double iCurrentPulse = 0;
    TMapMatchHint iPreviousHint = {};
    double iHintHoldOff = 0;
    int32_t iHintCheckStarted = 0;
    TMapMatchHint iOdometerHint = {};
    double iOdometerHoldOff = 0;
    int32_t iOdometerCheckStarted = 0;
};
