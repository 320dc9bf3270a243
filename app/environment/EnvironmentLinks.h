// The environment as the device services, the sound manager, the
// environment's sound hooks and its units see it. Each of them declares
// what it needs of its environment; these two adapters answer from the
// environment's members, and answer "none" for collaborators that do not
// exist (no map, no tracker, no music server, no phone).
#pragma once
#include <cstdint>

#include "app/MapTypes.h"
#include "app/environment/EnvironmentDisplay.h"
#include "app/environment/EnvironmentServices.h"
#include "app/environment/EnvironmentSound.h"
#include "app/environment/EnvironmentUnits.h"
#include "app/voices/VoiceManager.h"
#include "device/HardwareMonitor.h"
#include "device/PowerManager.h"
#include "device/services/AutoMapSwitchCheck.h"
#include "device/services/SettingsAccess.h"
#include "device/services/TrackReplay.h"
#include "device/sound/SoundManager.h"
#include "guidance/VoiceRecordings.h"
#include "phone/PhoneStackHost.h"

class CGameEnvironment;
class CResourcePackSounds;
class CSprite;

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
                                public MEnvironmentSoundContext,
                                public MVoiceManagerHost,
                                public bluetooth_interface::MPhoneStackHost {
public:
    explicit TEnvironmentDeviceLinks(CGameEnvironment& aEnvironment)
        : iEnvironment(aEnvironment), iSettings(aEnvironment) {}
    ~TEnvironmentDeviceLinks() override;

    // The main pack's sounds; borrowed, owned by the environment.
    void SetMainSoundPack(MSoundPack* aPack) { iMainSounds = aPack; }

    // ---- shared by several views
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    int32_t CurrentScreenId() override;

    // ---- MHardwareMonitorEnvironment
    MSettingsAccess* Settings() override;
    int32_t IsDisplayDimmed() override;
    int32_t MusicServerState() override;  // the music source; -1 without a music server
    int32_t AreHeadlightsOn() override;  // as the car-stereo link reports them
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
    MSoundPack* VoiceSoundPack() override;  // the loaded voice's samples; null when none

    // ---- MVoiceManagerHost: the loaded voice pack is held here
    void SettingsText(int32_t aWord, Tdes& aOut) override { iSettings.Text(aWord, aOut); }
    CResourceHandler* LoadedVoicePack() override { return iVoicePack; }
    void SetLoadedVoicePack(CResourceHandler* aPack) override;
    CVoiceRecordingHandler* RecordingHandler() override;  // null without feature 34
    CInstructions* InstructionList() override;            // the open map's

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
    bool HasMusicServer() override;
    int32_t AllowsMusicDuringPrompts() override;  // settings word 52 bit 2: music gives way to the voice
    int32_t MusicSource() override;
    int32_t MusicIsPaused() override;
    int32_t MusicUserPaused() override;
    void MusicPauseOrContinue(int32_t aUser) override;
    void MusicPromptStarted(int32_t aSource) override;
    void MusicPromptCode(int32_t aSource, int32_t aCode) override;
    // The phone object: the unit's volume is a call's volume, and the phone
    // is connected and disconnected with Bluetooth.
    bool HasPhoneHandler() override;
    void PhoneSetVolume(int32_t aPercent) override;
    void PhoneSwitch(bool aOn) override;
    // The headset link: the unit's volume reaches the headset, and it
    // follows Bluetooth on and off.
    bool HasHeadsetHandler() override;
    void HeadsetSetVolume(int32_t aPercent) override;
    void HeadsetSwitch(bool aOn) override;
    // The Bluetooth switch: the environment's, when it made one.
    bool HasBluetoothSwitcher() override;
    // The car-stereo link.
    bool IsWirelessStereoRunning() override;
    void WirelessStereoSetVolume(int32_t aPercent) override;
    void BluetoothStart(int32_t aQuiet, int32_t aRemember, int32_t aAsynchronous) override;
    void BluetoothStop(int32_t aAsynchronous) override;

    // ---- bluetooth_interface::MPhoneStackHost: the switch has completed
    void OnBluetoothStateChanged(int32_t aOn, int32_t aQuiet, int32_t aRemember) override;

private:
    CGameEnvironment& iEnvironment;
    TEnvironmentSettingsAccess iSettings;
    MSoundPack* iMainSounds = nullptr;
    CResourceHandler* iVoicePack = nullptr;         // owned by the voice manager
    CResourcePackSounds* iVoiceSounds = nullptr;  // owned: the caches over iVoicePack
};

