// The fusion filters' linear algebra and Kalman kit, checked against values
// worked out by hand: packed storage, the Cholesky factor and its inverse
// of a textbook matrix, the covariance sanity test, the congruences of a
// constant-velocity model, the scalar update, the integrator's steps; and a
// constant-velocity filter following a noisy track to its true speed.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "positioning/fusion/Kalman.h"
#include "positioning/fusion/Matrix.h"

namespace {

Vector Packed(std::initializer_list<double> aValues) {
    Vector v;
    v.SetSize(int32_t(aValues.size()));
    int32_t i = 0;
    for (double x : aValues) v[i++] = x;
    return v;
}

Matrix Dense(int32_t aRows, int32_t aCols, std::initializer_list<double> aValues) {
    Matrix m;
    m.Resize(aRows, aCols);
    int32_t i = 0;
    for (double x : aValues) {
        m(i / aCols, i % aCols) = x;
        ++i;
    }
    return m;
}

TEST(FusionMatrix, PackedStorage) {
    const struct {
        int32_t iCount, iDimension;
    } dims[] = {{1, 1}, {3, 2}, {6, 3}, {10, 4}, {28, 7}, {45, 9}, {0, 0}};
    for (const auto& d : dims) EXPECT_EQ(PackedDimension(d.iCount), d.iDimension) << d.iCount;
    const int32_t row0[] = {0, 1, 3, 6, 10, 15, 21, 28, 36}, row1[] = {1, 2, 4, 7, 11, 16, 22, 29, 37};
    for (int32_t c = 0; c < 9; ++c) {
        EXPECT_EQ(PackedIndex(0, c), row0[c]);
        EXPECT_EQ(PackedIndex(1, c), row1[c]);
        EXPECT_EQ(PackedIndex(c, c), c * (c + 3) / 2);
    }
    // Expanded, a packed matrix is symmetric.
    Matrix full;
    ExpandPacked(Packed({1, 2, 3, 4, 5, 6}), full);
    ASSERT_EQ(full.Rows(), 3);
    EXPECT_EQ(full(0, 2), 4);
    EXPECT_EQ(full(2, 0), 4);
    EXPECT_EQ(full(2, 1), 5);
    EXPECT_EQ(full(2, 2), 6);
    // A copy has rows of its own.
    Matrix copy = full;
    full(0, 0) = 99;
    EXPECT_EQ(copy(0, 0), 1);
    // Sizes that do not fit leave the matrix empty.
    Matrix big;
    EXPECT_FALSE(big.Resize(51, 1));
    EXPECT_FALSE(big.Resize(50, 51));
    EXPECT_EQ(big.Rows(), 0);
    EXPECT_TRUE(big.Resize(50, 50));
}

TEST(FusionMatrix, CholeskyAndInverse) {
    Vector one = Packed({4});
    ASSERT_EQ(CholeskyInPlace(one), 1);
    EXPECT_EQ(one[0], 2);
    Vector tiny = Packed({1e-13});
    EXPECT_EQ(CholeskyInPlace(tiny), 0);
    Vector edge = Packed({1e-12});
    ASSERT_EQ(CholeskyInPlace(edge), 1);
    EXPECT_DOUBLE_EQ(edge[0], std::sqrt(1e-12));
    Vector nan = Packed({std::nan("")});
    EXPECT_EQ(CholeskyInPlace(nan), 0);

    // The textbook matrix ((4 12 -16) (12 37 -43) (-16 -43 98)) has the
    // factor ((2) (6 1) (-8 5 3)).
    Vector a = Packed({4, 12, 37, -16, -43, 98});
    ASSERT_EQ(CholeskyInPlace(a), 1);
    const double factor[] = {2, 6, 1, -8, 5, 3};
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(a[i], factor[i], 1e-12) << i;
    // Its inverse, by forward substitution by hand: ((1/2) (-3 1) (19/3 -5/3 1/3)).
    InvertLowerInPlace(a);
    const double inverse[] = {0.5, -3, 1, 19.0 / 3, -5.0 / 3, 1.0 / 3};
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(a[i], inverse[i], 1e-12) << i;
    // A matrix that is not positive definite fails.
    Vector indefinite = Packed({1, 2, 1});
    EXPECT_EQ(CholeskyInPlace(indefinite), 0);
}

TEST(FusionMatrix, CovarianceSanity) {
    const struct {
        Vector iP;
        bool iValid;
    } cases[] = {
        {Packed({1, 0, 1}), true},      {Packed({1, -0.9, 1}), true}, {Packed({1, -1.1, 1}), false},
        {Packed({0, 0, 1}), false},     {Packed({1, 0, -1}), false},  {Packed({1}), true},
        {Packed({std::nan("")}), false}, {Packed({2, -1, 2, -1, -1, 3}), true},
        // Singular: the whole block sums to 0.
        {Packed({2, -1, 2, -1, -1, 2}), false},
        // Every diagonal positive, yet the leading 3 x 3 block sums to -1.8.
        {Packed({1, -0.8, 1, -0.8, -0.8, 1}), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(CovarianceLooksValid(cases[i].iP), cases[i].iValid) << i;
}

TEST(FusionMatrix, ProductsOfAConstantVelocityModel) {
    const double dt = 0.5;
    // F P F' with F = ((1 dt) (0 1)) and P = diag(1, 2): ((1 + 2 dt^2, 2 dt) (2 dt, 2)).
    const Matrix f = Dense(2, 2, {1, dt, 0, 1});
    Vector p;
    Congruence(f, Packed({1, 0, 2}), p);
    ASSERT_EQ(p.iCount, 3);
    EXPECT_DOUBLE_EQ(p[0], 1 + 2 * dt * dt);
    EXPECT_DOUBLE_EQ(p[1], 2 * dt);
    EXPECT_DOUBLE_EQ(p[2], 2);
    // G diag(q) G' with G = ((dt^2/2) (dt)) and q = 3.
    const Matrix g = Dense(2, 1, {dt * dt / 2, dt});
    Vector noise = Packed({3}), gq;
    NoiseCongruence(g, noise, gq);
    EXPECT_DOUBLE_EQ(gq[0], 3 * std::pow(dt, 4) / 4);
    EXPECT_DOUBLE_EQ(gq[1], 3 * std::pow(dt, 3) / 2);
    EXPECT_DOUBLE_EQ(gq[2], 3 * dt * dt);
    // A 1 x 1 factor scales.
    Matrix scaled;
    TimesLowerTransposed(Dense(3, 1, {1, -2, 4}), Packed({0.5}), scaled);
    EXPECT_EQ(scaled(1, 0), -1);
    EXPECT_EQ(scaled(2, 0), 2);
    // M L' and M M' on a 2 x 2 case.
    const Matrix m = Dense(2, 2, {1, 2, 3, 4});
    Matrix ml;
    TimesLowerTransposed(m, Packed({1, 2, 3}), ml);  // L = ((1 0) (2 3))
    EXPECT_EQ(ml(0, 0), 1);
    EXPECT_EQ(ml(0, 1), 2 + 6);
    EXPECT_EQ(ml(1, 1), 6 + 12);
    Vector outer;
    OuterPacked(m, outer);
    EXPECT_EQ(outer[0], 5);
    EXPECT_EQ(outer[1], 11);
    EXPECT_EQ(outer[2], 25);
    Vector lv, v = Packed({1, 1});
    LowerTimesVector(Packed({1, 2, 3}), v, lv);
    EXPECT_EQ(lv[0], 1);
    EXPECT_EQ(lv[1], 5);
    EXPECT_EQ(Dot(0, nullptr, nullptr), 0);
    const double a5[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(Dot(5, a5, a5), 55);
}

// x' = v, v' = 0: the state's two elements are position and speed.
class ConstantVelocity : public DynamicalModel {
public:
    void Derivative(Vector& aOut, double /*aTime*/, const State& aState) override {
        aOut.SetSize(aState.iDimension);
        aOut[0] = aState.iX[1];
    }

protected:
    void BuildTransition(double aDt, const State& /*aState*/, Matrix& aF, Matrix& aG) override {
        aF = Dense(2, 2, {1, aDt, 0, 1});
        aG = Dense(2, 1, {aDt * aDt / 2, aDt});
    }
};

// Logs every step the integrator takes.
class LoggingEuler : public Euler {
public:
    void Step(double aTime, double aDt, DynamicalModel& aModel, State& aState) override {
        iSteps.push_back(aDt);
        Euler::Step(aTime, aDt, aModel, aState);
    }
    std::vector<double> iSteps;
};

// Observes element iElement scaled by iScale.
class ElementObs : public KalmanObs {
public:
    ElementObs(int32_t aElement, double aScale, int32_t aDimension)
        : iElement(aElement), iScale(aScale), iDimension(aDimension) {}
    void Innovation(const State& aState, Vector& aY, Vector& aS) override {
        Matrix h;
        ObservationMatrix(h, aState);
        aY.SetSize(1);
        aY[0] = iValue - iScale * aState.iX[iElement];
        aS.SetSize(1);
        aS[0] = ScalarInnovationCovariance(h, aState);
    }
    void ObservationMatrix(Matrix& aOut, const State& /*aState*/) override {
        aOut.Resize(1, iDimension);
        aOut(0, iElement) = iScale;
    }
    int32_t iElement;
    double iScale;
    int32_t iDimension;
};

TEST(FusionKalman, TheScalarUpdateByHand) {
    ConstantVelocity model;
    // A one-element state: P = 4, r = 1, H = (1), y = 3 gives S = 5, K = 0.8.
    {
        SimpleState state(1);
        state.iX[0] = 10;
        state.SetDiagonal(0, 4);
        KalmanFilter filter(&state, &model);
        ElementObs obs(0, 1, 1);
        obs.iValue = 13;
        obs.iVariance = 1;
        ASSERT_EQ(filter.Update(obs), 1);
        EXPECT_DOUBLE_EQ(state.iX[0], 12.4);
        EXPECT_DOUBLE_EQ(state.GetDiagonal(0), 0.8);
    }
    // H = (2): S = 17, K = 8/17, P' = 4 - K 2 4 = 4/17 (the general product).
    {
        SimpleState state(1);
        state.SetDiagonal(0, 4);
        KalmanFilter filter(&state, &model);
        ElementObs obs(0, 2, 1);
        obs.iValue = 3;
        obs.iVariance = 1;
        ASSERT_EQ(filter.Update(obs), 1);
        EXPECT_NEAR(state.iX[0], 8.0 / 17 * 3, 1e-12);
        EXPECT_NEAR(state.GetDiagonal(0), 4.0 / 17, 1e-12);
    }
    // P = 0 and r = 0: refused, nothing changes.
    {
        SimpleState state(1);
        state.iX[0] = 7;
        KalmanFilter filter(&state, &model);
        ElementObs obs(0, 1, 1);
        obs.iValue = 9;
        EXPECT_EQ(filter.Update(obs), 0);
        EXPECT_EQ(state.iX[0], 7);
        EXPECT_EQ(state.GetDiagonal(0), 0);
    }
    // A two-element state seen through its first element: the second moves
    // by its covariance with the first, P(1,0) / S y.
    {
        SimpleState state(2);
        state.iP = Packed({4, 2, 3});
        KalmanFilter filter(&state, &model);
        ElementObs obs(0, 1, 2);
        obs.iValue = 5;
        obs.iVariance = 1;
        ASSERT_EQ(filter.Update(obs), 1);
        EXPECT_NEAR(state.iX[0], 4.0, 1e-12);
        EXPECT_NEAR(state.iX[1], 2.0, 1e-12);
        EXPECT_NEAR(state.Covariance(1, 1), 3 - 4.0 / 5, 1e-12);
        EXPECT_NEAR(state.Covariance(0, 1), 2 - 8.0 / 5, 1e-12);
    }
}

TEST(FusionKalman, IntegratorStepsAndVariances) {
    ConstantVelocity model;
    LoggingEuler euler;
    model.iIntegrator = &euler;
    model.iProcessNoise = Packed({0});
    SimpleState state(2);
    state.iTime = 10;
    state.iX[1] = 2;  // 2 m/s
    state.SetDiagonal(0, 1);
    state.SetDiagonal(1, 1);
    model.Propagate(12.5, state);
    EXPECT_EQ(euler.iSteps, (std::vector<double>{1.0, 1.0, 0.5}));
    EXPECT_EQ(state.iTime, 12.5);
    EXPECT_DOUBLE_EQ(state.iX[0], 5);
    // P propagated once over the whole 2.5 s.
    EXPECT_DOUBLE_EQ(state.GetDiagonal(0), 1 + 2.5 * 2.5);
    // An earlier time: the state stays, the covariance moves back.
    euler.iSteps.clear();
    model.Propagate(12.0, state);
    EXPECT_TRUE(euler.iSteps.empty());
    EXPECT_EQ(state.iTime, 12.5);
    EXPECT_DOUBLE_EQ(state.Covariance(0, 1), 2.5 - 0.5);

    SimpleState three(3);
    three.iP = Packed({1, 2, 3, 4, 5, 6});
    three.SetVariance(1, 9);
    EXPECT_EQ(three.Covariance(0, 1), 0);
    EXPECT_EQ(three.Covariance(1, 1), 9);
    EXPECT_EQ(three.Covariance(1, 2), 0);
    EXPECT_EQ(three.Covariance(0, 0), 1);
    EXPECT_EQ(three.Covariance(0, 2), 4);
    EXPECT_EQ(three.Covariance(2, 2), 6);
}

TEST(FusionKalman, AConstantVelocityFilterFindsTheSpeed) {
    ConstantVelocity model;
    Euler euler;
    model.iIntegrator = &euler;
    model.iProcessNoise = Packed({0.01});
    SimpleState state(2);
    state.SetDiagonal(0, 100);
    state.SetDiagonal(1, 100);
    KalmanFilter filter(&state, &model);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 3);
    const double speed = 13.9;  // 50 km/h
    for (int32_t t = 1; t <= 120; ++t) {
        ElementObs obs(0, 1, 2);
        obs.iTime = t;
        obs.iValue = 100 + speed * t + noise(random);
        obs.iVariance = 9;
        ASSERT_EQ(filter.UpdateAt(obs), 1);
        ASSERT_TRUE(CovarianceLooksValid(state.iP)) << t;
    }
    EXPECT_NEAR(state.iX[1], speed, 0.2);
    EXPECT_NEAR(state.iX[0], 100 + speed * 120, 3);
    EXPECT_LT(state.GetDiagonal(1), 0.1);
}

} // namespace
