/*
 * Runs the backlight's idle dimming and screen saver, and limits the sound volume while the supply
 * is weak. Each RunL reads the device's power parts and the environment, settles iState, re-arms
 * itself and performs at most one brightness step, so a fade spreads over many runs. Activity
 * calls feed it by moving the deadlines later and clearing iIdle. The brightness targets depend on
 * iState, so the state must be set before a step is taken.
 */
#include "device/PowerManager.h"

#include <cstdio>

#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/services/SettingsAccess.h"
#include "foundation/files/DebugSettings.h"

namespace {

// These values belong to the process, not to a manager object: a newly built manager carries on
// from them unless ResetProcessState clears them.
int32_t gLowVoltageMode = 0;
// Tells whether gLastKeepScreenOn holds a real sample. Without it, a first run that should keep
// the screen on would look like a change and force a restore.
int32_t gKeepScreenOnTaken = 0;
int32_t gLastKeepScreenOn = 0;

enum : int32_t {
    KWordBrightnessOption2 = 382,
    KWordNightColours = 386,
    KWordUserVolume = 800,
};
constexpr int32_t KScreenMap = 0;
constexpr int32_t KScreenBacklightOff = 19;

// A deadline moves only later: one not set, or earlier than aTime, becomes aTime.
void AtLeast(int64_t& aDeadline, int64_t aTime) {
    // If the deadline is 20 seconds away and a short activity asks for 5, the 20 seconds stand.
    if (aDeadline == CPowerManager::KNotSet || aDeadline < aTime) aDeadline = aTime;
}

// An unset deadline doesn't count as passed, so it can't trigger dimming.
int32_t HasPassed(int64_t aDeadline) { return aDeadline != CPowerManager::KNotSet && TickCountMs() >= aDeadline; }

// Null when no scheduler is active, so callers must test the result.
CSystemIdler* Idler() { return ActiveScheduler() ? ActiveScheduler()->SystemIdler() : nullptr; }

} // namespace

int32_t CPowerManager::IsLowVoltageMode() { return gLowVoltageMode; }

void CPowerManager::ResetProcessState() {
    gLowVoltageMode = 0;
    gKeepScreenOnTaken = 0;
    gLastKeepScreenOn = 0;
}

CPowerManager::CPowerManager(MPowerEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    // Checked before registration, so that a failed construction leaves nothing in the scheduler.
    if (!aEnvironment) Leave(KErrNotFound);
    if (ActiveScheduler()) iAdded = ActiveScheduler()->Add(this);
    MCPUPowerManagement& cpu = CPDDevice::Instance().CpuPowerMgr();
    cpu.SwitchOn();
    std::fprintf(stderr, "*********CPU power switched on %d\n", cpu.IsSwitchedOn());
    iScreenSaverDeadline = TickCountMs() + 20000;
    After(0);
}

CPowerManager::~CPowerManager() {
    CPDDevice::Instance().CpuPowerMgr().SwitchOff();
    // Removes the object only if this constructor's Add succeeded and a scheduler is still set.
    if (iAdded && iScheduler) iScheduler->Remove(this);
}

// Answers 0 without settings, which KeepScreenOn reads as both of its options being off.
int32_t CPowerManager::Word(int32_t aWord) { return iSettings ? iSettings->Word(aWord) : 0; }

// ---- activity -----------------------------------------------------------------

int32_t CPowerManager::NoteUserActivity() {
    AtLeast(iIdleDeadline, TickCountMs() + 20000);
    iIdle = 0;
    // Leaving EIdle first makes BrightTarget return the full base level instead of the dim target.
    iState = ERestoring;
    // A step of 100 normally covers the whole distance at once: from 10 with a base of 80, 110 is
    // cut to 80. The second call below then finds the target reached and returns 1. Otherwise
    // ERestoring remains and RunL continues the steps.
    BrightenStep(100);
    if (iScreenSaverNotified) {
        iScreenSaverNotified = 0;
        if (CSystemIdler* idler = Idler()) idler->ResetDuration();
    }
    const int32_t reached = BrightenStep(0);
    if (reached) iState = ENormal;
    return reached;
}

// Postpones idling without touching the brightness; a dimmed display is brightened by the next
// RunL.
void CPowerManager::NoteShortActivity() {
    AtLeast(iIdleDeadline, TickCountMs() + 5000);
    iIdle = 0;
}

void CPowerManager::ExtendIdleDeadline(int32_t aSeconds) {
    // Widened before multiplying, since a 32-bit product would overflow above 2147483 seconds.
    AtLeast(iIdleDeadline, TickCountMs() + int64_t(aSeconds) * 1000);
    iIdle = 0;
}

void CPowerManager::ExtendScreenSaverDeadline(int32_t aSeconds) {
    AtLeast(iScreenSaverDeadline, TickCountMs() + int64_t(aSeconds) * 1000);
}

