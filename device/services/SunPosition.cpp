/*
 * Computes one sunrise and one sunset for a UTC date and position, then compares the time of day
 * with them. IsDaylight stores the date and position in the members that Compute reads, and
 * Compute leaves its result in iStatus, iSunrise and iSunset. Later calls for the same date and
 * place reuse these, whatever the hour.
 */
#include "device/services/SunPosition.h"

#include <cmath>

#include "foundation/geometry/FixedMath.h"

namespace {
double Trunc(double aValue) { return std::trunc(aValue); }
double Turn(double aDegrees) {
    const double g = aDegrees / 360;
    return (g - Trunc(g)) * 360;
}
} // namespace

double WrapHours(double aHours) {
    while (aHours < 0) aHours += 24;
    while (aHours >= 24) aHours -= 24;
    return aHours;
}

CSunPosition::CSunPosition() : iPi(Pi()), iDegToRad(Pi() / 180) {}

int32_t CSunPosition::IsDaylight(int32_t aYear, int32_t aMonth, int32_t aDay, int32_t aHour, int32_t aMinute,
                                 float aLatitude, float aLongitude, int32_t* aDaylight) {
    if (iRecompute || aYear != iYear || aMonth != iMonth || aDay != iDay || aLatitude != iLatitude ||
        aLongitude != iLongitude) {
        iYear = aYear;
        iMonth = aMonth;
        iDay = aDay;
        iLatitude = aLatitude;
        iLongitude = aLongitude;
        Compute();
    }
    // *aDaylight stays untouched here, so the caller has to look at the return value first.
    if (iStatus == ENoAnswer) return 0;
    int32_t daylight = 0;
    if (iStatus == ENoCrossing) {
        // Without a crossing the sun stays up or down all day: from 22 March to 22 September it is
        // up in the north, otherwise in the south.
        const int32_t northernHalf = (aMonth > 3 && aMonth < 9) || (aMonth == 3 && aDay >= 22) || (aMonth == 9 && aDay <= 22);
        daylight = northernHalf ? aLatitude > 0 : aLatitude < 0;
    } else {
        const int32_t t = aHour * 60 + aMinute;
        if (iSunrise < iSunset)
            daylight = iSunrise < t && t < iSunset;
        else
            daylight = t <= iSunset || t >= iSunrise;  // the UTC day wraps
    }
    if (aDaylight) *aDaylight = daylight;
    return 1;
}

void CSunPosition::Compute() {
    ++iComputeCount;
    iRecompute = 0;
    const double k = iDegToRad;
    int32_t y = iYear;
    int32_t m = iMonth;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const int32_t a = iYear / 100;
    const int32_t b = 2 - a + a / 4;
    const double jd = Trunc(365.25 * (y + 4716)) + Trunc(30.6001 * (m + 1)) + iDay + b - 1524.5;
    const double t = (jd - 2451545) / 36525;
    const double l0 = Turn(280.46646 + 36000.76983 * t + 0.0003032 * t * t);
    const double meanAnomaly = Turn(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * Sin(meanAnomaly * k) +
                     (0.019993 - 0.000101 * t) * Sin(2 * meanAnomaly * k) + 0.000289 * Sin(3 * meanAnomaly * k);
    double omega = 125.04 - 1934.136 * t;
    if (omega < 0) omega += 360;
    const double lambda = l0 + c - 0.00569 - 0.00478 * Sin(omega * k);
    const double epsilon = 23.43930278 - 0.0130042 * t - 0.000000163 * t * t;
    const double s = Sin(epsilon * k) * Sin(lambda * k);
    if (s < -1 || s > 1) {
        iStatus = ENoCrossing;
        return;
    }
    const double delta = std::asin(s);
    const double phi = iLatitude * k;
    const double d = Cos(phi) * Cos(delta);
    if (d == 0) {
        iStatus = ENoAnswer;
        return;
    }
    // Cosine of the hour angle at which the sun stands about 0.85 degrees below the horizon;
    // outside -1..1 it never gets there that day, and acos would have no result.
    const double q = (-0.01483 - Sin(phi) * Sin(delta)) / d;
    if (q < -1 || q > 1) {
        iStatus = ENoCrossing;
        return;
    }
    const double dayLength = std::acos(q) * 57.29577951 * 2 / 15;
    const double noon = 12 - iLongitude / 15.0 + (7.7 * Sin((l0 + 78) * k) - 9.5 * Sin(2 * l0 * k)) / 60;
    // Either time can fall outside the UTC day: noon at 2 h with 12 h of daylight gives a sunrise
    // of -4 h, wrapped to 20 h (1200), and a sunset of 8 h (480).
    iSunrise = int32_t(Trunc(WrapHours(noon - dayLength / 2) * 60));
    iSunset = int32_t(Trunc(WrapHours(noon + dayLength / 2) * 60));
    iStatus = EKnown;
}
