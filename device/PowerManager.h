// The power manager: the screen saver that dims the backlight step by step
// while the driver has nothing to do on a long stretch of road, the full
// brightness kept while powered from outside, and the low-voltage mode that
// caps the sound volume when the supply is weak.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"

class MSettingsAccess;

// What the power manager asks of the environment.
class MPowerEnvironment {
public:
    virtual ~MPowerEnvironment() = default;
    virtual int32_t CurrentScreenId() = 0;            // -1 without a screen
    virtual int32_t IsRoutePlanningInForeground() = 0;
    // A route is planned and the position tracker follows it.
    virtual int32_t IsFollowingRoute() = 0;
    virtual int32_t HasValidFix() = 0;
    virtual int32_t DistanceToNextManoeuvre() = 0;    // metres
    virtual int64_t MsSinceFixLost() = 0;
    virtual int32_t IsDeadReckoning() = 0;
    virtual int32_t IsDemonstrationRouteRunning() = 0;
    // The sound manager's volume limit and the audio preferences' volume.
    virtual void SetVolumeLimit(int32_t aLimit) = 0;
    virtual int32_t Volume() = 0;
    virtual void SetVolume(int32_t aVolume) = 0;
};

class CPowerManager : public COSALActive {
public:
    enum EState : int32_t { ENormal = 0, EIdle = 1, EScreenSaverOn = 2, EDimming = 3, ERestoring = 4 };
    static constexpr int64_t KNotSet = INT64_MAX;

    // Leaves with -1 without an environment. Switches the CPU power part on.
    explicit CPowerManager(MPowerEnvironment* aEnvironment);
    ~CPowerManager() override;

    Tptr Name() const override { return Tptr("CPowerManager"); }
    void DoCancel() override {}
    void RunL() override;

    void SetSettings(MSettingsAccess* aSettings) { iSettings = aSettings; }
    int32_t IsDimmed() const { return iState != ENormal; }
    int32_t IsScreenSaverOn() const { return iState == EScreenSaverOn; }
    int32_t State() const { return iState; }

    // Key or pointer input: the display comes back at once. Answers whether
    // the full brightness was reached.
    int32_t NoteUserActivity();
    void NoteShortActivity();
    void ExtendIdleDeadline(int32_t aSeconds);
    void ExtendScreenSaverDeadline(int32_t aSeconds);
    void SetBatterySaving(int32_t aMode);

    void CheckLowVoltage();
    int32_t IsLowVoltage();
    int32_t KeepScreenOn();
    int32_t MayStartScreenSaver();
    int32_t AllowScreenSaverNow();
    int32_t DimTarget();
    int32_t BrightTarget();
    int32_t DimStep() { return DoDimStep(0); }
    int32_t BrightenStep(int32_t aStep) { return DoBrightenStep(aStep, 0); }
    int32_t Restore();

    // What the settings store asks before it sets the backlight itself: the
    // level the power manager holds the backlight at while it dims, keeps
    // dimmed or restores the display (0 when it holds none), and the full
    // level it keeps while powered from outside (0 otherwise).
    int32_t HeldBacklightLevel();
    int32_t BacklightStateCheck();

    // The process-wide low-voltage flag, and the first-run state (tests).
    static int32_t IsLowVoltageMode();
    static void ResetProcessState();

    MPowerEnvironment* iEnvironment;
    int32_t iBatterySaving = 0;
    int64_t iIdleDeadline = KNotSet;
    MSettingsAccess* iSettings = nullptr;
    int32_t iState = ENormal;
    int32_t iIdle = 0;
    int32_t iScreenSaverNotified = 0;
    int64_t iScreenSaverDeadline = KNotSet;

private:
    int32_t BaseLevel();
    int32_t Word(int32_t aWord);
    int32_t DoDimStep(int32_t aDepth);
    int32_t DoBrightenStep(int32_t aStep, int32_t aDepth);
    int32_t iAdded = 0;
};
