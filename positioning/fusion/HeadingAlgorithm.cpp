/*
 * Estimates the heading by integrating a gyroscope voltage between GPS epochs and correcting it
 * with GPS headings, and runs a second, dead-reckoned state while GPS is missing. Process is
 * driven by the pulse: it merges gyroscope, axis factor and temperature samples up to a horizon,
 * applies the epoch of that pulse, steps the state machine and moves the horizon on. All models
 * read their inputs from the one iControl record, so a prediction has to come before a changed
 * input is written. iState decides whether PublishHeading takes the filter's heading or the
 * dead-reckoned one.
 */
#include "positioning/fusion/HeadingAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "positioning/Geodesy.h"
#include "positioning/PositioningLog.h"

namespace {

constexpr double KPi = 3.1415926535898;
// Fills the input slots until Reset writes 0, 3, 4, 5 and 6; slots 1 and 2 keep it.
constexpr double KUnsetInput = -34567.0;
constexpr int32_t KControlValues = 7;
constexpr int32_t KOutputCapacity = 10;

enum : int32_t { EGyroVoltage = 0, EAxisFactor = 3, ETemperatureDifference = 4, EBiasGain = 5, EBiasRateLimit = 6 };

double Radians(double aDegrees) { return aDegrees * KPi / 180; }

} // namespace

double WrapAngle(double aRadians) { return std::isfinite(aRadians) ? WrapPi(aRadians) : 0; }

// ---- models and observation ---------------------------------------------------------

HeadingControlInput::HeadingControlInput() : iValues(new double[KControlValues]) {
    std::fill(iValues, iValues + KControlValues, KUnsetInput);
}

HeadingControlInput::~HeadingControlInput() { delete[] iValues; }

// Takes the zero rate and its temperature shift off the voltage, then scales to rad/s. With 1.6 V,
// a zero rate of 1.5 V, no temperature difference, scale 1.658 and axis factor 1 the result is
// 0.1658 rad/s. The axis factor must not be zero.
double HeadingModel::Rate(const HeadingControlInput& aInput, const State& aState) {
    const double* u = aInput.iValues;
    return (u[EGyroVoltage] - aState.iX[1] - aState.iX[3] * u[ETemperatureDifference]) * aState.iX[2] /
           u[EAxisFactor];
}

void HeadingModel::Derivative(Vector& aOut, double /*aTime*/, const State& aState) {
    aOut.SetSize(aState.iDimension);
    aOut[0] = Rate(*static_cast<HeadingControlInput*>(iControl), aState);
}

void HeadingModel::FixUpState(State& aState) { aState.iX[0] = WrapAngle(aState.iX[0]); }

// aF holds the derivatives of the heading after aDt with respect to each state, aG the integral of
// aF over the step, hence aDt on its diagonal and half of aDt squared beside it. The first row is
// how GPS headings come to correct the other three states: with scale 1.658 and axis factor 1, a
// zero rate 0.01 V too high costs 0.0166 rad of heading per second. A change to Rate has to be
// repeated here.
void HeadingModel::BuildTransition(double aDt, const State& aState, Matrix& aF, Matrix& aG) {
    const double* u = static_cast<HeadingControlInput*>(iControl)->iValues;
    const double x1 = aState.iX[1], x2 = aState.iX[2], x3 = aState.iX[3];
    const double u0 = u[EGyroVoltage], u3 = u[EAxisFactor], u4 = u[ETemperatureDifference];
    const double volts = u0 - x1 - x3 * u4;
    aF.Resize(4, 4);
    aG.Resize(4, 4);
    for (int32_t i = 0; i < 4; ++i) {
        aF(i, i) = 1;
        aG(i, i) = aDt;
    }
    aF(0, 1) = -x2 * aDt / u3;
    aF(0, 2) = volts * aDt / u3;
    aF(0, 3) = -x2 * aDt * u4 / u3;
    const double half = 0.5 * aDt * aDt;
    aG(0, 1) = -half * x2 / u3;
    aG(0, 2) = half * volts / u3;
    aG(0, 3) = -half * x2 * u4 / u3;
}

