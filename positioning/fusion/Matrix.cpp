/*
 * Implements the fixed-size vector and matrix arithmetic behind the filters' prediction and
 * update. Symmetric and lower triangular matrices share one packed layout, and their elements are
 * reached through a single index table. For an update the routines form a chain: factor the
 * innovation covariance, invert the factor, multiply the innovation and the gain by it, then take
 * the outer product of the gain. Dimensions are cut to what the packed form can hold, and dense
 * sizes that do not fit give an empty matrix.
 */
#include "positioning/fusion/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Where (r, c) of a packed matrix lies, for r, c < 9: row r begins at
// r (r + 1) / 2 and the element is found under the larger index.
struct TPackedTable {
    uint8_t iAt[KMaxPackedDimension][KMaxPackedDimension];
    constexpr TPackedTable() : iAt() {
        for (int32_t r = 0; r < KMaxPackedDimension; ++r)
            for (int32_t c = 0; c < KMaxPackedDimension; ++c) {
                const int32_t high = r > c ? r : c, low = r > c ? c : r;
                // (2, 1) and (1, 2) both give 2 * 3 / 2 + 1 = 4. The largest index, for (8, 8), is
                // 44, which fits the byte and a Vector's capacity.
                iAt[r][c] = uint8_t(high * (high + 1) / 2 + low);
            }
    }
};
constexpr TPackedTable KPacked;

// The smallest pivot a factorisation accepts.
constexpr double KMinPivot = 1e-12;

double PackedAt(const Vector& aPacked, int32_t aRow, int32_t aCol) { return aPacked[PackedIndex(aRow, aCol)]; }

} // namespace

// ---- Vector -------------------------------------------------------------------

void Vector::SetSize(int32_t aCount) {
    iCount = std::clamp(aCount, 0, KCapacity);
    // Clears the full capacity, not just the counted part, so the values past the count read as
    // zero too.
    ZeroValues();
}

void Vector::ZeroValues() { std::memset(iValues, 0, sizeof iValues); }

void Vector::Assign(const Vector& aOther) {
    iCount = aOther.iCount;
    std::memcpy(iValues, aOther.iValues, sizeof iValues);
}

void Vector::CopyFrom(const Vector& aOther) {
    iCount = aOther.iCount;
    // iCount is public and can be set directly, so the clamp keeps the copy inside the array.
    // Values past the count keep what they held before.
    std::memcpy(iValues, aOther.iValues, sizeof(double) * size_t(std::clamp(iCount, 0, KCapacity)));
}

void Vector::Add(const Vector& aOther) {
    for (int32_t i = 0; i < iCount; ++i) iValues[i] += aOther.iValues[i];
}

void Vector::Subtract(const Vector& aOther) {
    for (int32_t i = 0; i < iCount; ++i) iValues[i] -= aOther.iValues[i];
}

void Vector::Scale(double aFactor) {
    for (int32_t i = 0; i < iCount; ++i) iValues[i] *= aFactor;
}

// ---- Matrix -------------------------------------------------------------------

void Matrix::Reset() {
    // Only the rows in use were ever bound (the rest are still as made):
    // clearing those leaves the whole table cleared. Every resize comes
    // through here, several times at each sensor sample.
    for (int32_t i = 0; i < iRows; ++i) iRowTable[i] = TRow();
    iRows = iCols = 0;
}

bool Matrix::Resize(int32_t aRows, int32_t aCols) {
    // Emptying first means that a refused size leaves no row bound to old data.
    Reset();
    if (aRows < 0 || aCols < 0 || aRows > KMaxRows || aRows * aCols > KMaxElements) return false;
    iRows = aRows;
    iCols = aCols;
    std::memset(iData, 0, sizeof(double) * size_t(aRows * aCols));
    for (int32_t i = 0; i < aRows; ++i) iRowTable[i] = TRow{aCols, iData + i * aCols};
    return true;
}

void Matrix::ZeroAll() { std::memset(iData, 0, sizeof iData); }

void Matrix::CopyFrom(const Matrix& aOther) {
    // Resizing binds the rows to this matrix's own iData; a copied row table would point into
    // aOther. aOther must be another matrix, since the resize zeroes the elements before the copy.
    Resize(aOther.iRows, aOther.iCols);
    std::memcpy(iData, aOther.iData, sizeof(double) * size_t(iRows * iCols));
}

// ---- free operations ----------------------------------------------------------------

double Dot(int32_t aCount, const double* aP, const double* aQ) {
    if (aCount <= 0) return 0;
    // Four terms at a time, then the tail.
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int32_t k = 0;
    // Six terms make one block of four, and the tail adds terms 4 and 5 to s0.
    for (; k + 4 <= aCount; k += 4) {
        s0 += aP[k] * aQ[k];
        s1 += aP[k + 1] * aQ[k + 1];
        s2 += aP[k + 2] * aQ[k + 2];
        s3 += aP[k + 3] * aQ[k + 3];
    }
    for (; k < aCount; ++k) s0 += aP[k] * aQ[k];
    return (s0 + s1) + (s2 + s3);
}

