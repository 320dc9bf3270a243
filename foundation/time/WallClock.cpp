/*
 * Turns the millisecond tick into calendar time through a single shared CWallClock. ClockReset
 * sets the base, and until it or a re-base has run the clock counts up from 1970. ClockFeedGpsTime
 * checks each sample against the tick and against the clock, and after a long enough consistent
 * run calls ClockSetSource to move the base. The readings go through ClockNowSeconds, which may
 * itself reset the clock, so even a read can change the shared state.
 */
#include "foundation/time/WallClock.h"

#include "foundation/active/Active.h"
#include "platform/WallClock.h"

namespace {

CWallClock* gInstance = nullptr;
int32_t gClockWasSet = 0;
TClockSetCallback gCallback = nullptr;

constexpr int32_t KFirstSetYear = 2007;  // readings before this year mean "not set"

// KTimeZoneUnknown lies outside the range TimeZoneOffsetMinutes can return, so a computed offset
// is never mistaken for it.
bool OffsetKnown(const CWallClock& aClock) { return aClock.iTimeZoneOffset != KTimeZoneUnknown; }

int64_t Abs64(int64_t aValue) { return aValue < 0 ? -aValue : aValue; }

// The counts saturate: a wrap after some 18 hours of feeds would otherwise
// drop a synchronised clock back to an unsynchronised quality.
void Bump(uint16_t& aCount) {
    if (aCount < UINT16_MAX) ++aCount;
}

void SetEpoch(TDateTime& aOut) {
    aOut.iYear = 1970;
    aOut.iMonth = aOut.iDay = aOut.iHour = aOut.iMinute = aOut.iSecond = aOut.iMicroSecond = 0;
}

} // namespace

CWallClock& CWallClock::Instance() {
    if (!gInstance) {
        // Trivially destructible, so it stays readable from other objects'
        // destructors at exit.
        static CWallClock storage;
        gInstance = &storage;
        gInstance->iCreationTick = TickCountMs();
    }
    return *gInstance;
}

// Assigns into the existing object, so references from Instance() stay valid.
void CWallClock::ResetAll() {
    CWallClock& clock = Instance();
    clock = CWallClock();
    clock.iCreationTick = TickCountMs();
    gClockWasSet = 0;
    gCallback = nullptr;
}

// Leaves the time zone offset, its derived flag, gClockWasSet and the callback alone, so a
// restarted tick neither loses the local time offset nor makes the callback fire a second time.
void ClockReset() {
    CWallClock& clock = CWallClock::Instance();
    const int64_t now = TickCountMs();
    clock.iSource = 0;
    clock.iLastGpsSeconds = 0;
    clock.iLastGpsMs = 0;
    clock.iLastFeedTick = 0;
    clock.iConsistentCount = 0;
    clock.iAgreementCount = 0;
    clock.iValidGpsSeconds = 0;
    clock.iValidGpsTick = 0;
    clock.iCreationTick = now;
    const uint32_t system = SystemSeconds();
    clock.iBaseSeconds = system ? system : 1;
    clock.iBaseTick = now;
}

uint32_t ClockNowSeconds(int32_t aLocal) {
    CWallClock& clock = CWallClock::Instance();
    const int64_t now = TickCountMs();
    if (now < clock.iBaseTick) {  // the tick counter restarted
        // The old base tick means nothing on the restarted counter. This call returns 0, which
        // reads as not set, and the next one counts from the new base.
        ClockReset();
        return 0;
    }
    int64_t seconds = int64_t(clock.iBaseSeconds) + (now - clock.iBaseTick) / 1000;
    if (aLocal && OffsetKnown(clock)) seconds += 60 * int64_t(clock.iTimeZoneOffset);
    return uint32_t(seconds);
}