// The environment as the user's recorded phrases see it: the units, the
// language, the own-recordings switch (settings word 38147), the folder of
// kind 46 and the sound manager's recorder and player.
class TEnvironmentRecordingLink : public MVoiceRecordingHost {
public:
    explicit TEnvironmentRecordingLink(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t IsMetricUnits() override;
    int32_t DistanceUnitMode() override;
    int32_t LanguageSetting() override;
    int32_t UseOwnRecordings() override;
    std::string RecordingFolder() override;
    Audio::ISoundPromptRecorder* Recorder() override;
    Audio::ISoundPromptPlayer* Player() override;
    std::string LanguageString(int32_t aStringNumber) override;

private:
    CGameEnvironment& iEnvironment;
};

class TEnvironmentUnitsLink : public MEnvironmentUnitsContext {
public:
    explicit TEnvironmentUnitsLink(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    int32_t IsMetric() override;
    int32_t SettingsWord(int32_t aWord) override;
    int32_t SelectedVoice() override;
    int32_t CurrentRoutePlanningMode() override { return -1; }  // no route without a map
    int32_t HasGpsTracker() override;
    int32_t HasValidFix() override;
    int32_t GpsSpeedKmh() override;
    int32_t ModelId() override;
    const char* LanguageText(int32_t aId) override;
    void DeviceName(Tdes& aOut) override;
    int32_t ClientIdFeature() override;
    bool ScreenSize(int32_t& aWidth, int32_t& aHeight) override;

private:
    CGameEnvironment& iEnvironment;
};

// The environment as its small services see it. No theme, map lister,
// tracker, map or point-of-interest list exists yet: those questions answer
// "none" and the skin and lister requests do nothing.
class TEnvironmentServicesHost : public MEnvironmentServicesHost,
                                 public MMapSwitchEnvironment,
                                 public MColourSchemeTarget {
public:
    TEnvironmentServicesHost(CGameEnvironment& aEnvironment, CEnvironmentServices& aServices,
                             CTrackReplay& aReplay)
        : iEnvironment(aEnvironment), iServices(aServices), iReplay(aReplay), iSettings(aEnvironment) {}
    MSettingsAccess* Settings() override;
    TPoint ScreenSize() override;
    // The skins are the environment's theme (EnvironmentLook.cpp).
    void DefaultSkinFileName(int32_t aNight, int32_t aWidth, int32_t aHeight, Tdes& aOut) override;
    void UnloadSkin() override;
    void LoadSkins(int32_t aNight, const Tdes* aDayPath, const Tdes* aNightPath) override;
    MMapLister* CreateMapLister(const Tdes& aFolder) override;  // over the installed maps
    int32_t SettingsAllowTip(int32_t aKind) override;
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    int32_t IsSoundRecording() override;
    int32_t HasTracker() override { return 0; }
    int32_t TrackerSpeed() override { return 0; }
    int32_t HasRouteWithInstructions() override;
    int32_t IsScriptBlockingTips() override;
    void ConfigurePoiWarner(int32_t aWhich) override;  // the tracker's warner (PoiServices.cpp)
    MPoiCategoryList* PoiCategories() override;  // the open map's (PoiServices.cpp)
    int32_t CurrentScreenId() override;
    int32_t ScreenCount() override { return 0; }
    void InvalidateScreen(int32_t aScreenId) override;
    int32_t OverlayMask() override;
    void ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) override;
    void EndOverlay(int32_t aMaskBit) override;
    void PushGadget(int32_t aGadget, int32_t aResultCode, int32_t aReplaceable) override;
    int32_t MapMajorVersion() override { return 0; }
    // The recorded phrases' handler over the recording link, its phrase
    // table built.
    CBase* CreateVoiceRecordingHandler() override;
    void InvalidateMapViews() override;
    void ServicesIdentityText(Tdes& aOut) override { aOut.SetLength(0); }

