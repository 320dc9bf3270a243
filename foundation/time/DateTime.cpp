/*
 * Converts between calendar fields and 32-bit seconds, and moves and compares dates on top of
 * that. Moves by seconds or days go through the seconds and come back as normalised fields, while
 * moves by months or years change the fields directly and then pull the day back into the month.
 * Comparisons use the seconds, so microseconds play no part, and dates outside the 32-bit range
 * all count as 0 and compare equal. SetNow fills a date from the clock functions.
 */
#include "foundation/time/DateTime.h"

#include "foundation/active/Errors.h"
#include "foundation/time/WallClock.h"

namespace {

constexpr int32_t KDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int64_t KSecondsPerDay = 86400;

// Days from 1970-01-01 to the first of aMonth (1 to 12) of aYear, proleptic
// Gregorian (the days-from-civil method: years counted from March).
int64_t DaysFromCivil(int64_t aYear, int64_t aMonth) {
    // January and February count with the previous year, which puts the leap day at the very end
    // of a counted year.
    aYear -= aMonth <= 2;
    // Division truncates towards zero, so negative years are shifted first; that keeps yoe within
    // 0 to 399.
    const int64_t era = (aYear >= 0 ? aYear : aYear - 399) / 400;
    const int64_t yoe = aYear - era * 400;
    const int64_t doy = (153 * (aMonth + (aMonth > 2 ? -3 : 9)) + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts day 0 to 1970-01-01. For January 1970 the counted year is 1969, era 4, yoe 369, doy
    // 306 and doe 135080; 4 * 146097 + 135080 = 719468, which leaves 0.
    return era * 146097 + doe - 719468;
}

// Rounds down where plain division would round towards zero: -1 month is year -1, month 11, not
// year 0 with a negative month.
int64_t FloorDiv(int64_t aA, int64_t aB) {
    int64_t q = aA / aB;
    if ((aA % aB != 0) && ((aA < 0) != (aB < 0))) --q;
    return q;
}

// Needs iMonth within 0 to 11, since DaysInMonth gives 0 for other months.
void ClampDay(TCalDateTime& aDate) {
    const int32_t last = DaysInMonth(aDate.iYear, aDate.iMonth) - 1;
    if (aDate.iDay > last) aDate.iDay = last;
}

} // namespace

int32_t TDateTime::Set(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour, int32_t aMinute,
                       int32_t aSecond, int32_t aMicroSecond) {
    // The day is checked against 30 whatever the month, so 31 April is accepted; DateTimeToSeconds
    // then carries it to 1 May.
    if (aMonth < 0 || aMonth > 11 || aDay < 0 || aDay > 30 || aHour < 0 || aHour > 23 ||
        aMinute < 0 || aMinute > 59 || aSecond < 0 || aSecond > 59 || aMicroSecond < 0 ||
        aMicroSecond > 999999)
        return KErrBadInput;
    iYear = aYear;
    iMonth = aMonth;
    iDay = aDay;
    iHour = aHour;
    iMinute = aMinute;
    iSecond = aSecond;
    iMicroSecond = aMicroSecond;
    return 0;
}

int32_t TDateTime::DayOfWeek() const {
    const int32_t d = iDay + 1;
    const bool early = iMonth < 2;  // January and February count as months 11 and 12
    const int32_t m = early ? iMonth + 11 : iMonth - 1;
    const int32_t year = early ? iYear - 1 : iYear;
    const int32_t y = year % 100;
    const int32_t c = year / 100;
    // The 7000, a multiple of 7, keeps the sum positive despite -2 * c, as % would otherwise give
    // a negative day. 1 January 1970 has d 1, m 11, y 69, c 19: 1 + 28 + 69 + 17 + 4 - 38 + 7000 =
    // 7081, and 7081 % 7 = 4, Thursday.
    return (d + (26 * m - 2) / 10 + y + y / 4 + c / 4 - 2 * c + 7000) % 7;
}

int32_t IsLeapYear(int32_t aYear) {
    return (aYear % 4 == 0 && (aYear % 100 != 0 || aYear % 400 == 0)) ? 1 : 0;
}

int32_t DaysInMonth(int32_t aYear, int32_t aMonth) {
    if (aMonth < 0 || aMonth > 11) return 0;
    return KDaysInMonth[aMonth] + (aMonth == 1 ? IsLeapYear(aYear) : 0);
}

void SecondsToDateTime(uint32_t aSeconds, TDateTime& aOut) {
    const int64_t days = int64_t(aSeconds) / KSecondsPerDay;
    const int64_t rest = int64_t(aSeconds) % KSecondsPerDay;
    // Civil from days (the inverse of DaysFromCivil).
    const int64_t z = days + 719468;
    // The input is unsigned, so z is positive and needs no rounding correction here.
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far in the era, so that dividing by 365 gives the year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;  // 1 to 12
    // Undoes the March-based count: January and February belong to the next calendar year.
    const int64_t year = yoe + era * 400 + (month <= 2);

    const int32_t hour = int32_t(rest / 3600);
    const int32_t minute = int32_t(rest / 60 % 60);
    const int32_t second = int32_t(rest % 60);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return;
    aOut.iYear = int32_t(year);
    aOut.iMonth = int32_t(month - 1);
    aOut.iDay = int32_t(day - 1);
    aOut.iHour = hour;
    aOut.iMinute = minute;
    aOut.iSecond = second;
    aOut.iMicroSecond = 0;
}

uint32_t DateTimeToSeconds(const TDateTime& aDate) {
    // Carry the months into the year first, then let days, hours, minutes
    // and seconds carry through a plain sum, as the C library normalises.
    const int64_t months = int64_t(aDate.iYear) * 12 + aDate.iMonth;
    const int64_t year = FloorDiv(months, 12);
    const int64_t month = months - year * 12;  // 0 to 11
    const int64_t days = DaysFromCivil(year, month + 1) + aDate.iDay;
    const int64_t seconds = days * KSecondsPerDay + int64_t(aDate.iHour) * 3600 +
                            int64_t(aDate.iMinute) * 60 + aDate.iSecond;
    // The 0 for an unrepresentable date is also the value of the epoch itself, so IsNull is true
    // for both.
    if (seconds < 0 || seconds > int64_t(UINT32_MAX)) return 0;
    return uint32_t(seconds);
}

// ---- TCalDateTime -----------------------------------------------------------

void TCalDateTime::AddSeconds(int32_t aSeconds) {
    if (aSeconds == 0) return;
    // A negative count works through 32-bit wrapping: adding uint32_t(-1) subtracts one second.
    // AddDays relies on the same for its product.
    SetSeconds(Seconds() + uint32_t(aSeconds));
    iMicroSecond = 0;
}

void TCalDateTime::AddDays(int32_t aDays) {
    if (aDays == 0) return;
    SetSeconds(Seconds() + uint32_t(aDays) * 86400u);
    iMicroSecond = 0;
}

void TCalDateTime::AddMonths(int32_t aMonths) {
    if (aMonths == 0) return;
    if (aMonths < -11 || aMonths > 11) {
        // Whole years go first, leaving -11 to 11 months, so one fold below is enough for a month
        // that started in range. January 2013 minus 14 months becomes January 2012, then November
        // 2011.
        iYear += aMonths / 12;
        aMonths %= 12;  // keeps the sign of the count
    }
    iMonth += aMonths;
    if (iMonth > 11) {
        iMonth -= 12;
        ++iYear;
    } else if (iMonth < 0) {
        iMonth += 12;
        --iYear;
    }
    // 31 January 2013 plus one month becomes 28 February. The lost days do not come back: one
    // month back from there is 28 January.
    ClampDay(*this);
}

void TCalDateTime::AddYears(int32_t aYears) {
    if (aYears == 0) return;
    iYear += aYears;
    // Matters for 29 February: 2012 plus one year gives 28 February 2013.
    ClampDay(*this);
}

TCalDateTime& TCalDateTime::DateOnly(TCalDateTime& aOut) const {
    // The :: is needed because the one-argument member DaysInMonth hides the free function.
    if (iMonth < 0 || iMonth > 11 || iDay < 0 || iDay >= ::DaysInMonth(iYear, iMonth)) return aOut;
    aOut.iYear = iYear;
    aOut.iMonth = iMonth;
    aOut.iDay = iDay;
    aOut.iHour = 0;
    aOut.iMinute = 0;
    aOut.iSecond = 0;
    aOut.iMicroSecond = 0;
    return aOut;
}

int32_t TCalDateTime::IsBefore(const TCalDateTime& aA, const TCalDateTime& aB) {
    return aA.Seconds() < aB.Seconds() ? 1 : 0;
}

int32_t TCalDateTime::IsNotAfter(const TCalDateTime& aA, const TCalDateTime& aB) {
    return aA.Seconds() <= aB.Seconds() ? 1 : 0;
}

int32_t TCalDateTime::IsNotBefore(const TCalDateTime& aA, const TCalDateTime& aB) {
    return aA.Seconds() >= aB.Seconds() ? 1 : 0;
}

int32_t TCalDateTime::SetNow(int32_t aMode) {
    switch (aMode) {
    case ESetNowClear:
        *this = TCalDateTime();
        return 0;
    case ESetNowLocal:
        return GetClockDateTimeOrEpoch(*this, 1);
    case ESetNowLocalOrGps: {
        const int32_t quality = GetClockDateTime(*this, 1);
        if (quality == 1 || quality == 2) return GetGpsDateTime(*this, 1);
        return quality;
    }
    default:
        return 0;
    }
}

int32_t TCalDateTime::IsToday() const {
    TCalDateTime now(ESetNowLocal);
    // Compares the midnights of both dates, so the time of day has no influence.
    return DateSeconds() == now.DateSeconds() ? 1 : 0;
}
