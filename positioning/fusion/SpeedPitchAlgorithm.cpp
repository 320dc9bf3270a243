/*
 * Runs two Kalman filters, one over speed, altitude and angles, one over the pitch gyroscope's
 * offset and temperature slope. Process takes the GPS sample belonging to the newest pulse, steps
 * the state machine and only then opens a time horizon; sensor samples before it are merged by
 * time and passed to one handler per sensor. The handlers share the filter states, the control
 * inputs and iState, which decides what each may do: in state 0 they store starting values and run
 * no filter step. Publish sends results out, and the learnt gyroscope slope outlives Reset.
 */
#include "positioning/fusion/SpeedPitchAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "positioning/PositioningLog.h"
#include "positioning/SensorDrivers.h"
#include "positioning/fusion/HeadingAlgorithm.h"

namespace {

constexpr double KPi = 3.1415926535898;
constexpr int32_t KOutputCapacity = 100;

double Radians(double aDegrees) { return aDegrees * KPi / 180; }
double Degrees(double aRadians) { return aRadians * 180 / KPi; }

} // namespace

// ---- stillness ------------------------------------------------------------------------

void StillnessDetector::Clear() {
    iStill = iGpsValid = iWindowFull = 0;
    iWrites = 0;
    for (double& r : iRanges) r = 0;
    for (auto& ring : iRings)
        for (double& v : ring) v = 0;
}

void StillnessDetector::Feed(double aFirst, double aSecond, double aThird) {
    const double values[3] = {aFirst, aSecond, aThird};
    const int32_t at = iWrites % KWindow;
    for (int32_t axis = 0; axis < 3; ++axis) iRings[axis][at] = values[axis];
    ++iWrites;
    if (iWrites >= KWindow) iWindowFull = 1;
    // Until 40 samples are in, the rings still hold zeros from Clear, and a range over them would
    // say nothing about motion. iStill keeps its value meanwhile.
    if (!iWindowFull) return;
    bool quiet = true;
    for (int32_t axis = 0; axis < 3; ++axis) {
        const double* ring = iRings[axis];
        const auto [low, high] = std::minmax_element(ring, ring + KWindow);
        iRanges[axis] = *high - *low;
        quiet = quiet && iRanges[axis] < iThresholds[axis];
    }
    // With a valid fix Process sets iStill from the GPS speed, and a write here would overrule it.
    // The ranges are still kept up to date, so the detector can judge from the first sample after
    // the fix is lost.
    if (!iGpsValid) iStill = quiet ? 1 : 0;
}

// ---- the algorithm -----------------------------------------------------------------------

SpeedPitchAlgorithm::SpeedPitchAlgorithm(TPositioningData* aData) : Algorithm(aData) {
    iIntegrator.iStepLength = 1.0;
    iGyroIntegrator.iStepLength = 1.0;
    iModel.iIntegrator = &iIntegrator;
    iModel.iControl = &iControl;
    iGyroModel.iIntegrator = &iGyroIntegrator;
    iGyroModel.iControl = &iGyroControl;
    // The filters work on iMain and iGyroState in place, so the direct writes to their values and
    // variances further down change what the next prediction starts from.
    iFilter = new (std::nothrow) KalmanFilter(&iMain, &iModel);
    iGyroFilter = new (std::nothrow) KalmanFilter(&iGyroState, &iGyroModel);
    if (CPositioningLog* log = iData->iLog) {
        // The accelerometer's factory calibration replaces the defaults.
        const TDriverTable& table = log->Table();
        for (int32_t type : {int32_t(EDriverKxp94), int32_t(EDriverKxp94nonHDI)}) {
            if (type >= KDriverTypeCount) continue;
            const TDriverRow& row = table.iRows[type];
            // A usable row holds three biases followed by three scales, in x, y, z order. A
            // shorter one is passed over, and the first usable row wins.
            if (!row.iExtraValues || row.iExtraCount < 6) continue;
            for (int32_t i = 0; i < 3; ++i) {
                iBias[i] = row.iExtraValues[i];
                iScale[i] = row.iExtraValues[3 + i];
            }
            break;
        }
        // The stored values must be loaded before the Reset at the end of the constructor, because
        // InitialFilterValues copies them into the gyroscope filter.
        log->LoadPersistentDouble("P2VGTemp", &iP2VGTemp);
        log->LoadPersistentDouble("P2VGTempVar", &iP2VGTempVar);
        log->RegisterPersistentDouble("P2VGTemp", &iP2VGTemp);
        log->RegisterPersistentDouble("P2VGTempVar", &iP2VGTempVar);
    }
    // A stored variance of 0 would tell the filter that the slope is known exactly, and it could
    // hardly be corrected again.
    iP2VGTempVar = std::max(iP2VGTempVar, 1e-10);
    // A scale of 0 would divide by zero: keep the default for that axis.
    const double defaults[3] = {800, 820, 800};
    for (int32_t i = 0; i < 3; ++i)
        if (iScale[i] == 0) iScale[i] = defaults[i];
    CreateChannel(iData->iSpeedPitchOutputBuffer, KOutputCapacity);
    Reset();
}

