// The environment's hooks for sound, music, Bluetooth, the phone and a few
// device queries: each change reaches every part involved and is saved.
//
// CEnvironmentSoundHooks holds the little state these hooks keep; the
// environment implements MEnvironmentSoundContext, whose every method stands
// for one call on one collaborator. The defaults answer as if the
// collaborator were missing, and a hook does nothing for a missing one.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/text/Tdes.h"

namespace Audio {
class IAudioPreferences;
class ISoundPromptPlayer;
}
class CSoundManager;

class MEnvironmentObserver {
public:
    virtual ~MEnvironmentObserver() = default;
    virtual void Notify(int32_t aA, int32_t aB) = 0;  // its slot 1
};

class MEnvironmentSoundContext {
public:
    virtual ~MEnvironmentSoundContext() = default;
    // ---- settings (words 371 sound on, 355 congestion announcements,
    // 387 motion sensors, 388 Bluetooth on, 390 flight mode) and features
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual void SetSettingsWord(int32_t aWord, int32_t aValue) = 0;
    virtual void ScheduleSettingsSave(int32_t aMinutes) = 0;
    virtual int32_t MusicOutput() { return 0; }
    virtual void SetMusicOutputValue(int32_t) {}
    virtual int32_t AllowsMusicDuringPrompts() { return 0; }  // the settings' audio flag
    virtual void SetServicesContactTime(int32_t) {}
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    virtual int32_t ModelId() = 0;
    virtual const char* LanguageText(int32_t) { return ""; }
    virtual int32_t NowSeconds() { return 0; }

    // ---- sound
    virtual Audio::IAudioPreferences* AudioPreferences() { return nullptr; }
    virtual Audio::ISoundPromptPlayer* PromptPlayer() { return nullptr; }
    virtual CSoundManager* SoundManager() { return nullptr; }

    // ---- music server
    virtual bool HasMusicServer() { return false; }
    virtual int32_t MusicSource() { return 3; }        // 3: no source
    virtual int32_t MusicIsPaused() { return 0; }      // slot 49
    virtual int32_t MusicUserPaused() { return 0; }    // slot 48
    virtual void MusicPauseOrContinue(int32_t) {}      // slot 52 (resume)
    virtual void MusicPromptStarted(int32_t) {}        // slot 41 (source)
    virtual void MusicPromptCode(int32_t, int32_t) {}  // slot 42 (source, code)

    // ---- voice manager and its speech engine
    virtual bool HasVoiceEngine() { return false; }
    virtual void VoiceStopSpeech() {}                  // engine slot 3
    virtual void VoicePlayPrompt(int32_t) {}
    virtual void VoiceSpeakText(const char*, int32_t) {}
    virtual int32_t IsRecordedVoiceActive() { return 0; }
    virtual int32_t IsComputerVoiceSelected() { return 0; }

    // ---- phone, headset, wireless car stereo, Bluetooth switcher
    virtual bool HasPhoneHandler() { return false; }
    virtual void PhoneSetVolume(int32_t) {}            // slot 89
    virtual void PhoneSwitch(bool) {}                  // on: slots 2, 3 with 0; off: slots 3, 4
    virtual bool HasHeadsetHandler() { return false; }
    virtual void HeadsetSetVolume(int32_t) {}          // slot 14
    virtual void HeadsetSwitch(bool) {}
    virtual void HeadsetSoundPrompt(int32_t) {}
    virtual bool IsWirelessStereoRunning() { return false; }
    virtual void WirelessStereoSetVolume(int32_t) {}
    virtual bool HasBluetoothSwitcher() { return false; }
    virtual void BluetoothStart(int32_t, int32_t, int32_t) {}
    virtual void BluetoothStop(int32_t) {}
    virtual int32_t ConnectedPhoneHasServiceClass(int32_t) { return 0; }

