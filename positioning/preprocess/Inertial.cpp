/*
 * Turns accelerometer and gyroscope readings into speed, distance and heading for the filter.
 * Process takes readings from a time-ordered queue, sums them into one record per pulse interval
 * and integrates them through a model of gain and offset. Readings behind a pulse are held back so
 * that Calibrate can first compare an earlier record with GPS; AfterCalibration then applies them.
 * HintsProcessor is shared by both sensors: it finds standstill, rest levels and the mounting
 * angle, and its calibration counts decide when either sensor may be used.
 */
#include "positioning/preprocess/Inertial.h"

#include <algorithm>
#include <cmath>

#include "positioning/Geodesy.h"

namespace {

// Full scale is 3.3 V, so count 2048 is 1.65 V, the KMidVolts below. The gyroscope has 1024 steps
// for the same range.
constexpr double KAccVoltsPerCount = 3.3 / 4096;
constexpr double KGyroVoltsPerCount = 3.3 / 1024;
constexpr double KMidVolts = 1.65;

double Wrap360Degrees(double aDegrees) { return std::isfinite(aDegrees) ? Wrap360(aDegrees) : 0; }

// Returns null, with aTime untouched, when the ring, the entry or its sample is missing.
const TGpsSample* GpsBack(const TSampleRing* aRing, int32_t aK, double* aTime = nullptr) {
    const TSampleRing::TEntry* e = aRing ? aRing->Back(aK) : nullptr;
    if (!e || !e->iSample) return nullptr;
    if (aTime) *aTime = e->iTime;
    return static_cast<const TGpsSample*>(e->iSample);
}

// Looks up by slot number, where Mean looks up by age; an empty record gives null so that averages
// can skip it.
const TInertialSum* SumAt(const TSampleRing* aRing, int32_t aIndex) {
    if (!aRing || aIndex < 0 || aIndex >= aRing->iCapacity) return nullptr;
    const auto* sum = static_cast<const TInertialSum*>(aRing->iEntries[aIndex].iSample);
    return sum && sum->iCount > 0 ? sum : nullptr;
}

} // namespace

// ---- smoother and models --------------------------------------------------------

void TOffsetFilter::Reset(double aWeight, int32_t aAngle) {
    iWeight = aWeight;
    iAngle = aAngle;
    iHas = 0;
    iValue = 0;
}

void TOffsetFilter::Update(double aReference, double aIntegrated) {
    double d = aIntegrated - aReference;
    if (iAngle) {
        // Shifts the new difference to within 180 degrees of the held one before blending. With
        // 179 held and -179 new it becomes 181, and the blend is 180.6; without the shift it would
        // be -107.4.
        const double from = iHas ? iValue : 0;
        while (d - from > 180) d -= 360;
        while (d - from < -180) d += 360;
    }
    // iWeight is the share of the old value: at 0.2 a new difference counts for 80 %.
    if (iHas) d = d * (1 - iWeight) + iValue * iWeight;
    iValue = d;
    iHas = 1;
}

void PAA::Init(double aGain, double aOffset, double aK0, double aK1) {
    iX[0] = iInitial[0] = aGain;
    iX[1] = iInitial[1] = aOffset;
    iK[0] = aK0;
    iK[1] = aK1;
    ClearCounters();
    iValue = 0;
    iInitialised = 0;
}

// With the counts at zero, the next integration and calibration behave as the first: no time step,
// and a start from the last GPS reference.
void PAA::ClearCounters() {
    iCalibrations = iIntegrations = iReferences = 0;
    iLastCalibration = iLastIntegration = 0;
}

void AccPAA::Integrate(double aTime, double aVolts) {
    if (iIntegrations == 0) iValue = iLastReference;
    const double dt = iIntegrations == 0 ? 0 : aTime - iLastIntegration;
    ++iIntegrations;
    iLastIntegration = aTime;
    if (dt > 0) {
        // The offset relaxes towards the reading at 1 % a second.
        iX[1] -= (iX[1] - iX[0] * aVolts) * 0.01 * dt;
        iValue += dt * (iX[1] - iX[0] * aVolts);
    }
}

