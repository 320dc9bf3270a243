// Calendar fields and their arithmetic. Dates travel as calendar fields
// (TDateTime) or as unsigned 32-bit UTC seconds since 1970-01-01 00:00:00
// (Gregorian calendar, 86400 seconds a day, no leap seconds, good up to 2106).
#pragma once
#include <cstdint>

// Month is 0 to 11 and day is the day of the month minus one (0 to 30).
class TDateTime {
public:
    TDateTime() = default;
    TDateTime(const TDateTime&) = default;
    TDateTime& operator=(const TDateTime&) = default;
    virtual ~TDateTime() = default;

    // Stores the seven fields and returns 0 when month, day, hour, minute,
    // second and microsecond lie in their ranges (the year is not examined);
    // otherwise stores nothing and returns -2.
    int32_t Set(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour, int32_t aMinute,
                int32_t aSecond, int32_t aMicroSecond = 0);
    // 0 for Sunday to 6 for Saturday (Zeller's congruence).
    int32_t DayOfWeek() const;

    int32_t iYear = 0;  // full year, such as 2013
    int32_t iMonth = 0;
    int32_t iDay = 0;
    int32_t iHour = 0;
    int32_t iMinute = 0;
    int32_t iSecond = 0;
    int32_t iMicroSecond = 0;
};

int32_t IsLeapYear(int32_t aYear);
// Days of month aMonth (0 to 11) in aYear; 0 for a month outside 0 to 11.
int32_t DaysInMonth(int32_t aYear, int32_t aMonth);

// UTC fields of aSeconds; microsecond 0. aOut is left alone if the fields
// would come out of range.
void SecondsToDateTime(uint32_t aSeconds, TDateTime& aOut);
// UTC seconds of the fields; fields beyond their ranges carry over (month 12
// is January of the next year, hour 24 the next day); the microseconds are
// ignored. 0 for dates before 1970 or beyond the 32-bit range.
uint32_t DateTimeToSeconds(const TDateTime& aDate);

// SetNow modes.
enum ESetNowMode : int32_t {
    ESetNowClear = 0,        // every field 0
    ESetNowLocal = 1,        // local clock time, the epoch when not set
    ESetNowLocalOrGps = 2,   // local clock time, else the GPS time
};

class TCalDateTime : public TDateTime {
public:
    TCalDateTime() = default;  // every field 0: a null date
    explicit TCalDateTime(uint32_t aSeconds) { SetSeconds(aSeconds); }
    explicit TCalDateTime(ESetNowMode aMode) { SetNow(aMode); }

    using TDateTime::Set;
    uint32_t Seconds() const { return DateTimeToSeconds(*this); }
    void SetSeconds(uint32_t aSeconds) { SecondsToDateTime(aSeconds, *this); }
    uint32_t SecondsOfDay() const { return uint32_t(iHour * 3600 + iMinute * 60 + iSecond); }
    uint32_t DateSeconds() const { return Seconds() - SecondsOfDay(); }  // start of the day
    int32_t IsNull() const { return Seconds() == 0; }
    int32_t DaysInMonth(int32_t aMonth) const { return ::DaysInMonth(iYear, aMonth); }

    // Nothing for 0; otherwise the fields are recomputed from the seconds
    // (32-bit, wrapping) and the microseconds become 0.
    void AddSeconds(int32_t aSeconds);
    void AddDays(int32_t aDays);
    // Calendar moves; a day beyond the new month's last day becomes that day.
    void AddMonths(int32_t aMonths);
    void AddYears(int32_t aYears);
    // The date at midnight, when month and day are a real date; otherwise
    // aOut is left as it is. Returns aOut.
    TCalDateTime& DateOnly(TCalDateTime& aOut) const;

    static int32_t IsBefore(const TCalDateTime& aA, const TCalDateTime& aB);
    static int32_t IsNotAfter(const TCalDateTime& aA, const TCalDateTime& aB);
    static int32_t IsNotBefore(const TCalDateTime& aA, const TCalDateTime& aB);

    // Mode 0: every field 0, returns 0. Mode 1: the local clock time (the
    // epoch when not set), returns the clock quality. Mode 2: the local clock
    // time, or the local GPS time when the clock is not set (quality 3 or 1).
    // Other modes change nothing and return 0.
    int32_t SetNow(int32_t aMode);
    // 1 when this date is the local clock's day (the epoch when not set).
    int32_t IsToday() const;
};