// A positive rate raises the zero rate, which lowers the rate in turn. The clamp keeps real turns
// from spoiling it: at 30 degrees per second the zero rate creeps no faster than at the limit of
// 0.5, about 8.7e-8 V per second with the gain of 0.00001.
void DrHeadingModel::Derivative(Vector& aOut, double /*aTime*/, const State& aState) {
    const HeadingControlInput& input = *static_cast<HeadingControlInput*>(iControl);
    const double rate = HeadingModel::Rate(input, aState);
    const double limit = input.iValues[EBiasRateLimit];
    aOut.SetSize(aState.iDimension);
    aOut[0] = rate;
    aOut[1] = input.iValues[EBiasGain] * std::clamp(rate, -limit, limit);
}

void HeadingObs::Innovation(const State& aState, Vector& aInnovation, Vector& aCovariance) {
    aInnovation.SetSize(1);
    aInnovation[0] = WrapAngle(iValue - aState.iX[0]);
    aCovariance.SetSize(1);
    aCovariance[0] = aState.GetDiagonal(0) + iVariance;
}

void HeadingObs::ObservationMatrix(Matrix& aOut, const State& /*aState*/) {
    aOut.Resize(1, 4);
    aOut(0, 0) = 1;
}

// ---- motion detector ----------------------------------------------------------------

void MotionDetector::Init(double aLeak, double aThreshold) {
    iLeak = aLeak;
    iThreshold = aThreshold;
    Clear();
}

// Also restarts the warm-up of Feed, but keeps the leak and the threshold.
void MotionDetector::Clear() {
    iFlag = iCount = 0;
    iLast = iAccumulator = 0;
}

// The first four values only set iLast, so start-up jumps do not count. After that each change
// adds what exceeds the leak: with leak 250 and threshold 800, two changes of 700 give 450 and
// then 900, which raises the flag, while changes of up to 250 never add anything. The flag stays
// up until Clear.
void MotionDetector::Feed(double aValue) {
    if (iCount > 3) {
        iAccumulator = std::max(0.0, iAccumulator + std::fabs(aValue - iLast) - iLeak);
        if (iAccumulator > iThreshold) iFlag = 1;
    } else {
        ++iCount;
    }
    iLast = aValue;
}

// ---- the algorithm --------------------------------------------------------------------

HeadingAlgorithm::HeadingAlgorithm(TPositioningData* aData) : Algorithm(aData), iP2Scale(Radians(95)) {
    iIntegrator.iStepLength = 1.0;
    iModel.iIntegrator = &iIntegrator;
    iModel.iControl = &iControl;
    iDrModel.iIntegrator = &iIntegrator;
    iDrModel.iControl = &iControl;
    iFilter = new (std::nothrow) KalmanFilter(&iFilterState, &iModel);
    // Works on the dead-reckoned state but with the full heading model, because iDrModel builds no
    // transition. It serves only to grow that state's covariance.
    iSecondFilter = new (std::nothrow) KalmanFilter(&iDrState, &iModel);
    // The tuning keys are asked for with the store's do-not-read flag: the
    // defaults above are the values in force. The learned calibration
    // comes back from the store and is listed in every new log's header.
    if (CPositioningLog* log = iData->iLog) {
        // Loading has to come before Reset, which copies iP2Scale and iP2Temp into the filter
        // state. The log is given the addresses of members, so the destructor withdraws all four
        // names.
        log->LoadPersistentDouble("P2Temp", &iP2Temp);
        log->LoadPersistentDouble("P2TempVar", &iP2TempVar);
        log->LoadPersistentDouble("P2Scale", &iP2Scale);
        log->LoadPersistentDouble("P2ScaleVar", &iP2ScaleVar);
        log->RegisterPersistentDouble("P2Temp", &iP2Temp);
        log->RegisterPersistentDouble("P2TempVar", &iP2TempVar);
        log->RegisterPersistentDouble("P2Scale", &iP2Scale);
        log->RegisterPersistentDouble("P2ScaleVar", &iP2ScaleVar);
    }
    // The floors keep a stored variance of zero from freezing the scale and the temperature
    // coefficient, since these variances reopen their learning in state 2.
    iP2TempVar = std::max(iP2TempVar, 1e-10);
    iP2ScaleVar = std::max(iP2ScaleVar, 1e-6);
    Reset();
    CreateChannel(iData->iHeadingOutputBuffer, KOutputCapacity);
}

