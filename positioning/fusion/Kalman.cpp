/*
 * Carries a state and its packed covariance forward in time and corrects them with observations. A
 * prediction goes from the filter to the model, whose integrator steps the vector and the time;
 * the covariance is then renewed from the integrated state. An update factors the innovation
 * covariance and applies the whole correction through the inverse of that factor, to the vector
 * and the covariance alike.
 */
#include "positioning/fusion/Kalman.h"

#include <algorithm>

State::State(int32_t aDimension) : iDimension(std::clamp(aDimension, 0, KMaxPackedDimension)) {
    iX.SetSize(iDimension);
    iP.SetSize(PackedCount(iDimension));
}

void State::AddToState(const Vector& aDelta) { iX.Add(aDelta); }

void State::SubtractFromCovariance(const Vector& aPacked) { iP.Subtract(aPacked); }

void State::SetVariance(int32_t aIndex, double aValue) {
    for (int32_t k = 0; k < iDimension; ++k) iP[PackedIndex(aIndex, k)] = 0;
    iP[PackedIndex(aIndex, aIndex)] = aValue;
}

double Integrator::Propagate(double aTime, DynamicalModel& aModel, State& aState) {
    // A step length that is not positive would never arrive.
    const double step = iStepLength > 0 ? iStepLength : 1.0;
    while (aState.iTime < aTime) {
        // From 10 to 12.5 with a step of 1 the lengths are 1, 1 and 0.5. The loop ends only
        // because Step advances iTime.
        const double dt = std::min(step, aTime - aState.iTime);
        Step(aState.iTime, dt, aModel, aState);
    }
    return aState.iTime;
}

void Euler::Step(double aTime, double aDt, DynamicalModel& aModel, State& aState) {
    Vector d;
    aModel.Derivative(d, aTime, aState);
    d.iCount = aState.iDimension;
    d.Scale(aDt);
    aState.iX.Add(d);
    aState.iTime = aTime + aDt;
}

void DynamicalModel::Propagate(double aTime, State& aState) {
    // Taken before the integrator runs, because stepping moves iTime and would leave no interval
    // for the covariance.
    const double dt = aTime - aState.iTime;
    if (dt == 0) return;
    if (iIntegrator) iIntegrator->Propagate(aTime, *this, aState);
    FixUpState(aState);
    PropagateCovariance(dt, aState);
}

void DynamicalModel::PropagateCovariance(double aDt, State& aState) {
    if (aDt == 0) return;
    Matrix f, g;
    BuildTransition(aDt, aState, f, g);
    Vector p, q;
    // The product goes to a separate vector because Congruence zeroes its output before it reads
    // P.
    Congruence(f, aState.iP, p);
    NoiseCongruence(g, iProcessNoise, q);
    p.Add(q);
    aState.iP.CopyFrom(p);
}

double KalmanObs::ScalarInnovationCovariance(const Matrix& aH, const State& aState) const {
    const int32_t n = std::min(aH.Cols(), aState.iDimension);
    double s = 0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) s += aH(0, i) * aState.Covariance(i, j) * aH(0, j);
    return s + iVariance;
}

void KalmanFilter::PredictTo(double aTime) { iModel->Propagate(aTime, *iState); }

int32_t KalmanFilter::UpdateAt(KalmanObs& aObs) {
    iModel->Propagate(aObs.iTime, *iState);
    return Update(aObs);
}

int32_t KalmanFilter::Update(KalmanObs& aObs) {
    const int32_t m = aObs.Dimension();
    if (m <= 0) return 1;
    State& state = *iState;
    const int32_t n = state.iDimension;
    Vector y, s;
    y.SetSize(m);
    s.SetSize(PackedCount(m));
    aObs.Innovation(state, y, s);
    y.iCount = m;
    s.iCount = PackedCount(m);
    // From here s holds the factor L, then its inverse. With P = 2, H = 1 and r = 2, S is 4, L is
    // 2 and the inverse 0.5; an innovation of 2 gives w = 1, gain = 1, dx = 1 and dp = 1, so P
    // falls to 1.
    if (!CholeskyInPlace(s)) return 0;
    InvertLowerInPlace(s);
    Vector w;
    LowerTimesVector(s, y, w);

    Matrix h;
    aObs.ObservationMatrix(h, state);
    // P H': one column of P when H picks a single element, else the product.
    Matrix pht;
    int32_t picked = -1;
    if (h.Rows() == 1) {
        for (int32_t c = 0; c < h.Cols() && picked != -2; ++c) {
            if (h(0, c) == 0) continue;
            // A lone 1 gives its column; a second non-zero element or another value gives -2,
            // which ends the scan and selects the dense product.
            picked = h(0, c) == 1 && picked == -1 ? c : -2;
        }
    }
    if (picked >= 0 && picked < n) {
        pht.Resize(n, 1);
        for (int32_t i = 0; i < n; ++i) pht(i, 0) = state.Covariance(i, picked);
    } else {
        Matrix full, ht;
        ExpandPacked(state.iP, full);
        Transpose(h, ht);
        Multiply(full, ht, pht);
    }
    Matrix gain;
    TimesLowerTransposed(pht, s, gain);
    Vector dx, dp;
    MatrixTimesVector(gain, w, dx);
    OuterPacked(gain, dp);
    state.AddToState(dx);
    state.SubtractFromCovariance(dp);
    return 1;
}