void AccPAA::Calibrate(double aTime, double aGpsSpeed, double aVolts) {
    if (iCalibrations > 0) {
        const double dt = aTime - iLastCalibration;
        if (dt > 2) {
            // After a gap of more than 2 s the difference between GPS speeds says nothing useful,
            // so speed restarts from GPS and the gain and offset are kept.
            ClearCounters();
            iValue = aGpsSpeed;
        } else if (dt > 0) {
            const double gps = iReferences > 0 ? (aGpsSpeed - iLastReference) / dt : 0;
            // The error of the modelled acceleration against that of GPS, limited so that one bad
            // sample shifts the model little. A positive error lowers the gain and raises the
            // offset, and both raise the modelled acceleration.
            const double g = std::clamp(gps - (iX[1] - iX[0] * aVolts), -0.5, 0.5);
            iX[0] -= aVolts * iK[0] * g * dt;
            iX[1] += iK[1] * g * dt;
        }
    }
    ++iReferences;
    iLastReference = aGpsSpeed;
    ++iCalibrations;
    iLastCalibration = aTime;
}

// The reference is a GPS heading in radians, while iValue is kept in degrees.
void GyroPAA::Integrate(double aTime, double aVolts) {
    if (iIntegrations == 0) iValue = RadToDeg(iLastReference);
    const double dt = iIntegrations == 0 ? 0 : aTime - iLastIntegration;
    ++iIntegrations;
    iLastIntegration = aTime;
    // The offset follows the reading by at most 0.01 * 0.2 = 0.002 per call, so a turn barely
    // disturbs it.
    iX[1] += 0.01 * std::clamp((iX[0] * aVolts - iX[1]) * dt, -0.2, 0.2);
    // While standing, the heading is frozen but the offset keeps adapting. The integration time
    // was already moved on, so the standing time is not integrated after the start.
    if (iHints && iHints->iStationary) return;
    if (dt > 0) iValue -= dt * (iX[0] * aVolts - iX[1]);
    iValue = Wrap360Degrees(iValue);
}

void GyroPAA::CalibrateHeading(double aTime, double aGpsHeading, double aVolts, double aGpsSpeed) {
    if (!iInitialised) {
        // Nothing is calibrated until a rest level is known; the offset is then set so that this
        // level means no rotation.
        if (!iHints || !iHints->iGyroRestKnown) return;
        iX[1] = iInitial[1] = iX[0] * (iHints->iGyroRest * KGyroVoltsPerCount);
        iInitialised = 1;
    }
    if (iCalibrations > 0) {
        const double dt = aTime - iLastCalibration;
        if (dt > 2) {
            ClearCounters();
            iValue = Wrap360Degrees(RadToDeg(aGpsHeading));
        } else if (dt > 0) {
            // WrapPi makes a step from 359 to 1 degree a turn of +2, not -358.
            const double turn = iReferences > 0 ? WrapPi(aGpsHeading - iLastReference) / dt : 0;
            // A GPS heading turning fast at walking speed is not believed.
            if (!(aGpsSpeed <= 5 && std::fabs(turn) > DegToRad(5))) {
                // The modelled heading rate is iX[1] - iX[0] * aVolts, so adding the bracket
                // subtracts it and leaves the error in degrees per second.
                const double g = std::clamp(RadToDeg(turn) + (iX[0] * aVolts - iX[1]), -10.0, 10.0);
                iX[1] += dt * iK[1] * g;
            }
        }
    }
    ++iReferences;
    iLastReference = aGpsHeading;
    ++iCalibrations;
    iLastCalibration = aTime;
}

// ---- the queue ----------------------------------------------------------------------

void TSensorQueue::Reset() {
    iStarted = 0;
    iCount = iWrite = iRead = 0;
    iHasData = 0;
}

