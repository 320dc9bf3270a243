// The environment as the inter-process settings, feature, call-control and
// HID report ends see it (reflection/services/ServicesHost.h), and the
// object that keeps those ends registered while the inter-process port is
// up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/GameSettings.h"
#include "reflection/services/ServiceEnds.h"

// A forward declaration is enough, since this header holds the environment only by reference.
class CGameEnvironment;

// Has two roles: the service ends call it as their host, and the settings store calls it as an
// observer. Because the store may hold its address, it must stay at one place in memory while
// registered.
class TEnvironmentReflectionHost : public reflection::MReflectionServicesHost, public MSettingsObserver {
public:
    // Only binds the reference. Registering with the settings store is left to
    // AddSettingsObserver, so the store need not exist yet.
    explicit TEnvironmentReflectionHost(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    ~TEnvironmentReflectionHost() override;

    COSALActiveScheduler* Scheduler() override;
    CPNDFeatures* Features() override;
    int32_t SettingWord(int32_t aWord) override;
    void SetSettingWord(int32_t aWord, int32_t aValue) override;
    std::string VehicleText(int32_t aWhich) override;
    void SetVehicleText(int32_t aWhich, const std::string& aText) override;
    // Observers are held as plain pointers and not owned; each must be removed before it is
    // destroyed.
    void AddSettingsObserver(reflection::MSettingsResetObserver* aObserver) override;
    void RemoveSettingsObserver(reflection::MSettingsResetObserver* aObserver) override;
    void RequestSettingsSave(int32_t aMinutes) override;
    void SettingChanged() override;
    int32_t LanguageIndex() override;
    void SetLanguage(int32_t aIndex) override;
    // Fills aSeconds whatever the clock quality, which is the return value and tells how far to
    // rely on the time.
    int32_t TimeOfDay(int32_t& aSeconds) override;
    void SetLocalTimeOfDay(int32_t aSeconds) override;
    int32_t MusicSpeaker() override;
    int32_t VoiceSpeaker() override;
    void SetMusicSpeaker(int32_t aChoice) override;
    void SetVoiceSpeaker(int32_t aChoice) override;
    void ApplyNightModeSource() override;
    int32_t HasLightSensor() override;
    int32_t CanSwitchOffOnPowerLoss() override;
    int32_t IsBluetoothUsable() override;
    void SetBluetoothState(int32_t aMode) override;
    std::string CarSymbolName() override;
    void SetCarSymbol(const std::string& aName) override;
    int32_t HasSelectedVoice() override;
    // Must be followed by RestoreVoice, as the selection in the settings is overwritten in the
    // meantime.
    void SuspendVoice() override;
    void RestoreVoice() override;
    void SetInputMode(int32_t aMode) override;
    void OnDeviceEvent(int32_t aCode, int32_t aState) override;
    void PointerDown(int32_t aX, int32_t aY) override;
    void PointerMove(int32_t aX, int32_t aY) override;
    void PointerUp(int32_t aX, int32_t aY) override;
    int32_t ScreenWidth() override;
    int32_t ScreenHeight() override;
    void CallControlGoing() override;

    // MSettingsObserver: passed on to the services' observers.
    void SettingsReset() override;

private:
    // May be null, so each use tests it first.
    CGameSettings* Store();

    // Not owned; the environment must outlive this object, whose destructor still asks it for the
    // store.
    CGameEnvironment& iEnvironment;
    std::vector<reflection::MSettingsResetObserver*> iObservers;
    // True once the store has accepted this object, which keeps it from being registered twice.
    bool iObserving = false;
    // Negative means that no voice is waiting to be restored.
    int32_t iSuspendedVoice = -1;
};
