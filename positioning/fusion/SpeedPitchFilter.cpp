/*
 * Supplies the process models, observations and altitude error estimate that SpeedPitchAlgorithm's
 * two Kalman filters work with. A model gives the state's rate of change and the matrices that
 * carry its covariance over a time step; an observation gives the innovation, its variance and its
 * matrix row. The three accelerometer observations share one AccelGeometry, which turns the inputs
 * into vertical, longitudinal and lateral terms and has to be evaluated for the current state
 * before a residual or row is read. The altitude estimator stands apart and needs SetUp, then
 * AddSample before each Estimate.
 */
#include "positioning/fusion/SpeedPitchFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double KUnsetInput = -34567.0;
constexpr int32_t KControlValues = 8;

} // namespace

// ---- control inputs and models ---------------------------------------------------------

SpeedPitchControlInput::SpeedPitchControlInput() : iValues(new double[KControlValues]) {
    // The marker values are no usable inputs: Reset has to run before the first filter step, as
    // SpeedPitchAlgorithm's constructor makes sure.
    std::fill(iValues, iValues + KControlValues, KUnsetInput);
}

SpeedPitchControlInput::~SpeedPitchControlInput() { delete[] iValues; }

void SpeedPitchControlInput::Reset() {
    for (int32_t i = 0; i < 4; ++i) iValues[i] = 0;
    iValues[4] = 1.0;
    for (int32_t i = 5; i < 8; ++i) iValues[i] = 0;
}

void SpeedPitchModel::Derivative(Vector& aOut, double /*aTime*/, const State& aState) {
    const double* u = static_cast<SpeedPitchControlInput*>(iControl)->iValues;
    // Acceleration and the three mount angles get no rate below, so the model holds them constant
    // between observations. This relies on SetSize leaving zeros.
    aOut.SetSize(aState.iDimension);
    aOut[ESpeed] = aState.iX[EAcceleration];
    // The speed is horizontal, so the climb is speed times the tangent of the road pitch: 20 m/s
    // at 0.05 rad climbs about 1 m/s.
    aOut[EAltitude] = aState.iX[ESpeed] * std::tan(aState.iX[ERoadPitch]);
    // The gyroscope residual in u[7] drives the pitch with its sign turned: 0.1 gives -0.165
    // rad/s.
    aOut[ERoadPitch] = -1.65 * u[7];
}

void SpeedPitchModel::BuildTransition(double aDt, const State& aState, Matrix& aF, Matrix& aG) {
    const double x0 = aState.iX[ESpeed], x2 = aState.iX[ERoadPitch];
    aF.Resize(7, 7);
    aG.Resize(7, 7);
    for (int32_t i = 0; i < 7; ++i) {
        aF(i, i) = 1;
        aG(i, i) = aDt;
    }
    // Linearised with x2 and 1 + x2^2 for tan and sec^2.
    const double dt2 = aDt * aDt;
    // Each entry of aG is the matching influence integrated over the step. For a step of 0.1 s at
    // 20 m/s and a pitch of 0.05, pitch acts on altitude with 20 * 1.0025 * 0.1 = 2.005 in aF and
    // 20 * 1.0025 * 0.005 = 0.10025 in aG.
    aF(ESpeed, EAcceleration) = aDt;
    aF(EAltitude, ESpeed) = x2 * aDt;
    aF(EAltitude, ERoadPitch) = x0 * (1 + x2 * x2) * aDt;
    aG(ESpeed, EAcceleration) = dt2 / 2;
    aG(EAltitude, ESpeed) = x2 * dt2 / 2;
    aG(EAltitude, ERoadPitch) = x0 * (1 + x2 * x2) * dt2 / 2;
    aG(EAltitude, EAcceleration) = x2 * dt2 * aDt / 6;
}

VerticalGyroModel::VerticalGyroModel() {
    iProcessNoise.SetSize(2);
    // Small but not 0, so the offset and the temperature slope can still follow slow drift after
    // long running.
    iProcessNoise[0] = SigmaToVariance(5e-5);
    iProcessNoise[1] = SigmaToVariance(1e-6);
}

void VerticalGyroModel::Derivative(Vector& aOut, double /*aTime*/, const State& aState) {
    // Offset and slope are modelled as constants, so the rates stay 0 and only the process noise
    // widens their spread.
    aOut.SetSize(aState.iDimension);
}