HeadingAlgorithm::~HeadingAlgorithm() {
    DeleteChannel(iData->iHeadingOutputBuffer);
    delete iFilter;
    delete iSecondFilter;
    if (CPositioningLog* log = iData->iLog) {
        for (const char* name : {"P2Temp", "P2TempVar", "P2Scale", "P2ScaleVar"}) log->UnregisterPersistent(name);
    }
}

// Leaves the iP2 values alone, so a reset starts from the calibration learned last. iDrState is
// not touched either; it is filled from the filter when an outage begins.
void HeadingAlgorithm::Reset() {
    iGpsCursor = 0;
    iFilterState.iX.SetSize(4);
    // Half of the 3 V that 4096 counts span: 2048 counts convert to 1.5 V.
    iFilterState.iX[1] = 1.5;
    iFilterState.iX[2] = iP2Scale;
    iFilterState.iX[3] = iP2Temp;
    iFilterState.iTime = 0;
    double* u = iControl.iValues;
    u[EGyroVoltage] = 1.5;
    u[EAxisFactor] = 1.0;
    u[ETemperatureDifference] = 25.0;
    iFilterState.SetVariance(0, 1);
    iFilterState.SetVariance(1, 0.25);
    // Variances this small hold the scale and the temperature coefficient practically fixed until
    // the first epoch in state 2 raises them.
    iFilterState.SetVariance(2, 1e-20);
    iFilterState.SetVariance(3, 1e-20);
    iModel.iProcessNoise.SetSize(4);
    iModel.iProcessNoise[0] = 0.01;
    iModel.iProcessNoise[1] = 1e-6;
    iModel.iProcessNoise[2] = 1e-20;
    iModel.iProcessNoise[3] = 1e-20;

    iCountsToVolts = 3.0 / 4096;
    iData->iHeadingCalibration.iCountsToVolts = iCountsToVolts;
    iLatency = 0.6;
    iHintPending = 0;
    iState = iCounter = iEpochsInState2 = iOutageLength = 0;
    iHaveGpsHeading = iHaveGyro = iHaveTemperature = 0;
    iGyroVoltageSum = 0;
    iGyroSampleCount = 0;
    iPreviousHeading = iReferenceTemperature = iLastGpsSpeed = 0;
    iLastGpsTime = iLastGpsHeading = iLastGyroVoltage = 0;
    iGyroCursor = iSpeedPitchCursor = iTemperatureCursor = 0;
    // A horizon of -1 holds all three sensor streams back until the first GPS epoch has set a real
    // one.
    iGyroHorizon = iSpeedPitchHorizon = iTemperatureHorizon = -1;
    iLastPulseTime = 0;
    iMotionCursor = 0;
    iDetectors[0].Init(250, 800);
    iDetectors[1].Init(100, 350);
    u[EBiasRateLimit] = Radians(iLowPassThresholdDegrees);
    u[EBiasGain] = iLowPassBeta;
    iData->iHeadingCalibration.iCalibrated = 0;
}

