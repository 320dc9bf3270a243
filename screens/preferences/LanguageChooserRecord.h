// The record the language chooser (gadget 3) is opened with, apart from the
// screen, so that the main menu opens it without seeing the preference
// screens. In pick-only mode the chooser writes the language chosen, and a
// cancellation, back into it.
#pragma once
#include <cstdint>

struct TParamsLanguageChooser {
    TParamsLanguageChooser() { Reset(); }
    void Reset() {
        iMode = 0;
        iCaption = -1;
        iChosen = -1;
        iCancelled = 0;
    }
    int32_t iMode;       // 0 normal, 1 first use, 2 pick only
    int32_t iCaption;    // list caption text; negative: "Language"
    int32_t iChosen;     // out, mode 2: the chosen language index
    int32_t iCancelled;  // out: 1 when left with Back
};