// Fetches the next reading newer than the shared clock. The first call after Reset only starts the
// queue and yields nothing. A result of 0 ends the caller's loop for this round.
int32_t TSensorQueue::Next(TEntry& aOut, double* aClock) {
    if (!iStarted) {
        iStarted = 1;
        return 0;
    }
    if (!iEngine) return 0;
    TEntry record{};
    bool valid = false;
    if (iOwn == 1) {
        const TSensorTriple* a = iEngine->iAccStandardBuffer ? iEngine->iAccStandardBuffer->NextAfter(*aClock) : nullptr;
        if (!a) {
            iHasData = 0;
            return 0;
        }
        record.iTime = a->iTime;
        valid = true;
        for (int32_t i = 0; i < 3; ++i) {
            const double v = a->iAxes[i].iValue;
            // Checking the size before rounding keeps the value within int32_t. After one bad axis
            // the remaining values are 0 and the whole record is dropped below.
            valid = valid && a->iAxes[i].iPresent && std::isfinite(v) && std::fabs(v) < 1e9;
            record.iValues[i] = valid ? int32_t(std::lround(v)) : 0;
        }
    } else {
        const TGyroSample* g = iEngine->iGyroStandardBuffer ? iEngine->iGyroStandardBuffer->NextAfter(*aClock) : nullptr;
        if (!g) {
            iHasData = 0;
            return 0;
        }
        record.iTime = g->iTime;
        valid = g->iAxes[0].iPresent != 0;
        for (int32_t i = 0; i < 3; ++i) record.iValues[i] = g->iAxes[i].iValue;
    }
    iHasData = 1;
    // The clock does not move here, so the same reading is found again at a later call.
    if (OlderRecordElsewhere(*iEngine, *aClock, record.iTime, iOwn)) return 0;
    *aClock = record.iTime;
    // The clock has already passed this record, so an invalid one is skipped for good.
    if (iCount < 10 && valid) {
        iEntries[iWrite] = record;
        iWrite = (iWrite + 1) % 10;
        ++iCount;
    }
    if (iCount < 1) {
        iHasData = 0;
        return 0;
    }
    aOut = iEntries[iRead];
    iRead = (iRead + 1) % 10;
    --iCount;
    return 1;
}

// ---- the two inertial preprocessors ------------------------------------------------

CInertialPreprocessor::CInertialPreprocessor(TPositioningData* aEngine, TSampleRing* aGpsRing, int32_t aOwn, PAA& aModel)
    : Preprocessor(aEngine), iGpsRing(aGpsRing), iModel(aModel) {
    // FlushPending uses the ring's write position as index into iRecords, so the ring may not have
    // more slots than that array.
    iRing = new TSampleRing(30);
    iQueue.iEngine = aEngine;
    iQueue.iOwn = aOwn;
}

void CInertialPreprocessor::SetHints(HintsProcessor* aHints) {
    iHints = aHints;
    iModel.iHints = aHints;
}

void CInertialPreprocessor::ResetInertial() {
    iRing->Clear();
    for (TInertialSum& r : iRecords) r = TInertialSum{};
    iCurrent = TSensorQueue::TEntry{};
    iPendingSum = TInertialSum{};
    iHeldCount = 0;
    iHolding = 0;
    iQueue.Reset();
}

// Average counts of the first two axes in a stored record; false, with the outputs untouched, when
// there is none.
bool CInertialPreprocessor::Mean(int32_t aK, double& aFirst, double& aSecond) const {
    const TSampleRing::TEntry* e = iRing->Back(aK);
    const auto* sum = e ? static_cast<const TInertialSum*>(e->iSample) : nullptr;
    if (!sum || sum->iCount <= 0) return false;
    aFirst = double(sum->iSum[0]) / sum->iCount;
    aSecond = double(sum->iSum[1]) / sum->iCount;
    return true;
}

void CInertialPreprocessor::Process(double* aClock, double aPulseTime) {
    // A negative pulse time restarts the queue and takes no readings; zero means that there is no
    // pulse this time.
    if (aPulseTime < 0) {
        iQueue.Reset();
        return;
    }
    double pulse = aPulseTime;
    TSensorQueue::TEntry r;
    while (iQueue.Next(r, aClock)) {
        iProgress = 1;
        if (iQueue.iOwn == 1) {
            // Axis A is the third value, axis B the second; the first is only summed.
            r = TSensorQueue::TEntry{r.iTime, {r.iValues[2], r.iValues[1], r.iValues[0]}};
        }
        // The pulse closes the interval before this reading is added: with a pulse at 10.0, the
        // reading at 9.9 belongs to the old record and 10.1 opens the next. Clearing pulse keeps
        // it from being flushed twice.
        if (pulse > 0 && pulse < r.iTime) {
            FlushPending(pulse);
            pulse = 0;
        }
        for (int32_t i = 0; i < 3; ++i) iPendingSum.iSum[i] += r.iValues[i];
        ++iPendingSum.iCount;
        iPendingSum.iTime = r.iTime;
        Feed(r);
        // Until the model has had its first calibration, readings are only summed.
        if (iModel.iCalibrations == 0 && iModel.iIntegrations == 0) continue;
        if (iHolding) {
            // The wait is limited to 0.5 s or 20 readings. Applying the held ones also ends the
            // holding, so the current reading then goes straight through and the order of time is
            // kept.
            if (iHeldCount > 0 && (r.iTime - iHeld[0].iTime > 0.5 || iHeldCount == 20)) {
                ApplyHeldSamples();
            } else {
                iHeld[iHeldCount++] = r;
                continue;
            }
        }
        iCurrent = r;
        Apply(r);
        if (iUsable) iPending = 1;
    }
    // No reading came after the pulse, so the interval is closed here.
    if (pulse != 0) FlushPending(pulse);
}

