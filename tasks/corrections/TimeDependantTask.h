// The time-dependent correction task (gadget 291): when a map situation
// applies, either a single date until which it lasts, or a validity made of
// a date range within the year, days of the week and up to two times of
// day. It walks the situation screens, the date setter and the clock
// setter on a working record and writes the result into the caller's
// record when the user leaves the overview.
#pragma once
#include <cstdint>

#include "foundation/time/DateTime.h"
#include "screens/preferences/SetterRecords.h"
#include "screens/preferences/TemporaryCorrectionScreens.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

// The caller's record.
struct TParamsTimeDependant {
    int32_t iMode = 0;    // 0 or 1 a single until date, 2 a validity
    int32_t iResult = 0;  // 0 done, non-zero cancelled
    int32_t iDays[7] = {};  // Sunday first
    TCalDateTime iStartDate, iEndDate;  // modes 0 and 1: the end date is the until date
    TCalDateTime iWindowStart[2], iWindowEnd[2];
    int32_t iWindows = 1;
};

class CTask_MapTimeDependant : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 291;
    explicit CTask_MapTimeDependant(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsTimeDependant); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    const TTemporaryCorrectionValidity& Working() const { return iValidity; }
    int32_t WindowIndex() const { return iWindow; }

protected:
    // Now, by the local clock (the tests give their own).
    virtual TCalDateTime Now() const;
    // The time of day in seconds, by the local clock.
    virtual int32_t TimeOfDay() const;

private:
    void ResetWindow(int32_t aWindow);
    void OpenClock(TParamsClockSetter& aClock, const char* aMessage, int32_t aCode);
    void WriteRecord();
    void AfterYear();
    TParamsTimeDependant* iRecord = nullptr;
    TTemporaryCorrectionValidity iValidity;
    TTemporaryCorrectionChoice iYear, iDay;
    TParamsDateSetter iStart, iEnd;
    TParamsClockSetter iClockStart[2], iClockEnd[2];
    int32_t iWindow = 0;
    TParamsQueryGadget iQuery;
    Tbuf<512> iMessage;
};

void AddTimeDependantTaskClass();
