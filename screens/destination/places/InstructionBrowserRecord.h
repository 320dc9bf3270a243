// The record the instruction browser (gadget 43) is opened with, apart from
// the screen: the browser writes the instruction chosen (or -1 for Back)
// back into it before it closes.
#pragma once
#include <cstdint>

struct TParamsInstructionBrowser {
    int32_t iChosen = -1;     // out: -1 when left with Back
    int32_t iAvoidMode = 0;   // non-zero: the avoid elements
};