void CInertialPreprocessor::FlushPending(double aTime) {
    // Readings after the pulse wait for this pulse's calibration.
    if (iModel.iCalibrations > 0 || iModel.iIntegrations > 0) iHolding = 1;
    if (iPendingSum.iCount < 1) return;
    // Filling the slot the ring writes next means that a record is overwritten just as its ring
    // entry is replaced.
    TInertialSum& record = iRecords[iRing->iWrite];
    record = iPendingSum;
    iRing->Push(aTime, &record);
    iPendingSum = TInertialSum{};
    // The filter update waits until the readings held behind this pulse are applied.
    iPending = 0;
}

// Expects Calibrate to have run, so that the held readings are integrated with the corrected
// model.
void CInertialPreprocessor::AfterCalibration() {
    ApplyHeldSamples();
    if (iUsable) iPending = 1;
}

void CInertialPreprocessor::ApplyHeldSamples() {
    for (int32_t i = 0; i < iHeldCount; ++i) {
        iCurrent = iHeld[i];
        Apply(iHeld[i]);
    }
    iHeldCount = 0;
    iHolding = 0;
}

// The base is given a reference to iPaa before that member is constructed, so the base constructor
// may keep it but not use it. The model is set up by Reset.
AccPreprocessor::AccPreprocessor(TPositioningData* aEngine, TSampleRing* aGpsRing)
    : CInertialPreprocessor(aEngine, aGpsRing, 1, iPaa) {
    Reset();
}

void AccPreprocessor::InitModel() {
    iUsable = 0;
    iHeldCount = 0;
    // An offset of 14 * 1.65 = 23.1 makes a mid-scale reading mean no acceleration.
    iPaa.Init(14, 14 * KMidVolts, 0.01, 0.001);
    iSpeedFilter.Reset(0.2, 0);
}

void AccPreprocessor::Reset() {
    ResetInertial();
    InitModel();
    // Negative means no earlier reading, so the first one adds no distance.
    iLastDistanceTime = -1;
    iDistance = iCovered = 0;
}

void AccPreprocessor::Apply(const TSensorQueue::TEntry& aReading) {
    double a = aReading.iValues[0] * KAccVoltsPerCount, b = aReading.iValues[1] * KAccVoltsPerCount;
    // Rotation comes first, as the model expects the driving axis alone.
    if (iHints) iHints->RotateToVehicle(a, b);
    iPaa.Integrate(aReading.iTime, a);
    IntegrateDistance(aReading.iTime);
}

// Limits are written back into the model, not just applied to the result; otherwise the
// integration would go on from the rejected speed. A new road speed is used once: 50 km/h caps the
// speed at 75 km/h, or 20.8 m/s.
double AccPreprocessor::LimitSpeed(double aSpeed) {
    double s = aSpeed;
    if (iEngine && iEngine->iRoadSpeedNew) {
        const double road = iEngine->iRoadSpeed;
        iEngine->iRoadSpeedNew = 0;
        const double limit = KmhToMs(road + 25);
        if (road > 0 && s > limit) {
            iPaa.iValue = limit;
            iSpeedFilter.iValue = 0;
            s = limit;
        }
    }
    if (s < 0) {
        iPaa.iValue = 0;
        iSpeedFilter.iValue = 0;
        return 0;
    }
    return s;
}

// Changes state as well as reading it: at standstill both the integrated speed and its smoothed
// difference are zeroed.
double AccPreprocessor::CurrentSpeed() {
    if (iHints && iHints->iStationary) {
        iPaa.iValue = 0;
        iSpeedFilter.iValue = 0;
    }
    return LimitSpeed(iSpeedFilter.Apply(iPaa.iValue));
}

