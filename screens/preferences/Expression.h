// CExpression: the calculator's infix evaluator. One pass over the text with
// an operator stack and a value stack of doubles; no implicit
// multiplication, every infix operator left-associative ("2^3^2" is 64),
// negation and functions binding tighter than any infix operator ("-2^2"
// is 4). Names ignore case; the functions "V" (square root), the circular,
// hyperbolic and inverse functions, "LOG" and "LN"; the constants "PI" and
// "E". In degree and grad mode the circular and hyperbolic functions take
// their argument in that unit and the inverse ones give their result in it.
//
// Evaluate never leaves and reports nothing but false: a syntax error, an
// unclosed or stray parenthesis, an unlisted name or a division by zero.
// Values outside a function's domain ("V -1", "LOG 0") are not failures:
// the value the function gives (a NaN or an infinity) is the result.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"

struct TExprFunction {
    const char* iName;           // null ends the table
    double (*iFunction)(double);
    int32_t iAngleArgument;      // converted from the angle mode to radians
    int32_t iAngleResult;        // converted from radians to the angle mode
};

struct TExprConstant {
    const char* iName;  // null ends the table
    double iValue;
};

class CExpression : public CBase {
public:
    enum TTokenKind : int32_t {
        KEnd = 0,
        KInvalid = 1,
        KNumber = 2,
        KPlus = 3,
        KMinus = 4,
        KTimes = 5,
        KDivide = 6,
        KPower = 7,
        KOpen = 8,
        KClose = 9,
        KUnlistedName = 10,
        KConstant = 11,
        KFunction = 12,
    };
    // Operator stack entries: the infix kinds and "(" as the tokens, and
    static constexpr int32_t KBottom = 0;
    static constexpr int32_t KNegation = 13;
    // (functions are kind 12).

    enum TAngleMode : int32_t { KDegrees = 0, KRadians = 1, KGrads = 2 };

    struct TOper {
        int32_t iKind;
        const TExprFunction* iFunction;  // kind 12 only
    };

    CExpression();
    ~CExpression() override;

    // True with the value in aValue; false leaves aValue untouched.
    bool Evaluate(const char* aInput, double& aValue);
    // 0 degrees (after construction), 1 radians, 2 grads; others are ignored.
    void SetAngleMode(int32_t aMode);
    int32_t AngleMode() const { return iAngleMode; }

    static const TExprFunction* Functions();
    static const TExprConstant* Constants();

private:
    void NextToken();
    bool ApplyOperator(const TOper& aOper);
    bool PopValue(double& aValue);
    bool PushValue(double aValue) { return iValues.Append(aValue) >= 0; }
    bool PushOper(int32_t aKind, const TExprFunction* aFunction = nullptr);
    bool Reduce();  // pops and applies down to "(" or the bottom marker
    static int32_t Precedence(int32_t aKind);

    const char* iInput = nullptr;
    int32_t iPosition = 0;
    int32_t iTokenKind = KEnd;
    double iNumber = 0;
    int32_t iNameStart = 0;
    int32_t iNameLength = 0;
    const TExprFunction* iFunction = nullptr;
    const TExprConstant* iConstant = nullptr;
    CSimpleArray<TOper> iOperators{16};
    CSimpleArray<double> iValues{16};
    int32_t iAngleMode = KDegrees;
};

// A value as the calculator shows it: "%.15G" under the "C" rules, so that
// the decimal point is a point whatever the host's locale. aBuffer holds at
// least 32 characters; returns aBuffer.
char* FormatExpressionNumber(double aValue, char* aBuffer, int32_t aSize);
