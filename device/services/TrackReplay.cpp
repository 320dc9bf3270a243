/*
 * Each Step either takes the next point from the track and builds a fix from it, or looks again at
 * a fix that was not yet due. IsDue decides by comparing elapsed clock time with recorded time,
 * both counted from a shared base. A due fix is announced through iReady, which stays set until
 * the caller clears it or a replay starts anew.
 */
#include "device/services/TrackReplay.h"

#include <cstdlib>

#include "foundation/active/Active.h"

namespace {
// 1/100,000 degree to ddmm.mmmm x 10,000 (sign kept apart).
int32_t ToNmea(int32_t aE5) {
    const int64_t value = std::llabs(int64_t(aE5));
    // For example 1234567 (12.34567 degrees) gives 12 degrees and 20.7402 minutes, so 12207402.
    const int64_t degrees = value / 100000;
    const int64_t minutes = (value % 100000) * 60;  // in 1/100,000 minute
    const int64_t nmea = degrees * 1000000 + minutes / 10;
    return int32_t(aE5 < 0 ? -nmea : nmea);
}
} // namespace

void CTrackReplay::Step() {
    if (iWaiting) {
        // The fix is already built, so waiting takes no further point from the track.
        if (!IsDue(iFix.iDateTime, TickCountMs())) return;
        iWaiting = 0;
    } else {
        if (iActive) {
            ++iCount;
        } else {
            if (!iTrack) return;
            iTrack->Rewind();
            iActive = 1;
            iCount = 0;
            iHasBase = 0;
            iReady = 0;
            iWaiting = 0;
        }
        // At the end of the track the replay goes inactive; a further Step rewinds and plays it
        // again.
        if (!iTrack || !iTrack->NextPoint(iPoint)) {
            if (iActive) {
                if (iTrack) iTrack->MarkNotStarted();
                iActive = 0;
                iWaiting = 0;
            }
            return;
        }
        BuildFix();
        if (!IsDue(iFix.iDateTime, TickCountMs())) {
            iWaiting = 1;
            return;
        }
    }
    iReady = 1;
    iFix.iReceiveTime = TickCountMs();
}

int32_t CTrackReplay::Stop() {
    if (!iActive) return 0;
    if (iTrack) iTrack->MarkNotStarted();
    iActive = 0;
    iWaiting = 0;
    return 1;
}

void CTrackReplay::BuildFix() {
    // A fixed date: month and day fields 9 (months and days count from 0).
    iFix.iDateTime.iYear = 2007;
    iFix.iDateTime.iMonth = 9;
    iFix.iDateTime.iDay = 9;
    const int32_t n = iPoint.iNumber;
    // Whole days are dropped: 90061 gives 25 - 24 = 1 hour, 1 minute and 1 second. A field out of
    // range, as from a negative number, keeps its previous value.
    const int32_t hour = n / 3600 - 24 * (n / 86400);
    const int32_t minute = (n % 3600) / 60;
    const int32_t second = n % 60;
    if (hour >= 0 && hour <= 23) iFix.iDateTime.iHour = hour;
    if (minute >= 0 && minute <= 59) iFix.iDateTime.iMinute = minute;
    if (second >= 0 && second <= 59) iFix.iDateTime.iSecond = second;
    iFix.iDateTime.iMicroSecond = 0;
    iFix.iLongitude = ToNmea(iPoint.iLongitude);
    iFix.iLatitude = ToNmea(iPoint.iLatitude);
    iFix.iSpeedKmh = int32_t(iPoint.iSpeed * 3.6);
    iFix.iHeading = iPoint.iHeading;
    iFix.iPositionValid = 1;
    iFix.iFixState = 2;
}

int32_t CTrackReplay::IsDue(const TDateTime& aDateTime, int64_t aNow) {
    if (aNow < iLastCheck) iHasBase = 0;  // the clock went back
    iLastCheck = aNow;
    // A new base makes the current point due at once, so a change of speed also ends a wait.
    if (!iHasBase || iSpeed != iBaseSpeed) {
        iHasBase = 1;
        iBaseClock = aNow;
        iBaseDateTime = aDateTime;
        iBaseSpeed = iSpeed;
    }
    int64_t recorded = int64_t(aDateTime.iHour - iBaseDateTime.iHour) * 3600 +
                       (aDateTime.iMinute - iBaseDateTime.iMinute) * 60 + (aDateTime.iSecond - iBaseDateTime.iSecond);
    // Past midnight the difference turns negative: from 23:59:50 to 00:00:10 is -86380 + 86400 =
    // 20 seconds.
    if (recorded < 0) recorded += 86400;
    recorded = recorded * 1000 + (aDateTime.iMicroSecond - iBaseDateTime.iMicroSecond) / 1000;
    // A speed of 0 or less would divide by zero: such a replay runs at full
    // pace, every point due at once.
    if (iSpeed <= 0) return 1;
    // Clock time converted to recorded time: at speed 500, 2,000 ms on the clock cover 4,000 ms of
    // the track.
    const int64_t scaled = (aNow - iBaseClock) * 1000 / iSpeed;
    if (scaled < recorded) return 0;
    // A small delay keeps the old base, so that delays do not add up from point to point.
    if (scaled - recorded <= iSpeed) return 1;
    // Fallen behind: pace from here on rather than replay the missed points.
    iBaseClock = aNow;
    iBaseDateTime = aDateTime;
    return 1;
}