SpeedPitchAlgorithm::~SpeedPitchAlgorithm() {
    DeleteChannel(iData->iSpeedPitchOutputBuffer);
    delete iFilter;
    delete iGyroFilter;
    // The log was given the addresses of two members, which stop being valid once this object is
    // gone.
    if (CPositioningLog* log = iData->iLog) {
        log->UnregisterPersistent("P2VGTemp");
        log->UnregisterPersistent("P2VGTempVar");
    }
}

void SpeedPitchAlgorithm::InitialFilterValues() {
    iMain.iX.SetSize(7);
    iMain.iP.SetSize(PackedCount(7));
    iMain.iTime = 0;
    iMain.SetVariance(ESpeed, SigmaToVariance(iStDevSpeed));
    iMain.SetVariance(EAltitude, SigmaToVariance(iStDevAltitude));
    // A variance this close to 0 pins a state: observations barely move it. Road pitch and mount
    // yaw stay pinned through state 1, until CalibratedStageNoise frees them.
    iMain.SetVariance(ERoadPitch, 1e-30);
    iMain.SetVariance(EMountPitch, SigmaToVariance(iStDevPitch1));
    iMain.SetVariance(EMountYaw, 1e-30);
    iMain.SetVariance(EMountRoll, SigmaToVariance(iStDevRoll1));
    iMain.SetVariance(EAcceleration, 9);
    iGyroState.iX.SetSize(2);
    iGyroState.iP.SetSize(3);
    iGyroState.iTime = 0;
    // The slope starts from the persisted or last learnt value, not from 0, so a Reset does not
    // throw the learning away.
    iGyroState.iX[1] = iP2VGTemp;
    iGyroState.SetVariance(0, SigmaToVariance(0.1));
    iGyroState.SetVariance(1, iP2VGTempVar);
    Vector& q = iModel.iProcessNoise;
    q.SetSize(7);
    q[ESpeed] = SigmaToVariance(iProcessStDevSpeed);
    q[EAltitude] = SigmaToVariance(iProcessStDevAltitude);
    q[ERoadPitch] = 1e-30;
    q[EMountPitch] = SigmaToVariance(iProcessStDevMPitch);
    q[EMountYaw] = SigmaToVariance(iProcessStDevMYaw);
    q[EMountRoll] = SigmaToVariance(iProcessStDevMRoll);
    q[EAcceleration] = SigmaToVariance(iNoise3);
    iGpsSpeedObs.iVariance = SigmaToVariance(iObsStDevSpeed);
    iZeroSpeedObs.iVariance = SigmaToVariance(1.0);
    iAltitudeObs.iVariance = SigmaToVariance(iObsStDevAltitude);
    iGyroObs.iVariance = SigmaToVariance(0.02);
}

