// The record the micro browser (gadget 162, the service scripts' task) is
// opened with, apart from the task, so that the main menu opens it for its
// online items without seeing the tasks. The opener sets the entry kind
// (and for kind 7 the script's name); the browser writes its result back.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

struct TParamsMicroBrowser {
    enum : int32_t {
        EInitCMapD = 1, EInitNUpd = 2, EInitVD = 3, EInitPD = 4, EGetData = 5, EStartTrafficPull = 6, ENamed = 7
    };
    int32_t iResult = 0;    // 1 while the browser runs; 0 after "back" on the first statement
    int32_t iPointer = 0;   // cleared by the browser
    int32_t iEntryKind = 0;
    Tbuf<32> iName;         // the script of entry kind 7 (read for that kind only)
};
