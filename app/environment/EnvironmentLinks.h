// The environment as the device services, the sound manager, the
// environment's sound hooks and its units see it. Each of them declares
// what it needs of its environment; these two adapters answer from the
// environment's members, and answer "none" for collaborators that do not
// exist (no map, no tracker, no music server, no phone).
#pragma once
#include <cstdint>

#include "app/environment/EnvironmentSound.h"
#include "app/environment/EnvironmentUnits.h"
#include "device/HardwareMonitor.h"
#include "device/PowerManager.h"
#include "device/services/SettingsAccess.h"
#include "device/sound/SoundManager.h"

class CGameEnvironment;

// The settings store as the monitors reach it: reads 0 and writes nothing
// while the environment has no store.
class TEnvironmentSettingsAccess : public MSettingsAccess {
public:
    explicit TEnvironmentSettingsAccess(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t Word(int32_t aWord) override;
    void SetWord(int32_t aWord, int32_t aValue) override;
    void Text(int32_t aWord, Tdes& aOut) override;
    void SetNightMode(int32_t aOn) override;
    void ToggleNightMode() override;
    void ApplyBacklight() override;
    int32_t BacklightLevel() override;

private:
    CGameEnvironment& iEnvironment;
};

class TEnvironmentDeviceLinks : public MHardwareMonitorEnvironment,
                                public MPowerEnvironment,
                                public MSoundEnvironment,
                                public MEnvironmentSoundContext {
public:
    explicit TEnvironmentDeviceLinks(CGameEnvironment& aEnvironment)
        : iEnvironment(aEnvironment), iSettings(aEnvironment) {}

    // The main pack's sounds; borrowed, owned by the environment.
    void SetMainSoundPack(MSoundPack* aPack) { iMainSounds = aPack; }

    // ---- shared by several views
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    int32_t CurrentScreenId() override;

    // ---- MHardwareMonitorEnvironment
    MSettingsAccess* Settings() override;
    int32_t IsDisplayDimmed() override;
    int32_t MusicServerState() override { return -1; }
    int32_t AreHeadlightsOn() override { return 0; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    void LanguageText(int32_t aStringId, Tdes& aOut) override;
    void RelayoutCurrentIfLocked() override;

    // ---- MPowerEnvironment
    int32_t IsRoutePlanningInForeground() override { return 0; }
    int32_t IsFollowingRoute() override;
    int32_t HasValidFix() override { return 0; }
    int32_t DistanceToNextManoeuvre() override { return INT32_MAX; }
    int64_t MsSinceFixLost() override { return 0; }
    int32_t IsDeadReckoning() override { return 0; }
    int32_t IsDemonstrationRouteRunning() override { return 0; }
    void SetVolumeLimit(int32_t aLimit) override;
    int32_t Volume() override;
    void SetVolume(int32_t aVolume) override;

    // ---- MSoundEnvironment
    MSoundPack* MainSoundPack() override { return iMainSounds; }
    MSoundPack* VoiceSoundPack() override { return nullptr; }  // no voice pack is loaded

    // ---- MEnvironmentSoundContext
    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override;
    void ScheduleSettingsSave(int32_t aMinutes) override;
    int32_t ModelId() override;
    const char* LanguageText(int32_t aId) override;
    Audio::IAudioPreferences* AudioPreferences() override;
    Audio::ISoundPromptPlayer* PromptPlayer() override;
    CSoundManager* SoundManager() override;
    bool HasCurrentScreen() override { return CurrentScreenId() >= 0; }
    void RelayoutCurrentScreen() override { RelayoutCurrentIfLocked(); }
    bool ControllerShowsOverlay() override;
    void ShowOverlay(int32_t aMaskBit, int32_t aGadget) override;
    void RedrawMapViews() override;
    int32_t IsBusy() override;
    void ShowFlashMessage(const char* aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;

private:
    CGameEnvironment& iEnvironment;
    TEnvironmentSettingsAccess iSettings;
    MSoundPack* iMainSounds = nullptr;
};

class TEnvironmentUnitsLink : public MEnvironmentUnitsContext {
public:
    explicit TEnvironmentUnitsLink(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t IsMetric() override;
    int32_t SettingsWord(int32_t aWord) override;
    int32_t SelectedVoice() override;
    int32_t CurrentRoutePlanningMode() override { return -1; }  // no route without a map
    int32_t HasGpsTracker() override { return 0; }
    int32_t HasValidFix() override { return 0; }
    int32_t GpsSpeedKmh() override { return 0; }
    int32_t ModelId() override;
    const char* LanguageText(int32_t aId) override;
    void DeviceName(Tdes& aOut) override;
    int32_t ClientIdFeature() override;
    bool ScreenSize(int32_t& aWidth, int32_t& aHeight) override;

private:
    CGameEnvironment& iEnvironment;
};
