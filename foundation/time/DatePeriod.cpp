/*
 * Splits the span between two dates into calendar units: both ends pass through whole seconds, are
 * put in order, and have their fields subtracted, with borrowing from seconds up to years.
 */
#include "foundation/time/DatePeriod.h"

void TCalDateTimePeriod::Set(const TCalDateTime& aStart, const TCalDateTime& aEnd) {
    iStart.SetSeconds(aStart.Seconds());
    iEnd.SetSeconds(aEnd.Seconds());
    Compute();
}

void TCalDateTimePeriod::SetToNow(const TCalDateTime& aStart) {
    const TCalDateTime now(ESetNowLocal);
    Set(aStart, now);
}

void TCalDateTimePeriod::Compute() {
    const uint32_t a = iStart.Seconds();
    const uint32_t b = iEnd.Seconds();
    iInOrder = b >= a ? 1 : 0;
    if (b < a) {
        iStart.SetSeconds(b);
        iEnd.SetSeconds(a);
    }
    iYears = iEnd.iYear - iStart.iYear;
    iMonths = iEnd.iMonth - iStart.iMonth;
    iDays = iEnd.iDay - iStart.iDay;
    iHours = iEnd.iHour - iStart.iHour;
    iMinutes = iEnd.iMinute - iStart.iMinute;
    iSeconds = iEnd.iSecond - iStart.iSecond;
    if (iSeconds < 0) {
        iSeconds += 60;
        --iMinutes;
    }
    if (iMinutes < 0) {
        iMinutes += 60;
        --iHours;
    }
    if (iHours < 0) {
        iHours += 24;
        --iDays;
    }
    if (iDays < 0) {  // a month's worth of days: the start's month
        // At this point iDays is no lower than minus the start month's length, so one borrow is
        // enough. 31 January 10:00 to 1 March 09:30 reaches here with -31 days and 2 months, and
        // leaves with 0 days and 1 month.
        iDays += iStart.DaysInMonth(iStart.iMonth);
        --iMonths;
    }
    if (iMonths < 0) {
        iMonths += 12;
        --iYears;
    }
}

// Relies on the order Compute gave the ends; with the end before the start the unsigned difference
// would wrap.
uint32_t TCalDateTimePeriod::Days() const { return (iEnd.Seconds() - iStart.Seconds()) / 86400; }
