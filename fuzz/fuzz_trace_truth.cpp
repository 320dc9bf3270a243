// The ground truth of a drive (trackmatch --truth FILE): any bytes give the
// fixes or a message, and the fixes read back write the same text again.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tracegen/TraceGen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // Half the inputs start as a truth file, so the lines get read.
    std::string text(reinterpret_cast<const char*>(aData), aSize);
    if (aSize > 0 && (aData[0] & 1)) text = "tracegen-truth 1 36000\n" + text.substr(1);
    std::vector<tracegen::TTruthFix> fixes;
    std::string error;
    const int32_t r = tracegen::ReadTruth(text, fixes, error);
    if (r != 0) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::ostringstream out;
    tracegen::WriteTruth(out, fixes);
    std::vector<tracegen::TTruthFix> again;
    if (tracegen::ReadTruth(out.str(), again, error) != 0 || again.size() != fixes.size()) std::abort();
    for (size_t i = 0; i < fixes.size(); ++i)
        if (again[i].iFrom != fixes[i].iFrom || again[i].iTo != fixes[i].iTo || !(again[i].iPoint == fixes[i].iPoint) ||
            again[i].iValid != fixes[i].iValid)
            std::abort();
    return 0;
}
