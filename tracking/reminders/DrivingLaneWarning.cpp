/*
 * Watches for a long enough stop followed by driving, then shows which side to keep to. RunL takes
 * the state from idle to stopped to warning, and StartWarning loads the text, sound and counters.
 * From there the view is in charge: GetDisplay draws, and TickDisplay counts the showings, runs
 * the hold and returns the state to idle. RunL starts no new stop while a warning is up.
 */
#include "tracking/reminders/DrivingLaneWarning.h"

namespace {

constexpr int32_t KRunIntervalMs = 1000;
constexpr int64_t KLongStopAfterResumeMs = 1620000;  // a stop of 30 minutes in all
constexpr int32_t KStopMs = 180000;
constexpr int32_t KShortHoldMs = 5000;
constexpr int32_t KLongHoldMs = 15000;

} // namespace

CDrivingLaneOSALActive::~CDrivingLaneOSALActive() {
    if (iScheduler) iScheduler->Remove(this);
}

void CDrivingLaneOSALActive::Join() {
    iState = 0;
    if (!iAdded) {
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) iAdded = scheduler->Add(this);
    }
    After(0);
}

// State 0 also ends a warning in progress, since GetDisplay and TickDisplay act only in state 2.
void CDrivingLaneOSALActive::LeaveScheduler() {
    Cancel();
    if (iScheduler) iScheduler->Remove(this);
    iAdded = 0;
    iState = 0;
}

void CDrivingLaneOSALActive::RunL() {
    int32_t speed = 0;
    if (iEnvironment.TrackerSpeed(speed)) iLastSpeed = speed;
    const int32_t possibleDriving = !iEnvironment.IsDocked() || iEnvironment.DockType() != 0;
    const int64_t now = TickCountMs();
    if (iState == 0) {
        if (possibleDriving && iLastSpeed <= KReminderStopSpeedKmh) {
            iState = 1;
            // Set once per stop. In the plain dock state 1 simply waits, so time spent there
            // counts toward the stop.
            iResumeAfter = now + KStopMs;
        }
    } else if (iState == 1 && possibleDriving && iLastSpeed > KReminderStopSpeedKmh) {
        TPoint position;
        const int32_t setting = iEnvironment.DrivingSideSetting();
        // A stop that was too short, an unknown position or the wrong traffic side returns to
        // idle. Setting 2 in right-hand traffic compares false with false and goes on; in
        // left-hand traffic the two differ and no warning comes.
        if (now < iResumeAfter || !GetPositionSide(position) ||
            (setting == 1) != (iEnvironment.IsLeftHandTraffic(position) != 0)) {
            iState = 0;
        } else if (iEnvironment.HasWalkingRoute()) {
            iState = 0;  // no reminder on foot; the next stop counts afresh
        } else {
            iState = 2;
            StartWarning();
        }
    }
    After(KRunIntervalMs);
}

void CDrivingLaneOSALActive::StartWarning() {
    const int64_t now = TickCountMs();
    iSoundPending = 1;
    iDisplayCount = 4;
    iHoldEnd = 0;
    // iResumeAfter is already 3 minutes past the stop, so 27 more make 30: a stop at 0 holds long
    // from 1800000 ms.
    iHoldTime = now >= iResumeAfter + KLongStopAfterResumeMs ? KLongHoldMs : KShortHoldMs;
    iShowFirstTime = 1;
    const int32_t text = iEnvironment.DrivingSideSetting() == 1 ? KStrDrivingLaneWarningLeft
                                                                 : KStrDrivingLaneWarningRight;
    iText.CopyZ(iEnvironment.LanguageText(text));
}

int32_t CDrivingLaneOSALActive::GetDisplay(int32_t& aIcon, int32_t& aLeft) {
    if (iState != 2) return 0;
    if (iSoundPending) {
        iSoundPending = 0;
        if (iEnvironment.IsSoundOn()) iEnvironment.PlayAlert(KReminderAlert);
    }
    TReminderMessageArea& area = iEnvironment.MessageArea();
    if (iDisplayCount <= 0 && iHoldEnd == 0) return 0;
    if (iDisplayCount > 0 && !area.iShown) return 0;
    const int32_t setting = iEnvironment.DrivingSideSetting();
    aIcon = setting == 1 || setting == 2 ? KDrivingSideIcon : 0;
    aLeft = setting == 1;
    const int64_t now = TickCountMs();
    ShowReminderText(iEnvironment, iText, iShowFirstTime, iSavedFlash);
    area.iEnd = iHoldEnd ? iHoldEnd : now + iHoldTime;
    area.iRepeat = iDisplayCount > 0;
    return 1;
}

int32_t CDrivingLaneOSALActive::TickDisplay() {
    if (iState != 2) return 0;
    const int64_t now = TickCountMs();
    TReminderMessageArea& area = iEnvironment.MessageArea();
    if (iDisplayCount <= 0) {
        if (iHoldEnd != 0 && now >= iHoldEnd) {
            iHoldEnd = 0;
            area.iText.SetLength(0);
            area.iEnd = 0;
            area.iRepeat = 0;
            iEnvironment.ClearFlashMessage();
            iState = 0;
            return 1;
        }
        return 0;
    }
    if (!area.iReady) return 0;
    if (area.iShown) return 1;
    // The hold begins only when the last showing is used up; until then iHoldEnd stays 0 and
    // GetDisplay keeps moving the end time forward.
    if (--iDisplayCount == 0) iHoldEnd = now + iHoldTime;
    return 1;
}

CDrivingLaneWarning::~CDrivingLaneWarning() { delete iActive; }

void CDrivingLaneWarning::Configure() {
    if (!iActive) iActive = new CDrivingLaneOSALActive(iEnvironment);
    ApplySetting();
}

void CDrivingLaneWarning::ApplySetting() {
    if (!iActive) return;
    if (iEnvironment.DrivingSideSetting() != 0) iActive->Join();
    else iActive->LeaveScheduler();
}