// Runs once on the step from state 1 to state 2. It opens the variance of the mount yaw and gives
// the road pitch real process noise, so that from here on both can follow the observations. The
// mount pitch, loosely known at first, gets a narrower spread, and the roll a wider one.
void SpeedPitchAlgorithm::CalibratedStageNoise() {
    iMain.SetVariance(EMountPitch, SigmaToVariance(iStDevMPitch));
    iMain.SetVariance(EMountYaw, SigmaToVariance(iStDevMYaw));
    iMain.SetVariance(EMountRoll, SigmaToVariance(iStDevMRoll));
    iModel.iProcessNoise[ERoadPitch] = SigmaToVariance(iProcessStDevPitch);
}

void SpeedPitchAlgorithm::Reset() {
    iStillness.Clear();
    iControl.Reset();
    InitialFilterValues();
    iData->iDiagnostics.iDeadReckoning = {};
    iData->iDiagnostics.iMisalignment = {};
    iData->iDiagnostics.iDeviations = {};
    iEstimator.SetUp(iAltitudeTuning);
    iLatency = 1.0;
    iState = iCounter = 0;
    iHavePitchGyro = iHaveGpsSpeed = iHaveAltitude = iHaveAccelerometer = 0;
    iLastGpsSpeed = iSpeedMagnitude = iSpeedChange = 0;
    iGpsValid = 0;
    iLastGpsHeading = iHeadingChange = 0;
    iGyroYawRate = iYawRateAvailable = 0;
    iTemperature = iInitialTemperature = 0;
    iGoodEpochs = iOutageLength = iGpsBack = iSpeedRejectCountdown = iCalibratedEpochs = 0;
    iLastPressureAltitude = 0;
    iAccelCursor = iPressureCursor = iGyroCursor = 0;
    iAccelHorizon = iPressureHorizon = iGyroHorizon = 0;
    iGpsCursor = 0;
    iSpeedInnovation = iMovedAccumulator = 0;
    iSettled = 0;
    iAltitudeError = iAltitudeCorrection = 0;
    iGyroControl.iTemperatureDifference = 0;
    ResetChannel(iData->iSpeedPitchOutputBuffer);
    iFilteredPitch = 0;
    iPitchGain = 0.1;
    iGpsGood = 1;
    iData->iSpeedPitchStatus = TSpeedPitchStatus();
    // These two values map the spread of the mount yaw to progress on a log scale: 5 degrees is 0,
    // 0.1 degrees is 1. A spread of 0.707 degrees gives ln(0.707/5) / ln(0.1/5) = 0.5, so Publish
    // reports 50.
    iLogScale[0] = std::log(Radians(5));
    iLogScale[1] = std::log(Radians(0.1)) - iLogScale[0];
}

// The GPS fallback is a heading change per epoch, which equals a rate per second only with epochs
// one second apart.
double SpeedPitchAlgorithm::TurnRate() const { return iYawRateAvailable != 0 ? iGyroYawRate : iHeadingChange; }