void AccPreprocessor::IntegrateDistance(double aTime) {
    if (!iUsable) return;
    if (iLastDistanceTime >= 0) {
        // Metres become centimetres: 10 m/s for 0.01 s adds 10 cm.
        iDistance += CurrentSpeed() * (aTime - iLastDistanceTime) * 100;
        iCovered += aTime - iLastDistanceTime;
    }
    iLastDistanceTime = aTime;
}

void AccPreprocessor::BuildSpeedMeasurement(TScalarMeasurement& aOut) {
    aOut = TScalarMeasurement{};
    if (!iUsable) return;
    aOut.iTime = iCurrent.iTime;
    aOut.iValue = std::max(0.0, CurrentSpeed());
    aOut.iVariance = 4.0;
    aOut.iValid = 1;
}

void AccPreprocessor::UpdateFilter(CFilter& aFilter) {
    TScalarMeasurement speed;
    BuildSpeedMeasurement(speed);
    TDistanceMeasurement distance;
    aFilter.ReadDistance(distance);
    if (speed.iValid) {
        // Adds to what the filter has gathered since the last output, then empties the own sums so
        // that no distance is handed over twice.
        distance.iDistance += iDistance;
        distance.iCovered += iCovered;
        iDistance = iCovered = 0;
        aFilter.SetSpeed(speed);
    }
    aFilter.SetDistance(distance);
}

int32_t AccPreprocessor::Calibrate(GpsPreprocessor* aGps) {
    // Without new GPS data iUsable stays as it was, so a calibrated sensor goes on measuring when
    // GPS is lost.
    if (!aGps || !aGps->iProgress || !iHints) return 0;
    double a = 0, b = 0, time = 0;
    const TGpsSample* gps = GpsBack(iGpsRing, 0, &time);
    // Weak GPS is accepted only until the sensor counts as calibrated; after that it could spoil a
    // good model.
    if (Mean(1, a, b) && gps && iHints->iAccRestKnown && (gps->iStrong || !iHints->iAccCalibrated)) {
        if (iUsable) {
            CurrentSpeed();
            CurrentSpeed();
        }
        // The mean goes through the same scaling and rotation as single readings in Apply, so
        // calibration and integration share one model.
        a *= KAccVoltsPerCount;
        b *= KAccVoltsPerCount;
        iHints->RotateToVehicle(a, b);
        iPaa.Calibrate(time, gps->iSpeed, a);
        iHints->CountAccCalibration();
        iSpeedFilter.Update(gps->iSpeed, iPaa.iValue);
        iHints->iAccCalibratedOnce = 1;
        if (iHints->iStationary) {
            iPaa.iValue = 0;
            iSpeedFilter.iValue = 0;
        }
    }
    iUsable = iHints->iAccCalibrated;
    return iUsable;
}

GyroPreprocessor::GyroPreprocessor(TPositioningData* aEngine, TSampleRing* aGpsRing)
    : CInertialPreprocessor(aEngine, aGpsRing, 2, iPaa) {
    Reset();
}

void GyroPreprocessor::InitModel() {
    iUsable = 0;
    iHeldCount = 0;
    // An offset of 250 * 1.5 takes 1.5 V as no rotation until CalibrateHeading puts the measured
    // rest level in its place.
    iPaa.Init(250, 250 * 1.5, 0.1, 0.01);
    iHeadingFilter.Reset(0.2, 1);
}

void GyroPreprocessor::Reset() {
    ResetInertial();
    InitModel();
}

void GyroPreprocessor::Feed(const TSensorQueue::TEntry& aReading) {
    // Process calls this before any holding, so shaking is noticed without waiting for a
    // calibration.
    if (iHints) iHints->FeedShake(aReading.iValues[0]);
}

void GyroPreprocessor::Apply(const TSensorQueue::TEntry& aReading) {
    iPaa.Integrate(aReading.iTime, aReading.iValues[0] * KGyroVoltsPerCount);
}

double GyroPreprocessor::RelativeHeading() const { return Wrap360Degrees(iHeadingFilter.Apply(iPaa.iValue)); }

void GyroPreprocessor::BuildHeadingMeasurement(TScalarMeasurement& aOut) const {
    aOut = TScalarMeasurement{};
    if (!iUsable) return;
    aOut.iTime = iCurrent.iTime;
    // Returns to the range of -pi to pi that the filter's heading bound requires.
    aOut.iValue = WrapPi(DegToRad(RelativeHeading()));
    aOut.iVariance = DegToRad(10) * DegToRad(10);
    aOut.iValid = 1;
}