    // ---- hardware monitor, connection status, services
    virtual int32_t IsLinkPartActive() { return 0; }
    virtual void ResetLinkPart() {}
    virtual int32_t HardwareLinkState() { return 0; }
    virtual int32_t ConnectionStatusState() { return -1; }  // -1 without the evaluator
    virtual bool HasServicesRegistry() { return false; }
    virtual void* ServicesClient() { return nullptr; }

    // ---- screens and the gadget controller
    virtual bool HasCurrentScreen() { return false; }
    virtual int32_t CurrentScreenState() { return 0; }
    virtual void SendScreenCommand(int32_t) {}  // the current screen's slot 8
    virtual void RelayoutCurrentScreen() {}     // its slot 5
    virtual bool ControllerShowsOverlay() { return false; }
    virtual void ShowOverlay(int32_t, int32_t) {}
    virtual void RedrawMapViews() {}
    virtual int32_t WasPointerUsedRecently(int32_t) { return 0; }
    virtual int32_t IsBusy() { return 0; }
    virtual void ShowFlashMessage(const char*, int32_t, int32_t, int32_t) {}

    // ---- position, sensors, map
    virtual bool HasGpsTracker() { return false; }
    virtual int32_t TrackerHasFix() { return 0; }
    virtual int32_t IsCurrentLocationNear() { return 0; }
    virtual int32_t SensorsBuiltIn() { return 0; }
    virtual const char* MapText() { return nullptr; }
};

class CEnvironmentSoundHooks {
public:
    explicit CEnvironmentSoundHooks(MEnvironmentSoundContext& aContext) : iContext(aContext) {}

    // ---- sound and music
    void SoundOn(int32_t aResume, int32_t aWithMusic);
    void SoundOff(int32_t aResume, int32_t aWithMusic);
    void ToggleSound();
    void SetMusicOutput(int32_t aMode);
    void OnSoundPrompt(int32_t aCode);
    void SetVolume(int32_t aPercent);
    // "suspend.ogg" or "splash.ogg"; -2 when missing or refused, else 0.
    // With aMaxSeconds (at most 7) it waits for the sound to end, driving
    // the sound manager itself, and stops it when the time is up.
    int32_t PlayStandbySound(int32_t aForStandby, int32_t aMaxSeconds);
    void AnnounceCongestion();

    // ---- Bluetooth and phone
    void SetBluetoothState(int32_t aMode, int32_t aA, int32_t aB);
    void SetPhoneBluetooth(int32_t aOn, int32_t aQuiet, int32_t aStore);
    bool IsPhoneSerialCapable();

    // ---- other hooks
    bool HasMotionSensors();
    bool UseMotionSensors();
    bool HasFixAndKnownPlace();
    void GetMapText(Tdes& aOut);
    bool IsBusyFor(int32_t aFlags);
    void ShowPowerOverlay();
    void NoteServicesContact();
    bool CanUseOnlineServices();
    void SetMapRefreshFlag(int32_t aFlag);
    int32_t MapRefreshFlag() const { return iMapRefresh; }
    bool HasServicesClient();
    void* GetServicesClient();
    void SetSensorSwitch(int32_t aOn) { iSensorSwitch = aOn; }

    // Observer lists A (0) and B (1): borrowed pointers.
    void AddObserver(int32_t aList, MEnvironmentObserver* aObserver);
    void RemoveObserverA(MEnvironmentObserver* aObserver) { Remove(0, aObserver); }
    void RemoveObserverB(MEnvironmentObserver* aObserver) { Remove(1, aObserver); }
    void NotifyObservers(int32_t aList, int32_t aA, int32_t aB);
    bool HasPendingFlag() const { return iPendingFlag != 0; }

private:
    void Remove(int32_t aList, MEnvironmentObserver* aObserver);

    MEnvironmentSoundContext& iContext;
    int32_t iMotionSensorsCache = -1;
    int32_t iSensorSwitch = 1;
    int32_t iMapRefresh = 0;
    int32_t iPendingFlag = 0;  // nothing sets it
    std::vector<MEnvironmentObserver*> iObservers[2];
};
