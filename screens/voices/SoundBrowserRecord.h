// The record the sound browser (gadget 59) is opened with, apart from the
// screen: the opener owns it, and the browser writes the chosen sound or
// file, or the cancellation, back into it before it closes.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

struct TParamsSoundBrowser {
    static constexpr int32_t KMaxDepth = 8;
    int32_t iSound = 0;            // in/out: a built-in sound id; -1 for a file or the recording entry
    int32_t iHasCurrent = 0;       // the current sound (or file) is selected at start
    int32_t iMessage = -1;         // text id of the top level's message line
    Tbuf<512> iFile;               // in/out: the chosen file
    int32_t iWithBuiltIn = 1;      // the built-in sounds at the top level
    int32_t iWithRecording = 0;    // the recording entry last at the top level
    int32_t iRecordRequested = 0;  // out: the recording entry was chosen
    int32_t iPlayOnChoice = 0;     // a chosen sound is played before the browser closes
    int32_t iActive = 0;           // 1 while the browser is prepared, 0 once a choice is made
    Tbuf<256> iChosenText;         // out
    Tbuf<512> iFolder;             // the folder shown last, kept for the next opening
    int32_t iDepth = 0;            // its depth below the sounds folder (0 to 8)
    int32_t iSelected = 0;
    int32_t iFirstButton = 9;      // StrFinished
    int32_t iSecondButton = 8;     // StrCancel
    int32_t iCancelled = 0;        // out: left with the second button
};
