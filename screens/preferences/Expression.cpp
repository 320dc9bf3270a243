/*
 * Evaluates an arithmetic formula in one left-to-right pass, without building a tree. NextToken
 * reads one token into the object's fields, and Evaluate feeds it to two stacks, one of values and
 * one of pending operators. Before a binary operator is stacked, the waiting ones that bind at
 * least as tightly are applied to the values; a closing bracket or the end of the text applies the
 * rest through Reduce. FormatExpressionNumber writes a result with a decimal point, as the
 * evaluator reads it.
 */
#include "screens/preferences/Expression.h"

#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

constexpr double KTwoPi = 6.283185307179586;

double SquareRoot(double aX) { return std::sqrt(aX); }
double Sine(double aX) { return std::sin(aX); }
double Cosine(double aX) { return std::cos(aX); }
double Tangent(double aX) { return std::tan(aX); }
double ArcSine(double aX) { return std::asin(aX); }
double ArcCosine(double aX) { return std::acos(aX); }
double ArcTangent(double aX) { return std::atan(aX); }
double HyperbolicSine(double aX) { return std::sinh(aX); }
double HyperbolicCosine(double aX) { return std::cosh(aX); }
double HyperbolicTangent(double aX) { return std::tanh(aX); }
// The inverse hyperbolic functions by their logarithm forms, so that every
// platform gives the same digits.
double AreaSine(double aX) { return std::log(aX + std::sqrt(aX * aX + 1)); }
double AreaCosine(double aX) { return std::log(aX + std::sqrt(aX * aX - 1)); }
double AreaTangent(double aX) { return std::log((1 + aX) / (1 - aX)) / 2; }
double Log10(double aX) { return std::log10(aX); }
double NaturalLog(double aX) { return std::log(aX); }

// The search stops at the null name, so that entry stays last. The first number marks an angle
// argument, the second an angle result. Names are in upper case because NameIs folds only the
// text.
const TExprFunction KFunctions[] = {
    {"V", SquareRoot, 0, 0},
    {"SIN", Sine, 1, 0},
    {"COS", Cosine, 1, 0},
    {"TAN", Tangent, 1, 0},
    {"ASIN", ArcSine, 0, 1},
    {"ACOS", ArcCosine, 0, 1},
    {"ATAN", ArcTangent, 0, 1},
    {"SINH", HyperbolicSine, 1, 0},
    {"COSH", HyperbolicCosine, 1, 0},
    {"TANH", HyperbolicTangent, 1, 0},
    {"ASINH", AreaSine, 0, 1},
    {"ACOSH", AreaCosine, 0, 1},
    {"ATANH", AreaTangent, 0, 1},
    {"LOG", Log10, 0, 0},
    {"LN", NaturalLog, 0, 0},
    {nullptr, nullptr, 0, 0},
};

const TExprConstant KConstants[] = {
    {"PI", 3.141592653589793},
    {"E", 2.718281828459045},
    {nullptr, 0},
};

bool IsDigit(char aChar) { return aChar >= '0' && aChar <= '9'; }
bool IsNameChar(char aChar) {
    return (aChar >= 'A' && aChar <= 'Z') || (aChar >= 'a' && aChar <= 'z') || aChar == '_';
}
char Upper(char aChar) { return aChar >= 'a' && aChar <= 'z' ? char(aChar - 'a' + 'A') : aChar; }

// Matches the whole name, not a prefix: the text "SINH" runs past the end of "SIN", and "SI"
// leaves its N over, so both fail.
bool NameIs(const char* aName, const char* aText, int32_t aLength) {
    int32_t i = 0;
    for (; i < aLength; ++i) {
        if (!aName[i] || aName[i] != Upper(aText[i])) return false;
    }
    return aName[i] == 0;
}

// Remainder that keeps the sign of aX: aX - aM * trunc(aX / aM).
double Rem(double aX, double aM) { return std::fmod(aX, aM); }

// The nearest double of a decimal number text, whatever locale the host set.
double ParseDecimal(const char* aText, int32_t aLength) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char buffer[128];
    // A number longer than the buffer keeps its leading digits and its
    // exponent apart; such texts only come from a hostile caller, and the
    // long form goes through a heap copy.
    char* copy = buffer;
    if (aLength >= int32_t(sizeof(buffer))) {
        copy = static_cast<char*>(std::malloc(size_t(aLength) + 1));
        if (!copy) return 0;
    }
    std::memcpy(copy, aText, size_t(aLength));
    copy[aLength] = 0;
    const double value = cLocale ? strtod_l(copy, nullptr, cLocale) : std::strtod(copy, nullptr);
    if (copy != buffer) std::free(copy);
    return value;
}

}  // namespace

CExpression::CExpression() = default;
CExpression::~CExpression() = default;

const TExprFunction* CExpression::Functions() { return KFunctions; }
const TExprConstant* CExpression::Constants() { return KConstants; }

void CExpression::SetAngleMode(int32_t aMode) {
    if (aMode >= KDegrees && aMode <= KGrads) iAngleMode = aMode;
}

