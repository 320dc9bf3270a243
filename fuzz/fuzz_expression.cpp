// Text into the calculator's evaluator in each angle mode: whatever the
// keypad or a caller hands it, it answers a value or false and never reads
// past the text's end.
#include <cstdint>
#include <vector>

#include "screens/preferences/Expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<char> text(aData, aData + aSize);
    text.push_back(0);
    CExpression expression;
    for (int32_t mode = 0; mode < 3; ++mode) {
        expression.SetAngleMode(mode);
        double value = 0;
        if (expression.Evaluate(text.data(), value)) {
            char buffer[64];
            FormatExpressionNumber(value, buffer, sizeof(buffer));
        }
    }
    return 0;
}