void CPowerManager::SetBatterySaving(int32_t aMode) {
    iBatterySaving = aMode;
    AtLeast(iIdleDeadline, TickCountMs() + 5000);
    // Runs the manager at once, so the new mode doesn't wait for the pending timer.
    After(0);
    iIdle = 0;
}

// ---- conditions ---------------------------------------------------------------

int32_t CPowerManager::IsLowVoltage() {
    CPDDevice& device = CPDDevice::Instance();
    // Supply and battery matter here just while USB is connected to a computer; both must then be
    // low.
    if (device.UsbMgr().State() != MUSBMgr::EConnectedToComputer) return 0;
    MPowerMgr& power = device.PowerMgr();
    return power.IsSupplyLow() && power.IsBatteryBelow31() ? 1 : 0;
}

void CPowerManager::CheckLowVoltage() {
    const int32_t low = IsLowVoltage();
    MBacklight& backlight = CPDDevice::Instance().Backlight();
    // gLowVoltageMode makes this act on transitions only, so repeated runs don't set the volume
    // again and again.
    if (low && !gLowVoltageMode) {
        iEnvironment->SetVolumeLimit(60);
        // Cuts a louder volume but leaves a quieter one, such as 40, as it is.
        if (iEnvironment->Volume() > 60) iEnvironment->SetVolume(60);
        backlight.Reapply();
        std::fprintf(stderr, "*** Voltage too low for sound and LCM. Entering power saving mode.\n");
        gLowVoltageMode = 1;
    } else if (!low && gLowVoltageMode) {
        iEnvironment->SetVolumeLimit(100);
        // Restores the stored user setting rather than the volume heard before the cut, so a
        // setting changed in the meantime takes effect.
        iEnvironment->SetVolume(Word(KWordUserVolume));
        backlight.Reapply();
        std::fprintf(stderr, "*** Exiting power saving mode.\n");
        gLowVoltageMode = 0;
    }
}

int32_t CPowerManager::KeepScreenOn() {
    if (!CPDDevice::Instance().PowerMgr().IsOnExternalPower()) return 0;
    if (Word(KWordNightColours) != 0 || Word(KWordBrightnessOption2) != 0) return 0;
    return iEnvironment->CurrentScreenId() != KScreenBacklightOff ? 1 : 0;
}

// The display may dim only on battery, on the map and along a route. With a valid fix the next
// manoeuvre must be at least 3200 away (3199 refuses). Without one, the loss must be under 4000 ms
// old or dead reckoning must be running.
int32_t CPowerManager::MayStartScreenSaver() {
    if (CPDDevice::Instance().PowerMgr().IsOnExternalPower()) return 0;
    if (iEnvironment->CurrentScreenId() != KScreenMap) return 0;
    if (iEnvironment->IsRoutePlanningInForeground()) return 0;
    if (!iEnvironment->IsFollowingRoute()) return 0;
    if (iEnvironment->HasValidFix()) return iEnvironment->DistanceToNextManoeuvre() >= 3200 ? 1 : 0;
    return iEnvironment->MsSinceFixLost() < 4000 || iEnvironment->IsDeadReckoning() ? 1 : 0;
}

int32_t CPowerManager::AllowScreenSaverNow() {
    // Without battery saving, RunL can reach EIdle but doesn't go on to EDimming.
    if (!iBatterySaving) return 0;
    if (!iEnvironment->IsDemonstrationRouteRunning()) return 1;
    return IsDebugSettingSet("Power", "AllowScreenSaverInDemoRoute");
}

// ---- brightness ---------------------------------------------------------------

int32_t CPowerManager::BaseLevel() {
    if (KeepScreenOn()) return CPDDevice::Instance().Backlight().iMaxLevel;
    if (!iSettings) return DefaultBacklightLevel();
    const int32_t level = iSettings->BacklightLevel();
    // Keeps a setting of 0 from giving a black display.
    return level < 5 ? 5 : level;
}

// While dimming, a base of 80 gives 8, and a base of 50 gives 5, raised to the floor of 8. In
// other states the battery decides: base 80 at battery level 40 gives 64.
int32_t CPowerManager::DimTarget() {
    int32_t percent = 10;
    if (iState != EDimming) percent = CPDDevice::Instance().PowerMgr().BatteryLevel() >= 50 ? 100 : 80;
    const int32_t target = BaseLevel() * percent / 100;
    return target < 8 ? 8 : target;
}

int32_t CPowerManager::BrightTarget() { return iState == EIdle ? DimTarget() : BaseLevel(); }

// A dim step that finds the level below the dim target brightens instead, and
// a brighten step above the bright target dims; with a base level below 8 the
// two targets cross, so each hands over at most once.
int32_t CPowerManager::DoDimStep(int32_t aDepth) {
    MBacklight& backlight = CPDDevice::Instance().Backlight();
    int32_t level = backlight.Level();
    const int32_t target = DimTarget();
    // A nonzero aDepth means the other direction handed over already; returning 1 ends the
    // exchange instead of recursing forever.
    if (level < target) return aDepth ? 1 : DoBrightenStep(0, aDepth + 1);
    if (level > 0) {
        level -= 2;
        // Stops exactly on the target: 9 minus 2 would be 7, below a target of 8.
        if (level < target) level = target;
        backlight.SetLevel(level);
    }
    return level <= target ? 1 : 0;
}

