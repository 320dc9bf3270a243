#include "app/environment/EnvironmentSound.h"

#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "platform/Clock.h"

namespace {
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordCongestion = 355;
constexpr int32_t KWordMotionSensors = 387;
constexpr int32_t KWordBluetoothOn = 388;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KFeatureComputerVoice = 37;
constexpr int32_t KFeatureMusicA = 42;
constexpr int32_t KFeatureMusicB = 43;
constexpr int32_t KFeatureHandsFree = 67;
constexpr int32_t KFeatureMusicOutput = 163;
constexpr int32_t KFeatureBluetooth = 184;
constexpr int32_t KStrBTEnabled = 359;
constexpr int32_t KStrBTDisabled = 360;
constexpr int32_t KStrSaycongestion = 2352;
constexpr int32_t KFileSuspendSound = 103;
constexpr int32_t KFileSplashSound = 104;
constexpr int32_t KStandbyWaitCap = 7;
} // namespace

// ---- sound and music

void CEnvironmentSoundHooks::SoundOn(int32_t aResume, int32_t aWithMusic) {
    if (!iContext.SettingsWord(KWordSoundOn)) return;
    if (auto* prefs = iContext.AudioPreferences()) prefs->SetSoundEnabled(1);
    iContext.ScheduleSettingsSave(15);
    if (aWithMusic && iContext.HasMusicServer() && iContext.MusicSource() != 3 && iContext.MusicIsPaused()) {
        if (!(iContext.MusicUserPaused() && !aResume)) iContext.MusicPauseOrContinue(aResume);
    }
}

void CEnvironmentSoundHooks::SoundOff(int32_t aResume, int32_t aWithMusic) {
    if (iContext.SettingsWord(KWordSoundOn)) return;
    if (auto* prefs = iContext.AudioPreferences()) prefs->SetSoundEnabled(0);
    iContext.ScheduleSettingsSave(15);
    if (aWithMusic && iContext.HasMusicServer() && iContext.MusicSource() != 3 && !iContext.MusicIsPaused())
        iContext.MusicPauseOrContinue(aResume);
}

void CEnvironmentSoundHooks::ToggleSound() {
    const int32_t on = iContext.SettingsWord(KWordSoundOn) ? 0 : 1;
    iContext.SetSettingsWord(KWordSoundOn, on);
    if (!on) {
        SoundOff(0, 1);
        if (iContext.IsFeatureEnabled(KFeatureMusicOutput) && iContext.MusicOutput() != 0) SetMusicOutput(0);
    } else {
        const bool resume = iContext.IsFeatureEnabled(KFeatureMusicA) || iContext.IsFeatureEnabled(KFeatureMusicB);
        SoundOn(resume ? 1 : 0, 1);
    }
}

void CEnvironmentSoundHooks::SetMusicOutput(int32_t aMode) {
    iContext.SetMusicOutputValue(aMode);
    if (aMode != 0 && !iContext.SettingsWord(KWordSoundOn)) ToggleSound();
    if (aMode == 0 && iContext.HasVoiceEngine()) iContext.VoiceStopSpeech();
}

void CEnvironmentSoundHooks::OnSoundPrompt(int32_t aCode) {
    if (iContext.HasHeadsetHandler()) iContext.HeadsetSoundPrompt(aCode);
    if (!iContext.IsFeatureEnabled(KFeatureMusicA) && !iContext.IsFeatureEnabled(KFeatureMusicB)) return;
    if (!iContext.HasMusicServer()) return;
    const int32_t source = iContext.MusicSource();
    if (source == 3 || !iContext.AllowsMusicDuringPrompts()) return;
    if (aCode == -2) iContext.MusicPromptStarted(source);
    else iContext.MusicPromptCode(source, aCode);
}

