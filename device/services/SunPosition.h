// Sunrise and sunset for a date and a position (low-precision solar
// ephemeris), and whether a time of day lies in daylight. Dates and times
// are UTC, as a GPS fix gives them; the ephemeris is computed again only when
// the date or the position changes.
#pragma once
#include <cstdint>

class CSunPosition {
public:
    enum EStatus : int32_t { EKnown = 0, ENoAnswer = 1, ENoCrossing = 2 };

    CSunPosition();

    // 0 when there is no answer; else 1 with *aDaylight 1 in daylight and 0
    // at night. aMonth is 1..12; degrees east and north are positive.
    int32_t IsDaylight(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour, int32_t aMinute,
                       float aLatitude, float aLongitude, int32_t* aDaylight);
    void Compute();

    int32_t Status() const { return iStatus; }
    int32_t Sunrise() const { return iSunrise; }  // minutes of the UTC day
    int32_t Sunset() const { return iSunset; }
    int32_t ComputeCount() const { return iComputeCount; }

    double iPi;
    double iDegToRad;
    int32_t iYear = 0;
    int32_t iMonth = 0;
    int32_t iDay = 0;
    float iLongitude = 0;
    float iLatitude = 0;
    int32_t iRecompute = 1;
    int32_t iStatus = ENoAnswer;
    int32_t iSunrise = 0;
    int32_t iSunset = 0;

private:
    int32_t iComputeCount = 0;
};

// Brings hours into 0 <= h < 24.
double WrapHours(double aHours);