void VerticalGyroModel::BuildTransition(double aDt, const State& /*aState*/, Matrix& aF, Matrix& aG) {
    aF.Resize(2, 2);
    aG.Resize(2, 2);
    for (int32_t i = 0; i < 2; ++i) {
        aF(i, i) = 1;
        aG(i, i) = aDt;
    }
}

// ---- accelerometer geometry --------------------------------------------------------------

void AccelGeometry::Evaluate(const State& aState, const double aAccel[3]) {
    // Rotates the three inputs by the mount angles. With all angles 0 the vertical term is a2, the
    // longitudinal a0 and the lateral a1. Derivatives are stored by road pitch, mount pitch, mount
    // yaw and mount roll, the order AngleRow copies into the observation row; a changed formula
    // needs its derivatives changed with it.
    const double theta = aState.iX[ERoadPitch];
    const double st = std::sin(theta), ct = std::cos(theta);
    const double sa = std::sin(aState.iX[EMountPitch]), ca = std::cos(aState.iX[EMountPitch]);
    const double sp = std::sin(aState.iX[EMountYaw]), cp = std::cos(aState.iX[EMountYaw]);
    const double sf = std::sin(aState.iX[EMountRoll]), cf = std::cos(aState.iX[EMountRoll]);
    const double a0 = aAccel[0], a1 = aAccel[1], a2 = aAccel[2];

    // Vertical component and its derivatives by alpha, psi, phi.
    const double v = sa * cp * a0 + (sp * sa * cf - sf * ca) * a1 + (ca * cf + sp * sa * sf) * a2;
    const double vAlpha = ca * cp * a0 + (sp * ca * cf + sf * sa) * a1 + (-sa * cf + sp * ca * sf) * a2;
    const double vPsi = -sa * sp * a0 + cp * sa * cf * a1 + cp * sa * sf * a2;
    const double vPhi = (-sp * sa * sf - cf * ca) * a1 + (-ca * sf + sp * sa * cf) * a2;
    // Zero when the vertical part is gravity alone: on a level road an a2 of -KGravity cancels the
    // constant. The division needs a road pitch well away from 90 degrees.
    iGravity.iValue = v / ct + KGravity;
    iGravity.iDerivative[0] = v * st / (ct * ct);
    iGravity.iDerivative[1] = vAlpha / ct;
    iGravity.iDerivative[2] = vPsi / ct;
    iGravity.iDerivative[3] = vPhi / ct;

    // Longitudinal component.
    const double l = ca * cp * a0 + (sa * sf + cf * sp * ca) * a1 + (sf * sp * ca - sa * cf) * a2;
    const double lAlpha = -sa * cp * a0 + (ca * sf - cf * sp * sa) * a1 + (-sf * sp * sa - ca * cf) * a2;
    const double lPsi = -ca * sp * a0 + cf * cp * ca * a1 + sf * cp * ca * a2;
    const double lPhi = (sa * cf - sf * sp * ca) * a1 + (cf * sp * ca + sa * sf) * a2;
    // Gravity's share along the slope is taken out before projecting onto the horizontal. A
    // vehicle standing on a slope measures l = KGravity * st, and the result is 0 instead of a
    // false acceleration.
    iLongitudinal.iValue = ct * (l - KGravity * st);
    iLongitudinal.iDerivative[0] = -KGravity * ct * ct - (l - KGravity * st) * st;
    iLongitudinal.iDerivative[1] = ct * lAlpha;
    iLongitudinal.iDerivative[2] = ct * lPsi;
    iLongitudinal.iDerivative[3] = ct * lPhi;

    // Lateral component.
    iLateral.iValue = -sp * a0 + cp * cf * a1 + cp * sf * a2;
    // Neither road pitch nor mount pitch enters the lateral term, so this observation can correct
    // only the mount yaw and roll directly.
    iLateral.iDerivative[0] = 0;
    iLateral.iDerivative[1] = 0;
    iLateral.iDerivative[2] = -cp * a0 - sp * cf * a1 - sp * sf * a2;
    iLateral.iDerivative[3] = cp * cf * a2 - cp * sf * a1;
}

// ---- observations --------------------------------------------------------------------------

void DirectObs::Innovation(const State& aState, Vector& aY, Vector& aS) {
    aY.SetSize(1);
    aY[0] = iValue - aState.iX[iElement];
    aS.SetSize(1);
    // State variance plus observation variance: with 25 and 4 it is 29, and the filter's gain of
    // 25/29 takes over about 86% of the innovation.
    aS[0] = aState.GetDiagonal(iElement) + iVariance;
}

