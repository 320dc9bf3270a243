// Postcode files read from damaged copies of a file the writer made: every
// entry of a file that opens, its bisection and its parts.
// fuzz-runs: 1000
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <cstdio>

#include "fuzz/FuzzFiles.h"
#include "search/PostcodeFile.h"
#include "tools/mapwriter/PostcodeWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> good = mapwriter::WritePostcodeFile(
        {{"SW1A 1AA", 1, 2}, {"EC1A 1BB", 3, 4}, {"W1A 0AX", 5, 6}, {"M1 1AE", 7, 8}}, aSize % 2 ? 3 : 0);
    static const std::string path = fuzz::ScratchPath("postcodes.postal");
    if (!fuzz::WriteFile(path, fuzz::Damaged(good, aData, aSize))) return 0;
    CPostcodeFile file;
    if (file.Open(Tbuf<256>(path.c_str())) == 0) {
        TPoint point;
        for (int32_t i = -1; i <= file.EntryCount(); ++i) file.ReadEntry(i, &point);
        Tbuf<32> typed;
        typed.CopyBytes(aData, int32_t(aSize > 20 ? 20 : aSize));
        file.FindFirst(typed);
        file.SelectPart(typed);
        for (int32_t i = 0; i < file.EntryCount(); ++i) file.ReadEntry(i, &point);
    }
    std::remove(path.c_str());
    return 0;
}