// Leaves the position after the token, except at the end or on an unreadable character, where it
// stays put. A minus is KMinus in both roles; Evaluate tells a sign from a subtraction.
void CExpression::NextToken() {
    while (iInput[iPosition] == ' ' || iInput[iPosition] == '\t' || iInput[iPosition] == '\n' ||
           iInput[iPosition] == '\r' || iInput[iPosition] == '\v' || iInput[iPosition] == '\f') {
        ++iPosition;
    }
    const char* at = iInput + iPosition;
    const char c = *at;
    iFunction = nullptr;
    iConstant = nullptr;
    switch (c) {
    case 0: iTokenKind = KEnd; return;
    case '+': iTokenKind = KPlus; ++iPosition; return;
    case '-': iTokenKind = KMinus; ++iPosition; return;
    case '*': iTokenKind = KTimes; ++iPosition; return;
    case '/': iTokenKind = KDivide; ++iPosition; return;
    case '^': iTokenKind = KPower; ++iPosition; return;
    case '(': iTokenKind = KOpen; ++iPosition; return;
    case ')': iTokenKind = KClose; ++iPosition; return;
    default: break;
    }
    if (IsDigit(c) || c == '.') {
        // Digits, an optional point with a fraction, an optional exponent
        // with at least one digit ("2e" is the number 2 and the name "e").
        int32_t n = 0;
        int32_t digits = 0;
        while (IsDigit(at[n])) ++n, ++digits;
        if (at[n] == '.') {
            ++n;
            while (IsDigit(at[n])) ++n, ++digits;
        }
        if (digits == 0) {
            // A lone point: nothing is read, and the evaluation fails on it.
            iTokenKind = KInvalid;
            return;
        }
        // The exponent is taken only once a digit is seen: "2e-3" is one number, while "2e-" stops
        // after the 2 and leaves the e to be read as a constant.
        if (at[n] == 'E' || at[n] == 'e') {
            int32_t e = n + 1;
            if (at[e] == '+' || at[e] == '-') ++e;
            if (IsDigit(at[e])) {
                while (IsDigit(at[e])) ++e;
                n = e;
            }
        }
        iNumber = ParseDecimal(at, n);
        iPosition += n;
        iTokenKind = KNumber;
        return;
    }
    if (IsNameChar(c)) {
        // Takes the longest run of letters and underscores, so "SINPI" is one unlisted name, while
        // "SIN30" splits into the function and its number.
        int32_t n = 0;
        while (IsNameChar(at[n])) ++n;
        iNameStart = iPosition;
        iNameLength = n;
        iPosition += n;
        for (const TExprFunction* f = KFunctions; f->iName; ++f) {
            if (NameIs(f->iName, at, n)) {
                iFunction = f;
                iTokenKind = KFunction;
                return;
            }
        }
        for (const TExprConstant* k = KConstants; k->iName; ++k) {
            if (NameIs(k->iName, at, n)) {
                iConstant = k;
                iTokenKind = KConstant;
                return;
            }
        }
        iTokenKind = KUnlistedName;
        return;
    }
    iTokenKind = KInvalid;
}

// A higher number binds tighter. Negation stands above the power, so "-2^2" is (-2)^2 = 4, and a
// function takes only the operand next to it: "LOG100^3" is 2^3 = 8.
int32_t CExpression::Precedence(int32_t aKind) {
    switch (aKind) {
    case KPlus:
    case KMinus: return 10;
    case KTimes:
    case KDivide: return 20;
    case KPower: return 30;
    case KFunction:
    case KNegation: return 40;
    default: return 0;  // the bottom marker
    }
}

bool CExpression::PushOper(int32_t aKind, const TExprFunction* aFunction) {
    return iOperators.Append(TOper{aKind, aFunction}) >= 0;
}

bool CExpression::PopValue(double& aValue) {
    if (iValues.Count() == 0) return false;
    aValue = iValues[iValues.Count() - 1];
    iValues.DeleteRange(iValues.Count() - 1, 1);
    return true;
}

bool CExpression::ApplyOperator(const TOper& aOper) {
    double b = 0;
    double a = 0;
    switch (aOper.iKind) {
    case KPlus:
    case KMinus:
    case KTimes:
    case KPower:
        if (!PopValue(b) || !PopValue(a)) return false;
        if (aOper.iKind == KPlus) return PushValue(a + b);
        if (aOper.iKind == KMinus) return PushValue(a - b);
        if (aOper.iKind == KTimes) return PushValue(a * b);
        return PushValue(std::pow(a, b));
    case KDivide:
        if (!PopValue(b)) return false;
        // A zero divisor fails the whole evaluation; infinities and NaN that come out of functions
        // or powers are pushed like other values.
        if (b == 0) return false;
        if (!PopValue(a)) return false;
        return PushValue(a / b);
    case KNegation:
        if (!PopValue(a)) return false;
        return PushValue(-a);
    case KFunction: {
        if (!aOper.iFunction || !PopValue(a)) return false;
        double x = a;
        if (aOper.iFunction->iAngleArgument) {
            // Cutting off whole turns first keeps the sign: 450 degrees become 90 and then pi/2,
            // -450 become -pi/2. In the remaining mode the argument passes as radians.
            if (iAngleMode == KDegrees) x = Rem(x, 360) / 360 * KTwoPi;
            else if (iAngleMode == KGrads) x = Rem(x, 400) / 400 * KTwoPi;
        }
        double y = aOper.iFunction->iFunction(x);
        if (aOper.iFunction->iAngleResult) {
            // The way back: ASIN of 1 gives pi/2, a quarter turn, which comes out as 90 degrees or
            // 100 grads.
            if (iAngleMode == KDegrees) y = Rem(y, KTwoPi) / KTwoPi * 360;
            else if (iAngleMode == KGrads) y = Rem(y, KTwoPi) / KTwoPi * 400;
        }
        return PushValue(y);
    }
    default: return false;
    }
}