int32_t SpeedPitchAlgorithm::Process() {
    if (!iData->iDocked) return 0;
    TPulseSample pulse;
    if (!iData->iPpsStandardBuffer || !iData->iPpsStandardBuffer->Latest(pulse)) return 0;
    const double newest = pulse.iTime;

    CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    // The sample must be later than both the newest pulse and the last one used, so repeated calls
    // within one epoch do not take the same fix twice.
    if (const TGpsChannelSample* found = gps ? gps->NextAfter(std::max(newest, iGpsCursor)) : nullptr) {
        const TGpsChannelSample sample = *found;
        const bool valid = sample.iPositionValid != 0;
        const bool good = sample.iReceiverStatus2 != 0 && sample.iReceiverStatus1 <= 10;
        iGpsValid = valid ? 1 : 0;
        if (valid && good) {
            // The old heading stays untouched while GPS is not good, so the first change after a
            // gap spans the whole gap, and after Reset it is taken against 0. That is why the
            // users of this value wait until iGoodEpochs is above 2.
            iHeadingChange = WrapAngle(iLastGpsHeading - sample.iHeading);
            iLastGpsHeading = sample.iHeading;
            iGoodEpochs = std::min(iGoodEpochs + 1, 10);
            GpsSpeed(newest, sample.iSpeed);
        } else {
            iGoodEpochs = 0;
            GpsNotGood(newest, sample.iSpeed);
        }
        iGpsGood = good ? 1 : 0;
        iStillness.iGpsValid = valid ? 1 : 0;
        if (valid) iStillness.iStill = sample.iSpeed == 0 ? 1 : 0;
        // Sensor times are shifted by iLatency before they reach the filter. With a pulse at 500
        // and a latency of 1, the samples between 499 and 500 are used, and one from 499.3 enters
        // at 500.3, after the GPS speed entered at 500. Moving the cursors up to this floor drops
        // older backlog, which would lie in the filter's past.
        const double floor = newest - iLatency;
        iAccelCursor = std::max(iAccelCursor, floor);
        iPressureCursor = std::max(iPressureCursor, floor);
        iGyroCursor = std::max(iGyroCursor, floor);
        // The accumulator leaks 3 per epoch, so short or small disagreements die away. A steady
        // innovation of 5 m/s on a fast straight road nets 2 per epoch and passes the threshold of
        // 20 in the eleventh epoch. The result counts only with iUseMovedDetector set.
        iMovedAccumulator = std::max(0.0, iMovedAccumulator - 3);
        const double pitchDegrees = Degrees(iFilteredPitch);
        const double speed = iMain.iX[ESpeed];
        // The explicit finite test is needed because a NaN speed fails both range comparisons. The
        // reset is only requested here, so the rest of this epoch still runs on the present state.
        if (pitchDegrees > 50 || pitchDegrees < -50 || speed > 100 || speed < -100 || !std::isfinite(speed) ||
            !CovarianceLooksValid(iMain.iP) || (iUseMovedDetector && iMovedAccumulator > iSpeedThreshold)) {
            iData->iResetRequest = 1;
            iData->iResetArgument = 1;
        }
        if (iSpeedRejectCountdown > 0) --iSpeedRejectCountdown;
        // This must follow GpsSpeed, which supplies iLastGpsSpeed and the state 0 flag, and
        // precede the sensor loop, so that the coming second of samples is handled in the new
        // state.
        StateMachineStep(valid, good);
        iGpsCursor = sample.iTime;
        // The horizon moves only with a GPS sample, so sensor data waits until the speed of its
        // epoch has been handled, even when that epoch brought no valid fix.
        iAccelHorizon = iPressureHorizon = iGyroHorizon = newest + 1 - iLatency;
    }

    // The sensors in time order; at equal times pressure, accelerometer, gyroscope.
    CSensorBuffer<TSensorTriple>* accelBuffer = iData->iAccStandardBuffer;
    CSensorBuffer<TSensorTriple>* pressureBuffer = iData->iAltimeterBuffer;
    CSensorBuffer<TSensorTriple>* gyroBuffer = iData->iXYGyroBuffer;
    if (!accelBuffer || !pressureBuffer || !gyroBuffer) return 0;
    for (;;) {
        const TSensorTriple* a = accelBuffer->NextAfter(iAccelCursor);
        const TSensorTriple* p = pressureBuffer->NextAfter(iPressureCursor);
        const TSensorTriple* g = gyroBuffer->NextAfter(iGyroCursor);
        // A sensor with nothing waiting could still deliver a sample older than those of the other
        // two, and the filter would then have to go back in time. The merge therefore stops until
        // all three have one.
        if (!a || !p || !g) return 0;
        if (p->iTime <= a->iTime && p->iTime <= g->iTime && p->iTime < iPressureHorizon) {
            const TSensorTriple s = *p;
            iPressureCursor = s.iTime;
            PressureSample(s.iTime + iLatency, s.iAxes[0].iValue, s.iAxes[2].iValue);
        } else if (a->iTime <= p->iTime && a->iTime <= g->iTime && a->iTime < iAccelHorizon) {
            const TSensorTriple s = *a;
            iAccelCursor = s.iTime;
            AccelerometerSample(s.iTime + iLatency, s.iAxes[0].iValue, s.iAxes[1].iValue, s.iAxes[2].iValue);
        } else if (g->iTime <= a->iTime && g->iTime <= p->iTime && g->iTime < iGyroHorizon) {
            const TSensorTriple s = *g;
            iGyroCursor = s.iTime;
            GyroSample(s.iTime + iLatency, s.iAxes[0].iValue, s.iAxes[1].iValue);
        } else {
            // The earliest waiting sample lies at or past the horizon and stays in its buffer for
            // the next epoch.
            return 0;
        }
    }
}

