/*
 * Finds the reference data folder, from NAV_SHARED_DATA or a default.
 */
#include "tests/support/Harness.h"

#include <cstdlib>

namespace test {

const char* SharedDataDir() {
    const char* dir = std::getenv("NAV_SHARED_DATA");
    return dir ? dir : "../shared/data";
}

} // namespace test