// Reads the gyroscope channel with a cursor of its own, so it sees new samples at once, whatever
// the horizons of the filter are. Both detectors are cleared after a request, so one movement does
// not ask again on the next call.
void HeadingAlgorithm::DetectMotion() {
    CSensorBuffer<TSensorTriple>* gyro = iData->iXYGyroBuffer;
    if (!gyro) return;
    while (const TSensorTriple* sample = gyro->NextAfter(iMotionCursor)) {
        iMotionCursor = sample->iTime;
        // A reading that is not a number tells nothing about movement.
        if (std::isfinite(sample->iAxes[0].iValue)) iDetectors[0].Feed(sample->iAxes[0].iValue);
        if (std::isfinite(sample->iAxes[1].iValue)) iDetectors[1].Feed(sample->iAxes[1].iValue);
    }
    if (iDetectors[0].iFlag || iDetectors[1].iFlag) {
        iData->iResetRequest = 1;
        iData->iResetArgument = 0;
        auto& movement = iData->iDiagnostics.iMovement;
        movement.iDetected = 1;
        // The cap keeps the conversion to int32_t within range; the values must be read before
        // Clear zeroes them.
        movement.iHorizontal = int32_t(std::min(iDetectors[0].iAccumulator, 1e9));
        movement.iVertical = int32_t(std::min(iDetectors[1].iAccumulator, 1e9));
        iDetectors[0].Clear();
        iDetectors[1].Clear();
    }
}

int32_t HeadingAlgorithm::Process() {
    if (!iData->iDocked) return 0;
    if (iUseMovedDetector) DetectMotion();

    TPulseSample pulse;
    if (!iData->iPpsStandardBuffer || !iData->iPpsStandardBuffer->Latest(pulse)) return 0;
    // A newer pulse ends the wait for a map hint, so a hint that never comes delays the sensor
    // samples by one pulse at most.
    if (pulse.iTime > iLastPulseTime) iHintPending = 0;
    iLastPulseTime = pulse.iTime;

    if (iHintPending) {
        if (!iData->iHint.iNew) return 0;
        MapMatchPull();
        iHintPending = 0;
    }

    // The three sensor streams in time order.
    CSensorBuffer<TSensorTriple>* gyroBuffer = iData->iXYGyroBuffer;
    CSensorBuffer<TSpeedPitchOutput>* speedBuffer = iData->iSpeedPitchOutputBuffer;
    CSensorBuffer<TSensorTriple>* temperatureBuffer = iData->iAltimeterBuffer;
    if (gyroBuffer && speedBuffer && temperatureBuffer) {
        const TSensorTriple* g = gyroBuffer->NextAfter(iGyroCursor);
        const TSpeedPitchOutput* s = speedBuffer->NextAfter(iSpeedPitchCursor);
        const TSensorTriple* p = temperatureBuffer->NextAfter(iTemperatureCursor);
        // The merge stops as soon as one stream runs dry, because a sample still to come there
        // could be earlier than those waiting in the others.
        while (g && s && p) {
            if (s->iTime <= g->iTime && s->iTime <= p->iTime && s->iTime < iSpeedPitchHorizon) {
                if (iState != 0) {
                    double b = s->iAxisFactor;
                    // Keeps the divisor in Rate away from zero: 0.0002 becomes 0.001.
                    if (b > -0.001 && b < 0.001) b = 0.001;
                    // The old axis factor holds up to this moment, so the filter is carried here
                    // before the new one is written.
                    if (iFilter) iFilter->PredictTo(s->iTime + iLatency);
                    iControl.iValues[EAxisFactor] = b;
                }
                iSpeedPitchCursor = s->iTime;
                s = speedBuffer->NextAfter(iSpeedPitchCursor);
            } else if (g->iTime <= s->iTime && g->iTime <= p->iTime && g->iTime < iGyroHorizon) {
                GyroSample(g->iTime + iLatency, g->iAxes[0].iValue);
                iGyroCursor = g->iTime;
                g = gyroBuffer->NextAfter(iGyroCursor);
            } else if (p->iTime <= s->iTime && p->iTime <= g->iTime && g->iTime < iTemperatureHorizon) {
                TemperatureSample(p->iAxes[2].iValue);
                iTemperatureCursor = p->iTime;
                p = temperatureBuffer->NextAfter(iTemperatureCursor);
            } else {
                break;
            }
        }
    }

    // The GPS epoch of this pulse.
    const double newest = iLastPulseTime;
    CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    // The epoch of a pulse is the first sample later than it. iGpsCursor keeps a further pass
    // under the same pulse from applying that epoch twice.
    const TGpsChannelSample* sample = gps ? gps->NextAfter(std::max(newest, iGpsCursor)) : nullptr;
    if (!sample) return 0;
    const TGpsChannelSample epoch = *sample;
    const bool valid = epoch.iPositionValid != 0;
    const bool good = epoch.iReceiverStatus1 < 11 && epoch.iReceiverStatus2 != 0;
    if (valid && good) {
        GpsHeadingUpdate(newest, epoch.iHeading, epoch.iSpeed);
        iLastGpsSpeed = epoch.iSpeed;
    } else {
        // Without a usable epoch the filter is not corrected, yet a heading still goes out once
        // state 0 is left.
        iLastGpsTime = newest;
        iLastGpsHeading = epoch.iHeading;
        if (iState != 0) PublishHeading();
    }
    // Samples up to this time would land at or before the epoch just handled once the latency is
    // added, so they are skipped.
    const double floor = newest - iLatency;
    iGyroCursor = std::max(iGyroCursor, floor);
    iSpeedPitchCursor = std::max(iSpeedPitchCursor, floor);
    iTemperatureCursor = std::max(iTemperatureCursor, floor);
    if (!CovarianceLooksValid(iFilterState.iP)) {
        iData->iResetRequest = 1;
        iData->iResetArgument = 1;
    }
    StateMachineStep(valid, good);
    iGpsCursor = epoch.iTime;
    iHintPending = 1;
    // Lets in the samples that belong before the next pulse. With a pulse at 100 and latency 0.6
    // the horizon is 100.4: a gyroscope sample of 100.3 enters the filter at 100.9, one of 100.4
    // waits for the next epoch.
    iGyroHorizon = iSpeedPitchHorizon = iTemperatureHorizon = newest + 1 - iLatency;
    return 1;
}

