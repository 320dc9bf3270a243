/*
 * Converts between numbers and blank-padded decimal text in fields that have no terminating zero,
 * so the loops and copies are bounded by the width.
 */
#include "services/xmsg/DecimalField.h"

#include <cstdio>
#include <cstring>

int32_t ReadDecimalField(const uint8_t* aField, int32_t aWidth, int32_t& aValue) {
    int32_t i = 0;
    while (i < aWidth && (aField[i] == ' ' || aField[i] == '\t')) ++i;
    bool negative = false;
    if (i < aWidth && (aField[i] == '-' || aField[i] == '+')) negative = aField[i++] == '-';
    int64_t value = 0;
    for (; i < aWidth && aField[i] >= '0' && aField[i] <= '9'; ++i) {
        // Further digits are skipped once the value reaches 2^40: it is already past the 32-bit
        // limits, and 64 bits cannot overflow.
        if (value < int64_t(1) << 40) value = value * 10 + (aField[i] - '0');
    }
    if (negative) value = -value;
    // "0 " is accepted, while " 0", "-0" and a blank field are refused.
    if (value == 0 && !(aWidth > 0 && aField[0] >= '0' && aField[0] <= '9')) return 0;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    aValue = int32_t(value);
    return 1;
}

int32_t WriteDecimalField(uint8_t* aField, int64_t aValue, int32_t aWidth) {
    char digits[24];
    const int32_t n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(aValue));
    if (n < 0 || n > aWidth) return 0;
    std::memcpy(aField, digits, size_t(n));
    std::memset(aField + n, ' ', size_t(aWidth - n));
    return 1;
}

int32_t AppendDecimalField(TByteBuffer& aOut, int64_t aValue, int32_t aWidth) {
    uint8_t field[24];
    if (aWidth > int32_t(sizeof field) || !WriteDecimalField(field, aValue, aWidth)) return -1;
    return aOut.Append(field, aWidth);
}