void GyroPreprocessor::UpdateFilter(CFilter& aFilter) {
    TScalarMeasurement heading;
    BuildHeadingMeasurement(heading);
    if (heading.iValid) aFilter.SetHeading(heading);
}

// Clearing the smoothed difference as well keeps an old correction from shifting the new heading.
void GyroPreprocessor::ResetHeading(double aDegrees) {
    iPaa.iValue = aDegrees;
    iHeadingFilter.iValue = 0;
}

int32_t GyroPreprocessor::Calibrate(GpsPreprocessor* aGps) {
    if (!aGps || !aGps->iProgress || !iHints) return 0;
    HintsProcessor& h = *iHints;
    double rate = 0, second = 0, time = 0;
    const TGpsSample* gps = GpsBack(iGpsRing, 0, &time);
    if (Mean(1, rate, second) && gps && h.iGyroRestKnown && (gps->iStrong || !h.iGyroCalibrated)) {
        iPaa.CalibrateHeading(time, DegToRad(gps->iHeading), rate * KGyroVoltsPerCount, gps->iSpeed);
        h.CountGyroCalibration();
        h.iGyroPresent = std::min(h.iGyroPresent + 1, 7);
        if (h.iGyroPresent > 5) h.iGyroMissing = 0;
        // Once calibrated, the GPS heading is taken over only above 5 m/s. Slower rounds raise
        // iLowSpeed, and six fast ones in a row clear it; a speed of exactly 0 changes neither
        // count.
        if (gps->iSpeed > 5 || !h.iGyroCalibrated) {
            iHeadingFilter.Update(gps->iHeading, iPaa.iValue);
            h.iFast = std::min(h.iFast + 1, 7);
            if (h.iFast > 5) h.iLowSpeed = 0;
        } else if (gps->iSpeed > 0) {
            h.iLowSpeed = std::min(h.iLowSpeed + 1, 122);
            h.iFast = 0;
        }
    } else {
        h.iLowSpeed = std::min(h.iLowSpeed + 1, 122);
        h.iFast = 0;
        // Stops at 32, just above the 30 at which ReseedGyroHeading acts; iLowSpeed stops at 122
        // for its limit of 120 in the same way.
        h.iGyroMissing = std::min(h.iGyroMissing + 1, 32);
        h.iGyroPresent = 0;
    }
    iUsable = h.iGyroCalibrated;
    return iUsable;
}

// ---- hints ---------------------------------------------------------------------------

void TShakeDetector::Reset() {
    iDirection = 0;
    // A negative length means that no value has been seen yet.
    iLength = -1;
    iLast = iStart = 0;
    iDetected = 0;
}

void TShakeDetector::Feed(double aValue) {
    if (iLength < 0) {
        iLast = iStart = aValue;
        iLength = 0;
        iDirection = 0;
        return;
    }
    // Equal values do not turn the run; they lengthen it.
    const bool turns = (aValue > iLast && iDirection != 1) || (aValue < iLast && iDirection != -1);
    if (turns) {
        // Judges the run that just ended: a short but large swing is a shake. A run is measured
        // from its first value after the turn, so 0, 10, 20, 5 gives a length of 2 and a swing of
        // 10.
        if (iLength > 1 && iLength <= iLongestRun && std::fabs(iStart - iLast) > iMinimumAmplitude) iDetected = 1;
        iDirection = aValue > iLast ? 1 : -1;
        iStart = aValue;
        iLength = 1;
        iLast = aValue;
    } else {
        ++iLength;
        iLast = aValue;
    }
}

void HintsProcessor::Connect(GpsPreprocessor* aGps, AccPreprocessor* aAcc, GyroPreprocessor* aGyro) {
    iGps = aGps;
    iAcc = aAcc;
    iGyro = aGyro;
}

void HintsProcessor::Reset() {
    iStationary = iStationaryBefore = 0;
    iWindowStart = iWindowEnd = -1;
    iNotTurning = 0;
    iInitialLength = iLength = iStretchSamples = 0;
    iAccRestKnown = iGyroRestKnown = 0;
    iMountingSearch = 0;
    iAngle = 0;
    iCos = 1;
    iSin = 0;
    iAccCount = iGyroCount = iGyroTurningCount = 0;
    iShake.Reset();
    iTurning = iMoving = 0;
    iGyroCalibrated = iAccCalibrated = 0;
    iRestart = 0;
    iLowSpeed = iFast = iGyroMissing = iGyroPresent = 0;
}