int32_t CPowerManager::DoBrightenStep(int32_t aStep, int32_t aDepth) {
    MBacklight& backlight = CPDDevice::Instance().Backlight();
    int32_t level = backlight.Level();
    // A dark backlight may also be switched off, in which case a new level alone wouldn't be
    // enough.
    if (level == 0 && !backlight.IsSwitchedOn()) backlight.SwitchOn();
    const int32_t target = BrightTarget();
    if (level > target) return aDepth ? 1 : DoDimStep(aDepth + 1);
    if (level == target) return 1;
    // Zero selects the default step of 5. From 62 with a target of 64, the sum 67 is cut to 64.
    level += aStep > 0 ? aStep : 5;
    if (level > target) level = target;
    backlight.SetLevel(level);
    return level >= target ? 1 : 0;
}

// Takes one step per call. From 8 to 80 this needs 15 calls, about 1.5 seconds at RunL's 100 ms
// pace.
int32_t CPowerManager::Restore() {
    if (iScreenSaverNotified) {
        iScreenSaverNotified = 0;
        if (CSystemIdler* idler = Idler()) idler->ResetDuration();
    }
    const int32_t reached = BrightenStep(0);
    if (reached) iState = ENormal;
    return reached;
}

int32_t CPowerManager::HeldBacklightLevel() {
    // In ENormal the result is 0, meaning that no level is held, not that the display is dark.
    if (iState == ENormal) return 0;
    const int32_t level = CPDDevice::Instance().Backlight().Level();
    return level > 0 ? level : 0;
}

int32_t CPowerManager::BacklightStateCheck() {
    return KeepScreenOn() ? CPDDevice::Instance().Backlight().iMaxLevel : 0;
}

// ---- the run ------------------------------------------------------------------

void CPowerManager::RunL() {
    if (!gKeepScreenOnTaken) {
        gLastKeepScreenOn = KeepScreenOn();
        gKeepScreenOnTaken = 1;
    }
    // Comes before the early returns below, so the volume limit is also checked when no dimming is
    // due.
    CheckLowVoltage();
    const int32_t keepOn = KeepScreenOn();
    if (keepOn != gLastKeepScreenOn) {
        gLastKeepScreenOn = keepOn;
        // A change of external power, screen or options can alter the base level, so the
        // brightness has to be brought to the new target.
        iState = ERestoring;
    }
    MPowerMgr& power = CPDDevice::Instance().PowerMgr();
    if (keepOn) {
        After(1000);
        MBacklight& backlight = CPDDevice::Instance().Backlight();
        if (backlight.Level() < backlight.iMaxLevel) backlight.SetLevel(backlight.iMaxLevel);
        // The display is at full brightness: nothing is dimmed any more.
        if (iState == ERestoring) iState = ENormal;
        return;
    }
    // With a battery level of 50 or more and nothing to restore, no dimming is wanted; a
    // one-second poll suffices.
    if (!iBatterySaving && power.BatteryLevel() > 49 && iState == ENormal) {
        After(1000);
        return;
    }

    const int64_t now = TickCountMs();
    if (!MayStartScreenSaver() || !HasPassed(iIdleDeadline)) {
        // External power keeps pushing the deadline out, so after unplugging about 20 seconds
        // remain before it passes.
        if (power.IsOnExternalPower()) AtLeast(iState == EScreenSaverOn ? iScreenSaverDeadline : iIdleDeadline, now + 20000);
        if (iState == EIdle || iState == EScreenSaverOn || iState == EDimming) {
            iIdle = 0;
            iState = ERestoring;
        }
    } else {
        iIdle = 1;
        // When the saver is on but no longer permitted, the state goes to ERestoring; otherwise it
        // waits in EIdle. A saver that is on and still permitted keeps its state and doesn't dim
        // again.
        if (!HasPassed(iScreenSaverDeadline) || !AllowScreenSaverNow())
            iState = iState == EScreenSaverOn ? ERestoring : EIdle;
        else if (iState != EScreenSaverOn)
            iState = EDimming;
    }

    // Re-armed before the step, so that a failing step cannot stop the manager.
    switch (iState) {
    case EDimming:
        After(100);
        // Each run lowers the level by at most 2, so 80 to 8 takes 36 runs. Only the final step
        // turns the saver on and changes the idler's duration.
        if (DimStep()) {
            iState = EScreenSaverOn;
            if (CSystemIdler* idler = Idler()) idler->SetDuration(600);
        }
        break;
    case ERestoring:
        After(100);
        Restore();
        break;
    case EIdle:
    case EScreenSaverOn:
        // Leaves a note for Restore and NoteUserActivity, which reset the idler's duration once
        // and clear the flag.
        iScreenSaverNotified = 1;
        After(1000);
        break;
    default:
        After(1000);
        break;
    }
}