    // ---- MMapSwitchEnvironment (the map-coverage check)
    int32_t HasValidFix() override { return 0; }
    int32_t IsDeadReckoning() override { return 0; }
    int32_t IsReplayActive() override { return iReplay.IsActive(); }
    TPoint DisplayPosition() override { return TPoint(); }
    TRect OpenMapRect() override { return TRect(); }  // no map is open
    void ReleaseMapLister() override { iServices.DeleteMapLister(); }
    MMapLister* GetMapLister() override { return iServices.GetMapLister(); }
    void RelayoutCurrentIfLocked() override;

    // ---- MColourSchemeTarget: the palettes come from the main pack and go
    // into the environment's map colours; the shading rebuilt for a scheme is
    // the horizon shading's (EnvironmentLook.cpp); the drawing palette's own
    // ramps join it once they exist.
    const uint8_t* PaletteItem(int32_t aItem, int32_t& aSize) override;
    void SetMapColours(const uint8_t* aRgb, int32_t aCount) override;
    void RebuildPaletteShading(int32_t aNight) override;  // the horizon shading

private:
    CGameEnvironment& iEnvironment;
    CEnvironmentServices& iServices;
    CTrackReplay& iReplay;
    TEnvironmentSettingsAccess iSettings;
    TEnvironmentRecordingLink iRecordingLink{iEnvironment};
};

// Pictures through the graphics subsystem: image files decoded into sprites,
// the main pack's sprites, and the screen canvas drawing into a sprite that
// is then written as a BMP file.
class TEnvironmentImages : public MImageServices {
public:
    explicit TEnvironmentImages(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    CSprite* LoadImage(const Tdes& aPath, int32_t aMaxWidth, int32_t aMaxHeight, int32_t aBits, TPoint& aSize,
                       int32_t& aDepth) override;
    CSprite* MakeFilledSprite(int32_t aWidth, int32_t aHeight, int32_t aBits, int32_t aColour) override;
    void FreeSprite(CSprite* aSprite) override;
    const CSprite* ResourceSprite(int32_t aGroup, int32_t aIndex) override;
    int32_t PaintAndSaveSplash(const CSprite* aPicture, const TPoint& aScreen, const TRect& aClient,
                               int32_t aBackground, const TRect& aTarget, const Tdes& aPath) override;
    TPoint ScreenSize() override;
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    void LanguageText(int32_t aStringId, Tdes& aOut) override;

private:
    CGameEnvironment& iEnvironment;
};

// The point-of-interest categories as the icon cache asks them. Until the
// point-of-interest subsystem provides its table no category has a resource
// icon, a parent, an alias or a user set: every icon comes from its file.
class TNoPoiCategories : public MPoiCategoryInfo {
public:
    int32_t ResourceIconOf(int32_t) override { return -1; }
    int32_t DisplayFlag(int32_t) override { return 0; }
    int32_t ParentOf(int32_t) override { return -1; }
    int32_t IsAlias(int32_t) override { return 0; }
    int32_t UserSetFile(int32_t, Tdes&) override { return 0; }
};

// The add-on applications are read by the external application interface,
// which installs the factory of their list; without it there is no list,
// so no add-on entry or icon.
using TAddOnListFactory = MAddOnApplicationList* (*)();
void SetAddOnListFactory(TAddOnListFactory aFactory);  // null: none
TAddOnListFactory AddOnListFactory();
class TNoAddOnApplications : public MAddOnHost {
public:
    MAddOnApplicationList* CreateAddOnApplications() override {
        const TAddOnListFactory factory = AddOnListFactory();
        return factory ? factory() : nullptr;
    }
};

// Icons of one map's categories mean nothing on the next map.
class TPoiIconMapObserver : public IDatabaseObserver {
public:
    explicit TPoiIconMapObserver(CPoiIconCache& aIcons) : iIcons(aIcons) {}
    void OnMapLoading() override {}
    void OnMapOpened(int32_t) override {}
    void OnMapClosing(int32_t) override {}
    void OnMapClosed(int32_t) override { iIcons.ClearPoiIconCache(); }

private:
    CPoiIconCache& iIcons;
};
