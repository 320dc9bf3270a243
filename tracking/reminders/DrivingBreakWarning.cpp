/*
 * Turns the vehicle's speed into driving time with a once-a-second state machine and fires the
 * entries of a step table in turn. RunL moves between the states, compares the clock with iNextDue
 * and hands a due step to StartReminder, which fills the display fields. The view then uses up
 * those fields through GetReminderDisplay and TickDisplay, which share the message area. Until
 * Configure has created the active object, the facade does nothing or answers with defaults.
 */
#include "tracking/reminders/DrivingBreakWarning.h"

#include <cstring>

const TBreakReminder KBreakFirstNotice = {0, 477, 4, 492, 19, 3, 15000, 15000};
const TBreakReminder KBreakSecondNotice = {0, 477, 5, 492, 20, 3, -1, 15000};
const TBreakReminder KBreakDue = {KReminderAlert, 477, 6, 492, 21, 3, -1, 15000};
// The durations run one after another: 105, 10 and 5 minutes bring the break at 120, and the last
// step waits 60 more. Code compares steps by index, so their order matters.
const TBreakStep KBreakSteps[4] = {
    {6300000, 0, &KBreakFirstNotice},
    {600000, 1, &KBreakSecondNotice},
    {300000, 2, &KBreakDue},
    {3600000, 2, nullptr},
};

namespace {

constexpr int32_t KRunIntervalMs = 1000;
constexpr int64_t KHourMs = 3600000;
constexpr int64_t KShortStopMs = 60000;

int32_t FindStep(const TBreakStep* aSteps, int32_t aCount, const TBreakReminder* aReminder) {
    for (int32_t i = 0; i < aCount; ++i)
        if (aSteps[i].iReminder == aReminder) return i;
    return 0;
}

} // namespace

CDrivingBreakOSALActive::CDrivingBreakOSALActive(MReminderEnvironment& aEnvironment) : iEnvironment(aEnvironment) {
    // The steps are found by the reminder they show.
    iFirstReminderStep = FindStep(iSteps, iStepCount, &KBreakSecondNotice);
    // With KBreakSteps the two indices are 1 and 2: a stop can become a break only below the
    // first, and the break time is the end of the second.
    iSoundStep = FindStep(iSteps, iStepCount, &KBreakDue);
}

CDrivingBreakOSALActive::~CDrivingBreakOSALActive() {
    if (iScheduler) iScheduler->Remove(this);
}

void CDrivingBreakOSALActive::FullReset() {
    iState = 0;
    iStopTime = 0;
    iStepIndex = 0;
    iNextDue = 0;
    iBreakDue = 0;
}

// Calling this on a running cycle throws away the driving time so far. Without a scheduler iAdded
// stays 0, and the next Start tries again.
void CDrivingBreakOSALActive::Start() {
    FullReset();
    ClearDisplay();
    if (!iAdded) {
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) iAdded = scheduler->Add(this);
    }
    After(0);
}

void CDrivingBreakOSALActive::Stop() {
    FullReset();
    ClearDisplay();
    Cancel();
    if (iScheduler) iScheduler->Remove(this);
    iAdded = 0;
}

void CDrivingBreakOSALActive::Restart() {
    FullReset();
    ClearDisplay();
}

// The second notice now comes in 10 minutes and the break in 15. The state is kept: from idle,
// RunL schedules this same step again once driving begins, so both times then count from there.
void CDrivingBreakOSALActive::SkipToSuggestion() {
    iStepIndex = iFirstReminderStep;
    ScheduleStep();
    ClearDisplay();
}

// Counts from now, not from the previous due time, so a late tick delays the later steps too. At
// step 0 iBreakDue lies 105 + 10 + 5 = 120 minutes ahead, at step 2 only 5. Past the sound step it
// keeps its old value, which lets the minutes turn negative.
void CDrivingBreakOSALActive::ScheduleStep() {
    const int64_t now = TickCountMs();
    if (iStepIndex >= iStepCount) return;
    iNextDue = now + iSteps[iStepIndex].iDuration;
    if (iStepIndex <= iSoundStep) {
        int64_t sum = 0;
        for (int32_t i = iStepIndex; i <= iSoundStep; ++i) sum += iSteps[i].iDuration;
        iBreakDue = now + sum;
    }
}

int32_t CDrivingBreakOSALActive::InPlainDock() { return iEnvironment.IsDocked() && iEnvironment.DockType() == 0; }

int32_t CDrivingBreakOSALActive::IsDriving(int32_t aSpeed) {
    return !InPlainDock() && aSpeed > KReminderStopSpeedKmh;
}

int32_t CDrivingBreakOSALActive::CurrentStepFlags() const {
    return iStepIndex < iStepCount ? iSteps[iStepIndex].iFlags : 0;
}

