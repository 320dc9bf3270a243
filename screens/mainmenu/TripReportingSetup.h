// The trip-reporting set-up the menu's trip-reporting flow writes.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

// The trip-reporting set-up: each value pending while the set-up asks for
// it, committed when the user confirms the summary. Kept in a small file of
// its own beside the user's data.
struct TTripReportingSetup {
    Tbuf<16> iPendingPlate;
    int32_t iPendingMiles = 0;
    int32_t iPendingContinuous = 0;
    Tbuf<16> iPlate;
    int32_t iMiles = 0;
    int32_t iContinuous = 0;
    int32_t iReady = 0;    // set up (committed at least once, not removed)
    int32_t iEnabled = 0;  // logging switched on

    void Commit();
    // Logging off; with aDelete the set-up is forgotten too.
    void SwitchOff(int32_t aDelete);
    // The file's path: the folder of kind 36 and "tripsetup.dat".
    static void Path(Tdes& aOut);
    int32_t Load();  // 0, -1 no file, -2 damaged (the set-up is then empty)
    int32_t Save();  // 0, or -1 when it cannot be written
    // The same on a file named in the platform's form.
    int32_t LoadFrom(const char* aOsPath);
    int32_t SaveTo(const char* aOsPath);
};