void DirectObs::ObservationMatrix(Matrix& aOut, const State& aState) {
    aOut.Resize(1, aState.iDimension);
    aOut(0, iElement) = 1;
}

void AccelObs::Innovation(const State& aState, Vector& aY, Vector& aS) {
    // The geometry is shared and the state changes with every update, so terms left by another
    // observation may not be used. Row and Residual read what this call leaves behind.
    iGeometry->Evaluate(aState, iInput->iValues);
    Matrix h;
    Row(h);
    aY.SetSize(1);
    aY[0] = Residual(aState);
    aS.SetSize(1);
    aS[0] = ScalarInnovationCovariance(h, aState);
}

void AccelObs::ObservationMatrix(Matrix& aOut, const State& aState) {
    // Evaluated again for the state passed in, so the row does not depend on Innovation having run
    // just before.
    iGeometry->Evaluate(aState, iInput->iValues);
    Row(aOut);
}

namespace {

void AngleRow(Matrix& aOut, const AccelGeometry::TTerm& aTerm) {
    aOut.Resize(1, 7);
    // This needs road pitch, mount pitch, mount yaw and mount roll to be neighbours in the state,
    // in that order.
    for (int32_t k = 0; k < 4; ++k) aOut(0, ERoadPitch + k) = aTerm.iDerivative[k];
}

} // namespace

// The expected value is 0, so the residual is the negated term while the row keeps the plain
// derivatives.
double SpeedObs2::Residual(const State& /*aState*/) const { return -iGeometry->iGravity.iValue; }

void SpeedObs2::Row(Matrix& aOut) const { AngleRow(aOut, iGeometry->iGravity); }

double SpeedObs3::Residual(const State& aState) const {
    // Treated as an observation of 0 for the longitudinal term minus the acceleration state, which
    // is why Row holds -1 for that state.
    return aState.iX[EAcceleration] - iGeometry->iLongitudinal.iValue;
}

void SpeedObs3::Row(Matrix& aOut) const {
    AngleRow(aOut, iGeometry->iLongitudinal);
    aOut(0, EAcceleration) = -1;
}

double Speedobs4::Residual(const State& /*aState*/) const {
    // The value holds the negated yaw rate.
    return iSpeed * -iValue - iGeometry->iLateral.iValue;
}

void Speedobs4::Row(Matrix& aOut) const {
    aOut.Resize(1, 7);
    aOut(0, EMountYaw) = iGeometry->iLateral.iDerivative[2];
    aOut(0, EMountRoll) = iGeometry->iLateral.iDerivative[3];
}

void VerticalGyroMeasurementObs::Innovation(const State& aState, Vector& aY, Vector& aS) {
    const double w = iInput->iTemperatureDifference;
    aY.SetSize(1);
    aY[0] = iValue - aState.iX[0] - aState.iX[1] * w;
    aS.SetSize(1);
    // The full variance for the row (1, w), with the covariance between offset and slope counted
    // twice. While the temperature is at its starting value w is 0, and the reading tells about
    // the offset alone.
    aS[0] = aState.Covariance(0, 0) + 2 * w * aState.Covariance(0, 1) + w * w * aState.Covariance(1, 1) + iVariance;
}

void VerticalGyroMeasurementObs::ObservationMatrix(Matrix& aOut, const State& /*aState*/) {
    aOut.Resize(1, 2);
    aOut(0, 0) = 1;
    aOut(0, 1) = iInput->iTemperatureDifference;
}

// ---- altitude error ------------------------------------------------------------------------

void AltitudeErrorEstimator::SetUp(const TTuning& aTuning) {
    iTuning = aTuning;
    iWindowMax = std::max(1, aTuning.iSaveSamples);
    // Twice the window limit, because Estimate may double the window to look further back.
    const size_t capacity = size_t(2 * iWindowMax);
    iVelocities.assign(capacity, 0.0);
    iErrors.assign(capacity, 0.0);
    iVelocityAt = iErrorAt = 0;
    iWindow = 0;
    iSpeed = iPreviousSpeed = 0;
    iAltitude = iPreviousAltitude = 0;
    iPreviousTime = iDt = 0;
    iSmallDifference = 0;
    iSeeded = false;
}

