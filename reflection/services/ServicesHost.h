// What the navigator's ends of the settings, feature, call-control and HID
// report interfaces need of the application around them: the settings
// store, the language, the clock, the speakers, night mode, Bluetooth, the
// car symbol, the voice, the settings save, device events, the pointer and
// the phone object.
// The environment implements it; the services see nothing else of it.
#pragma once
#include <cstdint>
#include <string>

class COSALActiveScheduler;
class CPNDFeatures;

namespace reflection {

// Told when the settings are reset to their defaults.
class MSettingsResetObserver {
public:
    virtual ~MSettingsResetObserver() = default;
    virtual void SettingsReset() = 0;
};

// Where key and button events go: the input mode (0 keyboard, 1 device
// buttons) and the event with its state word.
class MDeviceEventObserver {
public:
    virtual ~MDeviceEventObserver() = default;
    virtual void SetInputMode(int32_t aMode) = 0;
    virtual void OnDeviceEvent(int32_t aCode, int32_t aState) = 0;
};

class MReflectionServicesHost : public MDeviceEventObserver {
public:
    virtual ~MReflectionServicesHost() = default;

    virtual COSALActiveScheduler* Scheduler() = 0;
    virtual CPNDFeatures* Features() = 0;

    // ---- the settings store: 32-bit words by number, and the four vehicle
    // texts (0 brand, 1 model, 2 options, 3 identification).
    virtual int32_t SettingWord(int32_t aWord) = 0;
    virtual void SetSettingWord(int32_t aWord, int32_t aValue) = 0;
    virtual std::string VehicleText(int32_t aWhich) = 0;
    virtual void SetVehicleText(int32_t aWhich, const std::string& aText) = 0;
    virtual void AddSettingsObserver(MSettingsResetObserver* aObserver) = 0;
    virtual void RemoveSettingsObserver(MSettingsResetObserver* aObserver) = 0;
    // The save becomes due in aMinutes unless one is due well before.
    virtual void RequestSettingsSave(int32_t aMinutes) = 0;
    // A peer changed a setting: the current screen is drawn anew, so that
    // the change shows on the next frame.
    virtual void SettingChanged() = 0;

    virtual int32_t LanguageIndex() = 0;
    virtual void SetLanguage(int32_t aIndex) = 0;  // reloads the texts
    // The clock quality (3: not known) and the local time of day.
    virtual int32_t TimeOfDay(int32_t& aSeconds) = 0;
    virtual void SetLocalTimeOfDay(int32_t aSeconds) = 0;
    virtual int32_t MusicSpeaker() = 0;  // 0 internal, 1 hi-fi, 2 line out, 3 transmitter
    virtual int32_t VoiceSpeaker() = 0;
    virtual void SetMusicSpeaker(int32_t aChoice) = 0;
    virtual void SetVoiceSpeaker(int32_t aChoice) = 0;
    virtual void ApplyNightModeSource() = 0;
    virtual int32_t HasLightSensor() = 0;
    virtual int32_t CanSwitchOffOnPowerLoss() = 0;
    virtual int32_t IsBluetoothUsable() = 0;
    virtual void SetBluetoothState(int32_t aMode) = 0;  // 1 start, 2 stop
    virtual std::string CarSymbolName() = 0;
    virtual void SetCarSymbol(const std::string& aName) = 0;  // with its message
    virtual int32_t HasSelectedVoice() = 0;
    virtual void SuspendVoice() = 0;
    virtual void RestoreVoice() = 0;

    // ---- input: pointer events as the host's own touches, the screen.
    virtual void PointerDown(int32_t aX, int32_t aY) = 0;
    virtual void PointerMove(int32_t aX, int32_t aY) = 0;
    virtual void PointerUp(int32_t aX, int32_t aY) = 0;
    virtual int32_t ScreenWidth() = 0;
    virtual int32_t ScreenHeight() = 0;

    // ---- the phone object: the call-control end is about to go; a phone
    // whose calls it carries ends them and lets go of its set.
    virtual void CallControlGoing() = 0;
};

} // namespace reflection