// In state 0 the voltages are only summed for a mean per GPS epoch. Later, each sample first
// carries the filter to its time with the previous voltage and then becomes the input in force. In
// states 3 and 4 the filter runs on beside the dead-reckoned state, ready to take over again.
void HeadingAlgorithm::GyroSample(double aTime, double aCounts) {
    const double volts = aCounts * iCountsToVolts;
    iLastGyroVoltage = volts;
    if (iState == 0) {
        ++iGyroSampleCount;
        iHaveGyro = 1;
        iGyroVoltageSum += volts;
        return;
    }
    if (iFilter) iFilter->PredictTo(aTime);
    iControl.iValues[EGyroVoltage] = volts;
    if (iState == 3 || iState == 4) {
        // The dead-reckoned heading moves with the creeping zero rate; its
        // uncertainty grows through the heading model as the filter's does.
        const double from = iDrState.iTime;
        // The integrator is called directly because the Propagate of iDrModel does nothing; for
        // the same reason the heading is wrapped by hand afterwards.
        iIntegrator.Propagate(aTime, iDrModel, iDrState);
        iDrState.iX[0] = WrapAngle(iDrState.iX[0]);
        if (iSecondFilter && iDrState.iTime > from) iSecondFilter->PredictCovariance(iDrState.iTime - from);
    }
    PublishHeading();
}

