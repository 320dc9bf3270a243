// The distance between two dates in calendar units: years, months, days,
// hours, minutes and seconds, borrowing as a person counts ("31 January
// 10:00 to 1 March 09:30 is one month and 23 hours 30 minutes").
#pragma once
#include <cstdint>

#include "foundation/time/DateTime.h"

class TCalDateTimePeriod {
public:
    TCalDateTimePeriod() = default;
    // From aStart to the local clock time now.
    explicit TCalDateTimePeriod(const TCalDateTime& aStart) { SetToNow(aStart); }
    virtual ~TCalDateTimePeriod() = default;

    // Both ends go through their seconds (microseconds dropped), then Compute.
    void Set(const TCalDateTime& aStart, const TCalDateTime& aEnd);
    // To the local clock time (the epoch when the clock is not set).
    void SetToNow(const TCalDateTime& aStart);
    // The units; an end before the start swaps the two (iInOrder 0).
    void Compute();

    uint32_t Days() const;  // whole days between the ends
    int32_t TotalMonths() const { return iYears * 12 + iMonths; }
    uint32_t TotalMinutes() const { return Days() * 1440 + uint32_t(iHours * 60 + iMinutes); }

    TCalDateTime iStart;
    TCalDateTime iEnd;
    int32_t iYears = 0;
    int32_t iMonths = 0;   // 0 to 11
    int32_t iDays = 0;
    int32_t iHours = 0;    // 0 to 23
    int32_t iMinutes = 0;  // 0 to 59
    int32_t iSeconds = 0;  // 0 to 59
    int32_t iInOrder = 0;  // 1 when the end given was not before the start
};