// Does nothing until rest levels are known. Scaling first moves the rest level to mid-scale, so a
// rest count of 2000 is multiplied by 1.024 and becomes 1.65 V; the deviations from there are then
// turned by the mounting angle.
void HintsProcessor::RotateToVehicle(double& aA, double& aB) const {
    if (!iAccRestKnown) return;
    const double e = iScaleA * aA - KMidVolts, d = iScaleB * aB - KMidVolts;
    aA = KMidVolts + iCos * e + iSin * d;
    aB = KMidVolts + iCos * d - iSin * e;
}

void HintsProcessor::CountAccCalibration() {
    // Calibrations at standstill do not count, as they show nothing of how the sensor follows
    // motion.
    if (!iStationary) iAccCount = std::min(iAccCount + 1, 1001);
}

void HintsProcessor::CountGyroCalibration() {
    if (iStationary) return;
    iGyroCount = std::min(iGyroCount + 1, 51);
    if (iTurning) iGyroTurningCount = std::min(iGyroTurningCount + 1, 26);
}

void HintsProcessor::DetectStationary() {
    iStationaryBefore = iStationary;
    double a[4], b[4];
    for (int32_t k = 0; k < 4; ++k) {
        if (!iAcc || !iAcc->Mean(k, a[k], b[k])) {
            // With fewer than four records neither state is claimed.
            iStationary = iMoving = 0;
            return;
        }
    }
    if (const TGpsSample* gps = iGps ? GpsBack(iGps->iRing, 0) : nullptr) {
        iStationary = gps->iSpeed == 0;
        iInitialLength = 0;
    } else {
        const auto spread = [](const double* v) { return *std::max_element(v, v + 4) - *std::min_element(v, v + 4); };
        // Without GPS, four interval means that differ by less than 3 counts on both axes are
        // taken as rest.
        iStationary = spread(a) < 3 && spread(b) < 3;
        // The compared records already lie at rest, so the window starts at 3; with GPS it starts
        // at 0.
        iInitialLength = 3;
    }
    iMoving = !iStationary;
}

void HintsProcessor::CheckTurning() {
    double rate = 0, second = 0;
    if (!iAccRestKnown || !iGyro || !iGyro->Mean(0, rate, second)) {
        iNotTurning = iTurning = 0;
        return;
    }
    const double d = std::fabs(rate - iGyroRest);
    // The two ranges overlap, so between 1.5 and 2 counts both flags are set.
    iNotTurning = d < 2;
    iTurning = d > 1.5;
}

void HintsProcessor::TrackStationaryWindow() {
    if (iStationary) {
        // The limit of 25, plus the 2 slots left out below, stays within the ring's 30.
        iLength = iStationaryBefore ? std::min(iLength + 1, 25) : iInitialLength;
    } else if (Leaving() && iAcc) {
        const TSampleRing& ring = *iAcc->iRing;
        // The end is exclusive and leaves out the two newest slots, which may already contain
        // motion. With the write position at 3 and a length of 6, the window runs over slots 25 to
        // 29 and 0.
        iWindowEnd = ring.Wrap(ring.iWrite - 2);
        iWindowStart = ring.Wrap(ring.iWrite - iLength - 2);
    }
}

