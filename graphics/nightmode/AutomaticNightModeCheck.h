// Automatic night mode: while the user has it on (settings word 379), an
// active object asks every minute (every five minutes with a trusted clock)
// whether the sun is up at the vehicle's position and switches the night
// colours (word 386) when the answer differs. Word 380 non-zero keeps the
// object running without checking.
//
// The clock is universal time plus an optional offset from "timeoffset.dat"
// (directory kind 36): its first line holds hours, "." or ":", minutes.
#pragma once
#include <cstdint>

#include "device/services/SunPosition.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/Geometry.h"

class TDateTime;
class Tdes;

// What the check reads of the environment, its settings and its tracker.
class MNightModeEnvironment {
public:
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    // The night-colours setting, with the theme following.
    virtual void SetNightColours(int32_t aNight) = 0;
    // The settings are to be saved within aMinutes.
    virtual void SaveSettingsLater(int32_t aMinutes) = 0;
    virtual int32_t HasGpsTracker() = 0;
    // A route demonstration or a replay drives the position.
    virtual int32_t IsDemonstration() = 0;
    virtual int32_t HasValidFix() = 0;
    virtual TPoint DisplayPosition() = 0;   // 1/100,000 degree
    virtual TPoint LastKnownPosition() = 0;
    virtual void ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) = 0;

protected:
    ~MNightModeEnvironment() = default;
};

class CAutomaticNightModeCheckOSALActive : public COSALActive {
public:
    static constexpr int32_t KTrustedPeriodMs = 300000;
    static constexpr int32_t KPeriodMs = 60000;

    explicit CAutomaticNightModeCheckOSALActive(MNightModeEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CAutomaticNightModeCheckOSALActive() override { Deactivate(); }

    Tptr Name() const override;
    void DoCancel() override {}
    // One check (unless word 380 says not to), then due again after the period.
    void RunL() override;
    void Check();
    // Switches the night colours when automatic night mode is on and the
    // answer differs from the setting, and asks for the settings to be saved.
    void SetNight(int32_t aNight);
    // Added to the scheduler (once) and due at its next pass.
    void Arm();
    // Cancelled when armed; out of the scheduler when added.
    void Deactivate();

    MNightModeEnvironment* iEnvironment;
    int32_t iAdded = 0;
    int32_t iPeriod = KTrustedPeriodMs;
    CSunPosition iSun;
};

class CAutomaticNightModeCheck : public CBase {
public:
    CAutomaticNightModeCheck() = default;
    ~CAutomaticNightModeCheck() override { delete iActive; }

    // Makes the active object when there is none, then as Refresh.
    void Start(MNightModeEnvironment* aEnvironment);
    // Automatic night mode on: due at the next scheduler pass; off: idle.
    void Refresh();
    // The unit suspends: cancelled and out of the scheduler.
    void Stop();
    // The check at once, a pending one cancelled; due again after the period
    // when in the scheduler.
    void RunNow();

    CAutomaticNightModeCheckOSALActive* Active() const { return iActive; }

private:
    MNightModeEnvironment* iEnvironment = nullptr;
    CAutomaticNightModeCheckOSALActive* iActive = nullptr;
};

// The offset of "timeoffset.dat": 0:00 when the file is missing, unreadable
// or its first line has no separator.
void ReadTimeOffset(int32_t& aHours, int32_t& aMinutes, MNightModeEnvironment* aEnvironment);
// The offset in one line of text: hours before the first "." or ":",
// minutes after it (each an optional sign and digits, taken unsigned); hours
// above 23 become hours modulo 23, minutes above 59 become 59.
void ParseTimeOffset(const char* aLine, int32_t aLength, int32_t& aHours, int32_t& aMinutes);
// Adds the offset to the time of day; the date stays.
void ApplyTimeOffset(TDateTime& aTime, int32_t aHours, int32_t aMinutes);
void ApplyTimeOffset(TDateTime& aTime, MNightModeEnvironment* aEnvironment);