void CEnvironmentSoundHooks::SetVolume(int32_t aPercent) {
    if (auto* prefs = iContext.AudioPreferences()) prefs->SetVolumeLevel(aPercent);
    if (iContext.IsFeatureEnabled(KFeatureHandsFree)) {
        if (iContext.HasPhoneHandler()) iContext.PhoneSetVolume(aPercent);
        if (iContext.HasHeadsetHandler()) iContext.HeadsetSetVolume(aPercent);
    }
    if (iContext.IsWirelessStereoRunning()) iContext.WirelessStereoSetVolume(aPercent);
}

int32_t CEnvironmentSoundHooks::PlayStandbySound(int32_t aForStandby, int32_t aMaxSeconds) {
    Audio::ISoundPromptPlayer* player = iContext.PromptPlayer();
    if (!player) return KErrBadInput;
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(aForStandby ? KFileSuspendSound : KFileSplashSound));
    if (player->PlayFile(path, 0, 1, 0, 0) < 0) return KErrBadInput;
    if (aMaxSeconds <= 0) return 0;
    if (aMaxSeconds > KStandbyWaitCap) aMaxSeconds = KStandbyWaitCap;
    CSoundManager* manager = iContext.SoundManager();
    const int64_t start = TickCountMs();
    while (player->IsBusy() || player->IsPlaying()) {
        if (TickCountMs() - start >= int64_t(aMaxSeconds) * 1000) {
            player->Stop();
            break;
        }
        // The scheduler does not run meanwhile: the manager's step is driven here.
        if (manager && manager->IsActive()) {
            manager->iDueTime = KActiveIdle;
            Trap([&] { manager->RunL(); });
        }
        platform::Clock().SleepMs(10);
    }
    return 0;
}

void CEnvironmentSoundHooks::AnnounceCongestion() {
    if (!iContext.SettingsWord(KWordSoundOn) || !iContext.SettingsWord(KWordCongestion)) return;
    if (!iContext.HasVoiceEngine()) return;
    if (!iContext.IsFeatureEnabled(KFeatureComputerVoice) || iContext.IsRecordedVoiceActive() ||
        !iContext.IsComputerVoiceSelected())
        iContext.VoicePlayPrompt(49);
    else
        iContext.VoiceSpeakText(iContext.LanguageText(KStrSaycongestion), 8);
}

// ---- Bluetooth and phone

void CEnvironmentSoundHooks::SetBluetoothState(int32_t aMode, int32_t aA, int32_t aB) {
    if (!iContext.IsFeatureEnabled(KFeatureBluetooth) || !iContext.HasBluetoothSwitcher()) return;
    const int32_t on = iContext.SettingsWord(KWordBluetoothOn);
    const int32_t flight = iContext.SettingsWord(KWordFlightMode);
    bool start = true, stop = false;
    if (aMode == 2) {
        start = false;
        stop = true;
    } else if (aMode == 0) {
        start = !(on == 0 || flight);
        stop = !start;
    } else if (aMode != 1) {
        start = false;
    }
    if (flight) {
        // In flight mode Bluetooth is only ever stopped, whatever was asked.
        iContext.BluetoothStop(0);
        return;
    }
    if (start) iContext.BluetoothStart(!aMode, aA, aB);
    else if (stop) iContext.BluetoothStop(aB);
}

void CEnvironmentSoundHooks::SetPhoneBluetooth(int32_t aOn, int32_t aQuiet, int32_t aStore) {
    if (aStore) {
        iContext.SetSettingsWord(KWordBluetoothOn, aOn);
        iContext.ScheduleSettingsSave(2);
    }
    if (iContext.IsFeatureEnabled(KFeatureHandsFree)) {
        if (iContext.HasPhoneHandler()) iContext.PhoneSwitch(aOn != 0);
        if (iContext.HasHeadsetHandler()) iContext.HeadsetSwitch(aOn != 0);
    }
    if (!aOn && iContext.IsLinkPartActive()) iContext.ResetLinkPart();
    if (!aQuiet && iContext.HasCurrentScreen())
        iContext.ShowFlashMessage(iContext.LanguageText(aOn ? KStrBTEnabled : KStrBTDisabled), 1500, 496, 25);
    if (iContext.HasCurrentScreen()) iContext.RelayoutCurrentScreen();
}