int32_t GetClockDateTime(TDateTime& aOut, int32_t aLocal) {
    const CWallClock& clock = CWallClock::Instance();
    // Must come before the counts are looked at: this read may reset the clock, and the quality
    // below has to reflect that.
    SecondsToDateTime(ClockNowSeconds(aLocal), aOut);
    if (aOut.iYear < KFirstSetYear) {
        if (clock.iOffsetDerived == 0 && OffsetKnown(clock)) return 2;
        SetEpoch(aOut);
        return 1;
    }
    // Tested from the best quality down, since a synchronised clock also meets the conditions for
    // 5.
    if (clock.iConsistentCount > 60) return 6;
    if (clock.iSource == 1 || clock.iAgreementCount > 10) return 5;
    return 3;
}

int32_t GetClockDateTimeOrEpoch(TDateTime& aOut, int32_t aLocal) {
    const int32_t quality = GetClockDateTime(aOut, aLocal);
    if (quality != 2) return quality;
    SetEpoch(aOut);
    return 1;
}

uint32_t ClockGpsSeconds(int32_t aLocal) {
    const CWallClock& clock = CWallClock::Instance();
    if (clock.iValidGpsSeconds == 0) return 0;
    int64_t seconds = int64_t(clock.iValidGpsSeconds) + (TickCountMs() - clock.iValidGpsTick) / 1000;
    if (aLocal && OffsetKnown(clock)) seconds += 60 * int64_t(clock.iTimeZoneOffset);
    return uint32_t(seconds);
}

int32_t GetGpsDateTime(TDateTime& aOut, int32_t aLocal) {
    SecondsToDateTime(ClockGpsSeconds(aLocal), aOut);
    if (aOut.iYear >= KFirstSetYear) return 3;
    SetEpoch(aOut);
    return 1;
}

void ClockFeedGpsTime(const TDateTime& aDateTime, int32_t aValid) {
    CWallClock& clock = CWallClock::Instance();
    const uint32_t s = DateTimeToSeconds(aDateTime);
    const int64_t t = 1000 * int64_t(s) + aDateTime.iMicroSecond / 1000;
    const uint32_t c = ClockNowSeconds(0);
    const int64_t now = TickCountMs();
    const int64_t apart = Abs64(int64_t(s) - int64_t(c));

    if (aValid) {
        // Stored ahead of the midnight check, so ClockGpsSeconds follows valid samples that the
        // clock itself ignores.
        clock.iValidGpsSeconds = s;
        clock.iValidGpsTick = now;
    }

    // Near midnight a date slip of the source would move the clock by a day.
    const uint32_t ofDay = s % 86400;
    // Covers the five minutes on each side of midnight. The return leaves the counts and the last
    // feed untouched, so a short spell of dropped samples does not by itself end a consistent run.
    if ((ofDay < 300 || ofDay > 86100) && apart > 1) return;

    if (now - clock.iLastFeedTick > 30000) clock.iConsistentCount = 0;

    if (!aValid) {
        clock.iConsistentCount = 0;
    } else {
        // A repeated or earlier time ends the run. Otherwise the source's step is compared with
        // the tick's: 1000 ms against 1900 ms differs by 900 and counts, against 2100 ms it
        // differs by 1100 and starts again from 0.
        if (t <= clock.iLastGpsMs)
            clock.iConsistentCount = 0;
        else if (Abs64((t - clock.iLastGpsMs) - (now - clock.iLastFeedTick)) > 1000)
            clock.iConsistentCount = 0;
        else
            Bump(clock.iConsistentCount);
        // Updated even after a mismatch, so the next sample is measured against the newest one. An
        // invalid sample does not get here and leaves the last valid one in place.
        clock.iLastGpsSeconds = s;
        clock.iLastGpsMs = t;
        clock.iLastFeedTick = now;
    }

    // c was read before this feed could move the base, so agreement is judged against the clock's
    // own earlier reading.
    TDateTime reading;
    SecondsToDateTime(c, reading);
    if (reading.iYear >= KFirstSetYear && clock.iConsistentCount != 0 && apart <= 1)
        Bump(clock.iAgreementCount);
    else
        clock.iAgreementCount = 0;

    // A steady source that disagrees with the clock withdraws the earlier re-base, until the run
    // is long enough to re-base again below.
    if (clock.iConsistentCount > 20 && clock.iAgreementCount == 0) clock.iSource = 0;

    if (clock.iConsistentCount > 60) {
        if (!gClockWasSet) {
            // Already set before the source took over: no callback.
            TDateTime utc;
            // Has to be read before ClockSetSource, after which the clock would show the source's
            // year.
            GetClockDateTimeOrEpoch(utc, 0);
            if (utc.iYear >= KFirstSetYear) gClockWasSet = 1;
        }
        ClockSetSource(1);
        if (!gClockWasSet) {
            // Raised before the call, so a feed made from inside the callback cannot trigger it
            // again. It is raised without a callback too, and one installed later is then not
            // called.
            gClockWasSet = 1;
            if (gCallback) gCallback();
        }
    }
}