void CDrivingBreakOSALActive::RunL() {
    int32_t speed = 0;
    // Without a tracker reading the last speed stays in force.
    if (iEnvironment.TrackerSpeed(speed)) iLastSpeed = speed;
    const int32_t driving = IsDriving(iLastSpeed);
    const int64_t now = TickCountMs();
    switch (iState) {
    case 0:
        if (driving) {
            iState = 1;
            ScheduleStep();
        }
        break;
    case 1:
        if (!driving) {
            iState = 2;
            iStopTime = now;
        }
        break;
    case 2:
    case 3:
        // A stop of an hour or more starts the cycle afresh, also when the
        // vehicle sets off in the very second the hour is reached.
        if (now - iStopTime >= KHourMs) {
            FullReset();
            if (driving) {
                iState = 1;
                ScheduleStep();
            }
            break;
        }
        if (iState == 3) {
            if (driving) {
                // The break moves everything still to come by its length.
                const int64_t length = now - iStopTime;
                iState = 1;
                // The length includes the stop's first minute: with 40 minutes left to the notice,
                // a break of 20 still leaves 40 on setting off.
                iNextDue += length;
                if (iBreakDue) iBreakDue += length;
            }
            break;
        }
        if (driving) {
            iState = 1;
        } else {
            // The plain dock does not wait for the minute. Once the first notice has fired the
            // state stays 2, so shorter stops no longer move the schedule and notices can fire
            // while standing.
            const bool shortStop = now - iStopTime < KShortStopMs && !InPlainDock();
            if (!shortStop && iStepIndex < iFirstReminderStep) iState = 3;
        }
        break;
    }
    if ((iState == 1 || iState == 2) && iNextDue != 0 && now >= iNextDue) {
        // The reminder starts before the step moves on, because its text needs the iBreakDue of
        // the old step, which ScheduleStep replaces. After the last step the reset gives state 0,
        // and the next driving tick opens a new cycle.
        StartReminder(iSteps[iStepIndex].iReminder);
        ++iStepIndex;
        if (iStepIndex >= iStepCount) FullReset();
        else ScheduleStep();
    }
    After(KRunIntervalMs);
}

// iLastFired is left alone, so the icon getters still answer for the last reminder after its
// display has gone.
void CDrivingBreakOSALActive::ClearDisplay() {
    iReminder = nullptr;
    iSoundPending = 0;
    iShowFirstTime = 0;
    iDisplayCount = 0;
    iHideTime = 0;
    iHoldEnd = 0;
    iTimersPending = 0;
}

void CDrivingBreakOSALActive::ArmTimers() {
    const int64_t now = TickCountMs();
    iTimersPending = 0;
    if (!iReminder) return;
    if (iReminder->iHideAfter == 0) {
        ClearDisplay();
        return;
    }
    // TickDisplay acts only on times above 0, so -1 keeps the reminder until something else clears
    // it.
    iHideTime = iReminder->iHideAfter < 0 ? -1 : now + iReminder->iHideAfter;
    iHoldEnd = iReminder->iHold > 0 ? now + iReminder->iHold : 0;
}

void CDrivingBreakOSALActive::StartReminder(const TBreakReminder* aReminder) {
    iLastFired = aReminder;
    if (!aReminder) {
        ClearDisplay();
        return;
    }
    ClearDisplay();
    iReminder = aReminder;
    iSoundPending = aReminder->iSound != 0;
    if (aReminder->iCount > 0) {
        // A count of 3 starts at 4; TickDisplay takes one off when the area is ready and empty,
        // and arms the timers at 0.
        iDisplayCount = aReminder->iCount + 1;
    } else {
        iTimersPending = 1;
        ArmTimers();
    }
    iShowFirstTime = aReminder->iCount > 0 || iHoldEnd != 0;
    if (iShowFirstTime) {
        // Rounded up, so a slightly late tick does not lose a minute: 899600 ms left still gives
        // 15.
        const int64_t minutes = (iBreakDue - TickCountMs() + 59999) / 60000;
        const int32_t text = minutes >= 0 ? KStrDrivingBreakComing : KStrDrivingBreakPassed;
        Tbuf<128> format;
        format.CopyZ(iEnvironment.LanguageText(text));
        // The texts take one number ("%d").
        iText.SetLength(0);
        const char* f = format.PtrZ();
        const char* mark = std::strstr(f, "%d");
        if (mark) {
            iText.CopyBytes(f, int32_t(mark - f));
            iText.AppendNum(int32_t(minutes >= 0 ? minutes : -minutes));
            iText.Append(Tptr(mark + 2));
        } else {
            iText.Copy(format);
        }
    }
}