void SpeedPitchAlgorithm::GpsSpeed(double aTime, double aSpeed) {
    iSpeedChange = aSpeed - iLastGpsSpeed;
    iLastGpsSpeed = aSpeed;
    iSpeedMagnitude = std::fabs(aSpeed);
    if (iState == 0) {
        iHaveGpsSpeed = 1;
        iMain.iTime = aTime;
        iMain.iX[ESpeed] = aSpeed;
        return;
    }
    // Outside state 3 the innovation stays 0, so in states 1 and 2 the gate below lets every GPS
    // speed in. States 4 and 5 skip the block entirely.
    iSpeedInnovation = 0;
    if (iState == 3) {
        iFilter->PredictTo(aTime);
        iSpeedInnovation = std::fabs(iMain.iX[ESpeed] - aSpeed);
    }
    if (iState >= 1 && iState <= 3) {
        const double rate = TurnRate();
        const bool turning = std::fabs(rate) >= 0.1 || (iYawRateAvailable == 0 && iGoodEpochs <= 2);
        // Slow driving and turns get an allowance of 2 m/s before a disagreement counts as
        // evidence of a moved device.
        double e = iSpeedInnovation;
        if (iSpeedMagnitude <= 5 || turning) e -= 2;
        if (iData->iSpeedPitchStatus.iCalibrated && iSettled) iMovedAccumulator += std::max(e, 0.0);
        // On the first good fix after the return to state 3, a long outage (over 30 epochs) calls
        // for a speed spread of at least 5 m/s, so that GPS outweighs the dead-reckoned speed. A
        // variance that is already larger is left alone.
        if (iGpsBack) {
            iGpsBack = 0;
            if (iOutageLength > 30 && iMain.GetDiagonal(ESpeed) < 25) iMain.SetDiagonal(ESpeed, 25);
        }
        // An innovation of 5 m/s or more starts a countdown at 20, which Process lowers once per
        // epoch. The first ten epochs still reject such speeds; from a countdown of 10 down to 1
        // they are accepted, so a filter that has drifted away gets pulled back instead of
        // refusing GPS for good.
        if (iSpeedInnovation < 5 || (iSpeedRejectCountdown > 0 && iSpeedRejectCountdown <= 10)) {
            iGpsSpeedObs.iTime = aTime;
            iGpsSpeedObs.iValue = aSpeed;
            iFilter->UpdateAt(iGpsSpeedObs);
            Publish();
        }
        if (iSpeedInnovation >= 5 && iSpeedRejectCountdown < 1) iSpeedRejectCountdown = 20;
    }
    // These members feed both the persistent store and the next Reset, so they take over the
    // filter's estimate only after more than 200 calibrated epochs with a fix.
    if (iCalibratedEpochs > 200) {
        iP2VGTemp = iGyroState.iX[1];
        iP2VGTempVar = iGyroState.GetDiagonal(1);
    }
}

void SpeedPitchAlgorithm::GpsNotGood(double aTime, double /*aSpeed*/) {
    // Without GPS, standstill is the one speed reference left, and a zero speed observation stops
    // the integrated accelerometer error from growing. In the epoch that loses the fix iState is
    // still 3, so this begins one epoch later.
    if (iState == 4 && iStillness.iStill) {
        iZeroSpeedObs.iTime = aTime;
        iZeroSpeedObs.iValue = 0;
        iFilter->UpdateAt(iZeroSpeedObs);
    }
    iSpeedChange = 0;
}

