// Small tests of numbers that the menu's rules are written in: a number in
// a range, a number among a few (device models, command numbers).
#pragma once
#include <cstdint>
#include <initializer_list>

namespace menuvalues {

inline bool Between(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }

inline bool OneOf(int32_t aValue, std::initializer_list<int32_t> aValues) {
    for (int32_t v : aValues)
        if (v == aValue) return true;
    return false;
}

} // namespace menuvalues
