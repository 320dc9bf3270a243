// The position of a device with the heading and speed algorithms behind
// it: dead-reckoned from their samples, reset to GPS while GPS is good,
// pulled towards the matched road while GPS is lost, and moved back
// towards GPS in steps after an outage. While GPS is good the GPS fixes
// pass through; during outages the dead-reckoned position goes out marked
// as a sensor position. It writes the engine's output fix.
#pragma once
#include <cstdint>

#include "positioning/fusion/Algorithm.h"

class PositionAlgorithm : public Algorithm {
public:
    explicit PositionAlgorithm(TPositioningData* aData);
    ~PositionAlgorithm() override;
    void Reset() override;
    int32_t Process() override;

    int32_t PositionState() const { return iState; }
    int32_t MissedHints() const { return iMissedHints; }
    double TurnSum() const { return iTurnSum; }
    double Distance() const { return iDistance; }

private:
    void Advance(double aTime);
    void SetSpeed(double aSpeed);
    void ResetPosition(int32_t aLongitude, int32_t aLatitude);
    void ApplyMapMatch();
    void StateMachineStep(bool aValid);
    void PassOn(const TGpsChannelSample& aSample, double& aCursor);

    int32_t iState = 0;
    int32_t iCounter = 0, iEpochs = 0;
    int32_t iGoodSpeedEpochs = 0;
    int32_t iEpochsAtGpsReturn = 0;
    int32_t iMissedHints = 0;
    double iDistance = 0, iTurnSum = 0, iLastHeading = 0;
    double iBeta = 0.5;
    int32_t iMinProb = 200, iMaxProb = 400;
    double iSpeedCursor = 0, iSpeedHorizon = 0, iHeadingCursor = 0, iHeadingHorizon = 0;
    double iDrTime = 0;
    double iHeading = 0;  // rad, 0 north, clockwise
    double iSpeed = 0;    // m/s
    double iNorth = 0, iEast = 0;          // radians x 6,400,000
    double iHeldNorth = 0, iHeldEast = 0;  // the position last published
    int32_t iCatchUpFailed = 0;
    int32_t iCatchUpLongitude = 0, iCatchUpLatitude = 0;
    int32_t iHintPending = 0;
    double iGpsCursor = 0;
    double iPassThroughCursor = 0;
    double iLastPulseTime = 0;
    int32_t iPreviousLongitude = 0, iPreviousLatitude = 0;  // the previous output position
};
