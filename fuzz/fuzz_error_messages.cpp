// The test list of service error messages ("testerrormessages.dat"): any
// bytes read into error codes and text ids, each a 16-bit value.
// fuzz-runs: 5000
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tasks/DisplayErrorsTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<TServiceError> entries;
    CTask_DisplayErrors::ParseTestEntries(reinterpret_cast<const char*>(aData), int32_t(aSize), entries);
    for (const TServiceError& e : entries) {
        if (e.iCode < 0 || e.iCode > 0xFFFF || e.iText < -1 || e.iText > 0xFFFF) std::abort();
    }
    if (entries.size() > aSize / 1 + 1) std::abort();
    return 0;
}
