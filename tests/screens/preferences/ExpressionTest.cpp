// The calculator's evaluator on a table of expressions in the three angle
// modes: precedence and associativity, unary signs, names and white space,
// the number syntax, the failures, and values outside a function's domain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "screens/preferences/Expression.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace expression_test {

namespace {

struct TCase {
    const char* iText;
    int32_t iMode;
    const char* iShown;  // "fail" when the evaluation fails
};

std::string Shown(CExpression& aExpression, const char* aText, int32_t aMode) {
    aExpression.SetAngleMode(aMode);
    double value = -12345;
    if (!aExpression.Evaluate(aText, value)) {
        EXPECT_EQ(value, -12345) << aText << ": a failure leaves the value alone";
        return "fail";
    }
    char buffer[64];
    return FormatExpressionNumber(value, buffer, sizeof(buffer));
}

constexpr int32_t D = CExpression::KDegrees;
constexpr int32_t R = CExpression::KRadians;
constexpr int32_t G = CExpression::KGrads;

const TCase KCases[] = {
    // Unary signs and incomplete expressions.
    {"", D, "fail"}, {"   ", D, "fail"}, {"3+", D, "fail"}, {"+3", D, "3"}, {"3++4", D, "7"},
    {"2--3", D, "5"}, {"2 * -3", D, "-6"}, {"*3", D, "fail"}, {"--2", D, "2"},
    // Every infix operator left-associative; negation and functions bind tighter.
    {"2^3^2", D, "64"}, {"-2^2", D, "4"}, {"2^-1", D, "0.5"}, {"8/2/2", D, "2"}, {"10-4-3", D, "3"},
    {"1+2*3", D, "7"}, {"(1+2)*3", D, "9"}, {"2*3^2", D, "18"}, {"SIN 30 * 2", D, "1"},
    {"V 16 + 9", D, "13"}, {"V(16 + 9)", D, "5"}, {"-(2+3)", D, "-5"}, {"((((7))))", D, "7"},
    // Angles.
    // A digit ends a name: "SIN2" is SIN 2.
    {"SIN2", D, "0.034899496702501"}, {"SIN 30", D, "0.5"}, {"SIN 390", D, "0.5"}, {"COS 60", D, "0.5"}, {"ASIN 1", D, "90"},
    {"ASIN 1", G, "100"}, {"ASIN 1", R, "1.5707963267949"}, {"SIN 100", G, "1"}, {"ATAN 1", D, "45"},
    {"COS PI", R, "-1"}, {"SIN -30", D, "-0.5"},
    // The hyperbolic functions convert like the circular ones.
    {"SINH 1", R, "1.1752011936438"}, {"SINH 180", D, "11.5487393572577"}, {"ASINH 0", D, "0"},
    {"TANH 0", R, "0"},
    // Names ignore case, white space is skipped.
    {"sin(30)", D, "0.5"}, {"SIN (30)", D, "0.5"}, {"  sIn\t30 ", D, "0.5"}, {"PI", R, "3.14159265358979"},
    {"pi", R, "3.14159265358979"}, {"e", R, "2.71828182845905"}, {"LOG 1000", D, "3"}, {"ln e", D, "1"},
    // No implicit multiplication; unlisted names and characters fail.
    {"2PI", D, "fail"}, {"(2)(3)", D, "fail"}, {"X", D, "fail"}, {"3,5", D, "fail"}, {"2 3", D, "fail"},
    {"SIN", D, "fail"}, {"PI 2", D, "fail"}, {"_", D, "fail"}, {"3#", D, "fail"},
    // Division by zero of either sign fails; domain errors do not.
    {"1/0", D, "fail"}, {"0/0", D, "fail"}, {"1/-0", D, "fail"}, {"1/(2-2)", D, "fail"},
    {"V -1", D, "-NAN"}, {"LOG 0", D, "-INF"}, {"ASIN 2", R, "NAN"}, {"10^400", D, "INF"},
    // Numbers.
    {".5", D, "0.5"}, {".", D, "fail"}, {"1+.", D, "fail"}, {"5.", D, "5"}, {"2e3", D, "2000"},
    {"2E-3", D, "0.002"}, {"2e+3", D, "2000"}, {"2e", D, "fail"}, {"2E", D, "fail"}, {"2e+", D, "fail"},
    {"1e999", D, "INF"}, {"0.1+0.2", D, "0.3"}, {"123456789012345678", D, "1.23456789012346E+17"},
    {"1/3", D, "0.333333333333333"},
    // Parentheses.
    {"(1+2", D, "fail"}, {"1+2)", D, "fail"}, {"()", D, "fail"}, {"(", D, "fail"}, {")", D, "fail"},
};

}  // namespace

TEST(Expression, TableOfCasesInTheThreeAngleModes) {
    CExpression expression;
    for (const TCase& c : KCases) {
        std::string shown = Shown(expression, c.iText, c.iMode);
        // The sign the C library prints for a NaN is its own.
        if (std::string(c.iShown) == "NAN" || std::string(c.iShown) == "-NAN") {
            if (shown == "-NAN") shown = "NAN";
            EXPECT_EQ(shown, "NAN") << c.iText;
            continue;
        }
        EXPECT_EQ(shown, c.iShown) << c.iText << " in mode " << c.iMode;
    }
}

TEST(Expression, KeepsNothingBetweenEvaluationsAndStartsInDegrees) {
    CExpression expression;
    EXPECT_EQ(expression.AngleMode(), CExpression::KDegrees);
    double value = 0;
    ASSERT_TRUE(expression.Evaluate("ASIN 1", value));
    EXPECT_EQ(value, 90);
    // A failure in the middle of a long expression leaves stacks behind
    // that the next evaluation must not see.
    EXPECT_FALSE(expression.Evaluate("(((1+2*3^4-", value));
    ASSERT_TRUE(expression.Evaluate("4", value));
    EXPECT_EQ(value, 4);
    expression.SetAngleMode(7);  // not a mode: ignored
    EXPECT_EQ(expression.AngleMode(), CExpression::KDegrees);
    EXPECT_FALSE(expression.Evaluate(nullptr, value));
}

TEST(Expression, DeepNestingAndLongNumbersGrowTheStacks) {
    CExpression expression;
    std::string text(2000, '(');
    text += "1";
    text += std::string(2000, ')');
    double value = 0;
    ASSERT_TRUE(expression.Evaluate(text.c_str(), value));
    EXPECT_EQ(value, 1);
    std::string negations(3000, '-');
    negations += "2";
    ASSERT_TRUE(expression.Evaluate(negations.c_str(), value));
    EXPECT_EQ(value, 2);
    // A number of 300 digits: longer than the reader's own buffer.
    std::string digits = "1" + std::string(299, '0') + "/1" + std::string(298, '0');
    ASSERT_TRUE(expression.Evaluate(digits.c_str(), value));
    EXPECT_DOUBLE_EQ(value, 10);
}

}  // namespace expression_test