void SpeedPitchAlgorithm::AccelerometerSample(double aTime, double aX, double aY, double aZ) {
    iStillness.Feed(aY, aZ, aX);
    if (iState == 0) {
        iHaveAccelerometer = 1;
        iMain.iTime = aTime;
        return;
    }
    double* u = iControl.iValues;
    iFilter->PredictTo(aTime);
    // The order and signs here are the axes AccelGeometry::Evaluate expects: y, x, z, with y and z
    // negated. With the default calibration a y reading of 2868 is (2868 - 2048) / 820 = 1 g and
    // gives -KGravity.
    u[0] = (aY - iBias[1]) * (-KGravity / iScale[1]);
    u[1] = (aX - iBias[0]) * (KGravity / iScale[0]);
    u[2] = (aZ - iBias[2]) * (-KGravity / iScale[2]);
    const double rate = TurnRate();
    // A turn rate taken from GPS headings needs settled fixes and some speed, as the heading means
    // little when nearly standing. During an outage iGoodEpochs is 0, so only the gyroscope rate
    // qualifies.
    const bool available = iYawRateAvailable != 0 || (iGoodEpochs > 2 && iSpeedMagnitude > 5);
    if (iState != 1 && available && std::fabs(rate) < 0.2) {
        iGravity.iTime = aTime;
        // Vibration and road shocks grow with speed, and so does the variance: 1 at standstill, 3
        // at 20 m/s. In an outage the GPS speed is stale, and a fixed 3 is used.
        iGravity.iVariance = iState == 4 ? iNoise1 + 2 : 0.1 * iSpeedMagnitude + iNoise1;
        iFilter->UpdateAt(iGravity);
    }
    // State 4 is left out because the lateral acceleration is predicted from iLastGpsSpeed, which
    // is out of date there.
    if (iState != 1 && iState != 4 && available && std::fabs(rate) < 0.2) {
        const double k = iYawRateAvailable != 0 ? 0 : 2 / (iSpeedMagnitude + 1);
        // The spread grows with the turn rate, and a rate from GPS headings adds a term that
        // shrinks with speed. At 9 m/s and a rate of 0.1 without the gyroscope it is 0.2 + 1 + 0.2
        // = 1.4, a variance of 1.96.
        const double sigma = 2 * rate + iNoise4 + k;
        iLateral.iTime = aTime;
        iLateral.iValue = -rate;
        iLateral.iSpeed = iLastGpsSpeed;
        iLateral.iVariance = sigma * sigma;
        iFilter->UpdateAt(iLateral);
    }
    // Unlike the two updates above, this one also runs in turns and in state 1. With its small
    // variance and the large process noise of the acceleration state, that state follows the
    // accelerometer closely.
    iLongitudinal.iTime = aTime;
    iLongitudinal.iVariance = iNoise2;
    iFilter->UpdateAt(iLongitudinal);
    u[5] = iStillness.iStill ? 1.0 : 0;
    iData->iSpeedPitchStatus.iStill = iStillness.iStill;
    Publish();
}

void SpeedPitchAlgorithm::PressureSample(double aTime, double aAltitude, double aTemperature) {
    iTemperature = aTemperature;
    if (iState == 0) {
        iMain.iTime = aTime;
        iHaveAltitude = 1;
        iMain.iX[EAltitude] = aAltitude;
        iInitialTemperature = aTemperature;
        iGyroControl.iTemperatureDifference = 0;
        iLastPressureAltitude = aAltitude;
        return;
    }
    iEstimator.AddSample(aTime, aAltitude, iMain.iX[ESpeed]);
    const double d = iEstimator.Estimate();
    iAltitudeError = d;
    // Doubtful altitudes weigh less: an estimated error of 1.5 m gives a spread of 1.5 * 2 + 2 = 5
    // m.
    iAltitudeObs.iVariance = SigmaToVariance(d * iAltitudeNoiseScale + iObsStDevAltitude);
    iAltitudeCorrection += d * iEstimator.LastInterval();
    // A step larger than half the distance driven plus 5 m cannot come from a road, for example 12
    // m within one second at 10 m/s, where the limit is 10 m. The altitude spread is then opened
    // to 10 m, so the filter takes on the new level instead of reading the step as road pitch.
    if (iGpsValid && std::fabs(iEstimator.LastInterval() * iLastGpsSpeed * 0.5) + 5 <
                         std::fabs(iLastPressureAltitude - aAltitude) &&
        iMain.GetDiagonal(EAltitude) < 100)
        iMain.SetDiagonal(EAltitude, 100);
    iLastPressureAltitude = aAltitude;
    if (d > 0.5 && iGpsValid && iSpeedMagnitude < 1 && iMain.GetDiagonal(EAltitude) < 100)
        iMain.SetDiagonal(EAltitude, 100);
    iAltitudeObs.iTime = aTime;
    iAltitudeObs.iValue = aAltitude;
    iFilter->UpdateAt(iAltitudeObs);
    iGyroFilter->PredictTo(aTime);
    iGyroControl.iTemperatureDifference = aTemperature - iInitialTemperature;
    Publish();
}