int32_t CDrivingBreakOSALActive::GetReminderDisplay(int32_t& aIcon, int32_t& aVariant) {
    if (!iReminder) return 0;
    if (iSoundPending) {
        // Cleared even with the sound off, so switching it on later plays no old alert.
        iSoundPending = 0;
        if (iEnvironment.IsSoundOn()) iEnvironment.PlayAlert(iReminder->iSound);
    }
    TReminderMessageArea& area = iEnvironment.MessageArea();
    int32_t answer = 0;
    if (iDisplayCount > 0) {
        if (!area.iShown) return 0;
        answer = 1;
    } else {
        answer = iHideTime != 0;
    }
    aIcon = iReminder->iSecondIcon;
    aVariant = iReminder->iSecondVariant;
    if (!(iDisplayCount <= 0 && iHoldEnd == 0)) {
        const int64_t now = TickCountMs();
        ShowReminderText(iEnvironment, iText, iShowFirstTime, iSavedFlash);
        // Without a hold the end depends on the time shown so far: start 1000 and now 1730 leave a
        // remainder of 230, so the end is 1960.
        area.iEnd = iHoldEnd ? iHoldEnd : now + (now - area.iStart) % 500;
        area.iRepeat = iDisplayCount > 0;
    }
    return answer;
}

int32_t CDrivingBreakOSALActive::TickDisplay() {
    int32_t changed = 0;
    const int64_t now = TickCountMs();
    TReminderMessageArea& area = iEnvironment.MessageArea();
    if (iDisplayCount > 0 && area.iReady && !area.iShown) {
        --iDisplayCount;
        changed = 1;
        if (iDisplayCount == 0) ArmTimers();
    }
    // The hold first: a display cleared at the same time takes its message
    // with it.
    if (iHoldEnd > 0 && now >= iHoldEnd) {
        iHoldEnd = 0;
        iEnvironment.ClearFlashMessage();
        changed = 1;
    }
    if (iHideTime > 0 && now >= iHideTime) {
        ClearDisplay();
        changed = 1;
    }
    return changed;
}

// ---- the facade

CDrivingBreakWarning::~CDrivingBreakWarning() { delete iActive; }

void CDrivingBreakWarning::Configure() {
    if (!iActive) iActive = new CDrivingBreakOSALActive(iEnvironment);
    ApplySetting();
}

void CDrivingBreakWarning::ApplySetting() {
    if (!iActive) return;
    if (iEnvironment.BreakReminderSetting()) iActive->Start();
    else iActive->Stop();
}

void CDrivingBreakWarning::Stop() {
    if (iActive) iActive->Stop();
}

int32_t CDrivingBreakWarning::IsBreakSuggested() const {
    return iActive && iActive->StepIndex() >= iActive->FirstReminderStep();
}

int32_t CDrivingBreakWarning::HasReminder() const { return iActive && iActive->CurrentReminder() != nullptr; }

int32_t CDrivingBreakWarning::GetReminderDisplay(int32_t& aIcon, int32_t& aVariant) {
    return iActive ? iActive->GetReminderDisplay(aIcon, aVariant) : 0;
}

int32_t CDrivingBreakWarning::GetMinutesToBreak(int32_t& aMinutes) const {
    if (!iActive || iActive->BreakDue() == 0) return 0;
    const int64_t left = iActive->BreakDue() - TickCountMs();
    // Rounded up (negative once the break is overdue).
    aMinutes = int32_t((left + 59999) / 60000);
    return 1;
}

// The flags belong to the step being waited for: nothing is given before the first notice, minutes
// are given freely while waiting for the break-due notice's predecessor, and later only while the
// area shows a message. No step in the table has flag 4, so overdue minutes read 0 here.
int32_t CDrivingBreakWarning::GetMinutesToBreakIfShown(int32_t& aMinutes) const {
    if (!iActive) return 0;
    const int32_t flags = iActive->CurrentStepFlags();
    if (flags == 0 || ((flags & 2) && !iEnvironment.MessageArea().iShown)) return 0;
    if (!GetMinutesToBreak(aMinutes)) return 0;
    if (aMinutes < 0 && !(flags & 4)) aMinutes = 0;
    return 1;
}

// The fixed numbers serve before any reminder has fired and after the last step, whose null
// reminder resets iLastFired.
void CDrivingBreakWarning::GetFirstIcon(int32_t& aNumber, int32_t& aVariant) const {
    const TBreakReminder* reminder = iActive ? iActive->LastFiredReminder() : nullptr;
    aNumber = reminder ? reminder->iFirstIcon : 476;
    aVariant = reminder ? reminder->iFirstVariant : 10;
}

void CDrivingBreakWarning::GetSecondIcon(int32_t& aNumber, int32_t& aVariant) const {
    const TBreakReminder* reminder = iActive ? iActive->LastFiredReminder() : nullptr;
    aNumber = reminder ? reminder->iSecondIcon : 492;
    aVariant = reminder ? reminder->iSecondVariant : 23;
}

void CDrivingBreakWarning::Restart() {
    if (iActive) iActive->Restart();
}

void CDrivingBreakWarning::SkipToSuggestion() {
    if (iActive) iActive->SkipToSuggestion();
}

int32_t CDrivingBreakWarning::TickDisplay() { return iActive ? iActive->TickDisplay() : 0; }