double RowDotVector(const Matrix::TRow& aRow, const Vector& aVector) {
    // The vector's count decides the length, so the row must have at least that many columns.
    return Dot(aVector.iCount, aRow.iFirst, aVector.iValues);
}

double RowDotRow(const Matrix::TRow& aA, const Matrix::TRow& aB) { return Dot(aA.iCols, aA.iFirst, aB.iFirst); }

int32_t PackedDimension(int32_t aCount) {
    if (aCount <= 0) return 0;
    // Solves n (n + 1) / 2 = count for n: 45 gives (19 - 1) / 2 = 9. A count between two sizes
    // rounds down, so 5 gives 2.
    return int32_t((std::sqrt(8.0 * aCount + 1.0) - 1.0) / 2.0);
}

int32_t PackedIndex(int32_t aRow, int32_t aCol) { return KPacked.iAt[aRow][aCol]; }

void ExpandPacked(const Vector& aPacked, Matrix& aOut) {
    const int32_t n = std::min(PackedDimension(aPacked.iCount), KMaxPackedDimension);
    aOut.Resize(n, n);
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) aOut(r, c) = PackedAt(aPacked, r, c);
}

void Transpose(const Matrix& aA, Matrix& aOut) {
    // aOut must not be aA: the resize would empty the source before it is read.
    aOut.Resize(aA.Cols(), aA.Rows());
    for (int32_t r = 0; r < aA.Rows(); ++r)
        for (int32_t c = 0; c < aA.Cols(); ++c) aOut(c, r) = aA(r, c);
}

void Multiply(const Matrix& aA, const Matrix& aB, Matrix& aOut) {
    // Neither input may be aOut, for it is cleared here. aB needs at least as many rows as aA has
    // columns.
    if (!aOut.Resize(aA.Rows(), aB.Cols())) return;
    for (int32_t r = 0; r < aA.Rows(); ++r)
        for (int32_t c = 0; c < aB.Cols(); ++c) {
            double s = 0;
            for (int32_t k = 0; k < aA.Cols(); ++k) s += aA(r, k) * aB(k, c);
            aOut(r, c) = s;
        }
}

void Congruence(const Matrix& aF, const Vector& aPacked, Vector& aOut) {
    const int32_t n = std::min(PackedDimension(aPacked.iCount), KMaxPackedDimension);
    const int32_t m = std::min(aF.Rows(), KMaxPackedDimension);
    const int32_t cols = std::min(aF.Cols(), n);
    aOut.SetSize(PackedCount(m));
    for (int32_t i = 0; i < m; ++i) {
        // t = row i of F times the full P.
        double t[KMaxPackedDimension] = {};
        for (int32_t k = 0; k < n; ++k) {
            double s = 0;
            for (int32_t l = 0; l < cols; ++l) s += aF(i, l) * PackedAt(aPacked, l, k);
            t[k] = s;
        }
        // Only the lower triangle is computed, so the result is symmetric by construction. With F
        // = [1 2; 0 1] and P the identity, row 0 has t = (1, 2) and gives 5; row 1 has t = (0, 1)
        // and gives 2 and 1.
        for (int32_t j = 0; j <= i; ++j) aOut[PackedIndex(i, j)] = Dot(cols, t, aF.Row(j).iFirst);
    }
}

void NoiseCongruence(const Matrix& aG, const Vector& aNoise, Vector& aOut) {
    const int32_t m = std::min(aG.Rows(), KMaxPackedDimension);
    // Noise inputs that have no value in aNoise are left out of the sum.
    const int32_t cols = std::min(aG.Cols(), aNoise.iCount);
    aOut.SetSize(PackedCount(m));
    for (int32_t i = 0; i < m; ++i) {
        double t[Vector::KCapacity] = {};
        // With G the column (2, 1) and q = 3, t is 6 and then 3, and the packed result is 12, 6,
        // 3.
        for (int32_t k = 0; k < cols; ++k) t[k] = aNoise[k] * aG(i, k);
        for (int32_t j = 0; j <= i; ++j) aOut[PackedIndex(i, j)] = Dot(cols, t, aG.Row(j).iFirst);
    }
}

int32_t CholeskyInPlace(Vector& aPacked) {
    const int32_t n = std::min(PackedDimension(aPacked.iCount), KMaxPackedDimension);
    for (int32_t i = 0; i < n; ++i) {
        double s = 0;
        // Rows are finished in order because each one uses the factor's earlier rows. Packed 4, 2,
        // 5 becomes 2, 1, 2: 2 / 2 = 1, then sqrt(5 - 1) = 2.
        for (int32_t j = 0; j < i; ++j) {
            double v = aPacked[PackedIndex(i, j)];
            for (int32_t k = 0; k < j; ++k) v -= aPacked[PackedIndex(i, k)] * aPacked[PackedIndex(j, k)];
            v /= aPacked[PackedIndex(j, j)];
            aPacked[PackedIndex(i, j)] = v;
            s += v * v;
        }
        const double pivot = aPacked[PackedIndex(i, i)] - s;
        // The negated test also refuses a pivot that is not a number.
        if (!(pivot >= KMinPivot)) return 0;
        aPacked[PackedIndex(i, i)] = std::sqrt(pivot);
    }
    return 1;
}