// The reference follows the readings until state 0 is left and then stays fixed, so the zero-rate
// state means the voltage at that temperature. With a reference of 25 a later reading of 30 gives
// a difference of 5.
void HeadingAlgorithm::TemperatureSample(double aValue) {
    if (iState == 0) {
        iReferenceTemperature = aValue;
        iHaveTemperature = 1;
        iControl.iValues[ETemperatureDifference] = 0;
    } else {
        iControl.iValues[ETemperatureDifference] = aValue - iReferenceTemperature;
    }
}

void HeadingAlgorithm::GpsHeadingUpdate(double aTime, double aHeading, double aSpeed) {
    if (iState == 0) {
        iFilterState.iTime = aTime;
        iFilterState.iX[0] = aHeading;
        iHaveGpsHeading = 1;
        // The mean covers the samples since the previous epoch; StateMachineStep derives the first
        // zero rate from it.
        if (iGyroSampleCount > 0) iControl.iValues[EGyroVoltage] = iGyroVoltageSum / iGyroSampleCount;
        iGyroVoltageSum = 0;
        iGyroSampleCount = 0;
        return;
    }
    if (iFilter) iFilter->PredictTo(aTime);
    const double d = WrapAngle(iFilterState.iX[0] - aHeading);
    const double speed = std::fabs(aSpeed);
    // Raising the heading variance before the update makes the filter follow GPS more closely.
    // Against the observation variance of 1, a variance of 0.5 takes in a third of the difference,
    // and 10, used when the two differ by more than 0.5 rad, about 91 percent.
    if (speed > 0 && speed < 4 && iFilterState.GetDiagonal(0) < 0.5) iFilterState.SetDiagonal(0, 0.5);
    if (std::fabs(d) > 0.5 && iFilterState.GetDiagonal(0) < 10) iFilterState.SetDiagonal(0, 10);
    iObs.iTime = aTime;
    iObs.iValue = aHeading;
    iObs.iVariance = 1.0;
    if (iFilter) iFilter->UpdateAt(iObs);
    // The correction may carry the heading past +-pi.
    iFilterState.iX[0] = WrapAngle(iFilterState.iX[0]);
    // Keeps the learned values for storage only after 200 epochs in state 2, and then in
    // alternating blocks of 32: counts 201 to 223 save, 224 to 255 do not, 256 to 287 save again.
    if (iEpochsInState2 > 200 && !(iEpochsInState2 & 32)) {
        iP2Temp = iFilterState.iX[3];
        iP2TempVar = iFilterState.GetDiagonal(3);
        iP2Scale = iFilterState.iX[2];
        iP2ScaleVar = iFilterState.GetDiagonal(2);
    }
    PublishHeading();
}

void HeadingAlgorithm::PublishHeading() {
    THeadingCalibration& calibration = iData->iHeadingCalibration;
    double time, heading;
    // While dead reckoning is in force only the zero rate is refreshed; scale, temperature
    // coefficient and axis factor stay as last published from the filter.
    if (iState == 3 || iState == 4) {
        time = iDrState.iTime;
        heading = iDrState.iX[0];
        calibration.iZeroRate = iDrState.iX[1];
    } else {
        time = iFilterState.iTime;
        heading = iFilterState.iX[0];
        calibration.iZeroRate = iFilterState.iX[1];
        calibration.iScale = iFilterState.iX[2];
        calibration.iTemperatureCoefficient = iFilterState.iX[3];
        calibration.iReferenceTemperature = iReferenceTemperature;
        calibration.iAxisFactor = iControl.iValues[EAxisFactor];
        if (iState == 2) calibration.iValid = 1;
    }
    // The states keep the heading in -pi..pi but the channel carries 0..2 pi, so -0.5 goes out as
    // 5.78. Only the local copy changes.
    if (heading < 0) heading += 2 * KPi;
    if (iData->iHeadingOutputBuffer) iData->iHeadingOutputBuffer->Push(THeadingOutput{time, heading});
}

