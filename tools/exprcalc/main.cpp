// exprcalc: the calculator's evaluator from the command line.
//
//   exprcalc "EXPR" [deg|rad|grd]   prints the value as the calculator shows
//                                   it ("%.15G") or "fail"; exit code 0, or
//                                   1 on a failed evaluation
//   exprcalc -                      reads lines "MODE<TAB>EXPR" from standard
//                                   input and prints one answer a line
//                                   (for checking many expressions at once)
//
// The angle mode is degrees unless given. Exit code 2 for a wrong command
// line or a line of standard input that is not MODE<TAB>EXPR.
#include <cstdio>
#include <cstring>
#include <string>
#include <iostream>

#include "screens/preferences/Expression.h"

namespace {

int32_t ModeOf(const char* aText) {
    if (!std::strcmp(aText, "deg")) return CExpression::KDegrees;
    if (!std::strcmp(aText, "rad")) return CExpression::KRadians;
    if (!std::strcmp(aText, "grd")) return CExpression::KGrads;
    return -1;
}

bool Answer(CExpression& aExpression, const char* aText) {
    double value = 0;
    if (!aExpression.Evaluate(aText, value)) {
        std::puts("fail");
        return false;
    }
    char buffer[64];
    std::puts(FormatExpressionNumber(value, buffer, sizeof(buffer)));
    return true;
}

}  // namespace

int main(int aArgc, char** aArgv) {
    if (aArgc < 2 || aArgc > 3) {
        std::fprintf(stderr, "usage: exprcalc \"EXPR\" [deg|rad|grd]\n       exprcalc -   (lines MODE<TAB>EXPR)\n");
        return 2;
    }
    CExpression expression;
    if (aArgc == 2 && !std::strcmp(aArgv[1], "-")) {
        std::string line;
        while (std::getline(std::cin, line)) {
            const size_t tab = line.find('\t');
            const int32_t mode = tab == std::string::npos ? -1 : ModeOf(line.substr(0, tab).c_str());
            if (mode < 0) {
                std::fprintf(stderr, "exprcalc: a line is MODE<TAB>EXPR with MODE deg, rad or grd\n");
                return 2;
            }
            expression.SetAngleMode(mode);
            Answer(expression, line.c_str() + tab + 1);
        }
        return 0;
    }
    if (aArgc == 3) {
        const int32_t mode = ModeOf(aArgv[2]);
        if (mode < 0) {
            std::fprintf(stderr, "exprcalc: the angle mode is deg, rad or grd, not \"%s\"\n", aArgv[2]);
            return 2;
        }
        expression.SetAngleMode(mode);
    }
    return Answer(expression, aArgv[1]) ? 0 : 1;
}
