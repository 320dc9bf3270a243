// The driving-side reminder. Drivers used to one side of the road are
// reminded, when they set off after a stop of at least 3 minutes, which side
// to drive on: with the setting "keep left" (1) where the map puts the
// vehicle in left-hand traffic, with "keep right" (2) where it does not.
// CDrivingLaneWarning is the environment's facade; CDrivingLaneOSALActive
// watches the speed once a second. The driving view draws the reminder
// (GetDisplay) and ticks its display (TickDisplay); it shows four times and
// then holds for 5 s (15 s after a stop of half an hour or more).
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "tracking/reminders/ReminderServices.h"

constexpr int32_t KStrDrivingLaneWarningLeft = 3911;
constexpr int32_t KStrDrivingLaneWarningRight = 3912;
constexpr int32_t KDrivingSideIcon = 469;

class CDrivingLaneOSALActive : public COSALActive {
public:
    explicit CDrivingLaneOSALActive(MReminderEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    ~CDrivingLaneOSALActive() override;

    Tptr Name() const override { return Tptr("CDrivingLaneOSALActive"); }
    void DoCancel() override {}
    void RunL() override;

    void Join();
    void LeaveScheduler();
    int32_t GetDisplay(int32_t& aIcon, int32_t& aLeft);
    int32_t TickDisplay();
    int32_t State() const { return iState; }
    int32_t HoldTime() const { return iHoldTime; }
    const Tdes& Text() const { return iText; }

private:
    void StartWarning();
    int32_t GetPositionSide(TPoint& aOut) { return iEnvironment.VehiclePosition(aOut); }

    MReminderEnvironment& iEnvironment;
    int32_t iAdded = 0;
    int32_t iLastSpeed = 0;
    int32_t iState = 0;  // 0 idle, 1 stopped, 2 warning
    int64_t iResumeAfter = 0;
    int32_t iSoundPending = 0;
    int32_t iShowFirstTime = 0;
    int32_t iDisplayCount = 0;
    int32_t iHoldTime = 0;
    int64_t iHoldEnd = 0;
    Tbuf<128> iText;
    TReminderFlashRecord iSavedFlash;
};

class CDrivingLaneWarning : public CBase {
public:
    explicit CDrivingLaneWarning(MReminderEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    ~CDrivingLaneWarning() override;

    void Configure();
    void ApplySetting();
    int32_t IsEnabled() const { return iEnvironment.DrivingSideSetting() != 0; }
    int32_t IsLeftSetting() const { return iEnvironment.DrivingSideSetting() == 1; }
    int32_t IsWarning() const { return iActive && iActive->State() == 2; }
    int32_t GetDisplay(int32_t& aIcon, int32_t& aLeft) { return iActive ? iActive->GetDisplay(aIcon, aLeft) : 0; }
    int32_t TickDisplay() { return iActive ? iActive->TickDisplay() : 0; }
    CDrivingLaneOSALActive* Active() { return iActive; }

private:
    MReminderEnvironment& iEnvironment;
    CDrivingLaneOSALActive* iActive = nullptr;
};
