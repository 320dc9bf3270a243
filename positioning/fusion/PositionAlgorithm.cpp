/*
 * Publishes a position fix for each GPS epoch, either the receiver's own or one dead-reckoned from
 * speed and heading samples. Each docked call checks the time pulse, waits for any map-match hint
 * still due, advances the dead reckoning in time order and then handles at most one GPS sample.
 * The state machine runs before the position is reset or published, so both follow the state that
 * the epoch has just entered. Cursors remember how far each buffer has been read, and a horizon
 * keeps the dead reckoning from running past the next expected pulse.
 */
#include "positioning/fusion/PositionAlgorithm.h"

#include <algorithm>
#include <cmath>

#include "positioning/Geodesy.h"

namespace {

constexpr double KScale = 6400000;  // the dead-reckoned position: radians times this
constexpr int32_t KOutputCapacity = 10;

double ToScaled(int32_t aNmea) { return NmeaToRadExact(aNmea) * KScale; }
int32_t ToNmea(double aScaled) { return RadToNmea(aScaled / KScale); }
// 1/100,000 degree into the scaled radians.
double HundredThousandthsToScaled(int32_t aValue) { return DegToRad(aValue / 100000.0) * KScale; }

bool BothCalibrated(const TPositioningData& aData) {
    return aData.iSpeedPitchStatus.iCalibrated && aData.iHeadingCalibration.iCalibrated;
}

} // namespace

PositionAlgorithm::PositionAlgorithm(TPositioningData* aData) : Algorithm(aData) {
    CreateChannel(iData->iPositionOutputBuffer, KOutputCapacity);
    // Comes after the channel is created, because Reset also resets that channel.
    Reset();
}

PositionAlgorithm::~PositionAlgorithm() { DeleteChannel(iData->iPositionOutputBuffer); }

void PositionAlgorithm::Reset() {
    iState = iCounter = iEpochs = iGoodSpeedEpochs = iEpochsAtGpsReturn = iMissedHints = 0;
    iDistance = iTurnSum = iLastHeading = 0;
    iSpeedCursor = iSpeedHorizon = iHeadingCursor = iHeadingHorizon = 0;
    iDrTime = iHeading = iSpeed = 0;
    iNorth = iEast = iHeldNorth = iHeldEast = 0;
    iCatchUpFailed = 0;
    iCatchUpLongitude = iCatchUpLatitude = 0;
    iHintPending = 0;
    iGpsCursor = iPassThroughCursor = iLastPulseTime = 0;
    ResetChannel(iData->iPositionOutputBuffer);
}

void PositionAlgorithm::Advance(double aTime) {
    const double previous = iDrTime;
    iDrTime = aTime;
    // Zero means that no time has been set yet, so the first call only records the time.
    if (previous == 0 || aTime == previous) return;
    // Uses the speed and heading held since the previous time, so callers advance to a sample's
    // time before they store its value. An earlier time gives a negative distance and steps the
    // position back.
    const double b = iSpeed * (aTime - previous);
    SetReferenceLatitude(iNorth / KScale);
    iNorth += b * std::cos(iHeading) / MeridianRadius() * KScale;
    iEast += b * std::sin(iHeading) / ParallelRadius() * KScale;
}

void PositionAlgorithm::SetSpeed(double aSpeed) {
    // Clamping alone would let a value that is not a number through. A speed of -2 becomes 0.
    iSpeed = std::isfinite(aSpeed) ? std::clamp(aSpeed, 0.0, 100.0) : 0;
}

void PositionAlgorithm::ResetPosition(int32_t aLongitude, int32_t aLatitude) {
    iNorth = ToScaled(aLatitude);
    iEast = ToScaled(aLongitude);
}

