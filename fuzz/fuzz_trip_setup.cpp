// The trip-reporting set-up file the main menu keeps: one line with four
// flags and the licence plate, damaged by the input (or the input itself).
// A file read whole is written back and must read back the same.
// fuzz-runs: 3000
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "screens/mainmenu/TripReportingSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = fuzz::ScratchPath("tripsetup.dat");
    static const std::string text = "1 1 0 1 MC-4711\n";
    static const std::vector<uint8_t> valid(text.begin(), text.end());
    static const bool based = [] {
        fuzz::WriteFile(path, valid);
        TTripReportingSetup setup;
        fuzz::ExpectBase(setup.LoadFrom(path.c_str()) == 0 && setup.iReady == 1 && setup.iPlate.Length() == 7,
                         "trip set-up");
        return true;
    }();
    (void)based;
    if (aSize > 0 && (aData[0] & 1)) fuzz::WriteFile(path, aData + 1, aSize - 1);
    else fuzz::WriteFile(path, fuzz::Damaged(valid, aData, aSize));
    TTripReportingSetup setup;
    if (setup.LoadFrom(path.c_str()) != 0) {
        // Refused: nothing of it is kept.
        if (setup.iReady || setup.iPlate.Length()) std::abort();
        return 0;
    }
    TTripReportingSetup again;
    if (setup.SaveTo(path.c_str()) != 0 || again.LoadFrom(path.c_str()) != 0) std::abort();
    if (again.iReady != setup.iReady || again.iMiles != setup.iMiles || again.iContinuous != setup.iContinuous ||
        again.iEnabled != setup.iEnabled)
        std::abort();
    return 0;
}