void SpeedPitchAlgorithm::GyroSample(double aTime, double aYawCounts, double aPitchCounts) {
    const double p = aPitchCounts * 3 / 1024;
    if (iState == 0) {
        iGyroState.iTime = aTime;
        iHavePitchGyro = 1;
        // The first reading seeds the offset. The filter then separates the offset from the
        // temperature slope as the temperature moves away from its starting value.
        iGyroState.iX[0] = p;
        return;
    }
    iGyroObs.iTime = aTime;
    iGyroObs.iValue = p;
    iGyroFilter->UpdateAt(iGyroObs);
    double* u = iControl.iValues;
    u[7] = 0;
    // The gyroscope may drive the road pitch only once its temperature slope is well known;
    // otherwise warming up would look like a steady climb.
    if (iCalibratedEpochs > 200 && iP2VGTempVar < iGyroEnableLevel) {
        const double e = p - iGyroState.iX[0] - iGyroState.iX[1] * iGyroControl.iTemperatureDifference;
        if (std::fabs(e) > iPitchResidualThreshold) {
            // Predicting up to this sample first keeps the new rate from being applied to the time
            // before it.
            iFilter->PredictTo(aTime);
            u[7] = e;
        }
    }
    const THeadingCalibration& c = iData->iHeadingCalibration;
    if (c.iValid) {
        iYawRateAvailable = 1.0;
        // A factor of 0 would divide by zero, so it counts as 1.
        const double axis = c.iAxisFactor != 0 ? c.iAxisFactor : 1.0;
        iGyroYawRate = (aYawCounts * c.iCountsToVolts - c.iZeroRate -
                        (iTemperature - c.iReferenceTemperature) * c.iTemperatureCoefficient) *
                       c.iScale / axis;
    }
}

void SpeedPitchAlgorithm::Publish() {
    double progress = 0;
    // In state 1 the mount yaw is still pinned with a variance near 0, which would read as full
    // progress.
    if (iState >= 2) {
        const double sigma = std::sqrt(std::max(iMain.GetDiagonal(EMountYaw), 1e-300));
        progress = std::clamp((std::log(sigma) - iLogScale[0]) / iLogScale[1], 0.0, 1.0);
    }
    iData->iSpeedPitchStatus.iProgress = 100 * progress;
    const double x2 = iMain.iX[ERoadPitch];
    if (iPreviousPublish == -666) {
        iPreviousPublish = iMain.iTime;
        iFilteredPitch = x2;
    }
    // A first-order low-pass: with a gain of 0.1 and 0.1 s between calls, the value moves 1% of
    // the way to the new pitch. The unfiltered pitch goes to the output channel; this one serves
    // the diagnostics and the plausibility check in Process.
    iFilteredPitch += (iMain.iTime - iPreviousPublish) * (x2 - iFilteredPitch) * iPitchGain;
    iPreviousPublish = iMain.iTime;
    const double axisFactor = std::cos(iMain.iX[EMountPitch]) * std::cos(iMain.iX[EMountRoll]);
    if (iData->iSpeedPitchOutputBuffer)
        iData->iSpeedPitchOutputBuffer->Push(TSpeedPitchOutput{iMain.iTime, iMain.iX[ESpeed], x2, axisFactor});

    auto& dr = iData->iDiagnostics.iDeadReckoning;
    dr.iPitchDegrees = Degrees(iFilteredPitch);
    dr.iPitchPercent = std::fabs(std::sin(iFilteredPitch)) * 100;
    dr.iSpeed = iMain.iX[ESpeed];
    dr.iAltitude = iMain.iX[EAltitude];
    dr.iQuality = 100 * progress;
    dr.iAltitudeNoise = iAltitudeError;
    dr.iTotalAltitudeNoise = iAltitudeCorrection;
    auto& mount = iData->iDiagnostics.iMisalignment;
    mount.iPitch = Degrees(iMain.iX[EMountPitch]);
    mount.iYaw = Degrees(iMain.iX[EMountYaw]);
    mount.iRoll = Degrees(iMain.iX[EMountRoll]);
    auto& spread = iData->iDiagnostics.iDeviations;
    spread.iPitch = Degrees(std::sqrt(std::max(0.0, iMain.GetDiagonal(EMountPitch))));
    spread.iYaw = Degrees(std::sqrt(std::max(0.0, iMain.GetDiagonal(EMountYaw))));
    spread.iRoll = Degrees(std::sqrt(std::max(0.0, iMain.GetDiagonal(EMountRoll))));
}

