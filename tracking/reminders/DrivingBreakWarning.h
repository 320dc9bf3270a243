// The driving-break reminder. After long stretches of driving the system
// reminds the driver to take a break: a notice at 105 minutes that a break
// is coming, another at 115, and at 120 the break-due notice with the
// reminders' alert; an hour later the display clears and the cycle starts
// again. Driving time is measured once a second from the tracker's speed
// (above 8 km/h, and not in the plain dock); a stop of a minute or more
// before the notices start is a break that moves the later notices by its
// length, and a stop of an hour starts the cycle afresh.
//
// CDrivingBreakWarning is the environment's facade; CDrivingBreakOSALActive
// does the work. The driving view asks GetReminderDisplay when it draws and
// TickDisplay every frame; the break-reminder screen shows the minutes to
// the break and can restart the cycle or skip to the suggestion.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "tracking/reminders/ReminderServices.h"

struct TBreakReminder {
    int32_t iSound;  // the built-in alert's index, 0 none
    int32_t iFirstIcon, iFirstVariant;
    int32_t iSecondIcon, iSecondVariant;
    int32_t iCount;      // times the text is shown
    int32_t iHideAfter;  // ms; -1 never, 0 at once
    int32_t iHold;       // ms
};

struct TBreakStep {
    int32_t iDuration;  // ms
    int32_t iFlags;
    const TBreakReminder* iReminder;  // null: clears the display
};

extern const TBreakReminder KBreakFirstNotice;
extern const TBreakReminder KBreakSecondNotice;
extern const TBreakReminder KBreakDue;
extern const TBreakStep KBreakSteps[4];

constexpr int32_t KStrDrivingBreakComing = 3893;
constexpr int32_t KStrDrivingBreakPassed = 3894;

class CDrivingBreakOSALActive : public COSALActive {
public:
    explicit CDrivingBreakOSALActive(MReminderEnvironment& aEnvironment);
    ~CDrivingBreakOSALActive() override;

    Tptr Name() const override { return Tptr("CDrivingBreakOSALActive"); }
    void DoCancel() override {}
    void RunL() override;

    void Start();
    void Stop();
    void Restart();            // clears the state and the display, keeps running
    void SkipToSuggestion();
    int32_t GetReminderDisplay(int32_t& aIcon, int32_t& aVariant);
    int32_t TickDisplay();

    int32_t State() const { return iState; }
    int32_t StepIndex() const { return iStepIndex; }
    int32_t FirstReminderStep() const { return iFirstReminderStep; }
    int64_t BreakDue() const { return iBreakDue; }
    int64_t NextDue() const { return iNextDue; }
    const TBreakReminder* CurrentReminder() const { return iReminder; }
    const TBreakReminder* LastFiredReminder() const { return iLastFired; }
    int32_t CurrentStepFlags() const;
    const Tdes& Text() const { return iText; }
    int32_t DisplayCount() const { return iDisplayCount; }

private:
    void FullReset();
    void ScheduleStep();
    void StartReminder(const TBreakReminder* aReminder);
    void ClearDisplay();
    void ArmTimers();
    int32_t IsDriving(int32_t aSpeed);
    int32_t InPlainDock();

    MReminderEnvironment& iEnvironment;
    int32_t iAdded = 0;
    int32_t iLastSpeed = 0;
    int32_t iState = 0;  // 0 idle, 1 driving, 2 stopped, 3 on a break
    int64_t iStopTime = 0;
    int32_t iStepIndex = 0;
    int64_t iNextDue = 0;
    int64_t iBreakDue = 0;
    const TBreakStep* iSteps = KBreakSteps;
    int32_t iStepCount = 4;
    int32_t iFirstReminderStep = 1;
    int32_t iSoundStep = 2;
    const TBreakReminder* iReminder = nullptr;
    const TBreakReminder* iLastFired = nullptr;
    int32_t iSoundPending = 0;
    int32_t iShowFirstTime = 0;
    int32_t iDisplayCount = 0;
    int64_t iHideTime = 0;  // 0 none, -1 never
    int64_t iHoldEnd = 0;
    int32_t iTimersPending = 0;
    Tbuf<128> iText;
    TReminderFlashRecord iSavedFlash;
};

class CDrivingBreakWarning : public CBase {
public:
    explicit CDrivingBreakWarning(MReminderEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    ~CDrivingBreakWarning() override;

    // Creates the active object when missing; starts it when the setting is
    // on, else stops it.
    void Configure();
    void ApplySetting();
    void Stop();
    int32_t IsCreated() const { return iActive != nullptr; }
    int32_t IsBreakSuggested() const;
    int32_t HasReminder() const;
    int32_t GetReminderDisplay(int32_t& aIcon, int32_t& aVariant);
    // 1 and the minutes to the break when its time is set (negative once
    // passed); 0 otherwise.
    int32_t GetMinutesToBreak(int32_t& aMinutes) const;
    int32_t GetMinutesToBreakIfShown(int32_t& aMinutes) const;
    void GetFirstIcon(int32_t& aNumber, int32_t& aVariant) const;
    void GetSecondIcon(int32_t& aNumber, int32_t& aVariant) const;
    void Restart();
    void SkipToSuggestion();
    int32_t TickDisplay();
    CDrivingBreakOSALActive* Active() { return iActive; }

private:
    MReminderEnvironment& iEnvironment;
    CDrivingBreakOSALActive* iActive = nullptr;
};