int32_t ClockSetSource(int32_t aSource) {
    CWallClock& clock = CWallClock::Instance();
    const int64_t elapsed = Abs64(TickCountMs() - clock.iLastFeedTick) / 1000;
    if (clock.iOffsetDerived == 0 && OffsetKnown(clock)) {
        // Keep the local time shown before the re-base.
        clock.iTimeZoneOffset =
            TimeZoneOffsetMinutes(ClockNowSeconds(1), uint32_t(clock.iLastGpsSeconds + elapsed));
        clock.iOffsetDerived = 1;
    }
    clock.iBaseSeconds = clock.iLastGpsSeconds;
    clock.iBaseTick = clock.iLastFeedTick;
    clock.iSource = aSource;
    return aSource;
}

int32_t SetTimeZoneFromLocal(uint32_t aLocalSeconds) {
    CWallClock& clock = CWallClock::Instance();
    // Just the times of day count and the base is not moved: 14:30 entered at 12:00 UTC gives 150.
    // Clearing the flag lets the next ClockSetSource derive the offset anew.
    clock.iTimeZoneOffset = TimeZoneOffsetMinutes(aLocalSeconds, ClockNowSeconds(0));
    clock.iOffsetDerived = 0;
    return clock.iTimeZoneOffset;
}

int32_t TimeZoneOffsetMinutes(uint32_t aA, uint32_t aB) {
    const int32_t d = int32_t(aA % 86400) - int32_t(aB % 86400);
    int32_t c = d > 0 ? (d + 59) / 60 : d / 60;  // towards positive infinity
    // Folds the difference to the nearer side of midnight: 23:00 against 01:00 is 1320 minutes and
    // becomes -120, while -720 becomes 720.
    if (c <= -720)
        c += 1440;
    else if (c > 720)
        c -= 1440;
    return c;
}

uint32_t ToLocalSeconds(uint32_t aSeconds) {
    const CWallClock& clock = CWallClock::Instance();
    if (!OffsetKnown(clock)) return aSeconds;
    // A negative offset works through unsigned wrap-around: adding the converted -3600 takes an
    // hour off.
    return aSeconds + uint32_t(60 * clock.iTimeZoneOffset);
}

int32_t GetTimeZoneOffset() { return CWallClock::Instance().iTimeZoneOffset; }
// Does not touch iOffsetDerived; set that separately to decide whether the next re-base may
// replace this offset.
void SetTimeZoneOffset(int32_t aMinutes) { CWallClock::Instance().iTimeZoneOffset = aMinutes; }
int32_t IsOffsetDerived() { return CWallClock::Instance().iOffsetDerived; }
void SetOffsetDerived(int32_t aFlag) { CWallClock::Instance().iOffsetDerived = aFlag; }

void SetClockSetCallback(TClockSetCallback aCallback) {
    if (!gCallback) gCallback = aCallback;
}

int32_t SecondsSinceTick(int64_t aTick) {
    if (aTick == 0) return 86400;
    const int64_t seconds = (TickCountMs() - aTick) / 1000;
    if (seconds >= 86401) return 86400;
    return int32_t(seconds);
}

uint32_t SystemSeconds() { return uint32_t(platform::WallClock().UtcSeconds()); }