// State 0 waits for a first sample from each source, 1 and 2 collect moving epochs, 3 is
// calibrated, 4 is an outage and 5 is the return of GPS. In states 1 and 2 a stop pauses the count
// without clearing it, so 5 and then 91 moving epochs are needed, not necessarily in a row.
void SpeedPitchAlgorithm::StateMachineStep(bool aValid, bool aGood) {
    iSettled = 0;
    const bool moving = aValid && aGood && iLastGpsSpeed >= 5;
    switch (iState) {
    case 0:
        if (aValid && aGood && iHavePitchGyro && iHaveGpsSpeed && iHaveAltitude && iHaveAccelerometer) {
            iState = 1;
            iCounter = 0;
        }
        break;
    case 1:
        if (moving && ++iCounter >= 5) {
            CalibratedStageNoise();
            iState = 2;
            iCounter = 0;
        }
        break;
    case 2:
        if (moving && ++iCounter > 90) {
            iState = 3;
            iCounter = 0;
        }
        break;
    case 3:
        ++iCounter;
        // Only a lost position ends state 3. A valid fix of poor quality stays here, though its
        // speed is not fused.
        if (aValid) {
            iCalibratedEpochs = std::min(iCalibratedEpochs + 1, 10000);
        } else {
            iAltitudeCorrection = 0;
            iState = 4;
            iCounter = 0;
            iOutageLength = 0;
            // The mounting stays as learned while GPS is away.
            iModel.iProcessNoise[EMountPitch] = iModel.iProcessNoise[EMountYaw] = iModel.iProcessNoise[EMountRoll] =
                1e-30;
        }
        iSettled = iCounter > 30 ? 1 : 0;
        break;
    case 4:
        ++iCounter;
        ++iOutageLength;
        if (aValid) {
            iState = 5;
            iGpsBack = 1;
            iCounter = 0;
        }
        break;
    case 5:
        // Five good epochs end the return phase; a valid but poor one neither counts nor clears
        // the count. Losing the fix goes back to state 4 with iOutageLength still running, so a
        // brief return does not make a long outage look short.
        if (aGood) ++iCounter;
        ++iOutageLength;
        if (!aValid) {
            iState = 4;
            iCounter = 0;
        } else if (iCounter > 4) {
            iState = 3;
            iCounter = 0;
            iModel.iProcessNoise[EMountPitch] = SigmaToVariance(iProcessStDevMPitch);
            iModel.iProcessNoise[EMountYaw] = SigmaToVariance(iProcessStDevMYaw);
            iModel.iProcessNoise[EMountRoll] = SigmaToVariance(iProcessStDevMRoll);
            // No GPS speed was fused in states 4 and 5. Starting from the current one keeps the
            // next innovation small enough for the 5 m/s gate in GpsSpeed, and the wide variance
            // lets the following fixes settle it.
            iMain.iX[ESpeed] = iLastGpsSpeed;
            if (iMain.GetDiagonal(ESpeed) < 100) iMain.SetDiagonal(ESpeed, 100);
        }
        break;
    default: break;
    }
    iData->iSpeedPitchStatus.iCalibrated = iState > 2 ? 1 : 0;
}
