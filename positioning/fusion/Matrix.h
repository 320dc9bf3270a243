// Small fixed-capacity linear algebra for the fusion filters. Nothing is
// allocated on the heap: every vector and matrix holds its elements inline
// and temporaries live on the stack. Covariances are symmetric and kept
// packed (the lower triangle, row by row, in a Vector); the dense form is
// only made for the products that need it. Everything is double precision.
#pragma once
#include <cstdint>

class Vector {
public:
    static constexpr int32_t KCapacity = 50;

    void Clear() { iCount = 0; }
    // count = n, all values 0.
    void SetSize(int32_t aCount);
    void ZeroValues();
    double& At(int32_t aIndex) { return iValues[aIndex]; }
    const double& At(int32_t aIndex) const { return iValues[aIndex]; }
    double& operator[](int32_t aIndex) { return iValues[aIndex]; }
    const double& operator[](int32_t aIndex) const { return iValues[aIndex]; }
    // The count and every value.
    void Assign(const Vector& aOther);
    // The count and the values in use.
    void CopyFrom(const Vector& aOther);
    // Element by element over this vector's count.
    void Add(const Vector& aOther);
    void Subtract(const Vector& aOther);
    void Scale(double aFactor);

    int32_t iCount = 0;
    double iValues[KCapacity] = {};
};

class Matrix {
public:
    static constexpr int32_t KMaxRows = 50;
    static constexpr int32_t KMaxElements = 2500;
    struct TRow {
        int32_t iCols = 0;
        double* iFirst = nullptr;
    };

    Matrix() = default;
    // The row table points into the matrix's own storage: a copy rebinds it.
    Matrix(const Matrix& aOther) { CopyFrom(aOther); }
    Matrix& operator=(const Matrix& aOther) {
        if (this != &aOther) CopyFrom(aOther);
        return *this;
    }

    // No rows, no columns, the row table cleared.
    void Reset();
    // r x c with the first r x c elements zeroed and the rows bound. The
    // sizes must fit (at most 50 rows and 2,500 elements); false, leaving
    // the matrix empty, when they do not.
    bool Resize(int32_t aRows, int32_t aCols);
    void ZeroAll();
    void CopyFrom(const Matrix& aOther);
    const TRow& Row(int32_t aRow) const { return iRowTable[aRow]; }
    double& operator()(int32_t aRow, int32_t aCol) { return iRowTable[aRow].iFirst[aCol]; }
    double operator()(int32_t aRow, int32_t aCol) const { return iRowTable[aRow].iFirst[aCol]; }
    int32_t Rows() const { return iRows; }
    int32_t Cols() const { return iCols; }

private:
    int32_t iRows = 0;
    int32_t iCols = 0;
    // Not zeroed at construction: a resize zeroes the elements it binds,
    // and only those are reached. The filters' updates make several
    // matrices on the stack at every sample, each 20 KB to clear.
    double iData[KMaxElements];
    TRow iRowTable[KMaxRows];
};

// The largest dimension a packed symmetric matrix may have here: its
// elements must fit a Vector.
constexpr int32_t KMaxPackedDimension = 9;

// Sum of p[k] q[k] for k < n; 0 when n <= 0.
double Dot(int32_t aCount, const double* aP, const double* aQ);
double RowDotVector(const Matrix::TRow& aRow, const Vector& aVector);
// Over the first row's column count.
double RowDotRow(const Matrix::TRow& aA, const Matrix::TRow& aB);
// The dimension of a packed matrix of aCount elements.
int32_t PackedDimension(int32_t aCount);
// Where element (r, c) of a packed matrix is stored (r, c < 9).
int32_t PackedIndex(int32_t aRow, int32_t aCol);
// The elements of a packed matrix for a dimension.
inline int32_t PackedCount(int32_t aDimension) { return aDimension * (aDimension + 1) / 2; }

void ExpandPacked(const Vector& aPacked, Matrix& aOut);
void Transpose(const Matrix& aA, Matrix& aOut);
// A B, A.rows x B.cols.
void Multiply(const Matrix& aA, const Matrix& aB, Matrix& aOut);
// F P F-transpose for a packed P; packed, of dimension F.rows.
void Congruence(const Matrix& aF, const Vector& aPacked, Vector& aOut);
// G diag(q) G-transpose; packed, of dimension G.rows.
void NoiseCongruence(const Matrix& aG, const Vector& aNoise, Vector& aOut);
// The lower factor L with L L-transpose = A, written over A: 1, or 0 when a
// pivot falls below 1e-12 (A is then partly overwritten).
int32_t CholeskyInPlace(Vector& aPacked);
// The inverse of a lower factor, written over it.
void InvertLowerInPlace(Vector& aPacked);
// L v for a packed lower factor; the count of v.
void LowerTimesVector(const Vector& aLower, const Vector& aVector, Vector& aOut);
// M L-transpose for an n x m matrix and an m x m lower factor.
void TimesLowerTransposed(const Matrix& aM, const Vector& aLower, Matrix& aOut);
// M v; M.rows elements.
void MatrixTimesVector(const Matrix& aM, const Vector& aVector, Vector& aOut);
// M M-transpose, packed, of dimension M.rows.
void OuterPacked(const Matrix& aM, Vector& aOut);
// False when a diagonal element is not positive or when, for some k, the
// elements of the leading k x k block do not sum to a positive value.
bool CovarianceLooksValid(const Vector& aPacked);