void InvertLowerInPlace(Vector& aPacked) {
    const int32_t n = std::min(PackedDimension(aPacked.iCount), KMaxPackedDimension);
    // Column by column: column i of the inverse needs only the factor's
    // columns past i, which are still untouched.
    for (int32_t i = 0; i < n; ++i) {
        double y[KMaxPackedDimension] = {};
        // The inverse of a lower factor is lower too, so the substitution starts at the diagonal.
        // The diagonal must be non-zero, as a successful CholeskyInPlace leaves it. The factor 2,
        // 1, 2 gives 0.5, -0.25, 0.5.
        for (int32_t k = i; k < n; ++k) {
            double b = k == i ? 1.0 : 0.0;
            for (int32_t j = i; j < k; ++j) b -= aPacked[PackedIndex(k, j)] * y[j];
            y[k] = b / aPacked[PackedIndex(k, k)];
        }
        for (int32_t k = i; k < n; ++k) aPacked[PackedIndex(k, i)] = y[k];
    }
}

void LowerTimesVector(const Vector& aLower, const Vector& aVector, Vector& aOut) {
    const int32_t n = std::min({PackedDimension(aLower.iCount), aVector.iCount, KMaxPackedDimension});
    // Built in a local so that aOut may be one of the inputs. Elements past n stay zero.
    Vector out;
    out.SetSize(aVector.iCount);
    for (int32_t i = 0; i < n; ++i) {
        double s = 0;
        for (int32_t k = 0; k <= i; ++k) s += aLower[PackedIndex(i, k)] * aVector[k];
        out[i] = s;
    }
    aOut.Assign(out);
}

void TimesLowerTransposed(const Matrix& aM, const Vector& aLower, Matrix& aOut) {
    const int32_t m = std::min(PackedDimension(aLower.iCount), KMaxPackedDimension);
    Matrix out;
    if (!out.Resize(aM.Rows(), m)) {
        aOut.Reset();
        return;
    }
    if (m == 1) {
        // A scalar observation has a 1 x 1 factor, which merely scales the column.
        for (int32_t i = 0; i < aM.Rows(); ++i) out(i, 0) = aM(i, 0) * aLower[0];
    } else {
        for (int32_t i = 0; i < aM.Rows(); ++i)
            for (int32_t j = 0; j < m; ++j) {
                double s = 0;
                // Element (j, k) of the factor is element (k, j) of its transpose and is zero for
                // k > j, so the sum stops at j.
                for (int32_t k = 0; k <= j && k < aM.Cols(); ++k) s += aM(i, k) * aLower[PackedIndex(j, k)];
                out(i, j) = s;
            }
    }
    aOut = out;
}

void MatrixTimesVector(const Matrix& aM, const Vector& aVector, Vector& aOut) {
    Vector out;
    out.SetSize(std::min(aM.Rows(), Vector::KCapacity));
    for (int32_t i = 0; i < out.iCount; ++i) out[i] = Dot(std::min(aM.Cols(), aVector.iCount), aM.Row(i).iFirst, aVector.iValues);
    aOut.Assign(out);
}

void OuterPacked(const Matrix& aM, Vector& aOut) {
    const int32_t m = std::min(aM.Rows(), KMaxPackedDimension);
    aOut.SetSize(PackedCount(m));
    // A column (2, 1) gives 4, 2, 1. Each diagonal element is a sum of squares, so subtracting the
    // result from a covariance cannot raise a variance.
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j <= i; ++j) aOut[PackedIndex(i, j)] = RowDotRow(aM.Row(i), aM.Row(j));
}

bool CovarianceLooksValid(const Vector& aPacked) {
    const int32_t n = std::min(PackedDimension(aPacked.iCount), KMaxPackedDimension);
    for (int32_t i = 0; i < n; ++i)
        if (!(aPacked[PackedIndex(i, i)] > 0)) return false;
    double total = 0;
    for (int32_t r = 0; r < n; ++r) {
        double off = 0;
        for (int32_t c = 0; c < r; ++c) off += aPacked[PackedIndex(r, c)];
        // Extends the block sum by row r, counting the off-diagonal elements twice for the
        // mirrored half. A diagonal of 1, 1 with -2 between gives 1, then 1 - 4 + 1 = -2, which is
        // refused.
        total += 2 * off + aPacked[PackedIndex(r, r)];
        if (!(total > 0)) return false;
    }
    return true;
}
