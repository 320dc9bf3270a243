// The language list file shipped with the map data ("lanspec.cfg"): any
// bytes read into rows of the language code table.
// fuzz-runs: 5000
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "screens/preferences/LanguageHotlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<int32_t> rows;
    CMenuLanguageHotlist::ParseText(reinterpret_cast<const char*>(aData), int32_t(aSize), rows);
    int32_t count = 0;
    CMenuLanguageHotlist::CodeTable(count);
    for (int32_t row : rows) {
        if (row < 0 || row >= count) std::abort();
    }
    // Lines are read only while fewer than five entries were found; a
    // line of at most 127 characters holds at most 64 codes.
    if (rows.size() > 4 + 64) std::abort();
    return 0;
}