void PositionAlgorithm::ApplyMapMatch() {
    if (iState != 2) return;
    const TMapMatchHint& hint = iData->iHint;
    const double aNorth = HundredThousandthsToScaled(hint.iSegment.iEnd.y);
    const double aEast = HundredThousandthsToScaled(hint.iSegment.iEnd.x);
    const double bNorth = HundredThousandthsToScaled(hint.iSegment.iStart.y);
    const double bEast = HundredThousandthsToScaled(hint.iSegment.iStart.x);
    const double length = std::hypot(bNorth - aNorth, bEast - aEast);
    if (!(length > 0)) return;  // a segment of one point gives no direction
    const double uNorth = (bNorth - aNorth) / length, uEast = (bEast - aEast) / length;
    // Signed distance along the segment's line, measured from a. It is not limited to the segment,
    // so the foot point q may lie beyond either end.
    const double e = uNorth * (iNorth - aNorth) + uEast * (iEast - aEast);
    const double qNorth = aNorth + e * uNorth, qEast = aEast + e * uEast;
    // Quality at or below iMinProb moves nothing; iMaxProb must differ from iMinProb. Halfway
    // between them w is 0.5, so an iBeta of 0.2 would remove a tenth of the offset from the line.
    const double w = std::clamp(double(hint.iQuality - iMinProb) / double(iMaxProb - iMinProb), 0.0, 1.0);
    iNorth += w * iBeta * (qNorth - iNorth);
    iEast += w * iBeta * (qEast - iEast);
}

void PositionAlgorithm::PassOn(const TGpsChannelSample& aSample, double& aCursor) {
    iData->iOutputFix.Copy(iData->iInputFix);
    ++iData->iOutputCounter;
    // Moves the caller's cursor to this sample so that the next search starts after it.
    aCursor = aSample.iTime;
}

