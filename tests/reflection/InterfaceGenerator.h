// Writes out, from the method table, the typed interface classes, their
// records and the 28 proxies (reflection/interfaces/Generated.h and .cpp).
#pragma once
#include <string>

namespace reflection_test {

struct TGeneratedInterfaces {
    std::string iHeader;
    std::string iSource;
};

TGeneratedInterfaces GenerateInterfaces();

} // namespace reflection_test