void AltitudeErrorEstimator::AddSample(double aTime, double aAltitude, double aSpeed) {
    const int32_t capacity = int32_t(iVelocities.size());
    if (capacity == 0) return;
    if (iWindow < capacity) ++iWindow;
    iVelocityAt = (iVelocityAt + 1) % capacity;
    iPreviousSpeed = iSpeed;
    iSpeed = aSpeed;
    iDt = aTime - iPreviousTime;
    iPreviousAltitude = iAltitude;
    iAltitude = aAltitude;
    iPreviousTime = aTime;
    // The first sample after set-up has nothing before it: it only seeds
    // the time and altitude (taken against 0 it would put a climb of the
    // whole altitude into the window, which the trend then keeps). Two
    // samples at one time give no velocity rather than a division by 0.
    if (!iSeeded) {
        iSeeded = true;
        iPreviousAltitude = aAltitude;
        iDt = 0;
    }
    iVelocities[size_t(iVelocityAt)] = iDt > 0 ? (aAltitude - iPreviousAltitude) / iDt : 0;
}

void AltitudeErrorEstimator::MeanAndSpread(double& aMean, double& aSpread) const {
    const int32_t capacity = int32_t(iVelocities.size());
    const int32_t w = std::clamp(iWindow, 1, capacity);
    // The remainder of a negative number is negative in C++, hence the second step: with capacity
    // 6, position 1 and three steps back, -2 becomes 4.
    auto at = [&](int32_t aBack) { return iVelocities[size_t(((iVelocityAt - aBack) % capacity + capacity) % capacity)]; };
    double sum = 0;
    for (int32_t i = 0; i < w; ++i) sum += at(i);
    aMean = sum / w;
    double spread = 0;
    for (int32_t i = 1; i < w; ++i) spread += at(i) - aMean;
    aSpread = spread / w;
}

double AltitudeErrorEstimator::Estimate() {
    const int32_t capacity = int32_t(iVelocities.size());
    if (capacity == 0) return 0;
    // A change of speed makes older climb rates less representative, so the window shortens,
    // though not below the tuned minimum.
    if (std::fabs(iSpeed - iPreviousSpeed) > 0.5 && iWindow > iTuning.iMinSamples) --iWindow;
    double m = 0, s = 0;
    MeanAndSpread(m, s);
    double& newest = iVelocities[size_t(iVelocityAt)];
    const double scale = iTuning.iVerticalVelocityScale;
    if (newest - m > scale / iTuning.iVerticalVelocityDenominator * s) {
        // The longer look back is taken only if the ring can hold it. iWindowMax keeps the former
        // length, to which the branch below returns: a window of 10 in a ring of 20 grows to 20
        // and later falls back to 10.
        if (2 * iWindow <= capacity) {
            iWindowMax = iWindow;
            iWindow *= 2;
            MeanAndSpread(m, s);
        }
    } else if (iWindowMax < iWindow) {
        iWindow = iWindowMax;
    }
    // The tolerance scales with the change of speed, so a doubled speed doubles it. A previous
    // speed of 0 counts as no change and avoids the division.
    const double k = iPreviousSpeed == 0 ? 1.0 : std::fabs(iSpeed / iPreviousSpeed);
    const double accepted = std::fabs(newest - m) > std::fabs(s) * scale * k
                                ? iPreviousAltitude + m * iDt * iTuning.iAltitudeScale
                                : iAltitude;
    // The newest slot is rewritten with the climb rate of the accepted altitude, so a rejected
    // reading does not bend the mean of later windows.
    newest = iDt > 0 ? (accepted - iPreviousAltitude) / iDt : 0;
    if (iWindow < iWindowMax) ++iWindow;
    iErrorAt = (iErrorAt + 1) % capacity;
    // This must come before iAltitude is replaced below, as it compares the accepted altitude with
    // the raw one.
    const double d = std::fabs(accepted - iAltitude);
    if (d <= iTuning.iAltitudeError) {
        iErrors[size_t(iErrorAt)] = 0;
        iSmallDifference = d;
    } else {
        // The last difference within tolerance is taken off as ordinary noise: after 0.3, a
        // rejected difference of 1.5 is recorded as 1.2.
        iErrors[size_t(iErrorAt)] = std::fabs(d - iSmallDifference);
    }
    iAltitude = accepted;
    double sum = 0;
    for (double e : iErrors) sum += e;
    // The mean runs over the whole ring, zeros included, so a single error of 4 m in a ring of 20
    // raises the result by 0.2 m and fades only when its slot is overwritten.
    return sum / double(iErrors.size());
}