int32_t PositionAlgorithm::Process() {
    CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    if (!iData->iDocked) {
        if (const TGpsChannelSample* sample = gps ? gps->NextAfter(iPassThroughCursor) : nullptr)
            PassOn(*sample, iPassThroughCursor);
        return 0;
    }
    TPulseSample pulse;
    if (!iData->iPpsStandardBuffer || !iData->iPpsStandardBuffer->Latest(pulse)) {
        if (const TGpsChannelSample* sample = gps ? gps->NextAfter(iGpsCursor) : nullptr) {
            PassOn(*sample, iGpsCursor);
            return 1;
        }
        return 0;
    }
    if (pulse.iTime > iLastPulseTime) {
        // A new pulse ends the wait for a hint, so a silent map matcher cannot hold up the dead
        // reckoning. A new hint clears the count, which therefore measures misses in a row.
        if (iHintPending) ++iMissedHints;
        iHintPending = 0;
    }
    iLastPulseTime = pulse.iTime;

    // A GPS sample with no pulse after it gets one just before it; it is no
    // longer good for the other algorithms.
    if (iGpsCursor > iLastPulseTime && gps) {
        if (const TGpsChannelSample* sample = gps->NextAfter(iGpsCursor)) {
            auto* writable = const_cast<TGpsChannelSample*>(sample);
            // A sample at 12.0 gets a pulse at 11.999, so a later call finds the sample after the
            // pulse and treats it as an epoch.
            iData->iPpsStandardBuffer->Push(TPulseSample{writable->iTime - 0.001});
            if (writable->iPositionValid) {
                // These two values fail the test for a good epoch further down. They are written
                // into the shared buffer itself, where other readers see them.
                writable->iReceiverStatus1 = 50;
                writable->iReceiverStatus2 = 0;
            }
            return 1;
        }
    }

    if (iHintPending) {
        // Returning here holds the dead reckoning at the published epoch, so the hint corrects the
        // position it was made for.
        if (!iData->iHint.iNew) return 0;
        iMissedHints = 0;
        ApplyMapMatch();
        iHintPending = 0;
    }

    // Dead reckoning over the speed and heading samples in time order.
    CSensorBuffer<TSpeedPitchOutput>* speeds = iData->iSpeedPitchOutputBuffer;
    CSensorBuffer<THeadingOutput>* headings = iData->iHeadingOutputBuffer;
    while (speeds && headings) {
        const TSpeedPitchOutput* s = speeds->NextAfter(iSpeedCursor);
        const THeadingOutput* h = headings->NextAfter(iHeadingCursor);
        // Both streams must have a next sample; otherwise the order of the two could not be known.
        if (!s || !h) break;
        // The earlier sample goes first, and the heading goes first on a tie. If the earlier one
        // lies at or past its horizon the loop stops.
        if (s->iTime < h->iTime && s->iTime < iSpeedHorizon) {
            const TSpeedPitchOutput sample = *s;
            iDistance += (sample.iTime - iSpeedCursor) * sample.iSpeed;
            Advance(sample.iTime);
            SetSpeed(sample.iSpeed);
            iSpeedCursor = sample.iTime;
        } else if (h->iTime <= s->iTime && h->iTime < iHeadingHorizon) {
            const THeadingOutput sample = *h;
            const double dt = sample.iTime - iHeadingCursor;
            const double turn = RadToDeg(std::fabs(sample.iHeading - iLastHeading));
            // Only turns faster than 1.5 degrees a second count: 1 degree in 0.1 s does, 0.1
            // degree in 0.1 s does not.
            if (dt > 0 && turn / dt > 1.5) iTurnSum += turn;
            iLastHeading = sample.iHeading;
            Advance(sample.iTime);
            iHeading = sample.iHeading;
            iHeadingCursor = sample.iTime;
        } else {
            break;
        }
    }

    // The GPS epoch.
    const TGpsChannelSample* found = gps ? gps->NextAfter(std::max(iLastPulseTime, iGpsCursor)) : nullptr;
    if (!found) return 0;
    const TGpsChannelSample sample = *found;
    const bool valid = sample.iPositionValid != 0;
    const bool good = sample.iReceiverStatus1 < 11 && sample.iReceiverStatus2 != 0;
    StateMachineStep(valid);
    auto& diagnostics = iData->iDiagnostics.iGps;
    diagnostics.iSpeed = sample.iSpeed;
    diagnostics.iHeading = int32_t(RadToDeg(sample.iHeading));
    diagnostics.iValid = valid ? 1 : 0;
    diagnostics.iCalibrate = good ? 1 : 0;

    // At the first epoch both cursors start at the pulse, which skips older samples and keeps the
    // first interval from reaching back to time zero.
    if (iSpeedCursor == 0) iSpeedCursor = iHeadingCursor = iLastPulseTime;
    Advance(iLastPulseTime);
    // States 2 and 3 keep the dead-reckoned position even when the fix is valid. Until both
    // calibrations are done any valid fix will do; afterwards it must also be good.
    if (valid && iState != 2 && iState != 3 && (good || !BothCalibrated(*iData))) {
        if (sample.iSpeed > 3) ++iGoodSpeedEpochs;
        ResetPosition(sample.iLongitude, sample.iLatitude);
    }
    // The extra 0.1 s keeps a sample that follows closely from counting as another epoch.
    iGpsCursor = sample.iTime + 0.1;

    // Read before the copy below overwrites the output fix, since the catch-up starts from the
    // place last published.
    const int32_t previousLongitude = iData->iOutputFix.iLongitude, previousLatitude = iData->iOutputFix.iLatitude;
    if (iState == 5) {
        const double b = Wrap360(RadToDeg(sample.iHeading));
        double d = 0, q = 0;
        DistanceAndBearing(previousLongitude, previousLatitude, sample.iLongitude, sample.iLatitude, d, q);
        q = Wrap360(q);
        if (AnglesWithin(b, q, 45)) {
            // The gap must be between one and ten seconds of travel. At 10 m/s a gap of 60 passes,
            // and the published point moves 20 towards the fix while the car covers about 10.
            if (d < sample.iSpeed || d > 10 * sample.iSpeed) {
                iCatchUpFailed = 1;
            } else {
                PointTowards(previousLongitude, previousLatitude, sample.iLongitude, sample.iLatitude,
                             2 * sample.iSpeed, iCatchUpLongitude, iCatchUpLatitude);
                SetSpeed(2 * sample.iSpeed);
            }
        } else {
            iCatchUpFailed = 1;
        }
    }

    TGpsFix& out = iData->iOutputFix;
    out.Copy(iData->iInputFix);
    if ((iState == 2 || iState == 3 || iState == 5) && BothCalibrated(*iData)) {
        // A car that stands keeps its published place.
        if (!iData->iSpeedPitchStatus.iStill) {
            iHeldNorth = iNorth;
            iHeldEast = iEast;
        }
        out.iLatitude = ToNmea(iHeldNorth);
        out.iLongitude = ToNmea(iHeldEast);
        out.iSpeedKmh = int32_t(iSpeed * 3.6);
        out.iSpeedMs = iSpeed;
        // Hundredths of a degree: 6.3 radians give 36096, which wraps to 96.
        int32_t heading = int32_t(iHeading * 18000 / 3.1415926);
        if (heading > 35999) heading -= 36000;
        out.iHeading = heading;
        out.iPositionValid = 1;
        out.iFixFlags |= KFixSensorAided | KFixSensorPosition;
    } else {
        // Keeps the held place current, so that a car already standing when dead reckoning takes
        // over has a place to publish.
        iHeldNorth = iNorth;
        iHeldEast = iEast;
    }
    ++iData->iOutputCounter;
    iHintPending = 1;
    // After a pulse at 20 samples are taken up to 20.9999, just short of the next pulse.
    iSpeedHorizon = iHeadingHorizon = iLastPulseTime + 1 - 0.0001;
    if (iState == 5 && !iCatchUpFailed) {
        out.iLongitude = iCatchUpLongitude;
        out.iLatitude = iCatchUpLatitude;
        // The catch-up point is not map-matched, so the next call need not wait for a hint.
        iHintPending = 0;
        out.iFixFlags |= KFixSensorAided;
    }
    return 0;
}

