// The records of the small editing screens (the clock setter, gadget 45;
// the date setter, 287; the spin control, 235), apart from the screens, so
// that the screens that open a setter include these and not the setter.
// The opener owns the record; the setter writes its value (and for the
// clock and date a cancellation flag) back into it before it closes.
#pragma once
#include <cstdint>

#include "foundation/time/DateTime.h"

// Times are seconds of the day; -1 means none.
struct TParamsClockSetter {
    TParamsClockSetter() { Reset(); }
    void Reset();

    int32_t iMessageText;       // the message line's text id, -1 none
    const char* iCaption;       // drawn above the clock, null none (not owned)
    int32_t iLiveClock;         // edit the device's clock instead of iValue
    int32_t iTenMinuteCarry;    // the ten-minute field carries into the hour
    int32_t iBackButton;        // the second bottom button is StrBack
    int32_t iCancelButton;      // ... StrCancel (before the back flag)
    int32_t iMinuteStep;        // minutes
    int32_t iMinimum;           // seconds of the day, -1 none
    int32_t iMaximum;           // seconds of the day, -1 none (86400 with a minimum only)
    int32_t iValue;             // seconds of the day, in and out (value mode)
    int32_t iCancelled;         // 1 when left by Back in value mode
    int32_t iBlinkingColon;     // the ":" blinks with the 500 ms phase
};

struct TParamsDateSetter {
    TParamsDateSetter() { Reset(); }
    void Reset();

    int32_t iMessageText;
    int32_t iBackButton;
    int32_t iCancelButton;
    TCalDateTime iMinimum;  // a null date: no limit
    TCalDateTime iMaximum;
    TCalDateTime iValue;    // in and out, changed at every step
    int32_t iCancelled;
    // Day, month and year in that order whatever the date format; the last
    // day of a month shows as StrDateEndOfMonth and the caption shows the
    // weekday.
    int32_t iEndOfMonth;
    int32_t iShowDay;
    int32_t iShowMonth;
    int32_t iShowYear;
};

struct TParamsSpinControl {
    TParamsSpinControl() { Reset(); }
    void Reset() { iMessageText = -1, iValue = 0, iMaximum = 10, iMinimum = 0, iStep = 1; }

    int32_t iMessageText;
    int32_t iValue;  // in and out, changed at every step
    int32_t iMaximum;
    int32_t iMinimum;
    int32_t iStep;
};
