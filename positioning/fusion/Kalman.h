// A small extended Kalman filter kit for the fusion algorithms. A filter
// joins a state (vector, packed covariance and the time they refer to) with
// a dynamical model, which integrates the state forward with a fixed-step
// integrator and propagates the covariance through the transition and
// noise-input matrices it builds for the elapsed time. Observations know
// their own time, value and noise and compute their innovation and
// observation matrix against the state. Times are seconds on the engine's
// sample clock.
#pragma once
#include <cstdint>

#include "positioning/fusion/Matrix.h"

class State {
public:
    // n elements, vector and covariance zero; the owner sets the time and
    // the starting values.
    explicit State(int32_t aDimension);
    virtual ~State() = default;

    void AddToState(const Vector& aDelta);
    void SubtractFromCovariance(const Vector& aPacked);
    // Row and column i of the covariance zeroed, then P(i, i) = v.
    void SetVariance(int32_t aIndex, double aValue);
    void SetDiagonal(int32_t aIndex, double aValue) { iP[PackedIndex(aIndex, aIndex)] = aValue; }
    double GetDiagonal(int32_t aIndex) const { return iP[PackedIndex(aIndex, aIndex)]; }
    double Covariance(int32_t aRow, int32_t aCol) const { return iP[PackedIndex(aRow, aCol)]; }

    double iTime = 0;
    int32_t iDimension;
    Vector iX;
    Vector iP;  // packed symmetric
};

class SimpleState : public State {
public:
    using State::State;
};

class DynamicalModel;

class Integrator {
public:
    virtual ~Integrator() = default;
    // Steps the state from its time to aTime in steps of at most the step
    // length; the final time. A target not later than the state's time does
    // nothing.
    double Propagate(double aTime, DynamicalModel& aModel, State& aState);
    virtual void Step(double aTime, double aDt, DynamicalModel& aModel, State& aState) = 0;

    double iStepLength = 1.0;
};

class Euler : public Integrator {
public:
    void Step(double aTime, double aDt, DynamicalModel& aModel, State& aState) override;
};

// The latest sensor inputs a model's derivative uses.
class ControlInput {
public:
    virtual ~ControlInput() = default;
};

class DynamicalModel {
public:
    virtual ~DynamicalModel() = default;
    // Moves the state and its covariance to aTime: integrates the state
    // (an earlier time leaves it where it is), lets the model fix it up,
    // then P = F P F' + G diag(q) G' with F and G built for the elapsed time
    // (negative for an observation older than the state).
    virtual void Propagate(double aTime, State& aState);
    // The covariance alone carried over aDt from the state as it stands:
    // for a state whose vector another model integrates.
    void PropagateCovariance(double aDt, State& aState);
    // The state's time derivative at aTime.
    virtual void Derivative(Vector& aOut, double aTime, const State& aState) = 0;

    Vector iProcessNoise;
    Integrator* iIntegrator = nullptr;  // not owned
    ControlInput* iControl = nullptr;   // not owned

protected:
    // After the integration: angle wrapping and the like.
    virtual void FixUpState(State& /*aState*/) {}
    // F (n x n) and G (n x noise inputs) for aDt from the integrated state.
    virtual void BuildTransition(double aDt, const State& aState, Matrix& aF, Matrix& aG) = 0;
};

class KalmanObs {
public:
    virtual ~KalmanObs() = default;
    // The measurement minus the prediction, and H P H' + r.
    virtual void Innovation(const State& aState, Vector& aInnovation, Vector& aCovariance) = 0;
    virtual void ObservationMatrix(Matrix& aOut, const State& aState) = 0;
    virtual int32_t Dimension() { return 1; }

    double iTime = 0;
    double iValue = 0;
    double iVariance = 0;

protected:
    // For a scalar observation with the observation row aH: H P H' + r.
    double ScalarInnovationCovariance(const Matrix& aH, const State& aState) const;
};

class KalmanFilter {
public:
    KalmanFilter(State* aState, DynamicalModel* aModel) : iState(aState), iModel(aModel) {}
    virtual ~KalmanFilter() = default;

    void PredictTo(double aTime);
    // The covariance carried over aDt through the model's transition, the
    // state's vector and time left as they are.
    void PredictCovariance(double aDt) { iModel->PropagateCovariance(aDt, *iState); }
    // Propagates to the observation's time, then updates.
    int32_t UpdateAt(KalmanObs& aObs);
    // The measurement update at the state's time: 1 done (or nothing to
    // do), 0 refused (the innovation covariance has a pivot below 1e-12),
    // the state unchanged.
    int32_t Update(KalmanObs& aObs);

    State* iState;           // not owned
    DynamicalModel* iModel;  // not owned; may be shared by several filters
};