void PositionAlgorithm::StateMachineStep(bool aValid) {
    // Counted before the switch, so the first epoch after a change of state that cleared the
    // counter sees 1.
    ++iCounter;
    ++iEpochs;
    switch (iState) {
    case 0:
        // Process counts these epochs, those with an accepted fix and a speed above 3. State 1
        // then means that dead reckoning is ready should GPS fail.
        if (iGoodSpeedEpochs >= 90 && BothCalibrated(*iData)) {
            iState = 1;
            iCounter = 0;
        }
        break;
    case 1:
        if (!aValid) {
            iState = 2;
            iCounter = 0;
            // Distance and turning are measured afresh for each outage.
            iDistance = iTurnSum = 0;
            iMissedHints = 0;
        }
        break;
    case 2:
        if (aValid) {
            iState = 3;
            // Saves how many epochs the outage lasted before the counter restarts.
            iEpochsAtGpsReturn = iCounter;
            iCounter = 0;
        } else if (iMissedHints >= 30) {
            // After 30 missed hints in a row dead reckoning is given up; state 4 publishes the
            // input fix until GPS is valid again.
            iState = 4;
            iCounter = 0;
        }
        break;
    case 3:
        if (!aValid) {
            iState = 2;
            iCounter = 0;
            iDistance = iTurnSum = 0;
        } else if (iCounter >= 5) {
            // Dead reckoning goes on until the fifth valid epoch after the return, and only then
            // does the catch-up begin.
            iState = 5;
            iCatchUpFailed = 0;
            iCounter = 0;
        }
        break;
    case 4:
        if (aValid) iState = 1;
        break;
    case 5:
        if (!aValid) {
            iState = 2;
            iCounter = 0;
            iDistance = iTurnSum = 0;
            iCatchUpFailed = 0;
        } else if (iCounter >= 5 || iCatchUpFailed) {
            // The catch-up ends after five epochs or at the first epoch after a failure, and the
            // receiver's fix is published again.
            iState = 1;
            iCounter = 0;
            iCatchUpFailed = 0;
        }
        break;
    default: break;
    }
    auto& run = iData->iDiagnostics.iRun;
    run.iSeconds = iCounter;
    run.iDistance = iDistance;
    run.iHeadingChange = iTurnSum;
}