// Applies the pending operators from the top down to the nearest open bracket or the bottom
// marker. The marker stays on the stack, so that the caller can see which one it met.
bool CExpression::Reduce() {
    while (iOperators.Count() > 0) {
        const TOper top = iOperators[iOperators.Count() - 1];
        if (top.iKind == KOpen || top.iKind == KBottom) return true;
        iOperators.DeleteRange(iOperators.Count() - 1, 1);
        if (!ApplyOperator(top)) return false;
    }
    return false;  // the bottom marker is gone: cannot happen
}

// Alternates between two states: an operand is due, or an operator is. aValue is written only on
// success, so a failed call leaves it as it was. An empty text fails, since its end comes where an
// operand is due.
bool CExpression::Evaluate(const char* aInput, double& aValue) {
    if (!aInput) return false;
    iInput = aInput;
    iPosition = 0;
    iOperators.Reset();
    iValues.Reset();
    NextToken();
    // The marker lies under all the operators and stops both reducing loops, so neither of them
    // empties the stack.
    if (!PushOper(KBottom)) return false;
    bool operandExpected = true;
    for (;;) {
        if (operandExpected) {
            switch (iTokenKind) {
            case KNumber:
                if (!PushValue(iNumber)) return false;
                operandExpected = false;
                break;
            case KConstant:
                if (!PushValue(iConstant->iValue)) return false;
                operandExpected = false;
                break;
            case KPlus: break;  // unary plus
            // A minus sign, an open bracket and a function wait on the stack and leave an operand
            // still due, so they can be chained: "--2" is 2, and "2^-1" negates the 1 before the
            // power and gives 0.5.
            case KMinus:
                if (!PushOper(KNegation)) return false;
                break;
            case KOpen:
                if (!PushOper(KOpen)) return false;
                break;
            case KFunction:
                if (!PushOper(KFunction, iFunction)) return false;
                break;
            default: return false;
            }
        } else {
            switch (iTokenKind) {
            case KPlus:
            case KMinus:
            case KTimes:
            case KDivide:
            case KPower: {
                if (iValues.Count() == 0) return false;
                const int32_t precedence = Precedence(iTokenKind);
                while (iOperators.Count() > 0) {
                    const TOper top = iOperators[iOperators.Count() - 1];
                    // Equal precedence is applied at once, which groups from the left: "8-3-2" is
                    // 5-2 = 3, and "2^3^2" is 8^2 = 64. A weaker operator stays: in "2+3*4" the
                    // plus waits for the product.
                    if (top.iKind == KOpen || top.iKind == KBottom || Precedence(top.iKind) < precedence) break;
                    iOperators.DeleteRange(iOperators.Count() - 1, 1);
                    if (!ApplyOperator(top)) return false;
                }
                if (!PushOper(iTokenKind)) return false;
                operandExpected = true;
                break;
            }
            case KClose:
                if (!Reduce()) return false;
                // The bottom marker here means a closing bracket without an opening one. Otherwise
                // the group's value counts as an operand, and a function before the bracket is
                // still waiting to be applied to it.
                if (iOperators[iOperators.Count() - 1].iKind != KOpen) return false;
                iOperators.DeleteRange(iOperators.Count() - 1, 1);
                break;
            case KEnd: {
                if (!Reduce()) return false;
                // An open bracket left here was never closed: "(1+2" fails.
                if (iOperators[iOperators.Count() - 1].iKind == KOpen) return false;
                iOperators.DeleteRange(iOperators.Count() - 1, 1);
                double result = 0;
                if (!PopValue(result)) return false;
                if (iOperators.Count() != 0 || iValues.Count() != 0) return false;
                aValue = result;
                return true;
            }
            default: return false;
            }
        }
        NextToken();
    }
}

// Fifteen significant digits hide the rounding of binary fractions: 0.1+0.2 prints as 0.3. Large
// values come out like 1E+20, a form NextToken reads. A text too long for the buffer is cut but
// still ends with a zero.
char* FormatExpressionNumber(double aValue, char* aBuffer, int32_t aSize) {
    if (!aBuffer || aSize <= 0) return aBuffer;
    std::snprintf(aBuffer, size_t(aSize), "%.15G", aValue);
    // A host that switched the numeric locale gets its decimal comma back
    // to a point: the evaluator reads only points.
    for (char* c = aBuffer; *c; ++c) {
        if (*c == ',') *c = '.';
    }
    return aBuffer;
}