void HeadingAlgorithm::MapMatchPull() {
    if (iState != 3) return;
    const TMapMatchHint& hint = iData->iHint;
    // The quality sets how far the heading moves towards the road: 300 gives 0.5, so 0.2 rad with
    // a hint of 0.6 becomes 0.4. From 400 on it lands on the hint, and at 200 or below it hardly
    // moves.
    const double w = std::clamp((hint.iQuality - iMapMatchMinProb) / (iMapMatchMaxProb - iMapMatchMinProb), 0.0001, 1.0);
    const double e = iDrState.iX[0];
    iDrState.iX[0] = WrapAngle(WrapAngle(hint.iHeading - e) * iMapMatchBeta * w + e);
}

// Runs once per GPS epoch, after the filter update. State 0 waits for a steady heading, 1 lets the
// filter settle, 2 is normal running, 3 is an outage, and 4 is GPS back but still on probation.
void HeadingAlgorithm::StateMachineStep(bool aValid, bool aGood) {
    switch (iState) {
    case 0:
        if (aValid && iHaveGpsHeading && iHaveGyro && iHaveTemperature && aGood && iLastGpsSpeed > 5) {
            ++iCounter;
            const double x0 = iFilterState.iX[0];
            // The count reaches 5 only over consecutive usable epochs above speed 5; from then on
            // the first heading change of at most 0.1 rad ends state 0. The turn still left in it
            // is taken off the mean voltage: 0.05 rad at scale 1.658 is 0.03 V.
            if (iCounter < 5 || std::fabs(x0 - iPreviousHeading) > 0.1) {
                iPreviousHeading = x0;
            } else {
                // The gyro's mean voltage over a steady heading is its zero rate.
                iFilterState.iX[1] = iControl.iValues[EGyroVoltage] - (x0 - iPreviousHeading) / iFilterState.iX[2];
                iState = 1;
                iCounter = 0;
            }
        } else {
            iCounter = 0;
        }
        break;
    case 1:
        // Needs 91 usable epochs in total; bad ones between them do not restart the count.
        if (aValid && aGood && ++iCounter > 90) {
            iState = 2;
            iCounter = 0;
        }
        break;
    case 2:
        ++iCounter;
        if (!aValid) {
            iState = 3;
            // Dead reckoning starts from the filter's last estimate, so the published heading does
            // not jump when the source changes.
            iDrState.iX.Assign(iFilterState.iX);
            iDrState.iP.Assign(iFilterState.iP);
            iDrState.iTime = iFilterState.iTime;
            iCounter = 0;
        }
        // Happens once per reset, as only Reset clears this count. The stored variances replace
        // the tiny starting ones, and from here GPS can correct the scale and the temperature
        // coefficient.
        if (++iEpochsInState2 == 1) {
            if (iFilterState.GetDiagonal(2) < iP2ScaleVar) iFilterState.SetDiagonal(2, iP2ScaleVar);
            if (iFilterState.GetDiagonal(3) < iP2TempVar) iFilterState.SetDiagonal(3, iP2TempVar);
        }
        break;
    case 3:
        ++iCounter;
        if (aValid) {
            iState = 4;
            iOutageLength = iCounter;
            iCounter = 0;
        }
        break;
    case 4:
        // The filter takes over again after five good epochs; a single invalid one returns to
        // state 3 and starts a new outage count.
        if (aGood) ++iCounter;
        if (aValid) {
            if (iCounter >= 5) {
                iState = 2;
                iCounter = 0;
                // After an outage of more than 300 epochs the old heading counts for little: a
                // variance of 100 against 1 lets the next GPS heading replace about 99 percent of
                // the difference.
                if (iOutageLength > 300 && iFilterState.GetDiagonal(0) < 100) iFilterState.SetDiagonal(0, 100);
            }
        } else {
            iState = 3;
            iCounter = 0;
        }
        break;
    default: break;
    }
    // Stays 1 through outages, since states 3 and 4 are reached only by way of state 2.
    iData->iHeadingCalibration.iCalibrated = iState > 1 ? 1 : 0;
}
