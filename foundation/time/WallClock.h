// The system's wall clock. The device has no trustworthy real-time clock, so
// the system counts UTC seconds itself: base seconds plus the millisecond
// tick's progress since the base tick. The base comes from the operating
// system at ClockReset and is moved onto a fed time source (GPS fixes, or the
// operating system's samples) once 61 consecutive feeds advanced in step with
// the tick. Local time is UTC plus an offset in minutes.
//
// Every reading reports a quality:
//   1 not set (year before 2007; the date returned is 1970-01-01)
//   2 not set, but a user-given offset is known (the pre-2007 reading)
//   3 set (operating system or user)
//   5 set, and a fed source re-based the clock or agrees with it
//   6 synchronised: more than 60 consecutive consistent feeds
#pragma once
#include <cstdint>

#include "foundation/time/DateTime.h"

constexpr int32_t KTimeZoneUnknown = -1500;

class CWallClock {
public:
    // The one instance, created on first use and never destroyed.
    static CWallClock& Instance();
    // Test seam: everything back to a new instance's state, the process-wide
    // clock-was-set flag and the callback included.
    static void ResetAll();

    int32_t iReserved = 0;
    int32_t iSource = 0;            // 1 once a fed source re-based the clock
    uint32_t iLastGpsSeconds = 0;
    int64_t iLastGpsMs = 0;
    int64_t iLastFeedTick = 0;
    uint16_t iConsistentCount = 0;  // feeds that advanced like the tick
    uint16_t iAgreementCount = 0;   // feeds within a second of the clock
    uint32_t iBaseSeconds = 0;      // UTC seconds at iBaseTick
    int64_t iBaseTick = 0;
    int32_t iTimeZoneOffset = KTimeZoneUnknown;  // minutes
    int32_t iOffsetDerived = 0;     // 1: derived at a re-base; 0: set by the user
    int64_t iCreationTick = 0;
    uint32_t iValidGpsSeconds = 0;  // last time fed with the valid flag; 0 = none
    int64_t iValidGpsTick = 0;
};

using TClockSetCallback = void (*)();

void ClockReset();
// UTC seconds now (plus the offset when aLocal is set and it is known); 0
// after the tick ran backwards, which also resets the clock.
uint32_t ClockNowSeconds(int32_t aLocal);
// The clock's calendar fields; returns the quality (1, 2, 3, 5 or 6).
int32_t GetClockDateTime(TDateTime& aOut, int32_t aLocal);
// As GetClockDateTime, but a quality of 2 is 1 with the epoch.
int32_t GetClockDateTimeOrEpoch(TDateTime& aOut, int32_t aLocal);
// Seconds of the last valid fed time advanced by the tick; 0 when none.
uint32_t ClockGpsSeconds(int32_t aLocal);
// 3 with the fields of ClockGpsSeconds from 2007 on, else 1 with the epoch.
int32_t GetGpsDateTime(TDateTime& aOut, int32_t aLocal);
// Feeds one time sample (a GPS fix's date and time and its valid flag, or the
// operating system's time with aValid set).
void ClockFeedGpsTime(const TDateTime& aDateTime, int32_t aValid);
// Re-bases the clock on the last time fed; returns aSource.
int32_t ClockSetSource(int32_t aSource);
// Derives the offset from a local time the user entered; returns it.
int32_t SetTimeZoneFromLocal(uint32_t aLocalSeconds);
// Minutes between the times of day of aA and aB, in -719 to 720.
int32_t TimeZoneOffsetMinutes(uint32_t aA, uint32_t aB);
uint32_t ToLocalSeconds(uint32_t aSeconds);
int32_t GetTimeZoneOffset();
void SetTimeZoneOffset(int32_t aMinutes);
int32_t IsOffsetDerived();
void SetOffsetDerived(int32_t aFlag);
// Called once, the first time the clock synchronises; the first caller wins.
void SetClockSetCallback(TClockSetCallback aCallback);
// Whole seconds since aTick; 86400 when aTick is 0 or for a day or more.
int32_t SecondsSinceTick(int64_t aTick);
// The operating system's UTC seconds (low 32 bits).
uint32_t SystemSeconds();