void HintsProcessor::EstimateOffsets() {
    if (!Leaving() || !iAcc || iWindowStart < 0) return;
    const bool known = iAccRestKnown;
    auto average = [&](const TSampleRing* aRing, double& aFirst, double& aSecond) {
        double sum[2] = {0, 0};
        int32_t n = 0;
        for (int32_t i = iWindowStart; i != iWindowEnd; i = (i + 1) % aRing->iCapacity) {
            if (const TInertialSum* s = SumAt(aRing, i)) {
                sum[0] += double(s->iSum[0]) / s->iCount;
                sum[1] += double(s->iSum[1]) / s->iCount;
                ++n;
            }
        }
        // Too few filled records leave the earlier rest level in place.
        if (n < 4) return false;
        aFirst = sum[0] / n;
        aSecond = sum[1] / n;
        return true;
    };
    if (average(iAcc->iRing, iRestA, iRestB)) {
        iRestAVolts = iRestA * KAccVoltsPerCount;
        iRestBVolts = iRestB * KAccVoltsPerCount;
        iAccRestKnown = 1;
    }
    if (iGyro && average(iGyro->iRing, iGyroRest, iGyroRestSecond)) iGyroRestKnown = 1;
    // The scales are set only with the first rest level; later stops refine the level but not the
    // scale.
    if (!known && iAccRestKnown) {
        // The first rest levels: the mounting search starts, the counting anew.
        iMountingSearch = 1;
        iScaleB = iRestB != 0 ? 2048 / iRestB : 1.0;
        iScaleA = iRestA != 0 ? 2048 / iRestA : 1.0;
        iAccCount = iGyroCount = iGyroTurningCount = 0;
        iAccCalibrated = iGyroCalibrated = 0;
    }
}

// Collects straight-line speed changes and tries each whole degree for the rotation that makes the
// sensor's deviation follow them best.
void HintsProcessor::EstimateMountingAngle() {
    if (!iAccRestKnown || !iMountingSearch || !iAcc || !iGyro || !iGps) return;
    // Each start after a longer stop may add up to 31 samples, so a single drive does not fill the
    // store of 150.
    if (iStationaryBefore && !iStationary && iLength > 3) iStretchSamples = 0;
    if (iStretchSamples > 30) return;
    for (int32_t k = 1; k <= 3; ++k) {
        double rate = 0, second = 0;
        // Three records near the gyroscope's rest level stand for driving straight; in a bend,
        // sideways force would enter the samples.
        if (!iGyro->Mean(k, rate, second) || std::fabs(rate - iGyroRest) > 2) return;
    }
    const TGpsSample* older = GpsBack(iGps->iRing, 2);
    const TGpsSample* newer = GpsBack(iGps->iRing, 1);
    if (!older || !newer) return;
    // Older minus newer is positive when braking, which matches a sensor voltage that rises as the
    // vehicle slows.
    const double dv = older->iSpeed - newer->iSpeed;
    double a = 0, b = 0;
    if (std::fabs(dv) < 0.1 || !iAcc->Mean(2, a, b)) return;
    ++iStretchSamples;
    iMounting[iMountingWrite] = {a * KAccVoltsPerCount - iRestAVolts, b * KAccVoltsPerCount - iRestBVolts, dv};
    iMountingWrite = (iMountingWrite + 1) % 150;
    iMountingCount = std::min(iMountingCount + 1, 150);
    if (iMountingCount < 30) return;
    double best = 0;
    int32_t bestAngle = 0;
    bool first = true;
    for (int32_t t = -100; t <= 100; ++t) {
        const double s = std::sin(DegToRad(t)), c = std::cos(DegToRad(t));
        double score = 0;
        // The same rotation as in RotateToVehicle, multiplied by the speed change: the better the
        // two agree in sign and size, the higher the score.
        for (int32_t i = 0; i < iMountingCount; ++i) score += (s * iMounting[i].iB + c * iMounting[i].iA) * iMounting[i].iDv;
        if (first || score > best) {
            best = score;
            bestAngle = t;
            first = false;
        }
    }
    // Too weak an agreement keeps the angle found before.
    if (best < 3) return;
    iAngle = DegToRad(bestAngle);
    iSin = std::sin(iAngle);
    iCos = std::cos(iAngle);
}

void HintsProcessor::ReseedGyroHeading() {
    const TGpsSample* gps = iGps ? GpsBack(iGps->iRing, 0) : nullptr;
    // Long slow driving or missing calibrations let the integrated heading drift, so it is
    // replaced by that of GPS.
    if (gps && iGyro && (iLowSpeed > 120 || iGyroMissing > 30)) iGyro->ResetHeading(gps->iHeading);
}

// Each step uses the one before: standstill gives the window, the window the rest levels, and
// those the mounting angle. The flags are taken after EstimateOffsets, which may have set the
// counts back to zero.
void HintsProcessor::Update() {
    DetectStationary();
    CheckTurning();
    TrackStationaryWindow();
    EstimateOffsets();
    EstimateMountingAngle();
    iAccCalibrated = iAccCount >= 50;
    iGyroCalibrated = iGyroCount >= 50;
    iRestart = iShake.iDetected;
    ReseedGyroHeading();
}