bool CEnvironmentSoundHooks::IsPhoneSerialCapable() {
    const int32_t model = iContext.ModelId();
    if (model == 20 || model == 9) return true;
    return iContext.ConnectedPhoneHasServiceClass(0x1101) != 0;
}

// ---- other hooks

bool CEnvironmentSoundHooks::HasMotionSensors() {
    if (iMotionSensorsCache < 0) iMotionSensorsCache = iContext.SensorsBuiltIn() ? 1 : 0;
    return iMotionSensorsCache != 0;
}

bool CEnvironmentSoundHooks::UseMotionSensors() {
    return iContext.SettingsWord(KWordMotionSensors) && HasMotionSensors() && iSensorSwitch;
}

bool CEnvironmentSoundHooks::HasFixAndKnownPlace() {
    return iContext.HasGpsTracker() && iContext.TrackerHasFix() && iContext.IsCurrentLocationNear();
}

void CEnvironmentSoundHooks::GetMapText(Tdes& aOut) {
    const char* text = iContext.MapText();
    if (text) aOut.CopyZ(text);
    else aOut.SetLength(0);
}

bool CEnvironmentSoundHooks::IsBusyFor(int32_t aFlags) {
    if ((aFlags & (1 << 1)) && iContext.WasPointerUsedRecently(5000)) return true;
    if ((aFlags & (1 << 4)) && iContext.IsBusy()) return true;
    return false;
}

void CEnvironmentSoundHooks::ShowPowerOverlay() {
    if (iContext.HasCurrentScreen()) {
        const int32_t state = iContext.CurrentScreenState();
        if (state != 0 && state != 8 && state != 2048 && state != 0x8000) iContext.SendScreenCommand(27);
    }
    if (!iContext.ControllerShowsOverlay()) iContext.ShowOverlay(239, 2048);
}

void CEnvironmentSoundHooks::NoteServicesContact() {
    iContext.SetServicesContactTime(iContext.NowSeconds());
    iContext.ScheduleSettingsSave(1);
}

bool CEnvironmentSoundHooks::CanUseOnlineServices() {
    if (!iContext.HardwareLinkState()) return false;
    const int32_t state = iContext.ConnectionStatusState();
    return state >= 0 && state != 0 && state != 5;
}

void CEnvironmentSoundHooks::SetMapRefreshFlag(int32_t aFlag) {
    iMapRefresh = aFlag;
    if (aFlag) iContext.RedrawMapViews();
}

bool CEnvironmentSoundHooks::HasServicesClient() {
    return iContext.HasServicesRegistry() && iContext.ServicesClient() != nullptr;
}

void* CEnvironmentSoundHooks::GetServicesClient() {
    return iContext.HasServicesRegistry() ? iContext.ServicesClient() : nullptr;
}

void CEnvironmentSoundHooks::AddObserver(int32_t aList, MEnvironmentObserver* aObserver) {
    if (aList == 0 || aList == 1) iObservers[aList].push_back(aObserver);
}

void CEnvironmentSoundHooks::Remove(int32_t aList, MEnvironmentObserver* aObserver) {
    auto& list = iObservers[aList];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == aObserver) {
            list.erase(it);
            return;
        }
    }
}

void CEnvironmentSoundHooks::NotifyObservers(int32_t aList, int32_t aA, int32_t aB) {
    if (aList != 0 && aList != 1) return;
    // A copy: an observer may remove itself while being told.
    const std::vector<MEnvironmentObserver*> list = iObservers[aList];
    for (MEnvironmentObserver* observer : list)
        if (observer) observer->Notify(aA, aB);
}
